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
};

State& st() {
    static State s;
    return s;
}

// The line is drawn in the key-help colours of the full-screen set: key names bright.
void draw(const std::string& text) {
    std::string shown = screen_form(text);
    int r = term::maxrow();
    int width = term::maxcol() + 1;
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

}  // namespace

void statline(std::string_view text) {
    st().stack.push_back(st().text);
    st().text = std::string(text);
    draw(st().text);
}

void statline(int n) {
    if (n != -1) return;
    if (!st().stack.empty()) {
        st().text = st().stack.back();
        st().stack.pop_back();
    }
    draw(st().text);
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
    st().text = saved.arr()[0].as_str();
    size_t depth = static_cast<size_t>(saved.arr()[1].as_num());
    if (st().stack.size() > depth) st().stack.resize(depth);
    draw(st().text);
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

// The key-help line entry by entry, in lines of at most `width` columns.
std::vector<std::string> information_lines(int width) {
    std::vector<std::string> lines;
    std::string line;
    const std::string text = st().text;
    size_t from = 0;
    while (from < text.size()) {
        size_t comma = text.find(',', from);
        if (comma == std::string::npos) comma = text.size();
        const std::string entry = text.substr(from, comma - from + (comma < text.size() ? 1 : 0));
        from = comma + 1;
        if (!line.empty() && shown_width(line + entry) > width) {
            lines.push_back(line);
            line.clear();
        }
        line += entry;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

void information() {
    std::vector<std::string> keys = information_lines(term::maxcol() - 10);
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
