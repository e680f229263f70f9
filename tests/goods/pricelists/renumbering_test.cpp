// Change of a price list's number in the list, its entries and its customers; the protection
// file; the completion of a change that a station left unfinished (a process killed part-way);
// the priorities built on it.
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <map>

#include "platform/core/file_io.h"
#include "platform/core/numfmt.h"
#include "platform/db/locks.h"
#include "platform/fs/files.h"
#include "platform/suite/current.h"
#include "pricelists_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace pricelist_testing;
namespace pl = goods::pricelists;

namespace {

class ListRenumbering : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        list(1, "Jeden");
        goods_entry(1, "A", 1, 0, 5);
        assign("K9", 1);
        list(3, "Trzy");
        for (int i = 0; i < 6; ++i)
            goods_entry(3, std::string("T").append(std::to_string(i)), 1, 0, 10 + i);
        group("4", "Czwarta");
        group_entry(3, "4", "Czwarta", 50);
        for (const char* k : {"K1", "K2", "K3", "K4"}) assign(k, 3, 1);
    }
    // How many records of a table hold each list number.
    std::map<std::string, int> numbers(const char* alias) {
        std::map<std::string, int> n;
        for (const std::string& c : column(alias, "cennik")) ++n[c];
        return n;
    }
    // How many keys of the order begin with the list number (the index agrees with the fields).
    int keys_of(const char* alias, int order, const std::string& number) {
        db::WorkArea& w = area(alias);
        w.set_order(order);
        int n = 0;
        const std::string prefix = "1" + number;
        for (w.seek(Value(prefix));
             !w.eof() && db::field_text(w, "zaklad") + db::field_text(w, "cennik") == prefix;
             w.skip(1))
            ++n;
        return n;
    }
    std::string file() { return db::przeds_path() + "/" + pl::czmplik(); }
    // The table file of a table in the data folder (its name's case as created).
    std::string table_file(const std::string& name) {
        for (const auto& e : std::filesystem::directory_iterator(db::przeds_path()))
            if (lower_ascii(e.path().filename().string()) == lower_ascii(name) + ".dbf")
                return e.path().string();
        return {};
    }
    void reopen() {
        db::areas().close_all();
        open_all();
    }
};

TEST_F(ListRenumbering, MovesTheListItsEntriesAndCustomers) {
    bool zwrot = false;
    EXPECT_TRUE(pl::zm_cennika(nr(3), nr(9), zwrot));
    EXPECT_TRUE(zwrot);
    EXPECT_EQ(numbers("cennik"), (std::map<std::string, int>{{nr(1), 1}, {nr(9), 1}}));
    EXPECT_EQ(numbers("cen_tow"), (std::map<std::string, int>{{nr(1), 1}, {nr(9), 7}}));
    EXPECT_EQ(numbers("cenkontr"), (std::map<std::string, int>{{nr(1), 1}, {nr(9), 4}}));
    EXPECT_EQ(keys_of("cen_tow", 1, nr(9)), 7);
    EXPECT_EQ(keys_of("cenkontr", 1, nr(9)), 0);  // order 1 begins with the customer
    EXPECT_EQ(keys_of("cen_tow", 1, nr(3)), 0);
    EXPECT_FALSE(fs::file(file()));
    // The customer's price follows the list to its new number.
    set("sp_csp_cen", Value(3));
    bool gross = false;
    EXPECT_DOUBLE_EQ(pl::c_sp_z_cen(padr("K2", 6), 1, "T2", 0, gross), 12);
}

