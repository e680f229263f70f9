// The rounding table of the repricing changed one range at a time: the checks of a range's
// bounds, the check of a new range against the others, the insertion of a range into its place
// (cutting, splitting or dropping the ranges it meets, at most thirty), the continuity of a
// range with its neighbours and its repair, the two range forms and the table's editor.
//
// Every comparison and every step of 0.01 is made in hundredths, so a bound plus 0.01 is the
// next bound exactly.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace goods {

namespace {

// The operator works on a list of range lines held by zaokraglenia(), where each menu key leads to
// one action on that list. Insertion and editing take the same route: range_fields() collects the
// bounds and the step, ok_od_do() and spr_zakresy() may send the operator back to the fields,
// dod_przedz() rebuilds the list around the accepted range, and ciaglosci() then compares it with
// its two neighbours. Lines become Range values for the arithmetic and are written back by
// line_of(). The list has to stay in ascending order, because placement and the neighbour checks
// go by position.
constexpr double kTop = 9999999999.99;
// The same top bound in hundredths. Twelve digits are far below 2^53, so a double still holds each
// hundredth up to it distinctly and amount() followed by cents() gives the same count back.
constexpr long long kTopC = 999999999999LL;
constexpr std::array<double, 9> kSteps = {0.01,    0.10,     1.00,      10.00,     100.00,
                                          1000.00, 10000.00, 100000.00, 1000000.00};

// Rounds to the nearest count instead of cutting: 0.29 * 100 comes out in binary as
// 28.999999999999996, which a plain cast would turn into 28.
long long cents(double x) {
    return std::llround(x * 100.0);
}
double amount(long long c) {
    return static_cast<double>(c) / 100.0;
}

// One table line in numbers: both bounds in hundredths and both belonging to the range, the step
// still an amount. Neighbours therefore meet when the next od equals do_ + 1, as with 99.99 (9999)
// and 100.00 (10000).
struct Range {
    long long od, do_;
    double step;
};

// The counterpart of line_of(): the fields are cut from the line by position, so it has to have
// the layout zrob_przedzial() gives.
Range read(const std::string& line) {
    return {cents(daj_od(line)), cents(daj_do(line)), daj_zaokr(line)};
}
std::string line_of(long long od, long long do_, double step) {
    return zrob_przedzial(amount(od), amount(do_), step);
}

// The setting is a level and the callers compare it with different limits: at 1 saving, adding and
// deleting go ahead unasked, above 1 notices such as the one after a deletion appear, and above 2
// the result of a save is confirmed as well.
int query() {
    return static_cast<int>(memvar::num("p_query"));
}

// The width of 60 holds a 56-character range line with the four-blank indent spr_zakresy() puts
// before it.
Value lines_value(const std::vector<std::string>& lines) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(padr(l, 60)));
    return Value::array(a);
}

// The position (1-based) of a step among the nine, 0 when it is none of them.
int step_position(double step) {
    // Both sides go through the same rounding to two decimals, so a step read back from text
    // equals its table entry despite binary fractions. A step of 1.00 gives 3.
    for (size_t p = 0; p < kSteps.size(); ++p)
        if (e_round(kSteps[p], 2) == e_round(step, 2)) return static_cast<int>(p) + 1;
    return 0;
}

std::string help_line() {
    return "F2-Lista," + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," + tk::unichr(27) +
           tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
}

// Wraps a C++ check as a block the field reader can call; the arguments handed to the block are
// ignored. The block keeps its own copy of f, but whatever f captures by reference must still be
// alive when it is called.
Value check_block(std::function<bool()> f) {
    return expr::make_block([f](std::span<Value>) { return Value(f()); });
}

