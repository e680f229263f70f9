// The keys that fill an empty document from other documents (F9, Ctrl+F9 delivery notes onto
// the document, Shift+F9 documents onto a delivery, Alt+F9 an offer) and the advance-invoice key
// Alt+F11 (the return of an advance on a correction, else the chain of advance invoices).
#include "documents/documents.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "sales/items/editor.h"
#include "sales/items/items.h"
#include "sales/items/others.h"
#include "sales/sales.h"
#include "sales/delivery_dates.h"

using namespace platform;

namespace sales::items {
namespace {

// The refusals common to the copy keys; true when the copy may go on.
bool may_copy(bool onto_delivery) {
    select_tymczas();
    const int n = lines();
    if (n > 1 || (n == 1 && !pusty_tymr1())) {
        tk::kom3(Value::array({Value("Wprowadzono jux` pozycje ! "),
                               Value("Brak mox`liwos`ci kopiowania pozycji z innych "
                                     "dokumento`w !")}),
                 0, 0, 5);
        return false;
    }
    db::WorkArea* opak = db::areas().find("tymopak");
    if (flag("czy_opak") && opak && opak->table().record_count() > 0) {
        tk::kom3(Value::array({Value("Wprowadzono jux` opakowania ! "),
                               Value("Brak mox`liwos`ci kopiowania pozycji z innych "
                                     "dokumento`w !")}),
                 0, 0, 5);
        return false;
    }
    const Value d = memvar::value("_data_dost");
    const bool date = d.is_date() && !d.date().empty();
    if (flag("p_vat") && date && warehouse::ma_rejestr(text("_dokument")))
        return tk::decyzja(false, Value(onto_delivery ? "Chcesz skopiowac` dokumenty na dostawe`?"
                                                      : "Chcesz skopiowac` dostawy na dokument?"));
    return true;
}

bool stock_or_offer_rule() {
    if (flag("f_zalicz")) return num("rek_num") == 0;
    const Value d = memvar::value("_data_dost");
    const bool no_date = !d.is_date() || d.date().empty();
    return !flag("no_stany") || flag("czy_zamowienie") || flag("czy_oferta") || no_date;
}

void copied(Editor& e) {
    e.key = 0;
    forget_goods();
    e.przeglad->refresh_all();
}

}  // namespace

Case copy_keys(Editor& e) {
    const int key = e.key, k = kind();
    const bool allowed =
        !mirror() && (k == 1 || (k == 2 && flag("czy_parag"))) && flag("mozna_zmienic");
    if ((key == term::K_F9 || key == term::K_CTRL_F9) && allowed) {
        if (!may_copy(false)) return Case::Loop;
        const bool dostawy = key == term::K_F9;
        e.lFiltKontr = k != 2 && (!flag("czy_pelu") ||
                                  text("sp_wzbkont").find(text("_dokument")) == std::string::npos);
        const std::string list =
            wyb_dok(e.lFiltKontr, Value(), Value(), true, Value(), Value(), &e.co_wz2fakt, dostawy);
        const std::string sources = s_doki();
        s_doki(Value(list));
        Value sum(czy_sum());
        const bool copied_lines = skopiuj_wz(list, sum, tab_tymczas(), e.ost_ddost, dostawy);
        czy_sum() = sum.as_log(false);
        // Nothing copied: the document is made of what it was before, and the save names none
        // of the picked documents.
        if (!copied_lines) s_doki(Value(sources));
        if (copied_lines) {
            set("_typ", Value("nic"));
            set("no_stany", Value(true));
            if (e.co_wz2fakt.as_num() == 2) {
                if (num("_dostawa") == 0) set("_data_dost", e.ost_ddost);
                set("_data_obow", memvar::value("_data_dost"));
                // The sale date that only follows the delivery date (set by the header, which
                // the copy came after) follows the one the copy gave; documents that gave none
                // leave the invoice sold on its own date, never without a sale date.
                if (flag("sp_cspgray")) {
                    const Value dost = memvar::value("_data_dost");
                    const bool none = !dost.is_date() || dost.date().empty();
                    set("_data_wpl", none ? memvar::value("_data_dok") : dost);
                }
            } else {
                set("_dostawa", Value(0));
                set("_data_dost", Value(Date()));
                if (flag("czy_parag")) set("_data_obow", memvar::value("_data_dok"));
            }
            warehouse::wysw_d_dost(flag("czy_parag"));
        }
        copied(e);
        return Case::Loop;
    }
    if (key == term::K_SH_F9 && allowed) {
        if (!may_copy(true)) return Case::Loop;
        const std::string list =
            wyb_dok(k != 2, Value(), Value(), true, Value(), Value(), &e.co_wz2fakt, true);
        const std::string sources = s_doki();
        s_doki(Value(list));
        if (documents::above::doki2dost(list)) {
            copied(e);
            set("wtor_dost", Value(true));
        } else {
            s_doki(Value(sources));  // nothing copied: the document is made of what it was before
        }
        return Case::Loop;
    }
    if (key == term::K_ALT_F11 && flag("f_zalicz")) {
        if (k == 11) {
            Value odn_list = memvar::value("odn_list"), kw = memvar::value("f_kw_zwrotu");
            if (!ust_dokakt(memvar::value("f_odn_zal"), odn_list, kw)) {
                tk::kom3(Value("Zwrot zaliczki nie mox`e byc` wystawiony!"), 0, 0, 3);
                set("f_odn_zal", Value(""));
                set("odn_list", Value(""));
                set("f_kw_zwrotu", Value(0));
            } else {
                set("odn_list", odn_list);
                set("f_kw_zwrotu", kw);
                set("no_stany", Value(alltrim(odn_list.as_str()).empty()));
            }
        } else {
            db::WorkArea* n = db::areas().find("naglowek");
            const size_t width = n ? db::field_text(*n, "odnosnik").size() : 6;
            const Value ref = flag("czy_edycja") ? memvar::value("_odnosnik")
                                                 : Value(str(0, static_cast<int>(width)));
            const Value row = Value::array(
                {ref,
                 Value(text("_dokument") + " " + text("text_dowodu") + " " +
                       dtoc(memvar::value("_data_dok").is_date() ? memvar::value("_data_dok").date()
                                                                 : Date())),
                 Value(0), Value(0)});
            pok_ciag_zal(memvar::value("_odnosnik"), row, num("global_wart") + num("global_podat"));
        }
        return Case::Loop;
    }
    if (key == term::K_ALT_F9 && !flag("czy_kasa") && !mirror() && (k == 1 || k == 2) &&
        text("_typ") != "nic" && stock_or_offer_rule()) {
        if (documents::switch_(memvar::value("_kontrahent"), e.m_odnosnik, e.m_dokument,
                               e.m_nr_dowodu, 1)) {
            documents::above::wpisz_oferte(e.m_odnosnik, e.m_dokument, e.m_nr_dowodu, 1);
            copied(e);
        }
        return Case::Loop;
    }
    return Case::NotMine;
}

}  // namespace sales::items
