/*
 * Runs the control heads of the VOR, ADF and COM radios from one band-parameterised engine. Knob
 * and touch-ring steps pass through fine carry, band wrap and grid rounding onto the tuned field,
 * or drive the channel search or the preset being programmed. Most mouse actions change the mode
 * or record a rocker event, then click and arm the band's refresh group. The callback later drives
 * the update run, whose fixed order of steps consumes that event, keeps the channel on a stored
 * preset, counts down the mode and rocker timers and writes the scaled active frequency. Window
 * callbacks format the texts by mode through a per-thread memo of recent frequency texts, and the
 * lower window also runs the DME hold.
 */
#include "instruments/radio_head.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/module_frame.h"
#include "core/settings_file.h"
#include "core/shared_maths.h"
#include "core/sound_objects.h"
#include "core/systems_tick.h"

namespace zu {

namespace {

// Six blanks, the width of a frequency window; written during a flash's off phase and for a head
// that is off.
constexpr char kBlankWindow[] = "      ";
// The lower window's text for an empty preset and in direct-tune mode.
constexpr char kEmptyFrequency[] = "---.--";
// Presets and channels are numbered 1 to 9, so the presets array is indexed from 1.
constexpr int32_t kPresetCount = 9;

// Tolerance of the band-end comparisons (a float frequency sits within a
// few millionths of its grid).
constexpr float kBandEdgeTolerance = 0.001f;

// Keeps a preset or channel number within 1..9 without wrapping: a restored 0 becomes 1, 12
// becomes 9, and stepping up from 9 stays at 9.
int32_t ClampIndex(int32_t v) {
    return std::clamp(v, 1, kPresetCount);
}

// True in a flash's off phase, whenever the band's mask bit is set in the tick counter; mask 2
// alternates in pairs of ticks. Only one bit is read, so a relaxed load suffices.
bool FlashOff(const RadioBand& band) {
    return (TickCounter.load(std::memory_order_relaxed) & band.flash_mask) != 0;
}

// The window texts formatted last, by format and value: the heads show the
// same few frequencies frame after frame, and a format's text depends on the
// value alone.
struct FrequencyMemo {
    // Null marks the slot empty or mid-update; a slot is used only when both format and bit
    // pattern match.
    FrequencyFormat format = nullptr;
    // The raw float bits are the key, so 0.0 and -0.0 take separate entries.
    uint32_t value_bits = 0;
    // Holds texts of up to 14 characters plus the terminator; longer ones are never stored.
    char text[16] = {};
};
// Room for every head's windows at once (a few dozen values), spread by a
// multiplicative hash so that neighbouring frequencies do not share a slot.
constexpr uint32_t kFrequencyMemoBits = 6;
// Per thread, so callbacks on different threads never share a slot; 64 slots, overwritten on
// collision.
thread_local FrequencyMemo tFrequencyMemos[1u << kFrequencyMemoBits];

void Frequency(const RadioBand& band, char* text, std::size_t size, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The top six bits of the 32-bit product pick the slot.
    FrequencyMemo& memo = tFrequencyMemos[(bits * 0x9E3779B1u) >> (32 - kFrequencyMemoBits)];
    if (memo.format != band.format || memo.value_bits != bits) {
        // Cleared before formatting, so a text too long to keep leaves the slot empty rather than
        // marked valid with a cut text.
        memo.format = nullptr;
        band.format(memo.text, sizeof memo.text, value);
        // A text the memo cannot hold whole is formatted each time.
        if (std::strlen(memo.text) + 1 >= sizeof memo.text) return band.format(text, size, value);
        memo.format = band.format;
        memo.value_bits = bits;
    }
    CopyText(text, size, memo.text);
}

// A frequency shown in modes 1 and 2: blanks during the off phase while it
// is below the band's flashing limit.
void TunedFrequency(const RadioBand& band, char* text, std::size_t size, float value) {
    // A flash_below of 0 turns this off (VOR, COM); an ADF frequency under 190 kHz blinks.
    if (band.flash_below > 0.0f && value < band.flash_below && FlashOff(band)) {
        CopyText(text, size, kBlankWindow);
    } else {
        Frequency(band, text, size, value);
    }
}

// A preset in the lower window, "---.--" when empty.
void PresetFrequency(const RadioBand& band, char* text, std::size_t size, float value) {
    // Zero means an empty preset and is never formatted as a frequency.
    if (value == 0.0f) {
        CopyText(text, size, kEmptyFrequency);
    } else {
        Frequency(band, text, size, value);
    }
}

// A step is fine when its size lies within 20% of the fine step: for COM (0.025) sizes between
// 0.02 and 0.03, so the whole step of 1.0 never counts.
bool IsFineStep(const RadioBand& band, float delta) {
    return std::fabs(std::fabs(delta) - band.fine_step) < band.fine_step * 0.2f;
}

// The frequency the knob tunes in modes 1 and 2: the standby frequency in
// mode 1 (the active one while DME hold is on), the active one in mode 2.
float* TunedTarget(const RadioHead& head) {
    if (*head.mode == kHeadDirectTune) return head.active;
    // DME hold keeps the receiver on the active frequency, so mode 1 tunes that instead; a head
    // without DME hold has a null pointer here.
    if (head.dme_hold != nullptr && *head.dme_hold != 0) return head.active;
    return head.standby;
}

// Channel mode: the next stored preset in the knob's direction; a direction
// without one leaves the channel.
void ChannelSearch(const RadioHead& head, float delta) {
    // Presets at or below stored_above count as empty; each band's value sits just under its low
    // end, so 0.0 is always empty.
    const float stored = head.band->stored_above;
    int32_t channel = ClampIndex(*head.channel);
    // Up scans from the next channel towards 9 and down scans towards 1 for a stored preset. If
    // none is found, the channel stays. Delta 0 leaves it. Example: channel 2, preset 3 empty,
    // preset 4 stored gives 4.
    if (delta > 0.0f) {
        int32_t c = channel + 1;
        while (c < kPresetCount && head.presets[c] <= stored) ++c;
        if (c <= kPresetCount && head.presets[c] > stored) channel = c;
    } else if (delta < 0.0f) {
        int32_t c = channel - 1;
        while (c > 1 && head.presets[c] <= stored) --c;
        if (c >= 1 && head.presets[c] > stored) channel = c;
    }
    *head.channel = ClampIndex(channel);
}

// Preset programming: the number while choosing, the frequency while
// editing.
void PresetTune(const RadioHead& head, float delta, bool fine) {
    const RadioBand& band = *head.band;
    // While choosing, only the number moves: one per detent whatever the step size, clamped at 1
    // and 9.
    if (*head.editing == 0) {
        *head.preset = ClampIndex(*head.preset + (delta > 0.0f ? 1 : -1));
        return;
    }
    *head.preset = ClampIndex(*head.preset);
    float& preset = head.presets[*head.preset];
    // An empty or low preset opens at edit_floor (108.00 for VOR), so the first step starts from a
    // tunable value.
    if (preset < band.edit_floor) preset = band.edit_floor;
    float v = fine ? RadioFineCarry(band, preset, delta) : preset;
    v += delta;
    // VOR: a step past either end empties the preset. COM and ADF wrap like the tuned frequency.
    // Example: a COM preset opened at 117.975 and stepped up 1.0 becomes 118.975.
    if (band.edit_empties) {
        const bool outside =
            v < band.low - kBandEdgeTolerance || v > band.high + kBandEdgeTolerance;
        preset = outside ? 0.0f : RadioGridRound(band, v);
    } else {
        preset = RadioGridRound(band, RadioBandWrap(band, v, fine));
    }
}

// Every knob action re-arms the band's group and reloads the mode timer from timer_hold, so modes
// 2 to 4 do not time out while the knob is turned.
void KnobTouched(const RadioHead& head) {
    ArmRefresh(head.band->group);
    *head.mode_timer = *head.timer_hold;
}

// The small click, panned by the head's pan value.
void Click(const RadioHead& head) {
    PlayClick(&SoundSet[kSoundClickTiny], head.pan);
}

}  // namespace

// ---------------------------------------------------------------------------
// Bands

void VorFrequencyText(char* text, std::size_t size, float mhz) {
    // Example: 108.05 MHz becomes 108.05.
    std::snprintf(text, size, "%5.2f", static_cast<double>(mhz));
}

void AdfFrequencyText(char* text, std::size_t size, float khz) {
    // The leading blank below 1000 kHz keeps the text six wide: 350.0 gives a blank then 350.0,
    // while 1250.0 gives 1250.0.
    std::snprintf(text, size, khz < 1000.0f ? " %5.1f" : "%5.1f", static_cast<double>(khz));
}

void ComFrequencyText(char* text, std::size_t size, float mhz) {
    // Three decimals for the 25 kHz spacing, e.g. 118.025.
    std::snprintf(text, size, "%5.3f", static_cast<double>(mhz));
}

const RadioBand kVorBand = {
    .fine_step = 0.05f,
    .whole_step = 1.0f,
    .low = 108.0f,
    .high = 117.95f,
    .fine_wrap = 10.0f,
    .whole_wrap = 10.0f,
    .carry_down_below = 0.01f,
    .carry_up_above = 0.93f,
    .grid = 0.05,
    .stored_above = 107.975f,
    .edit_floor = 108.0f,
    .edit_empties = true,
    .output_scale = 100,
    .group = kRefreshSelectors,
    .flash_mask = 2,
    .flash_below = 0.0f,
    .format = VorFrequencyText,
};

// The ADF knob carries into the tens, and its wrap of 10 kHz undoes a
// whole step at either end of the band.
const RadioBand kAdfBand = {
    .fine_step = 0.5f,
    .whole_step = 10.0f,
    .low = 100.0f,
    .high = 1799.5f,
    .fine_wrap = 10.0f,
    .whole_wrap = 10.0f,
    .carry_down_below = -1.0f,
    .carry_up_above = 2.0f,
    .grid = 0.0,
    .stored_above = 99.75f,
    .edit_floor = 108.0f,
    .edit_empties = false,
    .output_scale = 10,
    .group = kRefreshRadios,
    .flash_mask = 4,
    .flash_below = 190.0f,
    .format = AdfFrequencyText,
};

// 118.000 to 136.975 MHz; a whole step past an end wraps to the other end
// of the band, a fine step stays within its megahertz.
const RadioBand kComBand = {
    .fine_step = 0.025f,
    .whole_step = 1.0f,
    .low = 118.0f,
    .high = 136.975f,
    .fine_wrap = 1.0f,
    .whole_wrap = 19.0f,
    .carry_down_below = 0.001f,
    .carry_up_above = 0.969f,
    .grid = 0.025,
    .stored_above = 117.995f,
    .edit_floor = 117.975f,
    .edit_empties = false,
    .output_scale = 100,
    .group = kRefreshRadios,
    .flash_mask = 2,
    .flash_below = 0.0f,
    .format = ComFrequencyText,
};

float RadioBandWrap(const RadioBand& band, float value, bool fine) {
    // The tolerance keeps a value sitting a float error past an end from wrapping. ADF whole: 1795
    // + 10 = 1805 becomes 1795. ADF fine: 1799.5 + 0.5 = 1800 becomes 1790.
    const float wrap = fine ? band.fine_wrap : band.whole_wrap;
    if (value < band.low - kBandEdgeTolerance) return value + wrap;
    if (value > band.high + kBandEdgeTolerance) return value - wrap;
    return value;
}

float RadioFineCarry(const RadioBand& band, float value, float delta) {
    // The fractional part, e.g. 0.975 for 118.975.
    const float fraction = value - std::floor(value);
    // COM: a fine down-step from 118.000 first becomes 119.000, so it lands on 118.975. Up from
    // 118.975 first becomes 117.975 and lands on 118.000. The ADF thresholds (-1 and 2) lie
    // outside 0..1, so neither branch fires.
    if (delta < 0.0f && fraction < band.carry_down_below) return value + 1.0f;
    if (delta > 0.0f && fraction > band.carry_up_above) return value - 1.0f;
    return value;
}

float RadioGridRound(const RadioBand& band, float value) {
    // A grid of 0 (ADF) leaves the value as stepped.
    if (band.grid <= 0.0) return value;
    // Rounded in double: COM 118.0249 is 4720.996 grid steps, rounded to 4721, giving 118.025.
    return static_cast<float>(std::round(static_cast<double>(value) / band.grid) * band.grid);
}

// ---------------------------------------------------------------------------
// Tuning

void RadioHeadTune(const RadioHead& head, float delta) {
    const RadioBand& band = *head.band;
    // Fine or whole is judged from the step size alone, so callers pass the band's own steps.
    const bool fine = IsFineStep(band, delta);
    switch (*head.mode) {
        case kHeadNormal:
        case kHeadDirectTune: {
            float* target = TunedTarget(head);
            // Carry first, then add the step, wrap, and round to the grid last.
            float v = fine ? RadioFineCarry(band, *target, delta) : *target;
            *target = RadioGridRound(band, RadioBandWrap(band, v + delta, fine));
            break;
        }
        case kHeadChannel:
            ChannelSearch(head, delta);
            break;
        case kHeadPresetProgramming:
            PresetTune(head, delta, fine);
            break;
        // An off or invalid mode ignores the knob, but the group is still re-armed and the timer
        // reloaded below.
        default:
            break;
    }
    KnobTouched(head);
}

void RadioHeadTouchTune(const RadioHead& head, float delta) {
    const int32_t mode = *head.mode;
    // Channel and programming modes take the knob path, fine detection included.
    if (mode != kHeadNormal && mode != kHeadDirectTune) {
        RadioHeadTune(head, delta);
        return;
    }
    float* target = TunedTarget(head);
    *target = RadioGridRound(*head.band, RadioBandWrap(*head.band, *target + delta, false));
    KnobTouched(head);
}

// ---------------------------------------------------------------------------
// Mouse handler actions

void RadioHeadPower(const RadioHead& head) {
    *head.mode = *head.mode == kHeadOff ? kHeadNormal : kHeadOff;
    // The toggle above sends any on mode to off and off to normal; the click and refresh follow.
    Click(head);
    ArmRefresh(head.band->group);
    // A second refresh group, when set, is armed with RefreshHoldCount2 as well.
    if (head.power_second_group >= 0) ArmRefresh(head.power_second_group, RefreshHoldCount2);
}

// Records the event and shows the rocker pressed up; the swap or mode change happens in the next
// update run's RadioHeadRockerEvent. XFR also loads the mode timer.
void RadioHeadXfr(const RadioHeadGauge& gauge) {
    const RadioHead& head = *gauge.head;
    *head.rocker_event = kRockerXfr;
    ShowElement(gauge.first, kRockerRestElement, false);
    ShowElement(gauge.first, kRockerUpElement, true);
    ShowElement(gauge.first, kRockerDownElement, false);
    *head.mode_timer = kModeTimerLoad;
    Click(head);
    ArmRefresh(head.band->group);
}

// Like XFR but pressed down, and without loading the mode timer.
void RadioHeadMem(const RadioHeadGauge& gauge) {
    const RadioHead& head = *gauge.head;
    *head.rocker_event = kRockerMem;
    ShowElement(gauge.first, kRockerRestElement, false);
    ShowElement(gauge.first, kRockerUpElement, false);
    ShowElement(gauge.first, kRockerDownElement, true);
    Click(head);
    ArmRefresh(head.band->group);
}

// Apart from the click and refresh, ignored while off. Entering direct tune also ends preset
// editing.
void RadioHeadDirectTune(const RadioHead& head) {
    if (*head.mode != kHeadOff) {
        *head.mode = kHeadDirectTune;
        *head.editing = 0;
    }
    Click(head);
    ArmRefresh(head.band->group);
}

// Toggles preset programming; leaving returns to saved_mode. The timer is loaded whatever the
// mode.
void RadioHeadPresetButton(const RadioHead& head) {
    if (*head.mode != kHeadOff) {
        *head.mode =
            *head.mode == kHeadPresetProgramming ? *head.saved_mode : kHeadPresetProgramming;
    }
    *head.mode_timer = kModeTimerLoad;
    Click(head);
    ArmRefresh(head.band->group);
}

void RadioHeadTouchZone(RadioHeadGauge& gauge, int32_t zone, float small_step, float large_step,
                        void (*tune)(float delta)) {
    // Mapping: ±1 gives one small step; any other non-zero step gives step / 2 (integer) large
    // steps, so -2 is one large step down; 0 does nothing.
    const int32_t step = TouchKnobStep(&gauge.ring, zone, 4, 1, 2);
    if (step == 0) return;
    const float delta = (step == 1 || step == -1) ? static_cast<float>(step) * small_step
                                                  : static_cast<float>(step / 2) * large_step;
    tune(delta);
}

// ---------------------------------------------------------------------------
// Update run

void RadioHeadPowerStep(const RadioHeadGauge& gauge) {
    const RadioHead& head = *gauge.head;
    // A mode restored from a saved flight outside the machine's modes.
    if (*head.mode < kHeadOff || *head.mode > kHeadPresetProgramming) *head.mode = kHeadOff;
    // Every run without power forces the head off and ends preset editing.
    if (!head.powered()) {
        *head.mode = kHeadOff;
        *head.editing = 0;
    } else if (gauge.touch && *head.mode == kHeadOff) {
        *head.mode = kHeadNormal;  // the touch head switches itself on
    }
}

void RadioHeadRockerEvent(const RadioHead& head) {
    const int32_t event = *head.rocker_event;
    // Each event is consumed once; zero means no rocker press since the last run.
    if (event == 0) return;
    const bool xfr = event == kRockerXfr;
    switch (*head.mode) {
        // Normal: XFR swaps standby and active; MEM opens channel mode.
        case kHeadNormal:
            if (xfr) {
                std::swap(*head.standby, *head.active);
            } else {
                *head.mode = kHeadChannel;
            }
            break;
        case kHeadDirectTune:
            *head.mode = xfr ? kHeadNormal : kHeadChannel;
            break;
        // Channel: XFR makes the channel's preset active and pushes the old active to standby,
        // unless the preset is empty, then returns to normal either way. MEM returns to
        // saved_mode.
        case kHeadChannel:
            if (xfr) {
                const float preset = head.presets[ClampIndex(*head.channel)];
                if (preset != 0.0f) {
                    *head.standby = *head.active;
                    *head.active = preset;
                }
                *head.mode = kHeadNormal;
            } else {
                *head.mode = *head.saved_mode;
            }
            break;
        // Programming: XFR toggles editing of the chosen preset's frequency; MEM leaves for
        // channel mode.
        case kHeadPresetProgramming:
            if (xfr) {
                *head.editing = *head.editing == 0 ? 1 : 0;
            } else {
                *head.mode = kHeadChannel;
            }
            break;
        // Off or invalid modes change nothing, but the rocker return and the timer load below
        // still happen.
        default:
            break;
    }
    *head.rocker_release = kRockerReleaseRuns;
    *head.rocker_event = 0;
    // Channel mode runs on its own hold and forgets its origin, so a later MEM in channel mode
    // returns to normal.
    if (*head.mode == kHeadChannel) {
        *head.mode_timer = *head.channel_timer_hold;
        *head.saved_mode = kHeadNormal;
    } else {
        *head.mode_timer = *head.timer_hold;
    }
}

// Scans 1..9 only; zero is empty.
bool RadioHeadAnyPreset(const RadioHead& head) {
    for (int32_t i = 1; i <= kPresetCount; ++i) {
        if (head.presets[i] != 0.0f) return true;
    }
    return false;
}

void RadioHeadChannelCheck(const RadioHead& head) {
    // Moves the channel forward to the first non-empty preset at or after it, falling back to 1 if
    // none. Example: channel 7 with presets 7 to 9 empty becomes 1, even if preset 1 is empty.
    int32_t channel = ClampIndex(*head.channel);
    while (head.presets[channel] == 0.0f && channel < kPresetCount) ++channel;
    if (head.presets[channel] == 0.0f) channel = 1;
    *head.channel = channel;
}

void RadioHeadModeTimer(const RadioHead& head) {
    if (!CountdownTick(head.mode_timer)) return;
    // The head returns to normal when CountdownTick returns true and the timer then reads 1.
    if (*head.mode_timer == 1) {
        *head.mode = kHeadNormal;
        ArmRefresh(head.band->group);
    }
}

void RadioHeadSavedMode(const RadioHead& head) {
    // Records modes 0 to 2 each run so that channel and programming modes can go back to them.
    if (*head.mode < kHeadChannel) *head.saved_mode = *head.mode;
}

namespace {

int32_t ScaledFrequency(const RadioHead& head) {
    // The 0.001 lifts a float lying just under its grid before truncation: 108.10 is stored as
    // about 108.0999985, giving 10810.1 and so 10810 rather than 10809.
    const double scaled = (static_cast<double>(*head.active) + 0.001) * head.band->output_scale;
    // The clamp keeps the cast within int32; an infinite or NaN frequency outputs 0.
    return std::isfinite(scaled) ? static_cast<int32_t>(std::clamp(scaled, -1.0e9, 1.0e9)) : 0;
}

}  // namespace

void RadioHeadFrequencyOut(const RadioHead& head) {
    *head.frequency_out = ScaledFrequency(head);
}

void RadioHeadTakeFrequencyOut(const RadioHead& head) {
    // An equal output was written by this head, so active stays. Otherwise active becomes output /
    // scale, e.g. 11850 on a COM head gives 118.50.
    if (*head.frequency_out == ScaledFrequency(head)) return;
    *head.active =
        static_cast<float>(static_cast<double>(*head.frequency_out) / head.band->output_scale);
}

namespace {

// The steps that show, hide or light elements, on the list the run looks up
// once.

void Lighting(const RadioHeadGauge& gauge, const ElementList& list) {
    static constexpr int8_t kGlowing[] = {kRockerRestElement, kRockerUpElement, kRockerDownElement};
    // Follows lit() only on the touch gauge or a non-VC gauge; on a VC gauge these elements stay
    // unlit.
    const bool lit = gauge.head->lit() && (gauge.touch || gauge.gauge_is_vc == 0);
    // The overlay and the three rocker images take the lit bit together.
    ApplyLitBit(list, kOverlayElement, kGlowing, 3, lit);
}

void PresetLegend(const RadioHeadGauge& gauge, const ElementList& list) {
    const RadioHead& head = *gauge.head;
    // Shown only while on and with at least one stored preset.
    ShowElement(list, kPresetLegendElement, *head.mode != kHeadOff && RadioHeadAnyPreset(head));
}

void RockerRelease(const RadioHeadGauge& gauge, const ElementList& list) {
    const RadioHead& head = *gauge.head;
    // Counts the release runs down. The run reaching zero clicks and shows the rest image; earlier
    // runs keep the rocker pressed.
    if (*head.rocker_release > 0) {
        if (--*head.rocker_release != 0) return;
        Click(head);
    }
    // At rest. The twin gauge of a side (which shares the countdown) may have
    // counted it out: its rocker comes back on its own next run.
    ShowElement(list, kRockerRestElement, true);
    ShowElement(list, kRockerUpElement, false);
    ShowElement(list, kRockerDownElement, false);
}

void WindowRendering(const RadioHeadGauge& gauge, const ElementList& list) {
    // Gauges without a width or a second rendering keep the first one.
    if (gauge.pixel_width == nullptr || gauge.elements.second_upper < 0) return;
    // Reconsidered only on runs whose tick counter has the value-2 bit set.
    if ((TickCounter.load(std::memory_order_relaxed) & 2u) == 0) return;
    // Widths above 150 pixels (7 × width > 1050) choose the second rendering; the product is taken
    // in 64 bits.
    const bool second = int64_t{7} * *gauge.pixel_width > 1050;
    ShowElement(list, gauge.elements.second_upper, second);
    ShowElement(list, gauge.elements.second_lower, second);
    ShowElement(list, kUpperWindowElement, !second);
    ShowElement(list, kLowerWindowElement, !second);
}

}  // namespace

// Single-step entry points build the element list themselves; the update run builds it once for
// all steps.
void RadioHeadLighting(const RadioHeadGauge& gauge) {
    Lighting(gauge, ElementList(gauge.first));
}

void RadioHeadPresetLegend(const RadioHeadGauge& gauge) {
    PresetLegend(gauge, ElementList(gauge.first));
}

void RadioHeadRockerRelease(const RadioHeadGauge& gauge) {
    RockerRelease(gauge, ElementList(gauge.first));
}

void RadioHeadWindowRendering(const RadioHeadGauge& gauge) {
    WindowRendering(gauge, ElementList(gauge.first));
}

void RadioHeadUpdateRun(RadioHeadGauge& gauge) {
    const RadioHead& head = *gauge.head;
    const ElementList list(gauge.first);
    // Order matters. The power step settles the mode before the rocker event reads it. The channel
    // check then lands a newly entered channel on a stored preset. The timer counts after the
    // event reloads it, saved_mode is taken after the timer, and the output comes last from the
    // settled active frequency.
    Lighting(gauge, list);
    RadioHeadPowerStep(gauge);
    RadioHeadRockerEvent(head);
    PresetLegend(gauge, list);
    RadioHeadChannelCheck(head);
    RockerRelease(gauge, list);
    RadioHeadModeTimer(head);
    RadioHeadSavedMode(head);
    RadioHeadFrequencyOut(head);
    WindowRendering(gauge, list);
}

void RadioHeadCallback(RadioHeadGauge& gauge, gauge::GaugeHeader* header, int32_t service) {
    const RadioHead& head = *gauge.head;
    // The header is kept on install, initialise and every update, since the VC check reads it.
    if (service == gauge::kServiceInstall || service == kServiceInitialise ||
        service == gauge::kServiceUpdate) {
        gauge.header = header;
    }
    if (service == gauge::kServiceInstall || service == kServiceInitialise) {
        // Install and initialise only arm the group with RefreshHoldCount2 and skip the run.
        ArmRefresh(head.band->group, RefreshHoldCount2);
        return;
    }
    if (service != gauge::kServiceUpdate) return;
    // Only non-touch gauges read the VC flag; touch lighting ignores it.
    if (!gauge.touch) gauge.gauge_is_vc = GaugeIsVcFrom(gauge.header);
    // A global refresh request, consumed here, also arms this head's group.
    bool arm = ConsumeTrigger(&RefreshCountdown[kRefreshAll]);
    // The mode timer and the rocker's return count on update runs, which run
    // only while the group's countdown runs: keep it running meanwhile.
    if (*head.mode_timer > 0 || *head.rocker_release > 0) arm = true;
    if (arm) ArmRefresh(head.band->group);
    // The run happens only on the group's refresh steps, so state changes made by the handlers
    // wait for it.
    if (RefreshGroupStep(head.band->group)) RadioHeadUpdateRun(gauge);
}

// ---------------------------------------------------------------------------
// Window texts

void RadioHeadUpperText(const RadioHead& head, char* text, std::size_t size) {
    const RadioBand& band = *head.band;
    switch (*head.mode) {
        case kHeadNormal:
        case kHeadDirectTune:
            TunedFrequency(band, text, size, *head.active);
            break;
        case kHeadChannel:
            // One digit: the channel as set by ChannelSearch and RadioHeadChannelCheck, both of
            // which keep it within 1..9.
            std::snprintf(text, size, "%1.0d", *head.channel);
            break;
        case kHeadPresetProgramming:
            // The preset number flashes while being chosen and stays steady while its frequency is
            // edited.
            if (*head.editing == 0 && FlashOff(band)) {
                CopyText(text, size, kBlankWindow);
            } else {
                std::snprintf(text, size, "%1.0d", *head.preset);
            }
            break;
        // Off and invalid modes show blanks.
        default:
            CopyText(text, size, kBlankWindow);
            break;
    }
}

void RadioHeadLowerText(const RadioHeadGauge& gauge, char* text, std::size_t size) {
    const RadioHead& head = *gauge.head;
    const RadioBand& band = *head.band;
    const int32_t mode = *head.mode;
    switch (mode) {
        case kHeadNormal:
            TunedFrequency(band, text, size, *head.standby);
            break;
        case kHeadDirectTune:
            // In direct tune the upper window shows the tuned active frequency, and the lower one
            // shows dashes.
            CopyText(text, size, kEmptyFrequency);
            break;
        case kHeadChannel:
            PresetFrequency(band, text, size, head.presets[ClampIndex(*head.channel)]);
            break;
        case kHeadPresetProgramming:
            // While editing, the frequency flashes instead of the number.
            if (*head.editing == 1 && FlashOff(band)) {
                CopyText(text, size, kBlankWindow);
            } else {
                PresetFrequency(band, text, size, head.presets[ClampIndex(*head.preset)]);
            }
            break;
        default:
            CopyText(text, size, kBlankWindow);
            break;
    }
    // A head with dme_hold set is read below through held and hold_seen as well.
    if (head.dme_hold == nullptr) return;
    // DME hold: catch the frequency when hold is set; show it and the "D"
    // while the head is on; an off head clears the hold.
    const uint8_t hold = *head.dme_hold;
    // The hold is caught only when the byte changes to a non-zero value, so retuning active
    // afterwards does not move held.
    if (hold != *head.hold_seen && hold != 0) *head.held = *head.active;
    *head.hold_seen = hold;
    if (mode != kHeadOff) {
        // The held frequency replaces whatever the mode wrote into the lower window.
        if (hold != 0) Frequency(band, text, size, *head.held);
        ShowElement(gauge.first, gauge.elements.hold_legend, hold != 0);
    } else {
        *head.dme_hold = 0;
    }
}

void RadioHeadLegendText(const RadioHead& head, const char* legend, char* text, std::size_t size) {
    // An off head shows three blanks in place of the legend.
    if (*head.mode != kHeadOff) {
        CopyText(text, size, legend);
    } else {
        CopyText(text, size, "   ");
    }
}

void RadioHeadTransmitText(const RadioHead& head, const char* legend, char* text,
                           std::size_t size) {
    // A null host flag means this head never shows the transmit legend.
    if (head.host_flag != nullptr && *head.host_flag != 0 && *head.mode != kHeadOff) {
        CopyText(text, size, legend);
    } else {
        CopyText(text, size, "   ");
    }
}

void EpicMirror(int32_t slot, const char* text) {
    // Skipped unless EPIC is set and the slot lies within the table; a negative slot is never
    // written.
    if (EPIC == 0 || slot < 0 || slot >= kEpicTextSlots) return;
    // The text is cut at six characters, a window's width.
    CopyText(EpicTextSlots[slot].text, sizeof EpicTextSlots[slot].text, text, 6);
}

}  // namespace zu
