// The document picker: stored headers of one kind and period chosen from a list.
#pragma once

#include "platform/expr/registry.h"

namespace print {

// SPR_NR(czy_lp, czy_filt, czy_ins, czy_kontr, czy_vatfk, wew_przes, lRodzDok, czyZalCiag, lWz,
// czy_kor, @byl_kom_kor, @co_wz2fakt, Dostawy, cNIP): lists the current headers (aktualny) of
// the caller's kind _dokument and period (tekst_1 "M" okres, "D" _data_dok, else _data_od to
// _data_do; every header of the branch when czy_filt is false), narrowed by the advance-chain
// filter czyZalCiag (1 no chain, 2 last of a chain, 3 first invoices of the customer) and, with
// czy_lp and the book in use, to headers not yet in the book. Enter chooses (with czy_kor the
// corrections check SPR_DOK_KOR may refuse); true then, with NAGLOWEK on the header in its
// previous order and s_odn / _nr_dow (when the caller has them) set from it. False on Esc or
// an empty list (with its message). The caller's work area is selected again.
//
// This is the picker's plain list: the marking mode, the VAT-state and posting-state filters,
// the chain windows and colours of the full picker are not offered by it (czy_ins chooses one
// document like the single choice).
bool spr_nr(platform::expr::Args& args);

}  // namespace print
