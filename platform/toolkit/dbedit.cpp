// Ready-made table browses; see dbedit.h.
#include "platform/toolkit/dbedit.h"

#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/tbrowse.h"

namespace platform::tk {
namespace {

std::string item_text(const Value& list, size_t i) {
    if (!list.is_array() || i >= list.arr().size()) return {};
    return list.arr()[i].as_str();
}

// A column block from an expression text or a block.
Value column_block(const Value& c) {
    if (c.is_block()) return c;
    return Value(expr::compile_block("{|| " + c.as_str("''") + " }"));
}

// The columns of a browse from parallel lists of headings, values and pictures.
TBrowsePtr table_browse(int top, int left, int bottom, int right, const Value& headings,
                        const Value& values, const Value& pictures) {
    TBrowsePtr b = tbrowsedb(top, left, bottom, right);
    if (!values.is_array()) return b;
    for (size_t i = 0; i < values.arr().size(); ++i) {
        std::string heading = item_text(headings, i);
        if (heading.empty() && values.arr()[i].is_char()) heading = values.arr()[i].str();
        auto c = std::make_shared<TBColumn>(heading, column_block(values.arr()[i]));
        c->picture = item_text(pictures, i);
        b->add_column(c);
    }
    return b;
}

// Carries out the keys the browse moves on itself; false for any other key.
bool move(TBrowse& b, int key) {
    switch (key) {
        case term::K_LEFT:
            b.left();
            return true;
        case term::K_RIGHT:
            b.right();
            return true;
        case term::K_HOME:
            b.home();
            return true;
        case term::K_END:
            b.end();
            return true;
        default:
            return obs_obiekt(key, b);
    }
}

// The browse's table: its own work area, else the current one (nullptr when none is open).
db::WorkArea* table_of(const TBrowse& b) {
    return b.area > 0 ? db::areas().area(b.area) : db::areas().current();
}

// The records of the browse's table (0 when none is open).
uint32_t record_count(const TBrowse& b) {
    db::WorkArea* w = table_of(b);
    return w ? w->table().record_count() : 0;
}

// The browse after the user function asked for it to be redrawn: a line the function added
// (the current record is one appended during the call) stands on the window's last row with
// the lines before it above it; otherwise the rows are redrawn around the current one.
void redraw(TBrowse& b, uint32_t count_before) {
    db::WorkArea* w = table_of(b);
    if (w && !w->eof() && w->table().record_count() > count_before && w->recno() > count_before)
        after_added(b);
    else
        b.refresh_all();
}

int call_user(const std::string& fn, int mode, int column) {
    if (fn.empty()) return 1;
    expr::Args a;
    a.push(Value(static_cast<double>(mode), 1, 0));
    a.push(Value(static_cast<double>(column), 3, 0));
    Value r = expr::call(fn, a);
    return r.is_num() ? static_cast<int>(r.num()) : 1;
}

}  // namespace

void e_dbedit(int top, int left, int bottom, int right, const Value& columns,
              const std::string& user_func, const Value& pictures, const Value& headings,
              const std::string& head_sep, const std::string& col_sep, const std::string& foot_sep,
              const Value& footings, bool every_key) {
    TBrowsePtr b = table_browse(top, left, bottom, right, headings, columns, pictures);
    if (!head_sep.empty()) b->head_sep = head_sep;
    if (!col_sep.empty()) b->col_sep = col_sep;
    if (!foot_sep.empty()) b->foot_sep = foot_sep;
    for (int i = 1; i <= b->col_count(); ++i)
        b->get_column(i)->footing = item_text(footings, static_cast<size_t>(i - 1));
    for (;;) {
        b->force_stable();
        const bool empty = b->empty_test && b->empty_test();
        if (empty) {
            if (user_func.empty()) return;
            const uint32_t before = record_count(*b);
            const int r = call_user(user_func, kDbeEmpty, b->col_pos());
            if (r == 0) return;
            if (r == 2 || r == 4) redraw(*b, before);
            // Rows were added: the browse shows them before it waits for a key.
            if (r == 4 || (r == 2 && !(b->empty_test && b->empty_test()))) continue;
        }
        const int key = term::inkey(0);
        term::set_lastkey(key);
        if (!empty && move(*b, key)) {
            b->force_stable();
            if (every_key && !user_func.empty()) {
                const int mode = b->hit_top()      ? kDbeHitTop
                                 : b->hit_bottom() ? kDbeHitBottom
                                                   : kDbeIdle;
                const uint32_t before = record_count(*b);
                const int r = call_user(user_func, mode, b->col_pos());
                if (r == 0) return;
                if (r == 2 || r == 4) redraw(*b, before);
                continue;
            }
            if (b->hit_top() && call_user(user_func, kDbeHitTop, b->col_pos()) == 0) return;
            if (b->hit_bottom() && call_user(user_func, kDbeHitBottom, b->col_pos()) == 0) return;
            continue;
        }
        if (user_func.empty()) {
            if (key == term::K_ESC || key == term::K_ENTER) return;
            continue;
        }
        const uint32_t before = record_count(*b);
        db::WorkArea* w = table_of(*b);
        const uint32_t at = w ? w->recno() : 0;
        const int r = call_user(user_func, kDbeKey, b->col_pos());
        if (r == 0) return;
        if (r == 2 || r == 4) {
            redraw(*b, before);
        } else if (r == 1 && w && table_of(*b) == w && w->recno() == at) {
            // The row the function may have changed in place (a line edited) is drawn again.
            b->refresh_current();
        }
    }
}

bool tbdbedit(int top, int left, int bottom, int right, const Value& headings,
              const Value& blocks) {
    TBrowsePtr b = table_browse(top, left, bottom, right, headings, blocks, Value());
    for (;;) {
        b->force_stable();
        const int key = term::inkey(0);
        term::set_lastkey(key);
        if (key == term::K_ESC) return false;
        if (key == term::K_ENTER) return !(b->empty_test && b->empty_test());
        move(*b, key);
    }
}

namespace {

const expr::Registrar reg_e_dbedit("E_DBEDIT", [](expr::Args& a) {
    e_dbedit(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()),
             static_cast<int>(a[2].as_num()), static_cast<int>(a[3].as_num()), a[4], a[5].as_str(),
             a[6], a[7], a[8].as_str(), a[9].as_str(), a[10].is_char() ? a[10].str() : "", a[11]);
    return Value();
});
const expr::Registrar reg_tbdbedit("TBDBEDIT", [](expr::Args& a) {
    return Value(tbdbedit(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()),
                          static_cast<int>(a[2].as_num()), static_cast<int>(a[3].as_num()), a[4],
                          a[5]));
});

}  // namespace
}  // namespace platform::tk
