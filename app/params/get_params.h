// GET_PARAMS: the parameter screens by number, and the save of the program's parameter set.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace app::params {

// GET_PARAMS(rodz): opens parameter screen rodz (1..11) in colour set 38 with F2 freed for the
// screens' option lists; any other number opens nothing. Returns true.
bool get_params(const platform::Value& rodz);

// The parameter memory file of the current enterprise and branch, in the program's path form:
// PRZEDS_PATH(p_przds, .F.) + _KAT_MEM() + "\SP" + enterprise (blanks as "_") + branch.
std::string param_file();
// _SYMSAVE(param_file(), .T., "sp_*"): every public sp_* variable. False when the file could
// not be written: the operator is told (and the memory-file layer logs why).
bool save_params();
// Saves the public variables matching a mask into a settings memory file given in the
// program's path form (its folder made when missing); a failure is shown to the operator.
bool save_settings(const std::string& file, std::string_view mask);

// Assigns a program parameter (always the public, whatever privates are in scope).
void set_param(std::string_view name, platform::Value v);

// The screen routines ED_PAR1 .. ED_PAR11 and ED_PAR11_K register here by name; the dispatcher
// calls the one registered, or says the screen is not available yet.
using ScreenRoutine = std::function<void()>;
void register_screen(std::string_view name, ScreenRoutine fn);
const ScreenRoutine* find_screen(std::string_view name);
struct ScreenRegistrar {
    ScreenRegistrar(std::string_view name, ScreenRoutine fn) {
        register_screen(name, std::move(fn));
    }
};

}  // namespace app::params
