// The sales save WRITE_ALL on a throw-away data folder: a whole invoice through the journal,
// every step made to fail in turn (nothing of the document remains, the locks and the work
// table are as before), a lock held by another station, a non-invoiced sale joining the day's
// document, a save killed at every point and recovered, and four stations saving at once.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <tuple>

#include "documents/numbering.h"
#include "documents/order_settings.h"
#include "documents/serial_errors.h"
#include "platform/core/file_io.h"
#include "platform/db/errors.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/text/polish.h"
#include "platform/toolkit/lock_dialog.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "sales/header/form_common.h"
#include "sales/rules/rules.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/stock/journal_checks.h"
#include "tests/stock/stock_engine_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/stations.h"
#include "tests/support/table_checks.h"
#include "tests/support/temp_dir.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

using driver_testing::DriverSave;
using driver_testing::Line;

// A sale of 1 000 000 of M (1 500 000 on stock) saved as the serial run saves it, its quantity
// not taken off while edited: the stock table's taken-off quantity would have to hold -1 000 000,
// past its width (N(13,5)). The save is refused with the goods named, and nothing of the
// document is written: no header, no item, the stock as it was, no journal left.
TEST_F(DriverSave, AQuantityTheStockTableCannotHoldRefusesTheSaveWhole) {
    card("M", 1, 0, 1500000);
    lot("M", 1, 2.0, 1500000, 1);
    begin();
    lines({{"M", 1000000}});
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(save());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("Ilość towaru: M w magazynie: 1 przekracza zakres kartoteki"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Dokument nie zostanie zapisany !"), std::string::npos) << said;
    EXPECT_TRUE(live("naglowek").empty());
    EXPECT_TRUE(live("pozycje").empty());
    EXPECT_EQ(card_quantity("M"), 1500000);
    EXPECT_EQ(lot_quantities("M"), (std::vector<double>{1500000}));
    EXPECT_FALSE(journal_left());
}

TEST_F(DriverSave, InvoiceGoesThroughTheJournalWithItsReferenceNumberAndStock) {
    begin();
    lines({{"A", 5}, {"", 0}, {"B", 2, 7.5}});
    ASSERT_TRUE(save());
    EXPECT_TRUE(mv::log("byl_zapis"));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    const std::string odn = db::field_text(n, "odnosnik");
    EXPECT_EQ(odn, mv::text("_odnosnik"));
    EXPECT_EQ(mv::text("cOdnSer"), odn);
    EXPECT_EQ(db::field_text(n, "numer"), platform::str(1, 6));
    EXPECT_EQ(db::field_text(n, "dokument"), "Fa ");
    EXPECT_EQ(db::field_text(n, "kontrahent"), "     1");
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 65.0);
    EXPECT_FALSE(db::field_value(n, "od_brutta").log());
    EXPECT_EQ(counter(), 1);
    // The blank line is neither written nor numbered; A is split over its two lots.
    EXPECT_EQ(items(std::stoi(odn)),
              (std::vector<std::string>{"A 1/1 2.00 4", "A 0/1 3.00 1", "B 2/2 5.00 2"}))
        << ::testing::PrintToString(items(std::stoi(odn)));
    EXPECT_EQ(on_hand("A"), 5);
    EXPECT_EQ(on_hand("B"), 3);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 5}));
    EXPECT_FALSE(journal_left());
}

// The journal's line tables as the commit left them on disk, read from copies of their files
// made when the replay begins: every tag lists exactly the records its key and condition give.
// The tags a new document's lines never seek in are built only as the journal goes to the disk,
// the new records' numbers given since the lines were written included.
TEST_F(DriverSave, TheJournalsIndexesOnDiskAtTheCommitListEveryRecord) {
    begin();
    lines({{"A", 5}, {"", 0}, {"B", 2, 7.5}});
    const zel_test::TempDir copies;
    const char* const tables[] = {"TRANPOZ", "TRANMAG"};
    bool copied = false;
    sales::set_save_point_hook([&](std::string_view point) {
        if (point != "replay") return true;
        for (const char* alias : tables) {
            const std::filesystem::path dbf = area(alias).table().path();
            for (const char* ext : {".dbf", ".cdx", ".dbt"}) {
                std::filesystem::path from = dbf;
                from.replace_extension(ext);
                if (std::filesystem::exists(from))
                    std::filesystem::copy_file(from, copies / (std::string(alias) + ext));
            }
        }
        copied = true;
        return true;
    });
    struct Unhook {
        ~Unhook() { sales::set_save_point_hook({}); }
    } unhook;
    ASSERT_TRUE(save());
    ASSERT_TRUE(copied);
    for (const char* alias : tables) {
        SCOPED_TRACE(alias);
        const std::string kopia = std::string("KOPIA_") + alias;
        const int n =
            db::areas().open(copies / (std::string(alias) + ".dbf"), kopia, {.exclusive = true});
        db::WorkArea& w = *db::areas().area(n);
        EXPECT_GE(w.order_count(), 2);
        EXPECT_GE(w.table().record_count(), 3u);
        zel_test::expect_tags_agree(w);
        db::areas().close(n);
    }
}

// An invoice in euro keeps each amount of its lines twice: in the currency in the w... fields
// and at the document's rate (4.00) in the plain ones, with the OSS rate of the line; one in
// złoty keeps its own amounts, the old sale price beside them and no OSS rate.
TEST_F(DriverSave, ACurrencyInvoicesLinesKeepTheirAmountsInEuroAndInZloty) {
    for (const bool euro : {false, true}) {
        SCOPED_TRACE(euro ? "EUR" : "PLN");
        begin();
        area("tymczas").table().zap();
        if (euro) {
            mv::assign("jest_waluta", Value(true));
            mv::assign("_waluta", Value("EUR"));
            mv::assign("_wart_kursu", Value(4.0));
        }
        lines({{"A", 5}});
        db::WorkArea& t = area("tymczas");
        t.go_top();
        db::put_field(t, "bon_proc", Value(10.0));
        db::put_field(t, "cena_pobon", Value(9.0));
        db::put_field(t, "bonifik_p", Value(5.0));
        db::put_field(t, "wartosc_p", Value(45.0));
        db::put_field(t, "kw_podatku", Value(10.35));
        db::put_field(t, "old_cena", Value(9.5));
        db::put_field(t, "id_st_oss", Value(3));
        // The document's totals of the discounted line, as the editor sums them.
        mv::assign("global_wart", Value(45.0));
        mv::assign("global_podat", Value(10.35));
        ASSERT_TRUE(save());
        db::WorkArea& p = area("pozycje");
        std::string got;
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != mv::text("_odnosnik") ||
                db::field_text(p, "nr_poz") != db::field_text(p, "nr_poz_gl"))
                continue;
            for (const char* f : {"cena_sp", "cena_pobon", "wart_obl", "bonifik_p", "wartosc_p",
                                  "kw_podatku", "wcena_sp", "wcena_pobo", "wwart_obl",
                                  "wbonifik_p", "wwartosc_p", "wkw_podatk", "old_cenasp",
                                  "id_st_oss", "bon_proc"})
                got += qty(db::field_num(p, f)) + " ";
        }
        EXPECT_EQ(got, euro ? "40 36 200 20 180 41.4 10 9 50 5 45 10.35 0 3 10 "
                            : "10 9 50 5 45 10.35 0 0 0 0 0 0 9.5 0 10 ");
        // The header's totals (45.00 net, 10.35 VAT): in euro in its currency fields; in złoty
        // in its own, with no currency value.
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        ASSERT_EQ(db::field_text(n, "odnosnik"), mv::text("_odnosnik"));
        EXPECT_DOUBLE_EQ(db::field_num(n, "wal_wart"), euro ? 45 : 0);
        EXPECT_DOUBLE_EQ(db::field_num(n, "wal_vat"), euro ? 10.35 : 0);
        if (!euro) {
            EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 45);
            EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 10.35);
        }
        state_.reset();
        area("tymczas").table().zap();
    }
}

// Each step made to fail: the save is false, nothing of the document reached the masters, no
// journal remains after the recovery, the locks are free and the work table holds only its
// own lines.
TEST_F(DriverSave, AFailureAtEveryStepBeforeTheReplayUndoesTheSave) {
    for (const char* point : {"checks", "locks", "journal", "header", "reference", "sources",
                              "header fields", "lines", "stage 30"}) {
        SCOPED_TRACE(point);
        begin();
        area("tymczas").table().zap();
        lines({{"A", 5}});
        const uint32_t rows = area("tymczas").table().record_count();
        sales::set_save_point_hook([&](std::string_view p) { return p != point; });
        EXPECT_FALSE(save());
        sales::set_save_point_hook({});
        EXPECT_FALSE(mv::log("byl_zapis"));
        EXPECT_EQ(area("tymczas").table().record_count(), rows);
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(on_hand("A"), 10);
        EXPECT_EQ(counter(), 0);
        zel_test::StationHoldingTable other(table_path("naglowek"));
        EXPECT_TRUE(other.locked()) << "a lock outlived the save";
    }
    // The same document then saves (the lines left in the work table, the totals of a new
    // header: the ledger check's totals rule is left out).
    begin();
    ledger_skip_.push_back("totals");
    EXPECT_TRUE(save());
    EXPECT_EQ(on_hand("A"), 5);
}

// The changes of files and the points of one save, in order: "<kind> <FILE NAME>" and
// "point <save point>" / "journal <journal point>".
// The commit's thread tells its files' events while the save's thread goes on.
std::vector<std::string>* g_events = nullptr;
std::mutex g_events_mutex;

void note_event(std::string e) {
    std::lock_guard<std::mutex> g(g_events_mutex);
    g_events->push_back(std::move(e));
}

void note_file_event(const platform::fileio::FileEvent& e) {
    using K = platform::fileio::FileEvent::Kind;
    std::string name = e.path ? e.path->substr(e.path->rfind('/') + 1) : std::string();
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const char* kind = e.kind == K::Write      ? "write"
                       : e.kind == K::Sync     ? "sync"
                       : e.kind == K::Truncate ? "cut"
                       : e.kind == K::Create   ? "create"
                       : e.kind == K::Remove   ? "remove"
                       : e.kind == K::Rename   ? "rename"
                                               : "sync folder";
    note_event(std::string(kind) + " " + name);
}

