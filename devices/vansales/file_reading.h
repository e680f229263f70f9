// What the readers of a device's files share: the run report's writer, the start of a read (the
// device's open tables, the exchange files named from its user identifier and looked for in its
// folder, their heading in the report), the symbol of a kind from the device's settings, the
// opening of a file held shut on every way out, and the withdrawal of what a refused line left.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/db/workarea.h"

namespace devices::vansales::reading {

// The report of one run of a reader: each write that fails ends the reader (ok false).
struct Report {
    int handle;
    bool ok = true;
    bool operator()(const std::string& text);
};

// A device file closed on every way out.
struct FileBack {
    int handle = -1;
    FileBack() = default;
    FileBack(const FileBack&) = delete;
    FileBack& operator=(const FileBack&) = delete;
    ~FileBack() { close(); }
    void close();
};

// The device being read: its tables and the paths of the files of the kind, one per extension.
struct Start {
    platform::db::WorkArea* setslo = nullptr;
    platform::db::WorkArea* nagl = nullptr;
    platform::db::WorkArea* poz = nullptr;
    std::string uzytkownik;  // trimmed
    std::vector<std::string> paths;
};

// Finds the device's tables, writes the heading "Kopiowanie plików <kind>: <user><ext> i ..."
// between empty lines, refuses a user identifier that names no exchange file and looks for each
// file in the device warehouse folder. False when the read goes no further; it has said why, and
// the reader answers report.ok.
bool begin(Report& report, const std::string& kind_name, std::initializer_list<const char*> exts,
           Start& start);

// The symbol of device setting `setting`, said in the report when it cannot be read
// (`unreadable`) or is missing ("Brak symbolu dokumentu dla " + for_whom); empty then.
std::string kind_symbol(Report& report, int setting, const std::string& unreadable,
                        const std::string& for_whom);

// Opens a device file shut to other programs into `file`; false after saying it on the screen
// and in the report (the reader answers report.ok).
bool open_file(Report& report, const std::string& path, FileBack& file);

// The record a parser appended for the line just read, marked deleted (none when the parser
// could not append: the count did not grow).
void delete_appended(platform::db::WorkArea& w, uint32_t count_before);

// Every item stored for a document, symbol + number (`key`), marked deleted; SET_POZ in its order
// by dokument + fa.
void delete_items(platform::db::WorkArea& w, const std::string& key);

// The two report lines of a document withdrawn by its line `counter`; false when the report
// failed.
bool report_not_copied(Report& report, int counter, const std::string& symbol,
                       const std::string& number);

std::string counter_text(int n);

}  // namespace devices::vansales::reading
