// A sales save with its postings cut by a loss of power: unlike a kill, what the save wrote and
// did not force is gone. The postings' marks in the header are on the disk once the save has
// ended; a posting undone by the next start leaves every tag of the ledgers it wrote agreeing
// with its table, whichever of the table and its index the disk kept.
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/file_io.h"
#include "platform/core/strings.h"
#include "platform/suite/posting/pending.h"
#include "platform/suite/posting/posting_undo.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "tests/sales/driver/postings_fixture.h"
#include "tests/stock/journal_checks.h"
#include "tests/stock/lost_files.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace fs = std::filesystem;
using loss_testing::read_bytes;
using loss_testing::write_bytes;

// The files of the folder whose names begin with `stem` (case ignored), with their bytes.
std::map<fs::path, std::string> files_of(const std::string& folder, const std::string& stem) {
    std::map<fs::path, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() &&
            platform::upper_ascii(e.path().filename().string()).rfind(stem, 0) == 0)
            out[fs::canonical(e.path())] = read_bytes(e.path());
    return out;
}

// The files forced since the watch began, by path (a forcing's descriptor named as it stood).
std::set<std::string>& forced() {
    static std::set<std::string> f;
    return f;
}
void note_forced(const platform::fileio::FileEvent& e) {
    if (e.kind != platform::fileio::FileEvent::Kind::Sync || e.fd < 0) return;
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(e.fd);
    const ssize_t n = ::readlink(proc.c_str(), link, sizeof link - 1);
    if (n > 0) forced().insert(fs::path(std::string(link, static_cast<size_t>(n))).string());
}

class PostingsLoss : public driver_testing::PostingsSave {
  protected:
    void TearDown() override {
        platform::fileio::watch_files(nullptr);
        sales::set_save_point_hook({});
        platform::suite::set_posting_fault({});
        PostingsSave::TearDown();
    }
};

