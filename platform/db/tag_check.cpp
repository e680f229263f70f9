/*
 * Compares what each CDX tag of a table holds with what reading the table itself gives. tags_apart
 * walks the area's orders and hands each CDX one to tag_apart, stopping at the first complaint.
 * There the tree is checked first, then each stored entry against its record, and last the whole
 * set of entries against a full scan. The work moves the area's record and order, so both are
 * noted at the start.
 */
#include "platform/db/tag_check.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/cdx_order.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace platform::db {
namespace {

using Entries = std::vector<std::pair<std::string, uint32_t>>;

// A unique tag holds each key once, under one of its records.
void keys_once(Entries& v) {
    // The input must be sorted, because unique drops only neighbours.
    v.erase(std::unique(v.begin(), v.end(),
                        [](const auto& a, const auto& b) { return a.first == b.first; }),
            v.end());
    // Either side may have kept the key under a different record, so the numbers are blanked: A
    // under 3 and A under 7 both become A under 0.
    for (auto& e : v) e.second = 0;
}

std::string tag_apart(WorkArea& w, CdxOrder& o) {
    const std::string named = w.alias() + " " + o.name();
    // A broken tree first (keys out of order, a link loop, a parent key unlike its child's
    // last): its walk would not tell what it holds.
    try {
        o.tag().check();
    } catch (const CdxDamage& e) {
        return named + ": " + e.what();
    }
    const uint32_t count = w.table().record_count();
    Entries stored;
    // The last callback empties the list, so entries collected before it runs are not counted.
    o.each_key_in_range(
        "", "",
        [&](std::string_view k, uint32_t r) {
            stored.emplace_back(std::string(k), r);
            return true;
        },
        [&] { stored.clear(); });
    std::string scratch;
    for (const auto& [k, r] : stored) {
        if (r < 1 || r > count)
            return named + ": a key of record " + std::to_string(r) + " of a table of " +
                   std::to_string(count);
        // The condition and key are worked out from the area's current record, hence the move
        // first.
        w.go_to(r);
        if (!o.record_for())
            return named + ": holds record " + std::to_string(r) + " its condition leaves out";
        if (!o.unique() && o.record_key(scratch) != k)
            return named + ": holds record " + std::to_string(r) + " under another key";
    }
    Entries scanned;
    scanned.reserve(count);
    for (uint32_t r = 1; r <= count; ++r) {
        w.go_to(r);
        if (o.record_for()) scanned.emplace_back(std::string(o.record_key(scratch)), r);
    }
    // The tag gives key order and the scan record order; only sorted lists can be compared
    // directly.
    std::sort(stored.begin(), stored.end());
    std::sort(scanned.begin(), scanned.end());
    if (o.unique()) {
        keys_once(stored);
        keys_once(scanned);
    }
    if (stored == scanned) return {};
    return named + ": holds " + std::to_string(stored.size()) + " keys where the table gives " +
           std::to_string(scanned.size());
}

}  // namespace

std::string tags_apart(WorkArea& w) {
    // The keys are those of the area's own fields.
    AreaGuard g(w.number());
    const int order = w.order_number();
    const uint32_t recno = w.recno();
    // Tags keep deleted records, so hiding must be off during the comparison. The call answers the
    // previous setting for the restore.
    const bool deleted = set_deleted(false);
    std::string apart;
    try {
        for (int n = 1; n <= w.order_count() && apart.empty(); ++n) {
            w.set_order(n);
            if (auto* o = dynamic_cast<CdxOrder*>(w.order())) apart = tag_apart(w, *o);
        }
    } catch (...) {
        set_deleted(deleted);
        w.set_order(order);
        throw;
    }
    set_deleted(deleted);
    w.set_order(order);
    if (recno >= 1 && recno <= w.table().record_count()) w.go_to(recno);
    return apart;
}

}  // namespace platform::db
