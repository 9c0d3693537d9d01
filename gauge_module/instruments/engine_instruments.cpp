/*
 * Drives the engine instrument dials of both engines: torque, propeller speed, Nh, NL, ITT, fuel
 * flow, oil, fuel quantity and fuel temperatures. Each needle callback reads simulator state and
 * applies test-button, bus-power and remote-display overrides in a fixed order. It stores the
 * value shown in a file-level array and returns value times scale plus offset as the needle angle.
 * Each readout callback formats the value its needle stored last, so digits and needle agree.
 * Element records are linked at compile time and reached from the exported element lists. The
 * gauge callbacks record each header, step a shared refresh group and swap lit and unlit images
 * with panel lighting.
 */
#include "instruments/engine_instruments.h"

#include <cmath>
#include <cstdlib>

#include "cabin_link/instructor_state_exchange.h"
#include "core/electrical_system.h"
#include "core/host_panel_services.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/shared_maths.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"
#include "instruments/engine_dials.h"
#include "instruments/gauge_framework.h"
#include "panels/bleed_air_panel.h"

namespace zu {

// One countdown per tested indicator, indexed by indicator number. TestButton loads it, and each
// TestRunning call that finds it positive takes one off. Because the lit and unlit needle copies
// share a callback, one frame can use up more than one tick.
int32_t EngineTestCountdown[kEngineTestCount] = {};
// Shared by both fuel-quantity dials, so one press of any test tests both, and each of their
// needle calls takes a tick.
int32_t FuelQtyTestCountdown = 0;
float TorqueDisplay[2] = {};
float PropRpmDisplay[2] = {};
float NhDisplay[2] = {};
float NlDisplay[2] = {};
float IttDisplay[2] = {};
// Last raw ITT, reused by IttNeedle on even calls so that two copies drawn in one frame do not
// recompute it.
float IttRaw[2] = {};
// Its parity picks whether IttNeedle recomputes or reuses IttRaw.
int32_t IttCallCount[2] = {};
// Holds the last shown fuel flow, including override values such as -45 or the test value. The
// next call hands it to RateLimit as the starting point.
float FuelFlowValue[2] = {};
// Fuel-quantity needle state, indexed by tank (0 or 1) rather than by engine.
float EngineDisplayValue[2] = {};
float OilTempDisplay[2] = {};
float OilPressDisplay[2] = {};
float FuelTankTempDisplay = 0.0f;
// Filled by UpdateService on install, initialise and update, so an entry stays null until its
// gauge has received one of those services.
gauge::GaugeHeader* EngineGaugeHeader[kEngineIndicatorCount] = {};

namespace {

using gauge::ElementHeader;
using gauge::IconElement;
using gauge::NeedleElement;
using gauge::StringElement;
namespace ed = engine_dials;

// ---------------------------------------------------------------------------
// Inputs

bool Bus(BusPoweredByte b) {
    // Any nonzero byte counts as powered.
    return BusPowered.get(b) != 0;
}

float Nh(int e) {
    // Any e other than 0 reads engine 2.
    return e == 0 ? Nh1State.nh : Nh2State.nh;
}

bool RemoteDisplay() {
    // A relaxed load is enough because only the flag is read, not data ordered with it. A positive
    // countdown puts the needles that check it on the instructor's values.
    return RemoteDisplayCountdown.load(std::memory_order_relaxed) > 0;
}

// Bus-powered byte of each needle (the fuel-temperature dial has none; its
// entry is never read).
constexpr BusPoweredByte kIndicatorBus[kEngineIndicatorCount] = {
    kPoweredLeftMainDc,    kPoweredRightEssential,  // torque
    kPoweredLeftEssential, kPoweredRightEssential,  // propeller speed
    kPoweredLeftEssential, kPoweredLeftEssential,   // Nh
    kPoweredLeftEssential, kPoweredRightEssential,  // NL
    kPoweredLeftEssential, kPoweredRightEssential,  // ITT
    kPoweredLeftMainDc,    kPoweredRightMainDc,     // fuel flow
    kPoweredLeftEssential, kPoweredRightEssential,  // oil
    kPoweredLeftEssential, kPoweredRightEssential,  // fuel quantity
    kPoweredRightMainDc,                            // fuel-tank temperature
    kPoweredMainBattery,                            // fuel temperature: not powered
};

// ---------------------------------------------------------------------------
// Tables of TableLookup8: eight ascending x, then eight y (short tables are
// padded with their last point).

constexpr float kPropSpeedTable[16] = {0, 20,    62, 200, 200, 200, 200, 200,
                                       0, 0.13f, 1,  1,   1,   1,   1,   1};
// x is the raw ITT times kIttHotStartScale, y a multiplier; for example a scaled value of exactly
// 400 multiplies the raw ITT by 1.5.
constexpr float kHotStartTable[16] = {200,  400,  600,  1000, 1200, 1200, 1200, 1200,
                                      1.0f, 1.5f, 1.5f, 1.1f, 1.0f, 1.0f, 1.0f, 1.0f};
// Indexed by Nh and used only in the start branch of ComputeRawItt. At Nh 50 the factor is 1.0, at
// Nh 10 it is 0.375.
constexpr float kIttStartTable[16] = {10,     15,     20,     45,    50,   60,   65,    75,
                                      0.375f, 0.625f, 0.875f, 0.75f, 1.0f, 1.0f, 1.02f, 1.0f};
// Indexed by Nh for normal running: 0.615 at Nh 68 and 1 from Nh 85 up.
constexpr float kIttNhTable[16] = {68,     85, 100, 100, 100, 100, 100, 100,
                                   0.615f, 1,  1,   1,   1,   1,   1,   1};
// Six altitude points, padded with 25000. Both ITT branches multiply by this factor, for example
// 1.04851 at altitude 0.
constexpr float kIttAltitudeTable[16] = {0,        4000,     8000,     12000,    16000,    20000,
                                         25000,    25000,    1.04851f, 1.04851f, 1.09873f, 1.14516f,
                                         1.17745f, 1.22203f, 1.36802f, 1.36802f};
// Indexed by propeller speed (PropRpm), not by Nh; gives 1.0 at 800.
constexpr float kFuelFlowSpeedTable[16] = {0,    350,   600,   700,  800,  1200, 1200, 1200,
                                           0.5f, 0.55f, 0.85f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f};
// Altitude factor on the fuel-flow target, for example 0.90292 at 16000.
constexpr float kFuelFlowAltitudeTable[16] = {
    0,        4000,     8000,     12000,    16000,    20000,    25000,   25000,
    0.81662f, 0.81662f, 0.83707f, 0.83648f, 0.90292f, 0.92906f, 1.0125f, 1.0125f};

// Brings the raw ITT into the x range of kHotStartTable.
constexpr double kIttHotStartScale = 0.28357191609231774;
constexpr double kIttStartFactor = 0.46704;
// The bleed-on factor applies while PneuPanelSwitches for that engine is nonzero, the bleed-off
// factor otherwise.
constexpr double kIttBleedOnFactor = 0.393114;
constexpr double kIttBleedOffFactor = 0.3892;

// ---------------------------------------------------------------------------
// Readouts

// "%4u" of the value truncated toward zero; 0 below zero; a single blank
// while unpowered.
void WriteReadout(ElementHeader* element, bool powered, double value) {
    // At least two characters are written even when unpowered, so the buffer must hold a blank and
    // its terminator.
    char* text = StringBuffer(element);
    if (!powered) {
        text[0] = ' ';
        text[1] = '\0';
        return;
    }
    unsigned shown = 0;
    // NaN fails value > 0 and shows 0, and values at or above the unsigned limit saturate. For
    // example 1234.9 gives 1234 and -5 gives 0.
    if (value > 0) shown = value < 4294967295.0 ? static_cast<unsigned>(value) : 4294967295u;
    // Width 4, space-padded: 87 prints as "  87".
    FormatInteger(text, kStringBufferSize, shown, 4, ' ');
}

// The torque dial's reference needle and readout.
bool TorqueReadoutPowered() {
    // Either essential bus powers the readout and reference needle. The main torque needle checks
    // its own entry in kIndicatorBus, so the readout can stay lit and show 0 while that needle is
    // parked at -245.
    return Bus(kPoweredRightEssential) || Bus(kPoweredLeftEssential);
}

// ---------------------------------------------------------------------------
// Needles

bool TestRunning(int32_t* countdown) {
    // Zero or negative means no test and is left unchanged, so the countdown never goes below 0
    // here.
    if (*countdown <= 0) return false;
    --*countdown;
    return true;
}

template <int E>
double TorqueNeedle(ElementHeader*) {
    // Kept separate from d so that the remote display can show the live torque past every override
    // below.
    const double torque = PowerplantState.Torque[E] * 32.938;
    double d;
    // While the dip countdown is positive the needle drops to 0, and one tick is used per call.
    // The tick is used even when a later override hides the dip.
    if (PowerplantState.TorqueDipCountdown[E] > 0) {
        --PowerplantState.TorqueDipCountdown[E];
        d = 0.0;
    } else {
        d = torque;
    }
    // Each later assignment wins: autofeather test, then the test button, then the unpowered park
    // at -245, then the remote display. The remote display therefore shows live torque even with
    // the bus off.
    if (Autofeather.test[E] != 0) d = kAutofeatherTestTorque;
    if (TestRunning(&EngineTestCountdown[kTorque1Indicator + E])) d = kTorqueTestValue;
    if (!Bus(kIndicatorBus[kTorque1Indicator + E])) d = -245.0;
    if (RemoteDisplay()) d = torque;
    // Stored for TorqueReadout and for the over-limit lamp test in TorqueCallback.
    TorqueDisplay[E] = static_cast<float>(d);
    return TorqueDisplay[E] * ed::kTorqueAngleScale + ed::kTorqueAngleOffset;
}

template <int E>
double TorqueBugNeedle(ElementHeader*) {
    if (TorqueReadoutPowered()) {
        // TorqueBugValue is used as is, with no test or remote-display override.
        return TorqueBugValue[E] * ed::kTorqueBugAngleScale + ed::kTorqueBugAngleOffset;
    }
    return ed::kTorqueBugUnpoweredAngle;
}

template <int E>
double TorqueReadout(ElementHeader* element) {
    // The readout scales the stored display: 1000 shows as 303 after truncating 303.8. A test
    // value or the -245 park is scaled too, and the park prints 0.
    WriteReadout(element, TorqueReadoutPowered(), TorqueDisplay[E] * 0.3038);
    return 0.0;
}

template <int E>
double RpmNeedle(ElementHeader*) {
    const double rpm = PropRpm[E];
    double d = rpm;
    // Only with Nh at or below 60 and indicated airspeed at or below 75 is the speed scaled by Nh.
    // At Nh 20 a speed of 1000 shows 130, and at Nh 0 it shows 0.
    if (Nh(E) <= 60.0f && IndicatedAirspeed <= 75.0f) {
        d = TableLookup8(kPropSpeedTable, Nh(E)) * rpm;
    }
    if (TestRunning(&EngineTestCountdown[kRpm1Indicator + E])) d = kRpmTestValue;
    // -45 parks the needle below its scale.
    if (!Bus(kIndicatorBus[kRpm1Indicator + E])) d = -45.0;
    // The remote display shows the unscaled speed, over test and power.
    if (RemoteDisplay()) d = rpm;
    PropRpmDisplay[E] = static_cast<float>(d);
    return PropRpmDisplay[E] * ed::kRpmAngleScale + ed::kRpmAngleOffset;
}

template <int E>
double RpmReadout(ElementHeader* element) {
    // Shows the stored value, so the test value and the Nh scaling appear in the digits too;
    // unpowered shows a single blank.
    WriteReadout(element, Bus(kIndicatorBus[kRpm1Indicator + E]), PropRpmDisplay[E]);
    return 0.0;
}

template <int E>
double NhNeedle(ElementHeader*) {
    // Nh has no remote-display override.
    double d = Nh(E);
    if (TestRunning(&EngineTestCountdown[kNh1Indicator + E])) d = kNhTestValue;
    if (!Bus(kIndicatorBus[kNh1Indicator + E])) d = -4.5;
    NhDisplay[E] = static_cast<float>(d);
    return NhDisplay[E] * ed::kNhAngleScale + ed::kNhAngleOffset;
}

template <int E>
double NhReadout(ElementHeader* element) {
    // Times 10 shows tenths in four digits, with the decimal point printed on the face: Nh 97.3
    // reads 973.
    WriteReadout(element, Bus(kIndicatorBus[kNh1Indicator + E]), NhDisplay[E] * 10.0);
    return 0.0;
}

template <int E>
double NlNeedle(ElementHeader*) {
    // NLValue is scaled by 10 here already, so its readout prints NlDisplay unscaled.
    double d = NLValue[E] * 10.0;
    if (TestRunning(&EngineTestCountdown[kNl1Indicator + E])) d = kNlTestValue;
    if (!Bus(kIndicatorBus[kNl1Indicator + E])) d = -45.0;
    NlDisplay[E] = static_cast<float>(d);
    return NlDisplay[E] * ed::kNlAngleScale + ed::kNlAngleOffset;
}

template <int E>
double NlReadout(ElementHeader* element) {
    WriteReadout(element, Bus(kIndicatorBus[kNl1Indicator + E]), NlDisplay[E]);
    return 0.0;
}

// The raw ITT from the needle's source value and the engine state.
double ComputeRawItt(int e, double source) {
    // source is the needle element's source_value, the simulator variable whose number the needle
    // record carries.
    double r = source;
    // Bit 0x20 of the engine's failure word marks a hot start. Any e other than 0 reads engine 2.
    const int32_t failure = e == 0 ? EngineFailureWord1 : EngineFailureWord2;
    if ((failure & 0x20) != 0) {  // hot start
        // The multiplier is looked up at the raw value itself (scaled), so it depends on how hot
        // the start already is.
        r = r * TableLookup8(kHotStartTable, static_cast<float>(r * kIttHotStartScale));
    }
    const double altitude = TableLookup8(kIttAltitudeTable, Altitude);
    // Both conditions must hold: the start timer above 320 and the low bit of IttValue set.
    // IttCorrection is added after the scaling, not multiplied.
    if (SystemTimers.EngineStartTimer[e] > 320 && (IttValue[e] & 1) != 0) {
        // The first ticks of a start with combustion.
        r = TableLookup8(kIttStartTable, Nh(e)) * altitude * r * kIttStartFactor + IttCorrection[e];
    } else {
        // Which factor applies depends only on the engine's pneumatic panel switch.
        const double k = PneuPanelSwitches[e] != 0 ? kIttBleedOnFactor : kIttBleedOffFactor;
        r = TableLookup8(kIttNhTable, Nh(e)) * altitude * r * k;
    }
    return r;
}

template <int E>
double IttNeedle(ElementHeader* element) {
    // Both copies of the needle may call in a frame; a new raw value is
    // computed on odd calls only.
    IttCallCount[E] = static_cast<int32_t>(static_cast<uint32_t>(IttCallCount[E]) + 1u);
    double r;
    if ((IttCallCount[E] & 1) != 0) {
        r = ComputeRawItt(E, element->source_value);
        IttRaw[E] = static_cast<float>(r);
    } else {
        r = IttRaw[E];
    }
    const double previous = IttDisplay[E];
    // A one-pole filter on the stored display: weight 1/101 once the start timer passes 220, 1/46
    // otherwise. With previous 500, raw 601 and timer 0 it gives (601 + 22500) / 46 = 502.2.
    double d = SystemTimers.EngineStartTimer[E] > 220 ? (r + 100.0 * previous) / 101.0
                                                      : (r + 45.0 * previous) / 46.0;
    // Order: test, then the instructor value, then the unpowered park at -63. Unlike torque, a
    // dead bus wins over the remote display here.
    if (TestRunning(&EngineTestCountdown[kItt1Indicator + E])) d = kIttTestValue;
    if (RemoteDisplay()) d = InstructorDisplayValues.itt[E];
    if (!Bus(kIndicatorBus[kItt1Indicator + E])) d = -63.0;
    // Overrides are stored too and feed the filter, so after power returns the needle climbs from
    // -63 rather than jumping.
    IttDisplay[E] = static_cast<float>(d);
    RestartIfNotFinite(IttDisplay[E], 0.0f);
    return IttDisplay[E] * ed::kIttAngleScale + ed::kIttAngleOffset;
}

template <int E>
double IttReadout(ElementHeader* element) {
    // Prints the filtered value, not the raw one.
    WriteReadout(element, Bus(kIndicatorBus[kItt1Indicator + E]), IttDisplay[E]);
    return 0.0;
}

template <int E>
double FuelFlowNeedle(ElementHeader* element) {
    // While the start timer is nonzero the needle moves at most 0.5 per call, otherwise 5.
    const float rate = SystemTimers.EngineStartTimer[E] != 0 ? 0.5f : 5.0f;
    // Target is speed factor times altitude factor times source. For example, at speed 800 and
    // altitude 16000 a source of 1000 gives 902.92.
    const double target = TableLookup8(kFuelFlowSpeedTable, static_cast<float>(PropRpm[E])) *
                          TableLookup8(kFuelFlowAltitudeTable, Altitude) * element->source_value;
    double d = RateLimit(static_cast<float>(target), FuelFlowValue[E], rate);
    // The test value skips the 1600 cap, which applies only to the rate-limited value.
    if (TestRunning(&EngineTestCountdown[kFf1Indicator + E])) {
        d = kFuelFlowTestValue;
    } else if (d > 1600.0) {
        d = 1600.0;
    }
    // Unpowered parks at -45, but the remote display comes after and wins over it.
    if (!Bus(kIndicatorBus[kFf1Indicator + E])) d = -45.0;
    if (RemoteDisplay()) d = InstructorDisplayValues.fuel_flow[E];
    FuelFlowValue[E] = static_cast<float>(d);
    RestartIfNotFinite(FuelFlowValue[E], 0.0f);
    return FuelFlowValue[E] * ed::kFuelFlowAngleScale + ed::kFuelFlowAngleOffset;
}

template <int E>
double FuelFlowReadout(ElementHeader* element) {
    WriteReadout(element, Bus(kIndicatorBus[kFf1Indicator + E]), FuelFlowValue[E]);
    return 0.0;
}

// The oil needles show the values the systems tick computed, or 0 (below
// their scales) while their bus is off.
template <int E>
double OilTempNeedle(ElementHeader*) {
    // The oil needles have no test or remote override and only read what OilIndicatorsUpdate
    // stored.
    const double v = Bus(kIndicatorBus[kOil1Indicator + E]) ? OilTempDisplay[E] : 0.0;
    return v * ed::kOilTempAngleScale + ed::kOilTempAngleOffset;
}

template <int E>
double OilPressNeedle(ElementHeader*) {
    const double v = Bus(kIndicatorBus[kOil1Indicator + E]) ? OilPressDisplay[E] : 0.0;
    return v * ed::kOilPressAngleScale + ed::kOilPressAngleOffset;
}

template <int T>
double FuelQtyNeedle(ElementHeader* element) {
    double v;
    // During a test the needle eases a thirty-third of the gap toward kFuelQtyTestValue per call,
    // for both tanks, since the countdown is shared.
    if (TestRunning(&FuelQtyTestCountdown)) {
        v = (EngineDisplayValue[T] * 32.0 + kFuelQtyTestValue) / 33.0;
    } else {
        // Outside a test the needle moves toward the source at most 2 per call.
        v = RateLimit(static_cast<float>(element->source_value), EngineDisplayValue[T], 2.0f);
    }
    // The -32 park is stored and becomes the rate limit's start once power returns.
    if (!Bus(kIndicatorBus[kFuelQty1Indicator + T])) v = -32.0;
    EngineDisplayValue[T] = static_cast<float>(v);
    RestartIfNotFinite(EngineDisplayValue[T], 0.0f);
    return EngineDisplayValue[T] * ed::kFuelQtyAngleScale + ed::kFuelQtyAngleOffset;
}

double FuelTankTempNeedle(ElementHeader* element) {
    // No smoothing: the needle follows its source directly.
    double v = element->source_value;
    if (!Bus(kIndicatorBus[kFuelTankTempIndicator])) v = -65.0;
    FuelTankTempDisplay = static_cast<float>(v);
    return FuelTankTempDisplay * ed::kFuelTankTempAngleScale + ed::kFuelTankTempAngleOffset;
}

double FuelTempShown() {
    const float t = FuelTemp;
    // NaN or infinity shows as 0. Otherwise truncation goes toward zero (-12.7 becomes -12) before
    // the offset is added. Both needles of the dial share this value and differ only in scale and
    // offset.
    return (std::isfinite(t) ? std::trunc(t) : 0.0) + ed::kFuelTempOffset;
}
double FuelTempNeedleA(ElementHeader*) {
    return FuelTempShown() * ed::kFuelTempAAngleScale + ed::kFuelTempAAngleOffset;
}
double FuelTempNeedleB(ElementHeader*) {
    return FuelTempShown() * ed::kFuelTempBAngleScale + ed::kFuelTempBAngleOffset;
}

// ---------------------------------------------------------------------------
// Test buttons

constexpr int32_t kTestButtonPan[kEngineTestCount] = {
    833, 833,   // torque
    833, 1000,  // propeller speed
    833, 833,   // Nh
    833, 1333,  // NL
    833, 833,   // ITT
    833, 1000,  // fuel flow
};

template <int I>
int32_t TestButton(gauge::Point*, uint32_t) {
    PlayClick(&SoundSet[kSoundClickTiny], kTestButtonPan[I]);
    // Each press restarts the full count; it does not add to what remains.
    EngineTestCountdown[I] = kEngineTestLoad;
    return 0;
}

// ---------------------------------------------------------------------------
// Static element data

constexpr uint32_t kHiddenLit = gauge::kImageHidden | gauge::kImageLuminous;

// Readout digits: amber seven-segment figures on black, right-aligned.
constexpr TextStyle ReadoutStyle(const ed::ReadoutLayout& r) {
    return {"Quartz", r.font_height, 0x0000B4FFu, 0x00000000u, 2};
}

// Uses only the pivot of needle n; the centre comes from the dial layout.
constexpr gauge::Point Pivot(const ed::DialLayout& d, int n) {
    const ed::NeedleGeometry g = ed::Needle(d, n);
    return {g.pivot_x, g.pivot_y};
}

// A needle pair (unlit, lit) of needle n of a dial.
constexpr NeedleElement DialNeedle(ed::Dial dial, int n, bool lit, ElementHeader** next,
                                   uint32_t token, gauge::ElementCallback callback) {
    const ed::DialLayout& d = ed::Layout(dial);
    // Lit copies start hidden and luminous; ShowLighting chooses which copy of each pair is
    // visible.
    return NeedleRecord(lit ? ed::NeedleLitId(dial, n) : ed::NeedleUnlitId(dial, n), ed::Centre(d),
                        ed::Centre(d), Pivot(d, n), lit ? kHiddenLit : 0u, next, token, callback);
}

constexpr ElementHeader Face(ed::Dial dial, bool lit, ElementHeader** next) {
    // Faces sit at the gauge origin.
    return StaticImageRecord(lit ? ed::FaceLitId(dial) : ed::FaceUnlitId(dial), 0, 0,
                             lit ? kHiddenLit : 0u, next);
}

constexpr StringElement Readout(ed::Dial dial, ElementHeader** next,
                                gauge::ElementCallback callback) {
    const ed::ReadoutLayout& r = ed::Layout(dial).readout;
    // Drawn over the window printed on the face (which carries the decimal
    // point); the digits are their own light.
    return TextRecord(r.x, r.y, r.width, r.height, ReadoutStyle(r),
                      gauge::kImageTransparent | gauge::kImageLuminous, next, callback);
}

constexpr IconElement OverLimitLamp(ed::Dial dial, ElementHeader** next) {
    // The lamp starts hidden, and the dial callbacks show it when the stored value passes its
    // limit.
    const ed::Box b = ed::OverLimitLampBox(ed::Layout(dial));
    return IconRecord(ed::kOverLimitLampId, b.x, b.y, kHiddenLit, next);
}

// Torque: 0 lit face, 1 unlit face, 2 readout, 3/4 needle unlit/lit,
// 5/6 reference needle unlit/lit, 7 over-limit lamp.
struct TorqueElements {
    // Element 0 and head of the chain reached from the exported element list.
    ElementHeader face_lit;
    ElementHeader face_unlit;
    StringElement readout;
    NeedleElement needle_unlit;
    NeedleElement needle_lit;
    NeedleElement bug_unlit;
    NeedleElement bug_lit;
    IconElement lamp;
    // Row i is element i's link list: its first slot points at element i+1 and its second is null.
    // The last row is all null and ends the chain.
    ElementHeader* next[8][2];
};

// self is the object's own address, taken at compile time so that the links fold into a constinit
// record. The reference needles get token 0, so their callbacks do not use a source value.
template <int E>
constexpr TorqueElements MakeTorque(TorqueElements* self, uint32_t token) {
    constexpr ed::Dial dial = ed::Dial::Torque;
    return {Face(dial, true, self->next[0]),
            Face(dial, false, self->next[1]),
            Readout(dial, self->next[2], TorqueReadout<E>),
            DialNeedle(dial, 0, false, self->next[3], token, TorqueNeedle<E>),
            DialNeedle(dial, 0, true, self->next[4], token, TorqueNeedle<E>),
            DialNeedle(dial, 1, false, self->next[5], 0, TorqueBugNeedle<E>),
            DialNeedle(dial, 1, true, self->next[6], 0, TorqueBugNeedle<E>),
            OverLimitLamp(dial, self->next[7]),
            {{&self->face_unlit, nullptr},
             {&self->readout.header, nullptr},
             {&self->needle_unlit.header, nullptr},
             {&self->needle_lit.header, nullptr},
             {&self->bug_unlit.header, nullptr},
             {&self->bug_lit.header, nullptr},
             {&self->lamp.header, nullptr},
             {nullptr, nullptr}}};
}

// Propeller speed, Nh, NL, fuel flow: 0 lit face, 1 unlit face, 2 readout,
// 3/4 needle unlit/lit.
struct ReadoutDialElements {
    ElementHeader face_lit;
    ElementHeader face_unlit;
    StringElement readout;
    NeedleElement needle_unlit;
    NeedleElement needle_lit;
    // Same chain scheme as TorqueElements, five elements long.
    ElementHeader* next[5][2];
};

// Shared by propeller speed, Nh, NL and fuel flow, which differ only in dial, token and callbacks.
constexpr ReadoutDialElements MakeReadoutDial(ReadoutDialElements* self, ed::Dial dial,
                                              uint32_t token, gauge::ElementCallback needle,
                                              gauge::ElementCallback readout) {
    return {Face(dial, true, self->next[0]),
            Face(dial, false, self->next[1]),
            Readout(dial, self->next[2], readout),
            DialNeedle(dial, 0, false, self->next[3], token, needle),
            DialNeedle(dial, 0, true, self->next[4], token, needle),
            {{&self->face_unlit, nullptr},
             {&self->readout.header, nullptr},
             {&self->needle_unlit.header, nullptr},
             {&self->needle_lit.header, nullptr},
             {nullptr, nullptr}}};
}

// ITT: as the readout dials, plus 5 over-limit lamp.
struct IttElements {
    ElementHeader face_lit;
    ElementHeader face_unlit;
    StringElement readout;
    NeedleElement needle_unlit;
    NeedleElement needle_lit;
    IconElement lamp;
    // Row 5 ends the chain after the lamp at element 5.
    ElementHeader* next[6][2];
};

template <int E>
constexpr IttElements MakeItt(IttElements* self, uint32_t token) {
    constexpr ed::Dial dial = ed::Dial::Itt;
    return {Face(dial, true, self->next[0]),
            Face(dial, false, self->next[1]),
            Readout(dial, self->next[2], IttReadout<E>),
            DialNeedle(dial, 0, false, self->next[3], token, IttNeedle<E>),
            DialNeedle(dial, 0, true, self->next[4], token, IttNeedle<E>),
            OverLimitLamp(dial, self->next[5]),
            {{&self->face_unlit, nullptr},
             {&self->readout.header, nullptr},
             {&self->needle_unlit.header, nullptr},
             {&self->needle_lit.header, nullptr},
             {&self->lamp.header, nullptr},
             {nullptr, nullptr}}};
}

// Oil and fuel temperature: 0 lit face, 1 unlit face, 2/3 first needle
// unlit/lit, 4/5 second needle unlit/lit.
struct TwoNeedleElements {
    ElementHeader face_lit;
    ElementHeader face_unlit;
    NeedleElement a_unlit;
    NeedleElement a_lit;
    NeedleElement b_unlit;
    NeedleElement b_lit;
    // Needles a and b have separate tokens, so they can follow different simulator variables.
    ElementHeader* next[6][2];
};

constexpr TwoNeedleElements MakeTwoNeedle(TwoNeedleElements* self, ed::Dial dial, uint32_t token_a,
                                          gauge::ElementCallback a, uint32_t token_b,
                                          gauge::ElementCallback b) {
    return {Face(dial, true, self->next[0]),
            Face(dial, false, self->next[1]),
            DialNeedle(dial, 0, false, self->next[2], token_a, a),
            DialNeedle(dial, 0, true, self->next[3], token_a, a),
            DialNeedle(dial, 1, false, self->next[4], token_b, b),
            DialNeedle(dial, 1, true, self->next[5], token_b, b),
            {{&self->face_unlit, nullptr},
             {&self->a_unlit.header, nullptr},
             {&self->a_lit.header, nullptr},
             {&self->b_unlit.header, nullptr},
             {&self->b_lit.header, nullptr},
             {nullptr, nullptr}}};
}

// Fuel quantity and fuel-tank temperature: 0 lit face, 1 unlit face, 2/3
// needle unlit/lit.
struct OneNeedleElements {
    ElementHeader face_lit;
    ElementHeader face_unlit;
    NeedleElement unlit;
    NeedleElement lit;
    // Four links: the chain ends after the lit needle.
    ElementHeader* next[4][2];
};

constexpr OneNeedleElements MakeOneNeedle(OneNeedleElements* self, ed::Dial dial, uint32_t token,
                                          gauge::ElementCallback needle) {
    return {Face(dial, true, self->next[0]),
            Face(dial, false, self->next[1]),
            DialNeedle(dial, 0, false, self->next[2], token, needle),
            DialNeedle(dial, 0, true, self->next[3], token, needle),
            {{&self->face_unlit, nullptr},
             {&self->unlit.header, nullptr},
             {&self->lit.header, nullptr},
             {nullptr, nullptr}}};
}

// Source variables of the needles (simulator variable numbers).
constinit TorqueElements gTorque1 = MakeTorque<0>(&gTorque1, 140);
// Each record passes its own address to its maker, which it may use during constant initialisation
// because only the address is taken.
constinit TorqueElements gTorque2 = MakeTorque<1>(&gTorque2, 175);
constinit ReadoutDialElements gRpm1 =
    MakeReadoutDial(&gRpm1, ed::Dial::Rpm, 700, RpmNeedle<0>, RpmReadout<0>);
constinit ReadoutDialElements gRpm2 =
    MakeReadoutDial(&gRpm2, ed::Dial::Rpm, 708, RpmNeedle<1>, RpmReadout<1>);
constinit ReadoutDialElements gNh1 =
    MakeReadoutDial(&gNh1, ed::Dial::Nh, 626, NhNeedle<0>, NhReadout<0>);
constinit ReadoutDialElements gNh2 =
    MakeReadoutDial(&gNh2, ed::Dial::Nh, 645, NhNeedle<1>, NhReadout<1>);
constinit ReadoutDialElements gNl1 =
    MakeReadoutDial(&gNl1, ed::Dial::Nl, 627, NlNeedle<0>, NlReadout<0>);
constinit ReadoutDialElements gNl2 =
    MakeReadoutDial(&gNl2, ed::Dial::Nl, 646, NlNeedle<1>, NlReadout<1>);
constinit IttElements gItt1 = MakeItt<0>(&gItt1, 631);
constinit IttElements gItt2 = MakeItt<1>(&gItt2, 650);
constinit ReadoutDialElements gFf1 =
    MakeReadoutDial(&gFf1, ed::Dial::FuelFlow, 638, FuelFlowNeedle<0>, FuelFlowReadout<0>);
constinit ReadoutDialElements gFf2 =
    MakeReadoutDial(&gFf2, ed::Dial::FuelFlow, 657, FuelFlowNeedle<1>, FuelFlowReadout<1>);
constinit TwoNeedleElements gOil1 =
    MakeTwoNeedle(&gOil1, ed::Dial::Oil, 147, OilTempNeedle<0>, 148, OilPressNeedle<0>);
constinit TwoNeedleElements gOil2 =
    MakeTwoNeedle(&gOil2, ed::Dial::Oil, 182, OilTempNeedle<1>, 183, OilPressNeedle<1>);
constinit OneNeedleElements gFuelQty1 =
    MakeOneNeedle(&gFuelQty1, ed::Dial::FuelQty, 304, FuelQtyNeedle<0>);
constinit OneNeedleElements gFuelQty2 =
    MakeOneNeedle(&gFuelQty2, ed::Dial::FuelQty, 303, FuelQtyNeedle<1>);
constinit OneNeedleElements gFuelTankTemp =
    MakeOneNeedle(&gFuelTankTemp, ed::Dial::FuelTankTemp, 341, FuelTankTempNeedle);
// Token 0: these needles read FuelTemp directly, not source_value.
constinit TwoNeedleElements gFuelTemp =
    MakeTwoNeedle(&gFuelTemp, ed::Dial::FuelTemp, 0, FuelTempNeedleA, 0, FuelTempNeedleB);

constexpr gauge::MouseRect TestButtonRects(int32_t index, gauge::MouseHandler handler, int part) {
    // index / 2 maps the two indicators of a pair onto one dial. This requires the dial
    // enumerators to follow the indicator pairs in order; index 5, for example, gives dial 2.
    const ed::DialLayout& d = ed::Layout(static_cast<ed::Dial>(index / 2));
    const ed::Box b = ed::TestButtonBox(d);
    // Part 0 is the parent area covering the whole dial, part 1 the test button, and any other
    // part ends the list.
    if (part == 0) return MouseParent(d.size, d.size);
    if (part == 1) return MouseChild(b.x, b.y, b.width, b.height, kCursorHand, kClick, handler);
    return MouseEnd();
}

// ---------------------------------------------------------------------------
// Gauge callbacks

// Lit and unlit pairs of each layout.
constexpr LitPair kTorquePairs[] = {{0, 1}, {4, 3}, {6, 5}};
// Each pair is {lit, unlit} element indices in the struct order: {4, 3} is needle_lit and
// needle_unlit. The readout and lamp are not in any pair, so lighting does not toggle them.
constexpr LitPair kReadoutDialPairs[] = {{0, 1}, {4, 3}};
constexpr LitPair kTwoNeedlePairs[] = {{0, 1}, {3, 2}, {5, 4}};
constexpr LitPair kOneNeedlePairs[] = {{0, 1}, {3, 2}};

// Matches the lamp's position in TorqueElements; IttElements puts its lamp at 5.
constexpr int kTorqueLampElement = 7;
constexpr int kIttLampElement = 5;

void ShowLighting(gauge::GaugeHeader* gauge, const LitPair* pairs, int32_t count) {
    // A nonzero second panel-lighting circuit selects the lit copies.
    ApplyLitPairs(FirstElement(gauge), pairs, count, PanelLightingCircuit2.get() != 0);
}

// Keeps the header; true for the update service, the only one with work.
bool UpdateService(int indicator, gauge::GaugeHeader* gauge, int32_t service) {
    // Install and initialise record the header but return false, and any other service does
    // nothing.
    if (service != gauge::kServiceInstall && service != kServiceInitialise &&
        service != gauge::kServiceUpdate) {
        return false;
    }
    EngineGaugeHeader[indicator] = gauge;
    return service == gauge::kServiceUpdate;
}

// The update service of an indicator with a test countdown: the refresh-all
// countdown and the test countdown re-arm the group.
template <int Count>
void TestedDialUpdate(gauge::GaugeHeader* gauge, int32_t* test_countdown,
                      const LitPair (&pairs)[Count]) {
    // Both triggers are evaluated before the ||, so each is consumed on every update even when the
    // other fires.
    const bool all = ConsumeTrigger(&RefreshCountdown[kRefreshAll]);
    const bool test = ConsumeTrigger(test_countdown);
    if (all || test) ArmRefresh(kRefreshEngineInstruments);
    // The refresh group is shared with the follower dials, so one test press also redraws their
    // lighting.
    if (RefreshGroupStep(kRefreshEngineInstruments)) ShowLighting(gauge, pairs, Count);
}

template <int I>
void TorqueCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (!UpdateService(I, gauge, service)) return;
    TestedDialUpdate(gauge, &EngineTestCountdown[I], kTorquePairs);
    ShowElement(FirstElement(gauge), kTorqueLampElement,
                TorqueDisplay[I - kTorque1Indicator] > kTorqueOverLimit);
}

template <int I>
void ReadoutDialCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (!UpdateService(I, gauge, service)) return;
    TestedDialUpdate(gauge, &EngineTestCountdown[I], kReadoutDialPairs);
}

