// End to end: the flight guidance flies the stand-in aircraft. The module is
// linked into the test; the panels' requests are raised the way the
// autopilot panel raises them.
#include "core/flight_guidance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cabin_link/sound_scheme.h"
#include "core/afcs_messages.h"
#include "core/ahrs.h"
#include "core/air_data.h"
#include "core/autopilot_control_laws.h"
#include "core/electrical_system.h"
#include "core/flight_controls.h"
#include "core/flight_guidance_annunciation.h"
#include "core/flight_persistence.h"
#include "core/host_panel_services.h"
#include "core/nav_sources.h"
#include "core/powerplant.h"
#include "core/radio_altitude_alerting.h"
#include "core/settings_file.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"
#include "displays/efis_resources.h"
#include "e2e_support.h"
#include "electrical_test_support.h"
#include "instructor_link_support.h"
#include "instruments/vor_control_heads.h"
#include "module_state.h"
#include "zu/platform/ini_file.h"
#include "zu/platform/paths.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/saved_flights.h"
#include "zu/simhost/scenario.h"
#include "zu/simhost/simulator.h"
#include "zu/simhost/state_json.h"

namespace zu::e2e {
namespace {

using simhost::Simulator;
using simhost::SimulatorConfig;

class FlightGuidanceFlight : public testing::Test {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();
        aircraft_ = CopySampleAircraft(tmp_.path());
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        ElectricsEnginesRunning();
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
        RestoreLoadedModuleState();
        platform::SetDocumentsFolder("");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 30.0)); }
    template <typename F>
    bool Until(F done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 30.0); ++i) {
            if (done()) return true;
            sim_->RunFrame();
        }
        return done();
    }
    // Raises a request and runs until the mode-select pass took it.
    void Press(int request) {
        ApButtonRequest[request].store(1);
        for (int i = 0; i < 10 && ApButtonRequest[request].load() != 0; ++i) sim_->RunFrame();
        ASSERT_EQ(ApButtonRequest[request].load(), 0);
    }
    const simhost::AircraftState& Aircraft() const { return sim_->model().state(); }
    double MagneticHeading() const {
        return std::fmod(Aircraft().heading_true - Aircraft().variation + 360.0, 360.0);
    }
    // Powered and flying, the self-test done and both AHRS aligned.
    void Airborne(double altitude_ft, double speed_kt) {
        Frames(10);  // past the module's once-per-life throttle release
        // The power-lever step's part: control lock released, cruise power.
        Powerplants_controls_throttle_limiter = 0;
        ThrottleCommand[0] = ThrottleCommand[1] = 11000.0;
        PropControlDemand[0] = PropControlDemand[1] = 16383;
        Frames(2);
        sim_->model().PlaceAirborne(altitude_ft, speed_kt);
        Frames(60);
        ASSERT_NE(LeftAvionicsBus.get(), 0);
        ASSERT_TRUE(Until(
            [] {
                return Ahrs1.aligned != 0 && Ahrs2.aligned != 0 && Ahrs1.redraw_countdown == 0 &&
                       Ahrs2.redraw_countdown == 0;
            },
            30.0));
    }

    // Runs a scenario command of the stand-in ("button disconnect on").
    void Command(const std::string& command) { RunCommand(*sim_, command); }
    // The autopilot's sounds played from frame `from` on: "FILE play LOOP"
    // for the disconnect sounds and the AFCS sound.
    std::vector<std::string> AutopilotSounds(uint64_t from) const {
        std::vector<std::string> out;
        for (const platform::AudioEvent& e : sim_->SoundEvents()) {
            if (e.frame < from || e.kind != platform::AudioEventKind::Play) continue;
            const std::string label = e.label;
            for (const char* file :
                 {"ap_disc_long.wav", "ap_disc_short.wav", "electrics_init_sound.wav"}) {
                if (label.ends_with(file)) {
                    out.push_back(std::string(file) + " play " + std::to_string(e.value));
                }
            }
        }
        return out;
    }
    static bool Holds(const std::vector<std::string>& sounds, const std::string& sound) {
        return std::find(sounds.begin(), sounds.end(), sound) != sounds.end();
    }

    // Saves the flight as the simulator does, runs until the module has
    // added its section, and returns the key's value as the file holds it
    // (hex digits of its bytes, then the checksum).
    std::string SaveFlight(const std::string& name, const char* key) {
        std::string error;
        EXPECT_TRUE(sim_->SaveFlight(name, &error)) << error;
        Frames(60);
        flight_ = tmp_.path() / "Documents" / simhost::kSavedFlightsFolder / (name + ".FLT");
        char value[64] = {};
        platform::GetPrivateProfileString("zodudori", key, "", value, sizeof value,
                                          platform::FromHostPath(flight_.string()).c_str());
        return value;
    }
    // A fresh module on the flight saved last, run until its load has ended.
    // The stand-in places the aircraft where the flight was saved; the
    // power-lever part is the test's as for every flight here.
    void LoadSavedFlight() {
        const double altitude = Aircraft().altitude_ft;
        const double speed = sim_->model().IndicatedAirspeedKt();
        sim_->Stop();
        RestoreLoadedModuleState();
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        cfg.flight_file = flight_;
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        ElectricsEnginesRunning();
        ASSERT_NO_FATAL_FAILURE(Airborne(altitude, speed));
        ASSERT_TRUE(Until([] { return FlightLoadCounter > 240; }, 30.0));
        ASSERT_EQ(FlightLoadCounter, 241);  // done, not 250 (no saved state)
    }

    TempDir tmp_;
    std::filesystem::path aircraft_;
    std::filesystem::path flight_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(FlightGuidanceFlight, EngagesTurnsToTheSelectedHeadingAndHoldsAltitude) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    Press(kApRequestAp);
    EXPECT_EQ(FGC_comp_AP1_engaged, 1);
    EXPECT_EQ(FGC_comp_YD1_engaged, 1);
    Frames(4);
    EXPECT_STREQ(FgcSide1.fma.vertical, "PITCH  ");
    EXPECT_STREQ(FgcSide1.fma.lateral, " WINGS LEVEL");
    EXPECT_STREQ(FgcMessageLines[kMsgSide1Lower], "AP ENG");
    EXPECT_EQ(FgcSide1.coupled_side, 1);
    EXPECT_EQ(FgcSide1.nav_select_side, 1);

    FGC_comp_HSI1_heading_sel = 0;
    Press(kApRequestHdg);
    Press(kApRequestAlt);
    const double held = FGC_comp_AP_prog_alt;
    double worst_bank = 0.0, worst_alt = 0.0;
    for (int i = 0; i < 60 * 30; ++i) {
        sim_->RunFrame();
        worst_bank = std::max(worst_bank, std::fabs(Aircraft().bank));
        worst_alt = std::max(worst_alt, std::fabs(Aircraft().altitude_ft - held));
        EXPECT_STREQ(FgcSide1.fma.vertical, "ALT     ");
    }
    EXPECT_STREQ(FgcSide1.fma.lateral, "   HDG");
    EXPECT_LT(std::fabs(std::remainder(MagneticHeading(), 360.0)), 3.0);
    EXPECT_LE(worst_bank, 27.0);
    EXPECT_LT(worst_alt, 50.0);
}

