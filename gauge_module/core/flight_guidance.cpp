/*
 * Runs the two-sided autopilot and flight director mode logic once per pass. Panel input arrives
 * through atomic request flags, the knob count and button states. FlightGuidanceTick keeps an
 * airspeed-rate filter current and stops there while the sim is frozen or loading. Otherwise it
 * runs FgcModeSelect on passes where bit 0x02 of its rate argument is set, then Fgc1Step and
 * Fgc2Step. Mode select handles engagement and button modes for both units and copies side 1's
 * modes and targets to side 2. Each step advances captures, targets, TCS and the disconnect alert,
 * and runs that side's control laws when its new-data flag is set.
 */
#include "core/flight_guidance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cabin_link/sound_scheme.h"
#include "core/afcs_messages.h"
#include "core/air_data.h"
#include "core/autopilot_control_laws.h"
#include "core/electrical_system.h"
#include "core/flight_guidance_annunciation.h"
#include "core/flight_guidance_unit.h"
#include "core/flight_persistence.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/radio_altitude_alerting.h"
#include "core/shared_maths.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"
#include "panels/display_control_panels.h"

namespace zu {

// One flag per request index. TakeRequest swaps each one back to zero, so a press is handled once
// even when several passes go by before it is read.
std::atomic<uint8_t> ApButtonRequest[kApRequestCount] = {};
// Running click count of the knob. Steps are taken as the difference from the channel's last_knob,
// not as a count of events.
std::atomic<int32_t> ApKnob{0};
// Bit mask of the units the AP and YD buttons may engage: bit 0 is unit 1 and bit 1 is unit 2
// (tested as 1 << (number - 1)). It starts at 1, so only unit 1 responds until it changes.
std::atomic<int32_t> FGC_comp_AP_master{1};
// Read through u.rnav. While nonzero it keeps StepAlert's alert off, and StepAlert clears it once
// no test or AP DISENG message remains, or when the unit is unpowered.
std::atomic<uint8_t> RnavRequest1{0};
std::atomic<uint8_t> RnavRequest2{0};
// Swapped to zero at the end of each step. A nonzero value runs that side's control laws exactly
// once.
std::atomic<uint8_t> FgcNewData1{0};
std::atomic<uint8_t> FgcNewData2{0};
// A value of 1 means the TCS button is held. StepTcs reads it on every pass, so releasing the
// button ends TCS on the next pass.
std::atomic<uint8_t> TcsButtonState{0};
// SelectDisconnectButton compares this with FgcSelect.last_ap_disconnect_button, so only a press
// acts, not a held button.
std::atomic<uint8_t> ApDisconnectButtonState{0};
// A positive value, together with loss of a localizer signal or a station value of zero, loads the
// over-station countdown in StepStationPassage.
double FgcPassageInput = 0.0;

int32_t FGC_comp_AP1_engaged = 0;
int32_t FGC_comp_AP2_engaged = 0;
int32_t FGC_comp_YD1_engaged = 0;
int32_t FGC_comp_YD2_engaged = 0;
// While above zero, StepAlert lights the alert and sounds it even after a pilot disengagement.
// Both timers start at 360.
int32_t FGC_comp_FGC1_system_test_timer = 360;
int32_t FGC_comp_FGC2_system_test_timer = 360;
int32_t FGC_comp_AP1_vertical_mode = kVertNone;
int32_t FGC_comp_AP2_vertical_mode = kVertNone;
int32_t FGC_comp_AP1_lateral_mode = kLatNone;
int32_t FGC_comp_AP2_lateral_mode = kLatNone;
int32_t FGC_comp_AP1_vertical_armed_mode_1 = 0;
int32_t FGC_comp_AP1_vertical_armed_mode_2 = 0;
int32_t FGC_comp_AP1_lateral_armed_mode = 0;
int32_t FGC_comp_AP2_vertical_armed_mode_1 = 0;
int32_t FGC_comp_AP2_vertical_armed_mode_2 = 0;
int32_t FGC_comp_AP2_lateral_armed_mode = 0;
uint8_t FGC_comp_AP1_dual_approach_mode = 0;
uint8_t FGC_comp_AP2_dual_approach_mode = 0;
int32_t FGC_comp_ZAZ_AP1_GS_CHECK = 0;
int32_t FGC_comp_ZAZ_AP2_GS_CHECK = 0;

// Both sides start on the first VOR record with coupled and nav-select side 1. SelectSources
// re-points them on every mode-select pass.
FgcSideRecord FgcSide1 = {1, 1, &NavSources[kNavVor1], &Ahrs1, kVertNone, {}};
FgcSideRecord FgcSide2 = {1, 1, &NavSources[kNavVor1], &Ahrs2, kVertNone, {}};
uint8_t FmaFlags1[2] = {0, 0};
uint8_t FmaFlags2[2] = {0, 0};
// FgcUnit1 takes slots 0 and 1 of this array, and FgcUnit2 takes slot 3 as its state field.
uint8_t FgcFlags1[4] = {0, 0, 0, 0};
uint8_t FgcSide2Flags[4] = {0, 0, 0, 0};
uint8_t Fgc2TcsActive = 0;
uint8_t FgcState = 0;
uint8_t FdBarSense = 0;
uint8_t FdBarSense2 = 0;

float FgcPitchTarget = 0.0f;
float FgcVsTarget = 0.0f;
int32_t FgcIasTarget = 0;
float FGC_comp_AP_prog_alt = 0.0f;
// One limit shared by both units. Most mode presses reset it to 25, and TCS may set it to the
// current bank.
double FgcBankLimit = 25.0;
double FgcRollCommand = 0.0;
double FgcRollCommand2 = 0.0;
double FgcHeadingTarget = 0.0;
double FgcHeadingTarget2 = 0.0;
uint32_t FgcFmsLegParam1 = 0;
uint32_t FgcFmsLegParam2 = 0;
int32_t FgcGlideslopeDeviation = 0;
int32_t FgcGlideslopeDeviation2 = 0;
uint8_t AfcsPower1 = 0;
uint8_t AfcsPower2 = 0;
// SelectCopyToFgc2 points this at BaroAltitude2 while side 2 is coupled, and at BaroAltitude1
// otherwise.
const float* BaroAltitudeSource = &BaroAltitude1;

FgcChannelState FgcChannel1 = {0, 0, 0, 0, 0, 0, 0.0, 0.0f, 0, 0, kLatNone, -1, 0, 0};
FgcChannelState FgcChannel2 = {0, 0, 0, 0, 0, 0, 0.0, 0.0f, 0, 0, kLatNone, -1, 0, 0};
FgcSelectState FgcSelect = {0, 0, 0, 0, 0, 0, 0.0};

MapDisplayStateRecord MapDisplayState = {0.0f, 0.0f, 0.0};
// Counted down in SelectRadioSources by CountdownTick; when the call reports true, a full redraw
// is requested with 255.
int32_t RadioLookupHoldoff = 0;
int32_t FGC_comp_HSI1_bearing0_select = 0;
int32_t FGC_comp_HSI1_bearing1_select = 0;
int32_t FGC_comp_HSI2_bearing0_select = 0;
int32_t FGC_comp_HSI2_bearing1_select = 0;
// Both decision heights start at 200.
int32_t FGC_comp_DH_altitude1 = 200;
int32_t FGC_comp_DH_altitude2 = 200;
int32_t FGC_comp_HSI1_heading_sel = 0;
int32_t FGC_comp_HSI2_heading_sel = 0;
uint8_t AirDataFlags[4] = {};
uint8_t AltitudeAlertFlag = 0;

}  // namespace zu

