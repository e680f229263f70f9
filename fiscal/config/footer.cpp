// The receipt footer of a fiscal printer (FIS_STOPKA, F9 of the device register): the stored
// footer (FISK_URZ.stopka) edited as the printer's lines, written back under the record lock
// and loaded into the printer at once. The footer is edited by one station at a time (the
// table's semaphore on the record). An "FP600" printer driven whole-receipt under a Windows
// system keeps a coded five-line footer instead: the cashier's line, then four lines each of
// one of the printer's messages and a text.
#include <algorithm>
#include <string>
#include <vector>

#include "fiscal/config/config.h"
#include "fiscal/fiscal.h"
#include "fiscal/printer/printer.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/fiscal_driver.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;
namespace pdev = platform::devices;

namespace fiscal {

namespace {

// The printer's messages of the coded footer, in the order of its choice list.
const char* const kMessages[19] = {
    " Brak komunikatu ", " ZAPL`ACONO       ", " RESZTA          ",   " SPOSO`B ZAPL`ATY: ",
    " ZAPRASZAMY      ", " OTWARTE         ",  " OBSL`UGUJA`CY     ", " KOMPUTEROWY     ",
    " VOUCHER         ", " KAUCJA          ",  " ZWROT KAUCJI    ",   " GOTO`WKA         ",
    " BEZ NARZUTU     ", " NUMER           ",  " STAN LICZNIKA   ",   " KLIENT          ",
    " KARTA KREDYTOWA ", " Nr. par. firm.  ",  " Edyt. forma pl`. "};

}  // namespace

// A message and its text share 37 characters, so a longer message leaves less for the text:
// "NUMER" has 5 and leaves 32, "Brak komunikatu" has 15 and leaves 22. "NUMER" is the shortest
// message, so the room never exceeds the 32 characters a text has in the coded footer. A number
// outside 0 to 18 is taken as 0.
int fp6_room(int message) {
    if (message < 0 || message > 18) message = 0;
    return 37 - static_cast<int>(alltrim(text::_p(kMessages[message])).size());
}

// Decodes 139 characters: two for the cashier's line, four message numbers of two characters each,
// one blank, then four texts of 32, as 2 + 8 + 1 + 128 = 139. The padding lets every substr below
// start inside the string, even for an empty footer.
Fp6Footer fp6_read(const std::string& coded) {
    const std::string c = padr(coded, 139);
    Fp6Footer f;
    const std::string first = c.substr(0, 2);
    // Two blanks count as switched on, so a footer not yet defined starts with the cashier's line.
    f.cashier = first == "  " || val(first) == 6;
    for (int i = 0; i < 4; ++i) {
        const std::string n = c.substr(static_cast<size_t>(2 + 2 * i), 2);
        int m = static_cast<int>(val(n));
        // Keeps the number a valid index of kMessages; a stored 19 or 99 becomes 0, no message.
        if (m < 0 || m > 18) m = 0;
        f.message[i] = m;
        f.text[i] = padr(c.substr(static_cast<size_t>(11 + 32 * i), 32), fp6_room(m));
    }
    return f;
}

// The inverse of fp6_read, with the same offsets. Numbers are right-aligned in two characters, 7
// as " 7" and 12 as "12", and the single blank after them makes the texts start at offset 11.
std::string fp6_write(const Fp6Footer& f) {
    std::string out = f.cashier ? " 6" : " 0";
    for (int m : f.message) out += str(m, 2);
    out += " ";
    for (const std::string& t : f.text) out += padr(t, 32);
    return out;
}

// Edits a decoded copy and encodes it into cFoot only when the screen is left by a key other than
// Esc. The result is true in both cases, so the caller goes on to store and send whatever cFoot
// then holds.
bool def_st_fp6(std::string& cFoot) {
    Fp6Footer f = fp6_read(cFoot);
    const int wiersz = 10;
    const Value colours = term::k_set_zestaw(Value(38));
    const std::string text_colour = term::k_set_kolor(0, Value(38), 5);
    const Value help = tk::savestatline();
    // Declared before the window, so the window is closed first and the status line and colours
    // are restored after it.
    struct Back {
        Value c, h;
        ~Back() {
            tk::reststatline(h);
            term::k_set_zestaw(c);
        }
    } back{colours, help};
    tk::WindowGuard window(tk::_rozwin(-2, 9, 5, 16, 75, " Definicja stopki ", Value(38)));
    Value widths = Value::array();
    const char* labels[5] = {"Pierwsza linia:  Obsl`uguja`cy: ", "   Druga linia:",
                             " Trzecia linia:", " Czwarta linia:", "   Pia`ta linia:"};
    int col[5];
    for (int i = 0; i < 5; ++i) {
        // The label numbers 1, 2, 4, 6 and 8 are those of the first field on each line in the
        // editing loop; _len records under them the offset from column 8 to that field.
        const std::string label = tk::_len(labels[i], i == 0 ? 1 : 2 * i, widths);
        term::devpos(wiersz + 1 + i, 8);
        term::devout(label);
        col[i] = 8 + static_cast<int>(widths.at(static_cast<size_t>(i == 0 ? 1 : 2 * i)).as_num());
    }
    Value options = Value::array();
    for (const char* m : kMessages) options.arr().push_back(Value(text::_p(m)));
    Value cashier(f.cashier);
    Value message[4], texts[4];
    for (int i = 0; i < 4; ++i) {
        // The choice list counts from 1 and the message numbers from 0, so message 0 is choice 1.
        message[i] = Value(static_cast<double>(f.message[i] + 1));
        texts[i] = Value(f.text[i]);
    }
    auto show_text = [&](int i) {
        term::devpos(wiersz + 2 + i, col[i + 1] + 18);
        term::devout(padr(texts[i].str(), fp6_room(f.message[i])), text_colour);
    };
    tk::wybor_op(wiersz + 1, col[0], cashier);
    for (int i = 0; i < 4; ++i) {
        tk::wybor_op(wiersz + 2 + i, col[i + 1], message[i], options);
        show_text(i);
    }
    tk::statline(text::_p(std::string("F2-Lista,") + static_cast<char>(24) + static_cast<char>(25) +
                          "-Wybo`r pozycji," + static_cast<char>(27) + static_cast<char>(26) +
                          "SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie"));
    // Field 1 is the cashier's choice. After it even numbers are a line's message and odd ones its
    // text: 6 and 7 both give i = 2, the fourth line of the footer.
    for (int opcja = 1;;) {
        if (opcja == 1) {
            tk::wybor_op(wiersz + 1, col[0], cashier);
        } else {
            const int i = (opcja - 2) / 2;
            const int row = wiersz + 2 + i;
            if (opcja % 2 == 0) {
                const int before = f.message[i];
                tk::wybor_op(row, col[i + 1], message[i], options);
                f.message[i] = std::clamp(static_cast<int>(message[i].as_num()) - 1, 0, 18);
                // The old text area is blanked at its former width, as the new one may be
                // narrower: going from "NUMER" to "Brak komunikatu" shrinks it from 32 to 22 and
                // would leave ten stale columns. The text is cut to the new room at once, so
                // choosing the longer room again does not bring the lost end back.
                if (f.message[i] != before) {
                    term::devpos(row, col[i + 1] + 18);
                    term::devout(std::string(static_cast<size_t>(fp6_room(before)), ' '));
                    texts[i] = Value(padr(texts[i].str(), fp6_room(f.message[i])));
                }
                show_text(i);
            } else {
                tk::read_par(row, col[i + 1] + 18, texts[i],
                             Value(std::string(static_cast<size_t>(fp6_room(f.message[i])), 'X')));
            }
        }
        if (tk::inc_opcje(opcja, 9, 3)) break;
    }
    if (term::lastkey() != 27) {
        f.cashier = cashier.as_log(true);
        for (int i = 0; i < 4; ++i) f.text[i] = texts[i].str();
        cFoot = fp6_write(f);
    }
    return true;
}

// The record number is taken before the driver is started and set again afterwards and before each
// write, so the footer goes to the register the user began with, wherever the table has moved
// meanwhile.
void fis_stopka() {
    db::WorkArea* w = db::areas().find("fisk_urz");
    if (!w || w->eof()) return;
    const uint32_t rec = w->recno();
    if (!_dfinit(false)) return;
    w->go_to(rec);
    pdev::FiscalDriver* d = pdev::fiscal_driver();
    if (!d) return;
    const double sysop = db::field_num(*w, "sysop");
    const bool fp600 = _dfsymbol() == "FP600";
    // For an "FP600" the system number and the driving mode must agree: above 1 with wd_drfis,
    // below 2 without it. Any other pair ends here without a message.
    if (fp600 && ((wd_drfis() && sysop < 2) || (!wd_drfis() && sysop > 1))) return;
    int lines = 0, length = 0;
    if (_dfbladkom(d->footer_size(lines, length), true, false, Value(), "FDPARFOOTE") != 0) return;
    db::AreaGuard selected(w->number());
    // Held until the function returns, so it covers the editing, the write and the loading into
    // the printer.
    db::SemaphoreHold semaphore(true);
    if (!semaphore) return;
    if (fp600 && wd_drfis() && sysop > 1) {
        // Esc in the definition stores the footer as it was and sends it again.
        std::string footer = db::field_text(*w, "stopka");
        if (def_st_fp6(footer)) {
            w->go_to(rec);
            if (db::_rec_lock()) {
                db::put_field(*w, "stopka", Value(footer));
                // The record is unlocked before the printer is addressed, so other stations do not
                // wait for it. The footer is sent only if the lock was obtained and the field
                // written.
                db::_db_unlock(0);
                _dfdefstopka(footer, lines, length, true);
            }
        }
        return;
    }
    const std::string stored = db::field_text(*w, "stopka");
    // Only the lines the stored footer holds are edited and sent: a line beyond it would reach
    // the printer now and be gone from the footer loaded at the next start.
    if (length > 0) lines = std::min(lines, db::field_width(*w, "stopka") / length);
    // Centres the window on an 80 by 25 screen. Four lines of 40 give x = 19 and y = 9, with the
    // window reaching to column 62 and row 15 and the texts on rows 11 to 14.
    const int x = 40 - length / 2 - 1, y = 12 - lines / 2 - 1;
    const Value colours = term::k_set_zestaw(Value(38));
    struct Back {
        Value c;
        ~Back() { term::k_set_zestaw(c); }
    } back{colours};
    tk::WindowGuard window(
        tk::_rozwin(-2, y, x, y + lines + 2, x + length + 3, "Stopka", Value(38)));
    std::vector<Value> texts;
    for (int i = 0; i < lines; ++i)
        texts.emplace_back(padr(substr(stored, i * length + 1, length), length));
    // Each Get refers to an element of texts, so that vector must be complete by now; adding to it
    // later could move the elements and leave the references dangling.
    tk::GetList gets;
    for (int i = 0; i < lines; ++i)
        gets.push_back(tk::Get::ref(y + i + 2, x + 2, texts[static_cast<size_t>(i)]));
    const Value help = tk::savestatline();
    tk::statline("Ctrl+W/Enter-Zatwierdzenie,ESC-Rezygnacja");
    tk::readmodal(gets);
    tk::reststatline(help);
    if (term::lastkey() == 27) return;
    w->go_to(rec);
    if (!db::_rec_lock()) return;
    // Every line is padded to the full length, so line i starts at i * length, where the next edit
    // cuts it out again.
    std::string footer;
    for (const Value& t : texts) footer += padr(t.as_str(), length);
    db::put_field(*w, "stopka", Value(footer));
    db::_db_unlock(0);
    _dfdefstopka(footer, lines, length, true);
}

namespace {

// A namespace-scope object: its constructor registers the name during program start, and
// expressions calling it get an empty value back.
const expr::Registrar reg_fis_stopka("FIS_STOPKA", [](expr::Args&) {
    fis_stopka();
    return Value();
});

}  // namespace
}  // namespace fiscal