TEST_F(FlightGuidanceFlight, VerticalSpeedKnobAndAltitudeCapture) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    Press(kApRequestAp);
    Press(kApRequestVs);
    // Ten clicks that raise the knob count: 1000 ft/min down once cut to
    // whole hundreds.
    const double start = FgcVsTarget;
    for (int i = 0; i < 10; ++i) {
        ApKnob.fetch_add(1);
        Frames(1);
    }
    Frames(10);
    EXPECT_NEAR(FgcVsTarget, std::trunc((start - 1001.0) / 100.0) * 100.0, 100.0);
    FgcVsTarget = -1000.0f;
    Seconds(20);
    EXPECT_STREQ(FgcSide1.fma.vertical, "VS -1000 FPM ");
    EXPECT_NEAR(sim_->model().VerticalSpeedFpm(), -1000.0, 150.0);

    // Climb at 1000 ft/min towards 4000 ft with ALT SEL armed.
    AIRDATA_comp_selected_alt = 4000;
    FgcVsTarget = 1000.0f;
    Press(kApRequestAltSel);
    Frames(4);
    EXPECT_STREQ(FgcSide1.fma.vertical_armed1, "ALT SEL   ");
    double captured_at = 0.0;
    ASSERT_TRUE(Until(
        [&] {
            captured_at = BaroAltitude1;
            return FGC_comp_AP1_vertical_mode == kVertAlt;
        },
        180.0));
    EXPECT_GT(captured_at, 4000 - 300 - 30);
    EXPECT_LT(captured_at, 4000 - 250 + 30);
    EXPECT_EQ(FGC_comp_AP_prog_alt, 4000.0f);
    Seconds(40);
    EXPECT_NEAR(Aircraft().altitude_ft, 4000.0, 100.0);
    EXPECT_STREQ(FgcSide1.fma.vertical, "ALT     ");
}