// The three fields of a range form at row `row`: the bounds at columns c1 and c2 and the step
// choice at c3. False when the operator left with Esc and agreed to leave.
bool range_fields(int row, int c1, int c2, int c3, Value& od, Value& do_, Value& krok,
                  const char* leave_question, const std::function<bool()>& accept) {
    Array steps;
    for (double s : kSteps) steps.push_back(Value(transform(Value(s), "9 999 999.99")));
    const Value step_texts = Value::array(steps);
    // The checks capture the fields by reference, so they judge the value as it stands when the
    // block runs, not the one the form opened with.
    const Value check_od = check_block([&] { return ok_zakr_od(od.as_num()); });
    const Value check_do = check_block([&] { return ok_zakr_do(do_.as_num()); });
    int opcja = 1;
    tk::pikedycja(true);
    // The inner loop walks the three fields until inc_opcje() ends it; the outer one decides what
    // that end means. A declined exit or a refusal from accept() goes round again with the entered
    // values intact, since od, do_ and krok are the caller's own variables.
    for (;;) {
        for (;;) {
            if (opcja == 1)
                tk::read_par(row, c1, od, Value("9 999 999 999.99"), check_od);
            else if (opcja == 2)
                tk::read_par(row, c2, do_, Value("9 999 999 999.99"), check_do);
            else
                tk::wybor_op(row, c3, krok, step_texts);
            if (tk::inc_opcje(opcja, 3, 3)) break;
        }
        if (term::lastkey() == term::K_ESC) {
            // Below level 2 Esc leaves at once; from 2 on it leaves only after a yes, and a no
            // returns to the fields.
            if (query() < 2 || tk::decyzja(true, Value(leave_question))) return false;
            continue;
        }
        // accept() both checks and stores: the list is changed inside it, so true means the work
        // is already done and the callers have nothing left to apply.
        if (accept()) return true;
    }
}

// Translates the 1-based choice into its step: 4 gives kSteps[3], which is 10.00. A position
// outside 1 to 9 falls back to 0.01 and so never indexes past the table.
double chosen_step(const Value& krok) {
    const int p = static_cast<int>(krok.as_num(1));
    return p >= 1 && p <= 9 ? kSteps[static_cast<size_t>(p - 1)] : 0.01;
}

// A deletion reaches the settings at once, but only itself: the range goes from the stored
// table (the default range when it was the last one), while the other changes of the editor
// wait for the save. A range that is not stored (added or changed since the editor opened)
// leaves the settings as they are.
void forget_stored_range(const std::string& gone, const std::string& deflt) {
    std::vector<std::string> stored = rounding_ranges();
    const Range g = read(gone);
    // Looks the range up by its values, because its number in the edited list may differ from its
    // number in the stored table after insertions or deletions. When two stored lines are equal,
    // the first one goes.
    const auto it = std::find_if(stored.begin(), stored.end(), [&](const std::string& l) {
        const Range r = read(l);
        return r.od == g.od && r.do_ == g.do_ && cents(r.step) == cents(g.step);
    });
    if (it == stored.end()) return;
    stored.erase(it);
    if (stored.empty()) stored = {deflt};
    keep_rounding_ranges(stored);
}

}  // namespace

bool ok_zakr_od(double od) {
    // Judged after rounding to hundredths, so -0.004 counts as zero and passes while -0.01 is
    // refused.
    if (cents(od) < 0) {
        tk::kom3(Value("Dolna granica zakresu nie mox`e byc` mniejsza od ZERA !"), 0, 0, 3);
        return false;
    }
    if (cents(od) > kTopC) {
        tk::kom3(Value("Dolna granica zakresu nie mox`e byc` wie`ksza od 9 999 999 999.99 !"), 0,
                 0, 3);
        return false;
    }
    return true;
}

bool ok_zakr_do(double do_) {
    if (cents(do_) < 0) {
        tk::kom3(Value("Go`rna granica zakresu nie mox`e byc` mniejsza od ZERA !"), 0, 0, 3);
        return false;
    }
    if (cents(do_) > kTopC) {
        tk::kom3(Value("Go`rna granica zakresu nie mox`e byc` wie`ksza od 9999999999.99 !"), 0, 0,
                 3);
        return false;
    }
    return true;
}

bool ok_od_do(double od, double do_) {
    // Equal bounds are allowed and make a range of a single price.
    if (cents(od) > cents(do_)) {
        tk::kom3(Value("Koniec zakresu nie mox`e byc` mniejszy od jego pocza`tku !"), 0, 0, 3);
        return false;
    }
    return true;
}

