/*
 * Tests NavSourcesReset, DmeUpdate and NavSourcesUpdate on the shared NavSources records. The
 * fixture powers the buses the sources use, turns every control head on and fills every record
 * with valid, nonzero state, so that any clearing is visible. Cleared checks the validity flags,
 * to_from and distance but not frequency or bearing, which the tests show a reset keeps.
 */
#include "core/nav_sources.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/electrical_system.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/systems_tick.h"
#include "fms/fms_nav_output.h"
#include "instruments/adf_control_heads.h"
#include "instruments/vor_control_heads.h"

namespace zu {
namespace {

class NavSourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Zeroing the whole electrics record first stops bus bits set by an earlier test from
        // leaking in; only the buses below are then powered.
        std::memset(Electrics_sys.bytes, 0, kElectricsRecordSize);
        BusPowered.set(kPoweredLeftEssential, 1);
        BusPowered.set(kPoweredLeftMainDc, 1);
        BusPowered.set(kPoweredRightMainDc, 1);
        // Bit 0 of BusPowered2 powers every receiver but VOR1's, as the first test shows.
        BusPowered2.set(0, 1);
        Vor1PanelState.mode = Vor2PanelState.mode = 1;
        Adf1PanelState.mode = Adf2PanelState.mode = 1;
        // Every record starts valid and nonzero so that Cleared can tell a reset record from one
        // left alone.
        for (NavSourceRecord& r : NavSources) {
            r.receive_state = 1;
            r.bearing_valid = r.distance_valid = r.deviation_valid = r.course_valid = 1;
            r.glideslope_alive = 1;
            r.to_from = 1;
            r.distance = 12.0;
            r.bearing = 45.0;
            r.frequency = 11030;
        }
        VsiSelRequest1 = VsiSelRequest2 = 0;
        // 0x0F includes bit 0x08, which DmeUpdate needs for its tick. With 0x07 the wait test sees
        // the distance held.
        FrameChangeBits.store(0x0F);
        AircraftPosition = {50.0, 8.0, 0.0, 0.0};
        Altitude = 0.0f;
    }
    // True only when all the receiver state a reset clears is zero. Frequency and bearing are left
    // out because a reset keeps them.
    static bool Cleared(const NavSourceRecord& r) {
        return r.receive_state == 0 && r.bearing_valid == 0 && r.distance_valid == 0 &&
               r.deviation_valid == 0 && r.course_valid == 0 && r.glideslope_alive == 0 &&
               r.to_from == 0 && r.distance == 0.0;
    }
};

TEST_F(NavSourcesTest, ReceiverBusOffClearsAllButVor1AndKeepsFrequencies) {
    BusPowered2.set(0, 0);
    NavSourcesReset();
    EXPECT_FALSE(Cleared(NavSources[kNavVor1]));
    for (int i = kNavVor2; i < kNavSourceCount; ++i) {
        EXPECT_TRUE(Cleared(NavSources[i])) << i;
        EXPECT_EQ(NavSources[i].frequency, 11030) << i;
        EXPECT_EQ(NavSources[i].bearing, 45.0) << i;
    }
    // VOR1's record follows the left essential bus instead of BusPowered2.
    BusPowered.set(kPoweredLeftEssential, 0);
    NavSourcesReset();
    EXPECT_TRUE(Cleared(NavSources[kNavVor1]));
    EXPECT_EQ(NavSources[kNavVor1].frequency, 11030);
}

// ADF 2's record survives a reset with its head off, while the other heads clear theirs.
TEST_F(NavSourcesTest, HeadsOffClearTheirRecordsButAdf2) {
    Vor2PanelState.mode = 0;
    Adf1PanelState.mode = 0;
    Adf2PanelState.mode = 0;
    NavSourcesReset();
    EXPECT_FALSE(Cleared(NavSources[kNavVor1]));
    EXPECT_TRUE(Cleared(NavSources[kNavVor2]));
    EXPECT_TRUE(Cleared(NavSources[kNavAdf1]));
    EXPECT_FALSE(Cleared(NavSources[kNavAdf2]));
    Vor1PanelState.mode = 0;
    NavSourcesReset();
    EXPECT_TRUE(Cleared(NavSources[kNavVor1]));
}

