// A sale read from a collector's sales file and saved through the journal: the file and the
// document are one unit. A save that stops after its commit (the journal complete, its replay
// not come), the station stopping before the file is removed or going on, has its document
// finished by the recovery; the next reading of the same file then sells nothing again and
// removes the file. A save that stops before its commit leaves no document, and the next
// reading sells the scans.
#include <unistd.h>

#include <filesystem>

#include "devices/devices.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver.h"
#include "sales/driver/driver.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace mv = platform::memvar;

class CollectorSaleSave : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        // The file's lines are saved as read, without the totals the item stage works out.
        ledger_skip_.push_back("totals");
        started_in_ = std::filesystem::current_path();
        std::filesystem::current_path(dir);  // the collector's folder lies in the current one
        ASSERT_TRUE(db::_open_set("KOLE_URZ", "S"));
        add("kole_urz", {{"zaklad", Value("1")},
                         {"kodurz", Value(" 5")},
                         {"nazwa", Value("Kolektor")},
                         {"aplikacja", Value(7.0)},
                         {"czy_brutto", Value(false)}});
        set("p_query", Value(1.0));
        ASSERT_TRUE(devices::kl_kat_rob(true, false));
        ASSERT_TRUE(db::_open_local(fs::map_path(devices::kl_katalog()), "KOLE_TOW", "kole_tow",
                                    "E"));
        add("kole_tow", {{"zaklad", Value("1")},
                         {"material", Value("A")},
                         {"kod", Value("5900000000011")},
                         {"nazwa", Value("Towar A")},
                         {"magazyn", Value(1.0)},
                         {"cena", Value(10.0)}});
        db::_close_local("kole_tow");
        fs::makedir("KOLEKTOR");
        path_ = "KOLEKTOR/" + devices::kl_plik(3, 1);
    }
    void TearDown() override {
        std::filesystem::current_path(started_in_);
        DriverSave::TearDown();
    }
    // A new invoice whose lines the collector's file gives, as the item stage reads it.
    int read_into_new_invoice(int messages) {
        begin();
        area("tymczas").table().zap();
        for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"_czy_export", Value(" ")},
                 {"_bon_proc", Value(0.0)},
                 {"_oz_tow_gtu", Value("")},
                 {"sp_kontrol", Value(false)}})
            if (mv::find(name))
                mv::assign(name, v);
            else
                state_->declare(name, v);
        for (int i = 0; i < messages; ++i) keys().key(platform::term::K_ENTER);
        try {
            devices::kl_pl2sp();
        } catch (const platform::term::ScriptEnded&) {
            ADD_FAILURE() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        int n = 0;
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip()) n += db::field_num(t, "ilosc") > 0;
        return n;
    }
    std::filesystem::path started_in_;
    std::string path_;
};

TEST_F(CollectorSaleSave, TheFileAndItsDocumentAreOneUnit) {
    struct Case {
        const char* name;
        const char* stop_at;  // the save point where the save stops
        bool document_stands;
        bool station_goes_on;  // the editor closes the document unsaved, or the station stops
    };
    const Case cases[] = {
        {"stopped after the commit", "replay", true, false},
        {"the replay failed, the station went on", "replay", true, true},
        {"stopped before the commit", "stage 30", false, false},
        {"refused before the commit, the station went on", "stage 30", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fs::writefile(path_, "KOD:,5900000000011,2\r\n"));
        const double a = on_hand("A");
        const size_t headers = live("naglowek").size();
        ASSERT_EQ(read_into_new_invoice(0), 1);
        const std::string stop = c.stop_at;
        sales::set_save_point_hook([stop](std::string_view p) { return p != stop; });
        if (c.document_stands) keys().key(platform::term::K_ENTER);  // the replay left to the recovery
        try {
            save();
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        sales::set_save_point_hook({});
        EXPECT_FALSE(mv::log("byl_zapis"));
        // The item stage ends the file as unsaved, or the station stops before. The next start:
        if (c.station_goes_on) devices::collector_file_done(false);
        state_.reset();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        EXPECT_EQ(live("naglowek").size(), headers + (c.document_stands ? 1 : 0));
        EXPECT_EQ(on_hand("A"), a - (c.document_stands ? 2 : 0));
        // The next reading of the collector's file.
        const int lines = read_into_new_invoice(c.document_stands ? 1 : 0);
        EXPECT_EQ(lines, c.document_stands ? 0 : 1);
        EXPECT_EQ(fs::file(path_), !c.document_stands);
        devices::collector_file_done(false);
        state_.reset();
    }
}

// A sale the download run opened for a collector's file that gave it no line (a code the
// collector's list does not hold): the reading says why, and the document ends before its
// editor, with no empty line shown and nothing saved; the file stays.
TEST_F(CollectorSaleSave, AFileThatGivesNoLineEndsTheSaleBeforeItsEditor) {
    ASSERT_TRUE(fs::writefile(path_, "KOD:,123,2\r\n"));
    const size_t headers = live("naglowek").size();
    begin();
    mv::assign("nSeryjny", Value(0));  // a document on the screen, not a serial run
    area("tymczas").table().zap();
    for (const auto& [name, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"nKolektor", Value(2)},
             {"cPlikWHOKNA", Value()},
             {"cStcNrZlec", Value()},
             {"dStcData", Value()},
             {"opisbledu", Value()}})
        if (mv::find(name))
            mv::assign(name, v);
        else
            state_->declare(name, v);
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    try {
        EXPECT_FALSE(sales::run_dbedit());
    } catch (const platform::term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("nie znaleziono pozycji o kodzie 123"), std::string::npos) << shown;
    EXPECT_EQ(area("tymczas").table().record_count(), 0u);
    EXPECT_EQ(live("naglowek").size(), headers);
    EXPECT_TRUE(fs::file(path_));
}

// The save of a sale read from the collector's file killed at each of its points and journal
// points, then before each change it makes to a file: after the next start the document stands
// whole with its stock, or not at all, and the next reading of the file sells it only when the
// document is not there.
TEST_F(CollectorSaleSave, KilledAtEveryPointTheFileAndItsDocumentStayOneUnit) {
    ASSERT_TRUE(fs::writefile(path_, "KOD:,5900000000011,2\r\n"));
    const double a = on_hand("A");
    db::areas().close_all();
    const auto start = [this] {
        std::filesystem::current_path(dir);  // the folder is put back before each run
        restart();
        ASSERT_TRUE(db::_open_set("KOLE_URZ", "S"));
    };
    // A child's start after the loop's prepared process made the start of the run (the same at
    // every point) once.
    const auto open = [this] {
        std::filesystem::current_path(dir);
        open_run_tables();
        ASSERT_TRUE(db::_open_set("KOLE_URZ", "S"));
    };
    int saved_runs = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 200;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open();
        if (read_into_new_invoice(0) != 1) return false;
        rounds.arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        start();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        zel_test::expect_open_tables_agree();
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        saved_runs += saved;
        EXPECT_EQ(live("pozycje").size(), saved ? 1u : 0u);
        EXPECT_EQ(on_hand("A"), a - (saved ? 2 : 0));
        // The next reading of the collector's file.
        EXPECT_EQ(read_into_new_invoice(saved ? 1 : 0), saved ? 0 : 1);
        EXPECT_EQ(fs::file(path_), !saved);
        devices::collector_file_done(false);
        state_.reset();
        db::areas().close_all();
    };
    const auto [points, changes] = rounds.run(loop, 600);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

}  // namespace
