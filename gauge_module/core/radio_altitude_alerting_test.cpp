/*
 * Unit tests for the radio-altitude readout, the stall warning and the ground-proximity voice
 * alerts, and for the integer point-in-polygon helper. Every routine under test reads and writes
 * shared globals, so AlertingTest::SetUp resets bus power, caution lights, gear, airspeed,
 * countdowns and GPWS flags before each test: powered, airborne, 150 kt, flaps 0. Most alert tests
 * run GpwsUpdate through VoiceAt, one pass per call. Values such as GpwsReferenceAltitude and the
 * countdowns carry over from one pass to the next, so the order of calls within a test matters.
 */
#include "core/radio_altitude_alerting.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/caution_logic.h"
#include "core/electrical_system.h"
#include "core/flight_controls.h"
#include "core/flight_guidance.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/nav_sources.h"
#include "core/powerplant.h"
#include "core/systems_tick.h"

namespace zu {
namespace {

TEST(PointInPolygonTest, EvenOddOnIntegerVertices) {
    const int32_t xs[] = {0, 10, 10, 0, 0};
    const int32_t ys[] = {0, 0, 10, 10, 0};
    // A point is inside when it lies below an odd number of the edges that
    // span its x.
    EXPECT_EQ(PointInPolygon(5, xs, ys, 5, -1), 0);
    EXPECT_EQ(PointInPolygon(5, xs, ys, 5, 5), 1);
    EXPECT_EQ(PointInPolygon(5, xs, ys, 10, 5), 0);  // right edge is outside
    EXPECT_EQ(PointInPolygon(5, xs, ys, 0, 5), 1);   // left edge is inside
    // The top edge counts as outside, like the right edge.
    EXPECT_EQ(PointInPolygon(5, xs, ys, 5, 10), 0);
    EXPECT_EQ(PointInPolygon(5, xs, ys, 11, 5), 0);
    // With a vertex count of 0 no edge is looked at, so even the centre is outside.
    EXPECT_EQ(PointInPolygon(0, xs, ys, 5, 5), 0);
    // The quotient truncates toward zero.
    const int32_t tx[] = {0, 3, 0};
    const int32_t ty[] = {0, -10, -20};
    EXPECT_EQ(PointInPolygon(3, tx, ty, 1, -4), 0);  // upper edge at 20 / -3 -> -6 + 2
    // Each row sits just across a truncated edge. -4 is on the upper edge and counts outside; -17
    // is on the lower edge and counts inside.
    EXPECT_EQ(PointInPolygon(3, tx, ty, 1, -5), 1);
    EXPECT_EQ(PointInPolygon(3, tx, ty, 1, -17), 1);  // lower edge at 10 / 3 -> 3 - 20
    EXPECT_EQ(PointInPolygon(3, tx, ty, 1, -18), 0);
    EXPECT_EQ(PointInPolygon(3, tx, ty, 1, -16), 1);
}

// Holds no members. It only resets the shared state and offers one-pass helpers.
class AlertingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clearing every caution light keeps a lamp lit by an earlier test from counting in this
        // one.
        std::memset(Electrics_sys.bytes, 0, kElectricsRecordSize);
        std::memset(CautionLightArray, 0, sizeof CautionLightArray);
        BusPowered.set(kPoweredLeftMainDc, 1);
        BusPowered.set(kPoweredLeftEssential, 1);
        AcBusPowered.set(3, 1);
        RightAvionicsBus.set(115);
        RemoteDisplayCountdown.store(0);
        RadioAltWarmupCountdown = 0;
        RadioAltTestCountdown[0] = RadioAltTestCountdown[1] = 0;
        // Both stall outputs start at 16383. StallTestLightsForEighteenTicks expects this value
        // again once the test has ended.
        StallWarningState = {{16383, 16383}, 0, 0};
        flight_controls_FLAPS[0] = 0;
        for (int32_t& g : GearLegPosition) g = 76;
        IndicatedAirspeed = 150.0f;
        AngleOfAttack = 0.0;
        VerticalSpeedRaw = 0;
        RadioAltitudeRate = 0.0;
        HostGearHandle = 16383;
        OnGround = 0;
        PowerLeverPosition[0] = 3000;
        VoiceAlertIndex = 0;
        GpwsTakeoffPhase = 0;
        GpwsTakeoffCountdown = 20;
        // -1 means there is no reference altitude. It returns to -1 when a closure message clears.
        GpwsReferenceAltitude = -1;
        GpwsHighestAltitude = 0;
        GpwsFlags[0] = GpwsFlags[1] = GpwsFlags[2] = 0;
        GpwsTestAcknowledge = 0;
        GpwsPanelState[0] = GpwsPanelState[1] = 0;
        FGC_comp_DH_altitude1 = 0;
        NavSources[kNavVor1].receive_state = 0;
    }
    // Sets the readout height and raw vertical speed, runs one GpwsUpdate pass, and returns the
    // voice message index that pass left.
    static int32_t VoiceAt(int32_t r, int32_t vs) {
        RadioAltitudeReadoutValue = r;
        VerticalSpeedRaw = vs;
        GpwsUpdate();
        return VoiceAlertIndex;
    }
};

