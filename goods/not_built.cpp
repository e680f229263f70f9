// The bodies of the goods services not built yet (declared in goods/goods.h). The ones with a
// neutral answer give it; the others raise a runtime error that names the routine.
#include "platform/core/not_built.h"
#include "goods/barcodes/codes.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"

using platform::RuntimeError;

namespace goods {

// Goods substitutes: adding and editing, and the removal of mirrored substitutes. Each tells
// the operator that it is not built and answers that nothing was saved or removed.
bool dodaj_zam(const std::string&, bool) {
    platform::tk::kom3(
        platform::Value("Dodawanie i poprawianie zamienniko`w nie jest jeszcze doste`pne."), 0, 0,
        3);
    return false;
}
bool del_zam_lustrz(const std::string&, const std::string&, double, double, bool) {
    platform::tk::kom3(
        platform::Value("Usuwanie zamienniko`w lustrzanych nie jest jeszcze doste`pne."), 0, 0, 3);
    return false;
}
bool del_l_all(const std::string&, const std::string&, double, double, const platform::Value&,
               bool) {
    platform::tk::kom3(
        platform::Value("Usuwanie zamienniko`w lustrzanych nie jest jeszcze doste`pne."), 0, 0, 3);
    return false;
}

bool wpr_zamiennik(int mode, double, bool) {
    if (mode == 0 || platform::memvar::num("sp_zamien") != 2) return false;
    throw RuntimeError("WPR_ZAMIENNIK", "the goods substitutes are not built yet");
}

bool wpr_zam_1(int) {
    throw RuntimeError("WPR_ZAM_1", "the goods substitutes are not built yet");
}

bool wpr_zam_zak() {
    platform::not_built("WPR_ZAM_ZAK");
}
// Label printing is not built yet: no label is printed.
void eti_dr_dok(const std::string&, bool) {}

}  // namespace goods
