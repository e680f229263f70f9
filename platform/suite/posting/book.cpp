// The book of revenue and expenses (KSIEGA) and the lump-sum register (RYCZALT): one posting
// is one entry position lp of the branch and year, taken under the table's file lock, written
// whole or not at all.
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/posting/ledger_write.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"

namespace platform::suite {
namespace {

// Optional arguments may arrive as something other than text; such a value is stored as an empty
// string, so a text column is never handed another type.
Value text_or_empty(const Value& v) {
    return v.is_char() ? v : Value("");
}

// The code a statement's collective sale is handed over under (its documents' values, those
// of the other revenues as the additional value): the book has no such column, the entry goes
// into the column of the sales of goods and services, its additional value with it.
constexpr double kCollectiveSale = 20, kSalesColumn = 7;

// Code 20 becomes column 7 and any other number passes through unchanged, without a range check.
double book_column(const Value& kolumna) {
    const double k = kolumna.as_num();
    return k == kCollectiveSale ? kSalesColumn : k;
}

}  // namespace

// Returns the position lp the entry received, or 0 when nothing was posted. An entry over several
// columns becomes several records that share one lp.
double ksieguj(const BookEntry& e) {
    std::vector<std::pair<double, double>> lines;  // column, amount
    if (e.kolumna.is_array() && e.kwota.is_array()) {
        const Array &k = e.kolumna.arr(), &v = e.kwota.arr();
        // Columns and amounts are paired by index up to the shorter array, and zero amounts are
        // dropped: columns {3, 20} with amounts {0, 50} leave the single line (7, 50).
        for (size_t i = 0; i < k.size() && i < v.size(); ++i)
            if (v[i].as_num() != 0) lines.emplace_back(book_column(k[i]), v[i].as_num());
    } else if (e.kwota.as_num() != 0) {
        lines.emplace_back(book_column(e.kolumna), e.kwota.as_num());
    }
    const double wart_dod = e.wart_dod.is_num() ? e.wart_dod.num() : 0;
    // An entry that carries nothing but an additional value still needs a record to hold it, so it
    // gets one line with amount 0. With an array of columns there is no single column to choose,
    // and the line goes to column 0.
    if (lines.empty() && wart_dod != 0)
        lines.emplace_back(e.kolumna.is_array() ? 0 : book_column(e.kolumna), 0);
    if (lines.empty()) {
        not_posted("Kwota do zaksie`gowania ro`wna 0 !");
        return 0;
    }
    if (!e.data.is_date() || e.data.date().empty()) {
        not_posted("Brak daty ksie`gowania !");
        return 0;
    }
    // Taken after the argument checks, so a refused entry never touches the lock, and declared
    // outside the try, so it is still held while an exception unwinds the undo object.
    LedgerLock lock("ksiega", 1);
    db::WorkArea* w = lock.table();
    if (!w) return 0;
    const std::string rok = year_of(e.data.date());
    // The document reference comes from the private variable _odnosnik, not from the entry, so the
    // caller has to set it before posting.
    const std::string odnosnik = memvar::text("_odnosnik");
    double lp = 0;
    // Does two jobs: 0 means no record has been written yet, which decides where the additional
    // value goes, and afterwards it is the record the area is left on.
    uint32_t first = 0;
    try {
        PostingUndo undo;
        // The document's earlier entry gives way; its position stays the entry's in its year.
        lp = withdraw_document(*w, undo, odnosnik, rok);
        // A result of 0 from the withdrawal means there is no earlier position to reuse. The next
        // number is worked out under the file lock, so two stations cannot draw the same one.
        if (lp == 0) lp = next_position(*w, branch_key() + rok);
        for (const auto& [kol, kwota] : lines) {
            db::NewRecord r(w->table());
            put_branch(r);
            r.put("rok", Value(rok));
            r.put("lp", Value(lp, 7, 0));
            r.put("data", e.data);
            r.put("odnosnik", Value(odnosnik));
            r.put("dokument", text_or_empty(e.dokument));
            r.put("nr_dowodu", text_or_empty(e.nr_dowodu));
            r.put("kontrahent", text_or_empty(e.kontrahent));
            r.put("opis", text_or_empty(e.opis));
            r.put("opis_szcz", text_or_empty(e.opis_szcz));
            r.put("kolumna", Value(kol, 2, 0));
            r.put("kwota", Value(kwota, 15, 2));
            // The additional value belongs to the entry as a whole, so the first record alone
            // carries it: lines of 100 and 50 with an additional value of 30 store 30 and 0, and a
            // sum over the records counts it once.
            r.put("wart_dod", Value(!first ? wart_dod : 0.0, 15, 2));
            r.put("uwagi", text_or_empty(e.uwagi));
            r.put("id_kurs", text_or_empty(e.id_kurs));
            r.put("kurs_walut", Value(e.kurs_walut.is_num() ? e.kurs_walut.num() : 0, 1, 0));
            r.put("nr_ksef", text_or_empty(e.nr_ksef));
            append_under(*w, undo, r);
            if (!first) first = w->recno();
            w->table().flush_record();
            posting_point("book:record");
        }
        // Reached after the last line is written; an exception on any line skips it, and the entry
        // is then not kept in part.
        undo.commit();
    } catch (const std::exception& ex) {
        not_posted(tk::failure_text(ex));
        return 0;
    }
    // Leaves the book on the entry's first record rather than its last.
    w->go_to(first);
    return lp;
}

// Unlike the book, the register takes one record per entry, with the ten amounts side by side in
// kw_0 to kw_9. Returns its lp, or 0 when nothing was posted.
double ryczaltuj(const LumpSumEntry& e) {
    // The register's tables, when the caller has not opened them (a document's save opens only
    // the book's): taken for this posting and given back after it.
    struct OwnTables {
        bool opened = false;
        // Runs on every return path, but closes the set only if this call opened it. Because own
        // is declared before the lock, the lock is released before the tables are closed.
        ~OwnTables() {
            if (opened) db::_close_set("RYCZALT");
        }
    } own;
    if (!db::areas().find("ryczalt")) {
        const int selected = db::areas().current_area();
        own.opened = db::_open_set("RYCZALT | RYCZAL_S", "SS");
        // The caller's current area is selected again whether or not the opening succeeded.
        db::areas().select_area(selected);
        if (!own.opened) {
            not_posted("Brak otwartej bazy ryczalt !");
            return 0;
        }
    }
    bool any = false;
    // Tests for a nonzero amount, not a nonzero sum: 100 and -100 in two positions are still
    // posted.
    for (double k : e.kw) any = any || k != 0;
    if (!any) {
        not_posted("Kwota do zaksie`gowania ro`wna 0 !");
        return 0;
    }
    if (!e.data.is_date() || e.data.date().empty()) {
        not_posted("Brak daty ksie`gowania !");
        return 0;
    }
    if (month_closed("ryczal_s", e.data.date())) {
        not_posted("Miesia`c ewidencji ryczal`tu jest zamknie`ty !");
        return 0;
    }
    LedgerLock lock("ryczalt", 1);
    db::WorkArea* w = lock.table();
    if (!w) return 0;
    const std::string rok = year_of(e.data.date());
    double lp = 0;
    try {
        PostingUndo undo;
        const std::string odnosnik = memvar::text("_odnosnik");
        lp = withdraw_document(*w, undo, odnosnik, rok);
        if (lp == 0) lp = next_position(*w, branch_key() + rok);
        db::NewRecord r(w->table());
        put_branch(r);
        r.put("rok", Value(rok));
        r.put("lp", Value(lp, 7, 0));
        r.put("data", e.data);
        // A missing receipt date is stored as an empty date, so the column keeps its type.
        r.put("data_wpl", e.data_wpl.is_date() ? e.data_wpl : Value(Date{}));
        r.put("odnosnik", Value(odnosnik));
        r.put("opis", text_or_empty(e.opis));
        for (int i = 0; i < 10; ++i) r.put("kw_" + std::to_string(i), Value(e.kw[i], 15, 2));
        r.put("uwagi", text_or_empty(e.uwagi));
        r.put("id_kurs", text_or_empty(e.id_kurs));
        r.put("kurs_walut", Value(e.kurs_walut.is_num() ? e.kurs_walut.num() : 0, 1, 0));
        r.put("nr_ksef", text_or_empty(e.nr_ksef));
        r.put("kontrahent", text_or_empty(e.kontrahent));
        append_under(*w, undo, r);
        w->table().flush_record();
        posting_point("register:record");
        undo.commit();
    } catch (const std::exception& ex) {
        not_posted(tk::failure_text(ex));
        return 0;
    }
    return lp;
}

// Fills the ten rates for a year: the standard ones first, then whatever rycz_sta holds for that
// year over them. Without that table, or without rows for the year, the standard rates stand.
void czytaj_rycz(std::string_view rok, double (&stawki)[10]) {
    // Positions 0-9 of the register in their standard rates.
    static const double standard[10] = {20, 3, 5.5, 8.5, 10, 17, 2, 12, 14, 15};
    std::copy(std::begin(standard), std::end(standard), std::begin(stawki));
    db::WorkArea* r = db::areas().find("rycz_sta");
    if (!r) return;
    db::AreaGuard g(r->number());
    const uint32_t rec = r->recno();
    const int order = r->order_number();
    r->set_order(1);
    const std::string year = padl(alltrim(rok), 4);
    for (r->seek(Value(year), true); !r->eof() && db::record_field(*r, "rok").as_str() == year;
         r->skip(1)) {
        const int k = static_cast<int>(db::record_field(*r, "kolumna").as_num());
        // Rows with a column outside 0-9 are ignored, since the index would leave the array; if a
        // column occurs twice, the later row wins.
        if (k >= 0 && k <= 9) stawki[k] = db::record_field(*r, "procent").as_num();
    }
    // The order is put back before the record, so the caller finds the area as it left it.
    r->set_order(order);
    r->go_to(rec);
}

void czytaj_rycz_do_zmiennych(std::string_view rok) {
    double stawki[10];
    czytaj_rycz(rok, stawki);
    for (int i = 0; i < 10; ++i)
        memvar::assign("ry_staw" + std::to_string(i), Value(stawki[i], 5, 1));
}

// Splits a document's sales over the ten register positions by matching the rate on its lines. The
// totals are cleared first, so a document without lines, or a closed pozycje, gives zeros.
void sumy_rycz(std::string_view zaklad, std::string_view odnosnik, bool waluta, double (&kw)[10]) {
    std::fill(std::begin(kw), std::end(kw), 0.0);
    db::WorkArea* p = db::areas().find("pozycje");
    if (!p) return;
    db::AreaGuard g(p->number());
    const uint32_t rec = p->recno();
    const int order = p->order_number();
    p->set_order(1);
    // The loop compares this key with the joined fields, so zaklad must arrive at its full field
    // width; here just the reference is padded, to 6 characters.
    const std::string key = przeds() + std::string(zaklad) + padl(alltrim(odnosnik), 6);
    double stawki[10];
    bool rates_read = false;
    for (p->seek(Value(key), true);
         !p->eof() && db::record_field(*p, "przeds").as_str() +
                              db::record_field(*p, "zaklad").as_str() +
                              db::record_field(*p, "odnosnik").as_str() ==
                          key;
         p->skip(1)) {
        // The rates are read once, for the year of the first line's document date, and serve all
        // lines of the document.
        if (!rates_read) {
            czytaj_rycz(year_of(db::record_field(*p, "data_dok").date()), stawki);
            rates_read = true;
        }
        const double rate = db::record_field(*p, "ryczalt").as_num();
        // What the line sold for: its net value after the discount, less the value a correction
        // line corrects (0 on any other line), as the document's save posts it.
        const double amount = db::record_field(*p, waluta ? "wwartosc_p" : "wartosc_p").as_num() -
                              db::record_field(*p, waluta ? "wold_cw" : "old_cw").as_num();
        // The first position with an equal rate takes the amount: with the standard rates, a line
        // at 8.5 goes to kw[3]. A line whose rate equals none of the ten is added to no position.
        for (int i = 0; i < 10; ++i)
            if (stawki[i] == rate) {
                // Rounding after each addition keeps binary remainders from building up. A
                // correction line can lower the total: 80 now against 100 before adds -20.
                kw[i] = e_round(kw[i] + amount, 2);
                break;
            }
    }
    p->set_order(order);
    p->go_to(rec);
}

namespace {

// The fields are filled by position, so this list must follow the order in which BookEntry
// declares them. Arguments 9, 11 and 15 to 17 are accepted but not used.
const expr::Registrar reg_ksieguj("KSIEGUJ", [](expr::Args& a) {
    BookEntry e{a[0], a[1], a[2],  a[3],  a[4],  a[5],  a[6],
                a[7], a[8], a[10], a[12], a[13], a[14], a[18]};
    return Value(ksieguj(e), 7, 0);
});

// The amounts do not arrive in the order of their positions: argument 3 holds kw[3] but argument 4
// holds kw[2], and kw[0] comes as argument 10. Argument 7 is not used.
const expr::Registrar reg_ryczaltuj("RYCZALTUJ", [](expr::Args& a) {
    LumpSumEntry e;
    e.data = a[0];
    e.opis = a[1];
    e.kw[1] = num_arg(a[2]);
    e.kw[3] = num_arg(a[3]);
    e.kw[2] = num_arg(a[4]);
    e.data_wpl = a[5];
    e.uwagi = a[6];
    e.kw[4] = num_arg(a[8]);
    e.kw[5] = num_arg(a[9]);
    e.kw[0] = num_arg(a[10]);
    e.id_kurs = a[11];
    e.kurs_walut = a[12];
    e.kw[6] = num_arg(a[13]);
    e.kw[7] = num_arg(a[14]);
    e.kw[8] = num_arg(a[15]);
    e.kw[9] = num_arg(a[16]);
    e.nr_ksef = a[17];
    e.kontrahent = a[18];
    return Value(ryczaltuj(e), 7, 0);
});

// Positions in the order of the by-reference arguments after the year.
constexpr int kRateOrder[10] = {1, 2, 3, 4, 5, 0, 6, 7, 8, 9};

const expr::Registrar reg_czytaj_rycz("CZYTAJ_RYCZ", [](expr::Args& a) {
    double s[10];
    // The year may come as a number or as text; a number is turned into four characters first.
    czytaj_rycz(a[0].is_num() ? str(a[0].num(), 4, 0) : a[0].as_str(), s);
    // With the standard rates the caller receives 3, 5.5, 8.5, 10, 17, 20, 2, 12, 14, 15.
    for (int i = 0; i < 10; ++i) a[static_cast<size_t>(i) + 1] = Value(s[kRateOrder[i]], 5, 1);
    return Value();
});

const expr::Registrar reg_sumy_rycz("SUMY_RYCZ", [](expr::Args& a) {
    double kw[10];
    // The currency flag counts when it is a logical true; any other type selects the amounts in
    // the home currency.
    sumy_rycz(a[0].as_str(), a[1].as_str(), a[8].is_log() && a[8].log(), kw);
    // kw_1, kw_3, kw_2, kw_5, kw_4, kw_0, the currency flag, kw_6 .. kw_9
    const int slots[] = {1, 3, 2, 5, 4, 0};
    for (int i = 0; i < 6; ++i) a[static_cast<size_t>(i) + 2] = Value(kw[slots[i]], 15, 2);
    // The flag occupies argument 8 between the two groups of results, hence the offset of 3 here
    // against 2 above: kw[6] goes to argument 9 and kw[9] to argument 12.
    for (int i = 6; i <= 9; ++i) a[static_cast<size_t>(i) + 3] = Value(kw[i], 15, 2);
    return Value();
});

}  // namespace
}  // namespace platform::suite
