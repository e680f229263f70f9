// A saved sales document passed on to settlements and payments: the receivable recorded in
// ROZRACH under the customer's or the payer's code (after a question and the settlement-data
// window when the settings ask), by the settlement rule of documents (what the stored document
// posted taken off where it stands, after a question when that is under other data: an edit
// changed the customer, kind or number, or an earlier save that changed them was cut short
// before its settlement), then payments one pass at a time, each sent to finance-accounting when the settings
// ask. The header's settlement mark is written with the entry it stands for. The header's work
// area comes back as it was.
#include <vector>

#include "documents/book_posting.h"
#include "documents/currency.h"
#include "documents/documents.h"
#include "documents/settle_data.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/amounts.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/posting/posting.h"
#include "platform/toolkit/messages.h"
#include "sales/rules/rules.h"
#include "sales/services/internal.h"
#include "sales/services/services.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

Date date_of(const Value& v) {
    return v.is_date() ? v.date() : Date{};
}

bool empty_code(const std::string& code) {
    return alltrim(code).empty() || val(code) == 0;
}

Date date_var(const char* name) {
    return date_of(memvar::value(name));
}

// One payment's transfer to finance-accounting; false when a conversion failed.
bool payment_to_fk(double& kwota, double& vat, Value& marks) {
    const std::string waluta = memvar::text("_waluta");
    if (waluta != "PLN" && waluta != "PLZ") {
        Value kurs = memvar::log("jeden_kurs") ? memvar::value("_wart_kursu") : Value();
        Value pln;
        if (!suite::currency::przelicz_na_zl(kwota, waluta, memvar::value("_data_dok"), pln, "s",
                                             kurs))
            return false;
        kwota = pln.as_num();
        if (vat != 0) {
            Value vat_pln;
            Value same_rate = kurs;
            if (!suite::currency::przelicz_na_zl(vat, waluta, memvar::value("_data_dok"), vat_pln,
                                                 "s", same_rate))
                return false;
            vat = vat_pln.as_num();
        }
    }
    memvar::PrivateScope amounts;
    amounts.declare("_wartosc", Value(kwota));
    amounts.declare("_wart_wpl", Value(kwota));
    amounts.declare("_vat_wart", Value(vat));
    amounts.declare("_vat_wpl", Value(vat));
    amounts.declare("_wart_wyp", Value(0));
    amounts.declare("_vat_wyp", Value(0));
    suite::FkPosting p;
    p.rodzaj = "";
    p.kier = "r";
    p.kontrahent = memvar::text("_kontrahent");
    p.data = date_of(documents::data_ksieg(Value("fk")));
    p.dokument = memvar::text("_dokument");
    p.nr_dowodu = memvar::text("text_dowodu");
    p.data_dok = date_var("_data_dok");
    // A payment has no account split of its own: it is posted from the payment's amounts above.
    p.kwoty_dok = true;
    p.id_kurs = memvar::text("id_kurs_ks");
    p.kurs = memvar::num("kurs_ks");
    p.uwagi = memvar::text("_uwagi_fk");
    if (suite::do_efki(p) && marks.is_array() && marks.arr().size() >= 4) marks.arr()[3] = Value(1);
    return true;
}

// The term and form of payment given in the settlement-data window reach the saved header,
// whose fields the printout and the register read.
void header_takes_the_payment(db::WorkArea& n) {
    if (n.eof()) return;
    const Value forma(memvar::text("_forma_plat"));
    const Value data(date_var("_data_plat"));
    if (db::field_text(n, "forma_plat") == padr(forma.str(), db::field_width(n, "forma_plat")) &&
        db::field_value(n, "data_plat").is_date() &&
        db::field_value(n, "data_plat").date().jd == data.date().jd)
        return;
    db::AreaGuard area(n.number());
    if (!db::_rec_lock()) return;
    struct Unlock {
        ~Unlock() { db::_db_unlock(1); }
    } unlock;
    db::put_field(n, "forma_plat", forma);
    db::put_field(n, "data_plat", data);
    n.table().flush_record();
}

