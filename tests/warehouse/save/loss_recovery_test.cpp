// A warehouse save cut by a loss of power: unlike a kill, what the save wrote and did not force
// is gone from the disk. Each test runs the save in a forked station killed at a journal point,
// then makes the folder what the disk would hold there (the files not forced since the save
// began put back as they were), and starts the program's recovery on it: the document is whole
// or absent, the stock it moved is all there, every tag agrees with its table, and the folder
// takes the next save.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/stock/lost_files.h"
#include "tests/support/next_start.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

namespace fs = std::filesystem;
using loss_testing::read_bytes;
using loss_testing::write_bytes;

std::string upper_name(const fs::path& p) {
    return platform::upper_ascii(p.filename().string());
}

// The files of a folder by name, with their bytes.
using Files = std::map<std::string, std::string>;

class PowerLoss : public WarehouseSave {
  protected:
    // The folder's files as the disk holds them now (every table closed, so written out).
    Files disk_now() {
        db::areas().close_all();
        Files out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file())
                out[fs::relative(e.path(), dir).string()] = read_bytes(e.path());
        return out;
    }
    // Puts back the bytes `before` holds of each file whose name `lost` takes (a file made
    // since is removed): what a disk that never got those files' writes holds.
    void lose(const Files& before, const std::function<bool(const std::string&)>& lost) {
        db::areas().close_all();
        std::vector<fs::path> made;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string name = fs::relative(e.path(), dir).string();
            if (e.is_regular_file() && lost(upper_name(name)) && !before.count(name))
                made.push_back(e.path());
        }
        for (const fs::path& p : made) fs::remove(p);
        for (const auto& [name, bytes] : before)
            if (lost(upper_name(name))) write_bytes(fs::path(dir) / name, bytes);
    }
    // Runs `work` in a forked station killed at the first journal point named `point`; true
    // when it died there.
    bool killed_at(std::string_view point, const std::function<bool()>& work) {
        db::areas().close_all();
        const std::string at(point);
        return loss_testing::killed_in_child([&] {
            restart();
            stock::set_journal_point_hook([at](std::string_view p) {
                if (p == at) raise(SIGKILL);
            });
            return work();
        });
    }
    // The next start's recoveries, its messages answered; what it said while it recovered.
    std::string next_start() {
        zel_test::recover_before_tables();
        restart();
        std::string said;
        bool recovering = true;
        keys().action([&] {
            if (recovering) said += platform::term::screen_text();
        });
        for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
        zel_test::recover_with_tables();
        recovering = false;
        while (keys().pending() > 0) keys().read_key(1);
        return said;
    }
    static bool master(const std::string& name) {
        for (const char* m : {"NAGLOWEK.", "POZYCJE.", "STAN_MAG.", "DOKUMENT."})
            if (name.rfind(m, 0) == 0) return true;
        return false;
    }
    // The purchase of 4 of A at 10.00 (a new lot) and 2 of B at 5.00 whole after the start: A's
    // card from 10 to 14 with the lot of 4 beside those of 4 and 6, B's lot and card from 5 to
    // 7, no journal left, every tag agreeing.
    void expect_purchase_whole() {
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(live("pozycje").size(), 2u);
        EXPECT_EQ(card_quantity("A"), 14);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6, 4}));
        EXPECT_EQ(card_quantity("B"), 7);
        EXPECT_EQ(lot_quantities("B"), (std::vector<double>{7}));
        expect_consistent();
        expect_tags_agree_everywhere();
    }
    void expect_tags_agree_everywhere() {
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG", "DOKUMENT"})
            journal_testing::expect_tags_agree(area(t), t);
    }
};

// A move of 3 of A from warehouse 1 to warehouse 3, where A has no card: the card and the lot
// of warehouse 3 are appended while the move is edited, and the journal copies of them are
// changes of those new records. A loss after the journal's commit, before any master reached
// the disk, leaves the masters as they were before the move: the start's replay makes the
// card and the lot of warehouse 3 (3 each) beside taking 3 off A's lot at 2.00 in warehouse 1
// (4 to 1) and off its card (10 to 7).
TEST_F(PowerLoss, AMoveCommittedBeforeALossMakesTheCardAndLotItAppendedInTheTarget) {
    const Files before = disk_now();
    ASSERT_TRUE(killed_at("stage 30", [&] {
        begin_wh("8");
        rows({{"A", 3, 2.0, 1, 3}});
        return save_wh();
    }));
    lose(before, master);
    next_start();
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(live("naglowek").size(), 2u);
    EXPECT_EQ(live("pozycje").size(), 2u);
    EXPECT_EQ(card_quantity("A", 1), 7);
    EXPECT_EQ(lot_quantities("A", 1), (std::vector<double>{1, 6}));
    EXPECT_EQ(card_quantity("A", 3), 3);
    EXPECT_EQ(lot_quantities("A", 3), (std::vector<double>{3}));
    expect_consistent();
    expect_tags_agree_everywhere();
}