TEST_F(FlightGuidanceFlight, IasModeHoldsTheSpeedOfTheMomentInAFullPowerClimb) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    Press(kApRequestAp);
    Press(kApRequestIas);
    Frames(4);
    ASSERT_EQ(FGC_comp_AP1_vertical_mode, kVertIas);
    const double target = FgcIasTarget;
    EXPECT_NEAR(target, sim_->model().IndicatedAirspeedKt(), 1.0);
    sim_->model().SetThrottleLever(0, 1.0);
    sim_->model().SetThrottleLever(1, 1.0);
    // The pitch follows the speed slowly: an overshoot while the aircraft
    // still accelerates, then the target held.
    Seconds(150);
    EXPECT_GT(sim_->model().VerticalSpeedFpm(), 800.0);
    for (int i = 0; i < 30; ++i) {
        Seconds(1);
        EXPECT_NEAR(sim_->model().IndicatedAirspeedKt(), target, 2.0) << i;
    }
}

// Low and slow at take-off power the climb needs more than 9 degrees of
// pitch: the autopilot trims the nose further up and the speed holds.
TEST_F(FlightGuidanceFlight, IasModeHoldsTheSpeedInATakeOffPowerClimbFromLowLevel) {
    ASSERT_NO_FATAL_FAILURE(Airborne(800, 150));
    Press(kApRequestAp);
    Press(kApRequestIas);
    Frames(4);
    ASSERT_EQ(FGC_comp_AP1_vertical_mode, kVertIas);
    // The knob 20 kt down from the speed of the moment.
    const double before = FgcIasTarget;
    ApKnob.fetch_sub(20);
    Frames(4);
    const double target = FgcIasTarget;
    ASSERT_EQ(target, before - 20.0);
    sim_->model().SetThrottleLever(0, 1.0);
    sim_->model().SetThrottleLever(1, 1.0);
    Seconds(150);
    EXPECT_GT(sim_->model().VerticalSpeedFpm(), 1000.0);
    for (int i = 0; i < 30; ++i) {
        Seconds(1);
        EXPECT_NEAR(sim_->model().IndicatedAirspeedKt(), target, 2.0) << i;
    }
}

// Saved in an IAS climb at 150 kt, the flight loads with the autopilot
// still holding 150 kt.
TEST_F(FlightGuidanceFlight, AFlightSavedInAnIasClimbHoldsItsSpeedOnceLoaded) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 150));
    Press(kApRequestAp);
    Press(kApRequestIas);
    Frames(4);
    ApKnob.fetch_add(150 - FgcIasTarget);  // the knob to 150 kt
    Frames(4);
    ASSERT_EQ(FgcIasTarget, 150);
    sim_->model().SetThrottleLever(0, 1.0);
    sim_->model().SetThrottleLever(1, 1.0);
    Seconds(60);
    ASSERT_GT(sim_->model().VerticalSpeedFpm(), 500.0);
    // 150 as a little-endian 32-bit value, then its checksum.
    EXPECT_EQ(SaveFlight("IasClimb", "FGC_comp_AP1_IAS_speed"), "9600000096");

    ASSERT_NO_FATAL_FAILURE(LoadSavedFlight());
    sim_->model().SetThrottleLever(0, 1.0);
    sim_->model().SetThrottleLever(1, 1.0);
    EXPECT_EQ(FGC_comp_AP1_engaged, 1);
    EXPECT_EQ(FGC_comp_AP1_vertical_mode, 3);  // indicated airspeed
    Seconds(90);
    EXPECT_EQ(FgcIasTarget, 150);
    for (int i = 0; i < 20; ++i) {
        Seconds(1);
        EXPECT_NEAR(sim_->model().IndicatedAirspeedKt(), 150.0, 3.0) << i;
    }
}

