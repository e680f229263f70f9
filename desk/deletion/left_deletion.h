// The record of a document deletion whose journal may be marked complete: what the deletion
// still has to do outside the journal once the document is gone. It is written and forced to
// disk before the journal's mark, and removed when the last of it is done; the station holds a
// lock on it the whole time. A record whose lock can be taken was left by a station that died.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/db/record_file.h"

namespace documents::deletion_detail {

using Facts = std::map<std::string, std::string>;

class LeftRecord {
  public:
    LeftRecord() = default;
    ~LeftRecord();
    LeftRecord(const LeftRecord&) = delete;
    LeftRecord& operator=(const LeftRecord&) = delete;
    // Written and forced to disk; false (nothing left behind) when the file cannot be made.
    bool begin(const std::string& odnosnik, const Facts& facts);
    // Removed: the deletion is done or was given up.
    void end();

  private:
    platform::db::HeldRecordFile file_;
};

struct LeftDeletion {
    std::string path;
    Facts facts;
    int fd = -1;
};
// The records of the branch left by dead stations, each locked here.
std::vector<LeftDeletion> left_deletions();
void release(LeftDeletion& d);

}  // namespace documents::deletion_detail