template <int I>
void IttCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (!UpdateService(I, gauge, service)) return;
    TestedDialUpdate(gauge, &EngineTestCountdown[I], kReadoutDialPairs);
    // As with torque, the lamp follows the stored, filtered ITT, including a test value.
    ShowElement(FirstElement(gauge), kIttLampElement,
                IttDisplay[I - kItt1Indicator] > kIttOverLimit);
}

template <int I>
void FuelQtyCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    if (!UpdateService(I, gauge, service)) return;
    // Both fuel-quantity dials consume the same shared countdown.
    TestedDialUpdate(gauge, &FuelQtyTestCountdown, kOneNeedlePairs);
}

// Oil and temperature dials only follow the group that the other
// indicators re-arm.
template <int I, int Count>
void FollowerCallback(gauge::GaugeHeader* gauge, int32_t service, const LitPair (&pairs)[Count]) {
    // Followers have no trigger of their own and only step the group the others arm.
    if (!UpdateService(I, gauge, service)) return;
    if (RefreshGroupStep(kRefreshEngineInstruments)) ShowLighting(gauge, pairs, Count);
}

// Oil temperature: the simulator's record, whole units; with the oil nearly
// gone it climbs toward 17 x (0.2 - q) times the record.
void OilTemperatureStep(int e) {
    // With q at 0.2 or more the needle shows the truncated record. Below that it filters toward
    // (0.2 - q) × record × 17 with weight 1/51. For example, at q 0.1, record 80 and previous 80
    // the target is 136 and the result is 81.1.
    const double q = EngineOilQty[e];
    const double s = PowerplantState.OilTemperatureWord[e];
    if (q >= 0.2) {
        OilTempDisplay[e] = static_cast<float>(std::trunc(s));
    } else {
        OilTempDisplay[e] =
            static_cast<float>(((0.2 - q) * s * 17.0 + 50.0 * OilTempDisplay[e]) / 51.0);
    }
}