// The mark 30 is on the disk before anything of the masters reaches a file: from the save point
// before the commit to the mark's forcing only the journal's files are changed (and its folder
// forced, for the header table's name), and the masters are written after it.
TEST_F(DriverSave, NothingOfTheMastersReachesAFileBeforeTheMark30IsForced) {
    begin();
    lines({{"A", 2}, {"B", 1}});
    const double a = on_hand("A"), b = on_hand("B");
    std::vector<std::string> events;
    g_events = &events;
    sales::set_save_point_hook([](std::string_view p) {
        note_event("point " + std::string(p));
        return true;
    });
    stock::set_journal_point_hook([](std::string_view p) { note_event("journal " + std::string(p)); });
    platform::fileio::watch_files(&note_file_event);
    EXPECT_TRUE(save());
    platform::fileio::watch_files(nullptr);
    stock::set_journal_point_hook({});
    sales::set_save_point_hook({});
    g_events = nullptr;
    const auto at = [&](const std::string& e) {
        return static_cast<size_t>(std::find(events.begin(), events.end(), e) - events.begin());
    };
    const size_t from = at("point stage 30"), to = at("journal stage 30");
    ASSERT_LT(from, to);
    ASSERT_LT(to, events.size());
    // The mark: the last write of the header table before the mark's point, forced after it.
    size_t mark = to;
    while (mark > from && events[mark] != "write TRANNAGL.DBF") --mark;
    ASSERT_GT(mark, from);
    size_t forced = mark;
    while (forced < to && events[forced] != "sync TRANNAGL.DBF") ++forced;
    ASSERT_LT(forced, to);
    for (size_t i = from + 1; i <= forced; ++i) {
        if (events[i].starts_with("point") || events[i].starts_with("journal") ||
            events[i].starts_with("sync folder"))
            continue;
        EXPECT_NE(events[i].find(" TRAN"), std::string::npos) << i << ": " << events[i];
    }
    for (const char* master : {"write NAGLOWEK.DBF", "write POZYCJE.DBF", "write STAN_MAG.DBF"})
        EXPECT_NE(std::find(events.begin() + static_cast<std::ptrdiff_t>(forced), events.end(),
                            master),
                  events.end())
            << master;
    // The items' index is marked as being changed before their records reach the table. The
    // stock records and items go out first, the headers after them, as the replay's order has
    // it (the headers are applied, and can no longer refuse, before any of them is written).
    const auto item = std::find_if(events.begin(), events.end(), [](const std::string& e) {
        return e.starts_with("write POZYCJE.");
    });
    ASSERT_NE(item, events.end());
    EXPECT_EQ(*item, "write POZYCJE.CDX");
    EXPECT_LT(at("write STAN_MAG.DBF"), static_cast<size_t>(item - events.begin()));
    EXPECT_GT(at("write NAGLOWEK.DBF"), static_cast<size_t>(item - events.begin()));
    EXPECT_EQ(on_hand("A"), a - 2);
    EXPECT_EQ(on_hand("B"), b - 1);
}

// Every file of the masters (table, index, memo) by name, with its bytes.
std::map<std::string, std::string> master_files(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (!name.starts_with("NAGLOWEK.") && !name.starts_with("POZYCJE.") &&
            !name.starts_with("STAN_MAG.") && !name.starts_with("DOKUMENT."))
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        out[name] = ss.str();
    }
    return out;
}

// A forcing that fails at the commit (a line table's, or the header table's with the mark 30
// in it) refuses the save as it always did: nothing the replay applied meanwhile reaches the
// masters, whose files keep every byte and which read as before; the journal is not replayed.
// The mark is taken back out of the journal: the recovery discards the refused save's journal
// (it does not finish what the operator was told was not saved), and the next save goes
// through.
TEST_F(DriverSave, AFailedForcingAtTheCommitLeavesTheMastersAsTheirFilesHaveThem) {
    struct Case {
        const char* file;
        int at;
        bool recovered;  // the recovery finds the mark 30
    };
    double a = 10;
    size_t items = 0;
    for (const Case& c : {Case{"TRANMAG", 1, false}, Case{"TRANNAGL.dbf", 1, false}}) {
        SCOPED_TRACE(c.file);
        begin();
        area("tymczas").table().zap();
        lines({{"A", 2}});
        const std::string folder =
            std::filesystem::path(area("naglowek").table().path()).parent_path().string();
        std::map<std::string, std::string> before;
        sales::set_save_point_hook([&](std::string_view p) {
            if (p == "stage 30") {
                before = master_files(folder);
                platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailSync, c.at, c.file});
            }
            return true;
        });
        EXPECT_THROW(save(), db::FileError);
        sales::set_save_point_hook({});
        platform::fileio::clear_fault();
        ASSERT_FALSE(before.empty());
        EXPECT_TRUE(master_files(folder) == before) << "a master's file changed";
        EXPECT_FALSE(mv::log("byl_zapis"));
        EXPECT_EQ(on_hand("A"), a);
        EXPECT_EQ(live("pozycje").size(), items);
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        if (c.recovered) {
            a -= 2;
            ++items;
        }
        EXPECT_EQ(on_hand("A"), a);
        EXPECT_EQ(live("pozycje").size(), items);
    }
    begin();
    area("tymczas").table().zap();
    lines({{"A", 2}});
    EXPECT_TRUE(save());
    EXPECT_EQ(on_hand("A"), a - 2);
    EXPECT_EQ(live("pozycje").size(), items + 1);
}

// The journal's files of the folder (its tables' names and those of the tables made ahead).
std::set<std::string> journal_files(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (name.starts_with("TRAN")) out.insert(name);
    }
    return out;
}

// The tables of the next journal, made ahead by a save, take their names while the next save
// goes on with them. A rename of them that fails refuses that save before anything of its
// journal is forced: the masters' files keep every byte, no journal file is left (nor one made
// ahead), the stock is as before, and the save after it goes through. The header table's own
// name, a line table's index (its first rename) and the stock lines' table (the last) in turn.
TEST_F(DriverSave, AFailedRenameOfTheJournalMadeAheadRefusesTheSaveBeforeTheMasters) {
    const std::string folder =
        std::filesystem::path(area("naglowek").table().path()).parent_path().string();
    const auto save_of = [&](double n) {
        begin();
        area("tymczas").table().zap();
        lines({{"A", n}});
    };
    double a = on_hand("A");
    size_t items = live("pozycje").size();
    for (const char* file : {"TRANNAGL.dbf", "TRANPOZ.cdx", "TRANMAG.dbf"}) {
        SCOPED_TRACE(file);
        save_of(1);
        ASSERT_TRUE(save());
        a -= 1;
        ++items;
        // What the last save made ahead is there to be taken.
        const std::set<std::string> ahead = journal_files(folder);
        ASSERT_TRUE(ahead.count("TRANNOWY.DBF") && ahead.count("TRANNOWP.DBF") &&
                    ahead.count("TRANNOWM.DBF"))
            << ::testing::PrintToString(ahead);
        save_of(2);
        const std::map<std::string, std::string> before = master_files(folder);
        platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailRename, 1, file});
        EXPECT_FALSE(save());
        platform::fileio::clear_fault();
        EXPECT_TRUE(master_files(folder) == before) << "a master's file changed";
        EXPECT_FALSE(mv::log("byl_zapis"));
        EXPECT_EQ(journal_files(folder), std::set<std::string>{})
            << ::testing::PrintToString(journal_files(folder));
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(on_hand("A"), a);
        EXPECT_EQ(live("pozycje").size(), items);
    }
    save_of(1);
    EXPECT_TRUE(save());
    EXPECT_EQ(on_hand("A"), a - 1);
    EXPECT_EQ(live("pozycje").size(), items + 1);
    EXPECT_FALSE(journal_left());
}

// The first write to the file named, once the save's replay begins, fails.
void fail_write_once_the_replay_begins(const std::string& file) {
    sales::set_save_point_hook([file](std::string_view p) {
        if (p == "replay")
            platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailWrite, 1, file});
        return true;
    });
}

// A held master whose write fails refuses the save as any failed write of the replay does (the
// held records are written where the failure can be thrown, not in a destructor): the journal
// stays complete, and the recovery finishes the document whole.
TEST_F(DriverSave, AHeldMastersWriteThatFailsIsFinishedByTheRecovery) {
    double a = on_hand("A");
    size_t items = 0, headers = 0;
    for (const char* table : {"stan_mag", "pozycje", "naglowek"}) {
        SCOPED_TRACE(table);
        begin();
        area("tymczas").table().zap();
        lines({{"A", 2}});
        const std::string file =
            std::filesystem::path(area(table).table().path()).filename().string();
        fail_write_once_the_replay_begins(file);
        EXPECT_THROW(save(), db::FileError);
        sales::set_save_point_hook({});
        platform::fileio::clear_fault();
        EXPECT_FALSE(mv::log("byl_zapis"));
        EXPECT_TRUE(journal_left());
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        a -= 2;
        EXPECT_EQ(on_hand("A"), a);
        EXPECT_EQ(live("pozycje").size(), ++items);
        EXPECT_EQ(live("naglowek").size(), ++headers);
        EXPECT_EQ(counter(), static_cast<double>(headers));
        for (const char* t : {"naglowek", "pozycje", "stan_mag"})
            journal_testing::expect_tags_agree(area(t), t);
    }
}

