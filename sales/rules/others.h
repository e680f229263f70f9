// Routines of the other sales editors that the document and line rules call. Their bodies are
// in sales/rules/not_built.cpp until the editors that own them are in place.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "sales/header/header.h"

namespace sales {

// owner: sales/services
// DAJ_WART_VAT(_rodzaj, czy_wyswietlac): the document's VAT structure worked out again from
// TYMCZAS, with global_wart and global_podat.
void daj_wart_vat(const std::string& rodzaj, bool czy_wyswietlac);

// owner: sales/services
// POZY_PIERW(cOdnPierw, @cMat, @nMag, @CenaZMag, @nCenaZak[, @IdStOss]): the operator picks a
// line of the corrected document; CZY_W_POZ(): the goods of the current card stands on the
// corrected document; CZY_ANALIT(goods, warehouse, seconds): purchased stock exists.
bool pozy_pierw(const std::string& odn, std::string& mat, double& mag, platform::Value& cena,
                double& cena_zak, platform::Value* id_st_oss = nullptr);
bool czy_w_poz();
bool czy_analit(const std::string& mat, double mag, int seconds);
// PAR_KONTRAH(@kod, @skrot, lMayBeEmpty): the customer and document dialog of a return; the
// return kind in _wtorny_pr.
bool par_kontrah(platform::Value& kod, platform::Value& skrot, bool may_be_empty);

// owner: sales/items
// SZUK_KAS(goods, price, warehouse): false (with its message) for goods deleted from the
// edited document in this editing; KONCOWKA(...): the common ending of the line checks.
bool szuk_kas(const std::string& mat, const std::string& cena, const std::string& mag);

}  // namespace sales