// Oil pressure: the simulator's record, whole units; with the oil nearly
// gone it decays, and while the quantity is low it flickers (-2250..+750).
void OilPressureStep(int e) {
    // At q exactly 0.2 the pressure decays while the temperature still shows the record, since the
    // two tests differ (> here, >= there). Decay is 2.5 percent per call.
    const double q = EngineOilQty[e];
    double v =
        q > 0.2 ? std::trunc(PowerplantState.OilPressureWord[e]) : OilPressDisplay[e] * 0.975;
    // rand() % 5 - 3 ranges from -3 to 1, giving steps of 750 from -2250 to +750. This is added to
    // either branch while q lies strictly between 0.1 and 0.4.
    if (q > 0.1 && q < 0.4) v += (std::rand() % 5 - 3) * 750.0;
    OilPressDisplay[e] = static_cast<float>(v);
}

}  // namespace

// Temperature is stepped before pressure for each engine. The two are independent, so the order
// does not change the results.
void OilIndicatorsUpdate() {
    for (int e = 0; e < 2; ++e) {
        OilTemperatureStep(e);
        OilPressureStep(e);
    }
}

// ---------------------------------------------------------------------------
// Gauge table entries

gauge::ElementHeader* Torque1ElementList[2] = {&gTorque1.face_lit, nullptr};
// Each list holds only the head of its chain; every other element is reached through the next
// links built above.
gauge::ElementHeader* Torque2ElementList[2] = {&gTorque2.face_lit, nullptr};
gauge::ElementHeader* Rpm1ElementList[2] = {&gRpm1.face_lit, nullptr};
gauge::ElementHeader* Rpm2ElementList[2] = {&gRpm2.face_lit, nullptr};
gauge::ElementHeader* Nh1ElementList[2] = {&gNh1.face_lit, nullptr};
gauge::ElementHeader* Nh2ElementList[2] = {&gNh2.face_lit, nullptr};
gauge::ElementHeader* NL1ElementList[2] = {&gNl1.face_lit, nullptr};
gauge::ElementHeader* NL2ElementList[2] = {&gNl2.face_lit, nullptr};
gauge::ElementHeader* Itt1ElementList[2] = {&gItt1.face_lit, nullptr};
gauge::ElementHeader* Itt2ElementList[2] = {&gItt2.face_lit, nullptr};
gauge::ElementHeader* ff1ElementList[2] = {&gFf1.face_lit, nullptr};
gauge::ElementHeader* ff2ElementList[2] = {&gFf2.face_lit, nullptr};
gauge::ElementHeader* Oil1ElementList[2] = {&gOil1.face_lit, nullptr};
gauge::ElementHeader* Oil2ElementList[2] = {&gOil2.face_lit, nullptr};
gauge::ElementHeader* F_QTY1ElementList[2] = {&gFuelQty1.face_lit, nullptr};
gauge::ElementHeader* F_QTY2ElementList[2] = {&gFuelQty2.face_lit, nullptr};
gauge::ElementHeader* F_TANK_TEMPElementList[2] = {&gFuelTankTemp.face_lit, nullptr};
gauge::ElementHeader* F_TEMPElementList[2] = {&gFuelTemp.face_lit, nullptr};

