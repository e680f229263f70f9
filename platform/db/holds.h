// Locks and semaphores held for a scope: what a routine takes is given back when the holder
// goes, however the routine leaves (a return, a refusal or an exception).
#pragma once

#include <cstdint>
#include <string>

namespace platform::db {

class WorkArea;

// A semaphore section on the current record of the current area (semaf_t), ended on that
// record of that table when the hold goes, wherever the area stands by then.
class SemaphoreHold {
  public:
    explicit SemaphoreHold(bool notice = false);
    ~SemaphoreHold();
    SemaphoreHold(const SemaphoreHold&) = delete;
    SemaphoreHold& operator=(const SemaphoreHold&) = delete;
    explicit operator bool() const { return held_; }

  private:
    int area_ = 0;
    std::string table_;  // the table's file, so a reused area is not touched
    uint32_t recno_ = 0;
    bool held_ = false;
};

// The file lock of the current area's table (_file_lock); every lock of that table is given
// back when the hold goes, unless the table was locked whole already when the hold was taken
// (the lock is then its earlier holder's, given back by it).
class FileLockHold {
  public:
    FileLockHold();
    ~FileLockHold();
    FileLockHold(const FileLockHold&) = delete;
    FileLockHold& operator=(const FileLockHold&) = delete;
    explicit operator bool() const { return held_; }

  private:
    int area_ = 0;
    std::string table_;
    bool held_ = false;
    bool kept_ = false;  // locked whole before: left locked
};

// A blank record appended to the current area's table (_appe_blan) and locked: the record's
// lock is given back when the hold goes, so a run appending record after record leaves none
// of them locked (the next append gives back the one before, nothing the last). A table locked
// whole keeps its lock.
class AppendedRecordHold {
  public:
    explicit AppendedRecordHold(bool unlock_others = true);
    ~AppendedRecordHold();
    AppendedRecordHold(const AppendedRecordHold&) = delete;
    AppendedRecordHold& operator=(const AppendedRecordHold&) = delete;
    explicit operator bool() const { return held_; }

  private:
    int area_ = 0;
    std::string table_;
    uint32_t recno_ = 0;
    bool held_ = false;
};

// Ends one semaphore section of this process on a record of the area's table.
void end_semaphore(WorkArea& w, uint32_t recno);

}  // namespace platform::db
