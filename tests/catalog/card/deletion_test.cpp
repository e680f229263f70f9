// Deletion of a goods item: the refusals that keep everything, the removal of what hangs on
// the goods item, and a deletion killed at every step between two changes, completed by the
// next run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "card_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;
namespace db = platform::db;

namespace {

class Deletion : public CardTest {
  protected:
    // MLEKO in warehouses 1 and 2 with lots, group membership, a price-list entry, a
    // substitute relation and an additional barcode; SER as a bystander.
    void goods_with_links() {
        mleko1 = card("MLEKO", 1);
        analytic("MLEKO", 1, 5, 3);
        analytic("MLEKO", 1, 6, 0);
        mleko2 = card("MLEKO", 2);
        analytic("MLEKO", 2, 5, 4);
        ser = card("SER", 1);
        analytic("SER", 1, 9, 1);
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"grupa", Value("G1")},
                         {"material", Value("MLEKO")}});
        add("cen_tow", {{"zaklad", Value("1")},
                        {"cennik", Value("C1")},
                        {"czy_grupa", Value(" ")},
                        {"material", Value("MLEKO")},
                        {"magazyn", Value(1)}});
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("SER")},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value("MLEKO")},
                       {"mag_zam", Value(1)}});
        add("kodykres", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"material", Value("MLEKO")},
                         {"magazyn", Value(1)},
                         {"kodpaskowy", Value("123")}});
    }
    size_t stock_rows(const char* mat, int mag) {
        return records("11", mat, mag).size() + records("0 ", mat, mag).size();
    }
    bool deleted_whole() {
        return stock_rows("MLEKO", 1) == 0 && count("matgrupy", "material", "MLEKO") == 0 &&
               count("cen_tow", "material", "MLEKO") == 0 &&
               count("zamien", "zamiennik", "MLEKO") == 0 &&
               count("kodykres", "material", "MLEKO") == 0;
    }
    bool untouched() {
        return stock_rows("MLEKO", 1) == 3 && count("matgrupy", "material", "MLEKO") == 1 &&
               count("cen_tow", "material", "MLEKO") == 1 &&
               count("zamien", "zamiennik", "MLEKO") == 1 &&
               count("kodykres", "material", "MLEKO") == 1;
    }
    void reopen() {
        ASSERT_TRUE(db::_open_set(
            "STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE|OPAKOW|ZAMIEN|KODYKRES|MATGRUPY|MATKONTA|CEN_TOW|"
            "KNT_OPAK|ZAMOW",
            ""));
    }
    uint32_t mleko1 = 0, mleko2 = 0, ser = 0;
};

TEST_F(Deletion, RemovesTheGoodsItemWithWhatHangsOnIt) {
    goods_with_links();
    stan().go_to(mleko1);
    keys().type("T");  // it is a substitute of another goods item
    EXPECT_TRUE(goods::del_mater(true));
    EXPECT_TRUE(deleted_whole());
    EXPECT_EQ(stock_rows("MLEKO", 2), 2u);  // the other warehouse stays
    EXPECT_EQ(stock_rows("SER", 1), 2u);
    const auto lines = log_lines(6015);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Mat.:MLEKO|  1|"), std::string::npos) << lines[0];
    EXPECT_FALSE(any_record_file());
    EXPECT_EQ(keys().pending(), 0u);
}

// The additional data locked elsewhere when the deletion reaches them: group membership,
// substitutes, barcodes and price-list entries are already removed, so the goods item cannot
// stay as it was; the deletion stays recorded and the next run, the data free again, completes
// it whole instead of leaving a goods item stripped of its price-list entries.
TEST_F(Deletion, ANeighbourRefusingPartWayLeavesTheDeletionToBeCompleted) {
    goods_with_links();
    bool data_locked = true;
    stand_in(goods::del_mat_dod_entry, [&](std::string_view) { return !data_locked; });
    stan().go_to(mleko1);
    keys().type("T");            // it is a substitute of another goods item
    keys().key(term::K_ENTER).key(term::K_ENTER);  // the refusal, the completion to come
    EXPECT_FALSE(goods::del_mater(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(any_record_file());
    EXPECT_TRUE(log_lines(6015).empty());
    data_locked = false;
    EXPECT_TRUE(goods::finish_interrupted_goods_changes());
    EXPECT_FALSE(any_record_file());
    EXPECT_TRUE(deleted_whole());
    EXPECT_EQ(stock_rows("MLEKO", 2), 2u);
    EXPECT_EQ(stock_rows("SER", 1), 2u);
    EXPECT_EQ(log_lines(6015).size(), 1u);
}

TEST_F(Deletion, RefusalsKeepEverything) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<int> keys;
    };
    const std::vector<Case> cases = {
        {"packaging side of a link",
         [&] {
             add("opakow", {{"zaklad", Value("1")},
                            {"material", Value("SER")},
                            {"mag_mat", Value(1)},
                            {"typ", Value(" ")},
                            {"opakowanie", Value("MLEKO")},
                            {"mag_opak", Value(1)}});
         },
         {term::K_ENTER}},
        {"goods side of a link",
         [&] {
             add("opakow", {{"zaklad", Value("1")},
                            {"material", Value("MLEKO")},
                            {"mag_mat", Value(1)},
                            {"typ", Value(" ")},
                            {"opakowanie", Value("BUTELKA")}});
         },
         {term::K_ENTER}},
        {"used on documents, answered no",
         [&] {
             add("pozycje", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value("1")},
                             {"material", Value("MLEKO")},
                             {"magazyn", Value(1)}});
         },
         {'N'}},
        {"substitute, answered no", [] {}, {'N'}},
        {"recipe component",
         [&] {
             add("skladnik", {{"przeds", Value("0001")},
                              {"zaklad", Value("1")},
                              {"skladniki", Value("         7")},
                              {"material", Value("MLEKO")},
                              {"magazyn", Value(1)}});
         },
         {'T', term::K_ENTER}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::areas().close_all();
        zel_test::remove_tree(dir);
        folder.reset();
        SetUp();
        goods_with_links();
        c.arrange();
        for (int k : c.keys) keys().key(k);
        stan().go_to(mleko1);
        EXPECT_FALSE(goods::del_mater(true));
        EXPECT_TRUE(untouched());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_FALSE(any_record_file());
        EXPECT_TRUE(log_lines(6015).empty());
    }
}