// TestButton<index> uses the indicator number as the test-countdown index, so every tested
// indicator's number must fall within EngineTestCountdown and kTestButtonPan.
#define ZU_TEST_BUTTON_RECTS(name, index)                                     \
    gauge::MouseRect name[3] = {TestButtonRects(index, TestButton<index>, 0), \
                                TestButtonRects(index, TestButton<index>, 1), \
                                TestButtonRects(index, TestButton<index>, 2)}
ZU_TEST_BUTTON_RECTS(Torque1MouseRect, kTorque1Indicator);
ZU_TEST_BUTTON_RECTS(Torque2MouseRect, kTorque2Indicator);
ZU_TEST_BUTTON_RECTS(Rpm1MouseRect, kRpm1Indicator);
ZU_TEST_BUTTON_RECTS(Rpm2MouseRect, kRpm2Indicator);
ZU_TEST_BUTTON_RECTS(Nh1MouseRect, kNh1Indicator);
ZU_TEST_BUTTON_RECTS(Nh2MouseRect, kNh2Indicator);
ZU_TEST_BUTTON_RECTS(NL1MouseRect, kNl1Indicator);
ZU_TEST_BUTTON_RECTS(NL2MouseRect, kNl2Indicator);
ZU_TEST_BUTTON_RECTS(Itt1MouseRect, kItt1Indicator);
ZU_TEST_BUTTON_RECTS(Itt2MouseRect, kItt2Indicator);
ZU_TEST_BUTTON_RECTS(ff1MouseRect, kFf1Indicator);
ZU_TEST_BUTTON_RECTS(ff2MouseRect, kFf2Indicator);
#undef ZU_TEST_BUTTON_RECTS

