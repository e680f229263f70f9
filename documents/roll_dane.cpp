/*
 * Runs a scrolling list of named values that are edited in place, and returns the row accepted or
 * 0. Each pass of the main loop edits the current row, turns the key that closed the edit into a
 * move or an end, corrects the move to an available row, redraws and consults the caller's
 * function. The rows are arrays owned by the caller, and accepted values are written straight into
 * them. The position is shared with that function through private variables, which have to be
 * refreshed before it is called.
 */
#include "documents/roll_dane.h"

#include <algorithm>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace app {
namespace {

// Anything but an array counts as a list without rows. The result is a reference into the
// argument, so it is valid only as long as that value lives.
const Array& rows_of(const Value& aOpcje) {
    static const Array none;
    return aOpcje.is_array() ? aOpcje.arr() : none;
}

// Slot n (1-based) of a record, nil when the record is shorter.
const Value& slot(const Value& rec, size_t n) {
    // Because short records read as nil, trailing slots may be omitted. Slot 1 is empty for a
    // plain text row, 2 is the label, 3 the value's column offset, 4 the value, 5 and 6 its width
    // and decimals, 7 whether it can be edited, 8 a picture or a list of texts, 9 an action or a
    // further argument of the edit, and 10 the hot keys.
    static const Value nil;
    if (!rec.is_array() || rec.arr().size() < n) return nil;
    return rec.arr()[n - 1];
}

// A record too short to have slot 7 cannot be edited.
bool selectable(const Value& rec) {
    return slot(rec, 7).as_log(false);
}

// Stricter than selectable: the row must also have a non-empty slot 1 and be allowed by alCanSel.
// A logical there holds for all rows, nil allows them, and an array decides row by row, with rows
// past its end refused.
bool available(const Value& aOpcje, const Value& alCanSel, int row) {
    const Array& rows = rows_of(aOpcje);
    if (row < 1 || row > static_cast<int>(rows.size())) return false;
    const Value& rec = rows[row - 1];
    if (empty(slot(rec, 1)) || !selectable(rec)) return false;
    if (alCanSel.is_array()) {
        const Array& a = alCanSel.arr();
        return row <= static_cast<int>(a.size()) && a[row - 1].as_log(false);
    }
    return alCanSel.as_log(true);
}

// USTAW_DOBRY: makes the first available row in the direction current; mode 1 or 2 when none.
void ustaw_dobry(int& el_akt, bool do_gory, bool rolling, const Value& aOpcje,
                 const Value& alCanSel, int& mode) {
    // The current row is tried first, so an available one stays put. With 8 rows and el_akt 5,
    // going down tries 5 to 8 and then, when rolling, 1 to 3; going up tries 5 to 1 and then 8 to
    // 7. When nothing fits, el_akt is unchanged.
    int n = static_cast<int>(rows_of(aOpcje).size());
    auto take = [&](int from, int to, int step) {
        for (int r = from; step > 0 ? r <= to : r >= to; r += step)
            if (available(aOpcje, alCanSel, r)) {
                el_akt = r;
                return true;
            }
        return false;
    };
    int c = el_akt;
    if (do_gory) {
        if (take(c, 1, -1)) return;
        if (rolling && take(n, c + 2, -1)) return;
        mode = 1;
    } else {
        if (take(c, n, 1)) return;
        if (rolling && take(1, c - 2, 1)) return;
        mode = 2;
    }
}

// The text of a named row's value.
std::string value_text(const Value& rec) {
    // The type of the value is tested before slot 8, since the same slot means different things: a
    // pair of texts for a logical, a numbered list or a picture for a number. A number 2 with the
    // list {"A", "B"} shows "B", and 3 shows blank.
    const Value& v = slot(rec, 4);
    const Value& s8 = slot(rec, 8);
    if (v.is_log()) {
        if (s8.is_array() && s8.arr().size() >= 2) return s8.at(v.log() ? 1 : 2).as_str();
        return v.log() ? "Tak" : "Nie";
    }
    if (v.is_date()) return dtoc(v.date());
    if (v.is_num()) {
        if (s8.is_array()) {
            int i = static_cast<int>(v.num());
            return i >= 1 && i <= static_cast<int>(s8.arr().size()) ? s8.at(i).as_str() : "";
        }
        if (s8.is_char()) return transform(v, s8.str());
        return str(v.num(), static_cast<int>(slot(rec, 5).as_num(10)),
                   static_cast<int>(slot(rec, 6).as_num(0)));
    }
    if (s8.is_char()) return transform(v, s8.str());
    return v.is_char() ? v.str() : to_display(v);
}

void pisz_pusty(int row, int col, int szer) {
    devpos(row, col), devout(space(szer));
}

void pisz_zwykly(int row, int col, int szer, const Value& rec) {
    std::string kol_podsw =
        k_set_kolor(0, Value(), 5, Value(21)) + "/" + k_set_kolor(0, Value(), 5, Value(22));
    // Blank the full width first, so that a shorter text leaves no remains of the row shown here
    // before.
    pisz_pusty(row, col, szer);
    if (empty(slot(rec, 1))) {
        // In a plain text row slot 3 holds an optional colour, not a column offset.
        const Value& c = slot(rec, 3);
        devpos(row, col);
        devout(tk::screen_form(slot(rec, 2).as_str()), c.is_char() ? c.str() : std::string());
        return;
    }
    devpos(row, col);
    devout(slot(rec, 2).as_str());
    // The offset counts from the left edge of the list; roll_dane opens the edit at the same
    // column, so the field lies exactly over the value.
    devpos(row, col + static_cast<int>(slot(rec, 3).as_num()));
    devout(tk::screen_form(value_text(rec)), selectable(rec) ? kol_podsw : k_bold(Value(0)));
}

void wysw_menu(int nTop, int nLeft, int wier_szer, const Value& aOpcje, int el_akt, int wier_akt,
               int wier_liczba, const Value& nKolStrzal) {
    const Array& rows = rows_of(aOpcje);
    int n = static_cast<int>(rows.size());
    dispbegin();
    // The scroll marks appear only when there are more rows than lines and the caller has named a
    // column for them.
    if (n > wier_liczba && nKolStrzal.is_num())
        tk::strzalki(n, wier_liczba, el_akt, wier_akt, nTop - 1,
                     static_cast<int>(nKolStrzal.num()));
    int first = el_akt - wier_akt;
    for (int i = 0; i < wier_liczba; ++i) {
        int k = first + i;
        if (k < 1 || k > n)
            pisz_pusty(nTop + i, nLeft, wier_szer);
        else
            pisz_zwykly(nTop + i, nLeft, wier_szer, rows[k - 1]);
    }
    dispend();
}

}  // namespace

