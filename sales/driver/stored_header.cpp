// The header state of a stored sales document: the header NAGLOWEK stands on (the invoice or
// order being edited, the document being corrected, the model of a serial task, the previous
// invoice of an advance chain) is held by a named semaphore for the rest of the pass and its
// fields fill the editor state by the rules of the mode. A serial task takes today's date and
// moves every other date by the same distance; a correction is dated today with its own remarks.
#include <string>

#include "documents/currency.h"
#include "documents/payment.h"
#include "documents/userfields.h"
#include "documents/vat_oss.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/posting/posting.h"
#include "platform/text/polish.h"
#include "platform/toolkit/lock_dialog.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/header/header.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}

bool is_empty_date(const Value& v) {
    return !v.is_date() || v.date().empty();
}

}  // namespace

StoredHeader load_stored_header() {
    db::WorkArea* nagp = db::areas().find("naglowek");
    if (!nagp || nagp->eof()) return StoredHeader::kSemaphore;
    db::WorkArea& nag = *nagp;
    db::areas().select_area(nag.number());
    if (!db::semaf_t(true)) {
        // Another station edits (or saves) the document: the operator is told, a serial run
        // without a screen logs it.
        if (mv::num("nSeryjny") != 2)
            platform::tk::document_edited_elsewhere(db::field_text(nag, "dokument"),
                                                    db::field_text(nag, "nr_dowodu"));
        return StoredHeader::kSemaphore;
    }
    // A stored document whose shares in settlements cannot be trusted is refused before its
    // lines are edited, as its save would refuse it: the item check takes an edit's changes
    // off stock while the document is edited.
    if (mv::log("czy_edycja") && mv::log("_wrk_rozrach") && mv::num("sp_rozr") != 3 &&
        !platform::suite::stored_shares_hold(db::field_text(nag, "odnosnik"),
                                             mv::num("nSeryjny") != 2)) {
        db::areas().select_area(nag.number());
        db::semaf_f();
        return StoredHeader::kShares;
    }
    auto f = [&](std::string_view n) { return db::field_value(nag, n); };
    auto ft = [&](std::string_view n) { return db::field_text(nag, n); };
    auto fn = [&](std::string_view n) { return db::field_num(nag, n); };
    const int mode = static_cast<int>(mv::num("_faktura"));
    const double seryjny = mv::num("nSeryjny");
    const bool serial = seryjny == 1 || seryjny == 2;
    const bool edit = mv::log("czy_edycja");

    if (f("czy_nic").as_log() && fn("wtorny") != 3 && fn("status") < 1) set("_typ", Value("nic"));
    set("_rek_nagl", Value(static_cast<double>(nag.recno())));
    set("_dokument", Value(ft("dokument")));
    set("text_dowodu", Value(ft("nr_dowodu")));
    const double kurs = fn("kurs_walut");
    set("cena_sprzedazy", Value(kurs > 0 && kurs < 4 ? kurs : 2.0));
    set("_nr_d_obcy", Value(0));
    const double numer = platform::val(ft("numer"));
    set("_nr_dowodu", Value(numer));
    set("old_nr_dow", Value(numer));
    const Value stored_date = f("data_dok");
    if ((mode >= 12 && mode <= 15) || serial) {
        set("_data_dok", Value(platform::today()));
        // A correction is proposed a date its check takes: not before the corrected document's.
        if (mode >= 12 && mode <= 15 && stored_date.is_date() &&
            platform::today() < stored_date.date())
            set("_data_dok", stored_date);
        if (seryjny == 2) set("_data_dost", mv::value("_data_dok"));
    } else {
        set("_data_dok", stored_date);
        set("_data_dost", f("data_dost"));
    }
    set("_old_d_dok", mv::value("_data_dok"));
    // A date of the model moved by the distance between the model's date and the new one.
    const int32_t shift = serial && stored_date.is_date() && !stored_date.date().empty()
                              ? mv::value("_data_dok").date().jd - stored_date.date().jd
                              : 0;
    auto moved = [&](std::string_view field) {
        Value v = f(field);
        if (serial && !is_empty_date(v)) v = Value(platform::Date{v.date().jd + shift});
        return v;
    };
    set("_kontrahent", f("kontrahent"));
    set("_platnik", f("platnik"));
    set("_rola_plat", f("rola_plat"));
    // A customer no longer in the register reads as blanks, as a record past the end does.
    set("_skr_plat", Value(std::string(10, ' ')));
    set("_skrot", Value(std::string(10, ' ')));
    set("_osoba", Value(std::string(50, ' ')));
    // KONTRAHE is left on the document's customer (past the end when it is gone), in the order
    // it had: the header forms show that record and take the VAT-payer flag from it.
    if (db::WorkArea* k = db::areas().find("kontrahe")) {
        db::KeepArea keep(k, db::KeepArea::kOrder);
        k->set_order(1);
        if (k->seek(Value(mv::text("p_przds") + ft("platnik"))))
            set("_skr_plat", Value(db::field_text(*k, "skrot")));
        if (k->seek(Value(mv::text("p_przds") + ft("kontrahent")))) {
            set("_skrot", Value(db::field_text(*k, "skrot")));
            set("_osoba", Value(db::field_text(*k, "osoba")));
        }
    }
    set("vat_pierw", Value(!f("od_brutta").as_log()));
    set("_czy_vat", Value(!f("od_brutta").as_log()));
    set("_odnosnik", Value(ft("odnosnik")));
    set("_rodzaj_fa", Value(mode < 12 ? ft("rodzaj_fa") : std::string()));
    set("_rodzaj_dod", Value(""));
    set("_kol", f("kol_ks"));
    set("__uwagi", f("uwagi_ks"));
    set("_data_wst", moved("data_wst"));
    set("_data_wpl", moved("data_wpl"));
    set("_data_obow", moved("data_obow"));
    set("_data_zpl", moved("data_zapl"));
    documents::propose_payment_date(moved("data_zapl").date());
    set("_dok_obcy", Value("   "));
    set("_nr_obcy", Value(std::string(50, ' ')));
    set("_data_potw", mode >= 11 ? Value(platform::today()) : moved("data_potw"));
    set("_stat_dok", mode >= 11 ? Value(" 1  ") : f("stat_dok"));
    documents::zap_dod_dane(false);
    std::string waluta = ft("waluta");
    for (char& c : waluta)
        if (c == '\0') c = ' ';
    set("_waluta", Value(waluta));
    ust_waluta();
    // The stored rate identifier (blank for a home-currency document), so that the save never
    // meets an unset one.
    set("_id_kurs", f("id_kurs"));
    const Value lustro = mv::value("aLustrzane");
    if (lustro.is_array()) {
        // A mirror document takes the currency and dates its caller hands over.
        mirror_currency_and_dates(lustro);
    } else if (documents::jestwaluta()) {
        Value id = f("id_kurs");
        if (!platform::suite::currency::dajkurs4id(id, waluta, stored_date)) {
            db::semaf_f();
            return StoredHeader::kRate;
        }
        set("_id_kurs", id);
        if (db::WorkArea* w = db::areas().find("waluty")) {
            const double k = mv::num("cena_sprzedazy");
            set("_wart_kursu", Value(db::field_num(*w, k == 1   ? "kurs_wal_z"
                                                       : k == 3 ? "kurs_sred"
                                                                : "kurs_wal_s")));
        }
    }
    set("global_opak", Value(packaging::wart_opakow(ft("odnosnik"))));
    set("_czy_narzut", Value(ft("czy_zaop") == "T"));
    const bool no_discount = mode == 12 || mode == 13 || mode == 15;
    set("_bon_proc", no_discount ? Value(0) : f("bon_proc"));
    set("_bonifik_n", no_discount ? Value(0) : f("bonifik_n"));
    if (fn("bonifik_n") != 0) przel_bon(Value(true));
    if (!mv::log("p_vat") && przel_bon() && mv::num("_bon_proc") == 0) bon_nie_pr(Value(true));
    set("_forma_plat", f("forma_plat"));
    set("_data_plat", moved("data_plat"));
    set("_uwagi", f("uwagi"));
    if (mode == 12) set("_uwagi", Value("Rabatu/reklamacji"));
    if (mode == 13) set("_uwagi", Value(platform::text::_p("Podwyx`szenia ceny")));
    if (mode == 14) set("_uwagi", Value("Zmiany stawki podatku VAT"));
    set("_uwagi_fk", f("uwagi_fk"));
    set("_nr_zamow", f("nr_zamow"));
    set("_czas", f("czas"));
    set("_operator", f("operator"));
    set("_data_kont", edit ? f("data_kontr") : mv::value("_data_dok"));
    set("_data_zakl", edit ? f("data_zakld") : mv::value("_data_dok"));
    if (db::WorkArea* b = db::areas().find("baza_dok")) {
        db::KeepArea keep(b, db::KeepArea::kOrderRecord);
        b->set_order(1);
        if (b->seek(Value(mv::text("p_przds") + mv::text("p_zkld") + mv::text("_dokument")))) {
            set("_szablon", Value(db::field_text(*b, "szablon")));
            const std::string r = db::field_text(*b, "rodz_ewid");
            const char* ex = r == "EX" ? "T" : r == "WD" ? "W" : "N";
            set("_czy_export", Value(ex));
            set("_old_export", Value(ex));
        }
    }
    set("_czy_jest", Value(false));
    if (mode == 11)
        set("_dokument", Value("Zo "));
    else if (mode >= 12 && mode <= 15)
        set("_dokument", Value("Kf "));
    else if (platform::alltrim(mv::text("_dokument")).empty())
        set("_dokument",
            Value(mv::log("czy_fakt") ? platform::padr(mv::text("sp_podp_fa"), 3) : "Sn "));
    if (mode == 3) {
        if (!platform::alltrim(ft("odn_poprz")).empty()) {
            set("f_zalicz", Value(true));
            set("_stat_dok", Value("1" + platform::substr(mv::text("_stat_dok"), 2, 3)));
        }
        set("no_stany", Value(f("czy_nic").as_log()));
        set("fz_odn_p", f("odn_poprz"));
        set("fz_odn_n", f("odn_nast"));
    }
    if (edit) set("wart_zal_ed", Value(fn("wartosc") + fn("kw_podatku")));
    if (mode == 15) set("odn_list", Value(ft("odnosnik")));
    if (mode < 11) set("_zam_fakt", f("zam_fakt"));
    if (mode > 10) set("_data_korekty", stored_date);
    if (edit || serial || (mv::log("f_zalicz") && mv::num("rek_num") != 0)) {
        take_tax_marks(nag);
        set("_status_vat", f("status_vat"));
        set("os_panstwo", Value(documents::os_panstwo(Value(), f("dokument"))));
    }
    set("psk_odn_2", Value(ft("odn_kauc")));
    if (!platform::alltrim(ft("odn_kauc")).empty()) set("psk_czy_dk", Value(true));
    set("_bank", f("bank"));
    return StoredHeader::kLoaded;
}

void take_tax_marks(db::WorkArea& h) {
    auto f = [&h](std::string_view n) { return db::field_value(h, n); };
    auto trimmed = [&h](std::string_view n) {
        return Value(platform::alltrim(db::field_text(h, n)));
    };
    set("_prz_zwol", f("prz_zwol"));
    set("jpk_samo", f("samofaktur"));
    set("jpk_troj2", f("trojstr2"));
    set("jpk_marza", f("marza"));
    set("_vat_marza", f("vat_marza"));
    set("_podz_plat", f("split_pay"));
    set("_NowySrTran", f("nowysrtran"));
    set("_oz_tow_GTU", trimmed("oz_tow_gtu"));
    set("_oz_SW_MPP", trimmed("oz_sw_mpp"));
    set("_oz_dow_dok", trimmed("oz_dow_dok"));
    set("_znacz_ksef", f("znacz_ksef"));
    set("_odwr_obc", f("odwr_obc"));
}

}  // namespace sales
