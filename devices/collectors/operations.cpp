// The operations of one collector: its menu (load the application, send lookup files, read the
// data), the loading of its application program through the maker's loader, and the download
// of its data file into the document its application names (a stocktaking, a receipt, an
// internal issue, a sale or a purchase).
//
// Loaders run through the program runner with an argument vector (never a shell), in
// "KOLEKTOR". The data file is removed only once the document made from it was saved; a
// stocktaking or a document given up leaves it where the loader put it.
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"
#include "sales/driver.h"
#include "stock/hooks.h"
#include "warehouse/editor_state.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace devices {
namespace {

// The fallback adds one because maxrow() is the last row's index and this wants a count: a last
// row of 24 gives 25 rows. def_cols() does the same for columns, and the menu window takes its
// size from both.
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
}

// The number of the kind's applications: the "|"-separated entries of KOLE_SLO's programy.
int kind_applications() {
    // Reads whatever record kole_slo stands on and does no search of its own. kl_c8_dost() puts
    // the table on the device kind's record before the menu runs, so moving that pointer meanwhile
    // would change the count.
    db::WorkArea* s = db::areas().find("kole_slo");
    if (!s || s->eof()) return 0;
    const std::string p = alltrim(db::field_text(*s, "programy"));
    if (p.empty()) return 0;
    // Counts separators and adds one, so "A|B|C" has two and gives 3. Blank text was sent away
    // above, as it would otherwise count as one application.
    return static_cast<int>(std::count(p.begin(), p.end(), '|')) + 1;
}

// The loaders of sub-item `sub` for the applications up to the kind's count, each name once
// (the first application using it), as the pick list shows them.
struct Loaders {
    // Parallel to numbers: names[i] is the loader of application numbers[i], so both must grow
    // together. A loader's position in the list is not its application number once a name has been
    // skipped.
    std::vector<std::string> names;
    std::vector<int> numbers;
    // The folder shown depends on the application number, below 8 or not. This is display text
    // only; what gets run is built from the number by kl_getprog().
    Value entries() const {
        Array a;
        for (size_t i = 0; i < names.size(); ++i)
            a.push_back(Value(padr(std::string(" ")
                                       .append(numbers[i] < 8 ? "\\KOLEKTOR\\" : "\\KOLEKT_1\\")
                                       .append(names[i]),
                                   23)));
        return Value::array(std::move(a));
    }
    // Gives a position counted from 1, not an application number: with numbers {1, 3}, application
    // 3 gives 2. An application absent from the list, for instance because an earlier one has the
    // same loader, gives 1.
    double preselected(int app) const {
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] == app) return static_cast<double>(i + 1);
        return 1;
    }
};

// The item passed as sub picks the job: kl_lo_prc8() asks for 1 (loading the program) and
// kl_z_c8() for 3 (reading the data). If applications 1 and 2 share a loader and 3 has its own,
// numbers becomes {1, 3}. Applications without a loader are left out.
Loaders loaders_of(int sub) {
    Loaders l;
    for (int n = 1; n <= kind_applications(); ++n) {
        const std::string name =
            kl_slodan(Value(collectors::device_kind()), 7, Value(n), Value(sub)).as_str();
        if (name.empty() || std::find(l.names.begin(), l.names.end(), name) != l.names.end())
            continue;
        l.names.push_back(name);
        l.numbers.push_back(n);
    }
    return l;
}

