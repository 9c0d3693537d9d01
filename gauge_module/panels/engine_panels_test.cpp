// Unit tests of the lever quadrant and the engine start panel, their
// handlers and element callbacks called as the simulator calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cabin_test_support.h"
#include "core/electrical_system.h"
#include "core/flight_controls.h"
#include "core/flight_guidance.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/settings_file.h"
#include "instruments/gauge_framework.h"
#include "panels/engine_panel.h"
#include "panels/engine_start_panels.h"

namespace zu {
namespace {

// Tests the lever quadrant and the engine start panel by calling their handlers, element callbacks
// and gauge callbacks directly, then checking the globals they change and the sounds they start.
// The fixture builds on CabinSoundTest. SetUp starts audio and drains pending events, then resets
// the refresh countdowns, the lever sound latch, the start selector, requests and timers and the
// disconnect request. It also points two gauge headers at the panels' element lists. Settle
// renders audio so queued sounds are issued, and Played drains the events and keeps only the files
// of Play events, so each call sees only sounds since the previous drain.
class EnginePanels : public cabin_test::CabinSoundTest {
  protected:
    void SetUp() override {
        CabinSoundTest::SetUp();
        Start();
        TakeEvents();
        for (auto& r : RefreshCountdown) r = 0;
        PowerLeverSoundLatch = 0;
        EngineStartSelector = 1;
        EngineStartRequest[0] = EngineStartRequest[1] = 0;
        SystemTimers.EngineStartReturn = 0;
        SystemTimers.EngineStartTimer[0] = SystemTimers.EngineStartTimer[1] = 0;
        ApDisconnectRequest = 0;
        quadrant_.element_list = engine_panelElementList;
        start_.element_list = EngineStartPanelElementList;
    }
    void TearDown() override {
        for (auto& r : RefreshCountdown) r = 0;
        EngineStartSelector = 1;
        ApDisconnectRequest = 0;
        CabinSoundTest::TearDown();
    }
    // 44100 / 4 = 11025 frames, a quarter second at 44.1 kHz.
    static void Settle() { platform::AudioRender(nullptr, 44100 / 4); }
    // Sounds started since the last call.
    static std::vector<std::string> Played() {
        std::vector<std::string> out;
        for (const Event& e : TakeEvents()) {
            if (e.kind == platform::AudioEventKind::Play) out.push_back(e.file);
        }
        return out;
    }
    static int32_t Click(gauge::MouseRect* rects, int n) {
        // The handler gets a null point and a left single click.
        return rects[n].handler(nullptr, gauge::kMouseLeftSingle);
    }
    // Runs the callbacks of the start panel's elements as the host does
    // (shown elements only) after its update service.
    std::string UpdateStartPanel() {
        EngineStartPanelCallback(&start_, gauge::kServiceUpdate, 0);
        std::string select;
        gauge::ElementHeader* e = EngineStartPanelElementList[0];
        // Elements are walked along next_element[0] with their position k. Element 20 is the
        // SELECT legend, whose text is returned.
        for (int k = 0; e != nullptr; ++k, e = e->next_element[0]) {
            if ((e->image_flags & gauge::kImageHidden) == 0 && e->callback != nullptr) {
                e->callback(e);
                if (k == 20) select = StringBuffer(e);
            }
        }
        return select;
    }
    // Element 21 is the START legend.
    bool StartLegendShown() { return ElementShown(EngineStartPanelElementList[0], 21); }

