// KONTR_SEL: the selection of the customers the brewery's report takes, set on the suite's
// customer-selection screen and stored in the enterprise's KP folder ("SEL_KNTR.XKP"), where
// the report and the turnover report's partner variant read it (SEL_KONTR).
#include <span>
#include <string>
#include <vector>

#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "exchange/exchange.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"

using namespace platform;

namespace exchange {

// Prepares the folder, the tables and the private variables, then hands the selection screen one
// positional argument list. True means that the screen was run, not that anything was chosen,
// since the result of sel is not examined.
bool kontr_sel() {
    const int selected = db::areas().current_area();
    // Declared before the other guards, so it is destroyed last: the caller's work area is
    // selected again after the table set has been closed, on every return path.
    struct Reselect {
        int area;
        ~Reselect() { db::areas().select_area(area); }
    } reselect{selected};
    std::string folder = stock::brewery::kp_folder();
    // The directory calls get the folder without its closing backslash; the file name below is
    // built from a fresh kp_folder() that still has it.
    if (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (!fs::isdir(folder)) fs::makedir(folder);
    // The result of makedir is not used; this second look decides whether the folder exists.
    if (!fs::isdir(folder))
        return brewery::kp_message({"Nie udana pro`ba utworzenia katalogu: ", folder}, 5);
    const std::string file = stock::brewery::kp_folder() + "SEL_KNTR.XKP";
    memvar::PrivateScope scope;
    scope.declare("extension", Value(""));
    scope.declare("kod", Value(1));
    scope.declare("T_glob", Value::array({suite::customers::kntstgen()}));
    if (!db::_open_set("ROZRACH | WALUTY | PLATNOSC | KSIEGA | KONTRAHE | PRZEDS", "SSSSSS"))
        return false;
    // The guard comes after the successful open, so a failed open returns without closing
    // anything. The whole set is closed by its first name.
    struct CloseSet {
        ~CloseSet() { db::_close_set("ROZRACH"); }
    } close_set;
    memvar::assign("extension", Value(".kpi"));
    Value baza1 = Value::array(), baza2 = Value::array(), baza3 = Value::array();
    suite::customers::przygkontr("", baza1, baza2, baza3);
    auto always = [](Value v) {
        return Value(expr::make_block([v](std::span<Value>) { return v; }));
    };
    // Positions carry the meaning here: entries 1 and 16 to 24 keep their default Value, and the
    // file goes into the last one, 25.
    std::vector<Value> args(26);
    args[0] = Value("Selekcja kontrahento`w eksportowanych do Kompanii Piwowarskiej");
    args[2] = baza1;
    args[3] = baza2;
    args[4] = baza3;
    args[5] = Value::array({always(Value(1))});
    args[6] = Value::array({Value("Skro`tu"), Value("Nazwy"), Value("Adresu"), Value("NIP-u"),
                            Value("NIP-u UE"), Value("Numeru")});
    // The columns of the selection's list: a value block and a heading each.
    auto column = [](auto value) {
        // The customer area is looked up at each evaluation, so a cell shows the record current at
        // that moment, or an empty text when the area is not open.
        return Value(expr::make_block([value](std::span<Value>) {
            db::WorkArea* k = db::areas().find("kontrahe");
            return k ? Value(value(*k)) : Value("");
        }));
    };
    // The six columns stand in the same order as the headings in args[8]; a column added or moved
    // here needs the same change there.
    args[7] = Value::array(
        {column([](db::WorkArea& k) { return db::field_text(k, "skrot"); }),
         column([](db::WorkArea& k) { return db::field_text(k, "nazwa").substr(0, 30) + ".."; }),
         column([](db::WorkArea& k) {
             // The two dots follow even a short address, so the text has at most 24 + 2 = 26
             // characters.
             return (alltrim(db::field_text(k, "miasto")) + ", " + db::field_text(k, "ulica"))
                        .substr(0, 24) +
                    "..";
         }),
         column([](db::WorkArea& k) {
             return padr(suite::daj_nip(db::field_text(k, "nip")), 13);
         }),
         column([](db::WorkArea& k) {
             return padr(suite::daj_nip(db::field_text(k, "nip"), true), 15);
         }),
         column([](db::WorkArea& k) { return db::field_text(k, "numer"); })});
    args[8] = Value::array({Value("Skro`t"), Value("Nazwa (nazwisko)"), Value("Adres"),
                            Value("NIP"), Value("NIP UE"), Value("Numer")});
    args[9] = Value(expr::make_block([](std::span<Value>) { return memvar::value("p_przds"); }));
    // True while the current customer belongs to the enterprise in p_przds, read anew each time;
    // past the last record it is false whatever the fields hold.
    args[10] = Value(expr::make_block([](std::span<Value>) {
        db::WorkArea* k = db::areas().find("kontrahe");
        return Value(k && !k->eof() && db::field_text(*k, "przeds") == memvar::text("p_przds"));
    }));
    args[11] = args[12] = args[14] = args[15] = always(Value(true));
    args[13] = Value(true);
    args[25] = Value(file);
    // The blocks read open tables and private variables, which the guards above keep in place
    // until this function returns.
    suite::customers::sel(args);
    return true;
}

}  // namespace exchange
