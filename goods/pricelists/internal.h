// Helpers shared by the price-list routines (not for other areas).
#pragma once

#include <string>
#include <vector>

#include "goods/pricelists/pricelists.h"
#include "platform/db/workarea.h"

namespace goods::pricelists {

// The open table under alias, or a RuntimeError naming it.
platform::db::WorkArea& open_area(const char* alias);
// A goods code padded to the width of CEN_TOW's `material`, as keys hold it.
std::string padded_material(platform::db::WorkArea& ct, const std::string& material);

// A pick list at row 4, column 0 with the first line preselected; the chosen line, 0 on Esc.
int choose(const std::vector<std::string>& lines, const std::string& title);

// Puts the area selected on entry back on every exit.
struct SelectedAreaBack {
    int area = platform::db::areas().current_area();
    ~SelectedAreaBack() { platform::db::areas().select_area(area); }
};

}  // namespace goods::pricelists
