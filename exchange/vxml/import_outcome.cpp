// FIMP_OPIS: the outcome text of an imported document. A refusal's reason is wrapped once: a
// text already in the refused form (a check of the posting made it) is kept as it is, so the
// report never shows "Niezaimportowany|Niezaimportowany|...".
#include "exchange/vxml/import_outcome.h"

#include "exchange/vxml/tree_helpers.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"

namespace exchange {

namespace {
constexpr std::string_view kRefused = "Niezaimportowany|";
}

std::string fimp_opis(bool lOk, const std::string& cOpis, std::optional<double> nPrzebieg) {
    if (!lOk) {
        if (refused_outcome(cOpis)) return cOpis;
        return std::string(kRefused) + cOpis + "|";
    }
    const double run = nPrzebieg ? *nPrzebieg : fimp_przeb();
    return "Zaimportowany, przebieg: " + platform::str(run, 3) + "|" +
           platform::dtoc(platform::today()) + " " + platform::time_hhmmss() + "|" + cOpis;
}

bool refused_outcome(const std::string& opis) {
    return opis.compare(0, kRefused.size(), kRefused) == 0;
}

}  // namespace exchange
