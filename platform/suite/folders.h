// Where the suite keeps its data.
//
//   <configuration folder>\          "C:\LUMA_WRK" unless the command line names another (_KAT_INI)
//       PRZEDS, ZAKLAD                enterprises and branches
//       VATRATES                      VAT rates in force (INI_STAWKI)
//       OPERATOR, OPRIGHTS            operators, their barred levels and their rights
//       MODULY.xpf                    the suite's modules installed here (_wrk_*)
//       STACJA<nn>.INI                the enterprise and branch station nn used last
//       <enterprise folder>\         PRZEDS_PATH(code): PRZEDS->katalog, else "P" + code
//           every other shared table with its compound index, the event log ZELMORAN.LOG,
//           the transaction journal and the per-process work tables
//           MEM\                      _KAT_MEM(): settings files of the enterprise
//               PRZ<code>.xpf         enterprise settings (p_vat, p_ksiega, p_pol ...)
//               SP<code><branch>.xpf  program parameters (sp_*) of one branch
//
// Paths are returned in the program's form (drive letter, backslashes); platform::fs::map_path
// turns them into native paths. In file names an enterprise code has its blanks written as "_".
#pragma once

#include <string>
#include <string_view>

namespace platform::suite {

inline constexpr std::string_view kDefaultConfigFolder = "C:\\LUMA_WRK";

// _KAT_INI(cFolder): the configuration folder of the run. Forgets the enterprise folders
// looked up so far.
void _kat_ini(std::string_view folder);
// The configuration folder as given (program form), and mapped.
const std::string& config_folder();
std::string config_folder_native();
// A file or folder of the configuration folder (program form).
std::string config_path(std::string_view name);

// Enterprise code: 4 characters, branch code: 1 character; printable, no path separators, no
// wildcards and not all blank. Codes shorter than their width are padded with blanks first by
// normalise_*; longer ones are refused.
bool valid_enterprise_code(std::string_view code);
bool valid_branch_code(std::string_view code);
std::string normalise_enterprise_code(std::string_view code);  // "" when not valid
std::string normalise_branch_code(std::string_view code);      // "" when not valid

// The enterprise code as it appears in file names: every blank replaced by "_".
std::string code_for_file(std::string_view code);

// PRZEDS_PATH([cEnterprise, lFlag]): the enterprise's data folder, ending with "\". Without a
// code the enterprise of the run (p_przds). The folder is PRZEDS->katalog when the enterprise
// names one that stays inside the configuration folder, else "P" + the code for files. The flag
// is accepted for the callers' sake; the folder does not depend on it.
std::string przeds_path(std::string_view code);
std::string przeds_path();
// The enterprise folder's name below the configuration folder (without separators).
std::string enterprise_folder_name(std::string_view code);
// The folder name used when PRZEDS names none.
std::string default_enterprise_folder_name(std::string_view code);
// Forgets the folder names read from PRZEDS (after PRZEDS changed).
void forget_enterprise_folders();

// _KAT_MEM(): the name of the enterprise's settings folder, appended to PRZEDS_PATH().
std::string _kat_mem();

// A settings file of an enterprise: PRZEDS_PATH(code) + _KAT_MEM() + "\" + tag + code for
// files + branch + ".xpf" (the branch may be empty).
std::string settings_file(std::string_view tag, std::string_view code, std::string_view branch);

// Where a text file a print format names (its template, its additional file) is found: a plain
// name in the enterprise's data folder first, else the name as given (relative to the current
// folder). The path found (its letter case completed as on disk), or "" when neither is a
// readable file.
std::string find_form_file(const std::string& name);

}  // namespace platform::suite
