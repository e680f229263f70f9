// A small checker for index key and FOR expressions written in the schema registry: it parses
// the expression, resolves every name against the table's fields (or another table's, through
// an alias), knows the few functions keys use, and works out the result type and, for a
// character key, its width. It does not evaluate anything.
#pragma once

#include <string>

#include "platform/suite/schema.h"

namespace keycheck {

struct Result {
    bool ok = false;
    char type = 'U';  // C, N, D, L
    int width = 0;    // for C: key bytes
    std::string error;
};

Result check(const platform::suite::TableSchema& table, const std::string& expr);

}  // namespace keycheck
