// The batch print run: every current header of the caller's kind and period (or the one chosen
// document), narrowed to a customer and a third party, printed through its first and second
// print format in the numbers of copies asked, in the header order, each document whole before
// the next; duplicates get their date written into the header under its semaphore and lock.
//
// Invariants: copies of different documents never share a page; the last document ends without
// a page eject (the caller closes the device); the run leaves NAGLOWEK selected, in order 1.
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"
#include "print/picker/others.h"
#include "print/picker/picker.h"

using namespace platform;

namespace print {

namespace {

// Gives the date as "YYYYMMDD", the form used in the header key. A variable that is missing or not
// a date gives an empty string; for a single day the key then ends after the kind and covers its
// whole range of dates.
std::string date_key(const char* name) {
    const Value* v = memvar::find(name);
    return v && v->is_date() ? dtos(v->date()) : std::string();
}

// Writes the duplicate date into the current header; false when another station holds it.
bool write_duplicate_date(db::WorkArea& n, const Value& data_dpl) {
    // The semaphore is taken before the record lock and given back after it, also when the lock is
    // refused. _rec_lock names no area while the field is written through n, so NAGLOWEK must be
    // the selected area here.
    if (!db::semaf_t(true)) return false;
    bool written = false;
    if (db::_rec_lock()) {
        db::put_field(n, "data_dpl", data_dpl);
        // Flushed while the record is still locked, so another station that gets the lock next
        // finds the new date in the table.
        n.table().flush_record();
        db::_db_unlock(0);
        written = true;
    }
    db::semaf_f(true);
    return written;
}

// Record 0 stands for "no record". Stepping past the last one sets end of file, which makes
// in_scope false and ends the caller's loop.
void go_to_or_end(db::WorkArea& n, uint32_t rec) {
    if (rec) {
        n.go_to(rec);
    } else {
        n.go_bottom();
        n.skip(1);
    }
}

}  // namespace

// Turns the form's memory variables into two tests and leaves NAGLOWEK on the first header that
// passes both, or outside the scope if there is none. in_scope says when to stop walking,
// condition which headers to pass over. Both read the current record through n at the time of the
// call, while the settings are copied when the tests are made.
Selection zr_warunki(const Value& lDataSp) {
    tk::WindowGuard note(tk::kom4(Value("wyszukiwanie dokumento`w ...")));
    Selection s;
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return s;
    const bool receipt_date = lDataSp.as_log(false);
    const std::string tekst_1 = memvar::text("tekst_1");
    const std::string branch = suite::przeds() + suite::zaklad() + memvar::text("_dokument");
    const bool range = tekst_1 == "O";
    const std::string from = date_key("_data_od"), to = date_key("_data_do");
    std::string top = branch, bottom = branch;
    if (range) {
        top += from;
        bottom += to;
    } else if (tekst_1 == "D") {
        top = bottom = branch + date_key("_data_dok");
    } else if (tekst_1 == "M") {
        // A month needs no end date: with okres "202403" the key stops after the month, so days
        // 20240301 to 20240331 all begin with it.
        top = bottom = branch + memvar::text("okres");
    }
    const bool any_customer = memvar::text("tekst_4") == "Wszyscy";
    const bool any_payer = memvar::text("tekst_6") == "Wszyscy";
    const std::string kontrahent = memvar::text("_kontrahent"), platnik = memvar::text("_platnik");
    const int f_akt = n->field_index("aktualny"), f_kontr = n->field_index("kontrahent"),
              f_plat = n->field_index("platnik"),
              f_date = n->field_index(receipt_date ? "data_wpl" : "data_dok");
    s.condition = [=] {
        if (!n->get(f_akt).as_log()) return false;
        if (range) {
            const Value d = n->get(f_date);
            const std::string ds = d.is_date() ? dtos(d.date()) : std::string();
            // With lDataSp true the date compared is data_wpl, whereas the scope is built on
            // data_dok. A header without a date gives an empty string, which sorts before a
            // filled-in from and is left out.
            if (from > ds || ds > to) return false;
        }
        if (!any_customer && n->get(f_kontr).as_str() != kontrahent) return false;
        if (!any_payer && n->get(f_plat).as_str() != platnik) return false;
        return true;
    };
    // The scope: the headers whose key (kind, date, number) lies between top and bottom, a key
    // shorter than the index key covering every key that begins with it.
    s.in_scope = [=] {
        if (n->eof()) return false;
        const Value d = n->get(n->field_index("data_dok"));
        const std::string key = db::field_text(*n, "przeds") + db::field_text(*n, "zaklad") +
                                db::field_text(*n, "dokument") +
                                (d.is_date() ? dtos(d.date()) : std::string(8, ' '));
        // Each bound is compared over its own length only. A header of 20240315 equals the bound
        // "202403" in that part and is inside; a plain comparison would place it above the bottom.
        return key.compare(0, top.size(), top) >= 0 && key.compare(0, bottom.size(), bottom) <= 0;
    };
    n->set_order(1);
    // The soft seek stops at the first key not below top even when none equals it; the walk after
    // it passes over headers that fail the condition.
    n->seek(Value(top), true);
    while (s.in_scope() && !s.condition()) n->skip(1);
    return s;
}

// Prints one document when tekst_3 is anything but "Wszystkie", looking it up by _odnosnik without
// regard to period, customer or third party; otherwise it prints what zr_warunki selects. A true
// czynafpf1 leaves out the second format.
void druk(const Value& l1_kopii, const Value& l2_kopii, const Value& czynafpf1,
          const Value& _data_dpl, Value* __plik_cfg) {
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return;
    db::areas().select_area(n->number());
    const int l1 = static_cast<int>(l1_kopii.as_num(0)), l2 = static_cast<int>(l2_kopii.as_num(0));
    const bool first_only = czynafpf1.as_log(false);
    const bool duplicate = _data_dpl.is_date() && _data_dpl.date().jd != 0;
    const bool single = memvar::text("tekst_3") != "Wszystkie";
    const std::string odnosnik = memvar::text("_odnosnik");
    const std::string branch = suite::przeds() + suite::zaklad();
    Selection sel;
    sel.condition = [] { return true; };
    sel.in_scope = [n] { return !n->eof(); };
    if (single) {
        n->set_order(3);
        n->seek(Value(branch + odnosnik));
        // Order 3 serves only to find the reference. The record number is kept, since the rest of
        // the run works in order 1.
        const uint32_t rec = n->eof() ? 0 : n->recno();
        n->set_order(1);
        go_to_or_end(*n, rec);
    } else {
        sel = zr_warunki();
    }
    auto finish = [&] {
        db::areas().select_area(n->number());
        n->set_order(1);
    };
    if (!sel.in_scope()) {
        tk::dev_linia(Value(text::_p(" Brak dokumento`w spel`niaja`cych wybrane warunki ! ")));
        finish();
        return;
    }
    db::WorkArea* poz = db::areas().find("pozycje");
    db::WorkArea* dok = db::areas().find("dokument");
    Value byl_komun3(false);
    const bool sp_dwa = memvar::log("sp_dwa");
    while (sel.in_scope()) {
        if (!single && !sel.condition()) {
            n->skip(1);
            continue;
        }
        // For a single document the scope reaches to the end of the table, so this test is what
        // stops the loop at the following header.
        if (single && db::field_text(*n, "odnosnik") != odnosnik) break;
        // The next header is looked for before this one is printed, because page_rule must know
        // whether another document follows. The position found is kept in new_rek, and the loop
        // comes back to rec to print.
        const uint32_t rec = n->recno();
        n->skip(1);
        while (sel.in_scope() && !sel.condition()) n->skip(1);
        const bool to_ostatnia = !sel.in_scope();
        const uint32_t new_rek = to_ostatnia ? 0 : n->recno();
        n->go_to(rec);

        const std::string odn = db::field_text(*n, "odnosnik");
        bool item_found = false;
        double wart_obl = 0;
        if (poz) {
            db::KeepArea keep(poz, db::KeepArea::kOrderRecord);
            poz->set_order(1);
            item_found = poz->seek(Value(branch + odn + "    1"));
            if (item_found) wart_obl = db::field_num(*poz, "wart_obl");
        }
        std::string magazyn, oper_kier;
        if (dok) {
            db::KeepArea keep(dok, db::KeepArea::kOrderRecord);
            dok->set_order(1);
            if (dok->seek(Value(branch + db::field_text(*n, "dokument")))) {
                magazyn = db::field_text(*dok, "magazyn");
                oper_kier = db::field_text(*dok, "oper_kier");
            }
        }
        // && binds before ||, so either test alone is enough: a first item with wart_obl 12.50
        // gives "sprzedaz" whatever the kind, and with 0 the kind must have magazyn "3" and
        // oper_kier "s".
        const std::string cena_d =
            (magazyn == "3" && oper_kier == "s") || (item_found && wart_obl != 0) ? "sprzedaz"
                                                                                  : "zakup";
        // Called after each copy. The last copy ejects only if another document follows; an
        // earlier one ejects unless sp_dwa allows two copies on a page and this one took at most
        // half of it. With p_licz_wie at 60, a dev_ll of 30 lets the next copy follow on the same
        // page and 31 does not.
        auto page_rule = [&](int i, int count) {
            if (i == count) {
                if (!to_ostatnia) tk::dev_eject();
            } else if (!(sp_dwa && memvar::num("dev_ll") <= memvar::num("p_licz_wie", 60) / 2.0)) {
                tk::dev_eject();
            }
        };
        for (int i = 1; i <= l1; ++i) {
            bool lCzyDpl = false;
            if (duplicate) {
                lCzyDpl = write_duplicate_date(*n, _data_dpl);
                if (!lCzyDpl) {
                    const Value d = db::field_value(*n, "data_dok");
                    tk::kom3(
                        Value::array({Value("Dokument: \"" + db::field_text(*n, "dokument") +
                                            "\", nr: " + db::field_text(*n, "nr_dowodu") +
                                            " z dn.: " + (d.is_date() ? dtoc(d.date()) : "") + ":"),
                                      Value("Duplikat nie be`dzie wydrukowany!")}),
                        0, 0, 5);
                }
            }
            const std::string odn_przes = daj_odn_przes(1);
            batch_copy_printer(Value(odn), 1, cena_d, i, byl_komun3, odn_przes, Value(lCzyDpl), Value(),
                      __plik_cfg);
            // The copy printer may leave another area, order or record current, so the header is
            // set up again before the next copy or the second format reads it.
            db::areas().select_area(n->number());
            n->set_order(1);
            n->go_to(rec);
            page_rule(i, l1);
        }
        // A second character in rodzaj_fa stands for a second format: "A" ends here, "AB" goes on.
        if (!first_only && alltrim(db::field_text(*n, "rodzaj_fa")).size() > 1) {
            // After the last document's first format page_rule does not eject, so its second
            // format needs a new page here. With l2 at 0 nothing follows and no page is wasted.
            if (memvar::num("dev_ll") != 0 && l2 != 0) tk::dev_eject();
            for (int i = 1; i <= l2; ++i) {
                const std::string odn_przes = daj_odn_przes(2);
                batch_copy_printer(Value(odn), 2, cena_d, i, byl_komun3, odn_przes, Value(), Value(),
                          nullptr);
                db::areas().select_area(n->number());
                n->set_order(1);
                n->go_to(rec);
                page_rule(i, l2);
            }
        }
        db::areas().select_area(n->number());
        // Goes straight to the header found by the look-ahead, or to end of file, which ends the
        // loop.
        go_to_or_end(*n, new_rek);
    }
    finish();
}

}  // namespace print
