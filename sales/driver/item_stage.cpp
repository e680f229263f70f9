// RUN_DBEDIT: the item stage of one document of a sales session. It frames the item screen and
// its totals box, declares the item editor's private state, fills the work table TYMCZAS from
// the one source the session has (a collector file, an order file, an EDI delivery order, a
// mirrored purchase document, cash-register sales, a stored document, or nothing), computes the
// totals, builds the browse's column tables and hands over to the item editor ED_FAKT; an
// automatic serial run saves at once without any screen.
//
// The routine writes no shared table itself: stock is taken off only by the quantity checks it
// calls, and on its failure paths it gives back the header semaphore and what those checks took.
// The colour set current at entry is restored on every exit.
#include <string>

#include "devices/devices.h"
#include "documents/currency.h"
#include "exchange/exchange.h"
#include "goods/adddata/item_data.h"
#include "goods/list/list.h"
#include "orders/order_settings.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/sales.h"
#include "warehouse/warehouse.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

namespace {

double N(std::string_view name) {
    return mv::num(name);
}
bool L(std::string_view name) {
    return mv::log(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}

// The colour set current at entry, restored on every exit.
struct KeepColours {
    Value kolor = term::k_set_zestaw(Value(35));
    ~KeepColours() { term::k_set_zestaw(kolor); }
};

// The totals box under the browse with its labels.
void totals_box(int x2, int y1, int y2, bool packaging_line, bool waluta) {
    const int rows = static_cast<int>(mv::num("_DefRows", term::maxrow() + 1));
    platform::tk::_rozwin(1, x2 + 2, y1 - 1, rows - 4, y2 + 1, {}, Value(38));
    const std::string norm = term::k_norm(Value(0), Value(38));
    const std::string labels =
        "NETTO:" + std::string(19, ' ') + "VAT:" + std::string(19, ' ') + "BRUTTO:";
    term::devpos(packaging_line ? rows - 6 : rows - 5, 3);
    term::devout(labels, norm);
    if (waluta) {
        term::devpos(rows - 6, 3);
        term::devout(labels, norm);
        term::devpos(rows - 6, 75);
        term::devout(mv::text("_waluta"), term::k_bold(Value(0), Value(38)));
    } else if (packaging_line) {
        term::devpos(rows - 5, 5);
        term::devout(platform::text::_p("Wartos`c` opakowan`:") + std::string(31, ' ') + "SUMA:",
                     norm);
    }
}

// The browse's column tables of max_pol columns.
void column_tables(int max_pol) {
    Value kol = Value::array(), pict = Value::array();
    for (int i = 0; i < max_pol; ++i) {
        kol.arr().push_back(Value());
        pict.arr().push_back(Value());
    }
    auto put = [&](int col, Value k, Value p) {
        if (col < 1 || col > max_pol) return;
        kol.arr()[col - 1] = std::move(k);
        pict.arr()[col - 1] = std::move(p);
    };
    std::string ilosc_pict = "9 999 999";
    const int miejsca = static_cast<int>(N("sp_ilosc"));
    if (miejsca >= 1) ilosc_pict += "." + std::string(miejsca, '9');
    put(1, Value("L_p()"), Value("999"));
    put(2, Value("tymczas->material"), mv::value("sp_pict"));
    put(3, Value("tymczas->magazyn"), Value("999"));
    put(4, Value("jm_nazwa(tymczas->jm)"), Value(std::string(10, 'X')));
    put(5, Value("tymczas->ilosc"), Value(ilosc_pict));
    put(6, Value("tymczas->cena_sp"), Value("9 999 999 999.99"));
    put(7, Value("tymczas->wart_obl"), mv::value("pt_wart_s"));
    put(8, Value("tymczas->bon_proc"), Value("999.99"));
    put(9, Value("tymczas->cena_pobon"), Value("9 999 999 999.99"));
    put(10, Value("tymczas->wartosc_p"), mv::value("pt_wart_s"));
    const bool p_vat = L("p_vat");
    if (p_vat) {
        const std::string os = platform::alltrim(mv::text("os_panstwo"));
        put(11,
            Value(os.empty() ? "GetOpsPTU( tymczas->vat_symbol )"
                             : "GetOpsPTU( NIL, NIL, tymczas->id_st_oss )"),
            Value("XXXXXXXXXX"));
        put(12, Value("tymczas->kw_podatku"), mv::value("pt_podat_s"));
        put(13, Value("tymczas->wart_brut"), mv::value("pt_wart_s"));
    }
    if (L("sp_paliwa")) put(p_vat ? 14 : 11, Value("tymczas->ilosc"), Value(ilosc_pict));
    if (N("_dostawa") > 0) {
        const Value dd = mv::value("_data_dost");
        Value k;
        if (!dd.is_date() || dd.date().empty())
            if (db::WorkArea* t = db::areas().find("tymczas"))
                if (!t->eof()) k = db::field_value(*t, "data_dost");
        put(max_pol, k, Value("@D"));
    }
    set_item_columns(kol, pict);
}

// The lines of a follow-up order revalued one by one.
void revalue_follow_up_order(db::WorkArea& tym) {
    const Value os = mv::value("os_panstwo");
    const bool oss = os.is_char() && !platform::alltrim(os.str()).empty();
    for (tym.go_top(); !tym.eof(); tym.skip()) {
        Value fast = mv::value("tab_fast");
        if (!fast.is_array()) fast = Value::array({Value(0), Value(0), Value(""), Value(0)});
        while (fast.arr().size() < 4) fast.arr().push_back(Value());
        fast.arr()[0] = db::field_value(tym, "wartosc_p");
        fast.arr()[1] = db::field_value(tym, "kw_podatku");
        if (!oss) {
            fast.arr()[2] = db::field_value(tym, "vat_symbol");
        } else {
            fast.arr()[2] = db::field_value(tym, "id_st_oss");
            fast.arr()[3] = Value(db::field_text(tym, "grupa") == "u" ? "U" : "D");
        }
        set("tab_fast", fast);
        _oblicz(Value(6));
    }
}

}  // namespace

bool run_dbedit(bool& order_file_failed) {
    order_file_failed = false;
    const bool on_screen = N("nSeryjny") != 2;
    const int mode = static_cast<int>(N("_faktura"));
    const bool waluta = documents::jestwaluta();
    const int rows = static_cast<int>(mv::num("_DefRows", term::maxrow() + 1));
    const int cols = static_cast<int>(mv::num("_DefCols", term::maxcol() + 1));

    // Geometry.
    int x1 = 9;
    if (mode == 2 || mode == 4) x1 = L("czy_kasa") ? 7 : (L("czy_parag") ? 8 : 6);
    const bool packaging_line =
        !waluta && L("sp_sumazop") && mode < 12 && !L("czy_oferta") && !L("czy_zamowienie");
    int x2 = rows - (waluta ? 9 : 8) - (packaging_line ? 1 : 0);
    const int y1 = 2;
    const int y2 = cols - 3;
    KeepColours colours;
    int max_pol = L("p_vat") ? 13 : 10;

    // The item editor's private state.
    mv::PrivateScope scope;
    scope.declare("wprow", Value(false));
    scope.declare("return3", Value(false));
    scope.declare("tekst_st", Value());
    scope.declare("bylo_f10", Value(false));
    scope.declare("kasowane", Value(""));
    scope.declare("return2", Value(false));
    scope.declare("zn_Mat", Value());
    scope.declare("zn_Mag", Value());
    scope.declare("nCena", Value());
    scope.declare("text_cz_kres", Value(""));
    scope.declare("pierwszy", Value(true));

    if (on_screen) platform::tk::_rozwin(1, x1 - 1, y1 - 1, x2 + 1, y2 + 1, {}, Value(35));
    if (L("sp_paliwa")) ++max_pol;
    if (N("_dostawa") > 0) ++max_pol;
    if (on_screen) totals_box(x2, y1, y2, packaging_line, waluta);

    // The lines from the session's source.
    if (N("nKolektor") > 0) devices::kl_pl2sp();
    const Value plik = mv::value("cPlikWHOKNA");
    if (plik.is_char()) {
        set("cStcNrZlec", Value());
        const Value d = mv::value("dStcData");
        if (d.is_date() && !d.date().empty()) set("_data_plat", d);
        Value opis = mv::value("opisbledu");
        const bool ok = exchange::wh_pozzam(opis, plik);
        if (mv::find("opisbledu")) set("opisbledu", opis);
        if (!ok) {
            order_file_failed = true;
            return L("byl_zapis");
        }
    } else if (mv::value("cStcNrZlec").is_char()) {
        Value opis = mv::value("opisbledu");
        const bool ok = exchange::stc_pozzam(opis, mv::value("cStcNrZlec"));
        if (mv::find("opisbledu")) set("opisbledu", opis);
        if (!ok) {
            order_file_failed = true;
            return L("byl_zapis");
        }
    }
    db::WorkArea& tym = *db::areas().find("tymczas");
    db::areas().select_area(tym.number());
    tym.go_top();
    const Value lustro = mv::value("aLustrzane");
    if (orders::czy_delord()) {
        if (!orders::wpisz_zlecenie()) return false;
    } else if (!L("czy_edycja") && lustro.is_array()) {
        const bool cur = lustro.arr().size() >= 12 && !lustro.at(9).is_nil();
        if (!warehouse::koppozpz(lustro.at(1), lustro.at(3), cur)) return false;
        if (tym.table().record_count() > 0) daj_wart_vat(totals_kind(), Value(on_screen));
    } else if (L("czy_kasa")) {
        if (!kfis_stan() || (L("czy_opak") && !packaging::kopa_stan())) return false;
        daj_wart_vat(totals_kind(), Value(true));
    } else if (L("czy_edycja") || mode > 11 || (L("f_zalicz") && N("rek_num") != 0) ||
               N("nSeryjny") == 1 || N("nSeryjny") == 2) {
        if (!load_stored_lines(on_screen)) return false;
    } else if (L("czy_zam_wtorne")) {
        revalue_follow_up_order(tym);
    }

    if (on_screen) {
        set("tekst_st", Value(stat_fakt()));
        column_tables(max_pol);
        platform::tk::statline(mv::text("tekst_st"));
    }
    db::areas().select_area(tym.number());
    term::clear_keyboard();
    if (!on_screen) return write_all(Value("nie"), Value(true), mv::value("wart_zal_ed"));
    const bool o_flt_plus = goods::s_flt_plus(mv::value("sp_st_plus"));
    struct RestoreFilter {
        bool flag;
        ~RestoreFilter() { goods::s_flt_plus(Value(flag)); }
    } restore{o_flt_plus};
    ed_fakt(x1, y1, x2, y2);
    return true;
}

}  // namespace sales
