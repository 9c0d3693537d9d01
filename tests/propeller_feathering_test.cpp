// End to end: an engine failed in flight. A propeller feathered in the air,
// by the autofeather or by the pilot's feather switch, reaches the
// simulator feathered and stays so at any airspeed until its engine is
// relit, and the simulator's propeller stops turning; a relit engine does
// not arm the autofeather into its own trigger.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/electrical_system.h"
#include "core/powerplant.h"
#include "electrical_test_support.h"
#include "instructor_link_support.h"
#include "instruments/gauge_framework.h"
#include "zu/simhost/aircraft_model.h"

namespace zu::e2e {
namespace {

constexpr double kFeathered = 1.5789473684210527;  // radians
constexpr uint32_t kBladeOffset[2] = {0x2418, 0x2518};

// The module's writes of an engine's blade angle, frame by frame.
class BladeWrites {
  public:
    BladeWrites(simhost::Simulator& sim, int engine)
        : sim_(sim), offset_(kBladeOffset[engine]), seen_(Count()) {}
    // The angle written in the frame just run (NaN when none). More than one
    // write in a frame is a failure: the blade would flicker.
    double Next() {
        const auto counts = sim_.fsuipc().WriteCounts();
        const auto it = counts.find(offset_);
        const uint64_t count = it == counts.end() ? 0 : it->second.count;
        EXPECT_LE(count - seen_, 1u) << "blade angle written twice in frame " << sim_.frame();
        const bool written = count > seen_;
        seen_ = count;
        return written ? WrittenDouble(it->second.last) : std::numeric_limits<double>::quiet_NaN();
    }

