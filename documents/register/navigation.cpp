// Navigation of the document register over NAGLOWEK: the record condition (current documents of
// status 0 whose key part under the current order begins with the selection text), the go-top,
// go-bottom, skip and seek that step over records failing it, and the enterprise-and-branch
// scopes laid on every order.
//
// Each routine works on the current work area and reads only the records it passes; the
// condition is evaluated afresh on every record visited, so documents other stations change
// between two moves are judged on their present contents. No lock is taken.
#include "documents/register/register.h"

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/expr.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"

using namespace platform;

namespace documents {
namespace {

Value& warunki_var() {
    static Value v;
    return v;
}

db::WorkArea& current(std::string_view operation) {
    return db::areas().current_or_throw(operation);
}

bool condition() {
    const Value& w = warunki_var();
    if (!w.is_block()) throw RuntimeError("O_DBSKIP", "the register's record condition is not set");
    return expr::eval_block(w).as_log(false);
}

// The part of the current record's key that the selection text is compared with, per order.
std::string key_part(db::WorkArea& w, bool& known) {
    known = true;
    switch (w.order_number()) {
        case 1:
            return db::field_text(w, "dokument");
        case 2:
            return dtos(db::field_value(w, "data_dok").date());
        case 3:
            return db::field_text(w, "odnosnik");
        case 4:
            return db::field_text(w, "dokument") + db::field_text(w, "nr_dowodu");
        case 7:
            return db::field_text(w, "skrot");
        default:
            known = false;
            return {};
    }
}

// Whether the current order keeps its keys in collation form (letter case folded).
bool collated_order(db::WorkArea& w) {
    return w.order() && upper_ascii(alltrim(w.order()->key_expression())).rfind("_PL", 0) == 0;
}

bool matches(db::WorkArea& w) {
    return !w.eof() && condition();
}

}  // namespace

void set_warunki(const Value& block) {
    warunki_var() = block;
}

const Value& warunki() {
    return warunki_var();
}

bool fblok(const Value& st_war) {
    db::WorkArea& w = current("FBLOK");
    if (st_war.is_char() && !st_war.str().empty()) {
        bool known = false;
        std::string part = key_part(w, known);
        std::string s = st_war.str();
        // An order kept in collation form compares in that form, as its scope and seek do.
        if (known && collated_order(w)) {
            part = text::_pl(part);
            s = text::_pl(s);
        }
        if (known && (part.size() < s.size() || part.compare(0, s.size(), s) != 0)) return false;
    }
    return db::field_value(w, "aktualny").as_log(false) && db::field_num(w, "status") == 0;
}

void o_dbgotop() {
    db::WorkArea& w = current("O_DBGOTOP");
    w.go_top();
    while (!w.eof()) {
        if (condition()) break;
        w.skip(1);
    }
}

void o_dbgobottom() {
    db::WorkArea& w = current("O_DBGOBOTTOM");
    w.go_bottom();
    while (!w.bof() && !w.eof()) {
        if (condition()) return;
        w.skip(-1);
    }
    // Nothing matches: end of file.
    w.go_bottom();
    w.skip(1);
}

long o_dbskip(const Value& k_arg, const Value& browse_arg) {
    db::WorkArea& w = current("O_DBSKIP");
    long k = k_arg.is_num() ? static_cast<long>(k_arg.num()) : 1;
    const bool czy_browse = browse_arg.is_log() ? browse_arg.log() : false;
    long licznik = 0, zwrot = 0;
    uint32_t temp = 0;
    if (k == 0) {
        temp = w.recno();
        if (!w.eof() && !condition()) {
            o_dbskip(Value(1), Value(true));
            if (w.eof()) {
                w.go_to(temp);
                o_dbskip(Value(-1), Value(true));
            }
            // No document of the register matches: end of file, not a record it hides.
            if (!matches(w)) {
                w.go_bottom();
                w.skip(1);
            }
        }
        w.skip(0);
    } else if (k > 0) {
        if (!matches(w)) --k;
        while (!w.eof()) {
            if (matches(w)) {
                temp = w.recno();
                if (licznik > 0) ++zwrot;
            } else {
                ++k;
            }
            if (licznik == k) {
                if (temp > 0) w.go_to(temp);
                break;
            }
            w.skip(1);
            ++licznik;
            if (w.eof() && temp > 0) {
                w.go_to(temp);
                break;
            }
        }
    } else {
        // At end of file the phantom record fails the condition like any blank record.
        if (!matches(w)) ++k;
        while (!w.bof()) {
            if (matches(w)) {
                temp = w.recno();
                if (licznik < 0) --zwrot;
            } else {
                --k;
            }
            if (licznik == k) {
                if (temp > 0) w.go_to(temp);
                break;
            }
            w.skip(-1);
            --licznik;
            if (w.bof() && temp > 0) {
                w.go_to(temp);
                break;
            }
        }
    }
    if (czy_browse && w.eof()) o_dbgobottom();
    return zwrot;
}

bool o_dbseek(const Value& klucz, const Value& soft_arg) {
    db::WorkArea& w = current("O_DBSEEK");
    const bool soft = soft_arg.is_log() ? soft_arg.log() : false;
    const std::string key = tk::order_prefix(klucz.as_str());
    bool zwrot = false;
    if (w.seek(Value(key), soft) && w.found()) {
        if (condition()) {
            zwrot = true;
        } else {
            do {
                w.skip(1);
            } while (!w.eof() && !condition());
            if (soft || w.eof())
                zwrot = !w.eof();
            else
                zwrot = tk::key_has_prefix(key);
        }
    } else if (soft) {
        if (!w.eof() && !condition()) o_dbskip();
    } else {
        w.go_bottom();
        w.skip(1);
    }
    return zwrot;
}

namespace {

// Applies one step to every order of NAGLOWEK with its state kept.
template <class Fn>
bool for_every_order(Fn fn) {
    db::WorkArea* w = db::areas().find("naglowek");
    if (!w) return true;
    // Order, record and selection come back; the scopes laid here stay.
    db::KeepArea keep(w, db::KeepArea::kSelection | db::KeepArea::kOrderRecord);
    db::areas().select_area(w->number());
    for (int i = 1; i <= w->order_count(); ++i) {
        w->set_order(i);
        fn(*w);
    }
    return true;
}

}  // namespace

bool scpy_zaloz() {
    return for_every_order([](db::WorkArea& w) {
        // An order keyed in collation form compares the prefix in that form too.
        const bool pl = collated_order(w);
        const Value block(expr::make_block([pl](std::span<Value>) {
            const std::string s = suite::przeds() + suite::zaklad();
            return Value(pl ? text::_pl(s) : s);
        }));
        db::cmx_set_scope(w, 0, block);
        db::cmx_set_scope(w, 1, block);
    });
}

bool scpy_zdejm() {
    return for_every_order([](db::WorkArea& w) {
        db::cmx_set_scope(w, 0, Value());
        db::cmx_set_scope(w, 1, Value());
    });
}

}  // namespace documents
