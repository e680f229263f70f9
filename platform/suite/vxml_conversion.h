// The kind conversion of imported suite-XML documents, its settings screen, and the import
// error log of a run driven by an outside host.
//
// The conversion setting (the import's vxml_imkon) is a text of entries separated by ";", one
// per document type of the file; each entry is itself the conversion string of that type, 31
// characters:
//   1-2   the type in the file ("FV")
//   4-5   the type it becomes ("PZ"); blanks: the type has no conversion
//   7-9   the kind symbol of the document made ("Pz ")
//   11-17 the kind symbol of the supplier's own document (3 characters) for a warehouse
//         document; "Rez=TAK" for an order whose stock is to be reserved
//   19-25 "Dop=TAK" for an order taken as approved
//   27-29 the default warehouse of the type, right-aligned ("  1"); blanks: the setting's own
//   31    the warehouse mode: "0" the setting's own, "1" the file's warehouses, "2" every line
//         into the default warehouse
// Unknown entries and types are passed over; a setting of another shape gives no conversion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::suite {

// The 17 document types of the suite-XML files, in their code order (1 "FV" ... 17 "ZZ").
const std::vector<std::string>& vxml_types();

// One entry of the conversion setting, read.
struct KindConversion {
    std::string source;     // "FV"
    std::string target;     // "FV", "" when none
    std::string kind;       // 3 characters
    std::string supplier;   // 7 characters (a kind symbol, or "Rez=TAK")
    bool approved = false;  // "Dop=TAK"
    int warehouse = -1;     // -1: none
    int mode = 0;           // 0, 1 or 2
};
KindConversion parse_conversion(std::string_view entry);
std::string conversion_text(const KindConversion& c);

// KONW2STRING(): the setting every branch starts with: each type becomes itself, as a
// document of the program's standard kind of that type, no warehouse of its own.
std::string konw2string();

// DAJ_KONW_DOK(cSetting, cType, @cConv, @cErr): the conversion string of the type under the
// setting; false with the reason in cErr (cConv "") when the type has none.
bool daj_konw_dok(const std::string& setting, const std::string& type, std::string& conv,
                  std::string& err);

// VXML_WYMAG(cConv, @nMag, @nMode): the default warehouse (-1 none) and the warehouse mode (0
// none) of a conversion string; false when the string is not one.
bool vxml_wymag(const std::string& conv, double& mag, double& mode);

// VXML_PAR1(): the screen of the conversion setting of the current enterprise and branch; left
// with Ctrl_W it saves every "vxml_*" variable into the exchange's settings file.
void vxml_par1();

// EH_ZAP_ERR(nCode, cText): one line in the import error log of the enterprise ("VXMLIMP.ERR"
// in its data folder): date, time, code and text. False when it cannot be written.
bool eh_zap_err(int code, const std::string& text);
// The log's path in the program's form.
std::string eh_err_file();

// EH_I_FILE(): the import file the host named in eh_i_file, trimmed; "" when it is no plain
// file name (a folder part, a drive, a wildcard or a control character), so the host's text
// never reaches outside the import folder.
std::string eh_i_file();

}  // namespace platform::suite