// The work table is written while the masters are forced: a write of it that fails there does
// not stop the replay. The document is saved whole, its journal deleted and its locks' tables
// agree, and the failure comes out of the save afterwards, as the closing flush raised it.
TEST_F(DriverSave, AWorkTableWriteThatFailsWhileTheMastersAreForcedLeavesTheSaveComplete) {
    begin();
    area("tymczas").table().zap();
    // The editor's work table is the process's own, as the editor makes it.
    area("tymczas").table().set_scratch();
    lines({{"A", 2}, {"B", 1}});
    const double a = on_hand("A"), b = on_hand("B");
    const std::string file =
        std::filesystem::path(area("tymczas").table().path()).filename().string();
    bool marked_80 = false;
    stock::set_journal_point_hook([&](std::string_view p) {
        if (p == "stage 80") marked_80 = true;
    });
    fail_write_once_the_replay_begins(file);
    EXPECT_THROW(save(), db::FileError);
    sales::set_save_point_hook({});
    stock::set_journal_point_hook({});
    platform::fileio::clear_fault();
    EXPECT_TRUE(marked_80);
    EXPECT_TRUE(mv::log("byl_zapis"));
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(on_hand("A"), a - 2);
    EXPECT_EQ(on_hand("B"), b - 1);
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(live("pozycje").size(), 2u);
    EXPECT_EQ(counter(), 1);
    for (const char* t : {"naglowek", "pozycje", "stan_mag"})
        journal_testing::expect_tags_agree(area(t), t);
}

// A save whose replay does not come leaves the masters' files as they were before the commit,
// the indexes unmarked: what was applied while the mark 30 was forced is dropped, not written
// when the tables close; the recovery replays the journal.
TEST_F(DriverSave, WhatTheCommitAppliedIsDroppedWhenTheReplayDoesNotCome) {
    begin();
    lines({{"A", 2}});
    const double a = on_hand("A");
    const std::string folder =
        std::filesystem::path(area("naglowek").table().path()).parent_path().string();
    std::map<std::string, std::string> before, at_replay;
    sales::set_save_point_hook([&](std::string_view p) {
        if (p == "stage 30") before = master_files(folder);
        if (p != "replay") return true;
        at_replay = master_files(folder);
        return false;
    });
    keys().key(platform::term::K_ENTER);  // the note of the replay left to the recovery
    EXPECT_TRUE(save());
    sales::set_save_point_hook({});
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(at_replay == before) << "a master's file changed before the replay";
    EXPECT_TRUE(master_files(folder) == before) << "a master's file changed";
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(on_hand("A"), a - 2);
    EXPECT_EQ(live("pozycje").size(), 1u);
}

TEST_F(DriverSave, AStockTableLockedByAnotherStationStopsTheSaveBeforeAnyJournal) {
    begin();
    lines({{"A", 1}});
    zel_test::StationHoldingTable other(table_path("stan_mag"));
    ASSERT_TRUE(other.locked());
    EXPECT_FALSE(save());
    EXPECT_FALSE(journal_left());
    EXPECT_TRUE(live("naglowek").empty());
    // NAGLOWEK and POZYCJE were given up again.
    zel_test::StationHoldingTable nag(table_path("naglowek"));
    EXPECT_TRUE(nag.locked());
}

TEST_F(DriverSave, AFailedReplayCountsAsSavedAndTheRecoveryCompletesIt) {
    begin();
    lines({{"A", 2}});
    sales::set_save_point_hook([](std::string_view p) { return p != "replay"; });
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_TRUE(save());
    EXPECT_NE(shot.text.find("Transakcja przerwana w trakcie przepisywania do baz macierzystych."),
              std::string::npos)
        << shot.text;
    sales::set_save_point_hook({});
    EXPECT_FALSE(mv::log("byl_zapis"));
    EXPECT_TRUE(journal_left());
    EXPECT_TRUE(live("naglowek").empty());
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(counter(), 1);
}

// A save finds the journal an earlier save of this station left (its replay refused): the save
// finishes it first and then writes its own document. Two documents, 2 + 3 of A taken off.
TEST_F(DriverSave, ASaveFinishesTheJournalAnEarlierSaveLeftFirst) {
    begin();
    lines({{"A", 2}});
    sales::set_save_point_hook([](std::string_view p) { return p != "replay"; });
    keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(save());
    sales::set_save_point_hook({});
    ASSERT_TRUE(journal_left());
    begin();
    area("tymczas").table().zap();
    lines({{"A", 3}});
    for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(save());
    EXPECT_TRUE(mv::log("byl_zapis"));
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(live("naglowek").size(), 2u);
    EXPECT_EQ(on_hand("A"), 5);
    EXPECT_EQ(counter(), 2);
}

TEST_F(DriverSave, ANonInvoicedSaleJoinsTheDocumentOfItsKindAndDay) {
    undocumented_sales_kind();
    begin(2, "Sn ");
    lines({{"A", 1}, {"B", 1}});
    ASSERT_TRUE(save());
    const std::string first = mv::text("_odnosnik");
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    const std::string numer = db::field_text(n, "numer"),
                      nr_dowodu = db::field_text(n, "nr_dowodu");
    EXPECT_EQ(numer, platform::str(1, 6));
    EXPECT_NE(platform::alltrim(nr_dowodu), "");
    area("tymczas").table().zap();
    begin(2, "Sn ");
    lines({{"A", 2}});
    ASSERT_TRUE(save());
    EXPECT_EQ(mv::text("_odnosnik"), first);
    ASSERT_EQ(live("naglowek").size(), 1u);
    n.go_to(live("naglowek")[0]);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 40.0);
    // The day's document keeps its number.
    EXPECT_EQ(db::field_text(n, "numer"), numer);
    EXPECT_EQ(db::field_text(n, "nr_dowodu"), nr_dowodu);
    const auto it = items(std::stoi(first));
    ASSERT_EQ(it.size(), 3u) << ::testing::PrintToString(it);
    EXPECT_EQ(it[2], "A 3/3 2.00 2");
    EXPECT_EQ(on_hand("A"), 7);
}

// A sale joining the day's document whose save fails after the day's totals were added to it
// (a step after the join made to fail) is saved again: the day's document holds its first sale
// (A 1 and B 1 at 10, 20 net, 4.60 VAT) and this one (A 2 at 10, 20 net, 4.60 VAT) once each,
// 40 net and 9.20 VAT, and the sale's own totals are what the editor shows again.
TEST_F(DriverSave, ASaleJoiningTheDaysDocumentSavedAgainAfterAFailureCountsTheDayOnce) {
    undocumented_sales_kind();
    begin(2, "Sn ");
    lines({{"A", 1}, {"B", 1}});
    ASSERT_TRUE(save());
    area("tymczas").table().zap();
    begin(2, "Sn ");
    lines({{"A", 2}});
    sales::set_save_point_hook([](std::string_view p) { return p != "sources"; });
    EXPECT_FALSE(save());
    sales::set_save_point_hook({});
    EXPECT_DOUBLE_EQ(mv::num("global_wart"), 20.0);
    EXPECT_DOUBLE_EQ(mv::num("global_podat"), 4.6);
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    ASSERT_TRUE(save());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 40.0);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), 9.2);
}

// A save killed at each point `arm` sets in the child: after the next start's recovery the
// invoice is wholly there or wholly absent, the stock and the kind's counter agree with it and
// every index agrees with its table. Answers the runs killed.
class DriverSaveKilled : public DriverSave {
  protected:
    int kill_invoice_save(const std::function<void(int)>& arm, int limit);
};
int DriverSaveKilled::kill_invoice_save(const std::function<void(int)>& arm, int limit) {
    int saved_runs = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = limit;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        begin();
        // The editor's work table is the process's own, as the editor makes it.
        area("tymczas").table().set_scratch();
        lines({{"A", 5}, {"B", 2}});
        arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        zel_test::expect_open_tables_agree();
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        saved_runs += saved;
        EXPECT_EQ(live("pozycje").size(), saved ? 3u : 0u);
        EXPECT_EQ(on_hand("A"), saved ? 5 : 10);
        EXPECT_EQ(on_hand("B"), saved ? 3 : 5);
        EXPECT_EQ(lot_quantities("A"),
                  saved ? (std::vector<double>{0, 5}) : (std::vector<double>{4, 6}));
        EXPECT_EQ(counter(), saved ? 1 : 0);
    };
    const int killed = zel_test::kill_at_every_point(loop);
    EXPECT_GT(saved_runs, 1);
    return killed;
}

// Killed at each of the save's own steps and at each point of the journal's work.
TEST_F(DriverSaveKilled, KilledAtEveryPointTheInvoiceIsWhollyThereOrAbsent) {
    const int killed = kill_invoice_save(
        [](int n) {
            const zel_test::KillAt kill_at(n);
            stock::set_journal_point_hook(kill_at);
            sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
        },
        120);
    EXPECT_GE(killed, 15);
}

// Killed before each change the save makes to a file: each write, cut and forcing, each file
// made, renamed or removed (the journal, the masters and their indexes, the counter). CI kills
// at every third change; ZEL_KILL_SWEEP=all at every one.
TEST_F(DriverSaveKilled, KilledAtEveryFileChangeTheInvoiceIsWhollyThereOrAbsent) {
    const int killed = kill_invoice_save([](int n) { zel_test::die_at_file_change(n, 3); }, 400);
    EXPECT_GE(killed, 30 / zel_test::file_kill_step(3));
    std::fprintf(stderr, "invoice killed at %d file changes\n", killed);
}

// A station at the quantity question of a sales line (7 of B asked, 5 on hand) holds no goods
// card while the question waits: another station's save of A goes through meanwhile, giving up
// no lock (nobody sits at it to be asked), and the answer then offers the 5 there are. Both the
// line's own check and a quantity added to the line ask so.
TEST_F(DriverSave, AStationAtTheQuantityQuestionKeepsNoOtherStationsSaveWaiting) {
    struct Case {
        const char* name;
        bool added;  // a quantity added to the line (else the line's own quantity)
    } const cases[] = {{"line", false}, {"added", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            // A fresh folder: the first case's line took B off its card.
            TearDown();
            SetUp();
        }
        db::areas().close_all();
        zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
            restart(dir + "/asking");
            begin_checked_line("B", c.added ? 0.0 : 7.0);
            set("sp_zamien", Value(1.0, 1, 0));
            work_line("B");
            keys().action([&] { st.at_question("Czy wpisać maksymalną wartość ?"); }).key('T');
            if (c.added) {
                double il = 7;
                return !sales::ok_il_t(il) && il == 5 ? 0 : 6;
            }
            return sales::s_ok_ilosc(0) && db::field_num(area("tymczas"), "ilosc") == 5 ? 0 : 6;
        });
        ASSERT_NO_FATAL_FAILURE(saves_one_a_while_asked(station));
        EXPECT_DOUBLE_EQ(on_hand("A"), 9);
        EXPECT_DOUBLE_EQ(on_hand("B"), 5);
    }
}