  private:
    uint64_t Count() const {
        const auto counts = sim_.fsuipc().WriteCounts();
        const auto it = counts.find(offset_);
        return it == counts.end() ? 0 : it->second.count;
    }
    simhost::Simulator& sim_;
    uint32_t offset_;
    uint64_t seen_;
};

class FeatherFlight : public LinkFlight {
  protected:
    void SetUp() override {
        StartFlight();
        ElectricsSwitchesOn();
    }
    simhost::AircraftModel& Model() { return sim_->model(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    void Click(const char* gauge, int rect) {
        std::string error;
        ASSERT_TRUE(sim_->Click(*sim_->FindGauge(gauge), rect, false, &error)) << error;
    }
    void Command(const std::string& command) { RunCommand(*sim_, command); }
    bool ArmShown() {
        gauge::ElementHeader* plate = FirstElement(sim_->FindGauge("Autofeather_panel")->header);
        return ElementShown(plate->next_element[0], 2);
    }

    // In the air at 8000 ft and `speed_kt`, both power levers at full and
    // the autofeather selected: until ARM shows and both filtered torques
    // stand above 100.
    void FlyArmed(double speed_kt) {
        Model().PlaceAirborne(8000.0, speed_kt);
        Model().SetThrottleLever(-1, 1.0);
        Frames(30);
        Click("Autofeather_panel", 1);
        for (int i = 0; i < 60 * 30 && !(ArmShown() && Autofeather.torque[0] > 100.0f &&
                                         Autofeather.torque[1] > 100.0f);
             ++i) {
            Frames(1);
        }
        ASSERT_TRUE(ArmShown());
    }

    // For `seconds`, the module writes the engine's blade angle in every
    // frame as the feathered angle, and the simulator holds it.
    void ExpectHeldFeathered(int engine, double seconds) {
        BladeWrites writes(*sim_, engine);
        const int frames = static_cast<int>(seconds * 30);
        for (int f = 0; f < frames; ++f) {
            sim_->RunFrame();
            ASSERT_EQ(writes.Next(), kFeathered) << "engine " << engine + 1 << ", frame " << f;
            ASSERT_EQ(Model().state().engines[engine].blade_angle, kFeathered) << "frame " << f;
        }
    }
    // The simulator's propeller of a feathered engine stands still, as the
    // module's propeller speed reads.
    void ExpectPropellerStopped(int engine) {
        EXPECT_LT(Model().state().engines[engine].prop_rpm, 10.0);
        EXPECT_LT(PropRpm[engine], 10.0);
    }
};

class FeatherAtAirspeed : public FeatherFlight, public testing::WithParamInterface<double> {};

// At 150 kt the spool runs down below 8 % by itself; at 250 kt the
// windmilling floor would hold it above, the oil would stay and the
// propeller would govern again once the autofeather's countdown ran out.
TEST_P(FeatherAtAirspeed, AutofeatheredEngineReachesTheSimulatorFeatheredAndStays) {
    ASSERT_NO_FATAL_FAILURE(FlyArmed(GetParam()));
    Command("instructor 4 7 1");  // engine 1 failed
    Frames(40 * 30);
    ASSERT_NO_FATAL_FAILURE(ExpectHeldFeathered(0, 10.0));
    ExpectPropellerStopped(0);
    // Engine 2 runs on, its blades the simulator's own.
    BladeWrites engine2(*sim_, 1);
    Frames(1);
    EXPECT_TRUE(std::isnan(engine2.Next()));
    EXPECT_GT(Model().state().engines[1].prop_rpm, 800.0);
}

INSTANTIATE_TEST_SUITE_P(Kt, FeatherAtAirspeed, testing::Values(150.0, 250.0));

// Take-off power, autofeather selected; engine 1 fails 2 s after lift-off.
TEST_F(FeatherFlight, AFailureAfterLiftOffEndsFeathered) {
    MainBusTieSwitch.set(255);
    Model().SetCondition(-1, 1.0);
    Click("EngineStartPanel", 3);  // ignition 1 and 2 on
    Click("EngineStartPanel", 6);
    Frames(10);
    ASSERT_GT(StartEngineFromPanel(*sim_, 0), 0);
    ASSERT_GT(StartEngineFromPanel(*sim_, 1), 0);
    Frames(10 * 30);
    Click("Autofeather_panel", 1);
    Model().SetParkingBrake(false);
    Model().SetThrottleLever(-1, 1.0);
    for (int i = 0; i < 120 * 30 && Model().state().on_ground; ++i) {
        Frames(1);
        if (IndicatedAirspeed > 105.0f) Model().SetElevator(0.6);
    }
    ASSERT_FALSE(Model().state().on_ground);
    Frames(2 * 30);
    ASSERT_TRUE(ArmShown());
    Command("instructor 4 7 1");
    Model().SetGear(false);
    Frames(40 * 30);
    ASSERT_FALSE(Model().state().on_ground);
    ASSERT_NO_FATAL_FAILURE(ExpectHeldFeathered(0, 10.0));
    ExpectPropellerStopped(0);
}

// No autofeather: the pilot cuts off the failed engine 1 and holds its
// feather switch up.
TEST_F(FeatherFlight, TheFeatherSwitchFeathersAFailedCutOffEngine) {
    Model().PlaceAirborne(8000.0, 150.0);
    Frames(60);
    Command("instructor 4 7 1");
    Model().SetCondition(0, -1.0);
    Frames(60);
    Click("Autofeather_panel", 4);  // engine 1's feather switch up
    Frames(40 * 30);
    ASSERT_NO_FATAL_FAILURE(ExpectHeldFeathered(0, 10.0));
    ExpectPropellerStopped(0);
}

// Engine 2 fails in cruise with the autofeather selected at full power, is
// feathered, and is relit from the start panel: the blade hold ends 12
// passes after the last one without oil. With the power levers at 0.75 the
// autofeather neither triggers nor feathers for the next 60 s, arms again
// once the torques agree, and feathers engine 1 when that one fails.
TEST_F(FeatherFlight, ARelitEngineEndsItsHoldAndDoesNotArmIntoTheTrigger) {
    ASSERT_NO_FATAL_FAILURE(FlyArmed(150.0));
    Command("instructor 4 18 1");
    Frames(30 * 30);
    ASSERT_NO_FATAL_FAILURE(ExpectHeldFeathered(1, 1.0));

    Command("instructor 4 18 0");
    Click("EngineStartPanel", 6);  // ignition 2 on
    BladeWrites writes(*sim_, 1);
    uint64_t oil_back = 0;
    uint64_t last_held = 0;
    ASSERT_GT(StartEngineFromPanel(*sim_, 1, 60 * 30,
                                   [&] {
                                       if (oil_back == 0 && EngineOilStatus[1].prop_oil != 0) {
                                           oil_back = sim_->ticks();
                                       }
                                       if (writes.Next() == kFeathered) last_held = sim_->ticks();
                                   }),
              0);
    ASSERT_GT(oil_back, 0u);
    // The hold countdown, reloaded with 12 on the last pass without oil,
    // runs out on the 11th pass with it: the held angle goes out up to the
    // 10th.
    EXPECT_EQ(last_held - oil_back, 9u);

    Model().SetThrottleLever(-1, 0.75);
    for (int f = 0; f < 60 * 30; ++f) {
        sim_->RunFrame();
        ASSERT_NE(writes.Next(), kFeathered) << "frame " << f;
        for (int e = 0; e < 2; ++e) {
            ASSERT_EQ(Autofeather.trigger[e], 0) << "engine " << e + 1 << ", frame " << f;
            ASSERT_EQ(Autofeather.feather[e], 0) << "engine " << e + 1 << ", frame " << f;
            ASSERT_EQ(PropFeatherCountdown[e], 0) << "engine " << e + 1 << ", frame " << f;
        }
    }
    EXPECT_GT(Model().state().engines[1].prop_rpm, 800.0);
    ASSERT_TRUE(ArmShown());

    Command("instructor 4 7 1");
    Frames(40 * 30);
    ASSERT_NO_FATAL_FAILURE(ExpectHeldFeathered(0, 2.0));
}

}  // namespace
}  // namespace zu::e2e