// Saved in a 1000 ft/min climb in VS, the flight loads climbing at 1000.
TEST_F(FlightGuidanceFlight, AFlightSavedInAVsClimbHoldsItsClimbOnceLoaded) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    sim_->model().SetThrottleLever(0, 1.0);
    sim_->model().SetThrottleLever(1, 1.0);
    Press(kApRequestAp);
    Press(kApRequestVs);
    Frames(8);
    // Clicks that lower the knob count raise the target, 100 ft/min each.
    ApKnob.fetch_sub(static_cast<int32_t>(std::lround((1000.0f - FgcVsTarget) / 100.0f)));
    Frames(8);
    ASSERT_EQ(FgcVsTarget, 1000.0f);
    Seconds(30);
    ASSERT_NEAR(sim_->model().VerticalSpeedFpm(), 1000.0, 150.0);
    // 1000.0 as a little-endian 32-bit float, then its checksum.
    EXPECT_EQ(SaveFlight("VsClimb", "FGC_comp_AP1_VS_speed"), "00007A44BE");

    ASSERT_NO_FATAL_FAILURE(LoadSavedFlight());
    sim_->model().SetThrottleLever(0, 1.0);
    sim_->model().SetThrottleLever(1, 1.0);
    EXPECT_EQ(FGC_comp_AP1_engaged, 1);
    EXPECT_EQ(FGC_comp_AP1_vertical_mode, 2);  // vertical speed
    Seconds(40);
    EXPECT_EQ(FgcVsTarget, 1000.0f);
    for (int i = 0; i < 10; ++i) {
        Seconds(1);
        EXPECT_NEAR(sim_->model().VerticalSpeedFpm(), 1000.0, 150.0) << i;
    }
}

TEST_F(FlightGuidanceFlight, GearUpDescentIntoTheGroundSaysTooLow) {
    ASSERT_NO_FATAL_FAILURE(Airborne(2000, 150));
    std::string error;
    ASSERT_TRUE(sim_->Click(*sim_->FindGauge("Gear"), 1, false, &error)) << error;  // lever up
    ASSERT_TRUE(Until([] { return GearLegPosition[0] == 0 && GearLegPosition[1] == 0; }, 30.0));
    Press(kApRequestAp);
    Press(kApRequestVs);
    FgcVsTarget = -1500.0f;
    bool too_low = false, said = false;
    while (!Aircraft().on_ground && sim_->frame() < 30 * 600) {
        sim_->RunFrame();
        // "Too low, terrain" or "too low, gear" below 1000 ft with the gear up.
        too_low = too_low || VoiceAlertIndex == 7 || VoiceAlertIndex == 8;
        said = said || SoundPlaying(kSoundGpwsTooLow);
    }
    EXPECT_TRUE(too_low);
    EXPECT_TRUE(said);
}

TEST_F(FlightGuidanceFlight, PowerUpSelfTestAndMessagesOnTheGround) {
    sim_->model().PlaceOnGround(45.0, 10.0, 300.0, 90.0);
    // Powered once the flight has loaded; the test starts as at power-up.
    ASSERT_TRUE(Until(
        [] {
            return FlightLoadCounter > 240 && OnGround != 0 &&
                   BusPowered.get(kPoweredRightEssential) != 0;
        },
        30.0));
    FGC_comp_FGC1_system_test_timer = FGC_comp_FGC2_system_test_timer = kFgcTestTicks;
    const uint64_t test_start = sim_->frame();
    bool system_test = false, master = false, blank_advisory = true, alert_lamp = false;
    ASSERT_TRUE(Until(
        [&] {
            const int32_t t = FGC_comp_FGC1_system_test_timer;
            if (t > 232 && t < 340) {
                system_test = std::strcmp(FgcMessageLines[kMsgSide1Lower], "SYSTEM TEST") == 0;
            }
            if (t == 200) master = std::strcmp(FgcMessageLines[kMsgSide1Lower], "L AFCS MSTR") == 0;
            if (t > 223 && t < 340) {
                blank_advisory = blank_advisory && FgcMessageLines[kMsgAdvisory1][0] == '\0';
            }
            alert_lamp = alert_lamp || FgcFlags1[1] != 0;
            return t == 0 && BusPowered.get(kPoweredRightEssential) != 0;
        },
        60.0));
    EXPECT_TRUE(system_test);
    EXPECT_TRUE(master);
    EXPECT_TRUE(blank_advisory);
    EXPECT_TRUE(alert_lamp);
    // The test sounds the alert with the short disconnect sound, looping.
    EXPECT_TRUE(Holds(AutopilotSounds(test_start), "ap_disc_short.wav play 1"));
    Frames(20);
    EXPECT_EQ(FgcFlags1[1], 0);  // the alert ends with the test
    EXPECT_NE(FgcMessageLines[kMsgAdvisory1][0], '\0');
    // The outside air temperature advisory ("%2d°c  SAT") as the state file
    // writes the display's text: the degree sign as the character.
    const nlohmann::json state = nlohmann::json::parse(simhost::BuildStateJson(*sim_, nullptr));
    std::string advisory;
    for (const auto& g : state["gauges"]) {
        if (g["name"] != "ID809a_Panel") continue;
        for (const auto& e : g["elements"]) {
            const std::string t = e.value("text", "");
            if (t.find("SAT") != std::string::npos) advisory = t;
        }
    }
    EXPECT_TRUE(advisory.ends_with("°c  SAT")) << advisory;
    EXPECT_EQ(advisory.find("\\x"), std::string::npos) << advisory;

    // AP on the ground: refused, blinking until acknowledged.
    Press(kApRequestAp);
    EXPECT_EQ(FGC_comp_AP1_engaged, 0);
    EXPECT_STREQ(FgcMessageLines[kMsgSide1Upper], "ACFT ON GND");
    bool blinked_on = false, blinked_off = false;
    for (int i = 0; i < 8; ++i) {
        sim_->RunFrame();
        blinked_on = blinked_on || FgcMessageState1.code3_flag != 0;
        blinked_off = blinked_off || FgcMessageState1.code3_flag == 0;
    }
    EXPECT_TRUE(blinked_on && blinked_off);
    FgcMessageState1.code.store(2);  // the ID809 acknowledge key
    Frames(4);
    EXPECT_EQ(FgcMessageState1.code3_flag, 0);
    EXPECT_TRUE(Until([] { return FgcMessageLines[kMsgSide1Upper][0] == '\0'; }, 3.0));

    // NAV without a station.
    Press(kApRequestNav);
    EXPECT_STREQ(FgcMessageLines[kMsgSide1Lower], "CHECK NAV FREQ");
}