// A station at the reservation question of a sales line (3 of B asked, 5 on hand of which 4
// are reserved for orders) holds no goods card while the question waits: another station's save
// of A goes through meanwhile, and the line, kept after the answer (a warning control), takes
// its 3 off B's card, held again for it.
TEST_F(DriverSave, AStationAtTheReservationQuestionKeepsNoOtherStationsSaveWaiting) {
    const uint32_t card = records("11", "B", 1).front().recno;
    change(card, {{"rezerwacja", Value(4)}, {"blokada", Value(true)}});
    const double taken_before = field("stan_mag", card, "zdjety").as_num();
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        restart(dir + "/asking");
        platform::suite::Operator op;
        op.numer = 7;
        op.uprawn = 5;  // entitled to change the reservations: asked
        platform::suite::set_operator(op, {});
        orders::ini_tab_par();
        Value settings = orders::tab_par_zam();
        settings.arr()[3] = Value(3.0, 1, 0);  // warn of an eaten reservation
        orders::set_tab_par_zam(settings);
        begin_checked_line("B", 3);
        work_line("B");
        keys()
            .action([&] { st.at_question("Chcesz zmienić rezerwację zamówień dla towaru ?"); })
            .key('N');
        return sales::s_ok_ilosc(0) && db::field_num(area("tymczas"), "ilosc") == 3 ? 0 : 6;
    });
    ASSERT_NO_FATAL_FAILURE(saves_one_a_while_asked(station));
    EXPECT_DOUBLE_EQ(on_hand("A"), 9);
    EXPECT_DOUBLE_EQ(on_hand("B"), 5);
    EXPECT_DOUBLE_EQ(field("stan_mag", card, "zdjety").as_num(), taken_before + 3);
}

// A station that answered yes at the reservation question of a sales line (3 of B asked, 5 on
// hand of which 4 are reserved, a refusing control) holds no goods card while it sits in the
// reservation dialog: another station's save of A goes through meanwhile. The control switched
// off in the dialog is written to B's card after it, and the line takes its 3.
TEST_F(DriverSave, AStationInTheReservationDialogKeepsNoOtherStationsSaveWaiting) {
    const uint32_t card = records("11", "B", 1).front().recno;
    change(card, {{"rezerwacja", Value(4)}, {"blokada", Value(true)}});
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        restart(dir + "/asking");
        platform::suite::Operator op;
        op.numer = 7;
        op.uprawn = 5;
        platform::suite::set_operator(op, {});
        orders::ini_tab_par();
        Value settings = orders::tab_par_zam();
        settings.arr()[3] = Value(2.0, 1, 0);  // refuse an eaten reservation
        orders::set_tab_par_zam(settings);
        begin_checked_line("B", 3);
        work_line("B");
        keys()
            .key('T')
            .key(platform::term::K_SPACE)  // the control switched off
            .action([&] { st.at_question("Rezerwacja towaru"); })
            .key(platform::term::K_CTRL_W);
        return sales::s_ok_ilosc(0) && db::field_num(area("tymczas"), "ilosc") == 3 &&
                       keys().pending() == 0
                   ? 0
                   : 6;
    });
    ASSERT_NO_FATAL_FAILURE(saves_one_a_while_asked(station, "the dialog"));
    EXPECT_DOUBLE_EQ(on_hand("A"), 9);
    EXPECT_FALSE(field("stan_mag", card, "blokada").as_log());
    EXPECT_DOUBLE_EQ(field("stan_mag", card, "rezerwacja").as_num(), 4);
}

// A station whose proposed number (1) another station took before its save reached the locks
// is asked the number with nothing held: while it sits at the window (proposing 2) the other
// station's next invoice (its 2) is saved without waiting; the 2 answered is then found taken
// again under the locks and asked again (3 proposed), and the invoice is saved as 3. Killed at
// the window instead, it leaves no journal and nothing of its invoice.
TEST_F(DriverSave, AStationAskedForANewNumberKeepsNoOtherStationsSaveWaiting) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed at the window" : "answered");
        if (killed) {
            TearDown();
            SetUp();
        }
        db::areas().close_all();
        zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
            restart(dir + "/asking");
            set("sp_bloknrd", Value(false));
            begin();
            lines({{"B", 1}});
            // Proposed; the other station saves first.
            if (!st.stand()) _exit(8);
            int asked = 0;
            keys()
                .action([&] {
                    ++asked;
                    st.at_question("Wprowadź nowy numer dokumentu");
                })
                .key(platform::term::K_ENTER)
                .key(platform::term::K_ENTER);
            const bool saved = save();
            return saved && asked == 1 && keys().pending() == 0 && mv::num("_nr_dowodu") == 3 ? 0
                                                                                              : 6;
        });
        ASSERT_TRUE(station.started());
        restart();
        ASSERT_TRUE(station.asked());
        begin();
        lines({{"A", 1}});
        ASSERT_TRUE(save());
        EXPECT_TRUE(station.answer());
        const bool asked = station.asked();
        bool saved = false;
        if (asked && killed) {
            station.kill_station();
        } else if (asked) {
            area("tymczas").table().zap();
            begin();
            lines({{"A", 2}});
            saved = save();
            EXPECT_TRUE(station.answer());
        }
        const int status = station.finish();
        EXPECT_TRUE(asked);
        restart();
        EXPECT_FALSE(journal_left());
        std::map<int, std::string> numbers;  // number -> goods of its lines
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            EXPECT_TRUE(numbers
                            .emplace(std::stoi(db::field_text(n, "numer")),
                                     goods_of(db::field_text(n, "odnosnik")))
                            .second);
        }
        if (killed) {
            EXPECT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(numbers, (std::map<int, std::string>{{1, "A"}}));
            EXPECT_DOUBLE_EQ(on_hand("B"), 5);
        } else {
            EXPECT_TRUE(saved) << "the other station's save waited for the window";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(numbers, (std::map<int, std::string>{{1, "A"}, {2, "A"}, {3, "B"}}));
            EXPECT_DOUBLE_EQ(on_hand("A"), 7);
            EXPECT_DOUBLE_EQ(on_hand("B"), 4);
        }
    }
}

// A new invoice given the number another one carries (1) finds it taken under the save's locks
// before anything of its save is written: no journal is made for the 1, and once the window has
// moved it on to the 2 the save makes its journal once and the invoice stands as 2.
TEST_F(DriverSave, ANumberFoundTakenIsAskedBeforeAnyJournalIsMade) {
    set("sp_bloknrd", Value(false));
    begin();
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    area("tymczas").table().zap();
    begin();
    lines({{"B", 1}});
    mv::assign("_nr_dowodu", Value(1.0, 6, 0));
    mv::assign("text_dowodu",
               Value(platform::suite::szabl_zloz("", 1, "", platform::make_date(2024, 3, 15))));
    int made = 0, made_then = -1;
    stock::set_journal_point_hook([&](std::string_view point) {
        if (point == "created") ++made;
    });
    keys().action([&] { made_then = made; }).key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
    stock::set_journal_point_hook({});
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(made_then, 0) << "a journal was made and deleted for the number found taken";
    EXPECT_EQ(made, 1);
    EXPECT_FALSE(journal_left());
    std::map<int, std::string> numbers;  // number -> goods of its lines
    db::WorkArea& n = area("naglowek");
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        const std::string odn = db::field_text(n, "odnosnik");
        std::string goods;
        for (uint32_t q : live("pozycje")) {
            p.go_to(q);
            if (db::field_text(p, "odnosnik") == odn)
                goods += platform::alltrim(db::field_text(p, "material"));
        }
        EXPECT_TRUE(numbers.emplace(std::stoi(db::field_text(n, "numer")), goods).second);
    }
    EXPECT_EQ(numbers, (std::map<int, std::string>{{1, "A"}, {2, "B"}}));
    EXPECT_DOUBLE_EQ(on_hand("B"), 4);
}

// An edit of a stored invoice (1, 5 of A) given a number another invoice (2, 1 of B) carries
// is asked the number with nothing held and saved again from its lock set with the 3 proposed:
// its stored items are given back and written once (A's 4 at 2.00 and 1 at 3.00, the card
// 10 - 5), the other invoice untouched.
TEST_F(DriverSave, AnEditGivenATakenNumberIsAskedAndSavedOnceUnderTheNewOne) {
    set("sp_bloknrd", Value(false));
    begin();
    lines({{"A", 5}});
    ASSERT_TRUE(save());
    const uint32_t first = live("naglowek").front();
    area("tymczas").table().zap();
    begin();
    lines({{"B", 1}});
    ASSERT_TRUE(save());
    area("tymczas").table().zap();
    state_.reset();

    open_as(3, first);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    mv::assign("_old_kont", mv::value("_kontrahent"));
    mv::assign("_old_dok", mv::value("_dokument"));
    mv::assign("_old_numer", mv::value("text_dowodu"));
    const int odn = static_cast<int>(platform::val(mv::text("_odnosnik")));
    ledger_resaved(mv::text("_odnosnik"));
    mv::assign("_nr_dowodu", Value(2.0, 6, 0));
    mv::assign("text_dowodu",
               Value(platform::suite::szabl_zloz("", 2, "", platform::make_date(2024, 3, 15))));
    int asked = 0, made = 0, made_then = -1;
    bool free_then = false;
    stock::set_journal_point_hook([&](std::string_view point) {
        if (point == "created") ++made;
    });
    keys()
        .action([&] {
            ++asked;
            made_then = made;
            free_then = platform::term::screen_text().find("Wprowadź nowy numer dokumentu") !=
                        std::string::npos;
            for (const char* alias : {"naglowek", "pozycje", "stan_mag"})
                if (area(alias).table().file_locked()) free_then = false;
        })
        .key(platform::term::K_ENTER);
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
    stock::set_journal_point_hook({});
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(free_then) << "the window stood over the save's locks";
    EXPECT_EQ(made_then, 0) << "a journal was made and deleted for the number found taken";
    EXPECT_EQ(made, 1);
    state_.reset();

    EXPECT_FALSE(journal_left());
    std::map<int, int> numbers;  // number -> reference
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        EXPECT_TRUE(numbers
                        .emplace(std::stoi(db::field_text(n, "numer")),
                                 static_cast<int>(platform::val(db::field_text(n, "odnosnik"))))
                        .second);
    }
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers.count(3) ? numbers[3] : 0, odn);
    ASSERT_EQ(numbers.count(2), 1u);
    EXPECT_NE(numbers[2], odn);
    EXPECT_EQ(items(odn), (std::vector<std::string>{"A 1/1 2.00 4", "A 0/1 3.00 1"}));
    EXPECT_EQ(items(numbers[2]), (std::vector<std::string>{"B 1/1 5.00 1"}));
    EXPECT_DOUBLE_EQ(on_hand("A"), 5);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 5}));
    EXPECT_DOUBLE_EQ(on_hand("B"), 4);
}