TEST_F(Deletion, KilledAtEveryStepIsCompletedByTheNextRun) {
    goods_with_links();
    // A recipe product whose lines go with it.
    change(mleko1, {{"typ_rec", Value(1)}, {"skladniki", Value("        12")}});
    for (const char* m : {"SER", "JAJA"})
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value("        12")},
                         {"material", Value(m)},
                         {"magazyn", Value(2)}});
    db::areas().close_all();
    const std::string base = folder->path() + "-base";
    zel_test::copy_tree(folder->path(), base);
    int n = 1;
    for (; n < 60; ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n));
        db::areas().close_all();
        zel_test::remove_tree(folder->path());
        zel_test::copy_tree(base, folder->path());
        pid_t pid = ::fork();
        if (pid == 0) {
            int seen = 0;
            try {
                reopen();
                // The steps between changes are counted; the n-th kills the process.
                install_neighbours([&](std::string_view) {
                    if (++seen == n) ::raise(SIGKILL);
                });
                area("stan_mag").go_to(mleko1);
                keys().type("T").type("T");  // substitute question, recipe question
                const bool ok = goods::del_mater(false);
                ::_exit(ok ? 0 : 3);
            } catch (...) {
                ::_exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        reopen();
        const bool killed = WIFSIGNALED(status);
        if (!killed) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        if (killed) {
            EXPECT_TRUE(any_record_file());
        }
        // The next run.
        EXPECT_TRUE(goods::finish_interrupted_goods_changes());
        EXPECT_FALSE(any_record_file());
        EXPECT_TRUE(deleted_whole());
        EXPECT_EQ(count("skladnik", "skladniki", "12"), 0u);
        EXPECT_EQ(stock_rows("MLEKO", 2), 2u);
        EXPECT_EQ(stock_rows("SER", 1), 2u);
        EXPECT_GE(log_lines(6015).size(), 1u);
        if (!killed) break;
    }
    EXPECT_GT(n, 5);  // the deletion has several steps, each was a kill point
    zel_test::remove_tree(base);
}

// The deletion killed before each change it makes to a file: after the next run's completion
// the goods item is deleted whole with its recipe lines, or stands whole, and every index
// agrees with its table.
TEST_F(Deletion, KilledAtEveryFileChangeTheGoodsItemIsWhollyThereOrGone) {
    goods_with_links();
    change(mleko1, {{"typ_rec", Value(1)}, {"skladniki", Value("        12")}});
    for (const char* m : {"SER", "JAJA"})
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value("        12")},
                         {"material", Value(m)},
                         {"magazyn", Value(2)}});
    reopen();
    const size_t mleko_before = stock_rows("MLEKO", 2), ser_before = stock_rows("SER", 1);
    db::areas().close_all();
    int deleted = 0, kept = 0;
    zel_test::KillLoop loop;
    loop.folder = folder->path();
    loop.limit = 1000;
    loop.child = [&](int n) {
        reopen();
        area("stan_mag").go_to(mleko1);
        keys().type("T").type("T");  // substitute question, recipe question
        zel_test::die_at_file_change(n, 3);
        return goods::del_mater(false);
    };
    loop.check = [&](const zel_test::KillRun&) {
        reopen();
        EXPECT_TRUE(goods::finish_interrupted_goods_changes());
        EXPECT_FALSE(any_record_file());
        EXPECT_EQ(stock_rows("SER", 1), ser_before);
        if (count("skladnik", "skladniki", "12") == 0) {
            ++deleted;
            EXPECT_TRUE(deleted_whole());
            EXPECT_EQ(stock_rows("MLEKO", 2), 2u);
        } else {
            ++kept;
            EXPECT_TRUE(untouched());
            EXPECT_EQ(count("skladnik", "skladniki", "12"), 2u);
            EXPECT_EQ(stock_rows("MLEKO", 2), mleko_before);
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 10 / zel_test::file_kill_step(3));
    EXPECT_GT(deleted, 1);
    EXPECT_GT(kept, 0);
}

}  // namespace
