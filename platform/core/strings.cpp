#include "platform/core/strings.h"

#include <algorithm>

namespace platform {

namespace {

// Longest text the functions that multiply a length will build.
constexpr size_t kMaxText = 64u * 1024u * 1024u;

size_t clamp_len(int n) {
    return n > 0 ? static_cast<size_t>(n) : 0;
}

void check_size(const char* op, size_t n) {
    if (n > kMaxText) throw RuntimeError(op, "string overflow", 1);
}

bool is_lead_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string padl(std::string_view s, int n, char fill) {
    size_t w = clamp_len(n);
    check_size("PADL", w);
    if (s.size() >= w) return std::string(s.substr(0, w));
    return std::string(w - s.size(), fill) + std::string(s);
}

std::string padr(std::string_view s, int n, char fill) {
    size_t w = clamp_len(n);
    check_size("PADR", w);
    if (s.size() >= w) return std::string(s.substr(0, w));
    return std::string(s) + std::string(w - s.size(), fill);
}

std::string padc(std::string_view s, int n, char fill) {
    size_t w = clamp_len(n);
    check_size("PADC", w);
    if (s.size() >= w) return std::string(s.substr(0, w));
    size_t lead = (w - s.size()) / 2;
    return std::string(lead, fill) + std::string(s) + std::string(w - s.size() - lead, fill);
}

std::string ltrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_lead_blank(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string rtrim(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return std::string(s.substr(0, n));
}

std::string alltrim(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_lead_blank(s[i])) ++i;
    size_t n = s.size();
    while (n > i && s[n - 1] == ' ') --n;
    return std::string(s.substr(i, n - i));
}

std::string substr(std::string_view s, int start, int count) {
    long len = static_cast<long>(s.size());
    long from;
    if (start > 0)
        from = start;
    else if (start == 0)
        from = 1;
    else
        from = std::max(1L, len + start + 1);
    if (from > len) return "";
    size_t pos = static_cast<size_t>(from - 1);
    if (count < 0) return std::string(s.substr(pos));
    return std::string(s.substr(pos, static_cast<size_t>(count)));
}

std::string left(std::string_view s, int n) {
    return std::string(s.substr(0, clamp_len(n)));
}

std::string right(std::string_view s, int n) {
    size_t k = std::min(clamp_len(n), s.size());
    return std::string(s.substr(s.size() - k));
}

std::string strtran(std::string_view s, std::string_view from, std::string_view to, int start,
                    int count) {
    if (from.empty() || count == 0) return std::string(s);
    if (start < 1) start = 1;
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    int seen = 0, done = 0;
    while (pos <= s.size()) {
        size_t hit = s.find(from, pos);
        if (hit == std::string_view::npos) break;
        ++seen;
        out.append(s.substr(pos, hit - pos));
        if (seen >= start && (count < 0 || done < count)) {
            out.append(to);
            ++done;
            check_size("STRTRAN", out.size());
        } else {
            out.append(from);
        }
        pos = hit + from.size();
    }
    out.append(s.substr(std::min(pos, s.size())));
    return out;
}

int at(std::string_view needle, std::string_view hay) {
    if (needle.empty()) return 0;
    size_t p = hay.find(needle);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

int rat(std::string_view needle, std::string_view hay) {
    if (needle.empty()) return 0;
    size_t p = hay.rfind(needle);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

std::string replicate(std::string_view s, int n) {
    size_t k = clamp_len(n);
    if (s.empty() || k == 0) return "";
    if (k > kMaxText / s.size()) throw RuntimeError("REPLICATE", "string overflow", 1);
    std::string out;
    out.reserve(s.size() * k);
    for (size_t i = 0; i < k; ++i) out.append(s);
    return out;
}

std::string space(int n) {
    size_t k = clamp_len(n);
    check_size("SPACE", k);
    return std::string(k, ' ');
}

bool contains(std::string_view needle, std::string_view hay) {
    return !needle.empty() && hay.find(needle) != std::string_view::npos;
}

std::string upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = upper_ascii(c);
    return out;
}

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool empty(const Value& v) {
    switch (v.type()) {
        case Type::Nil:
            return true;
        case Type::Character:
        case Type::Memo:
            return std::all_of(v.str().begin(), v.str().end(), is_lead_blank);
        case Type::Numeric:
            return v.num() == 0.0;
        case Type::Date:
            return v.date().empty();
        case Type::Logical:
            return !v.log();
        case Type::Array:
            return v.arr().empty();
        case Type::Block:
        case Type::Object:
            return false;
    }
    return false;
}

namespace {

// Calls fn(begin, length) for each line of text broken to width; stops when fn returns false.
template <class Fn>
void break_lines(std::string_view text, size_t width, Fn fn) {
    size_t pos = 0, n = text.size();
    while (pos < n) {
        // A hard break within reach (the line's width, or right after it) ends the line there.
        size_t reach = std::min(n, pos + width + 1);
        size_t brk = std::string_view::npos;
        for (size_t i = pos; i < reach; ++i)
            if (text[i] == '\r' || text[i] == '\n') {
                brk = i;
                break;
            }
        if (brk != std::string_view::npos) {
            if (!fn(pos, brk - pos)) return;
            pos = brk + 1;
            if (text[brk] == '\r' && pos < n && text[pos] == '\n') ++pos;
            continue;
        }
        if (n - pos <= width) {
            fn(pos, n - pos);
            return;
        }
        // Break at the last blank that keeps the line within width.
        if (text[pos + width] == ' ') {
            if (!fn(pos, width)) return;
            pos += width + 1;
            continue;
        }
        size_t blank = text.substr(pos, width).rfind(' ');
        if (blank != std::string_view::npos && blank > 0) {
            if (!fn(pos, blank)) return;
            pos += blank + 1;
        } else {
            if (!fn(pos, width)) return;
            pos += width;
        }
    }
}

}  // namespace

int mlcount(std::string_view text, int width) {
    if (width <= 0) return 0;
    int count = 0;
    break_lines(text, static_cast<size_t>(width), [&](size_t, size_t) {
        ++count;
        return true;
    });
    return count;
}

std::string memoline(std::string_view text, int width, int line) {
    if (width <= 0 || line < 1) return "";
    check_size("MEMOLINE", static_cast<size_t>(width));
    std::string out;
    bool found = false;
    int k = 0;
    break_lines(text, static_cast<size_t>(width), [&](size_t b, size_t len) {
        if (++k < line) return true;
        out = std::string(text.substr(b, len));
        found = true;
        return false;
    });
    if (!found) return "";
    return padr(out, width);
}

namespace {

constexpr char kDefaultDelimChars[] = " \t\r\n\f\x1a,.;:!?/\\<>()#&%+-*";
// The separators above and the NUL byte.
constexpr std::string_view kDefaultDelims(kDefaultDelimChars, sizeof kDefaultDelimChars);

// Splits s into tokens, calling fn(begin, length) for each; stops when fn returns false.
template <class Fn>
void split_tokens(std::string_view s, std::string_view delims, bool keep_empty, Fn fn) {
    if (delims.empty()) delims = kDefaultDelims;
    auto is_delim = [&](char c) { return delims.find(c) != std::string_view::npos; };
    if (keep_empty) {
        if (s.empty()) return;
        size_t b = 0;
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i == s.size() || is_delim(s[i])) {
                if (!fn(b, i - b)) return;
                b = i + 1;
            }
        }
        return;
    }
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_delim(s[i])) ++i;
        if (i >= s.size()) return;
        size_t b = i;
        while (i < s.size() && !is_delim(s[i])) ++i;
        if (!fn(b, i - b)) return;
    }
}

}  // namespace

std::string token(std::string_view s, std::string_view delims, int n, bool keep_empty) {
    if (n < 1) return "";
    std::string out;
    int k = 0;
    split_tokens(s, delims, keep_empty, [&](size_t b, size_t len) {
        if (++k < n) return true;
        out = std::string(s.substr(b, len));
        return false;
    });
    return out;
}

int numtoken(std::string_view s, std::string_view delims, bool keep_empty) {
    int k = 0;
    split_tokens(s, delims, keep_empty, [&](size_t, size_t) {
        ++k;
        return true;
    });
    return k;
}

}  // namespace platform
