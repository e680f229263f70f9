// The outcome text of one imported document, as the run report keeps it in the document's field.
#pragma once

#include <optional>
#include <string>

namespace exchange {

// FIMP_OPIS(lOk, cOpis, nPrzebieg): "Zaimportowany, przebieg: " + run number in 3 + "|" + date
// + " " + time + "|" + cOpis when the document was written, else "Niezaimportowany|" + cOpis +
// "|". Without a run number the current import run's (FIMP_PRZEB) is taken.
std::string fimp_opis(bool lOk, const std::string& cOpis,
                      std::optional<double> nPrzebieg = std::nullopt);

// Whether an outcome text says the document was not written.
bool refused_outcome(const std::string& opis);

}  // namespace exchange
