// End to end: the lever quadrant's rectangles move the stand-in's levers
// through the key events, the power commands the engines get from the
// levers, and the start panel's pictures follow its switches.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/host_panel_services.h"
#include "core/powerplant.h"
#include "e2e_support.h"
#include "instruments/gauge_framework.h"
#include "module_state.h"
#include "zu/simhost/aircraft_model.h"
#include "zu/simhost/simulator.h"

namespace zu::e2e {
namespace {

using simhost::Simulator;
using simhost::SimulatorConfig;

class EnginePanelsFlight : public testing::Test {
  protected:
    void SetUp() override {
        RestoreLoadedModuleState();  // whatever earlier flights left
        aircraft_ = CopySampleAircraft(tmp_.path());
        SimulatorConfig cfg;
        cfg.aircraft_dir = aircraft_;
        cfg.audio_silent = true;
        sim_ = std::make_unique<Simulator>(cfg);
        ASSERT_NO_FATAL_FAILURE(StartLinkedModule(*sim_));
        Frames(30);
    }
    void TearDown() override {
        if (sim_) sim_->Stop();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) sim_->RunFrame();
    }
    void Click(const char* gauge, int rect) {
        std::string error;
        ASSERT_TRUE(sim_->Click(*sim_->FindGauge(gauge), rect, false, &error)) << error;
    }
    // The power commands the module sent to an engine (0 or 1) after frame
    // `from`, oldest first.
    std::vector<int32_t> PowerCommandsSince(uint64_t from, int engine) const {
        std::vector<int32_t> out;
        for (const simhost::KeyEventRecord& k : sim_->KeyEvents()) {
            if (k.frame > from && k.from_module && k.id == 0x1011Cu + engine) {
                out.push_back(static_cast<int32_t>(k.value));
            }
        }
        return out;
    }

    // The frames after `after` on which a starter whine (`gen_spin3.wav`,
    // either engine) started playing.
    std::vector<uint64_t> WhinesAfter(uint64_t after) const {
        std::vector<uint64_t> out;
        for (const platform::AudioEvent& e : sim_->SoundEvents()) {
            if (e.frame > after && e.kind == platform::AudioEventKind::Play &&
                std::string(e.label).ends_with("gen_spin3.wav")) {
                out.push_back(e.frame);
            }
        }
        return out;
    }

