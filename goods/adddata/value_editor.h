// The two editors of additional-data values: MATERDOD (the values of one goods item, called by
// the goods list on the card STAN_MAG stands on) and POZYDOD (the values of one item of the
// document being edited). Both show a pick list of the definitions with their values, edit
// one value at a time over its row and save the whole set at once, on request: first every
// row is locked or appended, then written, so a refused lock writes nothing.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace goods {

// MATERDOD(id_mater): the goods item's editor. False when there are no definitions, a
// definition names an unknown dictionary base, a row is held elsewhere, or the operator left
// after a save that failed.
bool materdod(const platform::Value& id_mater);
// POZYDOD(reference, item): the document item's editor (an empty reference or one of value 0:
// the process's temporary rows); the item number as its five-character text.
bool pozydod(const platform::Value& reference, const platform::Value& nr_poz);

}  // namespace goods
