// Adding substitutes in each of the four ways through the adding dialogue, and removing them
// again through the substitutes window's Del: what each way leaves in the register, with the
// type marks following the mirrors; the checks of the substitute field.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "catalog/catalog.h"
#include "catalog/list/list.h"
#include "goods/goods.h"
#include "goods/hooks.h"
#include "goods/substitutes/substitutes.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Goods2SubstituteWays : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        db::set_deleted(true);  // as the program runs
        ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
        area("zamien").set_order(1);
        set("sp_kolory", Value(2));
        set("p_query", Value(1));
        for (const char* c : {"SER", "MLEKO", "MASLO"}) card(c, 1);
    }
    uint32_t pair(const char* mat, const char* zam, int typ = 0) {
        return add("zamien", {{"zaklad", Value("1")},
                              {"material", Value(mat)},
                              {"magazyn", Value(1)},
                              {"zamiennik", Value(zam)},
                              {"mag_zam", Value(1)},
                              {"typ_zam", Value(typ)}});
    }
    void clear_register() {
        db::WorkArea& z = area("zamien");
        db::AreaGuard g(z.number());
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (z.table().deleted()) continue;
            ASSERT_TRUE(db::_rec_lock());
            z.delete_record();
            z.table().flush_record();
            db::_db_unlock(0);
        }
    }
    static std::string key(const char* mat) {
        return padr(mat, 13) + str(0.0, 13, 2) + str(1, 3, 0);
    }
    // The live records as "MAT>ZAM:mark".
    std::set<std::string> records() {
        std::set<std::string> out;
        db::WorkArea& z = area("zamien");
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (z.table().deleted()) continue;
            out.insert(alltrim(db::field_text(z, "material")) + ">" +
                       alltrim(db::field_text(z, "zamiennik")) + ":" +
                       str(db::field_num(z, "typ_zam"), 1, 0));
        }
        return out;
    }
    void add_maslo_to_ser() {
        keys().type("MASLO").key(K_ENTER).type("pilne").key(K_CTRL_W);
        EXPECT_TRUE(goods::dodaj_zam(key("SER"), true));
        EXPECT_EQ(keys().pending(), 0u);
    }
    void open_window_and(int k) {
        keys().key(k).key(K_ESC);
        Value w = goods::inishzam(key("SER"), false);
        std::string choice;
        EXPECT_TRUE(goods::shzam(w, key("SER"), &choice));
        goods::closeshzam(w);
    }
};

using Set = std::set<std::string>;

