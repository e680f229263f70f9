// Services of the sales item rules used by other areas: the fiscal mark of a document kind, the
// ordinal number of the current work-table line, and the advance-chain checks before editing.
#pragma once

#include <string_view>

namespace sales {

// DOK_FISKALNY(cdok, ktory_status): the kind p_przds + p_zkld + cdok exists in DOKUMENT and its
// fiskalny equals ktory_status. DOKUMENT's order and record are restored.
bool dok_fiskalny(std::string_view cdok, const char* ktory_status);

// L_P(): the key position of the current TYMCZAS line in its order; the count plus one on an
// empty table or at its end.
double l_p();

// OK_ED_ZAL(_co) / OK_ZWROT_ZAL(_co): in modes 303 / 311, the current header must be the last
// document of an advance chain.
bool ok_ed_zal(double co);
bool ok_zwrot_zal(double co);

}  // namespace sales
