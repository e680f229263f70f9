/*
 * Converts text between the program's single-byte code pages and UTF-8 or UTF-16, going through
 * Unicode one character at a time. Per-page lookup data is built once: decoding indexes a table by
 * byte, encoding searches a sorted reverse list. A second, direct route swaps only the Polish
 * letters between two pages by their position in the letter sets. The Unicode conversions fall
 * back to a process-wide data code page when given an invalid page number. What the target page
 * cannot hold becomes a question mark, except in the exact conversion, which returns nothing
 * instead.
 */
#include "platform/text/codepage.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/text/codepage_tables.h"

namespace platform::text {

namespace {

// The 18 Polish letters in the order of the letter sets.
constexpr std::array<char16_t, 18> kPolishUnicode = {
    0x0104, 0x0106, 0x0118, 0x0141, 0x0143, 0x00D3, 0x015A, 0x0179, 0x017B,  // Ą Ć Ę Ł Ń Ó Ś Ź Ż
    0x0105, 0x0107, 0x0119, 0x0142, 0x0144, 0x00F3, 0x015B, 0x017A, 0x017C,  // ą ć ę ł ń ó ś ź ż
};
// Matched by index with kPolishUnicode, so the order of both must stay the same: indexes 7 and 8
// (Ź and Ż) both give Z.
constexpr std::string_view kPlainLetters = "ACELNOSZZacelnoszz";

// Changed only by set_data_codepage, which refuses invalid numbers, so page() can use it as an
// index without a check.
int g_data_cp = kLatin2;

// The table is borrowed from static data, not owned, and is indexed by the full byte value.
struct Page {
    const char16_t* uni = nullptr;
    // Unicode -> byte for the bytes 0x80..0xFF, sorted by code point.
    std::vector<std::pair<char16_t, unsigned char>> rev;
    std::string letters;  // the 18 letters, or empty
};

const char16_t* table_of(int cp) {
    switch (cp) {
        case kMazovia:
            return tables::kMazovia;
        case kIso88592:
            return tables::kIso88592;
        case kWin1250:
            return tables::kCp1250;
        default:  // 852, and standard 4 reads its high half like 852
            return tables::kCp852;
    }
}

// Built on the first call and only read afterwards. Slot 0 stays empty with a null table, so
// callers check the page number before indexing.
const std::array<Page, 6>& pages() {
    static const std::array<Page, 6> all = [] {
        std::array<Page, 6> p;
        for (int cp = 1; cp <= 5; ++cp) {
            Page& pg = p[cp];
            pg.uni = table_of(cp);
            // The lower half is left out because from_unicode answers ASCII before it searches
            // here.
            for (int b = 0x80; b < 0x100; ++b) pg.rev.emplace_back(pg.uni[b], (unsigned char)b);
            std::sort(pg.rev.begin(), pg.rev.end());
            if (cp == kNoPolish) {
                pg.letters = std::string(kPlainLetters);
                continue;
            }
            // Letters are gathered in kPolishUnicode order, not byte order, so one index means the
            // same letter in each page. A table lacking a letter would shift those after it and
            // break _rt between pages.
            for (char16_t u : kPolishUnicode) {
                for (int b = 0x80; b < 0x100; ++b) {
                    if (pg.uni[b] == u) {
                        pg.letters.push_back((char)b);
                        break;
                    }
                }
            }
        }
        return p;
    }();
    return all;
}

const Page& page(int cp) {
    return pages()[valid_codepage(cp) ? cp : g_data_cp];
}

void put_utf8(std::string& out, char32_t u) {
    if (u < 0x80) {
        out.push_back((char)u);
    } else if (u < 0x800) {
        // For Ą, 0x0104, the top bits give 0xC4 and the low six give 0x84.
        out.push_back((char)(0xC0 | (u >> 6)));
        out.push_back((char)(0x80 | (u & 0x3F)));
    } else if (u < 0x10000) {
        out.push_back((char)(0xE0 | (u >> 12)));
        out.push_back((char)(0x80 | ((u >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (u & 0x3F)));
    } else {
        out.push_back((char)(0xF0 | (u >> 18)));
        out.push_back((char)(0x80 | ((u >> 12) & 0x3F)));
        out.push_back((char)(0x80 | ((u >> 6) & 0x3F)));
        out.push_back((char)(0x80 | (u & 0x3F)));
    }
}

void put_byte(std::string& out, char32_t u, int cp) {
    unsigned char b = '?';
    if (!from_unicode(u, cp, b)) b = '?';
    out.push_back((char)b);
}

std::string from_utf16(std::string_view bytes, int cp, bool little_endian) {
    std::string out;
    out.reserve(bytes.size() / 2 + 1);
    const size_t n = bytes.size() / 2;
    auto unit = [&](size_t i) -> char16_t {
        const auto a = (unsigned char)bytes[2 * i], b = (unsigned char)bytes[2 * i + 1];
        return little_endian ? (char16_t)(a | (b << 8)) : (char16_t)((a << 8) | b);
    };
    size_t i = 0;
    // Only a mark in the byte order the caller chose is skipped.
    if (n > 0 && unit(0) == 0xFEFF) i = 1;
    for (; i < n; ++i) {
        const char16_t w = unit(i);
        if (w >= 0xD800 && w <= 0xDBFF) {
            if (i + 1 < n && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
                const char32_t u =
                    0x10000 + (((char32_t)w - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
                put_byte(out, u, cp);
                // The low half is consumed too, so a pair gives one question mark, not two: D83D
                // DE00 makes 0x1F600, which is beyond any 16-bit table.
                ++i;
            } else {
                out.push_back('?');
            }
        } else if (w >= 0xDC00 && w <= 0xDFFF) {
            out.push_back('?');
        } else {
            put_byte(out, w, cp);
        }
    }
    // A stray last byte is half a unit; it shows as a question mark rather than vanishing.
    if (bytes.size() % 2) out.push_back('?');
    return out;
}

}  // namespace

bool valid_codepage(int cp) {
    return cp >= kMazovia && cp <= kWin1250;
}

int data_codepage() {
    return g_data_cp;
}

bool set_data_codepage(int cp) {
    if (!valid_codepage(cp)) return false;
    g_data_cp = cp;
    return true;
}

std::string daj_pol(int n) {
    return valid_codepage(n) ? pages()[n].letters : std::string();
}

std::string _rt(std::string_view text, std::string_view from, std::string_view to) {
    std::array<int, 256> map;
    // Minus one means "leave as is", since zero is a possible replacement byte.
    map.fill(-1);
    for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
        auto& m = map[(unsigned char)from[i]];
        // The first occurrence of a repeated byte in from wins; bytes of from beyond the length of
        // to stay unchanged.
        if (m < 0) m = (unsigned char)to[i];
    }
    std::string out(text);
    // Each byte is looked up once, so replacements do not chain: "ab" with from "ab" and to "ba"
    // gives "ba".
    for (char& c : out) {
        const int m = map[(unsigned char)c];
        if (m >= 0) c = (char)m;
    }
    return out;
}

std::string _rt(std::string_view text, int from, int to) {
    // Plain letters cannot be turned back, as nothing tells an A that was Ą from a real one;
    // mapping them would put accents on ordinary text. The other direction works and strips the
    // accents.
    if (from == to || from == kNoPolish || !valid_codepage(from) || !valid_codepage(to))
        return std::string(text);
    return _rt(text, pages()[from].letters, pages()[to].letters);
}

char32_t to_unicode(unsigned char byte, int cp) {
    return page(cp).uni[byte];
}

// On failure out is left untouched; convert_utf8 relies on this to keep its preset question mark.
bool from_unicode(char32_t u, int cp, unsigned char& out) {
    if (u < 0x80) {
        out = (unsigned char)u;
        return true;
    }
    if (!valid_codepage(cp)) cp = g_data_cp;
    if (u > 0xFFFF) return false;
    // Polish letters must be caught before the table search, which would otherwise return their
    // accented bytes. Other characters go on to the search.
    if (cp == kNoPolish) {
        for (size_t i = 0; i < kPolishUnicode.size(); ++i) {
            if (kPolishUnicode[i] == u) {
                out = (unsigned char)kPlainLetters[i];
                return true;
            }
        }
    }
    const auto& rev = pages()[cp].rev;
    // Pairing with byte 0 lands on the first entry for the code point, so if several bytes share
    // one, the lowest is chosen.
    auto it =
        std::lower_bound(rev.begin(), rev.end(), std::make_pair((char16_t)u, (unsigned char)0));
    if (it == rev.end() || it->first != u) return false;
    out = it->second;
    return true;
}

std::string to_utf8(std::string_view text, int cp) {
    const char16_t* uni = page(cp).uni;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char c : text) put_utf8(out, uni[(unsigned char)c]);
    return out;
}

namespace {

// UTF-8 -> single-byte text in cp; the first character that does not convert (malformed, or
// missing from cp) is kept in *bad as it was written, when asked.
std::string convert_utf8(std::string_view s, int cp, std::string* bad) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    if (s.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
    while (i < s.size()) {
        const auto c = (unsigned char)s[i];
        if (c < 0x80) {
            out.push_back((char)c);
            ++i;
            continue;
        }
        int len = 0;
        char32_t u = 0, min = 0;
        // Lead bytes 0xC0, 0xC1 and those above 0xF4, like stray continuation bytes, match no
        // branch and leave len at 0, which marks them malformed.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, u = c & 0x1F, min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, u = c & 0x0F, min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, u = c & 0x07, min = 0x10000;
        }
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto cc = (unsigned char)s[i + k];
            if ((cc & 0xC0) != 0x80) ok = false;
            u = (u << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past Unicode's end: E0 80 80 decodes to 0,
        // below the minimum 0x800 for three bytes.
        if (ok && (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))) ok = false;
        if (!ok) {
            if (bad && bad->empty()) *bad = std::string(s.substr(i, 1));
            out.push_back('?');
            // Only one byte is skipped, so reading resumes at the next possible character: 0xC4
            // followed by "A" gives "?A".
            ++i;
            continue;
        }
        unsigned char byte = '?';
        if (!from_unicode(u, cp, byte) && bad && bad->empty())
            *bad = std::string(s.substr(i, static_cast<size_t>(len)));
        out.push_back(static_cast<char>(byte));
        i += len;
    }
    return out;
}

}  // namespace

std::string from_utf8(std::string_view s, int cp) {
    return convert_utf8(s, cp, nullptr);
}

std::optional<std::string> from_utf8_exact(std::string_view utf8, int cp, std::string* bad) {
    std::string first_bad;
    std::string out = convert_utf8(utf8, cp, &first_bad);
    // An empty first_bad means success, because a failure stores at least one byte there. A
    // question mark really present in the input therefore passes. The caller's bad is written only
    // on failure.
    if (first_bad.empty()) return out;
    if (bad) *bad = first_bad;
    return std::nullopt;
}

// Each input byte gives exactly two output bytes, low one first, and no byte order mark is added:
// 0x0104 is written as 04 01.
std::string to_utf16le(std::string_view text, int cp) {
    const char16_t* uni = page(cp).uni;
    std::string out;
    out.reserve(text.size() * 2);
    for (char c : text) {
        const char16_t u = uni[(unsigned char)c];
        out.push_back((char)(u & 0xFF));
        out.push_back((char)(u >> 8));
    }
    return out;
}

std::string from_utf16le(std::string_view bytes, int cp) {
    return from_utf16(bytes, cp, true);
}
std::string from_utf16be(std::string_view bytes, int cp) {
    return from_utf16(bytes, cp, false);
}

std::string std2utf8(std::string_view text) {
    return to_utf8(text, g_data_cp);
}
std::string utf82std(std::string_view utf8) {
    return from_utf8(utf8, g_data_cp);
}
std::string utf16le2std(std::string_view bytes) {
    return from_utf16le(bytes, g_data_cp);
}
std::string utf16be2std(std::string_view bytes) {
    return from_utf16be(bytes, g_data_cp);
}

}  // namespace platform::text
