// A table read strictly, for tables another program fills (the delivery orders an importer
// writes): every record's deletion mark, every field's bytes against what its type holds, and
// the header's code-page mark against the data's. The table layer itself reads an unreadable
// number or date as empty; a reader that must not show damage as data checks first.
#pragma once

#include <string>
#include <string_view>

#include "platform/db/dbf_format.h"

namespace platform::db {

class Table;

// Why a field's bytes are not a value of its type ("" when they are): a number is blanks, or a
// minus and digits with one point, right-aligned in its width; a date is blanks or eight digits
// of a calendar day; a logical is one of T F Y N (either case), "?" or a blank.
std::string field_fault(const Field& f, std::string_view raw);

// Every record of the table checked; a FileError naming the table, the record and the field on
// the first fault, or the code-page mark when it is set and is not the data's.
void check_records(Table& t);

}  // namespace platform::db
