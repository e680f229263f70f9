// The postings of a saved warehouse document to the suite's other modules, in their order: the
// book of revenue and expenses (or, for a stocktaking sheet on the lump-sum tax, the lump-sum
// register), the VAT figures of the document, the VAT register of deductions and the mirror
// document's VAT entry, finance-accounting, the settlement with an immediate payment, and the
// payment's finance-accounting posting.
//
// Every posting goes through the same suite and document routines as the sales save's (book
// RUN_KSIEGUJ, lump-sum RYCZALTUJ, VAT ODLICZDOVAT / STAWKIDOVAT, FK DO_EFKI, settlements
// ZAPIS_ROZR, payments DAJ_PLAT / ZAPLAC). Each one is offered on its own: a refusal or a
// failure leaves its mark unset and the next one still runs; nothing here changes the saved
// document, its items or stock. The VAT figures are private variables of this call, read by
// name by the VAT and finance-accounting routines.
#include "warehouse/save/postings.h"

#include <string>
#include <vector>

#include "documents/book_columns.h"
#include "documents/book_posting.h"
#include "documents/settle_data.h"
#include "documents/vat_register.h"
#include "documents/vat_structure.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/suite/amounts.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"
#include "posting/posting.h"
#include "sales/sales.h"
#include "tax/vat/vat.h"
#include "warehouse/save/save_state.h"
#include "warehouse/warehouse.h"

