// A document save that carries item additional data, killed at every point of the journal's
// work and of the transfer of the item data, and recovered afterwards: the document and its
// item data are there together, or the document is absent and the reference keeps the rows it
// had before; no transfer is left half done.
#include <fcntl.h>
#include <unistd.h>

#include "goods/adddata/item_data.h"
#include "journal_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using namespace journal_testing;

const std::vector<Line> kFirst = {{"A", 1}, {"B", 2}};
const std::vector<Line> kSecond = {{"A", 2}, {"B", 3}, {"C", 4}, {"D", 5}};
const char* kRef = "     2";

class ItemDataFaults : public JournalTest {
  protected:
    void SetUp() override {
        JournalTest::SetUp();
        goods::process_marker();  // this process's name is claimed before any child's
        open_item_data();
    }
    void open_item_data() { ASSERT_TRUE(db::_open_set("POZYDOD", "S")); }

    void add_row(const std::string& odnosnik, int item, const std::string& value) {
        db::WorkArea& w = area("POZYDOD");
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(w, "zaklad", Value("1"));
        db::put_field(w, "odnosnik", Value(odnosnik));
        db::put_field(w, "nr_poz", Value(platform::str(item, 5)));
        db::put_field(w, "nr_pola", Value(platform::str(1, 4)));
        db::put_field(w, "typ", Value("C"));
        db::put_field(w, "dlugosc", Value(20));
        db::put_field(w, "wartosc", Value(value));
        db::_db_unlock(0);
    }
    // "item=value" of the live rows of a reference (or marker), sorted; rows of branch "*"
    // count under "intent".
    std::vector<std::string> values_of(const std::string& odnosnik) {
        std::vector<std::string> out;
        db::WorkArea& w = area("POZYDOD");
        db::AreaGuard g(w.number());
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            if (db::field_text(w, "odnosnik") != odnosnik) continue;
            if (db::field_text(w, "zaklad") == "*")
                out.push_back("intent");
            else
                out.push_back(platform::alltrim(db::field_text(w, "nr_poz")) + "=" +
                              platform::rtrim(db::field_text(w, "wartosc")));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    size_t intents() {
        size_t n = 0;
        for (uint32_t r : records("POZYDOD", "zaklad", "*")) n += r > 0;
        return n;
    }

    // A save of document 2 whose four items carry item data (temporary rows of this process),
    // as the sales driver saves it: the item data recorded before the journal is complete and
    // the reference handed to the replay.
    bool save_with_item_data() {
        const std::string marker = goods::process_marker();
        for (int i = 1; i <= 4; ++i) add_row(marker, i, "new" + std::to_string(i));
        if (!lock_masters()) return stock::zamk_all1(Value(false), Value(true));
        if (!stock::old_trans(Value("0001"), Value(false)) || !stock::zaloz_trans(Value(false)))
            return stock::zamk_all1(Value(false), Value(true), {}, {}, Value(0));
        if (!fill_journal(2, 2, kSecond) || !goods::prepare_item_data_transfer(kRef))
            return stock::zamk_all1(Value(true), Value(true), {}, {}, Value(0));
        stock::zazn_wyk(stock::kStageComplete);
        bool ok = stock::wpisz_trans(Value("0001"), Value(false), Value(true), {}, {}, Value(kRef));
        db::_db_unlock(2);
        return ok;
    }

    void expect_consistent(int n, const std::string& child_marker) {
        SCOPED_TRACE("killed at point " + std::to_string(n));
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        const bool saved = records("NAGLOWEK", "odnosnik", "2").size() == 1;
        EXPECT_EQ(records("POZYCJE", "odnosnik", "2").size(), saved ? kSecond.size() : 0u);
        const std::vector<std::string> want =
            saved ? std::vector<std::string>{"1=new1", "2=new2", "3=new3", "4=new4"}
                  : std::vector<std::string>{"1=old1", "5=old5"};
        EXPECT_EQ(values_of(kRef), want) << (saved ? "saved" : "not saved");
        // The document of the first save keeps its own data throughout.
        EXPECT_EQ(values_of("     1"), std::vector<std::string>{"1=first"});
        if (saved) {
            EXPECT_TRUE(values_of(child_marker).empty());
        }
        // No transfer stays recorded for a document that is complete.
        if (saved) {
            EXPECT_EQ(intents(), 0u);
        }
    }
};

TEST_F(ItemDataFaults, KilledSaveNeverSeparatesADocumentFromItsItemData) {
    ASSERT_TRUE(save_document(1, 1, kFirst));
    add_row("     1", 1, "first");
    // Rows the reference held before (an earlier version of the document's data).
    add_row(kRef, 1, "old1");
    add_row(kRef, 5, "old5");
    // Each child tells its process marker through a pipe, read after the child has ended.
    int fd[2];
    ASSERT_EQ(pipe(fd), 0);
    ASSERT_EQ(fcntl(fd[0], F_SETFL, O_NONBLOCK), 0);
    int saved_runs = 0, lost_runs = 0;
    // The save killed at each point of the journal and the transfer together, then before each
    // change it makes to a file; the run's start is made once.
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        goods::set_item_data_point_hook(kill_at);
    });
    zel_test::KillLoop loop;
    loop.folder = folder->path();
    loop.limit = 199;
    loop.prepare = [&] { start_run(); };
    loop.child = [&](int n) {
        if (!db::_open_set(kMasters, "")) return false;
        open_item_data();
        const std::string m = goods::process_marker();
        (void)!write(fd[1], m.data(), m.size());
        rounds.arm(n);
        return save_with_item_data();
    };
    loop.check = [&](const zel_test::KillRun& run) {
        char buf[16] = {};
        const ssize_t got = read(fd[0], buf, sizeof buf);
        const std::string marker = got > 0 ? std::string(buf, static_cast<size_t>(got)) : "";
        start_run();
        open_item_data();
        // The run that was not killed is checked below.
        if (!run.killed) return;
        expect_consistent(run.point, marker);
        zel_test::expect_open_tables_agree();
        (records("NAGLOWEK", "odnosnik", "2").empty() ? lost_runs : saved_runs)++;
    };
    const auto [killed, changes] = rounds.run(loop, 600);
    close(fd[0]);
    close(fd[1]);
    // Kills fell both before and after the point of no return, and inside the transfer.
    EXPECT_GT(saved_runs, 5);
    EXPECT_GT(lost_runs, 1);
    EXPECT_LT(killed, 199);
    EXPECT_GT(changes, 10);
    // The last run was not killed: everything is in place.
    EXPECT_EQ(values_of(kRef), (std::vector<std::string>{"1=new1", "2=new2", "3=new3", "4=new4"}));
    EXPECT_EQ(intents(), 0u);
}

}  // namespace
