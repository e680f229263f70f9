// The arguments of the goods card's form (CHANGE_MATER), which the document editors and
// registers below the card's screens pass to it through goods::above::change_mater
// (goods/hooks.h); the form itself and the card's checks stand in catalog/card/card.h.
#pragma once

#include <optional>

#include "platform/core/value.h"

namespace goods {

// CHANGE_MATER(edycja_mat, zn1, bylo_f6, czy_usl, set_nr_mag, czy_opak, lOld2New, aNewTowar,
// WyswIlCeny, lZerCenySp): the parameters in their order. zn1 0 stands for order 1; a Value of
// the wrong type takes its default (czy_opak, lOld2New, lZerCenySp false; WyswIlCeny true);
// aNewTowar is an array of 4 to 6 elements or nothing.
struct ChangeMaterArgs {
    bool edycja_mat = false;
    int zn1 = 0;
    bool bylo_f6 = false;
    bool czy_usl = true;
    std::optional<int> set_nr_mag;
    platform::Value czy_opak, lOld2New, aNewTowar, WyswIlCeny, lZerCenySp;
};

}  // namespace goods