// Checks the readout at several heights, the coarser steps while RemoteDisplayCountdown runs, and
// the out-of-range flag. It also checks that a negative height gives a negative readout.
TEST_F(AlertingTest, RadioAltitudeReadoutRoundsAndOffsets) {
    RadioAltitude = 60.9;
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltitudeReadoutValue, 190);
    EXPECT_EQ(RadioAltNotReady, 0);
    RadioAltitude = 2500.0 / 3.2857 - 1.0;  // 2496 ft
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltitudeReadoutValue, 2480);
    RadioAltitude = 61.0;  // 200.4 ft: tens
    RemoteDisplayCountdown.store(3);
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltitudeReadoutValue, 200);
    RemoteDisplayCountdown.store(0);
    RadioAltitude = 3000.0;
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltOutOfRange, 1);
    RadioAltitude = -10.0;
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltitudeReadoutValue, -15);
    // While this countdown runs, the readout shows 100 whatever the height, and each pass takes
    // one off the count.
    RadioAltTestCountdown[1] = 2;
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltitudeReadoutValue, 100);
    EXPECT_EQ(RadioAltTestCountdown[1], 1);
}

// With the right avionics bus off, the readout reports out of range and loads a 25-pass warm-up.
// Once the left bus is powered, the first 25 passes stay not ready and the 26th gives a value.
TEST_F(AlertingTest, RadioAltitudeWarmsUpAfterPower) {
    RightAvionicsBus.set(0);
    RadioAltitude = 100.0;
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltWarmupCountdown, 25);
    EXPECT_EQ(RadioAltOutOfRange, 1);
    LeftAvionicsBus.set(115);
    for (int i = 0; i < 25; ++i) {
        RadioAltitudeReadout();
        EXPECT_EQ(RadioAltNotReady, 1);
    }
    RadioAltitudeReadout();
    EXPECT_EQ(RadioAltNotReady, 0);
    EXPECT_EQ(RadioAltitudeReadoutValue, 310);
}

// The output falls as angle of attack rises. The fail flags follow one pass behind, and low
// airspeed overrides the output.
TEST_F(AlertingTest, StallWarningAtHighAngleOfAttack) {
    AngleOfAttack = 0.1;
    StallWarningUpdate();
    EXPECT_GT(StallWarningState.output[0], 0);
    AngleOfAttack = 0.25;
    StallWarningUpdate();
    EXPECT_EQ(StallWarningState.output[0], -16383);
    StallWarningUpdate();  // flags read the previous pass's output
    EXPECT_EQ(StallSystemFail[0], 1);
    EXPECT_EQ(StallSystemFail[1], 1);
    IndicatedAirspeed = 30.0f;
    StallWarningUpdate();
    EXPECT_EQ(StallWarningState.output[0], 8192);
    // Flap selection beyond the tables takes the nearest one.
    IndicatedAirspeed = 150.0f;
    flight_controls_FLAPS[0] = 9;
    AngleOfAttack = 0.0;
    StallWarningUpdate();
    EXPECT_LT(StallWarningState.output[0], 8192);
    // Without left main DC the warning reports itself unpowered, and the fail flag clears.
    BusPowered.set(kPoweredLeftMainDc, 0);
    StallWarningUpdate();
    EXPECT_EQ(StallWarnUnpowered, 1);
    EXPECT_EQ(StallSystemFail[0], 0);
}

// A test started with countdown 35 lights the #1 fail lamp for 18 of 40 passes. It ends with
// test_state back at 0 and leaves the #2 lamp dark.
TEST_F(AlertingTest, StallTestLightsForEighteenTicks) {
    StallWarningState.test_state = 1;
    StallWarningState.test_countdown = 35;
    int lit = 0;
    for (int i = 0; i < 40; ++i) {
        StallWarningUpdate();
        if (CautionLightArray[108] != 0) ++lit;  // "#1 STALL SYS FAIL", row 0 column 12
    }
    EXPECT_EQ(lit, 18);
    EXPECT_EQ(StallWarningState.test_state, 0);
    EXPECT_EQ(CautionLightArray[109], 0u);          // "#2 STALL SYS FAIL", row 1 column 12
    EXPECT_EQ(StallWarningState.output[0], 16383);  // back on the tables
}

