// Unit tests of the head-up guidance panels: the text pictures on a
// recording context, the touch knob's sectors, the saved-flight keys
// through a file and the instructor's approach status.
#include "displays/hgs_panels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cabin_link/instructor_state_exchange.h"
#include "core/flight_persistence.h"
#include "core/sound_objects.h"
#include "displays/efis_resources.h"
#include "displays/head_up_guidance.h"
#include "loopback_click_support.h"
#include "zu/platform/ini_file.h"

namespace zu {
namespace {

// SetUp creates a recording context the size of the text grid and puts the shared panel globals
// into a powered default state. TearDown also resets globals that SetUp leaves alone: elevation,
// slope, show flag, touch sector and the knob counters. Tests rely on those values, for example "E
// 543FT" and the knob starting at sector 0.
class HgsPanels : public testing::Test {
  protected:
    void SetUp() override {
        dc_ = platform::DrawContextCreateRecording(kHgsTextGridWidth, kHgsTextGridHeight);
        HgsPowered = 1;
        HGS_HGS_actual_mode = 1;
        HGS_HGS_stby_mode = 3;
        HgsBothIls = 0;
        HgsAiiiAvailable = 0;
        HgsElevationEntry = HgsSlopeEntry = HgsEntryTyped = 0;
        // At 8 the entry cursor is not drawn and at 9 it is, as the entry test shows.
        HgsBlinkCounter = 8;
        HgsPanelBrightness = 200;
        HGS_RASU_speed = 55;
    }
    void TearDown() override {
        platform::DrawContextDestroy(dc_);
        HgsPowered = 0;
        HGS_HGS_actual_mode = HGS_HGS_stby_mode = 0;
        HgsElevationEntry = HgsSlopeEntry = HgsEntryTyped = 0;
        // -1 marks no typed entry; only Typed sets a real length.
        HgsEntryLength = -1;
        HgsPanelBrightness = 200;
        HGS_RASU_speed = 55;
        HGS_HGS_elevation_set = 543;
        HGS_HGS_gs_slope_angle = -3.0f;
        HGS_HGS_HUD_show_flag = 0;
        RasuTouchSector = 0;
        HgsKeyPress.rasu_up.store(0);
        HgsKeyPress.rasu_down.store(0);
    }
    // The texts of one picture, "x,y:text".
    std::vector<std::string> Paint(void (*paint)(platform::DrawContext*)) {
        // Starting a new paint discards earlier texts, so each result holds only this picture; the
        // unpowered case expects it to be empty.
        platform::DrawBeginPaint(dc_);
        paint(dc_);
        std::vector<std::string> out;
        const platform::DrawTextEntry* t = platform::DrawTexts(dc_);
        for (int32_t i = 0; i < platform::DrawTextCount(dc_); ++i) {
            out.push_back(std::to_string(t[i].x) + "," + std::to_string(t[i].y) + ":" + t[i].text);
        }
        return out;
    }
    // An exact match, so the same words at another position do not count.
    static bool Has(const std::vector<std::string>& texts, const std::string& text) {
        for (const auto& t : texts) {
            if (t == text) return true;
        }
        return false;
    }
    // The length comes from the argument, and HgsEntryTyped is set so the panel draws the entry
    // line in place of the stored value.
    static void Typed(const char* digits) {
        std::snprintf(HgsEntryText, sizeof HgsEntryText, "%s", digits);
        HgsEntryLength = static_cast<int32_t>(std::strlen(digits));
        HgsEntryTyped = 1;
    }
    platform::DrawContext* dc_ = nullptr;
};

TEST_F(HgsPanels, ModeAndRunwayLines) {
    auto t = Paint(HgsTextPaint);
    EXPECT_TRUE(Has(t, "4,2:PRI"));
    EXPECT_TRUE(Has(t, "4,20:IMC"));
    // 543 and -3.00 are the elevation and slope values that TearDown restores.
    EXPECT_TRUE(Has(t, "4,38:E 543FT"));
    EXPECT_TRUE(Has(t, "4,55:-3.00\xB0"));
    EXPECT_FALSE(Has(t, "34,20:AIII"));

    HgsBothIls = 1;  // the AIII-possible cue
    t = Paint(HgsTextPaint);
    EXPECT_TRUE(Has(t, "34,20:AIII"));
    // Mode 2 with HgsAiiiAvailable still 0 replaces the mode word and removes the cue, although
    // both ILS are set.
    HGS_HGS_actual_mode = 2;  // AIII active but not available
    t = Paint(HgsTextPaint);
    EXPECT_TRUE(Has(t, "4,2:NO AIII"));
    EXPECT_FALSE(Has(t, "34,20:AIII"));

    HgsPowered = 0;  // the background only
    EXPECT_TRUE(Paint(HgsTextPaint).empty());
}

TEST_F(HgsPanels, EntryLinesWithTheirBlinkingCursor) {
    HgsElevationEntry = 1;
    Typed("12");
    HgsBlinkCounter = 8;
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,38:EL>12"));
    HgsBlinkCounter = 9;
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,38:EL>12_"));
    // Five digits fill the elevation entry, so no cursor shows even at counter 9.
    Typed("12345");  // full: no cursor
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,38:EL>12345"));

    HgsElevationEntry = 0;
    HgsSlopeEntry = 1;
    Typed("2");
    HgsBlinkCounter = 8;
    // The slope entry puts its first digit between a fixed minus and a point. "27" gives -2.7, and
    // three digits fill it, so "275" shows no cursor at counter 9.
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,55:>-2."));
    HgsBlinkCounter = 9;
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,55:>-2._"));
    Typed("27");
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,55:>-2.7_"));
    Typed("275");
    EXPECT_TRUE(Has(Paint(HgsTextPaint), "4,55:>-2.75"));
}

TEST_F(HgsPanels, TextColourFollowsThePanelBrightness) {
    EXPECT_EQ(HgsPanelColour(200), 0x0000C0C0u);
    EXPECT_EQ(HgsPanelColour(255), 0x0000F0F0u);
    // Brightness 0 gives colour 0, so the text disappears.
    EXPECT_EQ(HgsPanelColour(0), 0u);
}

TEST_F(HgsPanels, RasuReadout) {
    EXPECT_TRUE(Has(Paint(RasuReadoutPaint), "32,4:55"));
    HGS_RASU_speed = 0;
    // Speed 0 is shown as dashes rather than a number.
    EXPECT_TRUE(Has(Paint(RasuReadoutPaint), "32,4:---"));
    HGS_RASU_speed = 400;
    EXPECT_TRUE(Has(Paint(RasuReadoutPaint), "32,4:400"));
}

// The panels paint when their keys change: each thing a picture shows
// changes its key, the cursor's blink only while an entry is typed, the
// speed only while powered.
TEST_F(HgsPanels, PictureKeysFollowWhatThePicturesShow) {
    // Builds the repaint key from one add function in the current global state, so two calls in
    // the same state compare equal.
    const auto key = [](void (*add)(RepaintKeyBuilder&)) {
        RepaintKeyBuilder k;
        add(k);
        return k.Key();
    };
    const RepaintKey text = key(HgsTextKeyAdd);
    EXPECT_EQ(key(HgsTextKeyAdd), text);
    HgsBlinkCounter = 9;
    // With no entry typed, the blink counter is not part of the key.
    EXPECT_EQ(key(HgsTextKeyAdd), text);
    // Sets one value, checks that the key moved away from the baseline, then restores it. Each
    // value is therefore tested alone against the same baseline.
    const auto changes = [&](auto& value, auto other) {
        const auto saved = value;
        value = other;
        EXPECT_FALSE(key(HgsTextKeyAdd) == text);
        value = saved;
    };
    changes(HGS_HGS_actual_mode, 2);
    changes(HGS_HGS_stby_mode, 1);
    changes(HGS_HGS_elevation_set, 544);
    changes(HGS_HGS_gs_slope_angle, -2.5f);
    changes(HgsBothIls, uint8_t{1});
    changes(HgsPanelBrightness, 255);
    HgsElevationEntry = 1;
    Typed("12");
    const RepaintKey typed = key(HgsTextKeyAdd);
    // Once an entry is typed, the blink from 9 to 8 changes the key, so the cursor repaints.
    HgsBlinkCounter = 8;
    EXPECT_FALSE(key(HgsTextKeyAdd) == typed);

    const RepaintKey speed = key(RasuReadoutKeyAdd);
    HGS_RASU_speed = 60;
    EXPECT_FALSE(key(RasuReadoutKeyAdd) == speed);
    HgsPowered = 0;
    const RepaintKey dark = key(RasuReadoutKeyAdd);
    HGS_RASU_speed = 70;
    // Unpowered, a new speed leaves the key unchanged.
    EXPECT_EQ(key(RasuReadoutKeyAdd), dark);
}

TEST_F(HgsPanels, TouchKnobStepsOncePerSectorEntered) {
    // Rectangles 1..4 are the sectors 0..3, clockwise from top left.
    const auto enter = [](int sector) {
        // Calls the sector's handler directly. Exchanging both counters to 0 makes each call
        // return only its own net steps, up minus down.
        RASU_panel_touchMouseRect[1 + sector].handler(nullptr, 0);
        const int up = HgsKeyPress.rasu_up.exchange(0);
        const int down = HgsKeyPress.rasu_down.exchange(0);
        return up - down;
    };
    EXPECT_EQ(enter(0), 0);  // from the initial sector 0
    EXPECT_EQ(enter(1), 1);
    EXPECT_EQ(enter(2), 1);
    EXPECT_EQ(enter(3), 1);
    EXPECT_EQ(enter(3), 0);  // the same sector again
    EXPECT_EQ(enter(0), 1);  // round past the top
    EXPECT_EQ(enter(3), -1);
    EXPECT_EQ(enter(2), -1);
    // Sector 2 to sector 0 is two sectors away, which counts as neither direction.
    EXPECT_EQ(enter(0), 0);  // across the knob: no step
}

TEST_F(HgsPanels, SavedKeysRoundTripThroughAFileAndRefuseValuesOutOfRange) {
    // The seed and the fixture address give the file a name that other runs are unlikely to share.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("hgs_state_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         std::to_string(reinterpret_cast<uintptr_t>(this)) + ".flt");
    const std::string path = file.string();
    HGS_HGS_actual_mode = 3;
    HGS_HGS_stby_mode = 4;
    HGS_HGS_elevation_set = 1234;
    HGS_HGS_gs_slope_angle = -2.75f;
    HGS_RASU_speed = 131;
    HGS_HGS_HUD_show_flag = 1;
    HgsStateSave(path.c_str());

    // The values are put back to their defaults before loading, so the checks only pass if the
    // load restores the saved ones.
    HGS_HGS_actual_mode = 1;
    HGS_HGS_stby_mode = 3;
    HGS_HGS_elevation_set = 543;
    HGS_HGS_gs_slope_angle = -3.0f;
    HGS_RASU_speed = 55;
    HGS_HGS_HUD_show_flag = 0;
    HgsStateLoad(path.c_str());
    EXPECT_EQ(HGS_HGS_actual_mode, 3);
    EXPECT_EQ(HGS_HGS_stby_mode, 4);
    EXPECT_EQ(HGS_HGS_elevation_set, 1234);
    EXPECT_FLOAT_EQ(HGS_HGS_gs_slope_angle, -2.75f);
    EXPECT_EQ(HGS_RASU_speed, 131);
    EXPECT_EQ(HGS_HGS_HUD_show_flag, 1);

    // Values out of range are written intact but not taken back.
    const int32_t mode = 7, speed = 30;
    const float angle = 3.0f;
    // Four raw bytes per key, written over the saved keys; after loading, the earlier values 3,
    // 131 and -2.75 remain.
    FlightKeySave(path.c_str(), "HGS_HGS_actual_mode", &mode, 4);
    FlightKeySave(path.c_str(), "HGS_RASU_speed", &speed, 4);
    FlightKeySave(path.c_str(), "HGS_HGS_gs_slope_angle", &angle, 4);
    HgsStateLoad(path.c_str());
    EXPECT_EQ(HGS_HGS_actual_mode, 3);
    EXPECT_EQ(HGS_RASU_speed, 131);
    EXPECT_FLOAT_EQ(HGS_HGS_gs_slope_angle, -2.75f);
    std::filesystem::remove(file);
}

TEST_F(HgsPanels, InstructorSeesTheApproachStatus) {
    HgsAiiiAvailable = 1;
    HgsApproachWarning = 0;
    // The status is 1.0 only with AIII available and no approach warning; either condition alone
    // gives 0.0.
    EXPECT_EQ(InstructorGetValue(kInstructorGroupAvionics, kAvionicsHgsApproachStatus), 1.0);
    HgsApproachWarning = 1;
    EXPECT_EQ(InstructorGetValue(kInstructorGroupAvionics, kAvionicsHgsApproachStatus), 0.0);
    HgsApproachWarning = 0;
    HgsAiiiAvailable = 0;
    EXPECT_EQ(InstructorGetValue(kInstructorGroupAvionics, kAvionicsHgsApproachStatus), 0.0);
}

}  // namespace
}  // namespace zu

