#include "platform/text/polish.h"

#include <array>
#include <cstdio>

namespace platform::text {

namespace {

// Position of a base letter in the 18-letter sets (capitals); -1 when it has no Polish letter.
// x` is ż (position 8) and z` is ź (position 7).
int backtick_index(char c) {
    switch (c) {
        case 'A':
            return 0;
        case 'C':
            return 1;
        case 'E':
            return 2;
        case 'L':
            return 3;
        case 'N':
            return 4;
        case 'O':
            return 5;
        case 'S':
            return 6;
        case 'Z':
            return 7;
        case 'X':
            return 8;
        case 'a':
            return 9;
        case 'c':
            return 10;
        case 'e':
            return 11;
        case 'l':
            return 12;
        case 'n':
            return 13;
        case 'o':
            return 14;
        case 's':
            return 15;
        case 'z':
            return 16;
        case 'x':
            return 17;
        default:
            return -1;
    }
}

// Collation form (_pl). Every table is the same for bytes below 0x80, so a key of plain ASCII
// text is the same whatever the data code page:
//
//   input bytes                               output bytes
//   0x00-0x40  controls, blank, ! " # ... 0-9 ... ? @     0x00-0x40 (unchanged)
//   0x5B-0x60  [ \ ] ^ _ `                    0x41-0x46
//   0x7B-0x7F  { | } ~ DEL                    0x47-0x4B
//   letters, either case (35 slots)          0x4C-0x6E:
//      A 4C  Ą 4D  B 4E  C 4F  Ć 50  D 51  E 52  Ę 53  F 54  G 55  H 56  I 57
//      J 58  K 59  L 5A  Ł 5B  M 5C  N 5D  Ń 5E  O 5F  Ó 60  P 61  Q 62  R 63
//      S 64  Ś 65  T 66  U 67  V 68  W 69  X 6A  Y 6B  Z 6C  Ź 6D  Ż 6E
//   other bytes 0x80-0xFF (not one of the 18 Polish letters of the code page), in byte order
//                                             0x6F upward (at most 0xEE; 0xEF-0xFF unused)
//
// The Polish letters are the 18 bytes of daj_pol(cp); standard 4 has none, so all its high
// bytes are "other" bytes. The blank stays 0x20, so keys padded with blanks sort as they should.
constexpr unsigned char kPunctHigh1 = 0x41;  // [ \ ] ^ _ `
constexpr unsigned char kPunctHigh2 = 0x47;  // { | } ~ DEL
constexpr unsigned char kLetterBase = 0x4C;
constexpr unsigned char kOtherBase = 0x6F;

// Slot of each of the 26 ASCII letters and of the 9 Polish capitals (order Ą Ć Ę Ł Ń Ó Ś Ź Ż).
constexpr std::string_view kAlphabet = "A.BC.DE.FGHIJKL.MN.O.PQRS.TUVWXYZ..";
constexpr std::array<int, 9> kPolishSlot = {1, 4, 7, 15, 18, 20, 25, 33, 34};

struct CaseTables {
    std::array<unsigned char, 256> upper, lower;
};

struct PageTables {
    std::array<unsigned char, 256> collate;
    CaseTables cases;
};

PageTables build(int cp) {
    PageTables t;
    const std::string letters = cp == kNoPolish ? std::string() : daj_pol(cp);
    std::array<int, 256> polish;  // position in the 18 letters, or -1
    polish.fill(-1);
    for (size_t i = 0; i < letters.size(); ++i) polish[(unsigned char)letters[i]] = (int)i;

    unsigned char other = kOtherBase;
    for (int b = 0; b < 256; ++b) {
        unsigned char out;
        if (b <= 0x40) {
            out = (unsigned char)b;
        } else if (b >= 'A' && b <= 'Z') {
            out = (unsigned char)(kLetterBase + kAlphabet.find((char)b));
        } else if (b >= 'a' && b <= 'z') {
            out = (unsigned char)(kLetterBase + kAlphabet.find((char)(b - 32)));
        } else if (b >= 0x5B && b <= 0x60) {
            out = (unsigned char)(kPunctHigh1 + (b - 0x5B));
        } else if (b >= 0x7B && b <= 0x7F) {
            out = (unsigned char)(kPunctHigh2 + (b - 0x7B));
        } else if (polish[b] >= 0) {
            out = (unsigned char)(kLetterBase + kPolishSlot[polish[b] % 9]);
        } else {
            out = other++;
        }
        t.collate[b] = out;
    }

    for (int b = 0; b < 256; ++b) t.cases.upper[b] = t.cases.lower[b] = (unsigned char)b;
    for (int b = 'a'; b <= 'z'; ++b) {
        t.cases.upper[b] = (unsigned char)(b - 32);
        t.cases.lower[b - 32] = (unsigned char)b;
    }
    for (size_t i = 0; i < letters.size() / 2; ++i) {
        const auto big = (unsigned char)letters[i], small = (unsigned char)letters[i + 9];
        t.cases.upper[small] = big;
        t.cases.lower[big] = small;
    }
    return t;
}

const PageTables& tables_of(int cp) {
    static const std::array<PageTables, 6> all = [] {
        std::array<PageTables, 6> a{};
        for (int cp = kMazovia; cp <= kWin1250; ++cp) a[cp] = build(cp);
        return a;
    }();
    return all[valid_codepage(cp) ? cp : data_codepage()];
}

std::string map_bytes(std::string_view text, const std::array<unsigned char, 256>& t) {
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = (char)t[(unsigned char)text[i]];
    return out;
}

bool g_polish_letters = true;

}  // namespace

std::string _p(std::string_view text) {
    return _p(text, data_codepage());
}

std::string _p(std::string_view text, int cp) {
    if (text.find('`') == std::string_view::npos) return std::string(text);
    const std::string letters = daj_pol(valid_codepage(cp) ? cp : data_codepage());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const int k = backtick_index(text[i]);
        if (k >= 0 && i + 1 < text.size() && text[i + 1] == '`') {
            out.push_back(letters[k]);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string _pl(std::string_view text) {
    return map_bytes(text, tables_of(data_codepage()).collate);
}
std::string _pl(std::string_view text, int cp) {
    return map_bytes(text, tables_of(cp).collate);
}

const unsigned char* collation_table(int cp) {
    return tables_of(cp).collate.data();
}

void pl_in_place(std::string& text) {
    const auto& t = tables_of(data_codepage()).collate;
    for (char& c : text) c = static_cast<char>(t[static_cast<unsigned char>(c)]);
}

std::string _upper(std::string_view text) {
    return _upper(text, data_codepage());
}
std::string _upper(std::string_view text, int cp) {
    return map_bytes(text, tables_of(cp).cases.upper);
}
std::string _lower(std::string_view text) {
    return _lower(text, data_codepage());
}
std::string _lower(std::string_view text, int cp) {
    return map_bytes(text, tables_of(cp).cases.lower);
}

std::string texttoascii(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        const auto b = (unsigned char)c;
        out.push_back((char)('0' + b / 100));
        out.push_back((char)('0' + b / 10 % 10));
        out.push_back((char)('0' + b % 10));
    }
    return out;
}

std::string xmlznspec(std::string_view text, bool decode) {
    std::string out;
    out.reserve(text.size());
    if (!decode) {
        for (char c : text) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&apos;";
                    break;
                default:
                    out.push_back(c);
            }
        }
        return out;
    }
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out.push_back(text[i++]);
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        // The longest reference we read is "&#x10FFFF;".
        if (semi == std::string_view::npos || semi - i > 9) {
            out.push_back(text[i++]);
            continue;
        }
        const std::string_view name = text.substr(i + 1, semi - i - 1);
        bool done = false;
        for (const auto& [n, c] : kNamed) {
            if (name == n) {
                out.push_back(c);
                done = true;
                break;
            }
        }
        if (!done && name.size() >= 2 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string_view digits = name.substr(hex ? 2 : 1);
            char32_t u = 0;
            bool ok = !digits.empty();
            for (char d : digits) {
                int v;
                if (d >= '0' && d <= '9') {
                    v = d - '0';
                } else if (hex && d >= 'a' && d <= 'f') {
                    v = d - 'a' + 10;
                } else if (hex && d >= 'A' && d <= 'F') {
                    v = d - 'A' + 10;
                } else {
                    ok = false;
                    break;
                }
                u = u * (hex ? 16 : 10) + (char32_t)v;
                if (u > 0x10FFFF) {
                    ok = false;
                    break;
                }
            }
            unsigned char b;
            if (ok && u != 0 && from_unicode(u, data_codepage(), b)) {
                out.push_back((char)b);
                done = true;
            }
        }
        if (done) {
            i = semi + 1;
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

bool e_polznak(std::optional<bool> on) {
    const bool before = g_polish_letters;
    if (on) g_polish_letters = *on;
    return before;
}

}  // namespace platform::text
