// The delivery-order module: its menu entry (settings screen and orders browse) and the entry of
// the orders browse, which checks the importer's tables, takes the lock shared with the
// importer, rebuilds the index files and holds both tables exclusively while the browse runs.
// The module works only with the stock register kept with price history.
#include <set>
#include <string>
#include <vector>

#include "orders/edi/edi.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/fields.h"
#include "platform/db/record_check.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace orders::edi {

namespace {

bool without_price_history() {
    if (!memvar::log("sp_ceny")) return false;
    tk::kom3(Value::array({Value("Opcja doste`pna tylko dla rejestru"),
                           Value("prowadzonego \"z historia` cen\"!")}),
             0, 0, 4);
    return true;
}

// Opens a table of the folder exclusively; with its index file attached when indexed.
bool open_exclusive(const std::string& folder, const char* file, const char* alias, bool indexed) {
    if (!db::_open_local(fs::map_path(folder), file, alias, "E")) {
        tk::kom3(Value::array({Value(std::string("Nie mox`na otworzyc` bazy ") + file + "."),
                               Value(tk::table_failure_text(db::last_table_error()))}),
                 0, 0, 4);
        return false;
    }
    db::WorkArea* w = db::areas().find(alias);
    // The importer's records are read as data only when every field holds a value of its type.
    try {
        db::KeepArea keep(w, db::KeepArea::kOrderRecord);
        db::check_records(w->table());
    } catch (const db::FileError& e) {
        db::_close_local(alias);
        tk::kom3(Value::array({Value(std::string("Nie mox`na otworzyc` bazy ") + file + "."),
                               Value(tk::failure_text(e))}),
                 0, 0, 4);
        return false;
    }
    if (!indexed) return true;
    try {
        std::string stem = file;
        stem = stem.substr(0, stem.find('.'));
        db::ord_list_add(*w, fs::map_path(folder + "\\" + stem + ".cdx"));
        w->set_order(1);
        w->go_top();
    } catch (const RuntimeError& e) {
        db::_close_local(alias);
        tk::kom3(Value::array({Value(std::string("Nie mox`na otworzyc` bazy ") + file + "."),
                               Value(tk::failure_text(e))}),
                 0, 0, 4);
        return false;
    }
    return true;
}

// Whether an order number is one this program can show and match: printable characters of the
// plain alphabet and the data's Polish letters; no control byte, no character of another code.
bool sound_order_number(const std::string& onbr) {
    if (alltrim(onbr).empty()) return false;
    const std::string polish = text::daj_pol(static_cast<int>(memvar::num("p_pol", 1)));
    for (char c : onbr) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 32 || b > 126) && polish.find(c) == std::string::npos) return false;
    }
    return true;
}

// The importer's orders and items taken together: every order of a sound number, every item of
// an order in the header table. False after the message naming the table, record and field.
bool orders_and_items_agree() {
    db::WorkArea& n = *db::areas().find("delnagl");
    db::WorkArea& p = *db::areas().find("delpoz");
    const auto refuse = [](const char* file, uint32_t record, const std::string& why) {
        tk::kom3(Value::array({Value(std::string("Nie mox`na otworzyc` bazy ") + file + "."),
                               Value("Rekord " + std::to_string(record) + ": " + why)}),
                 0, 0, 4);
        return false;
    };
    std::set<std::string> orders;
    {
        db::KeepArea keep(&n, db::KeepArea::kOrderRecord);
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (n.table().deleted()) continue;
            const std::string onbr = db::field_text(n, "hdo_onbr");
            if (!sound_order_number(onbr))
                return refuse("DELNAGL.dbf", r,
                              "niedozwolony numer zlecenia w polu HDO_ONBR.");
            orders.insert(rtrim(onbr));
        }
    }
    db::KeepArea keep(&p, db::KeepArea::kOrderRecord);
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (p.table().deleted()) continue;
        if (!orders.count(rtrim(db::field_text(p, "onbr"))))
            return refuse("DELPOZ.dbf", r,
                          "pozycja zlecenia, kto`rego nie ma w bazie DELNAGL.dbf (pole ONBR).");
    }
    return true;
}

// Deletes an index file of the folder; false (after the message) when it stays.
bool remove_index(const std::string& folder, const char* file, const char* failure) {
    const std::string path = folder + "\\" + file;
    if (fs::file(path)) fs::ferase(path);
    if (!fs::file(path)) return true;
    tk::kom3(Value::array({Value(failure), Value("Dalsze dzial`anie programu nimox`liwe!")}), 0, 0,
             4);
    return false;
}

}  // namespace

