// Whether the tags of a table agree with it: for a recovery after a loss of power, which may
// find an index and its table one ahead of the other and builds the index again only then.
#pragma once

#include <string>

namespace platform::db {

class WorkArea;

// The first disagreement between the table of the area and the tags of its index files, told
// in words (empty: every tag agrees): a tag whose tree is broken (CdxTag::check), an entry naming a record the table does not hold, or
// holding a record under another key than the record gives or one its condition leaves out,
// or a record its tag should hold and does not (deleted records included, as the tags keep
// them). Reads only; the area's record and order are given back. An order that is no CDX tag
// is not looked at.
std::string tags_apart(WorkArea& w);

}  // namespace platform::db