TEST_F(DriverSave, FourStationsSavingInvoicesAtOnceNumberThemWithoutGapsOrDoubles) {
    constexpr int kStations = 4;
    constexpr int kSavesEach = 5;
    db::areas().close_all();
    zel_test::expect_stations(kStations, [&](int st) {
        restart(dir + "/station" + std::to_string(st));
        // A number another station took meanwhile is moved on to the next free one in a
        // window where the operator accepts it with Enter.
        for (int k = 0; k < 2000; ++k) keys().key(platform::term::K_ENTER);
        for (int i = 0; i < kSavesEach; ++i)
            if (!zel_test::retry(st, [&] {
                    area("tymczas").table().zap();
                    // The number is proposed before the locks, as the header form does.
                    begin();
                    lines({{"A", 0.5}});
                    return save();
                }))
                return 5;
        return 0;
    });
    restart();
    const int total = kStations * kSavesEach;
    EXPECT_EQ(counter(), total);
    std::set<std::string> numbers, refs;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        numbers.insert(db::field_text(n, "numer"));
        refs.insert(db::field_text(n, "odnosnik"));
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(total));
    EXPECT_EQ(refs.size(), static_cast<size_t>(total));
    std::set<std::string> expected;
    for (int i = 1; i <= total; ++i) expected.insert(platform::str(i, 6));
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(live("pozycje").size() >= static_cast<size_t>(total), true);
    EXPECT_DOUBLE_EQ(on_hand("A"), 10 - 0.5 * total);
}

}  // namespace

namespace {

// The run's entry: a journal left by a save is completed before anything else, and a mode
// code the driver does not know ends the run at once with its description.
class DriverRun : public DriverSave {
  protected:
    bool faktura(double mode, Value& opisbledu) {
        platform::expr::Args a;
        a.push(Value(mode));
        for (int i = 1; i < 9; ++i) a.push(Value());
        a.push_ref(opisbledu);
        return sales::faktura(a);
    }
};

TEST_F(DriverRun, ModesTheDriverDoesNotKnowAreRefusedWithTheirDescription) {
    for (double mode : {204.0, 206.0, 250.0, 300.0, 400.0}) {
        SCOPED_TRACE(mode);
        Value opis("");
        EXPECT_FALSE(faktura(mode, opis));
        EXPECT_EQ(opis.as_str(), "Nie poprawnie przekazany parametr: _FAKTURA");
        EXPECT_EQ(db::areas().find("kontrahe"), nullptr) << "the table set was opened";
    }
}

TEST_F(DriverRun, ASaveLeftUnreplayedIsCompletedWhenTheNextRunStarts) {
    begin();
    lines({{"A", 2}});
    sales::set_save_point_hook([](std::string_view p) { return p != "replay"; });
    keys().key(platform::term::K_ENTER);
    ASSERT_TRUE(save());
    sales::set_save_point_hook({});
    ASSERT_TRUE(live("naglowek").empty());
    state_.reset();
    Value opis("");
    EXPECT_FALSE(faktura(204, opis));
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_FALSE(journal_left());
}

}  // namespace

namespace {

// A stored invoice loaded into the editor state by the rules of the run's mode.
class DriverStoredHeader : public DriverSave {
  protected:
    // An invoice saved on 5 March with payment due on the 19th; NAGLOWEK stands on it.
    void stored_invoice() {
        begin();
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 19)));
        mv::assign("_data_dok", Value(platform::make_date(2024, 3, 5)));
        mv::assign("_uwagi", Value("Uwagi faktury"));
        mv::assign("_bon_proc", Value(5.0));
        lines({{"A", 1}});
        ASSERT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
    }
    void load_as(int mode, int seryjny) {
        state_.reset();
        state_ = std::make_unique<mv::PrivateScope>();
        sales::declare_state(*state_, mode);
        state_->declare("_faktura", Value(mode));
        state_->declare("nSeryjny", Value(seryjny));
        mv::assign("czy_fakt", Value(true));
        mv::assign("czy_edycja", Value(mode == 3));
        mv::assign("_typ", Value("rozchod"));
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(live("naglowek").at(0));
    }
};

// A stored document in the home currency, whichever of its codes it carries ("PLN", the old
// "PLZ" or none), is not a currency document: it loads without an exchange rate.
TEST_F(DriverStoredHeader, AHomeCurrencyDocumentOfAnyCodeLoadsWithoutARate) {
    stored_invoice();
    for (const char* waluta : {"PLN", "PLZ", "   "}) {
        SCOPED_TRACE(waluta);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").at(0));
        {
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "waluta", Value(waluta));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        load_as(3, 0);
        EXPECT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        EXPECT_FALSE(mv::log("jest_waluta"));
        db::areas().select_area(n.number());
        db::semaf_f(true);
    }
}

TEST_F(DriverStoredHeader, ASerialTaskTakesTodayAndMovesTheOtherDatesWithIt) {
    stored_invoice();
    load_as(1, 2);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    const platform::Date today = platform::today();
    EXPECT_EQ(mv::value("_data_dok").date().jd, today.jd);
    EXPECT_EQ(mv::value("_data_dost").date().jd, today.jd);
    EXPECT_EQ(mv::value("_data_plat").date().jd, today.jd + 14);
    EXPECT_EQ(mv::text("_uwagi").substr(0, 13), "Uwagi faktury");
    EXPECT_EQ(mv::num("cena_sprzedazy"), 2);
}

TEST_F(DriverStoredHeader, ACorrectionIsDatedTodayWithItsOwnKindStatusAndRemarks) {
    stored_invoice();
    for (int mode : {12, 13, 14, 15}) {
        SCOPED_TRACE(mode);
        load_as(mode, 0);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        EXPECT_EQ(mv::text("_dokument"), "Kf ");
        EXPECT_EQ(mv::text("_stat_dok"), " 1  ");
        EXPECT_EQ(mv::value("_data_dok").date().jd, platform::today().jd);
        EXPECT_EQ(mv::value("_data_potw").date().jd, platform::today().jd);
        EXPECT_EQ(mv::num("_bon_proc"), mode == 14 ? 5 : 0);
        const std::string uwagi = platform::alltrim(mv::text("_uwagi"));
        EXPECT_EQ(uwagi, mode == 12   ? "Rabatu/reklamacji"
                         : mode == 13 ? platform::text::_p("Podwyx`szenia ceny")
                         : mode == 14 ? "Zmiany stawki podatku VAT"
                                      : "Uwagi faktury");
        db::semaf_f(true);
    }
}

TEST_F(DriverStoredHeader, AnEditKeepsTheStoredDatesAndAHeaderHeldElsewhereIsNotLoaded) {
    stored_invoice();
    load_as(3, 0);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    EXPECT_EQ(mv::value("_data_dok").date().jd, platform::make_date(2024, 3, 5).jd);
    EXPECT_DOUBLE_EQ(mv::num("wart_zal_ed"), 12.3);
    EXPECT_EQ(mv::num("_nr_dowodu"), 1);
    // Another station holds the header while this one has it: a fork is another station.
    db::semaf_f(true);
    int up[2];
    ASSERT_EQ(pipe(up), 0);
    int down[2];
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = fork();
    if (pid == 0) {
        char c = 'n';
        try {
            restart(dir + "/other");
            db::WorkArea& n = area("naglowek");
            db::areas().select_area(n.number());
            n.go_to(live("naglowek").at(0));
            if (db::semaf_t()) c = 'y';
        } catch (...) {
        }
        if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    load_as(3, 0);
    // The operator is told who has it (the lock does not say which station).
    ScreenShot told;
    keys().action(told.take()).key(platform::term::K_ENTER);
    EXPECT_EQ(sales::load_stored_header(), sales::StoredHeader::kSemaphore);
    EXPECT_NE(told.text.find("jest w tej chwili edytowany na innym stanowisku."),
              std::string::npos)
        << told.text;
    EXPECT_NE(told.text.find("Dokument " + platform::alltrim(db::field_text(
                                               area("naglowek"), "dokument"))),
              std::string::npos)
        << told.text;
    ASSERT_EQ(write(down[1], &c, 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
}

}  // namespace

namespace {

TEST_F(DriverRun, AnErrorOfASerialRunGoesToItsLogAndMarksTheTaskFailed) {
    platform::memvar::PrivateScope run;
    run.declare("blad_ok", Value(0));
    run.declare("blad_byl_kom", Value(false));
    // Without its log open the entry is not written and the run learns that it must stop.
    EXPECT_FALSE(
        sales::add_blad("Zadanie 1", "Tworzenie dokumentu", "Nieotwarte bazy", Value(1), false));
    EXPECT_EQ(mv::num("blad_ok"), 2);
    EXPECT_FALSE(mv::value("blad_byl_kom").log());
    EXPECT_EQ(keys().pending(), 0u);
    // The run's log as the run creates it.
    const platform::suite::TableSchema* schema = platform::suite::find_schema("baz_bledy");
    ASSERT_NE(schema, nullptr);
    platform::suite::create_table(dir, *schema);
    db::areas().open(platform::suite::table_file(dir, "baz_bledy"), "baz_bledy",
                     {.exclusive = true}, 0, false);
    db::WorkArea& log = area("baz_bledy");
    log.set_order(1);
    run.declare("blad_ok", Value(0));
    EXPECT_TRUE(
        sales::add_blad("Zadanie 1", "Tworzenie dokumentu", "Nieotwarte bazy", Value(1), false));
    EXPECT_TRUE(
        sales::add_blad("Zadanie 1", "Wydruk dokumentu", "Brak formatu", Value(1), Value(true)));
    EXPECT_EQ(mv::num("blad_ok"), 0);
    EXPECT_TRUE(mv::value("blad_byl_kom").log());
    EXPECT_EQ(log.order_number(), 1);
    std::vector<std::pair<std::string, std::string>> rows;
    for (uint32_t r = 1; r <= log.table().record_count(); ++r) {
        log.go_to(r);
        rows.emplace_back(platform::rtrim(db::field_text(log, "dokument")),
                          platform::rtrim(db::field_text(log, "opis")));
    }
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"Zadanie 1", "Nie wykonane"},
                        {"Tworzenie dokumentu", "Nieotwarte bazy"},
                        {"Wydruk dokumentu", "Brak formatu"}}));
}

}  // namespace

