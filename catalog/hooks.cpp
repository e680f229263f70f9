// The routines of the goods screens that goods and the areas below call through the hooks of
// goods/hooks.h, installed while the program's static objects are made.
#include "goods/hooks.h"
#include "catalog/catalog.h"

namespace {

// Fills the hook slots of goods::above with the addresses of the goods routines of the same names,
// so lower code can call up into the screens without including their headers. The installs are
// chained with &&, so they run in the written order while one constant is initialised, and the
// chain stops at the first install that yields false: the hooks after it then stay unset. The
// language does not fix the order in which static objects of different source files are made, so
// an initialiser elsewhere must not count on these hooks being filled yet; code that starts from
// main can.
const bool screens_installed = goods::above::view_mater.install(&goods::view_mater) &&
                               goods::above::daj_view_mat.install(&goods::daj_view_mat) &&
                               goods::above::pokazsww.install(&goods::pokazsww) &&
                               goods::above::wypisz_okno.install(&goods::wypisz_okno) &&
                               goods::above::ostatni_zakup.install(&goods::ostatni_zakup) &&
                               goods::above::change_mater.install(&goods::change_mater) &&
                               goods::above::del_mater.install(&goods::del_mater) &&
                               goods::above::fisk_name.install(&goods::fisk_name) &&
                               goods::above::last_plu.install(&goods::last_plu) &&
                               goods::above::ok_fisk.install(&goods::ok_fisk) &&
                               goods::above::wybor_gtu.install(&goods::wybor_gtu) &&
                               goods::above::dod_tow_gtu.install(&goods::dod_tow_gtu) &&
                               goods::above::usun_gtu.install(&goods::usun_gtu) &&
                               goods::above::obl_cmin.install(&goods::obl_cmin) &&
                               goods::above::ok_cmin.install(&goods::ok_cmin) &&
                               goods::above::ok_kod_pas.install(&goods::ok_kod_pas) &&
                               goods::above::inishzam.install(&goods::inishzam) &&
                               goods::above::shzam.install(&goods::shzam) &&
                               goods::above::closeshzam.install(&goods::closeshzam) &&
                               goods::above::wpr_zamiennik.install(&goods::wpr_zamiennik) &&
                               goods::above::wpr_zam_1.install(&goods::wpr_zam_1) &&
                               goods::above::zap_kody.install(&goods::zap_kody) &&
                               goods::above::odcz_kodow.install(&goods::odcz_kodow);

}  // namespace
