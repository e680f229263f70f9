// The goods lists of a collector: its goods table KOLE_TOW (the current branch's lines), held
// exclusively while the list is open, in a browse from which lines are deleted, goods are added
// in bulk through the goods-to-group generator, every line of the branch is cleared, and the
// lookup files are sent. The list with additional codes (a C8000 with application 6 to 8) also
// shows each line's warehouse and price. The order follows the column of the cursor: goods
// code in the first columns, barcode in the others.
#include <optional>
#include <string>

#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/holds.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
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

// Without a _DefRows variable the count comes from the console: maxrow is the last row number, so
// 24 gives 25 rows. Callers subtract 1 to get the last row back.
int def_rows() {
    return static_cast<int>(memvar::num("_DefRows", term::maxrow() + 1));
}
int def_cols() {
    return static_cast<int>(memvar::num("_DefCols", term::maxcol() + 1));
}

// With p_query at 0 or 1 no question is shown and the answer counts as yes. Only a higher value
// puts the question to the user.
bool ask(const char* question, bool preselected = true) {
    return memvar::num("p_query") <= 1 || tk::decyzja(preselected, Value(question));
}

// Prepares the folder, rates and table, then runs the key loop until the user closes the list.
// False means the preparation failed and no list was shown; true says only that the list was
// opened and closed, not that anything changed.
bool goods_list(bool with_codes) {
    const int selected = db::areas().current_area();
    const int cursor = term::setcursor(0);
    // The early returns up to the opening of the table put back only the cursor, since colours,
    // screen and status line are still untouched.
    if (!kl_kat_rob(false, false)) {
        term::setcursor(cursor);
        return false;
    }
    // The list with prices works under the warehouse's VAT-rate table.
    std::optional<collectors::WarehouseRates> rates;
    {
        tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
        // The test is on the WarehouseRates object that emplace returns, not on the optional. The
        // object is declared before the clean-up guard below, so it outlives the closing of the
        // table.
        if (with_codes && !rates.emplace()) {
            term::setcursor(cursor);
            return false;
        }
        bool rebuilt = false;
        if (!kl_open_tow("E", rebuilt)) {
            term::setcursor(cursor);
            return false;
        }
    }
    // The result of find is used unchecked: it relies on kl_open_tow having succeeded just above.
    db::WorkArea& t = *db::areas().find("kole_tow");
    const std::string prefix = text::_pl(suite::zaklad());
    // Orders 1 and 3 follow the barcode, 2 and 4 the goods code. Their keys begin with the branch,
    // which is why one prefix serves as both ends of the scope.
    const int by_code = with_codes ? 4 : 2, by_barcode = with_codes ? 3 : 1;
    // Both orders get the scope, because moving the cursor between columns switches from one to
    // the other. Otherwise the lines of other branches would appear after the switch.
    for (int order : {by_barcode, by_code}) {
        t.set_order(order);
        db::db_set_scope(t, 0, Value(prefix));
        db::db_set_scope(t, 1, Value(prefix));
    }
    const Value colours = term::k_set_zestaw(Value(35));
    const std::string screen = term::savescreen(0, 0, def_rows() - 1, def_cols() - 1);
    const Value help = tk::savestatline();
    // Undoes the set-up on leaving the function. The browse is declared later and so is destroyed
    // first, before the table its columns read from is closed.
    struct Leave {
        int selected, cursor;
        Value colours, help;
        std::string screen;
        ~Leave() {
            db::_close_local("kole_tow");
            db::areas().select_area(selected);
            tk::reststatline(help);
            term::setcursor(cursor);
            term::k_set_zestaw(colours);
            term::restscreen(0, 0, def_rows() - 1, def_cols() - 1, screen);
        }
    } leave{selected, cursor, colours, help, screen};
    const std::string keys =
        std::string(with_codes ? "Ins-Dodanie towaru,Enter/F4-Edycja ceny,"
                               : "Ins-Dodanie towaru,") +
        "Del-Usunie`cie towaru,Ctrl+Ins-Zbiorcze dodawanie towaro`w,Ctrl+Del-Usuwanie "
        "wszystkich towaro`w,F7-Wysl`anie pliko`w Lookup do kolektora,F8-Wysl`anie pliku Lookup 1 "
        "do kolektora,F9-Wysl`anie pliku Lookup 2 do kolektora,Ctrl+W/Esc-Wyjs`cie";
    tk::statline(keys);
    tk::_rozwin(-2, 0, 0, def_rows() - 3, def_cols() - 1,
                with_codes ? "Lista towaro`w przesyl`anych do kolektora (z dodatkowymi kodami)"
                           : "Lista towaro`w przesyl`anych do kolektora",
                Value(32));
    tk::_rozwin(1, 2, 1, def_rows() - 4, def_cols() - 2, "", Value(35));
    auto b = tk::tbrowsenew(3, 2, def_rows() - 5, def_cols() - 3);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    auto col = [&](const char* heading, std::function<Value()> f) {
        b->add_column(tk::tbcolumn(text::_p(heading), std::move(f)));
    };
    // The column blocks read whatever record is current when they run, so the browse has to
    // position the table before it paints a line.
    auto text_of = [&t](const char* f) { return Value(text::_p(db::field_text(t, f))); };
    col("Material`", [=] { return text_of("material"); });
    if (with_codes) col("Mag", [&t] { return db::field_value(t, "magazyn"); });
    col("Kod", [=] { return text_of("kod"); });
    if (with_codes) {
        const bool gross =
            db::field_value(collectors::current_device(), "czy_brutto").as_log(false);
        col(gross ? "Cena BRUTTO" : "Cena NETTO", [&t] { return db::field_value(t, "cena"); });
    }
    col("Nazwa", [=] { return text_of("nazwa"); });
    tk::hold_to_prefix(*b, t, prefix);
    db::areas().select_area(t.number());
    t.set_order(by_code);
    b->go_top();
    const char* const names_plain[] = {"Wg kodu, material`u i nazwy",
                                       "Wg material`u, nazwy i kodu"};
    const char* const names_codes[] = {"Wg kodu, material`u, mag. i nazwy",
                                       "Wg material`u, mag., nazwy i kodu"};
    std::string szukanie;
    bool empty_told = false;
    for (;;) {
        db::areas().select_area(t.number());
        const bool stable = tk::dbstabilize(*b);
        // Brings both lists to the same numbers: orders 3 and 4 become 1 and 2. Order 4, for
        // example, gives 2, which picks the second caption, the one by goods code.
        const int tag = t.order_number() - (with_codes ? 2 : 0);
        if (stable)
            tk::daj_wzorzec(Value(szukanie),
                            Value(text::_p((with_codes ? names_codes : names_plain)[tag == 2])));
        // The message about an empty list comes once per opening, even if the list is filled and
        // emptied again later.
        if (stable && t.eof() && !empty_told) {
            tk::kom3(Value("Brak towaro`w dla kolektora !"), 0, 0, 3);
            empty_told = true;
            continue;
        }
        const int key = term::e_inkey(0);
        if (tk::ifdelfresh(*b)) continue;
        if (tk::obs_obiekt(key, *b)) continue;
        if (key == 19 || key == 4 || key == 1 || key == 6) {
            const int before = b->col_pos();
            tk::pan_key(*b, key);
            const int now = b->col_pos();
            // The goods code part is column 1 in the plain list and columns 1 and 2 (code and
            // warehouse) in the list with codes. There, a move from column 2 to 3 changes order 4
            // to 3, while 3 to 4 changes nothing.
            const int code_cols = with_codes ? 2 : 1;
            if ((now <= code_cols) != (before <= code_cols)) {
                // The line under the cursor stays current under the other order.
                t.set_order(now <= code_cols ? by_code : by_barcode);
                // The text typed so far was matched against the other key, so it has no meaning
                // under the new order.
                szukanie.clear();
                tk::after(*b);
            }
        } else if (key == term::K_INS) {
            if (!ask("Chcesz dodac` nowy towar do bazy kolektora ?")) continue;
            // The form is not told with_codes: it decides from the current device's kodslo and
            // aplikacja whether to ask for a price. Its result is not needed, as the browse is
            // brought up to date either way.
            collectors::kl_nowy_tow();
            db::areas().select_area(t.number());
            tk::after(*b);
        } else if (with_codes && (key == term::K_ENTER || key == term::K_F4)) {
            if (!t.eof() && ask("Chcesz zmienic` cene` dla pozycji?") && collectors::kl_edyt_tow())
                b->refresh_current();
        } else if (key == term::K_DEL) {
            if (!t.eof() && ask("Chcesz usuna`c` towar z bazy kolektora ?")) {
                t.delete_record();
                t.table().flush_record();
                tk::do_rekordu(1, prefix);
                b->refresh_all();
            }
        } else if (key == term::K_CTRL_INS) {
            kl_tow_gen();
            db::areas().select_area(t.number());
            tk::na_gore(prefix);
            tk::after(*b);
        } else if (key == term::K_CTRL_DEL) {
            // The count covers the whole table, other branches included, so it only spares the
            // questions when the table holds no records. After this question, preselected to no,
            // kl_del_ty asks its own.
            if (t.table().record_count() > 0 && !suite::blokada(3) &&
                tk::decyzja(false, Value("Chcesz usuna`c` wszystkie towary dla kolektora ?")) &&
                collectors::kl_del_ty()) {
                // The branch's lines are gone: the browse starts again from its first line.
                db::areas().select_area(t.number());
                tk::na_gore(prefix);
                b->refresh_all();
            }
        } else if (key == term::K_F7 || key == term::K_F8 || key == term::K_F9) {
            if (key == term::K_F7)
                kl_loopy();
            else
                kl_send_lp(key == term::K_F8 ? 1 : 2);
            db::areas().select_area(t.number());
            b->refresh_all();
        } else if (key == term::K_ESC || key == term::K_CTRL_W || tk::k_close(key)) {
            // A yes here means staying in the list. With p_query at 0 or 1 it closes at once.
            if (memvar::num("p_query") > 1 &&
                tk::decyzja(false, Value("Czy kontynuowac` przegla`d ?")))
                continue;
            break;
        } else if (key == term::K_F10 || key == term::K_BS || (key >= 32 && key <= 255)) {
            if (key == term::K_F10)
                szukanie.clear();
            else if (key == term::K_BS) {
                if (!szukanie.empty()) szukanie.pop_back();
            } else
                szukanie += static_cast<char>(key);
            // Each change of the text searches afresh from the top of the branch, by goods code or
            // barcode according to the current order.
            tk::na_gore(prefix);
            // A soft seek stops at the next higher key when there is no match: with codes AA and
            // AC, typing AB lands on AC. The setting is put back straight after the seek.
            const bool soft = db::set_softseek(true);
            t.seek(Value(text::_pl(suite::zaklad() + szukanie)));
            db::set_softseek(soft);
            // No key is as high as the text, so the cursor goes to the branch's last line.
            if (t.eof()) tk::na_dol(prefix);
            b->refresh_all();
        }
    }
    return true;
}

}  // namespace

