/*
 * Exercises FireProtectionUpdate through the shared systems-step fixture. Each test sets engine
 * failure words, bus power, selectors or handles, runs one or more update passes, then checks the
 * warnings, handle lights, lamps, caution lights and fuel feed. SetUp clears the fire protection
 * record and its counters before every test, so no state carries over from one test to the next.
 */
#include "core/fire_protection.h"

#include <gtest/gtest.h>

#include "systems_test_support.h"

namespace zu {
namespace {

class FireProtectionTest : public SystemsStepTest {
  protected:
    void SetUp() override {
        SystemsStepTest::SetUp();
        FireProtectionState = {};
        // Both charges of every Charge entry start at 1, so the discharge checks begin with full
        // bottles.
        for (auto& handle : FireProtectionState.Charge) handle[0] = handle[1] = 1;
        FireTestCountdown = 0;
        FireWarningAck = 0;
        MasterCautionAck.set(0);
    }
    // Shorthand for the global record that the update both reads and writes.
    static FireProtectionStateRecord& F() { return FireProtectionState; }
};

TEST_F(FireProtectionTest, InstructorFireWarnsOnTheRightBusAndChecksDetectionOnBoth) {
    EngineFailureWord1 = kEngineFailureFire;
    Power(kPoweredLeftEssential, false);
    FireProtectionUpdate();
    EXPECT_EQ(EngineFireWarning[0], 1);
    EXPECT_EQ(F().HandleLight[0], 1);
    EXPECT_EQ(EngineFireWarning[1], 0);
    EXPECT_EQ(FireWarningActive, 0);
    EXPECT_EQ(Light(6, 5), 0u);  // "CHECK FIRE DET" needs the left bus too

    Power(kPoweredLeftEssential, true);
    FireProtectionUpdate();
    EXPECT_EQ(FireWarningActive, 1);
    EXPECT_EQ(Light(6, 5), 1u);
    // The refresh countdown is armed at 20 on the pass where the combined warning becomes active.
    EXPECT_EQ(FireRefreshCountdown, 20);

    // Dropping the right bus clears engine 1's warning, even with the left bus powered again.
    Power(kPoweredRightEssential, false);
    FireProtectionUpdate();
    EXPECT_EQ(EngineFireWarning[0], 0);
    EXPECT_EQ(FireWarningActive, 0);
}

TEST_F(FireProtectionTest, LoopSelectorNeverHidesAFire) {
    EngineFailureWord2 = kEngineFailureFire;
    // Both loop selections must still report the engine 2 fire.
    for (int32_t loop : {1, 2}) {
        F().LoopSelector[1] = loop;
        FireProtectionUpdate();
        EXPECT_EQ(EngineFireWarning[1], 1) << "loop " << loop;
    }
}

TEST_F(FireProtectionTest, FlashPhaseTogglesUntilAcknowledgedAndClearsWithoutFire) {
    EngineFailureWord1 = kEngineFailureFire;
    FireProtectionUpdate();
    const int32_t phase = F().FlashPhase;
    FireProtectionUpdate();
    EXPECT_NE(F().FlashPhase, phase);
    // Until this acknowledge the phase alternates every pass; after it the phase settles at 1.
    MasterCautionAck.set(1);
    FireProtectionUpdate();
    FireProtectionUpdate();
    EXPECT_EQ(F().FlashPhase, 1);
    // Clearing the fire while acknowledged resets the phase and also consumes the acknowledge
    // flag.
    FireWarningAck = 1;
    EngineFailureWord1 = 0;
    FireProtectionUpdate();
    EXPECT_EQ(F().FlashPhase, 0);
    EXPECT_EQ(FireWarningAck, 0);
}

TEST_F(FireProtectionTest, DetectionTestLightsTheHandleAndLoopFaultLamps) {
    // Selector 1 tests only the first handle's detection: handle 1 and its two loop fault lamps
    // light.
    F().DetectionTestSelector = 1;
    FireProtectionUpdate();
    EXPECT_EQ(F().HandleLight[0], 1);
    EXPECT_EQ(F().HandleLight[1], 0);
    EXPECT_EQ(F().Lamp[kFireLampLoopFault1A], 1);
    EXPECT_EQ(F().Lamp[kFireLampLoopFault1B], 1);
    EXPECT_EQ(F().Lamp[kFireLampLoopFault2A], 0);
    // Without the left essential bus the test does nothing.
    Power(kPoweredLeftEssential, false);
    FireProtectionUpdate();
    EXPECT_EQ(F().HandleLight[0], 0);
}

TEST_F(FireProtectionTest, PulledHandleCutsFuelAndADischargedBottleStaysEmpty) {
    FireProtectionUpdate();
    EXPECT_EQ(F().Lamp[kFireLampHandle1In], 1);
    EXPECT_EQ(F().Lamp[kFireLampHandle2In], 2);
    EXPECT_EQ(EngineFuelFeed[0], 1);

    // 255 is a pulled handle: engine 1 fuel feed is cut and the bottle 1 lamp is armed.
    F().FireHandle[0] = 255;
    FireProtectionUpdate();
    EXPECT_EQ(EngineFuelFeed[0], 0);
    EXPECT_EQ(F().Lamp[kFireLampHandle1Pulled], 1);
    EXPECT_EQ(F().Lamp[kFireLampBottle1Engine1], 1);
    // Discharging empties the first charge of handle 1, and the armed lamp moves on to bottle 2.
    F().ExtinguisherSelector[0] = 1;
    FireProtectionUpdate();
    EXPECT_EQ(F().Charge[0][0], 0);
    EXPECT_EQ(F().Lamp[kFireLampBottle1Engine1], 0);
    EXPECT_EQ(F().Lamp[kFireLampBottle2Engine1], 1);
    // Handle in and pulled again: the bottle is still empty.
    F().ExtinguisherSelector[0] = 0;
    F().FireHandle[0] = 0;
    FireProtectionUpdate();
    EXPECT_EQ(EngineFuelFeed[0], 1);
    F().FireHandle[0] = 255;
    FireProtectionUpdate();
    EXPECT_EQ(F().Lamp[kFireLampBottle1Engine1], 0);
}

TEST_F(FireProtectionTest, ExtinguisherTestLightsSmokeOnlyAfterItsCountdown) {
    F().ExtinguisherTestSelector = 2;
    // Seven passes run the countdown out with SMOKE still dark; only the pass after that lights
    // it.
    FireTestCountdown = 7;
    for (int i = 0; i < 7; ++i) {
        FireProtectionUpdate();
        EXPECT_EQ(Light(6, 4), 0u) << i;
    }
    EXPECT_EQ(FireTestCountdown, 0);
    FireProtectionUpdate();
    EXPECT_EQ(F().SquibTest[1], 1);
    EXPECT_EQ(Light(6, 4), 1u);  // "SMOKE"
}

}  // namespace
}  // namespace zu
