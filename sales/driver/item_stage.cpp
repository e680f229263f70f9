// The item stage of one document of the sales run (RUN_DBEDIT): the item screen with its
// two framed windows (the item browse and the totals box), the item editor's private state,
// the work table filled from the document's source, the totals, the browse's column tables and
// key help, then the item editor; an automatic serial run saves at once without a screen.
#include <optional>
#include <string>

#include "documents/currency.h"
#include "documents/device_hooks.h"
#include "documents/order_settings.h"
#include "goods/list/list.h"
#include "orders/orders.h"
#include "packaging/packaging.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/numbers.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/edi/delivery_order_lines.h"
#include "sales/header/header.h"
#include "sales/hooks.h"
#include "sales/purchase_copy.h"
#include "sales/sales.h"

using namespace platform;
namespace mv = platform::memvar;

namespace sales {

namespace {
OrderLinesFill g_order_lines_fill = nullptr;
}  // namespace

OrderLinesFill set_order_lines_fill(OrderLinesFill fill) {
    const OrderLinesFill before = g_order_lines_fill;
    g_order_lines_fill = fill;
    return before;
}

namespace {

bool L(std::string_view name) {
    return mv::log(name);
}
double N(std::string_view name) {
    return mv::num(name);
}

// Restores the colour set current on entry on every way out.
class ColourSet {
  public:
    ColourSet() : saved_(term::k_set_zestaw(Value(35))) {}
    ~ColourSet() { term::k_set_zestaw(saved_); }
    ColourSet(const ColourSet&) = delete;
    ColourSet& operator=(const ColourSet&) = delete;

