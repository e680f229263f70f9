// Helpers shared by the price-list routines (not for other areas).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "goods/pricelists/pricelists.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/tbrowse.h"

namespace goods::pricelists {

// The open table under alias, or a RuntimeError naming it.
platform::db::WorkArea& open_area(const char* alias);
// Deletes the current record of `w` (the selected area) under the table's semaphore and its
// record lock; false when either could not be taken (the record stays).
bool delete_current_locked(platform::db::WorkArea& w);
// A goods code padded to the width of CEN_TOW's `material`, as keys hold it.
std::string padded_material(platform::db::WorkArea& ct, const std::string& material);

// A pick list at row 4, column 0 with the first line preselected; the chosen line, 0 on Esc.
int choose(const std::vector<std::string>& lines, const std::string& title);

// The key loop of a lower window of the registers (a customer's lists, a list's groups): the
// browse over w held to its rows; with no row, Ins comes by itself. insert gets whether the
// window is empty and answers false to leave it; the typed search gets the pattern after each
// change and positions w. Returns when Tab, Esc, Ctrl+W or a closing key leaves the window.
struct LowerWindow {
    std::function<bool(bool empty)> insert;
    std::function<void()> edit;
    std::function<void()> remove;
    std::function<void()> linear_search;
    std::function<void(const std::string& pattern)> typed_search;
};
void run_lower_window(platform::tk::TBrowse& b, platform::db::WorkArea& w, const LowerWindow& keys);
// The browse's go-top, go-bottom and skip held to the records whose key in the controlling
// order begins with the prefix of the moment.
void hold_to_prefix(platform::tk::TBrowse& b, std::function<std::string()> prefix);
// The frame characters of the registers' browses: heading and column separators.
void browse_separators(platform::tk::TBrowse& b);

// Puts the area selected on entry back on every exit.
struct SelectedAreaBack {
    int area = platform::db::areas().current_area();
    ~SelectedAreaBack() { platform::db::areas().select_area(area); }
};

}  // namespace goods::pricelists
