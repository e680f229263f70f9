// The primary and secondary documents of a return from the customer: the dialog that sets,
// per document of the chain, whether a return is issued for it, to which customer and as
// which kind (PAR_KONTR1), and whether a secondary document's primary document is a fiscal
// receipt (PIERW_PARAG). The dialog edits only the chain list in memory; the returns are
// issued after the correction is saved.
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/rules/others.h"
#include "sales/rules/rules.h"

using namespace platform;

namespace sales {

namespace {

// These codes are compared with term::lastkey(); the first three also go to the menu as
// extra_keys.
constexpr int kDel = 7, kCtrlEnter = 10, kCtrlW = 23, kEsc = 27;

// The header of a reference (kept state restored by the caller), or the current one.
db::WorkArea* header_of(const Value& odn, db::SavedAreas& saved) {
    // A reference that is not text, such as nil, means the record NAGLOWEK already stands on, and
    // nothing is saved. A text reference moves the table, so the fields wanted must be read while
    // the caller's saved object still lives.
    db::WorkArea* n = db::areas().find("naglowek");
    if (!n) return nullptr;
    if (!odn.is_char()) return n->eof() ? nullptr : n;
    saved.save("NAGLOWEK", 3);
    return n->seek(Value(suite::branch_key() + odn.str())) ? n : nullptr;
}

// Positions count from 1: 1 is the document's reference and 5 the kind of its return. A row
// shorter than five is passed over, and a kind of three blanks counts as no return.
bool has_return(const Value& tab, const std::string& own) {
    if (!tab.is_array()) return false;
    for (const Value& row : tab.arr())
        if (row.is_array() && row.arr().size() >= 5 && row.at(1).as_str() != own &&
            !alltrim(row.at(5).as_str()).empty())
            return true;
    return false;
}

// The row holds the customer's code but not the short name, so the caller supplies skrot.
std::string row_line(const Value& row, const std::string& skrot) {
    return row.at(2).as_str() + " " + str(row.at(7).as_num(0), 15, 2) + " " + skrot + " " +
           row.at(5).as_str();
}

}  // namespace

// Edits go straight into tab and there is no undo: Esc ends the dialog but keeps what was set.
bool par_kontr1(const Value& c_odn, Value& tab) {
    const std::string own = memvar::text("_odnosnik");
    double wtorny = 0;
    {
        // The block ends before any message or window, so NAGLOWEK is back in its earlier state by
        // then.
        db::SavedAreas saved;
        if (db::WorkArea* n = header_of(c_odn, saved)) wtorny = db::field_num(*n, "wtorny");
    }
    if (wtorny == 0 || !tab.is_array() || tab.arr().size() <= 1) {
        tk::kom3(Value("Brak dokumento`w pierwotnych i wto`rnych"), 0, 0, 3);
        return has_return(tab, own);
    }
    db::SavedAreas saved;
    saved.save("KONTRAHE", 1);
    db::WorkArea& k = *db::areas().find("kontrahe");
    std::vector<size_t> rows;  // the row of each line of the pick list
    std::vector<std::string> texts;
    std::vector<bool> selectable;
    for (size_t i = 1; i <= tab.arr().size(); ++i) {
        Value& row = tab.at(i);
        // A row marked 3 follows the header being edited: its customer and kind are refreshed
        // before the seek, which needs the current code.
        if (row.at(4).as_num(0) == 3) {
            row.at(3) = memvar::value("_kontrahent");
            row.at(5) = memvar::value("_dokument");
        }
        if (!k.seek(Value(suite::przeds() + row.at(3).as_str()))) {
            tk::kom3(Value::array({Value("Dokument: " + row.at(2).as_str()),
                                   Value("Nie znaleziono kontrahenta w bazie!")}),
                     0, 0, 3);
            // The row skipped here stays in tab, and has_return still counts it.
            continue;
        }
        rows.push_back(i);
        texts.push_back(row_line(row, db::field_text(k, "skrot")));
        // A missing class falls back to 2, which makes the line unselectable.
        const double klasa = row.at(6).as_num(2);
        selectable.push_back((klasa == 0 || klasa == 1) && row.at(1).as_str() != own);
    }
    const Value colours = term::k_set_zestaw(Value(38.0));
    const Value window = tk::_rozwin(
        -2, 4, 4, 7, 76, "Dokumenty pierwotny i wto`rne - ustawianie parametro`w zwroto`w");
    term::devpos(6, 6);
    term::devout(
        tk::screen_form("Dok.         Numer              Data       Wartos`c` Kontrahent Dok zwr."),
        term::k_bold(Value(0.0), Value(38.0)));
    int current = 1;
    while (!rows.empty()) {
        tk::MenuOptions o;
        o.top = 8;
        o.left = 4;
        o.current = current;
        o.selectable = selectable;
        o.extra_keys = {kDel, kCtrlEnter, kCtrlW};
        const Value status = tk::savestatline();
        tk::statline(
            "Enter-Parametry dokumentu zwrotu,Del-Usuwanie zwrotu dla dokumentu,"
            "Esc/Ctrl+W/Ctrl+Enter-Wyjs`cie");
        const int choice = tk::menu(texts, o);
        // The key is read at once, because the question asked below waits for keys of its own.
        const int key = term::lastkey();
        tk::reststatline(status);
        if (choice > 0) current = choice;
        // The extra keys can end the menu with a line still chosen, so the key is tested as well
        // as the choice. A refused question reopens the menu on the same line.
        if (choice == 0 || key == kEsc || key == kCtrlEnter || key == kCtrlW) {
            if (tk::decyzja(false, Value("Chcesz zakon`czyc` definiowanie dokumento`w korekt ?")))
                break;
            continue;
        }
        Value& row = tab.at(rows[static_cast<size_t>(current - 1)]);
        // Tested before Del, so the main return can be neither edited nor removed here.
        if (row.at(4).as_num(0) == 3) {
            tk::kom3(Value::array({Value("Do tego dokumentu wystawiany jest gl`o`wny zwrot"),
                                   Value("Parametry zwrotu zostal`y ustawione w nagl`o`wku!")}),
                     0, 0, 3);
        } else if (key == kDel) {
            // The row itself stays in the chain; the blank kind is what makes has_return pass over
            // it.
            row.at(3) = Value(std::string(6, ' '));
            row.at(5) = Value(std::string(3, ' '));
            texts[static_cast<size_t>(current - 1)] = row_line(row, std::string(10, ' '));
        } else {
            Value kod = row.at(3);
            // KONTRAHE still stands on whichever customer was sought last, so this row's own is
            // sought before skrot is read.
            k.seek(Value(suite::przeds() + kod.as_str()));
            Value skrot = db::field_value(k, "skrot");
            // The return's kind travels through the memvar _wtorny_pr: loaded before the call and
            // copied back into the row after it.
            memvar::assign("_wtorny_pr", row.at(5));
            par_kontrah(kod, skrot, row.at(6).as_num(2) == 1);
            row.at(3) = kod;
            row.at(5) = memvar::value("_wtorny_pr");
            texts[static_cast<size_t>(current - 1)] = row_line(row, skrot.as_str());
        }
    }
    tk::zwin(window);
    term::k_set_zestaw(colours);
    return has_return(tab, own);
}

bool pierw_parag(const Value& c_odn) {
    db::SavedAreas saved;
    db::WorkArea* n = header_of(c_odn, saved);
    if (!n || db::field_num(*n, "wtorny") != 1) return false;
    // The first two characters of opis serve as the primary document's kind: "AB 15" would give
    // "AB", sought under the branch key. A blank prefix ends the check with false.
    const std::string prefix = db::field_text(*n, "opis").substr(0, 2);
    if (alltrim(prefix).empty()) return false;
    db::SavedAreas kinds;
    if (!kinds.save("DOKUMENT", 1)) return false;
    db::WorkArea& d = *db::areas().find("dokument");
    if (!d.seek(Value(suite::branch_key() + prefix))) return false;
    // All three fields must match; the fiscal mark alone is not enough.
    return db::field_text(d, "oper_kier") == "s" && db::field_text(d, "magazyn") == "3" &&
           db::field_text(d, "fiskalny") == "1";
}

namespace {
// The second argument is bound by reference, so the dialog's edits land in the argument itself.
const expr::Registrar reg_par_kontr1("PAR_KONTR1",
                                     [](expr::Args& a) { return Value(par_kontr1(a[0], a[1])); });
const expr::Registrar reg_pierw_parag("PIERW_PARAG",
                                      [](expr::Args& a) { return Value(pierw_parag(a[0])); });
}  // namespace

}  // namespace sales
