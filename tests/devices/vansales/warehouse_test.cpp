// A device's warehouse: the test of a number, the assignment with the device warehouse folder
// and its intermediate tables, the release of a folder, and the intermediate tables made,
// re-indexed and rewritten from an older layout.
#include <gtest/gtest.h>

#include "platform/suite/vansales_folders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

namespace fsys = std::filesystem;

class WarehouseTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        ASSERT_TRUE(db::_open_set("ID_MAGAZ|SETSLO", ""));
        other = add("setslo", {{"zaklad", Value("1")},
                               {"nazwa", Value("Van 2")},
                               {"uzytkownik", Value("ADA")},
                               {"magazyn", Value("  1")}});
        add("setslo", {{"zaklad", Value("2")}, {"nazwa", Value("Far")}, {"magazyn", Value("  3")}});
        area("setslo").go_to(device);
        db::_close_local("set_nagl");
        db::_close_local("set_poz");
    }
    uint32_t other = 0;
};

TEST_F(WarehouseTest, ANumberIsAWarehouseNoOtherDeviceOfTheBranchHolds) {
    struct Case {
        double n;
        bool ok;
    } cases[] = {{2, true} /* its own */, {1, false} /* held by Van 2 */, {9, false} /* none */};
    for (const Case& c : cases) {
        double n = c.n;
        EXPECT_EQ(vs::set_ok_mag(n, false), c.ok) << c.n;
        EXPECT_EQ(area("setslo").recno(), device);
    }
    // A free warehouse: another device of the same branch may take it.
    change_device({{"magazyn", Value("   ")}});
    area("setslo").go_to(other);
    double n = 2;
    EXPECT_TRUE(vs::set_ok_mag(n, false));
}

// The device warehouse folder is named by the warehouse number alone in the enterprise's
// folder: a number held by a device of another branch would share that device's folder (its
// exchange files and intermediate tables), so it is refused, and nothing of either folder moves.
TEST_F(WarehouseTest, ANumberHeldByADeviceOfAnotherBranchIsRefused) {
    db::WorkArea& m = area("id_magaz");
    m.set_order(1);
    if (!m.seek(Value("00011  3")))
        add("id_magaz", {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"magazyn", Value(3)}});
    const std::string far = platform::fs::map_path(platform::suite::set_katalog(3));
    fsys::create_directories(far);
    std::ofstream(far + "/FAR.fan") << "unread documents of the other branch's device";
    area("setslo").go_to(device);
    double n = 3;
    EXPECT_FALSE(vs::set_ok_mag(n, false));
    // On the screen: refused in the field, then Esc.
    std::string said;
    keys().key('3').key(platform::term::K_ENTER);
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().key(platform::term::K_ESC);
    EXPECT_FALSE(vs::set_mag_przyp());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("Istnieje już przypisanie tego magazynu do innego SETa !"),
              std::string::npos)
        << said;
    area("setslo").go_to(device);
    EXPECT_EQ(db::field_value(area("setslo"), "magazyn").str(), "  2");
    EXPECT_TRUE(fsys::exists(folder));
    EXPECT_EQ(read_all(far + "/FAR.fan"), "unread documents of the other branch's device");
}

TEST_F(WarehouseTest, AssigningMakesTheFolderAndItsTables) {
    // Van 2 gives warehouse 1 up.
    {
        db::WorkArea& w = area("setslo");
        db::AreaGuard g(w.number());
        w.go_to(other);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, "magazyn", Value("   "));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    // Warehouse 2 is the first device's: refused in the field; then Esc.
    keys().key('2').key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);  // the message
    keys().key(platform::term::K_ESC);
    EXPECT_FALSE(vs::set_mag_przyp());
    area("setslo").go_to(device);
    keys().key('1').key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_TRUE(vs::set_mag_przyp());
    EXPECT_EQ(db::field_value(area("setslo"), "magazyn").str(), "  1");
    const std::string folder1 = platform::fs::map_path(platform::suite::set_katalog(1));
    for (const char* t : {"SET_NAGL", "SET_POZ", "SET_KONT"})
        EXPECT_TRUE(platform::suite::table_exists(folder1, t)) << t;
    EXPECT_TRUE(fsys::exists(folder1 + "/SET_KONT.cdx") || fsys::exists(folder1 + "/set_kont.cdx"));
    // The old warehouse's folder went with the old assignment.
    EXPECT_FALSE(fsys::exists(folder));
}