namespace warehouse {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;
namespace tk = platform::tk;
using namespace save_detail;

Value PostingMarks::value() const {
    return Value::array({Value(lp), rozrach_taken_back && !rozrach ? Value() : Value(rozrach),
                         Value(do_vat), Value(do_fk), Value(do_kasy)});
}

namespace {

platform::Date date_of(const Value& v) {
    return v.is_date() ? v.date() : platform::Date{};
}
platform::Date D(std::string_view name) {
    return date_of(V(name));
}
double rounded(double amount) {
    return suite::licz_zaokr(amount, N("sp_zaokr"));
}
// A posting setting lets its posting pass: 1 at once, 2 after the question (yes preselected),
// anything else never.
bool consent(double setting, const char* question) {
    if (setting == 1) return true;
    return setting == 2 && tk::decyzja(true, Value(question));
}

// The fields of a document kind (DOKUMENT) the postings read.
struct Kind {
    bool found = false;
    std::string ksiega, magazyn, oper_kier, rodz_ewid, nr_ewid, vat;
};
Kind kind_of(const std::string& dokument) {
    Kind k;
    db::WorkArea& d = area("dokument");
    db::KeepArea keep(&d, db::KeepArea::kOrderRecord);
    d.set_order(1);
    if (!d.seek(Value(T("p_przds") + T("p_zkld") + dokument))) return k;
    k.found = true;
    k.ksiega = db::field_text(d, "ksiega");
    k.magazyn = db::field_text(d, "magazyn");
    k.oper_kier = db::field_text(d, "oper_kier");
    k.rodz_ewid = db::field_text(d, "rodz_ewid");
    k.nr_ewid = db::field_text(d, "nr_ewid");
    k.vat = db::field_text(d, "vat");
    return k;
}

// A field of the saved header (NAGLOWEK stands on it).
Value header(std::string_view field) {
    return db::field_value(area("naglowek"), field);
}

const char* const kDeduction[] = {"_netto_bezp", "_vat_bezp", "_netto_rozl", "_vat_rozl",
                                  "_netto_nptr", "_vat_nptr", "_netto_npa",  "_vat_npa",
                                  "_netto_nps",  "_vat_nps",  "_netto_zwol"};
const char* const kCategories[] = {
    "netto_uslugi", "vat_uslugi",      "netto_pozostale", "vat_pozostale", "netto_material",
    "vat_material", "netto_tow_handl", "vat_tow_handl",   "netto_wyr_got", "vat_wyr_got"};

// What the steps share: the posted kind and number, the kind of the document and the marks.
struct Posting {
    std::string op, dokk, nrr;
    Kind kind;
    PostingMarks& tab_zn;
    PostingMarks& tab_zn_lstrz;
    bool lLustrzane;
    double stat_dok = 0;
};

// The lump-sum register's entry of a stocktaking sheet.
void lump_sum(Posting& p) {
    const platform::Date data = D("_data_dok");
    suite::LumpSumEntry e;
    e.data = Value(data_wp_rycz(header("data_dok").is_date() ? header("data_dok").date() : data));
    e.opis = Value("");
    e.kw[0] = N("do_ksiegi");
    e.data_wpl = header("data_dok");
    e.uwagi = V("__uwagi");
    e.nr_ksef = header("nr_ksef");
    e.kontrahent = header("kontrahent");
    const double zw_lp = suite::ryczaltuj(e);
    if (zw_lp <= 0) return;
    p.tab_zn.lp = zw_lp;
    tk::kom3(Value::array({Value("Przesl`ano do ryczaltu kwote`: " +
                                 platform::transform(Value(N("do_ksiegi")),
                                                     mv::text("pt_wart_s", "999 999 999 999.99")) +
                                 " ."),
                           Value("Nr pozycji: " + platform::alltrim(platform::str(zw_lp, 10)))}),
             0, 0, 5);
}

// The book of revenue and expenses, or the lump-sum register of a stocktaking sheet.
void book(Posting& p) {
    const Kind& k = p.kind;
    const bool ksiega = L("_wrk_ksiega") && L("p_ksiega");
    const bool ryczalt = L("_wrk_ryczalt") && L("p_ryczalt");
    const std::string lp = platform::alltrim(header("lp").as_str());
    const double lp_num = header("lp").is_num() ? header("lp").as_num() : 0;
    // The header's mark as this save wrote it: a journaled edit's is the stored one, carried
    // for the entry this step replaces (a stocktaking sheet's header keeps its own).
    const bool carried = L("czy_edycja") && p.op != "9";
    const bool in_book = !carried && (lp_num != 0 || (!header("lp").is_num() && !lp.empty()));
    if (!((p.op == "9" && ryczalt && k.ksiega != "0" && !in_book) ||
          (ksiega && k.ksiega != "0" && (k.magazyn > "2" || k.oper_kier == "i") &&
           N("_global_wart") != 0 && !in_book)))
        return;
    // Consent.
    if (k.oper_kier == "i") {
        const double s = N("sp_ksieg");
        const bool czy_ks_in =
            s == 1 ||
            (s != 3 &&
             tk::decyzja(false, Value(std::string("Czy zaksie`gowac` ") +
                                      (ksiega ? "(ksie`ga prz.-roz.)" : "(ewidencja ryczal`tu)") +
                                      " inwentaryzacje` ?")));
        if (!czy_ks_in) return;
    }
    if (code_in(p.op, "45a5b5c") &&
        !consent(N("sp_ksieg"), "Czy zaksie`gowac` (ksie`ga prz.-roz.) wartos`c` dok. ?"))
        return;
    // Amount.
    double do_ksiegi = 0;
    if (T("_rodz_ewid") == "IM")
        do_ksiegi = N("wart_import");
    else
        do_ksiegi =
            (code_in(p.op, "5a5b5c") && p.op.size() == 2 ? N("s_r_netto") : N("_global_wart")) +
            N("dodaj_p");
    do_ksiegi = rounded(do_ksiegi);
    set("do_ksiegi", Value(do_ksiegi));
    if (ksiega) {
        Value wartosci = Value::array(), kolumny = Value::array();
        if (p.op != "9") {
            const std::string kol_op = p.op == "4" && T("_rodz_ewid") == "IM" ? "4a" : p.op;
            if (!documents::daj_wart_kol(kol_op, V("kol_"), wartosci, kolumny)) {
                tk::kom3(Value("Dokument nie zostal` zaksie`gowany !"), 0, 0, 3);
                return;
            }
        }
        if (wartosci.is_array())
            for (Value& w : wartosci.arr()) w = Value(rounded(w.as_num()));
        const bool split = wartosci.is_array() && !wartosci.arr().empty();
        documents::BookPosting b;
        b.data = header("data_dok");
        b.dok = Value(p.dokk);
        b.nr_dowodu = Value(p.nrr);
        b.kontrahent = V("_kontrahent");
        b.kol = split && kolumny.is_array() && !kolumny.arr().empty() ? kolumny : V("kol_");
        b.wart = split ? wartosci : Value(do_ksiegi);
        b.uwagi = V("__uwagi");
        b.nr_ksef = V("_nr_ksef");
        if (documents::run_ksieguj(b))
            if (db::WorkArea* ks = db::areas().find("ksiega"))
                p.tab_zn.lp = db::field_num(*ks, "lp");
    } else if (ryczalt) {
        lump_sum(p);
    }
}

// The VAT structure and the deduction structure of the saved document, in the private
// variables of the caller's scope.
void vat_figures(Posting& p, mv::PrivateScope& scope) {
    const bool vat = L("p_vat") && L("_wrk_vat");
    const bool fk = L("_wrk_fk") && L("p_fk");
    const bool outside = !code_in(p.op, "1|2|3|8") || p.op == "10";
    Value note;
    if ((outside && vat) || fk)
        note =
            tk::kom4(Value("przygotowanie danych dla przesyl`o`w do "
                           "VAT-u i(lub) FK ..."));
    suite::getsetptu_set(Value("ALL"), 3, 0);
    for (const char* n : kDeduction) scope.declare(n, Value(0));
    for (const char* n :
         {"_marza_przewid", "_vat_przewid", "_netto_br", "_netto_npod", "_vat_npod", "_netto_sp"})
        scope.declare(n, Value(0));
    scope.declare("_wart_opak", Value(packaging::wart_opakow(T("_odnosnik"))));
    if (outside && (vat || fk)) {
        const std::string rodzaj = code_in(p.op, "5|5a|5b|5c") ? "zk_kor" : "zk";
        if (L("p_vat")) {
            tax::vat::Structure s;
            tax::vat::strstawkowa("POZYCJE", rodzaj, V("p_zkld"), T("_odnosnik"), s, Value(true));
        }
        tax::vat::Deduction d;
        if (tax::vat::strodliczen(rodzaj, T("p_zkld"), T("_odnosnik"), d, V("sp_cfk"))) {
            const double values[] = {d.netto_bezp, d.vat_bezp, d.netto_rozl, d.vat_rozl,
                                     d.netto_nptr, d.vat_nptr, d.netto_npa,  d.vat_npa,
                                     d.netto_nps,  d.vat_nps,  d.netto_zwol};
            for (size_t i = 0; i < 11; ++i) set(kDeduction[i], Value(values[i]));
            set("_vat_przewid", Value(d.vat_mar));
            set("_netto_br", Value(d.brutto_mar));
            set("_marza_przewid", Value(d.marza));
            set("_netto_sp", Value(d.netto_mar));
        }
    }
    if (!note.is_nil()) tk::zwin(note);
}

// The mirror document's entry in the VAT register (the paired, output side).
void mirror_vat(Posting& p, mv::PrivateScope& scope) {
    db::WorkArea& nag = area("naglowek");
    db::WorkArea& dok = area("dokument");
    db::KeepArea keep_dok(&dok, db::KeepArea::kOrderRecord);
    db::KeepArea keep_nag(&nag, db::KeepArea::kOrderRecord);
    const std::string odn = T("cOdnLustrz");
    nag.set_order(3);
    if (!nag.seek(Value(T("p_przds") + T("p_zkld") + odn))) return;
    dok.set_order(1);
    if (!dok.seek(Value(T("p_przds") + T("p_zkld") + db::field_text(nag, "dokument")))) return;
    const std::string rodz = db::field_text(dok, "rodz_ewid");
    if (platform::alltrim(rodz).empty() || rodz == "RN" || !p.lLustrzane ||
        platform::alltrim(odn).empty())
        return;
    if (N("sp_vat") == 3 ||
        (N("sp_vat") == 2 &&
         !tk::decyzja(true, Value("Czy przesl`ac` dokument lustrzany do modul`u VAT ?"))))
        return;
    for (const char* n : {"_netto_zak", "_marza_fakt"}) scope.declare(n, Value(0));
    for (const char* n : kCategories) scope.declare(n, Value(0));
    scope.declare("_wart_opak", Value(packaging::wart_opakow(T("_odnosnik"))));
    const bool korekta = db::field_text(dok, "vat") == "1";
    tax::vat::Structure s;
    tax::vat::strstawkowa("POZYCJE", korekta ? "sp_kor" : "sp", V("p_zkld"), odn, s, V("sp_stawki"),
                          Value(true));
    Value c[10] = {Value(s.netto_uslugi),    Value(s.vat_uslugi),     Value(s.netto_pozostale),
                   Value(s.vat_pozostale),   Value(s.netto_material), Value(s.vat_material),
                   Value(s.netto_tow_handl), Value(s.vat_tow_handl),  Value(s.netto_wyr_got),
                   Value(s.vat_wyr_got)};
    set("_netto_zak", Value(s.netto_mar));
    set("_marza_fakt", Value(s.marza));
    if (db::field_text(dok, "magazyn") == "4" && korekta)
        documents::zmien_znak(Value(-1.0), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8],
                              c[9]);
    for (size_t i = 0; i < 10; ++i) set(kCategories[i], c[i]);
    documents::SalesTransfer t;
    t.nr_ewid = db::field_value(dok, "nr_ewid");
    t.rodz_ewid = Value(rodz);
    t.odnosnik = Value(odn);
    t.data = V("_data_dok");
    t.data_sprz = V("_data_wpl");
    t.data_obow = V("_data_obow");
    t.nr_dowodu = db::field_value(nag, "nr_dowodu");
    t.uwagi = Value("Dokument lustrzany: " + platform::alltrim(T("_dok_obcy")) + ", " +
                    platform::alltrim(T("_nr_obcy")) + ", " + platform::dtoc(D("_data_dok")));
    t.stat_dok = Value(p.stat_dok);
    t.skad = Value(3);
    t.odn_lustrz = V("_odnosnik");
    if (!documents::stawkidovat(t)) return;
    p.tab_zn_lstrz.do_vat = 1;
    {
        db::AreaGuard g(nag.number());
        sales::pisz_znaczniki(p.tab_zn_lstrz.value());
    }
    if (N("p_query") > 2) tk::kom3(Value("Pozycja zostal`a wl`a`czona do modul`u VAT !"), 0, 0, 3);
}

// The date variable, or the document's date when it holds none.
Value date_or_document(const char* name) {
    const Value v = V(name);
    return v.is_date() && !v.date().empty() ? v : V("_data_dok");
}

// The document in the VAT register of deductions, then its mirror document.
void vat_register(Posting& p, mv::PrivateScope& scope) {
    const Kind& k = p.kind;
    if (!(L("p_vat") && k.magazyn > "2" && k.oper_kier == "z" && L("_wrk_vat")) ||
        N("sp_vat") == 3 ||
        (N("sp_vat") == 2 &&
         !tk::decyzja(true, Value("Czy przesl`ac` informacje do modul`u VAT ?"))))
        return;
    std::string uwagi_lust;
    if (p.lLustrzane && !platform::alltrim(T("cOdnLustrz")).empty())
        uwagi_lust = "Dokument lustrzany: " + dane_dok(T("cOdnLustrz"));
    documents::PurchaseTransfer t;
    t.nr_ewid = V("_nr_ewid");
    t.rodz_ewid = V("_rodz_ewid");
    t.odnosnik = V("_odnosnik");
    // Dates the document's data window never set (it was not opened) are the document's date:
    // an entry without them is missed by every statement of a period.
    t.data = date_or_document("_data_wpl");
    t.data_wyst = date_or_document("_data_wst");
    t.data_obow =
        V("_data_obow").is_date() && !V("_data_obow").date().empty() ? V("_data_obow") : t.data;
    t.nr_dowodu = V("_nr_obcy");
    t.uwagi = Value(uwagi_lust);
    for (size_t i = 0; i < 11; ++i) t.kwoty[i] = V(kDeduction[i]);
    t.odn_lustrz = V("cOdnLustrz");
    t.old_d_dok = V("_old_d_dok");
    Value stat(p.stat_dok);
    if (documents::odliczdovat(t, stat)) {
        p.tab_zn.do_vat = 1;
        if (N("p_query") > 2)
            tk::kom3(Value("Pozycja zostal`a wl`a`czona do modul`u VAT !"), 0, 0, 3);
    }
    p.stat_dok = stat.as_num(0);
    mirror_vat(p, scope);
}

// The document to finance-accounting by the posting schemes.
void finance(Posting& p) {
    const double sp_fk = N("sp_fk");
    if (!(L("_wrk_fk") && L("p_fk") && (sp_fk == 1 || sp_fk == 2 || L("sp_dodfk"))) ||
        !(sp_fk == 1 || tk::decyzja(true, Value("Czy przesl`ac` dane do FK ?"))))
        return;
    const bool zakup = code_in(p.op, "45a5b5c");
    const double towar = N("sp_fktowar");
    const bool split = (towar == 2 || towar == 3) && (sp_fk == 1 || sp_fk == 2);
    Value ackwoty = Value::array();
    bool efkowac = true;
    if (split) efkowac = posting::przygktow(zakup ? "z" : "w", ackwoty);
    platform::Date data_zewn = D("_data_dok");
    if (zakup) {
        const double dz = N("sp_fkdataz");
        if (dz == 2) data_zewn = D("_data_wst");
        if (dz == 3) data_zewn = D("_data_wpl");
        if (dz == 4) data_zewn = D("_data_obow");
    }
    if (efkowac) {
        // The document's own amounts, as the FK routine reads them, from the rate table of the
        // VAT figures.
        mv::PrivateScope amounts;
        amounts.declare("F_BRUTTO", Value(suite::getsetptu_get(Value("ALL"), 3).value_or(0)));
        amounts.declare("F_NETTO", Value(suite::getsetptu_get(Value("ALL"), 1).value_or(0)));
        amounts.declare("F_VAT", Value(suite::getsetptu_get(Value("ALL"), 2).value_or(0)));
        suite::FkPosting f;
        f.rodzaj = "S";
        f.kier = zakup ? "z" : "w";
        f.kontrahent = T("_kontrahent");
        f.data = D("_data_dok");
        f.dokument = p.dokk;
        f.nr_dowodu = p.nrr;
        f.data_dok = data_zewn;
        f.ackwoty = ackwoty;
        f.kwoty_dok = towar < 3;
        f.uwagi = T("_uwagi_fk");
        f.nr_ksef = T("_nr_ksef");
        if (suite::do_efki(f)) p.tab_zn.do_fk = 1;
    }
    if (split) suite::zamkzestkwot(ackwoty);
}

// The payment recorded against the settlement, and sent to finance-accounting.
struct Paid {
    bool zaplacono = false;
    double do_rozr = 0, do_r_podat = 0;
};

// Payments of the settlement just recorded (ROZRACH stands on it), in one or more parts.
Paid pay(Posting& p) {
    Paid r;
    // What the purchase still owes in its entry (its own share, where another purchase of the
    // supplier's invoice joined it). Each payment carries its share of the VAT due; the one that
    // settles the rest takes the rest of it. What goes on to finance-accounting is the VAT of all
    // the payments made.
    double vat_of_due = 0;
    const double wart_zapl = suite::document_due("z", T("_odnosnik"), &vat_of_due);
    const double vat_due = L("p_vat") ? vat_of_due : 0;
    double vat_paid = 0;
    std::string uw(40, ' ');
    std::string forma = T("_forma_plat");
    platform::Date data_z = D("_data_zpl");
    bool split = false;
    double sum = 0;
    for (;;) {
        suite::PaymentForm f;
        f.kwota = platform::e_round(wart_zapl - sum, 2);
        f.data = data_z;
        f.uwagi = uw;
        f.forma = forma;
        f.split = split;
        f.vat_of = [&](double kwota) {
            return suite::payment_vat_share(vat_due, wart_zapl, sum, vat_paid, kwota);
        };
        f.kw_vat = f.vat_of(f.kwota);
        if (!suite::daj_plat(f, wart_zapl - sum, L("p_vat"))) break;
        data_z = f.data;
        uw = f.uwagi;
        forma = f.forma;
        split = f.split;
        suite::Payment pm;
        pm.sp_kasa = static_cast<int>(N("sp_kasa"));
        pm.zapytaj = true;
        pm.kontrahent = T("_kontrahent");
        pm.data_zapl = f.data;
        pm.forma_zapl = f.forma;
        pm.kwota = f.kwota;
        pm.waluta = T("_waluta");
        pm.dokument = T("_dok_obcy");
        pm.nr_dowodu = T("_nr_obcy");
        pm.oper_kier = "z";
        pm.data_dok = D("_data_dok");
        pm.uwagi = f.uwagi;
        pm.split = f.split;
        pm.kw_vat = f.kw_vat;
        pm.odnosnik = T("_odnosnik");
        const platform::Date on = f.data.empty() ? pm.data_dok : f.data;
        pm.marks = [on](suite::PostingUndo& undo, bool cash) {
            sales::mark_payment(undo, on, cash);
        };
        bool kasa = false;
        r.zaplacono = suite::zaplac(pm, &kasa);
        sum = platform::e_round(sum + f.kwota, 2);
        vat_paid = platform::e_round(vat_paid + f.kw_vat, 2);
        p.tab_zn.do_kasy = kasa ? 1 : 0;
        if (sum == platform::e_round(wart_zapl, 2)) break;
        const Value lines =
            Value::array({Value("Nie dokonano zapl`aty za cal`a` wartos`c` dokumentu."),
                          Value("Do zapl`aty pozostal`o: " +
                                platform::alltrim(platform::str(wart_zapl - sum, 13, 2)))});
        if (!tk::decyzja(true, Value("Chcesz wpl`acic` pozostal`a` kwote`?"), 0, 0, lines)) break;
    }
    r.do_rozr = sum;
    r.do_r_podat = vat_paid;
    return r;
}

// The payment to finance-accounting, converted to PLN first for a currency document.
void payment_to_fk(Posting& p, Paid& r) {
    const double sp_fk = N("sp_fk");
    if (!r.zaplacono || !code_in(p.op, "45a5b5c") || !(L("_wrk_fk") && L("p_fk")) ||
        !(sp_fk == 1 || sp_fk == 2 || L("sp_dodfk")) ||
        !(sp_fk == 1 || tk::decyzja(true, Value("Czy przesl`ac` zapl`ate` do FK ?"))))
        return;
    const std::string waluta = T("_waluta");
    if (waluta != "PLZ" && waluta != "PLN") {
        Value kurs;
        Value pln;
        if (!suite::currency::przelicz_na_zl(r.do_rozr, waluta, V("_data_dok"), pln, "z", kurs)) {
            r.zaplacono = false;
        } else {
            r.do_rozr = pln.as_num();
            set("_wart_kursu", kurs);
            if (r.do_r_podat != 0) {
                Value vat_pln;
                if (suite::currency::przelicz_na_zl(r.do_r_podat, waluta, V("_data_dok"), vat_pln,
                                                    "z", kurs))
                    r.do_r_podat = vat_pln.as_num();
                else
                    r.zaplacono = false;
            }
        }
    }
    if (!r.zaplacono) return;
    mv::PrivateScope amounts;
    amounts.declare("_wartosc", Value(r.do_rozr));
    amounts.declare("_wart_wyp", Value(r.do_rozr));
    amounts.declare("_vat_wart", Value(r.do_r_podat));
    amounts.declare("_vat_wyp", Value(r.do_r_podat));
    amounts.declare("_vat_wpl", Value(0));
    amounts.declare("_wart_wpl", Value(0));
    suite::FkPosting f;
    f.rodzaj = "";
    f.kier = "r";
    f.kontrahent = T("_kontrahent");
    f.data = D("_data_dok");
    f.dokument = p.dokk;
    f.nr_dowodu = p.nrr;
    f.data_dok = D("_data_dok");
    f.kwoty_dok = true;
    f.uwagi = T("_uwagi_fk");
    if (suite::do_efki(f)) p.tab_zn.do_fk = 1;
}

// The document in settlements as a payable to the supplier, with an immediate payment.
void settlement(Posting& p) {
    const Kind& k = p.kind;
    const double sp_rozr = N("sp_rozr");
    if (!(L("_wrk_rozrach") && k.magazyn > "2" && k.oper_kier == "z") || sp_rozr == 3) return;
    const bool korekta = code_in(p.op, "5|5a|5b|5c");
    const bool lustro = !platform::alltrim(T("cOdnLustrz")).empty() && p.lLustrzane;
    const double lst = N("sp_lst_net");
    const double dodaj_p = N("dodaj_p");
    // The amount (and VAT) passed to settlements, NETTO when asked for a mirrored document.
    const auto amounts = [&](bool netto, bool lKwNetto, double& do_rozr, double& do_r_podat) {
        do_rozr = 0;
        do_r_podat = 0;
        if (T("_waluta") == "PLN") {
            if (korekta && p.op != "5") {
                do_rozr = N("s_r_netto") + N("s_r_podat") + dodaj_p;
                do_r_podat = N("s_r_podat") + dodaj_p;
            } else {
                do_rozr = N("_global_wart") + (netto ? dodaj_p : N("_kw_podatku") + dodaj_p);
                do_r_podat = lustro && ((lst == 2 && lKwNetto) || lst == 1)
                                 ? dodaj_p
                                 : N("_kw_podatku") + dodaj_p;
            }
        } else {
            do_rozr = header("wal_wart").as_num(0) + (netto ? 0 : header("wal_vat").as_num(0));
        }
        do_rozr = rounded(do_rozr);
        do_r_podat = rounded(do_r_podat);
    };
    if (sp_rozr == 2 && !tk::decyzja(true, Value("Czy przesl`ac` informacje do rozrachunko`w ?"))) {
        // Not passed now: a purchase saved again under another supplier or supplier's document
        // than its postings stand under, or with another amount than they hold, is no longer
        // marked as passed (see the sales save). A mirrored document whose NETTO is asked for
        // may stand with either amount.
        std::vector<double> owed;
        double a = 0, v = 0;
        amounts(lustro && lst == 1, lustro && lst == 1, a, v);
        owed.push_back(a);
        if (lustro && lst == 2) {
            amounts(true, true, a, v);
            owed.push_back(a);
        }
        if (L("czy_edycja") && sales::settlement_left_under_other_data(
                                   "z", T("_dok_obcy"), T("_nr_obcy"), T("_kontrahent"), owed))
            p.tab_zn.rozrach_taken_back = true;
        return;
    }
    // The editor opens the settlements table whenever the module is there.
    db::WorkArea* rzp = db::areas().find("rozrach");
    if (!rzp) return;
    db::WorkArea& rz = *rzp;
    const std::string r_uwagi(static_cast<size_t>(db::field_width(rz, "uwagi")), ' ');
    bool lKwNetto = false;
    const bool netto =
        lustro &&
        (lst == 1 ||
         (lst == 2 && (lKwNetto = tk::decyzja(true, Value("Do rozrachunko`w przesl`ac` kwote` "
                                                          "NETTO?")))));
    double do_rozr = 0, do_r_podat = 0;
    amounts(netto, lKwNetto, do_rozr, do_r_podat);
    if (korekta && !L("czy_edycja") && header("rozrach").as_log(false)) return;
    // The settlement data the header lacks. A return or correction settles against the
    // supplier's document its header names as corrected; the window may still change it.
    Value dk_roz, nr_roz;
    if (korekta) {
        const std::string kzp_dokum = T("_kzp_dokum");
        dk_roz = Value(platform::alltrim(kzp_dokum).empty() ? std::string("Fo ")
                                                            : platform::padr(kzp_dokum, 3));
        nr_roz = Value(platform::padr(T("_kzp_numer"), 50));
    }
    Value data_plat = V("_data_plat"), forma_plat = V("_forma_plat");
    Value uwagi(r_uwagi);
    if (!data_plat.is_date() || data_plat.date().empty() ||
        platform::alltrim(forma_plat.as_str()).empty()) {
        documents::SettleData s;
        s.no_empty = Value(true);
        if (korekta) {
            s.dk_roz = &dk_roz;
            s.nr_roz = &nr_roz;
        }
        if (!L("czy_edycja")) s.r_uwagi = &uwagi;
        s.czy_sprzed = Value(false);
        s.d_dok = V("_data_dok");
        s.d_plat = &data_plat;
        s.forma_zapl = &forma_plat;
        s.dok_info = V("_dokument");
        s.nr_dok_info = V("text_dowodu");
        s.d_wpl = V("_data_wpl");
        documents::add_rozrach(s);
        set("_data_plat", data_plat);
        set("_forma_plat", forma_plat);
    }
    suite::Settlement e;
    e.oper_kier = "z";
    e.dokument = T("_dok_obcy");
    e.nr_dowodu = T("_nr_obcy");
    e.kontrahent = T("_kontrahent");
    e.waluta = T("_waluta");
    e.wartosc = do_rozr;
    e.wal_wart = T("_waluta") == "PLN" ? 0 : do_rozr;
    e.forma_plat = T("_forma_plat");
    const double da = N("sp_rozr_da");
    e.data_dok = da == 2 ? D("_data_wpl") : da == 3 ? D("_data_wst") : D("_data_dok");
    e.data_plat = D("_data_plat");
    e.nowy = true;
    e.dok_obcy = dk_roz.is_char() ? dk_roz.str() : std::string();
    e.nr_obcy = nr_roz.is_char() ? nr_roz.str() : std::string();
    if (!L("czy_edycja")) e.uwagi = uwagi.as_str();
    e.data_wpl = D("_data_wpl");
    e.odnosnik = T("_odnosnik");
    e.data_sprz = D("_data_wst");
    e.kw_vat = do_r_podat;
    // The header's mark of the settlement goes with the entry, in its undo: a kill between them
    // would leave an entry a statement's settlement run posts a second time.
    e.marks = [](suite::PostingUndo& undo) { sales::mark_settlement(undo, true); };
    // A document opened again owes once: what it posted before is taken off the entry where it
    // stands, whatever supplier or supplier's document that entry names, in the same write.
    if (!suite::zapis_rozr(e)) return;
    Paid paid;
    if (suite::document_due("z", T("_odnosnik"), nullptr) != 0 && N("sp_zaplac") == 1 &&
        tk::decyzja(false, Value("Czy dokonac` pl`atnos`ci dokumentu ?")))
        paid = pay(p);
    if (N("p_query") > 2)
        tk::kom3(Value("Pozycja zostal`a wl`a`czona do rozrachunko`w !"), 0, 0, 3);
    select(area("naglowek"));
    p.tab_zn.rozrach = true;
    payment_to_fk(p, paid);
}

}  // namespace

