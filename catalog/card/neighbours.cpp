// The entries through which the goods card reaches the routines of other subsystems (card.h).
#include "catalog/card/card.h"
#include "catalog/card/card_internal.h"
#include "catalog/catalog.h"
#include "goods/goods.h"

namespace goods {
namespace {

// Joins the goods card to routines of other subsystems through Seam objects, which start out with
// the address of a function defined here. A call on an entry lands in its adapter, which fits the
// arguments to the real routine and hands back any result. Where the adapter builds a std::string,
// the text is copied out of the caller's string_view.
bool deltowgr_real(std::string_view cMat) {
    return deltowgr(std::string(cMat));
}
bool deltowzast_real(std::string_view cKey) {
    return deltowzast(std::string(cKey));
}
bool deltowcen_real(std::string_view cMat, int nMag, double nCena) {
    return pricelists::deltowcen(std::string(cMat), nMag, nCena);
}
bool del_mat_dod_real(std::string_view id) {
    return del_mat_dod(std::string(id));
}
bool mozna_matgrupy_real(const platform::Value& chosen) {
    return mozna_matgrupy(chosen.as_log(false));
}
void dodtowdogrupy_real(bool czy_fk) {
    dodtowdogrupy(czy_fk);
}
void wypisz_okno_real(int mode) {
    wypisz_okno(mode);
}
std::string daj_id_new_real() {
    return daj_id_new();
}
// Gives goods_change_step a function to start with, so that calling it has no effect.
void no_step(std::string_view) {}

}  // namespace

// The adapters are private to this translation unit; other code reaches them by these objects.
platform::Seam<bool(std::string_view)> deltowgr_entry{&deltowgr_real};
platform::Seam<bool(std::string_view)> deltowzast_entry{&deltowzast_real};
platform::Seam<bool(std::string_view, int, double)> deltowcen_entry{&deltowcen_real};
platform::Seam<bool(std::string_view)> del_mat_dod_entry{&del_mat_dod_real};
platform::Seam<bool(const platform::Value&)> mozna_matgrupy_entry{&mozna_matgrupy_real};
platform::Seam<void(bool)> dodtowdogrupy_entry{&dodtowdogrupy_real};
platform::Seam<void(int)> wypisz_okno_entry{&wypisz_okno_real};
platform::Seam<std::string()> daj_id_new_entry{&daj_id_new_real};
platform::Seam<void(std::string_view)> goods_change_step{&no_step};

}  // namespace goods
