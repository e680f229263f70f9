// The finance-accounting posting of a statement's unit: the predicates of the setting
// "Przesyl`ane kwoty:" (CZYFKTOWAR, CZYFKDOK), the values of an internal warehouse document
// (DAJ_GLOBAL_WEW), the amounts a document adds to its unit, and M_DO_EFKI, which converts a
// foreign-currency unit at the average NBP rate for income tax, hands it to the suite's FK
// posting (the same DO_EFKI the saves post through) and marks the documents.
#include <string>

#include "documents/book_posting.h"
#include "documents/currency.h"
#include "documents/vat_structure.h"
#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/messages.h"
#include "posting/posting.h"
#include "posting/runs/runs.h"
#include "tax/tax.h"
#include "tax/vat/vat.h"

using namespace platform;

namespace posting {

namespace {

// The position matters: fk_document_amounts fills these privates by index from an array in the
// same order, net before VAT in each pair. A name moved here must move there too.
const char* const kCategories[] = {
    "netto_uslugi", "vat_uslugi",      "netto_pozostale", "vat_pozostale", "netto_material",
    "vat_material", "netto_tow_handl", "vat_tow_handl",   "netto_wyr_got", "vat_wyr_got"};

}  // namespace

bool czyfktowar(int nZnacz) {
    return nZnacz == 2 && memvar::num("sp_fktowar") > 1;
}

// Any setting below 3 counts, 0 included, so in run 2 at least one of the two predicates holds; at
// 2 both do.
bool czyfkdok(int nZnacz) {
    return nZnacz == 2 && memvar::num("sp_fktowar") < 3;
}

// The stock effect is tested first, so "zk" with effect "1" gives "w". The purchase test is on the
// prefix, which takes in "zk_kor" and "zk_sn".
std::string symboper(const std::string& zn_fk, const std::string& magazyn) {
    if (magazyn == "1" || magazyn == "2") return "w";
    return zn_fk.rfind("zk", 0) == 0 ? "z" : "s";
}

void daj_global_wew(const std::string& odnosnik, double& l_wart, double& l_sp) {
    l_wart = l_sp = 0;
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p) return;
    db::KeepArea keep(p, db::KeepArea::kOrderRecord);
    p->set_order(1);
    const std::string key = suite::przeds() + suite::zaklad() + odnosnik;
    const int sp_cfk = static_cast<int>(memvar::num("sp_cfk"));
    // The key has no line number, so the soft seek lands on the document's first line, or on
    // another document's record when it has none; the loop condition then ends at once and both
    // sums stay 0.
    for (p->seek(Value(key), true);
         !p->eof() && db::field_text(*p, "przeds") + db::field_text(*p, "zaklad") +
                              db::field_text(*p, "odnosnik") ==
                          key;
         p->skip(1)) {
        // A further lot of a line is counted in that line's value.
        if (suite::lot_share()) continue;
        l_wart += suite::purchase_value();
        l_sp += suite::valuation_value(sp_cfk);
    }
}

