// The header state of a new sales document, as the header form finds it: the kind, the dates,
// the customer, the remarks, the currency and the additional data. The same steps serve the
// edit of a stored short document (mode 4), which takes a few values from its stored header,
// and the return correction (mode 11), which starts from the corrected document; in both cases
// NAGLOWEK stands on that header. Nothing is locked here.
#include <string>

#include "documents/currency.h"
#include "documents/dates_period.h"
#include "documents/item_services.h"
#include "documents/order_settings.h"
#include "documents/payment.h"
#include "documents/vat_oss.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/suite/currency/currency.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/sales.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

bool L(std::string_view name) {
    return mv::log(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}

std::string blanks_of(db::WorkArea* w, std::string_view field, int fallback) {
    return std::string(w && db::has_field(*w, field) ? db::field_width(*w, field) : fallback, ' ');
}

// The customer's short name (and contact person) from KONTRAHE, which is left on the customer
// (the header editor shows the customer of the record it stands on).
void customer_names(const std::string& kontrahent, bool osoba) {
    // A customer no longer in the register reads as blanks, as a record past the end does.
    set("_skrot", Value(std::string(10, ' ')));
    if (osoba) set("_osoba", Value(std::string(50, ' ')));
    db::WorkArea* k = db::areas().find("kontrahe");
    if (!k) return;
    db::KeepArea keep(k, db::KeepArea::kOrder);
    k->set_order(1);
    if (!k->seek(Value(T("p_przds") + kontrahent))) return;
    set("_skrot", Value(db::field_text(*k, "skrot")));
    if (osoba) set("_osoba", Value(db::field_text(*k, "osoba")));
}

}  // namespace

void new_header_payment(const std::string& forma_plat) {
    set("_forma_plat", Value(forma_plat));
    for (const char* n : {"_data_plat", "_data_wst", "_data_wpl", "_data_obow", "_data_potw"})
        set(n, Value(platform::Date()));
    set("_data_zpl", Value(platform::today()));
    documents::propose_payment_date(platform::today());
    set("_stat_dok", Value("    "));
    set("_nr_dowodu", Value(0));
    set("old_nr_dow", Value(0));
    set("_nr_d_obcy", Value(0));
    set("_czy_narzut", Value(false));
    set("_rodzaj_fa", Value(""));
    set("_rodzaj_dod", Value(""));
    set("_czy_vat", Value(L("sp_netto")));
}

void new_header_marks(const std::string& uwagi) {
    set("_platnik", Value(platform::str(0, 6)));
    set("_skr_plat", Value(std::string(10, ' ')));
    set("_uwagi", Value(uwagi));
    set("_nr_zamow", Value(std::string(15, ' ')));
    set("text_dowodu", Value(""));
    set("_bon_proc", Value(0));
    set("_bonifik_n", Value(0));
    set("_czy_jest", Value(false));
    set("_czy_export", Value("N"));
    set("_old_export", Value("N"));
    set("_waluta", Value("PLN"));
}

