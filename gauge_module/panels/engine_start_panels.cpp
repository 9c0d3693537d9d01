/*
 * Drives the engine start panel: two three-position ignition toggles, a three-position start
 * selector and a start button, drawn as a chain of 20 images followed by a SELECT and a START text
 * element. Mouse handlers write shared switch globals. Ignition clicks repaint at once. Selector
 * clicks and start presses instead arm RefreshCountdown[0] or the spring-return count, so the
 * update service repaints through Update and Refresh, springs the selector back and sets the
 * legends. EngineStartButton turns the selector position into a start request for one engine.
 */
#include "panels/engine_start_panels.h"

#include "core/electrical_system.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/sound_objects.h"
#include "instruments/gauge_framework.h"
#include "panels/engine_panels_art.h"
#include "panels/panel_elements.h"

namespace zu {

// Start selector position: 0 and 2 pick the engine EngineStartButton starts, and 1 is the middle
// position the selector springs back to.
int32_t EngineStartSelector = 1;
// Nonzero while either engine has a start request set; Refresh sets it and it decides whether
// element 21, the START legend, shows.
uint8_t EngineStartLegendShown = 0;
// Result of the last SelectLegend pass that got past its countdown check; nonzero when SELECT was
// written.
uint8_t EngineStartSelectShown = 0;

namespace {

// Loaded into SystemTimers.EngineStartReturn by a start press; each step that finds it positive
// lowers it by one.
constexpr int32_t kSpringReturnCount = 8;
// Value RefreshCountdown[0] is armed with; update passes and SelectLegend passes each lower it by
// one.
constexpr int32_t kPanelRefresh = 300;
// Sound positions passed to PlayClick for the ignition toggles, the selector and the spring-back
// click.
constexpr int32_t kIgnitionPan = 233;
constexpr int32_t kSelectorPan = 566;
constexpr int32_t kSpringBackPan = 3000;

namespace ep = engine_panels_art;

// Layout in design pixels.
constexpr int32_t kWidth = ep::kStartPanelSize.width;
constexpr int32_t kHeight = ep::kStartPanelSize.height;
// Left edges of the two ignition toggles, engine 0 then engine 1; both the images and the mouse
// thirds take their x from here.
constexpr int16_t kIgnitionX[2] = {16, 157};
constexpr int16_t kToggleY = 44;
constexpr int16_t kSelectorX = 62;
constexpr int16_t kSelectorY = 42;
constexpr int16_t kButtonX = 116;
constexpr int16_t kButtonY = 42;

// Elements: 0 the plate, 1 its lit copy, 2-19 the switch images (each
// switch: unlit images of positions 0, 2, 1, then their lit copies), 20 the
// SELECT legend, 21 the START legend.
constexpr ImageSpec Image(uint32_t id, int16_t x, int16_t y, bool lit) {
    // Lit copies carry kLitCopy and unlit ones kStartHidden; ShowSwitch later decides which single
    // image of a switch is visible.
    return {id, x, y, lit ? kLitCopy : kStartHidden};
}
// Entry order fixes the element numbers used by kPositionElement and ShowElement, so inserting an
// entry shifts every later index, including the legends at 20 and 21.
constexpr ImageSpec kStartSpec[20] = {
    {ep::kStartPlate, 0, 0, 0},
    {ep::kStartPlate, 0, 0, kLitCopy},
    Image(ep::kIgnitionDown, kIgnitionX[0], kToggleY, false),
    Image(ep::kIgnitionUp, kIgnitionX[0], kToggleY, false),
    Image(ep::kIgnitionCentre, kIgnitionX[0], kToggleY, false),
    Image(ep::kIgnitionDown, kIgnitionX[0], kToggleY, true),
    Image(ep::kIgnitionUp, kIgnitionX[0], kToggleY, true),
    Image(ep::kIgnitionCentre, kIgnitionX[0], kToggleY, true),
    Image(ep::kIgnitionDown, kIgnitionX[1], kToggleY, false),
    Image(ep::kIgnitionUp, kIgnitionX[1], kToggleY, false),
    Image(ep::kIgnitionCentre, kIgnitionX[1], kToggleY, false),
    Image(ep::kIgnitionDown, kIgnitionX[1], kToggleY, true),
    Image(ep::kIgnitionUp, kIgnitionX[1], kToggleY, true),
    Image(ep::kIgnitionCentre, kIgnitionX[1], kToggleY, true),
    Image(ep::kSelectorLeft, kSelectorX, kSelectorY, false),
    Image(ep::kSelectorRight, kSelectorX, kSelectorY, false),
    Image(ep::kSelectorUp, kSelectorX, kSelectorY, false),
    Image(ep::kSelectorLeft, kSelectorX, kSelectorY, true),
    Image(ep::kSelectorRight, kSelectorX, kSelectorY, true),
    Image(ep::kSelectorUp, kSelectorX, kSelectorY, true),
};
// Element of each switch's position (unlit; the lit copy is 3 further on).
constexpr int8_t kPositionElement[3][3] = {{2, 4, 3}, {8, 10, 9}, {14, 16, 15}};

// Declared ahead because MakeStartPanel wires it into the SELECT record before its body appears.
double SelectLegend(gauge::ElementHeader* element);
// Draw callback of the START legend: the text is constant, and Refresh decides through element 21
// whether it shows.
double StartLegend(gauge::ElementHeader* element) {
    CopyText(StringBuffer(element), kStringBufferSize, "START");
    return 0.0;
}

// Holds every element in one object so the links can point into it: images first, then SELECT,
// then START.
struct StartPanelElements {
    ImageChain<20> images;
    gauge::StringElement select;
    gauge::StringElement start;
    // Link rows for the two text records: next[0][0] leads from SELECT to START, and next[1][0]
    // ends the chain.
    gauge::ElementHeader* next[2][2];
};
constexpr TextStyle kSelectStyle{"Arial", 9, 0x0040D0FFu, 0x00000000u, 1};
constexpr TextStyle kStartStyle{"Arial", 9, 0x0040D040u, 0x00000000u, 1};
// Builds the panel from the address it will occupy, so the chain runs from image 0 through 19,
// then SELECT (element 20), then START (element 21), then null. SELECT starts visible with no text
// until SelectLegend writes one, and START starts hidden.
constexpr StartPanelElements MakeStartPanel(StartPanelElements* self) {
    StartPanelElements p{};
    p.images = MakeImageChain(&self->images, kStartSpec, &self->select.header);
    p.select =
        TextRecord(kSelectorX - 6, 84, 46, 12, kSelectStyle,
                   gauge::kImageTransparent | gauge::kImageLuminous, self->next[0], SelectLegend);
    p.start = TextRecord(kButtonX + 3, kButtonY + 9, 28, 12, kStartStyle,
                         gauge::kImageHidden | gauge::kImageTransparent | gauge::kImageLuminous,
                         self->next[1], StartLegend);
    p.next[0][0] = &self->start.header;
    p.next[1][0] = nullptr;
    return p;
}
// constinit makes the self-referential build happen at compile time, so every link is in place
// before any code runs.
constinit StartPanelElements gStart = MakeStartPanel(&gStart);
// Header from the last install, initialise or update service.
gauge::GaugeHeader* gStartHeader = nullptr;
// Nonzero when the last update came from the virtual-cockpit instance. It is part of the repaint
// key, so a change of instance forces a repaint.
uint8_t gStartIsVc = 0;

gauge::ElementHeader* First() {
    return &gStart.images.e[0];
}

// Shows at most one of the switch's six images: the unlit or lit copy of its current position. A
// position outside 0..2 matches no p, so all six are hidden. Example: for sw 2 at position 2, p 2
// gives element 15, shown unlit, or its lit copy 18.
void ShowSwitch(int sw, int32_t position, bool lit) {
    gauge::ElementHeader* first = First();
    for (int p = 0; p < 3; ++p) {
        const int8_t unlit = kPositionElement[sw][p];
        ShowElement(first, unlit, !lit && p == position);
        ShowElement(first, unlit + 3, lit && p == position);
    }
}

// The lit plate is never shown in the virtual cockpit; the switches show
// their lit images there too.
VisibilityMemo gStartMemo;

void ShowImages() {
    const bool lit = PanelLightingCircuit1.get() != 0;
    RepaintKeyBuilder key;
    key.Add(lit).Add(gStartIsVc).Add(Powerplants_engine_ign1).Add(Powerplants_engine_ign2);
    key.Add(EngineStartSelector);
    // Returns without drawing when the key matches the one kept last time; a change in lighting,
    // instance, either ignition or the selector makes it stale.
    if (!VisibilityStale(gStartMemo, First(), key.Key())) return;
    ShowElement(First(), 1, PanelLit(PanelLightingCircuit1.get(), gStartIsVc));
    ShowSwitch(0, Powerplants_engine_ign1, lit);
    ShowSwitch(1, Powerplants_engine_ign2, lit);
    ShowSwitch(2, EngineStartSelector, lit);
    // Recorded after all images are set, so the next call with the same inputs returns early.
    VisibilityKept(gStartMemo, First(), key.Key());
}

void Ignition(int engine, int32_t position) {
    (engine == 0 ? Powerplants_engine_ign1 : Powerplants_engine_ign2) = position;
    PlayClick(&SoundSet[kSoundClickSwitchSmall], kIgnitionPan);
    // Repaints at once rather than arming a refresh, so an ignition click does not run the
    // selector step or touch the legends.
    ShowImages();
}

// One instantiation per toggle third; Position is written as it stands, so the mouse table must
// pair each third with its position.
template <int Engine, int Position>
int32_t IgnitionHandler(gauge::Point*, uint32_t) {
    Ignition(Engine, Position);
    return 0;
}

// Sets the selector directly and arms the panel refresh; the images follow on the next update
// pass, not here.
template <int Position>
int32_t SelectorHandler(gauge::Point*, uint32_t) {
    EngineStartSelector = Position;
    PlayClick(&SoundSet[kSoundClickSwitchLarge], kSelectorPan);
    RefreshCountdown[0] = kPanelRefresh;
    return 0;
}

int32_t StartHandler(gauge::Point*, uint32_t) {
    EngineStartButton();
    return 0;
}

// The start selector springs back to off once the spring-return count has
// run while no start is in progress.
void StartSelectorStep() {
    // Counts down only while positive, so a count of zero or below does nothing.
    if (SystemTimers.EngineStartReturn > 0) {
        --SystemTimers.EngineStartReturn;
        RedrawRequest.store(255, std::memory_order_release);
        // While either engine still has its start request set, only the count runs down; the
        // spring-back to 1 waits until both requests are clear.
        if (EngineStartRequest[0] == 0 && EngineStartRequest[1] == 0) {
            PlayClick(&SoundSet[kSoundClickSwitchLarge], kSpringBackPan);
            EngineStartSelector = 1;
            RefreshCountdown[0] = kPanelRefresh;
        }
    }
}

bool StartTimerSelecting(int e) {
    const int32_t t = SystemTimers.EngineStartTimer[e];
    // Only timer values 329 through 399 inclusive count, so 328 and 400 give false.
    return t >= 329 && t <= 399;
}

void Refresh() {
    // The spring-return step runs before the images, so a spring-back is drawn in the same pass.
    StartSelectorStep();
    ShowImages();
    // Stored as 0 or 1 from the two start requests.
    EngineStartLegendShown = EngineStartRequest[0] != 0 || EngineStartRequest[1] != 0;
    ShowElement(First(), 21, EngineStartLegendShown != 0);
}

// The SELECT legend runs while the panel refreshes (and keeps it refreshing
// while it shows).
double SelectLegend(gauge::ElementHeader* element) {
    // Once the refresh has run out, the text is left as it was, so the last legend stays until the
    // panel is armed again.
    if (RefreshCountdown[0] <= 0) return 0.0;
    --RefreshCountdown[0];
    RedrawRequest.store(255, std::memory_order_release);
    // SELECT needs more than 20 V on the right main bus and at least one of these: either start
    // timer in its window, the annunciator test switch at 2, or the selector off its middle
    // position. With 28 V and the selector at 0 it shows; at exactly 20 V it does not.
    EngineStartSelectShown = BusVolts.get(kRightMainBus) > 20 &&
                             (StartTimerSelecting(0) || StartTimerSelecting(1) ||
                              AnnunciatorTestSwitch.get() == 2 || EngineStartSelector != 1);
    // Re-arming keeps the panel refreshing for as long as the legend shows.
    if (EngineStartSelectShown) RefreshCountdown[0] = kPanelRefresh;
    CopyText(StringBuffer(element), kStringBufferSize, EngineStartSelectShown ? "SELECT" : "");
    return 0.0;
}

void Update() {
    // The same count is lowered again by StartSelectorStep when Refresh runs, so one pass can
    // lower it by two; each positive count re-arms the panel.
    if (SystemTimers.EngineStartReturn > 0) {
        --SystemTimers.EngineStartReturn;
        RedrawRequest.store(255, std::memory_order_release);
        RefreshCountdown[0] = kPanelRefresh;
    }
    // While the last refresh group runs down, it keeps re-arming this panel's group as well.
    if (RefreshCountdown[kRefreshGroups - 1] > 0) {
        --RefreshCountdown[kRefreshGroups - 1];
        RedrawRequest.store(255, std::memory_order_release);
        RefreshCountdown[0] = kPanelRefresh;
    }
    // Refresh runs only while group 0 is positive; the arming above lets it run in the same pass.
    if (RefreshCountdown[0] > 0) {
        --RefreshCountdown[0];
        RedrawRequest.store(255, std::memory_order_release);
        Refresh();
    }
}

// A third of a toggle (row 0 top) or of the selector knob (column 0 left).
constexpr uint32_t kRowCursor[3] = {kCursorIncrease, kCursorHand, kCursorDecrease};
// Row 0 is the top third. Rows are 12 pixels tall and reach 4 pixels past each side of the toggle,
// so engine 1, row 2 starts at x 153, y 68.
constexpr gauge::MouseRect ToggleThird(int engine, int row, gauge::MouseHandler handler) {
    return MouseChild(kIgnitionX[engine] - 4, kToggleY + row * 12, ep::kToggleSize.width + 8, 12,
                      kRowCursor[row], kClick, handler);
}
// Columns are 14 pixels wide, starting 4 pixels left of the knob, so columns 0, 1 and 2 start at x
// 58, 72 and 86.
constexpr gauge::MouseRect SelectorThird(int column, gauge::MouseHandler handler) {
    return MouseChild(kSelectorX - 4 + column * 14, kSelectorY, 14, ep::kSelectorSize.height,
                      kCursorIncrease, kClick, handler);
}

}  // namespace

// A press does nothing without power on the right main DC bus or with the selector in its middle
// position.
void EngineStartButton() {
    if (BusPowered.get(kPoweredRightMainDc) == 0) return;
    if (EngineStartSelector == 0) {
        // Selector 0 requests a start of engine index 0 and selector 2 of engine index 1; this
        // function only ever sets requests.
        EngineStartRequest[0] = 1;
    } else if (EngineStartSelector == 2) {
        EngineStartRequest[1] = 1;
    } else {
        return;
    }
    // No refresh is armed here: the spring-return count re-arms the panel
    // on its next update.
    SystemTimers.EngineStartReturn = kSpringReturnCount;
}

// Null-terminated list of one head; the chain from element 0 leads on to both legends.
gauge::ElementHeader* EngineStartPanelElementList[2] = {&gStart.images.e[0], nullptr};

// Entry 0 is the panel parent, entries 1-6 the toggle thirds, 7-9 the selector columns, 10 the
// start button and 11 the end marker. On each toggle, the bottom third (row 2) writes position 0
// and the top third writes position 2.
gauge::MouseRect EngineStartPanelMouseRect[12] = {
    MouseParent(kWidth, kHeight),
    ToggleThird(0, 2, IgnitionHandler<0, 0>),
    ToggleThird(0, 1, IgnitionHandler<0, 1>),
    ToggleThird(0, 0, IgnitionHandler<0, 2>),
    ToggleThird(1, 2, IgnitionHandler<1, 0>),
    ToggleThird(1, 1, IgnitionHandler<1, 1>),
    ToggleThird(1, 0, IgnitionHandler<1, 2>),
    SelectorThird(0, SelectorHandler<0>),
    SelectorThird(1, SelectorHandler<1>),
    SelectorThird(2, SelectorHandler<2>),
    MouseChild(kButtonX, kButtonY, 34, 30, kCursorIncrease, kClick, StartHandler),
    MouseEnd(),
};

void EngineStartPanelCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (service == gauge::kServiceInstall) {
        gStartHeader = gauge;
        // Arming on install makes the first update draw the whole panel.
        RefreshCountdown[0] = kPanelRefresh;
    } else if (service == kServiceInitialise) {
        gStartHeader = gauge;
    } else if (service == gauge::kServiceKill) {
        // Kill clears ModuleActive and leaves the panel state as it is.
        ModuleActive.store(0, std::memory_order_release);
    } else if (service == gauge::kServiceUpdate) {
        gStartHeader = gauge;
        // Taken on every update, so the key in ShowImages follows whichever instance is being
        // drawn.
        gStartIsVc = GaugeIsVcFrom(gauge);
        Update();
    }
}

}  // namespace zu
