// End to end: a direct-to made on the CDU's DIRECT page is flown by the
// autopilot in NAV with the FMS as its source; at the fix the TO leg
// advances and the aircraft turns onto the next leg. The navigation display
// drops the FMS's distance and deviation for good once the FMS bus fails or
// the TO leg is deleted. The module is linked into the test; the CDU's keys
// are deposited as its keyboard gauge does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <numbers>
#include <string>
#include <vector>

#include "core/ahrs.h"
#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/nav_sources.h"
#include "core/powerplant.h"
#include "e2e_support.h"
#include "electrical_test_support.h"
#include "fms/cdu_engine.h"
#include "fms/cdu_pages_nav.h"
#include "fms/flight_plan.h"
#include "fms/fms_lifecycle.h"
#include "fms/nav_database.h"
#include "instructor_link_support.h"
#include "module_state.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"
#include "zu/simhost/state_json.h"

namespace zu::e2e {
namespace {

class CduNavFlight : public testing::Test {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();
        NetServerPort = FreeTcpPort();  // the instructor link, beside other flights
        aircraft_ = CopySampleAircraft(tmp_.path());
        simhost::SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        cfg.audio_silent = true;
        sim_ = std::make_unique<simhost::Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        ElectricsEnginesRunning();
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
        RestoreLoadedModuleState();
        NetServerPort = 2660;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    template <typename F>
    bool Until(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30.0); ++i) {
            if (done()) return true;
            sim_->RunFrame();
        }
        return done();
    }
    void Press(int request) {
        ApButtonRequest[request].store(1);
        for (int i = 0; i < 10 && ApButtonRequest[request].load() != 0; ++i) sim_->RunFrame();
        ASSERT_EQ(ApButtonRequest[request].load(), 0);
    }
    // A key of the CDU, consumed within a few ticks.
    void Key(int32_t code, char ch = 0) {
        CduDepositFunctionKey(code, ch);
        ASSERT_TRUE(Until([] { return FmsFunctionKey.load() == 0; }, 1.0));
        Frames(8);
    }
    // A line-select key (1..10), consumed within a few ticks.
    void LineKey(int32_t k) {
        FmsKeyCode.store(k);
        ASSERT_TRUE(Until([] { return FmsKeyCode.load() == 0; }, 1.0));
        Frames(8);
    }
    void Append(const char* ident) {
        SearchWaypoints(ident, 0, 0.0, 0.0);
        ASSERT_GT(WaypointSearchResults.count, 0) << ident;
        InsertWaypointLeg(WaypointSearchResults.index[0], static_cast<int32_t>(FmsLegCount),
                          &FlightPlan);
    }
    double MagneticHeading() const {
        const simhost::AircraftState& a = sim_->model().state();
        return std::fmod(a.heading_true - a.variation + 360.0, 360.0);
    }
    // Flying at 3000 ft, powered, both AHRS aligned: by default north, south
    // of XEDIS.
    void Airborne(double lat = 45.24, double lon = 10.0, double heading = 0.0) {
        sim_->model().PlaceOnGround(lat, lon, 300, heading);
        Frames(10);
        Powerplants_controls_throttle_limiter = 0;
        ThrottleCommand[0] = ThrottleCommand[1] = 11000.0;
        PropControlDemand[0] = PropControlDemand[1] = 16383;
        Frames(2);
        sim_->model().PlaceAirborne(3000, 160);
        Frames(60);
        ASSERT_EQ(FmsPowered, 1);
        ASSERT_TRUE(Until([] { return Ahrs1.aligned != 0 && Ahrs2.aligned != 0; }, 30.0));
    }
    // Runs a scenario command of the stand-in ("instructor 5 4 255").
    void Command(const std::string& command) { RunCommand(*sim_, command); }
    // What the pilot's navigation display shows of the selected source: its
    // name, its distance (the texts at their places on the rose) and the
    // red pixels of its picture (the deviation bar gives way to a red cross
    // when there is no deviation).
    struct SourceReadout {
        std::string name;
        std::string distance;
        bool held = false;      // "H" beside the distance: DME HOLD
        bool waypoint = false;  // "WPT" near the TO waypoint
        int red = 0;
    };
    SourceReadout Hsi1() const {
        SourceReadout out;
        const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
        for (const auto& g : state["gauges"]) {
            if (g["name"] != "HSI1") continue;
            for (const auto& e : g["elements"]) {
                if (!e.contains("surface")) continue;
                for (const auto& t : e["surface"]["texts"]) {
                    if (t["x"] == 142 && t["y"] == 3) out.name = t["text"];
                    if (t["x"] == 139 && t["y"] == 12) out.distance = t["text"];
                    if (t["x"] == 126 && t["y"] == 12 && t["text"] == "H") out.held = true;
                    if (t["text"] == "WPT") out.waypoint = true;
                }
            }
        }
        for (const simhost::GaugeInstance& g : sim_->gauges()) {
            if (g.name != "HSI1") continue;
            for (const auto& s : g.surfaces) {
                for (size_t i = 0; i + 3 < s->picture.size(); i += 4) {
                    const uint8_t* p = &s->picture[i];
                    if (p[0] > 150 && p[1] < 60 && p[2] < 60) ++out.red;
                }
            }
        }
        return out;
    }
    // XOMBA then XEDIS, 6 nm north, XEDIS the TO waypoint, FMS1 selected on
    // the pilot's side; what the display shows then.
    void FlyToXedisOnFms1(SourceReadout* flying) {
        ASSERT_NO_FATAL_FAILURE(Airborne());
        ASSERT_NO_FATAL_FAILURE(Append("XOMBA"));
        ASSERT_NO_FATAL_FAILURE(Append("XEDIS"));
        FmsInitialised = 1;
        NavSourceSel1 = kNavFms1;
        Frames(30);
        ASSERT_EQ(FieldText(FmsToLeg.ident), "XEDIS");
        *flying = Hsi1();
        ASSERT_EQ(flying->name, "FMS1");
        ASSERT_NE(flying->distance, "N/A");
        ASSERT_NE(flying->distance, "");
        ASSERT_TRUE(flying->waypoint);
    }
    // Over the next 3.5 s, the display shows FMS1 with no distance, no
    // waypoint mark and the red cross (checked 1.5 s and 3.5 s on).
    void ExpectNoFmsGuidanceHeld(int red_before) {
        for (double wait : {1.5, 2.0}) {
            Frames(static_cast<int>(wait * 30.0));
            const SourceReadout shown = Hsi1();
            EXPECT_EQ(shown.name, "FMS1");
            EXPECT_EQ(shown.distance, "N/A") << "frame " << sim_->frame();
            EXPECT_FALSE(shown.waypoint) << "frame " << sim_->frame();
            EXPECT_GT(shown.red, red_before + 40) << "frame " << sim_->frame();
        }
    }

