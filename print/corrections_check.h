// Corrections already issued for a document, checked before another correction of it.
#pragma once

#include "platform/core/value.h"

namespace print {

// SPR_DOK_KOR(lFilter, @byl_kom_kor): true when a correction of the current NAGLOWEK document
// may be issued. With sp_dbl_kor above 1 the corrections already issued (order 6, three blanks
// and the reference right-aligned in 15) are listed: 2 asks (default no; the answer goes into
// byl_kom_kor too), more refuses with the list. lFilter lifts the caller's filter tekst_fl for
// the search. NAGLOWEK's record, order and filter are put back.
bool spr_dok_kor(const platform::Value& lFilter, platform::Value* byl_kom_kor = nullptr);

}  // namespace print
