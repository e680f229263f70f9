// Services around the VAT-rate table and the journal files of an enterprise.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace platform::suite {

// OS_NAZ_KRAJ(cCode): the Polish name of an EU country ("EL" or "GR" Greece, "XI" Northern
// Ireland); "" for a code it does not know.
std::string os_naz_kraj(std::string_view code);
// OSS_STAWKI("wybor", @nId, cCountry): the picker of a country's rates (VATRATES rows of that
// country); id receives the chosen rate's position. False on Esc or when the country has none.
bool oss_stawki(std::string_view mode, int& id, std::string_view country);
// An item's OSS rate is named in id_st_oss by the identifier of its rate in the suite table
// OSS_ST (the suite-XML import and the rate picker write it so). oss_rate_key gives the key it is
// worked out and summed by in the rate table in force: the position of the loaded country's
// rate of the OSS_ST rate's percentage; 0 (no rate) when OSS_ST lacks the identifier or the
// rate belongs to another country or percentage than those loaded.
Value oss_rate_key(const Value& id_st_oss);
// FISKI(nDevice, cSymbol[, cLetter]): the fiscal letter assigned to a VAT symbol for a fiscal
// device (" " when none); fiski_set assigns one, kept until ZAPIS_STAWEK writes them.
std::string fiski(int device, std::string_view symbol);
void fiski_set(int device, std::string_view symbol, std::string_view letter);
// ZAPIS_STAWEK(): writes the assignments made since the last write; true on success.
bool zapis_stawek();
// SPR_PL_TRA(cPrzeds): 1 or 0 for each of the seven files of a complete transaction journal
// in the enterprise's folder; element 1 is the TRANNAGL table.
std::array<int, 7> spr_pl_tra(std::string_view enterprise);

}  // namespace platform::suite
