/*
 * Keeps the order settings in one table for the whole process and answers for them by number.
 * ini_tab_par fills it from the file or the defaults, set_tab_par_zam replaces it and daj_par_zam
 * reads it. A second shared value, the delivery item being resolved, is set for a scope by
 * DeliveryItemResolved.
 */
#include "documents/order_settings.h"

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"

using namespace platform;

namespace orders {
namespace {

Value& table() {
    static Value t = Value::array();
    return t;
}

// The ten defaults, in the order of the settings.
Array defaults() {
    return {Value(true), Value(true), Value(false),     Value(3),           Value(true),
            Value(1),    Value(1),    Value("ZAMOW\\"), Value("ZAMOW.EPA"), Value(1)};
}

// Must agree with defaults() position by position, since ini_tab_par replaces a value of another
// type with the default of the same position.
char type_of_setting(size_t i) {  // 0-based
    switch (i) {
        case 0:
        case 1:
        case 2:
        case 4:
            return 'L';
        case 7:
        case 8:
            return 'C';
        default:
            return 'N';
    }
}

}  // namespace

std::string order_settings_file() {
    return suite::przeds_path(suite::przeds()) + suite::_kat_mem() + "\\SP" +
           strtran(suite::przeds(), " ", "_") + suite::zaklad() + ".MEN";
}

const Value& tab_par_zam() {
    return table();
}

void set_tab_par_zam(Value settings) {
    table() = std::move(settings);
}

Value daj_par_zam(int n) {
    const Value& t = table();
    if (t.is_array() && n >= 1 && static_cast<size_t>(n) <= t.arr().size()) return t.at(n);
    // Setting 5 answers true even before the first load, when the table is still empty; the others
    // answer nil then.
    if (n == 5) return Value(true);
    return Value();
}

bool czy_delord() {
    return db::_test_open("DELNAGL");
}

namespace {
uint32_t g_item_resolved = 0;
}  // namespace

uint32_t delord_item_resolved() {
    return g_item_resolved;
}

// Keeping the earlier value lets scopes nest: item 12 resolved inside item 7 gives 7 back, and the
// outermost scope gives back 0.
DeliveryItemResolved::DeliveryItemResolved(uint32_t recno) : previous_(g_item_resolved) {
    g_item_resolved = recno;
}

DeliveryItemResolved::~DeliveryItemResolved() {
    g_item_resolved = previous_;
}

std::string delord_customer_code(const std::string& pay_locid, int width) {
    const std::string id = platform::alltrim(pay_locid);
    if (width <= 0) return std::string();
    if (id.size() > static_cast<size_t>(width)) return std::string(width, ' ');
    return platform::padl(id, width);
}

bool ini_tab_par() {
    std::string file = order_settings_file();
    table() = Value::array();
    Value read = Value::array();
    bool loaded = false;
    if (fs::file(file)) loaded = fs::aryread(file, read) && read.is_array();
    Array def = defaults();
    // Fewer than three values count as no settings at all. From three to nine, the missing ones
    // are filled from the defaults; beyond ten, the rest is cut off.
    if (!loaded || read.arr().size() < 3) {
        table() = Value::array(def);
        return true;
    }
    Array t = read.arr();
    if (t.size() > def.size()) t.resize(def.size());
    while (t.size() < def.size()) t.push_back(def[t.size()]);
    for (size_t i = 0; i < t.size(); ++i) {
        char want = type_of_setting(i);
        // One value of the wrong type falls back to its own default without discarding the others.
        bool ok = want == 'L' ? t[i].is_log() : want == 'N' ? t[i].is_num() : t[i].is_char();
        if (!ok) t[i] = def[i];
    }
    table() = Value::array(std::move(t));
    return true;
}

static const expr::Registrar reg_ini_tab_par("INI_TAB_PAR",
                                             [](expr::Args&) { return Value(ini_tab_par()); });

}  // namespace orders