// Looks for the next row that can be edited, starting after el_akt, so 0 makes it begin at row 1.
// el_akt changes only on success. When going round, the search may come back to the row it started
// from.
bool dajed_nastepny(const Value& aOpcje, int& el_akt, bool lDookola) {
    const Array& rows = rows_of(aOpcje);
    for (int r = el_akt + 1; r <= static_cast<int>(rows.size()); ++r)
        if (selectable(rows[r - 1])) {
            el_akt = r;
            return true;
        }
    if (lDookola) {
        int f = dajed_pierwszy(aOpcje);
        if (f > 0) {
            el_akt = f;
            return true;
        }
    }
    return false;
}

bool dajed_poprzedni(const Value& aOpcje, int& el_akt, bool lDookola) {
    const Array& rows = rows_of(aOpcje);
    // The start is capped at the last row, so a position beyond the end of the list is accepted
    // too.
    for (int r = std::min(el_akt - 1, static_cast<int>(rows.size())); r >= 1; --r)
        if (selectable(rows[r - 1])) {
            el_akt = r;
            return true;
        }
    if (lDookola) {
        int l = dajed_ostatni(aOpcje);
        if (l > 0) {
            el_akt = l;
            return true;
        }
    }
    return false;
}

int dajed_pierwszy(const Value& aOpcje) {
    const Array& rows = rows_of(aOpcje);
    for (size_t i = 0; i < rows.size(); ++i)
        if (selectable(rows[i])) return static_cast<int>(i + 1);
    return 0;
}

int dajed_ostatni(const Value& aOpcje) {
    const Array& rows = rows_of(aOpcje);
    // The index is unsigned, so it counts from the size down to 1 and subtracts inside the loop;
    // counting down to 0 would not end.
    for (size_t i = rows.size(); i >= 1; --i)
        if (selectable(rows[i - 1])) return static_cast<int>(i);
    return 0;
}