// A number typed that is no warehouse opens the picker: the warehouse picked there is the one
// assigned, with its folder, and the old one is released.
TEST_F(WarehouseTest, AWarehousePickedForAnUnknownNumberIsAssigned) {
    {
        db::WorkArea& w = area("setslo");
        db::AreaGuard g(w.number());
        w.go_to(other);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, "magazyn", Value("   "));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    area("setslo").go_to(device);
    std::string picker;
    keys().type("9").key(platform::term::K_ENTER);  // no such warehouse: the picker
    keys().action([&] { picker = platform::term::screen_text(); });
    keys().key(platform::term::K_ENTER);  // warehouse 1, the first of the branch
    keys().key(platform::term::K_ENTER);  // "assigned"
    EXPECT_TRUE(vs::set_mag_przyp());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(picker.find("Magazyny"), std::string::npos) << picker;
    area("setslo").go_to(device);
    EXPECT_EQ(db::field_value(area("setslo"), "magazyn").str(), "  1");
    const std::string folder1 = platform::fs::map_path(platform::suite::set_katalog(1));
    EXPECT_TRUE(platform::suite::table_exists(folder1, "SET_NAGL"));
    EXPECT_FALSE(fsys::exists(folder));  // warehouse 2's, released
    EXPECT_FALSE(fsys::exists(platform::fs::map_path(platform::suite::set_katalog(0))));
}

// A new warehouse for the device releases the old folder: an unread exchange file in it keeps
// the folder and the old assignment.
TEST_F(WarehouseTest, AnUnreadDeviceFileKeepsTheOldWarehouse) {
    {
        db::WorkArea& w = area("setslo");
        db::AreaGuard g(w.number());
        w.go_to(other);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, "magazyn", Value("   "));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    area("setslo").go_to(device);
    std::ofstream(folder + "/JAN.fae") << "unread";
    keys().key('1').key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_mag_przyp());
    EXPECT_EQ(keys().pending(), 0u);
    area("setslo").go_to(device);
    EXPECT_EQ(db::field_value(area("setslo"), "magazyn").str(), "  2");
    EXPECT_EQ(read_all(folder + "/JAN.fae"), "unread");
}

TEST_F(WarehouseTest, AFolderWithWaitingDocumentsIsNotReleased) {
    ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
    add("set_nagl", {{"numer", Value("1")}, {"status", Value(1)}});
    db::_close_local("set_nagl");
    EXPECT_FALSE(platform::suite::set_del_mozna(2));
    EXPECT_EQ(db::last_table_error(), "");
    // Unmarked to be posted later (0) or failed (2) it still waits; posted (3) or cancelled (4)
    // it does not.
    for (auto [status, free] : {std::pair{0, false}, {2, false}, {4, true}, {3, true}}) {
        SCOPED_TRACE(status);
        ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
        db::WorkArea& w = area("set_nagl");
        w.go_top();
        db::put_field(w, "status", Value(status));
        w.table().flush_record();
        db::_close_local("set_nagl");
        EXPECT_EQ(platform::suite::set_del_mozna(2), free);
    }
    EXPECT_TRUE(platform::suite::set_del_kat(2));
    EXPECT_FALSE(fsys::exists(folder));
    EXPECT_TRUE(fsys::exists(dir + "/P0001"));
}

TEST_F(WarehouseTest, AFolderThatIsALinkElsewhereIsNotRemoved) {
    const std::string outside = dir + "/outside";
    fsys::create_directories(outside);
    std::ofstream(outside + "/keep.txt") << "x";
    const std::string link = platform::fs::map_path(platform::suite::set_katalog(7));
    fsys::create_directory_symlink(outside, link);
    EXPECT_FALSE(platform::suite::set_del_kat(7));
    EXPECT_TRUE(fsys::exists(outside + "/keep.txt"));
}

