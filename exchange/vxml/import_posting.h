// The posting of one document of a suite-XML file being imported: the document loop calls the
// routine of the document's converted type with the tree's cursor on the document's node (the
// header already read) and writes the outcome text it leaves into the run report.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/value.h"

namespace exchange {

// FIM_OBROTY(operacja, codndok2, lZamow, cKontr, fiKonw, @opisbledu, imp_zakl): an internal
// issue ("1"), internal receipt ("3") or purchase receipt ("4") written as a warehouse document.
// True: go on with the next document (written, or refused with the reason in opisbledu); false:
// stop the run, the reason in opisbledu.
bool fim_obroty(std::string_view operacja, const platform::Value& codndok2,
                const platform::Value& lZamow, const platform::Value& cKontr,
                std::string_view fiKonw, std::string& opisbledu,
                const platform::Value& imp_zakl = {});

// FIM_FAKTURA(_faktura, fikonw, @opisbledu, @okdok, imp_zakl, imp_wersja): a sales-type document
// (mode 1: invoice or goods issue; 203: order) saved through the sales save. The loop goes on
// only when the result and okdok are both true; with a true result opisbledu is the outcome.
bool fim_faktura(int faktura, std::string_view fikonw, std::string& opisbledu, bool& okdok,
                 const platform::Value& imp_zakl, std::string_view imp_wersja);

}  // namespace exchange
