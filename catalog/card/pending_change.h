// The record of a goods deletion or code change in progress, kept in a small file of the
// enterprise's data folder from before the first table is changed until the last change is on
// disk. The station doing the change holds a lock on the file the whole time; a file whose lock
// can be taken belongs to a station that died part-way, and the next run carries its change to
// the end (every step of both changes can be repeated: it changes what is left to change).
//
// The file is a list of name=value lines closed by an end line; a file without its end line
// was cut short before anything was changed, and is removed.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/record_file.h"

namespace goods::card_detail {

using ChangeValues = std::map<std::string, std::string>;

class PendingChange {
  public:
    PendingChange() = default;
    ~PendingChange();
    PendingChange(const PendingChange&) = delete;
    PendingChange& operator=(const PendingChange&) = delete;

    // Writes and forces to disk the record of a change under a name unique to the goods card;
    // false (nothing written) when the file cannot be made or is held by another station.
    bool begin(std::string_view kind, uint32_t recno, const ChangeValues& values);
    // Forces the tables to disk and removes the record: the change is complete.
    void complete();
    // Removes the record without completing: the change stopped at a refusal the operator was
    // told about, and the tables are as the refusal left them.
    void abandon();

  private:
    platform::db::HeldRecordFile file_;
};

// The records of changes left by dead stations in the enterprise folder: {path, kind, values}.
struct LeftChange {
    std::string path;
    std::string kind;
    ChangeValues values;
    int fd = -1;  // held (locked) while the change is completed
};
std::vector<LeftChange> left_changes();
// Ends the handling of a left change: removes its file when done, and releases it.
void release_left_change(LeftChange& c, bool done);

}  // namespace goods::card_detail