    // A named variable's value as the simulator has it.
    double Named(const std::string& name) const {
        const int32_t id = sim_->FindNamedVariable(name);
        EXPECT_GE(id, 0) << name;
        return id < 0 ? -1.0 : sim_->NamedVariables().at(static_cast<size_t>(id)).value;
    }
    void Click(const std::string& gauge, int rect) {
        simhost::GaugeInstance* g = sim_->FindGauge(gauge);
        ASSERT_NE(g, nullptr) << gauge;
        std::string error;
        ASSERT_TRUE(sim_->Click(*g, rect, false, &error)) << error;
        Frames(6);
    }
    // The CDU's keys on the stand-in's keyboard, and the frames for the
    // page to follow.
    void Cdu(const std::string& keys) {
        Command("cdu " + keys);
        ASSERT_TRUE(Until([this] { return sim_->PendingCduKeys() == 0; }, 20.0));
        Frames(12);
    }
    // The CDU's screen as the state report folds it.
    std::vector<std::string> CduLines() const {
        const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
        for (const auto& g : state["gauges"])
            if (g["name"] == "FMS") return g["cdu"]["lines"].get<std::vector<std::string>>();
        ADD_FAILURE() << "no CDU";
        return {};
    }
    // Powered on the ground, past the self-test, INIT accepted, the plan
    // typed on the FPL page.
    void TypePlan(const std::vector<std::string>& idents) {
        PinRunningEngines(*sim_);  // the generators on line
        ASSERT_TRUE(Until([] { return FmsPowered == 1; }, 30.0));
        ASSERT_TRUE(Until(
            [this] {
                const std::vector<std::string> lines = CduLines();
                return !lines.empty() && lines[0].find("INIT 1/1") != std::string::npos;
            },
            60.0));
        ASSERT_NO_FATAL_FAILURE(Cdu("L5 FPL"));
        for (const std::string& id : idents) {
            ASSERT_NO_FATAL_FAILURE(Cdu(id + " ENTER"));
            ASSERT_NO_FATAL_FAILURE(Cdu("ENTER"));  // the first of the matches
        }
        ASSERT_EQ(FmsLegCount, idents.size());
    }
    // The stand-in's slant distance to a station (nautical miles).
    double SlantNm(double lat, double lon, double elevation_ft) const {
        const simhost::AircraftState& a = sim_->model().state();
        const double k = std::numbers::pi / 180.0;
        const double arc = std::acos(std::sin(lat * k) * std::sin(a.latitude * k) +
                                     std::cos(lat * k) * std::cos(a.latitude * k) *
                                         std::cos((lon - a.longitude) * k));
        return std::hypot(arc * 3436.0974, (a.altitude_ft - elevation_ft) / 6076.12);
    }

