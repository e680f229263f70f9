// Routines of the neighbouring sales, register and print subsystems that these services call.
// Their bodies are in not_built.cpp until those subsystems are in place.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace documents {

// owner: documents/register
// DOKI_ZADL(numer_kontr): shows the customer's unpaid documents until the operator leaves.
platform::Value doki_zadl(const std::string& numer_kontr);

}  // namespace documents

namespace print {

// owner: print/engine
// DRUK_FAKT(odnosnik, which format (1, 2), price kind, copy number, @komunikaty): one copy of
// the saved document through its text format on the open print device; POZ_FAKT is left on the
// format used, and a QR settings file's path is left in the caller's private QRPlikIni.
bool druk_fakt(const std::string& odnosnik, int format, const std::string& cena, int kopia,
               bool& komunikaty);

}  // namespace print

namespace sales {

// owner: sales/rules
// DEL_BON_POZ(): the header discount _bonifik_n lowered by the share of the current TYMCZAS line
// about to be deleted.
void del_bon_poz();

}  // namespace sales

namespace sales {

// owner: sales/rules
// S_OK_ILOSC(old quantity, ...): the quantity of the current TYMCZAS line checked against stock
// and, when accepted, recorded as taken off; true when accepted.
bool s_ok_ilosc(const platform::Value& old_ilosc = {});

}  // namespace sales

namespace sales {

// owner: sales/rules
// OK_DOK(old kind, row, lJednaWal, cWaluta, deposit flag): the check of the document-kind field
// _dokument of the sales headers (the kind picker when _dokument is not a kind of the branch).
bool ok_dok(const platform::Value& old_dok, const platform::Value& row = {},
            const platform::Value& lJednaWal = {}, const platform::Value& cWaluta = {},
            const platform::Value& kaucja = {});

}  // namespace sales

namespace sales {

// owner: sales/rules
// MAX_NA_PARAG(): the most lines a fiscal receipt may have on the configured device.
int max_na_parag();

}  // namespace sales

namespace documents {

// owner: documents/register
// INISHPOZ(cOdn, lZamow, lWaluta, nWiersz): the window of the items of document cOdn; the browse
// object, whose cargo holds the window's saved state.
platform::Value inishpoz(const std::string& odnosnik, bool zamow = false, bool waluta = false,
                         int wiersz = 10);
// SHPOZ(oBrowse, cOdn, @lZwrot, @cMat, @nMag, @nCena, @nCenaZak, lWaluta, @IdStOss): the item
// browse in choice mode; lZwrot true and the item's data when one was picked.
void shpoz(const platform::Value& browse, const std::string& odnosnik, platform::Value& zwrot,
           platform::Value& mat, platform::Value& mag, platform::Value& cena,
           platform::Value& cena_zak, bool waluta, platform::Value& id_st_oss);

}  // namespace documents

namespace sales {

// owner: sales/items
// ED_POZ(przeglad, ten_klawisz, lKwPod): the edit of the current line of the item browse; with
// lKwPod the VAT-amount column is open for editing.
void ed_poz(const platform::Value& przeglad, const platform::Value& ten_klawisz, bool kw_pod);

// owner: sales/rules
// GDZIE_(przeglad): the browse cursor moved to the column where editing goes on.
void gdzie_(const platform::Value& przeglad);

}  // namespace sales
