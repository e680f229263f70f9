// Parameter screens 3 to 11, the e-invoice communication parameters and their helpers.
#pragma once

#include "platform/core/value.h"

namespace app::params {

// ED_PAR3 " Parametry dokumento`w ": secondary documents, default document kinds, numbering,
// dates and prices of documents.
bool ed_par3();
// ED_PAR4 " Parametry wydruko`w ": margins, copies, formats, report style and the column
// layouts of the stocktaking and packaging printouts.
bool ed_par4();
// ED_PAR5 " Parametry obliczen` ": price and value computation.
bool ed_par5();
// ED_PAR6 " Parametry ogo`lne ": quantities, unit, payment terms, discounts, debt checks.
bool ed_par6();
// ED_PAR7 " Parametry przesyl`o`w (FK) ": the posting parameters, five pages under a menu;
// the parameters change as they are edited and the set is saved after every page.
bool ed_par7();
// ED_PAR8 " Parametry magazyno`w 2 ".
bool ed_par8();
// ED_PAR9 " Parametry ogo`lne 2".
bool ed_par9();
// ED_PAR10 " Parametry dokumento`w 2".
bool ed_par10();
// ED_PAR11 and ED_PAR11_K " Parametry dokumento`w 3", without and with the deposit-packaging
// parameters.
bool ed_par11();
bool ed_par11_k();

// OK_ZKMNOZ(nMnoznik): the purchase-price multiplier is at least 1 (message otherwise).
bool ok_zkmnoz(const platform::Value& nMnoznik);
// OK_PLU0(czy_plu_tow, ss_plu0, ss_pluopak): the start values of the PLU numbering.
bool ok_plu0(bool czy_plu_tow, const platform::Value& ss_plu0, const platform::Value& ss_pluopak);
// A_NAZ_FIS(@aFaktOpcje): the fiscal-name modes offered for the devices of the branch; the
// option texts are returned and the parallel mode numbers left in aFaktOpcje.
platform::Value a_naz_fis(platform::Value& aFaktOpcje);

// PAR_KSEF(): " Parametry komunikacji z KSeF".
bool par_ksef();
// KSFPAR_INI(): the six public ksf_* settings of the enterprise and branch (empty texts when
// there is no file or a stored value is not a text).
bool ksfpar_ini();
// KSFPAR_RELEASE(): releases them.
bool ksfpar_release();
// The memory file of the ksf_* settings (program form, with its extension).
std::string ksf_file();

}  // namespace app::params
