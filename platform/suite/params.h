// The program parameters sp_*: their defaults and their restore per enterprise and branch.
//
// The parameters are public memory variables saved as a whole into the parameter memory file
// of an enterprise and branch (settings folder + "\SP" + enterprise with blanks as "_" +
// branch + ".xpf") and restored from it by INI_SP. The default table below is the one place
// that knows each parameter's type, default and allowed range; the parameter screens read it
// too.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite {

struct ParamDef {
    std::string name;   // as the program spells it ("sp_kontrol")
    char type;          // 'C', 'N' or 'L'
    std::string text;   // default of a 'C' parameter
    double number = 0;  // default of an 'N' parameter
    int decimals = 0;   // its decimals (display width follows from them)
    bool logical = false;
    // Allowed range of an 'N' parameter (inclusive); lo > hi: any number.
    double lo = 1, hi = 0;
    // An 'N' parameter that is a position in a list of options: only whole numbers are values.
    bool choice = false;

    Value default_value() const;
    // A choice, or a number kept without decimals (a count, a width, a warehouse number): only
    // whole numbers are its values.
    bool whole() const { return type == 'N' && (choice || decimals == 0); }
    // True when the value has the parameter's type (and, for numbers, lies in the range).
    bool acceptable(const Value& v) const;
};

// True when v is a position of a list of options numbered lo to hi: a whole number in range. A
// fraction is no position: the program would act on a value no screen shows.
bool is_choice(const Value& v, double lo, double hi);

// Every sp_* parameter the program knows: the screens' parameters and those other subsystems
// keep under the same prefix, in screen order.
const std::vector<ParamDef>& param_defs();
// The definition of one parameter (names compared on their first 10 characters, case ignored);
// nullptr when unknown.
const ParamDef* find_param(std::string_view name);

// The barcode parameters of older parameter files put right in memory: the reader's search mode
// `sp_cz_kres` held as a logical becomes 1 (true) or 2 (false), any other value outside 1 to 4
// becomes 2; the barcode uniqueness `sp_kodp_un` held as a logical becomes 3 (true) or 1
// (false), any other value outside 1 to 3 becomes 1. Run by INI_SP, so that every reader of
// the parameters finds their numbers, and by the warehouse parameters screen.
void correct_barcode_parameters();

// The parameter memory file of an enterprise and branch, program form.
std::string parameter_file(std::string_view enterprise, std::string_view branch);

// What INI_SP found.
struct IniSpResult {
    bool file_read = false;              // the file existed and was read without damage
    std::vector<std::string> defaulted;  // parameters given their default (missing)
};

// INI_SP(cEnterprise, cBranch): forgets the sp_* publics of the previous set, restores the
// memory file and gives every known parameter that the file lacks its default. Values the file
// holds are kept as saved, whatever their type or range (the screens correct those they must),
// and so are parameters of the file the table does not know; only a choice holding a fraction,
// which no option shows, takes its default.
IniSpResult ini_sp(std::string_view enterprise, std::string_view branch);

// Saves every sp_* public into the parameter memory file (creating the settings folder when
// it is missing); false when the file cannot be written. For a new file: a running station
// saves with save_sp_changes.
bool save_sp(std::string_view enterprise, std::string_view branch);

// Saves the parameters this station changed since INI_SP read them (or since its last save)
// into the parameter memory file given in program form, without undoing what another station
// saved meanwhile: under a lock of the file it is read again, only the changed parameters (and
// those the file lacks) take this station's values, and the file is written under a temporary
// name and renamed into place. The other parameters then take the file's values here too.
// False when the file cannot be locked, read or written (nothing is changed then).
bool save_sp_changes(const std::string& program_path);

// Sets one parameter in the parameter memory file of an enterprise and branch, leaving its
// other parameters as they are there; the public follows when that set is the current one.
bool store_sp(std::string_view enterprise, std::string_view branch, std::string_view name,
              const Value& value);

}  // namespace platform::suite