// The distance computed on a DME tick, then the frame after it: the
// receivers' validity refresh runs every frame and must keep the verdict.
TEST_F(NavSourcesTest, ComputedDistanceIsValidUpTo70Nm) {
    AcBusPowered.set(3, 1);  // VOR1's DME
    BusPowered2.set(1, 1);   // the receivers' validity refresh
    NavSourceRecord& vor1 = NavSources[kNavVor1];
    // With computed_distance set, DmeUpdate derives the distance from the station's stored
    // position instead of keeping the record's value.
    vor1.computed_distance = 1;
    auto tick_then_frame = [] {
        DmeUpdate();
        NavSourcesUpdate();
    };
    // A station at the aircraft's position and altitude.
    VsiSelValues[0] = {8.0, 50.0, 0.0};
    tick_then_frame();
    // The station's values come as 8.0, 50.0 where the aircraft's are 50.0, 8.0; the zero distance
    // confirms they name the same point.
    EXPECT_DOUBLE_EQ(vor1.distance, 0.0);
    EXPECT_EQ(vor1.distance_valid, 1);
    // 69.999 nm due north (the arc in radians times the miles per radian).
    VsiSelValues[0] = {8.0, 50.0 + 69.999 / 3436.0974 * 180.0 / 3.14159265358979323846, 0.0};
    tick_then_frame();
    EXPECT_NEAR(vor1.distance, 69.999, 1e-6);
    EXPECT_EQ(vor1.distance_valid, 1);
    // 0.01 degree adds about 0.6 nm (3436.0974 × π / 180 is about 59.97 nm per degree), taking the
    // distance to about 70.6 nm.
    VsiSelValues[0].latitude += 0.01;
    tick_then_frame();
    EXPECT_GT(vor1.distance, 70.0);
    EXPECT_EQ(vor1.distance_valid, 0);
    NavSourcesUpdate();  // a frame without a DME tick keeps it so
    EXPECT_EQ(vor1.distance_valid, 0);
    EXPECT_GT(vor1.distance, 70.0);  // the distance itself is kept
    // Height counts: 6076 ft above the station is one more mile.
    VsiSelValues[0] = {8.0, 50.0, -6076.1154855643};
    // With no horizontal distance the height alone counts: 6076.1154855643 ft is one nautical
    // mile, so the distance is 1.0.
    tick_then_frame();
    EXPECT_NEAR(vor1.distance, 1.0, 1e-6);
    EXPECT_EQ(vor1.distance_valid, 1);
}

TEST_F(NavSourcesTest, DistanceWaitsForItsTickRequestAndPower) {
    NavSourceRecord& vor2 = NavSources[kNavVor2];
    vor2.computed_distance = 1;
    vor2.distance = 12.0;
    VsiSelValues[1] = {8.0, 50.0, 0.0};
    // Without bit 0x08 there is no DME tick, so the old 12.0 stays.
    FrameChangeBits.store(0x07);
    DmeUpdate();
    EXPECT_EQ(vor2.distance, 12.0);
    FrameChangeBits.store(0x0F);
    // A pending request for VOR2's station holds the distance even on a tick.
    VsiSelRequest2 = 1;
    DmeUpdate();
    EXPECT_EQ(vor2.distance, 12.0);
    VsiSelRequest2 = 0;
    // With the right main DC bus off, the update clears computed_distance and still keeps the last
    // distance.
    BusPowered.set(kPoweredRightMainDc, 0);
    DmeUpdate();
    EXPECT_EQ(vor2.computed_distance, 0);
    EXPECT_EQ(vor2.distance, 12.0);
}

}  // namespace
}  // namespace zu
