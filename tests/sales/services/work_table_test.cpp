/*
 * Follows the work table tymczas from creation to removal. sales::przep_tymczas builds it empty,
 * with index tags chosen by its flags; the tests then check which lines the tags hold and in what
 * order. Its files go when a TymczasScope ends, also by an exception, or through
 * usun_martwe_tymczas when their process has died. File names depend on the process, so the tests
 * take the path from tymczas_base() while the table exists and look for the files afterwards.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/db/cdx_routines.h"
#include "platform/fs/identity.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

// Has no SetUp of its own: the tests build the table themselves, because its flags, or the failure
// to build it, are what they examine.
class ServicesWorkTable : public ServicesTest {
  protected:
    // Selects the orders one after another to read their names and ends on order 1, whatever was
    // selected before.
    std::vector<std::string> tags() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tymczas");
        for (int i = 1; i <= t.order_count(); ++i) {
            t.set_order(i);
            out.push_back(t.order()->name());
        }
        t.set_order(1);
        return out;
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
};

TEST_F(ServicesWorkTable, TagsFollowTheFlags) {
    // The first two tags are there in every case. A third is keyed on the price for a stocktaking,
    // on plu_z_kas for a cash register and on the link fields for links; inw_il adds a fourth to a
    // stocktaking. A flag that isn't logical, such as the text "T", counts as not given.
    struct Case {
        const char* what;
        Value inw, kasa, inw_il, powiaz;
        std::vector<std::string> tags;
        std::string trzy_key;
    } cases[] = {
        {"plain", {}, {}, {}, {}, {"JEDEN", "DWA"}, ""},
        {"stocktaking",
         Value(true),
         {},
         Value(true),
         {},
         {"JEDEN", "DWA", "TRZY", "CZTERY"},
         "str ( tymczas->cena, 13, 2 )"},
        {"stocktaking wins over the register",
         Value(true),
         Value(true),
         Value(false),
         {},
         {"JEDEN", "DWA", "TRZY"},
         "str ( tymczas->cena, 13, 2 )"},
        {"cash register", {}, Value(true), {}, {}, {"JEDEN", "DWA", "TRZY"}, "tymczas->plu_z_kas"},
        {"links",
         Value(false),
         Value(false),
         {},
         Value(true),
         {"JEDEN", "DWA", "TRZY"},
         "_pl( tymczas->powtyp+tymczas->powglow+tymczas->powwsp+ "
         "tymczas->material+str(tymczas->magazyn,3)+str(tymczas->cena,13,2))"},
        {"not logical", Value("T"), Value(1), {}, Value("T"), {"JEDEN", "DWA"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called again without closing anything, so from the second pass on it builds over the
        // table of the case before.
        ASSERT_TRUE(sales::przep_tymczas(c.inw, {}, c.kasa, c.inw_il, c.powiaz));
        db::WorkArea& t = area("tymczas");
        EXPECT_EQ(db::areas().current(), &t);
        EXPECT_EQ(t.table().record_count(), 0u);
        std::vector<std::string> got = tags();
        // Names are compared in capitals, so the case they are stored in doesn't matter. The cast
        // is needed because toupper is undefined for a negative char.
        for (auto& s : got)
            for (auto& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(got, c.tags);
        EXPECT_EQ(t.order_number(), 1);
        if (!c.trzy_key.empty()) {
            EXPECT_EQ(db::index_key(t, 3), c.trzy_key);
        }
        // The flags change the tags, not the structure: the field count is the same in every case.
        EXPECT_EQ(t.table().field_count(), 60);
    }
}

TEST_F(ServicesWorkTable, NewDocumentReplacesTheOldTableAndTheEndRemovesIt) {
    ASSERT_TRUE(sales::przep_tymczas());
    line({{"material", Value("A")}, {"ilosc", Value(2)}});
    // Kept now because the file checks need the path after the table is gone.
    const std::string base = sales::tymczas_base();
    EXPECT_NE(base.find(fs::nazwa_procesu() + "t"), std::string::npos);
    ASSERT_TRUE(sales::przep_tymczas());
    EXPECT_EQ(area("tymczas").table().record_count(), 0u);
    { sales::TymczasScope scope; }
    // The scope began after the table was made and still removes it: the area is closed and the
    // three files are deleted.
    EXPECT_EQ(db::areas().find("tymczas"), nullptr);
    EXPECT_FALSE(exists(base + ".dbf"));
    EXPECT_FALSE(exists(base + ".dbt"));
    EXPECT_FALSE(exists(base + ".cdx"));
}

TEST_F(ServicesWorkTable, ScopeRemovesTheTableWhenTheEditorFails) {
    std::string base;
    try {
        // Here the scope starts before the table exists; the throw below unwinds through its
        // destructor.
        sales::TymczasScope scope;
        ASSERT_TRUE(sales::przep_tymczas());
        base = sales::tymczas_base();
        throw std::runtime_error("editor failed");
    } catch (const std::runtime_error&) {
    }
    // A path that isn't empty proves the table was made before the throw. Without this the next
    // check could pass on a bare ".dbf".
    EXPECT_FALSE(base.empty());
    EXPECT_FALSE(exists(base + ".dbf"));
}

TEST_F(ServicesWorkTable, DeletedAndClearedLinesInTheTags) {
    ASSERT_TRUE(sales::przep_tymczas(Value(true), {}, {}, Value(true)));
    uint32_t a = line({{"material", Value("A")}, {"lp_dodat", Value(0)}});
    line({{"material", Value("B")}, {"lp_dodat", Value(2)}});
    uint32_t c = line({{"material", Value("C")}, {"lp_dodat", Value(1)}});
    db::WorkArea& t = area("tymczas");
    // Tag 4 sorts by lp_dodat with 0 last: C with 1, B with 2, then A with 0.
    t.set_order(4);
    t.go_top();
    EXPECT_EQ(t.recno(), c);  // numbered lines first, 0 after them
    t.go_bottom();
    EXPECT_EQ(t.recno(), a);
    t.go_to(c);
    t.delete_record();
    t.table().flush_record();
    t.set_order(1);
    // Three lines less the deleted C leave two keys, so the tag does not hold deleted lines.
    EXPECT_EQ(db::cmx_key_count(t), 2u);
}

TEST_F(ServicesWorkTable, RegisterTagLeavesOutLinesWithoutQuantityOrValue) {
    ASSERT_TRUE(sales::przep_tymczas({}, {}, Value(true)));
    line({{"plu_z_kas", Value("1")}, {"il_z_kas", Value(1)}, {"wart_z_kas", Value(3)}});
    line({{"plu_z_kas", Value("2")}, {"il_z_kas", Value(0)}, {"wart_z_kas", Value(3)}});
    line({{"plu_z_kas", Value("3")}, {"il_z_kas", Value(1)}, {"wart_z_kas", Value(0)}});
    db::WorkArea& t = area("tymczas");
    t.set_order(3);
    // Of the three lines the second has no quantity and the third no value, which leaves one key.
    EXPECT_EQ(db::cmx_key_count(t), 1u);
}

// A process killed while it edits leaves its table behind; the next one to start clears it,
// and never the table of a process that is alive.
TEST_F(ServicesWorkTable, TableOfAKilledProcessIsClearedByTheNext) {
    ASSERT_TRUE(sales::przep_tymczas());
    const std::string mine = sales::tymczas_base();
    // The child's path depends on its own process, so it has to be sent to the parent.
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipefd[0]);
        bool ok = sales::przep_tymczas();
        std::string base = ok ? sales::tymczas_base() : std::string();
        // The newline makes the message one byte long when the table could not be made, which the
        // parent's check for more than one byte catches. SIGKILL then ends the child with no
        // destructor run, so its files stay.
        base += "\n";
        (void)!::write(pipefd[1], base.data(), base.size());
        ::raise(SIGKILL);
        ::_exit(1);
    }
    ::close(pipefd[1]);
    char buf[4096] = {};
    // Waits for the child's message. With the parent's write end closed, a child that dies
    // silently gives an end of file here instead of a wait without end.
    ssize_t n = ::read(pipefd[0], buf, sizeof buf - 1);
    ::close(pipefd[0]);
    // The child is reaped before the clearing, since a process that has ended but was not waited
    // for still has its process entry.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(n, 1);
    std::string theirs(buf, static_cast<size_t>(n) - 1);
    ASSERT_NE(theirs, mine);
    ASSERT_TRUE(exists(theirs + ".dbf"));
    EXPECT_GE(sales::usun_martwe_tymczas(), 2);
    EXPECT_FALSE(exists(theirs + ".dbf"));
    EXPECT_FALSE(exists(theirs + ".cdx"));
    // The parent is alive, so its own table must keep both its file and its open area.
    EXPECT_TRUE(exists(mine + ".dbf"));
    EXPECT_NE(db::areas().find("tymczas"), nullptr);
}

TEST_F(ServicesWorkTable, TableThatCannotBeMadeGivesFalseAndNoFiles) {
    open("NAGLOWEK");
    // The selected area is noted because a failed build must leave the selection as it found it.
    const int selected = area("naglowek").number();
    db::areas().select_area(selected);
    const std::string folder = db::przeds_path();
    db::set_przeds_path(folder + "/brak");  // a work folder that does not exist
    EXPECT_FALSE(sales::przep_tymczas());
    // Restored before the checks, so that a failed one can't leave the missing folder set for the
    // teardown.
    db::set_przeds_path(folder);
    EXPECT_EQ(db::areas().current_area(), selected);
    EXPECT_EQ(db::areas().find("tymczas"), nullptr);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
