// The units of measure of an ELZAB register of the SYSTEM 600/ALFA kind: sixteen numbered units,
// each a unit of the program's dictionary, kept as sixteen 6-character codes at the start of the
// register's stopka, edited on a screen, sent to the register through its link program, and
// looked up for the register's price list.
#include <cmath>
#include <cstdio>
#include <string>

#include "fiscal/devices.h"
#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/fs/run.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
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

namespace fiscal {

namespace {

// Slots are numbered from 1 and take six characters each, so the whole table is 16 * 6 = 96
// characters long. The arrays in sys600jm have one element more than this, so that the slot number
// itself is the index; element 0 stays unused.
constexpr int kSlots = 16;
constexpr int kLinkLog = 8500;

// Gives a reference, so callers need no null test; a table that is not open ends in a RuntimeError
// naming its alias. The caller has to open the tables first.
db::WorkArea& units_area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError("SYS600JM", std::string(alias) + " is not open");
    return *w;
}

// Slot n starts at offset 6 * (n - 1), so slot 3 starts at 12. The size test is needed because
// substr throws when it starts past the end. With a 12-character stopka slot 3 starts exactly at
// the end and gives an empty piece, slot 4 fails the test; both come back as six blanks.
std::string slot_code(const std::string& stopka, int n) {
    return padr(stopka.size() >= static_cast<size_t>(6 * (n - 1)) ? stopka.substr(6 * (n - 1), 6)
                                                                  : std::string(),
                6);
}

std::string unit_name(const std::string& code) {
    return suite::jm_nazwa(Value(code));
}

// Only the presence of a file with this name counts; its content is not read here.
bool debug_marker(const char* name) {
    return fs::file(name);
}

}  // namespace

// Works on the records both tables stand on, so the caller positions them beforehand. A table that
// is closed or at its end gives unit " 1", the same answer register_unit gives for a unit without
// a slot.
std::string dajjm600() {
    db::WorkArea* f = db::areas().find("fiskal");
    db::WorkArea* u = db::areas().find("fisk_urz");
    if (!f || !u || f->eof() || u->eof()) return " 1";
    return register_unit(db::field_text(*f, "jm"), db::field_text(*u, "stopka"));
}

// The offset of the code in the table gives the slot: offset 12 is 12 / 6 + 1 = 3, returned as "
// 3", two characters wide. The offset must divide by 6, or the match would straddle two
// neighbouring codes, and it must lie within the sixteen slots.
std::string register_unit(const std::string& jm, const std::string& stopka) {
    const std::string code = padr(jm, 6);
    const size_t p = stopka.find(code);
    if (p == std::string::npos || p % 6 != 0 || p / 6 >= kSlots) return " 1";
    return str(static_cast<double>(p / 6 + 1), 2);
}

