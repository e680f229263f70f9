// The toolkit and suite services the program reaches by name.
//
// The program calls these routines through the routine registry, so whichever layer registers
// them serves the program. Until a layer registers one, install_standin_services() puts in a
// small stand-in of our own (app/standins.cpp); a stand-in never replaces a registered routine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace app::svc {

// Calls a registered routine by name (RuntimeError when none is registered).
platform::Value call(std::string_view name, std::vector<platform::Value> args = {});
bool registered(std::string_view name);

// _OPEN_SET(cAliases, cModes): the tables of a " | " list, one mode letter each ("S" shared,
// "E" exclusive); false when one fails (the routine says why).
bool open_set(std::string_view aliases, std::string_view modes);
// _CLOSE_SET(cFirstAlias).
void close_set(std::string_view first_alias);
// PRZEDS_PATH([enterprise, flag]): the data folder of an enterprise, ending with "\".
std::string przeds_path(const platform::Value& enterprise = {}, const platform::Value& flag = {});
// _KAT_MEM(): the settings folder of the enterprise's data folder.
std::string kat_mem();
// The memory file of a settings set of the current enterprise and branch:
// PRZEDS_PATH(p_przds, .F.) + _KAT_MEM() + prefix + enterprise (blanks as "_") + branch.
std::string settings_file(std::string_view prefix);

// The stand-in of GET_SECRET(row, col, @cVar): a masked input of a password in a small window
// at the position (kept on the screen); every character typed shows as "*". False when the
// operator gave up with Esc (out is left alone).
bool get_secret(int row, int col, std::string& out);

// Registers the stand-ins of the routines that no layer has registered yet.
void install_standin_services();

}  // namespace app::svc
