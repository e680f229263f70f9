// The report of packaging held by counterparties: the branch's balance rows summed per
// packaging and warehouse beside the card's stock; document rows, journal rows and other
// branches left out; nothing printed after a no.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/file_io.h"
#include "platform/db/toolkit.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack4HoldingsReport : public PackagingTest {
  protected:
    std::string file() { return name().substr(2) + "s.ooo"; }
    std::vector<std::string> printed() {
        std::ifstream in(file(), std::ios::binary);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    void mark(uint32_t r, const char* field, Value v) {
        db::WorkArea& w = area("knt_opak");
        db::AreaGuard g(w.number());
        w.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, field, std::move(v));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    void TearDown() override {
        std::filesystem::remove(file());
        PackagingTest::TearDown();
    }
};

TEST_F(Pack4HoldingsReport, BalancesSummedPerPackagingAndWarehouseBesideTheStock) {
    set("p_graf", Value(false));
    card("SK", 1, 0, 40, {{"grupa", Value("o")}});
    balance("     7", "SK", 1, 1.23, 2);
    balance("     8", "SK", 1, 1.5, 3);
    balance("     8", "SK", 1, 1.23, 4, "     5");  // a document's balance before it
    balance("     8", "SK", 1, 1.23, 1, "      ", 2);
    const uint32_t journal = balance("     9", "SK", 1, 1.23, 7);
    mark(journal, "transakcja", Value("_WRK099"));
    const uint32_t other = balance("     9", "SK", 1, 1.23, 9);
    mark(other, "zaklad", Value("2"));
    // No: nothing is printed.
    keys().key('N');
    packaging::opakukontr();
    EXPECT_FALSE(std::filesystem::exists(file()));
    keys().key('T').key(K_ESC);
    packaging::opakukontr();
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<std::string> l = printed();
    ASSERT_EQ(l.size(), 13u) << testing::PrintToString(l);
    EXPECT_NE(l[0].find("Wydruk stanu opakowa"), std::string::npos);
    EXPECT_EQ(l[7], "/" + std::string(62, '-') + "\\");
    EXPECT_EQ(l[9], "|--------+---------------+-----+---------------+---------------|");
    EXPECT_EQ(l[7].size(), 64u);
    EXPECT_EQ(l[10], "|      1 | SK            |   1 |       5.00000 |      40.00000 |");
    EXPECT_EQ(l[11], "|      2 | SK            |   2 |       1.00000 |       0.00000 |");
    EXPECT_EQ(l[12], "\\" + std::string(62, '-') + "/");
    // The work table of sums is gone.
    EXPECT_EQ(db::areas().find("tmp_opknt"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/" + name() + "o.dbf"));
}

// Balances that each fit their row but together pass what a quantity of 13 with 5 decimals holds
// (two customers holding 600000 and 700000 bottles): the sum is kept whole and printed whole in
// its column, -1300000.00000 taking the column's blank before it, and the report is shown.
TEST_F(Pack4HoldingsReport, ASumPastWhatOneBalanceHoldsIsPrintedWhole) {
    set("p_graf", Value(false));
    card("SK", 1, 0, 40, {{"grupa", Value("o")}});
    balance("     7", "SK", 1, 1.23, -600000);
    balance("     8", "SK", 1, 1.23, -700000);
    keys().key('T').key(K_ESC);
    EXPECT_NO_THROW(packaging::opakukontr());
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<std::string> l = printed();
    ASSERT_EQ(l.size(), 12u) << testing::PrintToString(l);
    EXPECT_EQ(l[10], "|      1 | SK            |   1 |-1300000.00000 |      40.00000 |");
    EXPECT_EQ(l[10].size(), 64u);
    EXPECT_EQ(db::areas().find("tmp_opknt"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/" + name() + "o.dbf"));
}

// Stopping during the printing shows what was written without the closing border; a "no" to
// the stop question while summing goes on.
TEST_F(Pack4HoldingsReport, PrintingStoppedShowsThePartialFileWithoutItsClosingBorder) {
    set("p_graf", Value(false));
    const char* codes[] = {"A01", "A02", "A03", "A04", "A05", "A06",
                           "A07", "A08", "A09", "A10", "A11"};
    for (const char* c : codes) balance("     7", c, 1, 1.23, 2);
    keys().key('T').key(K_ESC).key('N').key(K_ESC).key('T').key(K_ENTER).key(K_ESC);
    packaging::opakukontr();
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<std::string> l = printed();
    // Ten heading lines and the nine rows before the tenth record, where the stop was asked.
    ASSERT_EQ(l.size(), 19u) << testing::PrintToString(l);
    EXPECT_EQ(l[18], "|      9 | A09           |   1 |       2.00000 |       0.00000 |");
    EXPECT_EQ(db::areas().find("tmp_opknt"), nullptr);
}

// A full disk while the report is written: no cut report is left under its name nor shown as
// complete; the operator is told.
TEST_F(Pack4HoldingsReport, AReportCutShortByAFullDiskIsNotShown) {
    card("SK", 1, 0, 40, {{"grupa", Value("o")}});
    balance("     7", "SK", 1, 1.23, 2);
    platform::fileio::inject_fault({platform::fileio::Fault::Kind::NoSpace, 1, "s.ooo"});
    stock_testing::ScreenShot said;
    keys().key('T').action(said.take()).key(K_ENTER);
    packaging::opakukontr();
    platform::fileio::clear_fault();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(std::filesystem::exists(file()));
    // The message names the file that could not be written.
    EXPECT_NE(said.text.find("Błąd zapisu do pliku wydruku:"), std::string::npos) << said.text;
    EXPECT_NE(said.text.find(file() + " !"), std::string::npos) << said.text;
}

}  // namespace