  private:
    Value saved_;
};

// The browse's column tables: what each column shows and its picture.
void fill_column_tables(int max_pol) {
    Array kol(max_pol), pict(max_pol);
    auto put = [&](int n, Value expression, std::string picture) {
        kol[n - 1] = std::move(expression);
        pict[n - 1] = Value(std::move(picture));
    };
    put(1, Value("L_p()"), "999");
    put(2, Value("tymczas->material"), mv::text("sp_pict"));
    put(3, Value("tymczas->magazyn"), "999");
    put(4, Value("jm_nazwa(tymczas->jm)"), std::string(10, 'X'));
    put(5, Value("tymczas->ilosc"), tk::quantity_picture());
    put(6, Value("tymczas->cena_sp"), tk::kPricePicture);
    put(7, Value("tymczas->wart_obl"), tk::amount_picture());
    put(8, Value("tymczas->bon_proc"), "999.99");
    put(9, Value("tymczas->cena_pobon"), tk::kPricePicture);
    put(10, Value("tymczas->wartosc_p"), tk::amount_picture());
    int next = 11;
    if (L("p_vat")) {
        const Value oss = mv::value("os_panstwo");
        put(11,
            Value(oss.is_char() && !alltrim(oss.str()).empty()
                      ? "GetOpsPTU( OSS_KLUCZ( tymczas->id_st_oss ) )"
                      : "GetOpsPTU( tymczas->vat_symbol )"),
            "XXXXXXXXXX");
        put(12, Value("tymczas->kw_podatku"), tk::tax_picture());
        put(13, Value("tymczas->wart_brut"), tk::amount_picture());
        next = 14;
    }
    if (L("sp_paliwa")) put(next, Value("tymczas->ilosc"), tk::quantity_picture());
    if (N("_dostawa") > 0) {
        const Value header_date = mv::value("_data_dost");
        const bool empty = !header_date.is_date() || header_date.date().empty();
        Value expression;
        if (empty)
            if (db::WorkArea* t = db::areas().find("tymczas");
                t && t->field_index("data_dost") >= 0)
                expression = t->get(t->field_index("data_dost"));
        kol[max_pol - 1] = expression;
        pict[max_pol - 1] = Value("@D");
    }
    set_item_columns(Value::array(std::move(kol)), Value::array(std::move(pict)));
}

// The lines of the follow-up order are revalued with the document's current settings.
void revalue_follow_up_lines(db::WorkArea& t) {
    t.go_top();
    while (!t.eof()) {
        Value& fast = mv::get("tab_fast");
        if (fast.is_array() && fast.arr().size() >= 4) {
            Array& a = fast.arr();
            a[0] = t.get(t.field_index("wartosc_p"));
            a[1] = t.get(t.field_index("kw_podatku"));
            const Value oss = mv::value("os_panstwo");
            if (!oss.is_char() || alltrim(oss.str()).empty()) {
                a[2] = t.get(t.field_index("vat_symbol"));
            } else {
                a[2] = t.get(t.field_index("id_st_oss"));
                a[3] = Value(t.get(t.field_index("grupa")).as_str() == "u" ? "U" : "D");
            }
        }
        _oblicz(Value(6));
        t.skip(1);
    }
}

}  // namespace

bool run_dbedit() {
    const bool automatic = N("nSeryjny") == 2;
    const int rows = static_cast<int>(N("_DefRows") > 0 ? N("_DefRows") : term::maxrow() + 1);
    const int cols = static_cast<int>(N("_DefCols") > 0 ? N("_DefCols") : term::maxcol() + 1);
    const double faktura = N("_faktura");
    const bool foreign = documents::jestwaluta();

    // 1. Geometry and colours.
    int x1 = 9;
    if (faktura == 2 || faktura == 4) x1 = L("czy_kasa") ? 7 : L("czy_parag") ? 8 : 6;
    const bool packaging_line =
        !foreign && L("sp_sumazop") && faktura < 12 && !L("czy_oferta") && !L("czy_zamowienie");
    int x2 = foreign ? rows - 9 : rows - 8;
    if (packaging_line) --x2;
    const int y1 = 2, y2 = cols - 3;
    ColourSet colours;
    int max_pol = L("p_vat") ? 13 : 10;

    // 2. The item editor's private state.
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

    // 3. The browse window.
    if (!automatic) tk::_rozwin(1, x1 - 1, y1 - 1, x2 + 1, y2 + 1, {}, Value(35));

    // 4.
    if (L("sp_paliwa")) ++max_pol;
    if (N("_dostawa") > 0) ++max_pol;

    // 5. The totals box and its labels.
    if (!automatic) {
        tk::_rozwin(1, x2 + 2, y1 - 1, rows - 4, y2 + 1, {}, Value(38));
        const std::string normal = term::k_norm(Value(0), Value(38));
        const std::string labels =
            "NETTO:" + std::string(19, ' ') + "VAT:" + std::string(19, ' ') + "BRUTTO:";
        term::devpos(packaging_line ? rows - 6 : rows - 5, 3);
        term::devout(labels, normal);
        if (foreign) {
            term::devpos(rows - 6, 3);
            term::devout(labels, normal);
            term::devpos(rows - 6, 75);
            term::devout(mv::text("_waluta"), term::k_bold(Value(0), Value(38)));
        } else if (packaging_line) {
            term::devpos(rows - 5, 5);
            term::devout(text::_p("Wartos`c` opakowan`:") + std::string(31, ' ') + "SUMA:", normal);
        }
    }

    // 6. The work table from the document's source.
    const std::string kind = rodzaj_vat();
    db::WorkArea* t = db::areas().find("tymczas");
    if (!t) throw RuntimeError("RUN_DBEDIT", "the work table TYMCZAS is not open");
    // A collector file and a window-maker or joinery-design order may add lines first; an order
    // file that cannot be read ends the document before the editor (nothing was saved).
    // The collector's file goes only with the document saved that holds its lines.
    struct CollectorFile {
        bool taken;
        ~CollectorFile() {
            if (taken) documents::above::collector_file_done(mv::log("byl_zapis"));
        }
    } collector_file{N("nKolektor") > 0 && documents::above::kl_pl2sp()};
    // The sale opened for a collector's file alone ends before the editor when the file gave
    // it no line (the reading said why): no empty document is shown.
    if (N("nKolektor") > 0 && !collector_file.taken) return L("byl_zapis");
    const Value plik = mv::value("cPlikWHOKNA");
    const Value zlecenie = mv::value("cStcNrZlec");
    if (plik.is_char() || zlecenie.is_char()) {
        Value opis = mv::value("opisbledu");
        bool read = false;
        if (plik.is_char()) {
            mv::assign("cStcNrZlec", Value());
            const Value d = mv::value("dStcData");
            if (d.is_date() && !d.date().empty()) mv::assign("_data_plat", d);
            read = above::wh_pozzam(opis, plik);
        } else {
            read = above::stc_pozzam(opis, zlecenie);
        }
        if (mv::find("opisbledu")) mv::assign("opisbledu", opis);
        if (!read) return L("byl_zapis");
    }
    db::areas().select_area(t->number());
    t->go_top();
    const Value mirror = mv::value("aLustrzane");
    sales::RegisterLinesTakenOff register_taken_off;
    const Value* psi = mv::find("_odn_psi");
    if (g_order_lines_fill && psi && psi->is_char() && !L("czy_edycja")) {
        // A document made from a distributor's order starts with the order's lines.
        g_order_lines_fill(psi->str());
    } else if (orders::czy_delord()) {
        if (!orders::wpisz_zlecenie()) return false;
    } else if (!L("czy_edycja") && mirror.is_array()) {
        const Array& a = mirror.arr();
        if (!warehouse::koppozpz(a.size() > 0 ? a[0] : Value(), a.size() > 2 ? a[2] : Value(),
                                 a.size() >= 12 && !a[8].is_nil()))
            return false;
        if (t->table().record_count() > 0) daj_wart_vat(kind, Value(!automatic));
    } else if (L("czy_kasa")) {
        if (!kfis_stan()) return false;
        // The read lines are off stock from here: abandoning the document gives them back.
        register_taken_off.mark();
        if (L("czy_opak") && !packaging::kopa_stan()) return false;
        daj_wart_vat(kind, Value(true));
    } else if (L("czy_edycja") || faktura > 11 || (L("f_zalicz") && N("rek_num") != 0) ||
               N("nSeryjny") == 1 || automatic) {
        if (!load_stored_items()) return false;
    } else if (L("czy_zam_wtorne")) {
        revalue_follow_up_lines(*t);
        daj_wart_vat(kind, Value(!automatic));
        // The order for the rest opens on its first line, its lines drawn from the top.
        t->go_top();
    }

    // Column tables and key help. The caller's key help comes back when the item entry ends:
    // the menu a receipt was issued from shows its own keys again, not those of the entry.
    std::optional<tk::StatlineGuard> key_help;
    if (!automatic) {
        Value tekst(stat_fakt());
        mv::assign("tekst_st", tekst);
        fill_column_tables(max_pol);
        key_help.emplace(tekst.str());
    }

    // 8. Stale keys go; a code the operator began typing after the header's last answer, ahead
    // of the item screen, is the first line's and stays whole.
    db::areas().select_area(t->number());
    term::clear_keyboard_to_typing();

    // 9. The item editor, or the automatic save.
    if (automatic) return write_all(Value("nie"), Value(true), mv::value("wart_zal_ed"));
    const Value flt = goods::s_flt_plus(mv::value("sp_st_plus"));
    ed_fakt(x1, y1, x2, y2);
    goods::s_flt_plus(flt);
    return true;
}

}  // namespace sales