// Writes the unit names of the current register to a work file in the FISK folder, then runs the
// link program with "JM" and the name of that file. The program is taken from the record fisk_slo
// stands on. The result is true when the program was started or the file was only shown in the
// viewer.
bool jm2kasa() {
    db::WorkArea& urz = units_area("fisk_urz");
    db::WorkArea& slo = units_area("fisk_slo");
    const std::string name = fs::nazwa_procesu().substr(2) + "f.jme";
    const std::string command = alltrim(db::field_text(slo, "komunik"));
    // Only the first word of the command is a file name; what follows are arguments. Without a
    // blank, find gives npos and substr takes the whole text.
    const std::string program = command.substr(0, command.find(' '));
    const bool debug = debug_marker("DEBUG"), debugwin = debug_marker("DEBUGWIN"),
               debugnvs = debug_marker("DEBUGNVS");
    // DEBUG and DEBUGWIN both lift the check that the programs exist. Of these two only DEBUG also
    // stops before the run, further down; DEBUGNVS stops there too but leaves this check in force.
    if (!debug && !debugwin) {
        if (program.empty() || !fs::file("fisk\\" + program)) {
            fiscal::no_link_program(program);
            fs::raport(kLinkLog, "Nie znaleziono link'a kasy fiskalnej.");
            return false;
        }
        if (!fs::file("fisk\\sys600\\zjednost.exe")) {
            tk::kom3(Value("Nie znaleziono programu komunikacyjnego zjednost.exe !"), 0, 0, 3);
            fs::raport(kLinkLog, "Nie znaleziono linka zjednost.exe");
            return false;
        }
    }
    const std::string path = fs::map_path("FISK\\" + name);
    // Binary mode, so that the "\r\n" line ends written below reach the file unchanged on every
    // platform.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        tk::kom3(Value("Bl`a`d przy tworzeniu zbioru pomocniczego."), 0, 0, 3);
        return false;
    }
    const std::string stopka = db::field_text(urz, "stopka");
    bool written = true;
    std::string lines = "#" + alltrim(db::field_text(urz, "numer")) + "\r\n#\r\n#\r\n";
    written = std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
    // The first failed write ends the loop; written then carries the failure down to the message.
    for (int n = 1; written && n <= kSlots; ++n) {
        // A slot 3 whose unit is named "kg" gives "$3", a tab and "kg". The name is cut to four
        // characters and trimmed once more, as the cut can leave a blank at the end.
        const std::string line = "$" + std::to_string(n) + "\t" +
                                 alltrim(left(alltrim(unit_name(slot_code(stopka, n))), 4)) +
                                 "\r\n";
        written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    }
    // fclose stands first in the condition, so the file is closed even after a failed write. Its
    // result counts as well, because buffered data may reach the disk only now.
    written = std::fclose(out) == 0 && written;
    if (!written) {
        tk::kom3(Value::array({Value("Bl`a`d zapisu do pliku definicji jednostek miary"),
                               Value(name + " !")}),
                 0, 0, 3);
        return false;
    }
    if (debug || debugnvs) {
        tk::mk_viewer(path);
        return true;
    }
    // The work file is passed by its bare name, while the program gets the folder put in front of
    // it. An empty command gives no words at all, hence the test before argv[0] is touched.
    std::vector<std::string> argv = fs::split_command_line(command + " JM " + name);
    if (!argv.empty()) argv[0] = "FISK\\" + argv[0];
    std::string message;
    // Any result of zero or more counts as a run; its value is not looked at further. With no
    // words to run, run_program is not called and the failure message is shown with an empty
    // second line.
    const bool ran = !argv.empty() && fs::run_program(argv, {}, &message) >= 0;
    if (!ran) {
        tk::kom3(
            Value::array({Value("Nie uruchomiono programu komunikacyjnego !"), Value(message)}), 0,
            0, 3);
        fs::raport(kLinkLog, "Uruchomienie link'a - FAIL.");
    }
    fs::e_filedelete(path);
    return ran;
}

