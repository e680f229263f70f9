// Completion at start-up of a change of goods-group numbers that a station left unfinished.
#pragma once

#include <string>

namespace goods {

// CZMPLIK(): "ZMG" + enterprise (blanks as "_") + branch + ".INF".
std::string czmplik();
// OKOLDZMGR(): true when there is no renumbering file of the current enterprise and branch or
// the renumbering it names was completed; false (with a message when the file belongs to
// another enterprise or branch) otherwise.
bool okoldzmgr();

}  // namespace goods