// The pilot's own disengagement with the AP button lights the alert in
// silence; the joystick's AP-disconnect button sounds it.
TEST_F(FlightGuidanceFlight, PilotDisconnectShowsApDisengInSilenceTheJoystickButtonSoundsIt) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    Press(kApRequestAp);
    ASSERT_EQ(FGC_comp_AP1_engaged, 1);
    Seconds(1);
    const uint64_t pressed = sim_->frame();
    Press(kApRequestAp);
    EXPECT_EQ(FGC_comp_AP1_engaged, 0);
    EXPECT_STREQ(FgcMessageLines[kMsgSide1Upper], "AP DISENG");
    EXPECT_EQ(FgcMessageState1.code.load(), 1);
    // The RNAV alert lamp comes on until its key acknowledges it.
    EXPECT_TRUE(Until([] { return FgcFlags1[1] != 0; }, 2.0));
    RnavRequest1.store(1);
    Frames(4);
    EXPECT_EQ(FgcFlags1[1], 0);
    // Gone after 36 passes; the acknowledge is cleared with it.
    EXPECT_TRUE(Until([] { return FgcMessageLines[kMsgSide1Upper][0] == '\0'; }, 3.0));
    Frames(2);
    EXPECT_EQ(RnavRequest1.load(), 0);
    EXPECT_EQ(AutopilotSounds(pressed), std::vector<std::string>{});

    Press(kApRequestAp);
    ASSERT_EQ(FGC_comp_AP1_engaged, 1);
    Seconds(1);
    const uint64_t button = sim_->frame();
    ASSERT_NO_FATAL_FAILURE(Command("button disconnect on"));
    Frames(10);
    ASSERT_NO_FATAL_FAILURE(Command("button disconnect off"));
    EXPECT_EQ(FGC_comp_AP1_engaged, 0);
    EXPECT_STREQ(FgcMessageLines[kMsgSide1Upper], "AP DISENG");
    EXPECT_EQ(FgcMessageState1.code.load(), 3);
    const std::vector<std::string> sounds = AutopilotSounds(button);
    EXPECT_TRUE(Holds(sounds, "electrics_init_sound.wav play 0"));
    EXPECT_TRUE(Holds(sounds, "ap_disc_long.wav play 1"));
}

