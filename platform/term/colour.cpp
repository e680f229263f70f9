/*
 * Turns colour strings into one-byte attributes and back, and keeps the colours in force beside a
 * table of numbered pair sets. The state lives in one Colours object, reached through cs().
 * Selecting a set copies pairs of it into the colours in force; setcolor() changes those colours
 * but not the set, so the next selection overwrites its work. Pair lookups go through set_pairs(),
 * which resolves the current set and creates unknown ones. The registrations at the end make the
 * routines callable by name.
 */
#include "platform/term/colour.h"

#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "platform/expr/registry.h"

namespace platform::term {

namespace {

using Pairs = std::array<uint8_t, kPairsPerSet + 1>;  // 1-based

// current keeps its number while an array is selected; custom then holds the parsed pairs, and
// current_custom being an array marks them as the set in use.
struct Colours {
    uint8_t standard = 0x07, enhanced = 0x70, border = 0x07, background = 0x07, unselected = 0x70;
    std::map<int, Pairs> sets;
    int current = 0;
    Value current_custom;  // the array when an array was selected
    Pairs custom{};
};

// Builds a set from colour strings for pairs 1..n; missing pairs take pair 1.
Pairs make_set(std::initializer_list<const char*> specs) {
    // Slot 0 is no pair and stays zero. At most kPairsPerSet strings may be given, as the loop
    // does not check; the 20 of each default set leave pairs 21 to 24 equal to pair 1.
    Pairs p{};
    int i = 1;
    for (const char* s : specs) p[i++] = parse_colour(s, 0x07);
    for (; i <= kPairsPerSet; ++i) p[i] = p[1];
    return p;
}

// Set 32 must be among these: set_pairs() copies it with at(), which throws on a missing key. Sets
// 32 and 38 start equal; 35 differs from them in pairs 14, 16, 18 and 20.
std::map<int, Pairs> default_sets() {
    std::map<int, Pairs> m;
    //                 1       2       3       4      5        6        7       8        9
    //                 10      11       12      13      14     15       16     17       18
    //                 19     20
    m[0] =
        make_set({"W/N",  "W+/N",  "N/W",  "N/W", "W+/N",  "W/N", "N+/N",  "W+/N", "N/W",  "W+/N",
                  "W+/N", "GR+/N", "R+/N", "W/N", "GR+/N", "W/N", "BG+/N", "W/N",  "G+/N", "W/N"});
    m[32] = make_set({"W/B",   "W+/B", "N/BG",  "B/W",   "GR+/B", "BG+/B", "W/B",
                      "GR+/B", "N/W",  "W+/R",  "GR+/B", "R+/B",  "R+/B",  "W/B",
                      "GR+/B", "W/B",  "BG+/B", "W/B",   "G+/B",  "W/B"});
    m[35] = make_set({"W/B",   "W+/B",   "N/BG",  "B/W",   "GR+/B", "BG+/B", "W/B",
                      "GR+/B", "N/W",    "W+/R",  "GR+/B", "R+/B",  "R+/B",  "R/BG",
                      "GR+/B", "GR+/BG", "BG+/B", "W+/BG", "G+/B",  "G+/BG"});
    m[36] = make_set({"N/W", "B/W", "W+/B", "W/N", "B/W",  "N/W", "N+/W", "B/W", "N/W", "W+/R",
                      "B/W", "R/W", "R/W",  "N/W", "GR/W", "N/W", "B/W",  "N/W", "G/W", "N/W"});
    m[38] = make_set({"W/B",   "W+/B", "N/BG",  "B/W",   "GR+/B", "BG+/B", "W/B",
                      "GR+/B", "N/W",  "W+/R",  "GR+/B", "R+/B",  "R+/B",  "W/B",
                      "GR+/B", "W/B",  "BG+/B", "W/B",   "G+/B",  "W/B"});
    return m;
}

Colours& cs() {
    static Colours c = [] {
        Colours x;
        x.sets = default_sets();
        return x;
    }();
    return c;
}

// A negative number means the selection: the array's pairs if one is selected, else the current
// numbered set. The reference is into the live table, so writing through it changes later lookups.
Pairs& set_pairs(int set) {
    Colours& c = cs();
    if (set < 0) {
        if (c.current_custom.is_array()) return c.custom;
        set = c.current;
    }
    auto it = c.sets.find(set);
    if (it == c.sets.end()) it = c.sets.emplace(set, c.sets.at(32)).first;
    return it->second;
}

// The values are bits, blue 1, green 2 and red 4, so "BG" is 3 and "W" is 7. No letters at all
// count as black.
int colour_code(std::string_view letters) {
    std::string u;
    for (char ch : letters) u += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (u == "N" || u.empty()) return 0;
    if (u == "B") return 1;
    if (u == "G") return 2;
    if (u == "BG" || u == "GB") return 3;
    if (u == "R") return 4;
    if (u == "RB" || u == "BR") return 5;
    if (u == "GR" || u == "RG") return 6;
    if (u == "W") return 7;
    return -1;
}

// One side of a pair ("W+", "BG*", "15"); -1 when unreadable.
int parse_side(std::string_view s) {
    bool bright = false;
    std::string letters;
    bool digits = !s.empty();
    for (char ch : s) {
        if (ch == '+' || ch == '*')
            bright = true;
        else if (ch != ' ')
            letters += ch;
        if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != ' ') digits = false;
    }
    // A number must stand alone: "15" gives 15 and "17" wraps to 1, but "7+" is taken as letters
    // and is unreadable.
    if (digits && !letters.empty()) return std::stoi(letters) & 0x0F;
    int c = colour_code(letters);
    if (c < 0) return -1;
    return c | (bright ? 8 : 0);
}

// Overwrites all five colours, so earlier setcolor() changes are lost.
void apply_set(const Pairs& p) {
    Colours& c = cs();
    c.standard = p[1];
    c.enhanced = p[3];
    c.border = p[1];
    c.background = p[1];
    c.unselected = p[5];
}

// Indexed by the low three bits of a colour; the order must match colour_code() for strings to
// survive a round trip.
const char* kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};

}  // namespace