// Each exported callback binds the indicator number that its template uses both as the
// EngineGaugeHeader slot and as the test index.
void Torque1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    TorqueCallback<kTorque1Indicator>(g, s, x);
}
void Torque2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    TorqueCallback<kTorque2Indicator>(g, s, x);
}
void Rpm1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kRpm1Indicator>(g, s, x);
}
void Rpm2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kRpm2Indicator>(g, s, x);
}
void Nh1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kNh1Indicator>(g, s, x);
}
void Nh2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kNh2Indicator>(g, s, x);
}
void NL1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kNl1Indicator>(g, s, x);
}
void NL2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kNl2Indicator>(g, s, x);
}
void Itt1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    IttCallback<kItt1Indicator>(g, s, x);
}
void Itt2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    IttCallback<kItt2Indicator>(g, s, x);
}
void ff1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kFf1Indicator>(g, s, x);
}
void ff2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    ReadoutDialCallback<kFf2Indicator>(g, s, x);
}
// The follower callbacks drop the last argument because FollowerCallback takes the lit-pair table
// in its place.
void Oil1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    FollowerCallback<kOil1Indicator>(g, s, kTwoNeedlePairs);
}
void Oil2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    FollowerCallback<kOil2Indicator>(g, s, kTwoNeedlePairs);
}
void F_QTY1Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    FuelQtyCallback<kFuelQty1Indicator>(g, s, x);
}
void F_QTY2Callback(gauge::GaugeHeader* g, int32_t s, uintptr_t x) {
    FuelQtyCallback<kFuelQty2Indicator>(g, s, x);
}
// The fuel-tank temperature dial has a single needle, so it uses the one-needle pairs.
void F_TANK_TEMPCallback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    FollowerCallback<kFuelTankTempIndicator>(g, s, kOneNeedlePairs);
}
void F_TEMPCallback(gauge::GaugeHeader* g, int32_t s, uintptr_t) {
    FollowerCallback<kFuelTempIndicator>(g, s, kTwoNeedlePairs);
}

}  // namespace zu
