// DST_ED_FAKT: the browse of a delivery document's items (no line is added, edited or
// deleted; only the sale price may be chosen anew) and its end menu; DST_WRITE_ALL: the save.
#include <span>
#include <string>

#include "documents/szukanko.h"
#include "documents/adddata_window.h"
#include "documents/kinds_choice.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/archive_dates.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "sales/delivery/delivery.h"
#include "sales/driver/driver.h"
#include "sales/header/form_common.h"
#include "sales/header/header.h"
#include "documents/item_services.h"
#include "sales/items/items.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "stock/records/records.h"

using namespace platform;

namespace sales {
namespace {

namespace mv = platform::memvar;

// Sets three shared variables to an empty Value. The browse calls it through Leave on its way out,
// after the header editor, and in refresh(), so values kept for one row are not carried past a
// change of row, price or header.
void forget_goods() {
    for (const char* n : {"zn_Mat", "zn_Mag", "nCena"}) mv::assign(n, Value());
}

// Ctrl+F3: the search along the rows by the ordinal number and the goods code.
bool line_search(db::WorkArea& t) {
    // The first block captures the area number and selects that area before calling l_p(), because
    // l_p() takes no argument that could tell it which area to count in. The second block names
    // its area through t and needs no selection.
    const int area = t.number();
    // The blocks and the titles passed below pair up by position: the first block goes with " Lp
    // ", the second with " Towar ". A further search column needs an entry in both arrays, at the
    // same place.
    const Value blocks =
        Value::array({Value(term::make_block([area](std::span<Value>) {
                          db::areas().select_area(area);
                          return Value(str(l_p(), 3));
                      })),
                      Value(term::make_block([&t](std::span<Value>) {
                          return db::field_value(t, "material");
                      }))});
    db::areas().select_area(area);
    return tk::szuk_lin(blocks, Value::array({Value(" Lp "), Value(" Towar ")}), "");
}

}  // namespace

// Fills in defaults by type before the common save: a first argument that is not text becomes
// "tak", a second that is not logical becomes false, and the third is handed on as it came. The
// end menu passes true as the second argument for choice 1 and false for choice 2.
bool dst_write_all(const Value& czy_przesyly, const Value& czy_dr_dok, const Value& wart_zal_ed) {
    return write_all(czy_przesyly.is_char() ? czy_przesyly : Value("tak"),
                     czy_dr_dok.is_log() ? czy_dr_dok : Value(false), wart_zal_ed);
}

// Runs until the document is finished with. True comes back after a save and also when the header
// editor was abandoned; false comes back only when the end menu's cancel succeeded. A failed
// check, save or cancel keeps the loop going with the items still in place. The table with the
// alias tymczas must be open before the call.
bool dst_ed_fakt(int x1, int y1, int x2, int y2) {
    db::WorkArea& t = *db::areas().find("tymczas");
    const Value kolor = term::k_set_zestaw(Value(35));
    // The loop has several returns, so the clean-up sits in a destructor: whichever return is
    // taken, the goods variables are emptied and the colour set that was active on entry comes
    // back.
    struct Leave {
        Value k;
        ~Leave() {
            forget_goods();
            term::k_set_zestaw(k);
        }
    } leave{kolor};
    // These are private variables found by name, so the routines called from the loop can read and
    // set them. They disappear on return, and variables of the same names belonging to a caller
    // keep their values.
    mv::PrivateScope scope;
    for (const char* n : {"_co_zrobic", "odswiezyc", "czy_przekroczony", "wroc_2", "_odn", "_ind"})
        scope.declare(n, Value(false));
    scope.declare("num_pol", Value(0));
    db::areas().select_area(t.number());
    auto b = tk::tbrowsedb(x1, y1, x2, y2);
    b->head_sep = "\xC2\xC4";
    b->col_sep = "\xB3 ";
    b->colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17});
    const bool p_vat = mv::log("p_vat");
    auto column = [&](const std::string& heading, std::function<Value()> fn) {
        b->add_column(tk::tbcolumn(text::_p(heading), std::move(fn)));
    };
    // Builds a block that reads the field anew at each call, from the row the area then stands on.
    // Only the pointer to the name is kept, so the name has to be a string literal or something
    // else that outlives the browse.
    auto f = [&t](const char* name) { return [&t, name] { return db::field_value(t, name); }; };
    column("Lp.", [] { return Value(l_p(), 3, 0); });
    column("Towar", f("material"));
    column("M", f("magazyn"));
    column("Jm", [&t] { return Value(suite::jm_nazwa(db::field_value(t, "jm"))); });
    column("Ilos`c`", f("ilosc"));
    // This is the sixth column added, and F8 works only at column position 6. A column inserted
    // before this one means changing that number too.
    column("Cena", f("cena_sp"));
    column("Wartos`c` bez bon.", f("wart_obl"));
    column("% bon.", f("bon_proc"));
    column("Cena po bonifik.", f("cena_pobon"));
    column(p_vat ? "Wart.NETTO" : "Wartos`c`", f("wartosc_p"));
    if (p_vat) {
        column("VAT", [&t] { return Value(suite::getopsptu(db::field_value(t, "vat_symbol"))); });
        column("Kw.podatku", f("kw_podatku"));
        column("Wart.BRUTTO", f("wart_brut"));
    }
    if (mv::log("sp_paliwa")) column("Ilos`c`", f("ilosc"));
    b->set_col_pos(2);
    uint32_t drawn = 0;
    // The first pass takes 0 as its key instead of waiting, so the loop starts over once and
    // stabilizes the browse again before the first real wait.
    bool first = true;
    for (;;) {
        db::areas().select_area(t.number());
        if (tk::stabilize_redrawn(*b, t, drawn) && !t.eof()) {
            std::string info = "Naz. " + db::field_text(t, "nazwa_mat");
            info += mv::log("_wrk_ryczalt") ? std::string(3, ' ') +
                                                  str(db::field_num(t, "ryczalt"), 4, 1) +
                                                  text::_p(" % ryczal`tu")
                                            : std::string(16, ' ');
            tk::daj_wzorzec(Value(), Value(info));
        }
        // These results are cleared before each key, so a flag found set further down was set
        // while handling that key. header_again() relies on this when it reads wroc_2 after the
        // editor.
        mv::assign("_odn", Value(""));
        for (const char* n : {"wroc_2", "czy_przekroczony", "odswiezyc"}) mv::assign(n, Value(false));
        mv::assign("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));
        const int key = first ? 0 : term::e_inkey(0);
        first = false;
        if (key == 0) continue;
        if (tk::ifdelfresh(*b)) continue;
        // A key that obs_obiekt() takes ends here. Neither the forced header edit nor the key
        // branches below see it.
        if (tk::obs_obiekt(key, *b)) continue;
        auto refresh = [&] {
            forget_goods();
            tk::after(*b);
        };
        // The header editor: F6, or any key once the document check asked for a new kind.
        auto header_again = [&] {
            header_form::bind_ctrl_w_inert();
            const bool ok = edit_nagl(false);
            // Ctrl+W was made inert for the header form only. Its binding is removed here so that
            // the key reaches the end menu branch of this loop again.
            term::setkey(term::K_CTRL_W, Value());
            db::areas().select_area(t.number());
            tk::statline(mv::text("tekst_st"));
            forget_goods();
            if (ok && mv::log("wroc_2")) tk::after(*b);
            return ok;
        };
        // With nie_pytaj set, the header is opened whatever key was pressed, and the key itself is
        // dropped. The exception is an edit of a document that is no invoice: with czy_fakt false
        // and czy_edycja true the key is handled as usual.
        if (mv::log("nie_pytaj") && !(!mv::log("czy_fakt") && mv::log("czy_edycja"))) {
            // An abandoned header gave the stock back itself: the document is done with.
            if (!header_again()) return true;
            continue;
        }
        if (key == term::K_RIGHT || key == term::K_END) {
            if (key == term::K_RIGHT) tk::wprawo(*b); else tk::dokonca(*b);
        } else if (key == term::K_LEFT || key == term::K_HOME) {
            if (key == term::K_LEFT) tk::wlewo(*b); else tk::dopoczatku(*b);
        } else if (key == term::K_ALT_W) {
            app::szukanko();
            db::areas().select_area(t.number());
            refresh();
        } else if (key == term::K_CTRL_F2) {
            inputosoba(mv::log("czy_parag"));
        } else if (key == term::K_F4) {
            if (t.eof() || documents::moj_eof() == 0 ||
                alltrim(db::field_text(t, "material")).empty())
                continue;
            stock::pisz_okno(db::field_text(t, "material"), db::field_num(t, "cena"),
                             static_cast<int>(db::field_num(t, "magazyn")), true, true);
            db::areas().select_area(t.number());
        } else if (key == term::K_F8) {
            if (b->col_pos() != 6 || t.eof()) continue;
            if (ceny_sp()) {
                // The row's value, tax and rate symbol are stored before _oblicz() is called, so
                // tab_fast holds the figures from before that call. The order of the two must
                // stay.
                mv::assign("tab_fast", Value::array({db::field_value(t, "wartosc_p"),
                                                     db::field_value(t, "kw_podatku"),
                                                     db::field_value(t, "vat_symbol"), Value(0)}));
                _oblicz(Value(6));
                refresh();
            }
        } else if (key == term::K_F3) {
            if (!mv::log("p_ksiega")) continue;
            tk::MenuOptions o;
            // The menu opens on the column in force: _kol 8 gives entry 2, anything else entry 1.
            // Choices 1 and 2 map back to 7 and 8, and any other result leaves _kol as it was.
            o.current = mv::num("_kol") == 8 ? 2 : 1;
            const int c = tk::menu({text::_p(" Wartos`c` sprzedanych towaro`w i usl`ug (7) "),
                                    text::_p(" Pozostal`e przychody (8) ")},
                                   o);
            if (c == 1) mv::assign("_kol", Value(7));
            if (c == 2) mv::assign("_kol", Value(8));
        } else if (key == term::K_F6) {
            if (!header_again()) return true;
        } else if (key == term::K_F10) {
            documents::add_info(Value(""), Value("1"), Value(0), Value(""));
            mv::assign("bylo_f10", Value(true));
            db::areas().select_area(t.number());
        } else if (key == term::K_CTRL_F8) {
            if (!p_vat) continue;
            daj_st_vat();
            tk::after(*b);
        } else if (key == term::K_CTRL_F3) {
            if (line_search(t)) refresh();
        } else if (key == term::K_CTRL_H) {
            // The date goes to arch_dat_k() in a local and is written back together with the
            // returned flag. The delivery header form reads that flag later: when it is set, a
            // changed document date is copied to _data_kont as well. Alt+H does the same for
            // _data_zakl.
            Value data = mv::value("_data_kont");
            const Value zm = suite::arch_dat_k(mv::value("_kontrahent"), mv::value("_data_dok"),
                                               data, mv::value("zm_d_arc_k"));
            mv::assign("_data_kont", data);
            mv::assign("zm_d_arc_k", zm);
        } else if (key == term::K_ALT_H) {
            Value data = mv::value("_data_zakl");
            const Value zm =
                suite::arch_dat_z(mv::value("_data_dok"), data, mv::value("zm_d_arc_z"));
            mv::assign("_data_zakl", data);
            mv::assign("zm_d_arc_z", zm);
        } else if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
            // Esc passes 4, the number of the cancelling choice, and the other closing keys pass
            // 1, a saving one. Results other than 1, 2 and 4 simply return to the browse.
            const int co = _rzuc_menu(key == term::K_ESC ? 4 : 1, true);
            mv::assign("_co_zrobic", Value(co));
            if (co == 1 || co == 2) {
                // The check stands first, so nothing is saved when spr_pole() refuses. If either
                // call fails, the area is selected again and the operator is back among the items.
                if (spr_pole(Value()) &&
                    dst_write_all(Value("tak"), Value(co == 1), mv::value("wart_zal_ed")))
                    return true;
                db::areas().select_area(t.number());
                tk::after(*b);
            } else if (co == 4) {
                // rap_anul() runs before the stock is given back, and so also when anuluj_stany()
                // then returns false and the browse goes on.
                rap_anul();
                if (stock::anuluj_stany(mv::text("_typ"), false, mv::text("_odnosnik")))
                    return false;
                db::areas().select_area(t.number());
                tk::after(*b);
            }
        }
    }
}

}  // namespace sales
