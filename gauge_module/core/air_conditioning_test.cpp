/*
 * Exercises the air-conditioning and pressurisation steps through their global inputs and outputs.
 * The fixture builds on SystemsStepTest and turns every pneumatic panel switch on. It sets the
 * knobs to 0 except the flow knob at 9, gives both engines and both host heat values equal
 * numbers, and clears the de-ice load. Pass calls AirConditioningUpdate then PressurisationUpdate,
 * so the pressure step sees the flow just computed. Some tests call PressurisationUpdate alone to
 * work on the cabin by itself.
 */
#include "core/air_conditioning.h"

#include <gtest/gtest.h>

#include <cmath>

#include "systems_test_support.h"

namespace zu {
namespace {

class AirConditioningTest : public SystemsStepTest {
  protected:
    void SetUp() override {
        SystemsStepTest::SetUp();
        SystemTimers2.BatteryTempTest = 0;
        // 255 is non-zero, so every pack, recirc and other panel switch reads on.
        for (int32_t& s : PneuPanelSwitches) s = 255;
        for (int32_t& s : PneuSwitch) s = 0;
        for (int32_t& k : PneuKnob) k = 0;
        // Knob 9 limits each pack to 9 * 5 = 45 units of bleed.
        PneuKnob[0] = 9;
        PressurisationMode = 0;
        PressPanelKnob = 0;
        EngineAirValue[0] = EngineAirValue[1] = 30;
        AirConditioningHostValues[0] = AirConditioningHostValues[1] = 80;
        IceProtectionState.PackLoadWord[0] = IceProtectionState.PackLoadWord[1] = 0;
    }
    static void Pass(int n = 1) {
        for (int i = 0; i < n; ++i) {
            AirConditioningUpdate();
            PressurisationUpdate();
        }
    }
    static PressurisationStateRecord& P() { return PressurisationState; }
};

TEST_F(AirConditioningTest, BatteryReadoutsFollowOatUnlessTheTestHoldsThem) {
    AmbientTemperature = 20.0f;
    AirConditioningState.battery_redraw_countdown = 0;
    AirConditioningState.battery_temperature_last[0] = 0.0f;
    Pass();
    EXPECT_FLOAT_EQ(AirConditioningState.battery_temperature[0], 21.0f);
    EXPECT_FLOAT_EQ(AirConditioningState.battery_temperature[1], 21.4f);
    // A rise from 0 to 21 is more than 0.5, so the redraw countdown is set to 20.
    EXPECT_EQ(AirConditioningState.battery_redraw_countdown, 20);
    SystemTimers2.BatteryTempTest = 50;
    AirConditioningState.battery_temperature[0] = 69.0f;
    Pass();
    // With the test timer non-zero, the step leaves the readout at whatever it holds.
    EXPECT_FLOAT_EQ(AirConditioningState.battery_temperature[0], 69.0f);
}

TEST_F(AirConditioningTest, PacksTakeClampedBleedAndABleedOffPackBlowsNothing) {
    EngineAirValue[0] = 60;
    Pass();
    // 60 is clamped to 46; the pack then takes min(46, 45) plus 46 / 7 + 2.
    EXPECT_EQ(EngineAirValue[0], 46);
    EXPECT_EQ(AirConditioningState.PackValue[0], 45 + 46 / 7 + 2);
    PneuPanelSwitches[1] = 0;
    AmbientTemperature = 7.0f;
    Pass();
    EXPECT_EQ(AirConditioningState.PackValue[1], 0);
    // A switched-off pack blows nothing, and its outlet reads ambient.
    EXPECT_FLOAT_EQ(AirConditioningState.PackOutletTemperature[1], 7.0f);
    // An unpowered main bus stops its pack; a heavy de-ice load cuts a quarter.
    Power(kPoweredLeftMainDc, false);
    IceProtectionState.PackLoadWord[0] = 5;
    Pass();
    EXPECT_EQ(AirConditioningState.PackValue[0], 0);
    Power(kPoweredLeftMainDc, true);
    Pass();
    // Three quarters of 45 + 6 + 2 = 39.75, in the whole-number flow word.
    EXPECT_NEAR(AirConditioningState.PackValue[0], 39.75, 1.0);
}

TEST_F(AirConditioningTest, AutomaticZoneWithBothPacksOffKeepsItsValve) {
    PneuPanelSwitches[0] = PneuPanelSwitches[1] = 0;
    PneuSwitch[1] = 2;
    AmbientTemperature = 20.0f;
    AirConditioningValues.ZoneTemperature[0] = 20.0f;
    AirConditioningValues.ZoneValve[0] = 37.0f;
    // With both packs off, each outlet is at the ambient 20 and the flows are 0. Mean and base are
    // then both 20, and the zone, at its 20-degree target, hits the guard on every pass.
    Pass(10);
    EXPECT_FLOAT_EQ(AirConditioningValues.ZoneValve[0], 37.0f);
    EXPECT_TRUE(std::isfinite(AirConditioningValues.ZoneTemperature[0]));
    // Far below the target the automatic control opens the valve.
    AirConditioningValues.ZoneTemperature[0] = 10.0f;
    Pass();
    // 10 is more than a degree below the 20-degree target, so the valve goes fully open.
    EXPECT_FLOAT_EQ(AirConditioningValues.ZoneValve[0], 100.0f);
}

TEST_F(AirConditioningTest, OnTheGroundTheCabinFollowsAmbient) {
    ReferencePressure = 990.0;
    P().CabinPressure = 1013.0;
    P().OutflowValve = 20.0f;
    // With the valve forced open, 400 passes bring the cabin to within 1 hPa of the new 990.
    Pass(400);
    EXPECT_FLOAT_EQ(P().OutflowValve, 100.0f);
    EXPECT_NEAR(P().CabinPressure, 990.0, 1.0);
    // The one-shot reset equalises at once.
    P().CabinPressure = 1013.0;
    CabinPressureResetRequest = 1;
    CabinPressureReset();
    EXPECT_DOUBLE_EQ(P().CabinPressure, 990.0);
    EXPECT_EQ(CabinPressureResetRequest, 0);
}

TEST_F(AirConditioningTest, ScheduleChangesAt20000Feet) {
    OnGround = 0;
    ReferencePressure = 1013.0;
    CabinRateKnob = 100.0f;
    // The cabin near 4000 ft keeps the error inside the rate limits.
    const double cabin_4000 = 1013.0 - 4000.0 / 35.538;
    // 19999 ft is below the break, so its target is a quarter of it. 21000 ft is 1000 ft above the
    // break, so its target is 5000 + 600 = 5600.
    const float expected[2][2] = {{19999.0f, 19999.0f * 0.25f},
                                  {21000.0f, 5000.0f + 0.6f * 1000.0f}};
    for (const auto& [altitude, target] : expected) {
        P().CabinPressure = cabin_4000;
        Altitude = altitude;
        Pass();
        // TargetError plus the cabin altitude gives back the scheduled target, to within a foot.
        EXPECT_NEAR(P().TargetError + PressurisationState2.CabinAltitude, target, 1.0f) << altitude;
    }
    // Beyond the rate limit the error is held at 25 R.
    CabinRateKnob = 10.0f;
    P().CabinPressure = cabin_4000;
    Pass();
    // The scheduled 5600 less a cabin near 4000 is 1600, more than 25 * 10, so the error is held
    // at 250.
    EXPECT_FLOAT_EQ(P().TargetError, 250.0f);
    CabinRateKnob = 50.0f;
}

TEST_F(AirConditioningTest, ControllerStaysFiniteAtItsSingularPoints) {
    OnGround = 0;
    Altitude = 10000.0f;
    PressurisationState2.CabinAltitude = 0.0f;
    // a = rate - e = -25 and d = -100 make both fractions' denominators 0.
    P().Rate = 0.0f;
    P().RateLast = 0.0f;
    for (int i = 0; i < 50; ++i) {
        Pass();
        ASSERT_TRUE(std::isfinite(P().OutflowValve));
        ASSERT_GE(P().OutflowValve, 0.0f);
        ASSERT_LE(P().OutflowValve, 100.0f);
    }
    // Manual mode doubles the setting; the valve stays within 0..100.
    PressurisationMode = 1;
    PressPanelKnob = 100;
    Pass();
    // 100 * 2 = 200, clamped to 100.
    EXPECT_FLOAT_EQ(P().OutflowValve, 100.0f);
}

TEST_F(AirConditioningTest, ReliefOpensTheValveAndHighCabinLightsCabinPress) {
    OnGround = 0;
    PressurisationMode = 1;
    PressPanelKnob = 0;
    PneuPanelSwitches[0] = PneuPanelSwitches[1] = 0;
    ReferencePressure = 500.0;
    P().CabinPressure = 1013.0;
    P().OutflowValve = 0.0f;
    // Well above the relief pressure: the valve opens fully.
    Altitude = 6.5f / 0.000324f;
    PressurisationUpdate();
    EXPECT_GT(P().Differential, 6.0f);
    EXPECT_EQ(P().ManualPosition, 100);
    EXPECT_FLOAT_EQ(P().OutflowValve, 100.0f);
    // Just above it the valve opens in proportion.
    P().CabinPressure = 1013.0;
    P().OutflowValve = 0.0f;
    Altitude = 5.96f / 0.000324f;
    PressurisationUpdate();
    EXPECT_GT(P().ManualPosition, 0);
    EXPECT_LT(P().ManualPosition, 100);
    // Relief only raises the valve, so from 0 it ends at exactly the position.
    EXPECT_FLOAT_EQ(P().OutflowValve, static_cast<float>(P().ManualPosition));
    EXPECT_EQ(Light(6, 6), 0u);

    // About 10000 ft of cabin, above the 9500 ft threshold of the light.
    P().CabinPressure = 1013.0 - 10000.0 / 35.538;
    PressurisationUpdate();
    EXPECT_GT(PressurisationState2.CabinAltitude, 9500.0f);
    EXPECT_EQ(Light(6, 6), 255u);  // "CABIN PRESS"
    Power(kPoweredRightEssential, false);
    PressurisationUpdate();
    EXPECT_EQ(Light(6, 6), 0u);
}

TEST_F(AirConditioningTest, PowerUpCountdownHeldUnpoweredAndRefreshesAtOne) {
    Power(kPoweredRightEssential, false);
    PressModeChangeTimer = 3;
    PressurisationUpdate();
    // Unpowered, the countdown is set to 10, whatever it held.
    EXPECT_EQ(PressModeChangeTimer, 10);
    Power(kPoweredRightEssential, true);
    RefreshCountdown[0] = 0;
    for (int i = 0; i < 8; ++i) PressurisationUpdate();
    // Eight powered passes count 10 down to 2, and no refresh has been requested yet.
    EXPECT_EQ(PressModeChangeTimer, 2);
    EXPECT_EQ(RefreshCountdown[0], 0);
    PressurisationUpdate();
    // The pass that reaches 1 sets the refresh to 64.
    EXPECT_EQ(RefreshCountdown[0], 64);
}

}  // namespace
}  // namespace zu
