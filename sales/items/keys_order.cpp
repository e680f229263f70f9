// The keys that work on the whole list of lines: the search of a line (Ctrl+F3), the summing of
// repeated lines (Ctrl+F4) and the alphabetical ordering (Ctrl+P). Ordering blocks summing for
// the rest of the edit of a stored document.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/expr/error.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "documents/item_services.h"
#include "sales/items/editor.h"
#include "sales/items/others.h"
#include "stock/stock.h"

using namespace platform;
using platform::expr::make_block;

namespace sales::items {

Case order_keys_1(Editor& e) {
    if (e.key == term::K_CTRL_F3) {
        // One block per column, in the same order as the two headings given to szuk_lin. The first
        // selects tymczas before calling l_p, while the second names its table directly.
        const Value blocks = Value::array({Value(make_block([](std::span<Value>) {
                                               select_tymczas();
                                               return Value(str(l_p(), 3));
                                           })),
                                           Value(make_block([](std::span<Value>) {
                                               return db::field_value(tymczas(), "material");
                                           }))});
        select_tymczas();
        // The remembered goods belong to the line left behind, so they are dropped only when the
        // search reports success.
        if (tk::szuk_lin(blocks, Value::array({Value(" Lp "), Value(" Towar ")}), "")) {
            forget_goods();
            tk::after(*e.przeglad);
        }
        return Case::Loop;
    }
    // An advance invoice can be summed only while rek_num is 0. Kinds from 11 up are left to the
    // other cases.
    if (e.key == term::K_CTRL_F4 && kind() < 11 && (!flag("f_zalicz") || num("rek_num") == 0)) {
        // bylo_porz is raised by ctrl_p. It blocks summing only together with czy_edycja, so a new
        // document can still be summed after ordering.
        if (flag("bylo_porz") && flag("czy_edycja")) {
            tk::kom3(Value::array({Value("Przeprowadzono alfabetyczne porza`dkowanie pozycji !"),
                                   Value("Nie mox`na sumowac` powtarzaja`cych sie` pozycji.")}),
                     0, 0, 4);
            return Case::Loop;
        }
        // The question is asked only with p_query above 1. A refusal still consumes the key.
        if (num("p_query") > 1 &&
            !tk::decyzja(false, Value("Czy sumowac` powtarzaja`ce sie` pozycje` ?")))
            return Case::Loop;
        // The document's reference is passed only when a stored document is edited; a new one
        // passes nil. Rows are redrawn only if the summing reports success.
        if (sum_poz_sp(flag("czy_edycja") ? memvar::value("_odnosnik") : Value(), s_doki())) {
            forget_goods();
            e.przeglad->refresh_all();
        }
        return Case::Loop;
    }
    return Case::NotMine;
}

// correction_line goes first, because the same key picks a line of the corrected document on kind
// 11. Its Loop means the key is already used.
Case ctrl_p(Editor& e) {
    if (correction_line(e) == Case::Loop) return Case::Loop;
    const int k = kind();
    // Ordering is open to kinds 1 and 3, and to kind 2 only as a receipt. It is closed to mirror
    // documents and to advance invoices whose rek_num is not 0.
    if (e.key != term::K_CTRL_P || lines() == 0 ||
        !(k == 1 || k == 3 || (k == 2 && flag("czy_parag"))) || mirror() ||
        (flag("f_zalicz") && num("rek_num") != 0))
        return Case::NotMine;
    if (!tk::decyzja(false, Value("Czy przeprowadzic` porza`dkowanie ?"), 0, 0,
                     Value::array({Value("Alfabetyczne porza`dkowanie pozycji na dokumencie."),
                                   Value("Operacja mox`e byc` dl`ugotrwal`a !")})))
        return Case::Loop;
    // The flag set next makes Ctrl+F4 refuse during an edit. Every row may have moved, so the
    // goods are forgotten and the whole browse is redrawn.
    stock::alfa_inw("s");
    set("bylo_porz", Value(true));
    forget_goods();
    e.przeglad->refresh_all();
    return Case::Loop;
}

}  // namespace sales::items