// Warns before a range takes ground from others and returns true when there is nothing to warn
// about or the operator agrees. It changes nothing itself; dod_przedz() does the cutting. akt is
// the number of the range being edited, left out throughout because that range is about to be
// replaced.
bool spr_zakresy(double od, double do_, const std::vector<std::string>& zakresy, int akt) {
    double a = 0, b = 0;
    // szuk_przedz() also hands back the bounds it found; a and b only receive them, and the
    // numbers of the ranges are what counts here.
    const int at_od = szuk_przedz(od, zakresy, a, b);
    const int at_do = szuk_przedz(do_, zakresy, a, b);
    std::vector<std::string> lines;
    auto line_at = [&](int n) { return zakresy[static_cast<size_t>(n - 1)]; };
    if (at_od > 0 && at_od != akt) {
        lines.push_back(text::_p("Dolna granica nowego przedzial`u wchodzi w zakres przedzial`u:"));
        lines.push_back("    " + line_at(at_od));
    }
    if (at_do > 0 && at_do != akt) {
        lines.push_back(text::_p("Go`rna granica nowego przedzial`u wchodzi w zakres przedzial`u:"));
        lines.push_back("    " + line_at(at_do));
    }
    std::vector<std::string> inside;
    const long long n_od = cents(od), n_do = cents(do_);
    for (size_t i = 0; i < zakresy.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // The ranges holding the new bounds are already reported above, so what remains to be
        // found are those lying wholly between them.
        if (n == at_od || n == at_do || n == akt) continue;
        const Range r = read(zakresy[i]);
        // With 0.00-99.99, 100.00-199.99 and 200.00 to the top, a new 50.00-500.00 has its bounds
        // in the first and third ranges, and the second is listed here as lying inside.
        if (r.od > n_od && r.do_ < n_do) {
            // Four inner ranges are shown; a fifth is replaced by dots and ends the search, which
            // keeps the question short.
            if (inside.size() == 4) {
                inside.push_back(". . .");
                break;
            }
            inside.push_back("    " + zakresy[i]);
        }
    }
    if (!inside.empty()) {
        lines.push_back(text::_p("Przedzial`y wewn`atrz tworzonego przedzial`u:"));
        lines.insert(lines.end(), inside.begin(), inside.end());
    }
    if (lines.empty()) return true;
    return tk::decyzja(true, Value("Utworzyc` mimo to nowy przedzial` ?"), 0, 0,
                       lines_value(lines));
}

// Builds a fresh list and leaves the one passed in alone, so a refusal can simply return the old
// one. On entry nr_nowy is the number of the range being replaced, or 0 for an addition; on
// success it becomes the new range's position. On refusal it keeps its value, which for an
// addition is 0.
std::vector<std::string> dod_przedz(const std::vector<std::string>& zakresy, double od, double do_,
                                    double zaokr, int& nr_nowy) {
    const long long n_od = cents(od), n_do = cents(do_);
    const std::string nowy = line_of(n_od, n_do, zaokr);
    std::vector<std::string> out;
    int placed = 0;
    // Puts the new line in once, however many branches ask for it. The position is the size right
    // after the push, hence 1-based, and doubles as the mark that the line is in.
    auto place = [&] {
        if (placed) return;
        out.push_back(nowy);
        placed = static_cast<int>(out.size());
    };
    for (size_t i = 0; i < zakresy.size(); ++i) {
        // The edited range's old line is dropped before any comparison, so its former bounds do
        // not cut or limit the new ones. Narrowing a range can thus leave a gap, which ciaglosci()
        // then offers to close.
        if (nr_nowy > 0 && static_cast<size_t>(nr_nowy) == i + 1) continue;
        const Range r = read(zakresy[i]);
        // The branches sort each old range by where it lies. Inserting 50.00-500.00 into
        // 0.00-99.99, 100.00-199.99 and 200.00 to the top cuts the first to 0.00-49.99, drops the
        // second and starts the third at 500.01.
        if (r.od < n_od && r.do_ < n_od) {
            out.push_back(zakresy[i]);
        } else if (r.od > n_do && r.do_ > n_do) {
            place();
            out.push_back(zakresy[i]);
        } else if (r.od < n_od && r.do_ <= n_do) {
            // The old range loses its upper part, and the new one follows straight after what is
            // left of it.
            out.push_back(line_of(r.od, n_od - 1, r.step));
            place();
        } else if (r.od < n_od && r.do_ > n_do) {
            // The new range lies strictly inside an old one, which becomes two pieces with the
            // same step: 0.00-100.00 with 20.00-30.00 inserted gives 0.00-19.99, the new range and
            // 30.01-100.00.
            out.push_back(line_of(r.od, n_od - 1, r.step));
            place();
            out.push_back(line_of(n_do + 1, r.do_, r.step));
        } else if (r.od >= n_od && r.od <= n_do && r.do_ <= n_do) {
            // Wholly covered ranges are not copied; the first of them marks the place of the new
            // one.
            place();
        } else {
            place();
            out.push_back(line_of(n_do + 1, r.do_, r.step));
        }
    }
    // Reached with the line still missing when the list was empty or every range kept lies below
    // the new one.
    place();
    // Counted on the finished list, because one insertion can add two lines by splitting and can
    // also remove several. 29 ranges with one of them split would give 31 and are refused.
    if (out.size() > 30) {
        tk::kom3(Value::array({Value("Przekroczona dozwolona liczba przedzial`o`w (30) !"),
                               Value("Przywro`cona zostanie poprzednia lista przedzial`o`w.")}),
                 0, 0, 3);
        return zakresy;
    }
    nr_nowy = placed;
    return out;
}

