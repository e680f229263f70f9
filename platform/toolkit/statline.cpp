#include "platform/toolkit/statline.h"

#include <vector>

#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/default_keys.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

struct State {
    std::string text;
    std::vector<std::string> stack;
    size_t page = 0;       // the page of a line wider than the screen shown now
    bool ticking = false;  // the wait for a key switches the pages
};

State& st() {
    static State s;
    return s;
}

// The key-help text in lines of at most `width` columns: the lines it is given in (separated by
// line breaks), each one cut between whole "Key-Action" entries where it is wider.
std::vector<std::string> help_lines(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string given = text.substr(at, end - at);
        std::string line;
        size_t from = 0;
        while (from < given.size()) {
            size_t comma = given.find(',', from);
            if (comma == std::string::npos) comma = given.size();
            const std::string entry =
                given.substr(from, comma - from + (comma < given.size() ? 1 : 0));
            from = comma + 1;
            if (!line.empty() && shown_width(line + entry) > width) {
                lines.push_back(line);
                line.clear();
            }
            line += entry;
        }
        if (!line.empty()) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The line is drawn in the key-help colours of the full-screen set: key names bright. A text
// wider than the screen, or given in several lines, is shown a page at a time, switched while
// the program waits for a key.
void draw(const std::string& text);

void next_page() {
    ++st().page;
    draw(st().text);
}

void draw(const std::string& text) {
    const int width = term::maxcol() + 1;
    const std::vector<std::string> pages = help_lines(text, width);
    if (st().page >= pages.size()) st().page = 0;
    const bool paged = pages.size() > 1;
    if (paged != st().ticking) term::set_wait_tick(paged ? next_page : nullptr, 3000);
    st().ticking = paged;
    std::string shown = pages.empty() ? std::string() : screen_form(pages[st().page]);
    int r = term::maxrow();
    uint8_t base = term::pair_attr(32, 9);
    uint8_t key = static_cast<uint8_t>((base & 0xF0) | 0x04);
    term::dispbegin();
    term::fill(r, 0, r, term::maxcol(), ' ', base);
    bool in_key = true;
    int c = 0;
    term::layout::Untracked untracked;  // one key-help line, written a character at a time
    for (char ch : shown) {
        if (c >= width) break;
        if (ch == ',') in_key = true;
        uint8_t attr = in_key && ch != ',' ? key : base;
        if (ch == '-' && in_key) {
            in_key = false;
            attr = base;
        }
        term::put_text(r, c++, std::string(1, ch), attr);
    }
    term::dispend();
}

void show(std::string text) {
    if (text != st().text) st().page = 0;
    st().text = std::move(text);
    draw(st().text);
}

}  // namespace

void statline(std::string_view text) {
    st().stack.push_back(st().text);
    show(std::string(text));
}

void statline(int n) {
    if (n != -1) return;
    if (st().stack.empty()) return draw(st().text);
    std::string back = st().stack.back();
    st().stack.pop_back();
    show(std::move(back));
}

std::vector<std::string> statline_pages() {
    return help_lines(st().text, term::maxcol() + 1);
}

size_t statline_page() {
    return st().page;
}

void next_statline_page() {
    next_page();
}

std::string current_statline() {
    return st().text;
}

void draw_statline() {
    draw(st().text);
}

Value savestatline() {
    Array a;
    a.emplace_back(st().text);
    a.emplace_back(static_cast<int>(st().stack.size()));
    return Value::array(std::move(a));
}

void reststatline(const Value& saved) {
    if (!saved.is_array() || saved.arr().size() < 2) return;
    size_t depth = static_cast<size_t>(saved.arr()[1].as_num());
    if (st().stack.size() > depth) st().stack.resize(depth);
    show(saved.arr()[0].as_str());
}

StatlineGuard::StatlineGuard(std::string_view text) : saved_(savestatline()) {
    statline(text);
}

StatlineGuard::~StatlineGuard() {
    reststatline(saved_);
}

void legenda(const Value& pairs) {
    if (!pairs.is_array() || pairs.arr().empty()) return;
    const Array& rows = pairs.arr();
    int width = 10;
    for (const Value& p : rows)
        if (p.is_array() && p.arr().size() >= 2)
            width = std::max(width, shown_width(p.arr()[1].as_str()) + 4);
    int h = static_cast<int>(rows.size());
    int top = std::max(1, (term::maxrow() - h - 2) / 2);
    int left = std::max(0, (term::maxcol() - width - 2) / 2);
    WindowGuard w(_rozwin(-1, top, left, top + h + 1, left + width + 1, "Legenda", Value(36)));
    for (int i = 0; i < h; ++i) {
        const Value& p = rows[i];
        if (!p.is_array() || p.arr().size() < 2) continue;
        const Value& colour = p.arr()[0];
        uint8_t attr = colour.is_num() ? term::pair_attr(-1, static_cast<int>(colour.num()))
                                       : term::parse_colour(colour.as_str(), term::standard_attr());
        term::put_text(top + 1 + i, left + 2, screen_form(p.arr()[1].as_str()), attr);
    }
    term::wait_key();
}

namespace {

void information() {
    std::vector<std::string> keys = help_lines(st().text, term::maxcol() - 10);
    Array lines;
    if (keys.empty()) {
        lines.push_back(Value("To okno nie ma opisu klawiszy."));
    } else {
        lines.push_back(Value("Klawisze tego okna:"));
        for (const std::string& k : keys) lines.push_back(Value(k));
    }
    kom3(Value::array(std::move(lines)));
}

// Ctrl+F1, the toolkit's information key, and F1 with it: the whole key-help line of the
// window in use, however wide, where no routine binds the key to anything else.
const bool information_keys = [] {
    term::set_default_key(term::K_CTRL_F1, information);
    term::set_default_key(term::K_F1, information);
    return true;
}();

const expr::Registrar reg_statline("STATLINE", [](expr::Args& a) {
    if (a[0].is_num())
        statline(static_cast<int>(a[0].num()));
    else
        statline(a[0].as_str());
    return Value();
});
const expr::Registrar reg_savestatline("SAVESTATLINE", [](expr::Args&) { return savestatline(); });
const expr::Registrar reg_reststatline("RESTSTATLINE", [](expr::Args& a) {
    reststatline(a[0]);
    return Value();
});
const expr::Registrar reg_legenda("LEGENDA", [](expr::Args& a) {
    legenda(a[0]);
    return Value();
});

}  // namespace

}  // namespace platform::tk
