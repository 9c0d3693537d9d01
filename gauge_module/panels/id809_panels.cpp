/*
 * Builds two copies of a flight-mode annunciator panel, one per guidance side. Each copy is a
 * chain of sixteen gauge elements that MakeId809 links at compile time. Each text element's
 * callback, Id809Text, reads that side's Id809Side pointers (guidance messages, FMA texts, modes)
 * and fills its string buffer. Id809Callback runs on each gauge service: it keeps the header and
 * watches FMA flag changes to start reverse-video countdowns. It reruns Visibility when the
 * engine-instruments or all-refresh trigger fires. Visibility shows or hides elements from panel
 * lighting, bus power and the blink phase, and skips the work when its repaint key is unchanged.
 */
#include "panels/id809_panels.h"

#include <cstring>

#include "core/electrical_system.h"
#include "core/flight_guidance.h"
#include "core/flight_guidance_annunciation.h"
#include "core/shared_maths.h"
#include "panels/guidance_panels_art.h"
#include "panels/panel_elements.h"

namespace zu {

// Countdowns for side 1, indexed [kVertical] and [kLateral]. WatchFmaFlags loads one to
// kId809BlankStart, and while CountdownRunning reports it running the reverse and block legends
// show instead of the normal one.
int32_t Id809BlankCountdown[2] = {0, 0};
// The same pair for side 2, reached through kSides[1].
int32_t Id809BlankCountdown2[2] = {0, 0};

namespace {

namespace ga = guidance_art;

// Pan passed to ClickAndArm for every key click on both panels.
constexpr int32_t kKeyPan = 170;
constexpr int kVertical = 0;
constexpr int kLateral = 1;
constexpr int kBlockFill = 22;  // characters set to "g" at install
constexpr char kBlock = 'g';

constexpr uint32_t kGrey = 0x00C8C8C8;
constexpr uint32_t kAmberText = 0x0000C8C8;
constexpr uint32_t kGreenText = 0x0000C800;
constexpr uint32_t kDarkGreen = 0x00001800;
constexpr int32_t kTextHeight = 12;
constexpr int32_t kBlockHeight = 11;
constexpr int32_t kTextWeight = 700;
constexpr int32_t kBlockWeight = 900;
// Every text element starts hidden until Visibility reveals it from bus power.
constexpr uint32_t kTextFlags = kStartHidden | gauge::kImageTransparent | gauge::kImageLuminous;

// Element numbers.
enum : int32_t {
    kFace = 0,
    kLowerLine = 1,
    kAdvisoryLine = 2,
    kMessageLine = 3,
    // Visibility keeps this element hidden even when powered, and Id809Text falls to its default
    // case and writes an empty string.
    kUnusedLine = 4,
    kLateralArmed = 5,
    kVerticalArmedRight = 6,
    kLateralActive = 7,
    kVerticalActive = 8,
    kAnnunciator = 9,
    kLateralBlocks = 10,
    kVerticalBlocks = 11,
    kLateralReverse = 12,
    kVerticalReverse = 13,
    kVerticalArmedMiddle = 14,
    kDualLine = 15,
    kElementCount = 16,
};

// What one side reads and keeps.
struct Id809Side {
    FgcSideRecord* block;
    FgcMessageStateRecord* message;
    uint8_t* fma_flags;
    int32_t* vertical_mode;
    int32_t* lateral_mode;
    int32_t* vertical_armed_2;
    uint8_t* dual_approach;
    int32_t* countdown;  // [kVertical], [kLateral]
    int upper_line;      // rows of FgcMessageLines
    int lower_line;
    int advisory_line;
    size_t avionics_bus;  // AcBusPowered byte
};

// Side 1 uses message rows 0, 1 and 4 and AC bus byte 3. Side 2 uses rows 2, 3 and 5 and byte 2.
// The Side template argument indexes this array, so it needs exactly two entries.
const Id809Side kSides[2] = {
    {&FgcSide1, &FgcMessageState1, FmaFlags1, &FGC_comp_AP1_vertical_mode,
     &FGC_comp_AP1_lateral_mode, &FGC_comp_AP1_vertical_armed_mode_2,
     &FGC_comp_AP1_dual_approach_mode, Id809BlankCountdown, 0, 1, 4, 3},
    {&FgcSide2, &FgcMessageState2, FmaFlags2, &FGC_comp_AP2_vertical_mode,
     &FGC_comp_AP2_lateral_mode, &FGC_comp_AP2_vertical_armed_mode_2,
     &FGC_comp_AP2_dual_approach_mode, Id809BlankCountdown2, 2, 3, 5, 2},
};

// Per panel: the header, the virtual-cockpit flag, the FMA flags last seen
// and the block pattern buffer.
struct Id809PanelState {
    gauge::GaugeHeader* header;
    uint8_t is_vc;
    // FMA flag values from the previous update, [kVertical] and [kLateral]; WatchFmaFlags acts
    // only when a flag differs from these.
    uint8_t last_fma[2];
    // Scratch pattern that both block elements of a side share, so ShowBlocks rebuilds it for its
    // own column before each copy.
    char block[kId809BlockTextSize];
};
// Zero-initialised, so last_fma starts at 0 and is_vc at 0 until the first callback stores them.
Id809PanelState gPanels[2] = {};

// Members are laid out so the element headers follow element-number order. The records receive
// pointers into the next table of this same object as their links.
struct Id809Elements {
    gauge::ElementHeader face;       // 0
    gauge::StringElement upper[8];   // 1-8
    gauge::IconElement annunciator;  // 9
    gauge::StringElement lower[6];   // 10-15
    // Row k holds element k's successor and a null second link; the records point here, so the
    // table must live in the object whose elements it links.
    gauge::ElementHeader* next[kElementCount][2];
};

// Declared ahead so TextElement can store each instantiation's address as a text element's
// callback.
template <int Side, int Element>
double Id809Text(gauge::ElementHeader* element);

// Placement and style of one text element: x, a row index into ga::kId809Row, width, colour,
// alignment code, and whether it draws block glyphs.
struct TextPlace {
    int16_t x;
    int16_t row;
    int16_t width;
    uint32_t colour;
    uint32_t align;
    bool blocks;
};

// Maps an element number to its place. The left column uses alignment 0, the right column 2 and
// the middle column 1. The reverse and block elements share row 3 with the active legends, so they
// draw over the same spot. Any other number, such as the face or annunciator, gets the lower-line
// place.
constexpr TextPlace Place(int element) {
    const int16_t l = ga::kId809LeftX;
    const int16_t r = ga::kId809RightX;
    const int16_t m = ga::kId809MiddleX;
    const int16_t w = ga::kId809TextWidth;
    const int16_t mw = ga::kId809MiddleWidth;
    switch (element) {
        case kLowerLine:
            return {l, 0, w, kGrey, 0, false};
        case kAdvisoryLine:
            return {r, 0, w, kGrey, 2, false};
        case kMessageLine:
            return {l, 1, w, kAmberText, 0, false};
        case kUnusedLine:
            return {r, 1, w, kAmberText, 2, false};
        case kLateralArmed:
            return {l, 2, w, kGrey, 0, false};
        case kVerticalArmedRight:
            return {r, 2, w, kGrey, 2, false};
        case kLateralActive:
            return {l, 3, w, kGreenText, 0, false};
        case kVerticalActive:
            return {r, 3, w, kGreenText, 2, false};
        case kLateralBlocks:
            return {l, 3, w, kGreenText, 0, true};
        case kVerticalBlocks:
            return {r, 3, w, kGreenText, 2, true};
        case kLateralReverse:
            return {l, 3, w, kDarkGreen, 0, false};
        case kVerticalReverse:
            return {r, 3, w, kDarkGreen, 2, false};
        case kVerticalArmedMiddle:
            return {m, 2, mw, kGrey, 1, false};
        case kDualLine:
            return {m, 3, mw, kGreenText, 1, false};
        default:
            return {l, 0, w, kGrey, 0, false};
    }
}

template <int Side, int Element>
constexpr gauge::StringElement TextElement(gauge::ElementHeader** next) {
    // Evaluated at compile time from the template argument.
    constexpr TextPlace p = Place(Element);
    // Block elements draw Webdings glyphs at block height and weight; all other text uses Arial
    // Narrow.
    const TextStyle style{p.blocks ? "Webdings" : "Arial Narrow",
                          p.blocks ? kBlockHeight : kTextHeight,
                          p.colour,
                          0,
                          p.align,
                          p.blocks ? kBlockWeight : kTextWeight};
    return TextRecord(p.x, ga::kId809Row[p.row], p.width, ga::kId809TextHeight, style, kTextFlags,
                      next, Id809Text<Side, Element>);
}

// Builds one side's elements by value while handing every record pointers into *self, the global
// being initialised. Because the result initialises a constinit global, the links are fixed before
// any gauge call.
template <int Side>
constexpr Id809Elements MakeId809(Id809Elements* self) {
    Id809Elements e{};
    e.face = StaticImageRecord(ga::kId809FaceLit, 0, 0, kLitCopy, self->next[0]);
    e.upper[0] = TextElement<Side, 1>(self->next[1]);
    e.upper[1] = TextElement<Side, 2>(self->next[2]);
    e.upper[2] = TextElement<Side, 3>(self->next[3]);
    e.upper[3] = TextElement<Side, 4>(self->next[4]);
    e.upper[4] = TextElement<Side, 5>(self->next[5]);
    e.upper[5] = TextElement<Side, 6>(self->next[6]);
    e.upper[6] = TextElement<Side, 7>(self->next[7]);
    e.upper[7] = TextElement<Side, 8>(self->next[8]);
    e.annunciator = IconRecord(ga::kId809Annunciator, 2, 2, kStartHidden, self->next[9]);
    e.lower[0] = TextElement<Side, 10>(self->next[10]);
    e.lower[1] = TextElement<Side, 11>(self->next[11]);
    e.lower[2] = TextElement<Side, 12>(self->next[12]);
    e.lower[3] = TextElement<Side, 13>(self->next[13]);
    e.lower[4] = TextElement<Side, 14>(self->next[14]);
    e.lower[5] = TextElement<Side, 15>(self->next[15]);
    // These are addresses in the final global, not in the local e, because the chain must link the
    // global's own headers.
    gauge::ElementHeader* order[kElementCount] = {
        &self->face,
        &self->upper[0].header,
        &self->upper[1].header,
        &self->upper[2].header,
        &self->upper[3].header,
        &self->upper[4].header,
        &self->upper[5].header,
        &self->upper[6].header,
        &self->upper[7].header,
        &self->annunciator.header,
        &self->lower[0].header,
        &self->lower[1].header,
        &self->lower[2].header,
        &self->lower[3].header,
        &self->lower[4].header,
        &self->lower[5].header,
    };
    // Each element links to the next number, element 15 ends the chain with null, and no element
    // gets a second link.
    for (int k = 0; k < kElementCount; ++k) {
        e.next[k][0] = k + 1 < kElementCount ? order[k + 1] : nullptr;
        e.next[k][1] = nullptr;
    }
    return e;
}

// MakeId809 only takes addresses of gId809a's members and never reads them, so referring to the
// object during its own initialisation is well defined.
constinit Id809Elements gId809a = MakeId809<0>(&gId809a);
constinit Id809Elements gId809b = MakeId809<1>(&gId809b);

// A guidance text (char[20], possibly unterminated) into an element.
void CopyText(gauge::ElementHeader* element, const char* text, size_t size) {
    char* out = StringBuffer(element);
    size_t n = 0;
    while (n < size && n + 1 < kStringBufferSize && text[n] != '\0') {
        out[n] = text[n];
        ++n;
    }
    out[n] = '\0';
}

// For terminated literals: the bound is the buffer's, so the literal's own NUL ends the copy.
void SetText(gauge::ElementHeader* element, const char* text) {
    CopyText(element, text, kStringBufferSize);
}

// A new message blinks until acknowledged: the guidance raises its code-3
// flag every other pair of ticks.
bool BlinkPhase(const Id809Side& s) {
    // Visibility also puts this phase into its repaint key, so each change of the flag forces a
    // new visibility pass.
    return s.message->code3_flag != 0;
}

bool ArmedModeTwo(const Id809Side& s) {
    // True when the second vertical armed mode is neither 0 nor 5. Then the right armed slot shows
    // that second mode and the middle slot shows the first.
    return *s.vertical_armed_2 != 0 && *s.vertical_armed_2 != 5;
}

// The bottom-row legends each count their countdown down; true while it
// was running.
bool CountdownRunning(int32_t* countdown) {
    return CountdownTick(countdown);
}

// An empty text clears the element without touching the shared buffer. Otherwise the pattern is
// rebuilt for the given column and only its first kId809BlockShown characters are copied.
void ShowBlocks(gauge::ElementHeader* element, Id809PanelState& panel, int which,
                const char* text) {
    if (text[0] == '\0') {
        SetText(element, "");
        return;
    }
    if (which == kLateral) {
        Id809LateralBlocks(panel.block, text, kFmaTextSize);
    } else {
        Id809VerticalBlocks(panel.block, text, kFmaTextSize);
    }
    CopyText(element, panel.block, kId809BlockShown);
}

// One instantiation per side and element; Element is a template constant, so only one case of the
// switch applies. The returned 0.0 carries nothing, because the result is the text left in the
// element's buffer.
template <int Side, int Element>
double Id809Text(gauge::ElementHeader* element) {
    const Id809Side& s = kSides[Side];
    Id809PanelState& panel = gPanels[Side];
    const FmaTexts& fma = s.block->fma;
    // Size of one message row; it bounds the copy for rows that may lack a terminator.
    constexpr size_t kLine = sizeof FgcMessageLines[0];
    switch (Element) {
        case kLowerLine:
            CopyText(element, FgcMessageLines[s.lower_line], kLine);
            break;
        case kAdvisoryLine:
            CopyText(element, FgcMessageLines[s.advisory_line], kLine);
            break;
        case kMessageLine:
            // Code 3 is a message not yet acknowledged. It shows only in the blink phase, so it
            // flashes until Acknowledge changes the code to 2.
            if (s.message->code == 3 && !BlinkPhase(s)) {
                SetText(element, "");
            } else {
                CopyText(element, FgcMessageLines[s.upper_line], kLine);
            }
            break;
        case kLateralArmed:
            CopyText(element, fma.lateral_armed, kFmaTextSize);
            break;
        case kVerticalArmedRight:
            CopyText(element, ArmedModeTwo(s) ? fma.vertical_armed2 : fma.vertical_armed1,
                     kFmaTextSize);
            break;
        case kVerticalArmedMiddle:
            if (ArmedModeTwo(s)) {
                CopyText(element, fma.vertical_armed1, kFmaTextSize);
            } else {
                // Seven spaces rather than an empty string when the middle slot has nothing to
                // show.
                SetText(element, "       ");
            }
            break;
        case kLateralActive:
            // While the countdown runs, this legend is blank and the reverse and block elements on
            // the same row show the text; once it stops, only this legend shows it.
            CopyText(element, CountdownRunning(&s.countdown[kLateral]) ? "" : fma.lateral,
                     kFmaTextSize);
            break;
        case kVerticalActive:
            CopyText(element, CountdownRunning(&s.countdown[kVertical]) ? "" : fma.vertical,
                     kFmaTextSize);
            break;
        case kLateralBlocks:
            ShowBlocks(element, panel, kLateral,
                       CountdownRunning(&s.countdown[kLateral]) ? fma.lateral : "");
            break;
        case kVerticalBlocks:
            ShowBlocks(element, panel, kVertical,
                       CountdownRunning(&s.countdown[kVertical]) ? fma.vertical : "");
            break;
        case kLateralReverse:
            CopyText(element, CountdownRunning(&s.countdown[kLateral]) ? fma.lateral : "",
                     kFmaTextSize);
            break;
        case kVerticalReverse:
            CopyText(element, CountdownRunning(&s.countdown[kVertical]) ? fma.vertical : "",
                     kFmaTextSize);
            break;
        case kDualLine:
            // The blank form is padded to the same eight characters as the DUAL legend.
            SetText(element, *s.dual_approach != 0 ? "DUAL    " : "        ");
            break;
        default:
            SetText(element, "");
            break;
    }
    return 0.0;
}

// Head of a side's element chain, from which ShowElement and SetElementLit address elements by
// number.
gauge::ElementHeader* FirstOf(int side) {
    return side == 0 ? &gId809a.face : &gId809b.face;
}

// Update step 3: a mode that has just become active (its FMA flag drops to
// 0 while a mode is engaged) starts its reverse-video countdown.
void WatchFmaFlags(const Id809Side& s, Id809PanelState& panel) {
    // Mode values for which a flag drop starts no countdown, vertical first, lateral second.
    const int32_t none[2] = {5, 7};
    const int32_t mode[2] = {*s.vertical_mode, *s.lateral_mode};
    for (int which : {kVertical, kLateral}) {
        const uint8_t flag = s.fma_flags[which];
        // Unchanged flags do nothing, so a flag that stays 0 does not restart its countdown.
        if (flag == panel.last_fma[which]) continue;
        // Example: the vertical flag goes from 1 to 0 with vertical mode 3, so
        // countdown[kVertical] is set to kId809BlankStart. A drop to 0 with mode 5 only updates
        // last_fma.
        if (flag == 0 && mode[which] != none[which]) s.countdown[which] = kId809BlankStart;
        panel.last_fma[which] = flag;
    }
}

// One repaint memo per side, compared with the key Visibility builds.
VisibilityMemo gMemos[2];

void Visibility(int side) {
    const Id809Side& s = kSides[side];
    gauge::ElementHeader* first = FirstOf(side);
    const bool lit = PanelLit(PanelLightingCircuit2.get(), gPanels[side].is_vc);
    const bool powered = Powered(AcBusPowered.get(s.avionics_bus));
    RepaintKeyBuilder key;
    // A change in lighting, power or blink phase changes the key and forces the full pass below.
    key.Add(lit).Add(powered).Add(BlinkPhase(s));
    if (!VisibilityStale(gMemos[side], first, key.Key())) return;
    ShowElement(first, kFace, lit);
    // The face, annunciator and unused line are handled separately; every other element follows
    // bus power.
    for (int k = kLowerLine; k < kElementCount; ++k) {
        if (k == kAnnunciator) continue;
        ShowElement(first, k, powered && k != kUnusedLine);
    }
    // The annunciator always stays hidden; only its lit flag follows the blink phase.
    ShowElement(first, kAnnunciator, false);
    SetElementLit(first, kAnnunciator, BlinkPhase(s));
    // Recorded only after the pass, so an early return means the elements already match this key.
    VisibilityKept(gMemos[side], first, key.Key());
}

template <int Side>
void Id809Callback(gauge::GaugeHeader* gauge, int32_t service) {
    Id809PanelState& panel = gPanels[Side];
    // At install the block buffer is filled with block glyphs and terminated, whatever KeepHeader
    // then decides.
    if (service == gauge::kServiceInstall) {
        std::memset(panel.block, kBlock, kBlockFill);
        panel.block[kId809BlockTextSize - 1] = '\0';
    }
    if (!KeepHeader(&panel.header, gauge, service)) return;
    const Id809Side& s = kSides[Side];
    panel.is_vc = GaugeIsVcFrom(gauge);
    // An unacknowledged message re-arms the engine-instruments refresh on each call, so the blink
    // keeps being repainted.
    if (s.message->code == 3) ArmRefresh(kRefreshEngineInstruments);
    WatchFmaFlags(s, panel);
    // Both triggers are consumed on every call, even when the first one already fired.
    const bool group = ConsumeTrigger(&RefreshCountdown[kRefreshEngineInstruments]);
    const bool all = ConsumeTrigger(&RefreshCountdown[kRefreshAll]);
    if (group || all) Visibility(Side);
}

template <int Side>
int32_t Acknowledge(gauge::Point*, uint32_t) {
    // A new message becomes acknowledged, anything else is cleared; a code
    // the guidance writes meanwhile is not overwritten.
    std::atomic<int32_t>& code = kSides[Side].message->code;
    // Example: code 3 becomes 2, and codes 1 or 2 become 0. If the guidance stores a new code
    // between the load and the exchange, the exchange fails and that new code stays.
    int32_t seen = code.load(std::memory_order_acquire);
    code.compare_exchange_strong(seen, seen == 3 ? 2 : 0, std::memory_order_acq_rel);
    // Arming the engine-instruments group lets the next Id809Callback rerun Visibility.
    ClickAndArm(kSoundClickTiny, kKeyPan, kRefreshEngineInstruments);
    return 0;
}

template <int Master>
int32_t MasterKey(gauge::Point*, uint32_t) {
    // Master is 1 or 2 from the key; both panels' keys write this one shared value.
    FGC_comp_AP_master = Master;
    // The release store orders the request after the master write for whoever reads slot 15.
    ApButtonRequest[15].store(1, std::memory_order_release);
    ClickAndArm(kSoundClickTiny, kKeyPan, kRefreshEngineInstruments);
    ArmRefresh(kRefreshSelectors);
    return 0;
}

// A click child with a hand cursor covering one art box.
constexpr gauge::MouseRect Key(const ga::Box& b, gauge::MouseHandler handler) {
    return MouseChild(b.x, b.y, b.width, b.height, kCursorHand, kClick, handler);
}

}  // namespace

// Marks blocks for the lateral column: each printable character at index i sets cells i/2 and i/2
// - 1, so index 5 sets cells 2 and 1. Only the first seven cells are cleared beforehand, and the
// terminator written at install is left in place.
void Id809LateralBlocks(char (&block)[kId809BlockTextSize], const char* text, int text_size) {
    std::memset(block, ' ', 7);
    for (int i = 0; i < text_size && text[i] != '\0'; ++i) {
        if (static_cast<unsigned char>(text[i]) <= ' ') continue;
        const int j = i / 2;
        // Stops before a cell would reach the terminator slot.
        if (j >= kId809BlockTextSize - 1) break;
        block[j] = kBlock;
        if (j > 0) block[j - 1] = kBlock;
    }
}

// Right-aligns the pattern. The text length n is measured first, and character i maps to k = i - n
// + 13. It sets cell k/2, and also cell k/2 + 1 while k rounded down to even is below 18 and that
// cell lies before the terminator. Example: n = 4 and i = 3 give k = 12, cells 6 and 7 when they
// fit.
void Id809VerticalBlocks(char (&block)[kId809BlockTextSize], const char* text, int text_size) {
    std::memset(block, ' ', 7);
    int n = 0;
    while (n < text_size && text[n] != '\0') ++n;
    for (int i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(text[i]) <= ' ') continue;
        // A text longer than 13 characters starts left of the pattern: its
        // first characters have no block.
        const int k = i - n + 13;
        if (k < 0) continue;
        const int j = k / 2;
        if (j < kId809BlockTextSize - 1) block[j] = kBlock;
        if ((k & ~1) < 18 && j + 1 < kId809BlockTextSize - 1) block[j + 1] = kBlock;
    }
}

