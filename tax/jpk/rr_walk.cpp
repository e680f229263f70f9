// The JPK_FA_RR work tables and their invoice walk: the purchase documents of the period whose
// supplier-document kind is an RR invoice or an RR correction of the VAT register become one
// RRFAKTUR record each, their items of the flat-rate symbol "O" the RRWIERSZ records after it.
// A document's lines are gathered first and written only when every check passed; each fault is
// one entry of the run's error log.
#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/amounts.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "tax/jpk/jpk_internal.h"

using namespace platform;
namespace sj = platform::suite::jpk;

namespace tax::jpk {

namespace {

std::string text_of(db::WorkArea& w, const char* f) {
    return db::field_text(w, f);
}

// One item held in memory until its document has passed all checks. In a correction, value and
// refund are differences, not full amounts.
struct RrLine {
    std::string name, unit, quality;
    double qty = 0, price = 0, value = 0, pct = 0, refund = 0;
};

// The kind of the branch: its record current in DOKUMENT, or false.
bool kind_found(db::WorkArea& dk, const std::string& symbol) {
    // Moves the one DOKUMENT record that all callers share, so whatever is needed from the
    // previous kind must be read before the next call.
    return dk.seek(Value(suite::przeds() + suite::zaklad() + symbol));
}

}  // namespace

bool zr_fakt_rr() {
    return sj::create_work_table("RRFAKTUR");
}

bool zr_rrwiersz() {
    return sj::create_work_table("RRWIERSZ");
}

bool b_fa_rr(Date od, Date do_, bool& ok_dok, const std::string& doki_rr) {
    Value bn, ba, bp, bnip;
    // Without the enterprise's own data no record could be filled, so the walk is not started; the
    // answer stays true because the operator stopped nothing.
    if (!sj::jpk_podm(bn, ba, bp, bnip)) {
        ok_dok = false;
        return true;
    }
    const std::string p_2b = bp.as_str() + bnip.as_str();
    db::WorkArea& n = *db::areas().find("naglowek");
    db::WorkArea& p = *db::areas().find("pozycje");
    db::WorkArea& dk = *db::areas().find("dokument");
    db::WorkArea& sm = *db::areas().find("stan_mag");
    db::WorkArea& kh = *db::areas().find("kontrahe");
    db::WorkArea& rf = *db::areas().find("rrfaktur");
    db::WorkArea& rw = *db::areas().find("rrwiersz");
    const std::string branch = suite::przeds() + suite::zaklad();
    // The scope serves only to count the headers for the progress bar. It is lifted again before
    // the walk, which finds its end through in_period.
    db::cmx_set_scope(n, 0, Value(branch + dtos(od)));
    db::cmx_set_scope(n, 1, Value(branch + dtos(do_)));
    const uint64_t total = db::cmx_key_count(n);
    db::cmx_set_scope(n, 0, Value());
    db::cmx_set_scope(n, 1, Value());
    auto in_period = [&] {
        if (n.eof() || text_of(n, "przeds") + text_of(n, "zaklad") != branch) return false;
        const Value v = db::field_value(n, "data_dok");
        const Date d = v.is_date() ? v.date() : Date{};
        return d.jd >= od.jd && d.jd <= do_.jd;
    };
    // The seek may land on a later key than the one asked for, so in_period decides whether there
    // is anything to do. For a March period whose next document is dated 2 April, the function
    // returns true at once, with no window opened and ok_dok unchanged.
    n.seek(Value(branch + dtos(od)), true);
    if (!in_period()) return true;
    tk::WindowGuard note(tk::kom4(Value("raportowanie faktur...")));
    tk::WindowGuard bar(tk::initprogres());
    long long counter = 0;
    // Decides whether the price is part of the stock key built for each item.
    const bool ceny = memvar::log("sp_ceny");
    // Each document has its flag; a fault of any document stays a fault of the run, so that no
    // file leaves out a document the error log names.
    bool doc_ok = true;
    for (; in_period(); n.skip(1)) {
        // Carries over the previous document's flag. It is done here because the many continue
        // statements skip the end of the loop body, and before the operator's stop is tested, so a
        // stop loses no fault.
        if (!doc_ok) ok_dok = false;
        doc_ok = true;
        ++counter;
        tk::goprogres(static_cast<double>(counter), static_cast<double>(total));
        if (tk::przerwa_z_interwalem(10, counter)) return false;
        if (!db::field_value(n, "aktualny").as_log(false)) continue;
        const std::string kind = text_of(n, "dokument");
        // The chosen kinds are one text, and the document's symbol is looked for inside it.
        if (!contains(kind, doki_rr)) continue;
        const std::string obcy = text_of(n, "dok_obcego");
        if (!kind_found(dk, obcy)) {
            log_entry({"Brak dokumentu " + alltrim(obcy) + " w bazie DOKUMENT.dbf"});
            doc_ok = false;
            continue;
        }
        // The supplier's document must be of a register kind with stock effect "5" and vat "0" or
        // "1". Anything else is simply not an RR document: it is passed over with no log entry and
        // no fault.
        if (alltrim(text_of(dk, "rodz_ewid")).empty() || alltrim(text_of(dk, "nr_ewid")).empty() ||
            text_of(dk, "magazyn") != "5" || !contains(text_of(dk, "vat"), "0,1"))
            continue;
        // Read now, because the next lookup moves DOKUMENT to the document's own kind.
        const bool korekta = text_of(dk, "vat") == "1";
        if (!kind_found(dk, kind)) {
            log_entry({"Brak dokumentu " + alltrim(kind) + " w bazie DOKUMENT.dbf"});
            doc_ok = false;
            continue;
        }
        const std::string mag = text_of(dk, "magazyn");
        if (!rr_kind(text_of(dk, "oper_kier"), mag, text_of(dk, "vat"))) continue;
        const bool minus = mag == "4";
        const std::string doc = description();
        const std::string odn = text_of(n, "odnosnik");
        std::vector<RrLine> lines;
        double sum_value = 0, sum_refund = 0;
        // The key asks for item 1, the number padded to five characters as it stands in the index.
        // A document whose item 1 is missing counts as having no items.
        if (!p.seek(Value(branch + odn + str(1, 5)))) {
            log_entry({"Dokument " + doc + " - brak pozycji dokumentu."});
            doc_ok = false;
        } else {
            for (; !p.eof() && text_of(p, "odnosnik") == odn &&
                   text_of(p, "przeds") + text_of(p, "zaklad") == branch;
                 p.skip(1)) {
                // Items with another VAT symbol are left out of both the rows and the sums.
                if (text_of(p, "vat_symbol") == "O") {
                    RrLine l;
                    const double cena = db::field_num(p, "cena");
                    // The price takes part in the key only when sp_ceny is on: a price of 12.5
                    // goes in as 12.50 padded to 13 characters, otherwise 0.00 padded the same
                    // way. Width and order must match order 2 of STAN_MAG, or no item is found.
                    const std::string key = text::_pl(branch + "11" + text_of(p, "material") +
                                                      str(ceny ? cena : 0, 13, 2) +
                                                      str(db::field_num(p, "magazyn"), 3, 0));
                    if (sm.seek(Value(key))) {
                        l.name = alltrim(text_of(sm, "nazwa_mat"));
                        const std::string jm = text_of(sm, "jm");
                        // A missing unit leaves the field empty and is not a fault; only missing
                        // goods are.
                        if (!alltrim(jm).empty()) l.unit = alltrim(suite::jm_nazwa(Value(jm)));
                        l.quality = alltrim(text_of(sm, "jakosc_rr"));
                    } else {
                        log_entry({"Dokument " + doc,
                                   "Pozycja " + alltrim(text_of(p, "nr_poz")) + " material` " +
                                       alltrim(text_of(p, "material")),
                                   "Brak towaru w magazynie."});
                        doc_ok = false;
                    }
                    const double ilosc = db::field_num(p, "ilosc");
                    l.qty = ilosc;
                    l.price = cena;
                    // Value and refund are rounded item by item: 100 at 1.50 gives 150.00, and at
                    // a rate of 7 the refund is 10.50.
                    l.value = e_round(ilosc * cena, 2);
                    l.pct = suite::getprocptu(Value("O"));
                    l.refund = e_round(l.value * l.pct / 100, 2);
                    // Stock effect "4" turns the signs of price, value and refund but not of
                    // quantity, so quantity times price still gives the value: 10 at 2.00 becomes
                    // 10 at -2.00, value -20.00. This branch goes first, so such a kind never
                    // reaches the difference below.
                    if (minus) {
                        l.price = -l.price;
                        l.value = -l.value;
                        l.refund = -l.refund;
                    } else if (korekta) {
                        // A correction reports the change against the old price and old rate. With
                        // quantity 100, price 1.50 lowered to 1.40 and a rate of 7 both times,
                        // value is 140.00 - 150.00 = -10.00 and refund 9.80 - 10.50 = -0.70.
                        // Quantity is set to 0 while price keeps the new 1.40, so the value cannot
                        // be recomputed from the row.
                        const double old_value = e_round(ilosc * db::field_num(p, "old_cw"), 2);
                        const double old_refund = e_round(
                            old_value * suite::getprocptu(db::field_value(p, "old_vat")) / 100, 2);
                        l.qty = 0;
                        l.value -= old_value;
                        l.refund -= old_refund;
                    }
                    // Adding the rounded amounts keeps the invoice totals equal to the sum of its
                    // rows.
                    sum_value += l.value;
                    sum_refund += l.refund;
                    lines.push_back(l);
                }
                // The first item with a fault ends the document, so its later items are not
                // checked or logged.
                if (!doc_ok) break;
            }
        }
        // A document without any item of symbol "O" gets no record and is no fault.
        if (!doc_ok || lines.empty()) continue;
        const std::string kontrahent = text_of(n, "kontrahent");
        Value kn, ka, kp, knip;
        // The order matters: the seek puts KONTRAHE on the supplier, and jpk_kontr, which is given
        // no key, comes after it. The personal number below is read from the same record.
        if (alltrim(kontrahent).empty()) {
            log_entry({"Dokument " + doc + " - brak kontrahenta."});
            doc_ok = false;
        } else if (!kh.seek(Value(suite::przeds() + kontrahent))) {
            log_entry({"Dokument " + doc + " - brak kontrahenta w bazie kontrahento`w."});
            doc_ok = false;
        } else if (!sj::jpk_kontr(kn, &ka, &kp, &knip)) {
            doc_ok = false;
        }
        if (!doc_ok) continue;
        // A farmer without a tax number (the party routine says "BRAK") is named by the
        // personal number.
        std::string p_2a = kp.as_str() + (knip.as_str() == "BRAK" ? "" : knip.as_str());
        if (p_2a.empty()) p_2a = alltrim(text_of(kh, "pesel"));
        if (p_2a.empty()) p_2a = "BRAK";
        // The number as the document holds it and its screens and printouts show it.
        const std::string number = alltrim(text_of(n, "nr_dowodu"));
        // The amount due comes from the header, not from the sums of the "O" items.
        const double due = db::field_num(n, "wartosc") + db::field_num(n, "kw_podatku");
        {
            // This guard ends with its block, before the one for RRWIERSZ is taken.
            db::AreaGuard g(rf.number());
            if (!rf.append_blank()) continue;
            db::put_field(rf, "P_1A", kn);
            db::put_field(rf, "P_1B", ka);
            db::put_field(rf, "P_1C", bn);
            db::put_field(rf, "P_1D", ba);
            db::put_field(rf, "P_2A", Value(p_2a));
            db::put_field(rf, "P_2B", Value(p_2b));
            db::put_field(rf, "P_4A", db::field_value(n, "data_dost"));
            db::put_field(rf, "P_4B", db::field_value(n, "data_dok"));
            db::put_field(rf, "P_4C1", Value(number));
            db::put_field(rf, "P_11_1", Value(sum_value));
            db::put_field(rf, "P_11_2", Value(sum_refund));
            db::put_field(rf, "P_12_1", Value(due));
            db::put_field(rf, "P_12_2", Value(suite::slownie(Value(due))));
            db::put_field(rf, "P_116_3", Value(true));
            db::put_field(rf, "RodzFa", Value(korekta ? "KOREKTA_RR" : "VAT_RR"));
            // Only a correction carries a reason and the number of the invoice it corrects.
            if (korekta) {
                db::put_field(rf, "PrzyczKor", Value(alltrim(text_of(n, "uwagi"))));
                db::put_field(rf, "NrKoryg", Value(alltrim(text_of(n, "kzp_numer"))));
            }
        }
        db::AreaGuard g(rw.number());
        for (const RrLine& l : lines) {
            if (!rw.append_blank()) break;
            // The same number as in P_4C1 of the invoice record; it is what ties the rows to their
            // invoice.
            db::put_field(rw, "P_4C2", Value(number));
            db::put_field(rw, "P_5", Value(l.name));
            db::put_field(rw, "P_6A", Value(l.unit));
            db::put_field(rw, "P_6B", Value(l.qty));
            db::put_field(rw, "P_6C", Value(l.quality));
            db::put_field(rw, "P_7", Value(l.price));
            db::put_field(rw, "P_8", Value(l.value));
            db::put_field(rw, "P_9", Value(l.pct));
            db::put_field(rw, "P_10", Value(l.refund));
        }
    }
    // The last document has no next round to carry its flag over, so it is done here.
    if (!doc_ok) ok_dok = false;
    return true;
}

}  // namespace tax::jpk
