// The additional item data of documents (POZYDOD) as the journal uses them. Their subsystem is
// not built yet; the bodies in goods/not_built.cpp say what each answers meanwhile.
#pragma once

#include <string_view>

namespace goods {

// PDODDEL(cOdnosnik): deletes the rows of a reference ("" the process's temporary rows); true
// (nothing writes temporary rows yet).
bool pdoddel(std::string_view cOdnosnik);
// PDOD2BAZA(cNewOdn): makes the process's temporary rows the saved document's; not built
// (raises).
bool pdod2baza(std::string_view cNewOdn);

}  // namespace goods
