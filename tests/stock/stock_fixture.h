// A throw-away data folder for the stock tests: enterprise 0001 with branch "1" and the
// warehouses 1 and 2, made once per test binary by the suite's creation routines and copied
// for every test; the shared tables opened as the start-up opens them, the per-process work
// tables of a document made from their schemas, the virtual console.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/params.h"
#include "stock/stock.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"
#include "tests/support/process_place.h"

namespace stock_testing {

using platform::Value;

// Enterprise 0001, its branch "1" and the warehouses 1 and 2, made once per test binary.
void build_data_folder(const std::string& d);

// The members are compiled once (stock_fixture.cpp), not in every unit including the header.
class StockTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void set(const char* name, Value v);
    // sp_ceny: true keeps one card per price (no analytic records).
    void card_mode(bool cards);

    platform::db::WorkArea& area(const char* alias);
    // Called before a record is put in or changed by hand (add, change): a fixture that checks
    // what the program wrote learns that these records are not the program's. A line put in
    // the editor's work table (TYMCZAS) is not: it is what the operator types at the item
    // editor, and the save that empties it into the document is the program's work.
    virtual void by_hand();
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields);
    static void put(platform::db::WorkArea& w, const char* name, const Value& v);
    // A goods card of the branch.
    uint32_t card(const char* mat, int mag, double cena = 0, double ilosc = 0,
                  std::initializer_list<std::pair<const char*, Value>> more = {});
    uint32_t analytic(const char* mat, int mag, double cena, double ilosc,
                      std::initializer_list<std::pair<const char*, Value>> more = {});
    void change(uint32_t recno, std::initializer_list<std::pair<const char*, Value>> fields);
    Value field(const char* alias, uint32_t recno, const char* name);
    double num(uint32_t recno, const char* name);
    std::string text(uint32_t recno, const char* name);
    bool deleted(const char* alias, uint32_t recno);
    // Live records of a kind of a goods item and warehouse: {record number, price, quantity}.
    struct Row {
        uint32_t recno;
        double cena, ilosc;
    };
    std::vector<Row> records(const char* filt, const char* mat, int mag);
    // A per-process work table of the document from its schema, opened exclusively.
    void work_table(const char* name, const char* alias);
    // The path of a shared table of the enterprise folder.
    std::string table_path(const char* alias);
    // Event-log lines with a code.
    std::vector<std::string> log_lines(int code);
    platform::term::VirtualBackend& keys();
    std::unique_ptr<zel_test::KeepProcessPlace> place;
    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

// Holds a lock from another open description of a table's file, as another station would.
class ForeignLock {
  public:
    ForeignLock(const std::string& path, off_t start, off_t len) : start_(start), len_(len) {
        fd_ = ::open(path.c_str(), O_RDWR);
        if (fd_ < 0) throw std::runtime_error("cannot open " + path);
        if (!platform::db::ofd_try_lock(fd_, start, len, platform::db::LockKind::Write))
            throw std::runtime_error("cannot lock " + path);
    }
    ~ForeignLock() {
        if (fd_ < 0) return;
        platform::db::ofd_unlock(fd_, start_, len_);
        ::close(fd_);
    }
    static ForeignLock record(const std::string& path, uint32_t recno) {
        return ForeignLock(path, platform::db::kLockBase - recno, 1);
    }
    static ForeignLock table(const std::string& path) {
        return ForeignLock(path, platform::db::kFileLockStart, platform::db::kFileLockLength);
    }
    ForeignLock(ForeignLock&& o) noexcept
        : fd_(std::exchange(o.fd_, -1)), start_(o.start_), len_(o.len_) {}

  private:
    int fd_;
    off_t start_, len_;
};

// The screen's text (UTF-8) at the moment the script reaches the action.
struct ScreenShot {
    std::string text;
    std::function<void()> take() {
        return [this] { text = platform::term::screen_text(); };
    }
};

}  // namespace stock_testing
