// The editing of one cell of the current line of the item browse (ED_POZ): first whether the
// column may be changed in the present document mode (and why not), then one input field over
// the cell with the check of its column, then the line valued again from that column onward.
//
// A new line is appended here and removed again when it is left empty with Esc, unless it is the
// first line (the editor keeps at least one line).
#include "documents/item_services.h"
#include "fiscal/scale.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "sales/delivery_dates.h"
#include "sales/items/editor.h"
#include "sales/items/items.h"
#include "sales/items/others.h"
#include "sales/sales.h"

using namespace platform;
using platform::expr::make_block;

namespace sales {
namespace {

using items::flag;
using items::kind;
using items::num;
using items::text;

// The browse's column layout for this document: the optional fuel-quantity and delivery-date
// columns (0 when absent).
struct Layout {
    bool p_vat, paliwa;
    int num_il2;   // the second quantity column (fuel mode)
    int date_col;  // the delivery-date column
};

Layout layout() {
    Layout l{flag("p_vat"), flag("sp_paliwa"), 0, 0};
    l.num_il2 = l.p_vat ? 14 : 11;
    const Value d = memvar::value("_data_dost");
    const bool no_date = d.is_nil() || (d.is_date() && d.date().empty());
    if (num("_dostawa") > 0 && no_date) l.date_col = l.num_il2 + (l.paliwa ? 1 : 0);
    if (!l.paliwa) l.num_il2 = -1;
    return l;
}

void refuse(const char* a, const char* b = nullptr) {
    tk::kom3(b ? Value::array({Value(a), Value(b)}) : Value(a), 0, 0, 3);
}

// The refusals of the column, in their order; true when the column is refused.
bool refused(db::WorkArea& t, int col, bool bylo_f2, const Layout& l) {
    const int k = kind();
    const std::string symbol = db::field_text(t, "vat_symbol");
    const bool brut = db::field_value(t, "czy_brut").as_log();
    if (k > 11 && (symbol == "1" || symbol == "2")) {
        refuse("Zaniechanie na podst. art. 8.", "Brak mox`liwos`ci edycji pozycji !");
        return true;
    }
    if (items::mirror() && col != 11) {
        refuse("Dokument lustrzany - wystawiony na podstawie innego dokumentu",
               "Wolno zmieniac` jedynie pole VAT !");
        return true;
    }
    const bool secondary =
        flag("wtor_dost") ||
        (!items::mirror() && num("_dostawa") == 0 && text("_typ") == "nic" && flag("no_stany") &&
         !flag("czy_oferta") && k < 11 && !flag("f_zalicz") && col != 6 && col != 8 && col != 9 &&
         !(bylo_f2 && col == 12));
    if (secondary) {
        refuse("Dokument wto`rny - wystawiony na podstawie innych dokumento`w",
               "Wolno zmieniac` jedynie pole Cena i Bonifikata !");
        if (t.eof()) t.skip(-1);
        return true;
    }
    if ((k == 12 || k == 13) && col != 6 && col != 8 && col != 9) {
        refuse(brut ? "Korekta wartos`ciowa - wolno zmieniac` jedynie pole Cena !"
                    : "Korekta wartos`ciowa - wolno zmieniac` jedynie pola Cena i Bonifikata !");
        return true;
    }
    if (k == 14 && col != 8 && col != 9 && col != 11) {
        refuse(brut ? "Korekta wartos`ciowa - wolno zmieniac` jedynie pole stawka vat !"
                    : "Korekta wartos`ciowa - wolno zmieniac` jedynie pola stawka vat i "
                      "bonifikata !");
        return true;
    }
    if ((col == 6 || col == 9) && !items::right_granted("0412", "Edycja ceny sprzedax`y"))
        return true;
    if (col == 8 && !items::right_granted("052", "Edycja bonifikaty")) return true;
    if (col == 9 && db::field_num(t, "bon_proc") > 0) {
        refuse("Wprowadzenie bonifikaty kwotowej dla pozycji niemox`liwe !",
               "Wprowadzono jux` bonifikate` procentowa`.");
        return true;
    }
    const bool goods = !alltrim(db::field_text(t, "material")).empty();
    if (col > 2 && !goods) {
        refuse("Pole \"Towar\" musi byc` wypel`nione !");
        term::push_key(term::K_CTRL_HOME);
        return true;
    }
    if (col == 3 || col == 4 || col == 7 || (col == 10 && (l.p_vat || !l.paliwa)) ||
        (col == 12 && l.p_vat && !bylo_f2) || (col == 13 && !l.paliwa) || (col == 2 && goods))
        return true;
    if ((col == 8 || col == 9) && flag("sp_bon")) {
        refuse("Edycja bonifikaty indywidualnej zablokowana",
               "poprzez odpowiednie ustawienie parametru !");
        return true;
    }
    if (col == l.date_col && l.date_col != 0 && !warehouse::dst_when_data()) return true;
    return false;
}

// A field over a TYMCZAS field; the field's value before the read is kept in `before`.
tk::GetPtr table_field(int row, int col, const std::string& name, const std::string& picture,
                       std::pair<std::string, Value>& before) {
    before = {name, db::field_value(items::tymczas(), name)};
    return std::make_shared<tk::Get>(
        row, col, [name] { return db::field_value(items::tymczas(), name); },
        [name](const Value& v) { db::put_field(items::tymczas(), name, v); },
        "TYMCZAS->" + upper_ascii(name), picture);
}

}  // namespace

bool ed_poz(tk::TBrowse& przeglad, int ten_klawisz, const Value& bylo_f2_arg, const Value& cMat,
            const Value& nMag, const Value& nCena, const Value& nIlosc) {
    const int col = przeglad.col_pos();
    if (col == 1) return true;
    const bool bylo_f2 = bylo_f2_arg.is_log() && bylo_f2_arg.log();
    db::WorkArea& t = items::tymczas();
    const Layout l = layout();
    if (refused(t, col, bylo_f2, l)) return true;

    memvar::PrivateScope scope;
    scope.declare("ten_klawisz", Value(ten_klawisz));
    scope.declare("bylo_f2", Value(bylo_f2));
    scope.declare("cMat", cMat);
    scope.declare("nMag", nMag);
    scope.declare("nCena", nCena);
    scope.declare("nIlosc", nIlosc);

    items::select_tymczas();
    if (flag("wprow")) {
        db::_appe_blan();
        after1(tk::browse_value(przeglad));
    }
    Value mater_pole = cMat.is_char() ? cMat : db::field_value(t, "material");
    items::record_line();
    const int def_rows = static_cast<int>(num("_DefRows")) > 0 ? static_cast<int>(num("_DefRows"))
                                                               : term::maxrow() + 1;
    przeglad.force_stable();
    const int wier = std::min(przeglad.cursor_screen_row(), def_rows - 6);
    int kolumna = przeglad.column_screen_col(col);
    if (kolumna < 0) kolumna = przeglad.n_left;
    items::set("wier", Value(wier));
    items::set("pole", tab1(Value(col)));
    // The keys the scanner's check read after the typed one and gave back, and the keys still
    // waiting on the keyboard, were typed for this line: they follow it, none dropped.
    const std::vector<int> typed_after = term::take_buffer();
    const Value kolor = term::k_set_zestaw(Value(38));
    if (nIlosc.is_num()) term::push_key(term::K_ENTER);

    const std::string picture = tab2(Value(col)).as_str();
    Value grupowe(false), ZnanaCena = nCena, old_pole, ddatadst, st_vat;
    double old_il = db::field_num(t, "ilosc");
    tk::GetPtr g;
    std::pair<std::string, Value> cell_before;  // a line's field edited in place, as it was
    const bool oss = items::oss();
    const int k = kind();
    if (col == 2) {
        g = tk::Get::ref(wier, kolumna, mater_pole, "MATER_POLE", picture);
        g->valid([&](tk::Get&) {
            bool grp = grupowe.as_log(false);
            const bool ok = ok_mater(mater_pole.as_str(), grp, ZnanaCena,
                                     k == 11 ? memvar::value("_odnosnik") : Value(),
                                     nMag.is_num() ? nMag : Value(), nIlosc);
            grupowe = Value(grp);
            return ok;
        });
    } else if (col == 5) {
        g = table_field(wier, kolumna, "ilosc", picture, cell_before);
        g->valid([&](tk::Get&) {
            // With the marker file DEBUG the goods links of the line are checked as well.
            return flag("no_stany") ||
                   (s_ok_zwrot() && s_ok_ilosc(old_il, false, 0, true, true, false, nullptr,
                                               k == 15, fs::file("DEBUG")));
        });
    } else if (col == 6) {
        g = table_field(wier, kolumna, "cena_sp", picture, cell_before);
        g->valid([](tk::Get&) { return _ok_cena(1); });
    } else if (col == 8) {
        old_pole = db::field_value(t, "bon_proc");
        g = table_field(wier, kolumna, "bon_proc", picture, cell_before);
        g->valid([&](tk::Get&) { return ok_bon(1, old_pole.as_num(0)); });
    } else if (col == 9) {
        old_pole = db::field_value(t, "cena_pobon");
        g = table_field(wier, kolumna, "cena_pobon", picture, cell_before);
        g->valid([&](tk::Get&) { return _ok_cena(2, old_pole.as_num(0)); });
    } else if (col == l.date_col && l.date_col != 0) {
        ddatadst = db::field_value(t, "data_dost");
        g = tk::Get::ref(wier, kolumna, ddatadst, "DDATADST", picture);
        g->valid([&](tk::Get&) { return warehouse::dst_ok_data(ddatadst); });
    } else if (col == 11 && !oss && l.p_vat) {
        st_vat = Value(padr(suite::getopsptu(db::field_value(t, "vat_symbol")), 10));
        g = tk::Get::ref(wier, kolumna, st_vat, "ST_VAT", picture);
        g->valid([](tk::Get&) { return ok_kor_vat(); });
    } else if (col == 12) {
        const double old_v = db::field_num(t, "kw_podatku");
        items::set("old_v", Value(old_v, 15, 2));
        g = table_field(wier, kolumna, "kw_podatku", picture, cell_before);
        g->valid([old_v](tk::Get&) { return ok_kwvat(old_v); });
    } else if (col == 13 || (col == 10 && !l.p_vat && l.paliwa)) {
        g = table_field(wier, kolumna, col == 13 ? "wart_brut" : "wartosc_p", picture, cell_before);
        g->valid([](tk::Get&) { return ok_br(); });
    } else if (col == l.num_il2) {
        g = table_field(wier, kolumna, "ilosc", picture, cell_before);
        g->valid([&](tk::Get&) {
            return flag("no_stany") ||
                   s_ok_ilosc(old_il, false, 0, true, true, false, nullptr, k == 15);
        });
    } else {
        // The OSS rate's description: shown, changed only through F2 in the browse.
        g = std::make_shared<tk::Get>(
            wier, kolumna, [&przeglad, col] { return przeglad.get_column(col)->value(); },
            [](const Value&) {}, "OSS", picture);
    }
    g->display(true);
    if (term::lastkey() != term::K_ESC && ten_klawisz != 9999) term::push_key(ten_klawisz);
    for (int key : typed_after) term::push_key(key);

    // F2: the VAT-rate list in the rate field, today's date in the delivery-date field; Ctrl+Q:
    // the weight from the scale into the quantity.
    const Value f2 =
        term::setkey(term::K_F2, Value(make_block([&przeglad, &st_vat](std::span<Value>) {
                         tk::GetPtr active = tk::getactive();
                         if (active && upper_ascii(active->name()) == "ST_VAT") {
                             // The field shows the picked rate's description and keeps its
                             // symbol, which the field's check takes without a second list.
                             Value symbol(db::field_text(items::tymczas(), "vat_symbol"));
                             if (suite::dobry_vat(symbol, true, Value(false))) {
                                 st_vat = Value(padr(suite::getopsptu(symbol), 10));
                                 active->cargo = symbol;
                                 active->update_buffer();
                             }
                         } else
                             warehouse::data_biez(przeglad.col_pos());
                         return Value();
                     })));
    const Value ctrl_q = term::setkey(
        term::K_CTRL_Q, Value(make_block([](std::span<Value>) {
            tk::GetPtr active = tk::getactive();
            if (active && upper_ascii(active->name()) == "TYMCZAS->ILOSC" && num("sp_axiscom") != 0)
                devices::il_z_wagi();
            return Value();
        })));
    tk::GetList list{g};
    tk::ReadOptions options;
    options.exit_at_edges = true;
    tk::readmodal(list, 1, options);
    term::setkey(term::K_F2, f2);
    term::setkey(term::K_CTRL_Q, ctrl_q);
    const int last = term::lastkey();
    // A value the field's check refused stays in the field only until Esc gives the field up:
    // the line keeps the value it had, as nothing was booked for the refused one.
    if (last == term::K_ESC && !cell_before.first.empty() && !t.eof()) {
        db::put_field(t, cell_before.first, cell_before.second);
        t.table().flush_record();
    }

    bool przesuwaj = true;
    if (col != 12 && !grupowe.as_log()) {
        const int stage =
            (col == l.num_il2 || col == 13 || (col == 10 && !l.p_vat && l.paliwa)) ? 5 : col;
        _oblicz(Value(stage), Value(), Value(), ZnanaCena);
    }
    if (last == term::K_ESC && !t.eof() && alltrim(db::field_text(t, "material")).empty() &&
        l_p() != 1) {
        items::set("odswiezyc", Value(true));
        if (db::_rec_lock()) {
            t.delete_record();
            db::_db_unlock(0);
        }
        t.go_bottom();
        after1(tk::browse_value(przeglad));
    }
    if ((col == 5 || col == 6) && (last == term::K_DOWN || last == term::K_UP)) {
        przesuwaj = false;
        // Down itself is carried on by the browse (the next pass handles it), Up is turned
        // into the same one-line move here.
        if (last == term::K_UP) {
            przeglad.down();
            przeglad.force_stable();
            after1(tk::browse_value(przeglad));
        }
    }
    term::k_set_zestaw(kolor);
    return przesuwaj;
}

namespace {

const expr::Registrar reg_ed_poz("ED_POZ", [](expr::Args& a) {
    tk::TBrowse* b = tk::as_browse(a[0]);
    if (!b) throw RuntimeError("ED_POZ", "argument error: a browse expected");
    return Value(ed_poz(*b, static_cast<int>(a[1].as_num(9999)), a[2], a[3], a[4], a[5], a[6]));
});

}  // namespace
}  // namespace sales