// The one-field form of a loader pick; the chosen application number, 0 when given up.
int pick_loader(const Loaders& l, const char* give_up, const char* go_on) {
    // Kept outside the loops, so an operator who presses Esc and then decides to stay finds the
    // earlier pick still set.
    Value choice(l.preselected(collectors::device_application()));
    const Value entries = l.entries();
    for (;;) {
        Value field(1.0);
        for (;;) {
            // Must be taken before wybor_op() runs. On a display pass lastkey() still holds an
            // older key, and an Enter left from the previous question would close the form at
            // once.
            const bool drawn_only = tk::pikedycja();  // a display pass reads no key
            tk::wybor_op(7, 31, choice, entries);
            // Enter leaves with the confirmation, as the help line says.
            if ((!drawn_only && term::lastkey() == term::K_ENTER) || tk::inc_opcje(field, 1, 3))
                break;
        }
        // Esc asks whether to give up. A yes returns 0; a no starts the form again with a fresh
        // field counter.
        if (term::lastkey() == term::K_ESC) {
            if (tk::decyzja(true, Value(give_up))) return 0;
            continue;
        }
        // Refusing this question ends the pick with 0 and does not go back to the form, unlike a
        // refusal after Esc.
        if (!tk::decyzja(true, Value(go_on))) return 0;
        // Turns the position counted from 1 into an index: with numbers {1, 3}, choice 2 gives
        // index 1 and so application 3. A choice of 0 wraps to a huge index and, like any choice
        // on an empty list, fails the bound test and returns 0, which callers take as given up.
        const size_t at = static_cast<size_t>(choice.as_num()) - 1;
        return at < l.numbers.size() ? l.numbers[at] : 0;
    }
}

// A loader run reported through the device error report; true when it went well.
bool report_run(bool ran) {
    // The run's outcome becomes a code for the report, 0 for a good run and -2 for a failed one.
    // The report's own result decides the answer, with 0 meaning success.
    return fiscal::_dfbladkom(ran ? 0 : -2, true, false, Value(collectors::device_kind())) == 0;
}

// Used only in the test-mode messages. A kind outside the three families gives an empty name, so
// the message then ends without one.
std::string kind_name_of_family() {
    const std::string k = collectors::device_kind();
    return kl_c8000(k) || kl_mscpl2(k) || kl_cpt711(k) ? kl_slodan(Value(k), 1).as_str()
                                                       : std::string();
}

// Polish letters are written as a plain letter followed by a backtick and turned into real ones by
// text::_p(). In this notation such a letter takes two characters, which matters wherever text is
// measured or padded.
const char* const kInstructions = "Instrukcja obsl`ugi kolektora";
// The collector's own menu item the operator picks on it, named as the collector shows it.
const char* const kDataFileItem = "Data file";

// The instruction lines of the download for a collector without the program pick.
Value download_lines(const std::string& name, bool all, bool c8000) {
    // Step 4 depends on both flags: reading everything is "Razem" on a C8000 and "All(append)" on
    // the others, while a single file is "Data file" on both. Step 5 depends on the kind alone,
    // docking station or cable.
    auto pad = [](const std::string& s) { return Value(padr(s, 60)); };
    return Value::array({Value(padc("S`cia`ganie pliku z danymi: " + upper_ascii(name), 60)),
                         pad(""), pad(" 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power]."),
                         pad(" 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego."),
                         pad(" 3. Nacis`nij przycisk [2] (Transmisja)."),
                         pad(all ? (c8000 ? " 4. Wybierz (Razem)." : " 4. Wybierz (All(append)).")
                                 : " 4. Wybierz (Data file)."),
                         pad(c8000 ? " 5. Umies`c` kolektor w stacji dokuja`cej."
                                   : " 5. Podl`a`cz kolektor do portu komputera."),
                         pad(" 6. Nacis`nij dowolny klawisz na klawiaturze komputera."),
                         pad(" 7. Sprawdz` poprawnos`c` transmisji danych z kolektora."),
                         pad(" 8. Usun` dane, jes`li jest to wymagane.")});
}

// A note of several lines that waits for a key.
void note_and_wait(const Value& lines, const char* title) {
    // The guard keeps the note on the screen until the key comes. The key itself is dropped, so
    // Esc does not cancel here and the caller goes on whatever was pressed.
    tk::WindowGuard w(tk::kom5(lines, 0, 0, title));
    term::inkey(0);
}

