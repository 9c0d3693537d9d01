// The control-display unit engine (see cdu_engine.h).
#include "fms/cdu_engine.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/systems_tick.h"
#include "fms/cdu_pages.h"
#include "fms/cdu_pages_nav.h"

namespace zu {

// Runs the control-display unit. Keys arrive through two atomics and become one event per pass.
// Each event passes through the function-key layer, then the field-editing layer, then the current
// page's key handler from CduPageTable. CduDispatchPage uses FrameChangeBits and the redraw hold
// to decide when that page's display routine repaints the character grid in CduScreen. Pages share
// nearly all state as globals (CduEvent, CduKey, CduSubPage, the field table), so a page change
// made while keys are processed is only seen by the next dispatch. The formatters near the end all
// write into the one CduFormatBuffer, which each later call replaces.
CduScreenRecord CduScreen = [] {
    CduScreenRecord s{};
    // Only the characters start as spaces; colour, size and blink stay zero from the
    // value-initialisation of the record.
    std::memset(s.text, ' ', sizeof s.text);
    return s;
}();
uint8_t CduBlinkAttribute = 0;

// CurrentPageEntry indexes this table directly with CduPage and never searches it, so a row's
// position is the page number it serves.
const CduPageEntry CduPageTable[kCduPageCount] = {
    {0, CduStatusDisplay, CduStatusKeys},    {1, CduInitDisplay, CduInitKeys},
    {2, CduDataDisplay, CduNoKeys},          {3, CduFlightPlanDisplay, CduFlightPlanKeys},
    {4, CduChoiceDisplay, CduChoiceKeys},    {5, CduInfoDisplay, CduInfoKeys},
    {6, CduFplMenuDisplay, CduFplMenuKeys},  {7, CduDepartureDisplay, CduDepartureKeys},
    {8, CduNavDisplay, CduNavKeys},          {9, CduNavLegDisplay, CduNavLegKeys},
    {10, CduDirectDisplay, CduDirectKeys},   {11, CduPvorDisplay, CduPvorKeys},
    {12, CduHoldingDisplay, CduHoldingKeys}, {13, CduManeuverDisplay, CduManeuverKeys},
    {14, CduArrivalDisplay, CduArrivalKeys}, {15, CduHoldFixDisplay, CduHoldFixKeys},
    {16, CduPerfDisplay, CduNoKeys},         {17, CduListDisplay, CduListKeys},
};

// -1 is no page: CurrentPageEntry returns null for it, so dispatch only asks for a redraw.
// CduLastPage also starts at -1, so the first real page counts as a change.
int32_t CduPage = -1;
int32_t CduLastPage = -1;
int32_t CduSubPage = 0;
int32_t CduLastSubPage = -1;
int32_t CduSubPageCount = 1;
// The page and sub-page to restore. DispatchPageChange hands CduReturnSubPage back only when
// CduReturnPage is the page being entered, and then sets both to -1.
int32_t CduReturnPage = kCduPageNav;
int32_t CduReturnSubPage = -1;
uint8_t CduPageEntered = 0;
uint8_t CduListChanged = 0;
// CduRedraw asks for a repaint. CduRedrawHold counts the 0x20 ticks left during which the page
// keeps running; DispatchTimers sets it to 2 whenever a redraw is pending.
uint8_t CduRedraw = 1;
int32_t CduRedrawHold = 0;
// Raised by DispatchFinish and CduFunctionKeys; within this file only CduResetForLoad clears it.
std::atomic<uint8_t> CduPaintRequest{0};
uint8_t CduBlinkPhase = 0;
// CduProcessKeys moves from the status page to INIT once this reaches 0. Power loss puts it back
// to 80.
int32_t CduWarmup = 80;
uint8_t FmsInitialised = 0;
int32_t CduPvorCourse = 0;

int32_t CduEvent = 0;
int32_t CduKey = 0;
char CduChar = ' ';
// While this is set, ResetEvent keeps the current event for one more pass and clears only the
// flag.
uint8_t CduHoldEvent = 0;
// Up to 16 characters from CompleteEntry plus the terminator.
char CduEntryText[17] = "";
float CduEntryValue = 0.0f;
int32_t CduEntryField = 0;
int32_t CduLinkedKey = 0;

// FmsKeyCode holds a line-select number from 1 up. FmsFunctionKey holds the packed word built by
// CduDepositFunctionKey. Each is taken with exchange(0), so each deposit is seen once.
std::atomic<int32_t> FmsKeyCode{0};
std::atomic<int32_t> FmsFunctionKey{0};

// Slot 0 is unused, so field numbers index the table directly.
CduField CduFieldTable[kCduFieldCount + 1] = {};
int32_t CduActiveField = 0;
// Editing stops at index 35. The idle form is 15 spaces and a terminator, restored by
// ResetEditBuffer.
char CduEditBuffer[36] = "               ";
int32_t CduEditCursor = 0;
uint8_t CduEditModified = 0;
uint8_t CduCursorPhase = 0;

CduRegion CduRegions[kCduRegionMax] = {};
int32_t CduRegionCount = 0;

char CduFormatBuffer[kCduFormatBufferSize] = "";

int32_t CduChosenWaypoint = 0;
int32_t CduInfoRecord = 0;

// The key code goes in the low byte and the character in the next byte, e.g. code 0x12 with 'A'
// (0x41) gives 0x4112. The character goes through uint8_t first, so a high-bit character cannot
// make the word negative and be dropped by TakeOneKey's word > 0 test.
void CduDepositFunctionKey(int32_t code, char ch) {
    FmsFunctionKey.store((code & 0xFF) | (static_cast<int32_t>(static_cast<uint8_t>(ch)) << 8));
}

namespace {

// Masks tested against FrameChangeBits. 0x40 forces a redraw, 0x20 runs pages and counts down the
// hold, 0x04 toggles blinking and 0x02 raises idle events.
inline constexpr uint32_t kEvery2nd = 0x02;
inline constexpr uint32_t kEvery4th = 0x04;
inline constexpr uint32_t kEvery32nd = 0x20;
inline constexpr uint32_t kEvery64th = 0x40;

// Wraps to 0 rather than to the last sub-page: with a count of 2, sub-page 3 becomes 0. A count of
// 0 or less leaves the sub-page alone.
void ClampSubPage() {
    if (CduSubPageCount > 0 && CduSubPage > CduSubPageCount - 1) CduSubPage = 0;
}

const CduPageEntry* CurrentPageEntry() {
    if (CduPage < 0 || CduPage >= kCduPageCount) return nullptr;
    return &CduPageTable[CduPage];
}

void CallPageKeys() {
    const CduPageEntry* e = CurrentPageEntry();
    if (e != nullptr && e->keys != nullptr) e->keys();
}

// Dispatcher steps.
void DispatchTimers(uint32_t bits) {
    // A pending redraw always leaves a hold of 2. DispatchFinish clears the redraw but not the
    // hold, so the page keeps running on later passes until two 0x20 ticks have used the hold up.
    if ((bits & kEvery64th) != 0) CduRedraw = 1;
    if ((bits & kEvery32nd) != 0 && CduRedrawHold > 0) CduRedrawHold -= 1;
    if (CduRedraw != 0) CduRedrawHold = 2;
}

// False when the page need not run this pass.
bool DispatchPageChange(uint32_t bits) {
    // On entry the sub-page count drops back to 1 until the page sets its own when it runs. A
    // restored sub-page is not clamped here, because the count is not yet known.
    if (CduPage != CduLastPage) {
        CduPageEntered = 1;
        // Only the page to return to gets its sub-page back; -1 is no page.
        if (CduPage == CduReturnPage) {
            CduSubPage = CduReturnSubPage < 0 ? 0 : CduReturnSubPage;
            CduReturnPage = -1;
            CduReturnSubPage = -1;
        } else {
            CduSubPage = 0;
        }
        CduSubPageCount = 1;
        CduListChanged = 0;
        return true;
    }
    // With no 0x20 tick and no hold left, the page is skipped this pass.
    if ((bits & kEvery32nd) == 0 && CduRedrawHold <= 0) {
        if (CduPageEntered != 0) CduRedraw = 1;
        return false;
    }
    return true;
}

void DispatchSubPageChange() {
    if (CduSubPage != CduLastSubPage) {
        CduLastSubPage = CduSubPage;
        CduPageEntered = 1;
        CduListChanged = 0;
    }
    // A page just entered sets its own sub-page count when it runs; a
    // sub-page restored for it is held to that count afterwards.
    if (CduPage == CduLastPage) ClampSubPage();
}

// The display routine runs first. On entry, the key handler then runs with a Selected event so the
// page can define its fields and sub-page count. The saved event is put back, so the key that
// caused the entry still reaches the later key layers.
void DispatchRunPage() {
    const CduPageEntry* e = CurrentPageEntry();
    if (e == nullptr) {
        CduRedraw = 1;
        return;
    }
    if (e->display != nullptr) e->display();
    if (CduPageEntered != 0) {
        const int32_t saved = CduEvent;
        CduEvent = kCduEventSelected;
        CallPageKeys();
        ClampSubPage();
        CduEvent = saved;
    }
}

// CduLastPage is updated only here, so a page that never runs keeps counting as changed. A live
// hold turns the redraw into a paint request.
void DispatchFinish() {
    CduLastPage = CduPage;
    if (CduRedrawHold > 0) {
        CduRedraw = 0;
        CduPaintRequest.store(1);
    }
}

// Key processing steps.
void TakeOneKey() {
    // Line-select keys win. A function key waiting in the other atomic stays there until a later
    // pass with no line key.
    const int32_t line = FmsKeyCode.exchange(0);
    if (line > 0) {
        CduEvent = kCduEventLineSelect;
        CduKey = line;
        return;
    }
    const int32_t word = FmsFunctionKey.exchange(0);
    // A word of 0 (code 0 and character 0) is treated as no key.
    if (word > 0) {
        CduEvent = kCduEventKey;
        CduKey = word & 0xFF;
        CduChar = static_cast<char>((word >> 8) & 0xFF);
    }
}

// Clears the event, key, entry text and value after each pass, unless a page asked to hold them
// once.
void ResetEvent() {
    if (CduHoldEvent != 0) {
        CduHoldEvent = 0;
        return;
    }
    CduEntryValue = 0.0f;
    CduKey = 0;
    CduEntryField = 0;
    CduEvent = 0;
    CduEntryText[0] = '\0';
}

void ResetEditBuffer() {
    std::memset(CduEditBuffer, ' ', 15);
    CduEditBuffer[15] = '\0';
    CduEditCursor = 0;
}

// The buffer is cut at the cursor (at most 16) and parsed with strtod. For example, "090" gives
// text "090" and value 90.0, while "SIGMA" gives value 0.0. Pages then see an Entry event whose
// CduKey is the field number. The field is deselected, so a page that wants more input must select
// the next field again.
void CompleteEntry(int32_t field) {
    const int32_t end = CduEditCursor < 16 ? CduEditCursor : 16;
    CduEditBuffer[end] = '\0';
    CduEditModified = 0;
    std::memcpy(CduEntryText, CduEditBuffer, static_cast<size_t>(end) + 1);
    CduEntryValue = static_cast<float>(std::strtod(CduEntryText, nullptr));
    ResetEditBuffer();
    CduEntryField = field;
    CduEvent = kCduEventEntry;
    CduKey = field;
    CduChar = ' ';
    CduActiveField = 0;
}

// Marks the edit modified even when nothing is left to erase. Back followed by ENTER therefore
// completes an empty entry.
void EditBack() {
    CduEditModified = 1;
    if (CduEditCursor > 0) {
        CduEditCursor -= 1;
        CduEditBuffer[CduEditCursor] = ' ';
    }
}

void EditStore(const CduField& f, char ch) {
    CduEditModified = 1;
    // Input is capped by the field's max_length (0..15 after CduDefineField) and by the buffer's
    // last usable index.
    if (CduEditCursor < f.max_length && CduEditCursor < 35) {
        CduEditBuffer[CduEditCursor] = ch;
        CduEditCursor += 1;
    }
}

// Only keys 1..10 act as field selectors, and pressing the active field's key again deselects it.
// Selecting a field turns the event into Selected, so the page sees the selection rather than a
// raw line key.
void EditLineSelect() {
    const int32_t k = CduKey;
    if (k < 1 || k > 10) return;
    if (k == CduActiveField) {
        CduActiveField = 0;
        CduEditModified = 0;
        return;
    }
    const CduField& f = CduFieldTable[k];
    // An undefined field leaves the LineSelect event untouched for the page's own prompts.
    if (f.type == kCduFieldNone) return;
    CduEditModified = 0;
    CduEvent = kCduEventSelected;
    CduLinkedKey = f.linked_key;
    CduActiveField = k;
}

void EditTyping() {
    if (CduActiveField < 1 || CduActiveField > kCduFieldCount) return;
    const CduField& f = CduFieldTable[CduActiveField];
    if (f.type != kCduFieldDigits && f.type != kCduFieldText) return;
    if (CduKey == kCduKeyBack) {
        EditBack();
    } else if (CduKey == kCduKeyCharacter) {
        // A digits field stores only '0'..'9'. Any other character still marks the edit modified,
        // so a later ENTER completes whatever was stored.
        if (f.type == kCduFieldDigits) {
            if (CduChar >= '0' && CduChar <= '9')
                EditStore(f, CduChar);
            else
                CduEditModified = 1;
        } else {
            EditStore(f, CduChar);
            CduLinkedKey = f.linked_key;
        }
    } else if (CduKey == kCduKeyEnter && CduEditModified != 0) {
        // ENTER completes only a modified edit. On an untouched field it passes on as a plain key
        // event for the page.
        if (f.type == kCduFieldDigits) CduLinkedKey = f.linked_key;
        CompleteEntry(CduActiveField);
    }
}

}  // namespace

// The page runs before keys are read in CduProcessKeys, so a page change made by a key is drawn on
// the next pass.
void CduDispatchPage() {
    const uint32_t bits = FrameChangeBits.load();
    DispatchTimers(bits);
    if (DispatchPageChange(bits)) {
        DispatchSubPageChange();
        DispatchRunPage();
        DispatchFinish();
    }
    // The entered flag lasts for one dispatch only. DispatchRunPage is the only step here that
    // uses it.
    CduPageEntered = 0;
    if ((bits & kEvery4th) != 0) CduBlinkPhase = CduBlinkPhase == 0 ? 1 : 0;
}

void CduProcessKeys() {
    if (CduPage == kCduPageStatus && CduWarmup == 0) CduPage = kCduPageInit;
    TakeOneKey();
    // Idle events arrive only on passes with the 0x02 bit and no other event.
    if ((FrameChangeBits.load() & kEvery2nd) != 0 && CduEvent == kCduEventNone) {
        CduEvent = kCduEventIdle;
    }
    CduFunctionKeys();
    CduEditKeys();
    // A function key that changed page cleared the event in CduFunctionKeys, so the old page's
    // handler never sees it.
    if (CduPage >= 0 && CduEvent != kCduEventNone) {
        CallPageKeys();
        ClampSubPage();
    }
    ResetEvent();
}

void CduFunctionKeys() {
    // Any event other than idle forces a repaint, including ones a later layer ignores.
    if (CduEvent != kCduEventNone && CduEvent != kCduEventIdle) {
        CduPaintRequest.store(1);
        CduRedraw = 1;
    }
    if (FmsInitialised == 0 || CduEvent != kCduEventKey) return;
    auto go = [](int32_t page) {
        CduPage = page;
        CduEvent = kCduEventNone;
    };
    switch (CduKey) {
        case kCduKeyData:
            go(kCduPageData);
            break;
        case kCduKeyNav:
            go(kCduPageNav);
            break;
        case kCduKeyDirect:
            // Naming DIRECT as the return page with the current sub-page makes DispatchPageChange
            // open DIRECT on the sub-page being viewed.
            CduReturnPage = kCduPageDirect;
            CduReturnSubPage = CduSubPage;
            go(kCduPageDirect);
            break;
        case kCduKeyList:
            go(kCduPageList);
            break;
        case kCduKeyPrev:
            // PREV and NEXT keep the event, so the edit layer and the page still receive it.
            if (CduSubPage > 0) CduSubPage -= 1;
            CduRedraw = 1;
            break;
        case kCduKeyFpl:
            go(kCduPageFlightPlan);
            break;
        case kCduKeyPerf:
            go(kCduPagePerf);
            break;
        case kCduKeyNext:
            if (CduSubPage < CduSubPageCount - 1) CduSubPage += 1;
            CduRedraw = 1;
            break;
        default:
            break;
    }
}

void CduEditKeys() {
    if (CduEvent == kCduEventLineSelect)
        EditLineSelect();
    else if (CduEvent == kCduEventKey)
        EditTyping();
    // An unmodified edit or no active field puts the buffer back to spaces every pass. The cursor
    // phase flips on every call.
    if (CduEditModified == 0 || CduActiveField == 0) ResetEditBuffer();
    CduCursorPhase = CduCursorPhase == 0 ? 1 : 0;
    if (CduEditModified != 0) CduRedraw = 1;
}

void CduWriteText(const char* text, int32_t column, int32_t line, int32_t colour, int32_t size) {
    // Text is clipped at the right edge. A row outside 0..kCduLines-1 or a negative column writes
    // nothing. Each cell takes the blink attribute in force.
    if (text == nullptr || line < 0 || line >= kCduLines || column < 0) return;
    for (int32_t c = column; c < kCduColumns && *text != '\0'; ++c, ++text) {
        const int cell = line * kCduColumns + c;
        CduScreen.text[cell] = *text;
        CduScreen.colour[cell] = static_cast<uint8_t>(colour);
        CduScreen.size[cell] = static_cast<uint8_t>(size);
        CduScreen.blink[cell] = CduBlinkAttribute;
    }
}

void CduClearScreen() {
    // Only the first kCduVisibleLines rows are cleared. Colour and size are left as they were, and
    // clearing also empties the region list and turns blinking off.
    constexpr size_t visible = static_cast<size_t>(kCduVisibleLines) * kCduColumns;
    std::memset(CduScreen.text, ' ', visible);
    std::memset(CduScreen.blink, 0, visible);
    CduRegionCount = 0;
    CduBlinkAttribute = 0;
}

void CduBlinkOn() {
    CduBlinkAttribute = 1;
}
void CduBlinkOff() {
    CduBlinkAttribute = 0;
}

void CduAddLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    // Once the region table is full, further regions are dropped without notice.
    if (CduRegionCount >= kCduRegionMax) return;
    CduRegions[CduRegionCount++] = CduRegion{1, colour, x1, y1, x2, y2};
}

