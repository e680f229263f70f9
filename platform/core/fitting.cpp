// Text fitting, splitting and small number helpers; see fitting.h.
#include "platform/core/fitting.h"

#include <cmath>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"

namespace platform {
namespace {

bool is_space_char(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The position (0-based) of the n-th separator in text, npos when fewer.
size_t nth_separator(std::string_view text, std::string_view separators, int n) {
    // A loop that ran zero times would return npos, the same answer as too few separators.
    if (n < 1) n = 1;
    if (separators.empty()) return std::string_view::npos;
    size_t pos = std::string_view::npos;
    for (int i = 0; i < n; ++i) {
        // npos doubles as "nothing found yet", so the first search starts at 0 and later ones just
        // past the last hit. Adjacent separators each count: in "a,,b" the second "," is at 2, so
        // tokenleft gives "a," and tokenright "b".
        pos = text.find_first_of(separators, pos == std::string_view::npos ? 0 : pos + 1);
        if (pos == std::string_view::npos) return pos;
    }
    return pos;
}

// Appends the lines of one paragraph (no line ends inside) to out.
void wrap_paragraph(std::string_view p, size_t width, bool words, std::vector<std::string>& out) {
    while (p.size() > width) {
        size_t cut = width;
        if (words) {
            // One character beyond the width is searched, because a blank there means the word
            // before it fits exactly: "abcd ef" at width 4 gives "abcd" and "ef". A blank at 0 is
            // refused, since a cut of 0 would remove nothing and the loop would never end.
            size_t blank = p.substr(0, width + 1).find_last_of(' ');
            if (blank != std::string_view::npos && blank > 0) cut = blank;
        }
        out.push_back(rtrim(p.substr(0, cut)));
        p.remove_prefix(cut);
        if (words)
            while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    }
    // The rest is added even when empty, so a blank line in the text stays a line.
    out.push_back(rtrim(p));
}

}  // namespace

std::string rownaj(std::string_view text, int width) {
    if (width <= 0) return {};
    std::string t = rtrim(text);
    if (static_cast<int>(t.size()) >= width) return t.substr(0, width);
    return padl(t, width);
}

std::string fit_number(std::string_view formatted, int width) {
    if (width <= 0) return {};
    std::string t = alltrim(formatted);
    // "1 234 567" at width 7 becomes "1234567"; at width 6 it is still too long and turns into
    // asterisks.
    if (static_cast<int>(t.size()) > width) t = strtran(t, " ", "");
    if (static_cast<int>(t.size()) > width) return std::string(static_cast<size_t>(width), '*');
    return padl(t, width);
}

std::string rownaj_l(std::string_view text, int width) {
    return padr(text, width);
}

std::string centr(std::string_view text, int width) {
    if (width <= 0) return {};
    std::string t = alltrim(text);
    if (static_cast<int>(t.size()) >= width) return t.substr(0, width);
    return padc(t, width);
}

std::vector<std::string> string2array(std::string_view text, int width, bool words) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    // At least 1, so that each round of wrap_paragraph takes something off the text.
    const size_t w = static_cast<size_t>(width < 1 ? 1 : width);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        std::string_view para = text.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        wrap_paragraph(para, w, words, out);
        if (end == std::string_view::npos) break;
        start = end + 1;
        // CR LF is one line end; without this step the LF would add an empty line.
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
        if (start == text.size()) break;  // a final line end starts no line
    }
    return out;
}

std::string tokenleft(std::string_view text, std::string_view separators, int n) {
    size_t pos = nth_separator(text, separators, n);
    return std::string(pos == std::string_view::npos ? text : text.substr(0, pos));
}

std::string tokenright(std::string_view text, std::string_view separators, int n) {
    size_t pos = nth_separator(text, separators, n);
    // When the separator is the last character, pos + 1 equals the size and substr gives "".
    return pos == std::string_view::npos ? std::string() : std::string(text.substr(pos + 1));
}

std::string alltrim_memo(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_space_char(text[b])) ++b;
    while (e > b && is_space_char(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

bool empty_memo(const Value& v) {
    if (v.is_char()) return alltrim_memo(v.str()).empty();
    return empty(v);
}

std::string strzer(double n, int width) {
    if (width <= 0) return {};
    // Formatted without its sign; the minus needs a column of its own, found below.
    std::string s = str(std::fabs(n), width, 0);
    if (s.find('*') != std::string::npos) return s;
    // The sign comes from the rounded number, so one that rounds to zero gets no minus.
    double r = e_round(n, 0);
    size_t first = s.find_first_not_of(' ');
    if (r < 0) {
        if (first == 0) return std::string(static_cast<size_t>(width), '*');
        // For -5 in width 4, "   5" becomes "  -5", then "00-5", and the swap gives "-005".
        s[first - 1] = '-';
        first -= 1;
        for (size_t i = 0; i < first; ++i) s[i] = '0';
        // the sign goes in front of the zeros
        std::swap(s[0], s[first]);
        return s;
    }
    for (size_t i = 0; i < first && i < s.size(); ++i) s[i] = '0';
    return s;
}

int signum(double x) {
    // NaN fails both comparisons and gives 0.
    return x > 0 ? 1 : (x < 0 ? -1 : 0);
}

int nhigh(double n) {
    // The fraction is dropped first, and the mask discards everything above the low 16 bits: 515
    // gives 2 here and 3 from nlow.
    return static_cast<int>((static_cast<long long>(n) >> 8) & 0xFF);
}

int nlow(double n) {
    return static_cast<int>(static_cast<long long>(n) & 0xFF);
}

std::string dajpictur(int) {
    return std::string(14, 'X');
}

}  // namespace platform
