// Key and FOR expressions of indexes. An index file is data: the texts it keeps are compiled
// with what an index may call (the pure functions of text, numbers, dates and collation, the
// record's number and deletion mark, the NIP functions of the customer tags). A text this
// process itself gave INDEX ON is the program's own and may call anything.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/expr/expr.h"
#include "platform/expr/routine_set.h"

namespace platform::db {

const expr::RoutineSet& index_routines();

// Notes a key or FOR text the program gives INDEX ON (an empty text is ignored).
void note_own_index_text(const std::string& text);

// Compiles a key or FOR text read from an index; a call of anything else is refused as
// compile_limited refuses it.
expr::CompiledPtr compile_index_text(const std::string& text);
// The value of an index's key text for the current record (compiled once and kept).
Value eval_index_text(const std::string& text);
// A code block {|| key } of an index's key text.
BlockPtr index_text_block(const std::string& text);

}  // namespace platform::db