namespace zu {
namespace {

// Every key's click and the HUD switch's, heard through the loopback audio
// device: a press while the click still sounds starts it from its beginning.
class HgsClicks : public HgsPanels {
  protected:
    void SetUp() override {
        HgsPanels::SetUp();
        // ASSERT_NO_FATAL_FAILURE ends SetUp if the audio device or the sounds fail to load, so no
        // click test runs without them.
        ASSERT_NO_FATAL_FAILURE(audio_.Start());
        ASSERT_NO_FATAL_FAILURE(audio_.LoadSoundSet({"click_tiny.wav", "click_switch_small.wav"}));
    }
    void TearDown() override {
        // Audio stops before the globals are reset. The digit key goes back to -1 and every key
        // counter to 0, because the presses left them set.
        audio_.Stop();
        HgsDigitKey.store(-1);
        for (auto* k :
             {&HgsKeyPress.transfer, &HgsKeyPress.cycle, &HgsKeyPress.elevation, &HgsKeyPress.slope,
              &HgsKeyPress.enter, &HgsKeyPress.clear, &HgsKeyPress.bright, &HgsKeyPress.dark,
              &HgsKeyPress.test, &HgsKeyPress.rasu_bright_down, &HgsKeyPress.rasu_bright_up}) {
            k->store(0);
        }
        HgsPanels::TearDown();
    }
    // Each rectangle of a table pressed twice.
    static void EveryKey(const gauge::MouseRect* rects, const char* panel) {
        // Starts at 1, after the parent rectangle, and stops at the End entry, so every key of
        // each table is covered.
        for (int r = 1; rects[r].kind != gauge::MouseRectKind::End; ++r) {
            const gauge::MouseRect& rect = rects[r];
            click_test::LoopbackClicks::ExpectClickFromTheStart(
                "click_tiny.wav", 1333, [&](int) { rect.handler(nullptr, rect.mouse_flags); },
                std::string(panel) + " key " + std::to_string(r));
        }
    }
    click_test::LoopbackClicks audio_;
};

TEST_F(HgsClicks, EveryKeyAndTheHudSwitchClickOnceFromTheStart) {
    EveryKey(HGS_panelMouseRect, "HGS");
    EveryKey(HGS_VC_panelMouseRect, "HGS VC");
    EveryKey(RASU_panelMouseRect, "RASU");
    EveryKey(RASU_VC_panelMouseRect, "RASU VC");
    // The touch knob clicks on each step: sector 1 then 2, from sector 0.
    RasuTouchSector = 0;
    click_test::LoopbackClicks::ExpectClickFromTheStart(
        "click_tiny.wav", 1333,
        [](int press) {
            // Press 0 enters sector 1 and press 1 enters sector 2, starting from sector 0, so each
            // press is one step up and clicks.
            const gauge::MouseRect& rect = RASU_panel_touchMouseRect[1 + 1 + press];
            rect.handler(nullptr, rect.mouse_flags);
        },
        "RASU touch sectors");
    // The HUD switch: its own click, on the other pan.
    const gauge::MouseRect& hud = HGS_HUD_switchMouseRect[1];
    click_test::LoopbackClicks::ExpectClickFromTheStart(
        "click_switch_small.wav", 341, [&](int) { hud.handler(nullptr, hud.mouse_flags); },
        "HUD switch");
}

}  // namespace
}  // namespace zu
