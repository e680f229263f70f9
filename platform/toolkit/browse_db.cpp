/*
 * Connects table browses to the work areas they show. A browse moves through its table by three
 * blocks (top, bottom, skip): tbrowsedb installs blocks over the whole order, hold_to_prefix
 * replaces them with blocks kept to the keys that begin with a prefix, and both kinds of skip
 * block end in do_rekordu. The redraw helpers step through those same blocks, so they respect
 * whichever range is set. The movement functions that take no browse act on the selected work
 * area, so the right one must be selected before they are called. The registrars at the end make
 * the functions callable by name from expressions.
 */
#include "platform/toolkit/browse_db.h"
#include "platform/db/index_expr.h"

#include <algorithm>
#include <utility>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_input.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

db::WorkArea* current_area() {
    return db::areas().current();
}

// A browse with area 0 is tied to no table and follows whichever area is selected at the moment of
// the call.
db::WorkArea* browse_area(const TBrowse& b) {
    return b.area > 0 ? db::areas().area(b.area) : current_area();
}

Value block_of(std::function<Value(std::span<Value>)> fn, std::string text) {
    return Value(expr::make_block(std::move(fn), std::move(text)));
}

// Gives an empty value when there is no block, so callers need not test for one. The arguments are
// taken by value because the span handed to eval points into this vector, which has to live until
// the block returns.
Value call(const Value& block, std::vector<Value> args = {}) {
    if (!block.is_block()) return Value();
    return block.block()->eval(std::span<Value>(args));
}

// Evaluates the order's key expression on the current record of the selected area. A key that is
// not a character value comes back as an empty string, so it matches no prefix but the empty one.
std::string key_text(db::WorkArea& w) {
    db::Order* o = w.order();
    if (!o) return {};
    std::string expr_text = o->key_expression();
    if (expr_text.empty()) return {};
    Value v = db::compile_index_text(expr_text)->eval();
    return v.is_char() ? v.str() : std::string();
}

}  // namespace

std::string order_prefix(std::string_view prefix) {
    db::WorkArea* w = current_area();
    if (!w || !w->order() || prefix.empty()) return std::string(prefix);
    // The expression is trimmed and put in upper case first, so a key written " _pl(NAME)" is
    // recognised as well. The prefix must then go through the same conversion as the stored keys,
    // or the comparison would miss them.
    std::string k = text::_upper(alltrim(w->order()->key_expression()));
    if (k.rfind("_PL", 0) == 0) return text::_pl(prefix);
    return std::string(prefix);
}

// Expects the prefix already converted by order_prefix; it does not convert it itself. An empty
// prefix matches even at end of file or with no table, so callers test eof separately. Without a
// controlling order there is no key to compare, and a non-empty prefix then matches any record
// that is not end of file.
bool key_has_prefix(std::string_view op) {
    if (op.empty()) return true;
    db::WorkArea* w = current_area();
    if (!w || w->eof() || !w->order()) return w && !w->eof();
    std::string k = key_text(*w);
    return k.size() >= op.size() && std::string_view(k).substr(0, op.size()) == op;
}

// Takes the prefix as the user gave it and converts it for the seek. Without a prefix or an order
// there is nothing to seek, so the whole table counts as the range.
void na_gore(std::string_view prefix) {
    db::WorkArea* w = current_area();
    if (!w) return;
    if (prefix.empty() || !w->order()) {
        w->go_top();
        return;
    }
    w->seek(Value(order_prefix(prefix)), false, false);
}

void na_dol(std::string_view prefix) {
    db::WorkArea* w = current_area();
    if (!w) return;
    if (prefix.empty() || !w->order()) {
        w->go_bottom();
        return;
    }
    // Differs from the seek in na_gore by the last argument alone, which asks for the last
    // matching key instead of the first.
    w->seek(Value(order_prefix(prefix)), false, true);
}

namespace {

// The moves of a browse held to a prefix; area, when given, is selected before each move.
void hold_moves(TBrowse& b, db::WorkArea* area, const std::string& prefix) {
    // The area is captured as a pointer and read at each move, so the work area has to outlive the
    // browse's blocks. The selection is not put back afterwards: the area stays selected once a
    // move is done.
    const auto select = [area] {
        if (area) db::areas().select_area(area->number());
    };
    b.go_top_block = expr::make_block([select, prefix](std::span<Value>) {
        select();
        na_gore(prefix);
        return Value();
    });
    b.go_bottom_block = expr::make_block([select, prefix](std::span<Value>) {
        select();
        na_dol(prefix);
        return Value();
    });
    // The browse passes the signed number of rows it wants and gets back the number really moved,
    // which tells it where its range ends. A call without an argument moves one record forward.
    b.skip_block = expr::make_block([select, prefix](std::span<Value> a) {
        select();
        return Value(static_cast<double>(
            do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix)));
    });
}

}  // namespace