// The yoke's AP-disconnect button keeps working when the simulator
// reloads the panel, once or many times in one flight: every install
// claims its two button slots in the simulator's table again.
TEST_F(FlightGuidanceFlight, TheYokesDisconnectButtonWorksAfterReloads) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    int reloads = 0;
    for (int wanted : {1, 31}) {
        while (reloads < wanted) {
            sim_->Reload();
            ++reloads;
            Seconds(1);  // the link, the sound set and the buttons again
        }
        std::string error;
        ASSERT_TRUE(sim_->Click(*sim_->FindGauge("Autopilot"), 1, false, &error)) << error;
        ASSERT_TRUE(Until([] { return FGC_comp_AP1_engaged == 1; }, 1.0)) << reloads;
        Seconds(1);
        ASSERT_NO_FATAL_FAILURE(Command("button disconnect on"));
        Frames(10);
        ASSERT_NO_FATAL_FAILURE(Command("button disconnect off"));
        EXPECT_EQ(FGC_comp_AP1_engaged, 0) << "after " << reloads << " reloads";
        EXPECT_STREQ(FgcMessageLines[kMsgSide1Upper], "AP DISENG") << reloads;
        Seconds(3);  // the alert gone
    }
}

// The module hosting the instructor link on a free port, with a peer of
// its own that sends what the instructor panel never does (BulkSet rows).
class FlightGuidanceOverTheLink : public FlightGuidanceFlight {
  protected:
    void SetUp() override {
        FlightGuidanceFlight::SetUp();
        NetServerPort = FreeTcpPort();  // before the first frame starts the server
    }
    void TearDown() override {
        FlightGuidanceFlight::TearDown();
        peer_.Close();
        NetServerPort = 2660;
    }
    // Sends the rows as a remote source does, one BulkSet a frame, `times`
    // over (the module applies them from the sixth on).
    void SendBulk(std::initializer_list<InstructorItem> rows, int times) {
        InstructorMessage m = LinkRequest(kInstructorBulkSet, kInstructorGroupBulk);
        m.value_count = static_cast<uint16_t>(rows.size());
        std::copy(rows.begin(), rows.end(), m.items);
        for (int i = 0; i < times; ++i) {
            const uint32_t total = ReceivedMessages() + 1;
            ASSERT_EQ(peer_.Send(m), platform::kSessionOk);
            ASSERT_NO_FATAL_FAILURE(DeliverMessages(*sim_, total));
            sim_->RunFrame();  // the host pass takes it
        }
    }
    // The vertical mode the pilot's attitude display shows ("PITCH", "GA",
    // ...), blanks trimmed; empty when it shows none of these.
    std::string VerticalModeShown() const {
        for (const platform::DrawTextEntry& t : sim_->FindGauge("VSI1")->surfaces.front()->texts) {
            std::string text = t.text;
            text.erase(0, text.find_first_not_of(' '));
            text.erase(text.find_last_not_of(' ') + 1);
            if (text == "PITCH" || text == "GA") return text;
        }
        return "";
    }

    LinkClient peer_;
};

// A go-around set through bulk row 12 (the flag at 255) counts as set: in
// pitch hold (the vertical mode at 0, which keeps the flag), once the
// remote source's burst is over the pilot's attitude display shows "GA",
// as for the module's own go-around, not "PITCH", and goes on showing it.
TEST_F(FlightGuidanceOverTheLink, AGoAroundFromBulkRow12ShowsGa) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    ASSERT_EQ(NetworkServerStarted, 1);
    ASSERT_EQ(peer_.Connect(static_cast<uint16_t>(NetServerPort)), platform::kSessionOk);
    ASSERT_NO_FATAL_FAILURE(Command("click Autopilot 1"));  // AP: pitch hold
    Frames(4);
    ASSERT_EQ(FGC_comp_AP1_vertical_mode, 0);  // pitch hold
    ASSERT_EQ(VerticalModeShown(), "PITCH");

    // Six updates: applied, and too few to move the aircraft.
    ASSERT_NO_FATAL_FAILURE(SendBulk({{12.0f, 200000.0f}}, 6));
    ASSERT_TRUE(Until([] { return RemoteDisplayCountdown.load() == 0; }, 20.0));
    Seconds(1);  // the simulator runs again, and so does the guidance
    for (int i = 0; i < 3 * 30; ++i) {
        sim_->RunFrame();
        ASSERT_EQ(VerticalModeShown(), "GA") << "frame " << i;
    }
    EXPECT_EQ(FGC_comp_AP1_vertical_mode, 0);  // still pitch hold
}

// Both NAV receivers on and tuned to `mhz`, the side-1 course set.
void TuneReceivers(double mhz, double course) {
    for (int side = 0; side < 2; ++side) {
        (side == 0 ? Vor1PanelState : Vor2PanelState).mode = 1;
        (side == 0 ? Vor1Radio : Vor2Radio).active = static_cast<float>(mhz);
        NavSources[side == 0 ? kNavVor1 : kNavVor2].frequency =
            static_cast<int32_t>(std::lround(mhz * 100.0));
    }
    NavSources[kNavVor1].course = course;
}