// Checks that range number ktory starts 0.01 above the end of the one before and ends 0.01 below
// the start of the one after. True means no break was found, or no such range exists. False means
// a break was found, even when it has been repaired here. ok_komun asks for a notice when all is
// well.
bool ciaglosci(std::vector<std::string>& zakresy, int ktory, bool ok_komun) {
    if (ktory < 1 || static_cast<size_t>(ktory) > zakresy.size()) return true;
    const size_t k = static_cast<size_t>(ktory - 1);
    const Range c = read(zakresy[k]);
    const bool first = k == 0, last = k + 1 == zakresy.size();
    // Imaginary neighbours stand at the ends of the table: one ending at -1 and one starting a
    // hundredth above the top. The same test then demands that the first range begin at 0.00 and
    // the last end at 9 999 999 999.99.
    const long long p = first ? -1 : read(zakresy[k - 1]).do_;
    const long long x = last ? kTopC + 1 : read(zakresy[k + 1]).od;
    const bool ok = c.od == p + 1 && c.do_ == x - 1;
    if (ok) {
        if (ok_komun && query() > 1)
            tk::kom3(Value::array({Value("Przedzial` jest cia`gl`y w stosunku do"),
                                   Value("sa`siednich przedzial`o`w")}),
                     0, 0, 3);
        return true;
    }
    std::vector<std::string> lines = {text::_p("Sprawdzany zakres:"), zakresy[k]};
    // A start above p + 1 is a gap and one below it an overlap. With the previous range ending at
    // 99.99, a start of 120.00 leaves 100.00-119.99 uncovered.
    if (c.od != p + 1) {
        lines.push_back(text::_p(c.od > p + 1
                                     ? "Niecia`gl`os`c` ponix`ej dolnej granicy przedzialu:"
                                     : "Dolny zakres pokrywa sie` z poprzednim przedzial`em:"));
        lines.push_back(first ? str(amount(p + 1), 13, 2) : zakresy[k - 1]);
        if (first) lines.back() = alltrim(lines.back());
    }
    if (c.do_ != x - 1) {
        lines.push_back(text::_p(c.do_ < x - 1
                                     ? "Niecia`gl`os`c` powyx`ej go`rnej granicy przedzial`u:"
                                     : "Go`rny zakres pokrywa sie` z naste`pnym przedzial`em:"));
        lines.push_back(last ? alltrim(str(amount(x - 1), 16, 2)) : zakresy[k + 1]);
    }
    if (tk::decyzja(true, Value("Poprawic` niecia`gl`e, sa`siednie obszary ?"), 0, 0,
                    lines_value(lines))) {
        // The checked range keeps its bounds and the neighbour gives way or stretches; only at the
        // ends of the table, where there is no neighbour, is the range itself extended.
        if (c.od != p + 1) {
            if (!first) {
                const Range prev = read(zakresy[k - 1]);
                zakresy[k - 1] = line_of(prev.od, c.od - 1, prev.step);
            } else {
                zakresy[k] = line_of(0, c.do_, c.step);
            }
        }
        // Read again because the lower repair may just have rewritten this line. For a lone range
        // 10.00-50.00 that repair gives 0.00-50.00, and the upper one must carry the new 0.00 into
        // 0.00 to the top, not bring back 10.00.
        const Range now = read(zakresy[k]);
        if (now.do_ != x - 1) {
            if (!last) {
                const Range next = read(zakresy[k + 1]);
                zakresy[k + 1] = line_of(now.do_ + 1, next.do_, next.step);
            } else {
                zakresy[k] = line_of(now.od, kTopC, now.step);
            }
        }
    }
    return false;
}

