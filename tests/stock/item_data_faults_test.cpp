// A document save that carries item additional data, killed at every point of the journal's
// work and of the transfer of the item data, and recovered afterwards: the document and its
// item data are there together, or the document is absent and the reference keeps the rows it
// had before; no transfer is left half done.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "goods/adddata/item_data.h"
#include "journal_fixture.h"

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

    // Runs the save in a child killed at point n of the journal and the transfer together.
    // True when the child got that far; *marker receives the child's process marker.
    bool save_killed_at(int n, std::string* marker) {
        int fd[2];
        if (pipe(fd) != 0) return false;
        db::areas().close_all();
        pid_t pid = fork();
        if (pid == 0) {
            close(fd[0]);
            int seen = 0;
            try {
                start_run();
                open_item_data();
                const std::string m = goods::process_marker();
                (void)!write(fd[1], m.data(), m.size());
                close(fd[1]);
                auto hook = [&](std::string_view) {
                    if (++seen == n) raise(SIGKILL);
                };
                stock::set_journal_point_hook(hook);
                goods::set_item_data_point_hook(hook);
                _exit(save_with_item_data() ? 0 : 3);
            } catch (...) {
                _exit(4);
            }
        }
        close(fd[1]);
        char buf[16] = {};
        const ssize_t got = read(fd[0], buf, sizeof buf);
        close(fd[0]);
        if (got > 0) *marker = std::string(buf, static_cast<size_t>(got));
        int status = 0;
        waitpid(pid, &status, 0);
        start_run();
        open_item_data();
        if (WIFSIGNALED(status)) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "point " << n;
        return false;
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
    const std::string base = folder->path() + "-base";
    db::areas().close_all();
    std::filesystem::copy(folder->path(), base, std::filesystem::copy_options::recursive);
    int n = 1;
    int saved_runs = 0, lost_runs = 0;
    for (; n < 200; ++n) {
        db::areas().close_all();
        std::filesystem::remove_all(folder->path());
        std::filesystem::copy(base, folder->path(), std::filesystem::copy_options::recursive);
        start_run();
        std::string marker;
        if (!save_killed_at(n, &marker)) break;
        expect_consistent(n, marker);
        (records("NAGLOWEK", "odnosnik", "2").empty() ? lost_runs : saved_runs)++;
        if (HasFatalFailure()) break;
    }
    std::filesystem::remove_all(base);
    // Kills fell both before and after the point of no return, and inside the transfer.
    EXPECT_GT(saved_runs, 5);
    EXPECT_GT(lost_runs, 1);
    EXPECT_LT(n, 200);
    // The last run was not killed: everything is in place.
    EXPECT_EQ(values_of(kRef), (std::vector<std::string>{"1=new1", "2=new2", "3=new3", "4=new4"}));
    EXPECT_EQ(intents(), 0u);
}

}  // namespace