// A purchase of 4 of A at a new price (10.00) and 2 of B at its own (5.00), the lot of A made
// while the purchase is edited, committed and lost before the masters reached the disk: the start's replay makes the lot at 10.00 (4), raises A's card from 10 to 14 and B's
// lot and card from 5 to 7.
TEST_F(PowerLoss, APurchaseCommittedBeforeALossMakesItsNewLot) {
    const Files before = disk_now();
    ASSERT_TRUE(killed_at("stage 30", [&] {
        begin_wh("4");
        rows({{"A", 4, 10.0}, {"B", 2, 5.0}});
        // The item form's check takes the new lot on (made then) as the editor does.
        stock::ZdjZap1Args z;
        z.cOperacja = "przychod";
        z.nOperKier = 1;
        z.cMater = "A";
        z.nMag = 1;
        z.nCena = 10.0;
        z.nilNowa = 4;
        return stock::zdj_zap1(z) && save_wh();
    }));
    lose(before, master);
    next_start();
    expect_purchase_whole();
}

// A loss after the journal's header table took its name (its control record alone, mark 0),
// before its two line tables reached the disk: they are left empty files, or torn, or not
// there at all; or the header table itself is torn, cut before its control record, or not
// there beside the line tables. Nothing of the journal was committed, so nothing of it is
// kept: the start discards it and says so, the masters are as before the save, and the next purchase (3 of B
// at 5.00) is saved: B's lot and card from 5 to 8.
TEST_F(PowerLoss, AJournalLostBeforeItsLineTablesReachedTheDiskIsDiscardedAndTheNextSaveGoesOn) {
    // What the loss leaves of each file of the journal (its name given: the header table's
    // files are TRANNAGL's).
    const struct {
        const char* name;
        std::function<void(const fs::path&, const std::string&)> left;
    } cases[] = {
        {"line tables empty",
         [](const fs::path& p, const std::string& n) {
             if (n.rfind("TRANNAGL.", 0) != 0) write_bytes(p, "");
         }},
        {"line tables torn",
         [](const fs::path& p, const std::string& n) {
             if (n.rfind("TRANNAGL.", 0) != 0) write_bytes(p, read_bytes(p).substr(0, 20));
         }},
        {"line tables missing",
         [](const fs::path& p, const std::string& n) {
             if (n.rfind("TRANNAGL.", 0) != 0) fs::remove(p);
         }},
        {"header table torn, line tables empty",
         [](const fs::path& p, const std::string& n) {
             write_bytes(p, n == "TRANNAGL.DBF" ? read_bytes(p).substr(0, 100) : "");
         }},
        {"header table cut before its control record",
         [](const fs::path& p, const std::string& n) {
             if (n == "TRANNAGL.DBF") {
                 const std::string b = read_bytes(p);
                 const size_t header = static_cast<unsigned char>(b[8]) |
                                       (static_cast<unsigned char>(b[9]) << 8);
                 write_bytes(p, b.substr(0, header + 3));
             }
         }},
        {"header table missing, line tables empty",
         [](const fs::path& p, const std::string& n) {
             if (n.rfind("TRANNAGL.", 0) == 0)
                 fs::remove(p);
             else
                 write_bytes(p, "");
         }},
    };
    const Files before = disk_now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lose(before, [](const std::string&) { return true; });
        ASSERT_TRUE(killed_at("created", [&] {
            begin_wh("4");
            rows({{"A", 4, 10.0}});
            return save_wh();
        }));
        lose(before, master);
        std::vector<fs::path> journal;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            const std::string name = upper_name(e.path());
            if (name.rfind("TRANPOZ.", 0) == 0 || name.rfind("TRANMAG.", 0) == 0 ||
                name.rfind("TRANNAGL.", 0) == 0)
                journal.push_back(e.path());
        }
        ASSERT_GE(journal.size(), 5u);
        for (const fs::path& p : journal) c.left(p, upper_name(p));
        const std::string said = next_start();
        EXPECT_FALSE(journal_left());
        EXPECT_NE(said.find("Przerwany dokument trzeba"), std::string::npos) << said;
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        begin_wh("4");
        rows({{"B", 3, 5.0}});
        EXPECT_TRUE(save_wh());
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(card_quantity("B"), 8);
        EXPECT_EQ(lot_quantities("B"), (std::vector<double>{8}));
        EXPECT_FALSE(journal_left());
        expect_consistent();
    }
}

// A purchase whose masters were being forced, each table and its index at the same time on
// different threads, when the power went: the journal's mark still 30, one of the two files of
// each master on the disk as the save left it and the other as before the save. The start's
// replay leaves the purchase whole (a lot of A at 10.00 with 4, B's lot raised to 7) and every
// tag of every master agreeing with its table, whichever of the two the disk kept.
TEST_F(PowerLoss, AReplayAfterTablesAndIndexesWereForcedApartLeavesEveryTagAgreeing) {
    const struct {
        const char* name;
        bool index_lost;  // else the table's file
    } cases[] = {{"tables without their indexes", true}, {"indexes without their tables", false}};
    const Files before = disk_now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lose(before, [](const std::string&) { return true; });
        ASSERT_TRUE(killed_at("forced NAGLOWEK", [&] {
            begin_wh("4");
            rows({{"A", 4, 10.0}, {"B", 2, 5.0}});
            return save_wh();
        }));
        lose(before, [&](const std::string& name) {
            if (!master(name)) return false;
            const bool index = name.size() > 4 && name.substr(name.size() - 4) == ".CDX";
            return index == c.index_lost;
        });
        next_start();
        expect_purchase_whole();
    }
}

}  // namespace
