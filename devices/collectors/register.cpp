// The register of the branch's data collectors (KOLE_URZ) in the window "Kolektory danych":
// a browse of the devices with an information panel for the one under the cursor, and the keys
// that edit, add and delete a device, open its operations menu and prepare its goods table.
//
// The device under the cursor is the current KOLE_URZ record (KOLE_SLO on its kind) while any
// of its operations runs; editing, deleting and the operations menu hold the device record's
// semaphore for their whole run and give it back on every exit (a hold object). A device's
// working folder is removed with it only where it lies inside the enterprise's data folder, and
// its exchange files (those named with its ending) with it.
#include <string>
#include <vector>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/devices/collector.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace devices {
namespace {

// The table must already be open, for the result of the lookup is dereferenced unchecked;
// kl_urzadz opens it before anything here reads it.
db::WorkArea& urz() {
    return *db::areas().find("kole_urz");
}

// Rows and columns are counts, not last indexes, hence the + 1 on the console's maximum. The
// memory variables take precedence over the console's own size.
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
}

// Reads whatever record is current at the moment of the call, so the browse columns built on it
// follow the cursor as the rows are drawn.
Value device_value(const char* field) {
    return db::field_value(urz(), field);
}

// KOLE_SLO on the kind of the current device (end of file when it is not in the dictionary).
void kind_of_device() {
    db::WorkArea* s = db::areas().find("kole_slo");
    // Without the dictionary open there is nothing to position, and the panel is still drawn.
    if (!s) return;
    s->set_order(1);
    s->seek(Value(text::_pl(db::field_text(urz(), "kodslo"))));
}

// A dictionary answer that is not text becomes an empty string, which the panel shows as blanks.
std::string text_of(const Value& v) {
    return v.is_char() ? v.str() : std::string();
}

// The confirmation level: above 1 the register also asks before editing, adding and leaving.
// Deleting asks at any level.
bool p_query_above(int n) {
    return memvar::num("p_query") > n;
}

}  // namespace

// Draws the panel for the current device. Without wait it stays on the screen and the saved
// background is handed back; with wait it closes after a key and the result is true. Without a
// numeric top its place follows from the screen: 25 rows give y = 13 and a frame from row 12 to
// 21, just under the browse frame, which ends at row 11.
Value kl_sh_cpt(const Value& top, bool wait) {
    const int y = top.is_num() ? static_cast<int>(top.num()) : def_rows() - 12;
    const Value colours = term::k_set_zestaw(Value(38));
    Value saved = tk::_rozwin(1, y - 1, 1, y + 8, def_cols() - 2, "", Value(38));
    const std::string bold = term::k_bold(Value(0));
    const double app = device_value("aplikacja").as_num();
    // The value is padded or cut to its width, so a long one cannot run into the next label:
    // Lookup 1 takes columns 13 to 24, and the label of Lookup 2 starts at 28.
    auto put = [&](int row, int col, const char* label, int vcol, const std::string& value,
                   int width) {
        term::devpos(row, col);
        term::devout(text::_p(label));
        term::devpos(row, vcol);
        term::devout(padr(text::_p(value), static_cast<size_t>(width)), bold);
    };
    auto item = [&](int n, const Value& a = {}, const Value& b = {}) {
        return text_of(kl_slodan(Value(), n, a, b));
    };
    // The whole panel is drawn between dispbegin and dispend, so it appears in one go and not
    // field by field.
    term::dispbegin();
    put(y, 3, "Aplikacja:", 14, item(6, Value(app)), 25);
    put(y, 40, "Program kolektora:", 59, kl_plik(1, 1), 12);
    // The label in full takes the columns 3 to 14: its value starts one blank after it.
    put(y + 1, 3, "Komunikacja:", 16, item(9, device_value("urz_komun"), Value(1.0)), 9);
    put(y + 1, 39, "Port:", 45, item(3, device_value("komunik")), 6);
    put(y + 1, 53, "Transmisja:", 65, item(4, device_value("transmisja")), 6);
    put(y + 2, 3, "Program l`aduja`cy program kolektora:", 39, item(7, Value(app), Value(1.0)), 12);
    put(y + 3, 3, "Program l`aduja`cy pliki do kolektora:", 40, item(7, Value(app), Value(2.0)),
        12);
    put(y + 4, 3, "Lookup 1:", 13, kl_plik(2, 1), 12);
    put(y + 4, 28, "Lookup 2:", 38, kl_plik(2, 2), 12);
    put(y + 4, 53, "Lookup 3:", 63, kl_plik(2, 3), 12);
    put(y + 5, 3, "Program pobieraja`cy pliki z kolektora:", 42, item(7, Value(app), Value(3.0)),
        13);
    put(y + 6, 3, "Plik 1:", 11, kl_plik(3, 1), 13);
    put(y + 6, 25, "Plik 2:", 33, kl_plik(3, 2), 13);
    put(y + 6, 47, "Plik 3:", 55, kl_plik(3, 3), 13);
    put(y + 7, 3, "Plik 4:", 11, kl_plik(3, 4), 13);
    put(y + 7, 25, "Plik 5:", 33, kl_plik(3, 5), 13);
    put(y + 7, 47, "Ceny w kolektorze:", 66,
        device_value("czy_brutto").as_log(false) ? "BRUTTO" : "NETTO ", 6);
    term::dispend();
    term::k_set_zestaw(colours);
    if (!wait) return saved;
    // The status line belongs to the caller, so it is saved before the prompt and put back once a
    // key has come.
    const Value help = tk::savestatline();
    tk::statline("Nacis`nij dowolny klawisz ...");
    term::inkey(0);
    tk::reststatline(help);
    tk::zwin(saved);
    return Value(true);
}

