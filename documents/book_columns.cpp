/*
 * Keeps the book column of purchase items, where a stored 0 means that the item follows the
 * document's default. Two menus set an item's column, another routine changes the default and may
 * clear the items' own columns, and a further one sums the items of the work table tymczas per
 * column, for the posting and for the window that shows the sums. The default arrives in two
 * forms: as a code (9, 10, 13, 16) that must first be translated to a column, or, in zm_kol_poz,
 * as the column number itself.
 */
#include "documents/book_columns.h"

#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace documents {
namespace {

// The text tables below run in this same order and the menus turn choice c into kColumns[c - 1],
// so a change of order or count has to be made in all of them together.
constexpr int kColumns[4] = {10, 11, 12, 14};

const char* const kMenuTexts[4] = {" 10. Zakup towaro`w handlowych ", " 11. Koszty uboczne zakupu ",
                                   " 12. Koszty reprezentacji i reklamy ... ",
                                   " 14. Pozostal`e wydatki "};
const char* const kWindowTexts[4] = {
    " 10. Zakup towaro`w handlowych ", " 11. Koszty uboczne zakupu ",
    " 12. Koszty reprezentacji i reklamy ", " 14. Pozostal`e wydatki "};
const char* const kSecondTexts[4] = {
    " Zakup towaro`w handlowych (10) ", " Koszty uboczne zakupu (11) ",
    " Koszty reprezentacji i reklamy ... (12) ", " Pozostal`e wydatki (14) "};

// Texts of columns 10 and 14 pass through the Polish-letter conversion.
std::string shown(const char* const texts[4], int i) {
    return i == 0 || i == 3 ? text::_p(texts[i]) : std::string(texts[i]);
}

// The place is counted from 1 like a menu choice, so column 14 gives 4. 0 means a column outside
// the four and has to be ruled out before 1 is subtracted to index a table.
int position_of(double column) {
    for (int i = 0; i < 4; ++i)
        if (kColumns[i] == column) return i + 1;
    return 0;
}

int default_for_entry(double code) {  // KOL_KS_POZ: anything else is column 10
    return code == 10 ? 11 : code == 13 ? 12 : code == 16 ? 14 : 10;
}

// Unlike default_for_entry this keeps an unknown code: 7 stays 7, finds no place among the four
// and makes daj_wart_kol refuse the item, where the entry menu would fall back to column 10.
double default_for_sums(double code) {  // DAJ_WART_KOL: 0 and 9 are 10, others themselves
    return code == 0 || code == 9 ? 10 : code == 10 ? 11 : code == 13 ? 12 : code == 16 ? 14 : code;
}

// The work table's columns differ with the kind of document: one it lacks reads as 0.
double num(db::WorkArea& w, const char* name) {
    return db::has_field(w, name) ? db::field_num(w, name) : 0;
}

}  // namespace

bool kol_ks_poz(int xxx, int yyy, Value& kol_ks, const Value& kol_dom, bool lPrzeglad) {
    // Key -1 is F2. Its handler is taken off while the menu is open and put back before the
    // return, so any new way out of this function must restore it too.
    Value f2 = term::setkey(-1, Value());
    const int def = default_for_entry(kol_dom.as_num());
    const double current = kol_ks.as_num() == 0 ? def : kol_ks.as_num();
    int pre = position_of(current);
    if (pre == 0) pre = 1;
    std::vector<std::string> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(shown(kMenuTexts, i));
    tk::MenuOptions o;
    o.top = xxx + 1;
    o.left = yyy;
    o.current = pre;
    o.title = " Kolumny ksie`gi ";
    int c = tk::menu(rows, o);
    if (c > 0) {
        pre = c;
        kol_ks = Value(kColumns[c - 1]);
    }
    // An item that agrees with the default is stored as 0 and so follows a later change of
    // default. With code 10 the default is column 11: choosing 11 stores 0, choosing 12 stores 12.
    // This also runs after the menu is given up.
    if (kol_ks.as_num() == def) kol_ks = Value(0);
    if (!lPrzeglad) {
        std::string t = rows[static_cast<size_t>(pre - 1)];
        std::string trimmed = rtrim(t);
        // Fits the text into the item's row: " 11. Koszty uboczne zakupu" has 26 characters and is
        // cut to " 11. Koszty uboczne z...", while a text of up to 24 is padded with blanks that
        // cover what stood there before.
        t = trimmed.size() > 24 ? left(t, 21) + "..." : padr(t, 25);
        term::devpos(xxx, yyy);
        term::devout(t, term::k_set_kolor(0, Value(38), 5));
    }
    term::setkey(-1, f2);
    return true;
}