// True when the form was accepted, even if the thirty-range limit kept the list as it was; wybor
// tells the two apart, being the new range's position or 0.
bool ins_przedz(std::vector<std::string>& zakresy, int& wybor) {
    // The form opens on the whole span of prices with choice 1, the step of 0.01. A width of 13
    // with 2 decimals just holds 9999999999.99.
    Value od(0.0, 13, 2), do_(kTop, 13, 2), krok(1.0);
    const Value previous = term::k_set_zestaw(Value(38));
    bool result = false;
    {
        tk::WindowGuard win(tk::_rozwin(
            -2, 10, 16, 14, 75, "Wprowadz` dane nowego zakresu cen i zaokra`glenie", Value(38)));
        term::devpos(12, 18);
        term::devout(text::_p("Zakres cen od    -      do                 Zaokra`glenia"));
        tk::StatlineGuard help(help_line());
        result = range_fields(13, 18, 40, 61, od, do_, krok,
                              "Chcesz wyjs`c` bez zapisania danych ?", [&] {
                                  if (!ok_od_do(od.as_num(), do_.as_num()) ||
                                      !spr_zakresy(od.as_num(), do_.as_num(), zakresy))
                                      return false;
                                  // Zero tells dod_przedz() that no existing line is being
                                  // replaced, and it remains when the list is refused, so the
                                  // continuity check is skipped.
                                  wybor = 0;
                                  zakresy = dod_przedz(zakresy, od.as_num(), do_.as_num(),
                                                       chosen_step(krok), wybor);
                                  if (wybor > 0) ciaglosci(zakresy, wybor);
                                  return true;
                              });
    }
    term::k_set_zestaw(previous);
    return result;
}

// Edits the range in place on the screen: the fields are drawn on the row where the cursor stands,
// so the caller has to position it first.
bool ed_przedz(std::vector<std::string>& zakresy, int& wybor) {
    if (wybor < 1 || static_cast<size_t>(wybor) > zakresy.size()) return false;
    const std::string& line = zakresy[static_cast<size_t>(wybor - 1)];
    // Bounds and step are copied out before the form runs, because accepting it replaces the list
    // that line refers to.
    Value od(daj_od(line), 13, 2), do_(daj_do(line), 13, 2);
    const double stored = daj_zaokr(line);
    const int p = step_position(stored);
    // A stored step that is not among the nine has no position and is shown as choice 1; the
    // stored value is kept apart so that showing it does not alter it.
    const Value first(static_cast<double>(p > 0 ? p : 1));
    Value krok = first;
    tk::StatlineGuard help(help_line());
    return range_fields(term::row(), 22, 44, 64, od, do_, krok,
                        "Chcesz wyjs`c` z edycji bez zapisania wyniko`w ?", [&] {
                            if (!ok_od_do(od.as_num(), do_.as_num()) ||
                                !spr_zakresy(od.as_num(), do_.as_num(), zakresy, wybor))
                                return false;
                            // The step stays as stored unless its field was changed.
                            const double step = krok.as_num(1) == first.as_num(1)
                                                    ? stored
                                                    : chosen_step(krok);
                            zakresy = dod_przedz(zakresy, od.as_num(), do_.as_num(), step,
                                                 wybor);
                            ciaglosci(zakresy, wybor);
                            return true;
                        });
}

