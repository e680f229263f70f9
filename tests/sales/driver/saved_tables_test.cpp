// The bytes a sales save leaves behind, against a recorded copy: the journal's three tables as
// they stand at the mark 30 and the masters after the replay, for an invoice whose lines take
// several lots (two lines of one goods item meeting the same lots), then the invoice edited with
// a line raised, and again with that line lowered. Any change of the save's inner workings
// (how a lot share or a journal copy is written) must leave every byte as it was.
//
// ZEL_WRITE_GOLDEN=1 writes the recorded copy anew instead of comparing.
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "stock/journal/journal.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using driver_testing::Line;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

const std::string kGolden =
    std::string(ZEL_SOURCE_DIR) + "/tests/sales/driver/golden/saved_tables.txt";
const std::string kWalkGolden =
    std::string(ZEL_SOURCE_DIR) + "/tests/sales/driver/golden/saved_tables_lot_walks.txt";

// A table file as text: the header without its date of last update, then each record on a line,
// bytes outside printable ASCII as \xNN, and today's date and the time of day (written by the
// save) as <today> and <time>, the journal's sum of its records as <sum>.
std::string table_text(const std::string& path, const std::string& title) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string bytes = ss.str();
    std::ostringstream out;
    out << "== " << title << " (" << bytes.size() << " bytes)\n";
    if (bytes.size() < 32) return out.str();
    auto u16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    };
    const size_t header = u16(8), record = u16(10);
    auto escaped = [](std::string_view s) {
        std::string e;
        for (unsigned char ch : s) {
            if (ch >= 0x20 && ch < 0x7f && ch != '\\') {
                e += static_cast<char>(ch);
            } else {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", ch);
                e += buf;
            }
        }
        return e;
    };
    std::string head = bytes.substr(0, std::min(header, bytes.size()));
    head[1] = head[2] = head[3] = '\0';
    out << "header " << escaped(head) << "\n";
    const std::string today = platform::dtos(platform::today());
    for (size_t at = header, n = 1; record > 0 && at + record <= bytes.size(); at += record, ++n) {
        std::string rec = escaped(std::string_view(bytes).substr(at, record));
        for (size_t p; (p = rec.find(today)) != std::string::npos;) rec.replace(p, 8, "<today>");
        rec = std::regex_replace(rec, std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"), "<time>");
        // The journal's sum of its records, the day and time among them.
        rec = std::regex_replace(rec, std::regex("ZS1 [0-9a-f]{16}"), "ZS1 <sum>");
        out << n << " " << rec << "\n";
    }
    if (const size_t tail =
            bytes.size() > header ? (bytes.size() - header) % (record ? record : 1) : 0)
        out << "tail " << escaped(std::string_view(bytes).substr(bytes.size() - tail)) << "\n";
    return out.str();
}

class SavedTables : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        for (const char* m : {"A", "B"})
            for (const auto& r : records("11", m, 1)) change(r.recno, {{"vat_symbol", Value("S")}});
        change(records("11", "A", 1).front().recno, {{"ilosc", Value(110)}});
        lot("A", 1, 4.0, 100, 3);
        // The journal's tables as the mark 30 leaves them (everything forced before it).
        stock::set_journal_point_hook([this](std::string_view p) {
            if (p != "stage 30") return;
            ++saves_;
            for (const char* t : {"TRANNAGL", "TRANPOZ", "TRANMAG"})
                text_ +=
                    table_text(area(t).table().path(), "save " + std::to_string(saves_) + " " + t);
        });
    }
    void masters(const std::string& when) {
        db::flush_all();
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
            text_ += table_text(area(t).table().path(), when + " " + t);
    }
    void checked_lines(const std::vector<Line>& ls) {
        lines(ls);
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
    }
    void edit(uint32_t rec, double a) {
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        change_quantity("A", a);
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        area("tymczas").table().zap();
    }
    // Compares what the saves left with the recorded copy (or records it anew).
    void compare_with(const std::string& golden) {
        if (std::getenv("ZEL_WRITE_GOLDEN")) {
            std::ofstream(golden, std::ios::binary) << text_;
            GTEST_SKIP() << "written " << golden;
        }
        std::ifstream in(golden, std::ios::binary);
        ASSERT_TRUE(in) << golden;
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string want = ss.str();
        if (want != text_) {
            // The first line that differs, with the line before it (the table it belongs to).
            std::istringstream a(want), b(text_);
            std::string la, lb, title;
            for (int n = 1;; ++n) {
                const bool more_a = static_cast<bool>(std::getline(a, la));
                const bool more_b = static_cast<bool>(std::getline(b, lb));
                if (!more_a && !more_b) break;
                if (!more_a) la = "(end)";
                if (!more_b) lb = "(end)";
                if (la.starts_with("== ")) title = la;
                if (la != lb)
                    FAIL() << "line " << n << " in " << title << "\nwant " << la << "\ngot  " << lb;
            }
            FAIL() << "the texts differ";
        }
    }
    std::string text_;
    int saves_ = 0;
};

TEST_F(SavedTables, JournalAndMastersOfASavedAndTwiceEditedInvoiceKeepTheirBytes) {
    begin();
    // A takes its first lot whole and part of the second; its second line the rest of the
    // second lot and part of the third, through the copies the first line made.
    checked_lines({{"A", 5}, {"B", 2, 7.5}, {"A", 7, 9}});
    ASSERT_TRUE(save());
    state_.reset();
    area("tymczas").table().zap();
    const uint32_t rec = live("naglowek").back();
    masters("after save 1");
    edit(rec, 12);
    masters("after save 2");
    edit(rec, 2);
    masters("after save 3");
    ASSERT_EQ(saves_, 3);
    compare_with(kGolden);
}

// A walk to the first lot with stock that passes an empty lot and a deleted one with stock, and
// one that finds no lot with stock and ends on the goods item's last lot, which goes negative.
TEST_F(SavedTables, LotWalksPastEmptyAndDeletedLotsAndToTheLastLotKeepTheirBytes) {
    lot("A", 1, 0.5, 0, 0);
    const uint32_t gone = lot("A", 1, 1.0, 50, 0);
    delete_stock_record(gone);
    for (const auto& r : records("0 ", "B", 1)) change(r.recno, {{"ilosc", Value(0)}});
    begin();
    checked_lines({{"A", 5}, {"B", 2, 7.5}});
    ASSERT_TRUE(save());
    state_.reset();
    area("tymczas").table().zap();
    masters("after save 1");
    ASSERT_EQ(saves_, 1);
    compare_with(kWalkGolden);
}

}  // namespace