    TempDir tmp_;
    std::filesystem::path aircraft_;
    std::unique_ptr<simhost::Simulator> sim_;
};

// Minutes of the day of an "HH:MM" text.
int Minutes(const std::string& hh_mm) {
    return std::stoi(hh_mm.substr(0, 2)) * 60 + std::stoi(hh_mm.substr(3, 2));
}

TEST_F(CduNavFlight, DirectToAPlanFixIsFlownAndTheToLegAdvancesThroughTheTurn) {
    ASSERT_NO_FATAL_FAILURE(Airborne());

    // XOMBA, XEDIS (6 nm north) and XFODA (east of XEDIS).
    ASSERT_NO_FATAL_FAILURE(Append("XOMBA"));
    ASSERT_NO_FATAL_FAILURE(Append("XEDIS"));
    ASSERT_NO_FATAL_FAILURE(Append("XFODA"));
    FmsInitialised = 1;
    ASSERT_NO_FATAL_FAILURE(Key(kCduKeyNav));
    ASSERT_EQ(CduPage, kCduPageNav);

    // DIRECT, L1, plan leg 2, ENTER.
    ASSERT_NO_FATAL_FAILURE(Key(kCduKeyDirect));
    ASSERT_EQ(CduPage, kCduPageDirect);
    ASSERT_NO_FATAL_FAILURE(LineKey(1));
    ASSERT_NO_FATAL_FAILURE(Key(kCduKeyCharacter, '2'));
    ASSERT_NO_FATAL_FAILURE(Key(kCduKeyEnter));
    ASSERT_EQ(CduPage, kCduPageNav);
    ASSERT_EQ(FmsToLegIndex, 1);
    EXPECT_EQ(FieldText(FmsToLeg.ident), "XEDIS");
    EXPECT_EQ(FieldText(FmsFromLeg.ident), "(PPOS)");

    // The FMS as the navigation source, the autopilot in NAV.
    NavSourceSel1 = kNavFms1;
    FGC_comp_HSI1_heading_sel = 0;
    ASSERT_NO_FATAL_FAILURE(Press(kApRequestAp));
    ASSERT_NO_FATAL_FAILURE(Press(kApRequestHdg));
    ASSERT_NO_FATAL_FAILURE(Press(kApRequestAlt));
    ASSERT_NO_FATAL_FAILURE(Press(kApRequestNav));
    ASSERT_TRUE(Until([] { return FGC_comp_AP1_lateral_mode == kLatNav; }, 60.0));

    // At XEDIS the TO leg becomes XFODA and the aircraft turns east.
    ASSERT_TRUE(Until([] { return FmsToLegIndex == 2; }, 240.0));
    EXPECT_EQ(FieldText(FmsToLeg.ident), "XFODA");
    ASSERT_TRUE(Until([this] { return std::fabs(MagneticHeading() - 90.0) < 25.0; }, 120.0))
        << MagneticHeading();
    // The NAV page shows the new legs.
    CduRedraw = 1;
    Frames(4);
    EXPECT_EQ(std::string(CduScreen.text + 4 * kCduColumns + 3, 5), "XFODA");
}

