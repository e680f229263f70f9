// The warehouse saves cut short by a loss of power before each change they make to a file (the
// journal, the masters and their indexes, the counter): after the next start's recoveries, as
// the program makes them, every document is whole or not there, a loss after the journal's
// commit leaves it whole with the lots it adds, every tag agrees with its table, the ledger's
// rules hold, nothing told as saved is lost, and the next save works.
#include <dirent.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/term/keys.h"
#include "stock/journal/journal_internal.h"
#include "stock/stock.h"
#include "tests/support/folder_tree.h"
#include "tests/support/next_start.h"
#include "tests/support/power_loss.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

class WarehousePowerLoss : public WarehouseSave {
  protected:
    // The next start, as far as its main menu: the postings and quantities a dead station left
    // undone, the tables opened, the journal finished (a question it asks answered with Enter).
    void next_start() {
        zel_test::recover_before_tables();
        restart();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
        zel_test::recover_with_tables();
        while (keys().pending() > 0) keys().read_key(1);
    }
    static zel_test::TablesState documents_and_stock() {
        // The save's time and the day's dates it stamps left out.
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag", "dokument"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    }
    // The loss loop of a warehouse document of the operation with the rows; the next save is a
    // receipt of 1 of B at 5.00.
    zel_test::PowerLossLoop loop_of(const std::string& operacja, std::vector<WhRow> rs) {
        db::areas().close_all();
        zel_test::PowerLossLoop loop;
        loop.folder = dir;
        loop.open = [this, operacja, rs] {
            start_of_run();
            open_run_tables();
            begin_wh(operacja);
            rows(rs);
        };
        loop.work = [this] { return save_wh(); };
        loop.recover = [this] { next_start(); };
        loop.state = [] { return documents_and_stock(); };
        loop.more = [this] {
            std::vector<std::string> out;
            if (journal_left()) out.push_back("a journal is left after the start");
            return out;
        };
        loop.again = [this] {
            next_start();
            begin_wh("4");
            rows({{"B", 1, 5.0}});
            return save_wh();
        };
        return loop;
    }
};

// A purchase receipt of 5 of A at 2.50 (a new lot: A has lots at 2.00 and 3.00 only) and 3 of B
// at 5.00 (B's lot raised).
TEST_F(WarehousePowerLoss, APurchaseKilledByAPowerLossAtEveryChange) {
    const zel_test::PowerLossResult r =
        zel_test::lose_power_at_every_change(loop_of("4", {{"A", 5, 2.5}, {"B", 3, 5.0}}));
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    EXPECT_GT(r.points - r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// The same purchase after an earlier one: its journal is made of the tables the earlier save
// made ahead for it.
TEST_F(WarehousePowerLoss, APurchaseAfterAnotherKilledByAPowerLossAtEveryChange) {
    restart();
    begin_wh("4");
    rows({{"B", 1, 5.0}});
    ASSERT_TRUE(save_wh());
    const zel_test::PowerLossResult r =
        zel_test::lose_power_at_every_change(loop_of("4", {{"A", 5, 2.5}, {"B", 3, 5.0}}));
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A move of 3 of A and 1 of B from warehouse 1 to 2, where neither has a lot yet: the lots the
// receipt into 2 makes are new records.
TEST_F(WarehousePowerLoss, AMoveKilledByAPowerLossAtEveryChange) {
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(
        loop_of("8", {{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}}));
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A discount correction of a delivery of 6 A, repriced from 2.00 to 1.50, of which the lot at
// 2.00 still holds 4 (the other 2 sold): the correction values the 6, its lots move the 4. Lost
// at each change of its save, the next start leaves it whole or absent, with nothing held off.
TEST_F(WarehousePowerLoss, APriceCorrectionOfALotPartlySoldKilledByAPowerLossAtEveryChange) {
    purchase_correction_kind();
    db::areas().close_all();
    zel_test::PowerLossLoop loop = loop_of("5a", {});
    loop.open = [this] {
        start_of_run();
        open_run_tables();
        begin_wh("5a");
        mv::assign("_typ", Value("nic_zk"));
        mv::assign("_dokument", Value("Ko "));
        propose("Ko ", "_nr_dowodu", "text_dowodu");
        stock::ZdjZapiszArgs z;
        z.cOperacja = "rozchod_wew";
        z.nOperKier = 1;
        z.cMater = "A";
        z.nMag = 1;
        z.nCena = 2.0;
        z.nilNowa = 4;
        z.lCzyZmCeny = true;
        ASSERT_TRUE(stock::zdj_zapisz(z));
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(6)},
                        {"il_analit", Value(4)},
                        {"cena", Value(1.5)},
                        {"old_cena", Value(2.0)},
                        {"wartosc_p", Value(9.0)},
                        {"r_netto", Value(-3.0)},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 20);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// One kind of loss each, where the kind of fault named was met: skipped while the kind is known
// and not yet mended (see loss_fault_fails), a failure once it is switched on and still met.
class WarehousePowerLossAt : public WarehousePowerLoss {
  protected:
    zel_test::PowerLossResult lose(zel_test::PowerLossLoop loop,
                                   std::function<bool(const zel_test::PowerLossLoop::Loss&)> pick,
                                   bool with_next_save = false) {
        loop.pick = std::move(pick);
        loop.ledger = false;
        if (!with_next_save) loop.again = {};
        return zel_test::lose_power_at_every_change(loop);
    }
    static std::vector<WhRow> purchase() { return {{"A", 5, 2.5}, {"B", 3, 5.0}}; }
    static std::vector<WhRow> move() { return {{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}}; }
};

// The files a purchase's save forces, by name, in the order their forcings start.
std::vector<std::string>* g_forced = nullptr;
void note_forced(const platform::fileio::FileEvent& e) {
    if (e.kind == platform::fileio::FileEvent::Kind::Sync && e.path && g_forced)
        g_forced->push_back(*e.path);
}
size_t forced_named(const std::vector<std::string>& forced, const std::string& name) {
    return static_cast<size_t>(std::count_if(forced.begin(), forced.end(), [&](const auto& p) {
        return p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0;
    }));
}

// The journal's commit forces its line tables' records, not their index files (a recovery
// builds those again from the records): a purchase's save forces TRANPOZ.dbf and TRANMAG.dbf
// once each and neither TRANPOZ.cdx nor TRANMAG.cdx.
TEST_F(WarehousePowerLoss, APurchasesJournalIsForcedWithoutItsIndexFiles) {
    begin_wh("4");
    rows({{"A", 5, 2.5}, {"B", 3, 5.0}});
    std::vector<std::string> forced;
    g_forced = &forced;
    platform::fileio::watch_files(&note_forced);
    const bool saved = save_wh();
    platform::fileio::watch_files(nullptr);
    g_forced = nullptr;
    ASSERT_TRUE(saved);
    EXPECT_EQ(forced_named(forced, "/TRANPOZ.dbf"), 1u);
    EXPECT_EQ(forced_named(forced, "/TRANMAG.dbf"), 1u);
    EXPECT_EQ(forced_named(forced, "/TRANPOZ.cdx"), 0u);
    EXPECT_EQ(forced_named(forced, "/TRANMAG.cdx"), 0u);
}

// Losses with nothing unforced while the purchase's replay writes its headers, its journal
// committed and the journal's index files never forced (on the disk as they were made, empty):
// the next start replays the journal whole, the lots it adds included, every tag agreeing.
TEST_F(WarehousePowerLossAt, APurchaseCommittedWithoutItsJournalsIndexesOnTheDiskIsReplayedWhole) {
    const zel_test::PowerLossResult r = lose(
        loop_of("4", purchase()),
        [](const auto& l) {
            return l.state == "nothing unforced" &&
                   l.next.find("NAGLOWEK.dbf") != std::string::npos;
        },
        true);
    EXPECT_GT(r.points, 0);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A loss in the one forcing of the purchase's journal with its mark 30, the header table (the
// mark and its sum) on the disk and a line table not, or only the tables' first pages: the
// journal torn under its mark counts for nothing, and the next start discards it whole (the
// purchase absent, none of its lots, no journal left, the next save made).
TEST_F(WarehousePowerLossAt, APurchasesJournalTornUnderItsMarkIsDiscardedWhole) {
    int torn = 0;
    const zel_test::PowerLossResult r = lose(
        loop_of("4", purchase()),
        [&](const auto& l) {
            const bool committing =
                std::find_if(l.under_way.begin(), l.under_way.end(), [](const std::string& w) {
                    return w.find("TRANPOZ.dbf") != std::string::npos;
                }) != l.under_way.end();
            const bool pick = committing && (l.state == "only P0001/TRANNAGL.dbf done" ||
                                             l.state == "all but P0001/TRANPOZ.dbf done" ||
                                             l.state == "all but P0001/TRANMAG.dbf done" ||
                                             l.state == "first pages of the tables under way only");
            torn += pick ? 1 : 0;
            return pick;
        },
        true);
    EXPECT_GT(torn, 0);
    EXPECT_GT(r.points, 0);
    // Every one of them leaves the purchase absent.
    EXPECT_EQ(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A purchase whose journal is made of the tables made ahead for it, as the last save's replay
// makes them (within the watched work, so that they are as unforced as that save leaves them):
// a loss before its commit ended, with nothing unforced, the names kept or the commit's forcing
// torn, finds the header table empty, torn or without its memo on the disk, or its mark without
// its records, and the next start discards the journal whole (or, where every byte of the
// commit reached the disk, finishes it).
TEST_F(WarehousePowerLossAt, APurchasesJournalMadeAheadAndLostIsDiscardedWhole) {
    zel_test::PowerLossLoop loop = loop_of("4", purchase());
    loop.work = [this] {
        stock::make_journal_tables_ahead();
        return save_wh();
    };
    int lost = 0;
    bool committed = false;
    const zel_test::PowerLossResult r = lose(
        loop,
        [&](const auto& l) {
            // Up to the end of the commit's forcing (the first forcing of TRANPOZ.dbf).
            const bool committing =
                std::find_if(l.under_way.begin(), l.under_way.end(), [](const std::string& w) {
                    return w.find("TRANPOZ.dbf") != std::string::npos;
                }) != l.under_way.end();
            if (committed && !committing) return false;
            committed = committed || committing;
            const bool pick = l.state == "nothing unforced" || l.state == "names kept" ||
                              (committing && l.state != "all under way done");
            lost += pick ? 1 : 0;
            return pick;
        },
        true);
    EXPECT_GT(lost, 0);
    EXPECT_GT(r.points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A loss with nothing unforced while the move's journal stands committed and its stock table
// not yet forced: the replay at the next start makes the lots the move adds in warehouse 2.
TEST_F(WarehousePowerLossAt, AMoveLosingItsUnforcedStockAfterItsCommitGetsItsNewLotsBack) {
    if (!zel_test::loss_fault_fails(zel_test::LossFault::CommitNotRedone))
        GTEST_SKIP() << "known, being mended: " << zel_test::loss_fault_name(
                            zel_test::LossFault::CommitNotRedone);
    const zel_test::PowerLossResult r = lose(loop_of("8", move()), [](const auto& l) {
        return l.state == "nothing unforced" && !l.next.empty();
    });
    EXPECT_FALSE(r.has(zel_test::LossFault::CommitNotRedone));
    zel_test::expect_no_power_loss_faults(r);
}

// A loss while a table and its index are forced together, the table on the disk and its index
// not: every tag agrees with its table after the next start.
TEST_F(WarehousePowerLossAt, APurchaseLosingTheHeadersIndexForcedApartFromItsTableHasItsTagsAgree) {
    if (!zel_test::loss_fault_fails(zel_test::LossFault::TagsApart))
        GTEST_SKIP() << "known, being mended: "
                     << zel_test::loss_fault_name(zel_test::LossFault::TagsApart);
    const zel_test::PowerLossResult r = lose(loop_of("4", purchase()), [](const auto& l) {
        return l.state == "only P0001/NAGLOWEK.dbf done";
    });
    EXPECT_GT(r.points, 0);
    EXPECT_FALSE(r.has(zel_test::LossFault::TagsApart));
    zel_test::expect_no_power_loss_faults(r);
}

// A loss while the masters are forced, each table's first page on the disk and nothing else of
// their forcing (a header counting records whose pages did not reach the disk): the next start
// opens the folder and finishes the purchase's journal.
TEST_F(WarehousePowerLossAt, APurchaseLosingAllButTheTablesHeadersOfTheirForcingStillStarts) {
    const zel_test::PowerLossResult r = lose(loop_of("4", purchase()), [](const auto& l) {
        return l.state == "first pages of the tables under way only";
    }, true);
    EXPECT_GT(r.points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A loss after the move told its end, with nothing unforced: the move stands whole, in both
// warehouses.
TEST_F(WarehousePowerLossAt, AMoveToldSavedStandsWholeAfterALossOfEverythingUnforced) {
    if (!zel_test::loss_fault_fails(zel_test::LossFault::ToldLost))
        GTEST_SKIP() << "known, being mended: "
                     << zel_test::loss_fault_name(zel_test::LossFault::ToldLost);
    const zel_test::PowerLossResult r = lose(loop_of("8", move()), [](const auto& l) {
        return l.next.empty() && l.state == "nothing unforced";
    });
    EXPECT_EQ(r.points, 1);
    EXPECT_FALSE(r.has(zel_test::LossFault::ToldLost));
    zel_test::expect_no_power_loss_faults(r);
}

// Losses where every name made or renamed reached the disk and no unforced byte did, in a
// purchase whose journal is made of the tables made ahead for it: the next purchase is saved
// (never refused for a journal left by a save that did not commit).
TEST_F(WarehousePowerLossAt, APurchaseLosingItsUnforcedBytesLeavesNoJournalThatRefusesTheNextSave) {
    if (!zel_test::loss_fault_fails(zel_test::LossFault::LaterSaveRefused))
        GTEST_SKIP() << "known, being mended: "
                     << zel_test::loss_fault_name(zel_test::LossFault::LaterSaveRefused);
    restart();
    begin_wh("4");
    rows({{"B", 1, 5.0}});
    ASSERT_TRUE(save_wh());
    const zel_test::PowerLossResult r = lose(
        loop_of("4", purchase()), [](const auto& l) { return l.state == "names kept"; }, true);
    EXPECT_GT(r.points, 0);
    EXPECT_FALSE(r.has(zel_test::LossFault::LaterSaveRefused));
    zel_test::expect_no_power_loss_faults(r);
}

// The start giving back what a dead run of this station left taken off (3 of A and 1 of B, card
// and lot each, its own record whole), another station working on the register, cut short by a
// loss of power at each change it makes: the next start gives back what is left, so that every
// quantity taken off ends at 0, none given back twice, and no mark or record of the dead run
// is left.
TEST_F(WarehousePowerLoss, AGiveBackCutShortByAPowerLossGivesNothingBackTwice) {
    editor_killed({{"A", 3, 2.0}, {"B", 1, 5.0}});
    if (HasFatalFailure()) return;
    db::areas().close_all();
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.resumed = true;
    // The register open, as another station's would be: the record's quantities are given back
    // under its records' locks.
    loop.open = [this] {
        start_of_run();
        open_run_tables();
    };
    loop.work = [] { return stock::zeruj_zdjete(db::przeds_path()) == 4; };
    loop.recover = [this] { next_start(); };
    loop.state = [] { return zel_test::tables_state({"stan_mag"}); };
    loop.more = [] {
        std::vector<std::string> out;
        if (DIR* d = opendir(db::przeds_path().c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name).rfind("ZDJ", 0) == 0)
                    out.push_back(std::string("left: ") + e->d_name);
            closedir(d);
        }
        return out;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 4);
    zel_test::expect_no_power_loss_faults(r);
}

// A purchase's journal left committed by a station killed as its replay began (A 5 at 2.50, a
// new lot; B 3 at 5.00), its recovery at this station's start cut short by a loss of power at
// each change it makes, its emptying and rebuilding of the line tables' indexes among them: the
// start after the loss finishes the journal, so that every loss leaves the purchase whole (A's
// card 10 to 15 with a lot of 5 at 2.50, B's card 5 to 8), no journal left, every tag agreeing.
TEST_F(WarehousePowerLoss, ARecoveryCutShortByAPowerLossIsFinishedByTheNextStart) {
    save_killed_at_another_station("4", {{"A", 5, 2.5}, {"B", 3, 5.0}}, [](std::string_view p) {
        if (p == "replay") raise(SIGKILL);
        return true;
    });
    if (HasFatalFailure()) return;
    db::areas().close_all();
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.resumed = true;
    loop.open = [this] {
        start_of_run();
        open_run_tables();
    };
    loop.work = [] { return stock::finish_left_journal(); };
    loop.recover = [this] { next_start(); };
    loop.state = [] { return documents_and_stock(); };
    loop.more = [this] {
        std::vector<std::string> out;
        if (journal_left()) out.push_back("a journal is left after the start");
        if (live("naglowek").size() != 1) out.push_back("the purchase's header is not there once");
        if (card_quantity("A") != 15) out.push_back("A's card not at 15");
        if (card_quantity("B") != 8) out.push_back("B's card not at 8");
        return out;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 10);
    zel_test::expect_no_power_loss_faults(r);
}

// The same left journal's recovery killed before each change it makes to a file (the cut and
// the rebuilding of the line tables' indexes among them): the next start finishes it, with the
// same purchase whole, no journal left and every tag agreeing.
TEST_F(WarehousePowerLoss, ARecoveryKilledAtEveryChangeIsFinishedByTheNextStart) {
    save_killed_at_another_station("4", {{"A", 5, 2.5}, {"B", 3, 5.0}}, [](std::string_view p) {
        if (p == "replay") raise(SIGKILL);
        return true;
    });
    if (HasFatalFailure()) return;
    const std::string left = dir + "-left";
    db::areas().close_all();
    zel_test::remove_tree(left);
    zel_test::copy_tree(dir, left);
    zel_test::FileKillLoop loop;
    loop.folder = dir;
    loop.start = left;
    loop.open = [this] {
        start_of_run();
        open_run_tables();
    };
    loop.work = [] { return stock::finish_left_journal(); };
    int runs = 0;
    loop.check = [&](const zel_test::KillRun&) {
        ++runs;
        next_start();
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(live("naglowek").size(), 1u);
        EXPECT_EQ(live("pozycje").size(), 2u);
        EXPECT_EQ(card_quantity("A"), 15);
        EXPECT_EQ(card_quantity("B"), 8);
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG", "DOKUMENT"})
            journal_testing::expect_tags_agree(area(t), t);
    };
    const int killed = zel_test::kill_at_every_file_point(loop);
    zel_test::remove_tree(left);
    EXPECT_GT(runs, 10);
    EXPECT_GT(killed, 10);
    std::fprintf(stderr, "recovery killed at %d points, %d runs checked\n", killed, runs);
}

}  // namespace
