#include "platform/toolkit/statline.h"

#include <vector>

#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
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