// The maker's transfer program run in "KOLEKTOR" once the device's communication settings are
// checked (in the order given by `device_first`); `what` names the program in the messages and
// `file` the file it moves. True when it ran and ended well.
bool maker_transfer(const std::string& program_and_file, const std::string& rest, const char* what,
                    const std::string& file, bool device_first) {
    // The settings come from the current device's record and are checked before anything is
    // started. Each bad one shows its own message and returns false, so the command line below is
    // built only from values in range.
    db::WorkArea& k = collectors::current_device();
    const int port = static_cast<int>(db::field_num(k, "komunik"));
    const int speed = static_cast<int>(db::field_num(k, "transmisja"));
    const int komun = static_cast<int>(db::field_num(k, "urz_komun"));
    // Returns false so that a check can show its message and leave the function in one statement.
    // The texts send the operator to the collector's settings to correct the value.
    auto parameter = [what](const char* first) {
        tk::kom3(Value::array({Value(first), Value(what), Value("nie mox`e byc` uruchomiona."),
                               Value("Przejdz` do edycji danych kolektora"),
                               Value("i ustaw odpowiedni parametr.")}),
                 0, 0, 5);
        return false;
    };
    // Worked out once but tested in one of two places, so that device_first decides which message
    // comes first when several settings are wrong. The same flag sets the order of the arguments
    // below.
    const bool bad_device = komun < 1 || komun > 3;
    if (device_first && bad_device)
        return parameter("Bl`e`dnie okres`lone urza`dzenie komunikacyjne!");
    if (port < 1 || port > 255) return parameter("Bl`e`dnie zdefiniowany numer portu COM!");
    if (speed < 1 || speed > 5) return parameter("Bl`e`dnie zdefiniowana pre`dkos`c` transmisji!");
    if (bad_device) return parameter("Bl`e`dnie okres`lone urza`dzenie komunikacyjne!");
    // Three stored values become two arguments: 1 and 2 both give "1", and 3 gives "2".
    const std::string device = std::to_string(komun == 3 ? 2 : 1);
    // Speed is passed reversed, so stored 1 becomes 5 and stored 5 becomes 1. With port 4, speed 5
    // and device 3, the device-first form adds ",2,4,1" after the file name and the other form
    // adds ",4,1,2"; rest then follows and must bring its own leading comma.
    const std::string line =
        program_and_file + "," +
        (device_first ? device + "," + std::to_string(port) + "," + std::to_string(6 - speed)
                      : std::to_string(port) + "," + std::to_string(6 - speed) + "," + device) +
        rest;
    const bool ran = platform::devices::collector_run(line);
    if (!ran) {
        // Both texts are filled by the call, but only the group goes into the message.
        std::string group, detail;
        platform::devices::collector_error_texts(0, group, detail);
        tk::kom3(Value::array({Value("Zal`adowanie pliku " + file + " do kolektora"),
                               Value("nie powiodl`o sie`!"), Value(group)}),
                 0, 0, 5);
    }
    return ran;
}

// Whether the stocktaking the download run opened was saved (collector_stocktaking_saved).
bool g_stocktaking_saved = false;

}  // namespace

// Uses the same kl_plik(3, 1) name as kl_z_c8(), which then looks for that file in the collectors'
// folder. If one name changes, the other must follow. The program takes its device argument first,
// hence the true.
bool data_read() {
    const std::string name = kl_plik(3, 1);
    return maker_transfer("DataRead.exe " + name, ",1,1,1,1,0,0,0,1,0",
                          "Aplikacja odczytuja`ca dane z kolektora", name, true);
}

// Here port and speed come before the device, so the false must stay in step with the argument
// order this program gets.
bool dlookup(int file) {
    const std::string name = kl_plik(2, file);
    const bool ran = maker_transfer("DLookup.exe " + name, ",0",
                                    "Aplikacja l`aduja`ca pliki lookup", name, false);
    // Done whether or not the transfer went well, so another attempt needs the lookup file to be
    // written again. The result is kept in ran and is not affected by the removal.
    fs::ferase(std::string(collectors::kFolder) + "/" + name);
    return ran;
}