namespace collectors {

// Expects KOLE_TOW to be open already. Returns false when the user refuses or the file lock fails,
// and in both cases nothing has been deleted.
bool kl_del_ty() {
    db::WorkArea& t = *db::areas().find("kole_tow");
    if (!tk::decyzja(true, Value("Na pewno chcesz usuna`c` wszystkie towary?"), 0, 0,
                     Value::array({Value("Funkcja powoduje wykasowanie wszystkich towaro`w"),
                                   Value("z zakl`adu nr: " + suite::zaklad() +
                                         " przypisanych do kolektora")})))
        return false;
    // The lock names no table, so the area has to be selected before it is taken.
    db::areas().select_area(t.number());
    db::FileLockHold lock;
    if (!lock) return false;
    tk::WindowGuard note(tk::kom4(Value(" kasowanie towaro`w kolektora...")));
    const std::string branch = suite::zaklad();
    // Goes by record number rather than by order, so a deletion cannot disturb the walk. Lines
    // already deleted and those of other branches are passed over.
    for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
        t.go_to(r);
        if (t.table().deleted() || db::field_text(t, "zaklad") != branch) continue;
        t.delete_record();
        t.table().flush_record();
    }
    return true;
}

}  // namespace collectors

bool klshtowary() {
    return goods_list(false);
}

bool klshtowar1() {
    return goods_list(true);
}

}  // namespace devices
