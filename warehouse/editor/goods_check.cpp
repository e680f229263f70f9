// OK_MAT: the check of the goods field of the warehouse item form. A code held by exactly one
// suitable card of the branch is taken at once; anything else opens the goods list. The card,
// typed or picked, is then refused by the rules of a warehouse document (tobacco goods on the
// retail warehouse or from a supplier without EOID, recipes that cannot be bought or moved, a
// zero price without price history). On acceptance the item takes the card's goods code, price,
// type letter and warehouse, and STAN_MAG stays on the card; on a refusal everything is as it
// was on entry.
#include <string>

#include "documents/checks_documents.h"
#include "documents/documents.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "stock/records/records.h"
#include "warehouse/editor/editor.h"
#include "warehouse/vars.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::alltrim;
using platform::rtrim;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace tk = platform::tk;
namespace term = platform::term;

namespace {

using vars::T;

// The rules of a warehouse document on the card STAN_MAG stands on; false after the message.
bool card_allowed(db::WorkArea& s) {
    const std::string code = operation();
    const std::string mat = db::field_text(s, "material");
    const double mag = db::field_num(s, "magazyn");
    const bool link = mv::log("ttr_init") && mv::num("ttr_wlacz") == 1;
    if (link && documents::czypapieros(mat)) {
        if (code_in(code, "41238") && mag == platform::val(T("ttr_magdet"))) {
            tk::kom3(
                Value::array({Value("Towar " + alltrim(mat) + " nalex`y do grupy papieroso`w."),
                              Value("Towary z tej grupy, z magazynu " +
                                    alltrim(platform::str(mag, 3)) + " moga` byc`"),
                              Value("sprzedawane tylko detalicznie!")}),
                0, 0, 5);
            return false;
        }
        if (code == "4" && !mv::log("KntDstrPap")) {
            tk::kom3(
                Value::array({Value("Towar " + alltrim(mat) + " nalex`y do grupy papieroso`w."),
                              Value("Towary z tej grupy moga` byc` kupowane tylko od "
                                    "kontrahento`w,"),
                              Value("posiadaja`cych identyfikator EOID!")}),
                0, 0, 5);
            return false;
        }
    }
    const double typ_rec = db::field_num(s, "typ_rec");
    if (typ_rec == 2 || (typ_rec == 0 && !alltrim(db::field_text(s, "skladniki")).empty())) {
        tk::kom3(Value::array({Value(std::string("Wybrano  recepture` ") +
                                     (typ_rec == 0 ? "o  niezdefiniowanym  typie."
                                                   : "realizowana` w trakcie  sprzedax`y.")),
                               Value("Dokonanie zakupu lub obrotu wewne`trznego niemox`liwe !")}),
                 0, 0, 3);
        return false;
    }
    if (mv::log("sp_ceny") && db::field_num(s, "cena") == 0) {
        tk::kom3(Value("Cena zakupu towaru musi byc` wie`ksza od zera !"), 0, 0, 3);
        return false;
    }
    return true;
}

// The item takes the card's values and the code is echoed on the item line.
void take_card(db::WorkArea& s) {
    mv::assign("_material", db::field_value(s, "material"));
    const double cena = stock::stanmag_cena();
    mv::assign("_cena_bez", Value(cena));
    mv::assign("_cena", Value(cena));
    mv::assign("_grupa", db::field_value(s, "grupa"));
    mv::assign("_magazyn", db::field_value(s, "magazyn"));
    const int xx = static_cast<int>(mv::num("xx", 11));
    term::devpos(xx + 1, 14);
    term::devout(T("_material"), term::k_set_kolor(0, Value(38), 3));
    if (operation() != "8") {
        term::devpos(xx + 1, 30);
        term::devout(db::field_text(s, "nazwa_mat"), term::k_bold(Value(0), Value(38)));
    }
}

}  // namespace

bool ok_mat() {
    db::WorkArea* s = db::areas().find("stan_mag");
    if (!s) return false;
    const int area = db::areas().current_area();
    const std::string colour = term::setcolor();
    const uint32_t entry_rec = s->eof() ? 0 : s->recno();
    const int entry_order = s->order_number();
    auto back = [&](bool restore_table) {
        if (restore_table) {
            s->set_order(entry_order);
            if (entry_rec) s->go_to(entry_rec);
        }
        term::setcolor(colour);
        db::areas().select_area(area);
    };
    db::areas().select_area(s->number());
    s->set_order(2);
    const std::string branch = T("p_przds") + T("p_zkld");
    const std::string mat = T("_material");
    const std::string code = operation();
    bool direct = s->seek(Value(platform::text::_pl(branch + "11" + mat))) &&
                  db::field_text(*s, "material") == mat &&
                  (code_in(code, "4,5,5a,5b,5c") || db::field_text(*s, "grupa") != "u");
    if (direct) {
        const uint32_t found = s->recno();
        s->skip(1);
        direct = s->eof() || db::field_text(*s, "material") != mat ||
                 db::field_text(*s, "przeds") + db::field_text(*s, "zaklad") != branch ||
                 db::field_text(*s, "filt") != "11";
        s->go_to(found);
    }
    if (direct) {
        if (!card_allowed(*s)) {
            term::clear_keyboard();
            back(true);
            return false;
        }
        s->set_order(1);
        take_card(*s);
        back(false);
        return true;
    }
    s->set_order(1);
    const bool mm = mv::log("ob_mm_magi") && code == "8";
    mv::PrivateScope scope;
    if (mm) {
        tk::WindowGuard note(tk::kom4(Value("Filtrowanie danych...")));
        const std::string mag = alltrim(platform::str(mv::num("mag_wyd"), 3));
        scope.declare("mag_filt", Value("stan_mag->przeds=p_przds.and.stan_mag->zaklad=p_zkld.and."
                                        "stan_mag->magazyn=" +
                                        mag));
        scope.declare("filt_o_mag", Value(platform::str(mv::num("mag_wyd"), 3)));
        db::cmfilter(T("mag_filt"));
    }
    goods::ViewMaterArgs a;
    a.wybr_m = mat;
    a.czy_usl = code_in(code, "4,5,5a,5b,5c");
    a.czy_fk = mv::log("_wrk_fk") && mv::log("p_fk");
    if (mm) a.nr_mag_set = static_cast<int>(mv::num("mag_wyd"));
    a.czy_opak = mv::log("czy_opak");
    a.lCzyMagWyd = mm;
    a.WyswIlCeny = mv::value("spr_upr_08");
    if (!goods::above::view_mater("wybor", a)) {
        db::areas().select_area(s->number());
        term::clear_keyboard();
        back(true);
        return false;
    }
    if (!card_allowed(*s)) {
        term::clear_keyboard();
        back(true);
        return false;
    }
    term::clear_keyboard();
    take_card(*s);
    s->set_order(entry_order);
    back(false);
    return true;
}

namespace {
const platform::expr::Registrar reg_ok_mat("OK_MAT",
                                           [](platform::expr::Args&) { return Value(ok_mat()); });
}  // namespace

}  // namespace warehouse
