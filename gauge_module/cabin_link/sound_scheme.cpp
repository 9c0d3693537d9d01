// The sound scheme (see sound_scheme.h).
#include "cabin_link/sound_scheme.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cabin_link/cabin_entertainment.h"
#include "cabin_link/engine_sound_curves.h"
#include "core/air_conditioning.h"
#include "core/alerting.h"
#include "core/cabin_doors.h"
#include "core/caution_logic.h"
#include "core/electrical_system.h"
#include "core/fire_protection.h"
#include "core/flight_controls.h"
#include "core/flight_guidance.h"
#include "core/fsuipc_client.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/hydraulics.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/settings_file.h"
#include "core/shared_maths.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"
#include "displays/tcas.h"
#include "instruments/com_control_heads.h"
#include "panels/anti_ice_panel.h"
#include "panels/bleed_air_panel.h"
#include "panels/lighting_panels.h"

namespace zu {

// Drives the aircraft's sound set: SoundSystemInit loads every file of kSoundFiles into the
// SoundSet slot of the same index, then each SoundTick call reads the systems' state and sets the
// level, frequency and pan of looping and one-shot sounds. Per-engine records in EngineSound carry
// a filtered blade angle, a slewed sound RPM and a load, computed in that order and fed to the
// curve products of EngineSounds and the split ground equaliser. Sounds started by a change
// compare the live value with a copy kept in SoundSchemeState, which SoundSystemInit seeds so that
// the first tick finds no change. GPWS phrases are spoken word by word through
// VoiceAlertSequencer, with gaps between words and a pause before the row repeats.
char SoundDirectoryPath[256] = {};
// WiperUpdate clamps the position into 170..290 before moving it, so the sweep starts inside that
// range whatever is stored here.
WiperStateRecord WiperState{170, 1};
VoiceAlertSequencerRecord VoiceAlertSequencer{};
EngineSoundRecord EngineSound[2] = {};
SoundSchemeStateRecord SoundSchemeState{};

namespace {

// ---------------------------------------------------------------------------
// The sound set

struct SoundFile {
    const char* name;
    int32_t level;   // initial level, hundredths of a decibel before scaling
    bool in_folder;  // below "sound\"; otherwise below the aircraft folder
};

// In loading order, matching SoundSetIndex.
constexpr SoundFile kSoundFiles[kSoundAnnouncement] = {
    {"click_switch_small.wav", -2200, true},
    {"click_switch_large.wav", -1800, true},
    {"click_tiny.wav", -3000, true},
    {"CL_unlock.wav", -700, true},
    {"CL_lock.wav", -700, true},
    {"PLs_up.wav", -1200, true},
    {"PLs_down.wav", -1200, true},
    {"flaps_selector.wav", -1200, true},
    {"electrical\\electricalsystem.wav", 1000, true},
    {"electrical\\avionics.wav", 3000, true},
    {"computers\\triangle2000.wav", 3000, true},
    {"computers\\revbetahorn.wav", 3000, true},
    {"ap_disc_short.wav", -1000, true},
    {"aircond\\recirc.wav", 1000, true},
    {"aircond\\bleed.wav", 1000, true},
    {"aircond\\forwardvalve.wav", 1000, true},
    {"aircond\\wipers.wav", 0, true},
    {"electrical\\sitbelts.wav", 0, true},
    {"electrical\\call.wav", 1000, true},
    {"computers\\alt_warn.wav", 1000, true},
    {"computers\\stall.wav", 1000, true},
    {"electrical\\stickpusher.wav", 5500, true},
    {"electrical\\firebell1.wav", 1000, true},
    {"computers\\towarning.wav", 1000, true},
    {"electrical\\stickpusher_init.wav", -2500, true},
    {"electrical\\electrics_init_sound.wav", 0, true},
    {"computers\\GPWS_dontsink.wav", 0, true},
    {"computers\\GPWS_flaps.wav", 0, true},
    {"computers\\GPWS_gear.wav", 0, true},
    {"computers\\GPWS_glideslope.wav", 0, true},
    {"computers\\GPWS_minimums.wav", 0, true},
    {"computers\\GPWS_pullup.wav", 0, true},
    {"computers\\GPWS_sinkrate.wav", 0, true},
    {"computers\\GPWS_terrain.wav", 0, true},
    {"computers\\GPWS_toolow.wav", 0, true},
    {"computers\\TCAS_traffic.wav", 0, true},
    {"computers\\com_xchg.wav", 0, true},
    {"engine\\gen_spin3.wav", 0, true},
    {"engine\\N1_sound_2.wav", 0, true},
    {"engine\\gen_spin3.wav", 0, true},
    {"engine\\N1_sound_2.wav", 0, true},
    {"prop\\prop_feather_50_ground_2.wav", 0, true},
    {"prop\\prop_minus3_800_ground.wav", 0, true},
    {"prop\\prop_1050_low_flight.wav", 0, true},
    {"prop\\prop_minus3_reverse_ground.wav", 0, true},
    {"prop\\prop_1200_high_ground_l.wav", 0, true},
    {"prop\\prop_1200_high_flight.wav", 0, true},
    {"prop\\prop_stop2.wav", 0, true},
    {"prop\\prop_feather_50_ground_2.wav", 0, true},
    {"prop\\prop_minus3_800_ground.wav", 0, true},
    {"prop\\prop_1050_low_flight.wav", 0, true},
    {"prop\\prop_minus3_reverse_ground.wav", 0, true},
    {"prop\\prop_1200_high_ground_r.wav", 0, true},
    {"prop\\prop_1200_high_flight.wav", 0, true},
    {"prop\\prop_stop2.wav", 0, true},
    {"prop\\prop_25_800_ground.wav", 0, true},
    {"prop\\prop_25_800_ground.wav", 0, true},
    {"environment\\wind1.wav", 1500, true},
    {"environment\\gearwind1.wav", 1500, true},
    {"Sound\\cnroll3.wav", 1500, false},
    {"sound\\ex_tailbreak01.wav", 1500, false},
    {"external\\env1.wav", 1500, true},
    {"Kmgearup.wav", 1500, true},
    {"Kmgearup.wav", 3500, true},
};

// Chosen in place of "ap_disc_short.wav" once the guidance's self-test is over.
constexpr const char* kApDisconnectLongFile = "ap_disc_long.wav";

// Callers pass SoundSetIndex values, which follow the order of kSoundFiles, so the slot and its
// file share one index.
SoundObject* Obj(int index) {
    return &SoundSet[index];
}

// A nonzero byte counts as powered.
bool Bus(BusPoweredByte bus) {
    return BusPowered.get(bus) != 0;
}

int32_t Trunc(double v) {
    return TruncToInt32(v);
}

// The argument is narrowed to float before the lookup.
double Curve(EngineSoundCurve curve, double x) {
    return TableLookup8(kEngineSoundCurves[curve], static_cast<float>(x));
}

// A sound asked for with no level of its own: started from the beginning at
// the level it was loaded with, as the clicks are. Nothing while paused.
void RestartDirect(int index, int32_t loop) {
    // A missing buffer means the file did not load, so the request is ignored; stopping and
    // rewinding first makes a repeated click restart from the start instead of being lost while
    // the previous one still plays.
    SoundObject* object = Obj(index);
    if (object->buffer == nullptr || HostPauseIndicator != 0) return;
    platform::SoundBufferStop(object->buffer);
    platform::SoundBufferSetCurrentPosition(object->buffer, 0);
    SoundStart(object, loop);
}

// Unlike RestartDirect this ignores the pause indicator, so a stop still takes effect while
// paused; the rewind makes the next start begin at the start.
void StopDirect(int index) {
    SoundObject* object = Obj(index);
    if (object->buffer == nullptr) return;
    platform::SoundBufferStop(object->buffer);
    platform::SoundBufferSetCurrentPosition(object->buffer, 0);
}

void Play(int index, int32_t level, int32_t frequency, int32_t pan, int32_t loop) {
    PlaySoundObject(Obj(index), level, frequency, pan, loop);
}

// At the file's own rate.
void PlayOwnRate(int index, int32_t level, int32_t pan, int32_t loop) {
    // SoundFileRate falls back to 22050 when the file's format is unknown.
    Play(index, level, SoundFileRate(index), pan, loop);
}

// Files marked in_folder resolve below SoundDirectoryPath (the aircraft folder plus "sound\"),
// others below the aircraft folder itself, so "Sound\cnroll3.wav" is found at the aircraft folder
// plus that name. The path is cut off at 511 characters.
void LoadSound(int index, const char* name, bool in_folder, int32_t level) {
    char path[512];
    std::snprintf(path, sizeof path, "%s%s", in_folder ? SoundDirectoryPath : AircraftFolderPath,
                  name);
    SoundObject* object = Obj(index);
    if (index == kSoundPropGroundSplit1 || index == kSoundPropGroundSplit2) {
        // The wide-range player sets no frequency: these two carry the
        // equaliser that the mixer moves with the blade angle and load.
        SoundObjectCreateWithEq(object, path);
        // These objects take their loaded level through the pan/volume call, with pan 0, rather
        // than through SoundSetParams.
        SoundSetPanVolume(object, 0, level);
        return;
    }
    SoundObjectCreate(object, path);
    SoundSetParams(object, 0, 0, level);
}

// ---------------------------------------------------------------------------
// GPWS rows

enum GpwsSound : int8_t {
    // The enum's order indexes kGpwsSoundObject, so kDontSink (0) selects kSoundGpwsDontSink and
    // kTooLow (8) selects kSoundGpwsTooLow.
    kDontSink,
    kFlaps,
    kGear,
    kGlideslope,
    kMinimums,
    kPullUp,
    kSinkRate,
    kTerrain,
    kTooLow
};

// Must list the objects in the order of GpwsSound: its nine entries match the enum's nine members.
constexpr int kGpwsSoundObject[9] = {
    kSoundGpwsDontSink,   kSoundGpwsFlaps,    kSoundGpwsGear,
    kSoundGpwsGlideslope, kSoundGpwsMinimums, kSoundGpwsPullUp,
    kSoundGpwsSinkRate,   kSoundGpwsTerrain,  kSoundGpwsTooLow,
};

// Only the first length entries are spoken; the rest of sounds stays zero and is never reached
// because GpwsVoice wraps position at length.
struct GpwsRow {
    int32_t length;
    int8_t sounds[kGpwsRowLength];
};

// The VoiceAlertIndex value that selects kGpwsTestRow instead of kGpwsRows.
constexpr int kGpwsTestIndex = 20;
// Ticks waited after a word has finished before the next word starts.
constexpr int32_t kGpwsGapTicks = 14;
// Ticks waited after the row's last word has finished before the row begins again; the word gap
// then follows, so the row restarts 114 quiet ticks after its last word.
constexpr int32_t kGpwsRepeatTicks = 100;

// Rows 0..12; row 20 is the test. Indices 13..19 and above 20 have none.
constexpr GpwsRow kGpwsRows[13] = {
    {0, {}},
    {1, {kSinkRate}},
    {3, {kSinkRate, kSinkRate, kPullUp}},
    {2, {kTerrain, kTerrain}},
    {4, {kTerrain, kTerrain, kPullUp, kTerrain}},
    {2, {kTerrain, kTerrain}},
    {1, {kDontSink}},
    {2, {kTooLow, kGear}},
    {2, {kTooLow, kTerrain}},
    {2, {kTooLow, kFlaps}},
    {2, {kTooLow, kTerrain}},
    {1, {kGlideslope}},
    {2, {kMinimums, kMinimums}},
};
// Spoken once per test: GpwsVoice sets GpwsTestAcknowledge after its last word.
constexpr GpwsRow kGpwsTestRow = {3, {kGlideslope, kPullUp, kPullUp}};

// A null result for 13..19 or for indices above 20 leaves GpwsVoice speaking whatever row it
// already held.
const GpwsRow* GpwsRowFor(int32_t index) {
    if (index >= 0 && index <= 12) return &kGpwsRows[index];
    if (index == kGpwsTestIndex) return &kGpwsTestRow;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Engines

constexpr int32_t kEnginePan[2] = {1, -1};  // engine 2 mirrors engine 1

// The pitch in radians times 57 gives degrees; a throttle input below -100 replaces the pitch with
// 1.4 rad, so the angle reads 79.8.
double BladeAngleDegrees(int e) {
    double radians = e == 0 ? PropPitch1 : PropPitch2;
    if (HostThrottleInput[e] < -100) radians = 1.4;
    return radians * 57.0;
}

// Beyond 2 degrees the filtered angle slews 0.25 per call, closer it moves a fifth of the way:
// filtered 30 against 40 gives 30.25, against 31 gives (31 + 120) / 5 = 30.2. blade_previous keeps
// the prior value so SplitGroundSound can take the per-call change. A non-finite result restarts
// from 0.
void FilterBladeAngle(EngineSoundRecord& s, double angle) {
    s.blade_previous = s.blade_filtered;
    const double d = s.blade_filtered - angle;
    if (d > 2.0) {
        s.blade_filtered -= 0.25;
    } else if (d < -2.0) {
        s.blade_filtered += 0.25;
    } else {
        s.blade_filtered = (angle + 4.0 * s.blade_filtered) / 5.0;
    }
    RestartIfNotFinite(s.blade_filtered, 0.0);
}

// Below 875 rpm, or with a non-finite rpm, the sound RPM copies the propeller exactly. Above it,
// step and offset are refreshed whenever the propeller rpm differs from the sound RPM, and the
// sound RPM walks toward rpm + offset by at most step per call: rpm 1000, offset 20, sound RPM 990
// and step 5 give 995. Step is held to at least 1 so the walk always moves.
void FollowSoundRpm(int e, EngineSoundRecord& s) {
    const double rpm = PropRpm[e];
    if (!(rpm >= 875.0)) {
        s.rpm = Trunc(rpm);
        return;
    }
    if (rpm > 874.0 && rpm != static_cast<double>(s.rpm)) {
        s.step = std::max(1, Trunc(Curve(e == 0 ? kCurveStepR1 : kCurveStepR2, s.rpm)));
        s.offset = Trunc(Curve(e == 0 ? kCurveOffsetCmd1 : kCurveOffsetCmd2, PropRpmCommand[e]));
    }
    const int32_t target = Trunc(rpm) + s.offset;
    const int32_t distance = target - s.rpm;
    if (std::abs(distance) <= s.step) {
        s.rpm = target;
    } else {
        s.rpm += distance > 0 ? s.step : -s.step;
    }
}

// The load is the larger of the blade term and the airspeed term, capped at 1 with no floor; the
// airspeed term alone reaches 1 at about 203 knots of IndicatedAirspeed, and 100 gives 0.492.
void ComputeLoad(EngineSoundRecord& s) {
    // The blade term divides by R: it counts for nothing while R is 0.
    const double blade =
        s.rpm != 0 ? Curve(kCurveLoadBlade, s.blade_filtered) / (s.rpm * 0.0025) : 0.0;
    s.load = std::min(1.0, std::max(blade, IndicatedAirspeed * 0.00492264));
}

// Each sound's level is a product of curve lookups of Nh, sound RPM, blade angle, airspeed, RPM
// command or load, often times a scale; engine 2 uses the same code through the index offset and a
// mirrored pan.
void EngineSounds(int e, EngineSoundRecord& s) {
    const double nh = (e == 0 ? Nh1State : Nh2State).nh;
    const double r = s.rpm;
    const double blade = s.blade_filtered;
    const double ias = IndicatedAirspeed;
    const double cmd = PropRpmCommand[e];
    const double load = s.load;
    const int32_t side = kEnginePan[e];
    // The offset assumes engine 2's propeller sounds follow engine 1's in the same order and
    // spacing, as kSoundFiles lists them (feather, 800 ground, low flight, reverse, high ground,
    // high flight, stop).
    const int base = e == 0 ? 0 : kSoundPropFeather2 - kSoundPropFeather1;

    // Averaging with the previous value halves the remaining gap each call: from 0 toward a target
    // of 4000 it reads 2000, then 3000, then 3500.
    s.n1_level = (Curve(kCurveN1Nh, nh) * Curve(kCurveN1R, r) * Curve(kCurveN1Load, load) * 7500.0 +
                  s.n1_level) /
                 2.0;

    // Starter whine, repeated while the engine's start runs (START pressed,
    // not yet ended by the start step) and it turns slowly. The selector
    // only turned starts nothing.
    if (NLValue[e] <= 35.0f && EngineStartRequest[e] != 0) {
        // The pan is -7000 for engine 1 and +7000 for engine 2 through kEnginePan.
        Play(e == 0 ? kSoundGenSpin1 : kSoundGenSpin2, 2500, 22050, -7000 * side, 0);
    }
    Play(e == 0 ? kSoundN1Engine1 : kSoundN1Engine2,
         Trunc(Curve(kCurveN1Blade, blade) * Trunc(s.n1_level * 1.3)),
         Trunc(Curve(kCurveN1Frequency, nh)), -6000 * side, 1);
    Play(kSoundPropFeather1 + base,
         Trunc(Curve(kCurveFeatherNh, nh) * Curve(kCurveFeatherR, r) *
               Curve(kCurveFeatherBlade, blade) * 7000.0),
         Trunc(Curve(kCurveFeatherFreq, r)), -8000 * side, 1);

    // After the stop sound starts, it cannot start again for 128 calls, and not while it is still
    // playing; the window uses the propeller's own rpm, not the slewed sound RPM.
    if (s.stop_hold > 0) --s.stop_hold;
    if (blade > 40.0 && PropRpm[e] > 550.0 && PropRpm[e] < 870.0 &&
        !SoundPlaying(kSoundPropStop1 + base) && s.stop_hold == 0) {
        Play(kSoundPropStop1 + base, 5200, e == 0 ? 23050 : 22450, -6500 * side, 0);
        s.stop_hold = 128;
    }

    // The frequency follows the sound RPM linearly: 1000 rpm gives 28000 for engine 1 and 26000
    // for engine 2.
    Play(kSoundPropGround1 + base,
         Trunc(Curve(kCurveGroundBlade, blade) * Curve(kCurveGroundR, r) *
               Curve(kCurveGroundIas, ias) * Curve(kCurveGroundLoad, load) * 6000.0),
         Trunc(r * (e == 0 ? 28 : 26)), -5000 * side, 1);
    Play(kSoundPropLowFlight1 + base,
         Trunc(Curve(kCurveLowBlade, blade) * Curve(kCurveLowR, r) * Curve(kCurveLowCmd, cmd) *
               Curve(kCurveLowLoad, load) * 7500.0),
         Trunc(r * 24), -5000 * side, 1);
    // The reverse and high-ground levels have no scale factor: the curve product itself is the
    // level.
    Play(kSoundPropReverse1 + base,
         Trunc(Curve(kCurveReverseBlade, blade) * Curve(kCurveReverseLever, PowerLeverPosition[e]) *
               Curve(kCurveReverseR, r) * Curve(kCurveReverseIas, ias) *
               Curve(kCurveReverseLoad, load)),
         Trunc(Curve(kCurveReverseFreq, r)), -3000 * side, 1);
    Play(kSoundPropHighGround1 + base,
         Trunc(Curve(kCurveHighGrBlade, blade) * Curve(kCurveHighGrR, r) *
               Curve(kCurveHighGrCmd, cmd) * Curve(kCurveHighGrLoad, load)),
         Trunc(r * 18), -1000 * side, 1);
    Play(kSoundPropHighFlight1 + base,
         Trunc(Curve(kCurveHighFlBlade, blade) * Curve(kCurveHighFlR, r) *
               Curve(kCurveHighFlCmd, cmd) * Curve(kCurveHighFlLoad, load)),
         Trunc(Curve(kCurveHighFlFreq, r)), -7500 * side, 1);
}

// The split ground sound: the wide-range player on the ground, its
// equaliser following the blade angle and the load.
void SplitGroundSound(int e, EngineSoundRecord& s) {
    // The level follows how fast the filtered blade angle moved this call, so a steady blade angle
    // gives the curve's level at zero rate.
    SoundObject* object = Obj(e == 0 ? kSoundPropGroundSplit1 : kSoundPropGroundSplit2);
    const double rate = std::fabs(s.blade_filtered - s.blade_previous);
    const int32_t level = Trunc(Curve(kCurveSplitRate, rate) * Curve(kCurveSplitR, s.rpm) *
                                Curve(kCurveSplitLever, PowerLeverPosition[e]));
    PlaySoundObjectPanVolume(object, level, OnGround != 0 ? 1 : 0, -8000 * kEnginePan[e], 1);
    if (object->effect == nullptr) return;
    platform::ParamEqParams eq{};
    // The centre follows the blade angle at 32 per degree: 30 degrees gives 960, and anything
    // below 2.5 degrees floors at 80.
    eq.center = static_cast<float>(std::clamp(s.blade_filtered * 32.0, 80.0, 16000.0));
    eq.bandwidth = 12.0f;
    // The load is at most 1, so the gain stays near 1.3 or below; the clamp bounds it at 15 either
    // way.
    eq.gain = static_cast<float>(std::clamp(s.load * 1.3, -15.0, 15.0));
    // Setting the equaliser refilters the whole buffer: it is set again only
    // once the blade angle has moved by a degree or the gain by 0.1 dB.
    if (std::fabs(eq.center - s.eq_center) < 32.0f && std::fabs(eq.gain - s.eq_gain) < 0.1f) {
        return;
    }
    // The cached values change only when the call succeeds, so a failed update is tried again on
    // the next call.
    if (platform::SoundParamEqSetAllParameters(object->effect, eq) >= 0) {
        s.eq_center = eq.center;
        s.eq_gain = eq.gain;
    }
}

bool MainDcPowered() {
    return Bus(kPoweredLeftMainDc) || Bus(kPoweredRightMainDc);
}

// A pack value above 3 counts as open; an open pack with main DC power stops the recirculation
// sound and starts the bleed sound.
void AirConditioningSounds() {
    const int32_t pack0 = AirConditioningState.PackValue[0];
    const int32_t pack1 = AirConditioningState.PackValue[1];
    const bool packs_open = pack0 > 3 || pack1 > 3;

    // Recirculation runs at 0, 30, 35 or 40: the ground term adds 30 when the fan is off (0 < 8)
    // and 5 when it already runs at 35.
    int32_t recirc = Bus(kPoweredLeftSecondary) && AirConditioningState.RecircFan != 0 ? 35 : 0;
    if (pack0 > 4 && pack1 > 4 && PneuPanelSwitches[3] != 0 && OnGround != 0 &&
        Bus(kPoweredRightSecondary)) {
        recirc += recirc < 8 ? 30 : 5;
    }
    if (packs_open && MainDcPowered()) recirc = 0;
    RecircSoundRamp(recirc);

    int32_t bleed = 0;
    if (packs_open && MainDcPowered()) {
        // Each pack counts at most 14, so both wide open give 28 * 1.8 = 50.4, truncated to 50;
        // packs at 5 and 14 give 34.
        bleed = Trunc((std::min(pack0, 14) + std::min(pack1, 14)) * 1.8);
    }
    BleedSoundRamp(bleed);

    // Forward outflow valve: the cabin's pressure differential against its
    // altitude, filtered. The level is held at 25 at most.
    const double m =
        std::min(std::fabs(static_cast<double>(PressurisationState.Differential)), 2.5) *
        PressurisationState2.CabinAltitude;
    double& f = SoundSchemeState.forward_valve_filter;
    // Each call moves the filter a seventeenth of the way toward the new product.
    f = (m + 16.0 * f) / 17.0;
    RestartIfNotFinite(f, 0.0);
    if (f > 5.0) {
        // g reaches its cap of 25 once f passes about 16.7; the level is g times airspeed divided
        // by 3.5, so g 25 at 140 knots gives 1000, and the frequency runs from 17200 up to 18000.
        const double g = std::min(1.5 * f, 25.0);
        Play(kSoundForwardValve, Trunc(g * IndicatedAirspeed * 0.2857142857142857),
             Trunc(g * 40.0 + 17000.0), 0, 1);
    } else {
        Play(kSoundForwardValve, 0, 22050, 0, 1);
    }

    // Airborne with the right essential bus powered, either power lever below 11000 sounds the
    // horn.
    const bool horn = Bus(kPoweredRightEssential) && OnGround == 0 &&
                      (PowerLeverPosition[0] < 11000 || PowerLeverPosition[1] < 11000);
    PlayOwnRate(kSoundRevBetaHorn, horn ? 4000 : 0, 0, 1);
}

// ---------------------------------------------------------------------------
// Environment curves (TableLookup8 form)

constexpr float kWindFrequency[16] = {0,     60,    130,   200,   210,   220,   230,   240,
                                      20000, 21000, 22050, 23000, 23000, 23000, 23000, 23000};
constexpr float kWindVolume[16] = {0, 30, 70,   130,  200,   210,   220,   240,
                                   0, 0,  0.9f, 1.2f, 1.28f, 1.33f, 1.35f, 1.38f};
constexpr float kGearWindVolume[16] = {50, 80,   100,  120,   145,   210,   220,   240,
                                       0,  0.3f, 1.0f, 1.25f, 1.75f, 1.75f, 1.75f, 1.75f};
constexpr float kRollFrequency[16] = {0,     10,    20,    130,   200,   200,   200,   200,
                                      18500, 19000, 20050, 23000, 23000, 23000, 23000, 23000};
constexpr float kRollVolume[16] = {0, 9,     23,   50,    200,   200,   200,   200,
                                   0, 0.65f, 0.9f, 0.93f, 0.97f, 0.97f, 0.97f, 0.97f};

// Three cases: 7 degrees nose up with VerticalSpeedRaw below -500; otherwise 8 degrees with both
// levers below 16000, or 12 degrees with both at or above it. With one lever on each side of
// 16000, only the first case can return true.
bool TailStrike() {
    const float pitch = PitchAttitude;  // negative nose up
    const bool rolling = VerticalSpeedRaw < -500;
    const bool levers_low = PowerLeverPosition[0] < 16000 && PowerLeverPosition[1] < 16000;
    const bool levers_high = PowerLeverPosition[0] >= 16000 && PowerLeverPosition[1] >= 16000;
    if (pitch <= -7.0f && rolling) return true;
    if (pitch <= -8.0f && levers_low && !rolling) return true;
    return pitch <= -12.0f && levers_high && !rolling;
}

// Gear pressure picks the thump: above 2000 it is 4500 at 22050, above 700 it is 5000 at 11025,
// otherwise 500 at 10.
void GearUpThump() {
    const int32_t pressure = HydraulicsState.GearPressure;
    int32_t level = 500;
    int32_t frequency = 10;
    if (pressure > 2000) {
        level = 4500;
        frequency = 22050;
    } else if (pressure > 700) {
        level = 5000;
        frequency = 11025;
    }
    // The request is consumed whether or not the thump plays, so a request made without left main
    // DC or pressure is dropped, not deferred.
    if (GearFlags[kGearFlagUpRequest] != 0) {
        GearFlags[kGearFlagUpRequest] = 0;
        if (Bus(kPoweredLeftMainDc) && pressure > 700 && !SoundPlaying(kSoundGearUp1)) {
            Play(kSoundGearUp1, level, frequency, 0, 0);
            return;
        }
    }
    // While the thump plays, its level and frequency are reapplied each call, so a pressure change
    // during it is heard; the return above keeps this from running twice on the starting call.
    if (SoundPlaying(kSoundGearUp1)) Play(kSoundGearUp1, level, frequency, 0, 0);
}

}  // namespace

// ---------------------------------------------------------------------------

bool SoundPlaying(int index) {
    // An unloaded sound or a failed status query counts as not playing.
    SoundObject* object = Obj(index);
    if (object->buffer == nullptr) return false;
    uint32_t status = 0;
    if (platform::SoundBufferGetStatus(object->buffer, &status) < 0) return false;
    return (status & platform::kSoundStatusPlaying) != 0;
}

int32_t SoundFileRate(int index) {
    const SoundObject* object = Obj(index);
    // 22050 is returned when the file's format is missing or reports zero.
    if (object->format == nullptr || object->format->samples_per_sec == 0) return 22050;
    return static_cast<int32_t>(object->format->samples_per_sec);
}

void SoundSystemInit() {
    TraceLine("Initializing Sound System", 0);
    const int n = std::snprintf(SoundDirectoryPath, sizeof SoundDirectoryPath, "%ssound\\",
                                AircraftFolderPath);
    // A folder path too long for the sound folder loads nothing.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof SoundDirectoryPath) {
        SoundDirectoryPath[0] = '\0';
    }
    for (int i = 0; i < kSoundAnnouncement; ++i) {
        // The second split ground object is loaded only with SOUND_SPLIT_PLS set, the same switch
        // that lets SoundMixEngine drive it.
        if (i == kSoundPropGroundSplit2 && SOUND_SPLIT_PLS == 0) continue;
        LoadSound(i, kSoundFiles[i].name, kSoundFiles[i].in_folder, kSoundFiles[i].level);
    }
    // Seeding the last-seen values from the live ones makes the first tick find no change, so
    // loading plays no chime, flap click or GPWS row.
    SoundSchemeState = {};
    SoundSchemeState.cabin_sign_last = CabinSignWord;
    SoundSchemeState.sign_latch_last = RightPanelSwitchLatch;
    SoundSchemeState.flaps_last = flight_controls_FLAPS[0];
    SoundSchemeState.wiper_selector_last = WiperSelector;
    VoiceAlertSequencer = {};
    VoiceAlertSequencer.last_index = VoiceAlertIndex;
    for (auto& s : EngineSound) s = {};
    if (ENTERTAINMENT != 0) {
        char folder[512];
        std::snprintf(folder, sizeof folder, "%sentertainment\\Songs\\", AircraftFolderPath);
        MusicScanSongs(folder);
        // The music volume maps 0 to -5000 and 256 to -1100; 128 gives 1950 - 5000 = -3050.
        MusicSetVolume(MUSIC_VOLUME * 3900 / 256 - 5000);
    }
}

void SystemSounds() {
    // 1. Electrical hum while the propeller is slow.
    int32_t hum = 0;
    // The hum depends on engine 1's propeller only.
    if (Bus(kPoweredRightEssential) && PropRpm[0] < 500.0) hum = 1500;
    PlayOwnRate(kSoundElectricalSystem, hum, 0, 1);

    // 2. Avionics fan.
    if (Bus(kPoweredRightEssential) && (Right26VBus.get() >= 7 || Left26VBus.get() >= 7)) {
        AvionicsSoundUp();
    } else {
        AvionicsSoundDown();
    }

    // 3. Cabin-sign chime, also when the sign follows the gear.
    const bool dc = Bus(kPoweredRightMainDc);
    // The stored value follows every change even without power, so a change made unpowered is
    // never chimed later.
    if (CabinSignWord != SoundSchemeState.cabin_sign_last) {
        SoundSchemeState.cabin_sign_last = CabinSignWord;
        if (dc) Play(kSoundSeatBelts, 4000, 22050, 0, 0);
    }
    // With the right main DC bus powered and RightPanelLights[1] at 0, the latch follows the gear,
    // and its change chimes through the check below.
    if (RightPanelLights[1] == 0 && dc) RightPanelSwitchLatch = flight_controls_GEAR != 0 ? 1 : 0;
    if (RightPanelSwitchLatch != SoundSchemeState.sign_latch_last) {
        SoundSchemeState.sign_latch_last = RightPanelSwitchLatch;
        if (dc) Play(kSoundSeatBelts, 4000, 22050, 0, 0);
    }

    // 4. Fire bell.
    const bool fire = (EngineFireWarning[0] != 0 || EngineFireWarning[1] != 0) &&
                      Bus(kPoweredLeftEssential) && FireWarningAck == 0;
    PlayOwnRate(kSoundFireBell, fire ? 4000 : 0, 0, 1);

    // 5. Electrics test beat: on for two ticks, off for two.
    int32_t& beat = SoundSchemeState.electrics_test_beat;
    // The counter cycles 0, 1, 2, 3: the sound starts at 0 and stops at 2. Leaving the test stops
    // it and resets the counter, so the next test starts with the sound on.
    if (Bus(kPoweredLeftEssential) && AnnunciatorTestSwitch.get() == 1) {
        if (beat == 0) RestartDirect(kSoundElectricsInit, 1);
        if (beat == 2) StopDirect(kSoundElectricsInit);
        beat = (beat + 1) & 3;
    } else {
        if (beat != 0) StopDirect(kSoundElectricsInit);
        beat = 0;
    }
}

void WarningTones() {
    // Without left main DC the looping tones are silenced; AltitudeAlertFlag is left set, so a
    // pending altitude alert plays once power returns.
    if (!Bus(kPoweredLeftMainDc)) {
        Play(kSoundTriangle2000, 0, 22050, 0, 1);
        PlayOwnRate(kSoundStall, 0, 0, 1);
        PlayOwnRate(kSoundTakeoffWarning, 0, 0, 1);
        return;
    }
    Play(kSoundTriangle2000, GearFlags[kGearFlagWarning] != 0 ? 3600 : 0, 22050, 0, 1);
    if (AltitudeAlertFlag != 0) {
        PlayOwnRate(kSoundAltWarn, 3000, 0, 0);
        AltitudeAlertFlag = 0;
    }
    const bool stall =
        (StallSystemFail[0] != 0 || StallSystemFail[1] != 0) && Bus(kPoweredLeftEssential);
    PlayOwnRate(kSoundStall, stall ? 3000 : 0, 0, 1);
    // The horn sounds the overspeed / take-off configuration warning only:
    // the flight-guidance supply flags stop the autopilot, not the take-off.
    const bool takeoff = GearFlags[kGearFlagTakeoffWarning] != 0;
    PlayOwnRate(kSoundTakeoffWarning, takeoff ? 4500 : 0, 0, 1);
}

// A new VoiceAlertIndex loads its row from the first word. Each call then waits while the current
// word plays, then counts down the repeat pause (asking for a redraw each call), then the word
// gap, then speaks the next word. Both counters count only calls with no word playing. Row 2 says
// sink rate, sink rate, pull up, with 14 quiet calls between words and 114 before it starts again.
void GpwsVoice() {
    VoiceAlertSequencerRecord& v = VoiceAlertSequencer;
    const int32_t index = VoiceAlertIndex;
    if (index != v.last_index) {
        v.last_index = index;
        if (const GpwsRow* row = GpwsRowFor(index)) {
            v.length = row->length;
            // The whole fixed-size array is copied; the unused tail holds zeros that are never
            // spoken.
            std::copy(std::begin(row->sounds), std::end(row->sounds), std::begin(v.row));
            v.position = 0;
            v.repeat = 0;
            v.gap = 0;
            // The acknowledgement is cleared when the test row starts and set once its last word
            // has been spoken.
            if (index == kGpwsTestIndex) GpwsTestAcknowledge = 0;
        }
    }
    // Row 0 has length 0, so selecting it silences the sequence.
    if (v.length <= 0) return;
    // Keeps position a valid index into row whatever state the sequencer was left in.
    if (v.position < 0 || v.position >= v.length) v.position = 0;
    const int object = kGpwsSoundObject[v.row[v.position]];
    if (SoundPlaying(object)) return;
    if (v.repeat > 0) {
        --v.repeat;
        RedrawRequest.store(255, std::memory_order_release);
        return;
    }
    if (v.gap > 0) {
        --v.gap;
        return;
    }
    Play(object, 3000, 22050, 0, 0);
    ++v.position;
    v.gap = kGpwsGapTicks;
    if (v.position >= v.length) {
        v.position = 0;
        v.repeat = kGpwsRepeatTicks;
        // The test message has been said: the alerting ends the test.
        if (v.last_index == kGpwsTestIndex) GpwsTestAcknowledge = 1;
    }
}

void TcasVoice() {
    int32_t& countdown = SoundSchemeState.tcas_countdown;
    // A traffic request arriving during the 200-call countdown stays pending and is spoken once
    // the countdown reaches 0.
    if (TcasState.traffic_request != 0 && countdown == 0) {
        PlayOwnRate(kSoundTcasTraffic, 3900, 0, 0);
        countdown = 200;
        TcasState.traffic_request = 0;
    } else if (countdown > 0) {
        --countdown;
        RedrawRequest.store(255, std::memory_order_release);
    }
}

void ComExchangeChime() {
    // The flag is cleared even without power, so a change made unpowered never chimes.
    if (RadioChangedFlag == 0) return;
    if (Bus(kPoweredLeftEssential)) Play(kSoundComExchange, 3000, 22050, 0, 0);
    RadioChangedFlag = 0;
}

// The order within each engine matters: the load reads the filtered blade angle and divides by the
// sound RPM, EngineSounds uses all three, and the split sound uses the previous blade angle kept
// by the filter.
void SoundMixEngine() {
    for (int e = 0; e < 2; ++e) {
        EngineSoundRecord& s = EngineSound[e];
        FilterBladeAngle(s, BladeAngleDegrees(e));
        FollowSoundRpm(e, s);
        ComputeLoad(s);
        EngineSounds(e, s);
        if (SOUND_SPLIT_PLS != 0) SplitGroundSound(e, s);
    }
    AirConditioningSounds();
}

void FlapSelectorSound() {
    const int32_t flaps = flight_controls_FLAPS[0];
    // The last value is updated even while EPIC is nonzero, so no click is owed once it returns to
    // 0.
    if (flaps != SoundSchemeState.flaps_last && EPIC == 0) RestartDirect(kSoundFlapsSelector, 0);
    SoundSchemeState.flaps_last = flaps;
}

void EnvironmentSounds() {
    const double ias = IndicatedAirspeed;
    const int32_t wind_frequency = Trunc(TableLookup8(kWindFrequency, static_cast<float>(ias)));
    // The curves are single-precision tables: their products are rounded.
    Play(kSoundWind, RoundToInt32(TableLookup8(kWindVolume, static_cast<float>(ias)) * 3500.0),
         wind_frequency, 0, 1);

    int32_t legs = GearLegPosition[0] + GearLegPosition[1] + GearLegPosition[2];
    // A sum above 150 counts as 110, the full level; a sum of 8 or less is silent, and in between
    // the level scales by legs / 110, so 55 gives half the table's level.
    if (legs > 150) legs = 110;
    if (legs <= 8) {
        Play(kSoundGearWind, 0, 22050, 0, 1);
    } else {
        const int32_t level =
            Trunc(TableLookup8(kGearWindVolume, static_cast<float>(ias)) * 3500.0 * legs) / 110;
        Play(kSoundGearWind, level, wind_frequency, 0, 1);
    }

    if (OnGround != 0) {
        const auto gs = static_cast<float>(GroundSpeed);
        Play(kSoundGroundRoll, Trunc(TableLookup8(kRollVolume, gs) * 5000.0),
             Trunc(TableLookup8(kRollFrequency, gs)), 0, 1);
    } else {
        Play(kSoundGroundRoll, 0, 22050, 0, 1);
    }

    // While the remote display countdown runs, the tail-strike flag is cleared and no sound plays;
    // above 2.5 of radio altitude the flag keeps its last value.
    if (RemoteDisplayCountdown.load(std::memory_order_acquire) != 0) {
        GearFlags[kGearFlagTailStrike] = 0;
    } else if (RadioAltitude < 2.5) {
        if (TailStrike()) {
            // The one-shot is asked for again on each call while the attitude condition holds.
            PlayOwnRate(kSoundTailStrike, 5500, 0, 0);
            GearFlags[kGearFlagTailStrike] = 1;
        } else {
            GearFlags[kGearFlagTailStrike] = 0;
        }
    }

    if (EPIC != 0) {
        Play(kSoundCabinAmbience, 0, 22050, 0, 1);
    } else {
        PlayOwnRate(kSoundCabinAmbience, DoorOpenLevel * 18, 0, 1);
    }

    GearUpThump();
}

// Called once per tick after SoundSystemInit; the word gap, repeat pause, TCAS countdown and
// propeller-stop hold all count calls of this.
void SoundTick() {
    SystemSounds();
    WarningTones();
    GpwsVoice();
    TcasVoice();
    ComExchangeChime();
    SoundMixEngine();
    FlapSelectorSound();
    UpdateAudioRouting();
    EnvironmentSounds();
    if (ENTERTAINMENT != 0) {
        FlightPhaseSequencer();
        AnnouncementPlayer();
    }
}

// Position 1 or no left secondary power stops the wiper sound at once. Each call moves the blade
// 15 with selector 3, otherwise 8, bouncing at 290 and 170; from 170 outward at 8 a stroke takes
// 15 calls. Position 0 gives one sweep: out, back, then parked at 170, because the turn at 170
// happens only for selectors above 1.
void WiperUpdate() {
    WiperStateRecord& w = WiperState;
    const int32_t selector = WiperSelector;
    const int32_t last = SoundSchemeState.wiper_selector_last;
    SoundSchemeState.wiper_selector_last = selector;
    if (selector == 1 || !Bus(kPoweredLeftSecondary)) {
        StopDirect(kSoundWipers);
        return;
    }
    // Single sweep: entering position 0 sends the blade out once.
    if (selector == 0 && last != 0) w.direction = 1;
    // Clamping first keeps the movement inside 170..290 whatever the stored position was.
    w.position = std::clamp(w.position, 170, 290);
    w.position += w.direction * (selector == 3 ? 15 : 8);
    if (w.position >= 291) {
        w.position = 290;
        w.direction = -1;
    }
    if (w.position < 170) {
        w.position = 170;
        if (selector > 1) w.direction = 1;
    }
    // Parked after a single sweep.
    if (selector == 0 && w.direction < 0 && w.position == 170) return;
    // The sound restarts on each outward stroke once past 180, unless it is still playing.
    if (w.direction > 0 && w.position > 180 && !SoundPlaying(kSoundWipers)) {
        RestartDirect(kSoundWipers, 0);
    }
    // The pan follows the blade: 170 gives -4500, 270 gives 0, 290 gives 900.
    if (SoundPlaying(kSoundWipers)) Play(kSoundWipers, 2500, 22050, (w.position - 270) * 45, 0);
}

void ApDisconnectSoundSelect() {
    // A system-test timer at or below 0 selects the long file; the stored flag starts at 0 after
    // SoundSystemInit, matching the short file loaded there.
    const bool want_long = FGC_comp_FGC1_system_test_timer <= 0;
    // The file is swapped only when the choice changes, and only once the sound system has
    // started.
    if (SoundSystemStarted == 0 || (want_long ? 1 : 0) == SoundSchemeState.ap_disconnect_long) {
        return;
    }
    SoundSchemeState.ap_disconnect_long = want_long ? 1 : 0;
    SoundObject* object = Obj(kSoundApDisconnect);
    SoundObjectFree(object);
    char path[512];
    std::snprintf(path, sizeof path, "%s%s", SoundDirectoryPath,
                  want_long ? kApDisconnectLongFile : "ap_disc_short.wav");
    SoundObjectCreate(object, path);
    // -1000 is the level kSoundFiles gives the short file.
    SoundSetParams(object, 0, 0, -1000);
}

// Paths are relative to the aircraft folder with forward slashes; in_folder files gain "sound/".
// Repeats keep their first position, so "engine\gen_spin3.wav", listed for both engines, appears
// once. The list includes the second split ground file whatever SOUND_SPLIT_PLS is, and the long
// AP disconnect file, which the table lacks.
std::vector<std::string> SoundSetRelativePaths() {
    std::vector<std::string> paths;
    auto add = [&paths](std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    };
    for (const SoundFile& file : kSoundFiles) {
        add(std::string(file.in_folder ? "sound/" : "") + file.name);
    }
    add(std::string("sound/") + kApDisconnectLongFile);
    return paths;
}

}  // namespace zu
