// PLU numbers for the goods cards that have none (NEW_PLU): free numbers are searched upwards
// from sp_plu0 in each PLU scope (a warehouse when p_unik_plu holds, else the branch), each
// number tested by one seek of the PLU order; a card that gets a number gets with it a fiscal
// name, department 1 and sale price 1 for the devices. Cards that already have a number are
// never touched. The run may print a report of the numbers given. DAJTABMAG lists the
// branch's warehouses.
#include <optional>
#include <string>
#include <vector>

#include "fiscal/fiscal_names.h"
#include "fiscal/goods_data/goods_data.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/suite/current.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/record_count.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "stock/stock.h"

using namespace platform;

namespace fiscal {
namespace {

using namespace goods_data_detail;

constexpr int kOrderPlu = 7;
// Inner widths without the vertical lines. They must agree with the report line in new_plu, where
// each value has a blank on both sides: 7 + 2 for the count, 13 + 2 for the material, 3 + 2 for
// the warehouse; 22 and 42 leave 20 and 40 characters for the number and the name.
constexpr int kColumns[] = {9, 15, 5, 22, 42};

// The box characters of the run report: line drawing in code page 852, or plain ASCII.
struct Box {
    // box_chars fills these by position, so the order here must match its two lists. The top
    // border uses tl, tt and tr, the line under the headings lt, x and rt, and the bottom border
    // bl, bt and br.
    std::string h, v, tl, tt, tr, lt, x, rt, bl, bt, br;
};
Box box_chars() {
    if (memvar::log("p_graf"))
        return {"\xC4", "\xB3", "\xDA", "\xC2", "\xBF", "\xC3",
                "\xC5", "\xB4", "\xC0", "\xC1", "\xD9"};
    return {"-", "|", "/", "-", "\\", "|", "+", "|", "\\", "-", "/"};
}

// The mid piece goes only between columns: 93 characters of columns, 4 joints and 2 ends make a
// line of 99.
std::string border(const Box& b, const std::string& first, const std::string& mid,
                   const std::string& last) {
    std::string s = first;
    bool start = true;
    for (int width : kColumns) {
        if (!start) s += mid;
        start = false;
        for (int i = 0; i < width; ++i) s += b.h;
    }
    return s + last;
}

// The report's page header (five lines) and footer (one) as dev_tytul and dev_stopka.
void report_frame(memvar::PrivateScope& scope) {
    const Box b = box_chars();
    std::string heads = b.v + padc("L.p.", 9) + b.v + padc(text::_p("Material`"), 15) + b.v +
                        " Mag." + b.v + padc("Nadany numer PLU", 22) + b.v +
                        padc("Nadana nazwa fiskalna", 42) + b.v;
    // Declared in the caller's scope, because a scope local to this function would end before
    // new_plu opens the report device.
    scope.declare(
        "dev_tytul",
        Value::array({Value(padc("Nadawanie brakuja`cych PLU - raport", 70) + dtoc(today())),
                      Value(""), Value(border(b, b.tl, b.tt, b.tr)), Value(heads),
                      Value(border(b, b.lt, b.x, b.rt))}));
    scope.declare("dev_stopka", Value::array({Value(border(b, b.bl, b.bt, b.br))}));
}

// A blank field and a written zero both have the value 0, which covers the two key forms that
// seek_unnumbered looks for.
bool unnumbered(db::WorkArea& w) {
    return val(alltrim(db::field_text(w, "plu"))) == 0;
}

struct Scope {
    std::string part;  // the warehouse part of the keys
    int magazyn = 0;   // the warehouse (per-warehouse mode)
    bool per_wh = false;
};

bool in_scope(db::WorkArea& w, const Scope& s) {
    return !w.eof() && db::field_text(w, "przeds") == suite::przeds() &&
           db::field_text(w, "zaklad") == suite::zaklad() &&
           db::field_text(w, "filt") == stock::kCardFilt &&
           (!s.per_wh || static_cast<int>(db::field_num(w, "magazyn")) == s.magazyn);
}

// Stands on the first card of the scope without a PLU number: the blank key, else zero.
bool seek_unnumbered(db::WorkArea& w, const Scope& s, int plu_width) {
    // In a field 5 wide the two keys are five blanks and four blanks with a 0. Blanks sort first,
    // so a walk begun on them runs on into the zeros, and the second seek matters only when no
    // card is blank.
    if (w.seek(Value(card_prefix(s.part + std::string(static_cast<size_t>(plu_width), ' ')))))
        return true;
    return w.seek(Value(card_prefix(s.part + str(0, plu_width, 0))));
}

// Walks from the first card without a number to the first that passes the test; false when
// the walk leaves the cards without a number.
template <class Test>
bool find_unnumbered(db::WorkArea& w, const Scope& s, int plu_width, Test test) {
    if (!seek_unnumbered(w, s, plu_width)) return false;
    // Cards without a number stand together at the start of the scope, so the first numbered card
    // ends the walk. On success the table stays on the card found, and new_plu writes to that
    // record.
    for (; in_scope(w, s) && unnumbered(w); w.skip(1))
        if (test(w)) return true;
    return false;
}

bool determined(db::WorkArea& w) {
    return db::field_text(w, "vat_symbol") != "A";
}

// Stricter than determined, which alone serves the check made before the lock: when sp_pluopak is
// not 0, cards of group o get no number either.
bool eligible(db::WorkArea& w) {
    return determined(w) && (memvar::num("sp_pluopak") == 0 || db::field_text(w, "grupa") != "o");
}

}  // namespace

std::vector<int> dajtabmag() {
    std::vector<int> list;
    // The callers have STAN_MAG selected, so the selection must come back after ID_MAGAZ is opened
    // and read.
    db::AreaGuard selected(db::areas().current_area());
    const bool was_open = db::_test_open("ID_MAGAZ");
    // A table that cannot be opened gives an empty list, the same result as a branch without
    // warehouses.
    if (!was_open && !db::_open_set("ID_MAGAZ", "S")) return list;
    {
        // The inner block makes KeepArea restore the table's state before the table may be closed
        // below.
        db::WorkArea* w = db::areas().find("id_magaz");
        db::KeepArea keep(w, db::KeepArea::kAll);
        const std::string key = suite::branch_key();
        if (w->seek(Value(key)))
            for (; !w->eof() && db::field_text(*w, "przeds") + db::field_text(*w, "zaklad") == key;
                 w->skip(1))
                list.push_back(static_cast<int>(db::field_num(*w, "magazyn")));
    }
    // Closed only if it was opened here; a table that was already open stays open for its user.
    if (!was_open) db::_close_only("ID_MAGAZ");
    return list;
}

bool new_plu() {
    GoodsRun run;
    db::WorkArea& w = run.w;
    w.set_order(kOrderPlu);
    const int plu_width = db::field_width(w, "plu");
    memvar::PrivateScope privates;
    report_frame(privates);
    // Tests the branch prefix alone, with no warehouse or number. Having no goods counts as
    // nothing to do, not as a failure, hence true.
    if (!w.seek(Value(card_prefix())) || w.eof() || w.bof()) {
        tk::kom3(Value::array({Value("Brak towaro`w bazie towarowej lub"),
                               Value("niepoprawny indeks w bazie STAN_MAG.dbf."),
                               Value("Nalex`y wo`wczas wykonac` indeksowanie baz danych.")}),
                 0, 0, 3);
        return true;
    }
    const bool per_wh = memvar::log("p_unik_plu");
    std::vector<Scope> scopes;
    if (per_wh) {
        for (int mag : dajtabmag()) scopes.push_back({warehouse_part(mag), mag, true});
    } else {
        scopes.push_back({std::string(3, ' '), 0, false});
    }
    {
        tk::WindowGuard note(tk::kom4(Value("sprawdzanie czy sa` puste numery PLU ...")));
        bool work = false;
        // A first look made before the settings are read and the lock is taken, so a run with
        // nothing to do ends early. Its result is not relied on later: the numbering loop searches
        // again under the lock.
        for (const Scope& s : scopes)
            if ((work = find_unnumbered(w, s, plu_width, determined))) break;
        if (!work) {
            tk::kom3(Value("Brak pustych numero`w PLU do wypel`nienia !"), 0, 0, 3);
            return true;
        }
    }
    int cut_csf = 1, maxnazwa = 36, maxnazopak = 36;
    if (!parm2konw(cut_csf, maxnazwa, maxnazopak)) return false;
    db::FileLockHold lock;
    if (!lock) return false;

    // Restored after the loop, so no return may be added in between without restoring it too.
    const Value saved_help = tk::savestatline();
    tk::statline("Esc-Przerwanie");
    double given = 0, total = 0, attempts = 0;
    bool report = false, asked = false, stopped = false;
    {
        tk::WindowGuard note(tk::kom4(Value("nadawanie brakuja`cych numero`w PLU ...")));
        // The sum over all scopes, needed beforehand so that the bar runs once from start to end
        // across the warehouses.
        for (const Scope& s : scopes)
            total += static_cast<double>(tk::_rec_count(card_prefix(per_wh ? s.part : "")));
        tk::ProgressBar bar;
        const double plu0 = memvar::num("sp_plu0");
        for (const Scope& s : scopes) {
            const double count =
                static_cast<double>(tk::_rec_count(card_prefix(per_wh ? s.part : "")));
            // Every scope starts again from sp_plu0, so two warehouses may hold the same number.
            // The number is raised before use: with sp_plu0 at 100, the first one tried is 101.
            double number = plu0;
            // As many tries as the scope has cards are enough, since each try either meets a
            // number in use or serves one card. With 5 cards, numbers 1, 2 and 9 in use and a
            // start from 0, 1 and 2 are taken, 3 and 4 are given, and at 5 no card is left.
            for (double i = 0; i < count && !stopped; ++i) {
                number += 1;
                attempts += 1;
                bar.step(attempts, total);
                if (per_wh)
                    tk::daj_wzorzec(Value(),
                                    Value("Sprawdzany PLU: " + alltrim(str(number, 20, 0))));
                // The key is removed from the buffer before the question; after a No the run goes
                // on with the same number.
                if (term::nextkey() == 27) {
                    term::clear_keyboard();
                    if (tk::decyzja(true, Value("Czy przerwac` operacje` ?"))) {
                        stopped = true;
                        break;
                    }
                }
                // Padded on the left to the field width, so that the seek compares whole keys: 101
                // in a field of 6 is three blanks and 101.
                const std::string text = str(number, plu_width, 0);
                if (w.seek(Value(card_prefix(s.part + text)))) continue;
                // Sought again for each free number, because the seek above moved the table and
                // the card served last has left the group. When no eligible card remains, only
                // this scope ends.
                if (!find_unnumbered(w, s, plu_width, eligible)) break;
                // Asked once, when the first number is about to be given. If no device is chosen
                // or it does not open, the numbering goes on without a report.
                if (!asked) {
                    asked = true;
                    const Value lines =
                        Value::array({Value("W bazie towarowej znajduja` si\xA9 niewykorzystane"),
                                      Value("numery PLU. Program dokona automatycznego nadawania"),
                                      Value("tych numero`w towarom, kto`re ich nie posiadaja`.")});
                    if (tk::decyzja(true, Value("Chcesz wydrukowac` raport z przebiegu operacji?"),
                                    0, 0, lines))
                        report = tk::wyb_urz("Nadawanie brakuja`cych PLU") != tk::Device::None &&
                                 tk::dev_open();
                }
                // A packaging card numbered with the goods is named within the packaging length.
                const int mag = per_wh ? s.magazyn : static_cast<int>(db::field_num(w, "magazyn"));
                // Written first: from here the card counts as numbered, and later seeks find this
                // number in use.
                db::put_field(w, "plu", Value(text));
                // Replaces any fiscal name the card already had; the name is made from the goods
                // name and the new number.
                db::put_field(w, "nazwa_fis",
                              Value(goods::above::fisk_name(
                                  alltrim(db::field_text(w, "nazwa_mat")), number, false,
                                  Value(static_cast<double>(cut_csf)),
                                  Value(static_cast<double>(maxnazwa)), mag, Value(),
                                  Value(static_cast<double>(maxnazopak)))));
                db::put_field(w, "cenaspfisk", Value("1"));
                mark_changed(w, false);
                db::put_field(w, "dzial", Value(" 1"));
                given += 1;
                if (report) {
                    const std::string sep = " " + box_chars().v + " ";
                    // The cells follow kColumns; a change of width here needs the same change
                    // there and in the headings.
                    tk::dev_linia(Value(box_chars().v + " " + str(given, 7, 0) + sep +
                                        padr(text::_p(db::field_text(w, "material")), 13) + sep +
                                        str(db::field_num(w, "magazyn"), 3, 0) + sep +
                                        db::field_text(w, "plu") + sep +
                                        db::field_text(w, "nazwa_fis") + " " + box_chars().v));
                }
            }
            // The break on Esc leaves only the inner loop; this one leaves the remaining scopes.
            // Numbers already given stay.
            if (stopped) break;
        }
    }
    tk::reststatline(saved_help);
    // Shown after an interrupted run as well; the first figure counts the cards in the scopes, not
    // the numbers tried.
    tk::kom3(Value::array({Value("Nadawanie nowych numero`w PLU"),
                           Value("Liczba wszystkich towaro`w: " + str(total, 7, 0)),
                           Value("Liczba nowych numero`w PLU: " + str(given, 7, 0))}),
             0, 0, 0);
    // The flag is true only if the device was opened, so close is never called without an open.
    if (report) tk::dev_close();
    return true;
}

}  // namespace fiscal
