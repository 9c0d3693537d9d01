// The CDU keyboard by name and the fold of its screen (see cdu_keys.h).
#include "zu/simhost/cdu_keys.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "text_util.h"
#include "zu/simhost/code_page.h"

namespace zu::simhost {

namespace {

// A key's name as written in a command, paired with the number of the rectangle it presses.
struct NamedKey {
    const char* name;
    int rect;
};

// Function keys: the top row (codes 10, 11, 13, 12, 14, 15) is 37..42, the
// second row (codes 16..21) 43..48, then BACK 58, codes 41..43 60..62 and
// ENTER 63.
constexpr NamedKey kNamedKeys[] = {
    {"DATA", 37}, {"NAV", 38}, {"DTO", 39},  {"K12", 40}, {"LIST", 41},  {"PREV", 42},
    {"K16", 43},  {"FPL", 44}, {"PERF", 45}, {"K19", 46}, {"MENU", 47},  {"NEXT", 48},
    {"BACK", 58}, {"K41", 60}, {"K42", 61},  {"K43", 62}, {"ENTER", 63},
};

// One entry of the screen's colour table: the letter the fold writes for a cell and the channel
// values, 0 to 255, that a painted colour is measured against.
struct Reference {
    char letter;
    double r, g, b;
};
constexpr Reference kCduColours[] = {
    {'g', 0, 255, 0},     {'a', 245, 180, 0}, {'y', 255, 255, 0}, {'r', 128, 128, 128},
    {'w', 255, 255, 255}, {'m', 255, 0, 255}, {'k', 0, 0, 0},
};

// Splits a 0x00BBGGRR colour: red is the lowest byte and blue the third, and the top byte is
// ignored.
void Channels(uint32_t bgr, double* r, double* g, double* b) {
    *r = static_cast<double>(bgr & 0xFF);
    *g = static_cast<double>((bgr >> 8) & 0xFF);
    *b = static_cast<double>((bgr >> 16) & 0xFF);
}

// The nearest CDU colour, after scaling the colour by `gain` (which undoes
// the display brightness).
char NearestColour(uint32_t bgr, double gain) {
    double r, g, b;
    Channels(bgr, &r, &g, &b);
    r *= gain;
    g *= gain;
    b *= gain;
    char best = 'k';
    double best_d = 1e300;
    for (const Reference& c : kCduColours) {
        // Squared distance in RGB space. The strict comparison keeps the earlier table entry on a
        // tie, and any finite distance beats the starting 1e300, so the initial 'k' is only a
        // placeholder.
        const double d = (r - c.r) * (r - c.r) + (g - c.g) * (g - c.g) + (b - c.b) * (b - c.b);
        if (d < best_d) {
            best_d = d;
            best = c.letter;
        }
    }
    return best;
}

// The strongest channel of the paint's texts: full-intensity colours (the
// green titles, white prompts) reach it, so it stands for the brightness.
double PaintGain(const std::vector<platform::DrawTextEntry>& texts) {
    uint32_t top = 0;
    for (const platform::DrawTextEntry& t : texts) {
        top = std::max({top, t.colour & 0xFF, (t.colour >> 8) & 0xFF, (t.colour >> 16) & 0xFF});
    }
    // Example: if the strongest channel of all texts is 204, the gain is 255/204 = 1.25, so a
    // dimmed green of 204 is matched as 255. With no texts, or only black ones, the gain stays 1.
    return top == 0 ? 1.0 : 255.0 / static_cast<double>(top);
}

// A cell as text: printable ASCII and the code page's characters (the
// degree sign) as UTF-8, control bytes and bytes without a character as '?'.
std::string CellText(unsigned char c) {
    const CodePageChar& ch = CodePageCharOf(c);
    // The lookup happens first, but its result is used only for bytes that pass these checks. The
    // fold never passes byte 0 here, because unpainted cells become spaces before this is called.
    if (c < 0x20 || c == 0x7F || !ch.defined) return "?";
    return std::string(ch.utf8, ch.size);
}

}  // namespace

std::optional<int> CduNamedKeyRect(std::string_view name) {
    // L1..L5 press rectangles 1..5 and R1..R5 press 6..10, so "R3" gives 5 + 3 = 8. Any other name
    // is looked up in the table by exact, case-sensitive comparison, and an unknown name gives
    // nullopt.
    if (name.size() == 2 && (name[0] == 'L' || name[0] == 'R') && name[1] >= '1' &&
        name[1] <= '5') {
        return (name[0] == 'L' ? 0 : 5) + (name[1] - '0');
    }
    for (const NamedKey& k : kNamedKeys) {
        if (name == k.name) return k.rect;
    }
    return std::nullopt;
}

std::optional<int> CduCharacterRect(char c) {
    // Lower case types the same key as upper case. A..Z are rectangles 11..36 ('C' is 13), 1..9
    // are 49..57 and 0 is 59. Anything else, space included, has no key.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return 11 + (c - 'A');
    if (c >= '1' && c <= '9') return 49 + (c - '1');
    if (c == '0') return 59;
    return std::nullopt;
}

bool CduKeyRects(const std::vector<std::string>& words, std::vector<int>* rects,
                 std::string* error) {
    rects->clear();
    for (const std::string& word : words) {
        // A word must have a '"' at each end to count as quoted, so a lone '"' is unquoted and is
        // then typed as a character with no key.
        const bool quoted = word.size() >= 2 && word.front() == '"' && word.back() == '"';
        if (!quoted) {
            // An unquoted word is tried as a key name first ("NAV" presses 38) and is otherwise
            // typed letter by letter. Quoting it, as in "\"NAV\"", always types it, here as N, A,
            // V.
            if (auto rect = CduNamedKeyRect(word)) {
                rects->push_back(*rect);
                continue;
            }
        }
        const std::string_view typed =
            quoted ? std::string_view(word).substr(1, word.size() - 2) : std::string_view(word);
        for (char c : typed) {
            auto rect = CduCharacterRect(c);
            // On failure, `rects` keeps the keys of the words and characters already read, so
            // callers must go by the returned value.
            if (!rect) {
                *error = "the CDU has no key for '" + text::Echo(std::string_view(&c, 1)) +
                         "' (in '" + text::Echo(typed) + "')";
                return false;
            }
            rects->push_back(*rect);
        }
    }
    // An empty word list, or one holding only empty quotes "", presses nothing and is refused.
    if (rects->empty()) {
        *error = "needs at least one key";
        return false;
    }
    return true;
}

CduScreenFold FoldCduTexts(const std::vector<platform::DrawTextEntry>& texts) {
    constexpr int kLines = 11;
    constexpr int kColumns = 24;
    unsigned char cells[kLines][kColumns] = {};
    char colours[kLines][kColumns] = {};
    const double gain = PaintGain(texts);
    for (const platform::DrawTextEntry& t : texts) {
        // Texts left of or above the grid's origin are dropped. This check also keeps the column
        // and line below from going negative.
        if (t.x < 11 || t.y < 1) continue;
        // Cells are 10 by 14 units, counted from (11, 1). Example: a text at x 41, y 29 starts at
        // column (41-11)/10 = 3 of line (29-1)/14 = 2.
        const int column = (t.x - 11) / 10;
        const int line = (t.y - 1) / 14;
        // Lines past the eleventh are dropped. Text past the 24th column is cut by the loop bound,
        // and a start column of 24 or more writes nothing.
        if (line >= kLines) continue;
        const char colour = NearestColour(t.colour, gain);
        // Later texts overwrite earlier ones cell by cell, colour included. Each entry's text must
        // end in a NUL.
        for (int i = 0; t.text[i] != '\0' && column + i < kColumns; ++i) {
            cells[line][column + i] = static_cast<unsigned char>(t.text[i]);
            colours[line][column + i] = colour;
        }
    }
    CduScreenFold fold;
    for (int l = 0; l < kLines; ++l) {
        for (int c = 0; c < kColumns; ++c) {
            // A cell never painted holds byte 0 and becomes a space, as does its colour letter, so
            // each line and each colour line gets 24 cells appended. A cell from the code page may
            // take more than one UTF-8 byte of its line.
            fold.lines[l] += cells[l][c] == 0 ? std::string(" ") : CellText(cells[l][c]);
            fold.colours[l] += colours[l][c] == 0 ? ' ' : colours[l][c];
        }
    }
    return fold;
}

}  // namespace zu::simhost
