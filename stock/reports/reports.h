// The stock reports and maintenance runs of the goods register that other routines of the
// stock area share (the entries called from outside are declared in stock/stock.h).
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"

namespace stock {

// WYDR_NDB([porzadek]): writes the shortage printout to the open print device, walking the
// goods cards of the branch in STAN_MAG's order porzadek (4 when not a number). True.
bool wydr_ndb(const platform::Value& porzadek);

// One component of a recipe: goods code (13) + warehouse (3) + the card's grupa (1), the
// quantity per unit of product and the card's quantity on hand.
struct RecipeComponent {
    std::string key;
    double per_unit = 0;
    double on_hand = 0;
};
// What the components on hand allow of a recipe product: computed false with the message lines
// of the refusal; otherwise the possible quantity (9999999.99999 when no component limits it)
// and the components in recipe-line order.
struct RecipeQuantity {
    bool computed = false;
    platform::Value refusal;
    double il_rec = 0;
    std::vector<RecipeComponent> skladniki;
};
// The computation of SYMILEREC, without windows (STAN_MAG and SKLADNIK come back as they were).
RecipeQuantity recipe_quantity(const std::string& _rec, int _mag);
// DR_RAP_REC(_rec, _mag, aSkladniki, IlRec): the component report on the device the operator
// chooses. True.
bool dr_rap_rec(const std::string& _rec, int _mag, const std::vector<RecipeComponent>& skladniki,
                double il_rec);
// DAJ_GR(cGr): the short name of a goods type letter, padded to 8 ("" letters: blanks).
std::string daj_gr(const std::string& cGr);

}  // namespace stock
