// Stored selections: the operator's conditions over a catalogue of columns kept as a condition
// text that callers compile and apply record by record (the customer selection of the reports).
//
// The text is an expression of calls COLUMN_MEETS(n, "relation", "value") joined by .AND.;
// where it is stored, its round brackets are written as the characters 16 and 17, and the
// caller puts them back before compiling it. Column n is read through the private `pola` (the
// catalogue's value blocks) and judged by the private `typ` (its definition strings).
#pragma once

#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/toolkit/gen_coldef.h"

namespace platform::tk {

// The stored text of a set of conditions (empty for none).
std::string selection_text(const std::vector<Condition>& conditions);
// The stored form of a text and back: "(" and ")" as the characters 16 and 17.
std::string stored_brackets(std::string text);
std::string plain_brackets(std::string text);
// The conditions written in a selection text (either form), in order; what is no condition of
// this form is passed over.
std::vector<Condition> selection_conditions(const std::string& text);

// COLUMN_MEETS(n, cRelation, cValue): whether column n of `pola` meets the condition (false for
// a column that is not there).
bool column_meets(int n, const std::string& relation, const std::string& value);
// The block of a selection text kept in data (either form): compiled with only the routines a
// selection may call (the pure functions and COLUMN_MEETS); a call of anything else, a macro or
// an assignment throws (expr::refused_in_data), as does a syntax error.
Value selection_block(const std::string& text);
// WYK_R_SELEKCJI(bSelection): the selection applied to the current record: the block's logical
// result (a text is compiled first, after its brackets are put back); false for anything else.
bool wyk_r_selekcji(const Value& selection);
// G_T_SEL(): fills the private `g_t_sel` (6 rows of 8) from the selection text `r_selekcji`:
// per condition {column, relation, value, caption from `kolumny`, "", "", "", ""}, the rows
// past the last condition nil.
void g_t_sel();

}  // namespace platform::tk