void hold_to_prefix(TBrowse& b, const std::string& prefix) {
    hold_moves(b, nullptr, prefix);
}

void hold_to_prefix(TBrowse& b, db::WorkArea& w, const std::string& prefix) {
    hold_moves(b, &w, prefix);
}

// The caller keeps drawn between passes of its loop; it changes here only once the browse is
// stable on a different record. The second drawing runs between dispbegin and dispend so that it
// reaches the screen as one change.
bool stabilize_redrawn(TBrowse& b, db::WorkArea& w, uint32_t& drawn) {
    db::areas().select_area(w.number());
    const bool stable = dbstabilize(b);
    if (stable && w.recno() != drawn) {
        drawn = w.recno();
        term::dispbegin();
        b.refresh_all();
        b.force_stable();
        term::dispend();
    }
    return stable;
}

// The reference points into the object owned by the handle, and the local shared pointer ends with
// the call, so the handle must be kept for as long as the browse is used.
TBrowse& browse_of(const Value& handle, const char* routine, const std::string& what) {
    auto b = handle.is_object() ? std::dynamic_pointer_cast<TBrowse>(handle.object()) : nullptr;
    if (!b) throw RuntimeError(routine, "not a " + what);
    return *b;
}

// Steps one record at a time and tests each key, undoing the step that leaves the range. With two
// more matching records after the current one, n = 5 moves twice, steps out on the third, goes
// back and returns 2. Backward moves return a negative count, so the sign of the result follows
// that of n.
long do_rekordu(long n, std::string_view prefix) {
    db::WorkArea* w = current_area();
    if (!w) return 0;
    if (n == 0) {
        w->skip(0);
        return 0;
    }
    std::string op = order_prefix(prefix);
    if (w->eof()) {
        if (n > 0) return 0;
        // From end of file a backward move first lands on the last record of the range, and that
        // counts as one step whatever n was. na_dol gets the unconverted prefix because it
        // converts it itself.
        na_dol(prefix);
        return w->eof() ? 0 : -1;
    }
    long moved = 0;
    if (n > 0) {
        while (moved < n) {
            w->skip(1);
            if (w->eof() || !key_has_prefix(op)) {
                w->skip(-1);
                break;
            }
            ++moved;
        }
    } else {
        while (moved > n) {
            w->skip(-1);
            // Nothing is undone at the beginning of the table, unlike below, where the step
            // reached a real record outside the prefix and has to be taken back.
            if (w->bof()) break;
            if (!key_has_prefix(op)) {
                w->skip(1);
                break;
            }
            --moved;
        }
    }
    return moved;
}

long skip_records(long n) {
    // The empty prefix matches each key, so only the two ends of the table stop the move.
    return do_rekordu(n, {});
}

// The command is compared without regard to case or surrounding blanks, and an unknown one does
// nothing. No prefix is considered here, so a move can leave the range a browse is held to.
void xw_przesun(std::string_view command, const Value& n) {
    db::WorkArea* w = current_area();
    if (!w) return;
    std::string c = upper_ascii(alltrim(command));
    if (c == "SKIP")
        w->skip(n.is_num() ? static_cast<long>(n.num()) : 1);
    else if (c == "TOP")
        w->go_top();
    else if (c == "BOTTOM")
        w->go_bottom();
}