// A kind-2 region carries the turn side in x1. The three labels are written even if the region
// could not be stored.
void CduAddHoldPicture(int32_t turnSide, int32_t colour) {
    if (CduRegionCount < kCduRegionMax) {
        CduRegions[CduRegionCount++] = CduRegion{2, colour, turnSide, 0, 0, 0};
    }
    CduWriteText("DIR", 10, 4, 0, 1);
    CduWriteText("TURN", 7, 5, 0, 1);
    CduWriteText("TIME", 10, 7, 0, 1);
}

void CduClearFields() {
    // Only fields 1..10 are emptied; any higher slots keep their definitions.
    for (int i = 1; i <= 10; ++i) CduFieldTable[i].type = kCduFieldNone;
    CduActiveField = 0;
    CduEditModified = 0;
}

void CduDefineField(int32_t number, int32_t type, int32_t column, int32_t line, int32_t maxLength,
                    int32_t linkedKey) {
    if (number < 1 || number > kCduFieldCount) return;
    CduField& f = CduFieldTable[number];
    f.type = type;
    f.column = column;
    f.line = line;
    // The length is clamped to 0..15, e.g. 20 becomes 15 and -3 becomes 0. The field's text is
    // reset to spaces.
    f.max_length = maxLength < 0 ? 0 : (maxLength > 15 ? 15 : maxLength);
    f.linked_key = linkedKey;
    std::memset(f.text, ' ', sizeof f.text - 1);
    f.text[sizeof f.text - 1] = '\0';
}

