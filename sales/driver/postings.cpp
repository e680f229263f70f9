// The postings of a saved sales document to the suite's other modules, in their order: the book
// of revenue and expenses or else the lump-sum register, the VAT structure, the VAT register,
// finance-accounting, and the settlement with its payment. Each posting is offered on its own:
// a refusal or a failure leaves its mark unset and the next one still runs; nothing here undoes
// the saved document. The marks collected in tab_przes are written into the saved header by
// the save afterwards.
//
// A receipt posts under its own settings (sp_kspr, sp_vatpr, sp_fkpr, sp_dodpr), each put in
// place of the general one for its own step only; the general ones are back when this returns.
#include <cmath>
#include <string>

#include "documents/book_posting.h"
#include "documents/currency.h"
#include "documents/vat_register.h"
#include "documents/vat_structure.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/amounts.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "sales/driver/driver.h"
#include "sales/driver/others.h"
#include "sales/hooks.h"
#include "tax/tax.h"
#include "tax/vat/vat.h"

namespace sales {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

namespace {

double N(std::string_view name) {
    return mv::num(name);
}
bool L(std::string_view name) {
    return mv::log(name);
}
std::string T(std::string_view name) {
    return mv::text(name);
}
void set(std::string_view name, Value v) {
    mv::assign(name, std::move(v));
}

// A setting replaced by its receipt counterpart for one step.
struct ReceiptSetting {
    std::string name;
    Value saved;
    bool active;
    ReceiptSetting(std::string n, const char* receipt)
        : name(std::move(n)), active(L("czy_parag")) {
        if (!active) return;
        saved = mv::value(name);
        set(name, mv::value(receipt));
    }
    ~ReceiptSetting() {
        if (active) set(name, saved);
    }
};

// A posting setting lets the posting pass: 1 always, 2 after the question, 3 never.
bool passes(double setting, const std::string& question) {
    if (setting == 1) return true;
    if (setting == 2) return platform::tk::decyzja(true, Value(question), 0, 0);
    return false;
}

void mark(Value& tab_przes, size_t i, Value v) {
    if (tab_przes.is_array() && tab_przes.arr().size() >= i) tab_przes.arr()[i - 1] = std::move(v);
}

platform::Date date_of(const Value& v) {
    return v.is_date() ? v.date() : platform::Date{};
}

// The field of the document kind's DOKUMENT record (the save leaves DOKUMENT on it).
std::string kind_field(std::string_view field) {
    db::WorkArea* d = db::areas().find("dokument");
    if (!d || d->eof() || !db::has_field(*d, field)) return "";
    return db::field_text(*d, field);
}

// Rule R: the average NBP rate for income tax, once per save. purpose_line: the second line of
// the message when no rate is found.
bool income_tax_rate(double& wart_kks, const char* purpose_line) {
    if (N("kurs_ks") != 0 && !T("id_kurs_ks").empty()) return true;
    if (N("sp_wyb_kwal") == 1) {
        set("id_kurs_ks", mv::value("_id_kurs"));
        set("kurs_ks", Value(3));
        wart_kks = N("_wart_kursu");
        return true;
    }
    const Value wpl = mv::value("_data_wpl");
    // A day's record without its average rate gives no rate: an amount turned at 0 would go in
    // as the currency amount itself.
    if (wpl.is_date() &&
        suite::currency::dobra_wal(Value(platform::Date{wpl.date().jd - 1}), false, T("_waluta")) &&
        suite::currency::wart_kursu(3) > 0) {
        db::WorkArea* w = db::areas().find("waluty");
        set("id_kurs_ks", Value(w ? db::field_text(*w, "id_kurs") : std::string()));
        set("kurs_ks", Value(3));
        wart_kks = suite::currency::wart_kursu(3);
        return true;
    }
    platform::tk::kom3(
        Value::array({Value("Nie wybrano kursu s`redniego NBP  w walucie: " + T("_waluta")),
                      Value(purpose_line),
                      Value("Wartos`ci w walucie nie be`da` przeliczone na PLN !")}),
        0, 0, 5);
    set("id_kurs_ks", Value(""));
    set("kurs_ks", Value(0));
    return false;
}

// The category amounts of the structure as private variables the FK routine reads by name.
constexpr const char* kCategories[] = {
    "netto_uslugi", "vat_uslugi",      "netto_pozostale", "vat_pozostale", "netto_material",
    "vat_material", "netto_tow_handl", "vat_tow_handl",   "netto_wyr_got", "vat_wyr_got"};

// The VAT structure of the saved lines under the document's kind, into the rate-sum table.
void saved_structure(tax::vat::Structure& s, bool& od_netta, const Value& zal) {
    od_netta = true;
    if (db::WorkArea* n = db::areas().find("naglowek"))
        od_netta = !db::field_value(*n, "od_brutta").as_log();
    tax::vat::strstawkowa("POZYCJE", N("_faktura") > 11 ? "sp_kor" : "sp", mv::value("p_zkld"),
                          T("_odnosnik"), s, mv::value("sp_stawki"), Value(od_netta), zal);
}

// A net in the saved currency document's currency turned into złoty at the rate: the saved
// lines' per-rate amounts turned one rate at a time and added, as the header and the VAT
// register hold them; turned whole when those rows do not add to it. The rate-sum table is
// given back as it was.
double currency_net_to_pln(double cur_net, double kurs) {
    const Value saved = suite::allnettovat_get();
    tax::vat::Structure s;
    bool od_netta = true;
    saved_structure(s, od_netta, Value());
    const Value rows = suite::allnettovat_get();
    suite::allnettovat_set(saved);
    const double cur = documents::pln_rates(rows, 0, od_netta).net;
    const double sign = cur * cur_net < 0 ? -1 : 1;
    if (std::fabs(std::fabs(cur) - std::fabs(cur_net)) >= 0.005)
        return documents::wal2zl(cur_net, Value(kurs));
    return sign * documents::pln_rates(rows, kurs, od_netta).net;
}

// Step 2: the book of revenue and expenses; false when its condition does not hold.
bool book(Value& tab_przes, const SaveTotals& t, double& wart_kks) {
    if (!(L("czy_ksieg") && kind_field("ksiega") != "0" && (!L("f_zalicz") || t.czy_zamk_fz)))
        return false;
    if (N("sp_ksieg") == 2 &&
        platform::tk::decyzja(
            true, Value("Czy zaksie`gowac` (KSIE`GA) dokument \"" + T("_dokument") + "\" ?")))
        set("rob_to", Value(true));
    if (!mv::value("__uwagi").is_char()) set("__uwagi", Value(std::string(25, ' ')));
    if (N("sp_ksieg") != 1 && !L("rob_to")) return true;
    double base = L("f_zalicz") ? t.old_global : N("global_wart");
    if (documents::jestwaluta() &&
        income_tax_rate(wart_kks, "dla potrzeb obliczenia podatku dochodowego"))
        base = L("f_zalicz") ? documents::wal2zl(base, Value(wart_kks))
                             : currency_net_to_pln(base, wart_kks);
    set("do_ksiegi", Value(suite::licz_zaokr(base, N("sp_zaokr"))));
    documents::BookPosting p;
    p.data = documents::data_ksieg(Value("ks"));
    p.dok = mv::value("_dokument");
    p.nr_dowodu = mv::value("text_dowodu");
    p.kontrahent = mv::value("_kontrahent");
    p.kol = mv::value("_kol");
    p.wart = mv::value("do_ksiegi");
    p.uwagi = mv::value("__uwagi");
    p.id_kurs = mv::value("id_kurs_ks");
    p.kurs_walut = mv::value("kurs_ks");
    if (documents::run_ksieguj(p))
        if (db::WorkArea* k = db::areas().find("ksiega"))
            mark(tab_przes, 1, db::field_value(*k, "lp"));
    return true;
}

// Step 3: the lump-sum register.
void lump_sum(Value& tab_przes, double& wart_kks) {
    if (!(L("_wrk_ryczalt") && L("p_ryczalt") && (L("czy_fakt") || L("czy_parag")) &&
          kind_field("ksiega") != "0"))
        return;
    if (N("sp_ksieg") == 2 &&
        platform::tk::decyzja(
            true, Value("Czy przesl`ac` do RYCZAL`TU dokument \"" + T("_dokument") + "\" ?")))
        set("rob_to", Value(true));
    if (!mv::value("__uwagi").is_char()) set("__uwagi", Value(std::string(25, ' ')));
    static const int kOrder[] = {3, 2, 1, 0, 6, 5, 4, 7, 8, 9};
    auto kw = [](int i) { return "_kw_" + std::to_string(i); };
    // The register is kept in złoty in its rounding unit: a currency amount is converted at the
    // income-tax rate first and the złoty then rounded (10.40 EUR at 4.0 is 41.60 zł, 42 in whole
    // złoty; rounded in euro first it would be 40). Without a rate it stays in the currency.
    const bool convert = documents::jestwaluta() &&
                         income_tax_rate(wart_kks, "dla potrzeb obliczenia podatku dochodowego");
    for (int i : kOrder) {
        const double v = convert ? documents::wal2zl(N(kw(i)), Value(wart_kks)) : N(kw(i));
        set(kw(i), Value(suite::licz_zaokr(v, N("sp_zaokr"))));
    }
    if (N("sp_ksieg") != 1 && !L("rob_to")) return;
    suite::LumpSumEntry e;
    const double sign = N("_faktura") == 11 ? -1 : 1;
    for (int i = 0; i < 10; ++i) e.kw[i] = sign * N(kw(i));
    e.data = documents::data_ksieg(Value("ks"));
    e.opis = Value(platform::alltrim(T("_dokument")) + " " + platform::alltrim(T("text_dowodu")));
    e.data_wpl = mv::value("_data_wpl");
    e.uwagi = mv::value("__uwagi");
    e.id_kurs = mv::value("id_kurs_ks");
    e.kurs_walut = mv::value("kurs_ks");
    e.kontrahent = mv::value("_kontrahent");
    const double lp = suite::ryczaltuj(e);
    if (lp == 0) return;
    if (N("p_query") > 2)
        platform::tk::kom3(
            Value::array({Value("Przesl`ano do ryczal`tu dokument \"" + T("text_dowodu") + "\""),
                          Value("Pozycja ewidencji ryczal`tu: " +
                                platform::alltrim(platform::str(lp, 10)))}),
            0, 0, 5);
    mark(tab_przes, 1, Value(lp));
}

}  // namespace

void post_saved_document(Value& tab_przes, SaveTotals& t) {
    mv::PrivateScope scope;
    double wart_kks = 0;
    // Steps 2 and 3 under the receipt's book setting.
    {
        ReceiptSetting ks("sp_ksieg", "sp_kspr");
        if (!book(tab_przes, t, wart_kks)) lump_sum(tab_przes, wart_kks);
    }

    // Step 4: the VAT structure of the saved lines.
    for (const char* n : {"_netto_zak", "_marza_fakt"}) scope.declare(n, Value(0));
    for (const char* n : kCategories) scope.declare(n, Value(0));
    scope.declare("_wart_opak", Value(packaging::wart_opakow(T("_odnosnik"))));
    const std::string rodz_ewid = kind_field("rodz_ewid");
    const bool vat_kind = std::string("RN|  ").find(rodz_ewid) == std::string::npos;
    const bool fk = L("p_fk") && L("_wrk_fk");
    const bool structure = L("czy_parag") || (L("czy_fakt") && (fk || (L("p_vat") && vat_kind)));
    Value tym_stawki = Value::array();
    if (structure) {
        tax::vat::Structure s;
        bool od_netta = true;
        saved_structure(s, od_netta, L("f_zalicz") ? Value(t.rozr_wart) : Value());
        const double values[] = {
            s.netto_uslugi, s.vat_uslugi,      s.netto_pozostale, s.vat_pozostale, s.netto_material,
            s.vat_material, s.netto_tow_handl, s.vat_tow_handl,   s.netto_wyr_got, s.vat_wyr_got};
        set("_netto_zak", Value(s.netto_mar));
        set("_marza_fakt", Value(s.marza));
        for (size_t i = 0; i < 10; ++i) set(kCategories[i], Value(values[i]));
        tym_stawki = suite::allnettovat_get();
        if (N("_faktura") == 11) {
            Value c[10];
            for (size_t i = 0; i < 10; ++i) c[i] = mv::value(kCategories[i]);
            documents::zmien_znak(Value(-1.0), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
                                  c[9]);
            for (size_t i = 0; i < 10; ++i) set(kCategories[i], c[i]);
        }
    }

    // Step 5: the VAT register.
    if (structure) {
        ReceiptSetting vat("sp_vat", "sp_vatpr");
        if (L("p_vat") && vat_kind && L("_wrk_vat") &&
            passes(N("sp_vat"), "Czy przesl`ac` informacje do modul`u VAT ?")) {
            std::string id_kurs_vat;
            double kurs_vat = 0;
            // The per-rate amounts in the currency, before they are turned into złoty.
            const Value cur_stawki = suite::allnettovat_get();
            if (documents::jestwaluta()) {
                double wart_kvat = 0;
                if (N("sp_wyb_kwal") == 1) {
                    id_kurs_vat = T("_id_kurs");
                    kurs_vat = 3;
                    wart_kvat = N("_wart_kursu");
                } else {
                    const Value wpl = mv::value("_data_wpl");
                    // A day's record without its average rate gives no rate.
                    if (wpl.is_date() &&
                        suite::currency::dobra_wal(Value(platform::Date{wpl.date().jd - 1}), false,
                                                   T("_waluta")) &&
                        suite::currency::wart_kursu(3) > 0) {
                        db::WorkArea* w = db::areas().find("waluty");
                        id_kurs_vat = w ? db::field_text(*w, "id_kurs") : std::string();
                        kurs_vat = 3;
                        wart_kvat = suite::currency::wart_kursu(3);
                    }
                }
                if (kurs_vat != 0) {
                    if (platform::alltrim(T("os_panstwo")).empty())
                        documents::przel_stawki(wart_kvat, Value("*"), L("_czy_vat"));
                } else {
                    platform::tk::kom3(
                        Value::array(
                            {Value("Nie wybrano kursu s`redniego NBP w walucie: " + T("_waluta")),
                             Value("dla potrzeb obliczenia podatku VAT"),
                             Value("Wartos`ci w walucie nie be`da` przeliczone na PLN !")}),
                        0, 0, 5);
                    id_kurs_vat.clear();
                }
            }
            const Value dd = mv::value("_data_dost"), obow = mv::value("_data_obow");
            if (N("_dostawa") > 0 && dd.is_date() && !dd.date().empty() &&
                (!obow.is_date() || obow.date().empty()))
                set("_data_obow", dd);
            const double status = N("_status_vat");
            const Value stat = status == 4 || status == 7 ? Value(status)
                               : t.czy_stat_7             ? Value(7)
                                                          : Value();
            documents::SalesTransfer tr;
            tr.nr_ewid = Value(kind_field("nr_ewid"));
            tr.rodz_ewid = Value(rodz_ewid);
            tr.odnosnik = mv::value("_odnosnik");
            tr.data = mv::value("_data_dok");
            tr.data_sprz = mv::value("_data_wpl");
            tr.data_obow = mv::value("_data_obow");
            tr.nr_dowodu = mv::value("text_dowodu");
            tr.id_kurs = Value(id_kurs_vat);
            tr.kurs_walut = Value(kurs_vat);
            tr.info_ue = Value(t.sv_info_ue ? 0 : 1);
            tr.stat_dok = stat;
            tr.skad = Value(1);
            tr.old_d_dok = mv::value("_old_d_dok");
            if (documents::jestwaluta()) tr.cur_stawki = cur_stawki;
            if (documents::stawkidovat(tr)) {
                mark(tab_przes, 3, Value(1));
                if (N("p_query") > 2)
                    platform::tk::kom3(Value("Pozycja zostal`a wl`a`czona do modul`u VAT !"), 0, 0,
                                       3);
            }
        }
    }

    // Step 6: finance-accounting.
    {
        ReceiptSetting fk_s("sp_fk", "sp_fkpr");
        ReceiptSetting dod("sp_dodfk", "sp_dodpr");
        const bool to_fk = (L("czy_fakt") || L("czy_parag")) && kind_field("fk") != "0" &&
                           (N("sp_fk") == 1 || N("sp_fk") == 2 || L("sp_dodfk"));
        if (to_fk && !fk) {
            // The settings pass the document on, but there is no finance-accounting to take
            // it: the operator is told that nothing was passed.
            platform::tk::kom3(
                Value::array({Value("Dokument nie zostal` przesl`any do FK:"),
                              Value(L("_wrk_fk") ? "przedsie`biorstwo nie prowadzi FK."
                                                 : "brak modul`u FK w tej instalacji.")}),
                0, 0, 3);
        } else if (to_fk) {
            mv::PrivateScope fk_scope;
            double brutto = 0, netto = 0, vat = 0;
            for (const char* n : {"OSS_NETTO", "OSS_VAT"}) fk_scope.declare(n, Value(0));
            if (rodz_ewid == "OS") {
                Value on(0), ov(0), nu = mv::value("netto_uslugi"), vu = mv::value("vat_uslugi"),
                                    np = mv::value("netto_pozostale"),
                                    vp = mv::value("vat_pozostale");
                tax::osskwdok(T("_odnosnik"), on, ov, nu, vu, np, vp);
                set("OSS_NETTO", on);
                set("OSS_VAT", ov);
                set("netto_uslugi", nu);
                set("vat_uslugi", vu);
                set("netto_pozostale", np);
                set("vat_pozostale", vp);
                netto = on.as_num();
                vat = ov.as_num();
                brutto = netto + vat;
            } else {
                brutto = suite::getsetptu_get(Value("ALL"), 3).value_or(0);
                netto = suite::getsetptu_get(Value("ALL"), 1).value_or(0) -
                        suite::getsetptu_get(Value("A"), 3).value_or(0);
                vat = suite::getsetptu_get(Value("ALL"), 2).value_or(0);
            }
            fk_scope.declare("F_BRUTTO", Value(brutto));
            fk_scope.declare("F_NETTO", Value(netto));
            fk_scope.declare("F_VAT", Value(vat));
            if (N("sp_fk") == 1 ||
                platform::tk::decyzja(true, Value("Czy przesl`ac` dane do FK ?"))) {
                if (documents::jestwaluta()) {
                    if (tym_stawki.is_array() && !tym_stawki.arr().empty())
                        suite::allnettovat_set(tym_stawki);
                    const bool rate = income_tax_rate(
                        wart_kks, "dla potrzeb obliczenia podatku dochodowego (FK)");
                    wart_kks = N("_wart_kursu");
                    if (rate) {
                        documents::przel_stawki(wart_kks, Value("*"), L("_czy_vat"));
                        for (const char* n : kCategories)
                            set(n, Value(documents::wal2zl(N(n), Value(wart_kks))));
                    }
                }
                const bool zal_bez = L("f_zalicz") && L("no_stany");
                const double towar = N("sp_fktowar");
                const bool split =
                    (towar == 2 || towar == 3) && (N("sp_fk") == 1 || N("sp_fk") == 2);
                bool efkowac = true;
                Value ackwoty = Value::array();
                if (split) efkowac = zal_bez || above::przygktow("s", ackwoty);
                if (efkowac) {
                    suite::FkPosting p;
                    p.rodzaj = "S";
                    p.kier = "s";
                    p.kontrahent = T("_kontrahent");
                    p.data = date_of(documents::data_ksieg(Value("fk")));
                    p.dokument = T("_dokument");
                    p.nr_dowodu = T("text_dowodu");
                    p.data_dok = date_of(mv::value("_data_dok"));
                    p.ackwoty = ackwoty;
                    p.kwoty_dok = !zal_bez && towar < 3;
                    p.id_kurs = T("id_kurs_ks");
                    p.kurs = N("kurs_ks");
                    p.uwagi = T("_uwagi_fk");
                    if (suite::do_efki(p)) mark(tab_przes, 4, Value(1));
                }
                if (towar == 3 && (N("sp_fk") == 1 || N("sp_fk") == 2) && !zal_bez)
                    suite::zamkzestkwot(ackwoty);
            }
        }
    }

    // Step 7: the settlement; a payment it records it passes to finance-accounting itself, as
    // the settings ask, so it is not passed a second time here.
    Value rozr_wart(t.rozr_wart), zaplacono(false), rozr_kw_pod(t.rozr_kw_pod);
    bool split_pay = false;
    if (L("p_vat"))
        if (db::WorkArea* k = db::areas().find("kontrahe")) {
            db::KeepArea keep(k, db::KeepArea::kOrderRecord);
            k->set_order(1);
            if (k->seek(Value(T("p_przds") + T("_kontrahent"))) && db::has_field(*k, "czy_vat"))
                split_pay = db::field_value(*k, "czy_vat").as_log();
        }
    const double kw_zaplaty = N("kw_zaplaty");
    rozr_zapl(tab_przes, rozr_wart, zaplacono, mv::value("_data_zpl"), Value(t.uw),
              Value(documents::jestwaluta()), kw_zaplaty > 0 ? Value(kw_zaplaty) : Value(),
              rozr_kw_pod, Value(split_pay));
    t.rozr_wart = rozr_wart.as_num();
    t.rozr_kw_pod = rozr_kw_pod.as_num();
}

}  // namespace sales