bool zrob_kol_dom(Value& kol_, const Value& wybor) {
    db::WorkArea* w = db::areas().find("tymczas");
    if (w) {
        db::SavedAreas saved;
        saved.save("tymczas", w->order_number());
        bool accepted = false, asked = false;
        const int k = w->field_index("kol_ks");
        for (w->go_top(); !w->eof() && k >= 0; w->skip(1)) {
            // Items that follow the default need no reset, so a document without own columns never
            // raises the question below.
            if (w->get(k).as_num() == 0) continue;
            // Settled once, at the first item with its own column. With sp_kkol at 1, also its
            // value when the variable is missing, no question is asked; a refusal leaves the loop
            // before anything has been written.
            if (!accepted) {
                if (memvar::num("sp_kkol", 1) == 1) {
                    accepted = true;
                } else if (!asked) {
                    asked = true;
                    accepted = tk::decyzja(
                        true, Value("Chcesz przypisac` domys`lna` kolumne` cal`emu dokumentowi ?"),
                        0, 0, Value::array({Value("Przypisano jux` kolumny ksie`gi do pozycji.")}));
                    if (!accepted) break;
                }
            }
            w->put(k, Value(0, 2, 0));
        }
        w->table().flush_record();
    }
    const double c = wybor.as_num();
    // These are the codes that default_for_entry translates back: 9 to column 10, 10 to 11, 13 to
    // 12 and 16 to 14. The new default is taken even when the operator refused to reset the items;
    // a choice outside 1-4 leaves kol_ as it was.
    if (c >= 1 && c <= 4) kol_ = Value(c == 1 ? 9 : c == 2 ? 10 : c == 3 ? 13 : 16);
    return true;
}

bool daj_wart_kol(const std::string& operacja, const Value& kol_dom, Value& wartosci,
                  Value& kolumny) {
    const double def = default_for_sums(kol_dom.as_num());
    double sums[4] = {0, 0, 0, 0};
    bool result = true;
    wartosci = Value::array();
    kolumny = Value::array();
    if (db::WorkArea* w = db::areas().find("tymczas")) {
        db::SavedAreas saved;
        saved.save("tymczas", w->order_number());
        for (w->go_top(); !w->eof(); w->skip(1)) {
            // A work table without kol_ks gives 0 here, which puts its items into the default
            // column.
            const double own = num(*w, "kol_ks");
            const double col = own == 0 ? def : own;
            const int p = position_of(col);
            if (p == 0) {
                // An item marked -1 is left out of the sums without a message; any other column
                // outside the four stops the summing.
                if (own == -1) continue;
                tk::kom3(Value("Bl`e`dnie wprowadzona kolumna ksie`gi !"), 0, 0, 3);
                result = false;
                break;
            }
            double v = contains(operacja, "4|4a") ? num(*w, "wartosc_p")
                       : operacja == "5"          ? -num(*w, "wartosc_p")
                                                  : num(*w, "r_netto");
            // Non-deductible VAT is a cost of the item's column. A subtracted item (operation
            // "5") takes its VAT off as well; the corrections carry the change of VAT.
            const int od = w->field_index("odl_vat");
            // With net 100 and VAT 23, operation "5" gives -100 - 23 = -123. For "5a" with a net
            // change of -20 and VAT falling from 23 to 18.40 the result is -20 + (18.40 - 23) =
            // -24.60.
            if (operacja != "4a" && od >= 0 && w->get(od).as_str() == "N") {
                const double vat = num(*w, "kw_podatku");
                if (operacja == "5")
                    v -= vat;
                else if (operacja == "5a" || operacja == "5b" || operacja == "5c")
                    v += vat - num(*w, "old_kw_pod");
                else
                    v += vat;
            }
            sums[p - 1] += v;
        }
    }
    for (int i = 0; i < 4; ++i)
        if (e_round(sums[i], 2) != 0) {
            // The two arrays are parallel: entry i of kolumny is the column of entry i of
            // wartosci. Rounding before the test drops a column whose amounts cancel out but leave
            // a tiny binary remainder.
            wartosci.arr().push_back(Value(e_round(sums[i], 2), 15, 2));
            kolumny.arr().push_back(Value(kColumns[i]));
        }
    return result;
}

