/*
 * Renumbers goods groups against real tables and compares the group number held in the group,
 * membership, price-list and account tables afterwards. One seeded data set serves the tests, and
 * one shared check reads the four tables back, so a changed seed row means changing that check
 * too. Tests either call goods::zm_grupy directly or write the renumbering file by hand and let
 * goods::okoldzmgr finish the job, as a start after an interrupted run would.
 */
#include <sys/stat.h>

#include <fstream>

#include "groups_fixture.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"

namespace {

using namespace groups_testing;
using app_testing::ScreenShot;

class Renumbering : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Zero");
        add_group(12, "Dwunasta");
        // The branch 2 rows, this group and member "C" below, must still carry 12 after every run.
        add_group(12, "Obca", 0, "0001", "2");  // the same number in another branch
        add_member(12, "A");
        add_member(12, "B");
        add_member(0, "A");
        add_member(12, "C", "2");
        add_price_entry(12, "C1");
        add_price_entry(12, "C2");
        add_price_entry(0, "C1");
        add_account("grkonta", nr(12), "701");
        // The "xyz" tail tells a key replaced whole from one whose leading number alone was
        // changed.
        add_account("grkonta", nr(12) + "xyz", "702", "s", 1, "2023");
        add_account("grkonta", nr(0), "703");
    }
    std::string file() { return data_folder() + "/" + goods::czmplik(); }
    // Works on its own copy; used for the group table so that its check does not depend on record
    // order, while the other columns are compared in the order read.
    std::vector<std::string> sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    // Passing nr(12) as `to` turns this into the check that nothing changed: `moved` is then false
    // and the second account must still end in "xyz". `accounts` is false when the accounts are
    // expected to keep their keys although the other tables moved.
    void expect_renumbered(const std::string& to, bool accounts = true) {
        EXPECT_EQ(sorted(column("grupy", "grupa", "zaklad", "1")), sorted({nr(0), to}));
        EXPECT_EQ(column("grupy", "grupa", "zaklad", "2"), std::vector<std::string>{nr(12)});
        // "A" belongs to groups 12 and 0, so only the first of its two rows may change.
        EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("A")),
                  (std::vector<std::string>{to, nr(0)}));
        EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("B")),
                  std::vector<std::string>{to});
        EXPECT_EQ(column("matgrupy", "grupa", "zaklad", "2"), std::vector<std::string>{nr(12)});
        EXPECT_EQ(column("cen_tow", "grupa"), (std::vector<std::string>{to, to, nr(0)}));
        // A renumbered account key is replaced whole by the new number.
        const bool moved = accounts && to != nr(12);
        EXPECT_EQ(column("grkonta", "klucz"),
                  (std::vector<std::string>{platform::padr(moved ? to : nr(12), 29),
                                            platform::padr(moved ? to : nr(12) + "xyz", 29),
                                            platform::padr(nr(0), 29)}));
        EXPECT_FALSE(platform::fs::file(file()));
        EXPECT_FALSE(
            platform::fs::file(data_folder() + "/" + platform::fs::nazwa_procesu() + "g.dbf"));
        for (const char* t : {"grupy", "matgrupy", "cen_tow", "grkonta"}) expect_tags_agree(t);
    }
};

TEST_F(Renumbering, EveryRecordOfTheGroupTakesTheNewNumber) {
    bool zwrot = false;
    EXPECT_TRUE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    EXPECT_TRUE(zwrot);
    expect_renumbered(nr(5));
    // Nothing stays locked.
    for (const char* t : {"grupy", "matgrupy", "cen_tow", "grkonta"})
        EXPECT_TRUE(area(t).table().locked_records().empty()) << t;
}

TEST_F(Renumbering, WithoutTheAccountingLinkTheAccountsKeepTheOldNumber) {
    set("_wrk_fk", Value(false));
    bool zwrot = false;
    EXPECT_TRUE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    expect_renumbered(nr(5), false);
}

TEST_F(Renumbering, AGroupWithNothingButItsRecord) {
    add_group(3, "Pusta");
    bool zwrot = false;
    EXPECT_TRUE(goods::zm_grupy(Value(nr(3)), nr(4), zwrot));
    EXPECT_TRUE(zwrot);
    EXPECT_EQ(column("grupy", "grupa", "nazwa", platform::padr("Pusta", 20)),
              std::vector<std::string>{nr(4)});
    EXPECT_FALSE(platform::fs::file(file()));
}

