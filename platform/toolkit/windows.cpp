#include "platform/toolkit/windows.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"

namespace platform::tk {

namespace {

constexpr const char* kWindowTag = "ZWIN";

int num(const Value& v, int fallback = 0) {
    return v.is_num() ? static_cast<int>(v.num()) : fallback;
}

}  // namespace

std::string screen_form(std::string_view text) {
    return text::_p(text);
}

int shown_width(std::string_view text) {
    return static_cast<int>(screen_form(text).size());
}

bool graphic_frames() {
    const Value* v = memvar::find("p_graf");
    return !v || !v->is_log() || v->log();
}

std::string frame_chars(int style) {
    if (!graphic_frames()) return "+-+|+-+|";
    if (std::abs(style) == 2) return "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA";
    return "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
}

std::string unichr(int n) {
    if (n >= 24 && n <= 27) return std::string(1, static_cast<char>(n));
    if (n >= 0 && n < 256) return std::string(1, static_cast<char>(n));
    return "";
}

std::string kody_ramek(std::string_view key) {
    bool g = graphic_frames();
    if (key == "*") return g ? "\xFE" : "*";
    if (key == "-") return g ? "\xC4" : "-";
    if (key == "|") return g ? "\xB3" : "|";
    if (key == "+") return g ? "\xC5" : "+";
    if (key == "=") return g ? "\xCD" : "=";
    if (key == "/") return g ? "\xDA" : "/";
    if (key == "\\") return g ? "\xBF" : "\\";
    return std::string(key);
}

std::string heading_separator() {
    return graphic_frames() ? "\xC4\xC2\xC4" : "-+-";
}

namespace {

// What lay under each scroll mark shown (a piece of a frame, mostly), by screen place.
std::map<std::pair<int, int>, term::Cell>& under_marks() {
    static std::map<std::pair<int, int>, term::Cell> m;
    return m;
}

bool is_mark(uint8_t ch) {
    return ch == 24 || ch == 25;
}

}  // namespace

void scroll_mark(int row, int col, int arrow, uint8_t attr) {
    const std::pair<int, int> at{row, col};
    const term::Cell now = term::cell_at(row, col);
    if (arrow == 24 || arrow == 25) {
        if (!is_mark(now.ch)) under_marks()[at] = now;
        term::put_text(row, col, unichr(arrow), attr);
        return;
    }
    // No mark: a mark shown there gives the place back; anything else is left as it is.
    if (!is_mark(now.ch)) return;
    auto it = under_marks().find(at);
    if (it == under_marks().end()) {
        term::put_text(row, col, " ", now.attr);
        return;
    }
    term::put_text(row, col, std::string(1, static_cast<char>(it->second.ch)), it->second.attr);
    under_marks().erase(it);
}

void strzalki(int nRows, int nVisible, int nAct, int nRow, int nTop, int nCol) {
    if (nVisible < 1) return;
    int first = nAct - nRow;
    uint8_t attr = term::standard_attr();
    scroll_mark(nTop + 1, nCol, first > 1 ? 24 : 0, attr);
    if (nVisible > 1 || first <= 1)
        scroll_mark(nTop + nVisible, nCol, first + nVisible - 1 < nRows ? 25 : 0, attr);
}

Value save_window(int top, int left, int bottom, int right) {
    Array a;
    a.emplace_back(kWindowTag);
    a.emplace_back(top);
    a.emplace_back(left);
    a.emplace_back(bottom);
    a.emplace_back(right);
    a.emplace_back(term::savescreen(top, left, bottom, right));
    a.emplace_back(term::row());
    a.emplace_back(term::col());
    a.emplace_back(term::setcursor());
    a.emplace_back(term::setcolor());
    return Value::array(std::move(a));
}

void zwin(const Value& saved) {
    if (!saved.is_array()) return;
    const Array& a = saved.arr();
    if (a.size() >= 1 && a[0].is_array()) {  // several windows, closed last first
        for (auto it = a.rbegin(); it != a.rend(); ++it) zwin(*it);
        return;
    }
    if (a.size() < 10 || !a[0].is_char() || a[0].str() != kWindowTag) return;
    term::restscreen(num(a[1]), num(a[2]), num(a[3]), num(a[4]), a[5].as_str());
    term::devpos(num(a[6]), num(a[7]));
    term::setcursor(num(a[8], 1));
    term::setcolor(a[9].as_str());
    term::refresh();
}

Value _rozwin(int nStyle, int nTop, int nLeft, int nBottom, int nRight, std::string_view cTitle,
              const Value& nSet) {
    bool shadow = nStyle < 0;
    int set = nSet.is_num() ? static_cast<int>(nSet.num()) : -1;
    Value saved = save_window(nTop, nLeft, nBottom + (shadow ? 1 : 0), nRight + (shadow ? 2 : 0));
    term::dispbegin();
    uint8_t inside = term::pair_attr(set, 1);
    uint8_t frame = term::pair_attr(set, 6);
    term::fill(nTop, nLeft, nBottom, nRight, ' ', inside);
    term::dispbox(nTop, nLeft, nBottom, nRight, frame_chars(nStyle), frame);
    if (shadow) {
        auto darken = [](int r, int c) {
            term::Cell x = term::cell_at(r, c);
            if (r <= term::maxrow() && c <= term::maxcol())
                term::put_text(r, c, std::string(1, static_cast<char>(x.ch)), 0x08);
        };
        for (int c = nLeft + 2; c <= nRight + 2; ++c) darken(nBottom + 1, c);
        for (int r = nTop + 1; r <= nBottom; ++r) {
            darken(r, nRight + 1);
            darken(r, nRight + 2);
        }
    }
    // A title padded with blanks would wipe the frame beside it: one blank at most stays on
    // each side of its words.
    std::string title = screen_form(cTitle);
    {
        const std::string words = alltrim(title);
        if (!words.empty())
            title = (title.front() == ' ' ? " " : "") + words + (title.back() == ' ' ? " " : "");
    }
    int width = nRight - nLeft - 1;
    if (!title.empty() && width > 0) {
        if (static_cast<int>(title.size()) > width) title.resize(width);
        int c = nLeft + 1 + (width - static_cast<int>(title.size())) / 2;
        term::put_text(nTop, c, title, term::pair_attr(set, 8));
    }
    term::devpos(nTop + 1, nLeft + 1);
    term::dispend();
    return saved;
}

ColourSetGuard::ColourSetGuard(const Value& set)
    : previous_(term::k_set_zestaw()), colours_(term::setcolor()) {
    if (!set.is_nil()) term::k_set_zestaw(set);
}

ColourSetGuard::~ColourSetGuard() {
    term::k_set_zestaw(previous_);
    term::setcolor(colours_);
}

namespace {

const expr::Registrar reg__rozwin("_ROZWIN", [](expr::Args& a) {
    return _rozwin(num(a[0], -2), num(a[1]), num(a[2]), num(a[3], term::maxrow()),
                   num(a[4], term::maxcol()), a[5].as_str(), a[6]);
});
const expr::Registrar reg_zwin("ZWIN", [](expr::Args& a) {
    zwin(a[0]);
    return Value();
});
const expr::Registrar reg_strzalki("STRZALKI", [](expr::Args& a) {
    strzalki(num(a[0]), num(a[1]), num(a[2]), num(a[3]), num(a[4]), num(a[5]));
    return Value(true);
});
const expr::Registrar reg_unichr("UNICHR", [](expr::Args& a) { return Value(unichr(num(a[0]))); });
const expr::Registrar reg_kody_ramek("KODY_RAMEK", [](expr::Args& a) {
    return Value(kody_ramek(a[0].as_str()));
});

}  // namespace

void frame_top_text(int row, int col, std::string_view text, const std::string& colour, int left,
                    int right, int style, const Value& colour_set) {
    const std::string chars = frame_chars(style);
    const int set = colour_set.is_num() ? static_cast<int>(colour_set.num()) : 32;
    const uint8_t frame = term::pair_attr(set, 6);
    // The blanks around the words show the frame; those between them stay blanks.
    const size_t first = text.find_first_not_of(' '), last = text.find_last_not_of(' ');
    for (size_t i = 0; i < text.size(); ++i) {
        const int c = col + static_cast<int>(i);
        if (c > term::maxcol()) break;
        const bool around = first == std::string_view::npos || i < first || i > last;
        if (!around || c < left || c > right) {
            term::devpos(row, c);
            term::devout(std::string(1, text[i]), colour);
            continue;
        }
        const char line = c == left ? chars[0] : c == right ? chars[2] : chars[1];
        term::put_text(row, c, std::string(1, line), frame);
    }
}

}  // namespace platform::tk