TEST_F(ListRenumbering, AnEmptyListMovesAloneAndAMissingOneIsRefused) {
    list(6, "Pusta");
    bool zwrot = false;
    EXPECT_TRUE(pl::zm_cennika(nr(6), nr(0), zwrot));
    EXPECT_TRUE(zwrot);
    EXPECT_EQ(numbers("cennik")[nr(0)], 1);
    EXPECT_FALSE(fs::file(file()));
    ScreenShot s;
    keys().action(s.take()).key(term::K_ENTER);
    EXPECT_FALSE(pl::zm_cennika(nr(12), nr(13), zwrot));
    EXPECT_FALSE(zwrot);
    EXPECT_NE(s.text.find("Nie znaleziono cennika o numerze: \"12\" !"), std::string::npos);
}

TEST_F(ListRenumbering, AnEntryHeldByAnotherStationKeepsEveryRecordAsItWas) {
    db::set_lock_policy({std::chrono::milliseconds(50), std::chrono::milliseconds(10), {}});
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    if (pid == 0) {
        db::areas().close_all();
        open_all();
        db::WorkArea& ct = area("cen_tow");
        db::AreaGuard g(ct.number());
        ct.go_to(7);  // the sixth entry of list 3
        const char c = db::_rec_lock() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        char x;
        (void)!read(done[0], &x, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ScreenShot s;
    keys().action(s.take()).key(term::K_ENTER);
    bool zwrot = true;
    EXPECT_FALSE(pl::zm_cennika(nr(3), nr(9), zwrot));
    EXPECT_FALSE(zwrot);
    (void)!write(done[1], "x", 1);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(numbers("cen_tow")[nr(3)], 7);
    EXPECT_EQ(numbers("cennik")[nr(3)], 1);
    EXPECT_FALSE(fs::file(file()));
    // Everything taken was released: the change goes through now.
    EXPECT_TRUE(pl::zm_cennika(nr(3), nr(9), zwrot));
    EXPECT_TRUE(zwrot);
}

TEST_F(ListRenumbering, AProtectionFileThatCannotBeWrittenChangesNothing) {
    std::filesystem::create_directory(file());  // a folder in the file's place
    keys().key(term::K_ENTER);  // "Nie zal`ox`ony plik ochrony zmiany numeru cennika"
    bool zwrot = true;
    EXPECT_FALSE(pl::zm_cennika(nr(3), nr(9), zwrot));
    EXPECT_FALSE(zwrot);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(numbers("cen_tow")[nr(3)], 7);
    std::filesystem::remove(file());
    EXPECT_TRUE(pl::zm_cennika(nr(3), nr(9), zwrot));  // nothing was left locked
}

// A change killed part-way is completed by the next station that asks: nothing doubled, nothing
// lost, the indexes agree with the records.
TEST_F(ListRenumbering, AKilledChangeIsCompletedLater) {
    struct Case {
        const char* table;
        int at_write;
        bool file_left;  // the protection file was written before the kill
    } cases[] = {
        {"CENKONTR", 1, true}, {"CENKONTR", 3, true}, {"CEN_TOW", 1, true},
        {"CEN_TOW", 4, true},  {"CEN_TOW", 7, true},  {"CENNIK", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " write " + std::to_string(c.at_write));
        const std::string path = table_file(c.table);
        ASSERT_FALSE(path.empty());
        pid_t pid = fork();
        if (pid == 0) {
            db::areas().close_all();
            open_all();
            fileio::inject_fault({fileio::Fault::Kind::Die, c.at_write, path});
            bool zwrot = false;
            pl::zm_cennika(nr(3), nr(9), zwrot);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        reopen();
        EXPECT_EQ(fs::file(file()), c.file_left);
        // The next priority change of the branch completes it.
        EXPECT_TRUE(pl::okoldzmce());
        EXPECT_FALSE(fs::file(file()));
        reopen();
        EXPECT_EQ(numbers("cennik"), (std::map<std::string, int>{{nr(1), 1}, {nr(9), 1}}));
        EXPECT_EQ(numbers("cen_tow"), (std::map<std::string, int>{{nr(1), 1}, {nr(9), 7}}));
        EXPECT_EQ(numbers("cenkontr"), (std::map<std::string, int>{{nr(1), 1}, {nr(9), 4}}));
        EXPECT_EQ(keys_of("cen_tow", 1, nr(9)), 7);
        EXPECT_EQ(keys_of("cenkontr", 3, nr(9)), 4);
        EXPECT_EQ(keys_of("cennik", 1, nr(9)), 1);
        // Back to 3 for the next case.
        bool zwrot = false;
        ASSERT_TRUE(pl::zm_cennika(nr(9), nr(3), zwrot));
        ASSERT_TRUE(zwrot);
    }
}

// The change killed before each change it makes to any file (every write, cut and forcing,
// every file made, renamed or removed, its protection file included; every second in CI, every
// one with ZEL_KILL_SWEEP=all): after the next priority
// change of the branch the list, its entries and its customers are under the old number or
// all under the new one, and the indexes agree with the records.
TEST_F(ListRenumbering, KilledAtEveryFileChangeTheListIsWhollyUnderOneNumber) {
    db::areas().close_all();
    const auto again = [this] {
        std::filesystem::current_path(dir);  // the folder is put back before each run
        open_all();
    };
    int moved = 0, kept = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 400;
    loop.child = [&](int n) {
        again();
        zel_test::die_at_file_change(n, 2);
        bool zwrot = false;
        return pl::zm_cennika(nr(3), nr(9), zwrot) && zwrot;
    };
    loop.check = [&](const zel_test::KillRun&) {
        again();
        EXPECT_TRUE(pl::okoldzmce());
        EXPECT_FALSE(fs::file(file()));
        reopen();
        const std::string now = numbers("cennik").count(nr(9)) ? nr(9) : nr(3);
        (now == nr(9) ? moved : kept) += 1;
        EXPECT_EQ(numbers("cennik"), (std::map<std::string, int>{{nr(1), 1}, {now, 1}}));
        EXPECT_EQ(numbers("cen_tow"), (std::map<std::string, int>{{nr(1), 1}, {now, 7}}));
        EXPECT_EQ(numbers("cenkontr"), (std::map<std::string, int>{{nr(1), 1}, {now, 4}}));
        EXPECT_EQ(keys_of("cen_tow", 1, now), 7);
        EXPECT_EQ(keys_of("cenkontr", 3, now), 4);
        EXPECT_EQ(keys_of("cennik", 1, now), 1);
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 5);
    EXPECT_GT(moved, 2);
    EXPECT_GT(kept, 0);
}

TEST_F(ListRenumbering, RecoveryWhenTheListAlreadyHoldsTheNewNumber) {
    bool zwrot = false;
    ASSERT_TRUE(pl::zm_cennika(nr(3), nr(9), zwrot));
    std::ofstream(file()) << "Przedsiebiorstwo: \"0001\"\r\nZaklad: \"1\"\r\n\r\n"
                             "Zmiana numeru cennika: Trzy\r\nStary numer cennika= \"     3\"\r\n"
                             "Nowy numer cennika= \"     9\"\r\n";
    EXPECT_TRUE(pl::okoldzmce());
    EXPECT_FALSE(fs::file(file()));
    EXPECT_EQ(numbers("cen_tow")[nr(9)], 7);
}

TEST_F(ListRenumbering, AFileOfAnotherBranchStopsThePriorityKeys) {
    std::ofstream(file()) << "Przedsiebiorstwo: \"0001\"\r\nZaklad: \"2\"\r\n\r\n"
                             "Zmiana numeru cennika: Trzy\r\nStary numer cennika= \"     3\"\r\n"
                             "Nowy numer cennika= \"     9\"\r\n";
    for (int i = 0; i < 2; ++i) {
        ScreenShot s;
        keys().action(s.take()).key(term::K_ENTER);
        EXPECT_FALSE(pl::okoldzmce());
        EXPECT_NE(s.text.find("ZMC00011.INF\" zawiera numer zakładu lub"), std::string::npos);
    }
    EXPECT_TRUE(fs::file(file()));
    EXPECT_EQ(numbers("cen_tow")[nr(3)], 7);
    std::ofstream(file()) << "Przedsiebiorstwo: \"0001\"\r\nZaklad: \"1\"\r\n";  // cut short
    keys().key(term::K_ENTER);
    EXPECT_FALSE(pl::okoldzmce());
    EXPECT_EQ(numbers("cen_tow")[nr(3)], 7);
}

// Each case works in a branch of its own, so the cases of one table do not meet.
class ListPriorities : public PriceListTest {
  protected:
    void lists(int branch, std::vector<int> ns) {
        set("p_zkld", Value(std::to_string(branch)));
        for (int n : ns) {
            const std::string s = std::to_string(n);
            list(n, "L" + s);
            goods_entry(n, "M" + s, 1, 0, n);
            assign("K" + s, n);
        }
    }
    // The numbers of the branch's lists by their names; each entry and customer followed its list.
    std::map<std::string, int> by_name() {
        const std::string zaklad = suite::zaklad();
        std::map<std::string, int> m;
        std::map<std::string, std::string> entries, customers;
        auto walk = [&](const char* alias, const char* key, auto&& take) {
            db::WorkArea& w = area(alias);
            for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
                w.go_to(r);
                if (db::field_text(w, "zaklad") == zaklad)
                    take(alltrim(db::field_text(w, key)).substr(1), db::field_text(w, "cennik"));
            }
        };
        walk("cennik", "nazwa", [&](std::string k, std::string n) { m["L" + k] = int(val(n)); });
        walk("cen_tow", "material", [&](std::string k, std::string n) { entries[k] = n; });
        walk("cenkontr", "kontrahent", [&](std::string k, std::string n) { customers[k] = n; });
        for (const auto& [name, n] : m) {
            EXPECT_EQ(entries[name.substr(1)], nr(n)) << name;
            EXPECT_EQ(customers[name.substr(1)], nr(n)) << name;
        }
        return m;
    }
};

TEST_F(ListPriorities, ANewPriorityShiftsTheRunAboveIt) {
    struct Case {
        int moved, priority;
        std::map<std::string, int> after;
    } cases[] = {
        {3, 1, {{"L0", 0}, {"L1", 2}, {"L2", 3}, {"L3", 1}, {"L4", 5}}},
        {1, 3, {{"L0", 0}, {"L1", 3}, {"L2", 2}, {"L3", 4}, {"L4", 5}}},
        {1, 7, {{"L0", 0}, {"L1", 7}, {"L2", 2}, {"L3", 3}, {"L4", 4}}},
    };
    int branch = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moved) + " to " + std::to_string(c.priority));
        lists(branch++, {0, 1, 2, 3, 4});
        ASSERT_TRUE(area("cennik").seek(Value(suite::zaklad() + nr(c.moved))));
        EXPECT_TRUE(pl::zm_prior(nr(c.priority)));
        EXPECT_EQ(by_name(), c.after);
        EXPECT_FALSE(fs::file(db::przeds_path() + "/" + pl::czmplik()));
    }
}

TEST_F(ListPriorities, RenumberingFromZeroKeepsTheOrder) {
    struct Case {
        std::vector<int> before;
        std::map<std::string, int> after;
        bool changed;
    } cases[] = {
        {{0, 2, 5}, {{"L0", 0}, {"L2", 1}, {"L5", 2}}, true},
        {{3, 4}, {{"L3", 0}, {"L4", 1}}, true},
        {{0, 1, 2}, {{"L0", 0}, {"L1", 1}, {"L2", 2}}, false},
    };
    set("p_query", Value(1));
    int branch = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.size());
        lists(branch++, c.before);
        EXPECT_EQ(pl::przen_prior(), c.changed);
        EXPECT_EQ(by_name(), c.after);
    }
}

}  // namespace
