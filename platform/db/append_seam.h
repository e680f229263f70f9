// The blank append _appe_blan makes (toolkit.h), where a test may stand in with an append that
// is refused as a full disk or a table another station holds for good would refuse it.
#pragma once

#include "platform/core/seam.h"

namespace platform::db {

extern Seam<bool(bool unlock_others)> appe_blan_entry;

}  // namespace platform::db