NewHeader new_header() {
    const int mode = static_cast<int>(mv::num("_faktura"));
    db::WorkArea* nagp = db::areas().find("naglowek");
    const bool current = nagp && !nagp->eof();
    auto f = [&](std::string_view n) { return current ? db::field_value(*nagp, n) : Value(); };
    auto ft = [&](std::string_view n) {
        return current ? db::field_text(*nagp, n) : std::string();
    };

    // 1. A return correction: which documents of the corrected one's chain moved stock.
    if (mode == 11) {
        set("f_odn_zal", Value(ft("odnosnik")));
        Value odn_list = mv::value("odn_list");
        Value kw = mv::value("f_kw_zwrotu");
        const bool ok = ust_dokakt(mv::value("f_odn_zal"), odn_list, kw);
        set("odn_list", odn_list);
        set("f_kw_zwrotu", kw);
        if (!ok) return NewHeader::kChain;
        set("no_stany", Value(platform::alltrim(odn_list.as_str()).empty()));
    }

    // 2. The kind.
    std::string kind;
    if (mode == 11)
        kind = dok_fiskalny(ft("dokument"), "1") ? "Zp " : "Zo ";
    else if (L("czy_parag"))
        kind = "Pr ";
    else if (L("czy_kasa"))
        kind = "Ok ";
    else if (L("czy_fakt"))
        kind = T("sp_podp_fa");
    else
        kind = "Sn ";
    set("_dokument", Value(platform::padr(kind, 3)));

    // 3. Payment, dates and marks.
    new_header_payment(blanks_of(nagp, "forma_plat", 30));

    // 4. The corrected document's date.
    if (mode > 10) set("_data_korekty", f("data_dok"));

    // 5. A document made from an EDI delivery order: its payer.
    const bool delord = orders::czy_delord();
    if (delord) {
        std::string payer;
        if (db::WorkArea* d = db::areas().find("delnagl"))
            if (!d->eof()) payer = platform::alltrim(db::field_text(*d, "pay_locid"));
        int width = 6;
        if (db::WorkArea* k = db::areas().find("kontrahe"))
            if (db::has_field(*k, "kontrahent")) width = db::field_width(*k, "kontrahent");
        set("_kontrahent", Value(orders::delord_customer_code(payer, width)));
        customer_names(T("_kontrahent"), false);
    }

    // 6. The foreign document and the customer.
    const bool from_caller = L("czy_zamowienie") || mv::value("aLustrzane").is_array();
    if (mode != 11) {
        set("_dok_obcy", Value("   "));
        set("_nr_obcy", Value(std::string(50, ' ')));
        if (from_caller) {
            set("_kontrahent", mv::value("kontr"));
            customer_names(T("_kontrahent"), false);
        }
    } else {
        set("_dok_obcy", f("dokument"));
        set("_nr_obcy", f("nr_dowodu"));
        set("_kontrahent", f("kontrahent"));
        set("_data_wst", f("data_dok"));
        set("_data_wpl", f("data_wpl"));
        set("_data_obow", f("data_obow"));
        set("_data_zpl", f("data_zapl"));
        documents::propose_payment_date(f("data_zapl").date());
        set("_czas", f("czas"));
        set("_operator", f("operator"));
        set("_data_potw", Value(platform::today()));
        set("_stat_dok", Value(" 1  "));
        customer_names(T("_kontrahent"), true);
        const bool netto = !f("od_brutta").as_log();
        set("vat_pierw", Value(netto));
        set("_czy_vat", Value(netto));
        set("os_panstwo", Value(documents::os_panstwo(Value(), f("dokument"))));
    }

    // 7. Number and reference.
    set("_nr_dowodu", Value(0));
    set("_nr_d_obcy", Value(0));
    set("_odnosnik", mode == 11 ? f("odnosnik") : Value(platform::str(0, 6)));

    // 8, 9. The document date.
    if (mv::num("sp_j_data") == 1 && nagp) {
        db::AreaGuard g(nagp->number());
        const bool short_sale = !L("czy_fakt") && !L("czy_parag") && !L("czy_kasa");
        documents::dziendata(platform::expr::make_block(
            [short_sale](std::span<Value>) { return Value(short_sale && data_sn()); }));
    } else {
        set("_data_dok", Value(platform::today()));
    }
    // A correction is proposed a date its check takes: not before the corrected document's.
    if (mode > 10 && mv::value("_data_korekty").is_date() &&
        mv::value("_data_dok").date() < mv::value("_data_korekty").date())
        set("_data_dok", mv::value("_data_korekty"));
    set("_data_obow", mv::value("_data_dok"));

    // 10. Dates of the books.
    if (mode == 4) {
        set("_data_kont", f("data_kontr"));
        set("_data_zakl", f("data_zakld"));
        if (current)
            set("wart_zal_ed",
                Value(db::field_num(*nagp, "wartosc") + db::field_num(*nagp, "kw_podatku")));
    } else {
        set("_data_kont", mv::value("_data_dok"));
        set("_data_zakl", mv::value("_data_dok"));
    }

    // 11, 12. The customer of a plain new document and the remaining marks.
    if (mode != 11) {
        if (!from_caller && !delord) {
            set("_kontrahent", Value(platform::str(0, 6)));
            set("_skrot", Value(std::string(10, ' ')));
        }
        set("_osoba", Value(blanks_of(db::areas().find("kontrahe"), "osoba", 50)));
    }
    new_header_marks(mode == 11 ? "Zwrotu od odbiorcy" : std::string(40, ' '));
    set("_rola_plat", Value(0));
    set("_uwagi_fk", Value(std::string(40, ' ')));
    set("_id_kurs", Value(std::string(6, ' ')));

    // 13. The additional data start empty.
    const int fx = static_cast<int>(mv::num("fx_ilosc", 0));
    for (int n = 1; n <= fx; ++n) {
        const std::string nr = std::to_string(n);
        const double typ = mv::num("fx_t" + nr, 0);
        const int width = static_cast<int>(mv::num("fx_s" + nr, 0));
        const Value v = typ == 1   ? Value(0)
                        : typ == 2 ? Value(std::string(width, ' '))
                                   : Value(platform::Date());
        if (mv::find("w_fx" + nr)) set("w_fx" + nr, v);
    }

    // 14, 15. The currency.
    if (mode == 4) {
        std::string waluta = ft("waluta");
        for (char& c : waluta)
            if (c == '\0') c = ' ';
        set("_waluta", Value(waluta));
    }
    ust_waluta();

    // 16. A mirror document's currency and dates, else the rate of a foreign currency.
    const Value lustro = mv::value("aLustrzane");
    if (lustro.is_array()) {
        mirror_currency_and_dates(lustro);
    } else if (documents::jestwaluta()) {
        Value id = f("id_kurs");
        if (!platform::suite::currency::dajkurs4id(id, T("_waluta"), f("data_dok")))
            return NewHeader::kRate;
        set("_id_kurs", id);
        if (db::WorkArea* w = db::areas().find("waluty")) {
            const double k = mv::num("cena_sprzedazy");
            set("_wart_kursu", Value(db::field_num(*w, k == 1   ? "kurs_wal_z"
                                                       : k == 3 ? "kurs_sred"
                                                                : "kurs_wal_s")));
        }
    }

    // 17 to 19.
    set("_old_d_dok", mv::value("_data_dok"));
    if (mode == 4) {
        set("_prz_zwol", f("prz_zwol"));
        set("jpk_samo", f("samofaktur"));
        set("jpk_troj2", f("trojstr2"));
        set("jpk_marza", f("marza"));
        set("_vat_marza", f("vat_marza"));
        set("_oz_tow_GTU", Value(platform::alltrim(ft("oz_tow_gtu"))));
        set("_oz_SW_MPP", Value(platform::alltrim(ft("oz_sw_mpp"))));
        set("_oz_dow_dok", Value(platform::alltrim(ft("oz_dow_dok"))));
        set("_status_vat", f("status_vat"));
        set("_znacz_ksef", f("znacz_ksef"));
    }
    if (current) set("_bank", f("bank"));
    return NewHeader::kReady;
}

void mirror_currency_and_dates(const Value& lustro) {
    const auto& a = lustro.arr();
    if (a.size() >= 12 && !lustro.at(9).is_nil()) {
        set("_waluta", lustro.at(9));
        set("_id_kurs", lustro.at(10));
        set("_wart_kursu", lustro.at(11));
        set("cena_sprzedazy", lustro.at(12));
    }
    static const std::pair<size_t, const char*> kDates[] = {
        {13, "_data_wst"},  {14, "_data_wpl"},  {15, "_data_obow"},
        {16, "_data_plat"}, {18, "_data_zpl"},  {19, "_data_potw"},
        {20, "_data_dost"}, {21, "_data_kont"}, {22, "_data_zakl"}};
    for (const auto& [i, n] : kDates)
        if (a.size() >= i) set(n, lustro.at(i));
}

}  // namespace sales