// Side 1's gauge entry point, forwarding to the shared template.
void Id809aCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    Id809Callback<0>(gauge, service);
}

// Side 2's gauge entry point.
void Id809bCallback(gauge::GaugeHeader* gauge, int32_t service, uintptr_t) {
    Id809Callback<1>(gauge, service);
}

// The element list names only the face; the other elements are reached through the links MakeId809
// built.
gauge::ElementHeader* ID809a_PanelElementList[2] = {&gId809a.face, nullptr};
gauge::ElementHeader* ID809b_PanelElementList[2] = {&gId809b.face, nullptr};

// After the parent area come the acknowledge key and the two master keys, in that order; the
// master keys are the same on both panels.
gauge::MouseRect ID809a_PanelMouseRect[] = {
    MouseParent(ga::kId809Size.width, ga::kId809Size.height), Key(ga::kId809AckKey, Acknowledge<0>),
    Key(ga::kId809Master1Key, MasterKey<1>), Key(ga::kId809Master2Key, MasterKey<2>), MouseEnd()};

gauge::MouseRect ID809b_PanelMouseRect[] = {
    MouseParent(ga::kId809Size.width, ga::kId809Size.height), Key(ga::kId809AckKey, Acknowledge<1>),
    Key(ga::kId809Master1Key, MasterKey<1>), Key(ga::kId809Master2Key, MasterKey<2>), MouseEnd()};

}  // namespace zu