namespace {

// The questions the save asks before it locks anything, in a run with screens.
class DriverSaveQuestions : public driver_testing::InteractiveSave {
  protected:
    void on_screen(double gross_vat, bool euro) {
        begin_on_screen();
        lines({{"A", 1}});
        // The totals the questions are asked of, beside one line standing for them.
        ledger_skip_.push_back("totals");
        mv::assign("global_wart", Value(12195.12));
        mv::assign("global_podat", Value(gross_vat));
        if (euro) {
            mv::assign("_waluta", Value("EUR"));
            mv::assign("jest_waluta", Value(true));
            mv::assign("_wart_kursu", Value(4.3));
        }
        set("sp_zamfakt", Value(0));
    }
};

TEST_F(DriverSaveQuestions, OnlyAPlnInvoiceAbove15000WithoutTheMarkIsAskedForSplitPayment) {
    struct Case {
        double vat;
        bool euro;
        bool asked;
    };
    for (const Case& c :
         {Case{2804.88, false, false}, Case{2804.89, false, true}, Case{2804.89, true, false}}) {
        SCOPED_TRACE(std::to_string(c.vat) + (c.euro ? " EUR" : " PLN"));
        area("tymczas").table().zap();
        on_screen(c.vat, c.euro);
        ScreenShot shot;
        if (c.asked) keys().action(shot.take()).key('T');
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(shot.text.find("Metoda podzielonej płatności") != std::string::npos, c.asked);
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        EXPECT_EQ(db::field_value(n, "split_pay").as_log(), c.asked);
    }
}

TEST_F(DriverSaveQuestions, TheChangeWindowOfASaleJoiningTheDaysDocumentAsksForThatSale) {
    undocumented_sales_kind();
    begin(2, "Sn ");
    lines({{"A", 1}, {"B", 1}});
    ASSERT_TRUE(save());
    const double day = mv::num("global_wart") + mv::num("global_podat");
    area("tymczas").table().zap();
    begin(2, "Sn ");
    lines({{"A", 3}});
    const double sale = mv::num("global_wart") + mv::num("global_podat");
    mv::assign("nSeryjny", Value(0));
    set("sp_reszta", Value(true));
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
    const auto amount = [](double v) { return "Do zapłaty: " + platform::str(v, 18, 2); };
    EXPECT_NE(shot.text.find(amount(sale)), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find(amount(sale + day)), std::string::npos) << shot.text;
}

// The change window comes for a payment at the counter in złoty only: cash, or a receipt whose
// cash part beside a card is typed there; not for an invoice paid by transfer or card, and not
// for a euro invoice, whose amount it would show as złoty.
TEST_F(DriverSaveQuestions, TheChangeWindowComesForACashPaymentInZlotyOnly) {
    struct Case {
        const char* forma;
        bool euro;
        bool receipt;
        bool shown;
    };
    const std::string typed = platform::text::_p("Goto`wka");
    for (const Case& c :
         {Case{"", false, false, true}, Case{"Goto`wka", false, false, true},
          Case{typed.c_str(), false, false, true}, Case{"gotowka", false, false, true},
          Case{"Przelew", false, false, false}, Case{"Karta", false, false, false},
          Case{"Karta", false, true, true}, Case{"", true, false, false},
          Case{"Goto`wka", true, false, false}}) {
        SCOPED_TRACE(std::string(c.forma) + (c.euro ? " EUR" : " PLN") +
                     (c.receipt ? " receipt" : ""));
        area("tymczas").table().zap();
        on_screen(100, c.euro);
        set("sp_reszta", Value(true));
        mv::assign("czy_parag", Value(c.receipt));
        mv::assign("_forma_plat", Value(platform::padr(c.forma, 30)));
        ScreenShot shot;
        if (c.shown) keys().action(shot.take()).key(platform::term::K_ESC);
        bool saved = false;
        EXPECT_NO_THROW(saved = sales::write_all(Value("nie"), Value(false), Value()));
        EXPECT_TRUE(saved);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(shot.text.find("Wydawanie reszty") != std::string::npos, c.shown) << shot.text;
    }
}

// A kind that asks: the save asks whether to make the e-invoice file, and No makes none.
TEST_F(DriverSaveQuestions, KindThatAsksAsksForTheEInvoiceFile) {
    db::WorkArea& d = area("DOKUMENT");
    for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
        d.go_to(r);
        if (db::field_text(d, "dokument") == "Fa ") {
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "uwzg_ksef", Value(1.0, 1, 0));  // the kind asks
            db::_db_unlock(1);
        }
    }
    on_screen(100, false);
    ScreenShot shot;
    keys().action(shot.take()).key('N');
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
    EXPECT_EQ(keys().pending(), 0u) << shot.text;
    EXPECT_NE(shot.text.find("plik XML dla dokumentu?"), std::string::npos) << shot.text;
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_EQ(platform::alltrim(db::field_text(area("NAGLOWEK"), "plik_ksef")), "");
}

// The printout comes before the postings unless the kind makes an e-invoice file, which the
// printout follows; a document saved without postings is then not printed at all. (Without a
// print format the printout is its message.)
TEST_F(DriverSaveQuestions, AKindMakingTheEInvoiceFilePrintsOnlyAfterThePostings) {
    for (const double uwzg : {0.0, 2.0}) {
        SCOPED_TRACE(uwzg);
        db::WorkArea& d = area("DOKUMENT");
        for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
            d.go_to(r);
            if (db::field_text(d, "dokument") == "Fa ") {
                db::AreaGuard g(d.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(d, "uwzg_ksef", Value(uwzg, 1, 0));
                db::_db_unlock(1);
            }
        }
        area("tymczas").table().zap();
        on_screen(100, false);
        mv::assign("_rodzaj_fa", Value(""));
        ScreenShot shot;
        // Kind 2: the e-invoice file is made (here it says that the customer is missing).
        ScreenShot ksef;
        keys().action((uwzg == 0 ? shot : ksef).take()).key(platform::term::K_ENTER);
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(true), Value()));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(shot.text.find("formatu dokumentu") != std::string::npos, uwzg == 0) << shot.text;
        EXPECT_EQ(ksef.text.find("Tworzenie pliku XML") != std::string::npos, uwzg == 2)
            << ksef.text;
    }
}

// The subject of taxation: proposed from the lines at the rates K and P for a kind of the
// register kind "NO", with the EU-summary field; not offered when the setting says never.
class DriverTaxationSubject : public DriverSave {
  protected:
    void kind_register(const char* rodz) {
        Value rows = Value::array();
        for (auto [n, t, w] : {std::tuple<const char*, const char*, int>{"PRZEDS", "C", 4},
                               {"ZAKLAD", "C", 1},
                               {"DOKUMENT", "C", 3},
                               {"RODZ_EWID", "C", 2}}) {
            Value r = Value::array();
            for (const Value& v : {Value(n), Value(t), Value(w), Value(0)}) r.arr().push_back(v);
            rows.arr().push_back(r);
        }
        ASSERT_TRUE(db::create_dbf(dir + "/bazadok", "baza_dok", rows));
        add("baza_dok", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Fa ")},
                         {"rodz_ewid", Value(rodz)}});
        area("baza_dok").go_top();
    }
    void named_lines() {
        for (auto [name, vat] : {std::pair<const char*, const char*>{"Usluga K1", "K"},
                                 {"Towar A", "A"},
                                 {"Usluga P2", "P"}})
            add("tymczas", {{"material", Value("A")},
                            {"nazwa_mat", Value(name)},
                            {"vat_symbol", Value(vat)},
                            {"ilosc", Value(1)}});
    }
};

TEST_F(DriverTaxationSubject, TheFormProposesTheLinesAndAsksTheEuSummaryForRegisterKindNo) {
    kind_register("NO");
    named_lines();
    begin();
    set("p_tow2vat", Value(2));
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
    std::string text;
    bool ue = false, stat7 = false;
    EXPECT_TRUE(sales::tow2vated(false, text, ue, stat7));
    EXPECT_EQ(platform::alltrim(text), "Usluga K1, Usluga P2");
    EXPECT_EQ(text.size(), 80u);
    EXPECT_TRUE(ue);
    EXPECT_TRUE(stat7);
    EXPECT_NE(shot.text.find("Przedmiot opodatkowania niepodl."), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("informacji podsumowującej UE"), std::string::npos);
}

// A register kind other than "NO" and "WD" has the subject field alone: no EU-summary question,
// and the document is not marked for it although it stays on the EU summary.
TEST_F(DriverTaxationSubject, AnotherRegisterKindHasTheSubjectAloneAndNoEuSummaryMark) {
    kind_register("SP");
    named_lines();
    begin();
    set("p_tow2vat", Value(0));
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_CTRL_W);
    std::string text;
    bool ue = false, stat7 = true;
    EXPECT_TRUE(sales::tow2vated(false, text, ue, stat7));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(platform::alltrim(text), "Usluga K1, Usluga P2");
    EXPECT_TRUE(ue);
    EXPECT_FALSE(stat7);
    EXPECT_NE(shot.text.find("Przedmiot opdatkowania:"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("informacji podsumowującej UE"), std::string::npos) << shot.text;
}

