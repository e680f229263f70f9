// Settings of the suite that the program reads as public memory variables: the modules
// installed (_wrk_*, one memory file of the configuration folder, MODULY.xpf) and the settings
// of each enterprise (p_*, the memory file PRZ<code>.xpf of its settings folder). Both are
// written by the administration program and restored by VORNA; a setting missing from its
// file, or of the wrong type, takes its default from the tables below.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/suite/params.h"

namespace platform::suite {

// The suite modules installed: _wrk_vat, _wrk_fk, _wrk_rozrach, _wrk_ksiega, _wrk_ryczalt.
const std::vector<ParamDef>& module_defs();
// The enterprise settings: p_vat, p_ksiega, p_ryczalt, p_fk, p_pol, p_graf, p_licz_wie,
// p_query, p_grosze, p_unik_plu ...
const std::vector<ParamDef>& enterprise_defs();

// The import parameters of received e-invoices of a branch (si_*) with their defaults, as their
// screen starts them before it reads the branch's file (si_init false: never saved).
const std::vector<ParamDef>& ksef_import_defs();

std::string modules_file();                                         // program form
std::string enterprise_settings_file(std::string_view enterprise);  // program form

// Restores the modules' settings and the settings of one enterprise as publics, giving the
// missing or mistyped ones their defaults. True when both files were read without damage.
bool load_suite_settings(std::string_view enterprise);

// Writes the publics of a set into its file (the folder is created when missing).
bool save_module_settings();
bool save_enterprise_settings(std::string_view enterprise);

// Writes the given variables into a memory file given in program form, leaving its other
// variables as they are there: under a lock of the file, which is read again and written under
// a temporary name and renamed into place (update_memfile). The folder is made when missing.
bool store_settings(const std::string& program_path,
                    const std::vector<std::pair<std::string, Value>>& values);

// Says on the screen (and in the event log) that a settings file read at start was damaged
// and that defaults stand in for what could not be read; nothing when it was sound.
void tell_damaged_settings(const std::string& program_path, const MemRestoreResult& restored);
// Whether a settings file may be written: yes when it is sound or missing; a damaged one only
// when the operator agrees to have it written anew (never when nobody can be asked).
bool may_replace_settings(const std::string& program_path);

// Declares every setting of a table as a public with its default (for the administration
// program, before it changes some and saves).
void declare_defaults(const std::vector<ParamDef>& defs);

// Creates the folder of a file given in program form when it is missing; false on failure.
bool ensure_folder_of(const std::string& program_path);

}  // namespace platform::suite