bool delord() {
    const std::string folder = exchange_folder();
    tk::ColourSetGuard colours{Value(32)};
    const Value screen = tk::save_window(0, 0, 24, 79);
    if (without_price_history()) return false;
    if (!fs::isdir(folder)) fs::makedir(folder);
    if (!fs::isdir(folder)) {
        tk::kom3(Value::array({Value("Bl`a`d w trakcie tworzenia katalogu DELORD:"),
                               Value(fs::map_path(folder))}),
                 0, 0, 4);
        return false;
    }
    {
        tk::WindowGuard win(tk::_rozwin(
            2, 1, 0, 22, 79, "Generowanie zlecen` DELORD z ECOD Distribution", Value(32)));
        tk::daj_wzorzec(Value(), Value(""));
        dlr_ini();
        const std::vector<std::string> rows = {padr(" Parametry", 41),
                                               std::string(41, ' '),
                                               std::string(41, '\xC4'),
                                               std::string(41, ' '),
                                               padr(" Przegla`d zlecen` DELORD", 43),
                                               std::string(41, ' ')};
        int choice = 0;
        for (;;) {
            tk::MenuOptions o;
            o.top = 3;
            o.left = 5;
            o.current = choice == 0 ? 1 : choice;
            o.selectable = {true, false, false, false, true, false};
            o.colour_set = 32;
            choice = tk::menu(rows, o);
            if (choice == 0) {
                if (tk::decyzja(true, Value("Chcesz wyjs`c` z opcji?"))) break;
            } else if (choice == 1) {
                dlr_par(memvar::get("dlr_nrzlec"), memvar::get("dlr_prz_na"),
                        memvar::get("dlr_prz_im"), memvar::get("dlr_prz_id"));
                choice = 5;
            } else if (choice == 5) {
                dlr_przeglad();
            }
        }
    }
    tk::zwin(screen);
    dlr_release();
    return true;
}

void dlr_przeglad() {
    const int selected = db::areas().current_area();
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    if (without_price_history()) return;
    const std::string folder = exchange_folder();
    const auto missing = [&](const char* name) { return !fs::file(folder + "\\" + name); };
    if (missing("DELNAGL.dbf") || missing("DELPOZ.dbf")) {
        tk::kom3(Value::array({Value("Brak bazy ze zleceniami z ECOD Platformy."),
                               Value("Wykonaj najpierw odczyt zlecen` w programie"),
                               Value("WrkEcod.exe!")}),
                 0, 0, 5);
        return;
    }
    if (missing("DELNAGL.dbt")) {
        tk::kom3(Value::array({Value("Bl`e`dna struktura bazy DELNAGL.dbf."),
                               Value("Wykonaj najpierw odczyt zlecen` w programie"),
                               Value("WrkEcod.exe!")}),
                 0, 0, 5);
        return;
    }
    if (!take_lock(folder)) return;
    if (!remove_index(folder, "DELNAGL.cdx",
                      "Nieudana pro`ba usunie`cia indekso`w bazy DELNAGL.dbf!") ||
        !remove_index(folder, "DELPOZ.cdx",
                      "Nieudana pro`ba usunie`cia indekso`w bazy DELPOZ.dbf!"))
        return;
    // Tables opened here are closed again on every way out.
    struct CloseTables {
        ~CloseTables() {
            db::_close_local("DELPOZ");
            db::_close_local("DELNAGL");
        }
    } close_tables;
    if (!open_exclusive(folder, "DELNAGL.dbf", "DELNAGL", false) || !dlr_ind_nagl(folder) ||
        !open_exclusive(folder, "DELPOZ.dbf", "DELPOZ", false) || !dlr_ind_poz(folder))
        return;
    db::_close_local("DELPOZ");
    db::_close_local("DELNAGL");
    if (!open_exclusive(folder, "DELNAGL.dbf", "DELNAGL", true) ||
        !open_exclusive(folder, "DELPOZ.dbf", "DELPOZ", true) || !orders_and_items_agree())
        return;
    dlr_doki();
    db::_close_local("DELPOZ");
    db::_close_local("DELNAGL");
    fs::ferase(folder + "\\DELORD.blk");
}

static const expr::Registrar reg_delord("DELORD", [](expr::Args&) { return Value(delord()); });

}  // namespace orders::edi
