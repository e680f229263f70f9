// Routines of the other sales editors that the document and line rules call. Their bodies are
// in sales/rules/not_built.cpp until the editors that own them are in place.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"
#include "sales/services/services.h"
#include "sales/header/header.h"

namespace sales {

// owner: sales/items
// SZUK_KAS(goods, price, warehouse): false (with its message) for goods deleted from the
// edited document in this editing; KONCOWKA(...): the common ending of the line checks.
bool szuk_kas(const std::string& mat, const std::string& cena, const std::string& mag);

}  // namespace sales