bool ok_data_wpisu(Value& nowa_data, const Value& old_data) {
    if (nowa_data.is_date() && old_data.is_date() && nowa_data.date().jd < old_data.date().jd) {
        tk::kom3(Value("Data wpisu nie mox`e byc` mniejsza nix` data inwentaryzacji !"), 0, 0, 3);
        nowa_data = old_data;
        return false;
    }
    return true;
}

platform::Date data_wp_rycz(platform::Date data_pocz) {
    namespace term = platform::term;
    const Value colours = term::k_set_zestaw(Value(38));
    Value data_wpisu(data_pocz);
    {
        tk::WindowGuard window(tk::_rozwin(-2, 10, 22, 14, 59, "Wprowadz` date`", Value(38)));
        term::devpos(12, 25);
        term::devout(platform::text::_p("Data wpisu do ewidencji ryczal`tu"));
        term::devpos(13, 25);
        const std::string label = platform::text::_p("    (rubryka (2)) :");
        term::devout(label);
        auto g = tk::Get::ref(13, 25 + static_cast<int>(label.size()) + 1, data_wpisu, "", "");
        const Value start(data_pocz);
        g->valid([&data_wpisu, start](tk::Get&) { return ok_data_wpisu(data_wpisu, start); });
        tk::GetList list{g};
        tk::readmodal(list);
    }
    term::k_set_zestaw(colours);
    return data_wpisu.is_date() ? data_wpisu.date() : data_pocz;
}

