// The screens of the suite-XML import: its menu entry (VXML_IMP), the general settings
// (VXML_PAR0) and the choice of the file to import (FDAJ_PLIK, FDAJ_PL_DL) (see import.h).
#include <algorithm>
#include <fstream>

#include "documents/settings_loaders.h"

#include "exchange/vxml/import.h"
#include "exchange/vxml/import_report.h"
#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/operators.h"
#include "platform/suite/settings.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/viewer.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

namespace {

// Gathers the lines into one array value and passes it to tk::kom3 in a single call, so a message
// of several lines is one notice and not a series of them.
void kom(std::initializer_list<std::string> lines, int seconds) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, seconds);
}

std::string help_line() {
    return std::string("F2-Lista,") + tk::unichr(24) + tk::unichr(25) + "-Wybo`r pozycji," +
           tk::unichr(27) + tk::unichr(26) + "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie";
}

// Written between the columns by row_of; its three characters count towards the width of a list
// row.
const std::string kSeparator = " \xB3 ";

}  // namespace

// ---- The menu entry --------------------------------------------------------------------------

bool vxml_imp() {
    const int last_row = term::maxrow(), last_col = term::maxcol();
    // Taken before fini_imp and before a window is drawn, so that what comes back at the end is
    // the caller's screen, after the refusal below as well as after the menu.
    const std::string screen = term::savescreen(0, 0, last_row, last_col);
    // Keeps a reference to the saved screen, not a copy. The screen must therefore be declared
    // before this object: locals are destroyed in reverse order and the destructor still reads it.
    // The destructor covers the early return, the normal end and an exception alike.
    struct Restore {
        int r, c;
        const std::string& s;
        ~Restore() { term::restscreen(0, 0, r, c, s); }
    } restore{last_row, last_col, screen};
    // Tested before fini_imp, so a refusal leaves the import's state as it was. It returns true
    // like a finished visit: the caller cannot tell the two apart by the result.
    if (memvar::log("sp_ceny")) {
        kom({"Opcja doste`pna tylko dla rejestru przedmioto`w",
             " obrotu prowadzonego \"z historia` cen\" !"},
            3);
        return true;
    }
    fini_imp();
    {
        // The corners come from _DefRows and _DefCols, or from the real screen when these are not
        // set: with 25 rows the bottom row is 25 - 3 = 22.
        tk::WindowGuard win(
            tk::_rozwin(2, 0, 0, static_cast<int>(memvar::num("_DefRows", last_row + 1)) - 3,
                        static_cast<int>(memvar::num("_DefCols", last_col + 1)) - 1,
                        "Import dokumento`w z pliko`w w formacie VORNA-XML", Value(32)));
        int current = 1;
        // The position of a row is the number tk::menu answers with. The rule drawn as row 3 is
        // marked unselectable below, which makes the import choice 4. A row added or moved here
        // means changing o.selectable, the tests of choice and the values given to current
        // together.
        const std::vector<std::string> rows = {
            padc(text::_p("Parametry ogo`lne"), 32),
            padc(text::_p("Parametry konwersji dokumento`w"), 32), std::string(30, '\xC4'),
            padc(text::_p("Import dokumento`w"), 32)};
        for (;;) {
            Value keep;
            tk::MenuOptions o;
            o.top = 2;
            o.left = 2;
            o.current = current;
            o.title = " Wykonanie importu ";
            o.selectable = {true, true, false, true};
            o.keep = &keep;
            const int choice = tk::menu(rows, o);
            // Made after tk::menu returns because that call fills keep. The guard lives to the end
            // of the turn, so a settings screen opens with the menu still held, and the next turn
            // starts with a fresh keep.
            tk::WindowGuard menu_window(keep);
            if (choice == 0) break;
            if (choice == 1) {
                vxml_par0();
                // After a settings screen the bar is put on the next step: from 1 to 2, and from 2
                // to 4 past the rule. An import leaves the menu altogether.
                current = 2;
            } else if (choice == 2) {
                suite::vxml_par1();
                current = 4;
            } else if (choice == 4) {
                vxml_imp1();
                break;
            }
        }
    }
    return true;
}

// ---- General settings ------------------------------------------------------------------------

