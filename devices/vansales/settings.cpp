// The device register's record (SETSLO, one per van-sales device of the branch): its settings
// read by number, the transfer program it names, its deletion, and the check that its user
// identifier can name exchange files inside the device warehouse folder.
#include <cctype>

#include "devices/vansales/vansales.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/text/polish.h"

using namespace platform;

namespace devices::vansales {
namespace {

// Answers questions about the device on whose record the setslo work area stands and can delete
// that record. Settings come from three sources: a slice of doki, a value worked out from
// vat_symbol, or a field named by setting_field. set_exe and set_del_set need the area already
// open and positioned, while set_dan_set can first seek a device by key. The registrars at the end
// expose these three to the expression layer; exchange_base_name is for C++ callers only.
constexpr int kKindSlots = 10;  // settings 1..10: the three-character slots of doki
constexpr int kSlotWidth = 3;

const char* setting_field(int n) {
    switch (n) {
        case 21:
            return "nazwa";
        case 22:
            return "wersja";
        case 23:
            return "max_tow";
        case 24:
            return "max_kontr";
        case 25:
            return "max_fakt";
        case 26:
            return "max_poz";
        case 27:
            return "sposob_kom";
        case 28:
            return "typ_plikow";
        case 30:
            return "uzytkownik";
        case 31:
            return "doki";
        case 32:
            return "com";
        case 33:
            return "vat_symbol";
        case 35:
            return "email";
        default:
            return nullptr;
    }
}

}  // namespace

bool set_dan_set(int nRodzDan, Value& ZwrDan, const Value& cKlucz, const Value& nOrder) {
    const int order = nOrder.is_num() ? static_cast<int>(nOrder.num()) : 1;
    // The pointer counts as true when a field is named, so 29 is refused; 34 is listed apart
    // because it is computed, not a field of its own.
    const bool is_setting =
        (nRodzDan >= 1 && nRodzDan <= kKindSlots) || nRodzDan == 34 || setting_field(nRodzDan);
    db::SavedAreas saved;
    if (!saved.save("setslo", order)) return false;
    db::WorkArea& w = *db::areas().find("setslo");
    if (cKlucz.is_char()) {
        if (order == 1)
            w.seek(Value(text::_pl(suite::zaklad() + cKlucz.str())));
        else if (order == 2)
            w.seek(Value(suite::zaklad() + cKlucz.str()));
    }
    if (!is_setting) return false;
    if (nRodzDan <= kKindSlots) {
        const std::string doki = db::field_value(w, "doki").as_str();
        // Slots are counted from 1: setting 3 starts at offset 6 and takes characters 6 to 8.
        const size_t at = static_cast<size_t>((nRodzDan - 1) * kSlotWidth);
        // The bound check keeps substr from throwing on a short list. With doki "FV PA", setting 2
        // gives "PA " and setting 3 gives three blanks.
        ZwrDan = Value(at < doki.size() ? padr(doki.substr(at, kSlotWidth), kSlotWidth)
                                        : std::string(kSlotWidth, ' '));
    } else if (nRodzDan == 34) {
        ZwrDan = Value(suite::getopsptu(db::field_value(w, "vat_symbol")));
    } else {
        ZwrDan = db::field_value(w, setting_field(nRodzDan));
    }
    return true;
}

std::string set_exe() {
    db::WorkArea* w = db::areas().find("setslo");
    if (!w) return "winbat.bat";
    const double method = db::field_value(*w, "sposob_kom").as_num();
    if (method == 1) return strtran(db::field_value(*w, "program").as_str(), " ", "");
    if (method == 2) return "winset.exe";
    return "winbat.bat";
}

bool set_del_set() {
    db::WorkArea* w = db::areas().find("setslo");
    if (!w) return false;
    db::AreaGuard g(w->number());
    if (!db::semaf_t(true)) return false;
    // Declared after g and so destroyed before it: the semaphore is released on every way out,
    // ahead of the area guard's own cleanup.
    struct SemaphoreBack {
        ~SemaphoreBack() { db::semaf_f(); }
    } semaphore_back;
    bool deleted = false;
    if (db::_rec_lock()) {
        w->delete_record();
        // Written out before the unlock, so that the record is not released with its deletion
        // still pending.
        w->table().flush_record();
        db::_db_unlock(0);
        deleted = true;
    }
    // Runs even when the record lock was refused, so callers must not count on the former
    // position.
    w->go_top();
    return deleted;
}

std::string exchange_base_name(std::string_view uzytkownik) {
    const std::string name = alltrim(uzytkownik);
    if (name.empty() || name == "." || name.find("..") != std::string::npos) return {};
    // The unsigned type matters: as a signed char, a Polish letter above 0x7F would be negative
    // and fall under the 0x20 test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 0x20 || c == '*' || c == '?') return {};
    return name;
}

namespace {

const expr::Registrar reg_set_dan_set("SET_DAN_SET", [](expr::Args& a) {
    // Works on a copy, so the caller's argument changes only on success.
    Value out = a[1];
    const bool ok = set_dan_set(static_cast<int>(a[0].as_num()), out, a[2], a[3]);
    if (ok) a[1] = out;
    return Value(ok);
});
const expr::Registrar reg_set_exe("SET_EXE", [](expr::Args&) { return Value(set_exe()); });
const expr::Registrar reg_set_del_set("SET_DEL_SET",
                                      [](expr::Args&) { return Value(set_del_set()); });

}  // namespace

}  // namespace devices::vansales