// A plan flown on FMS1, shown on the pilot's display; then the FMS bus fails
// from the instructor link, or the TO leg is deleted on the CDU. Either way
// the display goes on showing no distance and no deviation seconds later.
TEST_F(CduNavFlight, FmsDistanceAndDeviationStayGoneAfterTheFmsBusFails) {
    SourceReadout flying;
    ASSERT_NO_FATAL_FAILURE(FlyToXedisOnFms1(&flying));
    ASSERT_NO_FATAL_FAILURE(Command("instructor 5 4 255"));
    ASSERT_TRUE(Until([] { return FmsPowered == 0; }, 3.0));  // past the bus's hold-up
    EXPECT_EQ(CduPage, -1);
    ExpectNoFmsGuidanceHeld(flying.red);
}

TEST_F(CduNavFlight, FmsDistanceAndDeviationStayGoneAfterTheToLegIsDeleted) {
    SourceReadout flying;
    ASSERT_NO_FATAL_FAILURE(FlyToXedisOnFms1(&flying));
    // FPL, select XOMBA, DEL, DEL: one leg is left, and no TO leg.
    ASSERT_NO_FATAL_FAILURE(Key(kCduKeyFpl));
    ASSERT_NO_FATAL_FAILURE(LineKey(1));
    ASSERT_NO_FATAL_FAILURE(LineKey(6));
    ASSERT_NO_FATAL_FAILURE(LineKey(6));
    ASSERT_EQ(FmsLegCount, 1u);
    ASSERT_EQ(FmsPowered, 1);
    ASSERT_EQ(+FmsToLeg.list_kind, 0);
    ExpectNoFmsGuidanceHeld(flying.red);
}

// VOR1 tuned to XVB (112.20) and its distance held with DME HOLD on the
// pilot's symbol-generator panel, then flown north away from the station:
// the held distance shows up to 70 nm; beyond, the navigation display
// shows no distance and the head-up readout 999 for as long as it is flown
// there. Over the station the held distance is 0.0 and valid.
TEST_F(CduNavFlight, AHeldDmeShowsNoDistanceBeyond70Nm) {
    constexpr double kXvbLat = 45.3;
    constexpr double kXvbLon = 10.6;
    ASSERT_NO_FATAL_FAILURE(Airborne(kXvbLat + 20.0 / 60.0, kXvbLon, 0.0));
    // NAV 1 from 108.00: four whole MHz up, four 50 kHz steps up, XFR.
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(Click("VOR1_Panel", 5));
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(Click("VOR1_Panel", 3));
    ASSERT_NO_FATAL_FAILURE(Click("VOR1_Panel", 6));
    Frames(30);
    ASSERT_EQ(Hsi1().name, "VOR1");
    ASSERT_EQ(Hsi1().distance.substr(0, 2), "20") << Hsi1().distance;
    ASSERT_NO_FATAL_FAILURE(Click("VSI1 SEL", 1));  // DME HOLD
    Frames(30);
    SourceReadout shown = Hsi1();
    ASSERT_TRUE(shown.held);
    ASSERT_EQ(shown.distance.substr(0, 2), "20") << shown.distance;

    // 68.5 nm north of the station, flown on north.
    const double station_ft = [] {
        for (int32_t i = 0; i < WaypointDatabaseCount; ++i)
            if (FieldText(WaypointDatabase[i].ident) == "XVB")
                return +WaypointDatabase[i].elevation_ft;
        return -1;
    }();
    ASSERT_GE(station_ft, 0);
    sim_->model().PlaceOnGround(kXvbLat + 68.5 / 60.0, kXvbLon, 300, 0.0);
    sim_->model().PlaceAirborne(3000, 160);
    ASSERT_TRUE(Until([this] { return Named("HGS DME readout") >= 69.0; }, 60.0));
    shown = Hsi1();
    EXPECT_EQ(shown.distance.substr(0, 2), "69") << shown.distance;
    EXPECT_TRUE(shown.held);
    EXPECT_LT(Named("HGS DME readout"), 70.0);
    ASSERT_TRUE(Until([&] { return SlantNm(kXvbLat, kXvbLon, station_ft) > 70.1; }, 60.0));
    Frames(30);  // past the next distance step
    for (int i = 0; i < 80; ++i) {
        shown = Hsi1();
        EXPECT_EQ(shown.name, "VOR1");
        EXPECT_TRUE(shown.held);
        EXPECT_EQ(shown.distance, "N/A") << "frame " << sim_->frame();
        EXPECT_EQ(Named("HGS DME readout"), 999.0) << "frame " << sim_->frame();
        Frames(i % 2 == 0 ? 7 : 8);
    }
    EXPECT_GT(SlantNm(kXvbLat, kXvbLon, station_ft), 71.0);

    // On the ground at the station: 0.0, and valid.
    sim_->model().PlaceOnGround(kXvbLat, kXvbLon, station_ft, 0.0);
    Frames(60);
    shown = Hsi1();
    EXPECT_TRUE(shown.held);
    EXPECT_EQ(shown.distance, "0.0");
    EXPECT_LT(Named("HGS DME readout"), 0.05);
}

