// The description of the economic event of a posting, chosen by the operator and kept in the
// enterprise's description settings.
#pragma once

#include "platform/core/value.h"

namespace posting {

// DAJ_ZD_GOSP(@jaki_opis, @opis_szcz, czy_info): the description (JAKI_OPIS over the
// description table) and the detailed description (DAJ_SZCZ); the osp_* settings are saved to
// the enterprise's and branch's settings file. Always true.
bool daj_zd_gosp(platform::Value& jaki_opis, platform::Value& opis_szcz,
                 const platform::Value& czy_info = {});

}  // namespace posting
