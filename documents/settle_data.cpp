/*
 * Works out a payment term in days and runs the window where the operator sets a document's
 * payment date, payment form and, where the caller supplies them, the purchase invoice and
 * remarks. add_rozrach edits local copies and writes them back through the pointers in SettleData
 * once the window is left, by Esc too. term_plat supplies the days for the proposed date when the
 * caller brings none. Both are registered for expressions, where passing by reference decides
 * which optional fields can appear.
 */
#include "documents/settle_data.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "documents/documents.h"
#include "documents/posting_state.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "documents/kind_check.h"

using namespace platform;

namespace documents {
namespace {

bool is_empty_date(const Value& v) {
    return !v.is_date() || v.date().empty();
}

// F8 of the window: the suite's list of payment forms, the chosen form put into the form field
// whichever field is being edited (the payment date keeps its date).
Value forma_pl_key(Value& forma, const tk::GetPtr& field) {
    // The block keeps a reference to forma, so it must not stay on the key once forma is gone;
    // add_rozrach puts the previous block back after each read.
    return term::make_block([&forma, field](std::span<Value>) -> Value {
        const std::optional<std::string> chosen = suite::pick_forma_pl(rtrim(forma.as_str()));
        if (!chosen) return Value("");
        // The text never gets narrower: a 30-character form stays 30 wide after a shorter choice,
        // and a longer choice widens it.
        const size_t width = std::max(forma.is_char() ? forma.str().size() : 0, chosen->size());
        forma = Value(padr(*chosen, static_cast<int>(width)));
        // The variable was changed from outside the field, so the edit buffer has to be loaded
        // from it again and redrawn.
        if (field) {
            field->update_buffer();
            field->display(false);
        }
        return Value(*chosen);
    });
}

}  // namespace

// sp_term_pl picks the source of the days: 1 takes sp_data alone, 3 (also the default) takes the
// contractor's termin_pla and falls back to sp_data when that is 0, other values take the
// contractor's term alone. With 3, a term of 14 gives 14 and a term of 0 gives sp_data.
double term_plat(const Value& kontr) {
    const double setting = memvar::num("sp_term_pl", 3);
    double term = 0;
    if (setting == 1) {
        term = memvar::num("sp_data");
    } else if (db::_test_open("kontrahe")) {
        db::WorkArea* w = db::areas().find("kontrahe");
        int fi = w->field_index("termin_pla");
        // A text is a contractor's code, sought under the current enterprise; anything else reads
        // the record kontrahe stands on, so the caller must have placed it. A contractor not found
        // or a missing field gives 0.
        if (kontr.is_char()) {
            db::SavedAreas saved;
            saved.save("kontrahe", 1);
            w->seek(Value(suite::przeds() + kontr.str()));
            term = fi >= 0 && !w->eof() ? w->get(fi).as_num() : 0;
        } else {
            term = fi >= 0 && !w->eof() ? w->get(fi).as_num() : 0;
        }
    }
    if (setting == 3 && term == 0) term = memvar::num("sp_data");
    return term;
}

void add_rozrach(const SettleData& s) {
    tk::ColourSetGuard colours(Value(38));
    const bool no_empty = s.no_empty.as_log(false);
    const bool sprzed = s.czy_sprzed.as_log(false);
    const bool przeszb = s.lprzeszb.as_log(false);
    const bool uwagi_on = s.r_uwagi && s.r_uwagi->is_char();
    const bool invoice_on = s.dk_roz && s.nr_roz && s.dk_roz->is_char() && s.nr_roz->is_char();
    // The fields edit working copies; the caller's variables change only after the loop.
    Value d_plat = s.d_plat && s.d_plat->is_date() ? *s.d_plat : Value(Date{});
    const Value d_dok = s.d_dok.is_date() ? s.d_dok : Value(Date{});

    // The proposal: the payment term counts from the document's date, as everywhere else the
    // program proposes a payment date, whatever month the station works in (from the working
    // date only for a document without a date).
    if (is_empty_date(d_plat)) {
        Date base = d_dok.date();
        const Value* pik = memvar::find("pik_data");
        if (base.empty() && pik && pik->is_date()) base = pik->date();
        // Whole days are added and a fraction of the term is dropped. With no base date at all the
        // proposal stays empty.
        if (!base.empty()) base.jd += static_cast<int32_t>(term_plat());
        // On a sale a payment date before the document is moved up to it: document on the 10th,
        // payment on the 8th, gives the 10th.
        d_plat = Value(base);
    } else if (sprzed && !is_empty_date(d_dok) && d_dok.date() > d_plat.date()) {
        d_plat = d_dok;
    }

    // The last row depends on what is shown: a sale without invoice or remarks ends at 11 + 2 =
    // 13, a non-sale document with both at 11 + 1 + 4 + 1 = 17. A row added to the window must be
    // counted here too.
    const int bottom = 11 + (uwagi_on ? 1 : 0) + (invoice_on ? 4 : 2) + (sprzed ? 0 : 1);
    tk::WindowGuard window(
        tk::_rozwin(-2, 7, 15, bottom, 70, "Informacje dla rozrachunko`w", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    term::devpos(9, 17);
    term::devout(tk::screen_form("Dokument: "));
    term::devout(s.dok_info.as_str(), bold);
    term::devpos(9, term::col() + 2);
    term::devout(padr(s.nr_dok_info.as_str(), 25), bold);
    term::devpos(10, 17);
    term::devout(tk::screen_form("Data dokumentu: "));
    term::devout(dtoc(d_dok.date()), bold);
    if (!sprzed) {
        term::devpos(11, 17);
        term::devout(tk::screen_form("Data wpl`ywu dokumentu obcego : "));
        term::devout(s.d_wpl.is_date() ? dtoc(s.d_wpl.date()) : dtoc(Date{}), bold);
    }
    const int r = sprzed ? 11 : 12;
    // The earliest payment date allowed comes from the document header, not from the d_dok shown
    // above.
    const Value compare = sprzed ? header_field("data_dok") : header_field("data_wst");
    Value forma = s.forma_zapl && s.forma_zapl->is_char() ? *s.forma_zapl : Value(space(30));
    Value dk = invoice_on ? *s.dk_roz : Value();
    Value nr = invoice_on ? *s.nr_roz : Value();
    Value uw = uwagi_on ? *s.r_uwagi : Value();
    for (;;) {
        tk::GetList list;
        const std::string lab_plat = tk::screen_form("Data pl`atnos`ci:");
        term::devpos(r, 17);
        term::devout(lab_plat);
        const int col = 17 + static_cast<int>(lab_plat.size()) + 1;
        // The date is then plain text outside the field list, so it is neither edited nor checked.
        if (przeszb) {
            term::devpos(r, col);
            term::devout(dtoc(d_plat.date()), bold);
        } else {
            auto g = tk::Get::ref(r, col, d_plat, "_D_PLAT");
            g->valid([&](tk::Get& f) {
                // The day of issue itself passes. If the header has no such date, only no_empty
                // can refuse the value.
                const Value v = f.var_get();
                if (compare.is_date() && !compare.date().empty() &&
                    (!v.is_date() || v.date() < compare.date())) {
                    tk::kom3(Value::array(
                                 {Value("Data pl`atnos`ci nie mox`e byc` wczes`niejsza"),
                                  Value("od daty wystawienia \"" + dtoc(compare.date()) + "\"!")}),
                             0, 0, 5);
                    return false;
                }
                return !(no_empty && is_empty_date(v));
            });
            list.push_back(g);
        }
        const std::string lab_forma = tk::screen_form("Forma pl`atnos`ci:");
        term::devpos(r + 1, 17);
        term::devout(lab_forma);
        tk::GetPtr forma_get =
            tk::Get::ref(r + 1, 17 + static_cast<int>(lab_forma.size()) + 1, forma, "_FORMA_ZAPL");
        list.push_back(forma_get);
        int next = r + 2;
        if (invoice_on) {
            term::devpos(next, 17);
            term::devout("Faktura zakupu:");
            auto g = tk::Get::ref(next, 33, dk, "_DK_ROZ");
            g->valid([](tk::Get& f) {
                return warehouse::_ok_dok(f.var_get(), Value("4"), Value(true));
            });
            list.push_back(g);
            term::devpos(next + 1, 17);
            term::devout("Nr faktury:");
            list.push_back(tk::Get::ref(next + 1, 29, nr, "_NR_ROZ", "@S25"));
            next += 2;
        }
        if (uwagi_on) {
            term::devpos(next, 17);
            term::devout("Uwagi:");
            list.push_back(tk::Get::ref(next, 24, uw, "R_UWAGI"));
        }
        // Set on each pass, because the block must refresh the field built in this pass.
        Value previous = term::setkey(-7, forma_pl_key(forma, forma_get));
        tk::statline("F8-Formy pl`atnos`ci,Enter/Ctrl_W-Potwierdzenie,Esc-Rezygnacja");
        tk::myread(list, Value(), {-7});
        tk::statline(-1);
        term::setkey(-7, previous);
        // Esc with questions on: the operator is told what leaving keeps (the payment date the
        // window holds, the field being typed in not taken, or none) and chooses between going
        // back to the window and leaving it.
        if (term::lastkey() == 27 && memvar::num("p_query", 3) > 1 &&
            tk::decyzja(
                false, Value("Czy wro`cic` do informacji dla rozrachunko`w ?"), 0, 0,
                Value::array({Value(
                    is_empty_date(d_plat)
                        ? std::string("Wyjs`cie z okna zostawi dokument bez daty pl`atnos`ci.")
                        : "Wyjs`cie z okna zostawi date` pl`atnos`ci " + dtoc(d_plat.date()) +
                              ".")})))
            continue;
        break;
    }
    // Esc does not bring the old values back: the proposed date and fields already taken are
    // written here as well.
    if (s.d_plat) *s.d_plat = d_plat;
    if (s.forma_zapl) *s.forma_zapl = forma;
    if (invoice_on) {
        *s.dk_roz = dk;
        *s.nr_roz = nr;
    }
    if (uwagi_on) *s.r_uwagi = uw;
    window.close();
    // Keys typed ahead must not reach the screen that follows.
    term::clear_keyboard();
}

namespace {

const expr::Registrar reg_term_plat("TERM_PLAT",
                                    [](expr::Args& a) { return Value(term_plat(a[0])); });

const expr::Registrar reg_add_rozrach("ADD_ROZRACH", [](expr::Args& a) -> Value {
    SettleData s;
    s.no_empty = a[0];
    // These three are set only when passed by reference, and add_rozrach leaves out the fields of
    // those not set; the date and the form take the argument's own slot in any case.
    if (a.by_ref(1)) s.dk_roz = &a[1];
    if (a.by_ref(2)) s.nr_roz = &a[2];
    if (a.by_ref(3)) s.r_uwagi = &a[3];
    s.czy_sprzed = a[4];
    s.d_dok = a[5];
    s.d_plat = &a[6];
    s.forma_zapl = &a[7];
    s.lprzeszb = a[8];
    s.dok_info = a[9];
    s.nr_dok_info = a[10];
    s.d_wpl = a[11];
    add_rozrach(s);
    return Value();
});

}  // namespace

}  // namespace documents
