// What one posting to the suite's modules wrote, kept until the posting is complete, so that a
// posting that fails part-way leaves no half-written entry: every record it changed gets its
// old contents back and every record it appended is blanked and marked deleted.
//
// A posting takes its locks, notes each record before it changes or appends it, writes, and
// then either commits (every buffer to disk) or rolls back. The header's posting mark is set by
// the caller only after the posting has committed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {
class WorkArea;
}

namespace documents {

// Test seam: runs at the named points of a posting ("vat:entry", "vat:currency",
// "book:record" ...). A test installs a function that throws to fail a posting there.
using PostingFault = std::function<void(std::string_view point)>;
void set_posting_fault(PostingFault fault);
void posting_point(std::string_view point);

class PostingUndo {
  public:
    PostingUndo() = default;
    // Rolls back what was not committed.
    ~PostingUndo();
    PostingUndo(const PostingUndo&) = delete;
    PostingUndo& operator=(const PostingUndo&) = delete;

    // Before the current record of w is changed: keeps its image (once per record).
    void before_change(platform::db::WorkArea& w);
    // After a record was appended to w (w stands on it).
    void appended(platform::db::WorkArea& w);
    // Before a routine of another layer writes records of w: keeps every record the predicate
    // picks (w standing on it) among those from the soft seek of prefix in the controlling
    // order on, and the record count, so that a rollback can put those back and blank the
    // picked records appended after.
    void watch(platform::db::WorkArea& w, const std::string& prefix,
               const std::function<bool()>& picks);
    // Writes the tables touched to disk; the posting is complete.
    void commit();
    // Puts every noted record back, newest first, and writes it out.
    void rollback();
    bool empty() const { return entries_.empty(); }

  private:
    struct Entry {
        int area;
        uint32_t recno;
        std::string image;
        bool added;
    };
    struct Watch {
        int area;
        uint32_t count;
        std::function<bool()> picks;
        std::vector<Entry> records;
    };
    bool known(int area, uint32_t recno) const;
    void undo_watch(Watch& w);
    std::vector<Entry> entries_;
    std::vector<Watch> watches_;
};

}  // namespace documents
