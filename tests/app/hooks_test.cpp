// Every hook by which an area reaches a routine of an area above it is installed in the linked
// program before anything runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "customers/hooks.h"
#include "documents/device_hooks.h"
#include "documents/documents.h"
#include "documents/editors.h"
#include "documents/posting_state.h"
#include "documents/prices_conversions.h"
#include "documents/register/register.h"
#include "fiscal/device_hooks.h"
#include "fiscal/fiscal.h"
#include "goods/hooks.h"
#include "packaging/hooks.h"
#include "sales/hooks.h"
#include "stock/hooks.h"
#include "tax/hooks.h"
#include "warehouse/hooks.h"

namespace {

// Nothing in the body installs a hook, so a flag that reads true can only come from code that ran
// before the test began. The test therefore depends on what is linked into its binary as much as
// on the sources of the areas: an installer that is not linked in, or that has not run by then,
// leaves its hook reading false here. The hooks are only asked for their state and none is called,
// so the test needs no data folder, tables or screen, and it says nothing of whether the routine
// behind a hook works.
TEST(AreaHooks, EveryHookOfALowerAreaIsInstalled) {
    // Each entry pairs a printed name with the answer of installed(), taken once while the list is
    // built, so the loop below reads stored flags and does not ask the hooks again. The list is
    // kept by hand: a hook declared in one of the headers but not entered here goes unchecked. The
    // text and the expression of an entry are two separate spellings of one name and have to be
    // changed together, or a failure would name the wrong hook. The order carries no meaning,
    // which is why entries of documents, fiscal and stock turn up again further down; a new one
    // can go anywhere.
    const std::vector<std::pair<const char*, bool>> hooks = {
        {"documents::above::pok_duplikat", documents::above::pok_duplikat.installed()},
        {"documents::above::wpisz_oferte", documents::above::wpisz_oferte.installed()},
        {"documents::above::doki2dost", documents::above::doki2dost.installed()},
        {"documents::above::wpisz_pztke", documents::above::wpisz_pztke.installed()},
        {"documents::above::tow_kontr1", documents::above::tow_kontr1.installed()},
        {"documents::above::del_dok", documents::above::del_dok.installed()},
        {"documents::above::ok_del_ksef", documents::above::ok_del_ksef.installed()},
        {"documents::above::faktura", documents::above::faktura.installed()},
        {"documents::above::kl_pl2sp", documents::above::kl_pl2sp.installed()},
        {"documents::above::collector_file_done",
         documents::above::collector_file_done.installed()},
        {"documents::above::collector_file_commit",
         documents::above::collector_file_commit.installed()},
        {"documents::above::register_read_commit",
         documents::above::register_read_commit.installed()},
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
        {"documents::above::upust_grupy", documents::above::upust_grupy.installed()},
        {"documents::above::upust_indyw", documents::above::upust_indyw.installed()},
        {"documents::above::zamk_c_zal", documents::above::zamk_c_zal.installed()},
        {"documents::above::jm_ilosci", documents::above::jm_ilosci.installed()},
        {"customers::above::inishkopak", customers::above::inishkopak.installed()},
        {"customers::above::freshshkopak", customers::above::freshshkopak.installed()},
        {"customers::above::shkopak", customers::above::shkopak.installed()},
        {"customers::above::clshkopak", customers::above::clshkopak.installed()},
        {"customers::above::gg_wer_kop", customers::above::gg_wer_kop.installed()},
        {"customers::above::opakukontr", customers::above::opakukontr.installed()},
        {"fiscal::above::getprogline", fiscal::above::getprogline.installed()},
        {"fiscal::above::run_link", fiscal::above::run_link.installed()},
        {"fiscal::above::err_link", fiscal::above::err_link.installed()},
        {"fiscal::above::klerror", fiscal::above::klerror.installed()},
        {"fiscal::above::klparmessa", fiscal::above::klparmessa.installed()},
        {"stock::above::tymczas_innych", stock::above::tymczas_innych.installed()},
        {"stock::above::wyb_kontrah", stock::above::wyb_kontrah.installed()},
        {"stock::above::daj_n_plik", stock::above::daj_n_plik.installed()},
        {"stock::above::dsprzwplob", stock::above::dsprzwplob.installed()},
        {"packaging::above::odczyt_z_mag", packaging::above::odczyt_z_mag.installed()},
        {"packaging::above::ile_kodow", packaging::above::ile_kodow.installed()},
        {"packaging::above::zamien_stery", packaging::above::zamien_stery.installed()},
        {"packaging::above::druk_fakt", packaging::above::druk_fakt.installed()},
        {"tax::above::_oblicz", tax::above::_oblicz.installed()},
        {"tax::above::zal_doki", tax::above::zal_doki.installed()},
        {"tax::above::zal_pierwszy", tax::above::zal_pierwszy.installed()},
        {"sales::above::spr_nr", sales::above::spr_nr.installed()},
        {"sales::above::wh_pozzam", sales::above::wh_pozzam.installed()},
        {"sales::above::stc_pozzam", sales::above::stc_pozzam.installed()},
        {"sales::above::przygktow", sales::above::przygktow.installed()},
        {"warehouse::above::stc_pozww", warehouse::above::stc_pozww.installed()},
    };
    // EXPECT_TRUE rather than ASSERT_TRUE lets the loop go on after a failure, so one run names
    // all the listed hooks that are missing. The streamed name is needed because the failed
    // expression is the same variable on every pass. For example, with only kp_ini and sel_kontr
    // of the stock area not installed, their pairs hold false, and the run reports
    // "stock::above::kp_ini" and "stock::above::sel_kontr" as two failures while the other entries
    // pass silently.
    for (const auto& [name, installed] : hooks) EXPECT_TRUE(installed) << name;
}

}  // namespace