// An invoice of 5 of A saved to its end with every posting made (book, VAT, finance-accounting,
// settlement): the header's marks are written after the postings, and the save ends. A loss of
// power then leaves each file of NAGLOWEK as it was last forced; forced since the follow-up
// began, it holds the marks, else what it held when the follow-up began (no mark). After the
// next start the header still says the document is in the book, the VAT register,
// finance-accounting and the settlements.
TEST_F(PostingsLoss, TheMarksOfASavedDocumentsPostingsSurviveALossAfterTheSave) {
    std::map<fs::path, std::string> at_follow_up;
    sales::set_save_point_hook([&](std::string_view p) {
        if (p == "follow-up") {
            at_follow_up = files_of(db::przeds_path(), "NAGLOWEK.");
            forced().clear();
            platform::fileio::watch_files(note_forced);
        }
        return true;
    });
    begin();
    lines({{"A", 5}});
    passed_on();
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    platform::fileio::watch_files(nullptr);
    state_.reset();
    ASSERT_FALSE(at_follow_up.empty());
    db::areas().close_all();
    for (const auto& [path, bytes] : at_follow_up)
        if (!forced().count(path.string())) write_bytes(path, bytes);
    next_start();
    const std::vector<uint32_t> headers = live("naglowek");
    ASSERT_EQ(headers.size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(headers.front());
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(entries("ksiega", odn, "kwota").records, 1);
    EXPECT_GT(db::field_num(n, "lp"), 0);
    EXPECT_EQ(db::field_num(n, "do_vat"), 1);
    EXPECT_EQ(db::field_num(n, "do_fk"), 1);
    EXPECT_TRUE(db::field_value(n, "rozrach").as_log());
    journal_testing::expect_tags_agree(n, "NAGLOWEK");
}

// The save killed in its book posting, the entry appended to KSIEGA and its keys written, the
// undo notes on the disk; the loss leaves KSIEGA's table as it was before the save (empty) and
// its index with the entry's keys. The next start's undo takes the posting back: the book holds
// no entry, and no tag of KSIEGA names one.
TEST_F(PostingsLoss, APostingUndoneAfterALossLeavesTheLedgersTagsAgreeingWithIt) {
    db::areas().close_all();
    const std::map<fs::path, std::string> before = files_of(db::przeds_path(), "KSIEGA.");
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(loss_testing::killed_in_child([&] {
        restart();
        open_ledgers();
        settings();
        platform::suite::set_posting_fault([](std::string_view p) {
            if (p == "book:record") raise(SIGKILL);
        });
        begin();
        lines({{"A", 5}});
        passed_on();
        return sales::write_all(Value("tak"), Value(false), Value());
    }));
    // The table's file as the disk held it; its index as the killed station left it.
    for (const auto& [path, bytes] : before)
        if (path.extension() != ".cdx" && path.extension() != ".CDX") write_bytes(path, bytes);
    next_start();
    // No record: no tag names one.
    db::WorkArea& k = area("ksiega");
    db::AreaGuard g(k.number());
    EXPECT_EQ(k.table().record_count(), 0u);
    for (int o = 1; o <= k.order_count(); ++o) {
        k.set_order(o);
        EXPECT_EQ(k.order()->key_count(), 0u) << "tag " << k.order()->name();
    }
    k.set_order(0);
    ASSERT_EQ(live("naglowek").size(), 1u);
    area("naglowek").go_to(live("naglowek").front());
    EXPECT_EQ(db::field_num(area("naglowek"), "lp"), 0);
}

// The marks' forcing of NAGLOWEK cut by the loss: the table's file reached the disk with the
// marks, its index not (it holds the header as the follow-up found it, unposted). The note of
// the postings is still there, and the next start, naming the document, leaves every tag of
// NAGLOWEK agreeing with the table (the book's position set, lp > 0: the tag of the posted
// state names the header under its 'T').
TEST_F(PostingsLoss, AHeaderForcedApartFromItsIndexByALossAgreesWithItAfterTheNextStart) {
    static std::string cdx;
    static std::map<fs::path, std::string> at_follow_up;
    at_follow_up.clear();
    db::areas().close_all();
    ASSERT_TRUE(loss_testing::killed_in_child([&] {
        restart();
        open_ledgers();
        settings();
        sales::set_save_point_hook([](std::string_view p) {
            if (p == "follow-up") {
                at_follow_up = files_of(db::przeds_path(), "NAGLOWEK.");
                for (const auto& [path, bytes] : at_follow_up)
                    if (platform::upper_ascii(path.extension().string()) == ".CDX")
                        cdx = path.string();
                // Killed as the header's index is about to be forced (the page cache
                // holds the marks in both files).
                platform::fileio::watch_files([](const platform::fileio::FileEvent& e) {
                    forced().clear();
                    note_forced(e);
                    if (forced().count(cdx)) raise(SIGKILL);
                });
                // The header's files as the follow-up found them, for the parent.
                for (const auto& [path, bytes] : at_follow_up)
                    write_bytes(path.string() + ".follow-up", bytes);
            }
            return true;
        });
        begin();
        lines({{"A", 5}});
        passed_on();
        return sales::write_all(Value("tak"), Value(false), Value());
    }));
    // The index as the disk held it (as the follow-up found it); the table's file with the marks.
    bool put_back = false;
    for (const auto& e : fs::recursive_directory_iterator(db::przeds_path())) {
        const std::string name = e.path().string();
        if (!name.ends_with(".follow-up")) continue;
        const std::string file = name.substr(0, name.size() - std::string(".follow-up").size());
        if (platform::upper_ascii(fs::path(file).extension().string()) == ".CDX") {
            write_bytes(file, read_bytes(e.path()));
            put_back = true;
        }
    }
    for (const auto& e : files_of(db::przeds_path(), "NAGLOWEK."))
        if (e.first.string().ends_with(".follow-up")) fs::remove(e.first);
    ASSERT_TRUE(put_back);
    next_start();
    keys().key(platform::term::K_ENTER);
    platform::suite::tell_left_unposted();
    while (keys().pending() > 0) keys().read_key(1);
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").front());
    EXPECT_GT(db::field_num(n, "lp"), 0);
    journal_testing::expect_tags_agree(n, "NAGLOWEK");
}

}  // namespace
