// End to end: the gear panel's lamps through a gear retraction, the flap
// needle following the flap lever, the flap selection while the flap drive
// has no pressure or is failed, the trim switch stepping the stand-in's
// trim, the standby compass and the slip ball, and the autofeather select
// button, all through the sample panel and the stand-in simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/electrical_system.h"
#include "core/flight_controls.h"
#include "core/host_panel_services.h"
#include "core/hydraulics.h"
#include "core/powerplant.h"
#include "e2e_support.h"
#include "instructor_link_support.h"
#include "instruments/gauge_framework.h"
#include "instruments/inclinometer.h"
#include "instruments/pedestal_indicators.h"
#include "module_state.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/simulator.h"

namespace zu::e2e {
namespace {

using simhost::Simulator;
using simhost::SimulatorConfig;

class PedestalFlight : public testing::Test {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();  // whatever earlier flights left
        aircraft_ = CopySampleAircraft(tmp_.path());
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        cfg.audio_silent = true;
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        Frames(30);
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    template <typename F>
    bool Until(F done, int max_frames) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            sim_->RunFrame();
        }
        return done();
    }
    void Click(const char* gauge, int rect) {
        std::string error;
        ASSERT_TRUE(sim_->Click(*sim_->FindGauge(gauge), rect, false, &error)) << error;
    }
    // Element k of a gauge, counted after its always-shown first element.
    gauge::ElementHeader* First(const char* gauge) {
        gauge::ElementHeader* plate = FirstElement(sim_->FindGauge(gauge)->header);
        return plate != nullptr ? plate->next_element[0] : nullptr;
    }
    bool Shown(const char* gauge, int k) { return ElementShown(First(gauge), k); }
    const simhost::ElementState& State(const char* gauge, int index) {
        return sim_->FindGauge(gauge)->elements.at(index);
    }

    // Batteries and external DC power on: every DC bus powered.
    void PowerUp() {
        BatteryMasterSwitch.set(255);
        MainBatterySwitch.set(255);
        AuxBatterySwitch.set(255);
        ExternalDcSwitch.set(255);
        Frames(60);
    }
    // Engines running (their hydraulic pumps with them), in the air, the
    // generators on line once the ground cart is unplugged.
    void FlyWithEnginesRunning() {
        DcGenerator1Switch.set(255);
        DcGenerator2Switch.set(255);
        PinRunningEngines(*sim_);
        sim_->model().PlaceAirborne(3000, 160);
        ASSERT_TRUE(Until([] { return HydraulicsState.SystemPressure[1] > 2000; }, 60 * 30))
            << "system 2 pressure " << HydraulicsState.SystemPressure[1];
        ASSERT_TRUE(Until([] { return OnGround == 0; }, 120));
        ASSERT_TRUE(Until([] { return BusPowered.get(kPoweredLeftMainDc) != 0; }, 120));
    }

