/*
 * Tests the selector panels' key logic and element visibility against bus power, the legend
 * lettering and each key's click through the loopback audio device. The fixture saves the
 * electrics record and zeroes it for each test. It also clears the DME holds, requests, transfer
 * flags, marker beacons and TAS countdowns, and puts all of them back afterwards. The click tests
 * reuse this fixture and add the audio device.
 */
#include "displays/sg_select_panels.h"

#include <gtest/gtest.h>

#include <string>

#include "core/electrical_system.h"
#include "core/flight_guidance_annunciation.h"
#include "core/host_panel_services.h"
#include "core/nav_sources.h"
#include "core/sound_objects.h"
#include "instruments/gauge_framework.h"
#include "loopback_click_support.h"

namespace zu {
namespace {

class SgSelTest : public testing::Test {
  protected:
    void SetUp() override {
        // The record is copied before it is zeroed, so TearDown can restore the state that other
        // tests rely on.
        saved_ = Electrics_sys;
        Electrics_sys = {};
        NavSources[kNavVor1].computed_distance = 0;
        NavSources[kNavVor2].computed_distance = 0;
        VsiSelRequest1 = VsiSelRequest2 = 0;
        SgTransfer[0] = SgTransfer[1] = 0;
        MarkerBeacons = 0;
        TasDisplayCountdown[0] = TasDisplayCountdown[1] = 0;
    }
    void TearDown() override {
        Electrics_sys = saved_;
        NavSources[kNavVor1].computed_distance = 0;
        NavSources[kNavVor2].computed_distance = 0;
        VsiSelRequest1 = VsiSelRequest2 = 0;
        SgTransfer[0] = SgTransfer[1] = 0;
        MarkerBeacons = 0;
        TasDisplayCountdown[0] = TasDisplayCountdown[1] = 0;
        // The TAS requests are reset only here, because the TAS key test sets one of them.
        for (auto& r : TasDisplayRequest) r.store(0);
    }
    // Reads visibility through the side's exported element list, the same entry point the gauge
    // uses.
    static bool Shown(int side, int k) {
        return ElementShown((side == 0 ? VSI1_SELElementList : VSI2_SELElementList)[0], k);
    }
    ElectricsRecord saved_{};
};

// With only the right main DC bus on, side 0's key leaves its hold at 0. Side 1's key sets hold 1
// and raises only VsiSelRequest2. A second press clears the hold and raises no new request.
TEST_F(SgSelTest, DmeHoldNeedsItsSidesPowerAndRaisesTheRequest) {
    SgSelDmeHoldKey(0);  // no DME power: stays clear
    EXPECT_EQ(NavSources[kNavVor1].computed_distance, 0);
    EXPECT_EQ(VsiSelRequest1, 0);
    BusPowered.set(kPoweredRightMainDc, 1);  // side 2's DME power only
    SgSelDmeHoldKey(0);
    EXPECT_EQ(NavSources[kNavVor1].computed_distance, 0);
    SgSelDmeHoldKey(1);
    EXPECT_EQ(NavSources[kNavVor2].computed_distance, 1);
    EXPECT_EQ(VsiSelRequest2, 1);
    EXPECT_EQ(VsiSelRequest1, 0);
    SgSelVisibility(1);
    EXPECT_TRUE(Shown(1, kSgSelElemHold));
    VsiSelRequest2 = 0;
    SgSelDmeHoldKey(1);  // toggles off, no new request
    EXPECT_EQ(NavSources[kNavVor2].computed_distance, 0);
    EXPECT_EQ(VsiSelRequest2, 0);
}

// The TAS lamp needs both a running countdown and the side's essential bus. The transfer lamp
// follows each toggle. MarkerBeacons 4 shows INN only once AC bus 3 is on, and 1 then shows OUT
// alone.
TEST_F(SgSelTest, TasTransferAndMarkerLegends) {
    SgSelTasKey(1);
    EXPECT_EQ(TasDisplayRequest[1].load(), 1);
    EXPECT_EQ(TasDisplayRequest[0].load(), 0);
    TasDisplayCountdown[1] = 3;
    SgSelVisibility(1);
    EXPECT_FALSE(Shown(1, kSgSelElemTasLamp));  // lamp power off
    BusPowered.set(kPoweredRightEssential, 1);
    SgSelVisibility(1);
    EXPECT_TRUE(Shown(1, kSgSelElemTasLamp));

    SgSelTransferKey(0);
    SgSelVisibility(0);
    EXPECT_EQ(SgTransfer[0], 1);
    EXPECT_TRUE(Shown(0, kSgSelElemTransferLamp));
    SgSelTransferKey(0);
    SgSelVisibility(0);
    EXPECT_FALSE(Shown(0, kSgSelElemTransferLamp));

    // Marker legends need the side's marker power.
    MarkerBeacons = 4;
    SgSelVisibility(0);
    EXPECT_FALSE(Shown(0, kSgSelElemInner));
    AcBusPowered.set(3, 1);
    SgSelVisibility(0);
    EXPECT_TRUE(Shown(0, kSgSelElemInner));
    MarkerBeacons = 1;
    SgSelVisibility(0);
    EXPECT_TRUE(Shown(0, kSgSelElemOuter));
    EXPECT_FALSE(Shown(0, kSgSelElemInner));
    EXPECT_FALSE(Shown(0, kSgSelElemMiddle));
}

// The legends' lettering: "Arial" at weight 400 on every string element
// (DME, HOLD, TAS and the three marker legends), on both panels.
TEST_F(SgSelTest, LegendsAreArialAtWeight400) {
    for (gauge::ElementHeader** list : {VSI1_SELElementList, VSI2_SELElementList}) {
        // Index 4 is the TAS lamp, an icon element, so only the string indices are cast and
        // checked.
        for (int k : {1, 2, 3, 5, 6, 7}) {
            const auto* e =
                reinterpret_cast<const gauge::StringElement*>(ElementListWalk(list[0], k));
            ASSERT_NE(e, nullptr) << k;
            EXPECT_STREQ(e->font_name, "Arial") << k;
            EXPECT_EQ(e->font_weight, 400) << k;
        }
    }
}

}  // namespace
}  // namespace zu

namespace zu {
namespace {

// The three keys of each side, heard through the loopback audio device: a
// press while the click still sounds starts it from its beginning.
class SgSelClicks : public SgSelTest {
  protected:
    void SetUp() override {
        SgSelTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(audio_.Start());
        ASSERT_NO_FATAL_FAILURE(audio_.LoadSoundSet({"click_tiny.wav"}));
    }
    void TearDown() override {
        audio_.Stop();
        SgSelTest::TearDown();
    }
    click_test::LoopbackClicks audio_;
};

// Each side's buttons at rectangle indices 1 to 3; -333 is the pan kClickPan passes.
TEST_F(SgSelClicks, EveryKeyClicksOnceFromTheStart) {
    for (const gauge::MouseRect* rects : {VSI1_SELMouseRect, VSI2_SELMouseRect}) {
        for (int r = 1; r <= 3; ++r) {
            const gauge::MouseRect& rect = rects[r];
            click_test::LoopbackClicks::ExpectClickFromTheStart(
                "click_tiny.wav", -333, [&](int) { rect.handler(nullptr, rect.mouse_flags); },
                std::string(rects == VSI1_SELMouseRect ? "side 1" : "side 2") + " key " +
                    std::to_string(r));
        }
    }
}

}  // namespace
}  // namespace zu
