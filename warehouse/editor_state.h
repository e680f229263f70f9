// The state of the warehouse document editor: the operation codes and the private memory
// variables that the driver OBROTY declares for one run and that every routine of the editor,
// of its item form and of the save reads and writes by name.
//
// One state per run: declared at the driver's start, reset per document, released when the
// driver returns. Nothing here keeps a copy of it; a routine reads memvar::value("_dokument").
#pragma once

#include <string>
#include <string_view>

#include "documents/editors.h"
#include "platform/core/memvar.h"
#include "platform/core/value.h"

namespace warehouse {

// Whether the operation code occurs inside the fixed text of a group of codes ("45a5b5c",
// "4|5a|5b|5c", "12348"...); an empty code never does.
bool code_in(std::string_view code, std::string_view group);

// What one operation code sets at the start of each document: kind, receiving kind of a move,
// foreign kind, window title, movement kind, default remarks (empty: the current header's),
// rights level. known is false for a code that sets none of them.
struct CodeSettings {
    bool known = false;
    std::string dokument = "   ";
    std::string dok_2;
    std::string dok_obcy = "   ";
    std::string nagl_tekst;
    std::string typ;
    std::string uwagi;
    bool uwagi_from_header = true;
    int rights_level = 1;
};
CodeSettings code_settings(const std::string& code, bool lZamow);

// Declares into scope the whole editor state with its run values (the parameters were declared
// before by the driver, operacja already trimmed to its code).
void declare_editor_state(platform::memvar::PrivateScope& scope);

// Sets the per-document values of the state for a new pass of the document cycle: the code's
// kind, title and movement kind, totals, header and payment values, current item values,
// additional data. Every per-document variable the declaration holds is set again: both come
// from one list.
void reset_document_state();

// The stored width of a NAGLOWEK field (fallback, the table's own width, while the table is not
// open): the editor's values that the header keeps are exactly as wide, so the number typed is
// the number every record of the document holds.
int header_width(std::string_view field, int fallback);

// Typed readers of the state (nil-safe): the operation code of the run, the editor flags.
std::string operation();
bool editing();

}  // namespace warehouse