    TempDir tmp_;
    std::filesystem::path aircraft_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(PedestalFlight, GearLampsFollowARetraction) {
    ASSERT_NO_FATAL_FAILURE(PowerUp());
    ASSERT_NO_FATAL_FAILURE(FlyWithEnginesRunning());
    // The sequence's first run with pressure ends with the gear locked down.
    ASSERT_TRUE(Until([] { return GearTransitCountdown == 0; }, 30 * 30));
    Frames(10);
    // Down and locked: the middle row lit, doors and unsafe lamps dark.
    for (int k = 7; k <= 9; ++k) EXPECT_TRUE(Shown("Gear", k)) << k;
    for (int k : {4, 5, 6, 10, 11, 12}) EXPECT_FALSE(Shown("Gear", k)) << k;
    EXPECT_DOUBLE_EQ(State("Gear", 2).y, 0.0);  // the lever down

    Click("Gear", 1);
    ASSERT_TRUE(Until([] { return GearTransitCountdown > 0; }, 30));
    Frames(30);
    // In transit: the doors and the unsafe lamps lit, down-and-locked dark.
    for (int k : {4, 5, 6, 10, 11, 12}) EXPECT_TRUE(Shown("Gear", k)) << k;
    for (int k = 7; k <= 9; ++k) EXPECT_FALSE(Shown("Gear", k)) << k;
    EXPECT_FALSE(sim_->model().state().gear_handle_down);

    ASSERT_TRUE(Until([] { return GearTransitCountdown == 0; }, 30 * 30));
    Frames(10);
    for (int k = 4; k <= 12; ++k) EXPECT_FALSE(Shown("Gear", k)) << k;
    EXPECT_NEAR(State("Gear", 2).y, -110.0, 1e-9);  // the lever up
}

TEST_F(PedestalFlight, FlapNeedleRunsToTheSelectedDetentAndEndsTheMotion) {
    ASSERT_NO_FATAL_FAILURE(PowerUp());
    ASSERT_NO_FATAL_FAILURE(FlyWithEnginesRunning());
    ASSERT_GE(FlapsHydraulicPressure, 1001);
    // The needle starts at flaps up.
    Frames(5);
    const auto needle = [this] {
        const simhost::ElementState& unlit = State("FLAPS indicator", 2);
        return unlit.hidden ? State("FLAPS indicator", 3).value : unlit.value;
    };
    EXPECT_NEAR(needle(), -90.0, 0.2);

    sim_->model().SetFlaps(2);  // flaps 10: detent 4
    ASSERT_TRUE(Until([] { return FlapDetent == 4; }, 10 * 30));
    EXPECT_EQ(FlapMotionFlag, 1);
    // 55 degrees at 0.18 a frame.
    ASSERT_TRUE(Until([] { return FlapMotionFlag == 0; }, 20 * 30));
    EXPECT_NEAR(needle(), -35.0, 1.0);
    Frames(30);
    EXPECT_NEAR(needle(), -35.0, 0.2);
}

TEST_F(PedestalFlight, TrimSwitchStepsTheSimulatorsTrimAndTheNeedleShowsIt) {
    ASSERT_NO_FATAL_FAILURE(PowerUp());
    for (int i = 0; i < 10; ++i) {
        Click("TRIMS", 2);  // nose up
        Frames(1);
    }
    Frames(5);
    EXPECT_NEAR(ElevatorTrim, 10 * 0.00174, 1e-5);
    const simhost::ElementState& unlit = State("TRIMS", 2);
    const double angle = unlit.hidden ? State("TRIMS", 3).value : unlit.value;
    EXPECT_NEAR(angle, 10 * 0.00174 * 228.0, 1e-3);
    // The switch springs back to centre.
    Frames(30);
    EXPECT_TRUE(Shown("TRIMS", 5));
    EXPECT_FALSE(Shown("TRIMS", 7));
}

TEST_F(PedestalFlight, CompassCardAndSlipBallFollowTheAircraft) {
    ASSERT_NO_FATAL_FAILURE(PowerUp());
    sim_->model().PlaceAirborne(3000, 160);
    Frames(60);
    const double heading = Heading;
    // The face has no plate before it: the cards are elements 1 and 2.
    const simhost::ElementState& unlit = State("Whiskey compass", 1);
    const simhost::ElementState& card = unlit.hidden ? State("Whiskey compass", 2) : unlit;
    EXPECT_NEAR(card.x, -(360.0 - heading) * 1.5, 1.0);

    // Right rudder in the air: the ball goes left, filtered.
    sim_->SetVariable(0x45, -60.0);
    Frames(1);
    const double first = InclinometerShown;
    EXPECT_LT(first, 0.0);
    EXPECT_GT(first, -60.0);
    Frames(300);
    EXPECT_NEAR(InclinometerShown, -60.0, 1.0);
}

TEST_F(PedestalFlight, AutofeatherSelectShowsItsLegendOnlyWithPower) {
    Click("Autofeather_panel", 1);
    Frames(5);
    EXPECT_EQ(Autofeather.select, 0);
    ASSERT_NO_FATAL_FAILURE(PowerUp());
    Click("Autofeather_panel", 1);
    Frames(5);
    EXPECT_EQ(Autofeather.select, 1);
    EXPECT_TRUE(Shown("Autofeather_panel", 3));   // SLCT
    EXPECT_FALSE(Shown("Autofeather_panel", 2));  // not armed on the ground at idle
    EXPECT_EQ(State("Autofeather_panel", 4).text, "SLCT");
}

// The flap lever on the ground, the module hosting the instructor link:
// what the module commands the simulator's flaps (key event 0x100A2) and
// publishes as the flap selection ("ZAZ Flaps Position"), frame by frame.
class FlapLever : public LinkFlight {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartFlight());
        start_ = sim_->frame();
    }
    void Click(const char* gauge, int rect) {
        std::string error;
        ASSERT_TRUE(sim_->Click(*sim_->FindGauge(gauge), rect, false, &error)) << error;
        Fly(0.2);
    }
    // The battery master and the main battery: no AC, no standby pump.
    void Batteries() {
        Click("battery_panel", 3);
        Click("battery_panel", 2);
    }
    // Runs the flight on, noting the highest selection published.
    void Fly(double seconds) {
        for (int i = 0; i < seconds * 30; ++i) {
            sim_->RunFrame();
            highest_selection_ = std::max(highest_selection_, Selection());
        }
    }
    void FlyUntil(double seconds) {
        Fly(seconds - static_cast<double>(sim_->frame() - start_) / 30);
    }
    double Selection() const {
        for (const simhost::NamedVariable& v : sim_->NamedVariables()) {
            if (v.name == "ZAZ Flaps Position") return v.value;
        }
        return -1;
    }
    // The flap commands the module sent since frame `from`.
    std::vector<uint32_t> Commands(uint64_t from) const {
        std::vector<uint32_t> out;
        for (const simhost::KeyEventRecord& k : sim_->KeyEvents()) {
            if (k.from_module && k.id == 0x100A2 && k.frame > from) out.push_back(k.value);
        }
        return out;
    }
    // The flap failure set from the instructor link, then the lever moved to
    // `detent` and 10 s flown; returns the frame by which the failure held.
    uint64_t FailThenMoveTheLever(int detent) {
        RunCommand(*sim_, "instructor 3 3 1");
        Fly(1);
        const uint64_t failed = sim_->frame();
        RunCommand(*sim_, "flaps " + std::to_string(detent));
        Fly(10);
        return failed;
    }
    // Since frame `from`, no flap command above `command` and the last one
    // it; the selection never published above `selection` and now it; the
    // simulator's flaps at `travel` of their travel.
    void ExpectFlapsAt(uint64_t from, uint32_t command, double selection, double travel) const {
        const std::vector<uint32_t> commands = Commands(from);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(*std::max_element(commands.begin(), commands.end()), command);
        EXPECT_EQ(commands.back(), command);
        EXPECT_EQ(highest_selection_, selection);
        EXPECT_EQ(Selection(), selection);
        EXPECT_NEAR(sim_->model().state().flaps, travel, 1e-6);
    }

    uint64_t start_ = 0;
    double highest_selection_ = 0;
};