// The gross (and VAT) the saved header owes in settlements, rounded as they are passed there:
// in the document's currency (no VAT) when it is kept in one.
double header_gross(db::WorkArea& n, bool waluta, double* vat_out) {
    double brutto, vat;
    if (waluta) {
        brutto = db::field_num(n, "wal_wart") + db::field_num(n, "wal_vat");
        vat = 0;
    } else {
        brutto = db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku");
        vat = db::field_num(n, "kw_podatku");
    }
    const double zaokr = memvar::num("sp_zaokr");
    if (vat_out) *vat_out = suite::licz_zaokr(vat, zaokr);
    return suite::licz_zaokr(brutto, zaokr);
}

}  // namespace

void settlement_not_passed_on(Value& tab_przes) {
    const double faktura = memvar::num("_faktura");
    if (!memvar::log("czy_edycja") || !memvar::log("_wrk_rozrach") || !memvar::log("czy_fakt") ||
        memvar::num("sp_rozr") == 3 || (faktura >= 11 && faktura <= 14))
        return;
    const bool by_customer = memvar::num("sp_kontr") == 1 || empty_code(memvar::text("_platnik"));
    const std::string sent = by_customer ? memvar::text("_kontrahent") : memvar::text("_platnik");
    std::vector<double> owed;
    if (db::WorkArea* n = db::areas().find("naglowek")) {
        db::KeepArea keep(n, db::KeepArea::kOrderRecord);
        n->set_order(3);
        if (n->seek(Value(branch_key() + memvar::text("_odnosnik"))))
            owed.push_back(header_gross(*n, documents::jestwaluta(), nullptr));
    }
    if (settlement_left_under_other_data("s", memvar::text("_dokument"),
                                         memvar::text("text_dowodu"), sent, owed) &&
        tab_przes.is_array() && tab_przes.arr().size() >= 2)
        tab_przes.arr()[1] = Value();
}

