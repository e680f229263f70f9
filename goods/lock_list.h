// The lock list of a number change (of a goods group or a price list): a private table of the
// process that records every record locked for the change, so that the writing step visits
// exactly them and releases their locks.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace goods {

// The folder and name (without extension) of the lock list of a name: the process name + "g"
// when the name is not a character value, in the enterprise's folder unless it holds a path.
std::string lock_list_base(const platform::Value& name);
// ZR_B_BLOKAD(_nazwa_bazy): creates the table lock_list_base(_nazwa_bazy) + ".dbf" with BAZA C8
// and REKORD N7,
// opens it exclusively as `blokady`, empties it and builds the tags "jeden" (record order) and
// "dwa" (table + record), both over records not deleted; tag "jeden" current, the table
// selected. False when it could not be made: its files are erased and the area selected before
// is selected again.
bool zr_b_blokad(const platform::Value& nazwa_bazy = {});
// Closes the lock list `blokady` (when open) and erases the table and index files of that name.
void drop_lock_list(const std::string& nazwa_bazy);

}  // namespace goods
