// The goods screens above the services they show: the goods card's form, its checks, its save,
// the deletion and the code change of a goods item; the goods list with its keys, detail pane and
// entry points; the substitutes window and the substitutes of a sales line; the barcodes
// exchanged with a cash register; the customer price lists from the menu. They show and write
// stock records, fiscal data, orders and packaging, so they stand above those areas; the areas
// below reach the card and the list through the hooks of goods/hooks.h, which catalog/hooks.cpp
// installs. The routines keep the namespace goods.
#pragma once

#include "catalog/barcodes/register_exchange.h"
#include "catalog/card/card.h"
#include "catalog/list/list.h"
#include "catalog/substitutes/substitutes.h"

namespace goods::pricelists {

// KONTRCENNIKI(): the customer register in its price-list mode (menu entry).
bool kontrcenniki();

}  // namespace goods::pricelists