// Deletes the current device, files first and record last: if the files cannot be removed, the
// record stays and the device is still in the register to be tried again.
bool kl_del_urz() {
    const std::string folder = kl_katalog();
    db::WorkArea& k = urz();
    db::areas().select_area(k.number());
    bool ok = false;
    // Starts as the folder and is passed on to drop_device_files, which may change it. Unchanged,
    // it gives the message its folder wording; otherwise the message names a file.
    std::string left = folder;
    {
        db::SemaphoreHold semaphore(true);
        if (semaphore && db::_rec_lock()) {
            // Being the inner object, it gives the record lock back before the semaphore is
            // released, and after the deletion has been flushed.
            struct Unlock {
                ~Unlock() { db::_db_unlock(1); }
            } unlock;
            // The working folder and the exchange files named after the device go with it, so
            // that a device given its code later meets nothing of it.
            if (collectors::drop_device_files(db::field_text(k, "zaklad"),
                                              db::field_text(k, "kodurz"), left)) {
                k.delete_record();
                k.table().flush_record();
                ok = true;
            }
        }
    }
    if (!ok)
        tk::kom3(Value::array({Value((left == folder ? "Nie mox`na usuna`c` kartoteki "
                                                     : "Nie mox`na usuna`c` pliku ") +
                                     left + " !"),
                               Value("Urza`dzenie nie zostal`o usunie`te z bazy!")}),
                 0, 0, 3);
    return ok;
}

// Starts the operations menu for the current device and returns its result. False also means that
// the semaphore was not obtained; an undefined application only shows the message and returns
// true.
bool kl_aplikacja() {
    db::WorkArea& k = urz();
    db::areas().select_area(k.number());
    // Held until the function returns, so for as long as kl_c8_dost runs.
    db::SemaphoreHold semaphore(true);
    if (!semaphore) return false;
    const std::string kind = db::field_text(k, "kodslo");
    const int app = static_cast<int>(db::field_num(k, "aplikacja"));
    // The range of applications depends on the kind: 1 to 8 for kl_c8000, 1 to 4 for the other
    // two. Application 6 is therefore accepted on the first and ends in the message on the others.
    if ((kl_c8000(kind) && app >= 1 && app <= 8) ||
        ((kl_mscpl2(kind) || kl_cpt711(kind)) && app >= 1 && app <= 4))
        return kl_c8_dost();
    tk::kom3(Value("Nie zdefiniowano aplikacji dla tego urza`dzenia !"), 0, 0, 3);
    return true;
}