// Flaps 1 set on batteries, ground AC (the standby pump) at 12 s: the flaps
// go to flaps 1 and no further, neither commanded nor selected.
TEST_F(FlapLever, FlapsSetBeforeTheDriveHasPressureGoWhereTheLeverIs) {
    ASSERT_NO_FATAL_FAILURE(Batteries());
    RunCommand(*sim_, "flaps 1");
    FlyUntil(12);
    for (uint32_t c : Commands(start_)) EXPECT_EQ(c, 4096u);  // held at flaps up
    ASSERT_NO_FATAL_FAILURE(Click("ac_Panel", 1));
    FlyUntil(25);
    ExpectFlapsAt(start_, 6144, 1.0, 0.25);  // 2048 of the 8192 of travel
}

// A flap failure set from the instructor link holds the flaps while the
// lever moves; cleared, the flaps go where the lever is and stay there.
TEST_F(FlapLever, FailedFlapsHoldAndFollowTheLeverOnceTheFailureIsCleared) {
    ASSERT_NO_FATAL_FAILURE(Batteries());
    ASSERT_NO_FATAL_FAILURE(Click("ac_Panel", 1));
    RunCommand(*sim_, "flaps 1");
    Fly(5);
    ASSERT_EQ(Commands(start_).back(), 6144u);

    for (uint32_t c : Commands(FailThenMoveTheLever(3))) EXPECT_EQ(c, 6144u);
    EXPECT_EQ(highest_selection_, 3.0);
    EXPECT_NEAR(sim_->model().state().flaps, 0.25, 1e-6);

    RunCommand(*sim_, "instructor 3 3 0");
    const uint64_t cleared = sim_->frame();
    Fly(10);
    ExpectFlapsAt(cleared, 10240, 3.0, 0.75);

    // Back to flaps 1 with the failure set again: held at flaps 3.
    for (uint32_t c : Commands(FailThenMoveTheLever(1))) EXPECT_EQ(c, 10240u);
    EXPECT_EQ(Selection(), 1.0);
}

}  // namespace
}  // namespace zu::e2e
