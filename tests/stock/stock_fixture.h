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
inline void build_data_folder(const std::string& d) {
    namespace suite = platform::suite;
    zel_test::build_one_branch_folder(d);
    suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    suite::add_warehouse("0001", "1", 2, "Magazyn 2");
    platform::db::areas().close_all();
}

class StockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        place = std::make_unique<zel_test::KeepProcessPlace>();
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-stock-template", build_data_folder), "zel-stock");
        dir = folder->path();
        zel_test::fresh_run();
        platform::suite::_kat_ini(dir);
        platform::tk::set_exit_handler([](int code) { throw code; });
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        platform::db::set_lock_policy(
            {std::chrono::milliseconds(60), std::chrono::milliseconds(5), {}});
        set("_wer_fifo", Value("36.08b"));
        set("p_query", Value(1));
        set("ps_rez_min", Value(false));
        card_mode(false);
        ASSERT_TRUE(platform::db::_open_set("STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE", ""));
    }
    void TearDown() override {
        stock::set_rollback_engine({});
        zel_test::end_run();
        platform::db::set_lock_policy({});
        place.reset();
        folder.reset();
    }

    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }
    // sp_ceny: true keeps one card per price (no analytic records).
    void card_mode(bool cards) { set("sp_ceny", Value(cards)); }

    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Called before a record is put in or changed by hand (add, change): a fixture that checks
    // what the program wrote learns that these records are not the program's.
    virtual void by_hand() {}
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        by_hand();
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) put(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    static void put(platform::db::WorkArea& w, const char* name, const Value& v) {
        int i = w.field_index(name);
        if (i < 0) throw std::runtime_error(std::string("no field ") + name);
        w.put(i, v);
    }
    // A goods card of the branch.
    uint32_t card(const char* mat, int mag, double cena = 0, double ilosc = 0,
                  std::initializer_list<std::pair<const char*, Value>> more = {}) {
        uint32_t r = add("stan_mag", {{"przeds", Value("0001")},
                                      {"zaklad", Value("1")},
                                      {"filt", Value("11")},
                                      {"material", Value(mat)},
                                      {"magazyn", Value(mag)},
                                      {"cena", Value(cena)},
                                      {"ilosc", Value(ilosc)},
                                      {"grupa", Value("t")},
                                      {"nazwa_mat", Value(std::string("Towar ") + mat)}});
        if (more.size()) change(r, more);
        return r;
    }
    uint32_t analytic(const char* mat, int mag, double cena, double ilosc,
                      std::initializer_list<std::pair<const char*, Value>> more = {}) {
        uint32_t r = add("stan_mag", {{"przeds", Value("0001")},
                                      {"zaklad", Value("1")},
                                      {"filt", Value("0 ")},
                                      {"material", Value(mat)},
                                      {"magazyn", Value(mag)},
                                      {"cena", Value(cena)},
                                      {"ilosc", Value(ilosc)},
                                      {"grupa", Value("t")}});
        if (more.size()) change(r, more);
        return r;
    }
    void change(uint32_t recno, std::initializer_list<std::pair<const char*, Value>> fields) {
        by_hand();
        platform::db::WorkArea& w = area("stan_mag");
        platform::db::AreaGuard g(w.number());
        w.go_to(recno);
        ASSERT_TRUE(platform::db::_rec_lock());
        for (const auto& [name, value] : fields) put(w, name, value);
        w.table().flush_record();
        platform::db::_db_unlock(0);
    }
    Value field(const char* alias, uint32_t recno, const char* name) {
        platform::db::WorkArea& w = area(alias);
        w.go_to(recno);
        return w.get(w.field_index(name));
    }
    double num(uint32_t recno, const char* name) { return field("stan_mag", recno, name).as_num(); }
    std::string text(uint32_t recno, const char* name) {
        return field("stan_mag", recno, name).as_str();
    }
    bool deleted(const char* alias, uint32_t recno) {
        platform::db::WorkArea& w = area(alias);
        w.go_to(recno);
        return w.table().deleted();
    }
    // Live records of a kind of a goods item and warehouse: {record number, price, quantity}.
    struct Row {
        uint32_t recno;
        double cena, ilosc;
    };
    std::vector<Row> records(const char* filt, const char* mat, int mag) {
        std::vector<Row> out;
        platform::db::WorkArea& w = area("stan_mag");
        const std::string m = (std::string(mat) + std::string(13, ' ')).substr(0, 13);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            if (w.get(w.field_index("filt")).as_str() != filt) continue;
            if (w.get(w.field_index("material")).as_str() != m) continue;
            if (w.get(w.field_index("magazyn")).as_num() != mag) continue;
            out.push_back(
                {r, w.get(w.field_index("cena")).as_num(), w.get(w.field_index("ilosc")).as_num()});
        }
        return out;
    }
    // A per-process work table of the document from its schema, opened exclusively.
    void work_table(const char* name, const char* alias) {
        const platform::suite::TableSchema* s = platform::suite::find_schema(name);
        ASSERT_NE(s, nullptr) << name;
        platform::suite::create_table(dir, *s);
        platform::db::areas().open(platform::suite::table_file(dir, name), alias,
                                   {.exclusive = true}, 0, false);
        area(alias).set_order(1);
    }
    // The path of a shared table of the enterprise folder.
    std::string table_path(const char* alias) { return area(alias).table().path(); }
    // Event-log lines with a code.
    std::vector<std::string> log_lines(int code) {
        std::vector<std::string> out;
        std::ifstream in(platform::fs::event_log_path());
        std::string line;
        const std::string mark = " " + std::to_string(code) + " ";
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            auto at = line.find(mark);
            if (at != std::string::npos) out.push_back(line.substr(at + mark.size()));
        }
        return out;
    }
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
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
