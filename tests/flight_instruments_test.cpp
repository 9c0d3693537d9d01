// The attitude and heading reference, air data, radio altitude and alerting
// in a running module: the simulator stand-in flies, the test plays the
// pilot's switches and checks what the systems make of the stand-in's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ahrs.h"
#include "core/air_data.h"
#include "core/caution_logic.h"
#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/host_panel_services.h"
#include "core/nav_sources.h"
#include "core/radio_altitude_alerting.h"
#include "core/systems_tick.h"
#include "e2e_support.h"
#include "electrical_test_support.h"
#include "instructor_link_support.h"
#include "instruments/adf_control_heads.h"
#include "module_state.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"
#include "zu/simhost/state_json.h"

namespace zu::e2e {
namespace {

using simhost::Simulator;
using simhost::SimulatorConfig;

constexpr uint32_t kOnGroundToken = 60;
constexpr uint32_t kHeadingToken = 81;
constexpr uint32_t kRadioAltitudeToken = 614;

class FlightInstrumentsFlight : public testing::Test {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();
        aircraft_ = CopySampleAircraft(tmp_.path());
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        sim_->SetVariable(kOnGroundToken, 1.0);
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
        RestoreLoadedModuleState();
    }
    // Runs frames until `done` holds; the number of ticks it took, or -1.
    template <typename F>
    int TicksUntil(F done, int max_frames = 2000) {
        const uint64_t start = sim_->ticks();
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return static_cast<int>(sim_->ticks() - start);
            sim_->RunFrame();
        }
        return -1;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }

    TempDir tmp_;
    std::filesystem::path aircraft_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(FlightInstrumentsFlight, BatteryPowerAlignsBothAhrsOnTheSimulatorHeading) {
    sim_->SetVariable(kHeadingToken, 88.0);  // the poll adds 0.2
    Frames(20);
    EXPECT_EQ(+Ahrs1.powered, 0);
    BatteryMasterSwitch.set(255);
    MainBatterySwitch.set(255);
    // On the ground each FGC's power-up self-test holds its AHRS aligning
    // until the test's last pass; the fine alignment follows it.
    const int test_ticks = TicksUntil([] { return FGC_comp_FGC1_system_test_timer == 100; });
    ASSERT_GT(test_ticks, 0);
    EXPECT_EQ(+Ahrs1.align_countdown, 5);
    EXPECT_EQ(+Ahrs2.align_countdown, 5);
    EXPECT_EQ(+Ahrs1.aligned, 0);
    TicksUntil([] { return FGC_comp_FGC1_system_test_timer == 0; });
    EXPECT_EQ(+Ahrs1.align_countdown, 0);
    const int ticks = TicksUntil([] { return Ahrs1.aligned != 0 && Ahrs2.aligned != 0; });
    ASSERT_GT(ticks, 0);
    EXPECT_NEAR(ticks, kAhrsFineAlignTicks, 2);
    Frames(2);
    EXPECT_NEAR(+AhrsSource1->heading, 88.19824, 1e-5);
    EXPECT_NEAR(+AhrsSource2->heading, 88.19824, 1e-5);
    EXPECT_EQ(+Ahrs1.valid[0], 0);
}

TEST_F(FlightInstrumentsFlight, RadioAltitudeAndStallWarningFromTheStandIn) {
    ElectricsSwitchesOn();
    PinRunningEngines(*sim_);
    Frames(300);
    ASSERT_EQ(BusPowered.get(kPoweredLeftMainDc), 1);
    sim_->SetVariable(kRadioAltitudeToken, 60.9);
    Frames(40);
    EXPECT_EQ(RadioAltitudeReadoutValue, 190);
    // Parked: no airspeed, no stall warning.
    EXPECT_EQ(StallSystemFail[0], 0);
    EXPECT_EQ(StallWarnUnpowered, 0);
    // The side panel's stall test: "#1 STALL SYS FAIL" for 18 ticks.
    StallWarningState.test_state = 1;
    StallWarningState.test_countdown = 35;
    int lit = 0;
    for (int i = 0; i < 40; ++i) {
        const uint64_t before = sim_->ticks();
        sim_->RunFrame();
        if (sim_->ticks() != before && CautionLightArray[kStall1SysFailLight] != 0) {
            lit += static_cast<int>(sim_->ticks() - before);
        }
    }
    EXPECT_NEAR(lit, 18, 1);
    EXPECT_EQ(CautionLightArray[kStall1SysFailLight], 0u);
}

TEST_F(FlightInstrumentsFlight, BaroAltitudeFollowsThePressureAltitude) {
    ElectricsSwitchesOn();
    PinRunningEngines(*sim_);
    Frames(300);
    Altimeter1Baro.hpa = 1014.25f;
    Frames(5);
    EXPECT_NEAR(BaroAltitude1 - PressureAltitude, 30.411, 0.01);
    EXPECT_NEAR(BaroAltitude2, PressureAltitude, 0.01);
}

TEST_F(FlightInstrumentsFlight, NdbNorthOfTheAircraftBearsLeftAbeam) {
    ElectricsSwitchesOn();
    PinRunningEngines(*sim_);
    Frames(300);
    // Parked at 45 N 10 E heading 090 true; the NDB 30 nm due north.
    sim_->model().AddStation({simhost::RadioStation::kNdb, 3450, 45.5, 10.0, 0.0, 0.0, "NB"});
    Adf1PanelState.mode = 1;  // the ADF head on and tuned to the beacon
    Adf1Radio.active = 345.0f;
    NavSources[kNavAdf1].frequency = 3450;
    Frames(10);
    EXPECT_NEAR(NavSources[kNavAdf1].bearing, 270.0, 0.5);
}

TEST_F(FlightInstrumentsFlight, UnpoweredReceiversKeepTheirFrequencies) {
    // Cold and dark: the receivers' bus is off, so VOR1 to AUX2 are cleared
    // every frame, yet no receiver is retuned.
    NavSources[kNavAdf1].receive_state = 3;
    Frames(30);
    ASSERT_EQ(BusPowered2.get(0), 0);
    EXPECT_EQ(NavSources[kNavAdf1].receive_state, 0);
    EXPECT_EQ(NavSources[kNavAdf1].frequency, 3200);  // the simulator's 320.0 kHz
    const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
    for (const auto& w : state["fsuipc"]["writes"]) {
        EXPECT_NE(w["offset"].get<uint32_t>(), 0x034Cu) << w.dump();
    }
}

// The pilots' altimeters with both essential buses failed from the
// instructor link, on two panels: the touch pair alone (neither keeps the
// other side current), and the sample aircraft's own panel, whose plain
// `Altimeter1`/`Altimeter2` keep the other side current while powered (and
// which holds the touch pair and the standby altimeter too). Either way the
// pilots' pointers and drums stand still while the aircraft climbs, and the
// altitude alert, 1000 ft from the selected altitude, waits for them.
class AltitudeAlertFlight : public testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();
        NetServerPort = FreeTcpPort();
        aircraft_ = CopySampleAircraft(tmp_.path());
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        if (Touch()) {
            WriteFile(tmp_.path() / "panel.cfg",
                      "[Window00]\n"
                      "gauge00=ZeveridUvo!maingauge, 0, 0, 25\n"
                      "gauge01=ZeveridUvo!Altimeter1_touch, 25, 0, 124\n"
                      "gauge02=ZeveridUvo!Altimeter2_touch, 149, 0, 124\n"
                      "gauge03=ZeveridUvo!Stby Altimeter, 273, 0, 124\n");
            cfg.panel_file = tmp_.path() / "panel.cfg";
        }
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        ElectricsEnginesRunning();
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
        RestoreLoadedModuleState();
        NetServerPort = 2660;
    }
    static bool Touch() { return std::string(GetParam()) == "_touch"; }
    // "Altimeter1" or "Altimeter1_touch", as the panel holds them.
    static std::string Pilots(int side) { return "Altimeter" + std::to_string(side) + GetParam(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    void Command(const std::string& command) { RunCommand(*sim_, command); }
    void FailEssentialBuses(bool failed) {
        const std::string state = failed ? " 255" : " 0";
        ASSERT_NO_FATAL_FAILURE(Command("instructor 5 0" + state));  // left essential bus
        ASSERT_NO_FATAL_FAILURE(Command("instructor 5 1" + state));  // right essential bus
    }
    // Frames the altitude alert started playing on, from frame `from` on.
    std::vector<uint64_t> AlertsSince(uint64_t from) const {
        std::vector<uint64_t> frames;
        for (const platform::AudioEvent& e : sim_->SoundEvents()) {
            if (e.frame >= from && e.kind == platform::AudioEventKind::Play &&
                std::string(e.label).ends_with("alt_warn.wav")) {
                frames.push_back(e.frame);
            }
        }
        return frames;
    }
    // What an altimeter shows: its pointer (element 16) and its altitude
    // drums (elements 2 to 6).
    std::vector<double> Face(const std::string& gauge) const {
        const simhost::GaugeInstance* g = sim_->FindGauge(gauge);
        EXPECT_NE(g, nullptr) << gauge;
        if (g == nullptr) return {};
        std::vector<double> face = {g->elements.at(16).value};
        for (int k = 2; k <= 6; ++k) face.push_back(g->elements.at(k).y);
        return face;
    }
    double Pointer(const std::string& gauge) const { return Face(gauge).at(0); }

    TempDir tmp_;
    std::filesystem::path aircraft_;
    std::unique_ptr<Simulator> sim_;
};

// The pointer angle of an altitude, as the dial's scale has it: one turn
// per 1000 ft, 0 ft at -90 degrees.
double PointerAt(double feet) {
    return std::fmod(feet * 0.36, 360.0) - 90.0;
}
double AngleApart(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST_P(AltitudeAlertFlight, TheAlertWaitsForAltimetersFrozenWithoutPower) {
    Frames(10);
    sim_->model().PlaceAirborne(3000, 160);
    AIRDATA_comp_selected_alt = 5000;
    Frames(300);  // the altimeters have wound up to 3000 ft
    ASSERT_NEAR(AltimeterShownAltitude1, 3000, 100);
    ASSERT_NEAR(AltimeterShownAltitude2, 3000, 100);
    ASSERT_NO_FATAL_FAILURE(FailEssentialBuses(true));
    Frames(10);
    ASSERT_EQ(BusPowered.get(kPoweredLeftEssential), 0);
    ASSERT_EQ(BusPowered.get(kPoweredRightEssential), 0);
    ASSERT_NE(BusPowered.get(kPoweredLeftMainDc), 0);  // the alert's own power
    const double pointer1 = Pointer(Pilots(1));
    const double pointer2 = Pointer(Pilots(2));

    // 4000 ft, 1000 below the selected altitude: the altimeters still show
    // 3000, and for the next 10 s no alert sounds.
    sim_->model().PlaceAirborne(4000, 160);
    const uint64_t climbed = sim_->frame();
    Frames(10 * 30);
    EXPECT_EQ(AlertsSince(climbed), std::vector<uint64_t>{});
    EXPECT_EQ(Pointer(Pilots(1)), pointer1);
    EXPECT_EQ(Pointer(Pilots(2)), pointer2);

    // Power back (at 4000 ft again): the altimeters wind up 25 ft a frame
    // and, as they reach 4000 ft, the alert sounds.
    sim_->model().PlaceAirborne(4000, 160);
    ASSERT_NO_FATAL_FAILURE(FailEssentialBuses(false));
    const uint64_t restored = sim_->frame();
    Frames(5 * 30);
    EXPECT_FALSE(AlertsSince(restored).empty());
    EXPECT_NEAR(AltimeterShownAltitude1, 4000, 100);
}

// In a climb at full power, both essential buses failed: for 8 s neither
// pilot's altimeter moves its pointer or a drum, while the standby
// altimeter (no power input) keeps turning; with the buses back both
// pilots' pointers follow the climb again.
TEST_P(AltitudeAlertFlight, PilotsAltimetersHoldInAClimbWithoutEssentialPower) {
    simhost::AircraftModel& model = sim_->model();
    Frames(10);
    model.PlaceAirborne(3000, 160);
    Frames(150);
    model.SetThrottleLever(-1, 1.0);
    model.SetElevator(0.3);
    Frames(60);
    ASSERT_NO_FATAL_FAILURE(FailEssentialBuses(true));
    Frames(10);
    ASSERT_EQ(BusPowered.get(kPoweredLeftEssential), 0);
    ASSERT_EQ(BusPowered.get(kPoweredRightEssential), 0);

    const std::vector<double> face1 = Face(Pilots(1));
    const std::vector<double> face2 = Face(Pilots(2));
    const double standby = Pointer("Stby Altimeter");
    const double altitude = model.state().altitude_ft;
    for (int frame = 1; frame <= 8 * 30; ++frame) {
        sim_->RunFrame();
        ASSERT_EQ(Face(Pilots(1)), face1) << "frame " << frame;
        ASSERT_EQ(Face(Pilots(2)), face2) << "frame " << frame;
    }
    ASSERT_GT(model.state().altitude_ft, altitude + 100.0);  // a climb
    EXPECT_GT(AngleApart(Pointer("Stby Altimeter"), standby), 30.0);

    ASSERT_NO_FATAL_FAILURE(FailEssentialBuses(false));
    Frames(2 * 30);
    // Standard pressure: the baro altitude is the aircraft's altitude.
    const double feet = model.state().altitude_ft;
    for (int side : {1, 2}) {
        EXPECT_LT(AngleApart(Pointer(Pilots(side)), PointerAt(feet)), 5.0)
            << Pilots(side) << " at " << feet << " ft";
    }
}

INSTANTIATE_TEST_SUITE_P(PilotsAltimeters, AltitudeAlertFlight, testing::Values("", "_touch"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param).empty() ? "PlainPairOnTheSamplePanel"
                                                                     : "TouchPair";
                         });

}  // namespace
}  // namespace zu::e2e
