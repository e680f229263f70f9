// The goods linked to a line of the edited sales document through its packaging links.
#pragma once

namespace packaging {

// SPR_POWIAZ(@nJakUsunac): the quantity of a linked line validated: the linked goods added or
// re-quantified, direct changes of linked lines refused.
bool spr_powiaz(int& jak_usunac);
// DEL_WSPOLNE(): the marks of main lines pointing to the current shared line cleared.
void del_wspolne();

}  // namespace packaging
