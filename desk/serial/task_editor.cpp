// A serial task's record as the operator makes and changes it: the details block (customer,
// text, cycle in words, dates and terms), the editor form of the task's text, cycle and dates
// with the checks of its fields, the recomputation of the planned and real terms while the task
// is edited, and the creation of a task from a chosen document and the rewrite of an edited
// one. The form edits copies in memory; only a confirmed form whose dates pass the blocking
// check is written into the task.
#include <algorithm>
#include <string>
#include <vector>

#include "desk/serial/cycle.h"
#include "desk/serial/run_task.h"
#include "desk/serial/serial.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/sales.h"

using namespace platform;

namespace documents {

namespace {

// Draws, edits and stores the record of a serial task. nowy_s_dok and ed_s_dok gather the values
// and pass them by reference to ed_zad_ser, which holds the cycle both as a Cycle and as its
// 40-character text, and the dates in a copy. As fields change, the form rebuilds the text, has
// ok_daty work out the terms silently and repaints through wypisz_zad or wypisz_term. On leaving,
// ok_daty runs once more as a blocking check, and only after it do the callers write the record
// with write_task. Within ok_daty, co_robic decides how much of the stored planning survives the
// edit.
const std::vector<std::string> kKindTexts = {" Brak       ", " Dzienny    ", " Tygodniowy ",
                                             " Miesie`czny ", " Roczny     "};
const std::vector<std::string> kDaysTexts = {" Wszystkie  ", " Robocze    "};
const std::vector<std::string> kWeekdayTexts = {
    " Poniedzial`ek ", " Wtorek       ", " S`roda        ", " Czwartek     ",
    " Pia`tek       ", " Sobota       ", " Niedziela    "};
const std::vector<std::string> kShiftTexts = {" Naste`pny dzien`  ", " Poprzedni dzien` "};
// Codes and menu texts are paired by position, counted from 1: kind 3 is T and the third text,
// weekly; days kind 2 is R and the second text, working days. A new kind needs the same place in
// both lists and a wider bound in kind_code.
const char* const kKindCodes = "BDTMR";
const char* const kDaysCodes = "WR";

constexpr size_t kTaskWidth = 40;   // FAKT_SER->zadanie
constexpr size_t kCycleWidth = 40;  // FAKT_SER->okres

// The texts mark a Polish letter with a backtick behind it, which text::_p converts for the
// screen. Without the backticks the entries of each list are equally wide, so a new choice covers
// the old one completely.
std::vector<std::string> shown(const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    for (const std::string& t : texts) out.push_back(text::_p(t));
    return out;
}

Value as_array(const std::vector<std::string>& v) {
    Value a = Value::array();
    for (const std::string& s : v) a.arr().push_back(Value(s));
    return a;
}

std::string kind_code(int nOkres) {
    // A kind outside 1 to 5 gives an empty string; daj_il_opcji refuses that with a message and
    // wypisz_term draws nothing for it.
    return nOkres >= 1 && nOkres <= 5 ? std::string(1, kKindCodes[nOkres - 1]) : std::string();
}
std::string days_code(int nRodzDni) {
    return nRodzDni >= 1 && nRodzDni <= 2 ? std::string(1, kDaysCodes[nRodzDni - 1])
                                          : std::string();
}

int top_row() {
    // Rows count from 0, so a screen of 25 rows (maxrow 24) puts the block's first row at 12; the
    // block takes that row and the five below it.
    return term::maxrow() + 1 - 13;
}

void say(int row, int col, const std::string& t, bool bold) {
    term::put_text(row, col, t, bold ? term::enhanced_attr() : term::standard_attr());
}

void kom(const std::vector<std::string>& lines, int seconds = 3) {
    tk::kom3(lines.size() == 1 ? Value(lines[0]) : as_array(lines), 0, 0, seconds);
}

// The columns of the days-kind field and of the start date per cycle kind.
int days_column(int nOkres) {
    // These must equal the columns where wypisz_zad prints the days kind, or the menu would open
    // beside the value it changes.
    switch (nOkres) {
        case 2:
            return 26;
        case 3:
            return 47;
        case 4:
            return 40;
        default:
            return 39;
    }
}

// The customer line of the task's base document: "short name, name" in 61 characters.
std::string customer_text(const std::string& odn_baz) {
    std::string t;
    db::WorkArea* n = db::areas().find("naglowek");
    db::WorkArea* k = db::areas().find("kontrahe");
    if (n && k && !alltrim(odn_baz).empty()) {
        // Both tables are saved into one value and set to the orders the seeks need, then put back
        // together whether or not the customer was found.
        Value saved;
        db::zap_obszar(saved, "KONTRAHE", 1);
        db::zap_obszar(saved, "NAGLOWEK", 3);
        // The customer is reached in two steps: the reference finds the document header, and the
        // header's kontrahent field finds the customer. If either is missing, the text stays empty
        // and comes out as 61 blanks.
        if (n->seek(Value(suite::branch_key() + odn_baz)) &&
            k->seek(Value(suite::przeds() + db::field_text(*n, "kontrahent"))))
            t = alltrim(db::field_text(*k, "skrot")) + ", " + alltrim(db::field_text(*k, "nazwa"));
        db::odtw_obszar(saved);
    }
    // A text of 70 characters becomes its first 58 and three dots. Long or short, the line is 61
    // wide and so covers what stood there before.
    if (t.size() > 61) return t.substr(0, 58) + "...";
    return padr(t, 61);
}

// The classification of an edit: -1 a cycle does not parse, 0 keep the stored dates, 1 plan
// afresh from the start, 2 keep the planned date and find its term again, 3 plan after the
// stored term.
int co_robic(bool nowy, const std::string& zazn, const TaskDates& stored, const TaskDates& edited,
             const std::string& stored_okres, const std::string& okres) {
    Cycle o, c;
    if (!daj_par_cyklu(stored_okres, true, o)) return -1;
    if (!daj_par_cyklu(okres, true, c)) return -1;
    // A new task has no stored planning to keep, so it is planned afresh before any comparison is
    // made.
    if (nowy) return 1;
    // Tested ahead of the marks, so a task marked 1 or 2 that was not changed keeps its stored
    // dates.
    if (stored_okres == okres && stored.pocz == edited.pocz && stored.konc == edited.konc) return 0;
    if (edited.pocz > stored.plan) return 1;
    // With plan and term on 10 March, moving the end from December to June passes this test;
    // moving it to 1 March plans afresh, since the stored dates would lie outside the period.
    if (edited.konc < stored.plan || edited.konc < stored.term) return 1;
    if (o.nOkres != c.nOkres) return 1;
    if (o.nDzTyg != c.nDzTyg || o.nDzMies != c.nDzMies || o.cDzRok != c.cDzRok) return 1;
    if (o.nIleOkr != c.nIleOkr) return 1;
    // Reached only when the kind, its own day fields and the count are unchanged, so the old
    // rhythm still holds and planning can go on from the stored dates.
    if (zazn == "1" || zazn == "2") return 3;
    // The days kind and the shift do not move the planned date, only the real term found from it.
    if (o.nRodzDni != c.nRodzDni) return 2;
    if (o.nPrzes != c.nPrzes) return 2;
    // What remains is a change of the start or end that still leaves the stored dates inside the
    // period.
    return 0;
}

// The task's own fields written into the current FAKT_SER record (locked by the caller); the
// last document is not among them.
void write_task(db::WorkArea& f, const std::string& zadanie, const std::string& odn_baz,
                const std::string& okres, const TaskDates& dates, const std::string& zazn) {
    db::put_field(f, "zaklad", Value(suite::zaklad()));
    db::put_field(f, "zadanie", Value(zadanie.substr(0, std::min(zadanie.size(), kTaskWidth))));
    db::put_field(f, "odn_baz", Value(odn_baz));
    db::put_field(f, "okres", Value(okres));
    db::put_field(f, "d_pocz", Value(dates.pocz));
    db::put_field(f, "d_konc", Value(dates.konc));
    db::put_field(f, "d_plan", Value(dates.plan));
    db::put_field(f, "d_term", Value(dates.term));
    db::put_field(f, "zazn", Value(zazn));
}

}  // namespace

std::string say_el_tab(const std::vector<std::string>& tab, int n) {
    if (n >= 1 && n <= static_cast<int>(tab.size())) return tab[static_cast<size_t>(n - 1)];
    return std::string(tab.empty() ? 0 : tab.front().size(), ' ');
}

bool ok_daty(bool blokowac, bool nowy, const std::string& zazn, const TaskDates& stored,
             TaskDates& edited, const std::string& stored_okres, const std::string& okres) {
    memvar::assign("ost_klawisz", Value(static_cast<double>(term::lastkey())));
    // A blank cycle is treated like B, a task run once: all four dates fall on the start date, so
    // the period check below cannot refuse it and daj_term is not asked.
    const bool none = okres.empty() || okres[0] == ' ' || okres[0] == 'B';
    TaskDates e = edited;
    if (none) e.plan = e.term = e.konc = e.pocz;
    if (e.pocz > e.konc) {
        if (blokowac)
            kom({"Data kon`cowa okresu nie mox`e byc`", "wczes`niejsza nix` data pocza`tkowa !"});
        // The silent call returns true and leaves the terms as they were, so the operator can go
        // on filling in the form while the dates do not fit yet.
        return !blokowac;
    }
    const int klasa = co_robic(nowy, zazn, stored, e, stored_okres, okres);
    bool ok = klasa >= 0;
    Date lower = e.pocz;
    if (klasa == 1) {
        ok = first_plan(okres, e.pocz, e.konc, e.plan, blokowac);
    } else if (klasa == 3) {
        ok = next_plan(okres, stored.plan, behind_term(stored.plan, stored.term), e.konc, e.plan,
                       blokowac);
        // The real term must not fall back to the date already planned: with a stored plan of the
        // 10th, daj_term gets the 11th as its lower bound. The other classes use the start date.
        lower = Date{stored.plan.jd + 1};
    } else if (klasa == 0) {
        // Drops whatever earlier recomputations left in the edited dates, so undoing a change in
        // the form brings the stored terms back.
        e.plan = stored.plan;
        e.term = stored.term;
    }
    if (ok && klasa >= 1)
        ok = none || daj_term(okres, e.plan, e.term, lower, lower, e.konc, true, blokowac);
    // A silent call hands over what was worked out even after a failure, for display only; a
    // blocking call that fails leaves the edited terms untouched.
    if (ok || !blokowac) {
        edited.plan = e.plan;
        edited.term = e.term;
    }
    return blokowac ? ok : true;
}

int daj_il_opcji(const std::string& okres, const std::string& rodz_dni) {
    // The counts follow the order of the form's fields. B has text, kind and start; daily adds
    // end, count and days kind; the other kinds add a field of their own. Working days bring the
    // shift field, so daily then has 7 fields and weekly 8.
    int n = 0;
    if (okres == "B")
        return 3;
    else if (okres == "D")
        n = 6;
    else if (okres == "T" || okres == "M" || okres == "R")
        n = 7;
    else {
        kom({"Nieokrs`lony okres wyste`powania zdarzenia!",
             "Nie mox`na okres`lic` ilos`ci opcji do edycji"},
            5);
        return 0;
    }
    return n + (rodz_dni == "R" ? 1 : 0);
}

// Zero is accepted; only negative counts and those above 999 are refused.
bool ok_nileokr(double n) {
    if (n < 0) return kom({"Ilos`c` cykli nie mox`e byc` ujemna!"}), false;
    if (n > 999) return kom({"Ilos`c` cykli nie mox`e byc` wie`ksza nix` 999!"}), false;
    return true;
}

bool ok_dzmies(double n) {
    if (n < 1) return kom({"Dzien` miesia`ca nie mox`e byc` mniejszy nix` 1!"}), false;
    if (n > 31) return kom({"Dzien` miesia`ca nie mox`e byc` wie`kszy nix` 31!"}), false;
    return true;
}

bool ok_dzrok(const std::string& dz_rok) {
    // Padding to 5 keeps both cuts valid on short input, since substr throws when it starts past
    // the end. The day is read from the first two characters and the month from the last two; the
    // separator is not looked at.
    const std::string t = padr(dz_rok, 5);
    const int d = static_cast<int>(val(t.substr(0, 2))), m = static_cast<int>(val(t.substr(3, 2)));
    // The month comes first because the month length below is worked out from it.
    if (m < 1 || m > 12) return kom({"Bl`e`dne okres`lenie miesia`ca!"}), false;
    if (d < 1) return kom({"Dzien` musi byc` liczba` dodatnia` !"}), false;
    // The date recurs every year, so 29 February is accepted whatever the current year is.
    if (m == 2)
        return d > 29
                   ? (kom({"Dla miesia`ca lutego dzien` nie mox`e byc` wie`kszy nix` 29 !"}), false)
                   : true;
    int y = 0, mm = 0, last = 0;
    // Only the year is used from this call; the next one overwrites last with the month's final
    // day. For 31.04 that is 30, and the day is refused. Since February is already settled, the
    // choice of year does not affect the result.
    split_date(today(), y, mm, last);
    split_date(eom(make_date(y, m, 1)), y, mm, last);
    if (d > last)
        return kom({"Dzien` dla tego miesia`ca nie mox`e byc` wie`kszy nix` " + str(last, 2) +
                    "!"}),
               false;
    return true;
}

bool wypisz_term(int x, int y, const std::string& okres, Date d_plan, Date d_term) {
    // Here y is the row and x shifts the column: with x 1 the dates land in columns 33 and 65,
    // just behind their labels. A task run once has no such line.
    if (okres == "D" || okres == "T" || okres == "M" || okres == "R") {
        say(y + 5, x + 32, dtoc(d_plan), true);
        say(y + 5, x + 64, dtoc(d_term), true);
    }
    return true;
}

bool wypisz_zad(int co, const std::string& okres, const std::string& odn_baz,
                const std::string& zadanie, const TaskDates& d) {
    tk::ColourSetGuard colours{Value(38)};
    Cycle c;
    daj_par_cyklu(okres, false, c);
    const int R = top_row();
    const bool none = c.nOkres == 1;
    const bool working = c.nRodzDni == 2;
    if (co == 1) {
        say(R, 4, "Kontrahent:", false);
        say(R + 1, 4, "Zadanie:", false);
        say(R + 2, 4, "Cykl:", false);
        // Labels differ from kind to kind, so the shared ranges are blanked first, or a change
        // from weekly to daily would leave parts of the old line. Values are wiped as well, which
        // is why labels have to be drawn before values.
        say(R + 2, 24, std::string(54, ' '), false);
        for (int r = 3; r <= 5; ++r) say(R + r, 4, std::string(74, ' '), false);
        if (none) {
            say(R + 2, 24, "Data wykonania zadania:", false);
            return true;
        }
        say(R + 2, 24, text::_p("Data pocza`tkowa:"), false);
        say(R + 2, 53, text::_p("Data kon`cowa:"), false);
        say(R + 3, 4, "Co:", false);
        switch (c.nOkres) {
            case 2:
                say(R + 3, 12, text::_p("dzien`, w dni:"), false);
                break;
            case 3:
                say(R + 3, 12, text::_p("tydzien`, w:"), false);
                say(R + 3, 38, ", w dni:", false);
                break;
            case 4:
                say(R + 3, 12, text::_p("miesia`c, w dniu:"), false);
                say(R + 3, 31, ", w dni:", false);
                break;
            default:
                say(R + 3, 12, "rok, w dniu:", false);
                say(R + 3, 30, ", w dni:", false);
        }
        if (working) say(R + 4, 4, text::_p("Gdy termin wypadnie poza zakresem wybrac`:"), false);
        say(R + 5, 4, text::_p("Planowy termin wyk. zadania:"), false);
        say(R + 5, 45, text::_p("Rzeczywisty termin:"), false);
        return true;
    }
    if (co != 2) return true;
    say(R, 16, customer_text(odn_baz), true);
    say(R + 1, 13, padr(zadanie, kTaskWidth), true);
    say(R + 2, 10, say_el_tab(shown(kKindTexts), c.nOkres), true);
    // A task run once shows its start date as the date of execution, in column 48 behind that
    // label, and nothing below it.
    if (none) {
        say(R + 2, 48, dtoc(d.pocz), true);
        return true;
    }
    say(R + 2, 41, dtoc(d.pocz), true);
    say(R + 2, 67, dtoc(d.konc), true);
    say(R + 3, 8, str(c.nIleOkr, 3), true);
    const std::vector<std::string> days = shown(kDaysTexts);
    switch (c.nOkres) {
        case 2:
            say(R + 3, 26, say_el_tab(days, c.nRodzDni), true);
            break;
        case 3:
            say(R + 3, 24, say_el_tab(shown(kWeekdayTexts), c.nDzTyg), true);
            say(R + 3, 47, say_el_tab(days, c.nRodzDni), true);
            break;
        case 4:
            say(R + 3, 29, str(c.nDzMies, 2), true);
            say(R + 3, 40, say_el_tab(days, c.nRodzDni), true);
            break;
        default:
            say(R + 3, 25, transform(Value(c.cDzRok), "99.99"), true);
            say(R + 3, 39, say_el_tab(days, c.nRodzDni), true);
    }
    // The shift has a label and a field only for working days, so its value is shown under the
    // same condition.
    if (working) say(R + 4, 46, say_el_tab(shown(kShiftTexts), c.nPrzes), true);
    wypisz_term(1, R, kind_code(c.nOkres), d.plan, d.term);
    return true;
}

bool ed_zad_ser(bool nowy, std::string& zadanie, std::string& okres, TaskDates& dates,
                std::string& zazn, const std::string& odn_baz) {
    tk::ColourSetGuard colours{Value(38)};
    std::string cZadanie = padr(zadanie, kTaskWidth);
    TaskDates dd{today(), today(), today(), today()};
    std::string new_okres(kCycleWidth, ' ');
    memvar::PrivateScope scope;
    scope.declare("ost_klawisz", Value(""));
    if (nowy) {
        okres = std::string(kCycleWidth, ' ');
    } else {
        dd = dates;
        new_okres = okres;
    }
    Cycle c;
    if (!daj_par_cyklu(okres, true, c)) return false;
    // Copies taken before any editing; as long as the form is open, changes are judged against
    // these and not against the previous keystroke.
    const TaskDates stored = dates;
    const std::string stored_okres = okres;
    const int R = top_row();
    const int cols = term::maxcol() + 1;
    tk::WindowGuard window(tk::_rozwin(1, R - 1, 1, term::maxrow() + 1 - 4, cols - 1));
    // ok_daty parses the cycle text and never sees c, so after a change in c this must run before
    // recompute. It hands zrob_okres a copy, leaving the form's own cycle alone.
    auto rebuild = [&] {
        Cycle p = c;
        new_okres =
            padr(zrob_okres(kind_code(c.nOkres), p, static_cast<int>(kCycleWidth)), kCycleWidth);
    };
    auto redraw = [&] {
        wypisz_zad(1, new_okres, odn_baz, cZadanie, dd);
        wypisz_zad(2, new_okres, odn_baz, cZadanie, dd);
    };
    auto recompute = [&] { ok_daty(false, nowy, zazn, stored, dd, stored_okres, new_okres); };
    redraw();
    const Value status = tk::savestatline();
    tk::statline(std::string("F2-Lista,") + char(24) + char(25) + "-Wybo`r pozycji," + char(27) +
                 char(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    // Puts the status line back on every return, including a form given up. It keeps a reference,
    // so status has to be declared before it.
    struct RestoreStatus {
        const Value& s;
        ~RestoreStatus() { tk::reststatline(s); }
    } restore_status{status};
    Value opcja(1.0), new_opcja(0.0);  // new_opcja: kept for INC_OPCJE's interface
    int il_opcji = daj_il_opcji(kind_code(c.nOkres), days_code(c.nRodzDni));
    const std::string task_picture(kTaskWidth, 'X');
    for (;;) {
        memvar::assign("ost_klawisz", Value(""));
        const int field = static_cast<int>(opcja.as_num(1));
        bool restart = false;
        // The field numbers per cycle kind: 1 text, 2 kind, 3 start, 4 end, 5 count, 6 the
        // kind's own field (days kind for daily), 7 days kind (shift for daily), 8 shift.
        int which = field;
        // A daily cycle has no field of its own, so its numbers skip one: field 6 is the days kind
        // and field 7 the shift.
        if (c.nOkres == 2 && field >= 6) which = field == 6 ? 7 : 8;
        if (which == 1) {
            Value v(cZadanie);
            tk::read_par(R + 1, 13, v, Value(task_picture));
            cZadanie = padr(v.as_str(), kTaskWidth);
        } else if (which == 2) {
            const int before = c.nOkres;
            Value v(static_cast<double>(c.nOkres));
            tk::wybor_op(R + 2, 10, v, as_array(shown(kKindTexts)));
            c.nOkres = static_cast<int>(v.as_num(1));
            if (!tk::pikedycja() && c.nOkres != before) {
                tk::pikedycja(true);
                // Parameters of the old kind mean nothing for the new one: the numbers go back to
                // 1, the yearly date to blanks and the other dates to the start. The number of
                // fields changes too, hence the restart.
                c.nIleOkr = c.nDzTyg = c.nDzMies = c.nRodzDni = c.nPrzes = 1;
                c.cDzRok = "     ";
                dd.konc = dd.plan = dd.term = dd.pocz;
                rebuild();
                redraw();
                restart = true;
            }
        } else if (which == 3 || which == 4) {
            Value v(which == 3 ? dd.pocz : dd.konc);
            tk::read_par(R + 2, which == 3 ? (c.nOkres == 1 ? 48 : 41) : 67, v, Value("@D"));
            (which == 3 ? dd.pocz : dd.konc) = v.date();
            // The start and end are not part of the cycle text, so the terms can be recomputed
            // without a rebuild.
            if (!tk::pikedycja()) {
                recompute();
                wypisz_term(1, R, kind_code(c.nOkres), dd.plan, dd.term);
            }
        } else if (which == 5 || which == 6 || which == 8) {
            if (which == 5) {
                Value v(static_cast<double>(c.nIleOkr), 3, 0);
                tk::read_par(R + 3, 8, v, Value("999"));
                // A refused count never reaches c; opcja is unchanged, so the loop reads the same
                // field again. The day of month and the yearly date work the same way.
                if (!ok_nileokr(v.as_num())) continue;
                c.nIleOkr = static_cast<int>(v.as_num());
            } else if (which == 8) {
                Value v(static_cast<double>(c.nPrzes));
                tk::wybor_op(R + 4, 46, v, as_array(shown(kShiftTexts)));
                c.nPrzes = static_cast<int>(v.as_num(1));
            } else if (c.nOkres == 3) {
                Value v(static_cast<double>(c.nDzTyg));
                tk::wybor_op(R + 3, 24, v, as_array(shown(kWeekdayTexts)));
                c.nDzTyg = static_cast<int>(v.as_num(1));
            } else if (c.nOkres == 4) {
                Value v(static_cast<double>(c.nDzMies), 2, 0);
                tk::read_par(R + 3, 29, v, Value("99"));
                if (!ok_dzmies(v.as_num())) continue;
                c.nDzMies = static_cast<int>(v.as_num());
            } else {
                // Only the yearly kind gets here: field 6 of a daily cycle was mapped to 7 above,
                // and a task run once has just three fields.
                Value v(padr(c.cDzRok, 5));
                tk::read_par(R + 3, 25, v, Value("99.99"));
                if (!ok_dzrok(v.as_str())) continue;
                c.cDzRok = v.as_str();
            }
            if (!tk::pikedycja()) {
                rebuild();
                recompute();
                wypisz_term(1, R, kind_code(c.nOkres), dd.plan, dd.term);
            }
        } else if (which == 7) {
            const int before = c.nRodzDni;
            Value v(static_cast<double>(c.nRodzDni));
            tk::wybor_op(R + 3, days_column(c.nOkres), v, as_array(shown(kDaysTexts)));
            c.nRodzDni = static_cast<int>(v.as_num(1));
            if (!tk::pikedycja() && c.nRodzDni != before) {
                tk::pikedycja(true);
                // Switching between all days and working days adds or removes the shift field, so
                // the shift returns to its first choice and the fields are counted again.
                c.nPrzes = 1;
                rebuild();
                recompute();
                redraw();
                restart = true;
            }
        }
        if (restart) {
            // The set of fields changed: a display pass over the new set, which then goes on
            // at the field the key leads to.
            il_opcji = daj_il_opcji(kind_code(c.nOkres), days_code(c.nRodzDni));
            // The next position is worked out within the new count: a weekly cycle changed to B
            // drops from 7 or 8 fields to 3. A result below 1 is raised to the first field.
            opcja = Value(static_cast<double>(
                tk::new_opcja(term::lastkey(), static_cast<int>(opcja.as_num(1)), il_opcji)));
            if (opcja.as_num() < 1) opcja = Value(1.0);
            continue;
        }
        // While inc_opcje returns false the form stays open and the loop continues at the field
        // now in opcja.
        if (!tk::inc_opcje(opcja, il_opcji, 3, &new_opcja)) continue;
        // Left the form: save or not.
        const bool esc = term::lastkey() == 27;
        // With p_query above 1 the operator is asked. Otherwise the key decides: Esc drops the
        // edits and any other closing key saves them.
        const bool save = memvar::num("p_query") > 1
                              ? tk::decyzja(!esc, Value(text::_p("Chcesz zapisac` dane ?")))
                              : !esc;
        if (!save) return false;
        // A new task whose kind was never changed still has 40 blanks as its cycle text; this
        // gives it the text built from c before the check and the save.
        rebuild();
        if (!ok_daty(true, nowy, zazn, stored, dd, stored_okres, new_okres)) {
            // After a refused check the form stays open at the first field, with the edits still
            // in memory.
            opcja = Value(1.0);
            continue;
        }
        zadanie = cZadanie;
        okres = new_okres;
        dates = dd;
        // A confirmed form clears the mark, because jedno_zadanie goes on only with a blank one
        // and the terms have just been worked out.
        zazn = " ";
        return true;
    }
}

bool s_zadanie(const std::string& odn, std::string& zadanie) {
    zadanie = daj_dok_ser(odn);
    // daj_dok_ser answers a missing document with 40 blanks rather than an empty string, so the
    // trimmed text is tested.
    if (!alltrim(zadanie).empty()) return true;
    tk::kom3(Value("Nie znaleziono dokumentu o odnos`niku: \"" + odn + "\"!"), 0, 0, 3);
    return false;
}

bool nowy_s_dok() {
    TaskDates dates{today(), today(), today(), today()};
    std::string zadanie, okres, zazn = " ";
    std::string odn;
    {
        // The two variables exist only while the document is being chosen and are gone before the
        // form opens.
        memvar::PrivateScope scope;
        scope.declare("_dokument", Value("Fa "));
        scope.declare("_data_dok", Value(today()));
        odn = choose_base_document();
    }
    db::WorkArea* f = db::areas().find("fakt_ser");
    if (!f) return false;
    Value saved;
    // serial_already seeks by zaklad and reference, which needs order 3 here. The saved state is
    // put back by Restore on every later return.
    db::zap_obszar(saved, "FAKT_SER", 3);
    struct Restore {
        Value& s;
        ~Restore() { db::odtw_obszar(s); }
    } restore{saved};
    if (alltrim(odn).empty()) return false;
    // One task per base document of the branch: asked again once the form is saved, since
    // another station may have made one meanwhile.
    auto serial_already = [&] {
        if (!f->seek(Value(suite::zaklad() + odn))) return false;
        tk::kom3(Value("Wybrany dokument jest jux` zdefiniowany jako seryjny!"), 0, 0, 3);
        return true;
    };
    if (serial_already()) return false;
    if (!s_zadanie(odn, zadanie)) return false;
    if (!ed_zad_ser(true, zadanie, okres, dates, zazn, odn)) return false;
    if (serial_already()) return false;
    // _appe_blan adds to the selected area, and the form may have left another one selected.
    db::areas().select_area(f->number());
    if (!db::_appe_blan()) return false;
    write_task(*f, zadanie, odn, okres, dates, zazn);
    // The last document starts out as the base one, so the first run copies the base. write_task
    // leaves this field out, so a later edit does not send the task back to it.
    db::put_field(*f, "odn_biez", Value(odn));
    f->table().flush_record();
    db::_db_unlock(0);
    return true;
}

bool ed_s_dok() {
    db::WorkArea* f = db::areas().find("fakt_ser");
    if (!f || f->eof()) return false;
    db::AreaGuard g(f->number());
    // The hold lasts from before the fields are read until the function returns, thus all the
    // while the form is open; the record lock is taken only for the write.
    db::SemaphoreHold sem(true);
    if (!sem) return false;
    const uint32_t rec = f->recno();
    std::string zadanie = db::field_text(*f, "zadanie");
    const std::string odn_baz = db::field_text(*f, "odn_baz");
    std::string okres = db::field_text(*f, "okres");
    TaskDates dates{db::field_value(*f, "d_pocz").date(), db::field_value(*f, "d_konc").date(),
                    db::field_value(*f, "d_plan").date(), db::field_value(*f, "d_term").date()};
    std::string zazn = db::field_text(*f, "zazn");
    bool result = false;
    if (ed_zad_ser(false, zadanie, okres, dates, zazn, odn_baz)) {
        db::areas().select_area(f->number());
        // Returns to the record noted before the form opened, so the write cannot land on another
        // task if the position has moved.
        f->go_to(rec);
        // If the lock is refused, nothing is written, the edits are dropped and the caller gets
        // false.
        if (db::_rec_lock()) {
            write_task(*f, zadanie, odn_baz, okres, dates, zazn);
            f->table().flush_record();
            result = true;
        }
    }
    db::areas().select_area(f->number());
    db::_db_unlock(0);
    return result;
}

}  // namespace documents
