// Folders and small helpers shared by the e-invoice queues (outgoing and received) and the
// lines of a received e-invoice. Every path here is native (mapped from the program's form);
// names of existing folders and files are found whatever their letter case.
#pragma once

#include <string>
#include <vector>

namespace tax::ksef_files {

// The enterprise's KSEF_XML folder (E/KSEF_XML).
std::string enterprise_ksef_folder();
// The month folder of the current branch: E/KSEF_XML/_<branch>/<YYYY>/<MM>/ (with a separator).
std::string month_folder(int year, int month);
// The import folder of received e-invoices: E/KSEF_XML/Import/ (with a separator).
std::string import_folder();
// base/name, with the spelling of an existing entry of base when there is one.
std::string find_or_join(const std::string& base, const std::string& name);
// The names of the "*.xml" files of a folder (any letter case of the extension), in listing
// order; none when the folder is missing.
std::vector<std::string> xml_files(const std::string& folder);
// The text split at every separator (empty fields kept).
std::vector<std::string> split(const std::string& s, char sep);
// The folder without a trailing separator.
std::string native(const std::string& folder);

}  // namespace tax::ksef_files