int ustaw_wsk(int p, int n, int r, int u) {
    if (n < p) {
        int d = p - n;
        return d <= r ? r - d : 0;
    }
    int d = n - p;
    return d < u - r - 1 ? r + d : u - 1;
}

// The private mode tells the caller's function what happened: 0 a move, 1 the top was reached, 2
// the bottom, 3 another key or the end of the list. Its answer 0 leaves with 0, 1 accepts the
// current row, and another number goes on.
int roll_dane(int nTop, int nLeft, int nBottom, int nRight, const Value& aOpcje, Value alCanSel,
              const Value& cbUserFun, const Value& nStartItem, Value lRolling,
              const Value& nStartRow, const Value& KColZest, const Value& ColNoSel,
              const Value& nKolStrzal) {
    // The colour set is remembered before the optional changes below and put back at the single
    // exit after the loop.
    Value kolor = k_set_zestaw();
    const Array& rows = rows_of(aOpcje);
    const int N = static_cast<int>(rows.size());

    memvar::PrivateScope scope;
    Value& mode = scope.declare("mode", Value(0));
    Value& el_akt_v = scope.declare("el_akt", Value(0));
    Value& wier_akt_v = scope.declare("wier_akt", Value(-1));
    Value& zmienna = scope.declare("zmienna");

    const int wier_liczba = nBottom - nTop + 1;
    const int wier_szer = nRight - nLeft + 1;
    const int wier_dostep = std::min(wier_liczba, N);
    std::vector<Value> aOldWart;
    // Values as they were on entry, for Esc. Plain text rows get a nil entry so that the indexes
    // match those of rows.
    for (const Value& rec : rows) aOldWart.push_back(empty(slot(rec, 1)) ? Value() : slot(rec, 4));
    if (!alCanSel.is_log() && !alCanSel.is_array()) alCanSel = Value(true);

    // The starting row is brought into the list: below 2 it becomes 1, and above N it becomes the
    // last row.
    int el_akt = nStartItem.is_num() ? static_cast<int>(nStartItem.num()) : 1;
    if (el_akt < 2) el_akt = 1;
    if (el_akt > N) el_akt = std::max(N, 1);
    int wier_akt = nStartRow.is_num() ? static_cast<int>(nStartRow.num()) : 0;
    wier_akt = std::clamp(wier_akt, 0, std::max(0, std::min(el_akt - 1, wier_liczba - 1)));
    const bool rolling = lRolling.as_log(false);
    if (KColZest.is_num() || KColZest.is_array()) k_set_zestaw(KColZest);
    if (ColNoSel.is_num())
        k_zamien_kolor(Value(), 7, Value(), ColNoSel);
    else if (ColNoSel.is_array())
        k_zamien_kolor(Value(), 7, ColNoSel.at(1), ColNoSel.at(2));

    // The user function: a block, or a routine name called with mode, el_akt and wier_akt.
    expr::CompiledPtr user_macro;
    const bool jest_funkcja = cbUserFun.is_block() || cbUserFun.is_char();
    // Only the bare name is kept, then the fixed arguments are added: "Check(x)" becomes "Check (
    // mode, el_akt, wier_akt )". It is compiled once here and evaluated in each call, reading the
    // private variables of those names.
    if (cbUserFun.is_char()) {
        std::string f = alltrim(cbUserFun.str());
        if (size_t p = f.find(')'); p != std::string::npos) f = f.substr(0, p);
        if (size_t p = f.find('('); p != std::string::npos) f = f.substr(0, p);
        f = alltrim(f) + " ( mode, el_akt, wier_akt )";
        scope.declare("cFunkcja", Value(f));
        user_macro = expr::compile(f);
    }
    // Copies in one direction only: a function that assigns to these private variables does not
    // move the list.
    auto sync = [&] {
        el_akt_v = Value(el_akt);
        wier_akt_v = Value(wier_akt);
    };
    auto call_user = [&]() -> int {
        sync();
        Value r = cbUserFun.is_block()
                      ? eval_block(cbUserFun, {Value(mode), Value(el_akt), Value(wier_akt)})
                      : expr::eval(*user_macro);
        // An answer that is not a number counts as -1, which lets the list go on.
        return r.is_num() ? static_cast<int>(r.num()) : -1;
    };

    // A row action may open windows of its own; the list then goes on by the key that closed
    // the last of them (Ctrl+W there accepts the list, Esc gives it up), as by the key of a
    // field.
    auto row_action = [](const Value& block) {
        if (block.is_block()) eval_block(block);
    };
    // Values no real row or line has, so the first pass always computes the position and draws.
    int old_el_akt = 0, old_wier_akt = -1;
    // The first pass only draws the list; editing and calls of the caller's function begin with
    // the second.
    bool pierwszy_raz = true;
    int wybor = 0;
    for (;;) {
        if (alCanSel.is_log() && !alCanSel.log()) {
            tk::kom3(Value("Wszystkie elementy tablicy do przegla`du sa` niedoste`pne !"), 0, 0, 3);
            el_akt = 0;
            wybor = 0;
            break;
        }
        int m = static_cast<int>(mode.as_num());
        bool do_gory = false;
        bool ended = false;
        if (!pierwszy_raz) {
            // Edit of the current row.
            const Value& rec = rows[el_akt - 1];
            // The edit works on a copy, so slot 4 still holds the old value until the closing key
            // is known.
            zmienna = slot(rec, 4);
            sync();
            tk::pikedycja(false);
            int line = nTop + wier_akt;
            int col = nLeft + static_cast<int>(slot(rec, 3).as_num());
            const Value& s8 = slot(rec, 8);
            const Value& s9 = slot(rec, 9);
            if (zmienna.is_log()) {
                if (s8.is_array() && !s8.arr().empty()) {
                    // The choice list works with positions, so true becomes 1 and false 2;
                    // afterwards 1 gives true and anything else false.
                    zmienna = Value(zmienna.log() ? 1 : 2);
                    tk::wybor_op(line, col, zmienna, s8);
                    zmienna = Value(zmienna.as_num() == 1);
                } else {
                    tk::wybor_op(line, col, zmienna);
                }
                row_action(s9);
            } else {
                std::vector<std::pair<int, Value>> aOldKeys;
                const Value& s10 = slot(rec, 10);
                bool hot = rec.arr().size() >= 10 && s10.is_array();
                if (hot)
                    for (const Value& pair : s10.arr()) {
                        // Each pair is a key code and its block. The previous block of the key is
                        // kept and put back after the edit, so the hot keys work in this row only.
                        int code = static_cast<int>(pair.at(1).as_num());
                        aOldKeys.emplace_back(code, setkey(code, pair.at(2)));
                    }
                // With a list of texts the value is picked from it and slot 9 runs afterwards as
                // an action; otherwise both slots are handed to the field editor.
                if (s8.is_array()) {
                    tk::wybor_op(line, col, zmienna, s8);
                    row_action(s9);
                } else {
                    tk::read_par(line, col, zmienna, s8, s9);
                }
                if (hot)
                    for (const auto& [code, old] : aOldKeys) setkey(code, old);
            }
            tk::pikedycja(true);

            // Read after the row action, since a window opened there may have replaced the closing
            // key. Except on Esc the value then goes into the caller's record at once, so later
            // rows and the caller's function see it.
            int key = lastkey();
            if (key != K_ESC) rec.arr()[3] = zmienna;
            if (key == K_UP) {
                do_gory = true;
                m = dajed_poprzedni(aOpcje, el_akt, rolling) ? 0 : 1;
            } else if (key == K_DOWN) {
                m = dajed_nastepny(aOpcje, el_akt, rolling) ? 0 : 2;
            } else if (key == K_PGUP) {
                do_gory = true;
                if (el_akt > wier_liczba) {
                    int old = el_akt;
                    // With 10 lines and row 15 current this gives 5, and the search forward then
                    // starts at row 6.
                    el_akt -= wier_liczba;
                    if (!dajed_nastepny(aOpcje, el_akt, false)) el_akt = old;
                    m = 0;
                } else if (!rolling && el_akt <= std::max(dajed_pierwszy(aOpcje), 1)) {
                    // PgUp on the first row leaves the list as an acceptance (the caller reads
                    // the key: the additional-data window goes back to its print formats); a
                    // user function is told the top was reached and decides.
                    m = 1;
                    if (!jest_funkcja) {
                        wybor = el_akt;
                        ended = true;
                    }
                } else if (el_akt <= 1) {
                    // Reached only when rolling, as the branch above takes the first row
                    // otherwise; PgUp goes round to the last editable row.
                    el_akt = std::max(dajed_ostatni(aOpcje), 1);
                    m = 0;
                } else {
                    if (int f = dajed_pierwszy(aOpcje); f > 0) el_akt = f;
                    m = 1;
                }
            } else if (key == K_PGDN) {
                if (el_akt < N - wier_liczba) {
                    int old = el_akt;
                    // With 10 lines and row 3 current this gives 14, and the search back then
                    // starts at row 13.
                    el_akt += wier_liczba + 1;
                    if (!dajed_poprzedni(aOpcje, el_akt, false)) el_akt = old;
                    m = 0;
                } else if (el_akt >= N) {
                    if (rolling) el_akt = std::max(dajed_pierwszy(aOpcje), 1);
                    m = rolling ? 0 : 2;
                } else {
                    if (int l = dajed_ostatni(aOpcje); l > 0) el_akt = l;
                    m = 2;
                }
            } else if (key == K_CTRL_W || tk::k_close(key) || key == K_CTRL_ENTER) {
                // Accepts the whole list at once: the loop ends without consulting the caller's
                // function, even when there is one.
                m = 3;
                wybor = el_akt;
                ended = true;
            } else if (key == K_CTRL_HOME) {
                do_gory = true;
                int old = el_akt;
                el_akt -= wier_akt;
                if (!dajed_nastepny(aOpcje, el_akt, rolling)) el_akt = old;
                m = 0;
            } else if (key == K_CTRL_PGUP) {
                do_gory = true;
                if (int f = dajed_pierwszy(aOpcje); f > 0) el_akt = f;
                m = 0;
            } else if (key == K_CTRL_PGDN) {
                if (int l = dajed_ostatni(aOpcje); l > 0) el_akt = l;
                m = 0;
            } else if (key == K_ENTER) {
                // Enter steps to the next editable row. When there is none it accepts the list,
                // unless a caller's function exists, which then gets mode 3 and decides.
                if (dajed_nastepny(aOpcje, el_akt, rolling)) {
                    m = 0;
                } else {
                    m = 3;
                    if (!jest_funkcja) {
                        wybor = el_akt;
                        ended = true;
                    }
                }
            } else if (key == K_ESC) {
                m = 3;
                // Without a caller's function Esc gives up the whole list: every named row gets
                // back its value from entry, including those accepted earlier. With one, nothing
                // is undone here and the function decides.
                if (!jest_funkcja) {
                    for (size_t i = 0; i < rows.size(); ++i)
                        if (!empty(slot(rows[i], 1))) rows[i].arr()[3] = aOldWart[i];
                    wybor = 0;
                    ended = true;
                }
            } else {
                m = 3;
            }
            mode = Value(m);
            if (ended) break;
        }
        // Availability correction.
        if (!available(aOpcje, alCanSel, el_akt)) {
            // The moves above look only at slot 7, so they can land on a row that alCanSel
            // refuses. The correction goes on in the direction of the move.
            ustaw_dobry(el_akt, do_gory, rolling, aOpcje, alCanSel, m);
            mode = Value(m);
        }
        if (el_akt != old_el_akt) {
            // The line is worked out from the previous row and line, so both have to be remembered
            // after drawing.
            wier_akt = ustaw_wsk(old_el_akt, el_akt, old_wier_akt, wier_dostep);
            wysw_menu(nTop, nLeft, wier_szer, aOpcje, el_akt, wier_akt, wier_liczba, nKolStrzal);
            old_el_akt = el_akt;
            old_wier_akt = wier_akt;
        }
        sync();
        if (pierwszy_raz) {
            pierwszy_raz = false;
        } else if (jest_funkcja) {
            int r = call_user();
            // The answer is kept in mode and is the starting value of m in the next pass.
            mode = Value(r);
            if (r == 0) {
                el_akt = 0;
                wybor = 0;
                break;
            }
            if (r == 1) {
                wybor = el_akt;
                break;
            }
        }
    }
    k_set_zestaw(kolor);
    return wybor;
}

// Makes the list callable from expressions by name, with the thirteen arguments in the order of
// the C++ parameters.
static const expr::Registrar reg_roll_dane("ROLL_DANE", [](expr::Args& a) {
    auto n = [&](size_t i) { return static_cast<int>(a[i].as_num()); };
    return Value(
        roll_dane(n(0), n(1), n(2), n(3), a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12]));
});

}  // namespace app