// The AP engaged by its button in the air: for as long as the ID809 panel
// shows "AP ENG", the pilot's attitude display draws it too, dark green
// (0x008000 dimmed to the displays' brightness) at (150, 100); both drop it
// together once its time has run.
TEST_F(FlightGuidanceFlight, ApEngShowsOnTheAttitudeDisplayWhileTheId809PanelShowsIt) {
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    const auto panel_shows = [this] {
        for (const simhost::ElementState& e : sim_->FindGauge("ID809a_Panel")->elements) {
            if (e.type == gauge::ElementType::String && !e.hidden && e.text == "AP ENG") {
                return true;
            }
        }
        return false;
    };
    const auto display_shows = [this] {
        const simhost::GaugeInstance* vsi = sim_->FindGauge("VSI1");
        for (const platform::DrawTextEntry& t : vsi->surfaces.front()->texts) {
            if (std::string(t.text) == "AP ENG") {
                EXPECT_EQ(t.x, 150);
                EXPECT_EQ(t.y, 100);
                EXPECT_EQ(t.colour, DimColour(0x008000));
                return true;
            }
        }
        return false;
    };
    ASSERT_NO_FATAL_FAILURE(Command("click Autopilot 1"));
    int both = 0, panel_only = 0, display_only = 0;
    for (int i = 0; i < 3 * 30; ++i) {
        sim_->RunFrame();
        const bool panel = panel_shows();
        const bool display = display_shows();
        both += panel && display;
        panel_only += panel && !display;
        display_only += display && !panel;
    }
    EXPECT_EQ(FGC_comp_AP1_engaged, 1);
    // 8 passes of 64 ms: about 15 frames at 30 a second.
    EXPECT_GE(both, 12);
    EXPECT_LE(panel_only, 1);
    EXPECT_LE(display_only, 1);
    // Gone from both and not back.
    EXPECT_FALSE(panel_shows());
    EXPECT_FALSE(display_shows());
}

TEST_F(FlightGuidanceFlight, CapturesAndTracksAVorCourse) {
    // The VOR 20 nm north, 2 nm east of the aircraft; course 000.
    sim_->model().AddStation({simhost::RadioStation::kVor, 11300, 45.33, 10.09, 300.0, 0.0, "VRN"});
    sim_->model().PlaceOnGround(45.0, 10.0, 300, 30.0);
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    TuneReceivers(113.0, 0.0);
    Frames(10);
    ASSERT_EQ(NavSources[kNavVor1].receive_state, 1);
    FGC_comp_HSI1_heading_sel = 30;
    Press(kApRequestAp);
    Press(kApRequestHdg);
    Press(kApRequestAlt);
    Press(kApRequestNav);
    EXPECT_EQ(FGC_comp_AP1_lateral_armed_mode, 1);
    EXPECT_STREQ(FgcSide1.fma.lateral_armed, "  VOR ");
    ASSERT_TRUE(Until([] { return FGC_comp_AP1_lateral_mode == kLatNav; }, 60.0));
    Frames(4);
    EXPECT_STREQ(FgcSide1.fma.lateral, "    VOR*");
    ASSERT_TRUE(Until([] { return std::strcmp(FgcSide1.fma.lateral, "    VOR") == 0; }, 120.0));
    Seconds(20);
    EXPECT_LT(std::fabs(sim_->model().nav(0).deviation), 30.0);
    EXPECT_STREQ(FgcSide1.fma.lateral, "    VOR");
}