// A C8000 gets a form in which the operator picks the loader, which may change the application
// number; other kinds get the instructions and keep the device's own application. Both ways then
// meet at one place that runs the loader or, in test mode, only shows what would be run. Returns
// false when the operator gives up or the report says the run failed.
bool kl_lo_prc8() {
    kl_init();
    const std::string program = kl_plik(1, 1);
    const std::string path = (std::string("KOLEKTOR\\") + program);
    const std::string k = collectors::device_kind();
    int app = collectors::device_application();
    std::string loader;
    if (kl_c8000(k)) {
        const Loaders l = loaders_of(1);
        // The call returns the colour set in force before, which is put back after the pick. The
        // status line is saved and restored in the same way.
        const Value colours = term::k_set_zestaw(Value(38));
        tk::WindowGuard win(tk::_rozwin(-2, 4, 10, 16, 75, kInstructions, Value(38)));
        term::devpos(6, 13);
        term::devout(text::_p("L`adowanie programu: "));
        term::devout(upper_ascii(program), term::k_bold(Value(0)));
        term::devpos(7, 13);
        term::devout(text::_p("Program l`aduja`cy:"));
        const char* const steps[] = {
            " 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power].",
            " 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego.",
            " 3. Nacis`nij przycisk [3] (Narze`dzia).",
            " 4. Nacis`nij przycisk [6] (Aplikacja).",
            " 5. Umies`c` kolektor w stacji dokuja`cej.",
            " 6. Nacis`nij [Enter] (wysl`anie pliku), lub [Esc] (rezygnacja).",
            " 7. Sprawdz` poprawnos`c` zal`adowania programu w kolektorze."};
        for (int i = 0; i < 7; ++i) {
            term::devpos(9 + i, 13);
            term::devout(text::_p(steps[i]));
        }
        // Saved before the form writes its own key help and put back before the result is looked
        // at.
        const Value help = tk::savestatline();
        tk::statline("F2-Lista,Enter/Ctrl_W-Wyjs`cie z potwierdzeniem,Esc-Wyjs`cie");
        // The pick list is drawn at row 7, column 31, on the line of the loader label written
        // above, so moving the label means moving wybor_op() in pick_loader() too.
        app = pick_loader(l, "Chcesz zrezygnowac` z zal`adowania programu?",
                          "Chcesz zal`adowac` program do kolektora?");
        tk::reststatline(help);
        term::k_set_zestaw(colours);
        // Tested only after the status line and colours are back, so giving up leaves the screen
        // as finishing does.
        if (app == 0) return false;
    } else {
        // The question depends on p_query only in this branch; the C8000 form always asks, inside
        // pick_loader(). The note that follows cannot be refused, so this is the last chance to
        // stop.
        if (memvar::num("p_query") > 1 &&
            !tk::decyzja(true, Value("Chcesz zal`adowac` program do kolektora?")))
            return false;
        // Padded as shown: a Polish letter takes one column, not its two of the notation.
        auto pad = [](const std::string& s) { return Value(padr(text::_p(s), 60)); };
        note_and_wait(
            Value::array({Value(padc(text::_p("L`adowanie programu: ") + upper_ascii(program), 60)),
                          pad(""), pad(" 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power]."),
                          pad(" 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego."),
                          pad(" 3. Nacis`nij przycisk [3] (Narze`dzia)."),
                          pad(" 4. Nacis`nij przycisk [6] (Aplikacja)."),
                          pad(" 5. Podl`a`cz kolektor do portu komputera."),
                          pad(" 6. Nacis`nij dowolny klawisz na klawiaturze komputera."),
                          pad(" 7. Sprawdz` poprawnos`c` zal`adowania programu w kolektorze.")}),
            kInstructions);
    }
    // This name is only for the test-mode message. The real run gets its command from kl_getprog()
    // with the same application number.
    loader = kl_slodan(Value(k), 7, Value(app), Value(1.0)).as_str();
    bool result = true;
    // In test mode nothing is started and result stays true.
    if (collectors::transfer_test_mode()) {
        tk::kom3(Value::array({Value("Wersja testowa programu, bez uruchamiania programu"),
                               Value("komunikacyjnego"),
                               Value("L`adowanie programu kolektora " + kind_name_of_family()),
                               Value("Program l`aduja`cy:  " + upper_ascii(loader)),
                               Value("Program kolektora: " + upper_ascii(path))}));
    } else {
        tk::WindowGuard note(tk::kom4(Value("l`adowanie programu do kolektora...")));
        // Application 8 loads the file named by kl_8400() from the program name; the others load
        // the program file as it is.
        const std::string file = app == 8 ? kl_8400(program) : program;
        result = report_run(platform::devices::collector_run(kl_getprog(1, 1, file, Value(app))));
    }
    tk::kom3(Value("L`adowanie programu zakon`czone!"), 0, 0, 3);
    return result;
}