TEST_F(DriverTaxationSubject, NoFormWhenTheSettingProposesNothing) {
    kind_register("NO");
    named_lines();
    begin();
    set("p_tow2vat", Value(1));
    std::string text;
    bool ue = false, stat7 = true;
    EXPECT_FALSE(sales::tow2vated(false, text, ue, stat7));
    EXPECT_TRUE(ue);
    EXPECT_FALSE(stat7);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

TEST_F(DriverSaveQuestions, ASavedDocumentPassedOnIsLoggedAndOneNotPassedOnIsNot) {
    on_screen(100, false);
    set("sp_zamfakt", Value(0));
    // The settlement's window of a document passed on, confirmed as it stands.
    keys().key(platform::term::K_CTRL_W);
    ASSERT_TRUE(sales::write_all(Value("tak"), Value(false), Value()));
    auto lines = log_lines(6003);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(
        lines[0].find("Fa  Nr " + platform::alltrim(mv::text("text_dowodu")) + " | Data dok.:"),
        std::string::npos)
        << lines[0];
    // An automatic serial run's document is not passed on: no event.
    area("tymczas").table().zap();
    begin();
    lines = {};
    DriverSave::lines({{"B", 1}});
    ASSERT_TRUE(save());
    EXPECT_EQ(log_lines(6003).size(), 1u);
}

}  // namespace

namespace {

// A correction by return of part of an invoice: the lot shares of the invoice become auxiliary
// work-table records for the stock engine, and the goods come back to stock; a failure after
// they were gathered leaves the work table as it was.
class DriverCorrection : public DriverSave {
  protected:
    std::string invoice() {
        begin();
        lines({{"A", 5}});
        EXPECT_TRUE(save());
        const std::string odn = mv::text("_odnosnik");
        state_.reset();
        area("tymczas").table().zap();
        return odn;
    }
    void correction(const std::string& corrected) {
        begin(11, sale_return_kind());
        mv::assign("_typ", Value("ujemny_rozchod"));
        mv::assign("ujemna_sprz", Value(-1));
        mv::assign("_odnosnik", Value(corrected));
        mv::assign("odn_list", Value(corrected + "|"));
        lines({{"A", 3}});
    }
};

TEST_F(DriverCorrection, AReturnGathersTheInvoicesLotSharesAndGivesTheGoodsBack) {
    const std::string odn = invoice();
    ASSERT_EQ(on_hand("A"), 5);
    correction(odn);
    const size_t rows = live("tymczas").size();
    sales::set_save_point_hook([](std::string_view p) { return p != "sources"; });
    EXPECT_FALSE(save());
    sales::set_save_point_hook({});
    EXPECT_EQ(live("tymczas").size(), rows);
    EXPECT_EQ(on_hand("A"), 5);

    area("tymczas").table().zap();
    correction(odn);
    // The invoice's two lot shares (4 at 2.00 and 1 at 3.00) gathered after the line, as the
    // stock engine gets them: in the order the invoice took them from the lots, the item's own
    // share first.
    std::vector<std::string> shares;
    sales::set_save_point_hook([&](std::string_view p) {
        if (p != "sources") return true;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (!t.table().deleted() && db::field_num(t, "mag_new") != 0)
                shares.push_back(platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) +
                                 " " + qty(db::field_num(t, "ilosc")) + "/" +
                                 qty(db::field_num(t, "old_ilosc")));
        }
        return true;
    });
    ASSERT_TRUE(save());
    sales::set_save_point_hook({});
    EXPECT_EQ(shares, (std::vector<std::string>{"2.00 4/5", "3.00 1/0"}));
    EXPECT_EQ(on_hand("A"), 8);
    double lots = 0;
    for (double q : lot_quantities("A")) lots += q;
    EXPECT_EQ(lots, 8);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")), platform::alltrim(odn));
    EXPECT_LT(db::field_num(n, "wartosc"), 0);
}

// A return of 3 at 10 (30 net, 6.90 VAT) whose save fails after it took its new reference and
// turned its totals negative for the header is saved again: it is measured against the invoice
// it corrects (no question about returning more than was sold) and stores -30 and -6.90, not
// the totals turned back; between the two saves the editor holds the return's own 30 and 6.90.
TEST_F(DriverCorrection, AReturnSavedAgainAfterAFailureStoresItsTotalsNegative) {
    const std::string odn = invoice();
    correction(odn);
    sales::set_save_point_hook([](std::string_view p) { return p != "lines"; });
    EXPECT_FALSE(save());
    sales::set_save_point_hook({});
    EXPECT_DOUBLE_EQ(mv::num("global_wart"), 30.0);
    EXPECT_DOUBLE_EQ(mv::num("global_podat"), 6.9);
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    ASSERT_TRUE(save());
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    EXPECT_EQ(platform::alltrim(db::field_text(n, "nr_obcego")), platform::alltrim(odn));
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), -30.0);
    EXPECT_DOUBLE_EQ(db::field_num(n, "kw_podatku"), -6.9);
}

}  // namespace

namespace {

using driver_testing::InteractiveSave;

// A euro invoice dated before the first euro rate of the table: the header's rate step finds no
// rate and leaves it 0, and the save refuses the document, whose złoty values cannot be known
// (5 x 38.64 EUR would otherwise be stored as 193.20 zł). Nothing of it is written; the
// operator is told, or a serial run's log is.
// Another station holds a goods card's semaphore for a moment (as the import does for each of
// its lines): the save waits it out as it waits out a record lock, asks the operator the lock
// question naming the record, and goes on once the station lets the card go. Answered no, the
// save gives up and says why once its locks are given back.
TEST_F(InteractiveSave, AGoodsCardAnotherStationHoldsIsWaitedOutWithTheLockQuestion) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();    // the program's question
    for (const bool retried : {true, false}) {
        SCOPED_TRACE(retried ? "retried" : "given up");
        begin_on_screen();
        area("tymczas").table().zap();
        lines({{"A", 1}});
        const double a = on_hand("A");
        const size_t headers = live("naglowek").size();
        zel_test::StationHoldingRecord other(table_path("stan_mag"), 2);
        ASSERT_TRUE(other.held());
        ScreenShot asked, told;
        if (retried) {
            keys().action([&] {
                asked.take()();
                other.release();
            }).key(platform::term::K_ENTER);
            EXPECT_TRUE(save_on_screen());
            EXPECT_EQ(live("naglowek").size(), headers + 1);
            EXPECT_DOUBLE_EQ(on_hand("A"), a - 1);
        } else {
            keys().action(asked.take()).key('N');
            // The message comes after the locks are given back.
            bool free_then = false;
            keys().action([&] {
                told.take()();
                free_then = true;
                for (const char* alias : {"naglowek", "pozycje", "stan_mag"})
                    if (area(alias).table().file_locked()) free_then = false;
            }).key(platform::term::K_ENTER);
            EXPECT_FALSE(save_on_screen());
            EXPECT_EQ(live("naglowek").size(), headers);
            EXPECT_DOUBLE_EQ(on_hand("A"), a);
            EXPECT_FALSE(journal_left());
            EXPECT_NE(told.text.find("Dokument nie został zapisany: baza \"STAN_MAG\""),
                      std::string::npos)
                << told.text;
            EXPECT_TRUE(free_then);
        }
        EXPECT_NE(asked.text.find("Czy powtórzyć operację blokowania rekordu ?"),
                  std::string::npos)
            << asked.text;
        EXPECT_NE(asked.text.find("Rekord nr 2 bazy \"STAN_MAG\""), std::string::npos)
            << asked.text;
    }
}

// Another station holds a table of the save's lock set past the first (POZYCJE, then STAN_MAG)
// whole: while the operator is asked whether to try that lock again, the tables taken before it
// are given back, so a third station can lock them (every other station's save would otherwise
// wait for the answer). Once the holder lets go, "Tak" takes the set again whole and the invoice
// is saved: one header more, 1 of A taken off.
TEST_F(InteractiveSave, TheLockQuestionOfTheSavesSetIsAskedWithTheTablesTakenBeforeGivenBack) {
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();    // the program's question
    for (const char* held : {"pozycje", "stan_mag"}) {
        SCOPED_TRACE(held);
        begin_on_screen();
        area("tymczas").table().zap();
        lines({{"A", 1}});
        const double a = on_hand("A");
        const size_t headers = live("naglowek").size();
        zel_test::StationHoldingTable other(table_path(held));
        ASSERT_TRUE(other.locked());
        ScreenShot asked;
        std::vector<std::string> locked_meanwhile;
        keys()
            .action([&] {
                asked.take()();
                for (const char* before : {"naglowek", "pozycje"}) {
                    if (std::string_view(before) == held) break;
                    if (!zel_test::table_free_elsewhere(table_path(before)))
                        locked_meanwhile.push_back(before);
                }
                other.release();
            })
            .key(platform::term::K_ENTER);
        EXPECT_TRUE(save_on_screen());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_TRUE(locked_meanwhile.empty()) << ::testing::PrintToString(locked_meanwhile);
        EXPECT_NE(asked.text.find("Czy powtórzyć operację blokowania bazy ?"), std::string::npos)
            << asked.text;
        EXPECT_NE(asked.text.find("Baza \"" + platform::upper_ascii(held) + "\" jest zablokowana"),
                  std::string::npos)
            << asked.text;
        EXPECT_EQ(live("naglowek").size(), headers + 1);
        EXPECT_DOUBLE_EQ(on_hand("A"), a - 1);
        EXPECT_FALSE(journal_left());
    }
}