std::string colour_name(int colour) {
    std::string s = kNames[colour & 7];
    if (colour & 8) s += '+';
    return s;
}

// "W+/B" gives foreground 15 and background 1, so 0x1F. Without a slash the fallback's background
// stays: "W+" over 0x17 is also 0x1F. An unreadable side takes only its own half from the
// fallback.
uint8_t parse_colour(std::string_view spec, uint8_t fallback) {
    auto comma = spec.find(',');
    if (comma != std::string_view::npos) spec = spec.substr(0, comma);
    while (!spec.empty() && spec.front() == ' ') spec.remove_prefix(1);
    while (!spec.empty() && spec.back() == ' ') spec.remove_suffix(1);
    if (spec.empty()) return fallback;
    if (spec == "I" || spec == "i") return 0x70;
    if (spec == "U" || spec == "u") return 0x01;
    if (spec == "X" || spec == "x") return 0x00;
    auto slash = spec.find('/');
    int fg = parse_side(spec.substr(0, slash));
    int bg = slash == std::string_view::npos ? (fallback >> 4) : parse_side(spec.substr(slash + 1));
    if (fg < 0) fg = fallback & 0x0F;
    if (bg < 0) bg = fallback >> 4;
    return static_cast<uint8_t>((bg << 4) | fg);
}

// In "W/B,,N/W" position 1 is empty and gives the fallback, position 2 gives 0x70, and position 3
// runs out of commas and gives the fallback.
uint8_t parse_colour_at(std::string_view spec, int n, uint8_t fallback) {
    for (int i = 0; i < n; ++i) {
        auto comma = spec.find(',');
        if (comma == std::string_view::npos) return fallback;
        spec.remove_prefix(comma + 1);
    }
    return parse_colour(spec, fallback);
}

// The background's high bit is written as '*', which parse_side() reads as bright: 0x9F becomes
// "W+/B*" and comes back as 0x9F.
std::string colour_string(uint8_t attr) {
    std::string bg = kNames[(attr >> 4) & 7];
    if (attr & 0x80) bg += '*';
    return colour_name(attr & 0x0F) + "/" + bg;
}

// The old string is composed before any change, so passing it back restores all five colours. An
// empty position keeps its colour: ",N/W" changes only the enhanced one.
std::string setcolor(std::string_view spec) {
    Colours& c = cs();
    std::string old = colour_string(c.standard) + "," + colour_string(c.enhanced) + "," +
                      colour_string(c.border) + "," + colour_string(c.background) + "," +
                      colour_string(c.unselected);
    if (!spec.empty()) {
        c.standard = parse_colour_at(spec, 0, c.standard);
        c.enhanced = parse_colour_at(spec, 1, c.enhanced);
        c.border = parse_colour_at(spec, 2, c.border);
        c.background = parse_colour_at(spec, 3, c.background);
        c.unselected = parse_colour_at(spec, 4, c.unselected);
    }
    return old;
}

uint8_t standard_attr() {
    return cs().standard;
}
uint8_t enhanced_attr() {
    return cs().enhanced;
}
uint8_t unselected_attr() {
    return cs().unselected;
}
void set_standard_attr(uint8_t attr) {
    cs().standard = attr;
}

// A pair out of range reads as pair 1, which also keeps the index inside the array.
uint8_t pair_attr(int set, int pair) {
    if (pair < 1 || pair > kPairsPerSet) pair = 1;
    return set_pairs(set)[pair];
}

// While an array is selected this is still the last number chosen.
int current_set() {
    return cs().current;
}

