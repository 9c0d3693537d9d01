/*
 * Simulates the flight controls each pass: flap stepping and drive, the hydraulic surface and
 * ground caution lights, the landing gear handle, the normal and alternate extension sequence,
 * nose wheel steering, torque-driven trim and yaw, and the stick pusher. All state lives in
 * namespace-level globals shared with the rest of the module. GearHandleUpdate turns handle
 * changes into a commanded gear and a transit countdown, and GearSequenceUpdate counts that down
 * to move the legs and lights. TorqueEffectsUpdate sets or ends the alternate extension that both
 * gear functions check. FlightControlsStateSave and FlightControlsStateLoad keep four variables in
 * an ini section, and loading resets the gear to stand locked as saved.
 */
#include "core/flight_controls.h"

#include <algorithm>
#include <cmath>

#include "cabin_link/instructor_state_exchange.h"
#include "core/air_data.h"
#include "core/caution_logic.h"
#include "core/electrical_system.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/hydraulics.h"
#include "core/joystick_input.h"
#include "core/module_frame.h"
#include "core/powerplant.h"
#include "core/radio_altitude_alerting.h"
#include "core/settings_file.h"
#include "core/shared_maths.h"
#include "core/systems_tick.h"
#include "panels/side_panels.h"
#include "zu/platform/ini_file.h"

