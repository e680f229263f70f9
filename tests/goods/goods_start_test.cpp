/*
 * Checks the warehouse pick list and the branch's group-renumbering file against a real data
 * folder. Both tests run as enterprise 0001, branch 1, with ID_MAGAZ already open, and each
 * changes its input part-way to see the answer change.
 */
#include <filesystem>
#include <fstream>

#include "goods/groups/groups.h"
#include "goods/warehouses.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class GoodsStart : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        ASSERT_TRUE(db::_open_set("ID_MAGAZ", "S"));
    }
};

TEST_F(GoodsStart, WarehouseListAndPosition) {
    // Positions count from 1: warehouse 12 is the third entry, so 3; a number not listed (-1, 7)
    // or a text falls back to 1, the entry for all.
    struct Case {
        Value warehouse;
        int position;
    } cases[] = {{Value(-1), 1}, {Value(1), 2}, {Value(12), 3}, {Value(7), 1}, {Value("x"), 1}};
    db::WorkArea* w = db::areas().find("id_magaz");
    // Parked on the last record, so a list that moved the pointer and did not restore it would
    // fail the recno check.
    w->go_bottom();
    uint32_t rec = w->recno();
    for (const Case& c : cases) {
        int pos = 0;
        std::vector<std::string> list = goods::tab_mag_sz(c.warehouse, pos);
        ASSERT_EQ(list.size(), 3u);
        EXPECT_EQ(list[0], " Wszystkie ");
        EXPECT_EQ(list[1], "         1 ");
        EXPECT_EQ(list[2], "        12 ");
        EXPECT_EQ(pos, c.position);
        EXPECT_EQ(w->recno(), rec);  // the table's state is as it was
    }
    // Under branch 9 the list shrinks from three entries to one.
    memvar::declare_public("p_zkld") = Value("9");
    int pos = 0;
    EXPECT_EQ(goods::tab_mag_sz(Value(1), pos).size(), 1u);
}

TEST_F(GoodsStart, RenumberingFileOfTheBranch) {
    // The name joins enterprise 0001 and branch 1 after ZMG.
    EXPECT_EQ(goods::czmplik(), "ZMG00011.INF");
    EXPECT_TRUE(goods::okoldzmgr());  // no file
    std::string file = db::przeds_path() + "/ZMG00011.INF";
    auto write = [&](const char* zaklad) {
        std::ofstream out(file);
        out << "Przedsiebiorstwo=\"0001\"\r\nZaklad=\"" << zaklad
            << "\"\r\n\r\n\r\nStary numer grupy=\"12\"\r\nNowy numer grupy=\"13\"\r\n";
    };
    // The name fits this branch but the content says branch 2, so the file is refused; the keys
    // are queued first because the message waits for one.
    write("2");
    ScreenShot shot;
    static_cast<term::VirtualBackend&>(term::backend()).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(goods::okoldzmgr());
    EXPECT_NE(shot.text.find("zawiera numer zakładu lub"), std::string::npos);
    // A file of this branch is completed (nothing carries the old number here) and goes.
    write("1");
    EXPECT_TRUE(goods::okoldzmgr());
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(db::areas().find("grupy"), nullptr);  // what it opened is closed again
}

}  // namespace
