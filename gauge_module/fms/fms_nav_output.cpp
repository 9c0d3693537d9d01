// Lateral guidance output and the nav-receiver update (see
// fms_nav_output.h).
#include "fms/fms_nav_output.h"

#include <cmath>
#include <numbers>

#include "core/ahrs.h"
#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/fsuipc_data_exchange.h"
#include "core/host_panel_services.h"
#include "core/nav_sources.h"
#include "core/shared_maths.h"
#include "core/systems_tick.h"
#include "fms/flight_plan.h"
#include "fms/fms_lifecycle.h"
#include "fms/leg_geometry.h"
#include "fms/nav_database.h"
#include "panels/display_control_panels.h"

namespace zu {

// Great-circle course from FmsPosition to the TO leg's end with the variation taken off, in
// degrees; written only when the leg has a path, and read again by the deviation step.
double FmsBearingToWaypoint = 0.0;
// Distance off the TO course in nautical miles, unclamped; 0 while unpowered. It is positive west
// of a northbound leg.
double FmsCrossTrack = 0.0;
// Difference between the bearing to the waypoint and the course, with the map value added to the
// course when FmsLnavFlag is set.
double FmsTrackError = 0.0;
// Set only for a TO leg of class 3. It makes OutputDeviation add MapDisplayState.map_value to the
// course it measures the track error from.
uint8_t FmsLnavFlag = 0;

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
// Marker written into a VOR bearing that has no signal; BearingValidity derives every
// bearing_valid flag from a bearing being different from it.
constexpr double kNoBearing = 90.0;
// Converts the cross-track, clamped to ±5 nm, into deviation units: 5 × 25.4 = 127 at full scale.
constexpr double kDeviationScale = 25.4;
constexpr double kOneNinth = 0.1111111119389534;  // the single-precision 1/9

// The station look-up's own result list, so the CDU's search results stay
// as the pages left them.
WaypointSearchResultList StationSearchScratch;

// --- Lateral output -------------------------------------------------------

NavSourceRecord& Fms1() {
    return NavSources[kNavFms1];
}

// No TO leg to measure to: the distance and the TO/FROM go with their
// flags, so the per-frame validity refresh, which derives the flags from
// them, finds nothing to declare valid again.
void ClearDistanceAndToFrom(NavSourceRecord& r) {
    r.distance_valid = 0;
    r.distance = 0.0;
    r.deviation_valid = 0;
    r.to_from = 0;
}

// Steps 1 and 2.
bool OutputCourse(const LegRecord& to) {
    NavSourceRecord& r = Fms1();
    // Kind 4 is what OutputTurnDirection looks for in the flight-guidance nav source to tell that
    // an autopilot is following the FMS.
    r.kind = 4;
    r.receive_state = 4;
    r.course_valid = to.leg_class != 0 ? 1 : 0;
    if (r.course_valid != 0) r.course = to.magnetic_course;
    // A leg with path type 0 has no path to measure to. Returning false makes FmsNavOutput skip
    // the bearing, turn and deviation steps, and leaves their outputs cleared.
    if (to.path_type != 0) return true;
    r.bearing_valid = 0;
    ClearDistanceAndToFrom(r);
    return false;
}

// Steps 3 to 5; the distance D is left for the cross-track.
double OutputBearingAndDistance(const LegRecord& to) {
    NavSourceRecord& r = Fms1();
    // The result arrives through the global GreatCircleDistanceCourseResult, so it is copied at
    // once, before any other great-circle call can overwrite it.
    GreatCircleDistanceCourse(to.end_latitude, to.end_longitude, FmsPosition.latitude,
                              FmsPosition.longitude);
    const GreatCircleResult dc = GreatCircleDistanceCourseResult;
    // Without a fixed distance the published distance is 0 and invalid. The real distance is still
    // returned, because the cross-track needs it.
    r.distance_valid = to.fixed_distance;
    r.distance = to.fixed_distance != 0 ? dc.distance : 0.0;
    // A class 9 leg takes NavHeading as its variation. For example, with a course of 000 and
    // NavHeading 5 the bearing is 355; another class with a fix variation of 20 gives 340.
    const double variation = to.leg_class == 9 ? NavHeading : to.fix_variation;
    FmsBearingToWaypoint = AngleSub360(dc.course, variation);
    FmsLnavFlag = to.leg_class == 3 ? 1 : 0;
    r.bearing_valid = 1;
    // This is relative to the AHRS heading and is not wrapped into 0..360.
    r.bearing = FmsBearingToWaypoint - Ahrs1.heading;
    return dc.distance;
}

// Step 6: the turn direction to an autopilot flying the FMS.
void OutputTurnDirection(const LegRecord& to) {
    // No turn direction is passed on while a lateral turn is in progress or for a class 1 leg.
    if (LateralTurnState != 0 || to.leg_class == 1) return;
    // Only side 1's nav source is tested; the same result gates both autopilots.
    const bool fms_source = FgcSide1.nav_source != nullptr && FgcSide1.nav_source->kind == 4;
    if (FGC_comp_AP1_lateral_mode == 5 && fms_source) FgcFmsLegParam1 = to.turn_direction;
    if (FGC_comp_AP2_lateral_mode == 5 && fms_source) FgcFmsLegParam2 = to.turn_direction;
}

// Steps 7 to 9.
void OutputDeviation(double distance) {
    NavSourceRecord& r = Fms1();
    const double course = r.course;
    // Converts the distance in nautical miles into the arc in radians: 60 nm is one degree.
    const double arc = distance / 60.0 * kDegToRad;
    // The angle between the line to the waypoint and the reciprocal of the course. This is the
    // spherical cross-track formula, sin(xt) = sin(arc)·sin(angle).
    const double angle = (FmsBearingToWaypoint - (course - 180.0)) * kDegToRad;
    double x = std::sin(arc) * std::sin(angle);
    // Rounding can push the product just past ±1. The clamp keeps asin inside its domain.
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    FmsCrossTrack = -60.0 * (std::asin(x) * kRadToDeg);
    const double reference = course + (FmsLnavFlag != 0 ? MapDisplayState.map_value : 0.0);
    FmsTrackError = AngleDiff(FmsBearingToWaypoint, reference);
    double clamped = FmsCrossTrack;
    if (clamped > 5.0) clamped = 5.0;
    if (clamped < -5.0) clamped = -5.0;
    r.lateral_deviation = clamped * kDeviationScale;
    r.deviation_valid = 1;
    // TO while the waypoint lies within 90° of the course, 90° included. A waypoint due east on a
    // 000 course is still TO; one a little south of east is FROM.
    r.to_from = std::abs(AngleDiff(FmsBearingToWaypoint, course)) <= 90.0 ? 1 : 2;
}

// --- Nav-receiver update --------------------------------------------------

double Smooth(double previous, double host) {
    if (!std::isfinite(host)) host = 0.0;
    // Outside 10..350 the host bearing is taken as it is, because an average of values on either
    // side of north would land far from both. Inside that range it is blended 8:1: a previous 180
    // and a host 189 give (1440 + 189) / 9 = 181.
    if (host > 10.0 && host < 350.0) return (8.0 * previous + host) * kOneNinth;
    return host;
}

// Step 1.
void SmoothVorBearings() {
    NavSources[kNavVor1].bearing = Smooth(NavSources[kNavVor1].bearing, NavReceiverBearing[0]);
    // VOR2 is not smoothed in receive state 2; BearingValidity then replaces its bearing with the
    // marker anyway.
    if (NavSources[kNavVor2].receive_state != 2)
        NavSources[kNavVor2].bearing = Smooth(NavSources[kNavVor2].bearing, NavReceiverBearing[1]);
}

// Step 2.
void BearingValidity() {
    for (int i : {kNavVor1, kNavVor2}) {
        NavSourceRecord& r = NavSources[i];
        if (r.receive_state == 2 || r.receive_state == 0) r.bearing = kNoBearing;
    }
    for (int i : {kNavVor1, kNavVor2, kNavAdf1, kNavAdf2})
        NavSources[i].bearing_valid = NavSources[i].bearing != kNoBearing ? 1 : 0;
    // The ADF receive states are forced to 3 on every update, after their validity has been read
    // from their bearings.
    NavSources[kNavAdf1].receive_state = 3;
    NavSources[kNavAdf2].receive_state = 3;
}

// Step 3, one side: the tuned station's position from the database.
void ServeStationRequest(uint8_t request, NavSourceRecord& vor, VsiSelStation& out) {
    if (request == 0) return;
    // With no distance the station is dropped: computed_distance is cleared and the stored
    // position is left as it was.
    if (vor.distance_valid == 0) {
        vor.computed_distance = 0;
        return;
    }
    SearchWaypointsInto(&StationSearchScratch, vor.ident_text, 0, 0.0, 0.0);
    // Sets FmsPosition from the aircraft, so the sort below puts the matching station nearest the
    // aircraft at index 0.
    FmsPositionFromAircraft();
    SortWaypointsByDistanceInto(&StationSearchScratch);
    if (StationSearchScratch.count == 0) {
        vor.computed_distance = 0;
        return;
    }
    const WaypointRecord& w = WaypointDatabase[StationSearchScratch.index[0]];
    out.latitude = w.latitude;
    out.longitude = w.longitude;
    out.elevation = static_cast<double>(w.elevation_ft);
}

void StationLookup() {
    // Returns before the requests are cleared, so they are served on a later update once the
    // hold-off is 0.
    if (RadioLookupHoldoff != 0) return;
    if (BusPowered.get(kPoweredLeftMainDc) == 0) {
        NavSources[kNavVor1].computed_distance = 0;
        NavSources[kNavVor2].computed_distance = 0;
    } else {
        ServeStationRequest(VsiSelRequest1, NavSources[kNavVor1], VsiSelValues[0]);
        ServeStationRequest(VsiSelRequest2, NavSources[kNavVor2], VsiSelValues[1]);
    }
    // Every request is consumed here, whether it was served, dropped for lack of power or had no
    // match.
    VsiSelRequest1 = 0;
    VsiSelRequest2 = 0;
}

// Step 4.
void MapPointer(int32_t selection, const int32_t (&map)[5], int32_t* index) {
    // A selection outside 0..4 leaves the pointer source as it was.
    if (selection >= 0 && selection <= 4) *index = map[selection];
}

void BearingPointerSources() {
    // For example, selection 3 maps to 5 on pointer 0, and selection 4 maps to 8 on pointer 1.
    static constexpr int32_t kPointer0[5] = {0, 1, 3, 5, 7};
    static constexpr int32_t kPointer1[5] = {0, 2, 4, 6, 8};
    MapPointer(FGC_comp_HSI1_bearing0_select, kPointer0,
               &DisplayControlState1.BearingPointerSource[0]);
    MapPointer(FGC_comp_HSI1_bearing1_select, kPointer1,
               &DisplayControlState1.BearingPointerSource[1]);
    MapPointer(FGC_comp_HSI2_bearing0_select, kPointer0,
               &DisplayControlState2.BearingPointerSource[0]);
    MapPointer(FGC_comp_HSI2_bearing1_select, kPointer1,
               &DisplayControlState2.BearingPointerSource[1]);
}

// A distance the DME step computes from the symbol generator's station is
// valid within the DME's range, 0.0 (the station under the aircraft) among
// it; the step clears the flag beyond it on its own ticks only, so the
// refresh keeps to the same range on every frame in between.
void RefreshValidity(NavSourceRecord& r) {
    r.deviation_valid = r.to_from != 0 ? 1 : 0;
    if (r.computed_distance != 0) {
        r.distance_valid = r.distance <= kDmeRangeNm ? 1 : 0;
    } else {
        // Without a computed distance only a positive distance is valid. This keeps the 0.0
        // written by ClearDistanceAndToFrom from being declared valid.
        r.distance_valid = r.distance > 0.0 ? 1 : 0;
    }
}

// Steps 5 to 7.
void ValidityRefresh() {
    if (BusPowered2.get(1) != 0) {
        for (int i = kNavVor2; i <= kNavAux2; ++i) {
            RefreshValidity(NavSources[i]);
            if (NavSources[i].kind == 1 && NavSources[i].receive_state == 2)
                NavSources[i].bearing_valid = 0;
        }
    }
    if (BusPowered.get(kPoweredLeftEssential) != 0) RefreshValidity(NavSources[kNavVor1]);
    // The AC bus checks run after the refresh so that they override it; in the other order the
    // refresh would set these flags again.
    if (AcBusPowered.get(3) == 0) {
        NavSources[kNavVor1].distance_valid = 0;
        NavSources[kNavAdf1].bearing_valid = 0;
    }
    if (AcBusPowered.get(2) == 0) {
        NavSources[kNavVor2].distance_valid = 0;
        NavSources[kNavAdf2].bearing_valid = 0;
    }
    NavSources[kNavAdf2].name = "ADF2";
}

// Step 8.
void SelectionDefaults() {
    // Values of 3 and above are kept. Lower values are reset on every call, to 2 or 1 for side 1
    // and to 1 or 2 for side 2.
    if (NavSourceSel1 < 3) NavSourceSel1 = DisplayFormatFlags1[0] != 0 ? 2 : 1;
    if (NavSourceSel2 < 3) NavSourceSel2 = DisplayControlState2.Transfer[0] != 0 ? 1 : 2;
}

// Step 9.
void TimeToStation() {
    if ((FrameChangeBits.load(std::memory_order_acquire) & 0x08) == 0) return;
    for (int i : {kNavVor1, kNavVor2, kNavFms1}) {
        NavSourceRecord& r = NavSources[i];
        // Below 1 kt the time is 0. An invalid distance otherwise leaves the previous time in
        // place.
        if (GroundSpeed < 1) {
            r.time_to_station = 0;
        } else if (r.distance_valid != 0) {
            // Minutes, truncated: 25 nm at 200 kt gives 7.5, which becomes 7.
            r.time_to_station = TruncToInt32(r.distance * 60.0 / GroundSpeed);
        }
    }
}

}  // namespace

