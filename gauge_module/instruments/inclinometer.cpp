/*
 * Drives a slip-ball display built from three chained records: the tube, a lit overlay, and the
 * moving ball. Each step scales the raw ball value down as bank grows and eases a stored position
 * toward it, with more damping for larger jumps. The result is clamped to ±127, and the
 * instructor's value replaces it while a remote display countdown runs. BallDown reads the value
 * that BallAcross's call left in InclinometerShown. The gauge callback stores its header; on
 * update, it shows the lit overlay when lighting circuit 3 is on, but only on passes where a
 * refresh trigger fires.
 */
#include "instruments/inclinometer.h"

#include <algorithm>
#include <cmath>

#include "cabin_link/instructor_state_exchange.h"
#include "core/electrical_system.h"
#include "core/host_panel_services.h"
#include "core/module_frame.h"
#include "core/systems_tick.h"
#include "instruments/dial_records.h"
#include "instruments/gauge_framework.h"
#include "panels/panel_elements.h"
#include "panels/pedestal_art.h"

namespace zu {

// Bank-scaled input of the latest step, kept as a float.
float InclinometerInput = 0.0f;
// Filtered ball position, carried from one step to the next.
double InclinometerBall = 0.0;
// Value the latest step returned, after the instructor override and the clamp.
double InclinometerShown = 0.0;

namespace {

using gauge::ElementHeader;
namespace pa = pedestal_art;

constexpr double kBankLimit = 30.0;
constexpr double kBankDivisor = 15.0;
constexpr double kDampingLimit = 250.0;
constexpr double kBallLimit = 127.0;
constexpr double kRestOffset = 12.0;

// A shown value of 0 gives 12 across.
double BallAcross(ElementHeader* element) {
    return InclinometerBallStep(element->source_value) + kRestOffset;
}

// Minus the magnitude of the value BallAcross returns, so the vertical offset grows on both sides
// of an across value of 0.
double BallDown(ElementHeader*) {
    return -std::fabs(InclinometerShown + kRestOffset);
}

struct InclinometerElements {
    ElementHeader tube;
    ElementHeader lit;
    gauge::MovingImageElement ball;
    ElementHeader* next[3][2];
};

// The records are built against their final address: each next row points at the following
// element, giving the chain tube, lit, ball, end.
constexpr InclinometerElements MakeInclinometer(InclinometerElements* self) {
    InclinometerElements p{};
    p.tube = StaticImageRecord(pa::kTubeFace, 0, 0, 0, self->next[0]);
    p.lit = StaticImageRecord(pa::kTubeLit, 0, 0, kLitCopy, self->next[1]);
    p.ball = MovingImageRecord(pa::kBall, pa::kTubeMask, 0, 0, 0, self->next[2], BallAcross,
                               pa::kBallScaleX, BallDown, pa::kBallScaleY);
    p.ball.header.source_token = kBallToken;
    p.next[0][0] = &self->lit;
    p.next[1][0] = &self->ball.header;
    p.next[2][0] = nullptr;
    return p;
}

constinit InclinometerElements gInclinometer = MakeInclinometer(&gInclinometer);
gauge::GaugeHeader* gHeader = nullptr;

void Update() {
    // Both triggers are consumed on every pass, even when the first already fired.
    const bool group = ConsumeTrigger(&RefreshCountdown[kRefreshRmi]);
    const bool all = ConsumeTrigger(&RefreshCountdown[kRefreshAll]);
    if (group || all) ShowElement(&gInclinometer.lit, 0, PanelLightingCircuit3.get() != 0);
}

}  // namespace

// A ball value or bank that is not a number counts as 0, so that the
// filtered position can never turn into one and stay there.
double InclinometerBallStep(double ball_value) {
    const double s = std::isfinite(ball_value) ? ball_value : 0.0;
    const double bank = std::isfinite(BankAttitude) ? std::fabs(BankAttitude) : 0.0;
    const double r = std::min(bank, kBankLimit);
    // Example: ball 30 at 15 degrees of bank gives r 15 and q = 30/(1+1) = 15. Bank is capped at
    // 30, so the input is divided by at most 3.
    const double q = s / (1.0 + r / kBankDivisor);
    InclinometerInput = static_cast<float>(q);
    const double delta = q - InclinometerBall;
    // Large jumps move slowly: delta 1 gives damping 1.25 and a move of 0.8, while delta 15 gives
    // 57.25 and a move of about 0.26. Beyond |delta| of about 31.6, the cap of 250 holds.
    const double damping = std::min(1.0 + delta * delta / 4.0, kDampingLimit);
    InclinometerBall += delta / damping;
    double shown = InclinometerBall;
    // While the countdown is positive, the instructor's value is shown, but InclinometerBall keeps
    // filtering underneath.
    if (RemoteDisplayCountdown.load(std::memory_order_acquire) > 0) {
        shown = std::isfinite(InstructorDisplayValues.ball) ? InstructorDisplayValues.ball : 0.0;
    }
    InclinometerShown = std::clamp(shown, -kBallLimit, kBallLimit);
    return InclinometerShown;
}

gauge::ElementHeader* InclinometerFirst() {
    return &gInclinometer.lit;
}

// The list starts at the tube, whose link leads to lit, the element InclinometerFirst returns.
gauge::ElementHeader* InclinometerElementList[2] = {&gInclinometer.tube, nullptr};

// Install and initialise only store the header; update stores it and refreshes the lit overlay;
// other services are ignored.
void InclinometerCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    switch (service) {
        case gauge::kServiceInstall:
        case kServiceInitialise:
            gHeader = gauge;
            return;
        case gauge::kServiceUpdate:
            gHeader = gauge;
            Update();
            return;
        default:
            return;
    }
}

}  // namespace zu
