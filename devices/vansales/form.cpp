// The device panel under the register's browse, the edit form of a device and its save with the
// field checks. The save writes the record under a lock of the whole SETSLO table, so two
// stations never both take one name or user identifier; a new device's blank record is removed
// again when its save is refused.
#include <algorithm>
#include <functional>
#include <span>
#include <utility>

#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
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

namespace devices::vansales {
namespace {

// Indexed by communication method less one, both in the panel and in the chooser of the form.
const char* const kMethods[] = {" SETxxx.exe                 ", " WinSet.exe                 ",
                                " WinSet.exe - linia polecen` "};
const char* const kFileTypes[] = {" FAN/FAE,RAN/RAE ", " TRN/TRE,UNA/UEL "};
// Both program names are padded to eight places before the dot, so they fit the "XXXXXXXX.XXX"
// picture of the program field.
const char* const kNewProgram = "set126  .exe";
const char* const kWinSet = "winset  .exe";

// The table must already be open under the alias setslo, because the result of find is
// dereferenced without a test.
db::WorkArea& device() {
    return *db::areas().find("setslo");
}

// Shows the message and returns false, so a check can end with it in a single expression.
bool refuse(const std::string& message) {
    tk::kom3(Value(message), 0, 0, 3);
    return false;
}

// Another record of the branch under the key of an order (the area put back afterwards).
bool taken_by_other(int order, const std::string& key) {
    // Taken before the seek, which moves the record pointer of the same table.
    const uint32_t own = device().recno();
    db::SavedAreas saved;
    saved.save("SETSLO", order);
    // A hit on the device's own record is no clash, so a device can be saved again under an
    // unchanged name or identifier.
    return device().seek(Value(key)) && device().recno() != own;
}

// The panel's twelve values from the current record.
Value record_values() {
    db::WorkArea& w = device();
    // The order of the values is a contract with set_sh_set, which reads them by index (0 file
    // type, 2 port, 5 program, 11 date printing). The values lambda in set_ed_set builds its array
    // in the same order, so a change here has to be made in all three places.
    Value a = Value::array();
    for (const char* f : {"typ_plikow", "nazwa", "com", "wersja", "email", "program", "uzytkownik",
                          "vat_symbol", "max_tow", "max_kontr", "new_klient", "data_waz"})
        a.arr().push_back(db::field_value(w, f));
    return a;
}

// Two parallel lists: the chooser shows texts, and the entry picked, counted from 1, finds its
// symbol at that number less one. Anything added to one list must be added to the other.
struct VatChoice {
    Value texts = Value::array();
    std::vector<std::string> symbols;
};
// A blank entry first, then every rate whose symbol is not C, D, E or B.
VatChoice vat_choice() {
    VatChoice v;
    v.texts.arr().push_back(Value(std::string(10, ' ')));
    v.symbols.push_back(" ");
    for (int i = 1; i <= suite::lstawek(); ++i) {
        const std::string s = suite::getsymbptu(i);
        // Only the first character is compared. The four letters left out already have fixed codes
        // in the rate table of set_tow2plik.
        if (s.empty() || std::string("CDEB").find(s[0]) != std::string::npos) continue;
        v.texts.arr().push_back(Value(suite::getopsptu(Value(s))));
        v.symbols.push_back(s);
    }
    return v;
}

std::string yes_no(const Value& v) {
    return v.as_log() ? "Tak" : "Nie";
}

}  // namespace

// Refuses an empty name, then looks for the branch and name in order 1. The name is padded to the
// width of the table's own field, so the key covers the whole field and "Van 1" and "Van 10" give
// different keys. Used both while the field is edited and again at the save.
bool set_ok_nazwa(std::string_view cNazwa) {
    if (alltrim(cNazwa).empty()) return refuse("Nazwa urza`dzenia nie mox`e byc` pusta!");
    const int width =
        device().table().fields()[static_cast<size_t>(device().field_index("nazwa"))].length;
    if (taken_by_other(1, text::_pl(suite::zaklad() + padr(cNazwa, width))))
        return refuse("Istnieje jux` urza`dzenie o wprowadzanej nazwie !");
    return true;
}
bool set_ok_wersja(std::string_view cWersja) {
    return !alltrim(cWersja).empty() || refuse("Wersja urza`dzenia nie mox`e byc` pusta!");
}
// Runs the cheap tests before the seek: not empty, usable as a file name, then unique within the
// branch by order 3. set_tow2plik later builds the goods file's name from this identifier through
// the same exchange_base_name.
bool ok_uzytkownik(std::string_view cUzytkownik) {
    if (alltrim(cUzytkownik).empty()) return refuse("Symbol ux`ytkownika nie mox`e byc` pusty !");
    // The identifier names the device's exchange files: it must stay a bare file name.
    if (exchange_base_name(cUzytkownik).empty())
        return refuse("Znak niedozwolony w identyfikatorze ux`ytkownika !");
    const int width =
        device().table().fields()[static_cast<size_t>(device().field_index("uzytkownik"))].length;
    if (taken_by_other(3, suite::zaklad() + padr(cUzytkownik, width)))
        return refuse("Istnieje jux` ux`ytkownik o takim identyfikatorze !");
    return true;
}
// The limit bounds the number of lines set_tow2plik writes, so zero would stop a load at its first
// item.
bool set_ok_tow(double nMaxTow) {
    return nMaxTow > 0 || refuse("Dopuszczalna ilos`c` towaro`w musi byc` wie`ksza od zera !");
}
bool set_ok_kontr(double nMaxKontr) {
    return nMaxKontr > 0 ||
           refuse("Dopuszczalna ilos`c` kontrahento`w musi byc` wie`ksza od zera !");
}

// Checks the values and writes them to the current record of setslo. The caller must already stand
// on the right record and hold the table lock, because the uniqueness checks and the writes count
// as one step only under it. refused_field may be null, and it is left untouched when all the
// checks pass.
bool set_zap_set(const DeviceValues& v, int* refused_field) {
    // The checks in their order, each with the form field it checks.
    const std::pair<int, std::function<bool()>> checks[] = {
        {1, [&] { return set_ok_nazwa(v.nazwa); }},
        {3, [&] { return set_ok_wersja(v.wersja); }},
        {7, [&] { return ok_uzytkownik(v.uzytkownik); }},
        {9, [&] { return set_ok_tow(v.max_tow); }},
        {10, [&] { return set_ok_kontr(v.max_kontr); }},
        {6, [&] { return set_ok_program(v.program); }},
    };
    bool ok = true;
    for (const auto& [field, check] : checks) {
        if (check()) continue;
        ok = false;
        if (refused_field) *refused_field = field;
        // Stopping at the first refusal shows the user one message and leaves one field to return
        // to.
        break;
    }
    db::WorkArea& w = device();
    if (!ok) {
        // The templates of the device's kinds are still offered, from the record as it stands.
        zapisz_szabl(db::field_text(w, "doki"), db::field_text(w, "wersja"));
        return false;
    }
    // From here nothing is refused: every check has passed before the first field is changed, so a
    // refused save leaves the record's fields as they were.
    db::put_field(w, "zaklad", Value(suite::zaklad()));
    db::put_field(w, "nazwa", Value(v.nazwa));
    db::put_field(w, "wersja", Value(v.wersja));
    db::put_field(w, "max_tow", Value(v.max_tow));
    db::put_field(w, "max_kontr", Value(v.max_kontr));
    db::put_field(w, "uzytkownik", Value(v.uzytkownik));
    db::put_field(w, "vat_symbol", Value(v.vat_symbol));
    db::put_field(w, "com", Value(v.com));
    db::put_field(w, "program", Value(v.program));
    db::put_field(w, "new_klient", Value(v.new_klient));
    db::put_field(w, "data_waz", Value(v.data_waz));
    // A method outside 1 to 3, or a file type outside 1 to 2, is stored as 1; for example method 0
    // or 4 becomes 1.
    db::put_field(w, "sposob_kom", Value(v.sposob_kom < 1 || v.sposob_kom > 3 ? 1 : v.sposob_kom));
    db::put_field(w, "typ_plikow", Value(v.typ_plikow < 1 || v.typ_plikow > 2 ? 1 : v.typ_plikow));
    db::put_field(w, "email", Value(v.email));
    w.table().flush_record();
    // The device's document kinds carry the numbering template of its version text.
    zapisz_szabl(db::field_text(w, "doki"), v.wersja);
    return true;
}

// Draws the panel in a window from row y - 1 to y + 7. Without lDowKlawisz it returns the open
// window and the caller has to close it, as set_ed_set does through its WindowGuard. With
// lDowKlawisz it waits for a key, closes the window itself and returns true.
Value set_sh_set(int y, bool lDowKlawisz, int nKomunikacja, bool lNiewybrany, const Value& aDane) {
    tk::ColourSetGuard colours{Value(38)};
    // Anything but an array of exactly twelve values, an omitted argument included, makes the
    // panel show the current record.
    const Value d = aDane.is_array() && aDane.arr().size() == 12 ? aDane : record_values();
    const auto& a = d.arr();
    // An unknown method is shown as method 1, which also keeps the index into kMethods within its
    // three entries.
    const int method = nKomunikacja >= 1 && nKomunikacja <= 3 ? nKomunikacja : 1;
    const int cols = static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
    Value window = tk::_rozwin(1, y - 1, 1, y + 7, cols - 2, "", Value(38));
    const std::string norm = term::k_norm(Value(0), Value(38));
    // The flag chooses how the values stand out: bold when it is false, the fifth colour of set 38
    // when it is true.
    const std::string value =
        lNiewybrany ? term::k_set_kolor(-1, Value(38), 5) : term::k_bold(Value(0), Value(38));
    // Labels go through text::_p here, while shown prints its text as given, so a value with
    // backtick letters must be converted by the caller, as the method's name is.
    const auto label = [&](int row, int col, const std::string& t) {
        term::devpos(y + row, col);
        term::devout(text::_p(t), norm);
    };
    const auto shown = [&](int row, int col, const std::string& t, bool bold = false) {
        term::devpos(y + row, col);
        term::devout(t, bold ? term::k_bold(Value(0), Value(38)) : value);
    };
    const int com = static_cast<int>(a[2].as_num());
    const int typ = static_cast<int>(a[0].as_num());
    std::string email = alltrim(a[4].as_str());
    // The panel has 23 places for the address. One of 30 characters is cut to its first 21 and
    // "..", which makes exactly 23; one of 23 is shown whole.
    if (email.size() > 23) email = email.substr(0, 21) + "..";
    label(0, 5, "Nazwa:");
    shown(0, 12, a[1].as_str());
    label(0, 46, "COM:");
    // Port 0 means none chosen and shows as three blanks, the same width as " 4 ".
    shown(0, 52, com == 0 ? "   " : " " + std::to_string(com) + " ");
    label(0, 58, "Wersja SETa:");
    shown(0, 72, padr(a[3].as_str(), 4));
    label(1, 5, "Komunikacja:");
    shown(1, 18, text::_p(kMethods[method - 1]));
    label(1, 49, "Typ pliko`w:");
    shown(1, 61, kFileTypes[typ == 2 ? 1 : 0]);
    label(2, 5, "Program komunikacyjny komputer-SET:");
    // The program is bold for methods 2 and 3, where the form offers no field to edit it.
    shown(2, 41, padr(a[5].as_str(), 12), method != 1);
    label(3, 5, "Identyfikator ux`ytkownika:");
    shown(3, 33, padr(a[6].as_str(), 4));
    label(3, 40, "Dodatkowa stawka VAT:");
    shown(3, 63, suite::getopsptu(a[7]));
    label(4, 5, "Maksymalna liczba towaro`w:");
    shown(4, 32, str(a[8].as_num(), 7));
    label(5, 5, "Maksymalna liczba kontrahento`w:");
    shown(5, 36, str(a[9].as_num(), 7));
    label(5, 46, "Email:");
    shown(5, 53, padr(email, 23));
    label(6, 5, "Dodawanie nowego klienta:");
    shown(6, 31, yes_no(a[10]));
    label(6, 40, "Drukowanie daty wax`nos`ci:");
    shown(6, 66, yes_no(a[11]));
    if (!lDowKlawisz) return window;
    {
        // The inner block takes the help line away before the window below it is closed.
        tk::StatlineGuard help("Nacis`nij dowolny klawisz ...");
        term::e_inkey(0);
    }
    tk::zwin(window);
    return Value(true);
}

// Edits a device in local copies and touches the record only at the save. Each turn of the loop
// edits one field, then inc_opcje works out the next one; when it returns true the form either
// ends on Esc or tries to save. A refused save returns to the loop with everything typed still in
// place. The result is true only after a completed save.
bool set_ed_set(bool czy_nowe) {
    tk::ColourSetGuard colours{Value(38)};
    db::WorkArea& w = device();
    db::AreaGuard on_device(w.number());
    // Remembered because a new device moves the table to record 0; leaving without a save has to
    // bring the user back here.
    const uint32_t entry = w.recno();
    const VatChoice vat = vat_choice();
    // On a screen of 25 rows this gives 14, so the panel's window takes rows 13 to 21.
    const int y = static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1)) - 11;
    if (czy_nowe) w.go_to(0);  // every field reads empty
    Value nazwa = db::field_value(w, "nazwa"), wersja = db::field_value(w, "wersja");
    Value max_tow = db::field_value(w, "max_tow"), max_kontr = db::field_value(w, "max_kontr");
    Value uzytkownik = db::field_value(w, "uzytkownik"), email = db::field_value(w, "email");
    Value data_waz(db::field_value(w, "data_waz").as_log());
    // A new device starts with the adding of new customers switched on.
    Value new_klient(czy_nowe || db::field_value(w, "new_klient").as_log());
    // The chooser counts from 1 and its first entry is blank, so port 0 is entry 1 and port 3 is
    // entry 4. values and the save take the 1 off again.
    Value com(db::field_value(w, "com").as_num() + 1);
    const double stored_method = db::field_value(w, "sposob_kom").as_num();
    const double stored_typ = db::field_value(w, "typ_plikow").as_num();
    // A stored number out of range opens as 1, the same rule the save applies.
    Value method(czy_nowe || stored_method < 1 || stored_method > 3 ? 1.0 : stored_method);
    Value typ(czy_nowe || stored_typ < 1 || stored_typ > 2 ? 1.0 : stored_typ);
    const std::string stored_program = db::field_value(w, "program").as_str();
    // Only method 1 has a program name of its own. Going from it to another method and back brings
    // back the stored name, or the default for a new device, and not what was typed in between.
    const auto program_for = [&](double m) {
        return Value(m == 1 ? (czy_nowe ? kNewProgram : stored_program) : kWinSet);
    };
    Value program = program_for(method.num());
    const std::string stored_vat = db::field_value(w, "vat_symbol").as_str();
    // Entry 1 is the blank one. A stored symbol found at index 2 gives entry 3; a symbol that is
    // not in the list leaves entry 1, and saving then stores no extra rate.
    Value vat_entry(1.0);
    for (size_t i = 1; i < vat.symbols.size(); ++i)
        if (vat.symbols[i] == alltrim(stored_vat) && !alltrim(stored_vat).empty())
            vat_entry = Value(static_cast<double>(i + 1));
    Value methods = Value::array(), types = Value::array(), coms = Value::array();
    for (const char* m : kMethods) methods.arr().push_back(Value(text::_p(m)));
    for (const char* t : kFileTypes) types.arr().push_back(Value(t));
    coms.arr().push_back(Value("   "));
    for (int i = 1; i <= 9; ++i) coms.arr().push_back(Value(" " + std::to_string(i) + " "));
    // Captures by reference, so each call gives the values as edited so far and the panel can be
    // redrawn in the middle of the form.
    const auto values = [&] {
        return Value::array({typ, nazwa, Value(com.num() - 1), wersja, email, program, uzytkownik,
                             Value(vat.symbols[static_cast<size_t>(vat_entry.num()) - 1]), max_tow,
                             max_kontr, new_klient, data_waz});
    };
    tk::WindowGuard panel(set_sh_set(y, false, static_cast<int>(method.num()), false, values()));
    tk::StatlineGuard help(
        "F2-Lista,\x18\x19-Wybo`r pozycji,\x1b\x1aSPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
    // Wraps a check as a code block for read_par. The lambdas passed in refer to the form's local
    // values, which outlive every read.
    const auto check = [](std::function<bool()> fn) {
        return Value(expr::make_block([fn](std::span<Value>) { return Value(fn()); }));
    };
    // Builds a picture of as many X as the table's field is long, so the input cannot outgrow the
    // column.
    const auto width = [&](const char* field) {
        return std::string(
            static_cast<size_t>(
                w.table().fields()[static_cast<size_t>(w.field_index(field))].length),
            'X');
    };
    int field = 1;
    bool saved = false;
    for (;;) {
        // Methods 2 and 3 leave out the program field. With twelve fields, field 5 is still the
        // file type, field 6 edits the identifier (case 7) and field 12 the date printing (case
        // 13).
        const bool one = method.num() == 1;
        const int fields = one ? 13 : 12;
        // Field numbers past the program field move one down without it.
        const int f = one || field < 6 ? field : field + 1;
        // Kept so that the code after the switch can tell whether the method has just crossed
        // between 1 and the other two.
        const double method_before = method.num();
        switch (f) {
            case 1:
                tk::read_par(y, 12, nazwa, Value(width("nazwa")),
                             check([&] { return set_ok_nazwa(nazwa.as_str()); }));
                break;
            case 2:
                tk::wybor_op(y, 52, com, coms);
                break;
            case 3:
                // Five places: a version of four characters stays in view while the cursor
                // stands after it.
                tk::read_par(y, 72, wersja, Value("@S5"),
                             check([&] { return set_ok_wersja(wersja.as_str()); }));
                break;
            case 4:
                tk::wybor_op(y + 1, 18, method, methods);
                break;
            case 5:
                tk::wybor_op(y + 1, 61, typ, types);
                break;
            case 6:
                tk::read_par(y + 2, 41, program, Value("XXXXXXXX.XXX"),
                             check([&] { return set_ok_program(program.as_str()); }));
                break;
            case 7:
                tk::read_par(y + 3, 33, uzytkownik, Value("@S4"),
                             check([&] { return ok_uzytkownik(uzytkownik.as_str()); }));
                break;
            case 8:
                tk::wybor_op(y + 3, 63, vat_entry, vat.texts);
                break;
            case 9:
                tk::read_par(y + 4, 32, max_tow, Value("9999999"),
                             check([&] { return set_ok_tow(max_tow.as_num()); }));
                break;
            case 10:
                tk::read_par(y + 5, 36, max_kontr, Value("9999999"),
                             check([&] { return set_ok_kontr(max_kontr.as_num()); }));
                break;
            case 11:
                tk::read_par(y + 5, 53, email, Value("@S23"));
                break;
            case 12:
                tk::wybor_op(y + 6, 31, new_klient);
                break;
            default:
                tk::wybor_op(y + 6, 66, data_waz);
                break;
        }
        // Moving between methods 2 and 3 changes neither the program nor the set of fields, so
        // nothing is redrawn. The method is field 4 in both numberings, so the current field
        // number stays valid when the count changes.
        if (f == 4 && (method_before == 1) != (method.num() == 1) && !tk::pikedycja()) {
            program = program_for(method.num());
            // The panel drawn anew stays until the form ends, in place of the first one.
            panel.close();
            panel.reset(set_sh_set(y, false, static_cast<int>(method.num()), true, values()));
        }
        // False means the form goes on with the field number inc_opcje has just set.
        if (!tk::inc_opcje(field, fields, 3)) continue;
        if (term::lastkey() == term::K_ESC) {
            if (czy_nowe) w.go_to(entry);
            break;
        }
        // Stays empty for the blank entry and for a rate whose description fails the digit test,
        // so no extra rate is stored then.
        std::string symbol;
        if (vat_entry.num() > 1) {
            const std::string d =
                alltrim(vat.texts.arr()[static_cast<size_t>(vat_entry.num()) - 1].as_str());
            const auto digit = [&](size_t i) { return i < d.size() && d[i] >= '0' && d[i] <= '9'; };
            // The description must start with a digit, and a second character, if there is one,
            // must be a digit too: "23%" passes and "zw" does not.
            if (!digit(0) || (d.size() > 1 && !digit(1))) {
                // Yes returns to the first field with the values kept; no goes on to save the
                // device without the extra rate.
                if (tk::decyzja(
                        true, Value("Chcesz powro`cic` do edycji ?"), 0, 0,
                        Value::array(
                            {Value("Opis dodatkowej pia`tej stawki SETa nie jest liczba` !"),
                             Value("Jej ux`ycie nie be`dzie mox`liwe w urza`dzeniu.")}))) {
                    field = 1;
                    continue;
                }
            } else {
                symbol = vat.symbols[static_cast<size_t>(vat_entry.num()) - 1];
            }
        }
        // The initialisers are positional, so their order must follow the members of DeviceValues.
        // The port goes back from entry number to port number here.
        const DeviceValues v{nazwa.as_str(),     wersja.as_str(),     max_tow.as_num(),
                             max_kontr.as_num(), uzytkownik.as_str(), symbol,
                             com.num() - 1,      program.as_str(),    new_klient.as_log(),
                             data_waz.as_log(),  method.num(),        typ.num(),
                             email.as_str()};
        // Without the lock the form ends unsaved, and the edits are dropped.
        if (!db::_file_lock()) {
            if (czy_nowe) w.go_to(entry);
            break;
        }
        // Declared inside the loop body, so the lock is released at the end of each attempt, after
        // a refusal too, and is not held while the user goes on typing.
        struct UnlockBack {
            ~UnlockBack() { db::_db_unlock(0); }
        } unlock_back;
        // Also the answer when the blank record cannot be appended: no check has run then, and
        // editing resumes at field 1.
        int refused = 1;
        if (czy_nowe) {
            // The blank record is appended under the lock and becomes the current one, so the
            // uniqueness checks in set_zap_set take it for the device's own record.
            if (db::_appe_blan(false)) {
                saved = set_zap_set(v, &refused);
                if (!saved) {
                    // The typed values live in the form's variables, so removing the record loses
                    // none of them; the next attempt appends a new one.
                    w.delete_record();
                    w.table().flush_record();
                    w.go_top();
                }
            }
        } else {
            saved = set_zap_set(v, &refused);
        }
        // For a refused save, take method 2 and a refusal at 9: editing resumes at field 8, which
        // the loop maps back to case 9. A refused program, number 6, leads to field 5.
        if (saved) break;
        // The editing goes on in the field whose check refused the save; the program field is
        // not among the fields of the other methods, whose later fields move one up.
        field = one || refused < 6 ? refused : std::max(1, refused - 1);
    }
    w.skip(0);
    return saved;
}

namespace {
const expr::Registrar reg_set_ed_set("SET_ED_SET", [](expr::Args& a) {
    return Value(set_ed_set(a[0].as_log()));
});
// The fifth argument may be left out: set_sh_set then reads the current record.
const expr::Registrar reg_set_sh_set("SET_SH_SET", [](expr::Args& a) {
    return set_sh_set(static_cast<int>(a[0].as_num()), a[1].as_log(),
                      static_cast<int>(a[2].as_num(1)), a[3].as_log(), a[4]);
});
}  // namespace

}  // namespace devices::vansales