// The blocks keep the area's number rather than a pointer and look the area up at each call, so
// they work whichever area is selected then. If no table is open the number is 0: the moves do
// nothing, skip reports 0 and the browse counts as empty.
TBrowsePtr tbrowsedb(int top, int left, int bottom, int right) {
    auto b = tbrowsenew(top, left, bottom, right);
    db::WorkArea* w = current_area();
    int area = w ? w->number() : 0;
    b->area = area;
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->go_top_block = block_of(
        [area](std::span<Value>) {
            if (area) {
                db::AreaGuard g(area);
                if (auto* a = current_area()) a->go_top();
            }
            return Value();
        },
        "{|| DBGOTOP()}");
    b->go_bottom_block = block_of(
        [area](std::span<Value>) {
            if (area) {
                db::AreaGuard g(area);
                if (auto* a = current_area()) a->go_bottom();
            }
            return Value();
        },
        "{|| DBGOBOTTOM()}");
    b->skip_block = block_of(
        [area](std::span<Value> a) {
            if (!area) return Value(0);
            db::AreaGuard g(area);
            // An argument that is missing or not numeric means one record forward.
            long n = !a.empty() && a[0].is_num() ? static_cast<long>(a[0].num()) : 1;
            return Value(static_cast<double>(skip_records(n)));
        },
        "{|n| SKIPPER(n)}");
    b->empty_test = [area] {
        db::WorkArea* a = area ? db::areas().area(area) : nullptr;
        return !a || a->eof();
    };
    return b;
}

// force_stable finishes the drawing in one call, so a loop need not repeat this until it returns
// true.
bool dbstabilize(TBrowse& b) {
    return b.force_stable();
}

// Home and End are left out on purpose of the result: false lets the caller give them its own
// meaning, first and last row in list_move, first and last column in pan_key.
bool obs_obiekt(int key, TBrowse& b) {
    switch (key) {
        case K_UP:
            b.up();
            break;
        case K_DOWN:
            b.down();
            break;
        case K_PGUP:
            b.page_up();
            break;
        case K_PGDN:
            b.page_down();
            break;
        case K_CTRL_PGUP:
            b.go_top();
            break;
        case K_CTRL_PGDN:
            b.go_bottom();
            break;
        default:
            return false;
    }
    return true;
}

bool list_move(int key, TBrowse& b) {
    if (key == K_HOME) {
        b.go_top();
        return true;
    }
    if (key == K_END) {
        b.go_bottom();
        return true;
    }
    return obs_obiekt(key, b);
}

namespace {

// Moves a browse off a record that can no longer be shown: to the next record the browse
// shows, else the one before it. The browse's own skip block finds them, so that a browse kept
// to a part of its table (a key prefix) never lands on a record outside it; when it finds
// neither, the browse is empty and its table is left at its end.
void to_neighbour(TBrowse& b, db::WorkArea& w) {
    db::AreaGuard g(w.number());
    if (!w.eof() && !w.visible()) {
        if (!b.skip_block.is_block()) {
            w.skip(1);
            if (w.eof()) w.skip(-1);
        } else {
            // The failed forward step may not end where it began: do_rekordu steps back over
            // hidden records. If record 7 is hidden and 5 is the last shown before it, the pointer
            // can come back to 5, and a further step back would then pass 5 over. Returning to 7
            // first makes the backward step find 5.
            const uint32_t gone = w.recno();
            if (call(b.skip_block, {Value(1.0)}).as_num() != 1 || w.eof() || !w.visible()) {
                w.go_to(gone);
                if (call(b.skip_block, {Value(-1.0)}).as_num() != -1 || !w.visible()) {
                    // Neither neighbour exists within the browse's range. The last resorts run
                    // from the browse's own bottom to the table's bottom, and then one step on if
                    // even that record is hidden.
                    call(b.go_bottom_block);
                    if (!w.eof() && !w.visible()) w.go_bottom();
                    if (!w.eof() && !w.visible()) w.skip(1);
                }
            }
        }
    }
    // A table at its end would make the browse look empty, so it is sent to its last row if it has
    // one.
    if (w.eof()) call(b.go_bottom_block);
}

}  // namespace

// Returns false without redrawing when the record can still be shown or the table is at its end,
// so a loop can call it on each pass at little cost.
bool ifdelfresh(TBrowse& b) {
    db::WorkArea* w = browse_area(b);
    if (!w || w->eof()) return false;
    {
        db::AreaGuard g(w->number());
        w->skip(0);  // what other stations wrote meanwhile
        if (w->visible()) return false;
    }
    to_neighbour(b, *w);
    b.refresh_all();
    return true;
}