// The loop shows the menu, takes one action and shows it again until poz is 0. Branches that must
// not end the editor therefore put back the remembered position whenever poz has become 0. The
// result is true however the editor is left.
bool zaokraglenia() {
    const Value previous = term::k_set_zestaw(Value(38));
    std::vector<std::string> lista = rounding_ranges();
    const std::string deflt = zrob_przedzial(0, kTop, 0.01);
    int poz = 1;
    while (poz != 0) {
        const int remembered = poz;
        Value kept;
        tk::MenuOptions o;
        o.top = 5;
        o.left = 20;
        o.current = poz;
        o.keep = &kept;
        o.title = "Zakres cen od    -      do                 Zaokra`glenia";
        o.colour_set = 38;
        o.extra_keys = {term::K_CTRL_W, term::K_CTRL_ENTER, term::K_INS, term::K_DEL,
                        term::K_CTRL_DEL, term::K_CTRL_INS};
        int k = 0, menu_row = 0;
        {
            tk::StatlineGuard help(
                "Ins-Nowy przedzial`,Ctrl+Ins-Kontrola i usuwanie niecia`gl`os`ci,Del-Usuwanie "
                "przedzial`u,Ctrl+Del-Przedzial` i zaokra`glenie domys`lne");
            // The menu gives back the chosen position, and the key that closed it decides the
            // action. Both the key and the cursor row are taken right away, before other screen
            // calls can change them.
            poz = tk::menu(lista, o);
            k = term::lastkey();
            menu_row = term::row();
        }
        // Either answer ends the editor: after a no the edited list is discarded and the stored
        // table stays as it is.
        if (k == term::K_CTRL_W || k == term::K_CTRL_ENTER) {
            if (query() == 1 ||
                tk::decyzja(true, Value("Chcesz zapamie`tac` parametry zaokra`glen` ?"))) {
                keep_rounding_ranges(lista);
                if (query() > 2)
                    tk::kom3(Value("Parametry zaokra`glen` zoatal`y zapamie`tane !"), 0, 0, 3);
            } else if (query() > 2) {
                tk::kom3(Value("Parametry zaokra`glen` nie zoatal`y zapamie`tane !"), 0, 0, 3);
            }
            poz = 0;
        } else if (k == term::K_INS) {
            if (query() == 1 || tk::decyzja(true, Value("Dodac` nowy zakres cen ?"))) {
                // A separate copy goes in because ins_przedz() sets it to 0 on a refused
                // insertion, and a 0 in poz would end the loop.
                int nowy = poz;
                if (ins_przedz(lista, nowy) && nowy > 0) poz = nowy;
            }
            if (poz == 0) poz = remembered;
        } else if (k == term::K_CTRL_INS) {
            if (poz > 0) ciaglosci(lista, poz, true);
            if (poz == 0) poz = remembered;
        } else if (k == term::K_DEL) {
            if (poz > 0 &&
                (query() == 1 || tk::decyzja(true, Value("Usuna`c` biex`a`cy przedzial` cenowy ?")))) {
                // Copied before the erase, which destroys the line, since the stored table is
                // searched for it afterwards.
                const std::string gone = lista[static_cast<size_t>(poz - 1)];
                lista.erase(lista.begin() + (poz - 1));
                forget_stored_range(gone, deflt);
                if (lista.empty()) {
                    lista = {deflt};
                    if (query() > 1)
                        tk::kom3(Value::array({Value("Zostal` ustawiony domys`lny zakres cenowy"),
                                               Value("i domys`lne zaokra`glenie.")}),
                                 0, 0, 3);
                } else if (query() > 1) {
                    tk::kom3(Value("Przedzial` cenowy zostal` usunie`ty"), 0, 0, 3);
                }
            }
            // Deleting the last of five ranges leaves poz at 5 with four lines, so it moves up to
            // 4. The neighbours are not stretched over the deleted span; the continuity check on
            // Ctrl+Ins offers that.
            if (poz > static_cast<int>(lista.size())) poz = static_cast<int>(lista.size());
            if (poz == 0) poz = remembered;
        } else if (k == term::K_CTRL_DEL) {
            const bool is_default = lista.size() == 1 && cents(daj_od(lista[0])) == 0 &&
                                    cents(daj_do(lista[0])) == kTopC &&
                                    e_round(daj_zaokr(lista[0]), 2) == 0.01;
            if (is_default) {
                if (query() > 1)
                    tk::kom3(Value("Zaokra`glenie domys`lne jest juz` ustawione !"), 0, 0, 3);
            } else if (query() < 2 ||
                       tk::decyzja(true, Value("Usuna`c` dotychczasowe zaokra`glenia i ustawic` "
                                               "domys`lne ?"))) {
                // This replaces the edited list alone; the stored table follows when the operator
                // saves.
                lista = {deflt};
                poz = 1;
                if (query() > 2)
                    tk::kom3(Value("Zaokra`glenie domys`lne zostal`o ustawione !"), 0, 0, 3);
            }
            if (poz == 0) poz = remembered;
        } else if (poz > 0) {
            // ed_przedz() takes its row from the cursor, so the cursor goes back to the chosen
            // line. The menu's window is still on the screen, as it is closed only at the end of
            // the pass.
            term::devpos(menu_row, 0);
            ed_przedz(lista, poz);
            if (poz == 0) poz = remembered;
        } else {
            // poz is 0 here, so leaving needs no further step; a no to the question restores the
            // position and the loop goes on.
            if (query() != 1 &&
                !tk::decyzja(true, Value("Chcesz opus`cic` edycje` bez zapamie`tania danych ?")))
                poz = remembered;
        }
        tk::zwin(kept);
    }
    term::k_set_zestaw(previous);
    return true;
}

namespace {
// Constructed during static initialisation, this makes the editor callable by name from
// expressions.
const expr::Registrar reg_zaokraglenia("ZAOKRAGLENIA",
                                       [](expr::Args&) { return Value(zaokraglenia()); });
}  // namespace

}  // namespace goods