namespace zu {

// Gathers side 1's globals, its flag slots, message lines and control-law records into one
// FgcUnit. The step functions then treat both sides through the same fields; the argument order
// must match FgcUnit's member order.
FgcUnit FgcUnit1() {
    return FgcUnit{1,
                   FGC_comp_AP1_engaged,
                   FGC_comp_YD1_engaged,
                   FGC_comp_AP1_vertical_mode,
                   FGC_comp_AP1_lateral_mode,
                   FGC_comp_AP1_vertical_armed_mode_1,
                   FGC_comp_AP1_vertical_armed_mode_2,
                   FGC_comp_AP1_lateral_armed_mode,
                   FGC_comp_AP1_dual_approach_mode,
                   FGC_comp_ZAZ_AP1_GS_CHECK,
                   FgcState,
                   FdBarSense,
                   FgcFlags1[0],
                   FgcFlags1[1],
                   FgcRollCommand,
                   FgcHeadingTarget,
                   FgcFmsLegParam1,
                   FgcGlideslopeDeviation,
                   AfcsPower1,
                   FGC_comp_FGC1_system_test_timer,
                   RnavRequest1,
                   FgcNewData1,
                   FgcSide1,
                   FgcChannel1,
                   ApLaw1,
                   FgcMessageState1,
                   FgcMessageLines[kMsgSide1Upper],
                   FgcMessageLines[kMsgSide1Lower],
                   FgcMessageLines[kMsgAdvisory1],
                   FmaFlags1,
                   FlightDirectorRollCommand,
                   FlightDirectorPitchCommand,
                   AhrsSource1};
}

// Same as FgcUnit1 for side 2, except that the state field comes from FgcFlags1[3] and the two
// flag fields from Fgc2TcsActive and FgcSide2Flags[1].
FgcUnit FgcUnit2() {
    return FgcUnit{2,
                   FGC_comp_AP2_engaged,
                   FGC_comp_YD2_engaged,
                   FGC_comp_AP2_vertical_mode,
                   FGC_comp_AP2_lateral_mode,
                   FGC_comp_AP2_vertical_armed_mode_1,
                   FGC_comp_AP2_vertical_armed_mode_2,
                   FGC_comp_AP2_lateral_armed_mode,
                   FGC_comp_AP2_dual_approach_mode,
                   FGC_comp_ZAZ_AP2_GS_CHECK,
                   FgcFlags1[3],
                   FdBarSense2,
                   Fgc2TcsActive,
                   FgcSide2Flags[1],
                   FgcRollCommand2,
                   FgcHeadingTarget2,
                   FgcFmsLegParam2,
                   FgcGlideslopeDeviation2,
                   AfcsPower2,
                   FGC_comp_FGC2_system_test_timer,
                   RnavRequest2,
                   FgcNewData2,
                   FgcSide2,
                   FgcChannel2,
                   ApLaw2,
                   FgcMessageState2,
                   FgcMessageLines[kMsgSide2Upper],
                   FgcMessageLines[kMsgSide2Lower],
                   FgcMessageLines[kMsgAdvisory2],
                   FmaFlags2,
                   FlightDirectorRollCommand2,
                   FlightDirectorPitchCommand2,
                   AhrsSource2};
}

// Returns false only when the sound has no buffer. If RestoreSoundBuffer reports nonzero it
// returns true without playing. Otherwise it stops the buffer, rewinds it to 0 and starts it, so a
// sound already playing restarts from the beginning.
bool FgcPlayOnce(int sound_index) {
    SoundObject* object = &SoundSet[sound_index];
    if (object->buffer == nullptr) return false;
    if (RestoreSoundBuffer(object) != 0) return true;
    platform::SoundBufferStop(object->buffer);
    platform::SoundBufferSetCurrentPosition(object->buffer, 0);
    SoundStart(object, 0);
    return true;
}

namespace {

// Capture band of the preselected altitude (feet) by |vertical speed|.
constexpr float kAltSelCaptureBand[16] = {0,   250, 1000, 1500, 2000, 2500, 3000, 4000,
                                          100, 250, 300,  400,  500,  600,  700,  800};
// Passed as the last argument of FgcMessageSet and FgcMessageSetLower for warnings. Engagement
// notices pass 8 or 4 instead.
constexpr int32_t kMessagePasses = 36;
// Pitch target, in degrees, loaded by a go-around or disconnect request.
constexpr double kGoAroundPitch = 9.0;
constexpr double kDefaultBankLimit = 25.0;
constexpr float kPitchTargetLimit = 20.0f;
constexpr float kVsTargetLimit = 3000.0f;
constexpr int32_t kIasTargetMax = 400;
// TCS band in degrees. Below 6 the roll command is zeroed; above 25 the command and bank limit are
// capped.
constexpr double kTcsMinBank = 6.0;
constexpr double kTcsMaxBank = 25.0;

// Steps test single bits of this value so that some work, such as rounding or lamp setting, runs
// only on some passes.
uint32_t Rate() {
    return FrameChangeBits.load(std::memory_order_acquire);
}

// The exchange both reads and clears the flag, so it returns true once per press even if the flag
// was set several times.
bool TakeRequest(int index) {
    return ApButtonRequest[index].exchange(0, std::memory_order_acq_rel) != 0;
}

bool Airborne() {
    return OnGround == 0;
}

bool AnnunciatorPower() {
    return BusPowered.get(kPoweredRightEssential) != 0;
}

// With no nav source, this reads as kSignalNone, so every signal test below fails without
// dereferencing the pointer.
uint8_t SignalType(const FgcUnit& u) {
    return u.side.nav_source != nullptr ? u.side.nav_source->receive_state : kSignalNone;
}

bool FmsSource(const FgcUnit& u) {
    return u.side.nav_source != nullptr && u.side.nav_source->kind == kSourceKindFms;
}

bool RadioSignal(uint8_t signal) {
    return signal == kSignalVor || signal == kSignalLocalizer;
}

// Leaves ap, yd, back_course and go_around unchanged, so callers clear engagement separately.
void ModesOff(FgcUnit& u) {
    u.vertical = kVertNone;
    u.lateral = kLatNone;
    u.arm_alt_sel = 0;
    u.arm_gs = 0;
    u.arm_lateral = 0;
}

void PlayAfcsSound() {
    FgcPlayOnce(kSoundElectricsInit);
}

bool UpperLineReads(const FgcUnit& u, const char* text) {
    return std::strncmp(u.upper_line, text, kFgcMessageTextSize) == 0;
}

// Filtered rate of change of the indicated airspeed, knots per second.
void LongitudinalAccelUpdate() {
    // For example, IAS going from 120 to 120.064 gives a rate of 1.0, and the filtered value then
    // moves 10% of the way toward it. The last IAS is stored before the finite check, so a bad
    // sample is dropped rather than carried into the next difference.
    const double rate = (IndicatedAirspeed - LongitudinalAccelLastIas) / 0.064;
    LongitudinalAccelLastIas = IndicatedAirspeed;
    if (!std::isfinite(rate)) return;
    // Clamping to ±50 keeps one jump in IAS from swamping the filter.
    LongitudinalAccelFiltered += (std::clamp(rate, -50.0, 50.0) - LongitudinalAccelFiltered) * 0.1;
}

// ---------------------------------------------------------------------------
// Mode select and engagement

void SelectPower() {
    // Each unit's power follows its own avionics bus, and the same values mark that side's servos
    // valid.
    AfcsPower1 = LeftAvionicsBus.get() != 0 ? 1 : 0;
    AfcsPower2 = RightAvionicsBus.get() != 0 ? 1 : 0;
    FgcServoValid[0] = AfcsPower1;
    FgcServoValid[1] = AfcsPower2;
}

void SelectGoAround(FgcUnit& u1, FgcUnit& u2) {
    // The disconnect flag is consumed on every pass, whether or not the go-around request is also
    // set.
    const bool disconnect = ApDisconnectRequest.exchange(0, std::memory_order_acq_rel) != 0;
    if (TakeRequest(kApRequestGoAround) || disconnect) {
        for (FgcUnit* u : {&u1, &u2}) {
            if (u->power == 0) continue;
            // For each powered unit, AP drops out and the unit goes to basic lateral with pitch
            // hold at the go-around pitch, with all arms cleared.
            FgcPitchTarget = static_cast<float>(kGoAroundPitch);
            u->ap = 0;
            u->lateral = kLatBasic;
            u->vertical = kVertPitch;
            u->arm_alt_sel = u->arm_gs = u->arm_lateral = 0;
            u->go_around = 1;
        }
    }
    // go_around lasts only while the unit is powered, in pitch mode and has a lateral mode. Any
    // change, including a knob turn or TCS, ends it.
    for (FgcUnit* u : {&u1, &u2}) {
        if (u->vertical != kVertPitch || u->lateral == kLatNone || u->power == 0) u->go_around = 0;
    }
}

// True when any of the three valid entries is nonzero. SelectAhrsAndAirData then drops that side's
// AP.
bool AhrsNotAligned(const AhrsRecord* a) {
    return a->valid[0] != 0 || a->valid[1] != 0 || a->valid[2] != 0;
}

void SelectAhrsAndAirData() {
    // AirDataFlags[2] applies to side 1 and AirDataFlags[3] to side 2.
    if (AhrsNotAligned(AhrsSource1) || AirDataFlags[2] != 0) FGC_comp_AP1_engaged = 0;
    if (AhrsNotAligned(AhrsSource2) || AirDataFlags[3] != 0) FGC_comp_AP2_engaged = 0;
}

void SelectApButton(FgcUnit& u1, FgcUnit& u2) {
    if (!TakeRequest(kApRequestAp)) return;
    const int32_t master = FGC_comp_AP_master.load(std::memory_order_acquire);
    for (FgcUnit* u : {&u1, &u2}) {
        // For example, master 1 lets only unit 1 toggle, and master 3 toggles both.
        if ((master & (1 << (u->number - 1))) == 0) continue;
        if (u->ap == 0) {
            if (!Airborne()) {
                // Engaging on the ground is refused with a message, and the unit stays disengaged.
                FgcMessageSet("ACFT ON GND", 3, kMessagePasses);
                continue;
            }
            // Engaging also engages YD. It gives any unit without a lateral mode basic lateral and
            // pitch hold, so the AP never engages without modes.
            FgcBankLimit = kDefaultBankLimit;
            u->ap = 1;
            u->yd = 1;
            FgcState = 0;
            for (FgcUnit* v : {&u1, &u2}) {
                if (v->lateral == kLatNone) {
                    v->lateral = kLatBasic;
                    v->vertical = kVertPitch;
                }
            }
        } else {
            u->ap = 0;
            // Marks the disengagement as the pilot's, so SelectEngagementMessages shows AP DISENG
            // at level 1 with no sound.
            FgcSelect.manual_disconnect = 1;
        }
    }
}

void SelectDisconnectButton() {
    const uint8_t state = ApDisconnectButtonState.load(std::memory_order_acquire);
    // Only the change to 1 acts: both APs drop and the sound plays once, and holding the button
    // does nothing more.
    if (state == 1 && FgcSelect.last_ap_disconnect_button != 1) {
        FGC_comp_AP1_engaged = 0;
        FGC_comp_AP2_engaged = 0;
        PlayAfcsSound();
    }
    FgcSelect.last_ap_disconnect_button = state;
}

void SelectYdButton(FgcUnit& u1, FgcUnit& u2) {
    if (!TakeRequest(kApRequestYd)) return;
    const int32_t master = FGC_comp_AP_master.load(std::memory_order_acquire);
    for (FgcUnit* u : {&u1, &u2}) {
        // Turning YD off also drops AP on that unit, regardless of the master bits. Turning it on
        // needs the unit's master bit.
        if (u->yd != 0) {
            u->yd = 0;
            u->ap = 0;
        } else if ((master & (1 << (u->number - 1))) != 0) {
            u->yd = 1;
        }
    }
}

void SelectAlignmentHold(FgcUnit& u1, FgcUnit& u2) {
    for (FgcUnit* u : {&u1, &u2}) {
        // While the AHRS redraw countdown is positive, both AP and YD stay off on that unit.
        if (u->ahrs->redraw_countdown > 0) {
            u->ap = 0;
            u->yd = 0;
        }
    }
}

void SelectSides(FgcUnit& u1, FgcUnit& u2) {
    // Zero values are replaced by side 1 so that the toggles below always flip between 1 and 2.
    if (FgcSide1.coupled_side == 0) FgcSide1.coupled_side = 1;
    if (FgcSide1.nav_select_side == 0) FgcSide1.nav_select_side = 1;
    if (TakeRequest(kApRequestMasterTransfer)) {
        // Transferring the coupled side drops AP and clears every mode and arm on both units.
        FgcSide1.coupled_side = FgcSide1.coupled_side == 1 ? 2 : 1;
        for (FgcUnit* u : {&u1, &u2}) {
            u->ap = 0;
            ModesOff(*u);
        }
    }
    if (TakeRequest(kApRequestNavSelectSide)) {
        FgcSide1.nav_select_side = FgcSide1.nav_select_side == 1 ? 2 : 1;
    }
    // Any nav-select value other than 2, including 3, acts on side 1's selector.
    const bool side1 = FgcSide1.nav_select_side != 2;
    // Choosing FMS also clears that channel's over-station flag, so a passage held from a radio
    // source does not carry over.
    if (TakeRequest(kApRequestFmsSource)) {
        (side1 ? NavSourceSel1 : NavSourceSel2) = kNavFms1;
        (side1 ? FgcChannel1 : FgcChannel2).over_station = 0;
    }
    if (TakeRequest(kApRequestVorSource)) {
        // On side 1 the VOR choice is VOR2 when DisplayFormatFlags1[0] is set, and on side 2 it is
        // VOR1 when the transfer flag is set; otherwise each side takes its own VOR.
        if (side1) {
            NavSourceSel1 = DisplayFormatFlags1[0] != 0 ? kNavVor2 : kNavVor1;
        } else {
            NavSourceSel2 = DisplayControlState2.Transfer[0] != 0 ? kNavVor1 : kNavVor2;
        }
    }
}

void SelectHdgAltVsIas(FgcUnit& u1, FgcUnit& u2) {
    // All four requests are consumed on this pass even when several are set together.
    const bool hdg = TakeRequest(kApRequestHdg);
    const bool alt = TakeRequest(kApRequestAlt);
    const bool vs = TakeRequest(kApRequestVs);
    const bool ias = TakeRequest(kApRequestIas);
    if (hdg) FgcBankLimit = kDefaultBankLimit;
    // The VS target starts from the vertical speed at the moment of the press.
    if (vs) FgcVsTarget = static_cast<float>(VerticalSpeedRaw);
    for (FgcUnit* u : {&u1, &u2}) {
        if (hdg) u->lateral = u->lateral == kLatHdg ? kLatWingsLevel : kLatHdg;
        // The toggles apply in turn, so the last one wins. For example, from pitch with ALT and VS
        // both pressed, ALT gives kVertAlt and then VS gives kVertVs.
        if (alt) u->vertical = u->vertical == kVertAlt ? kVertPitch : kVertAlt;
        if (vs) u->vertical = u->vertical == kVertVs ? kVertPitch : kVertVs;
        if (ias) u->vertical = u->vertical == kVertIas ? kVertPitch : kVertIas;
    }
}

void SelectAltSel(FgcUnit& u1, FgcUnit& u2) {
    if (!TakeRequest(kApRequestAltSel)) return;
    for (FgcUnit* u : {&u1, &u2}) {
        // A press toggles the arm. Arming while on the glideslope is rejected with INVALID OP, and
        // the arm is cleared again.
        u->arm_alt_sel = u->arm_alt_sel == 0 ? 1 : 0;
        if (u->arm_alt_sel == 1 && u->vertical == kVertGs) {
            FgcMessageSet("INVALID OP", 1, kMessagePasses);
            u->arm_alt_sel = 0;
        }
    }
}

void SelectNav(FgcUnit& u1, FgcUnit& u2) {
    if (!TakeRequest(kApRequestNav)) return;
    for (FgcUnit* u : {&u1, &u2}) {
        FgcBankLimit = kDefaultBankLimit;
        // A second press, with NAV either armed or active, cancels it; active NAV falls back to
        // wings level.
        if (u->arm_lateral == 1 || u->lateral == kLatNav) {
            u->arm_lateral = 0;
            if (u->lateral == kLatNav) u->lateral = kLatWingsLevel;
            continue;
        }
        const uint8_t signal = SignalType(*u);
        // Arming needs an FMS, VOR or localizer signal. capture_wait makes StepNavArmed hold off
        // capture on its first pass.
        if (signal == kSignalFms || RadioSignal(signal)) {
            u->arm_lateral = 1;
            u->channel.capture_wait = 1;
        } else {
            FgcMessageSetLower("CHECK NAV FREQ", kMessagePasses);
        }
    }
}

void SelectAppr(FgcUnit& u1, FgcUnit& u2) {
    if (!TakeRequest(kApRequestAppr)) return;
    for (FgcUnit* u : {&u1, &u2}) {
        FgcBankLimit = kDefaultBankLimit;
        if (FmsSource(*u)) {
            FgcMessageSetLower("CHECK NAV SOURCE", kMessagePasses);
            continue;
        }
        // Once the glideslope has latched and the unit has left GS, the press is ignored for that
        // unit. The latches are cleared after the loop, so the next press acts.
        if (u->channel.gs_captured_latch != 0 && u->vertical != kVertGs) continue;
        if (u->arm_lateral != 2 && u->lateral != kLatAppr && u->vertical != kVertGs) {
            if (RadioSignal(SignalType(*u))) {
                // APPR arms lateral with value 2 and the glideslope with value 2. Lateral goes to
                // wings level whether or not the arm succeeds.
                u->arm_lateral = 2;
                u->channel.capture_wait = 1;
                u->arm_gs = 2;
            } else {
                FgcMessageSetLower("CHECK NAV FREQ", kMessagePasses);
            }
            u->lateral = kLatWingsLevel;
        } else {
            // Any other state cancels: the APPR arm and GS tracking are cleared, GS falls back to
            // pitch, and lateral goes to wings level.
            if (u->arm_lateral == 2) u->arm_lateral = 0;
            if (u->vertical == kVertGs) u->vertical = kVertPitch;
            u->arm_gs = 0;
            u->back_course = 0;
            u->lateral = kLatWingsLevel;
        }
    }
    FgcChannel1.gs_captured_latch = 0;
    FgcChannel2.gs_captured_latch = 0;
}

void SelectBc(FgcUnit& u1, FgcUnit& u2) {
    if (!TakeRequest(kApRequestBc)) return;
    for (FgcUnit* u : {&u1, &u2}) {
        if (FmsSource(*u)) {
            FgcMessageSetLower("CHECK NAV SOURCE", kMessagePasses);
            continue;
        }
        FgcBankLimit = kDefaultBankLimit;
        // Back course can only start on a localizer signal, and it is armed through the NAV arm
        // value 1.
        if (u->back_course == 0) {
            if (SignalType(*u) == kSignalLocalizer) {
                u->arm_lateral = 1;
                u->channel.capture_wait = 1;
                u->back_course = 1;
            } else {
                FgcMessageSetLower("CHECK NAV FREQ", kMessagePasses);
            }
        } else {
            u->arm_lateral = 0;
            u->back_course = 0;
            // Cancelling during an approach also drops the glideslope to pitch and wings level.
            // Otherwise lateral returns to basic.
            if (u->arm_gs != 0 || u->vertical == kVertGs) {
                u->arm_gs = 0;
                u->vertical = kVertPitch;
                u->lateral = kLatWingsLevel;
            } else {
                u->lateral = kLatBasic;
            }
        }
    }
}

void SelectBackCourseAndStandby(FgcUnit& u1, FgcUnit& u2) {
    for (FgcUnit* u : {&u1, &u2}) {
        // back_course survives only while NAV or APPR is active or a lateral mode is armed.
        if (u->lateral != kLatNav && u->lateral != kLatAppr && u->arm_lateral == 0) {
            u->back_course = 0;
        }
    }
    if (TakeRequest(kApRequestStandby)) {
        FgcBankLimit = kDefaultBankLimit;
        ModesOff(u1);
        ModesOff(u2);
    }
}

void SelectSources() {
    FgcSide1.ahrs = AhrsSource1;
    FgcSide2.ahrs = AhrsSource2;
    // Both sides follow the coupled side's selector. Coupled side 3 reads NavSourceSel2, and the
    // index is clamped to the table so an out-of-range selector cannot index past it.
    const int32_t sel = FgcSide1.coupled_side == 1 ? NavSourceSel1 : NavSourceSel2;
    NavSourceRecord* source = &NavSources[std::clamp(sel, 0, kNavSourceCount - 1)];
    FgcSide1.nav_source = source;
    FgcSide2.nav_source = source;
}

void SelectEngagementMessages(FgcUnit& u1, FgcUnit& u2) {
    FgcSelectState& s = FgcSelect;
    if (TakeRequest(kApRequestMasterSelected)) {
        const int32_t master = FGC_comp_AP_master.load(std::memory_order_acquire);
        // Master value 2 shows the right message and any other value the left one.
        FgcMessageSetLower(master == 2 ? "R AFCS MSTR" : "L AFCS MSTR", 8);
        if (u1.ap != 0 || u2.ap != 0) {
            // Only when an AP is already engaged is engagement moved to the master units. For
            // example, master 2 with unit 1 engaged leaves unit 1 off and unit 2 on.
            u1.ap = (master & 1) != 0 ? 1 : 0;
            u2.ap = (master & 2) != 0 ? 1 : 0;
        }
        if (u1.yd != 0 || u2.yd != 0) {
            u1.yd = (master & 1) != 0 ? 1 : 0;
            u2.yd = (master & 2) != 0 ? 1 : 0;
        }
    }
    const bool ap_before = s.last_ap1 != 0 || s.last_ap2 != 0;
    const bool ap_now = u1.ap != 0 || u2.ap != 0;
    const bool ap_same = s.last_ap1 == u1.ap && s.last_ap2 == u2.ap;
    const bool yd_same = s.last_yd1 == u1.yd && s.last_yd2 == u2.yd;
    // YD messages appear only on passes where AP engagement did not change, so an AP change shows
    // just the AP message.
    if (ap_same && !yd_same) {
        if (s.last_yd1 == 0 && s.last_yd2 == 0) {
            FgcMessageSetLower("YD ENG", 8);
        } else if (u1.yd == 0 && u2.yd == 0) {
            FgcMessageSet("YD DISENG", 1, kMessagePasses);
        }
    }
    if (!ap_before && ap_now) FgcMessageSetLower("AP ENG", 8);
    if (ap_before && !ap_now) {
        // An automatic disengagement shows at level 3 and sounds. manual_disconnect is cleared
        // below, so it applies to this pass only.
        FgcMessageSet("AP DISENG", s.manual_disconnect != 0 ? 1 : 3, kMessagePasses);
        if (s.manual_disconnect == 0) PlayAfcsSound();
    }
    s.last_ap1 = u1.ap;
    s.last_ap2 = u2.ap;
    s.last_yd1 = u1.yd;
    s.last_yd2 = u2.yd;
    s.manual_disconnect = 0;
    // Repeated on every pass while TCS is active in the air.
    if (Airborne() && (u1.tcs != 0 || u2.tcs != 0)) FgcMessageSetLower("TCS ENGAGE", 4);
}

void SelectAlways(FgcUnit& u1, FgcUnit& u2) {
    for (FgcUnit* u : {&u1, &u2}) {
        // Runs whether or not unit 1 is powered: AP needs a lateral mode, and a stall system
        // failure or being on the ground drops AP on both units.
        if (u->lateral == kLatNone) u->ap = 0;
    }
    if (StallSystemFail[0] != 0 || StallSystemFail[1] != 0 || !Airborne()) {
        u1.ap = 0;
        u2.ap = 0;
    }
    // Only unit 1's power is tested here. Losing it clears the VS target and all of unit 1's
    // modes.
    if (u1.power == 0) {
        FgcVsTarget = 0.0f;
        ModesOff(u1);
    }
}

void SelectRadioSources() {
    DmeUpdate();
    if (CountdownTick(&RadioLookupHoldoff)) RedrawRequest.store(255, std::memory_order_release);
}

void SelectCopyToFgc2() {
    // Coupled side 2 uses the second barometric altitude; 1 and 3 use the first.
    BaroAltitudeSource = FgcSide1.coupled_side == 2 ? &BaroAltitude2 : &BaroAltitude1;
    // Side 2 takes side 1's modes, arms, heading target, roll command and side choices on every
    // pass, so side 2's own step never selects modes.
    FGC_comp_AP2_vertical_mode = FGC_comp_AP1_vertical_mode;
    FGC_comp_AP2_lateral_mode = FGC_comp_AP1_lateral_mode;
    FGC_comp_AP2_vertical_armed_mode_1 = FGC_comp_AP1_vertical_armed_mode_1;
    FGC_comp_AP2_vertical_armed_mode_2 = FGC_comp_AP1_vertical_armed_mode_2;
    FGC_comp_AP2_lateral_armed_mode = FGC_comp_AP1_lateral_armed_mode;
    FgcHeadingTarget2 = FgcHeadingTarget;
    FgcRollCommand2 = FgcRollCommand;
    FgcSide2.coupled_side = FgcSide1.coupled_side;
    FgcSide2.nav_select_side = FgcSide1.nav_select_side;
}

// ---------------------------------------------------------------------------
// FGC steps

double BaroAltitude() {
    // Falls back to BaroAltitude1 if the source pointer is null.
    return BaroAltitudeSource != nullptr ? *BaroAltitudeSource : BaroAltitude1;
}

void StepAltSelCapture(FgcUnit& u) {
    if (u.arm_alt_sel == 0) return;
    // The error is truncated to whole feet. For example, at 9650 ft with 10000 selected, the error
    // is 350, and capture happens once the band for the current |VS| is greater than 350.
    const double error = std::trunc(std::fabs(BaroAltitude() - AIRDATA_comp_selected_alt));
    const double band =
        TableLookup8(kAltSelCaptureBand, static_cast<float>(std::abs(VerticalSpeedRaw)));
    if (error < band) {
        u.arm_alt_sel = 0;
        u.vertical = kVertAlt;
        // The programmed altitude becomes the selected altitude, so ALT holds the preselected
        // value rather than the altitude at capture.
        FGC_comp_AP_prog_alt = static_cast<float>(AIRDATA_comp_selected_alt);
    }
}

void StepGsCapture(FgcUnit& u) {
    // The glideslope arm value is 2. While armed, GS tracking is dropped to pitch and gs_check is
    // cleared until capture.
    if (u.arm_gs != 2) return;
    if (u.vertical == kVertGs) u.vertical = kVertPitch;
    u.gs_check = 0;
    const NavSourceRecord* src = u.side.nav_source;
    // A non-localizer signal disarms the glideslope; src is used only after this check.
    if (SignalType(u) != kSignalLocalizer) {
        u.arm_gs = 0;
        return;
    }
    // Capture needs a live glideslope, a deviation between -50 and 120 (exclusive) and APPR
    // active. gs_check then lets StepGlideslope compute a descent rate.
    if (src->glideslope_alive != 0 && u.gs_deviation > -50 && u.gs_deviation < 120 &&
        u.lateral == kLatAppr) {
        u.gs_check = 1;
        u.arm_gs = 0;
        u.vertical = kVertGs;
    }
}

void StepNavArmed(FgcUnit& u, uint8_t wait_before) {
    // Runs only for the NAV arm value 1 and not while over a station.
    if (u.arm_lateral != 1 || u.channel.over_station != 0) return;
    const uint8_t signal = SignalType(u);
    // A localizer forces HDG while armed. Other signals keep HDG, roll hold or wings level and
    // replace any other mode with HDG.
    if (signal == kSignalLocalizer) {
        u.lateral = kLatHdg;
    } else if (u.lateral != kLatHdg && u.lateral != kLatRollHold && u.lateral != kLatWingsLevel) {
        u.lateral = kLatHdg;
    }
    if (RadioSignal(signal)) {
        // A deviation of 126 or more keeps waiting. Within that, capture completes on this pass if
        // no wait was pending at its start, or at once on a localizer.
        if (std::fabs(u.channel.lateral_deviation) >= 126.0) {
            u.channel.capture_wait = 1;
        } else {
            u.channel.nav_capture_started = 1;
            if (wait_before == 0 || signal == kSignalLocalizer) {
                u.arm_lateral = 0;
                u.lateral = kLatNav;
                u.channel.nav_capture_started = 0;
            }
        }
    } else {
        // A signal that is neither VOR nor localizer disarms NAV.
        u.arm_lateral = 0;
        u.channel.capture_wait = 1;
    }
    // An FMS source goes straight to NAV, overriding whatever the radio branches set.
    if (FmsSource(u)) {
        u.lateral = kLatNav;
        u.arm_lateral = 0;
    }
}

void StepApprArmed(FgcUnit& u, uint8_t wait_before) {
    if (u.arm_lateral != 2) return;
    // HDG is flown while APPR is armed. Capture follows the same deviation and wait rules as NAV,
    // and there is no FMS path.
    u.lateral = kLatHdg;
    const uint8_t signal = SignalType(u);
    if (RadioSignal(signal)) {
        if (std::fabs(u.channel.lateral_deviation) < 126.0) {
            u.channel.appr_capture_started = 1;
            if (wait_before == 0 || signal == kSignalLocalizer) {
                u.lateral = kLatAppr;
                u.channel.appr_capture_started = 0;
                u.arm_lateral = 0;
            }
        }
    } else {
        u.channel.capture_wait = 1;
        u.arm_lateral = 0;
    }
}

// The knob's clicks since the last pass; `knob` is the count read once at
// the start of this step, so a click made meanwhile counts on the next pass.
int32_t KnobSteps(FgcUnit& u, int32_t knob) {
    const int32_t steps = knob - u.channel.last_knob;
    if (steps != 0) {
        u.go_around = 0;
        u.channel.last_knob = knob;
    }
    return steps;
}

double CurrentPitch(const FgcUnit& u) {
    // The AHRS pitch is negated here, so every pitch target in this file uses the opposite sign to
    // ahrs->pitch.
    return -u.ahrs->pitch;
}

void StepIasPitch(FgcUnit& u) {
    // For example, a target of 200 kt at 190 kt gives e = 3.3, clamped to 2.5. With no
    // acceleration, s = 6.25 / 4 = 1.5625, clamped to 0.54, so the target drops by 0.54 × 0.0375 =
    // 0.02025 degrees on this pass.
    const double e = std::clamp((FgcIasTarget - IndicatedAirspeed) * 0.33, -2.5, 2.5);
    const double a = e - LongitudinalAccelFiltered;
    double s = a > 0.0 ? a * a / (a + 1.5) : -a * a / (1.5 - a);
    s = std::clamp(s, -0.54, 0.54);
    double target = std::clamp(FgcPitchTarget - s * 0.0375, -20.0, 20.0);
    // With no AP engaged, the target stays within 3 degrees of the current pitch. A non-finite
    // result leaves the old target.
    if (FGC_comp_AP1_engaged == 0 && FGC_comp_AP2_engaged == 0) {
        const double p = CurrentPitch(u);
        target = std::clamp(target, p - 3.0, p + 3.0);
    }
    if (std::isfinite(target)) FgcPitchTarget = static_cast<float>(target);
}

void StepGlideslope(FgcUnit& u) {
    // The arm is cleared on entry and set again below only when lateral is no longer APPR.
    u.arm_gs = 0;
    const NavSourceRecord* src = u.side.nav_source;
    if (SignalType(u) == kSignalLocalizer && src->glideslope_alive != 0) {
        // The sine of the glideslope angle is refreshed only on passes with bit 0x10 set. The
        // stored inclination is scaled by 360/65536 and converted from degrees to radians.
        if (Rate() & 0x10) {
            const double angle = src->glideslope_inclination * (360.0 / 65536.0);
            FgcSelect.gs_sine = std::sin(angle * 0.017453292519943295);
        }
        if (u.gs_check == 0) {
            FgcVsTarget = 0.0f;
        } else {
            // The result is capped at 0 and clamped to -3000. For example, a ground-speed product
            // of -700 with a deviation of 10 gives -760.
            const double vs = GroundSpeed * FgcSelect.gs_sine * 101.26666 - u.gs_deviation * 6.0;
            FgcVsTarget = static_cast<float>(std::clamp(std::min(0.0, vs), -3000.0, 0.0));
            // The first FMA flag is set while |deviation| is under 25, and the latch blocks APPR
            // from re-arming the glideslope.
            u.fma_flags[0] = std::abs(u.gs_deviation) < 25 ? 1 : 0;
            u.channel.gs_captured_latch = 1;
        }
        u.arm_alt_sel = 0;
    } else {
        // Losing the localizer or a live glideslope drops to pitch.
        u.vertical = kVertPitch;
        u.gs_check = 0;
    }
    if (u.lateral != kLatAppr) {
        u.vertical = kVertPitch;
        u.arm_gs = 2;
    }
}

void StepVerticalWork(FgcUnit& u, int32_t knob) {
    // Read before the switch, so any knob turn also ends a go-around, whatever the mode.
    const int32_t steps = KnobSteps(u, knob);
    switch (u.vertical) {
        case kVertPitch:
            if (steps != 0) {
                // Each click moves the pitch target 0.1 degree the opposite way: 3 clicks from 5.0
                // give 4.7.
                FgcPitchTarget = std::clamp(FgcPitchTarget - 0.1f * static_cast<float>(steps),
                                            -kPitchTargetLimit, kPitchTargetLimit);
            }
            break;
        case kVertAlt:
            if (steps != 0) {
                u.vertical = kVertPitch;
                FgcMessageSet("VERT MODE OFF", 2, kMessagePasses);
            }
            break;
        case kVertVs:
            if (steps != 0) {
                // Each click moves the target 100.1 fpm the opposite way. On passes with bit 0x04
                // set it is truncated to hundreds: -1201.2 × 1.001 × 0.01 = -12.024, giving -1200.
                FgcVsTarget = std::clamp(FgcVsTarget - 100.1f * static_cast<float>(steps),
                                         -kVsTargetLimit, kVsTargetLimit);
            }
            if (Rate() & 0x04) {
                FgcVsTarget = static_cast<float>(std::trunc(FgcVsTarget * 1.001 * 0.01) * 100.0);
            }
            break;
        case kVertIas:
            // One knot per click, kept within 0 to 400, and then the pitch law runs on every pass
            // in IAS mode.
            if (steps != 0) FgcIasTarget = std::clamp(FgcIasTarget + steps, 0, kIasTargetMax);
            StepIasPitch(u);
            break;
        case kVertGs:
            StepGlideslope(u);
            break;
        default:
            break;
    }
}

void StepStationPassage(FgcUnit& u) {
    FgcChannelState& c = u.channel;
    const uint8_t signal = SignalType(u);
    // A localizer channel whose signal disappears while passage input is positive starts a
    // 64-count countdown.
    if (FgcPassageInput > 0.0 && signal == kSignalNone && c.signal_kind == kSignalLocalizer) {
        c.over_station_countdown = 64;
    }
    if (c.signal_kind == kSignalLocalizer) {
        c.over_station = CountdownTick(&c.over_station_countdown) ? 1 : 0;
    }
    // FMS NAV needs no passage handling and keeps its mode.
    if (FmsSource(u) && u.lateral == kLatNav) return;
    if (!RadioSignal(signal)) {
        // Without a VOR or localizer signal, lateral drops to wings level unless over a station.
        if (c.over_station == 0) u.lateral = kLatWingsLevel;
        return;
    }
    // A deviation of 127 or more puts the mode back to armed (NAV to 1, APPR to 2) and flies wings
    // level, unless over a station.
    if (std::fabs(c.lateral_deviation) >= 127.0) {
        if (c.over_station == 0) {
            u.arm_lateral = u.lateral == kLatNav ? 1 : 2;
            u.lateral = kLatWingsLevel;
        }
        return;
    }
    // A zero station value on a localizer with passage input, or a VOR station value above 50000
    // in NAV, starts a 32-count countdown.
    if (signal == kSignalLocalizer && c.station_value == 0.0f && FgcPassageInput > 0.0) {
        c.over_station_countdown = 32;
    }
    if (signal == kSignalVor && u.lateral == kLatNav && c.station_value > 50000.0f) {
        c.over_station_countdown = 32;
    }
    c.over_station = CountdownTick(&c.over_station_countdown) ? 1 : 0;
    const int32_t mode = u.lateral;
    // Every active mode that reaches here clears its arm. APPR re-arms the glideslope only if it
    // has not latched, is not tracking, the inclination is nonzero and the signal is a localizer.
    u.arm_lateral = 0;
    if (mode == kLatAppr) {
        if (c.gs_captured_latch == 0 && u.vertical != kVertGs &&
            u.side.nav_source->glideslope_inclination != 0 && signal == kSignalLocalizer) {
            u.arm_gs = 2;
        }
    } else {
        u.arm_gs = 0;
    }
}

void StepLateralWork(FgcUnit& u) {
    switch (u.lateral) {
        case kLatBasic:
        case kLatWingsLevel:
            u.roll_command = 0.0;
            break;
        case kLatHdg: {
            // Coupled side 3 leaves the heading target unchanged. For sides 1 and 2, the target is
            // that side's HSI heading select plus 0.35, minus the AHRS heading bias.
            const int32_t side = FgcSide1.coupled_side;
            if (side == 1 || side == 2) {
                const int32_t sel =
                    side == 1 ? FGC_comp_HSI1_heading_sel : FGC_comp_HSI2_heading_sel;
                u.heading_target = (sel + 0.35) - u.ahrs->heading_bias;
            }
            break;
        }
        case kLatNav:
        case kLatAppr:
            StepStationPassage(u);
            break;
        default:
            break;
    }
}

bool DualApproachConditions(const FgcUnit& u) {
    // Dual approach needs both sides powered, a radio altitude from 26 to 1199 inclusive, APPR
    // with GS, and a localizer on both VOR receivers.
    return AfcsPower1 != 0 && AfcsPower2 != 0 && RadioAltitudeReadoutValue >= 26 &&
           RadioAltitudeReadoutValue <= 1199 && u.lateral == kLatAppr && u.vertical == kVertGs &&
           NavSources[kNavVor1].receive_state == kSignalLocalizer &&
           NavSources[kNavVor2].receive_state == kSignalLocalizer;
}

void EnterDualApproach(FgcUnit& u) {
    u.dual = 1;
    // The side is saved only when not already 3, so repeated dual passes keep the side chosen
    // before the approach.
    if (FgcSide1.coupled_side != 3) u.channel.saved_coupled_side = FgcSide1.coupled_side;
    FgcSide1.coupled_side = 3;
}

void StepNotDual(FgcUnit& u) {
    u.dual = 0;
    // Outside dual approach only one AP and one YD may stay engaged, and side 1 wins.
    if (FGC_comp_AP1_engaged != 0 && FGC_comp_AP2_engaged != 0) FGC_comp_AP2_engaged = 0;
    if (FGC_comp_YD1_engaged != 0 && FGC_comp_YD2_engaged != 0) FGC_comp_YD2_engaged = 0;
    const int32_t saved = u.channel.saved_coupled_side;
    // The saved side is restored only when it is 1 or 2, so a dual state with no saved side stays
    // at 3.
    if (FgcSide1.coupled_side == 3 && (saved == 1 || saved == 2)) FgcSide1.coupled_side = saved;
}

void StepTcs(FgcUnit& u) {
    const bool active =
        TcsButtonState.load(std::memory_order_acquire) == 1 && u.power != 0 && Airborne();
    if (!active) {
        u.tcs = 0;
        // The lateral mode is recorded only while TCS is inactive, so the mode from before TCS
        // decides the mode during it.
        u.channel.tcs_lateral_mode = u.lateral;
        return;
    }
    u.tcs = 1;
    const double bank = u.ahrs->bank;
    const double magnitude = std::fabs(bank);
    // For example, a bank of 15 gives a roll command of -15, a bank limit of 15 and roll hold. A
    // bank of 30 gives -25 with limit 25, and a bank of 4 gives 0 with wings level.
    u.roll_command = std::clamp(-bank, -kTcsMaxBank, kTcsMaxBank);
    FgcBankLimit =
        magnitude >= kTcsMinBank && magnitude <= kTcsMaxBank ? magnitude : kDefaultBankLimit;
    if (magnitude < kTcsMinBank) u.roll_command = 0.0;
    const int32_t before = u.channel.tcs_lateral_mode;
    if (before == kLatWingsLevel || before == kLatBasic || before == kLatRollHold) {
        u.lateral = magnitude < kTcsMinBank ? kLatWingsLevel : kLatRollHold;
    }
    u.go_around = 0;
}

void StepBasicLateral(FgcUnit& u) {
    // Unit 2 also treats wings level as basic, which clears its leg parameter and roll command.
    const bool basic = u.lateral == kLatBasic || u.lateral == kLatNone ||
                       (u.number == 2 && u.lateral == kLatWingsLevel);
    if (!basic) return;
    FgcBankLimit = kDefaultBankLimit;
    u.leg_param = 0;
    u.roll_command = 0.0;
}

void StepSyncTargets(FgcUnit& u) {
    const bool tcs = u.tcs != 0;
    const bool full = u.number == 1;
    // Unit 1 syncs targets unless its mode owns them (ALT for the altitude, IAS for the speed,
    // VS/IAS/GS for the VS). Unit 2 syncs only during TCS, and TCS syncs in every mode.
    if ((full || tcs) && !(u.vertical == kVertAlt && !tcs)) {
        FGC_comp_AP_prog_alt = static_cast<float>(BaroAltitude());
    }
    if (full && !(u.vertical == kVertIas && !tcs)) {
        FgcIasTarget = std::clamp(TruncToInt32(IndicatedAirspeed), 0, kIasTargetMax);
    }
    const bool vs_mode = u.vertical == kVertVs || u.vertical == kVertIas || u.vertical == kVertGs;
    if ((full || tcs) && !(vs_mode && !tcs)) {
        FgcVsTarget =
            std::clamp(static_cast<float>(VerticalSpeedRaw), -kVsTargetLimit, kVsTargetLimit);
    }
    // A go-around holds its pitch target, whichever value set the flag.
    if ((u.vertical != u.side.previous_vertical_mode || tcs) && u.go_around == 0) {
        // The pitch target snaps to the current pitch, within ±20, on a vertical mode change or
        // during TCS.
        FgcPitchTarget = static_cast<float>(
            std::clamp(CurrentPitch(u), -double{kPitchTargetLimit}, double{kPitchTargetLimit}));
    }
    u.side.previous_vertical_mode = u.vertical;
}

void StepBasicModes(FgcUnit& u) {
    const bool no_lateral = u.lateral == kLatNone;
    const bool no_vertical = u.vertical == kVertNone;
    // If one axis has a mode, the other gets a default, and with neither the unit is left
    // modeless.
    if (no_lateral && no_vertical) return;
    if (no_vertical) u.vertical = kVertPitch;
    if (no_lateral) u.lateral = kLatWingsLevel;
}

void StepAlert(FgcUnit& u) {
    const bool ap_diseng = UpperLineReads(u, "AP DISENG");
    const int32_t code = u.messages.code.load(std::memory_order_acquire);
    const bool on = ((ap_diseng && code != 0) || u.test_timer > 0) &&
                    u.rnav.load(std::memory_order_acquire) == 0 && AnnunciatorPower();
    // The pilot's own disengagement with the AP button (code 1) lights the
    // alert without the sound; the self-test always sounds it.
    const bool pilot_disengaged = ap_diseng && code == 1 && u.test_timer <= 0;
    SoundObject* sound = &SoundSet[kSoundApDisconnect];
    if (on) {
        // The lamp is set only on passes with bit 0x10 set but is cleared at once, so lighting can
        // lag by a few passes.
        if (Rate() & 0x10) u.alert_lamp = 1;
    } else {
        u.alert_lamp = 0;
    }
    // Outside a pilot disengagement the alert sound starts with 1 if not already playing.
    // Otherwise it is stopped and rewound, either while on or when AP has not changed since the
    // last pass.
    if (on && !pilot_disengaged) {
        if (sound->buffer != nullptr && !SoundPlaying(kSoundApDisconnect) &&
            RestoreSoundBuffer(sound) == 0) {
            SoundStart(sound, 1);
        }
    } else if ((on || u.ap == u.channel.last_ap_engaged) && sound->buffer != nullptr) {
        platform::SoundBufferStop(sound->buffer);
        platform::SoundBufferSetCurrentPosition(sound->buffer, 0);
    }
    if ((u.test_timer == 0 && !ap_diseng) || u.power == 0) {
        u.rnav.store(0, std::memory_order_release);
    }
}

// Step 9, powered or not: the knob's count is taken as seen, so clicks made
// while the computer is unpowered are never applied later.
void StepKeepKnob(FgcUnit& u, int32_t knob) {
    u.channel.last_knob = knob;
}

void StepClose(FgcUnit& u) {
    ApDisconnectSoundSelect();
    // Stored for StepAlert's next comparison. AC bus 3 feeds unit 1's YD and bus 2 feeds unit 2's.
    u.channel.last_ap_engaged = u.ap;
    if (AcBusPowered.get(u.number == 1 ? 3 : 2) == 0) u.yd = 0;
}

}  // namespace

void FgcModeSelect() {
    // Button handling runs only while side 1 has power. Without it, AP and YD drop on both units
    // and both FMS leg parameters reset.
    FgcUnit u1 = FgcUnit1();
    FgcUnit u2 = FgcUnit2();
    SelectPower();
    SelectGoAround(u1, u2);
    if (AfcsPower1 != 0) {
        SelectAhrsAndAirData();
        SelectApButton(u1, u2);
        SelectDisconnectButton();
        SelectYdButton(u1, u2);
        SelectAlignmentHold(u1, u2);
        SelectSides(u1, u2);
        SelectHdgAltVsIas(u1, u2);
        SelectAltSel(u1, u2);
        SelectNav(u1, u2);
        SelectAppr(u1, u2);
        SelectBc(u1, u2);
        SelectBackCourseAndStandby(u1, u2);
        SelectSources();
        SelectEngagementMessages(u1, u2);
    } else {
        u1.ap = u1.yd = u2.ap = u2.yd = 0;
        FgcFmsLegParam1 = 0;
        FgcFmsLegParam2 = 0;
    }
    // These run whatever the power state, so ground and stall checks and side 2's copy happen on
    // every mode-select pass.
    SelectAlways(u1, u2);
    SelectRadioSources();
    SelectCopyToFgc2();
}

void Fgc1Step() {
    FgcUnit u = FgcUnit1();
    // The knob is read once so that the vertical step and StepKeepKnob see the same count.
    const int32_t knob = ApKnob.load(std::memory_order_acquire);
    FmaTextUpdate();
    AfcsSelfTest1();
    // Taken before the armed steps, so a wait they set delays capture only from the next pass.
    const uint8_t wait_before = u.channel.capture_wait;
    if (u.lateral != kLatNav && u.lateral != kLatAppr) u.channel.over_station = 0;
    if (u.lateral == kLatNone) u.roll_command = 0.0;
    bool dual = false;
    // An unpowered unit skips captures and mode work but still runs TCS, target sync and the
    // alert.
    if (u.power != 0) {
        StepAltSelCapture(u);
        StepGsCapture(u);
        StepNavArmed(u, wait_before);
        StepApprArmed(u, wait_before);
        StepVerticalWork(u, knob);
        StepLateralWork(u);
        dual = DualApproachConditions(u);
        if (dual) EnterDualApproach(u);
    }
    if (!dual) StepNotDual(u);
    StepTcs(u);
    StepBasicLateral(u);
    StepSyncTargets(u);
    StepBasicModes(u);
    StepKeepKnob(u, knob);
    StepAlert(u);
    StepClose(u);
    if (u.new_data.exchange(0, std::memory_order_acq_rel) != 0) ApControlLaws();
}

void Fgc2Step() {
    FgcUnit u = FgcUnit2();
    FgcModeAnnunciation();
    AfcsSelfTest2();
    // Side 2 has no capture or mode work of its own, because SelectCopyToFgc2 gives it side 1's
    // modes. Its dual check runs regardless of power.
    if (u.lateral != kLatNav && u.lateral != kLatAppr) u.channel.over_station = 0;
    if (u.lateral == kLatNone) u.roll_command = 0.0;
    const bool dual = DualApproachConditions(u);
    if (dual) {
        EnterDualApproach(u);
    } else {
        StepNotDual(u);
    }
    StepTcs(u);
    StepBasicLateral(u);
    StepSyncTargets(u);
    StepBasicModes(u);
    StepKeepKnob(u, ApKnob.load(std::memory_order_acquire));
    StepAlert(u);
    StepClose(u);
    if (u.new_data.exchange(0, std::memory_order_acq_rel) != 0) ApControlLaws2();
}

void FlightGuidanceTick(uint32_t rate) {
    LongitudinalAccelUpdate();
    // The airspeed filter keeps running while frozen so that its last sample stays current. All
    // guidance waits until FlightLoadCounter passes 240.
    if (SimFrozen.load(std::memory_order_acquire) != 0 || FlightLoadCounter <= 240) return;
    if (rate & 0x02) FgcModeSelect();
    Fgc1Step();
    Fgc2Step();
}

}  // namespace zu