TEST_F(AlertingTest, SinkRateMessagesAndInhibits) {
    EXPECT_EQ(VoiceAt(1000, -3000), 1);
    EXPECT_EQ(VoiceAt(1000, -4000), 2);
    // The alert flag flashes, so this only checks that it is 0 or 1.
    EXPECT_EQ(GpwsAlertFlag == 0 || GpwsAlertFlag == 1, true);
    EXPECT_EQ(GpwsPullUpRequest, 1);
    flight_controls_FLAPS[0] = 3;  // no too-low-flaps message down low
    // With flaps at 3, 50 ft is the lowest height for a sink-rate message at -1200. 2450 ft is the
    // highest at -4900.
    EXPECT_EQ(VoiceAt(49, -1200), 0);
    EXPECT_EQ(VoiceAt(50, -1200), 1);
    EXPECT_EQ(VoiceAt(2450, -4900), 1);
    EXPECT_EQ(VoiceAt(2451, -4900), 0);
    // A negative stall-warning output silences the sink-rate message.
    StallWarningState.output[0] = -1;
    EXPECT_EQ(VoiceAt(1000, -4000), 0);
}

TEST_F(AlertingTest, ClosureEnvelopeMovesWithAirspeed) {
    // At 1000 ft the closure envelope's edge is at -3216, the pull-up's at -3371.
    RadioAltitudeRate = -3300.0;
    EXPECT_EQ(VoiceAt(1000, 0), 3);
    // Message 3 latches the height at which it began as the reference.
    EXPECT_EQ(GpwsReferenceAltitude, 1000);
    RadioAltitudeRate = -3400.0;
    EXPECT_EQ(VoiceAt(1000, 0), 4);
    // Out of the envelope: the message holds until 300 ft above the reference.
    RadioAltitudeRate = 0.0;
    EXPECT_EQ(VoiceAt(1300, 0), 3);
    EXPECT_EQ(VoiceAt(1301, 0), 0);
    EXPECT_EQ(GpwsReferenceAltitude, -1);
    // At 202 kt: 2375 ft, -5010.
    IndicatedAirspeed = 202.0f;
    RadioAltitudeRate = -5000.0;
    EXPECT_EQ(VoiceAt(2374, 0), 0);
    RadioAltitudeRate = -5020.0;
    EXPECT_EQ(VoiceAt(2374, 0), 4);
    // At 157 kt and below 157: 4055 ft, -2546 (157 stands in for a negative).
    IndicatedAirspeed = 150.0f;
    RadioAltitudeRate = -3600.0;
    EXPECT_EQ(VoiceAt(2000, 0), 4);
    GpwsFlags[1] = 1;  // override
    GpwsReferenceAltitude = -1;
    EXPECT_EQ(VoiceAt(2374, 0), 0);
    EXPECT_EQ(GpwsFlags[2], 1);
}

// With the gear up, the message is 7 when slow and 8 above the speed edge. With the gear down and
// flaps 0, the message is 9 at 120 kt and 10 at 150 kt. The takeoff phase silences both.
TEST_F(AlertingTest, TooLowGearAndFlaps) {
    for (int32_t& g : GearLegPosition) g = 0;
    EXPECT_EQ(VoiceAt(400, 0), 7);  // slow, gear up
    IndicatedAirspeed = 190.0f;     // above the 184 kt edge at 800 ft
    EXPECT_EQ(VoiceAt(800, 0), 8);
    for (int32_t& g : GearLegPosition) g = 76;
    IndicatedAirspeed = 120.0f;
    EXPECT_EQ(VoiceAt(150, 0), 9);
    IndicatedAirspeed = 150.0f;
    EXPECT_EQ(VoiceAt(150, 0), 10);
    GpwsTakeoffPhase = 1;
    GpwsTakeoffCountdown = 0;
    OnGround = 0;
    EXPECT_EQ(VoiceAt(150, 0), 0);
}

