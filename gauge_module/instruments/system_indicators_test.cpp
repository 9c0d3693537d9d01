// Unit tests of the hydraulic indicators and the air-system indicators:
// their needle followers and smoothing, power parking and lighting.
#include <gtest/gtest.h>

#include <limits>

#include "core/air_conditioning.h"
#include "core/electrical_system.h"
#include "core/hydraulics.h"
#include "core/module_frame.h"
#include "instruments/air_indicators.h"
#include "instruments/gauge_framework.h"
#include "instruments/hydraulic_indicators.h"
#include "panels/bleed_air_panel.h"
#include "panels/pressurisation_panel.h"
#include "systems_test_support.h"

namespace zu {
namespace {

// Tests the hydraulic and air-system needle callbacks and two gauge callbacks. Each test sets the
// source state, calls a needle function with a null element, and checks the angle it returns or
// the visibility it leaves. SetUp saves both indicator records and the selector, field elevation
// and knob globals, and restores them in TearDown. It also clears both records, so every follower
// starts from zero. Power is switched through the base fixture's Power helper. Each needle call
// moves the stored follower, so the order and number of calls in a test decide the values it
// checks.
class SystemIndicators : public SystemsStepTest {
  protected:
    void SetUp() override {
        SystemsStepTest::SetUp();
        hydraulic_ = HydraulicIndicators;
        air_ = AirIndicators;
        selector_ = TempIndicatorSelector;
        field_ = LandingFieldElevation;
        knob_ = CabinAltSetKnob;
        HydraulicIndicators = {};
        AirIndicators = {};
    }
    void TearDown() override {
        HydraulicIndicators = hydraulic_;
        AirIndicators = air_;
        TempIndicatorSelector = selector_;
        LandingFieldElevation = field_;
        CabinAltSetKnob = knob_;
        SystemsStepTest::TearDown();
    }
    HydraulicIndicatorRecord hydraulic_{};
    AirIndicatorRecord air_{};
    int32_t selector_ = 0, field_ = 0, knob_ = 0;
};

// The follower starts at the parked angle 130 and gains exactly one unit per call, so 85 calls
// toward the 85-unit target end at 130 + 85 = 215.
TEST_F(SystemIndicators, MainPressureNeedlesStepOneUnitPerCallToTheTruncatedValue) {
    HydraulicsState.SystemPressure[0] = 3000;  // 85 units
    double last = 130.0;
    for (int i = 0; i < 85; ++i) {
        const double now = MainHydrNeedle1(nullptr);
        EXPECT_DOUBLE_EQ(now - last, 1.0) << i;
        last = now;
    }
    // The follower has reached its target, so a further call stays at 215 instead of overshooting.
    EXPECT_DOUBLE_EQ(MainHydrNeedle1(nullptr), 215.0);
    // Unpowered: parked at zero at once, then it climbs again from 0.
    Power(kPoweredLeftEssential, false);
    // One unpowered call returns the zero angle 130. The next powered call gives 131, not 216, so
    // the stored value was reset to zero rather than held.
    EXPECT_DOUBLE_EQ(MainHydrNeedle1(nullptr), 130.0);
    Power(kPoweredLeftEssential, true);
    EXPECT_DOUBLE_EQ(MainHydrNeedle1(nullptr), 131.0);
}

// A 5000 source is above both caps, and 150 calls are enough to reach them. Needle 1 stops 100
// units above its zero of 130, at 230. Needle 2 runs the other way from its zero of 50, to 50 -
// 100 = -50, while its stored follower holds 100.
TEST_F(SystemIndicators, MainPressureNeedlesHoldAtTheirCaps) {
    HydraulicsState.SystemPressure[0] = 5000;
    HydraulicsState.SystemPressure[1] = 5000;
    double n1 = 0.0;
    double n2 = 0.0;
    for (int i = 0; i < 150; ++i) {
        n1 = MainHydrNeedle1(nullptr);
        n2 = MainHydrNeedle2(nullptr);
    }
    EXPECT_DOUBLE_EQ(n1, 230.0);
    EXPECT_DOUBLE_EQ(n2, -50.0);
    EXPECT_FLOAT_EQ(HydraulicIndicators.system[1], 100.0f);
    Power(kPoweredRightEssential, false);
    EXPECT_DOUBLE_EQ(MainHydrNeedle2(nullptr), 50.0);
}

TEST_F(SystemIndicators, StandbyBrakeAndQuantityNeedlesUseTheirScales) {
    HydraulicsState.StandbyOutput[0] = 79;  // 79 / 40 = 1
    HydraulicsState.StandbyOutput[1] = 120;
    HydraulicFluidState.Accumulator = 3000;
    HydraulicsState.Reservoir[0] = 0.05;  // x 40 = 2
    HydraulicsState.Reservoir[1] = 0.1;   // x 20 = 2
    // The 100 calls let every follower settle on its target before the angles are checked.
    for (int i = 0; i < 100; ++i) {
        StbyHydrNeedle1(nullptr);
        StbyHydrNeedle2(nullptr);
        BrakeHydrNeedle(nullptr);
        HydrQtyNeedle1(nullptr);
        HydrQtyNeedle2(nullptr);
    }
    EXPECT_DOUBLE_EQ(StbyHydrNeedle1(nullptr), 131.0);
    EXPECT_DOUBLE_EQ(StbyHydrNeedle2(nullptr), 47.0);
    EXPECT_DOUBLE_EQ(BrakeHydrNeedle(nullptr), 205.0);
    EXPECT_NEAR(HydrQtyNeedle1(nullptr), 142.0, 1e-5);
    EXPECT_NEAR(HydrQtyNeedle2(nullptr), 38.0, 1e-5);
    // The brake needle parks when the right main DC bus is lost, and standby needle 2 parks when
    // the right secondary bus is lost. Each drops to its own zero angle in one call.
    Power(kPoweredRightMainDc, false);
    EXPECT_DOUBLE_EQ(BrakeHydrNeedle(nullptr), 130.0);
    Power(kPoweredRightSecondary, false);
    EXPECT_DOUBLE_EQ(StbyHydrNeedle2(nullptr), 50.0);
}

TEST_F(SystemIndicators, HydraulicGaugesSwapFacesWithTheirLighting) {
    gauge::GaugeHeader g{};
    g.element_list = Main_hydr_presElementList;
    PanelLightingCircuit2.set(1);
    // The refresh countdown is set to 1 before each callback, so the update finds its group due
    // and reapplies the faces.
    RefreshCountdown[5] = 1;
    HydraulicIndicatorCallback(&g, gauge::kServiceUpdate, 0);
    gauge::ElementHeader* first = FirstElement(&g);
    // With lighting circuit 2 on, elements 0, 3 and 5 show and 1, 2 and 4 hide. Turning the
    // circuit off reverses every one of them.
    for (int k : {0, 3, 5}) EXPECT_TRUE(ElementShown(first, k)) << k;
    for (int k : {1, 2, 4}) EXPECT_FALSE(ElementShown(first, k)) << k;
    PanelLightingCircuit2.set(0);
    RefreshCountdown[5] = 1;
    HydraulicIndicatorCallback(&g, gauge::kServiceUpdate, 0);
    for (int k : {0, 3, 5}) EXPECT_FALSE(ElementShown(first, k)) << k;
    for (int k : {1, 2, 4}) EXPECT_TRUE(ElementShown(first, k)) << k;
}

TEST_F(SystemIndicators, DuctTemperatureParksUnpoweredButKeepsSmoothing) {
    AirConditioningValues.DuctTemperature[1] = 30.0f;
    TempIndicatorSelector = 2;
    Power(kPoweredRightSecondary, false);
    // Unpowered, the needle returns the parked 180, yet the follower for selector 2 still moves
    // one 0.01 step toward the 30 source.
    EXPECT_DOUBLE_EQ(DuctTempNeedle(nullptr), 180.0);
    EXPECT_FLOAT_EQ(AirIndicators.duct_temperature[2], 0.01f);
    Power(kPoweredRightSecondary, true);
    // After power returns, one more step takes the follower to 0.02, and the angle becomes 193 +
    // 2.1 × 0.02.
    EXPECT_NEAR(DuctTempNeedle(nullptr), 193.0 + 2.1 * 0.02, 1e-5);
}

TEST_F(SystemIndicators, DuctTemperaturesAreHeldWithinTheScale) {
    AirIndicators.duct_temperature[0] = 69.995f;
    AirConditioningValues.DuctTemperature[0] = 100.0f;
    AirConditioningValues.ZoneTemperature[0] = -10.0f;
    AirIndicators.duct_temperature[1] = 0.005f;
    TempIndicatorSelector = 0;
    // A 0.01 step from 69.995 would pass 70, so the follower is held at the top of the scale: 193
    // + 2.1 × 70 = 340.
    EXPECT_NEAR(DuctTempNeedle(nullptr), 193.0 + 2.1 * 70.0, 1e-4);
    TempIndicatorSelector = 1;
    // With the follower at 0.005 and a -10 source, a step down would pass zero, so the needle
    // stops at the bottom mark, 193.
    EXPECT_DOUBLE_EQ(DuctTempNeedle(nullptr), 193.0);
}

TEST_F(SystemIndicators, CabinRateNeedleMovesTenFeetPerCall) {
    PressurisationState.Rate = 2000.0f;
    const double first = CabinRateNeedle(nullptr);
    // The rate follower moves 10 ft per call toward 2000. The angle is 180 + rate / 22, so one
    // call gives 180 + 10/22 and the next 180 + 20/22.
    EXPECT_NEAR(first, 180.0 + 10.0 / 22.0, 1e-5);
    EXPECT_NEAR(CabinRateNeedle(nullptr), 180.0 + 20.0 / 22.0, 1e-5);
    PressurisationState.Rate = -9000.0f;
    AirIndicators.cabin_rate = -2995.0f;
    // Stepping 10 ft from -2995 toward -9000 would give -3005, so the follower is held at -3000.
    EXPECT_NEAR(CabinRateNeedle(nullptr), 180.0 - 3000.0 / 22.0, 1e-3);
    Power(kPoweredRightMainDc, false);
    EXPECT_DOUBLE_EQ(CabinRateNeedle(nullptr), 180.0);
    // Unlike the duct temperature follower, the cabin rate follower is reset to zero when power is
    // lost.
    EXPECT_EQ(AirIndicators.cabin_rate, 0.0f);
}

TEST_F(SystemIndicators, SourcesThatAreNotNumbersLeaveTheNeedlesWhereTheyAre) {
    AirIndicators.duct_temperature[0] = 25.0f;
    AirIndicators.cabin_rate = 500.0f;
    AirConditioningValues.DuctTemperature[0] = std::numeric_limits<float>::quiet_NaN();
    PressurisationState.Rate = std::numeric_limits<float>::quiet_NaN();
    TempIndicatorSelector = 0;
    // A NaN source leaves both followers untouched over three calls, so the angles keep reading 25
    // and 500.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(DuctTempNeedle(nullptr), 193.0 + 2.1 * 25.0, 1e-4);
        EXPECT_NEAR(CabinRateNeedle(nullptr), 180.0 + 500.0 / 22.0, 1e-3);
    }
    // Once the source is a number again the needle follows it.
    AirConditioningValues.DuctTemperature[0] = 30.0f;
    // The first number after the NaNs moves the follower one 0.01 step, from 25 to 25.01.
    EXPECT_NEAR(DuctTempNeedle(nullptr), 193.0 + 2.1 * 25.01, 1e-4);
}

TEST_F(SystemIndicators, CabinDifferentialAltitudeAndSettingDials) {
    PressurisationState.Differential = 7.5f;
    // 7.5 psi is read as 6, the same 48 degrees per psi above 248 that 2.0 gives as 248 + 96 =
    // 344.
    EXPECT_DOUBLE_EQ(CabinDiffNeedle(nullptr), 248.0 + 48.0 * 6.0);
    PressurisationState.Differential = 2.0f;
    EXPECT_DOUBLE_EQ(CabinDiffNeedle(nullptr), 344.0);
    Power(kPoweredRightMainDc, false);
    // Unpowered, the differential needle parks 14.4 degrees below its zero mark.
    EXPECT_NEAR(CabinDiffNeedle(nullptr), 248.0 - 14.4, 1e-5);
    PressurisationState2.CabinAltitude = 5000.0f;
    EXPECT_DOUBLE_EQ(CabinAltNeedle(nullptr), 347.0);
    PressurisationState2.CabinAltitude = 40000.0f;
    EXPECT_DOUBLE_EQ(CabinAltNeedle(nullptr), 525.0);
    Power(kPoweredLeftSecondary, false);
    EXPECT_DOUBLE_EQ(CabinAltNeedle(nullptr), 232.0);
    LandingFieldElevation = 1000;
    CabinAltSetKnob = 50;
    // Both setting dials are computed from LandingFieldElevation and CabinAltSetKnob, and stay
    // live after the left secondary bus is lost.
    EXPECT_DOUBLE_EQ(CabAltSetDial1(nullptr), 179.0);
    EXPECT_DOUBLE_EQ(CabAltSetDial2(nullptr), 70.0);
}

TEST_F(SystemIndicators, CabinAltitudeSetLightingUsesTheLitBitOnItsMarkings) {
    gauge::GaugeHeader g{};
    g.element_list = CabAltSetIndicatorElementList;
    PanelLightingCircuit1.set(1);
    RefreshCountdown[0] = 1;
    CabAltSetIndicatorCallback(&g, gauge::kServiceUpdate, 0);
    gauge::ElementHeader* first = FirstElement(&g);
    // With circuit 1 on, elements 2 and 5 show and 1 and 4 hide. Element 3 is lit through its
    // luminous bit instead of being swapped for another image.
    EXPECT_TRUE(ElementShown(first, 2));
    EXPECT_TRUE(ElementShown(first, 5));
    EXPECT_FALSE(ElementShown(first, 1));
    EXPECT_FALSE(ElementShown(first, 4));
    EXPECT_NE(ElementListWalk(first, 3)->image_flags & gauge::kImageLuminous, 0u);
    PanelLightingCircuit1.set(0);
    RefreshCountdown[0] = 1;
    CabAltSetIndicatorCallback(&g, gauge::kServiceUpdate, 0);
    EXPECT_TRUE(ElementShown(first, 1));
    EXPECT_FALSE(ElementShown(first, 5));
    EXPECT_EQ(ElementListWalk(first, 3)->image_flags & gauge::kImageLuminous, 0u);
}

}  // namespace
}  // namespace zu
