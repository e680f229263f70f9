// Summing the repeated lines of the edited document: a line with the goods, warehouse, sale
// price, price after discount and VAT rate of an earlier line (and its purchase price where the
// register keeps no price history) is added to that line and deleted. Every surviving line is
// renumbered and keeps the list of stored items it stands for, so that the save matches the
// stored items and their quantities.
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/numbers.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"
#include "sales/services/internal.h"
#include "sales/services/others.h"
#include "sales/services/services.h"
#include "tax/tax.h"

using namespace platform;
using namespace sales::services_detail;

namespace sales {

namespace {

// The variable may not exist at all, hence find with a null check; a blank or non-character value
// also counts as no OSS sale.
bool oss_sale() {
    const Value* p = memvar::find("os_panstwo");
    return p && p->is_char() && !alltrim(p->str()).empty();
}

// The line's contribution as the per-rate update takes it out (times the factor).
Value snapshot(db::WorkArea& t, double factor) {
    // Only the two amounts are scaled: with factor 2 a line of 100 net and 23 VAT gives 200 and
    // 46. The third element names the rate, by id_st_oss for an OSS sale and by vat_symbol
    // otherwise; the fourth is filled for OSS alone and tells whether the line is in group "u".
    const bool oss = oss_sale();
    return Value::array({Value(factor * db::field_num(t, "wartosc_p")),
                         Value(factor * db::field_num(t, "kw_podatku")),
                         oss ? db::field_value(t, "id_st_oss") : db::field_value(t, "vat_symbol"),
                         oss ? Value(db::field_text(t, "grupa") == "u") : Value()});
}

void set_tab_fast(const Value& v) {
    memvar::assign("tab_fast", v);
}

}  // namespace

// For each line the last record with the same key is sought and the walk goes backwards to the
// line itself, merging the matching records on the way. With records 3, 7 and 9 alike in that
// order, the pass at 3 takes in 9, then 7, and stops at 3. Returns false only when summing is
// refused at the start, before anything is changed.
bool sum_poz_sp(const Value& cOdn, const Value& s_doki) {
    const std::string colour = term::k_bold(Value(0), Value(38));
    db::WorkArea& t = open_area("tymczas");
    // A leading "?" in s_doki refuses the summing; an empty or non-character value lets it go on.
    if (s_doki.is_char() && !s_doki.str().empty() && s_doki.str()[0] == '?') {
        tk::kom3(Value::array({Value("Na ten dokument skopiowano jux` jakies` zamo`wienie !"),
                               Value("Sumowanie powtarzaja`cych sie` pozycji be`dzie"),
                               Value("mox`liwe przy ponownej edycji dokumentu.")}),
                 0, 0, 5);
        return false;
    }
    const double records = t.table().record_count();
    tk::WindowGuard note(tk::kom4(Value("sumowanie powtarzaja`cych sie` pozycji ...")));
    tk::WindowGuard bar(tk::initprogres());
    double running = 0;
    db::SavedAreas saved;
    const int selected = db::areas().current_area();
    // Given a document reference, numbering goes on from the number found in pozycje: after 12 the
    // first line here becomes 13. Without a reference, or when nothing is found, it starts at 1.
    if (cOdn.is_char()) {
        db::WorkArea& p = open_area("pozycje");
        saved.save("POZYCJE", 1);
        if (p.seek(Value(branch_key() + cOdn.str()), false, true))
            running = val(db::field_text(p, "nr_poz"));
    }
    saved.save("TYMCZAS", 2);
    db::AreaGuard g(t.number());
    (void)selected;
    const bool sp_ceny = memvar::log("sp_ceny");
    const std::string rodzaj = rodzaj_vat();
    for (t.go_top(); !t.eof(); t.skip()) {
        running += 1;
        tk::goprogres(running, records);
        // Serves twice: it stops the backward walk and brings the pointer back to the surviving
        // line afterwards.
        const uint32_t p_rec = t.recno();
        const std::string material = db::field_text(t, "material");
        const double magazyn = db::field_num(t, "magazyn"), cena = db::field_num(t, "cena");
        const double cena_sp = db::field_num(t, "cena_sp"),
                     cena_pobon = db::field_num(t, "cena_pobon");
        const std::string vat = db::field_text(t, "vat_symbol");
        std::string zamodn = db::field_text(t, "zamodn");
        double added = 0;
        // Record numbers in 5 columns each, joined without separators. A line summed earlier
        // brings its existing list along.
        std::string list = rtrim(db::field_text(t, "ktore_sum"));
        // Must agree with the loop condition below: the purchase price belongs to both only when
        // sp_ceny is on.
        std::string key = text::_pl(material) + str(magazyn, 3);
        if (sp_ceny) key += str(cena, 13, 2);
        if (t.seek(Value(key), false, true)) {
            while (!t.bof() && t.recno() != p_rec && db::field_text(t, "material") == material &&
                   db::field_num(t, "magazyn") == magazyn &&
                   (!sp_ceny || db::field_num(t, "cena") == cena)) {
                // These three fields are not in the key, so a record may share the key and still
                // differ here; it is stepped over and stays a separate line.
                if (db::field_num(t, "cena_sp") != cena_sp ||
                    db::field_num(t, "cena_pobon") != cena_pobon ||
                    db::field_text(t, "vat_symbol") != vat) {
                    t.skip(-1);
                    continue;
                }
                added += db::field_num(t, "ilosc");
                const std::string own = rtrim(db::field_text(t, "ktore_sum"));
                list += own.empty() ? str(t.recno(), 5) : own;
                // Taken while the pointer is still on the duplicate, since its amounts and rate
                // are read from the record that is about to be deleted.
                set_tab_fast(snapshot(t, 2));
                // The duplicate's rounded amounts leave the document totals: 500.00 less a line of
                // 120.00 leaves 380.00.
                memvar::assign("global_wart", Value(memvar::num("global_wart") -
                                                        e_round(db::field_num(t, "wartosc_p"), 2),
                                                    15, 2));
                memvar::assign("global_podat", Value(memvar::num("global_podat") -
                                                         e_round(db::field_num(t, "kw_podatku"), 2),
                                                     15, 2));
                if (memvar::num("_bonifik_n") != 0) del_bon_poz();
                // The memvar itself is passed when it exists; otherwise an empty local value takes
                // its place and is dropped with this turn of the loop.
                Value* new_stawki = memvar::find("new_stawki");
                Value own_new;
                tax::vat::daj_fast_vat(rodzaj, Value(true), memvar::value("tab_fast"),
                                       memvar::value("old_stawki"),
                                       new_stawki ? *new_stawki : own_new);
                // The field survives only if all merged lines agree on it; one difference blanks
                // it to six spaces.
                if (db::field_text(t, "zamodn") != zamodn) zamodn = std::string(6, ' ');
                const uint32_t l_rec = t.recno();
                // The next stop is found before the deletion, while the duplicate still holds its
                // place in the order. If there is no earlier record, the walk ends once the
                // duplicate is deleted.
                t.skip(-1);
                const bool at_top = t.bof();
                const uint32_t before = t.recno();
                t.go_to(l_rec);
                t.delete_record();
                t.table().flush_record();
                if (at_top) break;
                t.go_to(before);
            }
        }
        t.go_to(p_rec);
        const std::string own_nr = str(p_rec, 5);
        bool listed = false;
        // Compared in whole 5-character steps, because a plain text search could match across two
        // entries: "12345" followed by "67890" contains "34567". The line's own number is added
        // only if absent, so repeated summing does not list it twice.
        for (size_t i = 0; i + 5 <= list.size(); i += 5)
            listed = listed || list.substr(i, 5) == own_nr;
        if (!listed) list += own_nr;
        // Set before the new quantity is written and _oblicz runs, so tab_fast holds the line's
        // amounts as they were.
        set_tab_fast(snapshot(t, 1));
        db::put_field(t, "ilosc", Value(db::field_num(t, "ilosc") + added, 13, 5));
        // Needs the finished list, with the merged records and the line's own number already in
        // it.
        db::put_field(t, "old_ilosc", Value(old_ilosci(cOdn, list), 13, 5));
        db::put_field(t, "pozsum", Value(str(running, 5)));
        db::put_field(t, "nr_poz_gl", Value(str(running, 5)));
        db::put_field(t, "ktore_sum", Value::memo(list));
        db::put_field(t, "zamodn", Value(zamodn));
        t.table().flush_record();
        _oblicz(Value(6), Value(false), Value(false));
    }
    saved.restore();
    t.go_top();
    bar.close();
    note.close();
    const double w = memvar::num("global_wart"), p = memvar::num("global_podat");
    term::devpos(20, 10);
    term::devout(tk::fmt_amount(w, 15), colour);
    term::devpos(20, 33);
    term::devout(tk::fmt_amount(p, 15), colour);
    term::devpos(20, 59);
    term::devout(tk::fmt_amount(w + p, 15), colour);
    return true;
}

}  // namespace sales