void after(TBrowse& b, const Value&) {
    db::WorkArea* w = browse_area(b);
    if (w) {
        {
            // The guard covers the re-read alone; to_neighbour selects the area for itself.
            db::AreaGuard g(w->number());
            if (!w->eof()) w->skip(0);
        }
        to_neighbour(b, *w);
    }
    b.refresh_all();
    if (!w) return;
    // The record keeps its row while the records after it fill the window; otherwise it goes
    // down as far as they leave room for, so that the records before it (those a routine of the
    // browse has just added to, an empty table included) fill the rows above it.
    const int rows = b.row_count();
    // The number of rows below the current one. With 10 rows and the cursor on row 4 it is 6; if
    // the skip then finds only 2 more records, the cursor goes to row 8 and those two fill rows 9
    // and 10.
    const int after_it = rows - b.row_pos();
    db::AreaGuard g(w->number());
    if (w->eof() || after_it < 1) return;
    const uint32_t rec = w->recno();
    const long below =
        static_cast<long>(call(b.skip_block, {Value(static_cast<double>(after_it))}).as_num());
    // Counting moved the table's pointer, so it must return to the record before the browse draws
    // again.
    w->go_to(rec);
    if (below < after_it) b.set_row_pos(rows - static_cast<int>(std::max(below, 0L)));
}

void after_added(TBrowse& b) {
    after(b);
    // Overrides the row chosen by after, so the added line stands last even when records follow it
    // in the order.
    b.set_row_pos(b.row_count());
}

// Unlike after, this ignores the row the cursor was on and counts from the top of the window. With
// 10 rows, 3 records after the saved one put it on row 7, and 9 or more put it on row 1.
void after_saved(TBrowse& b) {
    after(b);
    db::WorkArea* w = browse_area(b);
    if (!w) return;
    const int rows = b.row_count();
    int below = 0;
    {
        db::AreaGuard g(w->number());
        // With fewer than two rows there is no other row to choose.
        if (w->eof() || rows < 2) return;
        const uint32_t rec = w->recno();
        below =
            static_cast<int>(call(b.skip_block, {Value(static_cast<double>(rows - 1))}).as_num());
        w->go_to(rec);
    }
    b.set_row_pos(rows - std::max(below, 0));
}

// The setting made for colour 1 lasts, as auto_lite is stored in the browse and read again by
// clphilite; a mark in another colour leaves it as it is.
void hilite(TBrowse& b, int colour, bool on) {
    if (colour <= 1) {
        b.auto_lite = on;
        if (on)
            b.hilite();
        else
            b.dehilite();
    } else {
        b.mark_row(on ? colour : 0);
    }
}

// The colour argument is not used. With flag false the bar still appears if auto_lite is on, so a
// bar switched off through hilite stays off when the mark is removed.
void clphilite(TBrowse& b, int, bool flag) {
    b.mark_row(0);
    if (flag)
        b.hilite();
    else if (b.auto_lite)
        b.hilite();
    else
        b.dehilite();
}

void wprawo(TBrowse& b) {
    b.right();
}
void wlewo(TBrowse& b) {
    b.left();
}
void dopoczatku(TBrowse& b) {
    b.pan_home();
}
void dokonca(TBrowse& b) {
    b.pan_end();
}

// Shares Home and End with list_move, so a loop that uses both decides their meaning by which it
// asks first.
bool pan_key(TBrowse& b, int key) {
    if (key == K_RIGHT)
        wprawo(b);
    else if (key == K_LEFT)
        wlewo(b);
    else if (key == K_END)
        dokonca(b);
    else if (key == K_HOME)
        dopoczatku(b);
    else
        return false;
    return true;
}

// Each accepted character is a single byte, so Backspace can remove one by dropping the last byte.
// Backspace on an empty pattern changes nothing but still returns true, which keeps the key from
// being handled elsewhere.
bool pattern_key(std::string& pattern, int key) {
    if (key == K_BS) {
        if (!pattern.empty()) pattern.pop_back();
    } else if (key == K_F10) {
        pattern.clear();
    } else if (key >= 32 && key <= 255) {
        pattern += static_cast<char>(key);
    } else {
        return false;
    }
    return true;
}

// The last row but one: with maxrow() at 24 it is row 23. The lower bound of 0 keeps a one-row
// screen valid.
int status_row() {
    return std::max(0, maxrow() - 1);
}

// saved_ is filled using row_ and right_, so those two must stay declared before it in the class:
// members are initialised in declaration order.
PatternRowGuard::PatternRowGuard()
    : row_(status_row()), right_(maxcol()), saved_(term::savescreen(row_, 0, row_, right_)) {}

PatternRowGuard::~PatternRowGuard() {
    // Uses the stored coordinates, not fresh ones, so the saved text goes back exactly where it
    // was taken from.
    term::restscreen(row_, 0, row_, right_, saved_);
}

