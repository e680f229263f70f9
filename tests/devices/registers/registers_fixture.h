// A data folder with the fiscal folder FISK, a cash register of the branch (FISK_URZ) and its
// kind (FISK_SLO), both tables open and standing on them, and the device price list FISKAL of
// this process made empty, for the tests of the cash-register exchange.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/toolkit/print_dev.h"
#include "tests/stock/stock_fixture.h"

namespace registers_testing {

using platform::Value;
namespace db = platform::db;

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline void write_all(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The printer of a test: a device file of the test's folder, with the page length set per
// case; the printer setting and the page length of before are given back however the test ends.
class PrinterToFile {
  public:
    explicit PrinterToFile(std::string path) : path_(std::move(path)) {
        platform::tk::PrinterConfig file;
        file.kind = platform::tk::PrinterConfig::Kind::DeviceFile;
        file.name = path_;
        platform::tk::set_printer_config(file);
    }
    ~PrinterToFile() {
        platform::memvar::assign("p_licz_wie", lines_);
        platform::tk::set_printer_config(printer_);
    }
    PrinterToFile(const PrinterToFile&) = delete;
    PrinterToFile& operator=(const PrinterToFile&) = delete;
    // A new printout of pages of `lines` lines.
    void page_length(int lines) {
        platform::memvar::assign("p_licz_wie", Value(lines));
        std::filesystem::remove(path_);
    }
    // The pages printed (cut at the form feeds, trailing empty pages left out), each as its
    // lines.
    std::vector<std::vector<std::string>> pages() const {
        const std::string out = read_all(path_);
        std::vector<std::vector<std::string>> pages;
        for (size_t at = 0;;) {
            const size_t ff = out.find('\f', at);
            const std::string page =
                out.substr(at, ff == std::string::npos ? std::string::npos : ff - at);
            std::vector<std::string> lines;
            for (size_t from = 0, nl; (nl = page.find("\r\n", from)) != std::string::npos;
                 from = nl + 2)
                lines.push_back(page.substr(from, nl - from));
            pages.push_back(lines);
            if (ff == std::string::npos) break;
            at = ff + 1;
        }
        auto empty = [](const std::vector<std::string>& p) {
            for (const std::string& l : p)
                if (!l.empty()) return false;
            return true;
        };
        while (!pages.empty() && empty(pages.back())) pages.pop_back();
        return pages;
    }
    std::string text() const { return read_all(path_); }

  private:
    std::string path_;
    platform::tk::PrinterConfig printer_ = platform::tk::printer_config();
    Value lines_ = platform::memvar::value("p_licz_wie");
};

class RegisterTest : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        // The working folder is the test's data folder until the test ends (then the one the
        // process started in again, for the tests after it in the same process).
        // A test before may have left the process in a folder already removed.
        std::error_code ec;
        start_cwd_ = std::filesystem::current_path(ec);
        if (ec) start_cwd_ = std::filesystem::temp_directory_path();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        std::filesystem::create_directories(dir + "/FISK");
        ASSERT_TRUE(db::_open_set("FISK_URZ|FISK_SLO", "S"));
        urz = add("fisk_urz", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"kodurz", Value("  5")},
                               {"opis", Value("Kasa")},
                               {"magazyn", Value(1)}});
        slo = add("fisk_slo", {{"kodslo", Value("  2  7")}});
        const auto* s = platform::suite::find_schema("FISKAL");
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        ASSERT_TRUE(db::_open_local(dir, "FISKAL", "fiskal", "E"));
        set("p_pol", Value(2));
        set("sp_ilosc", Value(3));
        set("sp_pluopak", Value(0));
        set("sp_novi2c", Value(1));
    }
    void TearDown() override {
        StockTest::TearDown();
        if (!start_cwd_.empty()) std::filesystem::current_path(start_cwd_);
    }
    // The register: its kind and the fields of its FISK_URZ record given.
    void device(const char* kodslo,
                std::initializer_list<std::pair<const char*, Value>> fields = {}) {
        edit("fisk_urz", urz, {{"kodslo", Value(kodslo)}});
        edit("fisk_urz", urz, fields);
        edit("fisk_slo", slo, {{"kodslo", Value(kodslo)}});
    }
    void edit(const char* alias, uint32_t recno,
              std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        w.go_to(recno);
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : fields) put(w, name, value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
    // The stand-in link program of the test tree installed in FISK under the program name the
    // kind's komunik gives, the register of that kind with the fields given; its notes emptied.
    void link(const char* kodslo, const char* program,
              std::initializer_list<std::pair<const char*, Value>> fields = {}) {
        device(kodslo, fields);
        edit("fisk_slo", slo, {{"komunik", Value(program)}});
        const std::string to = dir + "/FISK/" + program;
        std::filesystem::copy_file(ZEL_REGISTER_LINK,
                                   to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms::owner_all);
        std::filesystem::remove(dir + "/FISK/calls.txt");
        // The newer Posnet link comes with its language file and libraries.
        if (std::string(program) == "posnnew.exe")
            for (const char* f : {"POSNET_PL.LNG", "LIBPOS_SERIAL.DLL", "LIBPOSNET.DLL"})
                write_all(dir + "/FISK/" + f, "");
    }
    uint32_t urz = 0, slo = 0;
    std::filesystem::path start_cwd_;
};

}  // namespace registers_testing