// Returns false when the price history condition is not met or the tables do not open, and true
// once the browse has been shown and left. From the construction of leave onwards, every exit
// restores the screen, work areas and settings through its destructor.
bool kl_urzadz() {
    // Taken before the tables are opened, since opening them may change the selected area.
    const int selected = db::areas().current_area();
    if (memvar::log("sp_ceny")) {
        tk::kom3(Value("Opcja doste`pna tylko z historia` cen !"), 0, 0, 3);
        return false;
    }
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        if (!db::_open_set("KOLE_URZ | KOLE_SLO", "SS")) {
            db::areas().select_area(selected);
            return false;
        }
    }
    db::WorkArea& k = urz();
    Value saved_areas;
    // Both areas are saved before their orders and scopes are touched, so that odtw_obszar can put
    // the earlier state back.
    db::zap_obszar(saved_areas, "KOLE_SLO", 1);
    db::zap_obszar(saved_areas, "KOLE_URZ", 2);
    const Value colours = term::k_set_zestaw(Value(35));
    // With softseek on, a search without an exact match stops at the next key instead of the end
    // of file. The search by typed letters relies on it.
    const bool softseek = db::set_softseek(true);
    const int cursor = term::setcursor(0);
    const std::string branch = suite::zaklad();
    const std::string prefix = text::_pl(branch);
    // A scope belongs to one order, so it is set on both. The same prefix as lower (0) and upper
    // (1) bound leaves only this branch's devices, whichever order is active.
    for (int order : {1, 2}) {
        k.set_order(order);
        db::db_set_scope(k, 0, Value(prefix));
        db::db_set_scope(k, 1, Value(prefix));
    }
    k.set_order(2);
    k.go_top();
    // Holds references to k and saved_areas, which are declared earlier and so outlive it. The
    // screen is saved as the object is built, before the first window is drawn.
    struct Leave {
        db::WorkArea& k;
        Value& saved;
        Value colours;
        bool softseek;
        int cursor, selected;
        std::string screen;
        ~Leave() {
            tk::statline(-1);
            term::restscreen(0, 0, def_rows() - 2, def_cols() - 1, screen);
            term::k_set_zestaw(colours);
            // The scopes are removed while the table is still open, ahead of restoring the areas
            // and closing the set.
            for (int order : {1, 2}) {
                k.set_order(order);
                db::db_set_scope(k, 255, Value());
            }
            db::odtw_obszar(saved);
            db::_close_set("KOLE_URZ");
            db::areas().select_area(selected);
            db::set_softseek(softseek);
            term::setcursor(cursor);
        }
    } leave{k,
            saved_areas,
            colours,
            softseek,
            cursor,
            selected,
            term::savescreen(0, 0, def_rows() - 2, def_cols() - 1)};
    tk::statline(
        "Enter/F4-Edycja,Ins-Dodanie,Del-kasowanie,F8-Aplikacja,F3-Indeksowanie bazy towaro`w,"
        "Ctrl+W/Esc-Wyjs`cie");
    // On 25 rows the outer window takes rows 0 to 22, the browse frame 1 to 11 and the browse
    // itself 3 to 10, which leaves rows 12 to 21 to the panel of kl_sh_cpt. A change to one of
    // these heights has to be matched in the others.
    tk::_rozwin(-2, 0, 0, def_rows() - 3, def_cols() - 1, "Kolektory danych", Value(32));
    tk::_rozwin(1, 2, 1, def_rows() - 14, def_cols() - 2, "", Value(35));
    auto b = tk::tbrowsenew(3, 2, def_rows() - 15, def_cols() - 3);
    // Both separators are three characters wide, so the crossing in the heading line stands above
    // the vertical line between the columns.
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    // The device's name stays in sight when the other columns scroll sideways.
    b->set_freeze(1);
    auto col = [&](const char* heading, std::function<Value()> f) {
        b->add_column(tk::tbcolumn(text::_p(heading), std::move(f)));
    };
    col("Urza`dzenie", [] { return device_value("nazwa"); });
    col("Nazwa", [] {
        return Value(padr(
            text::_p(platform::devices::collector_kind_name(db::field_text(urz(), "kodslo"))), 20));
    });
    col("Komunikacja",
        [] { return Value(text_of(kl_slodan(Value(), 3, device_value("komunik")))); });
    col("Transmisja",
        [] { return Value(text_of(kl_slodan(Value(), 4, device_value("transmisja")))); });
    col("Aplikacja", [] {
        return Value(
            padr(text::_p(text_of(kl_slodan(device_value("kodslo"), 6, device_value("aplikacja")))),
                 25));
    });
    tk::hold_to_prefix(*b, k, prefix);
    std::string szukanie;
    // Positions the browse on the typed text. Keys in order 2 begin with the branch, so for branch
    // 01 and the letters SK the key sought is 01SK. An empty text leaves the cursor on the first
    // device, and a search that runs past the end goes to the last one.
    auto seek = [&] {
        db::areas().select_area(k.number());
        k.set_order(2);
        tk::na_gore(prefix);
        if (!szukanie.empty()) k.seek(Value(text::_pl(branch + szukanie)));
        if (k.eof()) tk::na_dol(prefix);
        b->refresh_all();
    };
    for (;;) {
        // The handlers below may leave another area selected, so the register's own is selected
        // again on each pass.
        db::areas().select_area(k.number());
        const bool stable = tk::dbstabilize(*b);
        // The panel is redrawn only once the browse is stable, for until then the current record
        // need not be the one under the cursor. The dictionary is positioned first, and the
        // background returned by kl_sh_cpt is dropped because leave restores the whole screen.
        if (stable) {
            tk::daj_wzorzec(Value(szukanie), Value("Nazwa"));
            kind_of_device();
            if (!k.eof()) kl_sh_cpt();
        }
        const bool empty = stable && k.eof();
        // An empty register does not wait for a key: it behaves as if Ins had been pressed and
        // goes straight to the question about adding a device.
        const int key = empty ? term::K_INS : term::e_inkey(0);
        // A true result from one of these three means the key has been dealt with, and the loop
        // starts over.
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        if (tk::pan_key(*b, key)) continue;
        if (key == term::K_ENTER || key == term::K_F4) {
            if (k.eof() || suite::blokada(1)) continue;
            // Taken before the question, so the device is already held while the operator decides,
            // and released at the end of this branch.
            db::SemaphoreHold semaphore(true);
            if (!semaphore) continue;
            if (!p_query_above(1) || tk::decyzja(true, Value("Czy zmienic` dane urza`dzenia ?")))
                kl_ed_urz(false);
            b->refresh_all();
        } else if (key == term::K_INS) {
            bool add = true;
            // An empty register asks at any confirmation level, because here the question was not
            // called up by a key and a refusal is the way out.
            if (p_query_above(1) || empty)
                add = tk::decyzja(
                    true, Value("Czy dodac` nowe urza`dzenie ?"), 0, 0,
                    empty ? Value::array({Value("Baza urza`dzen` jest pusta")}) : Value());
            if (add) {
                // The register shows the new device, its row and panel, behind the messages of
                // the preparation of its goods table.
                const auto shown = [&] {
                    b->refresh_all();
                    // The browse is stabilized in steps; the limit of 1000 ends the loop even if
                    // it never reports itself stable.
                    for (int pass = 0; pass < 1000 && !tk::dbstabilize(*b); ++pass) {
                    }
                    kind_of_device();
                    kl_sh_cpt();
                };
                // The new device takes its place with the devices before it above it.
                if (kl_ed_urz(true, shown)) tk::after(*b);
            } else if (empty) {
                // Without this exit a refusal on an empty register would bring the same question
                // back endlessly.
                break;
            }
        } else if (key == term::K_DEL) {
            if (k.eof() || suite::blokada(2)) continue;
            if (tk::decyzja(false, Value("Czy usuna`c` wybrane urza`dzenie ?")) && kl_del_urz()) {
                db::areas().select_area(k.number());
                // The deleted record is no longer a place to stand on, so the cursor is moved
                // within the branch before the rows are read again.
                tk::do_rekordu(1, prefix);
                b->refresh_all();
            }
        } else if (key == term::K_F8) {
            if (!k.eof()) kl_aplikacja();
            b->refresh_all();
        } else if (key == term::K_F3) {
            if (!k.eof()) kl_kat_rob(true, true);
        } else if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
            // The question is whether to go on browsing, so yes returns to the loop and no leaves.
            // At level 1 or below the register closes without asking.
            if (p_query_above(1) && tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            break;
        } else if (key == term::K_CTRL_F3) {
            if (tk::szuk_lin(Value::array({Value(expr::make_block(
                                 [](std::span<Value>) { return device_value("nazwa"); }))}),
                             Value::array({Value(text::_p(" Urza`dzenie "))}), prefix))
                b->refresh_all();
        } else if (key == term::K_F10 || key == term::K_BS || (key >= 32 && key <= 255)) {
            // The search text grows with each character, loses its last one on Backspace and is
            // emptied by F10; each of these searches again at once. Codes up to 255 are taken so
            // that national letters count as well. Backspace on an empty text changes nothing in
            // it and returns to the first device.
            if (key == term::K_F10)
                szukanie.clear();
            else if (key == term::K_BS) {
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(key);
            seek();
        }
    }
    return true;
}

namespace {
// Makes the register callable by name from expressions; the registration happens when this static
// object is constructed.
const expr::Registrar reg_kl_urzadz("KL_URZADZ", [](expr::Args&) { return Value(kl_urzadz()); });
}  // namespace

}  // namespace devices
