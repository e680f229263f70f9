// The fiscal-printer services other areas use. Routines not built yet are declared at the end,
// with their bodies in fiscal/not_built.cpp.
#pragma once

#include "platform/core/hook.h"
#include "platform/core/seam.h"
#include "platform/core/value.h"

#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "fiscal/fiscal_names.h"
#include "fiscal/printer/printer.h"

#include <string>

namespace fiscal {

// _DFINIT(z_menu) (registered): initialises the fiscal printer once per run (again from the
// menu); true when the connection is ready.
bool _dfinit(bool z_menu);
// _DFSYMBOL(): the printer family of the installed driver ("FP600", "DF301"); "" without one.
std::string _dfsymbol();
// _DFZMIANA(poczatek) (registered): the fiscal day begun (true) or ended with the daily report,
// or on "DF301" printers the shift report instead.
void _dfzmiana(bool poczatek);
// _DFINFO() (registered): the printer information screen.
void _dfinfo();
// AKT_DRUK(cCo, nr_stan, il_szuf, port_s, typ_szuf, @cModel): "SET" stores the settings of
// the active printer (the NIP flags false; akt_druk_set stores all seven), "GET" gives the
// EPROM kind, trimmed, into model (printer/printer.h gives every slot). False for another cCo.
bool akt_druk(const platform::Value& co, const platform::Value& a2, const platform::Value& a3,
              const platform::Value& a4, const platform::Value& a5, platform::Value& model);
// FDGETLASTT(@nNumer, cModel): the number of the printer's last receipt; false without a
// driver or when the printer does not give it (number unchanged).
bool fdgetlastt(platform::Value& numer, const platform::Value& model);
// OK_NIP_PAR(): whether the active fiscal printer prints the buyer's NIP on a receipt: true
// for every family but "FP600"; on "FP600" only an initialised printer of EPROM kind "MER30".
bool ok_nip_par();

// SHOW_Z_KASY(): the review of the PLU, quantity and value the cash register reported for the
// lines of TYMCZAS, with a search by PLU; nothing is written.
void show_z_kasy();

// FP6_FORMPL(): on an "FP600" printer whose driver confirms it (WD_DRFIS) and proposes a payment
// form (CW_FORPL), the form confirmed in FP6_FPLAT; "" otherwise. FP6_FPLAT(cFormaPl): the window
// in which the operator confirms or changes it; the form left in _forma_plat.
std::string fp6_formpl();
std::string fp6_fplat(const std::string& cFormaPl);
// WD_DRFIS(): the printer's driver takes a receipt whole; CW_FORPL(@cFormaPl): the driver
// wants the payment form confirmed, the one it proposes in cFormaPl.
bool wd_drfis();
bool cw_forpl(std::string& forma);
// MULTISAY(row, col, aPieces): texts written one after another, each {text, colour}, through
// _P, the current colour when a piece's colour is empty.
void multisay(int row, int col, const platform::Value& pieces);

// _DFPARAG(): a fiscal receipt issued: the sales editor in receipt mode, the printout, the
// receipt deleted again when the printer did not take it, the secondary document of a receipt
// with a customer.
extern platform::Seam<void()> _dfparag;
// _DFPARAG(lZwrOpak): the same, a packaging-return receipt when lZwrOpak.
void dfparag_run(bool lZwrOpak);
// _DRUK_PARAG(cOdn): the fiscal receipt of the stored document printed; false when it was not.
bool _druk_parag(const std::string& odnosnik);
// DEL_PARAG(cOdn, lStany): the stored receipt deleted with its stock given back and its kind's
// last number lowered; true when it was deleted.
bool del_parag(const std::string& odnosnik, bool stany);
// The virtual fiscal printer of the enterprise's data folder installed as this run's driver.
void install_printer_driver(const std::string& folder);
// The receipt a station left half-printed: kept when the printer recorded it, else deleted.
// True when there was none.
bool finish_interrupted_receipt();
// The reference of the receipt this station is saving, put into its note of the receipt being
// issued (nothing when no receipt is being issued), before the save's journal holds it: the
// receipt a dead station leaves is known as its own by that alone.
void note_receipt_reference(const std::string& codnosnik);

namespace above {
// FISKOPAK(@odn_fisk) of desk/packaging_return/packaging_return.h, the packaging-return receipt
// editor, installed by the desk.
extern platform::Hook<bool(platform::Value& odn_fisk)> fiskopak;
}  // namespace above
// STAWKA_FIS(kodslo, @symbol): the VAT symbol turned into the fiscal rate the device kind (the
// fiscal printer or a cash-register family) has for it; false, the symbol kept, when it has none.
bool stawka_fis(const std::string& kodslo, std::string& symbol);
// DAJJM600(): the register's number (" 1".."16") of the unit of the device price-list entry
// FISKAL stands on, in the unit table of the SYSTEM 600/ALFA register FISK_URZ stands on; " 1"
// when no slot holds it.
std::string dajjm600();

}  // namespace fiscal
