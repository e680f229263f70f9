// Additional data of goods and of document items: the user-defined typed values an enterprise
// and branch define in a definition file written outside the program ("MD" for goods, "PD"
// for items, plus the enterprise code with blanks as "_" and the branch code, in the
// enterprise's settings folder). Values are stored as text, keyed by the definition's
// permanent number (`md_hash`k / `pd_hash`k), never by its position; an empty value has no
// row. Type letters: "N" number, "C" text, "D" date, "S" text from the definition's value
// dictionary, "B" code from a built-in dictionary base (goods only; the one base is "jm", the
// units of measure), "U" an unrecognised type.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/workarea.h"

namespace goods {

// MD_TYP(type number): 1 "N", 2 "C", 3 "D", 4 "S", 5 "B", anything else "U".
std::string md_typ(const platform::Value& type_number);

// KONWERT(@text, type, width, decimals): the typed value of a stored text; the text becomes
// its normalised form (a number too wide for the width reads as 0 and shows as asterisks).
platform::Value konwert(std::string& text, const std::string& typ, int width, int decimals);
// KONW2STR(value, type, width, decimals): the stored text of a value ("" for the number 0,
// the empty date and any unknown type).
std::string konw2str(const platform::Value& value, const std::string& typ, int width,
                     int decimals);

// One built-in dictionary base (the columns of the base table other areas name by number).
struct DictionaryBase {
    std::string name;                          // as in `md_b`k
    std::string stored_type = "C";             // column 2
    int stored_width = 6, stored_decimals = 0;  // columns 3, 4
    std::string shown_type = "C";              // column 5
    int shown_width = 10, shown_decimals = 0;   // columns 6, 7
    std::string check;                         // column 8: expression text of the field check
    std::function<bool()> dictionary;          // column 9: the F2 action
    std::function<std::string(const std::string& code)> shown_name;  // column 10
    std::string dictionary_call;               // column 11: the report columns' picker
};
// BD_NRBAZY(name): the base's number (its position, names compared exactly), 0 when unknown.
int bd_nrbazy(const platform::Value& name);
// The base of a number, nullptr for 0 or an unknown number.
const DictionaryBase* dictionary_base(int number);

// One definition read from a definition file.
struct DataDefinition {
    int position = 0;         // k
    std::string name;         // `md_n`k, as stored
    double type_number = 0;   // `md_t`k
    int width = 0;            // `md_s`k
    int decimals = 0;         // `md_u`k
    std::string base_name;    // `md_b`k (goods only)
    double hash = 0;          // `md_hash`k
    std::string typ() const { return md_typ(platform::Value(type_number)); }
    std::string caption() const;  // " " + trimmed name + ": "
};

// The definition file of an enterprise and branch ("MD" goods, "PD" items), as a path of the
// program's form.
std::string definition_file(const std::string& tag, const std::string& przeds,
                            const std::string& zaklad);
// Reads the definitions (prefix "md" or "pd") of the current enterprise and branch, or of the
// ones given. Nothing when the file is missing or its count is not a number or 0; the variables
// restored from the file are released again before it returns.
std::optional<std::vector<DataDefinition>> read_definitions(
    const std::string& prefix, const std::string& przeds = {}, const std::string& zaklad = {});

// The definitions held in the variables `md_ilosc`, `md_n`k ... (prefix "md" or "pd") visible
// now; nothing when the count is missing, not a number or 0.
std::optional<std::vector<DataDefinition>> definitions_from_variables(const std::string& prefix);

// MDOD_RELEASE / PDOD_RELEASE: release the definition variables of positions 1 to 125.
void mdod_release();
void pdod_release();

// The value text of an additional-data row: `wartosc`, followed by `wart_dod` when that is not
// empty.
std::string row_value_text(platform::db::WorkArea& w);
// Writes a value text into `wartosc` and, beyond its width, `wart_dod` (trailing blanks of the
// text dropped; `wart_dod` empty when nothing is left).
void put_row_value_text(platform::db::WorkArea& w, const std::string& text);
// A number right-aligned in the width of a field of the open table (`nr_pola`, `id_mater`).
std::string number_in_field(platform::db::WorkArea& w, const char* field, double n);

}  // namespace goods