// Over a VOR in NAV the heading is held: the needle swinging to full scale
// abeam the station does not turn the aircraft.
TEST_F(FlightGuidanceFlight, VorStationPassageHoldsTheHeading) {
    sim_->model().PlaceOnGround(45.0, 10.0, 300, 0.0);
    ASSERT_NO_FATAL_FAILURE(Airborne(3000, 160));
    FGC_comp_HSI1_heading_sel = 0;
    Press(kApRequestAp);
    Press(kApRequestHdg);
    Press(kApRequestAlt);
    Seconds(10);
    // The VOR 1.5 nm ahead and 0.06 nm right of the track; course 000.
    const double lat = Aircraft().latitude + 1.5 / 60.0;
    const double lon = Aircraft().longitude + 0.06 / 60.0 / std::cos(lat * 0.017453292519943295);
    char navaid[96];
    std::snprintf(navaid, sizeof navaid, "navaid vor 113.00 %.6f %.6f 300 0 VZP", lat, lon);
    ASSERT_NO_FATAL_FAILURE(Command(navaid));
    TuneReceivers(113.0, 0.0);
    Frames(10);
    ASSERT_EQ(NavSources[kNavVor1].receive_state, 1);
    Press(kApRequestNav);
    ASSERT_TRUE(Until([] { return FGC_comp_AP1_lateral_mode == kLatNav; }, 5.0));
    // From 0.6 nm before the station to 0.6 nm after it.
    double closest = 99.0, worst_bank = 0.0, low = 360.0, high = -360.0;
    for (int i = 0; i < 60 * 30; ++i) {
        sim_->RunFrame();
        const double d = sim_->model().nav(0).distance_nm;
        closest = std::min(closest, d);
        if (d > 0.6) continue;
        EXPECT_EQ(FGC_comp_AP1_lateral_mode, kLatNav);
        worst_bank = std::max(worst_bank, std::fabs(Aircraft().bank));
        const double heading = std::remainder(MagneticHeading(), 360.0);
        low = std::min(low, heading);
        high = std::max(high, heading);
    }
    ASSERT_LT(closest, 0.1);
    EXPECT_LT(worst_bank, 2.0);
    EXPECT_LT(high - low, 2.0) << low << ".." << high;
}

TEST_F(FlightGuidanceFlight, FliesAnIlsApproachDownToTheRunway) {
    // Threshold at 45.3 N 10 E, elevation 300 ft, front course 000 true;
    // the aircraft 12 nm out, 1 nm west of the centre line, below the path.
    sim_->model().AddStation({simhost::RadioStation::kIls, 10990, 45.3, 10.0, 300.0, 0.0, "IZV"});
    sim_->model().PlaceOnGround(45.3 - 12.0 / 60.0, 10.0 - 1.0 / 60.0 / std::cos(45.1 * 0.01745),
                                300, 20.0);
    ASSERT_NO_FATAL_FAILURE(Airborne(2600, 150));
    TuneReceivers(109.9, 0.0);
    Frames(10);
    ASSERT_EQ(NavSources[kNavVor1].receive_state, 2);
    FGC_comp_HSI1_heading_sel = 18;
    Press(kApRequestAp);
    Press(kApRequestHdg);
    Press(kApRequestAlt);
    Press(kApRequestAppr);
    Frames(4);
    EXPECT_STREQ(FgcSide1.fma.lateral_armed, "  LOC");
    EXPECT_STREQ(FgcSide1.fma.vertical_armed2, "GS   ");
    ASSERT_TRUE(Until([] { return FGC_comp_AP1_lateral_mode == kLatAppr; }, 60.0));
    Frames(4);
    EXPECT_STREQ(FgcSide1.fma.lateral, "    LOC*");
    ASSERT_TRUE(Until([] { return FGC_comp_AP1_vertical_mode == kVertGs; }, 200.0));
    Frames(4);
    EXPECT_STREQ(FgcSide1.fma.vertical, "GS* ");
    bool dual_seen = false;
    double worst_loc = 0.0, worst_gs = 0.0;
    while (sim_->model().nav(0).distance_nm > 1.0 && !Aircraft().on_ground) {
        sim_->RunFrame();
        const double d = sim_->model().nav(0).distance_nm;
        if (d < 4.0) {
            worst_loc = std::max(worst_loc, std::fabs(sim_->model().nav(0).deviation));
            worst_gs = std::max(worst_gs, std::fabs(sim_->model().nav(0).glideslope_deviation));
            EXPECT_STREQ(FgcSide1.fma.lateral, "    LOC");
            EXPECT_STREQ(FgcSide1.fma.vertical, "GS  ");
        }
        const int32_t ra = RadioAltitudeReadoutValue;
        if (ra >= 30 && ra <= 1150 && FGC_comp_AP1_vertical_mode == kVertGs) {
            dual_seen = dual_seen || FGC_comp_AP1_dual_approach_mode != 0;
        }
    }
    EXPECT_LT(worst_loc, 20.0);
    EXPECT_LT(worst_gs, 25.0);
    EXPECT_TRUE(dual_seen);
    EXPECT_EQ(FgcSide1.coupled_side, 3);
}

}  // namespace
}  // namespace zu::e2e
