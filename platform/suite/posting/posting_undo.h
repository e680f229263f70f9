// What one posting to the suite's modules wrote, kept until the posting is complete, so that a
// posting that fails part-way leaves no half-written entry: every record it changed gets its
// old contents back and every record it appended is blanked and marked deleted.
//
// A posting takes its locks, notes each record before it changes or appends it, writes, and
// then either commits (every buffer to disk) or rolls back. The header's posting mark is set by
// the caller only after the posting has committed.
//
// The notes are also kept on disk, so that a process killed in the middle of a posting is
// undone at the next start: an undo file in the enterprise folder is written and flushed
// before the first change, each note is flushed before the change it covers, and the file is
// removed after the last change was written out (or after a rollback). The owner holds a lock
// on its file while it lives; recover_postings() replays only files whose owner is gone.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::db {
class WorkArea;
}

namespace platform::suite {

// Test seam: runs at the named points of a posting ("vat:entry", "vat:currency",
// "book:record" ...). A test installs a function that throws to fail a posting there.
using PostingFault = std::function<void(std::string_view point)>;
void set_posting_fault(PostingFault fault);
void posting_point(std::string_view point);

class UndoFile;

class PostingUndo {
  public:
    PostingUndo();
    // Rolls back what was not committed.
    ~PostingUndo();
    PostingUndo(const PostingUndo&) = delete;
    PostingUndo& operator=(const PostingUndo&) = delete;

    // Before the current record of w is changed: keeps its image (once per record).
    void before_change(platform::db::WorkArea& w);
    // Before a record is appended to w (optional: it narrows what a replay after a kill must
    // guess to nothing). image: the record as it will be appended whole, when it is; a replay
    // after a kill between the append and its note takes back the record after the count only
    // when it still holds that image (or is blank).
    void before_append(platform::db::WorkArea& w, std::string_view image = {});
    // After a record was appended to w (w stands on it).
    void appended(platform::db::WorkArea& w);
    // Before a routine of another layer writes records of w: keeps every record whose fields,
    // joined, equal prefix among those from the soft seek of prefix in the controlling order
    // on, and the record count, so that a rollback can put those back and blank the matching
    // records appended after.
    void watch(platform::db::WorkArea& w, const std::string& prefix,
               const std::vector<std::string>& fields);
    // Writes the tables touched to disk; the posting is complete.
    void commit();
    // Puts every noted record back, newest first, and writes it out.
    void rollback();
    bool empty() const { return entries_.empty() && watches_.empty(); }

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
        std::string prefix;
        std::vector<std::string> fields;
        std::vector<Entry> records;
    };
    bool known(int area, uint32_t recno) const;
    void undo_watch(Watch& w);
    UndoFile& file(platform::db::WorkArea& w);
    std::vector<Entry> entries_;
    std::vector<Watch> watches_;
    std::unique_ptr<UndoFile> file_;
};

// Undoes, in the folder, every posting whose process died before it completed (its undo file
// left behind and no longer locked). Returns how many were undone; a file whose records are
// locked by another station stays for the next start.
int recover_postings(const std::string& folder);

// The tags of the table of that file built again from it and forced with it (the table opened
// under `alias` for it, shared, and closed again): for a table and its index that a loss of power
// may have left apart. A failure is written into the event log under `name`.
void rebuild_tags_of(const std::string& file, const std::string& alias, const std::string& name);

// The tags of the table in the area checked against it (db::tags_apart), for a recovery that
// knows its station's save touched the table: one that disagrees is built again from the table
// and forced, under the table's lock. Where another station holds the table (its lock refused)
// nothing is built under it: the operator is told, and the event log, that the table must be
// re-indexed. True when its tags agree with it afterwards.
bool mend_tags(platform::db::WorkArea& w, const std::string& name);
// The same for the table of that file, opened for it under `alias` (shared) and closed again.
bool mend_tags_of(const std::string& file, const std::string& alias, const std::string& name);

}  // namespace platform::suite
