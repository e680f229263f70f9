// The lookup files sent to the current collector: each built afresh from its goods table, the
// operator told what to press on the collector, then the collector's loader (or, for a C8000 set
// to it, the maker's writer "DLookup.exe") run in "KOLEKTOR" and its outcome reported. The
// SCANPAL 2 and the CPT 711 take both files in one run. With the test marker "DEBUGWIN" nothing
// is started: the file built is shown instead.
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "fiscal/fiscal.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/fs/files.h"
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

namespace devices {
namespace {

std::string path_of(const std::string& name) {
    return std::string(collectors::kFolder) + "/" + name;
}
Value pad60(const std::string& s) {
    return Value(padr(s, 60));
}

const char* const kTitle = "Instrukcja obsl`ugi kolektora";
// The step naming the collector's own menu item, as the collector shows it.
const char* const kAllLookupStep = " 5. Wybierz [3] - (All lookup file).";

std::string fifth_step(int n) {
    return std::string(" 5. Wybierz ") +
           (n == 1 ? "[1] - pierwszy Lookup (Towary1/2)" : "[2] - drugi Lookup (Towary2/2)");
}

// Stands in for the loader's run in test mode: it says which program would have been started and
// then opens the built file in the viewer.
void test_message(int n, const std::string& to, const std::string& program,
                  const std::string& name) {
    tk::kom3(Value::array(
        {Value("Wersja testowa programu, bez uruchamiania programu"), Value("komunikacyjnego"),
         Value("L`adowanie pliku Lookup " + std::to_string(n)), Value("do kolektora " + to),
         Value("Program l`aduja`cy: " + program), Value("Plik: " + upper_ascii(name))}));
    tk::mk_viewer(path_of(name));
}

// The end of a loader's run, said only when it ran (a loader that did not run was said by the
// collector service).
void finished(int n, const std::string& name, bool ran) {
    if (!ran) return;
    tk::kom3(Value::array({Value("L`adowanie pliku (Lookup" + std::to_string(n) + "): "),
                           Value(upper_ascii(name) + " zakon`czone !")}),
             0, 0, 3);
}

// The loaders of lookup files of the kind's applications from 6 on, each once.
struct LoaderList {
    // The two lists run side by side: the entry at a position in the picker belongs to the
    // application number at the same position here, so they must be filled together.
    std::vector<int> numbers;
    Value entries = Value::array();
};

// Reads the record KOLE_SLO stands on for the number of programs, but asks for the loader names by
// the current device's kind. With the area closed, at its end, or with no programs the list comes
// back empty, which kl_lookup copes with.
LoaderList lookup_loaders() {
    LoaderList l;
    db::WorkArea* s = db::areas().find("kole_slo");
    const std::string p = s && !s->eof() ? alltrim(db::field_text(*s, "programy")) : std::string();
    // One more program than there are bars: two bars make three programs. Empty text has to be
    // caught apart, as it would otherwise count as one.
    const int count = p.empty() ? 0 : static_cast<int>(std::count(p.begin(), p.end(), '|')) + 1;
    std::vector<std::string> seen;
    for (int n = 6; n <= count; ++n) {
        const std::string text =
            kl_slodan(Value(collectors::device_kind()), 7, Value(n), Value(2.0)).as_str();
        // Applications sharing a loader make one entry, under the lowest of their numbers; a
        // number without a loader makes none.
        if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
        seen.push_back(text);
        l.numbers.push_back(n);
        // The folder is part of the text shown to the operator; what gets run is decided by the
        // number stored beside it.
        l.entries.arr().push_back(
            Value(padr(" " + std::string(n < 8 ? "\\KOLEKTOR\\" : "\\KOLEKT_1\\") + text, 23)));
    }
    return l;
}

}  // namespace

// Builds the file, then takes one of two ways: a C8000 without zewn_zapis gets a window with a
// choice of loader, the others a plain instruction and a key press. True means no failure rather
// than a file sent: it is also returned for an empty file, for an operator who gives up in the
// loader window and in test mode.
bool kl_lookup(int n) {
    const int built = collectors::kl_zroblkp(n);
    if (built == -1) return false;
    // An empty file has been reported by kl_zroblkp and is no error, so a caller sending both
    // files can go on to the next.
    if (built == 1) return true;
    const std::string name = kl_plik(2, n);
    const std::string k = collectors::device_kind();
    const bool c8000 = kl_c8000(k);
    const bool outside = db::field_value(collectors::current_device(), "zewn_zapis").as_log(false);
    if (c8000 && !outside) {
        const LoaderList l = lookup_loaders();
        // Positions in the picker count from 1. The entry of the device's own application is
        // preselected; if it has none, the first entry stays chosen.
        double chosen = 1;
        for (size_t i = 0; i < l.numbers.size(); ++i)
            if (l.numbers[i] == collectors::device_application())
                chosen = static_cast<double>(i + 1);
        Value choice(chosen);
        {
            // The colour set and the status line belong to the whole screen, so their former state
            // is kept here and put back once the loop ends, ahead of the return for an operator
            // who gave up.
            const Value colours = term::k_set_zestaw(Value(38));
            tk::WindowGuard win(tk::_rozwin(-2, 4, 10, 17, 75, kTitle, Value(38)));
            const Value help = tk::savestatline();
            const std::string rows[] = {
                " 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power].",
                " 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego.",
                " 3. Nacis`nij przycisk [3] (Narze`dzia).",
                " 4. Wybierz [8] (Plik Lookup).",
                fifth_step(n),
                " 6. Umies`c` kolektor w stacji dokuja`cej.",
                " 7. Nacis`nij [Enter] (wysl`anie pliku), lub [Esc] (rezygnacja).",
                " 8. Sprawdz` poprawnos`c` zal`adowania pliku w kolektorze."};
            term::devpos(6, 13);
            term::devout(text::_p("L`adowanie pliku Lookup" + std::to_string(n) + ":"));
            term::devpos(6, 38);
            term::devout(upper_ascii(name), term::k_bold(Value(0), Value(38)));
            term::devpos(7, 13);
            term::devout(text::_p("Program l`aduja`cy:"));
            for (int r = 0; r < 8; ++r) {
                term::devpos(9 + r, 13);
                term::devout(text::_p(rows[r]));
            }
            tk::statline("F2-Lista,Enter/Ctrl_W-Wyjs`cie z potwierdzeniem,Esc-Wyjs`cie");
            // Stays false unless the operator confirms, so leaving with Esc and answering no to
            // the last question end the same way.
            bool go = false;
            for (;;) {
                // The inner loop handles the picker until Enter or another leaving key. The field
                // is set back to 1 when the operator returns to the window, while the loader
                // picked is kept, as choice lives outside the loop.
                Value field(1.0);
                for (;;) {
                    const bool drawn_only = tk::pikedycja();  // a display pass reads no key
                    tk::wybor_op(7, 31, choice, l.entries);
                    // Enter leaves with the confirmation, as the help line says.
                    if ((!drawn_only && term::lastkey() == term::K_ENTER) ||
                        tk::inc_opcje(field, 1, 3))
                        break;
                }
                if (term::lastkey() == term::K_ESC) {
                    if (tk::decyzja(true, Value("Chcesz zrezygnowac` z zal`adowania pliku?")))
                        break;
                    // Esc was pressed but giving up was refused, so the picker is shown again.
                    continue;
                }
                go = tk::decyzja(true, Value("Chcesz zal`adowac` pliku do kolektora?"));
                break;
            }
            tk::reststatline(help);
            term::k_set_zestaw(colours);
            // Giving up is not reported as an error; kl_send_lp would turn false into error code
            // -2.
            if (!go) return true;
        }
        // From the picker's position to the application number: with numbers 6 and 8 in the list,
        // choice 2 gives index 1 and so program 8. An empty list fails the range test and leaves
        // the device's own application.
        const size_t at = static_cast<size_t>(choice.as_num()) - 1;
        const int program =
            at < l.numbers.size() ? l.numbers[at] : collectors::device_application();
        if (collectors::transfer_test_mode()) {
            // The kind is left out of the kl_slodan call, so the loader's name is looked up for
            // the record KOLE_SLO stands on.
            test_message(n, "CTP CipherLab C8000",
                         upper_ascii(kl_slodan(Value(), 7, Value(program), Value(1.0)).as_str()),
                         name);
            return true;
        }
        bool ran = false;
        {
            // The note lives just as long as the run, so it is gone before the closing message
            // comes up.
            tk::WindowGuard note(tk::kom4(Value("l`adowanie pliku (Lookup" + std::to_string(n) +
                                                "): " + upper_ascii(name) + "...")));
            ran = platform::devices::collector_run(
                kl_getprog(2, 2, name, Value(static_cast<double>(program))));
        }
        finished(n, name, ran);
        return ran;
    }

    // This way serves the collectors other than the C8000, and a C8000 with zewn_zapis set. The
    // sixth step differs because the C8000 sits in a docking station while the others are
    // connected to the port.
    tk::WindowGuard lines(tk::kom5(
        Value::array(
            {Value(padc(
                 text::_p("L`adowanie pliku Lookup" + std::to_string(n) + ": " + upper_ascii(name)),
                 60)),
             pad60(""), pad60(text::_p(" 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power].")),
             pad60(text::_p(" 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego.")),
             pad60(text::_p(" 3. Nacis`nij przycisk [3] (Narze`dzia).")),
             pad60(text::_p(" 4. Wybierz [8] (Plik Lookup).")), pad60(text::_p(fifth_step(n))),
             pad60(text::_p(c8000 ? " 6. Umies`c` kolektor w stacji dokuja`cej."
                                  : " 6. Podl`a`cz kolektor do portu komputera.")),
             pad60(text::_p(" 7. Nacis`nij dowolny klawisz na klawiaturze komputera.")),
             pad60(text::_p(" 8. Sprawdz` poprawnos`c` zal`adowania pliku w kolektorze."))}),
        0, 0, kTitle));
    // Waits without a time limit until the operator has prepared the collector. Whatever key is
    // pressed goes on to the transfer; there is no way to give up at this point.
    term::inkey(0);
    // Closed by hand, since the guard itself would hold the instructions on the screen until the
    // function returns, over the messages that follow.
    lines.close();
    // Tested after the instructions, so a test run still goes through the same screens up to the
    // start of the program.
    if (collectors::transfer_test_mode()) {
        const std::string to =
            kl_c8000(k) || kl_mscpl2(k) || kl_cpt711(k) ? kl_slodan(Value(k), 1).as_str() : "";
        test_message(
            n, to,
            upper_ascii(kl_slodan(Value(), 7,
                                  Value(static_cast<double>(collectors::device_application())),
                                  Value(1.0))
                            .as_str()),
            name);
        return true;
    }
    bool ran = false;
    {
        tk::WindowGuard note(tk::kom4(Value("l`adowanie pliku (Lookup" + std::to_string(n) +
                                            "): " + upper_ascii(name) + "...")));
        // A C8000 gets here only with zewn_zapis set, and its file then goes through dlookup
        // instead of the loader. No program number is passed to kl_getprog on this way, unlike the
        // one with the picker.
        ran = c8000 ? dlookup(n) : platform::devices::collector_run(kl_getprog(2, 2, name));
    }
    finished(n, name, ran);
    return ran;
}

// Sends one file with the question and the error report around it. The result is false for an
// undefined file, for a transfer the operator declined, and when _dfbladkom answers with anything
// but 0.
bool kl_send_lp(int n) {
    const std::string name = kl_plik(2, n);
    if (name.empty()) {
        tk::kom3(Value("Plik Lookup" + std::to_string(n) + " jest niezdefiniowany!"), 0, 0, 3);
        return false;
    }
    // The question depends on p_query: at 2 or more the operator is asked, at 1 or less the file
    // goes without asking.
    if (memvar::num("p_query") > 1 &&
        !tk::decyzja(true, Value("Chcesz przesl`ac` plik Lookup" + std::to_string(n) + " (" + name +
                                 ") do kolektora?")))
        return false;
    const bool sent = kl_lookup(n);
    // The yes or no of kl_lookup is turned into the code _dfbladkom takes: 0 for success, -2 for
    // failure. What it answers decides the result here.
    return fiscal::_dfbladkom(sent ? 0 : -2, true, false, Value(collectors::device_kind())) == 0;
}

// One run for both files, with the operator led from one to the other by two instruction windows.
bool kl_lup_all() {
    // Both files are built before the first is sent, so a fault in the second leaves the collector
    // untouched. An empty file, code 1, stops the run as well, since this menu step on the
    // collector expects both.
    for (int n : {1, 2})
        if (collectors::kl_zroblkp(n) != 0) return false;
    auto pad = [](const char* s) { return pad60(text::_p(s)); };
    {
        tk::WindowGuard w(tk::kom5(
            Value::array({Value(padc(text::_p("L`adowanie pliko`w Lookup"), 60)), pad60(""),
                          pad(" 1. Wl`a`cz kolektor, naciskaja`c przycisk [Power]."),
                          pad(" 2. Jex`eli nie jestes` w menu gl`o`wnym przejdz` do niego."),
                          pad(" 3. Nacis`nij przycisk [3] (Narze`dzia)."),
                          pad(" 4. Wybierz [8] (Plik Lookup)."), pad(kAllLookupStep),
                          pad(" 6. Podl`a`cz kolektor do portu komputera."),
                          pad(" 7. Nacis`nij dowolny klawisz na klawiaturze komputera.")}),
            0, 0, kTitle));
        // The collector has to be waiting for data before the loader starts, hence the wait for a
        // key with the instructions still up.
        term::inkey(0);
    }
    const std::string program = upper_ascii(
        kl_slodan(Value(), 7, Value(static_cast<double>(collectors::device_application())),
                  Value(1.0))
            .as_str());
    if (collectors::transfer_test_mode()) {
        for (int n : {1, 2}) {
            tk::kom3(Value::array({Value("Wersja testowa programu, bez uruchamiania programu"),
                                   Value("komunikacyjnego"),
                                   Value("L`adowanie pliko`w Lookup do kolektora " +
                                         kl_slodan(Value(collectors::device_kind()), 1).as_str()),
                                   Value("Program l`aduja`cy: " + program),
                                   Value("Plik: " + upper_ascii(kl_plik(2, n)))}));
            // In test mode both files are shown one after the other, and the function then reports
            // success without having started a loader.
            tk::mk_viewer(path_of(kl_plik(2, n)));
        }
        return true;
    }
    bool sent = false;
    {
        tk::WindowGuard note(tk::kom4(Value("l`adowanie pliko`w (Lookup)...")));
        for (int n : {1, 2}) {
            // Between the files the collector asks whether to take the second one. The operator
            // answers on the collector first and then presses a key here, which is why the second
            // loader run waits.
            if (n == 2) {
                tk::WindowGuard w(tk::kom5(
                    Value::array(
                        {Value(padc(text::_p("L`adowanie pliko`w Lookup"), 60)), pad60(""),
                         pad(" 1. Poczekaj, ax` na wys`wietlaczu pojawi sie` informacja:"),
                         pad("    Wgrywanie:"), pad("    Towary2/2"), pad("    1. to download"),
                         pad("    2. to cancel"), pad(" 2. Wybierz: [1] (to download)."),
                         pad(" 3. Nacis`nij dowolny klawisz na klawiaturze komputera."),
                         pad(" 4. Poczekaj ax` plik sie` zal`aduje do kolektora."),
                         pad(" 5. Sprawdz` poprawnos`c` zal`adowania pliko`w w kolektorze.")}),
                    0, 0, kTitle));
                term::inkey(0);
            }
            const bool ran = platform::devices::collector_run(kl_getprog(2, 2, kl_plik(2, n)));
            // The outcome is reported after each file, and sent holds the answer for the last one
            // tried.
            sent = fiscal::_dfbladkom(ran ? 0 : -2, true, false,
                                      Value(collectors::device_kind())) == 0;
            // After a failure with the first file the second is not tried, nor is its instruction
            // shown.
            if (!sent) break;
        }
    }
    tk::kom3(Value("L`adowanie pliku zakon`czone!"), 0, 0, 3);
    return sent;
}

// The entry point that chooses between one run for both files and two separate sendings, by the
// kind of the current device.
bool kl_loopy() {
    const std::string k = collectors::device_kind();
    if (kl_mscpl2(k) || kl_cpt711(k)) {
        kl_lup_all();
        return true;
    }
    const bool first = kl_send_lp(1);
    // The second file is offered only after the first returned true. Declining the first therefore
    // ends the whole sending, while an empty first file, which kl_lookup counts as success, does
    // not by itself hold back the second.
    return first ? kl_send_lp(2) : first;
}

}  // namespace devices