bool vxml_par0() {
    // The seven settings are edited in local copies and reach the memvars only when the screen is
    // left without Esc. The second arguments apply to settings not yet made: a missing vxml_mag
    // starts as 0, a missing vxml_kojar as 2. The folder is padded to 64 characters so that there
    // is room to type.
    Value kat(padr(memvar::text("vxml_imcat"), 64));
    Value mag(memvar::num("vxml_mag", 0), 3, 0);
    Value wmag(memvar::value("vxml_wmag").as_log(true));
    Value amat(memvar::value("vxml_amat").as_log(false));
    Value infod(memvar::value("vxml_infod").as_log(false));
    Value szmat(memvar::num("vxml_szmat", 1));
    Value kojar(memvar::num("vxml_kojar", 2));
    const Value colour = term::k_set_zestaw(Value(38));
    bool esc = false;
    {
        tk::WindowGuard win(
            tk::_rozwin(-2, 5, 3, 14, 75, " Parametry ogo`lne importu ", Value(38)));
        const char* labels[] = {"Katalog z plikami importu:",
                                "Magazyn domys`lny:",
                                "Wymuszenie kopiowania towaro`w do magazynu domys`lnego:",
                                "Aktualizacja danych towaru w magazynie:",
                                "Zapisanie danych dokumentu importowanego do uwag:",
                                "Sposo`b kojarzenia towaru:",
                                "Sposo`b kojarzenia kontrahento`w:"};
        Value lens = Value::array();
        int cols[7];
        for (int i = 0; i < 7; ++i) {
            term::devpos(7 + i, 5);
            term::devout(tk::_len(labels[i], i + 1, lens));
            // lens counts from 1 while i counts from 0, hence the + 1. The label starts in column
            // 5, so one of length 26 puts its field in column 31. tk::_len has to run first, since
            // it is what puts the length into lens.
            cols[i] = 5 + static_cast<int>(lens.at(static_cast<size_t>(i) + 1).num());
        }
        tk::StatlineGuard help(help_line());
        const Value goods =
            Value::array({Value(text::_p(" Skro`t material`u ")), Value(" Kod kreskowy    ")});
        const Value customers =
            Value::array({Value(text::_p(" Skro`t kontrahenta    ")),
                          Value(" Nr wewn. kontrahenta "), Value(" NIP kontrahena       ")});
        int opcja = 1;
        for (;;) {
            // One turn edits one field, checks it, and then lets inc_opcje decide what comes next.
            // A continue inside the switch belongs to the for loop: it repeats the turn with opcja
            // unchanged, so the same field opens again.
            switch (opcja) {
                case 1:
                    tk::read_par(7, cols[0], kat, Value("@S38"));
                    break;
                case 2:
                    tk::read_par(8, cols[1], mag, Value("999"), Value(), {term::K_F2});
                    // F2 is the extra key that ends this read. The continue below skips the checks
                    // and inc_opcje, so the field is shown again with the picked number and that
                    // number is still checked when the field is left.
                    if (term::lastkey() == term::K_F2) {
                        // Esc in the list keeps the number typed.
                        const int picked = suite::slow_mag(-1);
                        if (picked >= 0) mag = Value(static_cast<double>(picked), 3, 0);
                        continue;
                    }
                    break;
                case 3:
                    tk::wybor_op(9, cols[2], wmag);
                    break;
                case 4:
                    tk::wybor_op(10, cols[3], amat);
                    break;
                case 5:
                    tk::wybor_op(11, cols[4], infod);
                    break;
                case 6:
                    tk::wybor_op(12, cols[5], szmat, goods);
                    break;
                default:
                    tk::wybor_op(13, cols[6], kojar, customers);
                    break;
            }
            const int key = term::lastkey();
            // Esc passes both checks, so the screen can be given up with a wrong folder or
            // warehouse typed in. That entry goes nowhere, because after Esc neither the memvars
            // nor the file are written.
            const bool leaving_edit = !tk::pikedycja() && key != term::K_ESC;
            // The folder must exist and the warehouse be the branch's before a field is left.
            if (leaving_edit && opcja == 1 && !fs::sprawdz_kat(fs::map_path(alltrim(kat.str())))) {
                kom({"Katalog: " + alltrim(kat.str()), "nie istnieje !"}, 3);
                continue;
            }
            if (leaving_edit && opcja == 2 && !suite::ok_magazyn(static_cast<int>(mag.num())))
                continue;
            // The last key is read straight after inc_opcje says the screen is done; a later read
            // of the keyboard could replace it and turn an abandoned edit into a saved one.
            if (tk::inc_opcje(opcja, 7, 3)) {
                esc = term::lastkey() == term::K_ESC;
                break;
            }
        }
    }
    term::k_set_zestaw(colour);
    if (!esc) {
        std::string f = alltrim(kat.str());
        // The folder is stored with its closing backslash because the file list joins it directly
        // with "*.xml" and with file names: "C:\IMP" is kept as "C:\IMP\".
        if (f.empty() || f.back() != '\\') f += "\\";
        memvar::declare_public("vxml_imcat") = Value(f);
        // Only the bare number is kept; the width of 3 given to mag served the input field.
        memvar::declare_public("vxml_mag") = Value(mag.num());
        memvar::declare_public("vxml_wmag") = Value(wmag.as_log(true));
        memvar::declare_public("vxml_amat") = Value(amat.as_log(false));
        memvar::declare_public("vxml_infod") = Value(infod.as_log(false));
        memvar::declare_public("vxml_szmat") = Value(szmat.num());
        memvar::declare_public("vxml_kojar") = Value(kojar.num());
        const std::string file = settings_file("\\VML");
        suite::ensure_folder_of(file);
        // The mask takes in the whole vxml_ group, not just the seven values set above. The folder
        // has to exist before this call. When saving fails the user is told, but the new values
        // are already in the memvars and stay in force.
        if (!save_memvars(fs::map_path(file), "vxml_*"))
            kom({"Nie zapisano ustawien` importu VORNA-XML", file}, 3);
    }
    tk::statline(-1);
    return true;
}