TEST_F(Goods2SubstituteWays, AddingInEachWay) {
    struct Case {
        int sp_zamlust;  // the way fixed by the parameter: way = sp_zamlust - 1
        Set after;
    } cases[] = {
        {2, {"SER>MLEKO:0", "SER>MASLO:0"}},
        {3, {"SER>MLEKO:0", "SER>MASLO:1", "MASLO>SER:1"}},
        {4, {"SER>MLEKO:0", "SER>MASLO:0", "MLEKO>MASLO:0"}},
        {5, {"SER>MLEKO:0", "SER>MASLO:1", "MASLO>SER:1", "MASLO>MLEKO:1", "MLEKO>MASLO:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sp_zamlust);
        clear_register();
        pair("SER", "MLEKO");
        set("sp_zamlust", Value(c.sp_zamlust));
        add_maslo_to_ser();
        EXPECT_EQ(records(), c.after);
    }
}

// A one-sided substitute added while its mirror exists makes a mirrored pair.
TEST_F(Goods2SubstituteWays, OneSidedAddedToAnExistingMirrorMarksBoth) {
    pair("MASLO", "SER");
    set("sp_zamlust", Value(2));
    add_maslo_to_ser();
    EXPECT_EQ(records(), (Set{"SER>MASLO:1", "MASLO>SER:1"}));
}

// A typed code with one goods card, in another warehouse, is stored with that card's warehouse
// on the substitute's side and the goods item's own on the goods side; its mirror the other way.
TEST_F(Goods2SubstituteWays, ASubstituteOfAnotherWarehouseKeepsItsWarehouse) {
    card("KEFIR", 3);
    set("sp_zamlust", Value(3));  // mirrored
    keys().type("KEFIR").key(K_ENTER).key(K_CTRL_W).key(K_ENTER);
    EXPECT_TRUE(goods::dodaj_zam(key("SER"), true));
    EXPECT_EQ(keys().pending(), 0u);
    std::set<std::string> sides;
    db::WorkArea& z = area("zamien");
    for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
        z.go_to(r);
        if (z.table().deleted()) continue;
        sides.insert(alltrim(db::field_text(z, "material")) + "/" +
                     str(db::field_num(z, "magazyn"), 1, 0) + ">" +
                     alltrim(db::field_text(z, "zamiennik")) + "/" +
                     str(db::field_num(z, "mag_zam"), 1, 0));
    }
    EXPECT_EQ(sides, (Set{"SER/1>KEFIR/3", "KEFIR/3>SER/1"}));
}

// F2 of the substitute field opens the goods list with F2 freed for the list's own use: a
// second F2 there opens no list within the list. The field has its F2 again afterwards.
TEST_F(Goods2SubstituteWays, TheListOfTheSubstituteFieldRunsWithoutItsF2) {
    static std::vector<bool> f2_bound;
    f2_bound.clear();
    struct StandIn {
        StandIn() {
            goods::above::view_mater.install([](std::string_view, const goods::ViewMaterArgs&) {
                f2_bound.push_back(term::has_hot_key(K_F2));
                return false;
            });
        }
        ~StandIn() { goods::above::view_mater.install(&goods::view_mater); }
    } list;
    keys().key(K_F2).key(K_F2).key(K_ESC);
    EXPECT_FALSE(goods::dodaj_zam(key("SER"), true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(f2_bound, (std::vector<bool>{false, false}));
    EXPECT_FALSE(term::has_hot_key(K_F2));
}

// The goods item itself, or a pair already there, is not written.
TEST_F(Goods2SubstituteWays, SelfAndExistingPairsAreRefused) {
    set("sp_zamlust", Value(2));
    // SER for SER: the message, the field kept; Esc gives up
    keys().type("SER").key(K_ENTER).key(K_ENTER).key(K_ESC);
    EXPECT_FALSE(goods::dodaj_zam(key("SER"), true));
    pair("SER", "MASLO");
    // the pair: told in the field and again before the write, nothing written
    keys().type("MASLO").key(K_ENTER).key(K_ENTER).key(K_CTRL_W).key(K_ENTER);
    EXPECT_FALSE(goods::dodaj_zam(key("SER"), true));
    EXPECT_EQ(records(), (Set{"SER>MASLO:0"}));
}

// Del in the window takes, with the way, what adding in that way spread.
TEST_F(Goods2SubstituteWays, DeletingInEachWay) {
    struct Case {
        int sp_zamlust;
        Set after;
    } cases[] = {
        {2, {"SER>MLEKO:1", "MLEKO>SER:1", "MASLO>SER:0", "MASLO>MLEKO:1", "MLEKO>MASLO:1"}},
        {3, {"SER>MLEKO:1", "MLEKO>SER:1", "MASLO>MLEKO:1", "MLEKO>MASLO:1"}},
        {4, {"SER>MLEKO:1", "MLEKO>SER:1", "MASLO>SER:0", "MASLO>MLEKO:0"}},
        {5, {"SER>MLEKO:1", "MLEKO>SER:1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sp_zamlust);
        clear_register();
        pair("SER", "MLEKO", 1);
        pair("MLEKO", "SER", 1);
        set("sp_zamlust", Value(5));
        EXPECT_NO_THROW(add_maslo_to_ser());
        set("sp_zamlust", Value(c.sp_zamlust));
        EXPECT_NO_THROW(open_window_and(K_DEL));  // the first row: MASLO
        EXPECT_EQ(records(), c.after);
    }
}

// Del of MASLO in SER's window while another station holds one record the way would change:
// the deletion is refused whole. Before it, one way removed the mirror and the links to MLEKO
// up to the held one, leaving MLEKO>MASLO marked mirrored without its mirror. The ways that
// reach the other substitutes name the held record; the window's report stays at p_query 1.
TEST_F(Goods2SubstituteWays, ADeletionMeetingAHeldRecordChangesNothing) {
    struct Case {
        int sp_zamlust;
        const char* held;
        const char* told;  // the record lines shown, empty for none
    } cases[] = {
        {5, "MLEKO>MASLO", "Zamiennik: \"MASLO\", mag: \"1\""},
        {5, "MASLO>MLEKO", "Towar: \"MASLO\", mag: \"1\""},
        {5, "MASLO>SER", ""},
        {4, "MLEKO>MASLO", "Zamiennik: \"MASLO\", mag: \"1\""},
        {4, "MASLO>MLEKO", "Nie zapisana informacja o zamienniku lustrzanym !"},
        {4, "MASLO>SER", "Nie zapisana informacja o zamienniku lustrzanym !"},
        {3, "MASLO>SER", ""},
        {2, "SER>MASLO", ""},
    };
    const Set all = {"SER>MLEKO:1",   "MLEKO>SER:1",   "SER>MASLO:1",
                     "MASLO>SER:1",   "MASLO>MLEKO:1", "MLEKO>MASLO:1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sp_zamlust) + " " + c.held);
        clear_register();
        std::map<std::string, uint32_t> rec = {{"SER>MLEKO", pair("SER", "MLEKO", 1)},
                                               {"MLEKO>SER", pair("MLEKO", "SER", 1)},
                                               {"SER>MASLO", pair("SER", "MASLO", 1)},
                                               {"MASLO>SER", pair("MASLO", "SER", 1)},
                                               {"MASLO>MLEKO", pair("MASLO", "MLEKO", 1)},
                                               {"MLEKO>MASLO", pair("MLEKO", "MASLO", 1)}};
        set("sp_zamlust", Value(c.sp_zamlust));
        const int fd = ::open(area("zamien").table().path().c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(db::ofd_try_lock(fd, db::kLockBase - rec[c.held], 1, db::LockKind::Write));
        stock_testing::ScreenShot shot;
        keys().key(K_DEL);  // the first row: MASLO
        if (*c.told) keys().action(shot.take()).key(K_ENTER);
        keys().key(K_ESC);
        Value w = goods::inishzam(key("SER"), false);
        std::string choice;
        EXPECT_NO_THROW(goods::shzam(w, key("SER"), &choice));
        goods::closeshzam(w);
        ::close(fd);
        EXPECT_EQ(keys().pending(), 0u);
        if (*c.told) {
            EXPECT_NE(shot.text.find(c.told), std::string::npos) << shot.text;
        }
        EXPECT_EQ(records(), all);
        EXPECT_TRUE(area("zamien").table().locked_records().empty());
    }
}

// Ctrl+Del in SER's window, one-sided towards the other substitutes (" ->> "), while another
// station holds the semaphore of one record the run would change. Each substitute is done whole
// or left whole: the run stops at the substitute that meets the held record, the ones before it
// stay done. Done whole, MASLO leaves MASLO>SER and MASLO>MLEKO marked 0 and MLEKO>MASLO gone
// with SER>MASLO itself; MLEKO then leaves MLEKO>SER marked 0 and SER>MLEKO goes.
TEST_F(Goods2SubstituteWays, DeletingAllMeetingAHeldSemaphoreLeavesNoSubstituteHalfDone) {
    struct Case {
        const char* held;
        Set after;
        const char* told;  // a record line of the message naming the held record, empty for none
    } cases[] = {
        // MASLO's mirror: nothing done
        {"MASLO>SER",
         {"SER>MLEKO:1", "MLEKO>SER:1", "SER>MASLO:1", "MASLO>SER:1", "MASLO>MLEKO:1",
          "MLEKO>MASLO:1"},
         "Towar: \"MASLO\", mag: \"1\""},
        // a link of MASLO to MLEKO: nothing done
        {"MLEKO>MASLO",
         {"SER>MLEKO:1", "MLEKO>SER:1", "SER>MASLO:1", "MASLO>SER:1", "MASLO>MLEKO:1",
          "MLEKO>MASLO:1"},
         "Zamiennik: \"MASLO\", mag: \"1\""},
        // MLEKO's mirror: MASLO done whole, MLEKO left whole
        {"MLEKO>SER", {"SER>MLEKO:1", "MLEKO>SER:1", "MASLO>SER:0", "MASLO>MLEKO:0"},
         "Towar: \"MLEKO\", mag: \"1\""},
        // SER>MLEKO itself: the same, without a message at p_query 1
        {"SER>MLEKO", {"SER>MLEKO:1", "MLEKO>SER:1", "MASLO>SER:0", "MASLO>MLEKO:0"}, ""},
        // none held: MLEKO no longer meets MASLO, whose link went with SER>MASLO
        {nullptr, {"MASLO>SER:0", "MLEKO>SER:0", "MASLO>MLEKO:0"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held ? c.held : "none");
        clear_register();
        std::map<std::string, uint32_t> rec = {{"SER>MLEKO", pair("SER", "MLEKO", 1)},
                                               {"MLEKO>SER", pair("MLEKO", "SER", 1)},
                                               {"SER>MASLO", pair("SER", "MASLO", 1)},
                                               {"MASLO>SER", pair("MASLO", "SER", 1)},
                                               {"MASLO>MLEKO", pair("MASLO", "MLEKO", 1)},
                                               {"MLEKO>MASLO", pair("MLEKO", "MASLO", 1)}};
        set("sp_zamlust", Value(4));  // way " ->> " without a question
        // The other station: a process of its own holding the record's semaphore until told.
        int ready[2], done[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(done), 0);
        pid_t pid = -1;
        if (c.held) {
            std::string sem = area("zamien").table().path();
            sem = sem.substr(0, sem.find_last_of('.')) + ".sem";
            const off_t byte = rec[c.held];
            pid = fork();
            if (pid == 0) {
                const int fd = ::open(sem.c_str(), O_RDWR | O_CREAT, 0666);
                char b = fd >= 0 && db::ofd_try_lock(fd, byte, 1, db::LockKind::Write) ? 1 : 0;
                (void)!::write(ready[1], &b, 1);
                (void)!::read(done[0], &b, 1);
                _exit(0);
            }
            char b = 0;
            ASSERT_EQ(::read(ready[0], &b, 1), 1);
            ASSERT_EQ(b, 1);
        }
        stock_testing::ScreenShot shot;
        keys().key(K_CTRL_DEL);
        if (*c.told) keys().action(shot.take()).key(K_ENTER);
        keys().pause().key(K_ESC);  // the run looks for Esc while it deletes
        Value w = goods::inishzam(key("SER"), false);
        std::string choice;
        EXPECT_NO_THROW(goods::shzam(w, key("SER"), &choice));
        goods::closeshzam(w);
        if (pid > 0) {
            (void)!::write(done[1], "x", 1);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
        EXPECT_EQ(keys().pending(), 0u);
        if (*c.told) {
            EXPECT_NE(shot.text.find(c.told), std::string::npos) << shot.text;
        }
        EXPECT_EQ(records(), c.after);
        EXPECT_FALSE(area("zamien").table().file_locked());
    }
}

// Deleting the goods item SER in warehouse 1 takes its links on both sides and no other: SER
// in warehouse 2 and the links between MASLO and MLEKO stay.
TEST_F(Goods2SubstituteWays, TheGoodsDeletionTakesOnlyItsOwnLinks) {
    pair("SER", "MLEKO", 1);
    pair("MLEKO", "SER", 1);
    pair("MASLO", "MLEKO", 1);
    pair("MLEKO", "MASLO", 1);
    auto in_two = [&](const char* mat, int mag, const char* zam, int mag_zam) {
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value(mat)},
                       {"magazyn", Value(mag)},
                       {"zamiennik", Value(zam)},
                       {"mag_zam", Value(mag_zam)},
                       {"typ_zam", Value(0)}});
    };
    in_two("SER", 2, "MLEKO", 1);
    in_two("MASLO", 1, "SER", 2);
    EXPECT_TRUE(goods::jest_zamien(key("SER")));
    EXPECT_TRUE(goods::del_zamien(key("SER")));
    EXPECT_FALSE(goods::jest_zamien(key("SER")));
    EXPECT_EQ(records(), (Set{"MASLO>MLEKO:1", "MLEKO>MASLO:1", "SER>MLEKO:0", "MASLO>SER:0"}));
}

// Another station holds one link of SER (a record lock refused): the deletion of SER's links
// stops at that record. The links naming SER as substitute go first (MASLO>SER, then
// MLEKO>SER by goods code), SER's own links as goods (SER>MLEKO) only when all of those went;
// the caller is told, and what was not reached stays.
TEST_F(Goods2SubstituteWays, ALinkHeldElsewhereStopsTheDeletion) {
    struct Case {
        const char* held;
        Set left;
    } cases[] = {
        {"MASLO>SER", {"MASLO>SER:0", "MLEKO>SER:0", "SER>MLEKO:0"}},
        {"MLEKO>SER", {"MLEKO>SER:0", "SER>MLEKO:0"}},
        {"SER>MLEKO", {"SER>MLEKO:0"}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.held ? c.held : "none");
        clear_register();
        std::map<std::string, uint32_t> rec = {{"SER>MLEKO", pair("SER", "MLEKO")},
                                               {"MASLO>SER", pair("MASLO", "SER")},
                                               {"MLEKO>SER", pair("MLEKO", "SER")}};
        const int fd = ::open(area("zamien").table().path().c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        if (c.held) {
            ASSERT_TRUE(db::ofd_try_lock(fd, db::kLockBase - rec[c.held], 1, db::LockKind::Write));
        }
        stock_testing::ScreenShot shot;
        if (c.held) keys().action(shot.take()).key(K_ENTER);
        EXPECT_EQ(goods::del_zamien(key("SER")), c.held == nullptr);
        ::close(fd);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.held) {
            EXPECT_NE(shot.text.find("Nie usunięto towaru: SER z bazy zamienników !"),
                      std::string::npos)
                << shot.text;
        }
        EXPECT_EQ(records(), c.left);
        EXPECT_TRUE(area("zamien").table().locked_records().empty());
    }
}

}  // namespace