    TempDir tmp_;
    std::filesystem::path aircraft_;
    std::unique_ptr<Simulator> sim_;
};

TEST_F(EnginePanelsFlight, QuadrantRectanglesMoveTheSimulatorsLevers) {
    Click("engine_panel", 6);  // power lever 1 high
    Click("engine_panel", 8);  // power lever 2 high
    Click("engine_panel", 3);  // condition lever 1 high
    Frames(2);
    EXPECT_DOUBLE_EQ(sim_->model().power_axes()[0], 7750.0);
    EXPECT_DOUBLE_EQ(sim_->model().power_axes()[1], 7750.0);
    EXPECT_DOUBLE_EQ(sim_->model().condition_axes()[0], -3200.0);
    // The module reads the moved levers back from the simulator.
    EXPECT_EQ(HostThrottleInput[0], -3200);
    EXPECT_DOUBLE_EQ(HostThrottleLever[1], 7750.0);
    Click("engine_panel", 5);  // power lever 1 low
    Frames(2);
    EXPECT_DOUBLE_EQ(sim_->model().power_axes()[0], 3000.0);
}

// On the ground the power levers in full reverse give full reverse only
// with the condition levers forward: with them at their middle (panel value
// 14000) the command is limited to -1000, and raising them (20999) frees it
// while the power levers stay where they are.
TEST_F(EnginePanelsFlight, GroundReverseFollowsTheConditionLeverWithThePowerLeverHeld) {
    sim_->model().SetThrottleLever(-1, -0.25);  // -4096: lever position 128
    sim_->model().SetCondition(-1, 0.0);
    Frames(20);
    ASSERT_EQ(PowerLeverPosition[0], 128);
    EXPECT_EQ(sim_->model().state().engines[0].throttle, -1000.0);
    EXPECT_EQ(sim_->model().state().engines[1].throttle, -1000.0);
    sim_->model().SetCondition(-1, 1.0);
    Frames(20);
    ASSERT_EQ(PowerLeverValue[0], 20999);
    EXPECT_EQ(sim_->model().state().engines[0].throttle, -16000.0);
    EXPECT_EQ(sim_->model().state().engines[1].throttle, -16000.0);
}

// Airborne, the power levers pulled back into beta (the quadrant's low
// position, 3000: lever position 4745) while the blades still stand at
// 34 degrees: the air table's -318 goes out once, and on the next pass the
// negative command with the coarse blade gives way to 128.
TEST_F(EnginePanelsFlight, AirborneBetaWithCoarseBladesGivesWayOnTheNextPass) {
    sim_->model().PlaceAirborne(5000.0, 200.0);
    Frames(90);  // the module takes the aircraft airborne after 32 passes
    const double blade = 34.0 * M_PI / 180.0;
    sim_->SetVariable(703, blade);  // the simulator's blade angles
    sim_->SetVariable(711, blade);
    Frames(4);
    ASSERT_GT(sim_->model().state().engines[0].throttle, 0.0);
    const uint64_t from = sim_->frame();
    Click("engine_panel", 5);  // power lever 1 low
    Click("engine_panel", 7);  // power lever 2 low
    Frames(12);
    ASSERT_EQ(PowerLeverPosition[0], 4745);
    ASSERT_EQ(PowerLeverPosition[1], 4745);
    for (int e = 0; e < 2; ++e) {
        const std::vector<int32_t> sent = PowerCommandsSince(from, e);
        size_t first = 0;
        while (first < sent.size() && sent[first] >= 0) ++first;
        ASSERT_LT(first + 1, sent.size()) << "engine " << e + 1;
        EXPECT_EQ(sent[first], -318) << "engine " << e + 1;
        EXPECT_EQ(sent[first + 1], 128) << "engine " << e + 1;
    }
}

TEST_F(EnginePanelsFlight, StartPanelPicturesFollowTheSwitches) {
    gauge::ElementHeader* first = FirstElement(sim_->FindGauge("EngineStartPanel")->header);
    ASSERT_NE(first, nullptr);
    Click("EngineStartPanel", 3);  // ignition 1 to 2
    Click("EngineStartPanel", 9);  // start selector to engine 2
    Frames(2);
    EXPECT_EQ(Powerplants_engine_ign1, 2);
    EXPECT_TRUE(ElementShown(first, 3));   // ignition 1 at 2, unlit
    EXPECT_FALSE(ElementShown(first, 2));  // not at 0
    EXPECT_TRUE(ElementShown(first, 15));  // the selector on engine 2
    EXPECT_FALSE(ElementShown(first, 16));
}

// The starter whine sounds for a start, not for the selector: on
// batteries with the bus tie closed, the start selector turned to engine 1
// alone sounds nothing for 5 s; START sounds it, repeated while the
// engine's NL is at most 35, and never once NL is above that.
TEST_F(EnginePanelsFlight, StarterWhinesForAStartNotForTheSelectorTurned) {
    for (int rect : {3, 2, 1, 6}) Click("battery_panel", rect);  // master, main, aux, tie
    Click("EngineStartPanel", 2);                                // ignition 1 on
    sim_->model().SetCondition(0, 0.0);                          // start/feather
    Frames(30);

    Click("EngineStartPanel", 7);  // the selector on engine 1
    const uint64_t turned = sim_->frame();
    Frames(5 * 30);
    EXPECT_EQ(WhinesAfter(turned), std::vector<uint64_t>{});

    Click("EngineStartPanel", 10);  // START
    const uint64_t started = sim_->frame();
    // The module's NL after each frame: what that frame's tick played on.
    std::vector<float> nl;
    for (int i = 0; i < 40 * 30; ++i) {
        sim_->RunFrame();
        nl.push_back(NLValue[0]);
    }
    const std::vector<uint64_t> whines = WhinesAfter(started);
    ASSERT_GE(whines.size(), 2u) << "NL after 5 s: " << nl[150];
    for (uint64_t f : whines) EXPECT_LE(nl[f - started - 1], 35.0f) << "frame " << f;
    // Repeated (the sound lasts 1.2 s) until NL nears 35, and the engine has
    // come up beyond it.
    EXPECT_GT(nl[whines.back() - started - 1], 30.0f);
    EXPECT_GT(nl.back(), 35.0f);
}

}  // namespace
}  // namespace zu::e2e
