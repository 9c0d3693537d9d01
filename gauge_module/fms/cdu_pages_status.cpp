// The CDU's status, INIT, DATA, waypoint choice and waypoint information
// pages.
#include <cstring>

#include "core/air_data.h"
#include "core/fsuipc_data_exchange.h"
#include "core/module_frame.h"
#include "fms/cdu_engine.h"
#include "fms/cdu_pages.h"
#include "fms/fms_lifecycle.h"
#include "fms/nav_database.h"

namespace zu {

namespace {

// Colour numbers for CduWriteText. The tests read the same numbers back from CduScreen.colour: 0
// for green, 4 for white, and 2 for the yellow of an unaccepted INIT page.
enum : int32_t { kGreen = 0, kAmber = 1, kYellow = 2, kWhite = 4 };
// This is the last argument of CduWriteText: 0 is used for bold values and prompts, 1 for the
// light labels above them.
enum : int32_t { kBold = 0, kLight = 1 };

// Decrements the warm-up count (not below 0); true when it moved.
bool WarmupStep() {
    // A count that is already 0 or below is left alone. Calls after the end change nothing and
    // request no redraw.
    if (CduWarmup < 1) return false;
    CduWarmup -= 1;
    RedrawRequest.store(255);
    return true;
}

// Maps the remaining warm-up count to the label row that gets its PASS. Counts 69 to 61 give row 4
// (CPU/PROGRAM), 60 to 51 give row 5, and so on down to 10 to 1, which give row 10 (ANALOG). A
// count of 0, or of 70 or more, gives -1 and no row. Example: w = 35 gives 4 + 25/10 + 1 = 7,
// which is CONFIG MODULE.
int32_t PassLine(int32_t w) {
    if (w >= 70 || w <= 0) return -1;
    if (w >= 61) return 4;
    return 4 + (60 - w) / 10 + 1;
}

// Field text of fixed width, cut at its first NUL.
const char* FixedText(const char* field, size_t width) {
    // A field filled to its full width has no NUL, so the count stops at width instead of reading
    // past the field.
    size_t n = 0;
    while (n < width && field[n] != '\0') ++n;
    if (n >= sizeof CduFormatBuffer) n = sizeof CduFormatBuffer - 1;
    // The result lives in the shared CduFormatBuffer. Each caller writes it out before the next
    // format call overwrites it.
    std::memcpy(CduFormatBuffer, field, n);
    CduFormatBuffer[n] = '\0';
    return CduFormatBuffer;
}

}  // namespace

// The packed clock in CduInitKeys is at most 24 bits wide, so this starting value never matches
// it, and the first INIT key pass always redraws.
uint32_t CduInitClockSeconds = 0xFFFFFFFFu;

int32_t CduNoKeys() {
    return 0;
}

// Status page: the self-test count-down.
int32_t CduStatusDisplay() {
    // The title and the seven test labels are drawn only on page entry. The PASS marks written
    // below are never erased on later passes, so they build up line by line as the count falls.
    if (CduPageEntered != 0) {
        CduClearScreen();
        CduWriteText("VADIVUZEV 1E", 5, 0, kGreen, kBold);
        static const char* const kLabels[7] = {"CPU/PROGRAM", "RAM",   "DATABASE", "CONFIG MODULE",
                                               "AUXILIARY",   "ARINC", "ANALOG"};
        for (int i = 0; i < 7; ++i) CduWriteText(kLabels[i], 0, 4 + i, kAmber, kBold);
        // A field left active before a power loss has no place here.
        CduClearFields();
    }
    // Each display pass advances the warm-up by one. PASS is written only when the count actually
    // moved and maps to a row.
    if (WarmupStep()) {
        const int32_t line = PassLine(CduWarmup);
        if (line >= 0) CduWriteText("PASS", 20, line, kGreen, kBold);
    }
    return 0;
}

int32_t CduStatusKeys() {
    // Any key skips four warm-up steps at once. The rows those steps pass over get no PASS,
    // because only the display pass writes it.
    for (int i = 0; i < 4; ++i) WarmupStep();
    CduRedraw = 1;
    return 0;
}

// INIT page: position, date and time, accepted once.
int32_t CduInitDisplay() {
    // The values are yellow until the position is accepted and green afterwards. The test checks
    // index 2 before ACCEPT and 0 after it.
    const int32_t c = FmsInitialised != 0 ? kGreen : kYellow;
    if (CduPageEntered != 0) {
        CduClearScreen();
        CduWriteText("INIT 1/1", 8, 0, kGreen, kBold);
        CduWriteText("m", 19, 0, kGreen, kBold);
        CduWriteText("MSG", 20, 0, kGreen, kBold);
        CduWriteText("INITIAL POS", 0, 2, kAmber, kLight);
        CduWriteText("DATE", 20, 1, kAmber, kLight);
        CduWriteText("UTC", 21, 3, kAmber, kLight);
        CduWriteText("STANDARD/EXTENDED", 0, 6, kAmber, kLight);
        CduWriteText("NAV DATABASE EXPIRES", 0, 7, kAmber, kLight);
        CduWriteText("ID -----", 0, 3, kAmber, kBold);
        CduWriteText("---------", 0, 8, c, kBold);
        CduWriteText("PERF DB", 8, 9, kGreen, kLight);
        CduWriteText("A13100", 18, 9, kGreen, kLight);
        CduWriteText("FMS VER", 8, 10, kGreen, kLight);
        CduWriteText("610.0", 19, 10, kGreen, kLight);
        CduWriteText("XFILLw", 18, 6, kWhite, kBold);
        CduWriteText("MSTR XFILLw", 13, 8, kWhite, kBold);
        // The ACCEPT prompt is drawn only on entry and only while the FMS is uninitialised. To
        // make it vanish, CduInitKeys forces a fresh entry after acceptance.
        if (FmsInitialised == 0) CduWriteText("qACCEPT", 0, 10, kWhite, kBold);
        CduClearFields();
        CduDefineField(1, kCduFieldText, 3, 3, 5, -1);
    }
    // Position, date and time are redrawn on every pass, not only on entry, so they follow the
    // simulator. The date and time are written only when their formatter succeeds.
    FormatLatLon(1, FmsPosition.latitude);
    CduWriteText(CduFormatBuffer, 0, 4, c, kBold);
    FormatLatLon(2, FmsPosition.longitude);
    CduWriteText(CduFormatBuffer, 0, 5, c, kBold);
    if (FormatDate(SimDateTime)) CduWriteText(CduFormatBuffer, 15, 2, c, kBold);
    if (FormatTime(SimDateTime)) CduWriteText(CduFormatBuffer, 16, 4, c, kBold);
    return 0;
}

int32_t CduInitKeys() {
    // Line key 5 is the ACCEPT prompt on row 10. Setting CduPageEntered runs the entry branch
    // again, which clears the screen, redraws everything in green and leaves the prompt out.
    if (CduEvent == kCduEventLineSelect && CduKey == 5) {
        FmsInitialised = 1;
        CduRedraw = 1;
        CduPageEntered = 1;
    }
    // Packs the three time-of-day bytes, low byte first. For example, bytes {5, 30, 12} give 5 +
    // 30×256 + 12×65536 = 0x0C1E05. A redraw is requested only when this value changes.
    const uint32_t clock = static_cast<uint32_t>(Clock1State.time_of_day[0]) |
                           (static_cast<uint32_t>(Clock1State.time_of_day[1]) << 8) |
                           (static_cast<uint32_t>(Clock1State.time_of_day[2]) << 16);
    if (clock != CduInitClockSeconds) {
        CduRedraw = 1;
        CduInitClockSeconds = clock;
    }
    return 0;
}

// DATA menu: prompts only.
int32_t CduDataDisplay() {
    if (CduPageEntered != 0) {
        // The page has no field: the one the last page left active goes.
        CduClearScreen();
        CduClearFields();
    }
    // The page always has a single sub-page, so paging keys have nowhere to go.
    CduSubPage = 0;
    CduSubPageCount = 1;
    CduWriteText("DATA 1/4", 8, 0, kGreen, kBold);
    CduWriteText("qNAV DATA", 0, 2, kWhite, kBold);
    CduWriteText("qPILOT DATA", 0, 4, kWhite, kBold);
    CduWriteText("qCO DATA", 0, 6, kWhite, kBold);
    CduWriteText("qCO DISC", 0, 8, kWhite, kBold);
    CduWriteText("qCO TAWS", 0, 10, kWhite, kBold);
    CduWriteText("CABIN DISPw", 13, 2, kWhite, kBold);
    CduWriteText("MFD DISPw", 15, 4, kWhite, kBold);
    CduWriteText("UNILINKw", 16, 6, kWhite, kBold);
    CduWriteText("MAINTw", 18, 10, kWhite, kBold);
    return 0;
}

void CduWaypointInfo(int32_t record) {
    // The sub-page count is set before the range check, so it is updated even when nothing is
    // drawn.
    CduSubPageCount = WaypointSearchResults.count;
    // No database, or a record outside 0 to count-1, writes nothing. The choice page relies on
    // this when CurrentCandidate returns -1.
    if (WaypointDatabase == nullptr || record < 0 || record >= WaypointDatabaseCount) return;
    const WaypointRecord& r = WaypointDatabase[record];
    CduWriteText(FixedText(r.region, sizeof r.region), 7, 0, kGreen, kBold);
    FormatLatLon(1, r.latitude);
    CduWriteText(CduFormatBuffer, 5, 2, kGreen, kBold);
    FormatLatLon(2, r.longitude);
    CduWriteText(CduFormatBuffer, 5, 3, kGreen, kBold);
    // Types V, T and D are all shown as VOR, N as NDB and A as AIRPORT. Any other letter is shown
    // as INTERSECTION. Frequency is shown only for VOR and NDB, and elevation only for VOR and
    // AIRPORT.
    const bool vhf = r.type == 'V' || r.type == 'T' || r.type == 'D';
    const bool frequency = vhf || r.type == 'N';
    const bool elevation = vhf || r.type == 'A';
    const char* kind = vhf             ? "VOR"
                       : r.type == 'N' ? "NDB"
                       : r.type == 'A' ? "AIRPORT"
                                       : "INTERSECTION";
    CduWriteText(kind, 5, 5, kGreen, kBold);
    if (frequency) {
        CduWriteText("FREQ", 5, 7, kAmber, kLight);
        CduWriteText(FixedText(r.frequency, sizeof r.frequency), 12, 7, kGreen, kBold);
    }
    if (elevation) {
        CduWriteText("ELEV", 5, 8, kAmber, kLight);
        const int32_t e = r.elevation_ft;
        // The sign is written by hand and the magnitude is padded to six columns. For example,
        // -120 becomes "-   120". Negation goes through long long, so the most negative int32_t
        // does not overflow.
        if (e >= 0)
            CduFormat("+%6d", e);
        else
            CduFormat("-%6lld", -static_cast<long long>(e));
        CduWriteText(CduFormatBuffer, 12, 8, kGreen, kBold);
    }
    CduWriteText("DECL", 5, 9, kAmber, kLight);
    // East (zero included) prints the value as it is, and west prints its magnitude. For example,
    // 2.0 gives "E  2.0".
    if (r.variation >= 0.0)
        CduFormat("E  %3.1f", r.variation);
    else
        CduFormat("W  %3.1f", -r.variation);
    CduWriteText(CduFormatBuffer, 12, 9, kGreen, kBold);
    CduWriteText("NAME", 0, 6, kAmber, kLight);
    CduWriteText(FixedText(r.ident, sizeof r.ident), 12, 6, kGreen, kBold);
}

// With no page to return to (-1) the CDU goes home to NAV, on its first
// sub-page.
void CduReturnToCaller() {
    // A negative return sub-page is treated as 0, as is the NAV home.
    if (CduReturnPage < 0) {
        CduPage = kCduPageNav;
        CduSubPage = 0;
        return;
    }
    CduPage = CduReturnPage;
    CduSubPage = CduReturnSubPage < 0 ? 0 : CduReturnSubPage;
}

namespace {
int32_t CurrentCandidate() {
    // Maps the current sub-page to a database index through the search results. A sub-page outside
    // the results gives -1.
    if (CduSubPage < 0 || CduSubPage >= WaypointSearchResults.count) return -1;
    return WaypointSearchResults.index[CduSubPage];
}
}  // namespace

// Waypoint choice: one candidate per sub-page, nearest first.
int32_t CduChoiceDisplay() {
    // The screen is cleared on every pass because each sub-page shows a different record. Fields
    // are cleared only on entry. The header reads, for example, " 1/ 2" for the first of two
    // candidates.
    CduSubPageCount = WaypointSearchResults.count;
    CduClearScreen();
    if (CduPageEntered != 0) CduClearFields();
    CduWriteText(CduFormat("%2d", CduSubPage + 1), 14, 0, kGreen, kBold);
    CduWriteText("/", 16, 0, kGreen, kBold);
    CduWriteText(CduFormat("%2d", WaypointSearchResults.count), 17, 0, kGreen, kBold);
    CduWaypointInfo(CurrentCandidate());
    CduWriteText("qACCEPT", 0, 10, kWhite, kBold);
    CduWriteText("RETURNw", 17, 10, kWhite, kBold);
    return 0;
}

int32_t CduChoiceKeys() {
    // ENTER or line key 5 (ACCEPT) chooses the candidate on the current sub-page. With no valid
    // candidate, the page stays where it is.
    const bool enter = CduEvent == kCduEventKey && CduKey == kCduKeyEnter;
    const bool accept = enter || (CduEvent == kCduEventLineSelect && CduKey == 5);
    if (accept) {
        const int32_t candidate = CurrentCandidate();
        if (candidate < 0) return 0;
        // The chosen index and the kCduEventChosen event, with CduHoldEvent set, are left in place
        // before control returns to the calling page. The tests show the flight plan then
        // inserting the waypoint.
        CduChosenWaypoint = candidate;
        CduEvent = kCduEventChosen;
        CduHoldEvent = 1;
        CduReturnToCaller();
    } else if (CduEvent == kCduEventLineSelect && CduKey == 10) {
        CduReturnToCaller();
    }
    return 0;
}

// Waypoint information: the block of one record.
int32_t CduInfoDisplay() {
    CduClearScreen();
    if (CduPageEntered != 0) CduClearFields();
    CduWriteText("1/1", 15, 0, kGreen, kBold);
    // CduInfoRecord is not checked here, because CduWaypointInfo ignores out-of-range records.
    CduWaypointInfo(CduInfoRecord);
    return 0;
}

int32_t CduInfoKeys() {
    const bool enter = CduEvent == kCduEventKey && CduKey == kCduKeyEnter;
    // ENTER and line key 10 both leave. This page sets no event for the caller.
    if (enter || (CduEvent == kCduEventLineSelect && CduKey == 10)) CduReturnToCaller();
    return 0;
}

}  // namespace zu
