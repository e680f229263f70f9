/*
 * Picks the full or the limited expression compiler for an index text by looking it up in a
 * process-wide set, so a text calling routines outside index_routines() must be noted before it is
 * compiled.
 */
#include "platform/db/index_expr.h"

#include <unordered_set>

namespace platform::db {

namespace {

std::unordered_set<std::string>& own_index_texts() {
    static std::unordered_set<std::string> s;
    return s;
}

// Matches byte for byte: a noted "UPPER(X)" does not cover "upper(x)".
bool own(const std::string& text) {
    return own_index_texts().count(text) != 0;
}

}  // namespace

const expr::RoutineSet& index_routines() {
    static const expr::RoutineSet s("index key", expr::pure_routines(),
                                    {"RECNO", "DELETED", "OK_NIP", "DAJ_NIP"});
    return s;
}

void note_own_index_text(const std::string& text) {
    if (!text.empty()) own_index_texts().insert(text);
}

expr::CompiledPtr compile_index_text(const std::string& text) {
    return own(text) ? expr::compile(text) : expr::compile_limited(text, index_routines());
}

Value eval_index_text(const std::string& text) {
    return own(text) ? expr::eval_text(text) : expr::eval_limited(text, index_routines());
}

BlockPtr index_text_block(const std::string& text) {
    const std::string block = "{||" + text + "}";
    // Looks up the bare text, since the set holds texts without the block's braces.
    return own(text) ? expr::compile_block(block)
                     : expr::compile_block_limited(block, index_routines());
}

}  // namespace platform::db