void CduSelectField(int32_t number) {
    // Number 0 deselects. The linked key changes only for a defined field.
    if (number < 0 || number > kCduFieldCount) return;
    CduActiveField = number;
    if (number > 0 && CduFieldTable[number].type != kCduFieldNone) {
        CduLinkedKey = CduFieldTable[number].linked_key;
    }
}

// Output longer than the buffer is truncated by vsnprintf. The returned pointer is the shared
// buffer, so the next CduFormat or memo hit replaces its text.
const char* CduFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(CduFormatBuffer, sizeof CduFormatBuffer, format, args);
    va_end(args);
    return CduFormatBuffer;
}

namespace {

// A formatted field kept with what it was made from: the INIT page shows the
// same position, date and time frame after frame.
struct FormatMemo {
    // from holds the two inputs the text was made from. A hit requires both to match exactly.
    bool valid = false;
    int64_t from[2] = {};
    char text[kCduFormatBufferSize] = "";
};

// On a hit the kept text is copied back into CduFormatBuffer, so callers read the result from the
// same place as after formatting.
bool FormatMemoHit(const FormatMemo& memo, int64_t a, int64_t b) {
    if (!memo.valid || memo.from[0] != a || memo.from[1] != b) return false;
    std::memcpy(CduFormatBuffer, memo.text, std::strlen(memo.text) + 1);
    return true;
}

void FormatMemoKeep(FormatMemo& memo, int64_t a, int64_t b) {
    memo.valid = true;
    memo.from[0] = a;
    memo.from[1] = b;
    std::memcpy(memo.text, CduFormatBuffer, std::strlen(CduFormatBuffer) + 1);
}

// The bit pattern is compared, not the value, so 0.0 and -0.0 give different keys.
int64_t DoubleBits(double value) {
    int64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

FormatMemo gLatLonMemo[2];
FormatMemo gDateMemo, gTimeMemo;

}  // namespace

void FormatLatLon(int32_t kind, double degrees) {
    // Latitude (kind 1) and longitude each keep their own memo, so alternating between them still
    // hits.
    FormatMemo& memo = gLatLonMemo[kind == 1 ? 0 : 1];
    if (FormatMemoHit(memo, kind, DoubleBits(degrees))) return;
    // Exactly zero takes 'S' or 'W', since only a positive value gives 'N' or 'E'.
    const char letter = kind == 1 ? (degrees > 0.0 ? 'N' : 'S') : (degrees > 0.0 ? 'E' : 'W');
    // Rounded to tenths of a minute first, so the minutes never show 60.0.
    double magnitude = degrees < 0.0 ? -degrees : degrees;
    // NaN and magnitudes above 360 are shown as 0.
    if (!(magnitude <= 360.0)) magnitude = 0.0;
    // For example, 45.0 gives 27000 tenths, so whole is 45 and minutes 0.0, printed "N  45 00.0".
    // 7.99999 rounds to 4800 tenths, so it shows 8 00.0 rather than 7 60.0.
    const long tenths = std::lround(magnitude * 600.0);
    const long whole = tenths / 600;
    const double minutes = static_cast<double>(tenths % 600) / 10.0;
    CduFormat("%c %3ld %04.1f", letter, whole, minutes);
    FormatMemoKeep(memo, kind, DoubleBits(degrees));
}

namespace {
// 253402300799 is the last second allowed. Negative or larger times fail without touching the
// buffer.
bool UtcCalendar(int64_t time, std::tm* out) {
    // Years 1970..9999 only.
    if (time < 0 || time > 253402300799LL) return false;
    const std::time_t t = static_cast<std::time_t>(time);
    return gmtime_r(&t, out) != nullptr;
}
}  // namespace

bool FormatDate(int64_t time) {
    if (FormatMemoHit(gDateMemo, time, 0)) return true;
    std::tm tm{};
    if (!UtcCalendar(time, &tm)) return false;
    static const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // Day without padding, month name and two-digit year, e.g. time 0 gives "1-JAN-70".
    CduFormat("%d-%s-%02d", tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year % 100);
    FormatMemoKeep(gDateMemo, time, 0);
    return true;
}

bool FormatTime(int64_t time) {
    if (FormatMemoHit(gTimeMemo, time, 0)) return true;
    std::tm tm{};
    if (!UtcCalendar(time, &tm)) return false;
    // For example, time 3661 gives "01:01:01".
    CduFormat("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    FormatMemoKeep(gTimeMemo, time, 0);
    return true;
}

// Leaves the screen, fields and the function-key atomic as they are.
void CduPowerLoss() {
    CduPage = -1;
    CduWarmup = 80;
    FmsKeyCode.store(0);
    FmsInitialised = 0;
}

// Also returns every field slot (slot 0 included) to its default, blanks all screen rows and
// attributes, and resets the navigation pages' state.
void CduResetForLoad() {
    CduPowerLoss();
    CduLastPage = -1;
    CduSubPage = 0;
    CduLastSubPage = -1;
    CduSubPageCount = 1;
    CduReturnPage = kCduPageNav;
    CduReturnSubPage = -1;
    CduPageEntered = CduListChanged = 0;
    CduRedraw = 1;
    CduRedrawHold = 0;
    CduPaintRequest.store(0);
    CduBlinkPhase = 0;
    CduEvent = CduKey = CduEntryField = CduLinkedKey = 0;
    CduHoldEvent = 0;
    CduEntryText[0] = '\0';
    CduEntryValue = 0.0f;
    FmsFunctionKey.store(0);
    for (CduField& f : CduFieldTable) f = CduField{};
    CduActiveField = 0;
    CduEditModified = 0;
    ResetEditBuffer();
    CduRegionCount = 0;
    CduBlinkAttribute = 0;
    std::memset(CduScreen.text, ' ', sizeof CduScreen.text);
    std::memset(CduScreen.colour, 0, sizeof CduScreen.colour);
    std::memset(CduScreen.size, 0, sizeof CduScreen.size);
    std::memset(CduScreen.blink, 0, sizeof CduScreen.blink);
    CduNavPagesReset();
}

}  // namespace zu
