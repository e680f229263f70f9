// The goods linked to a line of the edited sales document through its packaging links.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/core/value.h"

namespace packaging {

// SPR_POWIAZ(@nJakUsunac): the quantity of a linked line validated: the linked goods added or
// re-quantified, direct changes of linked lines refused.
bool spr_powiaz(int& jak_usunac);
// DEL_POWIAZ(@mode, main line's record, delete the main line too, new quantity): removes or
// re-quantifies the linked lines of a main line. DEL_POWIAZ's ostatni_ok: the last re-quantified
// line whose booking mode 2 puts back.
bool del_powiaz(int& mode, uint32_t rec, bool del_main, const platform::Value& new_il = {},
                std::optional<uint32_t> ostatni_ok = std::nullopt);
// DEL_WSPOLNE(): the marks of main lines pointing to the current shared line cleared.
void del_wspolne();

}  // namespace packaging
