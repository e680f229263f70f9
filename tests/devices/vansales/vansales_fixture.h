// A data folder with one van-sales device of branch "1" (SETSLO, user JAN, warehouse 2, file-type
// set 1 unless a test changes it), its device warehouse folder with the intermediate tables
// SET_NAGL and SET_POZ open exclusively, the customer register open, and an open run report.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "devices/vansales/vansales.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/suite/vansales_folders.h"
#include "tests/stock/stock_fixture.h"

namespace vansales_testing {

using platform::Value;
namespace db = platform::db;
namespace vs = devices::vansales;

// A device line: each field in double quotes, separated by commas, ended by CR LF.
inline std::string quoted(std::initializer_list<std::string> fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "\"" : ",\"") + f + "\"";
    return line + "\r\n";
}

inline std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class VanSalesTest : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("SETSLO|KONTRAHE", ""));
        device = add("setslo", {{"zaklad", Value("1")},
                                {"nazwa", Value("Van 1")},
                                {"wersja", Value("W1")},
                                {"uzytkownik", Value("JAN")},
                                {"magazyn", Value("  2")},
                                {"sposob_kom", Value(2)},
                                {"typ_plikow", Value(1)},
                                {"doki", Value("FAKRACFKZRKZ")}});
        folder = platform::fs::map_path(platform::suite::set_katalog(2));
        std::filesystem::create_directories(folder);
        for (const char* t : {"SET_NAGL", "SET_POZ"})
            platform::suite::create_table(folder, *platform::suite::find_schema(t));
        ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
        ASSERT_TRUE(db::_open_local(folder, "SET_POZ", "set_poz", "E"));
        report_path = dir + "/rapimp.txt";
        report = platform::fs::fcreate(report_path);
        ASSERT_GE(report, 0);
        area("setslo").go_to(device);
    }
    void TearDown() override {
        if (report >= 0) platform::fs::fclose(report);
        StockTest::TearDown();
    }
    void change_device(std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& w = area("setslo");
        db::AreaGuard g(w.number());
        w.go_to(device);
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : fields) put(w, name, value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
    // A device file in the device warehouse folder.
    void device_file(const std::string& name, const std::string& bytes) {
        std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
    }
    // The report's lines without their ends (each checked to be 80 bytes).
    std::vector<std::string> report_lines() {
        const std::string all = read_all(report_path);
        std::vector<std::string> lines;
        for (size_t at = 0; at < all.size(); at += 80) {
            EXPECT_EQ(all.substr(at + 78, 2), "\r\n");
            lines.push_back(platform::rtrim(all.substr(at, 78)));
        }
        return lines;
    }
    // A line of the report (a text longer than a line compared as the report cuts it).
    ::testing::AssertionResult reported(const std::string& whole) {
        const std::string text = platform::rtrim(whole.substr(0, 78));
        std::string all;
        for (const std::string& l : report_lines()) {
            if (l == text) return ::testing::AssertionSuccess();
            all += l + "\n";
        }
        return ::testing::AssertionFailure() << "not reported: " << text << "\nreport:\n" << all;
    }
    // The records not deleted of a table, each as the values of the fields asked.
    std::vector<std::string> rows(const char* alias, std::initializer_list<const char*> fields) {
        db::WorkArea& w = area(alias);
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            std::string row;
            for (const char* f : fields) {
                const Value v = db::field_value(w, f);
                if (!row.empty()) row += '|';
                row += (v.is_char()   ? platform::rtrim(v.str())
                        : v.is_num()  ? platform::alltrim(platform::str(v.num(), 12, 2))
                        : v.is_date() ? platform::dtos(v.date())
                                      : std::string(v.as_log() ? "T" : "F"));
            }
            out.push_back(row);
        }
        return out;
    }

    uint32_t device = 0;
    std::string folder, report_path;
    int report = -1;
};

}  // namespace vansales_testing
