// The bodies of the goods services not built yet (declared in goods/goods.h). The ones with a
// neutral answer give it; the others raise a runtime error that names the routine.
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"

using platform::RuntimeError;

namespace goods {

// Additional barcodes and scanner input.
bool is_kodykr() {
    return false;
}
bool kod_z_czyt(std::string&) {
    return false;
}
platform::Value inishkody(const std::string&, bool) {
    throw RuntimeError("INISHKODY", "the additional barcodes are not built yet");
}
bool freshshkody(const platform::Value&, const std::string&) {
    throw RuntimeError("FRESHSHKODY", "the additional barcodes are not built yet");
}
void shkody(const platform::Value&, const std::string&, const platform::Value&) {
    throw RuntimeError("SHKODY", "the additional barcodes are not built yet");
}
bool closeshkody(const platform::Value&) {
    return true;
}

// Goods substitutes: adding and editing, and the removal of mirrored substitutes.
bool dodaj_zam(const std::string&, bool) {
    throw RuntimeError("DODAJ_ZAM", "adding substitutes is not built yet");
}
bool del_zam_lustrz(const std::string&, const std::string&, double, double, bool) {
    throw RuntimeError("DEL_ZAM_LUSTRZ", "the mirrored substitutes are not built yet");
}
bool del_l_all(const std::string&, const std::string&, double, double, const platform::Value&,
               bool) {
    throw RuntimeError("DEL_L_ALL", "the mirrored substitutes are not built yet");
}

bool wpr_zamiennik(int mode, double, bool) {
    if (mode == 0 || platform::memvar::num("sp_zamien") != 2) return false;
    throw RuntimeError("WPR_ZAMIENNIK", "the goods substitutes are not built yet");
}

bool wpr_zam_1(int) {
    throw RuntimeError("WPR_ZAM_1", "the goods substitutes are not built yet");
}

}  // namespace goods