// A live glideslope with deviation -100 and flaps 3 gives message 11. Cancelling it through
// GpwsPanelState[1] silences it until a pass above 1000 ft clears the cancel. With a decision
// height of 200, 220 ft gives message 12 and 230 ft gives none.
TEST_F(AlertingTest, GlideslopeAndDecisionHeight) {
    NavSources[kNavVor1].receive_state = 2;
    NavSources[kNavVor1].glideslope_alive = 1;
    FgcSide1.nav_source = &NavSources[kNavVor1];
    FgcGlideslopeDeviation = -100;
    flight_controls_FLAPS[0] = 3;
    EXPECT_EQ(VoiceAt(500, 0), 11);
    EXPECT_EQ(GpwsGlideslopeRequest, 1);
    GpwsPanelState[1] = 1;  // cancelled
    EXPECT_EQ(VoiceAt(500, 0), 0);
    VoiceAt(1001, 0);
    EXPECT_EQ(GpwsPanelState[1], 0);
    FgcGlideslopeDeviation = 0;
    FGC_comp_DH_altitude1 = 200;
    EXPECT_EQ(VoiceAt(220, 0), 12);
    EXPECT_EQ(VoiceAt(230, 0), 0);
    NavSources[kNavVor1].receive_state = 0;
}

// GpwsFlags[0] starts the test message 20, which lights the GPWS lamp and holds the alert flag.
// The acknowledge ends it and is used up when the next test starts.
TEST_F(AlertingTest, TestRunsUntilAcknowledgedAndUnpoweredKeepsTheMessage) {
    GpwsFlags[0] = 1;
    EXPECT_EQ(VoiceAt(0, 0), 20);
    EXPECT_NE(CautionLightArray[118], 0u);  // "GPWS", row 1 column 13
    EXPECT_EQ(GpwsAlertFlag, 1);
    EXPECT_EQ(GpwsPanelState[0], 1);
    GpwsTestAcknowledge = 1;
    EXPECT_EQ(VoiceAt(0, 0), 0);
    EXPECT_EQ(GpwsFlags[0], 0);
    EXPECT_EQ(CautionLightArray[118], 0u);
    // A new test is not cancelled by the old acknowledge.
    GpwsFlags[0] = 1;
    EXPECT_EQ(VoiceAt(0, 0), 20);
    EXPECT_EQ(GpwsTestAcknowledge, 0);

    VoiceAlertIndex = 2;
    // With AC bus 3 off, message 2 stays in place and flags 0 and 1 are cleared.
    AcBusPowered.set(3, 0);
    GpwsFlags[1] = 1;
    EXPECT_EQ(VoiceAt(1000, 0), 2);
    EXPECT_EQ(GpwsFlags[0], 0);
    EXPECT_EQ(GpwsFlags[1], 0);
}

TEST_F(AlertingTest, PullUpLightFlashesEverySecondTick) {
    int changes = 0;
    uint8_t last = GpwsAlertFlag;
    for (uint32_t tick = 1; tick <= 8; ++tick) {
        // tick ^ (tick - 1) marks the counter bits that changed on this tick. Bit 0 changes on
        // every tick and bit 1 only on even ticks (2^1=3, 4^3=7), so four changes over eight ticks
        // means the flag toggles every second tick.
        FrameChangeBits.store(tick ^ (tick - 1));
        VoiceAt(1000, -4000);
        if (GpwsAlertFlag != last) ++changes;
        last = GpwsAlertFlag;
    }
    EXPECT_EQ(changes, 4);
    VoiceAt(1000, 0);
    EXPECT_EQ(GpwsAlertFlag, 0);
}

// Lever 18000 at 100 ft enters the takeoff phase. At 800 ft with lever 3000 the phase ends and the
// countdown reloads to 20. On the ground, 19 passes are not enough to re-enter the phase, and the
// 20th pass is.
TEST_F(AlertingTest, TakeoffPhaseFollowsHeightAndPower) {
    GpwsTakeoffPhase = 0;
    GpwsTakeoffCountdown = 0;
    PowerLeverPosition[0] = 18000;
    VoiceAt(100, 0);
    EXPECT_EQ(GpwsTakeoffPhase, 1);
    PowerLeverPosition[0] = 3000;
    VoiceAt(800, 0);
    EXPECT_EQ(GpwsTakeoffPhase, 0);
    EXPECT_EQ(GpwsTakeoffCountdown, 20);
    OnGround = 255;
    for (int i = 0; i < 19; ++i) VoiceAt(0, 0);
    EXPECT_EQ(GpwsTakeoffPhase, 0);
    VoiceAt(0, 0);
    EXPECT_EQ(GpwsTakeoffPhase, 1);
}

// With the gear handle at 0 in the takeoff phase, the highest height is tracked at 600. Dropping
// to 500 then gives message 6.
TEST_F(AlertingTest, AltitudeLossAfterTakeoff) {
    GpwsTakeoffPhase = 1;
    GpwsTakeoffCountdown = 0;
    HostGearHandle = 0;
    PowerLeverPosition[0] = 3000;
    VoiceAt(600, 0);
    EXPECT_EQ(GpwsHighestAltitude, 600);
    EXPECT_EQ(VoiceAt(500, 0), 6);
}

}  // namespace
}  // namespace zu