void FmsNavOutput() {
    // Runs only on ticks carrying bit 0x04; the unpowered clearing below is skipped on the other
    // ticks as well.
    if ((FrameChangeBits.load(std::memory_order_acquire) & 0x04) == 0) return;
    const LegRecord& to = FmsToLegCopy;
    if (OutputCourse(to)) {
        const double distance = OutputBearingAndDistance(to);
        OutputTurnDirection(to);
        OutputDeviation(distance);
    }
    // Checked after the outputs are written, so an unpowered FMS overwrites whatever this tick
    // produced.
    if (FmsPowered == 0) FmsNavOutputUnpowered();
}

void FmsNavOutputUnpowered() {
    NavSourceRecord& r = Fms1();
    FmsCrossTrack = 0.0;
    r.course_valid = 0;
    r.bearing_valid = 0;
    ClearDistanceAndToFrom(r);
    FmsLnavFlag = 0;
}

void NavSourcesUpdate() {
    // The order matters. Smoothing comes before the bearing marker and validity. The refresh sets
    // distance_valid before the time to station reads it.
    SmoothVorBearings();
    BearingValidity();
    StationLookup();
    BearingPointerSources();
    ValidityRefresh();
    SelectionDefaults();
    TimeToStation();
    NavSourcesReset();
}

}  // namespace zu