// The pattern "KOW" with the caption "Nazwa" gives " Wzorzec: KOW   [Nazwa]". The line is padded
// to the full width, so it also wipes a longer text left there, and an empty line clears the row.
void daj_wzorzec(const Value& pattern, const Value& caption) {
    int row = status_row();
    int width = maxcol() + 1;
    uint8_t attr = pair_attr(32, 11);
    std::string cap = caption.is_char() ? screen_form(caption.str()) : std::string();
    std::string line;
    if (pattern.is_char()) {
        line = " " + screen_form("Wzorzec: ") + pattern.str();
        if (!cap.empty()) line += "   [" + alltrim(cap) + "]";
    } else if (!cap.empty()) {
        line = " " + cap;
    }
    term::layout::Untracked untracked;
    put_text(row, 0, padr(line, width), attr);
}

void stand_in_range(std::string_view prefix) {
    db::WorkArea* w = current_area();
    if (!w) return;
    // key_has_prefix needs the converted prefix, while na_dol converts the plain one itself.
    if (w->eof() || !key_has_prefix(order_prefix(prefix))) na_dol(prefix);
}

// The second argument is not used. The bottom block decides what the last row is, so a browse held
// to a prefix goes to the end of its range, not of the table.
void ustaw_eof(TBrowse& b, const Value&) {
    db::WorkArea* w = browse_area(b);
    if (w && w->eof()) call(b.go_bottom_block);
    b.refresh_all();
}

// Moves before it tests, so repeating the search from a found record goes on to the next match. A
// match leaves the table on the found record; any other end returns to the starting position.
bool szuk_lin_find(const Value& blocks, int column, std::string_view what,
                   std::string_view prefix) {
    db::WorkArea* w = current_area();
    if (!w || !blocks.is_array() || column < 1 || column > static_cast<int>(blocks.arr().size()) ||
        what.empty())
        return false;
    Value block = blocks.arr()[column - 1];
    std::string needle = text::_upper(what);
    uint32_t start = w->recno();
    bool start_eof = w->eof();
    long long count = 0;
    if (w->eof()) na_gore(prefix);
    while (!w->eof()) {
        if (do_rekordu(1, prefix) == 0) break;
        Value v = call(block);
        // Values that are not text are compared in their displayed form, so a number can be found
        // by its digits.
        std::string s = v.is_char() ? v.str() : to_display(v);
        if (text::_upper(s).find(needle) != std::string::npos) return true;
        if (przerwa_z_interwalem(100, ++count)) break;
    }
    // End of file is not a record to return to by number, so it is reached again by stepping past
    // the last one.
    if (start_eof)
        w->go_bottom(), w->skip(1);
    else
        w->go_to(start);
    return false;
}

bool szuk_lin(const Value& blocks, const Value& headings, std::string_view prefix) {
    if (!blocks.is_array() || blocks.arr().empty()) return false;
    std::vector<std::string> rows;
    for (size_t i = 0; i < blocks.arr().size(); ++i) {
        const Value* h =
            headings.is_array() && i < headings.arr().size() ? &headings.arr()[i] : nullptr;
        // A column without a text heading is listed by its number: with three blocks and two
        // headings the third row reads "3". The menu's rows thus stay in step with the blocks, and
        // its 1-based result can be used as the column.
        rows.push_back(h && h->is_char() ? h->str() : std::to_string(i + 1));
    }
    MenuOptions o;
    o.title = "Szukanie liniowe";
    int col = menu(rows, o);
    if (col == 0) return false;
    LineInputOptions io;
    io.title = "Szukanie liniowe";
    io.label = "Szukany tekst:";
    io.width = 30;
    auto what = gen_input("", io);
    if (!what || what->empty()) return false;
    // An interruption left from earlier would otherwise end the new search at once.
    clear_interruption();
    Value bar = initprogres("Szukanie...");
    bool found = szuk_lin_find(blocks, col, *what, prefix);
    zwin(bar);
    // A search the operator broke off gets no "not found" message. The test must come before the
    // flag is cleared below.
    if (!found && !interrupted()) kom3(Value("Nie znaleziono szukanego tekstu !"), 0, 0, 3);
    clear_interruption();
    return found;
}