// Plan XZVA-XVB-XTC typed on the CDU; the aircraft passes XVB, moved past
// it on the ground or flown past it until the module sequences. The FPL
// page gives XZVA the time before XVB of its 31.1 nm leg at the page's
// speed (the true airspeed, at least 120 kt).
class CduPlanBehind : public CduNavFlight {
  protected:
    // The FPL page's XZVA and XVB lines, XTC being the TO waypoint.
    void ExpectOriginBeforeXvbByTheFirstLeg() {
        ASSERT_EQ(FmsToLegIndex, 2);
        ASSERT_NO_FATAL_FAILURE(Cdu("FPL"));
        const std::vector<std::string> lines = CduLines();
        ASSERT_GE(lines.size(), 7u);
        ASSERT_EQ(lines[2].substr(3, 4), "XZVA") << lines[2];
        ASSERT_EQ(lines[4].substr(3, 3), "XVB") << lines[4];
        ASSERT_EQ(lines[6].substr(3, 3), "XTC") << lines[6];
        const double tas_kt = sim_->model().state().tas_ft_s * 3600.0 / 6076.12;
        const double leg_minutes = 31.1 / std::max(tas_kt, 120.0) * 60.0;
        const int earlier =
            (Minutes(lines[4].substr(11, 5)) - Minutes(lines[2].substr(11, 5)) + 24 * 60) %
            (24 * 60);
        EXPECT_NEAR(earlier, leg_minutes, 1.0) << lines[2] << " / " << lines[4];
    }
};

TEST_F(CduPlanBehind, MovedPastXvb) {
    ASSERT_NO_FATAL_FAILURE(TypePlan({"XZVA", "XVB", "XTC"}));
    ASSERT_EQ(FmsToLegIndex, 1);
    // 5 nm beyond XVB on the course from XZVA: XVB lies behind.
    Command("position 45.3482 10.6967 300 55");
    ASSERT_TRUE(Until([] { return FmsToLegIndex == 2; }, 10.0));
    ExpectOriginBeforeXvbByTheFirstLeg();
    // About 15 minutes at 120 kt, on the ground.
    EXPECT_LT(sim_->model().state().tas_ft_s, 1.0);
}

TEST_F(CduPlanBehind, FlownPastXvb) {
    ASSERT_NO_FATAL_FAILURE(TypePlan({"XZVA", "XVB", "XTC"}));
    // 5 nm before XVB on the course from XZVA, flying it.
    ASSERT_NO_FATAL_FAILURE(Airborne(45.2518, 10.5033, 55.0));
    ASSERT_EQ(FmsToLegIndex, 1);
    ASSERT_TRUE(Until([] { return FmsToLegIndex == 2; }, 120.0));
    ExpectOriginBeforeXvbByTheFirstLeg();
}

}  // namespace
}  // namespace zu::e2e
