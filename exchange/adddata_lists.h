// The choice lists of additional-data definitions that the exchanges' settings screens offer:
// " Brak", then one entry "nnnn: name" per definition of a definitions memory file (document
// data "faktury" with fx_*, goods data "MD..." with md_*), and the setting a choice stores:
// "brak", or the definition's number as four characters.
#pragma once

#include <string>
#include <vector>

namespace exchange {

// The list of the definitions in the memory file (program form): count variable, number and
// name prefixes ("fx_ilosc", "fx_hash", "fx_n"). Only " Brak" when the file is missing.
std::vector<std::string> definition_list(const std::string& file, const char* count,
                                         const char* hash, const char* name);
// The document and goods data lists of the current enterprise (and branch, for goods).
std::vector<std::string> document_data_list();
std::vector<std::string> goods_data_list();
// The 1-based entry a stored setting names (1, " Brak", for "brak", empty or a number no longer
// defined) and the setting of a chosen entry.
int definition_entry(const std::vector<std::string>& list, const std::string& stored);
std::string definition_setting(const std::vector<std::string>& list, int chosen);

}  // namespace exchange