TEST_F(Renumbering, RefusalsChangeNothing) {
    ScreenShot shot;
    // Starts as true so that the false expected below can only have been written by the call.
    bool zwrot = true;
    // Keys are queued before the call, which shows its message and waits inside; the shot is taken
    // before Enter closes it.
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::zm_grupy(Value(nr(8)), nr(9), zwrot));
    EXPECT_FALSE(zwrot);
    EXPECT_NE(shot.text.find("Brak grupy o numerze: \"8\" !"), std::string::npos);
    // A number another group holds is never given.
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::zm_grupy(Value(nr(12)), nr(0), zwrot));
    EXPECT_FALSE(zwrot);
    EXPECT_NE(shot.text.find("Grupa o numerze: \"0\" już istnieje !"), std::string::npos);
    expect_renumbered(nr(12));
}

TEST_F(Renumbering, AFileThatCannotBeWrittenChangesNothingAndKeepsNoLock) {
    // The renumbering file's place is taken by a folder.
    ASSERT_TRUE(platform::fs::makedir(file()));
    // (Its message closes by itself after a while: the progress bars take the keys typed ahead.)
    bool zwrot = true;
    EXPECT_FALSE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    EXPECT_FALSE(zwrot);
    // The folder must go before the second attempt, which needs this path for its own file.
    std::filesystem::remove(file());
    expect_renumbered(nr(12));
    // Every record can be locked again, the group's semaphore taken again.
    EXPECT_TRUE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    EXPECT_TRUE(zwrot);
}

TEST_F(Renumbering, CompletionOfAnInterruptedRun) {
    struct Case {
        const char* name;
        std::function<void()> leave;  // what the stopped station left rewritten
    } cases[] = {
        {"after the file", [] {}},
        {"after two accounts",
         [this] {
             // Records 1 and 2 are the accounts of group 12 in seeding order; record 3 belongs to
             // group 0. The guard selects the area because the lock calls name none.
             db::WorkArea& gk = area("grkonta");
             for (uint32_t r : {1u, 2u}) {
                 gk.go_to(r);
                 db::AreaGuard sel(gk.number());
                 ASSERT_TRUE(db::_rec_lock());
                 db::put_field(gk, "klucz", Value(nr(5)));
                 db::_db_unlock(0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the next step. The new number is padded here and bare in the next test; both must
        // give nr(5).
        std::ofstream(file())
            << "Przedsiebiorstwo: \"0001\"\r\nZaklad: \"1\"\r\n\r\nZmiana numeru "
               "grupy\r\nStary numer grupy= \"12\"\r\nNowy numer grupy= \"    5\"\r\n";
        c.leave();
        // Completion has to start with no table open, as a fresh start does.
        db::areas().close_all();
        EXPECT_TRUE(goods::okoldzmgr());
        EXPECT_FALSE(db::_test_open("GRUPY"));  // what it opened is closed again
        open_tables();
        expect_renumbered(nr(5));
        // Back for the next case.
        bool zwrot = false;
        // Going back to 12 works although branch 2 holds a 12. The second account does not regain
        // its "xyz", so expect_renumbered(nr(12)) would fail here.
        goods::zm_grupy(Value(nr(5)), nr(12), zwrot);
        ASSERT_TRUE(zwrot);
    }
}

TEST_F(Renumbering, CompletionAfterTheGroupRecordWasRewritten) {
    bool zwrot = false;
    ASSERT_TRUE(goods::zm_grupy(Value(nr(12)), nr(5), zwrot));
    // With the run already finished, 12 is gone from this branch and 5 is taken, both grounds for
    // refusing a new renumbering; completion must accept them and still remove the file.
    std::ofstream(file()) << "Przedsiebiorstwo: \"0001\"\r\nZaklad: \"1\"\r\n\r\nZmiana numeru "
                             "grupy\r\nStary numer grupy= \"12\"\r\nNowy numer grupy= \"5\"\r\n";
    EXPECT_TRUE(goods::okoldzmgr());
    expect_renumbered(nr(5));
}

TEST_F(Renumbering, AFileOfAnotherBranchStopsEveryStart) {
    std::ofstream(file()) << "Przedsiebiorstwo: \"0001\"\r\nZaklad: \"2\"\r\n\r\n\r\n"
                             "Stary numer grupy= \"12\"\r\nNowy numer grupy= \"5\"\r\n";
    // The second pass shows that the first refusal left the file in place to stop the next start
    // as well.
    for (int i = 0; i < 2; ++i) {
        ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ENTER);
        EXPECT_FALSE(goods::okoldzmgr());
        EXPECT_NE(shot.text.find("zawiera numer zakładu lub"), std::string::npos);
    }
    EXPECT_TRUE(platform::fs::file(file()));
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("B")),
              std::vector<std::string>{nr(12)});
}

TEST_F(Renumbering, FileNameOfAnEnterpriseCodeWithBlanks) {
    set("p_przds", Value("01  "));
    // Each blank becomes an underscore: "01  " gives "01__", followed by branch 1.
    EXPECT_EQ(goods::czmplik(), "ZMG01__1.INF");
}

}  // namespace
