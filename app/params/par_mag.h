// PAR_MAG: rewrites the stock register STAN_MAG of the current enterprise and branch between
// the mode without price history (one card per goods, warehouse and purchase price) and the
// mode with price history (one card per goods and warehouse plus one lot record per price).
//
// The rewrite never touches the table in place. It copies the table, its memo file and its
// compound index beside it under temporary names ("~" + name), rewrites the copy, forces it to
// disk, writes a switch marker and only then renames the copies over the originals. A run cut
// short at any point leaves either the old table or the new one whole: without the marker the
// copies are thrown away, with it the renames are completed (recover_table_switch, run at
// start-up and before every rewrite). The marker also carries the mode switched to: sp_ceny of
// the enterprise and branch is set in their parameter file before the marker goes, so the
// parameter never contradicts the table.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace app::params {

// PAR_MAG(_kierunek): "s" from without to with price history, anything else the other way.
// STAN_MAG must be open for exclusive use under the alias stan_mag. Afterwards stan_mag is
// open again, exclusively, on the rewritten table. False (after a message) when the rewrite
// could not be made; the table is then as it was.
bool par_mag(std::string_view kierunek);

// Completes or throws away a switch of the table at the native path `dbf_path` that a run
// left unfinished. Nothing happens when there is none. True when the table is whole.
bool recover_table_switch(const std::string& dbf_path);

// Test hook: called at the points of the rewrite ("copied", "record" with the count,
// "flushed", "marker", "renamed" with the count of files renamed, "parameter" once sp_ceny
// agrees with the table).
using SwitchHook = std::function<void(std::string_view point, long n)>;
void set_switch_hook(SwitchHook hook);

}  // namespace app::params