bool makes_postings() {
    const Kind k = kind_of(T("_dokument"));
    if (!k.found) return false;
    const std::string op = T("operacja");
    // The first test of each posting below, without the questions that follow it.
    const bool ksiega = L("_wrk_ksiega") && L("p_ksiega");
    const bool ryczalt = L("_wrk_ryczalt") && L("p_ryczalt");
    const bool book = (op == "9" && ryczalt && k.ksiega != "0") ||
                      (ksiega && k.ksiega != "0" && (k.magazyn > "2" || k.oper_kier == "i") &&
                       N("_global_wart") != 0);
    const bool vat =
        L("p_vat") && k.magazyn > "2" && k.oper_kier == "z" && L("_wrk_vat") && N("sp_vat") != 3;
    const double sp_fk = N("sp_fk");
    const bool fk = L("_wrk_fk") && L("p_fk") && (sp_fk == 1 || sp_fk == 2 || L("sp_dodfk"));
    const bool settle =
        L("_wrk_rozrach") && k.magazyn > "2" && k.oper_kier == "z" && N("sp_rozr") != 3;
    return book || vat || fk || settle;
}

void post_document(PostingMarks& tab_zn, PostingMarks& tab_zn_lstrz, bool lLustrzane) {
    mv::PrivateScope scope;
    Posting p{T("operacja"), T("_dokument"), T("text_dowodu"), kind_of(T("_dokument")),
              tab_zn,        tab_zn_lstrz,   lLustrzane};
    if (code_in(p.op, "45a5b5c")) {
        p.dokk = T("_dok_obcy");
        p.nrr = T("_nr_obcy");
    }
    if (!p.kind.found) return;
    // Each posting on its own: one that raises an error is said, leaves its mark unset, and the
    // next still runs.
    using platform::tk::follow_up_step;
    follow_up_step([&] { book(p); });
    follow_up_step([&] {
        vat_figures(p, scope);
        vat_register(p, scope);
    });
    follow_up_step([&] { finance(p); });
    follow_up_step([&] { settlement(p); });
}

}  // namespace warehouse
