// The FA(3) e-invoice schema set of a data folder: the official schema, its base types and the
// catalog that maps the schema's outside imports onto those copies, in "KSeF\Wzor\3.0\" below
// the configuration folder (the schema file itself named "schemat,xsd"). The administration
// program lays it down with the folder; the e-invoice writer checks every file against it.
#pragma once

#include <string>

namespace platform::suite {

std::string ksef_schema_folder();   // native, with its closing "/"
std::string ksef_schema_file();     // native
std::string ksef_schema_catalog();  // native

// Where the official schemas are taken from: ZEL_SCHEMAS in the environment, else the folder
// named when the program was built.
std::string ksef_schema_source();

// Copies the schema set from `source` (laid out as ksef/*.xsd) into the data folder, replacing
// what is there. False, with the reason in *why, when a file is missing or cannot be written.
bool install_ksef_schema(const std::string& source, std::string* why = nullptr);

// Lays the schema set down when the data folder has none; true when it is there afterwards.
bool ensure_ksef_schema(std::string* why = nullptr);

}  // namespace platform::suite
