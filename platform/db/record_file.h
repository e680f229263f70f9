// Record files of a change in progress over many shared tables: a small file of name=value lines
// closed by an end line, forced to disk (with its folder) before the change begins and held under
// a lock by the station at work. A file whose lock can be taken belongs to a station that died;
// one without its end line was cut short before the change began.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform::db {

using RecordLines = std::map<std::string, std::string>;

// A record file this station writes and holds; removed by end(), closed (kept) when dropped.
class HeldRecordFile {
  public:
    HeldRecordFile() = default;
    HeldRecordFile(const HeldRecordFile&) = delete;
    HeldRecordFile& operator=(const HeldRecordFile&) = delete;
    ~HeldRecordFile();
    // Creates path, takes its lock and writes the lines and the end line, forced; false (and
    // nothing left behind) when any step fails.
    bool begin(const std::string& path, const RecordLines& lines);
    // Removes the file (the folder forced) and gives the lock back.
    void end();
    bool held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
    std::string path_;
};

// A record file of the folder left by a station that died, held under its lock now.
struct LeftRecordFile {
    std::string path;
    int fd = -1;
    bool complete = false;  // its end line was written
    RecordLines lines;
};

// Every record file of folder named prefix*.INF whose lock could be taken, read.
std::vector<LeftRecordFile> left_record_files(const std::string& folder, const std::string& prefix);

// Gives a left file's lock back; with remove, deletes it first (the folder forced).
void release_record_file(LeftRecordFile& f, bool remove);

}  // namespace platform::db
