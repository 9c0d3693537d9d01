/*
 * Steps the cabin air systems once per pass. AirConditioningUpdate runs, in order, the battery
 * readouts, pack flows, pack outlet temperatures, bleed-hot lights and zone mixing.
 * PressurisationUpdate runs cabin pressure, cabin altitude, the outflow-valve controller, relief
 * and the CABIN PRESS light. Each step reads globals written by earlier steps: pack flow feeds
 * outlet temperature and mixing, and cabin altitude feeds the controller. PressurisationUpdate
 * also reads the MeanFlow left by the last AirConditioningUpdate. CabinPressureReset is a one-shot
 * that sets the cabin to the reference pressure when requested.
 */
#include "core/air_conditioning.h"

#include <algorithm>
#include <cmath>

#include "core/caution_logic.h"
#include "core/electrical_system.h"
#include "core/host_panel_services.h"
#include "core/ice_protection.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/shared_maths.h"
#include "panels/bleed_air_panel.h"
#include "panels/pressurisation_panel.h"

namespace zu {

AirConditioningRecord AirConditioningState{};
namespace {
// Initial values of the filtered states, where they start again when one
// turned non-finite.
constexpr float kZoneValveInitial = 50.0f;        // %
constexpr float kZoneTemperatureInitial = 15.0f;  // degrees Celsius
constexpr float kOutflowValveInitial = 100.0f;    // %
constexpr double kCabinPressureInitial = 1013.0;  // hPa
}  // namespace

constinit AirConditioningValuesRecord AirConditioningValues{
    {kZoneValveInitial, kZoneValveInitial},
    {kZoneTemperatureInitial, kZoneTemperatureInitial},
    {15.0f, 15.0f}};
constinit PressurisationStateRecord PressurisationState{
    0.0f, 0.0f, kOutflowValveInitial, kCabinPressureInitial, 0.0f, 0.0f, 0.0f, 0, 0.0f};
PressurisationState2Record PressurisationState2{};
// Starts at 1, so the first CabinPressureReset call equalises the cabin.
uint8_t CabinPressureResetRequest = 1;

namespace {

// Short names for the three state records; they are references, so every write by the steps lands
// in the shared globals.
AirConditioningRecord& A = AirConditioningState;
AirConditioningValuesRecord& V = AirConditioningValues;
PressurisationStateRecord& P = PressurisationState;

// Value the battery redraw countdown is set to whenever a readout rises by more than 0.5.
constexpr int32_t kBatteryRedrawArm = 20;
constexpr float kPackOverheat = 257.0f;
constexpr float kBleedHot = 287.0f;
constexpr float kScheduleBreakFeet = 20000.0f;
constexpr float kCabinPressFeet = 9500.0f;
constexpr double kReliefPsi = 5.9;
constexpr int32_t kPowerUpCount = 10;

bool Bus(BusPoweredByte b) {
    // A bus counts as powered when its byte holds any non-zero value.
    return BusPowered.get(b) != 0;
}

// Keeps a denominator off 0, keeping its sign.
double AwayFromZero(double d) {
    constexpr double kSmallest = 1e-3;
    if (std::fabs(d) >= kSmallest) return d;
    // The sign bit decides the side: 0.0002 becomes 0.001, -0.0002 and -0.0 become -0.001.
    return std::signbit(d) ? -kSmallest : kSmallest;
}

// 1. Battery temperature readouts (held while the meter's test runs).
void BatteryTemperatureStep() {
    // While the meter test timer is 0, the readouts track OAT; at 20 degrees they are 0.15 * 20 +
    // 18 = 21 and 0.12 * 20 + 19 = 21.4.
    if (SystemTimers2.BatteryTempTest == 0) {
        const float oat = AmbientTemperature;
        A.battery_temperature[0] = 0.15f * oat + 18.0f;
        A.battery_temperature[1] = 0.12f * oat + 19.0f;
    }
    for (int i = 0; i < 2; ++i) {
        // Only a rise of more than 0.5 since the last pass rearms the countdown; a fall does not.
        // The last values are stored on every pass, also while the test holds the readouts.
        if (A.battery_temperature[i] - A.battery_temperature_last[i] > 0.5f) {
            A.battery_redraw_countdown = kBatteryRedrawArm;
        }
    }
    A.battery_temperature_last[0] = A.battery_temperature[0];
    A.battery_temperature_last[1] = A.battery_temperature[1];
}

// 2.-3. Pack flows from the engines' bleed air.
void PackFlowStep() {
    // The clamp writes back into EngineAirValue itself, so every later reader sees the limited
    // bleed.
    for (int32_t& bleed : EngineAirValue) bleed = std::min(bleed, kBleedFlowLimit);
    // Both packs get the same extra from engine 1's bleed, using integer division: 46 / 7 + 2 = 8.
    const int32_t common = EngineAirValue[0] / 7 + 2;
    constexpr BusPoweredByte kPackBus[2] = {kPoweredLeftMainDc, kPoweredRightMainDc};
    for (int i = 0; i < 2; ++i) {
        // Each pack takes the lesser of its engine's bleed and five times the first knob, plus the
        // common part. Bleed 46 with knob 9 gives min(46, 45) + 8 = 53.
        int32_t flow = std::min(EngineAirValue[i], PneuKnob[0] * 5) + common;
        // The outlet temperature tested here is the previous pass's, since PackOutletStep runs
        // afterwards.
        if (!Bus(kPackBus[i]) || PneuPanelSwitches[i] == 0 ||
            A.PackOutletTemperature[i] > kPackOverheat) {
            flow = 0;
        }
        // A load word above 4 keeps three quarters of the flow, truncated: 53 becomes 39.
        if (IceProtectionState.PackLoadWord[i] > 4) flow = TruncToInt32(flow * 0.75);
        A.PackValue[i] = flow;
    }
}

// 4. Pack outlet temperatures.
void PackOutletStep() {
    const double oat = AmbientTemperature;
    constexpr double kKeep[2] = {100.0, 90.0};
    constexpr double kScale[2] = {0.00990099, 0.010989011};
    for (int i = 0; i < 2; ++i) {
        float& t = A.PackOutletTemperature[i];
        // A switched-off pack skips the filter, and its outlet simply reads ambient.
        if (PneuPanelSwitches[i] == 0) {
            t = AmbientTemperature;
            continue;
        }
        const double flow = A.PackValue[i];
        const double heat = AirConditioningHostValues[i];
        // 0.00990099 is 1/101 and 0.010989011 is 1/91, so the first term is a mean of the last
        // temperature (weight 100 or 90) and ambient (weight 1). The heat term is weighted by
        // flow/12 + 2, the whole numerator is truncated, and the next line divides by flow/13 + 2.
        const double num =
            std::trunc((t * kKeep[i] + oat) * kScale[i] + (flow * 0.083333336 + 2.0) * heat);
        t = static_cast<float>(num / (flow * 0.07692308 + 2.0));
        RestartIfNotFinite(t, 0.0f);
    }
}

// 5. Bleed-hot lights.
void BleedHotStep() {
    // Both lights need the right essential bus; without it they stay out at any temperature.
    const bool bus = Bus(kPoweredRightEssential);
    SetCautionLight(1, 6, bus && A.PackOutletTemperature[0] > kBleedHot);  // "#1 BLEED HOT"
    SetCautionLight(1, 9, bus && A.PackOutletTemperature[1] > kBleedHot);  // "#2 BLEED HOT"
}

// 7. One zone's valve. Manual and automatic control take their power from
// opposite secondary buses.
void ZoneValve(int zone, double base, double mean) {
    // PneuSwitch holds two words per zone: the step at the even index and the mode at the odd one.
    const int32_t mode = PneuSwitch[2 * zone + 1];
    const int32_t step = PneuSwitch[2 * zone];
    const BusPoweredByte manual_bus = zone == 0 ? kPoweredRightSecondary : kPoweredLeftSecondary;
    const BusPoweredByte auto_bus = zone == 0 ? kPoweredLeftSecondary : kPoweredRightSecondary;
    float& valve = V.ZoneValve[zone];
    // Manual mode adds the step switch's value to the valve on each pass it is powered.
    if (mode == 1 && Bus(manual_bus)) {
        valve += static_cast<float>(step);
    } else if (mode == 2 && Bus(auto_bus)) {
        // Knob 0 asks for 20 degrees, and each knob step adds 4.
        const double target = PneuKnob[1 + zone] * 4 + 20;
        const double z = V.ZoneTemperature[zone];
        // Within a degree of the target, the valve is set from where the target lies between base
        // and mean, scaled by 130. Base 10, mean 30 and target 20 give 10 * 130 / 20 = 65. Exactly
        // one degree off matches no branch, so the valve keeps its value.
        if (std::fabs(std::trunc(z - target)) < 1.0) {
            // Both packs off leave nothing to mix: the valve stays.
            if (mean != base) valve = static_cast<float>((target - base) * 130.0 / (mean - base));
        } else if (z > target + 1.0) {
            valve = 0.0f;
        } else if (z < target - 1.0) {
            valve = 100.0f;
        }
    }
    // The clamp passes a NaN through unchanged, so the finite check has to follow it.
    valve = std::clamp(valve, 0.0f, 100.0f);
    RestartIfNotFinite(valve, kZoneValveInitial);
}

// 6.-9. Mixing: zone valves, duct and zone temperatures, recirculation.
void ZoneStep() {
    const double oat = AmbientTemperature;
    // f is the mean pack flow and m the mean outlet temperature; b, ambient less f, is the unmixed
    // side of each zone's blend.
    const double f = (A.PackValue[0] + A.PackValue[1]) * 0.5;
    const double m = (A.PackOutletTemperature[0] + A.PackOutletTemperature[1]) * 0.5;
    const double b = oat - f;
    A.MeanFlow = static_cast<float>(f);
    A.MeanOutletTemperature = static_cast<float>(m);
    for (int zone = 0; zone < 2; ++zone) {
        ZoneValve(zone, b, m);
        const double valve = V.ZoneValve[zone];
        // The valve percentage blends m and b, then halves the result: m 30, b 10 and valve 50
        // give (1500 + 500) * 0.005 = 10.
        V.DuctTemperature[zone] = static_cast<float>((m * valve + (100.0 - valve) * b) * 0.005);
        // The flow is divided by 9 with the fan off and by 6 with it on. RecircFan is only set at
        // the end of this step, so the mix uses the previous pass's fan.
        const double mix = f / ((3 - A.RecircFan) * 3.0);
        const double z = V.ZoneTemperature[zone];
        // The zone moves toward the duct by mix / (mix + 10000). 4.99975e-5 is close to 1/20001,
        // so the other term is almost the zone's own last value, pulled slightly toward ambient.
        V.ZoneTemperature[zone] = static_cast<float>(
            (V.DuctTemperature[zone] * mix + 10000.0 * ((z * 20000.0 + oat) * 4.99975e-5)) /
            (mix + 10000.0));
        RestartIfNotFinite(V.ZoneTemperature[zone], kZoneTemperatureInitial);
    }
    A.RecircFan = PneuPanelSwitches[2] != 0 && Bus(kPoweredLeftSecondary) ? 1 : 0;
}

// Pressurisation 1.-2. The cabin pressure follows the packs' inflow and
// the outflow valve.
void CabinPressureStep() {
    // On the ground the valve is forced fully open on every pass, so the cabin settles toward
    // ambient.
    if (OnGround != 0) P.OutflowValve = 100.0f;
    const double o = P.OutflowValve;
    const double ambient = ReferencePressure;
    // Inflow weight: 0 with the valve fully open and 1.25 with it shut.
    const double k = (100.0 - o) * 0.0125;
    // Pulls the cabin toward ambient in proportion to the valve's opening; at o = 0 this is the
    // cabin pressure unchanged.
    const double outflow =
        (0.033333335 * o * ambient + P.CabinPressure * 200.0) / (0.033333335 * o + 200.0);
    // Blends ambient raised by 68 per unit of mean flow (weight k) with the outflow result (weight
    // 270). At o = 100, k is 0 and the cabin takes the outflow value.
    P.CabinPressure = ((A.MeanFlow * 68.0 + ambient) * k + outflow * 270.0) / (k + 270.0);
    RestartIfNotFinite(P.CabinPressure, kCabinPressureInitial);
}

// 3. Cabin altitude, differential pressure and rate.
void CabinAltitudeStep() {
    float& cabin = PressurisationState2.CabinAltitude;
    // A cabin at 1013 hPa is at 0 ft, and each hPa below that adds 35.538 ft.
    cabin = static_cast<float>((1013.0 - P.CabinPressure) * 35.538);
    if (OnGround != 0) P.ReferenceCabinAltitude = cabin;
    // 0.000324 per foot of gap, made positive; the 5.9 relief level is a gap of about 18210 ft.
    P.Differential = std::fabs((Altitude - cabin) * 0.000324f);
    // Change since the last pass, times 120.
    P.Rate = (cabin - P.CabinAltitudeLast) * 120.0f;
    P.CabinAltitudeLast = cabin;
}

// The automatic schedule's cabin altitude for the aircraft's altitude.
double ScheduledCabinAltitude(double altitude) {
    // Both pieces give 5000 at the break: 19999 ft gives 4999.75 and 21000 ft gives 5600.
    if (altitude < kScheduleBreakFeet) return altitude * 0.25;
    return (altitude - kScheduleBreakFeet) * 0.6 + 5000.0;
}

// 4. The controller (in the air).
void ControllerStep() {
    // On the ground the valve was already forced open, and this step leaves it untouched.
    if (OnGround != 0) return;
    float& o = P.OutflowValve;
    if (PressurisationMode == 0) {
        const double cabin = PressurisationState2.CabinAltitude;
        double e;
        // At or below the landing field, or with the switch non-zero, the cabin targets the
        // landing field elevation instead of the schedule.
        if (Altitude <= LandingFieldElevation || PressurisationSwitch != 0) {
            e = LandingFieldElevation - cabin;
        } else {
            e = ScheduledCabinAltitude(Altitude) - cabin;
        }
        const double r = CabinRateKnob;
        // The rate knob R bounds the error to -15R..25R; R = 10 caps it at 250.
        e = std::clamp(e, -15.0 * r, 25.0 * r);
        P.TargetError = static_cast<float>(e);
        const double a = P.Rate - e;
        const double d = -(P.Rate - P.RateLast);
        P.RateLast = P.Rate;
        // Each term has the form x * x / (x + k), so its sign follows x + k. AwayFromZero holds
        // the denominators off 0 at d = -100 and a = -25, and d1 is negated when a1 is negative.
        double d1 = d * d / AwayFromZero(d + 100.0);
        const double a1 = a * a / AwayFromZero(a + 25.0);
        if (a1 < 0.0) d1 = -d1;
        // The knob's 1/32 share is added after the clamp, so the final clamp below is still
        // needed.
        o = static_cast<float>(std::clamp(o - (d1 + a1) * 0.00025, 0.0, 100.0) +
                               PressPanelKnob * 0.03125);
    } else if (PressurisationMode == 1) {
        o = static_cast<float>(PressPanelKnob * 2);
    } else if (PressurisationMode == 2) {
        // Modes other than 0, 1 and 2 leave the valve where it is, apart from the clamp.
        o = 100.0f;
    }
    o = std::clamp(o, 0.0f, 100.0f);
    RestartIfNotFinite(o, kOutflowValveInitial);
}

// 5.-6. Manual-position word, power, relief.
void ReliefStep() {
    P.ManualPosition = PressPanelKnob * 2;
    // Without left main DC the valve closes, but the relief below can still open it on the same
    // pass.
    if (!Bus(kPoweredLeftMainDc)) {
        P.ManualPosition = 0;
        P.OutflowValve = 0.0f;
    }
    // Above 5.9 the excess times 1000 sets the position, capped at 100; 5.96 gives about 60. The
    // valve is only ever opened by this, never closed.
    if (P.Differential > kReliefPsi) {
        const float excess =
            static_cast<float>((static_cast<double>(P.Differential) - kReliefPsi) * 1000.0);
        P.ManualPosition = TruncToInt32(std::min(excess, 100.0f));
        P.OutflowValve = std::max(P.OutflowValve, static_cast<float>(P.ManualPosition));
    }
}

// 7.-8. "CABIN PRESS" and the controller's power-up countdown.
void PressLightAndPowerStep() {
    const bool bus = Bus(kPoweredRightEssential);
    SetCautionLight(6, 6,
                    bus && PressurisationState2.CabinAltitude > kCabinPressFeet);  // "CABIN PRESS"
    if (!bus) {
        // Unpowered, the countdown is held at 10, so each power-up starts from the full count.
        PressModeChangeTimer = kPowerUpCount;
        return;
    }
    CountdownTick(&PressModeChangeTimer);
    // On the pass the countdown reads 1, refresh countdown 0 is set to 64.
    if (PressModeChangeTimer == 1) RefreshCountdown[0] = 64;
}

}  // namespace

void CabinPressureReset() {
    // Clearing the request makes later calls do nothing until it is set again.
    if (CabinPressureResetRequest == 0) return;
    P.CabinPressure = ReferencePressure;
    CabinPressureResetRequest = 0;
}

void AirConditioningUpdate() {
    BatteryTemperatureStep();
    PackFlowStep();
    PackOutletStep();
    BleedHotStep();
    ZoneStep();
}

// Reads MeanFlow from the last AirConditioningUpdate, so calling this first uses the previous
// pass's flow.
void PressurisationUpdate() {
    CabinPressureStep();
    CabinAltitudeStep();
    ControllerStep();
    ReliefStep();
    PressLightAndPowerStep();
}

}  // namespace zu