// The recovery of a journal a save left takes the same tables: its lock question about POZYCJE,
// which another station holds whole, is asked with NAGLOWEK given back, and "Tak" once the
// station lets go completes the journal: the invoice stands, 2 of A taken off.
TEST_F(InteractiveSave, TheRecoverysLockQuestionIsAskedWithTheHeadersTableGivenBack) {
    begin();
    lines({{"A", 2}});
    const double a = on_hand("A");
    sales::set_save_point_hook([](std::string_view p) { return p != "replay"; });
    keys().key(platform::term::K_ENTER);  // the interrupted replay's message
    EXPECT_TRUE(save());
    sales::set_save_point_hook({});
    ASSERT_TRUE(journal_left());
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();    // the program's question
    zel_test::StationHoldingTable other(table_path("pozycje"));
    ASSERT_TRUE(other.locked());
    std::string asked;
    bool headers_free = false;
    keys()
        .action([&] {
            asked = platform::term::screen_text();
            headers_free = zel_test::table_free_elsewhere(table_path("naglowek"));
            other.release();
        })
        .key(platform::term::K_ENTER);
    EXPECT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Baza \"POZYCJE\" jest zablokowana"), std::string::npos) << asked;
    EXPECT_TRUE(headers_free) << "NAGLOWEK was locked under the question";
    EXPECT_FALSE(journal_left());
    EXPECT_EQ(live("naglowek").size(), 1u);
    EXPECT_DOUBLE_EQ(on_hand("A"), a - 2);
}

TEST_F(InteractiveSave, ACurrencyInvoiceWithoutARateIsNotSaved) {
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    add("waluty", {{"id_kurs", Value("000001")},
                   {"waluta", Value("EUR")},
                   {"data", Value(platform::make_date(2024, 3, 20))},
                   {"kurs_wal_z", Value(4.1)},
                   {"kurs_wal_s", Value(4.3)},
                   {"kurs_sred", Value(4.2)}});
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "on screen");
        if (serial)
            begin();
        else
            begin_on_screen();
        area("tymczas").table().zap();
        mv::assign("_waluta", Value("EUR"));
        mv::assign("jest_waluta", Value(true));
        mv::assign("_wart_kursu", Value(4.0, 12, 4));
        lines({{"A", 5, 38.64}});
        // The header's rate step on the 15th, before the table's first rate (the kind's rate
        // kind taken, the note that there is no rate seen).
        db::WorkArea& d = area("dokument");
        for (d.go_top(); !d.eof() && db::field_text(d, "dokument") != "Fa "; d.skip()) {
        }
        ASSERT_FALSE(d.eof());
        keys().key(platform::term::K_ENTER);
        sales::header_form::exchange_rate(false);
        ASSERT_EQ(mv::num("_wart_kursu"), 0);
        ScreenShot told;
        if (!serial) keys().action(told.take()).key(platform::term::K_ENTER);
        EXPECT_FALSE(serial ? save() : save_on_screen());
        if (!serial) {
            EXPECT_NE(told.text.find("Brak kursu waluty dla dokumentu !"), std::string::npos)
                << told.text;
        }
        EXPECT_TRUE(live("naglowek").empty());
        EXPECT_TRUE(live("pozycje").empty());
        EXPECT_EQ(on_hand("A"), 10);
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(keys().pending(), 0u);
        state_.reset();
    }
}

}  // namespace

namespace {

// A crate the sale hands the customer goes to the customer's packaging balance where the stock
// register keeps price lots, at its gross price: 1.05 net at 23 % is 1.05 + 0.24 (0.2415) =
// 1.29; without price history no packaging balance is kept, and the save leaves the balances
// alone.
TEST_F(DriverSave, APackagingLineReachesTheBalanceOnlyWhereTheRegisterKeepsPriceLots) {
    auto rows = [&] {
        std::vector<std::string> out;
        db::WorkArea& k = area("knt_opak");
        for (uint32_t r : live("knt_opak")) {
            k.go_to(r);
            out.push_back(platform::alltrim(db::field_text(k, "kontrahent")) + " " +
                          platform::alltrim(db::field_text(k, "opakowanie")) + " " +
                          qty(db::field_num(k, "ilosc")));
        }
        return out;
    };
    for (const bool sp_ceny : {true, false}) {
        SCOPED_TRACE(sp_ceny ? "without price history" : "with price lots");
        // Each register on a folder of its own: a folder keeps one way of registering stock.
        TearDown();
        SetUp();
        ASSERT_TRUE(db::_open_set("KNT_OPAK", ""));
        set("sp_kntopak", Value(true));
        card("SKRZ", 1, 0, 20, {{"grupa", Value("o")}});
        if (!sp_ceny) lot("SKRZ", 1, 1.0, 20, 1);  // the price lots only that register keeps
        // The folder's goods A and B keep price lots, which a register without price history
        // never holds: the lots rule reads the branch as one keeping them.
        if (sp_ceny) ledger_skip_.push_back("lots");
        set("sp_ceny", Value(sp_ceny));
        ASSERT_TRUE(crates_sold(3, 1.05));
        if (sp_ceny) {
            EXPECT_TRUE(rows().empty()) << ::testing::PrintToString(rows());
        } else {
            ASSERT_EQ(rows().size(), 1u) << ::testing::PrintToString(rows());
            db::WorkArea& k = area("knt_opak");
            k.go_to(live("knt_opak").front());
            EXPECT_DOUBLE_EQ(db::field_num(k, "cena_sp"), 1.29);
        }
    }
}

// An invoice handing the customer 3 crates whose number (1) was taken after it was proposed
// gives its packaging-balance transaction back with the rest before the number is asked, and
// the save run again under the 2 proposed leaves one balance row of the 3 crates (-3: held by
// the customer) at 1.05 + 0.24 = 1.29, and no transaction row.
TEST_F(DriverSave, ACratesInvoiceAskedForANewNumberReachesTheBalanceOnce) {
    ASSERT_TRUE(db::_open_set("KNT_OPAK", ""));
    set("sp_kntopak", Value(true));
    set("sp_ceny", Value(false));
    set("sp_bloknrd", Value(false));
    card("SKRZ", 1, 0, 20, {{"grupa", Value("o")}});
    lot("SKRZ", 1, 1.0, 20, 1);
    begin();
    lines({{"A", 1}});
    const Value taken = mv::value("_nr_dowodu"), taken_text = mv::value("text_dowodu");
    ASSERT_TRUE(save());
    area("tymczas").table().zap();
    state_.reset();
    // The crates' invoice was proposed the same number before the first was saved.
    begin();
    mv::assign("_nr_dowodu", taken);
    mv::assign("text_dowodu", taken_text);
    lines({{"SKRZ", 3, 1.05}});
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "grupa", Value("o"));
    int asked = 0;
    keys()
        .action([&] {
            asked += platform::term::screen_text().find("Wprowadź nowy numer dokumentu") !=
                     std::string::npos;
        })
        .key(platform::term::K_ENTER);
    ASSERT_TRUE(save());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(mv::num("_nr_dowodu"), taken.as_num() + 1);
    state_.reset();
    EXPECT_FALSE(journal_left());
    std::vector<std::string> balance;
    db::WorkArea& k = area("knt_opak");
    for (uint32_t r : live("knt_opak")) {
        k.go_to(r);
        balance.push_back(platform::alltrim(db::field_text(k, "transakcja")) + "|" +
                          platform::alltrim(db::field_text(k, "kontrahent")) + " " +
                          platform::alltrim(db::field_text(k, "opakowanie")) + " " +
                          qty(db::field_num(k, "ilosc")) + " " + qty(db::field_num(k, "cena_sp")));
    }
    EXPECT_EQ(balance, (std::vector<std::string>{"|1 SKRZ -3 1.29"}));
    EXPECT_DOUBLE_EQ(on_hand("SKRZ"), 17);
}

// A crate whose card keeps its sale price gross, 5.00 at 23 %, sold on an invoice priced net at
// the 4.07 the card's price comes to: the balance keeps it at the card's 5.00, never 4.07 + 0.94
// = 5.01, so that a return at 5.00 finds the row.
TEST_F(DriverSave, ACrateKeptGrossReachesTheBalanceAtTheCardsGrossPrice) {
    ASSERT_TRUE(db::_open_set("KNT_OPAK", ""));
    set("sp_kntopak", Value(true));
    set("sp_ceny", Value(false));
    crate_kept_gross();
    ASSERT_TRUE(crates_sold(2, 4.07));
    ASSERT_EQ(live("knt_opak").size(), 1u);
    db::WorkArea& k = area("knt_opak");
    k.go_to(live("knt_opak").front());
    EXPECT_DOUBLE_EQ(db::field_num(k, "cena_sp"), 5.00);
    EXPECT_DOUBLE_EQ(db::field_num(k, "ilosc"), -2);
}

// The same crate entered on an invoice priced net (4.07) and the invoice then turned to gross
// prices: the line comes back to the card's 5.00, not 4.07 + 0.94 = 5.01, and the balance keeps
// the crates at 5.00, where a return at the card's price settles them.
TEST_F(DriverSave, ACrateKeptGrossComesBackToTheCardsGrossPriceWhenTheInvoiceTurnsGross) {
    ASSERT_TRUE(db::_open_set("KNT_OPAK", ""));
    set("sp_kntopak", Value(true));
    set("sp_ceny", Value(false));
    crate_kept_gross();
    card("TOW", 1, 0, 20, {{"vat_symbol", Value("S")}});
    lot("TOW", 1, 2.00, 20, 1);
    begin();
    area("tymczas").table().zap();
    lines({{"SKRZ", 2, 4.07}, {"TOW", 1, 4.07}});
    db::WorkArea& t = work_line("SKRZ");
    db::put_field(t, "grupa", Value("o"));
    ASSERT_TRUE(sales::przel_netto_br(false, Value(false)));
    EXPECT_DOUBLE_EQ(db::field_num(work_line("SKRZ"), "cena_sp"), 5.00);
    // Goods of another card keep the conversion's own price.
    EXPECT_DOUBLE_EQ(db::field_num(work_line("TOW"), "cena_sp"), 5.01);
    ASSERT_TRUE(save());
    state_.reset();
    ASSERT_EQ(live("knt_opak").size(), 1u);
    db::WorkArea& k = area("knt_opak");
    k.go_to(live("knt_opak").front());
    EXPECT_DOUBLE_EQ(db::field_num(k, "cena_sp"), 5.00);
    EXPECT_DOUBLE_EQ(db::field_num(k, "ilosc"), -2);
}

}  // namespace
