// The hooks of packaging/hooks.h, installed by sales and print; and the packaging routines that
// the areas below call through their hooks, installed while the program's static objects are made.
#include "packaging/hooks.h"

#include "customers/hooks.h"
#include "packaging/packaging.h"
#include "stock/hooks.h"

namespace packaging::above {

// These are the definitions behind the extern declarations of the header. Each object carries its
// routine's name as text, and no routine is put into them here: packaging calls upward through
// them, while the two chains below hand packaging's own routines to hooks of stock and customers.
platform::Hook<platform::Value(std::string_view co)> odczyt_z_mag{"ODCZYT_Z_MAG"};
platform::Hook<bool(std::string& tekst, int& licz_l, const platform::Value& nseryjny)> ile_kodow{
    "ILE_KODOW"};
platform::Hook<int(std::vector<std::string>& sterki, std::vector<int>& poz_sterki,
                   std::string& nowa_linia)>
    zamien_stery{"ZAMIEN_STERY"};
platform::Hook<bool(const platform::Value& odnosnik, const platform::Value& ktory_rodz,
                    const platform::Value& jaka_cena, const platform::Value& egz,
                    platform::Value* byl_kom3, const platform::Value& odn_przes,
                    const platform::Value& lczydpl, const platform::Value& nseryjny,
                    platform::Value* plik_cfg)>
    druk_fakt{"DRUK_FAKT"};

}  // namespace packaging::above

namespace {

// The constant exists for its initializer, which makes the install calls. && stops at the first
// install that gives false, so the routines after it in the chain would stay uninstalled.
const bool transaction_installed = stock::above::t_transaction.install(&packaging::t_transaction) &&
                                   stock::above::t_commit.install(&packaging::t_commit) &&
                                   stock::above::t_niezreal.install(&packaging::t_niezreal) &&
                                   stock::above::t_rollback.install(&packaging::t_rollback) &&
                                   stock::above::write_trpoz.install(&packaging::write_trpoz);
// Kept apart from the chain above, so a false result among the transaction routines does not keep
// these six from being installed.
const bool balances_installed = customers::above::inishkopak.install(&packaging::inishkopak) &&
                                customers::above::freshshkopak.install(&packaging::freshshkopak) &&
                                customers::above::shkopak.install(&packaging::shkopak) &&
                                customers::above::clshkopak.install(&packaging::clshkopak) &&
                                customers::above::gg_wer_kop.install(&packaging::gg_wer_kop) &&
                                customers::above::opakukontr.install(&packaging::opakukontr);

}  // namespace
