/*
 * Runs three pedestal gauges, each a constinit chain of image and needle records whose callbacks
 * read state held here: the elevator trim panel, the flap dial and the compass. The trim panel's
 * mouse rectangles call TrimSwitch or nudge the indication setting. TrimSwitch moves ElevatorTrim,
 * sends a key event and sets TrimSwitchDirection; the refresh passes turn that direction into a
 * rocker image and later spring it back. The flap needle eases toward the detent's angle at a rate
 * set by hydraulic pressure. Each gauge's callback stores its header and, on update, reapplies
 * lighting and power visibility only on refresh passes.
 */
#include "instruments/pedestal_indicators.h"

#include <cmath>

#include "core/electrical_system.h"
#include "core/flight_controls.h"
#include "core/host_panel_services.h"
#include "core/hydraulics.h"
#include "core/module_frame.h"
#include "core/sound_objects.h"
#include "instruments/dial_records.h"
#include "instruments/gauge_framework.h"
#include "panels/panel_elements.h"
#include "panels/pedestal_art.h"

namespace zu {

// Its indication is changed only by the knob handlers, in steps of kTrimClickStep with no bound,
// and drives both the indication needle and the knob.
TrimsPanelStateRecord TrimsPanelState{};
// Holds -1, 0 or 1 from the latest press; the hold step resets it to 0.
int32_t TrimSwitchDirection = 0;
// Counts the passes left before the rocker springs back; 0 when idle.
int32_t TrimSwitchHold = 0;
// Needle angle in degrees; it starts at -90, the same angle FlapTarget gives for detents outside
// 2..6.
float FlapNeedlePosition = -90.0f;

namespace {

using gauge::ElementHeader;
using gauge::NeedleElement;
namespace pa = pedestal_art;

// Pan argument for every trim click sound.
constexpr int32_t kTrimClickPan = -1365;
constexpr uint32_t kEvtTrimStepDown = 0x102E4;
constexpr uint32_t kEvtTrimStepUp = 0x102E5;
constexpr int32_t kTrimHoldPasses = 4;

// Gates the trim and flap needles and the compass lighting; the knob pointer ignores it.
bool LeftMainPowered() {
    return BusPowered.get(kPoweredLeftMainDc) != 0;
}

// ===========================================================================
// TRIMS

double ElevatorNeedle(ElementHeader*) {
    return TrimsElevatorNeedle();
}
double IndicationNeedle(ElementHeader*) {
    return TrimsIndicationNeedle();
}
double KnobPointer(ElementHeader*) {
    return TrimsKnobPointer();
}

// The pivot is the centre of the needle art; the lit variant carries kLitCopy.
constexpr NeedleElement TrimsNeedle(int32_t x, int32_t y, bool lit, ElementHeader** next,
                                    gauge::ElementCallback callback) {
    return NeedleRecord(pa::kTrimsNeedle, x, y,
                        {pa::kTrimsNeedleWidth / 2, pa::kTrimsNeedleHeight / 2},
                        lit ? kLitCopy : 0u, next, 0, callback);
}

constexpr NeedleElement TrimsKnob(bool lit, ElementHeader** next) {
    constexpr int32_t half = pa::kTrimsKnobSize / 2;
    return NeedleRecord(pa::kTrimsKnob, pa::kTrimsKnobX, pa::kTrimsKnobY, {half, half},
                        lit ? kLitCopy : 0u, next, 0, KnobPointer);
}

struct TrimsElements {
    ElementHeader plate;
    ElementHeader lit;
    NeedleElement elevator[2];
    NeedleElement indication[2];
    ElementHeader rocker[3];
    NeedleElement knob[2];
    ElementHeader* next[11][2];
};

// Gives the chain plate, lit, elevator unlit/lit, indication unlit/lit, rocker centre/down/up,
// knob unlit/lit, end. Counting from lit, these are the indices 0 to 9 used by the lighting and
// rocker code, so reordering the array shifts them all.
constexpr TrimsElements MakeTrims(TrimsElements* self) {
    TrimsElements p{};
    p.plate = StaticImageRecord(pa::kTrimsPlate, 0, 0, 0, self->next[0]);
    p.lit = StaticImageRecord(pa::kTrimsLit, 0, 0, kLitCopy, self->next[1]);
    p.elevator[0] =
        TrimsNeedle(pa::kTrimsDialX, pa::kTrimsDialY, false, self->next[2], ElevatorNeedle);
    p.elevator[1] =
        TrimsNeedle(pa::kTrimsDialX, pa::kTrimsDialY, true, self->next[3], ElevatorNeedle);
    p.indication[0] = TrimsNeedle(pa::kTrimsIndicationX, pa::kTrimsIndicationY, false,
                                  self->next[4], IndicationNeedle);
    p.indication[1] = TrimsNeedle(pa::kTrimsIndicationX, pa::kTrimsIndicationY, true, self->next[5],
                                  IndicationNeedle);
    const pa::Box r = pa::kTrimsRocker;
    p.rocker[0] = StaticImageRecord(pa::kTrimsRockerCentre, r.x, r.y, 0, self->next[6]);
    p.rocker[1] = StaticImageRecord(pa::kTrimsRockerDown, r.x, r.y, kStartHidden, self->next[7]);
    p.rocker[2] = StaticImageRecord(pa::kTrimsRockerUp, r.x, r.y, kStartHidden, self->next[8]);
    p.knob[0] = TrimsKnob(false, self->next[9]);
    p.knob[1] = TrimsKnob(true, self->next[10]);
    ElementHeader* order[11] = {&self->lit,
                                &self->elevator[0].header,
                                &self->elevator[1].header,
                                &self->indication[0].header,
                                &self->indication[1].header,
                                &self->rocker[0],
                                &self->rocker[1],
                                &self->rocker[2],
                                &self->knob[0].header,
                                &self->knob[1].header,
                                nullptr};
    for (int i = 0; i < 11; ++i) p.next[i][0] = order[i];
    return p;
}

constinit TrimsElements gTrims = MakeTrims(&gTrims);
gauge::GaugeHeader* gTrimsHeader = nullptr;
uint8_t gTrimsIsVc = 0;

// When lit, the panel shows lit, the lit elevator and indication needles and the lit knob (0, 2,
// 4, 9), and hides their unlit copies (1, 3, 8). The three rocker images only change lighting;
// which one shows is left to TrimsSwitchImage.
void TrimsLighting() {
    ElementHeader* first = &gTrims.lit;
    const ElementList list(first);
    const bool lit = PanelLit(PanelLightingCircuit2.get(), gTrimsIsVc);
    for (int k : {0, 2, 4, 9}) ShowElement(list, k, lit);
    for (int k : {1, 3, 8}) ShowElement(list, k, !lit);
    for (int k = 5; k <= 7; ++k) SetElementLit(list, k, lit);
}

void TrimsSwitchImage() {
    static constexpr int8_t kImages[3] = {5, 6, 7};
    const int32_t d = TrimSwitchDirection;
    // Direction 0 picks the centre rocker (5), a negative direction the down one (6), and a
    // positive direction the up one (7).
    ShowOneOf(&gTrims.lit, kImages, 3, d == 0 ? 5 : d < 0 ? 6 : 7);
}

// The switch springs back, with a click, on the third pass after a click.
void TrimsSwitchHoldStep() {
    // Arms only from idle, so a press while the count runs does not restart it. Trace: the arming
    // pass leaves 3, then 2, then 1 with the click and the reset, then one more pass reaches 0.
    // Each of these passes requests a redraw.
    if (TrimSwitchHold == 0 && TrimSwitchDirection != 0) TrimSwitchHold = kTrimHoldPasses;
    if (TrimSwitchHold > 0) {
        --TrimSwitchHold;
        RedrawRequest.store(255, std::memory_order_release);
        if (TrimSwitchHold == 1) {
            PlayClick(&SoundSet[kSoundClickTiny], kTrimClickPan);
            TrimSwitchDirection = 0;
        }
    }
}

void TrimsVisibility() {
    static VisibilityMemo memo;
    RepaintKeyBuilder key;
    // The key covers lighting and direction, so the images are reapplied only when either changes.
    // The hold step's reset to 0 changes the key, which brings the centre rocker back on a later
    // pass.
    key.Add(PanelLit(PanelLightingCircuit2.get(), gTrimsIsVc)).Add(TrimSwitchDirection);
    if (VisibilityStale(memo, &gTrims.lit, key.Key())) {
        TrimsLighting();
        TrimsSwitchImage();
        VisibilityKept(memo, &gTrims.lit, key.Key());
    }
    // Runs on every visibility pass, whether or not the images were reapplied.
    TrimsSwitchHoldStep();
}

void TrimsUpdate(gauge::GaugeHeader* gauge) {
    // Taken before the refresh check, so the lighting test uses the current view.
    gTrimsIsVc = GaugeIsVcFrom(gauge);
    // An electrical change re-arms the radios group with RefreshHoldCount.
    if (ConsumeElectricalChange()) ArmRefresh(kRefreshRadios, RefreshHoldCount);
    if (RefreshGroupStep(kRefreshRadios)) TrimsVisibility();
}

template <int Direction>
int32_t TrimSwitchHandler(gauge::Point*, uint32_t) {
    TrimSwitch(Direction);
    return 0;
}

template <int Direction>
int32_t TrimKnobHandler(gauge::Point*, uint32_t) {
    // No bound is applied; the needle and the knob follow this value linearly.
    TrimsPanelState.indication += Direction * kTrimClickStep;
    ArmRefresh(kRefreshRadios, RefreshHoldCount);
    return 0;
}

// ===========================================================================
// FLAPS indicator

double FlapNeedle(ElementHeader*) {
    return FlapNeedleStep();
}

double FlapTarget(int32_t detent) {
    // Detents 2 to 6 index the angle table from 0; any other detent parks the needle at -90.
    if (detent < 2 || detent > 6) return -90.0;
    return pa::kFlapDetentAngle[detent - 2];
}

constexpr NeedleElement FlapsNeedle(bool lit, ElementHeader** next) {
    constexpr int32_t c = pa::kFlapsSize / 2;
    // The needle's position and pivot both sit at the dial's centre.
    return NeedleRecord(pa::kFlapsNeedle, c, c,
                        {pa::kFlapsNeedleWidth / 2, pa::kFlapsNeedleHeight / 2},
                        lit ? kLitCopy : 0u, next, 0, FlapNeedle);
}

struct FlapsElements {
    ElementHeader lit_face;
    gauge::IconElement face;
    NeedleElement needle[2];
    ElementHeader* next[4][2];
};

// Gives the chain lit face, face, unlit needle, lit needle, end; FlapsVisibility's indices 0 to 3
// follow this order.
constexpr FlapsElements MakeFlaps(FlapsElements* self) {
    FlapsElements p{};
    p.lit_face = StaticImageRecord(pa::kFlapsFaceLit, 0, 0, kLitCopy, self->next[0]);
    p.face = IconRecord(pa::kFlapsFace, 0, 0, 0, self->next[1]);
    p.needle[0] = FlapsNeedle(false, self->next[2]);
    p.needle[1] = FlapsNeedle(true, self->next[3]);
    p.next[0][0] = &self->face.header;
    p.next[1][0] = &self->needle[0].header;
    p.next[2][0] = &self->needle[1].header;
    p.next[3][0] = nullptr;
    return p;
}

constinit FlapsElements gFlaps = MakeFlaps(&gFlaps);
gauge::GaugeHeader* gFlapsHeader = nullptr;

void FlapsVisibility() {
    ElementHeader* first = &gFlaps.lit_face;
    const ElementList list(first);
    // When lit, the dial shows the lit face (0) and lit needle (3); when unlit, the plain face (1)
    // and unlit needle (2).
    const bool lit = PanelLightingCircuit2.get() != 0;
    ShowElement(list, 0, lit);
    ShowElement(list, 3, lit);
    ShowElement(list, 1, !lit);
    ShowElement(list, 2, !lit);
}

void FlapsUpdate() {
    // Only the global refresh re-arms the hydraulics group, with RefreshHoldCount2; the group step
    // then relights the dial on its passes.
    if (ConsumeTrigger(&RefreshCountdown[kRefreshAll])) {
        ArmRefresh(kRefreshHydraulics, RefreshHoldCount2);
    }
    if (RefreshGroupStep(kRefreshHydraulics)) FlapsVisibility();
}

// ===========================================================================
// Whiskey compass

double CardAcross(ElementHeader*) {
    return CompassCardValue();
}
// The vertical scale is 0.0, so this value does not move the card.
double CardDown(ElementHeader*) {
    return 1.0;
}

struct CompassElements {
    ElementHeader face;
    gauge::MovingImageElement card[2];
    ElementHeader* next[3][2];
};

// The unlit and lit cards share window, mask and callbacks; only the art and kLitCopy differ.
constexpr gauge::MovingImageElement Card(bool lit, ElementHeader** next) {
    const pa::Box w = pa::kCompassWindow;
    return MovingImageRecord(lit ? pa::kCompassCardLit : pa::kCompassCard, pa::kCompassMask, w.x,
                             w.y, lit ? kLitCopy : 0u, next, CardAcross, -pa::kCardPixelsPerDegree,
                             CardDown, 0.0);
}

// Gives the chain face, unlit card, lit card, end.
constexpr CompassElements MakeCompass(CompassElements* self) {
    CompassElements p{};
    p.face = StaticImageRecord(pa::kCompassFace, 0, 0, 0, self->next[0]);
    p.card[0] = Card(false, self->next[1]);
    p.card[1] = Card(true, self->next[2]);
    p.next[0][0] = &self->card[0].header;
    p.next[1][0] = &self->card[1].header;
    p.next[2][0] = nullptr;
    return p;
}

constinit CompassElements gCompass = MakeCompass(&gCompass);
gauge::GaugeHeader* gCompassHeader = nullptr;

void CompassUpdate() {
    // Both triggers are consumed each pass; the rest runs only if one fired.
    const bool group = ConsumeTrigger(&RefreshCountdown[kRefreshRadios]);
    const bool all = ConsumeTrigger(&RefreshCountdown[kRefreshAll]);
    if (!group && !all) return;
    ElementHeader* first = &gCompass.face;
    const ElementList list(first);
    // When powered, the face is lit, the lit card (2) shows and the unlit card (1) hides; without
    // power the cards swap.
    const bool powered = LeftMainPowered();
    SetElementLit(list, 0, powered);
    ShowElement(list, 2, powered);
    ShowElement(list, 1, !powered);
}

// Install and initialise keep the header; update runs the gauge's step.
// The indicators have no kill service.
template <typename Update>
void IndicatorCallback(gauge::GaugeHeader** keep, gauge::GaugeHeader* gauge, int32_t service,
                       Update update) {
    switch (service) {
        case gauge::kServiceInstall:
        case kServiceInitialise:
            *keep = gauge;
            return;
        case gauge::kServiceUpdate:
            *keep = gauge;
            update();
            return;
        default:
            return;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// TRIMS

double TrimsElevatorNeedle() {
    // Without power, the needle parks at -233; with trim inhibited it reads 0; otherwise it turns
    // 228 per unit of ElevatorTrim, so 0.5 gives 114.
    if (!LeftMainPowered()) return -233.0;
    if (TrimInhibit != 0) return 0.0;
    return ElevatorTrim * 228.0;
}

double TrimsIndicationNeedle() {
    // Example: an indication of 0.5 gives 204 when powered; without power the needle parks at
    // -173.
    return LeftMainPowered() ? TrimsPanelState.indication * 228.0 + 90.0 : -173.0;
}

double TrimsKnobPointer() {
    // Not gated by power, so the knob keeps its angle on a dead bus; an indication of 0.5 gives
    // 272.
    return TrimsPanelState.indication * 364.0 + 90.0;
}

void TrimSwitch(int32_t direction) {
    // The click and the rocker image still happen while TrimInhibit is set; only the trim change
    // and the key event are withheld.
    PlayClick(&SoundSet[kSoundClickTiny], kTrimClickPan);
    if (TrimInhibit == 0) ElevatorTrim += static_cast<float>(direction) * kTrimClickStep;
    TrimSwitchDirection = direction;
    // Arming the radios group lets the visibility passes show the rocker and run the hold step.
    ArmRefresh(kRefreshRadios, RefreshHoldCount);
    if (TrimInhibit == 0) SendKeyEvent(direction < 0 ? kEvtTrimStepDown : kEvtTrimStepUp, 1);
}

gauge::ElementHeader* TrimsFirst() {
    return &gTrims.lit;
}

// The list starts at the plate, which links to lit, the head that TrimsFirst returns.
gauge::ElementHeader* TRIMSElementList[2] = {&gTrims.plate, nullptr};

// The parent covers the whole panel. The switch splits into decrease at x 21 and increase at x 59,
// 38 wide each, and the knob into halves at x 133 and 173, 41 wide each.
gauge::MouseRect TRIMSMouseRect[6] = {
    MouseParent(pa::kTrimsWidth, pa::kTrimsHeight),
    MouseChild(21, 93, 38, 33, kCursorDecrease, kHeldClick, TrimSwitchHandler<-1>),
    MouseChild(59, 93, 38, 33, kCursorIncrease, kHeldClick, TrimSwitchHandler<1>),
    MouseChild(133, 77, 41, 57, kCursorDecrease, kHeldClick, TrimKnobHandler<-1>),
    MouseChild(173, 77, 41, 57, kCursorIncrease, kHeldClick, TrimKnobHandler<1>),
    MouseEnd(),
};

void TrimsCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    // The lambda captures the gauge because TrimsUpdate needs it for the VC test.
    IndicatorCallback(&gTrimsHeader, gauge, service, [gauge] { TrimsUpdate(gauge); });
}

// ---------------------------------------------------------------------------
// FLAPS indicator

// The needle runs toward the detent's angle at 0.18 degrees a frame with
// full pressure on the flap drive, 0.05 with low pressure, not at all
// below 111 psi. Its arrival ends the flap motion.
double FlapNeedleStep() {
    const double target = FlapTarget(FlapDetent);
    const int32_t p = FlapsHydraulicPressure;
    // Example: 500 psi falls in the middle band and gives 0.05.
    const float step = p >= 1001 ? 0.18f : p >= 111 ? 0.05f : 0.0f;
    if (FlapNeedlePosition < target) {
        FlapNeedlePosition += step;
    } else if (FlapNeedlePosition > target) {
        FlapNeedlePosition -= step;
    }
    // Truncation toward zero counts any gap under one degree as arrival: 19.4 against 20 gives 0.
    // Below 111 psi, the flag is left set.
    if (static_cast<int32_t>(FlapNeedlePosition - target) == 0 && p >= 111) FlapMotionFlag = 0;
    // Without power, the dial reads 0 while the stored position keeps moving.
    return LeftMainPowered() ? FlapNeedlePosition : 0.0;
}

// The list starts at the lit face, the head of the chain.
gauge::ElementHeader* FLAPSIndicatorElementList[2] = {&gFlaps.lit_face, nullptr};

void FlapsIndicatorCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    IndicatorCallback(&gFlapsHeader, gauge, service, FlapsUpdate);
}

// ---------------------------------------------------------------------------
// Whiskey compass

double CompassCardValue() {
    const double v = 360.0 - Heading;
    // The negated test also catches NaN, and a Heading outside 0..360 reads 0. Example: Heading 90
    // gives 270.
    if (!(v >= 0.0 && v <= 360.0)) return 0.0;
    return v;
}

gauge::ElementHeader* WhiskeyCompassElementList[2] = {&gCompass.face, nullptr};

void WhiskeyCompassCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    IndicatorCallback(&gCompassHeader, gauge, service, CompassUpdate);
}

}  // namespace zu
