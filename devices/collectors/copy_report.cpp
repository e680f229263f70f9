// The report of the last copying of collected goods onto a document: one file per branch and
// collector in "KOLEKTOR", written anew by each copy, shown in the text viewer on request. A
// copy works under the warehouse's VAT-rate table.
#include "devices/collectors/collectors.h"
#include "devices/devices.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "platform/suite/vat_rates.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"

using namespace platform;

namespace devices {
namespace collectors {

std::string kl_rap_plik() {
    db::WorkArea* k = db::areas().find("kole_urz");
    const std::string kod = k ? db::field_text(*k, "kodurz") : std::string();
    return std::string(kFolder) + "/KOLRAP" + suite::zaklad() + strtran(kod, " ", "_") + ".TXT";
}

WarehouseRates::WarehouseRates() {
    loaded_ = suite::ini_stawki(3, {}, &old_kind_);
    if (!loaded_) return;
    if (suite::liczbaaktptu() == 0) {
        tk::kom3(Value("Nie zdefiniowano stawek aktywnych dla magazynu !"), 0, 0, 3);
        restore();
        return;
    }
    ready_ = true;
}

WarehouseRates::~WarehouseRates() {
    restore();
}

void WarehouseRates::restore() {
    if (!loaded_) return;
    loaded_ = false;
    // Nothing was in force before the first load: the warehouse's rates stay.
    if (old_kind_ > 0) suite::ini_stawki(old_kind_);
}

}  // namespace collectors

bool kl_rap_kop() {
    const std::string path = collectors::kl_rap_plik();
    if (fs::file(path))
        tk::mk_viewer(path);
    else
        tk::kom3(Value("Brak raportu z przebiegu kopiowania towaro`w z kolektora!"), 0, 0, 3);
    return true;
}

std::string kl_rap_plik() {
    return collectors::kl_rap_plik();
}

namespace {
const expr::Registrar reg_kl_rap_kop("KL_RAP_KOP", [](expr::Args&) { return Value(kl_rap_kop()); });
const expr::Registrar reg_kl_rap_plik("KL_RAP_PLIK",
                                      [](expr::Args&) { return Value(kl_rap_plik()); });
}  // namespace

}  // namespace devices