Value k_set_zestaw(const Value& set) {
    Colours& c = cs();
    Value previous = c.current_custom.is_array() ? c.current_custom : Value(c.current);
    if (set.is_num()) {
        c.current = static_cast<int>(set.num());
        c.current_custom = Value();
        apply_set(set_pairs(c.current));
    } else if (set.is_array()) {
        // Built on the numbered set, not on an array selected before; positions without a string
        // keep that set's pair. Array element 0 is pair 1.
        Pairs p = set_pairs(c.current);
        const Array& a = set.arr();
        for (size_t i = 0; i < a.size() && i < static_cast<size_t>(kPairsPerSet); ++i)
            if (a[i].is_char()) p[i + 1] = parse_colour(a[i].str(), p[i + 1]);
        c.custom = p;
        c.current_custom = set;
        apply_set(c.custom);
    }
    return previous;
}

std::string set_colours(int set, std::initializer_list<int> pairs) {
    std::string colours;
    for (int pair : pairs) {
        if (!colours.empty()) colours += ',';
        colours += k_set_kolor(0, Value(set), pair);
    }
    return colours;
}

// A set that is not a number means the current one. For 0x1F, sub 21 gives "W+" and sub 22 the
// part after the slash, "B".
std::string k_set_kolor(int, const Value& set, int pair, const Value& sub) {
    int s = set.is_num() ? static_cast<int>(set.num()) : -1;
    uint8_t a = pair_attr(s, pair);
    if (sub.is_num() && sub.num() == 21) return colour_name(a & 0x0F);
    if (sub.is_num() && sub.num() == 22)
        return colour_string(a).substr(colour_string(a).find('/') + 1);
    return colour_string(a);
}

namespace {

// Changes at most the standard colour, unlike selecting a set, which replaces all five.
std::string pair_colour(const Value& mode, const Value& set, int pair, bool make_standard) {
    int s = set.is_num() ? static_cast<int>(set.num()) : -1;
    uint8_t a = pair_attr(s, pair);
    if ((mode.is_num() && mode.num() == -1) || make_standard) cs().standard = a;
    return colour_string(a);
}

}  // namespace

std::string k_bold(const Value& mode, const Value& set) {
    return pair_colour(mode, set, 2, false);
}

std::string k_norm(const Value& mode, const Value& set) {
    return pair_colour(mode, set, 1, mode.is_nil() && set.is_nil());
}

std::string k_inv(const Value& mode, const Value& set) {
    return pair_colour(mode, set, 4, false);
}

// With pair 0x1F, x1 "GR+" and x2 nil give 0x1E: foreground 14, background 1 kept. An index out of
// range is ignored, not read as pair 1.
void k_zamien_kolor(const Value&, int index, const Value& x1, const Value& x2) {
    if (index < 1 || index > kPairsPerSet) return;
    uint8_t& a = set_pairs(-1)[index];
    auto side = [](const Value& v, int fallback) {
        if (v.is_num()) return static_cast<int>(v.num()) & 0x0F;
        if (v.is_char()) {
            int s = parse_side(v.str());
            return s < 0 ? fallback : s;
        }
        return fallback;
    };
    if (x1.is_nil()) {
        if (x2.is_num())
            a = static_cast<uint8_t>(static_cast<int>(x2.num()) & 0xFF);
        else if (x2.is_char())
            a = parse_colour(x2.str(), a);
    } else {
        a = static_cast<uint8_t>((side(x2, a >> 4) << 4) | side(x1, a & 0x0F));
    }
    // The colours in force are copies of these three pairs, so a changed one has to be copied
    // again.
    if (index == 1 || index == 3 || index == 5) apply_set(set_pairs(-1));
}

// Drops the selected array and all replaced pairs but keeps the current number; if that has no
// default set, set_pairs() copies set 32 for it again.
void k_zmien_palete() {
    Colours& c = cs();
    c.sets = default_sets();
    c.current_custom = Value();
    apply_set(set_pairs(c.current));
}

// --- routines callable by name -------------------------------------------------------------

namespace {

const expr::Registrar reg_setcolor("SETCOLOR",
                                   [](expr::Args& a) { return Value(setcolor(a[0].as_str())); });
const expr::Registrar reg_k_set_zestaw("K_SET_ZESTAW",
                                       [](expr::Args& a) { return k_set_zestaw(a[0]); });
const expr::Registrar reg_k_set_kolor("K_SET_KOLOR", [](expr::Args& a) {
    return Value(k_set_kolor(0, a[1], static_cast<int>(a[2].as_num(1)), a[3]));
});
const expr::Registrar reg_k_bold("K_BOLD", [](expr::Args& a) { return Value(k_bold(a[0], a[1])); });
const expr::Registrar reg_k_norm("K_NORM", [](expr::Args& a) { return Value(k_norm(a[0], a[1])); });
const expr::Registrar reg_k_inv("K_INV", [](expr::Args& a) { return Value(k_inv(a[0], a[1])); });
const expr::Registrar reg_k_zamien_kolor("K_ZAMIEN_KOLOR", [](expr::Args& a) {
    k_zamien_kolor(a[0], static_cast<int>(a[1].as_num()), a[2], a[3]);
    return Value();
});
const expr::Registrar reg_k_zmien_palete("K_ZMIEN_PALETE", [](expr::Args&) {
    k_zmien_palete();
    return Value();
});

}  // namespace

}  // namespace platform::term
