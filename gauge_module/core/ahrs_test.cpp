/*
 * Tests drive AhrsUpdate on a single AhrsRecord, one pass per call. The fixture clears the
 * electrics record, powers both essential buses and fixes the sensed heading, pitch and bank. Each
 * test then changes bus power, air-data flags or record fields between passes. It checks the
 * alignment phases, heading slaving, gyro slewing, power loss and the output flags. Bus bytes and
 * sensor values are globals, so SetUp must reset them, or one test's settings would carry into the
 * next.
 */
#include "core/ahrs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/host_panel_services.h"

namespace zu {
namespace {

class AhrsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clearing the whole record drops every bus byte, so only the two essential buses set next
        // read as powered.
        std::memset(Electrics_sys.bytes, 0, kElectricsRecordSize);
        BusPowered.set(kPoweredLeftEssential, 1);
        BusPowered.set(kPoweredRightEssential, 1);
        AirDataFlags[0] = 0;
        Heading = 88.2f;
        PitchAttitude = 3.0f;
        BankAttitude = -5.0f;
        a = AhrsRecord{};
        // A record as it stands before power-up: 40 coarse passes, then
        // 128 fine ones.
        a.align_countdown = 40;
        a.fine_align_countdown = 128;
    }
    void Run(int n) {
        // Each call is one update pass, so the counts in the tests are pass counts: Run(1) then
        // Run(20) leaves the record after 21 passes.
        for (int i = 0; i < n; ++i) AhrsUpdate(a);
    }
    AhrsRecord a;
};

TEST_F(AhrsTest, AlignsThroughThreePhasesAndFineAlign) {
    Run(1);
    EXPECT_EQ(+a.powered, 1);
    EXPECT_EQ(+a.valid[0], 1);
    EXPECT_DOUBLE_EQ(+a.heading, 359.25);  // winds back, wrapped into [0, 360)
    EXPECT_DOUBLE_EQ(+a.bank, -25.0);
    EXPECT_DOUBLE_EQ(+a.pitch, -7.0);
    Run(20);  // countdown 19: second phase, gyro mode and test
    EXPECT_EQ(+a.gyro_mode, 1);
    EXPECT_EQ(+a.test, 1);
    EXPECT_EQ(+a.valid[0], 0);
    Run(19);
    EXPECT_EQ(+a.align_countdown, 0);
    EXPECT_EQ(+a.gyro_mode, 0);
    // The pass that ends the coarse countdown takes the first fine step.
    EXPECT_EQ(+a.fine_align_countdown, 127);
    // The pass count is now 1 + 20 + 19 = 40 and the fine countdown stands at 127. These 126
    // passes leave it at 1, so aligned is still 0; the next pass brings it to 0 and sets aligned.
    Run(126);
    EXPECT_EQ(+a.aligned, 0);
    EXPECT_EQ(+a.valid[3], 1);
    Run(1);
    EXPECT_EQ(+a.aligned, 1);
    Run(1);
    EXPECT_EQ(+a.valid[0], 0);
    EXPECT_EQ(+a.test, 0);
    EXPECT_NEAR(+a.heading, 88.19824, 1e-5);
    // The slaved heading is quantised: 88.2 degrees comes back as 16056 steps of
    // kHeadingWordDegrees, about 88.19824.
    EXPECT_DOUBLE_EQ(+a.heading, 16056 * kHeadingWordDegrees);
    EXPECT_DOUBLE_EQ(+a.pitch, 3.0);
}

TEST_F(AhrsTest, SlavedHeadingLosesTheDriftInTheRounding) {
    AhrsSetAligned(a);
    // The heading reads the same 16056 steps after 500 passes. heading_bias stands at -0.000185,
    // not 500 times that amount, so while slaved the bias does not build up pass by pass.
    Run(500);
    EXPECT_DOUBLE_EQ(+a.heading, 16056 * kHeadingWordDegrees);
    EXPECT_DOUBLE_EQ(+a.heading_bias, -0.000185);
}

TEST_F(AhrsTest, GyroModeSlewsAndWrapsTheBias) {
    AhrsSetAligned(a);
    Heading = 200.0f;
    a.gyro_mode = 1;
    a.slew_switch = 2;
    Run(1);
    const double first = a.heading;
    Run(1);
    // With slew_switch 2, each pass moves the heading by about 0.5 degrees.
    EXPECT_NEAR(+a.heading - first, 0.5, 0.006);
    a.heading_bias = 359.7;
    Run(1);  // 359.7 + 0.5 wraps, then drifts
    // 359.7 + 0.5 = 360.2 wraps to 0.2, and the per-pass drift of 0.000185 is then added.
    EXPECT_NEAR(+a.heading_bias, 0.2 + 0.000185, 1e-9);
    a.slew_switch = -1;
    a.heading_bias = 0.05;
    Run(1);
    // With slew_switch -1 the bias falls by 0.12: 0.05 - 0.12 = -0.07 wraps to 359.93, again plus
    // the drift.
    EXPECT_NEAR(+a.heading_bias, 359.93 + 0.000185, 1e-9);
}

TEST_F(AhrsTest, FastAlignAndPowerLoss) {
    a.align_countdown = 3;
    a.fast_align_request = 1;
    Run(1);
    EXPECT_EQ(+a.align_countdown, 4);  // raised to 5, then one pass
    a.align_countdown = 0;
    a.aligned = 1;
    Run(1);
    // On an aligned record a zero countdown starts again; after one pass it reads 29.
    EXPECT_EQ(+a.align_countdown, 29);
    a.align_countdown = 12;
    Run(1);
    // A countdown of 12 is not raised to 5 as the 3 was; it only counts down.
    EXPECT_EQ(+a.align_countdown, 11);

    BusPowered.set(kPoweredLeftEssential, 0);
    Run(1);
    // Losing only the left essential bus puts the unit on standby while it stays powered.
    EXPECT_EQ(+a.standby, 1);
    EXPECT_EQ(+a.powered, 1);
    BusPowered.set(kPoweredRightEssential, 0);
    Run(1);
    // With both essential buses off, the record loses power and clears aligned and the fast-align
    // request. It also returns to the pre-power-up countdowns of 40 and 128.
    EXPECT_EQ(+a.powered, 0);
    EXPECT_EQ(+a.aligned, 0);
    EXPECT_EQ(+a.fast_align_request, 0);
    EXPECT_EQ(+a.align_countdown, 40);
    EXPECT_EQ(+a.fine_align_countdown, 128);
}

TEST_F(AhrsTest, TestByteFollowsTheAirDataTest) {
    AhrsSetAligned(a);
    AirDataFlags[0] = 1;
    Run(1);
    // The test byte follows AirDataFlags[0] within one pass, both on and off.
    EXPECT_EQ(+a.test, 1);
    AirDataFlags[0] = 0;
    Run(1);
    EXPECT_EQ(+a.test, 0);
}

TEST_F(AhrsTest, HeadingAheadFlag) {
    AhrsSetAligned(a);
    Heading = 100.0f;
    Run(1);
    Heading = 99.0f;
    Run(1);
    // A heading that falls from 100 to 99 sets heading_ahead for one pass; an unchanged heading
    // clears it on the next pass.
    EXPECT_EQ(+a.heading_ahead, 1);
    Run(1);
    EXPECT_EQ(+a.heading_ahead, 0);
}

}  // namespace
}  // namespace zu
