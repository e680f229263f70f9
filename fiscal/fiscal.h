// The fiscal-printer services other areas use. Routines of the fiscal-printer driver, which is
// not built yet, are declared at the end, with their bodies in fiscal/not_built.cpp.
#pragma once

#include "platform/core/seam.h"
#include "platform/core/value.h"

#include "fiscal/devices.h"
#include "fiscal/fiscal_check.h"
#include "fiscal/fiscal_names.h"

#include <string>

namespace fiscal {

// _DFINIT(lFlag) (registered): opens the link to the fiscal printer; false (no driver).
bool _dfinit(bool flag);
// FDDRAWEROP(nDrawer, cText): opens the cash drawer; nothing without the driver.
void fddrawerop(int drawer);
// _DFSYMBOL(): the type symbol of the configured fiscal printer; "" (none configured).
std::string _dfsymbol();
// _DFPARAG(): the fiscal receipt: the sales editor in receipt mode and the printout. Not built:
// raise.
extern platform::Seam<void()> _dfparag;

// _DFSYMBOL(): the type symbol of the configured fiscal printer; "" without the driver.
std::string _dfsymbol();
// AKT_DRUK(cCo, x, x, x, x, @cModel): the active printer's settings; "GET" gives its model
// code into model. False without the driver (model unchanged).
bool akt_druk(const platform::Value& co, const platform::Value& a2, const platform::Value& a3,
              const platform::Value& a4, const platform::Value& a5, platform::Value& model);
// FDGETLASTT(@nNumer, cModel): the number of the printer's last receipt; false without the
// driver (number unchanged).
bool fdgetlastt(platform::Value& numer, const platform::Value& model);

// MULTISAY(nRow, nCol, aPieces): each piece {text, colour} written after the previous one on the
// row, converted with _P, in its colour (the current one when empty). Returns nil.
void multisay(int row, int col, const platform::Value& pieces);

// OK_NIP_PAR(): whether the active fiscal printer prints the buyer's NIP on a receipt; false
// (no driver).
bool ok_nip_par();

// OK_NIP_PAR(): whether the active fiscal printer prints the buyer's NIP on a receipt; false.
bool ok_nip_par();
// MULTISAY(row, col, aPieces): texts written one after another, each {text, colour}.
void multisay(int row, int col, const platform::Value& pieces);
// SHOW_Z_KASY(): the values read from the cash register for the lines of TYMCZAS; raises.
void show_z_kasy();

// ST_KODURZ(): the number of the branch's current fiscal shift; "" without the shift table.
std::string st_kodurz();
// _DRUK_PARAG(cOdn): the fiscal receipt of the stored document printed; false without the
// driver (the printer cannot be started).
bool _druk_parag(const std::string& odnosnik);
// DEL_PARAG(cOdn, lStany): the stored receipt document deleted; not built: raises.
void del_parag(const std::string& odnosnik, bool stany);

}  // namespace fiscal
