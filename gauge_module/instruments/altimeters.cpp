/*
 * Drives the two pilots' altimeters and the standby altimeter as host gauges. On each update the
 * shown altitude is brought toward the barometric altitude, then turned, with the pressure
 * settings, into drum values and a pointer angle in AltimeterDrums, which the element callbacks
 * hand to the host. Pilot sides rate-limit the shown altitude and move an OFF flag, while the
 * standby reads pressure altitude corrected by its own setting. Each altimeter has a plain and a
 * touch element list over the same state, and knob or touch-zone clicks step the hPa setting and
 * rederive inHg.
 */
#include "instruments/altimeters.h"

#include <cstdlib>

#include "core/air_data.h"
#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/flight_guidance_annunciation.h"
#include "core/host_panel_services.h"
#include "core/module_frame.h"
#include "core/shared_maths.h"
#include "instruments/dial_records.h"
#include "instruments/flight_dials.h"
#include "instruments/gauge_framework.h"

namespace zu {

// Setting of the standby altimeter in hPa and inHg, kept apart from the pilots' records;
// StepSetting rewrites the inHg from the hPa on every step.
StbyAltimeterBaroRecord StbyAltimeterBaro = {1013.25f, 29.92f};
// Drum, pointer and setting values per altimeter, indexed by kAltimeter1, kAltimeter2 or
// kStbyAltimeter; written by ComputeDrums on update and read by the element callbacks.
AltimeterDrumState AltimeterDrums[kAltimeterCount] = {};
// Per-altimeter state handed to TouchZoneDirection by the touch-zone handlers.
int32_t AltimeterTouchZone[kAltimeterCount] = {};

namespace {

using gauge::ElementHeader;
using gauge::IconElement;
using gauge::MovingImageElement;
using gauge::NeedleElement;
namespace fd = flight_dials;

// ---------------------------------------------------------------------------
// Drum and pointer rules

// Adds the roll of the drum below while its carry lies strictly between 10
// and 20; returns the drum's value, which is the carry for the next drum.
int32_t CarriedDrum(int32_t digit, int32_t carry_below) {
    int32_t value = fd::DigitDrumValue(digit);
    // A carry of 11 to 19 pulls this drum back by 9 to 1; at carry 15 the drum sits 5 below its
    // plain digit value.
    if (carry_below > 10 && carry_below < 20) value += carry_below - 20;
    return value;
}

// Returns the decimal digit of x worth 10^(k+1), so k = 1 gives hundreds: Digit(12345, 1) = 123 %
// 10 = 3. Tens and units are left to the lowest drum, which takes the last two digits whole.
int32_t Digit(int64_t x, int k) {
    int64_t p = 10;
    for (int i = 0; i < k; ++i) p *= 10;
    return static_cast<int32_t>((x / p) % 10);
}

}  // namespace

// Fills drum[0..3] and carry[0..3] from s->whole: the lowest drum takes the last two digits, each
// higher drum one digit, and each drum's value is the carry for the one above. The standby's carry
// starts at 60 - r/2 instead of 110 - r, so its hundreds drum begins to roll at r = 82 instead of
// 91.
void AltitudeDrums(AltimeterDrumState* s, bool standby) {
    const int32_t v = s->whole;
    const int32_t r = v % 100;
    // Worked case, whole = 1295: r = 95, drum[0] = 110 - 47 = 63; carry[0] is 15 for a pilot or 13
    // for the standby, both within 11 to 19, so the hundreds drum is pulled back 5 or 7 from digit
    // 2.
    s->drum[0] = 110 - r / 2;
    s->carry[0] = standby ? 60 - r / 2 : 110 - r;
    for (int k = 1; k <= 3; ++k) {
        s->drum[k] = CarriedDrum(Digit(v, k), s->carry[k - 1]);
        s->carry[k] = s->drum[k];
    }
    // With the negative flag set, the top drum's value is 0 whatever its digit.
    if (s->negative != 0) s->drum[3] = 0;
}

// Same carry rule as the altitude drums, with out[0] taken from the last two digits of x. For x =
// 10132, out[0] = 78, which is outside 11 to 19, so the next drums take digits 1, 0 and 1 with no
// roll.
void SettingDrums(int32_t x, int32_t out[4]) {
    out[0] = 110 - x % 100;
    int32_t carry = out[0];
    for (int k = 1; k <= 3; ++k) {
        out[k] = CarriedDrum(Digit(x, k), carry);
        carry = out[k];
    }
}

// One turn per 1000 ft, less 90 degrees: 250 ft gives 90 % 360 - 90 = 0, 1250 ft gives the same,
// and 0 ft gives -90. A negative altitude turns the other way; because % keeps the sign, 250 ft
// below zero gives -90 - 90 = -180.
int32_t AltimeterPointerAngle(int32_t feet, bool negative) {
    // The 64-bit product keeps feet x 360 from overflowing int32.
    const int64_t turn = (int64_t{feet} * (negative ? -360 : 360)) / 1000;
    return static_cast<int32_t>(turn % 360) - 90;
}

namespace {

// ---------------------------------------------------------------------------
// Per-frame steps

AltimeterBaroSettingRecord& SideBaro(int side) {
    // Any side other than kAltimeter1 selects the second pilot's record, and the three helpers
    // below follow the same rule.
    return side == kAltimeter1 ? Altimeter1Baro : Altimeter2Baro;
}
float SideBaroAltitude(int side) {
    return side == kAltimeter1 ? BaroAltitude1 : BaroAltitude2;
}
int32_t& SideShown(int side) {
    return side == kAltimeter1 ? AltimeterShownAltitude1 : AltimeterShownAltitude2;
}
bool SideAlert(int side) {
    return (side == kAltimeter1 ? PfdAdvisoryFlag : PfdAdvisoryFlag2) != 0;
}

// Either essential bus drives the pilots' altimeters; with both off their
// pointers and drums stand at the last shown altitude.
bool EssentialPowered() {
    return BusPowered.get(kPoweredRightEssential) != 0 ||
           BusPowered.get(kPoweredLeftEssential) != 0;
}

// Moves the shown altitude toward the side's barometric altitude by kShownAltitudeRate feet per
// update, and snaps to it once within that distance. With shown at 1000 and baro at 1500, d =
// -500, so shown gains kShownAltitudeRate unless that rate is 500 or more. Without essential power
// nothing moves.
void FollowBaroAltitude(int side) {
    if (!EssentialPowered()) return;
    int32_t& shown = SideShown(side);
    const double baro = SideBaroAltitude(side);
    const int32_t d = TruncToInt32(shown - baro);
    if (std::llabs(int64_t{d}) > kShownAltitudeRate) {
        shown = TruncToInt32(static_cast<double>(shown) +
                             (d > 0 ? -kShownAltitudeRate : kShownAltitudeRate));
    } else {
        shown = TruncToInt32(baro);
    }
}

// Drums and pointer work on the magnitude; the sign travels separately in negative, which zeroes
// the top drum and reverses the pointer.
void SetDrumSource(AltimeterDrumState& s, double altitude) {
    s.negative = altitude < 0 ? 1 : 0;
    s.source = static_cast<float>(altitude < 0 ? -altitude : altitude);
}

// Keeps the other side current while only one pilot's altimeter is open;
// powered as the own side's follow is, so neither moves under its OFF flag.
void MirrorOtherSide(int side) {
    if (!EssentialPowered()) return;
    const int other = side == kAltimeter1 ? kAltimeter2 : kAltimeter1;
    // Written directly, without the rate limit of FollowBaroAltitude.
    SideShown(other) = TruncToInt32(SideBaroAltitude(other));
    AltimeterDrums[other].source = SideBaroAltitude(other);
}

// Turns the drum source and both settings into the callback values. hPa is scaled by 10 and inHg
// by 1000, so the last two digits of each fall on the lowest setting drum: 29.92 inHg becomes
// 29920.
void ComputeDrums(int index, float hpa, float inhg) {
    AltimeterDrumState& s = AltimeterDrums[index];
    s.whole = TruncToInt32(s.source);
    AltitudeDrums(&s, index == kStbyAltimeter);
    s.pointer = AltimeterPointerAngle(s.whole, s.negative != 0);
    SettingDrums(TruncToInt32(double{hpa} * 10.0), s.hpa);
    SettingDrums(TruncToInt32(double{inhg} * 1000.0), s.inhg);
}

// Travel grows by 2 per update while the left essential bus is off or AirDataFlags[side] is set,
// and shrinks by 2 otherwise. It is clamped to 0..kOffFlagTravel, so a full swing takes
// kOffFlagTravel / 2 updates.
void MoveOffFlag(int side) {
    int32_t& travel = SideBaro(side).off_flag;
    const bool unpowered = BusPowered.get(kPoweredLeftEssential) == 0;
    const bool test = AirDataFlags[side] != 0;
    travel += test || unpowered ? 2 : -2;
    if (travel < 0) travel = 0;
    if (travel > kOffFlagTravel) travel = kOffFlagTravel;
}

// ---------------------------------------------------------------------------
// Element callbacks

template <int I, int Drum>
double AltitudeDrum(ElementHeader*) {
    // Host value callbacks, one instance per altimeter and drum; they only read state that the
    // update callback wrote.
    return AltimeterDrums[I].drum[Drum];
}
template <int I, int Drum>
double HpaDrum(ElementHeader*) {
    return AltimeterDrums[I].hpa[Drum];
}
template <int I, int Drum>
double InHgDrum(ElementHeader*) {
    return AltimeterDrums[I].inhg[Drum];
}
template <int I>
double OffFlag(ElementHeader*) {
    // Inverted, so zero travel gives the element kOffFlagTravel.
    return kOffFlagTravel - SideBaro(I).off_flag;
}
template <int I>
double Pointer(ElementHeader*) {
    return AltimeterDrums[I].pointer;
}

// ---------------------------------------------------------------------------
// Element lists

struct AltimeterElements {
    // Element 0 and head of the chain; the members below are elements 1 to 19 in declaration
    // order, and the index constants in Visibility depend on that order.
    ElementHeader face_lit;
    IconElement face;
    MovingImageElement drum[13];  // elements 2-14
    MovingImageElement off_flag;
    NeedleElement pointer_unlit;
    NeedleElement pointer_lit;
    IconElement alert;
    IconElement overlay;
    // next[i][0] links element i to element i + 1; the second slot and all of next[19] stay null,
    // which ends each link list and the chain.
    ElementHeader* next[20][2];
};

constexpr int kDrumElements = 13;

// Builds element 2 + n. For n = 0 to 4 these are the altitude drums, with 0 and 1 both following
// drum[0]; 5 to 8 are the hPa drums, and 9 to 12 the inHg drums, which the standby hides.
template <int I>
constexpr MovingImageElement DrumElement(AltimeterElements* self, int n) {
    const bool standby = I == kStbyAltimeter;
    ElementHeader** next = self->next[2 + n];
    const uint32_t hidden_if_standby = standby ? gauge::kImageHidden : 0;
    switch (n) {
        case 0:
            return DrumRecord(fd::kAltTwentyStrip, fd::kAltDrumMask, fd::kDrumX[3], fd::kDrumRowY,
                              0, next, AltitudeDrum<I, 0>, fd::kDrumScale);
        case 1:
            return DrumRecord(fd::kAltZeroStrip, fd::kAltDrumMask, fd::kDrumX[4], fd::kDrumRowY, 0,
                              next, AltitudeDrum<I, 0>, fd::kDrumScale);
        case 2:
            return DrumRecord(fd::kAltDigitStrip, fd::kAltDrumMask, fd::kDrumX[2], fd::kDrumRowY, 0,
                              next, AltitudeDrum<I, 1>, fd::kDrumScale);
        case 3:
            return DrumRecord(standby ? fd::kStbyThousandsStrip : fd::kAltDigitStrip,
                              fd::kAltDrumMask, fd::kDrumX[1], fd::kDrumRowY, 0, next,
                              AltitudeDrum<I, 2>, fd::kDrumScale);
        case 4:
            return DrumRecord(fd::kAltDigitStrip, fd::kAltDrumMask, fd::kDrumX[0], fd::kDrumRowY, 0,
                              next, AltitudeDrum<I, 3>, fd::kDrumScale);
        case 5:
            return DrumRecord(fd::kSetLowStripHpa, fd::kSetLowMask, fd::SetDrumX(fd::kSetHpaX, 0),
                              fd::kSetRowY, 0, next, HpaDrum<I, 0>, fd::kSetLowScale);
        case 6:
        case 7:
        case 8:
            return DrumRecord(fd::kSetDigitStrip, fd::kSetDigitMask,
                              fd::SetDrumX(fd::kSetHpaX, n - 5), fd::kSetRowY, 0, next,
                              n == 6   ? HpaDrum<I, 1>
                              : n == 7 ? HpaDrum<I, 2>
                                       : HpaDrum<I, 3>,
                              fd::kSetDrumScale);
        case 9:
            return DrumRecord(fd::kSetLowStripInHg, fd::kSetLowMask, fd::SetDrumX(fd::kSetInHgX, 0),
                              fd::kSetRowY, hidden_if_standby, next, InHgDrum<I, 0>,
                              fd::kSetLowScale);
        default:
            return DrumRecord(fd::kSetDigitStrip, fd::kSetDigitMask,
                              fd::SetDrumX(fd::kSetInHgX, n - 9), fd::kSetRowY, hidden_if_standby,
                              next,
                              n == 10   ? InHgDrum<I, 1>
                              : n == 11 ? InHgDrum<I, 2>
                                        : InHgDrum<I, 3>,
                              fd::kSetDrumScale);
    }
}

// Built at compile time with self as the object's own final address, so each element's next list
// and every link point into that same object.
template <int I>
constexpr AltimeterElements MakeAltimeter(AltimeterElements* self) {
    const bool standby = I == kStbyAltimeter;
    AltimeterElements a{};
    a.face_lit = StaticImageRecord(standby ? fd::kStbyFaceLit : fd::kAltFaceLit, 0, 0,
                                   gauge::kImageHidden | gauge::kImageLuminous, self->next[0]);
    a.face = IconRecord(standby ? fd::kStbyFace : fd::kAltFace, 0, 0, 0, self->next[1]);
    for (int n = 0; n < kDrumElements; ++n) a.drum[n] = DrumElement<I>(self, n);
    a.off_flag = DrumRecord(fd::kAltOffFlag, fd::kAltOffFlagMask, fd::kOffFlagX, fd::kOffFlagY,
                            standby ? gauge::kImageHidden : 0, self->next[15], OffFlag<I>,
                            fd::kOffFlagScale);
    // The pointer is drawn along +x with its pivot at its left end (after a
    // short tail), so the formula's zero at three o'clock needs no offset.
    const gauge::Point pointer_pivot{fd::kAltPointerTail, fd::kAltPointerWidth / 2};
    a.pointer_unlit = NeedleRecord(standby ? fd::kStbyPointer : fd::kAltPointer, fd::kAltCentre,
                                   fd::kAltCentre, pointer_pivot, 0, self->next[16], 0, Pointer<I>);
    a.pointer_lit = NeedleRecord(
        standby ? fd::kStbyPointerLit : fd::kAltPointerLit, fd::kAltCentre, fd::kAltCentre,
        pointer_pivot, gauge::kImageHidden | gauge::kImageLuminous, self->next[17], 0, Pointer<I>);
    a.alert = IconRecord(fd::kAltAlertLamp, fd::kAlertLampX, fd::kAlertLampY,
                         gauge::kImageHidden | gauge::kImageLuminous, self->next[18]);
    a.overlay = IconRecord(standby ? fd::kStbyLitOverlay : fd::kAltLitOverlay, 0, 0,
                           gauge::kImageHidden | gauge::kImageLuminous, self->next[19]);
    a.next[0][0] = &self->face.header;
    a.next[1][0] = &self->drum[0].header;
    for (int n = 0; n < kDrumElements - 1; ++n) a.next[2 + n][0] = &self->drum[n + 1].header;
    a.next[14][0] = &self->off_flag.header;
    a.next[15][0] = &self->pointer_unlit.header;
    a.next[16][0] = &self->pointer_lit.header;
    a.next[17][0] = &self->alert.header;
    a.next[18][0] = &self->overlay.header;
    return a;
}

// Plain and touch variants are separate objects, so each keeps its own element state and
// visibility memo.
constinit AltimeterElements gAltimeter1 = MakeAltimeter<kAltimeter1>(&gAltimeter1);
constinit AltimeterElements gAltimeter2 = MakeAltimeter<kAltimeter2>(&gAltimeter2);
constinit AltimeterElements gAltimeter1Touch = MakeAltimeter<kAltimeter1>(&gAltimeter1Touch);
constinit AltimeterElements gAltimeter2Touch = MakeAltimeter<kAltimeter2>(&gAltimeter2Touch);
constinit AltimeterElements gStby = MakeAltimeter<kStbyAltimeter>(&gStby);
constinit AltimeterElements gStbyTouch = MakeAltimeter<kStbyAltimeter>(&gStbyTouch);

// ---------------------------------------------------------------------------
// Visibility

constexpr int kOffFlagElement = 15;
constexpr int kAlertElement = 18;

// One memo per altimeter gauge, by its list.
VisibilityMemo& MemoOf(const ElementHeader* first) {
    // Any list not among the six falls through to memos[6].
    static VisibilityMemo memos[7];
    const ElementHeader* const lists[6] = {
        &gAltimeter1.face_lit,      &gAltimeter2.face_lit, &gAltimeter1Touch.face_lit,
        &gAltimeter2Touch.face_lit, &gStby.face_lit,       &gStbyTouch.face_lit};
    int i = 0;
    while (i < 6 && lists[i] != first) ++i;
    return memos[i];
}

void Visibility(gauge::GaugeHeader* gauge, bool standby) {
    ElementHeader* first = FirstElement(gauge);
    // The standby is lit by circuit 2, the pilots' altimeters by circuit 3.
    const bool lit = (standby ? PanelLightingCircuit2.get() : PanelLightingCircuit3.get()) != 0;
    VisibilityMemo& memo = MemoOf(first);
    RepaintKeyBuilder key;
    key.Add(lit).Add(standby);
    // Returns with no element changes while the memo already holds this key for this list.
    if (!VisibilityStale(memo, first, key.Key())) return;
    ShowElement(first, 0, lit);
    ShowElement(first, 1, !lit);
    ShowElement(first, 16, !lit);
    ShowElement(first, 17, lit);
    ShowElement(first, 19, lit);
    // Drums 2 to 14 stay shown; only their lit state follows the circuit.
    for (int k = 2; k <= 14; ++k) SetElementLit(first, k, lit);
    if (standby) {
        // The standby has no inHg drums (11 to 14), no OFF flag (15) and no alert lamp.
        for (int k = 11; k <= kOffFlagElement; ++k) ShowElement(first, k, false);
        ShowElement(first, kAlertElement, false);
    }
    VisibilityKept(memo, first, key.Key());
}

// Refresh-all countdown, then the group step; true while the group runs.
bool RefreshStep() {
    // A pending refresh-all arms the engine-instruments group with RefreshHoldCount2 before the
    // group steps.
    if (ConsumeTrigger(&RefreshCountdown[kRefreshAll])) {
        ArmRefresh(kRefreshEngineInstruments, RefreshHoldCount2);
    }
    return RefreshGroupStep(kRefreshEngineInstruments);
}

// ---------------------------------------------------------------------------
// Gauge callbacks

void InstallPilot(int side) {
    // Starting at the aircraft altitude keeps the first updates from slewing up from zero.
    const int32_t feet = TruncToInt32(Altitude);
    SideShown(side) = feet;
    AltimeterDrums[side].source = static_cast<float>(feet);
}

void PilotUpdate(gauge::GaugeHeader* gauge, int side, bool mirror) {
    const bool alert = SideAlert(side);
    // An active alert calls Visibility every frame, but its memo returns early unless the lighting
    // key changed.
    if (RefreshStep() || alert) Visibility(gauge, false);
    // Set outside Visibility's memo, so the lamp follows the flag on every frame.
    ShowElement(FirstElement(gauge), kAlertElement, alert);
    FollowBaroAltitude(side);
    SetDrumSource(AltimeterDrums[side], SideShown(side));
    // Only the plain variant mirrors the other side; the touch variant passes false.
    if (mirror) MirrorOtherSide(side);
    const AltimeterBaroSettingRecord& baro = SideBaro(side);
    ComputeDrums(side, baro.hpa, baro.inhg);
    MoveOffFlag(side);
}

void StbyUpdate(gauge::GaugeHeader* gauge) {
    if (RefreshStep()) Visibility(gauge, true);
    SetDrumSource(AltimeterDrums[kStbyAltimeter],
                  PressureAltitude - (kStbyStandardHpa - StbyAltimeterBaro.hpa) * kFeetPerHpa);
    ComputeDrums(kStbyAltimeter, StbyAltimeterBaro.hpa, StbyAltimeterBaro.inhg);
}

template <int I, bool Touch>
void AltimeterCallback(gauge::GaugeHeader* gauge, int32_t service) {
    // Install seeds the drum source and update runs the per-frame steps; any other service is
    // ignored.
    if (service == gauge::kServiceInstall) {
        if (I == kStbyAltimeter) {
            AltimeterDrums[I].source = Altitude;
        } else {
            InstallPilot(I);
        }
    } else if (service == gauge::kServiceUpdate) {
        if (I == kStbyAltimeter) {
            StbyUpdate(gauge);
        } else {
            PilotUpdate(gauge, I, !Touch);
        }
    }
}

// ---------------------------------------------------------------------------
// Setting knobs

float& SettingHpa(int index) {
    return index == kStbyAltimeter ? StbyAltimeterBaro.hpa : SideBaro(index).hpa;
}
float& SettingInHg(int index) {
    return index == kStbyAltimeter ? StbyAltimeterBaro.inhg : SideBaro(index).inhg;
}

void StepSetting(int index, int direction) {
    // Only hPa is stepped, and the bound is checked before the step, so stepping stops at the
    // first value that reaches or passes it; inHg is then recomputed from the new hPa.
    float& hpa = SettingHpa(index);
    if (direction < 0 && hpa > kBaroSettingLow) hpa -= kBaroSettingStep;
    if (direction > 0 && hpa < kBaroSettingHigh) hpa += kBaroSettingStep;
    SettingInHg(index) = static_cast<float>(hpa * kInHgPerHpa);
    // Arms the group refresh so the setting drums repaint.
    ArmRefresh(kRefreshEngineInstruments, RefreshHoldCount2);
}

template <int I, int Direction>
int32_t SettingKnob(gauge::Point*, uint32_t) {
    StepSetting(I, Direction);
    return 0;
}

template <int I, int Zone>
int32_t SettingZone(gauge::Point*, uint32_t) {
    // A zero direction leaves the setting unchanged.
    const int32_t direction = TouchZoneDirection(&AltimeterTouchZone[I], Zone, 4);
    if (direction != 0) StepSetting(I, direction);
    return 0;
}

template <int I>
constexpr gauge::MouseRect KnobRect(int part) {
    // Two 10x20 click areas sit side by side at y 99, with decrease on the left; the standby's
    // start at x 90 and the pilots' at x 9. Part 3 ends the list.
    const int x = I == kStbyAltimeter ? 90 : 9;
    switch (part) {
        case 0:
            return MouseParent(fd::kAltSize, fd::kAltSize);
        case 1:
            return MouseChild(x, 99, 10, 20, kCursorDecrease, kHeldClick, SettingKnob<I, -1>);
        case 2:
            return MouseChild(x + 10, 99, 10, 20, kCursorIncrease, kHeldClick, SettingKnob<I, 1>);
        default:
            return MouseEnd();
    }
}

// Zones 0-3 clockwise from the top left.
template <int I>
constexpr gauge::MouseRect ZoneRect(int part) {
    // A 2x2 grid of 20x20 zones covers y 90 to 130; part 5 ends the list.
    const int x = I == kStbyAltimeter ? 80 : 0;
    switch (part) {
        case 0:
            return MouseParent(fd::kAltSize, fd::kAltSize);
        case 1:
            return MouseChild(x, 90, 20, 20, kCursorHand, kTouchZone, SettingZone<I, 0>);
        case 2:
            return MouseChild(x + 20, 90, 20, 20, kCursorHand, kTouchZone, SettingZone<I, 1>);
        case 3:
            return MouseChild(x + 20, 110, 20, 20, kCursorHand, kTouchZone, SettingZone<I, 2>);
        case 4:
            return MouseChild(x, 110, 20, 20, kCursorHand, kTouchZone, SettingZone<I, 3>);
        default:
            return MouseEnd();
    }
}

}  // namespace

// Null-terminated lists that give the host each gauge's first element.
gauge::ElementHeader* Altimeter1ElementList[2] = {&gAltimeter1.face_lit, nullptr};
gauge::ElementHeader* Altimeter2ElementList[2] = {&gAltimeter2.face_lit, nullptr};
gauge::ElementHeader* Altimeter1TouchElementList[2] = {&gAltimeter1Touch.face_lit, nullptr};
gauge::ElementHeader* Altimeter2TouchElementList[2] = {&gAltimeter2Touch.face_lit, nullptr};
gauge::ElementHeader* StbyAltimeterElementList[2] = {&gStby.face_lit, nullptr};
gauge::ElementHeader* StbyAltimeterTouchElementList[2] = {&gStbyTouch.face_lit, nullptr};

#define ZU_KNOB_RECTS(I) \
    { KnobRect<I>(0), KnobRect<I>(1), KnobRect<I>(2), KnobRect<I>(3) }
#define ZU_ZONE_RECTS(I)                                                                \
    {                                                                                   \
        ZoneRect<I>(0), ZoneRect<I>(1), ZoneRect<I>(2), ZoneRect<I>(3), ZoneRect<I>(4), \
            ZoneRect<I>(5)                                                              \
    }
// Array sizes count the parent, the children and the end marker.
gauge::MouseRect Altimeter1MouseRect[4] = ZU_KNOB_RECTS(kAltimeter1);
gauge::MouseRect Altimeter2MouseRect[4] = ZU_KNOB_RECTS(kAltimeter2);
gauge::MouseRect StbyAltimeterMouseRect[4] = ZU_KNOB_RECTS(kStbyAltimeter);
gauge::MouseRect Altimeter1TouchMouseRect[6] = ZU_ZONE_RECTS(kAltimeter1);
gauge::MouseRect Altimeter2TouchMouseRect[6] = ZU_ZONE_RECTS(kAltimeter2);
gauge::MouseRect StbyAltimeterTouchMouseRect[6] = ZU_ZONE_RECTS(kStbyAltimeter);
#undef ZU_KNOB_RECTS
#undef ZU_ZONE_RECTS

// Exported gauge entry points; the third argument is unused.
void Altimeter1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    AltimeterCallback<kAltimeter1, false>(g, s);
}
void Altimeter2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    AltimeterCallback<kAltimeter2, false>(g, s);
}
void Altimeter1TouchCallback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    AltimeterCallback<kAltimeter1, true>(g, s);
}
void Altimeter2TouchCallback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    AltimeterCallback<kAltimeter2, true>(g, s);
}
void StbyAltimeterCallback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    AltimeterCallback<kStbyAltimeter, false>(g, s);
}
void StbyAltimeterTouchCallback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    AltimeterCallback<kStbyAltimeter, true>(g, s);
}

}  // namespace zu