    gauge::GaugeHeader quadrant_{};
    gauge::GaugeHeader start_{};
};

TEST_F(EnginePanels, GateLocksOnlyBelowTheLimitAndUnlocksAlways) {
    Powerplants_controls_throttle_limiter = 0;
    // Lever 1 at 14500 is not below the limit, so the gate stays unlocked and silent; 14499 locks
    // it.
    PowerLeverPosition[0] = 14500;
    ThrottleGateLock();
    Settle();
    EXPECT_EQ(Powerplants_controls_throttle_limiter, 0);
    EXPECT_TRUE(Played().empty());
    PowerLeverPosition[0] = 14499;
    ThrottleGateLock();
    EXPECT_EQ(Powerplants_controls_throttle_limiter, 1);
    EXPECT_EQ(Played(), std::vector<std::string>{"CL_lock.wav"});
    // A second lock on an already locked gate changes nothing and plays nothing.
    ThrottleGateLock();  // already locked: no sound
    Settle();
    EXPECT_TRUE(Played().empty());
    PowerLeverPosition[1] = 20000;
    // Unlocking has no lever condition: lever 2 at 20000 still unlocks, with its sound.
    ThrottleGateUnlock();
    EXPECT_EQ(Powerplants_controls_throttle_limiter, 0);
    EXPECT_EQ(Played(), std::vector<std::string>{"CL_unlock.wav"});
}

TEST_F(EnginePanels, PowerLeverSoundsPlayOncePerPassage) {
    gauge::ElementHeader element{};
    // These positions never pass above 9000, so no up sound is armed or played, and 8400 does not
    // yet trigger the down sound.
    for (int32_t p : {3000, 8400, 9000, 8401}) {
        PowerLeverPosition[0] = p;
        EnginePanelPowerLever1(&element);
    }
    Settle();
    EXPECT_TRUE(Played().empty());
    for (int32_t p : {9001, 20000, 8400, 8399, 5000}) {
        PowerLeverPosition[0] = p;
        // The callback returns the lever position unchanged as its value.
        EXPECT_DOUBLE_EQ(EnginePanelPowerLever1(&element), p);
        Settle();
    }
    // Going above 9000 plays the up sound once, and the return through 8400 and 8399 plays the
    // down sound once. At 5000 the latch is back at zero.
    EXPECT_EQ(Played(), (std::vector<std::string>{"PLs_up.wav", "PLs_down.wav"}));
    EXPECT_EQ(PowerLeverSoundLatch, 0);
}

TEST_F(EnginePanels, FlapLeverSliderFollowsTheSelection) {
    gauge::ElementHeader element{};
    // Selections 0 to 5 map to these slider offsets, and selection 5 returns to 0, 0 like
    // selection 0.
    const double x[6] = {0, 3, 5, 7, 6, 0};
    const double y[6] = {0, 27, 57, 117, 146, 0};
    for (int s = 0; s < 6; ++s) {
        flight_controls_FLAPS[0] = s;
        EXPECT_DOUBLE_EQ(EnginePanelFlapX(&element), x[s]) << s;
        EXPECT_DOUBLE_EQ(EnginePanelFlapY(&element), y[s]) << s;
    }
}

TEST_F(EnginePanels, LeverRectanglesAndDisconnectButton) {
    // Rectangle 3 sets condition lever 1 to 3000, rectangle 2 sets lever 2 to 0, and rectangle 11
    // raises the disconnect request with a tiny click.
    Click(engine_panelMouseRect, 3);  // condition lever 1 high
    EXPECT_EQ(PowerLeverValue[0], 3000);
    Click(engine_panelMouseRect, 2);  // condition lever 2 low
    EXPECT_EQ(PowerLeverValue[1], 0);
    Click(engine_panelMouseRect, 11);
    EXPECT_EQ(ApDisconnectRequest, 1);
    Settle();
    EXPECT_EQ(Played(), std::vector<std::string>{"click_tiny.wav"});
}

TEST_F(EnginePanels, QuadrantLightingFollowsTheEnginePanelFlag) {
    // The third element in the chain is shown by the lighting flag, and the element after it gets
    // the luminous bit.
    gauge::ElementHeader* lit = engine_panelElementList[0]->next_element[0]->next_element[0];
    EnginePanelLighting.set(1);
    // The countdown is set once to 2 and not re-armed before the second update.
    RefreshCountdown[1] = 2;
    EnginePanelCallback(&quadrant_, gauge::kServiceUpdate, 0);
    EXPECT_TRUE(ElementShown(lit, 0));
    EXPECT_NE(lit->next_element[0]->image_flags & gauge::kImageLuminous, 0u);
    EnginePanelLighting.set(0);
    EnginePanelCallback(&quadrant_, gauge::kServiceUpdate, 0);
    EXPECT_FALSE(ElementShown(lit, 0));
    EXPECT_EQ(lit->next_element[0]->image_flags & gauge::kImageLuminous, 0u);
}

TEST_F(EnginePanels, StartButtonAndLegends) {
    // Unpowered, or with the selector at off, START does nothing at all.
    EngineStartSelector = 0;
    EngineStartButton();
    EXPECT_EQ(EngineStartRequest[0], 0);
    BusPowered.set(kPoweredRightMainDc, 1);
    BusVolts.set(kRightMainBus, 27);
    EngineStartSelector = 1;
    EngineStartButton();
    // Even with the bus powered at 27 V, selector 1 raises no request and no spring-return count
    // here.
    EXPECT_EQ(EngineStartRequest[0] + EngineStartRequest[1], 0);
    EXPECT_EQ(SystemTimers.EngineStartReturn, 0);

    // The lamp test lights SELECT but not START.
    AnnunciatorTestSwitch.set(2);
    // With the lamp test at position 2, the select callback writes "SELECT", but START stays
    // hidden.
    RefreshCountdown[0] = 2;
    EXPECT_EQ(UpdateStartPanel(), "SELECT");
    EXPECT_FALSE(StartLegendShown());
    AnnunciatorTestSwitch.set(0);

    // Engine 2 selected and started: START shows while its flag is set; the
    // flag outlasting the spring-return count leaves the selector there. The
    // press itself arms no refresh group: the panel's next update does, from
    // the spring-return count.
    EngineStartSelector = 2;
    RefreshCountdown[0] = 0;
    EngineStartButton();
    EXPECT_EQ(EngineStartRequest[1], 1);
    // Selector 2 requests engine 2 and sets the spring-return count to 8, yet the press itself
    // leaves every refresh countdown at 0.
    EXPECT_EQ(SystemTimers.EngineStartReturn, 8);
    EXPECT_EQ(RefreshCountdown[0], 0);
    UpdateStartPanel();
    EXPECT_TRUE(StartLegendShown());
    for (int i = 0; i < 10; ++i) UpdateStartPanel();
    EXPECT_TRUE(StartLegendShown());
    // After eleven updates the request flag is still set, so the selector does not spring back
    // from 2.
    EXPECT_EQ(EngineStartSelector, 2);
    EngineStartRequest[1] = 0;
    RefreshCountdown[0] = 2;
    UpdateStartPanel();
    // Clearing the flag hides START on the next due update, and the selector stays at 2.
    EXPECT_FALSE(StartLegendShown());
    EXPECT_EQ(EngineStartSelector, 2);
}

// Element images by position (unlit, lit): ignition 1 at 0, 1, 2 is 2/5,
// 4/7, 3/6; ignition 2 is 8/11, 10/13, 9/12; the start selector 14/17,
// 16/19, 15/18. The virtual cockpit's instance shows the same images; only
// its lit plate (element 1) stays hidden.
TEST_F(EnginePanels, SelectorImagesFollowTheLightsInBothInstances) {
    // The ignition states are saved and restored, because the test changes these globals for its
    // own cases.
    const int32_t ign[2] = {Powerplants_engine_ign1, Powerplants_engine_ign2};
    Powerplants_engine_ign1 = 2;
    Powerplants_engine_ign2 = 0;
    EngineStartSelector = 1;
    gauge::ElementHeader* first = EngineStartPanelElementList[0];
    for (const char* parameters : {"", "VC"}) {
        SCOPED_TRACE(parameters);
        start_.parameters = parameters;
        const bool vc = parameters[0] != '\0';
        PanelLightingCircuit1.set(1);
        RefreshCountdown[0] = 2;
        UpdateStartPanel();
        EXPECT_EQ(ElementShown(first, 1), !vc);
        for (int k = 2; k <= 19; ++k) {
            // Lit, ignition 1 at 2 shows image 6, ignition 2 at 0 shows image 11 and the selector
            // at 1 shows image 19. Element 1, the lit plate, shows only outside the VC.
            const bool shown = k == 6 || k == 11 || k == 19;
            EXPECT_EQ(ElementShown(first, k), shown) << "lit, element " << k;
        }
        PanelLightingCircuit1.set(0);
        RefreshCountdown[0] = 2;
        UpdateStartPanel();
        EXPECT_FALSE(ElementShown(first, 1));
        for (int k = 2; k <= 19; ++k) {
            // Unlit, the same positions show images 3, 8 and 16, and the lit plate is hidden in
            // both instances.
            const bool shown = k == 3 || k == 8 || k == 16;
            EXPECT_EQ(ElementShown(first, k), shown) << "unlit, element " << k;
        }
    }
    Powerplants_engine_ign1 = ign[0];
    Powerplants_engine_ign2 = ign[1];
}

}  // namespace
}  // namespace zu