bool fk_document_amounts(db::WorkArea& h, db::WorkArea& dk, const std::string& zn_fk,
                         Value& ackwoty) {
    suite::getsetptu_set(Value("ALL"), 3, 0);
    // The branches below fill only some of these privates, so all start from 0; otherwise a
    // warehouse document would post the category amounts of the document before it.
    for (const char* n : kCategories) memvar::assign(n, Value(0));
    for (const char* n : {"_global_wart", "_global_sp", "F_BRUTTO", "F_NETTO", "F_VAT"})
        memvar::assign(n, Value(0));
    const std::string odn = db::field_text(h, "odnosnik");
    const std::string magazyn = db::field_text(dk, "magazyn");
    const uint32_t rec = h.recno();
    if (magazyn != "1" && magazyn != "2") {
        // A purchase kind is split by rates only when p_vat is set; without it the ten categories
        // stay 0.
        if (czyfkdok(2) && (zn_fk.rfind("zk", 0) != 0 || memvar::log("p_vat"))) {
            Value wart_zal;
            // Only a document with a preceding reference passes its gross on, in the currency or
            // in złoty; for others wart_zal stays an empty value.
            if (val(db::field_text(h, "odn_poprz")) != 0)
                wart_zal =
                    Value(documents::jestwaluta()
                              ? db::field_num(h, "wal_wart") + db::field_num(h, "wal_vat")
                              : db::field_num(h, "wartosc") + db::field_num(h, "kw_podatku"));
            tax::vat::Structure s;
            tax::vat::strstawkowa("POZYCJE", zn_fk, Value(suite::zaklad()), odn, s,
                                  memvar::value("sp_stawki"), Value(), wart_zal);
            const double v[10] = {s.netto_uslugi,    s.vat_uslugi,     s.netto_pozostale,
                                  s.vat_pozostale,   s.netto_material, s.vat_material,
                                  s.netto_tow_handl, s.vat_tow_handl,  s.netto_wyr_got,
                                  s.vat_wyr_got};
            for (size_t i = 0; i < 10; ++i) memvar::assign(kCategories[i], Value(v[i]));
            // A sale kind that takes stock back (a reversing correction) posts with the sign
            // changed.
            if (zn_fk.rfind("sp", 0) == 0 && magazyn == "4") {
                // The sign is changed on copies, which are then written back to the privates: a
                // net of 100 with VAT of 23 becomes -100 and -23.
                Value c[10];
                for (size_t i = 0; i < 10; ++i) c[i] = memvar::value(kCategories[i]);
                documents::zmien_znak(Value(-1), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7],
                                      c[8], c[9]);
                for (size_t i = 0; i < 10; ++i) memvar::assign(kCategories[i], c[i]);
            }
        }
    } else if (czyfkdok(2)) {
        double l_wart = 0, l_sp = 0;
        daj_global_wew(odn, l_wart, l_sp);
        memvar::assign("_global_wart", Value(l_wart));
        memvar::assign("_global_sp", Value(l_sp));
    }
    // The header must stand on the posted document again, because przygktow reads its reference
    // and kind from the current record of NAGLOWEK.
    h.go_to(rec);
    // A symbol the rate-sum table does not hold counts as 0.
    auto total = [](const char* sym, int col) {
        return suite::getsetptu_get(Value(sym), col).value_or(0);
    };
    memvar::assign("F_BRUTTO", Value(total("ALL", 3)));
    // Column 3 of "A" is taken off the net: 1000 under "ALL" with 200 under "A" gives F_NETTO 800,
    // while F_BRUTTO and F_VAT are read unreduced.
    memvar::assign("F_NETTO", Value(total("ALL", 1) - total("A", 3)));
    memvar::assign("F_VAT", Value(total("ALL", 2)));
    // A one-stop-shop sale goes with its OSS sums, services and other goods apart; a sale that
    // takes stock back with the sign changed.
    memvar::assign("OSS_NETTO", Value(0));
    memvar::assign("OSS_VAT", Value(0));
    // This step does not depend on sp_fktowar. It replaces the service and other-goods categories
    // and the three totals set above: OSS sums of 100 and 23 under stock effect "4" give F_NETTO
    // -100, F_VAT -23 and F_BRUTTO -123.
    if (zn_fk.rfind("sp", 0) == 0 && db::field_text(dk, "rodz_ewid") == "OS") {
        Value oss[6];
        tax::osskwdok(odn, oss[0], oss[1], oss[2], oss[3], oss[4], oss[5]);
        const double sign = magazyn == "4" ? -1 : 1;
        const char* names[6] = {"OSS_NETTO",  "OSS_VAT",         "netto_uslugi",
                                "vat_uslugi", "netto_pozostale", "vat_pozostale"};
        for (size_t i = 0; i < 6; ++i) memvar::assign(names[i], Value(oss[i].as_num() * sign));
        const double n = memvar::num("OSS_NETTO"), v = memvar::num("OSS_VAT");
        memvar::assign("F_BRUTTO", Value(n + v));
        memvar::assign("F_NETTO", Value(n));
        memvar::assign("F_VAT", Value(v));
        h.go_to(rec);
    }
    memvar::assign("_wart_opak", Value(packaging::wart_opakow(odn)));
    bool go_on = true;
    // A refusal by przygktow does not return at once: the header's area and record are restored
    // first, and the caller learns of it from the result. Rows added to ackwoty before the refusal
    // are not taken out here.
    if (czyfktowar(2)) go_on = przygktow(symboper(zn_fk, magazyn), ackwoty);
    db::areas().select_area(h.number());
    h.go_to(rec);
    return go_on;
}

// Callers must go by the result, or by id_kurs_ks and kurs_ks, which are cleared on failure.
// wart_kks is not cleared when a rate was found but its record has a blank id_kurs.
bool income_tax_rate(Date cdata_wpl, std::string& id_kurs_ks, double& kurs_ks, double& wart_kks) {
    id_kurs_ks.clear();
    kurs_ks = wart_kks = 0;
    // The rate is looked up for the day before receipt: goods received on the 10th ask for the
    // 9th.
    if (suite::currency::dobra_wal(Value(Date{cdata_wpl.jd - 1}), false, memvar::text("_waluta"))) {
        db::WorkArea* w = db::areas().find("waluty");
        id_kurs_ks = w ? db::field_text(*w, "id_kurs") : std::string();
        kurs_ks = 3;
        wart_kks = suite::currency::wart_kursu(3);
    }
    if (kurs_ks != 0 && !alltrim(id_kurs_ks).empty()) return true;
    tk::kom3(Value::array(
                 {Value("Nie wybrano kursu s`redniego NBP  w walucie: " + memvar::text("_waluta")),
                  Value("dla potrzeb obliczenia podatku dochodowego"),
                  Value("Wartos`ci w walucie nie be`da` przeliczone na PLN !")}),
             0, 0, 5);
    id_kurs_ks.clear();
    kurs_ks = 0;
    return false;
}

