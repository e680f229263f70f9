// The tables the sender shares with the program: the outgoing queue KSEF_EXP of the
// enterprise's folder (the sender writes nr_ksef, upo and status -1 of a row, each write under
// the row's record lock, taken as every station takes it and given back on every exit), the
// document headers NAGLOWEK (nr_ksef and data_ksef of a numbered document, under the header's
// semaphore as the editors and the hand-off take it, and its record lock), DOKI_IMP of the
// KSEF_XML folder (a row per received file, appended while the receiver holds BLOK_DOK.imp)
// and the enterprises PRZEDS of the configuration folder (read only).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/value.h"
#include "platform/db/holds.h"

namespace ksef {

// A table open shared in a work area of its own, closed when the object ends.
class SharedTable {
  public:
    SharedTable(const std::string& path, const std::string& alias);
    ~SharedTable();
    SharedTable(const SharedTable&) = delete;
    SharedTable& operator=(const SharedTable&) = delete;

    uint32_t count();
    bool deleted(uint32_t rec);
    std::string text(uint32_t rec, const std::string& field);  // trimmed; a date as YYYYMMDD
    // Writes the fields of a record under its record lock (retried for the lock policy's
    // time); false, nothing written, when another station holds the record or the table.
    bool write(uint32_t rec, const std::vector<std::pair<std::string, platform::Value>>& fields);
    // Appends a record with the fields; false when the append was refused.
    bool append(const std::vector<std::pair<std::string, platform::Value>>& fields);

  protected:
    int area_ = 0;
    std::string alias_;
};

// The queue table of an enterprise's data folder; throws db::FileError when it cannot be
// opened.
class QueueTable : public SharedTable {
  public:
    explicit QueueTable(const std::string& data_folder);
    // The row of the branch and file name (case ignored); 0 when there is none.
    uint32_t find(char branch, const std::string& file);
    // The row holding this KSeF number (of any branch); 0 when there is none.
    uint32_t find_number(const std::string& number);
};

// NAGLOWEK of an enterprise's data folder; throws db::FileError when it cannot be opened.
class HeaderTable : public SharedTable {
  public:
    explicit HeaderTable(const std::string& data_folder);
    // The header of the enterprise, branch and document reference (the reference compared
    // right-aligned to its 6 characters, as the program stores it); 0 when there is none
    // standing. `gone` tells whether the reference's header stands deleted: the document was
    // deleted.
    uint32_t find(const std::string& enterprise, char branch, const std::string& reference,
                  bool* gone = nullptr);
    // Writes the fields under the header's semaphore and its record lock; false, nothing
    // written, when another station holds either (an operator editing the document).
    bool write_guarded(uint32_t rec,
                       const std::vector<std::pair<std::string, platform::Value>>& fields);
    // The header's semaphore for as long as the result lives (null when another station
    // holds it: an operator editing the document).
    std::unique_ptr<platform::db::SemaphoreHold> hold(uint32_t rec);
};

// The enterprise of a data folder as PRZEDS of its configuration folder (the folder above)
// describes it.
struct EnterpriseRecord {
    std::string code;         // 4 characters
    std::string nip;          // as stored, trimmed
    std::string environment;  // ksef_srod: "P" production, "D" demo, anything else test
};
// Throws db::FileError when PRZEDS cannot be read or names no enterprise with this folder.
EnterpriseRecord enterprise_of(const std::string& data_folder);

// DOKI_IMP of the KSEF_XML folder, created when missing.
class ReceivedTable : public SharedTable {
  public:
    explicit ReceivedTable(const std::string& ksef_folder);
    bool has(const std::string& ksef_number);
};

}  // namespace ksef
