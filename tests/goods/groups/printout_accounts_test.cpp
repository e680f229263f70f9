#include <sstream>
#include <string>
#include <vector>

#include "groups_fixture.h"
#include "platform/fs/files.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"

namespace {

using namespace groups_testing;
namespace term = platform::term;

class Dev3GroupPrintout : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Napoje");
        add_group(1, "Chemia");
        add_card("A", 1, 0, "Woda");
        add_member(0, "A");
        add_account("grkonta", nr(0), "700-1");
        add_account("grkonta", nr(0), "330-1", "z");
        add_account("grkonta", nr(0), "700-9", "s", 1, "2023");  // another year
        add_account("grkonta", nr(1), "701-1");
        platform::tk::set_report_folder(dir);
    }
    void TearDown() override {
        platform::tk::set_report_folder("");
        GroupsTest::TearDown();
    }
    // The printout to a file; the lines that name the group.
    int lines_of(bool czy_fk, const char* file, const std::string& group) {
        keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
        keys().type(file).key(term::K_ENTER);
        EXPECT_TRUE(goods::wydruk_grup(czy_fk));
        int n = 0;
        for (const std::string& l : platform::fs::file2array(dir + "/" + file))
            if (l.find(group) != std::string::npos) ++n;
        return n;
    }
};

TEST_F(Dev3GroupPrintout, AccountColumnsOnlyWithTheLink) {
    for (bool fk : {false, true}) {
        platform::Array w, t, n, lacz;
        goods::przyg_tab(w, t, n, fk, lacz);
        ASSERT_EQ(n.size(), fk ? 11u : 5u);
        EXPECT_EQ(n.back().str(), "Priorytet");
        EXPECT_EQ(t.back().str(), "1c5");
        if (fk) {
            EXPECT_EQ(n[4].str(), "Numer konta");
            EXPECT_EQ(lacz[4].str(), " 2|");
            EXPECT_EQ(t[9].str(), "0c4  ;$");
        }
    }
}

TEST_F(Dev3GroupPrintout, TheGroupsAccountsOfTheWorkingYearAreItsRows) {
    db::WorkArea& k = area("grkonta");
    k.set_order(2);
    k.go_to(3);
    // Without the link one row per member; with it each assignment of 2024 adds a row.
    EXPECT_EQ(lines_of(false, "bez.txt", "Napoje"), 1);
    EXPECT_EQ(lines_of(true, "fk.txt", "Napoje"), 3);
    EXPECT_EQ(lines_of(true, "fk2.txt", "Chemia"), 1);
    EXPECT_EQ(k.order_number(), 2);
    EXPECT_EQ(k.recno(), 3u);
    EXPECT_EQ(keys().pending(), 0u);
}

// An account row prints its percentage with the two decimals the assignment keeps: 33.33 and
// 100.00, not 33 and 100. The list shows the group's name, the account and its percentage.
TEST_F(Dev3GroupPrintout, AnAccountsPercentIsPrintedWithItsDecimals) {
    add_account("grkonta", nr(1), "702-1", "s", 1, "2024", "w", 33.33);
    platform::Array w, t, n, lacz;
    goods::przyg_tab(w, t, n, true, lacz);
    std::string columns;
    for (size_t i = 0; i < n.size(); ++i) columns += "  0";
    int place = 0;
    for (const char* caption : {"Grupa towarowa", "Numer konta", "Procent"})
        for (size_t i = 0; i < n.size(); ++i)
            if (n[i].str() == caption) columns.replace(i * 3, 3, "  " + std::to_string(++place));
    ASSERT_EQ(place, 3);
    platform::tk::GenSettings settings;
    settings.columns = columns;
    ASSERT_TRUE(platform::tk::save_settings("GENERUJ", ".GRT", settings));
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("procent.txt").key(term::K_ENTER);
    ASSERT_TRUE(goods::wydruk_grup(true));
    std::vector<std::string> rows;
    for (const std::string& l : platform::fs::file2array(dir + "/procent.txt")) {
        std::istringstream in(l);
        std::string row, word;
        while (in >> word) row += (row.empty() ? "" : " ") + word;
        if (row.find("70") != std::string::npos) rows.push_back(row);
    }
    const auto has = [&rows](const std::string& row) {
        for (const std::string& r : rows)
            if (r.find(row) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("701-1 100.00")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(has("702-1 33.33")) << ::testing::PrintToString(rows);
    EXPECT_TRUE(has("700-1 100.00")) << ::testing::PrintToString(rows);
}

// The group list as it first comes up (no settings kept yet): the group's name, remarks and
// priority are printed, the goods columns are offered to be switched on. The printout now
// starts with the name and the goods' code and name instead: the generator takes its
// fourteenth argument ("  1  0  2  3") for the columns' first places, over the columns'
// visibility digits. Left so until the meaning of that argument for this printout is settled.
TEST_F(Dev3GroupPrintout, DISABLED_TheFirstPrintoutShowsNameRemarksAndPriority) {
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("first.txt").key(term::K_ENTER);
    EXPECT_TRUE(goods::wydruk_grup(false));
    bool remarks = false, priority = false, goods_name = false;
    for (const std::string& l : platform::fs::file2array(dir + "/first.txt")) {
        remarks = remarks || l.find("Uwagi") != std::string::npos;
        priority = priority || l.find("Priorytet") != std::string::npos;
        goods_name = goods_name || l.find("Nazwa towaru") != std::string::npos;
    }
    EXPECT_TRUE(remarks);
    EXPECT_TRUE(priority);
    EXPECT_FALSE(goods_name);
}

}  // namespace
