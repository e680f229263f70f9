// Chains of primary and secondary sales documents, linked through the headers' descriptions.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace sales {

// DAJODNPIERW(cOdn, @aDoki, @lWtornyParagon, @ileDokow, @nIle2Korekta): the reference of the
// first primary document of the chain of cOdn (the current NAGLOWEK header when cOdn is not a
// text), empty when the chain cannot be followed (its own message says why). aDoki gets the
// chain from the first primary document down, one entry {odnosnik, kind + number + date,
// kontrahent, role, "   ", correction class, gross value} per document; nIle2Korekta the
// documents of classes 0 and 1; lWtornyParagon becomes true when another chain document is a
// fiscal receipt; ileDokow the length of the list. Null pointers are arguments not passed.
// NAGLOWEK (record, order, filter) and DOKUMENT are left as they were.
std::string dajodnpierw(const platform::Value& cOdn, platform::Value* aDoki = nullptr,
                        platform::Value* lWtornyParagon = nullptr,
                        platform::Value* ileDokow = nullptr,
                        platform::Value* nIle2Korekta = nullptr);

// POZY_PIERW(cOdn, @cMat, @nMag, @nCena, @nCenaZak, @IdStOss): the operator picks one item of
// document cOdn; true then, with its goods code, warehouse, prices and OSS rate in the arguments
// given (null: not asked for). Esc: false, the arguments unchanged.
bool pozy_pierw(const std::string& cOdn, platform::Value* cMat = nullptr,
                platform::Value* nMag = nullptr, platform::Value* nCena = nullptr,
                platform::Value* nCenaZak = nullptr, platform::Value* IdStOss = nullptr);

}  // namespace sales
