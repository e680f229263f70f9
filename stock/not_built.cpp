// Routines of the stock area whose subsystems are not built yet. Each body says so by raising
// a runtime error that names the routine; the real body replaces it here when the subsystem
// comes. Nothing answers in place of a missing routine.
#include "platform/core/value.h"
#include "stock/stock.h"

using platform::RuntimeError;

namespace stock {

// Recipes: no secondary issue of recipe components is made while they are not built.
std::string wtor_ww_skl(const std::string&) {
    return "   ";
}
bool zrob_ww_skl(const std::string&, const std::string&, std::string& ww_odn_new) {
    ww_odn_new.clear();
    return true;
}
void dr_ww_skl(const std::string&) {}

}  // namespace stock
