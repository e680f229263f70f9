// The print forms of the demo data folder: one POZ_FAKT record (with its POZ_FA1 continuation)
// per demo document kind that prints, and the text templates they name, written in the
// template syntax of the document print engine into the enterprise's folder.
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

}  // namespace platform::suite