namespace zu {

// Gear words hold 0 for up and 16383 for down; everything starts with the gear down and locked.
int32_t GearCommanded = 16383;
// The cockpit handle's remembered gear. It is saved and loaded, and it is the reference for the
// gear warning and the per-leg disagree flags.
int32_t flight_controls_GEAR = 16383;
// The previous raw host handle, used to detect handle edges.
int32_t GearHandlePrevious = 16383;
int32_t GearHandleCountdown = 0;
int32_t GearToggleCountdown = 0;
// Passes left in a gear transit; Extension and Retraction read it as t, which counts down toward
// 0.
int32_t GearTransitCountdown = 0;
// Leg travel runs from 0 (up) to 76 (down), indexed nose, left, right.
int32_t GearLegPosition[3] = {76, 76, 76};
int32_t GearLegLight[3] = {1, 1, 1};
GearStatesRecord GearStates{};
AltGearRecord AltGearState{};
uint8_t GearInhibitGuard = 0;
uint8_t GearAltExtension = 0;
int32_t GearAltExtensionCountdown = 0;
uint8_t GearInhibitSwitch = 0;
uint8_t NoseGearAltDoorGuard = 0;
int32_t flight_controls_FLAPS[2] = {0, 0};
// The detent is the selection plus 2, clamped to 2..6.
int32_t FlapDetent = 2;
// Holds (selection + 2) x 2048, so 4096 is selection 0.
double FlapLastCommand = 4096.0;
int32_t FlapCountdown = 0;
uint8_t FlapDriveWait = 0;
uint8_t FlapMotionFlag = 0;
int16_t JoystickRudderOut = 0;
int32_t NoseSteeringSwitch = 0;
uint8_t RuddersShutoffA[2] = {0, 0};
uint8_t RuddersShutoffB[2] = {0, 0};
uint8_t HydraulicShutoff[2] = {0, 0};
uint8_t StickPusherShutoff = 0;
int32_t RudderTrimOutput = 0;
int32_t FlightControlGating = 0;
float TorqueYawValue = 0.0f;
int32_t RudderTrimValue = 0;
float ControlTorque[2] = {0.0f, 0.0f};
int32_t PusherHoldCountdown = 20;
int32_t PusherPushCountdown = 0;
// Only ever decremented, once per push, so the pusher fires at most three times.
int32_t PusherBudget = 3;
uint8_t GearFlags[kGearFlagCount] = {};
uint8_t GearWarningTestCount = 0;
uint8_t GearWarningRequest = 0;
int32_t flight_controls_COPILOT_antiskid_sw = 0;
int32_t CopilotPanelTimer = 0;
uint8_t CopilotSwitchPowered = 0;
double flight_controls_FF_TRIM = -0.16;

namespace {

constexpr uint32_t kEvtGearUp = 66079;
constexpr uint32_t kEvtGearDown = 66080;
constexpr uint32_t kEvtGearToggle = 65570;
constexpr uint32_t kEvtPusherTrim = 65706;
constexpr uint32_t kGearEventValue = 16535;
constexpr int32_t kGearDown = 16383;
constexpr int32_t kLegDown = 76;

// Each table gives eight breakpoints and then their eight values for TableLookup8. For example, an
// input of 1638.4 interpolates between a gain of 0.25 at 512 and 0.5 at 2048.
constexpr float kSteeringGain[16] = {0, 512,   2048, 4096, 8192, 8192, 8192, 8192,
                                     0, 0.25f, 0.5f, 1.5f, 2,    2,    2,    2};
constexpr float kTorqueByLeverRunning[16] = {3000, 7000, 12000, 15500, 17000, 20000, 24000, 24000,
                                             921,  255,  75,    45,    0,     0,     0,     0};
constexpr float kTorqueByLeverGround[16] = {3000, 7000, 12000, 15500, 20000, 24000, 24000, 24000,
                                            1228, 600,  278,   0,     0,     0,     0,     0};
constexpr float kTorqueByBlade[16] = {
    -0.210526f, 0,    0.210526f, 0.421053f, 0.561404f, 0.736842f, 1.31579f, 1.33333f,
    2048,       1024, 800,       512,       256,       256,       256,      256};
constexpr float kYawByTorque[16] = {-32000, -8000, -512, 0, 512, 8000, 32000, 32000,
                                    -100,   -100,  -75,  0, 75,  100,  100,   100};
// Indexed by radio altitude x 3.2857. The factor is 1.6 up to 0, falls linearly to 1 at 60, and
// stays 1 above; at 30 it is 1.3.
constexpr float kHeightFactor[16] = {-5, 0, 60, 60, 60, 60, 60, 60, 1.6f, 1.6f, 1, 1, 1, 1, 1, 1};

void SetSelection(int32_t s) {
    flight_controls_FLAPS[0] = s;
}

// Flap failure needs bit 0 set in both instructor words 3 and 4.
bool FlapFailure() {
    return (FlightSurfacesInstructorStates[3] & 1) != 0 &&
           (FlightSurfacesInstructorStates[4] & 1) != 0;
}

// The selection steps once toward the lever when FlapPosition lies more than 20 beyond the last
// command, jumping straight to 4 above 16000 or to 0 below 2000. For example, with a command of
// 4096 and a position of 4117, selection 0 becomes 1 and the command becomes 6144. Without more
// than 500 of drive pressure, or with the failure, the detent holds and FlapDriveWait asks
// FlightSurfacesUpdate to retry when the hydraulic timer runs down.
void FlapSelectionStep() {
    int32_t sel = FlapSelection();
    if (FlapPosition > FlapLastCommand + 20.0)
        sel = FlapPosition > 16000.0f ? 4 : std::min(sel + 1, 4);
    if (FlapPosition < FlapLastCommand - 20.0)
        sel = FlapPosition < 2000.0f ? 0 : std::max(sel - 1, 0);
    SetSelection(sel);
    if (FlapsHydraulicPressure > 500 && !FlapFailure()) {
        const int32_t detent = sel + 2;
        if (detent != FlapDetent) FlapMotionFlag = 1;
        FlapDetent = detent;
        FlapDriveWait = 0;
    } else {
        FlapDriveWait = 1;
    }
    // Any running remote display countdown clears the wait flag.
    if (RemoteDisplayCountdown.load(std::memory_order_acquire) != 0) FlapDriveWait = 0;
    FlapDetent = std::clamp(FlapDetent, 2, 6);
    FlapDetentSent += 20;
    // Twelve passes of FlightSurfacesUpdate go by before the flaps are evaluated again.
    FlapCountdown = 12;
    // The selection's own command, also while the detent holds: the
    // selection steps to the lever and stops there, and the detent jumps to
    // it once the drive has pressure.
    FlapLastCommand = (sel + 2) * 2048.0;
}

// The hydraulic surface lights; all dark with their bus unpowered, the
// first three re-evaluated only every 8th pass while it is powered.
void SurfaceLights() {
    const bool bus = Powered(kPoweredRightEssential);
    if (!bus || (HostPassChangeBits & 0x08) != 0) {
        SetCautionLight(3, 10, bus && RudderPressure[0] < 600);  // "#1 RUD HYD"
        SetCautionLight(3, 11, bus && RudderPressure[1] < 600);  // "#2 RYD HYD"
        SetCautionLight(
            4, 10,
            bus && (RudderPressure[0] >= 2851 || RudderPressure[1] >= 2851));  // "RUD FULL PRESS"
    }
    // Either air data test timer running keeps RUD PRESS dark.
    const bool adc_test = AdcTestTimer1 > 0 || AdcTestTimer2 > 0;
    SetCautionLight(
        0, 10,
        bus && !adc_test && (RudderPressure[0] < 100 || RudderPressure[1] < 100));  // "RUD PRESS"
    SetCautionLight(2, 10, bus && (RollSpoilerPressure[0] < 600 || RollSpoilerPressure[2] < 600));
    // The second spoiler light lights only below 140 kt, and its fourth pressure has a lower
    // threshold of 400.
    SetCautionLight(2, 11,
                    bus && IndicatedAirspeed < 140.0f &&
                        (RollSpoilerPressure[1] < 600 || RollSpoilerPressure[3] < 400));
    // Needs low drive pressure or the failure, and in addition either the hydraulic word or a
    // waiting flap step.
    SetCautionLight(5, 11,
                    bus && (FlapsHydraulicPressure < 1500 || FlapFailure()) &&
                        (FlapHydraulicWord >= 1 || FlapDriveWait != 0));  // "FLAP POWER"
}

// The handle, the commanded gear and the remembered handle are up at 0 and
// down at any other value: the simulator's handle reads 16383 down, the
// instructor station writes 32767. The gear words keep 0 or 16383.
bool GearIsDown(int32_t word) {
    return word != 0;
}

// Normalises any down handle to 16383, so the instructor's 32767 is stored and compared as 16383.
int32_t GearWord(int32_t handle) {
    return GearIsDown(handle) ? kGearDown : 0;
}

void SendGearPosition(int32_t gear) {
    // Sends an explicit up or down event, never the toggle, so the simulator handle lands in a
    // known position.
    SendKeyEvent(GearIsDown(gear) ? kEvtGearDown : kEvtGearUp, kGearEventValue);
}

// Below 130 kt with the reference gear under 16000, the warning comes from split levers (one above
// 13000, the other below, neither at exactly 13000) or from both levers below 13000. It also comes
// on with autofeather select at 0 and flap selection above 2. A pending GearWarningRequest
// suppresses the split-lever case until both levers come back. The test count forces the warning
// for each of its remaining passes.
void GearWarnings() {
    const int32_t reference = flight_controls_GEAR;
    const bool split = (PowerLeverPosition[0] > 13000) != (PowerLeverPosition[1] > 13000) &&
                       PowerLeverPosition[0] != 13000 && PowerLeverPosition[1] != 13000;
    bool warning = false;
    if (split && reference < 16000 && IndicatedAirspeed < 130.0f) warning = true;
    if (IndicatedAirspeed < 130.0f && PowerLeverPosition[0] < 13000 &&
        PowerLeverPosition[1] < 13000 && reference < 16000) {
        GearWarningRequest = 0;
        warning = true;
    } else if (GearWarningRequest != 0) {
        warning = false;
    }
    if (Autofeather.select == 0 && FlapSelection() > 2 && reference < 16000) warning = true;
    if (GearWarningTestCount > 0) {
        --GearWarningTestCount;
        warning = true;
    }
    GearFlags[kGearFlagWarning] = warning ? 1 : 0;
}

// The limit is 242 kt up to 14000 ft and then falls by 0.0031847134 kt per foot. At 17140 ft that
// gives 242 - 3140 x 0.0031847134 = 232 kt.
void OverspeedWarnings() {
    double limit = 242.0;
    if (Altitude > 14000.0f) limit = 242.0 - (Altitude - 14000.0) * 0.0031847134;
    bool warning = IndicatedAirspeed > limit;
    // On the ground with either filtered torque above 60, a non-take-off configuration raises the
    // same flag. That means trim outside -2555..7599, either lever value below 20000, flap
    // selection 0 or above 3, or the parking brake set.
    if (OnGround != 0 && (TorqueFiltered[0] > 60.0f || TorqueFiltered[1] > 60.0f)) {
        const int32_t sel = FlapSelection();
        if (ElevatorTrimInput < -2555 || ElevatorTrimInput > 7599 || PowerLeverValue[0] < 20000 ||
            PowerLeverValue[1] < 20000 || sel > 3 || sel == 0 || ParkingBrake != 0) {
            warning = true;
        }
    }
    GearFlags[kGearFlagTakeoffWarning] = warning ? 1 : 0;
}

void GroundLights() {
    const bool bus = Powered(kPoweredRightEssential);
    SetCautionLight(2, 13, bus && ParkingBrake != 0);                   // "PARKING BRAKE"
    SetCautionLight(6, 1, bus && GearFlags[kGearFlagTailStrike] != 0);  // "TOUCHED RUNWAY"
    // PARKING BRAKE and TOUCHED RUNWAY follow every pass; the rest run only on passes with bit
    // 0x08 set.
    if ((HostPassChangeBits & 0x08) == 0) return;
    // When CountdownTick returns true and leaves the copilot panel timer at 1, refresh countdown 5
    // is set to 25.
    if (CountdownTick(&CopilotPanelTimer) && CopilotPanelTimer == 1) RefreshCountdown[5] = 25;
    // Both antiskid lights need the right main DC bus, plus either the copilot switch at 0 or the
    // panel timer still above 1.
    const bool antiskid = Powered(kPoweredRightMainDc) &&
                          (flight_controls_COPILOT_antiskid_sw == 0 || CopilotPanelTimer > 1);
    SetCautionLight(3, 12, antiskid);  // "INBD ANTI SKID"
    SetCautionLight(3, 13, antiskid);  // "OUTBD ANTISKID"
    CopilotSwitchPowered = Powered(kPoweredRightSecondary) && PilotPanelState.copilot_toggle != 0;
}

// Gear sequence: one leg's light and transit for extension and retraction.
// Legs of GearLegPosition are nose, left, right; of GearStates left, nose,
// right.
constexpr int kLegNose = 0, kLegLeft = 1, kLegRight = 2;
// Maps a GearLegPosition index to its GearStates index for in_transit and disagree.
constexpr int kStateOf[3] = {kGearStateNose, kGearStateLeft, kGearStateRight};

// t runs from 76 down to 0, and t == 0 locks every leg down, lit and stopped. Because t only
// falls, flags set on a t >= N test stay set for smaller t until the lock. The nose light goes
// dark for t >= 35 and lights again at 34 down to 29. The left light is dark above 32 and lit from
// 32 down to 28. The right light is dark above 37 and lit from 37 down to 31.
void Extension(int32_t t) {
    if (t == 0) {
        for (int leg = 0; leg < 3; ++leg) {
            GearLegPosition[leg] = kLegDown;
            GearLegLight[leg] = 1;
            GearStates.in_transit[kStateOf[leg]] = 0;
        }
        return;
    }
    GearStates.in_transit[kGearStateNose] = 1;
    if (t >= 35)
        GearLegLight[kLegNose] = 0;
    else if (t >= 29)
        GearLegLight[kLegNose] = 1;
    GearStates.nose_door = t >= 66 ? 1 : 0;
    if (t >= 28) GearStates.in_transit[kGearStateLeft] = 1;
    if (t > 32)
        GearLegLight[kLegLeft] = 0;
    else if (t >= 28)
        GearLegLight[kLegLeft] = 1;
    if (t >= 31) GearStates.in_transit[kGearStateRight] = 1;
    if (t > 37)
        GearLegLight[kLegRight] = 0;
    else if (t >= 31)
        GearLegLight[kLegRight] = 1;
    for (int leg = 0; leg < 3; ++leg) {
        // A leg still below 76 moves to 90 - t: 15 at t = 75, reaching 76 at t = 14. Below 14 this
        // can overshoot 76, which the clamp in GearSequenceUpdate catches.
        if (GearLegPosition[leg] < kLegDown) GearLegPosition[leg] = 90 - t;
    }
}

// Mirrors Extension for a transit from 76 toward 0. Legs above 0 sit at t - 12, so they reach 0 at
// t = 12 and stop there. The lights stay lit only early in the transit: the nose for t >= 66, the
// left for t >= 68 and the right for t >= 64. The nose door word stays on from 66 up and turns off
// below 28.
void Retraction(int32_t t) {
    if (t == 0) {
        for (int leg = 0; leg < 3; ++leg) {
            GearLegPosition[leg] = 0;
            GearLegLight[leg] = 0;
            GearStates.in_transit[kStateOf[leg]] = 0;
        }
        return;
    }
    if (t >= 22) GearStates.in_transit[kGearStateNose] = 1;
    if (t >= 66) {
        GearLegLight[kLegNose] = 1;
        GearStates.nose_door = 1;
    } else if (t >= 22) {
        GearLegLight[kLegNose] = 0;
        if (t >= 28) GearStates.nose_door = 0;
    }
    if (t >= 20) GearStates.in_transit[kGearStateLeft] = 1;
    if (t >= 68)
        GearLegLight[kLegLeft] = 1;
    else if (t >= 20)
        GearLegLight[kLegLeft] = 0;
    if (t >= 22) GearStates.in_transit[kGearStateRight] = 1;
    if (t >= 64)
        GearLegLight[kLegRight] = 1;
    else if (t >= 22)
        GearLegLight[kLegRight] = 0;
    for (int leg = 0; leg < 3; ++leg) {
        if (GearLegPosition[leg] > 0) GearLegPosition[leg] = t - 12;
    }
}

// Consumes the alternate pump and nose door requests. Each one clears its flag, sets the transit
// count to 61 and marks legs in transit: pump 0 frees the left leg, the door frees the nose and
// right legs. Above 160 kt the freed nose and right lights go dark.
void AlternateRequests() {
    int32_t& t = GearTransitCountdown;
    if (AltGearState.pump[0] != 0) {
        AltGearState.pump[0] = 0;
        t = 61;
        GearStates.in_transit[kGearStateLeft] = 1;
    }
    if (AltGearState.nose_door != 0) {
        AltGearState.nose_door = 0;
        t = 61;
        GearStates.in_transit[kGearStateNose] = 1;
        GearStates.in_transit[kGearStateRight] = 1;
        for (int leg : {kLegNose, kLegRight}) {
            if (IndicatedAirspeed > 160.0f) {
                GearLegLight[leg] = 0;
            } else if (GearAltExtension != 0 && GearLegPosition[leg] == kLegDown) {
                GearLegLight[leg] = 1;
            }
        }
    }
    // Everything below runs only during alternate extension.
    if (GearAltExtension == 0) return;
    for (int leg = 0; leg < 3; ++leg) {
        const bool moving = GearStates.in_transit[kStateOf[leg]] != 0;
        // A leg that reached 76 on an earlier pass while in transit lights only below 160 kt.
        if (IndicatedAirspeed < 160.0f && moving && GearLegPosition[leg] == kLegDown) {
            GearLegLight[leg] = 1;
        }
    }
    // The second pump request lights the nose and right legs that are already down, when either of
    // them is in transit and unlit. This is how they lock above 160 kt.
    if (AltGearState.pump[1] != 0) {
        AltGearState.pump[1] = 0;
        bool unlit_moving = false;
        for (int leg : {kLegNose, kLegRight}) {
            unlit_moving |= GearStates.in_transit[kStateOf[leg]] != 0 && GearLegLight[leg] == 0;
        }
        if (unlit_moving) {
            for (int leg : {kLegNose, kLegRight}) {
                if (GearLegPosition[leg] == kLegDown) GearLegLight[leg] = 1;
            }
        }
    }
    for (int leg = 0; leg < 3; ++leg) {
        if (GearStates.in_transit[kStateOf[leg]] != 0) {
            // Legs fall 4 per pass, so a leg goes from 0 to 76 in 19 passes.
            GearLegPosition[leg] = std::min(GearLegPosition[leg] + 4, kLegDown);
        }
    }
    // The left leg lights as soon as it is down, at any speed.
    if (GearLegPosition[kLegLeft] == kLegDown && GearStates.in_transit[kGearStateLeft] != 0) {
        GearLegLight[kLegLeft] = 1;
    }
}

// Steering is available with its switch on, below 40 kt, hydraulic system 1
// pressurised and its bus powered.
bool SteeringAvailable() {
    return NoseSteeringSwitch != 0 && IndicatedAirspeed < 40.0f &&
           HydraulicsState.SystemPressure[0] >= 1501 && Powered(kPoweredRightMainDc);
}

// The output the roll input (the first value of ControlSurfacePositions)
// asks for, through the gain table: the yoke steers the nose wheel beside
// the pedals.
double SteeringFromRollInput() {
    const double s = ControlSurfacePositions[0];
    // Inputs with a magnitude of 0.012 or less are a dead zone. For s = 0.02, |s x 81920| = 1638.4
    // gives a gain of about 0.433 and an output of about -710.
    if (std::fabs(s) <= 0.012) return 0.0;
    const double k = TableLookup8(kSteeringGain, static_cast<float>(std::fabs(s * 81920.0)));
    return std::clamp(k * s * -81920.0, -15000.0, 15000.0);
}

// With the joystick in use its rudder axis is added and the sum reversed.
double SteeringWithJoystick(double out) {
    // With DINPUT_USE at 0 the roll steering passes through unchanged.
    if (DINPUT_USE == 0) return out;
    return std::clamp(-(JoystickRudderAxis + out), -15000.0, 15000.0);
}

}  // namespace

int32_t FlapSelection() {
    return flight_controls_FLAPS[0];
}

void NoseSteeringUpdate() {
    // This function always sets the NOSE STEERING light off.
    SetCautionLight(2, 12, false);  // "NOSE STEERING"
    const double out = SteeringAvailable() ? SteeringWithJoystick(SteeringFromRollInput()) : 0.0;
    // Without steering the output is 0. The helpers already keep it within +-15000, and the clamp
    // to +-16383 guards the int16 cast.
    JoystickRudderOut = static_cast<int16_t>(std::clamp(out, -16383.0, 16383.0));
}

// While FlapCountdown runs it is the only thing that ticks. Otherwise the hydraulic timer ticks,
// and the step runs if it was waiting while the timer was still running before this tick, or if
// the position is off the last command by more than Throttles_delta. Without the left essential
// bus, all the hydraulic and rudder shutoffs are cleared.
void FlightSurfacesUpdate() {
    if (FlapCountdown > 0) {
        CountdownTick(&FlapCountdown);
    } else {
        const bool was_running = SystemTimers.HydraulicTimer > 0;
        CountdownTick(&SystemTimers.HydraulicTimer);
        if ((FlapDriveWait != 0 && was_running) ||
            std::fabs(FlapPosition - FlapLastCommand) > Throttles_delta) {
            FlapSelectionStep();
        }
    }
    SurfaceLights();
    if (!Powered(kPoweredLeftEssential)) {
        HydraulicShutoff[0] = HydraulicShutoff[1] = 0;
        RuddersShutoffA[0] = RuddersShutoffA[1] = 0;
        RuddersShutoffB[0] = RuddersShutoffB[1] = 0;
    }
}

void GearHandleUpdate() {
    CountdownTick(&GearHandleCountdown);
    // In alternate extension, once all three legs are in transit with the gear commanded up, the
    // gear is commanded down with transit 66. The handle countdown of 12 makes the resend below
    // fire on 12, 11, 10 and 9, which is four down events.
    if (GearAltExtension != 0 && !GearIsDown(GearCommanded) && GearStates.in_transit[0] != 0 &&
        GearStates.in_transit[1] != 0 && GearStates.in_transit[2] != 0) {
        GearCommanded = kGearDown;
        GearHandleCountdown = 12;
        GearTransitCountdown = 66;
    }
    const bool handle_down = GearIsDown(HostGearHandle);
    // Handle edges count only airborne and after the handle countdown has expired. Comparing
    // through GearIsDown means 32767 following 16383 is no edge.
    if (GearHandleCountdown == 0 && OnGround == 0 &&
        handle_down != GearIsDown(GearHandlePrevious)) {
        // In alternate extension a handle move that disagrees with the command sends the simulator
        // handle to the opposite of its new position. It also flips the remembered gear between 0
        // and 16383.
        if (GearAltExtension != 0 && GearIsDown(GearCommanded) != handle_down) {
            SendGearPosition(handle_down ? 0 : kGearDown);
            GearHandleCountdown = 12;
            flight_controls_GEAR = kGearDown - flight_controls_GEAR;
        } else {
            // Normal case: the command and the remembered gear take the handle, the full 76-pass
            // transit starts, and the up-request flag is set.
            GearCommanded = GearWord(HostGearHandle);
            GearTransitCountdown = 76;
            GearFlags[kGearFlagUpRequest] = 1;
            flight_controls_GEAR = GearWord(HostGearHandle);
        }
    }
    GearHandlePrevious = HostGearHandle;
    if (GearHandleCountdown > 8) SendGearPosition(GearCommanded);
    // On the ground the command follows the remembered gear.
    if (OnGround != 0) GearCommanded = flight_controls_GEAR;
    CountdownTick(&GearToggleCountdown);
    // Outside alternate extension, a handle that disagrees with the remembered gear sends the
    // toggle, given at least 700 in system 2. The toggle goes at most once per 12 passes.
    if (GearAltExtension == 0 && handle_down != GearIsDown(flight_controls_GEAR) &&
        HydraulicsState.SystemPressure[1] >= 700 && GearToggleCountdown == 0) {
        SendKeyEvent(kEvtGearToggle, kGearEventValue);
        GearToggleCountdown = 12;
        GearCommanded = flight_controls_GEAR;
        GearFlags[kGearFlagUpRequest] = 1;
    }
    GearWarnings();
    OverspeedWarnings();
    GroundLights();
}

// Per engine torque: with no ITT, the blade table x rpm / 1200; on the ground with both ITTs
// nonzero, the ground lever table; otherwise the running lever table x rpm / 900. For example,
// lever 7000 at 900 rpm gives 255, and lever 12000 at 1200 rpm gives 75 x 1200 / 900 = 100.
void TorqueEffectsUpdate() {
    const bool both_lit = IttValue[0] != 0 && IttValue[1] != 0;
    for (int e = 0; e < 2; ++e) {
        const double blade = e == 0 ? PropPitch1 : PropPitch2;
        double t;
        if (IttValue[e] == 0) {
            t = TableLookup8(kTorqueByBlade, static_cast<float>(blade)) * PropRpm[e] / 1200.0;
        } else if (OnGround != 0 && both_lit) {
            t = TableLookup8(kTorqueByLeverGround, static_cast<float>(PowerLeverPosition[e]));
        } else {
            t = TableLookup8(kTorqueByLeverRunning, static_cast<float>(PowerLeverPosition[e])) *
                PropRpm[e] / 900.0;
        }
        // In reverse (blade below -0.122807) a running engine's torque above 1000 becomes 2048.
        if (IttValue[e] != 0 && blade < -0.122807 && t > 1000.0) t = 2048.0;
        ControlTorque[e] = static_cast<float>(t);
    }
    // With both engines out, both torques are halved.
    if (IttValue[0] == 0 && IttValue[1] == 0) {
        ControlTorque[0] *= 0.5f;
        ControlTorque[1] *= 0.5f;
    }
    for (float& t : ControlTorque) t = std::min(t, 16000.0f);
    // The summed torque is scaled by the height factor; for example, 355 at 30 ft gives 1.3 x 355.
    double trim = TableLookup8(kHeightFactor, static_cast<float>(RadioAltitude * 3.2857)) *
                  (ControlTorque[0] + ControlTorque[1]);
    // With TrimInhibit set, each unit of trim request adds 200, so a request of -1 takes 510 to
    // 310.
    if (TrimInhibit != 0) trim += 200.0 * PilotTrimRequest;
    trim = std::min(trim, 16000.0);
    // With the gear commanded up, each leg still at 76 adds 150.
    if (!GearIsDown(GearCommanded)) {
        for (int32_t pos : GearLegPosition) {
            if (pos == kLegDown) trim += 150.0;
        }
    }
    RudderTrimOutput = TruncToInt32(trim);
    FlightControlGating = RudderTrimOutput;
    // The guard or the inhibit switch holds the alternate extension on. Once both are released it
    // ends on the first pass where CountdownTick of its countdown returns false.
    if (NoseGearAltDoorGuard != 0 || GearInhibitSwitch != 0) {
        GearAltExtension = 1;
    } else if (GearAltExtension != 0 && !CountdownTick(&GearAltExtensionCountdown)) {
        GearAltExtension = 0;
    }
    // A filtered torque is negated while its blade angle is negative.
    const double s0 = (PropPitch1 < 0.0 ? -1.0 : 1.0) * TorqueFiltered[0];
    const double s1 = (PropPitch2 < 0.0 ? -1.0 : 1.0) * TorqueFiltered[1];
    // With torques of 255 and 100, the table gives -155 / 512 x 75 of yaw, scaled by 0.001745. The
    // filtered difference x 0.001 is added to that.
    TorqueYawValue = static_cast<float>(
        TableLookup8(kYawByTorque, ControlTorque[1] - ControlTorque[0]) * 0.001745 +
        (s0 - s1) * 0.001);
}

void StickPusherUpdate() {
    // Any of these conditions rearms the 20-pass hold: stall output above -14000, under 400 ft,
    // under 30 kt ground speed, or above 200 kt.
    if (StallWarningState.output[0] > -14000 || RadioAltitudeReadoutValue < 400 ||
        GroundSpeed < 30 || IndicatedAirspeed > 200.0f) {
        PusherHoldCountdown = 20;
    }
    if (!Powered(kPoweredLeftEssential)) {
        StickPusherShutoff = 0;
    } else if (PusherHoldCountdown == 0 && PusherPushCountdown == 0 && StickPusherShutoff == 0 &&
               PusherBudget > 0) {
        // Pushes are 196 passes apart. Each one sends the pusher trim event with ElevatorTrimOut -
        // 3500 (5000 gives 1500).
        PusherPushCountdown = 196;
        RudderTrimValue = 20;
        SendKeyEvent(kEvtPusherTrim, static_cast<uint32_t>(ElevatorTrimOut - 3500));
        --PusherBudget;
        PusherHoldCountdown = 20;
    }
    CountdownTick(&PusherHoldCountdown);
    CountdownTick(&PusherPushCountdown);
    // PUSHER SYS FAIL needs the left essential bus, plus either the shutoff or stall test state 1
    // or 2.
    SetCautionLight(1, 11,
                    Powered(kPoweredLeftEssential) &&
                        (StickPusherShutoff != 0 || StallWarningState.test_state == 1 ||
                         StallWarningState.test_state == 2));
}

void GearSequenceUpdate() {
    int32_t& t = GearTransitCountdown;
    const int32_t p = HydraulicsState.SystemPressure[1];
    const uint32_t rate = FrameChangeBits.load(std::memory_order_acquire);
    // The transit counts down with more than 2000 in system 2 outside alternate extension, or with
    // more than 699 on passes with frame bit 0x02 set.
    if ((GearAltExtension == 0 && p > 2000) || (p > 699 && (rate & 0x02))) CountdownTick(&t);
    // The normal sequence needs at least 701 and no alternate extension, so without pressure the
    // legs hold where they are.
    if (p >= 701 && GearAltExtension == 0) {
        if (GearIsDown(GearCommanded)) {
            Extension(t);
        } else {
            Retraction(t);
        }
    }
    // A leg disagrees whenever its position differs from the end the remembered gear calls for: 76
    // for down, 0 for up.
    const int32_t end = GearIsDown(flight_controls_GEAR) ? kLegDown : 0;
    for (int leg = 0; leg < 3; ++leg) {
        GearStates.disagree[kStateOf[leg]] = GearLegPosition[leg] != end ? 1 : 0;
    }
    AlternateRequests();
    // Holds every leg within 0..76 after Extension's 90 - t and the alternate 4-per-pass fall.
    for (int32_t& pos : GearLegPosition) pos = std::clamp(pos, 0, kLegDown);
}

namespace {

// The ini section that holds all four saved keys.
constexpr const char* kSavedSection = "zodudori";

// A loaded flight's gear: the handle, its previous value and the commanded
// gear at the remembered handle, and the legs locked where it puts them, no
// transit running. The simulator's handle is told to agree.
void GearStandsAsLoaded() {
    const int32_t gear = flight_controls_GEAR;
    HostGearHandle = gear;
    GearHandlePrevious = gear;
    GearCommanded = gear;
    GearTransitCountdown = 0;
    if (GearIsDown(gear)) {
        Extension(0);
    } else {
        Retraction(0);
    }
    GearStates.nose_door = 0;
    for (int32_t& d : GearStates.disagree) d = 0;
    SendGearPosition(gear);
}

}  // namespace

void FlightControlsStateSave(const char* path) {
    // The sizes are in bytes: 8 for both flap words, 4 for each int32, and 8 for the double trim.
    platform::WritePrivateProfileStruct(kSavedSection, "flight_controls_FLAPS",
                                        flight_controls_FLAPS, 8, path);
    platform::WritePrivateProfileStruct(kSavedSection, "flight_controls_GEAR",
                                        &flight_controls_GEAR, 4, path);
    platform::WritePrivateProfileStruct(kSavedSection, "flight_controls_COPILOT_antiskid_sw",
                                        &flight_controls_COPILOT_antiskid_sw, 4, path);
    platform::WritePrivateProfileStruct(kSavedSection, "flight_controls_FF_TRIM",
                                        &flight_controls_FF_TRIM, 8, path);
}

void FlightControlsStateLoad(const char* path) {
    // The key's first word is the selection; the second carries nothing and
    // is kept 0 whatever the file holds.
    int32_t flaps[2] = {};
    // Each key is applied only if it is read and in range: selection 0..4, gear 0 or 16383,
    // antiskid -1..1, and a finite trim. Otherwise the current value stays.
    if (platform::GetPrivateProfileStruct(kSavedSection, "flight_controls_FLAPS", flaps, 8, path) &&
        flaps[0] >= 0 && flaps[0] <= 4) {
        flight_controls_FLAPS[0] = flaps[0];
        flight_controls_FLAPS[1] = 0;
    }
    int32_t v = 0;
    if (platform::GetPrivateProfileStruct(kSavedSection, "flight_controls_GEAR", &v, 4, path) &&
        (v == 0 || v == kGearDown)) {
        flight_controls_GEAR = v;
    }
    if (platform::GetPrivateProfileStruct(kSavedSection, "flight_controls_COPILOT_antiskid_sw", &v,
                                          4, path) &&
        v >= -1 && v <= 1) {
        flight_controls_COPILOT_antiskid_sw = v;
    }
    double trim = 0.0;
    if (platform::GetPrivateProfileStruct(kSavedSection, "flight_controls_FF_TRIM", &trim, 8,
                                          path) &&
        std::isfinite(trim)) {
        flight_controls_FF_TRIM = trim;
    }
    // The gear is set as loaded even when no key was read.
    GearStandsAsLoaded();
}

}  // namespace zu