// Chooses the lookup routine: a C8000 with application 6, 7 or 8 takes klshtowar1(), and
// everything else, including other kinds with those numbers, takes klshtowary(). The true returned
// says nothing of how the transfer went.
bool kl_lo_lp8() {
    kl_init();
    const int app = collectors::device_application();
    if (kl_c8000(collectors::device_kind()) && app >= 6 && app <= 8)
        klshtowar1();
    else
        klshtowary();
    return true;
}

// Called from outside to tell a running download that its stocktaking was saved. kl_z_c8() clears
// the flag just before opening the stocktaking, so a call made at another time has no effect on a
// later download.
void collector_stocktaking_saved() {
    g_stocktaking_saved = true;
}

// Works in three stages: ask what to read, fetch the file into the collectors' folder, then open
// the document the application names and pass it the choice. It does not call kl_init() itself;
// kl_odb8() does that first. The file is looked for only if the transfer reported no failure.
bool kl_z_c8() {
    const std::string name = kl_plik(3, 1);
    const int choice = tk::_alert(
        Value("S`cia`ganie danych z kolektora"),
        Value::array({Value("Wszystkie"), Value(kDataFileItem), Value("Rezygnacja")}), 2);
    // Choice 1 is everything, 2 is the single data file and 3 is the cancel entry; zero or less
    // also leaves. Past this point choice is 1 or 2, and the same number is handed on to the
    // document.
    if (choice <= 0 || choice == 3) return false;
    const std::string k = collectors::device_kind();
    const bool c8000 = kl_c8000(k);
    // Set for a device read by the separate DataRead program. Only a C8000 without this setting
    // gets the loader form; a C8000 with it goes through the plain instructions and data_read().
    const bool outside = db::field_value(collectors::current_device(), "zewn_odcz").as_log(false);
    int program = collectors::device_application();
    // Stays true in test mode, so a test run goes on to the file check and works on a data file
    // already lying in the folder.
    bool ok = true;
    if (c8000 && !outside) {
        const Loaders l = loaders_of(3);
        const Value colours = term::k_set_zestaw(Value(38));
        {
            tk::WindowGuard win(tk::_rozwin(-2, 4, 10, 17, 75, kInstructions, Value(38)));
            // The first three entries are blanks that keep the index equal to the offset from row
            // 6: entry 3 lands on row 9 and entry 10 on row 16. The loop below starts at 3, so the
            // file and loader lines already drawn are left alone.
            const std::string rows[] = {
                "",
                "",
                "",
                " 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power].",
                " 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego.",
                " 3. Nacis`nij przycisk [2] (Transmisja).",
                choice == 1 ? " 4. Wybierz (Razem)." : " 4. Wybierz (Data file).",
                " 5. Umies`c` kolektor w stacji dokuja`cej.",
                " 6. Nacis`nij [Enter] (wysl`anie pliku), lub [Esc] (rezygnacja).",
                " 7. Sprawdz` poprawnos`c` transmisji danych z kolektora.",
                " 8. Usun` dane, jes`li jest to wymagane."};
            term::devpos(6, 13);
            term::devout(text::_p("S`cia`ganie pliku z danymi: "));
            term::devpos(6, 39);
            term::devout(upper_ascii(name), term::k_bold(Value(0)));
            term::devpos(7, 13);
            term::devout(text::_p("Program l`aduja`cy:"));
            for (int r = 3; r < 11; ++r) {
                term::devpos(6 + r, 13);
                term::devout(text::_p(rows[r]));
            }
            const Value help = tk::savestatline();
            tk::statline("F2-Lista,Enter/Ctrl_W-Wyjs`cie z potwierdzeniem,Esc-Wyjs`cie");
            // The picked number only chooses the loader. Which document opens later still depends
            // on the device's own application.
            program = pick_loader(l, "Chcesz zrezygnowac` z odebrania pliku?",
                                  "Chcesz odebrac` plik z kolektora?");
            tk::reststatline(help);
        }
        term::k_set_zestaw(colours);
        // Giving up at this point returns true, while cancelling the first question returns false.
        // No file has been fetched and no document is opened.
        if (program == 0) return true;
        const std::string loader = kl_slodan(Value(k), 7, Value(program), Value(3.0)).as_str();
        if (collectors::transfer_test_mode()) {
            tk::kom3(
                Value::array({Value("Wersja testowa programu, bez uruchamiania programu"),
                              Value("komunikacyjnego"),
                              Value("Scia`ganie pliku z danymi z kolektora CTP CipherLab C8000"),
                              Value("Program l`aduja`cy: " + upper_ascii(loader)),
                              Value("Plik z danymi: " + upper_ascii(name))}));
        } else {
            tk::WindowGuard note(tk::kom4(Value("s`ciaganie danych z kolektora... ")));
            ok = report_run(platform::devices::collector_run(
                kl_getprog(3, 3, name, Value(static_cast<double>(program)))));
        }
    } else {
        note_and_wait(download_lines(name, choice == 1, c8000), kInstructions);
        const std::string loader =
            kl_slodan(Value(k), 7, Value(static_cast<double>(program)), Value(3.0)).as_str();
        if (collectors::transfer_test_mode()) {
            tk::kom3(Value::array(
                {Value("Wersja testowa programu, bez uruchamiania programu"),
                 Value("komunikacyjnego"),
                 Value("Scia`ganie pliku z danymi z kolektora " + kind_name_of_family()),
                 Value("Program l`aduja`cy: " + upper_ascii(loader)),
                 Value("Plik z danymi: " + upper_ascii(name))}));
        } else {
            tk::WindowGuard note(tk::kom4(Value("s`ciaganie danych z kolektora... ")));
            // data_read() shows its own error message, so its result is not sent through
            // report_run() as the loader's is.
            ok = c8000 && outside
                     ? data_read()
                     : report_run(platform::devices::collector_run(kl_getprog(3, 3, name)));
        }
    }
    if (!collectors::transfer_test_mode())
        tk::kom3(Value("S`cia`ganie pliku: " + name + " zostal`o zakon`czone!"), 0, 0, 3);
    // Stopping here keeps a file left by an earlier download from being read as if this transfer
    // had brought it.
    if (!ok) return false;
    const std::string path = std::string(collectors::kFolder) + "/" + name;
    // The empty name is tested first because the path would then be the folder itself.
    if (name.empty() || !fs::file(path)) {
        tk::kom3(Value("Brak pliku: " + upper_ascii(name) + " w katalogu: KOLEKTOR"), 0, 0, 3);
        return false;
    }
    // The document the application names.
    const std::string app_name =
        text::_p(kl_slodan(Value(), 6, Value(static_cast<double>(collectors::device_application())))
                     .as_str());
    // Compares only the beginning of the name, so "Inwentaryzacja" matches "inwentar"; a name
    // shorter than the prefix cannot match. With fold set only the application's name is lowered,
    // so the prefix must be given in small letters.
    auto starts = [&](const std::string& with, bool fold) {
        const std::string head = app_name.substr(0, with.size());
        return (fold ? lower_ascii(head) : head) == with;
    };
    bool saved = false;
    if (starts("inwentar", true)) {
        // Cleared first so that a save noted earlier cannot cause this file to be removed. The
        // stocktaking reports back through collector_stocktaking_saved(), not through a result
        // used here.
        g_stocktaking_saved = false;
        stock::above::inwentar(0, choice);
        // The counts are in the saved stocktaking: a second reading would take them again.
        // A stocktaking given up keeps the file for the next one.
        if (g_stocktaking_saved) fs::ferase(path);
        g_stocktaking_saved = false;
        return true;
    }
    // Compared without folding, so capitals must agree, and the prefix goes through text::_p()
    // because app_name has been converted too.
    if (starts(text::_p("Sprzedax`-kody"), false)) {
        if (db::WorkArea* n = db::areas().find("naglowek")) db::areas().select_area(n->number());
        expr::Args a;
        // The call takes its arguments by position: 1, then thirteen empty ones, then the choice
        // as the fifteenth. Changing the loop count would move the choice to another parameter.
        a.push(Value(1.0));
        for (int i = 0; i < 13; ++i) a.push(Value());
        a.push(Value(static_cast<double>(choice)));
        saved = sales::faktura(a);
    } else {
        warehouse::ObrotyArgs a;
        // Tested in order, with "4" as the fallback: a name that matches neither prefix, an empty
        // one included, is handled as a purchase.
        a.operacja = starts(text::_p("przyje`cie"), true) ? "3"
                     : starts("wydanie", true)            ? "1"
                                                          : "4";
        a.nKolektor = Value(static_cast<double>(choice));
        if (a.operacja == "4") {
            // The register's tables opened again beside the substitutes the purchase needs.
            if (!db::_open_set("ZAMIEN", "S")) return false;
            saved = warehouse::obroty_run(a);
            db::_close_set("ZAMIEN");
        } else {
            saved = warehouse::obroty_run(a);
        }
    }
    if (saved) fs::ferase(path);
    return saved;
}