namespace {

TBrowse& browse_arg(const expr::Args& a, size_t i, const char* fn) {
    TBrowse* b = as_browse(a[i]);
    if (!b) throw expr::Error(expr::EG_ARG, fn, "argument error", 0);
    return *b;
}

// Drops any fraction, so 2.9 gives 2.
int int_of(const Value& v, int fallback = 0) {
    return v.is_num() ? static_cast<int>(v.num()) : fallback;
}

// The registrars are namespace-scope objects, so the names are registered during static
// initialisation. Here a missing bottom or right edge defaults to the edge of the screen.
const expr::Registrar reg_tbrowsedb("TBROWSEDB", [](expr::Args& a) {
    return Value(ObjectPtr(
        tbrowsedb(int_of(a[0]), int_of(a[1]), int_of(a[2], maxrow()), int_of(a[3], maxcol()))));
});
const expr::Registrar reg_na_gore("NA_GORE", [](expr::Args& a) {
    na_gore(a[0].as_str());
    return Value();
});
const expr::Registrar reg_na_dol("NA_DOL", [](expr::Args& a) {
    na_dol(a[0].as_str());
    return Value();
});
// A missing count means one record forward; an explicit 0 keeps its meaning of re-reading the
// record.
const expr::Registrar reg_do_rekordu("DO_REKORDU", [](expr::Args& a) {
    return Value(static_cast<double>(do_rekordu(int_of(a[0], 1), a[1].as_str())));
});
const expr::Registrar reg_xw_przesun("XW_PRZESUN", [](expr::Args& a) {
    xw_przesun(a[0].as_str(), a[1]);
    return Value();
});
const expr::Registrar reg_dbstabilize("DBSTABILIZE", [](expr::Args& a) {
    return Value(dbstabilize(browse_arg(a, 0, "DBSTABILIZE")));
});
const expr::Registrar reg_obs_obiekt("OBS_OBIEKT", [](expr::Args& a) {
    // Callers pass the key and the browse in either order.
    bool first_is_browse = as_browse(a[0]) != nullptr;
    // When neither argument is a browse, the second is the one checked, and the call ends in an
    // argument error.
    TBrowse& b = browse_arg(a, first_is_browse ? 0 : 1, "OBS_OBIEKT");
    return Value(obs_obiekt(int_of(a[first_is_browse ? 1 : 0]), b));
});
const expr::Registrar reg_ifdelfresh("IFDELFRESH", [](expr::Args& a) {
    return Value(ifdelfresh(browse_arg(a, 0, "IFDELFRESH")));
});
const expr::Registrar reg_after("AFTER", [](expr::Args& a) {
    after(browse_arg(a, 0, "AFTER"), a[1]);
    return Value();
});
// With the browse alone as argument this switches the cursor bar on.
const expr::Registrar reg_hilite("HILITE", [](expr::Args& a) {
    hilite(browse_arg(a, 0, "HILITE"), int_of(a[1], 1), a[2].as_log(true));
    return Value();
});
const expr::Registrar reg_clphilite("CLPHILITE", [](expr::Args& a) {
    clphilite(browse_arg(a, 0, "CLPHILITE"), int_of(a[1], 1), a[2].as_log(false));
    return Value();
});
const expr::Registrar reg_wprawo("WPRAWO", [](expr::Args& a) {
    wprawo(browse_arg(a, 0, "WPRAWO"));
    return Value();
});
const expr::Registrar reg_wlewo("WLEWO", [](expr::Args& a) {
    wlewo(browse_arg(a, 0, "WLEWO"));
    return Value();
});
const expr::Registrar reg_dopoczatku("DOPOCZATKU", [](expr::Args& a) {
    dopoczatku(browse_arg(a, 0, "DOPOCZATKU"));
    return Value();
});
const expr::Registrar reg_dokonca("DOKONCA", [](expr::Args& a) {
    dokonca(browse_arg(a, 0, "DOKONCA"));
    return Value();
});
// The values are passed on unconverted because daj_wzorzec tells a missing pattern from an empty
// text.
const expr::Registrar reg_daj_wzorzec("DAJ_WZORZEC", [](expr::Args& a) {
    daj_wzorzec(a[0], a[1]);
    return Value();
});
const expr::Registrar reg_ustaw_eof("USTAW_EOF", [](expr::Args& a) {
    ustaw_eof(browse_arg(a, 0, "USTAW_EOF"), a[1]);
    return Value();
});
const expr::Registrar reg_szuk_lin("SZUK_LIN", [](expr::Args& a) {
    return Value(szuk_lin(a[0], a[1], a[2].as_str()));
});

}  // namespace

}  // namespace platform::tk
