// The routines of the areas above stock that stock and the areas below the desk call: each a hook
// under the routine's own name, installed by the routine's area at start-up
// (platform/core/hook.h): the stocktaking's (desk/stocktaking), the packaging-balance
// transaction that the transaction journal carries beside the stock (packaging/packaging.h),
// what the stock reports and the maintenance take from sales, orders and print, and the
// brewery exchange's settings (exchange/brewery/settings_sets.h).
#pragma once

#include <string>

#include "platform/core/hook.h"
#include "platform/core/value.h"

namespace stock::above {

// INWENTAR(nCzyWorek, nKol): the stocktaking editor.
extern platform::Hook<void(int nCzyWorek, int nKol)> inwentar;
// ZAP_D_INW(czy_kontynu, czy_pomijac_z): the stocktaking held by the editor written as its
// header, items and kind counter, under the save's locks.
extern platform::Hook<bool(bool czy_kontynu, bool czy_pomijac_z)> zap_d_inw;
// KL_FIFO_IN(ilosc, @cLine): the quantity of the goods of the current STAN_MAG card spread over
// its lots from the last one back; cLine the report.
extern platform::Hook<bool(double ilosc, std::string& cLine)> kl_fifo_in;

// T_TRANSACTION(), T_COMMIT(nr_trans), T_NIEZREAL(@nr_tran), T_ROLLBACK(): the packaging-balance
// transaction in KNT_OPAK: opened, applied, asked for unapplied, and removed.
extern platform::Hook<bool()> t_transaction;
extern platform::Hook<bool(const platform::Value& nr_trans)> t_commit;
extern platform::Hook<bool(platform::Value& nr_tran)> t_niezreal;
extern platform::Hook<void()> t_rollback;
// WRITE_TRPOZ(cOdn, cMat, nMag, nCena, dData, nIle, cSp, lNetto, lDokKauc): the new journal item
// TRANPOZ stands on filled with a packaging item.
extern platform::Hook<bool(const std::string& cOdn, const std::string& cMat, int nMag, double nCena,
                           const platform::Value& dData, double nIle, double cSp, bool lNetto,
                           bool lDokKauc)>
    write_trpoz;

// KP_INI(@nBlad, @cBladSzcz), KP_RELEASE(), SEL_KONTR(@r_selekcji): the brewery exchange's
// settings sets loaded and released, and its stored customer selection, for the turnover
// report's partner variant.
extern platform::Hook<bool(int* error, std::string* detail)> kp_ini;
extern platform::Hook<void()> kp_release;
extern platform::Hook<bool(std::string& text)> sel_kontr;
// TYMCZAS_INNYCH(): work tables of other stations' editors left in the data folder
// (sales/services), installed by sales.
extern platform::Hook<bool()> tymczas_innych;
// WYB_KONTRAH(x, y, @tekst_kontr, czy_say, xs, ys, @end_30, @numer): the choice of a customer
// for a report's parameters (sales/services), installed by sales.
extern platform::Hook<bool(int x, int y, platform::Value& tekst_kontr,
                           const platform::Value& czy_say, const platform::Value& xs,
                           const platform::Value& ys, platform::Value* end_30,
                           platform::Value* numer)>
    wyb_kontrah;
// DAJ_N_PLIK(cKatalog, cDefPlik): the name of a file in the folder asked of the operator
// (orders/orders.h), installed by orders.
extern platform::Hook<std::string(const std::string& cKatalog, const std::string& cDefPlik)>
    daj_n_plik;
// DSPRZWPLOB(): the print's text of the sale's date (print/engine/engine.h), installed by print.
extern platform::Hook<std::string()> dsprzwplob;

}  // namespace stock::above
