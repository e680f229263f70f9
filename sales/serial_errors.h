// The error log of a serial (scheduled) documents run, as the documents made by the run report
// to it.
#pragma once

#include <string_view>

#include "platform/core/value.h"

namespace sales {

// ADD_BLAD(cZadanie, cMiejsce, cOpis, nNumer, lDokOk): an entry of the run's error log (the
// work table baz_bledy, when the run has it open) and the run's error indicator blad_ok raised
// to at least 1. True when the entry was written.
bool add_blad(std::string_view zadanie, std::string_view miejsce, std::string_view opis,
              const platform::Value& numer, bool dok_ok);

}  // namespace sales
