// Every hook by which an area reaches a routine of an area above it is installed in the linked
// program before anything runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "documents/device_hooks.h"
#include "documents/documents.h"
#include "documents/editors.h"
#include "documents/register/register.h"
#include "fiscal/fiscal.h"
#include "goods/hooks.h"
#include "stock/hooks.h"

namespace {

TEST(AreaHooks, EveryHookOfALowerAreaIsInstalled) {
    const std::vector<std::pair<const char*, bool>> hooks = {
        {"documents::above::pok_duplikat", documents::above::pok_duplikat.installed()},
        {"documents::above::wpisz_oferte", documents::above::wpisz_oferte.installed()},
        {"documents::above::doki2dost", documents::above::doki2dost.installed()},
        {"documents::above::wpisz_pztke", documents::above::wpisz_pztke.installed()},
        {"documents::above::tow_kontr1", documents::above::tow_kontr1.installed()},
        {"documents::above::del_dok", documents::above::del_dok.installed()},
        {"documents::above::faktura", documents::above::faktura.installed()},
        {"documents::above::kl_pl2sp", documents::above::kl_pl2sp.installed()},
        {"documents::above::collector_file_done",
         documents::above::collector_file_done.installed()},
        {"documents::above::kl_daj_tow", documents::above::kl_daj_tow.installed()},
        {"documents::above::kl_rap_kop", documents::above::kl_rap_kop.installed()},
        {"documents::above::fc_dok2cennik", documents::above::fc_dok2cennik.installed()},
        {"documents::above::obroty", documents::above::obroty.installed()},
        {"documents::above::obroty_run", documents::above::obroty_run.installed()},
        {"documents::above::drukru", documents::above::drukru.installed()},
        {"documents::above::wystaw_xmldok", documents::above::wystaw_xmldok.installed()},
        {"documents::above::wystaw_pcmdok", documents::above::wystaw_pcmdok.installed()},
        {"documents::above::wystaw_vardok", documents::above::wystaw_vardok.installed()},
        {"documents::above::wystaw_pssdok", documents::above::wystaw_pssdok.installed()},
        {"documents::above::wyst_vxmld", documents::above::wyst_vxmld.installed()},
        {"fiscal::above::fiskopak", fiscal::above::fiskopak.installed()},
        {"stock::above::inwentar", stock::above::inwentar.installed()},
        {"stock::above::zap_d_inw", stock::above::zap_d_inw.installed()},
        {"stock::above::kl_fifo_in", stock::above::kl_fifo_in.installed()},
        {"stock::above::t_transaction", stock::above::t_transaction.installed()},
        {"stock::above::t_commit", stock::above::t_commit.installed()},
        {"stock::above::t_niezreal", stock::above::t_niezreal.installed()},
        {"stock::above::t_rollback", stock::above::t_rollback.installed()},
        {"stock::above::write_trpoz", stock::above::write_trpoz.installed()},
        {"stock::above::kp_ini", stock::above::kp_ini.installed()},
        {"stock::above::kp_release", stock::above::kp_release.installed()},
        {"stock::above::sel_kontr", stock::above::sel_kontr.installed()},
        {"goods::above::view_mater", goods::above::view_mater.installed()},
        {"goods::above::daj_view_mat", goods::above::daj_view_mat.installed()},
        {"goods::above::pokazsww", goods::above::pokazsww.installed()},
        {"goods::above::wypisz_okno", goods::above::wypisz_okno.installed()},
        {"goods::above::ostatni_zakup", goods::above::ostatni_zakup.installed()},
        {"goods::above::change_mater", goods::above::change_mater.installed()},
        {"goods::above::del_mater", goods::above::del_mater.installed()},
        {"goods::above::fisk_name", goods::above::fisk_name.installed()},
        {"goods::above::last_plu", goods::above::last_plu.installed()},
        {"goods::above::ok_fisk", goods::above::ok_fisk.installed()},
        {"goods::above::wybor_gtu", goods::above::wybor_gtu.installed()},
        {"goods::above::dod_tow_gtu", goods::above::dod_tow_gtu.installed()},
        {"goods::above::usun_gtu", goods::above::usun_gtu.installed()},
        {"goods::above::obl_cmin", goods::above::obl_cmin.installed()},
        {"goods::above::ok_cmin", goods::above::ok_cmin.installed()},
        {"goods::above::ok_kod_pas", goods::above::ok_kod_pas.installed()},
        {"goods::above::inishzam", goods::above::inishzam.installed()},
        {"goods::above::shzam", goods::above::shzam.installed()},
        {"goods::above::closeshzam", goods::above::closeshzam.installed()},
        {"goods::above::wpr_zamiennik", goods::above::wpr_zamiennik.installed()},
        {"goods::above::wpr_zam_1", goods::above::wpr_zam_1.installed()},
        {"goods::above::zap_kody", goods::above::zap_kody.installed()},
        {"goods::above::odcz_kodow", goods::above::odcz_kodow.installed()},
        {"goods::above::akolceny", goods::above::akolceny.installed()},
        {"goods::above::kl_rodzaje_cen", goods::above::kl_rodzaje_cen.installed()},
    };
    for (const auto& [name, installed] : hooks) EXPECT_TRUE(installed) << name;
}

}  // namespace
