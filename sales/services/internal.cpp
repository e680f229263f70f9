// Helpers shared by the sales services' own files.
#include "sales/services/internal.h"

#include "platform/core/memvar.h"
#include "platform/db/workarea.h"

using namespace platform;

namespace sales::services_detail {

db::WorkArea& open_area(std::string_view alias) {
    db::WorkArea* w = db::areas().find(alias);
    if (!w) throw RuntimeError(std::string(alias), "Nieotwarta baza " + std::string(alias) + " !");
    return *w;
}

std::string branch_key() {
    return memvar::text("p_przds") + memvar::text("p_zkld");
}

}  // namespace sales::services_detail
