// The sales services other areas use. Services not built yet are declared at the end, with
// their bodies in sales/not_built.cpp.
#pragma once

#include <string>
#include <vector>

#include "platform/core/seam.h"
#include "sales/document_chain.h"
#include "sales/driver.h"
#include "sales/item_services.h"
#include "sales/serial_reminder.h"

namespace sales {

// S_OK_ZWROT(ile_dod): on a correction document (_faktura 11) the quantity of the goods of the
// current TYMCZAS line (plus *ile_dod) does not exceed that of the corrected document; else
// the operator lowers it to the maximum or the check fails. True on any other document.
bool s_ok_zwrot(double* ile_dod = nullptr);

// ZAMK_C_ZAL(x, x, x, x, lFlag, lKom) (registered): whether the chain of advance invoices of the
// current document is closed; false (not known to be closed).
extern platform::Seam<bool(bool komunikat)> zamk_c_zal;

// _OBLICZ(_pole, czy_nowe_bon, czy_wyswietlac, ZnanaCena): the values of the current item of
// TYMCZAS worked out again after its field _pole changed; for now only the change of its rate
// (6): the VAT at the item's rate or OSS rate from its net value (net prices) or split off its
// gross value (gross prices), then the document's running VAT summary with the item's previous
// contribution in tab_fast. Always true.
bool _oblicz(const platform::Value& pole, const platform::Value& czy_nowe_bon = {},
             const platform::Value& czy_wyswietlac = {}, const platform::Value& znana_cena = {});

// ADD_BLAD(cDokument, cMiejsce, cOpis, nrBledu[, lDokOk]): an entry in the error log of the
// serial run of documents; not built: an error.
extern platform::Seam<bool(const std::string& dokument, const std::string& miejsce,
                           const std::string& opis, int nr, bool dok_ok)>
    add_blad;
// Advance-invoice chains: ILE_F_ZAL(cOdn) the documents of the chain up to cOdn (0: none),
// SA_PIERW(cOdn) a secondary document listing its primary ones, F_ZAL_ZAPL(cOdn, lOnlyPaid,
// x, nScope, lZwroty) the gross value of the chain; not built: no chain (0, false, 0).
int ile_f_zal(const std::string& odn);
bool sa_pierw(const std::string& odn);
double f_zal_zapl(const std::string& odn, bool only_paid, const platform::Value& x, int zakres,
                  bool zwroty);
// DR_F_ZAL / DR_F_ZAL_D / DR_D_PIERW(_rodzaj_fa, _odnosnik, tab_nagl, len_stopka, @nr_str):
// the printed tables of an advance chain and of the primary documents; not built: an error.
bool dr_f_zal(const std::string& rodzaj_fa, const std::string& odn,
              const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);
bool dr_f_zal_d(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);
bool dr_d_pierw(const std::string& rodzaj_fa, const std::string& odn,
                const std::vector<std::string>& tab_nagl, int len_stopka, int& nr_str);

}  // namespace sales