TEST_F(WarehouseTest, TablesAreMadeOnceAndKeptWithTheirRecords) {
    const std::string fresh = dir + "/P0001/SET005";
    fsys::create_directories(fresh);
    std::ofstream(fresh + "/SET_NAGL.cdx") << "stale";
    ASSERT_TRUE(vs::set_cr_nagl(fresh, true));
    ASSERT_TRUE(vs::set_cr_poz(fresh, true));
    ASSERT_TRUE(vs::set_cr_kontr(fresh, true));
    ASSERT_TRUE(vs::_open_s_nagl(fresh, "E"));
    for (int i = 0; i < 12; ++i)
        add("set_nagl", {{"dokument", Value("FAK")}, {"numer", Value(std::to_string(i))}});
    db::_close_local("set_nagl");
    ASSERT_TRUE(vs::set_cr_nagl(fresh, true));
    ASSERT_TRUE(vs::_open_s_nagl(fresh, "E"));
    db::WorkArea& w = area("set_nagl");
    EXPECT_EQ(w.table().record_count(), 12u);
    ASSERT_TRUE(w.seek(Value("FAK7   ")));
    EXPECT_EQ(platform::rtrim(db::field_value(w, "numer").str()), "7");
}

// A table that cannot be made (its folder is gone) is said by the system's text for it, the
// customer table by its own name and kind.
TEST_F(WarehouseTest, ATableThatCannotBeMadeIsSaidByItsName) {
    const std::string gone = dir + "/P0001/SET009";
    struct Case {
        bool (*make)(std::string_view, bool);
        const char* said;
    } cases[] = {
        {vs::set_cr_nagl, "Błąd przy zakładaniu bazy pośredniej set_nagl.dbf !"},
        {vs::set_cr_poz, "Błąd przy zakładaniu bazy pośredniej set_poz.dbf !"},
        {vs::set_cr_kontr, "Błąd przy zakładaniu bazy kontrahentów set_kont.dbf !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::string said;
        keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
        EXPECT_FALSE(c.make(gone, true));
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_FALSE(fsys::exists(gone));
    }
}

TEST_F(WarehouseTest, AnOlderItemTableIsRewrittenWithItsRecords) {
    const std::string old = dir + "/P0001/SET006";
    fsys::create_directories(old);
    Value structure = Value::array();
    for (auto [name, type, len, dec] : {std::tuple{"kod", "C", 20, 0},
                                        {"ile", "N", 7, 2},
                                        {"cena", "N", 9, 2},
                                        {"dokument", "C", 3, 0},
                                        {"fa", "C", 4, 0},
                                        {"blad", "N", 2, 0},
                                        {"brak", "N", 13, 5}})
        structure.arr().push_back(Value::array({Value(name), Value(type), Value(len), Value(dec)}));
    ASSERT_TRUE(db::create_dbf(old + "/SET_POZ", "old_poz", structure));
    add("old_poz", {{"kod", Value("A1")},
                    {"ile", Value(2.5)},
                    {"dokument", Value("FAK")},
                    {"fa", Value("1")}});
    add("old_poz",
        {{"kod", Value("B2")}, {"ile", Value(1)}, {"dokument", Value("FAK")}, {"fa", Value("2")}});
    area("old_poz").delete_record();
    area("old_poz").table().flush_record();
    db::areas().close(area("old_poz").number());
    ASSERT_TRUE(vs::_open_s_poz(old, "E"));
    db::WorkArea& w = area("set_poz");
    EXPECT_EQ(w.table().field_count(), 8);
    EXPECT_EQ(rows("set_poz", {"kod", "ile", "fa", "rabat"}),
              std::vector<std::string>{"A1|2.50|1|0.00"});
    EXPECT_EQ(w.table().record_count(), 1u);
    EXPECT_FALSE(fsys::exists(old + "/TYM_POZ.DBF"));
    ASSERT_TRUE(w.seek(Value("FAK1   ")));
    // A current table is opened as it is.
    db::_close_local("set_poz");
    const auto before = fsys::last_write_time(platform::suite::table_file(old, "SET_POZ"));
    ASSERT_TRUE(vs::_open_s_poz(old, "E"));
    EXPECT_EQ(fsys::last_write_time(platform::suite::table_file(old, "SET_POZ")), before);
    EXPECT_FALSE(vs::_open_s_poz(dir + "/P0001/SET099", "E"));
}

}  // namespace