// ---- File choice -----------------------------------------------------------------------------

std::string shown_import_folder(const std::string& sciezka) {
    const std::string f = alltrim(sciezka);
    // A longer path keeps its end, the part that tells folders apart: of 70 characters the last 56
    // remain, and with the four of "... " the result is exactly 60.
    return f.size() > 60 ? "... " + f.substr(f.size() - 56) : f;
}

namespace {

struct Entry {
    std::string name;
    double size = 0;
    Date date;
    std::string time;
};

// The rows of a DIRECTORY() listing, sorted by name unless asked otherwise.
std::vector<Entry> entries_of(const Value& listing, bool sorted = true) {
    std::vector<Entry> out;
    // A listing that is no array gives an empty result, which the file choice then reports as a
    // folder without files.
    if (listing.is_array())
        for (const Value& row : listing.arr()) {
            // Shorter rows are dropped because columns 1 to 4 are read below; at() counts from 1
            // here. A third column that is no date gives an empty date instead of losing the file.
            if (!row.is_array() || row.arr().size() < 4) continue;
            out.push_back({row.at(1).as_str(), row.at(2).as_num(),
                           row.at(3).is_date() ? row.at(3).date() : Date{}, row.at(4).as_str()});
        }
    // Names are compared by character codes, so capitals come before small letters: "Z.xml" stands
    // above "a.xml".
    if (sorted)
        std::sort(out.begin(), out.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return out;
}

// Whether a file of the folder begins as an XML text does (after a byte-order mark and blanks):
// a file of another kind named .xml (a settings file the selection generator keeps under its
// extension) is no import file and is not offered.
bool begins_as_xml(const std::string& sciezka, const std::string& name) {
    std::ifstream in(fs::map_path(sciezka + name), std::ios::binary);
    char head[64] = {};
    // A file shorter than 64 bytes fails this read, yet gcount still tells how much arrived. A
    // file that could not be opened gives 0 bytes and so ends as "not XML".
    in.read(head, sizeof head);
    std::string_view b(head, static_cast<size_t>(in.gcount()));
    if (b.starts_with("\xEF\xBB\xBF")) b.remove_prefix(3);
    // These are the marks of two-byte text, where the first character may begin with a zero byte.
    // The test for '<' below looks at single bytes and would turn such a file away, so the mark
    // alone is accepted.
    if (b.starts_with("\xFF\xFE") || b.starts_with("\xFE\xFF")) return true;
    // A file whose first 64 bytes are all blanks finds nothing here and is not offered.
    const size_t at = b.find_first_not_of(" \t\r\n");
    return at != std::string_view::npos && b[at] == '<';
}

// The long-name form lists the files as the folder gives them.
std::vector<Entry> read_folder(const std::string& sciezka, bool sorted) {
    std::vector<Entry> all = entries_of(fs::directory(sciezka + "*.xml"), sorted);
    std::erase_if(all, [&](const Entry& e) { return !begins_as_xml(sciezka, alltrim(e.name)); });
    return all;
}

std::string row_of(const Entry& e) {
    std::string name = alltrim(e.name);
    // Both branches give 36 characters, which keeps the columns in line: a name of 40 becomes its
    // first 33 and "...".
    name = name.size() > 36 ? name.substr(0, 33) + "..." : padr(name, 36);
    return " " + name + kSeparator + transform(Value(e.size), "999 999 999") + kSeparator +
           dtoc(e.date) + kSeparator + e.time + " ";
}

void no_files(const std::string& sciezka) {
    kom({"W katalogu: " + shown_import_folder(sciezka), "brak pliko`w z importem danych !"}, 3);
}

}  // namespace

void delete_import_file(const std::string& sciezka, const std::string& name) {
    // As the folder holds it, in whatever letter case; a file that is not there is passed over.
    const std::string found = fs::find_in_folder(fs::map_path(sciezka), name);
    if (!found.empty()) fs::e_filedelete(found);
}

namespace {

bool choose(const std::string& sciezka, std::string& cnazwa, bool long_names) {
    const Value colour = term::k_set_zestaw(Value(35));
    // Cleared first, so that every way out without a choice returns false together with an empty
    // name.
    cnazwa.clear();
    bool result = false;
    int current = 1;
    for (;;) {
        std::vector<std::string> rows, names;
        {
            tk::WindowGuard note(tk::kom4(Value("czytanie pliko`w ...")));
            // The folder is read again on each turn, so a deleted file is gone from the next list.
            // names and rows grow in step: names[n - 1] is the full name behind row n, even where
            // the row shows it shortened.
            for (const Entry& e : read_folder(sciezka, !long_names)) {
                names.push_back(alltrim(e.name));
                rows.push_back(long_names ? padr(e.name, 30) : row_of(e));
            }
        }
        if (rows.empty()) {
            no_files(sciezka);
            break;
        }
        if (long_names) current = 1;
        Value keep;
        tk::MenuOptions o;
        // The list may have become shorter since the last turn: with the bar on row 5 and one of
        // five files deleted, it goes to row 4.
        o.current = std::min<int>(current, static_cast<int>(rows.size()));
        o.keep = &keep;
        o.colour_set = 35;
        o.title = "Wybo`r pliku z importem danych";
        o.extra_keys = {term::K_F4, term::K_F6, term::K_DEL};
        tk::StatlineGuard help(long_names ? "F4-Podgla`d" : "F4-Podgla`d,F6-Raport,Del-Usuwanie");
        const int n = tk::menu(rows, o);
        tk::WindowGuard list_window(keep);
        if (n > 0) current = n;
        const int key = term::lastkey();
        // These cases end the choice; the other keys act on the marked file and go round again.
        // Testing n == 0 here also guarantees that names[n - 1] further down has a valid index.
        if (n == 0 || key == term::K_ENTER || key == term::K_ESC) {
            // With p_query missing or below 2 the file is taken without a question. A "no" to the
            // question leaves the screen with false; it does not return to the list.
            if (n != 0 &&
                (memvar::num("p_query", 0) < 2 ||
                 tk::decyzja(key == term::K_ENTER,
                             Value("Przeprowadzic` import danych z wybranego pliku ?")))) {
                cnazwa = names[static_cast<size_t>(n) - 1];
                result = true;
            }
            break;
        }
        const std::string name = names[static_cast<size_t>(n) - 1];
        if (key == term::K_DEL && !long_names) {
            // Only the file: its run report table stays, the record of the documents imported
            // from it, which refuses them when the same file is delivered again.
            if (tk::decyzja(false, Value("Usuna`c` wybrany plik ?")) && !suite::blokada(2))
                delete_import_file(sciezka, name);
        } else if (key == term::K_F4) {
            if (!suite::blokada(1)) tk::mk_viewer(fs::map_path(sciezka + name));
        } else if (key == term::K_F6) {
            dr_rap(name);
        }
    }
    term::k_set_zestaw(colour);
    return result;
}

}  // namespace

// Formats a listing supplied by the caller and reads no file, so the test of begins_as_xml is not
// applied to these rows.
std::vector<std::string> import_file_rows(const Value& listing) {
    std::vector<std::string> rows;
    for (const Entry& e : entries_of(listing)) rows.push_back(row_of(e));
    return rows;
}

bool fdaj_plik(const std::string& sciezka, std::string& cnazwa) {
    return choose(sciezka, cnazwa, false);
}

// The long-name form keeps the folder's order, shows names alone padded to 30, ignores Del and
// puts the bar back on the first row at each turn.
bool fdaj_pl_dl(const std::string& sciezka, std::string& cnazwa) {
    return choose(sciezka, cnazwa, true);
}

namespace {
// The names are registered by constructing these objects, so they must stay although nothing
// refers to them.
const expr::Registrar reg_vxml_imp("VXML_IMP", [](expr::Args&) { return Value(vxml_imp()); });
const expr::Registrar reg_vxml_par0("VXML_PAR0", [](expr::Args&) { return Value(vxml_par0()); });
const expr::Registrar reg_fdaj_plik("FDAJ_PLIK", [](expr::Args& a) {
    std::string n;
    const bool r = fdaj_plik(a[0].is_char() ? a[0].str() : "", n);
    // The name goes back through the second argument whatever the result, so after a false the
    // caller's variable holds an empty text. A first argument that is no text counts as an empty
    // folder.
    a[1] = Value(n);
    return Value(r);
});
const expr::Registrar reg_fdaj_pl_dl("FDAJ_PL_DL", [](expr::Args& a) {
    std::string n;
    const bool r = fdaj_pl_dl(a[0].is_char() ? a[0].str() : "", n);
    a[1] = Value(n);
    return Value(r);
});
}  // namespace

}  // namespace exchange