// The edits stay in codes and names until the user leaves without Esc, confirms, and the record
// lock is obtained. Every return gives true, so the caller cannot tell from the result whether
// anything was stored.
bool sys600jm(bool czy_edycja) {
    db::WorkArea& urz = units_area("fisk_urz");
    db::AreaGuard selected(urz.number());
    // The unit dictionary is open from the start; a run without it opens it for the screen.
    const bool jm_open = db::_test_open("JM");
    if (!jm_open && !db::_open_set("JM", "S")) return true;
    // Closes the unit dictionary on every way out, but only when this function opened it; a
    // dictionary that was open before stays open for its other users.
    struct CloseJm {
        bool was_open;
        ~CloseJm() {
            if (!was_open) db::_close_set("JM");
        }
    } close_jm{jm_open};
    db::areas().select_area(urz.number());  // the record locked on saving is the register's
    const std::string stopka = db::field_text(urz, "stopka");
    const int width = db::field_width(units_area("jm"), "nazwa");
    Value codes[kSlots + 1], names[kSlots + 1];
    for (int n = 1; n <= kSlots; ++n) {
        codes[n] = Value(slot_code(stopka, n));
        // At the width of the dictionary's names, as a choice in the dictionary gives them: the
        // field check takes a slot whose name is its unit's without a choice again.
        names[n] = Value(padr(unit_name(codes[n].str()), width));
    }
    const Value old_set = term::k_set_zestaw(Value(38));
    const Value old_help = tk::savestatline();
    Value were = Value::array();
    const int wiersz = 3;
    tk::WindowGuard window(tk::_rozwin(-2, wiersz - 1, 3, wiersz + 9, 78,
                                       " Jednostki miary w kasie ELZAB", Value(38)));
    int rows[kSlots + 1], cols[kSlots + 1];
    for (int n = 1; n <= kSlots; ++n) {
        // Two slots share a row: 1 and 2 stand on row 4, 15 and 16 on row 11. Odd slots go to the
        // left column, even ones to the right.
        rows[n] = wiersz + (n + 1) / 2;
        const int col = n % 2 == 1 ? 5 : 42;
        const std::string label = tk::_len("Jednostka miary nr " + str(n, 2) + ":", n, were);
        term::devpos(rows[n], col);
        term::devout(label);
        cols[n] = col + static_cast<int>(were.at(static_cast<size_t>(n)).as_num());
    }
    for (int n = 1; n <= kSlots; ++n) {
        term::devpos(rows[n], cols[n]);
        term::devout(names[n].str(), term::k_bold(Value(-1)));
    }
    // Destructors run in reverse order of declaration, so the status line and colours come back
    // before the window is taken down and the dictionary closed.
    struct Back {
        Value set, help;
        ~Back() {
            tk::reststatline(help);
            term::k_set_zestaw(set);
        }
    } back{old_set, old_help};
    if (!czy_edycja) {
        tk::statline(text::_p("Nacis`nij dowolny klawisz..."));
        term::e_inkey(0);
        return true;
    }
    // Only editing takes the semaphore; the view above has already returned. The releasing object
    // is declared after the test, so a semaphore that was not obtained is not released.
    if (!db::semaf_t(true)) return true;
    struct Semaphore {
        ~Semaphore() { db::semaf_f(true); }
    } semaphore;
    tk::statline(text::_p(std::string("F2-Lista,") + static_cast<char>(24) + static_cast<char>(25) +
                          "-Wybo`r pozycji," + static_cast<char>(27) + static_cast<char>(26) +
                          "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie"));
    int opcja = 1;
    for (;;) {
        // The blocks below take this copy by value, so they keep to the slot being read whatever
        // opcja becomes. They hold codes and names by reference and must not outlive this call.
        const int n = opcja;
        // F2 belongs to the dictionary only while this one field is read. The former handler is
        // kept and put back right after, which also drops the block that refers to local arrays.
        const Value f2 =
            term::setkey(term::K_F2, Value(expr::make_block([&codes, &names, n](std::span<Value>) {
                             bool chosen = false;
                             names[n] = goods::slownik_jm(names[n], codes[n], chosen);
                             return Value();
                         })));
        tk::read_par(rows[n], cols[n], names[n],
                     Value(std::string(static_cast<size_t>(width), 'X')),
                     Value(expr::make_block([&codes, &names, n](std::span<Value>) {
                         return Value(goods::jm_ok(codes[n], names[n], Value(false)));
                     })));
        term::setkey(term::K_F2, f2);
        if (tk::inc_opcje(opcja, kSlots, 3)) break;
    }
    if (term::lastkey() == term::K_ESC) return true;
    if (!tk::decyzja(true, Value("Chcesz zapamie`tac` przypisanie jednostek ?"))) return true;
    if (!db::_rec_lock()) return true;
    std::string table;
    // Each code, an empty one too, fills exactly six characters. Without the padding every later
    // slot would shift and both slot_code and register_unit would read wrong offsets.
    for (int n = 1; n <= kSlots; ++n) table += padr(codes[n].str(), 6);
    db::put_field(urz, "stopka", Value(table));
    // The record is flushed while the lock is still held, and only then released.
    urz.table().flush_record();
    db::_db_unlock(0);
    if (tk::decyzja(false, Value("Chcesz przesl`ac` je ro`wniex` do kasy ?"), 0, 0,
                    Value("Przypisania jednostek miary zostal`o zapamie`tane"))) {
        // The link program is the one of the register's kind.
        db::WorkArea& slo = units_area("fisk_slo");
        const std::string kind = db::field_text(urz, "kodslo");
        bool found = !slo.eof() && db::field_text(slo, "kodslo") == kind;
        for (slo.go_top(); !found && !slo.eof(); slo.skip(1))
            found = db::field_text(slo, "kodslo") == kind;
        if (found) jm2kasa();
    }
    return true;
}

}  // namespace fiscal