// Prepares the device before the download, which relies on that. The outcome is dropped, so the
// true returned does not mean that data was read.
bool kl_odb8() {
    kl_init();
    kl_z_c8();
    return true;
}

bool kl_c8_dost() {
    db::WorkArea* s = db::areas().find("kole_slo");
    if (!s) return false;
    // Puts back the order and record of kole_slo on every way out, since the search below changes
    // both.
    db::KeepArea keep(s, db::KeepArea::kOrderRecord);
    s->set_order(1);
    // Besides checking that the kind is known, this leaves the table on its record, from which
    // kind_applications() later counts the applications.
    if (!s->seek(Value(text::_pl(collectors::device_kind())))) {
        tk::kom3(Value("Brak w sl`owniku kolektora o symbolu wewne`trznym: \"" +
                       collectors::device_kind() + "\"!"),
                 0, 0, 3);
        return false;
    }
    if (!kl_init()) {
        tk::kom3(Value("Urza`dzenie nie zostal`o zainicjowane!"), 0, 0, 3);
        return false;
    }
    // The whole screen and the status line are saved only after both checks have passed, so the
    // early returns above have nothing to restore.
    const std::string screen = term::savescreen(0, 0, term::maxrow(), term::maxcol());
    const Value help = tk::savestatline();
    {
        const std::string app = text::_p(
            kl_slodan(Value(), 6, Value(static_cast<double>(collectors::device_application())))
                .as_str());
        tk::WindowGuard win(tk::_rozwin(
            2, 0, 0, def_rows() - 3, def_cols() - 1,
            "Kolektor: " + alltrim(db::field_text(collectors::current_device(), "nazwa")) +
                " Aplikacja: " + padc(app, 25),
            Value(32)));
        tk::statline("\x1a\x18\x19\x1b-Wybo`r,Enter-Potwierdzenie,Esc-Powro`t");
        // Menu answers are row positions counted from 1, so the blank rows and the rule count too:
        // the three operations are 1, 3 and 7. Adding or removing a row means changing selectable,
        // the comparisons and the values given to current.
        const std::vector<std::string> rows = {padc(text::_p("L`adowanie aplikacji"), 49),
                                               std::string(49, ' '),
                                               padc(text::_p("L`adowanie pliko`w (lookup)"), 49),
                                               std::string(49, ' '),
                                               std::string(49, '\xC4'),
                                               std::string(49, ' '),
                                               padc(text::_p("Odczyt danych z kolektora"), 49)};
        tk::MenuOptions o;
        o.top = 5;
        o.left = 4;
        o.title = text::_p("Wybo`r opcji");
        // One flag for each row, in the same order; the false ones are the blanks and the rule.
        o.selectable = {true, false, true, false, false, false, true};
        for (;;) {
            const int picked = tk::menu(rows, o);
            // Zero or less leaves the menu; after any operation the loop shows it again.
            if (picked <= 0) break;
            if (picked == 1) {
                kl_lo_prc8();
                // Moves the highlight to the next step of the usual sequence: from loading the
                // application to the lookup files, and from those to reading the data, where it
                // then stays. The operation's result is not looked at, so the highlight moves on
                // even after a refusal.
                o.current = 3;
            } else if (picked == 3) {
                kl_lo_lp8();
                o.current = 7;
            } else if (picked == 7) {
                kl_odb8();
                o.current = 7;
            }
        }
    }
    // Runs after the inner block has ended and its window guard is gone, so the saved screen is
    // put back last, over whatever the window left.
    tk::reststatline(help);
    term::restscreen(0, 0, term::maxrow(), term::maxcol(), screen);
    return true;
}

}  // namespace devices
