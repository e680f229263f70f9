// The default print forms of a branch, the demo's and every new branch's alike: one POZ_FAKT
// record (with its POZ_FA1 continuation) per document family that prints (the sales invoice,
// correction, bill and issue, and the warehouse editor's documents), and the text templates
// they name, written in the template syntax of the document print engine into the enterprise's
// folder.
#pragma once

#include <string>
#include <vector>

namespace platform::suite {

struct DemoForm {
    std::string code;     // format code (one character)
    std::string nazwa;    // the form's name
    std::string plik;     // template base name
    std::string szablon;  // template text, lines ended by "\n" (written with CR LF)
};
const std::vector<DemoForm>& demo_forms();
// The format code that a demo document kind prints with ("" none).
std::string demo_form_code(const std::string& kind_symbol);
// The mark in a template that stands for the seller's name, the enterprise's.
inline constexpr const char* kDemoSeller = "<<SPRZEDAWCA>>";
// Writes the templates into the folder (a real path), the seller's name in place of its mark;
// false when one cannot be written.
bool write_demo_templates(const std::string& folder, const std::string& seller);
// The default forms of a new branch: its POZ_FAKT and POZ_FA1 records in the enterprise's
// folder, and the templates they name where the folder has none of that name yet (a template
// an operator changed stays), the enterprise's name as the seller. False when a template cannot
// be written; a table that cannot be written is raised (db::FileError). A folder without the
// forms tables gets nothing.
bool add_default_forms(const std::string& enterprise, const std::string& branch);

}  // namespace platform::suite