bool pok_wart_kol(const std::string& operacja, const Value& kol_dom) {
    Value wart, kol;
    // On false the arrays may hold partial sums, so nothing is shown; the operator has already
    // seen the message.
    if (!daj_wart_kol(operacja, kol_dom, wart, kol)) return true;
    if (wart.arr().empty()) {
        tk::kom3(Value("Nie przypisano x`adnych kolumn ksie`gi do pozycji."), 0, 0, 3);
        return true;
    }
    std::vector<std::string> lines;
    // The heading is converted before it is padded, so that the width counts the letters as
    // displayed. Each line has 41 + 1 + 15 = 57 characters, and the window takes its width from
    // this first one.
    lines.push_back(padc("Kolumny", 41) + " " + padc(text::_p("Wartos`c`"), 15));
    lines.push_back(std::string(41, '\xC4') + '\xC2' + std::string(15, '\xC4'));
    for (size_t i = 0; i < wart.arr().size(); ++i) {
        const int p = position_of(kol.arr()[i].as_num());
        lines.push_back(padr(shown(kWindowTexts, p - 1), 41) + '\xB3' + " " +
                        str(wart.arr()[i].as_num(), 13, 2) + " ");
    }
    const int n = static_cast<int>(lines.size());
    const int width = static_cast<int>(lines[0].size());
    // The guards undo their work in reverse order when the function returns: first the help line,
    // then the window, then the colours.
    tk::ColourSetGuard colours(Value(38));
    // Centred on the screen.
    const int top = 12 - n / 2 - 2;
    // With one column there are n = 3 lines: top is 9 and leftc is 40 - 28 - 1 = 11, so the text
    // fills rows 11-13 and screen columns 12-68 inside the frame.
    const int leftc = 40 - width / 2 - 1;
    tk::WindowGuard window(tk::_rozwin(-2, top, leftc, top + n + 2, leftc + width + 1,
                                       "Wartos`ci przesyl`ane do ksie`gi", Value(38)));
    const std::string bold = term::k_bold(Value(0), Value(38));
    // Line i (counted from 1) at row top + 1 + i.
    for (int i = 1; i <= n; ++i) {
        term::devpos(top + 1 + i, leftc + 1);
        term::devout(lines[static_cast<size_t>(i - 1)], bold);
    }
    tk::StatlineGuard help("Nacis`nij dowolny klawisz...");
    term::wait_key();
    return true;
}

bool zm_kol_poz(const Value& nKol) {
    db::WorkArea* w = db::areas().find("tymczas");
    if (!w) return true;
    const int k = w->field_index("kol_ks");
    const double own = k >= 0 && !w->eof() ? w->get(k).as_num() : 0;
    int pre = 1;
    // nKol is a column here, not a code as in kol_ks_poz: 11 gives row 2, and 14 needs its own
    // case because 13 is not in the list.
    if (own == 0) {
        const double n = nKol.as_num();
        pre = n == 14 ? 4 : static_cast<int>(n - 9);
    } else {
        pre = position_of(own);
    }
    if (pre < 1 || pre > 4) pre = 1;  // a default outside the four columns: the first
    std::vector<std::string> rows(kSecondTexts, kSecondTexts + 4);
    rows[static_cast<size_t>(pre - 1)] += " (domys`lna)";
    tk::MenuOptions o;
    o.current = pre;
    o.title = "Kolumna do zaksie`gowania dla pozycji";
    int c = tk::menu(rows, o);
    if (c > 0 && k >= 0) {
        // The column is written as chosen, even when it equals the default; kol_ks_poz would store
        // 0 in that case. The flush writes the record out at once.
        w->put(k, Value(kColumns[c - 1], 2, 0));
        w->table().flush_record();
    }
    return true;
}

namespace {

const expr::Registrar reg_kol_ks_poz("KOL_KS_POZ", [](expr::Args& a) -> Value {
    return Value(kol_ks_poz(static_cast<int>(a[0].as_num()), static_cast<int>(a[1].as_num()), a[2],
                            a[3], a[4].as_log(false)));
});
const expr::Registrar reg_zrob_kol_dom("ZROB_KOL_DOM", [](expr::Args& a) -> Value {
    return Value(zrob_kol_dom(a[0], a[1]));
});
const expr::Registrar reg_daj_wart_kol("DAJ_WART_KOL", [](expr::Args& a) -> Value {
    return Value(daj_wart_kol(a[0].as_str(), a[1], a[2], a[3]));
});
const expr::Registrar reg_pok_wart_kol("POK_WART_KOL", [](expr::Args& a) -> Value {
    return Value(pok_wart_kol(a[0].as_str(), a[1]));
});
const expr::Registrar reg_zm_kol_poz("ZM_KOL_POZ", [](expr::Args& a) -> Value {
    return Value(zm_kol_poz(a[0]));
});

}  // namespace

}  // namespace documents