// One posting can raise both counters: zapisz_lp receives ile_bad as well and adds each header it
// could not lock. With three headers and one locked elsewhere, ile_ok and ile_bad both grow by 1.
void count_posting(bool wynik, std::string_view all_odnosnik, int znacz, const Value& lp,
                   double& ile_ok, double& ile_bad) {
    const int selected = db::areas().current_area();
    if (wynik) {
        // zapisz_lp works on the current area, so NAGLOWEK is selected for it and the caller's
        // area is restored at the end.
        if (db::WorkArea* h = db::areas().find("naglowek")) db::areas().select_area(h->number());
        zapisz_lp(lp, ile_bad, all_odnosnik, Value(znacz));
        ++ile_ok;
    } else {
        ++ile_bad;
    }
    db::areas().select_area(selected);
}

namespace {

// The top row names the day being posted while a posting of one day or one document is sent;
// the two top rows are given back on every way out.
class DayRow {
  public:
    DayRow(bool show, Date d) : show_(show) {
        if (!show_) return;
        saved_ = term::savescreen(0, 0, 1, 79);
        const std::string date = dtoc(d);
        std::string line = " Dokumenty z dnia: " + date;
        // The 19 characters of the label and 61 for the date fill the 80 columns of the row; a
        // date of 10 characters gets 51 spaces. The size test keeps the unsigned subtraction from
        // wrapping round.
        line.append(date.size() < 61 ? 61 - date.size() : 0, ' ');
        term::devpos(0, 0);
        term::devout(line, term::k_norm(Value(0), Value(33)));
    }
    ~DayRow() {
        if (show_) term::restscreen(0, 0, 1, 79, saved_);
    }
    // A copy would restore the saved rows a second time, over whatever had been drawn since.
    DayRow(const DayRow&) = delete;
    DayRow& operator=(const DayRow&) = delete;

  private:
    bool show_;
    std::string saved_;
};

}  // namespace

// Expects the category privates and the rate-sum table to be filled already, as
// fk_document_amounts does. For a currency unit it converts them in place, so they must be built
// afresh before another call: 100 at a rate of 4 becomes 400, and a second pass would make it
// 1600.
bool m_do_efki(const FkUnit& u, double& ile_ok, double& ile_bad) {
    const DayRow day_row(u.show, u.dokdata);
    std::string id_kurs_ks;
    double kurs_ks = 0;
    db::WorkArea* h = db::areas().find("naglowek");
    double wart_kks = 0;
    if (documents::jestwaluta()) {
        // Without a rate the posting still goes on, with the amounts left in the currency, an
        // empty id_kurs and a rate of 0.
        if (income_tax_rate(u.cdata_wpl, id_kurs_ks, kurs_ks, wart_kks)) {
            documents::przel_stawki(wart_kks, Value("*"),
                                    !(h && db::field_value(*h, "od_brutta").as_log(false)));
            for (const char* n : kCategories)
                memvar::assign(n, Value(documents::wal2zl(memvar::num(n), Value(wart_kks))));
        }
    }
    // The suite's tables of finance-accounting, opened for this posting when the statement has
    // not opened them.
    if (!suite::ini_fk(suite::przeds(), suite::zaklad())) {
        // No header is marked here, and fk_release is not called, since the guard below is made
        // only once the tables are open.
        ++ile_bad;
        return false;
    }
    // Being made after day_row, this guard is destroyed before it: the tables are released first,
    // then the top rows are restored.
    struct Release {
        ~Release() { suite::fk_release(); }
    } release;
    // A single document with sp_fk_ednr off is posted without its nr_ksef; a collective run, or
    // any unit with the setting on, passes it.
    const bool numbered = !u.wszystkie && !memvar::log("sp_fk_ednr");
    // The category amounts are not among the fields filled here; they stay in the privates.
    suite::FkPosting p;
    p.rodzaj = "S";
    p.kier = u.zn_f;
    p.kontrahent = memvar::text("_kontrahent");
    p.data = u.dokdata;
    // A collective run stands for many documents, so the kind, number and document date are left
    // at their defaults.
    if (!u.wszystkie) {
        p.dokument = u.dokument;
        p.nr_dowodu = u.text_dowodu;
        p.data_dok = u.dokdata2;
    }
    p.ackwoty = u.ackwoty;
    p.kwoty_dok = u.kwoty_dok;
    p.id_kurs = id_kurs_ks;
    p.kurs = kurs_ks;
    p.uwagi = u.uwagi_fk;
    p.nr_ksef = numbered ? std::string() : u.nr_ksef;
    const int selected = db::areas().current_area();
    const bool wynik = suite::do_efki(p);
    db::areas().select_area(selected);
    // Mark 2 sets do_fk in the headers. The lp argument is empty because only mark 0 writes it.
    count_posting(wynik, u.all_odnosnik, 2, Value(), ile_ok, ile_bad);
    return wynik;
}

}  // namespace posting
