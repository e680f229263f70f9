// Index operations on a work area, as the registered routines (CMXSETSCOPE, DBSETSCOPE,
// CMXKEYCOUNT, CMXKEYNO, CMXSEEKLAST, INDEXKEY, INDEXORD, _INDEX_COUNT, CMXCOUNT, GIVE_EXT,
// CLOSE_IND, ORDLISTADD, ORDCONDSET, ORDCREATE, REDAJKLUCZ, O_DBSEEK, E_DBSEEK) use them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/value.h"
#include "platform/db/cdx_order.h"

namespace platform::db {

class WorkArea;

// The area's order n (0: the controlling one) when its index entries can stand for a walk of
// the area in that order, read from the index alone: an ascending tag of character keys with
// every record (no FOR condition, not unique), no scope set, no filter on the area, and the key
// expression `key` (compared with blanks left out and letters in capitals); nullptr otherwise.
CdxOrder* order_for_walk(WorkArea& a, int n, std::string_view key);

// Sets one end of the controlling order's scope (0 top, 1 bottom; nil clears); gives the old.
Value cmx_set_scope(WorkArea& a, int which, const Value& key);
// Both ends of the controlling order's scope on one key (in the order's own form) for the life
// of the object; the ends that were set before come back at its end.
class ScopeOn {
  public:
    ScopeOn(WorkArea& a, const Value& key);
    ~ScopeOn();
    ScopeOn(const ScopeOn&) = delete;
    ScopeOn& operator=(const ScopeOn&) = delete;

  private:
    WorkArea& a_;
    Value top_, bottom_;
};
// Sets (or with nil clears) the top (0), the bottom (1) or both (255) ends.
void db_set_scope(WorkArea& a, int which, const Value& key);
// Keys of the controlling order within its scope (the record count without an order).
uint64_t cmx_key_count(WorkArea& a);
// The current record's 1-based position among them (0 when it is not among them).
uint64_t cmx_key_no(WorkArea& a);
// Key expression of order n (0: the controlling one); "" when there is none.
std::string index_key(WorkArea& a, int n);
// Orders of the table's structural index (temporary orders take the numbers after them).
int index_count(WorkArea& a);
// Closes the index files of the table other than its structural one.
void close_ind(WorkArea& a);
// Attaches an index file to the table of the area (".cdx" added when the name has no extension).
CdxBag& ord_list_add(WorkArea& a, const std::string& path);
// INDEX ON: adds a tag to the index file bag_path (the table's structural index when empty;
// created when missing) and builds it; key_block, when a block, gives each record's key.
CdxOrder& ord_create(WorkArea& a, const std::string& bag_path, const IndexOnSpec& tag_def,
                     const Value& key_block = Value());

// The progress of an index build (records done, records in all), shown by the layer above
// when it installs one; gives back the one it replaces.
using IndexProgressFn = std::function<void(double done, double total)>;
IndexProgressFn set_index_progress(IndexProgressFn fn);

}  // namespace platform::db