bool rozr_zapl(Value& tab_przes, Value& rozr_wart, Value& zaplacono, const Value& _data_z,
               const Value& _uw, const Value& lWaluta, const Value& wart_zapl, Value& rozr_kw_pod,
               const Value& wyb_spl_pay) {
    if (alltrim(memvar::text("_waluta")).empty()) memvar::assign("_waluta", Value("PLN"));
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return true;
    const int selected = db::areas().current_area();
    Value saved;
    db::zap_obszar(saved, "NAGLOWEK", 3);
    db::areas().select_area(selected);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    n->seek(Value(branch_key() + memvar::text("_odnosnik")));
    const bool waluta = lWaluta.as_log(false);
    double vat = 0;
    const double brutto = header_gross(*n, waluta, &vat);
    (void)wart_zapl;  // the amount due is the settlement's own (see the payment passes)
    rozr_wart = Value(brutto, 15, 2);
    rozr_kw_pod = Value(vat, 15, 2);

    db::WorkArea* dok = db::areas().find("dokument");
    const std::string kind_rozrach = dok && !dok->eof() ? db::field_text(*dok, "rozrach") : "";
    if (!memvar::log("_wrk_rozrach") || !memvar::log("czy_fakt") || brutto == 0 ||
        memvar::num("sp_rozr") == 3 || kind_rozrach == "0")
        return true;

    db::WorkArea* rz = db::areas().find("rozrach");
    std::string r_uwagi(rz ? static_cast<size_t>(db::field_width(*rz, "uwagi")) : 0, ' ');
    const double sp_kontr = memvar::num("sp_kontr");
    const std::string kontrahent = memvar::text("_kontrahent");
    const bool no_payer = empty_code(memvar::text("_platnik"));
    if (memvar::num("sp_rozr") == 2 || (sp_kontr == 2 && no_payer)) {
        Value lines;
        if (sp_kontr == 2 && no_payer)
            lines =
                Value::array({Value("Format wybranego dokumentu nie przewiduje kodu pl`atnika."),
                              Value("Zaste`pczo przesl`any zostanie kod kontrahenta.")});
        if (!tk::decyzja(true, Value("Czy przesl`ac` informacje do rozrachunko`w ?"), 0, 0,
                         lines)) {
            // Not passed now: a document saved again under other data than its postings stand
            // under is no longer marked as passed, and is passed by the next save or the
            // statement's settlement run.
            const std::string sent =
                sp_kontr == 1 || no_payer ? kontrahent : memvar::text("_platnik");
            if (memvar::log("czy_edycja") &&
                settlement_left_under_other_data("s", memvar::text("_dokument"),
                                                 memvar::text("text_dowodu"), sent, {brutto}) &&
                tab_przes.is_array() && tab_przes.arr().size() >= 2)
                tab_przes.arr()[1] = Value();
            return true;
        }
    }
    std::string ten_kontr;
    if (sp_kontr == 1 || no_payer) {
        ten_kontr = kontrahent;
        if (alltrim(memvar::text("_platnik")).empty())
            memvar::assign("_platnik", Value(kontrahent));
    } else {
        ten_kontr = memvar::text("_platnik");
    }

    const double faktura = memvar::num("_faktura");
    const bool edycja = memvar::log("czy_edycja");
    const bool correction = faktura >= 11 && faktura <= 14;
    if (memvar::num("sp_rr_dane") == 2 || correction || date_var("_data_plat").empty() ||
        alltrim(memvar::text("_forma_plat")).empty()) {
        if (date_var("_data_plat").empty())
            memvar::assign("_data_plat", Value(Date{date_var("_data_dok").jd +
                                                    static_cast<int32_t>(documents::term_plat())}));
        Value uwagi(r_uwagi);
        documents::SettleData s;
        s.no_empty = Value(true);
        s.r_uwagi = edycja ? nullptr : &uwagi;
        s.czy_sprzed = Value(true);
        s.d_dok = memvar::value("_data_dok");
        s.d_plat = &memvar::get("_data_plat");
        s.forma_zapl = &memvar::get("_forma_plat");
        s.dok_info = db::field_value(*n, "dokument");
        s.nr_dok_info = db::field_value(*n, "nr_dowodu");
        documents::add_rozrach(s);
        if (!edycja) r_uwagi = uwagi.as_str(r_uwagi);
        header_takes_the_payment(*n);
    }

    const std::string old_kont = memvar::text("_old_kont");
    const std::string dokument = memvar::text("_dokument"), numer = memvar::text("text_dowodu");
    const std::string odnosnik = memvar::text("_odnosnik");
    // The stored document's postings stand under other data: the edit changed the customer,
    // kind or number, or an earlier save that changed them was cut short before its settlement.
    const bool changed =
        edycja && ((!empty_code(old_kont) &&
                    (old_kont != kontrahent || memvar::text("_old_numer") != numer ||
                     memvar::text("_old_dok") != dokument)) ||
                   suite::posted_under_other_data("s", dokument, numer, ten_kontr, odnosnik));
    const bool take_off =
        changed && tk::decyzja(true, Value("Czy usuna`c` stary zapis w rozrachunkach ?"), 0, 0,
                               Value("Nasta`pil`a zmiana kontrahenta lub symbolu/nr dokumentu !"));

    // An entry under the old data that names no document (typed in the settlements, or made by
    // an older version) is the stored document's only by its data: taken down by the stored
    // document's value, as the operator asked, when nothing in settlements is the document's and
    // the stored document was passed there (its header's mark, carried into the header written
    // anew). One the stored document never passed (an entry another document left) stays.
    const bool stored_passed = db::field_value(*n, "rozrach").as_log(false);
    if (take_off && stored_passed && !empty_code(old_kont) && !suite::in_settlements(odnosnik)) {
        suite::Settlement c;
        c.oper_kier = "s";
        c.dokument = memvar::text("_old_dok");
        c.nr_dowodu = memvar::text("_old_numer");
        c.kontrahent = old_kont;
        c.waluta = memvar::text("_waluta");
        c.wartosc = -memvar::num("_old_wart");
        c.wal_wart = waluta ? c.wartosc : 0;
        c.nowy = false;
        c.kw_vat = memvar::num("_old_kw_pod");
        // The header's mark goes with the entry taken down, and stands again only with the
        // entry made below.
        c.marks = [](suite::PostingUndo& undo) { mark_settlement(undo, false); };
        if (suite::zapis_rozr(c) && tab_przes.is_array() && tab_przes.arr().size() >= 2)
            tab_przes.arr()[1] = Value();
    }

    // The header's mark as this save wrote it: an edit's is the stored one, carried for the
    // entry this step replaces.
    const bool header_in_settlements = !edycja && db::field_value(*n, "rozrach").as_log(false);
    if (!(faktura < 11 || !header_in_settlements)) {
        // A correction in settlements is not written again; what it posted under its old data
        // is taken off when the operator asks, and the header's mark with it.
        if (take_off &&
            suite::withdraw_settlement("s", odnosnik, suite::Withdrawal::take_off,
                                       [](suite::PostingUndo& undo) {
                                           mark_settlement(undo, false);
                                       }) &&
            tab_przes.is_array() && tab_przes.arr().size() >= 2)
            tab_przes.arr()[1] = Value();
        return true;
    }
    fs::raport(6012, "ROZRACH " + dokument + " " + numer + " Start");
    suite::Settlement e;
    e.oper_kier = "s";
    e.dokument = dokument;
    e.nr_dowodu = numer;
    e.kontrahent = ten_kontr;
    e.waluta = memvar::text("_waluta");
    e.wartosc = brutto;
    e.wal_wart = waluta ? brutto : 0;
    e.forma_plat = memvar::text("_forma_plat");
    e.data_dok = date_var("_data_dok");
    e.data_plat = date_var("_data_plat").empty() ? e.data_dok : date_var("_data_plat");
    e.nowy = true;
    if (!header_in_settlements) {
        e.dok_obcy = memvar::text("_dok_obcy");
        e.nr_obcy = memvar::text("_nr_obcy");
    }
    if (!edycja) e.uwagi = r_uwagi;
    e.data_wpl = e.data_dok;
    e.odnosnik = odnosnik;
    e.data_sprz = date_var("_data_wpl");
    e.kw_vat = vat;
    // What the stored document posted is taken off where it stands, in the same write, unless
    // the operator keeps its entry under the old data.
    e.keep_old = changed && !take_off;
    // The header's mark reaches the disk with its entry.
    e.marks = [](suite::PostingUndo& undo) { mark_settlement(undo, true); };
    int sposob = 0;
    if (!suite::zapis_rozr(e, &sposob)) return true;
    fs::raport(6012,
               "ROZR:" + dokument + " " + numer + " " + (sposob == 1 && edycja ? "lacz." : "End"));

    // What the document still owes in its entry (its own share, where another document joined
    // the entry), and the VAT of that: after a document already paid (in part) was edited, the
    // rest owes only the VAT the payments have not carried.
    double vat_due = 0;
    const double do_zaplaty = suite::document_due("s", odnosnik, &vat_due);
    const bool zaliczka = memvar::log("f_zalicz");
    if (!waluta && do_zaplaty != 0 && memvar::num("sp_zaplac") == 1 &&
        tk::decyzja(false, Value("Czy dokonac` pl`atnos`ci dokumentu ?"))) {
        Date data_z = date_of(_data_z);
        std::string uw = _uw.as_str();
        double amount = rozr_wart.as_num();
        if (!zaliczka) {
            if (data_z.empty()) data_z = date_var("_data_dok");
            uw = std::string(40, ' ');
            amount = do_zaplaty;
        }
        const double due = amount;
        double paid = 0;
        std::string forma = memvar::text("_forma_plat");
        bool split = false;
        // Each payment carries its share of the VAT still owed; the one that settles the rest
        // takes the rest of it. An advance invoice pays its own value, with its own VAT.
        const double vat_doc = zaliczka ? rozr_kw_pod.as_num() : vat_due;
        double vat_paid = 0, vat_pay = 0;
        const bool fk =
            memvar::log("_wrk_fk") && memvar::log("p_fk") &&
            (memvar::num("sp_fk") == 1 || memvar::num("sp_fk") == 2 || memvar::log("sp_dodfk"));
        for (;;) {
            amount = e_round(due - paid, 2);
            auto share = [&](double kwota) {
                return suite::payment_vat_share(vat_doc, due, paid, vat_paid, kwota);
            };
            vat_pay = share(amount);
            bool confirmed = true;
            bool recorded = false;
            if (!zaliczka) {
                suite::PaymentForm f;
                f.kwota = amount;
                f.data = data_z;
                f.uwagi = uw;
                f.forma = forma;
                f.split = split;
                f.kw_vat = vat_pay;
                f.vat_of = share;
                confirmed = suite::daj_plat(f, due, wyb_spl_pay.as_log(false));
                if (confirmed) {
                    amount = f.kwota;
                    data_z = f.data;
                    uw = f.uwagi;
                    forma = f.forma;
                    split = f.split;
                    vat_pay = f.kw_vat;
                }
            }
            if (confirmed) {
                suite::Payment p;
                p.sp_kasa = static_cast<int>(memvar::num("sp_kasa"));
                p.zapytaj = true;
                p.kontrahent = ten_kontr;
                p.data_zapl = data_z;
                p.forma_zapl = forma;
                p.kwota = amount;
                p.waluta = memvar::text("_waluta");
                p.dokument = dokument;
                p.nr_dowodu = numer;
                p.oper_kier = "s";
                p.data_dok = date_var("_data_dok");
                p.uwagi = uw;
                p.split = split;
                p.kw_vat = vat_pay;
                p.odnosnik = odnosnik;
                const Date on = data_z.empty() ? p.data_dok : data_z;
                p.marks = [on](suite::PostingUndo& undo, bool cash) {
                    mark_payment(undo, on, cash);
                };
                bool kasa = false;
                recorded = suite::zaplac(p, &kasa);
                zaplacono = Value(recorded);
                paid = e_round(paid + amount, 2);
                vat_paid = e_round(vat_paid + vat_pay, 2);
                if (tab_przes.is_array() && tab_przes.arr().size() >= 5)
                    tab_przes.arr()[4] = Value(kasa ? 1 : 0);
            }
            rozr_wart = Value(amount, 15, 2);
            rozr_kw_pod = Value(vat_pay, 15, 2);
            if (recorded && fk &&
                (memvar::num("sp_fk") == 1 ||
                 tk::decyzja(true, Value("Czy przesl`ac` zapl`ate` do FK ?")))) {
                double kw = amount, kv = vat_pay;
                if (!payment_to_fk(kw, kv, tab_przes)) zaplacono = Value(false);
            }
            if (zaliczka || !zaplacono.as_log(false) || paid == due) break;
            const Value lines =
                Value::array({Value("Nie dokonano zapl`aty za cal`a` wartos`c` dokumentu."),
                              Value("Do zapl`aty pozostal`o: " + alltrim(str(due - paid, 13, 2)))});
            if (!tk::decyzja(true, Value("Chcesz wpl`acic` pozostal`a` kwote`?"), 0, 0, lines))
                break;
        }
    }
    if (memvar::num("p_query") > 2)
        tk::kom3(Value("Pozycja zostal`a wl`a`czona do rozrachunko`w !"));
    if (tab_przes.is_array() && tab_przes.arr().size() >= 2) tab_przes.arr()[1] = Value(true);
    // A document saved again whose cash row stands (paid to cash at an earlier save, or passed
    // by a statement) keeps its header's cash mark, though no payment is asked of it now: the
    // header the save writes anew has none, and a statement would pass it to cash again.
    if (edycja && tab_przes.is_array() && tab_przes.arr().size() >= 5 &&
        tab_przes.arr()[4].as_num(0) == 0 && suite::w_kasie(ten_kontr, dokument, numer))
        tab_przes.arr()[4] = Value(1);
    return true;
}

}  // namespace sales
