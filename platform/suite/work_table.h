// A per-process work table made from its schema: a table of the process's own, opened
// exclusively, that each run makes anew.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/suite/schema.h"

namespace platform::suite {

// The step at which making a work table stopped.
enum class WorkTableStep { made, not_created, not_opened, no_orders };
struct WorkTable {
    WorkTableStep step = WorkTableStep::made;
    int area = 0;  // the open table's work area when made
};
// Makes the work table of the schema at base (base + ".dbf", with a structural index): an index
// of an earlier run removed, the table created (replacing a file of that name), opened
// exclusively under the alias as a scratch table (its forcings write it out and force no file:
// no later run reads it), emptied and given the schema's orders (or those listed), the first
// one current. A table whose orders could not all be made is closed again. Nothing is
// shown and no file is removed: the caller tells the operator and cleans up.
WorkTable make_work_table(const TableSchema& schema, const std::string& base,
                          std::string_view alias, const std::vector<const TagDef*>* tags = nullptr);

}  // namespace platform::suite
