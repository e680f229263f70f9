#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "app/params/get_params.h"
#include "app_fixture.h"
#include "fiscal/devices.h"
#include "platform/core/strings.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/operators.h"
#include "platform/suite/schema.h"
#include "platform/suite/settings.h"
#include "platform/term/keys.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "tests/support/damaged_tag.h"
#include "tests/support/folder_tree.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace app_testing;

namespace {

// Replaces a registered routine for the time of a test.
class RoutineOverride {
  public:
    RoutineOverride(std::string name, expr::Routine fn) : name_(std::move(name)) {
        if (const expr::Routine* old = expr::find_routine(name_)) old_ = *old;
        expr::register_routine(name_, std::move(fn));
    }
    ~RoutineOverride() {
        if (old_) expr::register_routine(name_, old_);
    }

  private:
    std::string name_;
    expr::Routine old_;
};

class Startup : public AppTest {
  protected:
    // A goods card of A in warehouse 1 holding 10, `zdjety` of it taken off (another station's
    // edit).
    void put_card_of_ten(double zdjety) {
        db::areas().close_all();
        enter_branch();
        ASSERT_TRUE(db::_open_set("STAN_MAG", ""));
        db::WorkArea& s = *db::areas().find("STAN_MAG");
        ASSERT_TRUE(s.append_blank());
        db::put_field(s, "przeds", Value("0001"));
        db::put_field(s, "zaklad", Value("1"));
        db::put_field(s, "filt", Value("11"));
        db::put_field(s, "material", Value("A"));
        db::put_field(s, "magazyn", Value(1.0));
        db::put_field(s, "ilosc", Value(10.0));
        db::put_field(s, "zdjety", Value(zdjety));
        s.table().flush(true);
        db::areas().close_all();
    }
    // Another process of this station saving a change of that card, killed at the journal's
    // point `point`: its run takes the card's zdjety to `taken_to`, `change` fills the journal's
    // copy of the card.
    void killed_in_a_card_save(double taken_to, const std::function<void(db::WorkArea&)>& change,
                               const std::string& point) {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                enter_branch();
                if (!db::_open_set("NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT", "")) _exit(3);
                for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
                    db::AreaGuard g(db::areas().find(t)->number());
                    if (!db::_file_lock()) _exit(3);
                }
                db::WorkArea& s = *db::areas().find("STAN_MAG");
                db::AreaGuard g(s.number());
                s.go_to(1);
                stock::put_taken_off(s, taken_to);
                if (!stock::zaloz_trans(Value(false))) _exit(3);
                if (!stock::rek2tran("STAN_MAG", stock::kOpChange)) _exit(3);
                change(*db::areas().find("TRANMAG"));
                stock::set_journal_point_hook([point](std::string_view p) {
                    if (p == point) raise(SIGKILL);
                });
                stock::zazn_wyk(stock::kStageComplete);
            } catch (...) {
            }
            _exit(4);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
    }
};

// Another station holding a table alone: it opens the table exclusively, and gives it back
// `hold` after this process first opens the file (or after a minute without that).
class StationAloneOnTable {
  public:
    StationAloneOnTable(const std::string& path, std::chrono::milliseconds hold) {
        int up[2];
        if (pipe(up) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(up[0]);
            char c = 'n';
            std::unique_ptr<db::Table> t;
            int watch = -1;
            try {
                t = db::Table::open(path, {.exclusive = true});
                watch = inotify_init1(IN_CLOEXEC);
                if (watch >= 0 && inotify_add_watch(watch, path.c_str(), IN_OPEN) >= 0) c = 'y';
            } catch (...) {
            }
            if (write(up[1], &c, 1) != 1) _exit(1);
            pollfd p{watch, POLLIN, 0};
            if (c == 'y' && poll(&p, 1, 60000) > 0) std::this_thread::sleep_for(hold);
            t.reset();
            _exit(0);
        }
        close(up[1]);
        char c = 'n';
        alone_ = read(up[0], &c, 1) == 1 && c == 'y';
        close(up[0]);
    }
    ~StationAloneOnTable() {
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    StationAloneOnTable(const StationAloneOnTable&) = delete;
    StationAloneOnTable& operator=(const StationAloneOnTable&) = delete;
    bool alone() const { return alone_; }

  private:
    pid_t pid_ = -1;
    bool alone_ = false;
};

// Every file of a folder with its bytes.
using FolderContents = std::map<std::string, std::string>;
FolderContents folder_contents(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : stdfs::directory_iterator(folder)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        out[e.path().filename().string()] = bytes.str();
    }
    return out;
}

// The names of the files that are not as they were (added, removed or changed).
std::vector<std::string> changed_files(const FolderContents& before, const FolderContents& after) {
    std::vector<std::string> out;
    for (const auto& [name, bytes] : before) {
        auto it = after.find(name);
        if (it == after.end() || it->second != bytes) out.push_back(name);
    }
    for (const auto& [name, bytes] : after)
        if (!before.count(name)) out.push_back(name);
    return out;
}

TEST_F(Startup, StartsShowsTheMenuAndEndsNormally) {
    ScreenShot menu;
    keys().action(menu.take()).key(term::K_ESC).key('T');  // the end confirmed
    EXPECT_EQ(app::run_program(Value(dir)), 0);
    EXPECT_NE(menu.text.find("System VORNA - program ZELMORAN"), std::string::npos);
    EXPECT_NE(menu.text.find("Parametry"), std::string::npos);
    // What start-up leaves for the rest of the program.
    EXPECT_EQ(memvar::get("pt_wart_s").str(), "999 999 999 999.99");
    EXPECT_EQ(memvar::get("_wer_fifo").str(), "36.08b");
    EXPECT_FALSE(memvar::get("czy_pelu").log());
    EXPECT_FALSE(memvar::get("ps_rez_min").log());
    EXPECT_TRUE(memvar::get("vxml_fcat").is_char());
    EXPECT_TRUE(memvar::get("var_maly_p").is_log());
    // The tables were closed by the end of the program.
    EXPECT_EQ(db::areas().highest_used(), 0);
}

// A table open at the end whose pending change cannot reach its index (a tag's key expression
// damaged) is closed by the end of the program all the same: the change reaches the table, the
// index is left to be built again, the program ends normally, and nothing is written after
// the layers a write needs are gone.
TEST_F(Startup, EndClosesATableWhoseChangeCannotReachItsIndex) {
    const std::string path = zel_test::make_goods_table(dir);
    const zel_test::DamagedTagKey damaged(dir + "/goods.cdx", "NAZWA");
    ASSERT_TRUE(damaged.damaged());
    bool changed = false;
    keys()
        .action([&] {
            // As a routine leaves it: the record changed under its lock, not yet written.
            const int n = db::areas().open(path, "GOODS_END", {}, 0, false);
            db::AreaGuard g(n);
            db::WorkArea& w = *db::areas().area(n);
            w.go_to(2);
            changed = w.table().lock_record(2);
            w.put(1, Value("Changed"));
        })
        .key(term::K_ESC)
        .key('T');
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::run_program(Value(dir)), 0);
    // What could not reach the index is said in the operator's words, naming the index by its
    // name and folder, not by the tables layer's wording and the machine's path.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "zelmoran: Indeks GOODS.CDX w katalogu konfiguracji: wyrażenie klucza NAZWA nie "
              "pasuje do tabeli.\n");
    ASSERT_TRUE(changed);
    EXPECT_EQ(db::areas().highest_used(), 0);
    damaged.restore();
    auto t = db::Table::open(path, {.exclusive = true});
    t->go_to(2);
    EXPECT_EQ(alltrim(t->get(1).str()), "Changed");
}

// The configuration folder is the first argument when it is a text, else C:\LUMA_WRK; both
// drives lead to this test's folder.
TEST_F(Startup, ConfigurationFolderFromTheFirstArgument) {
    zel_test::TempDir drives("zel-drives");
    stdfs::create_directories(drives.path() + "/c");
    stdfs::create_directories(drives.path() + "/d");
    stdfs::create_directory_symlink(dir, drives.path() + "/c/LUMA_WRK");
    stdfs::create_directory_symlink(dir, drives.path() + "/d/INNY_KAT");
    struct Env {
        std::string name;
        std::optional<std::string> before;
        Env(const char* n, const std::string& value) : name(n) {
            if (const char* v = std::getenv(n)) before = v;
            setenv(n, value.c_str(), 1);
        }
        ~Env() {
            if (before)
                setenv(name.c_str(), before->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    } c_drive("ZEL_DRIVE_C", drives.path() + "/c"), d_drive("ZEL_DRIVE_D", drives.path() + "/d");
    struct Case {
        Value arg;
        std::string want;
    } cases[] = {
        {Value(), "C:\\LUMA_WRK"},
        {Value(12), "C:\\LUMA_WRK"},
        {Value("D:\\INNY_KAT"), "D:\\INNY_KAT"},
    };
    for (const Case& c : cases) {
        term::install_virtual().key(term::K_ESC).key('T');
        EXPECT_EQ(app::run_program(c.arg), 0) << c.want;
        EXPECT_EQ(suite::config_folder(), c.want);
    }
}

// Each failure of the start-up ends the program before the menu, with its message.
TEST_F(Startup, FailuresEndBeforeTheMenu) {
    struct Case {
        const char* what;
        std::function<void(AppTest&)> arrange;
        std::string message;  // a piece of the message shown
    };
    auto folder_of = [](const std::string& d) {
        return d + "/" + suite::enterprise_folder_name("0001");
    };
    std::vector<Case> cases = {
        {"a start-up table is missing",
         [&](AppTest& t) {
             std::string f = folder_of(t.dir);
             stdfs::remove(suite::table_file(f, "JM"));
         },
         "Brak pliku JM.DBF w katalogu danych P0001."},
        {"a damaged start-up table",
         [&](AppTest& t) {
             std::ofstream(suite::table_file(folder_of(t.dir), "JM"), std::ios::trunc) << "zle";
         },
         "Plik JM.DBF w katalogu danych P0001 jest uszkodzony lub niedostępny."},
        {"an unfinished renumbering of another branch",
         [&](AppTest& t) {
             std::ofstream out(folder_of(t.dir) + "/ZMG00011.INF");
             out << "Przedsiebiorstwo=\"0001\"\r\nZaklad=\"2\"\r\n\r\n\r\n"
                    "Stary numer grupy=\"   12\"\r\nNowy numer grupy=\"   13\"\r\n";
         },
         "ZMG00011.INF"},
        {"a branch without document kinds",
         [&](AppTest&) {
             suite::NewBranch b;
             b.enterprise = "0001";
             b.code = "2";
             b.name = "Zaklad 2";
             b.skrot = "Z2";
             suite::add_branch(b);
             db::areas().close_all();
             ::setenv("ZEL_ZAKLAD", "2", 1);
         },
         "Brak dokument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.arrange(*this);
        ScreenShot shot;
        bool menu_shown = false;
        keys().action(shot.take()).key(term::K_ENTER).action([&] {
            menu_shown = term::screen_text().find("Parametry") != std::string::npos;
        });
        keys().key(term::K_ESC);
        testing::internal::CaptureStderr();
        EXPECT_EQ(app::run_program(Value(dir)), 1);
        // The error output repeats the message, in the same words.
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_EQ(said.find(dir), std::string::npos) << said;
        EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        EXPECT_EQ(shot.text.find(dir), std::string::npos) << "no path of this machine";
        EXPECT_FALSE(menu_shown);
    }
}

// The VAT-rate table of the configuration folder missing or damaged: the run ends before the
// menu.
TEST_F(Startup, VatRatesThatCannotBeLoadedEndTheProgram) {
    for (const bool damaged : {false, true}) {
        std::string table;
        for (const auto& e : stdfs::directory_iterator(dir)) {
            std::string name = e.path().filename().string();
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (name == "VATRATES.DBF") table = e.path().string();
        }
        ASSERT_FALSE(table.empty());
        if (damaged)
            std::ofstream(table, std::ios::binary | std::ios::trunc) << "not a table";
        else
            stdfs::remove(table);
        ScreenShot shot;
        bool menu_shown = false;
        keys().action(shot.take()).key(term::K_ENTER).action([&] { menu_shown = true; });
        keys().key(term::K_ESC);
        EXPECT_EQ(app::run_program(Value(dir)), 1) << (damaged ? "damaged" : "missing");
        EXPECT_FALSE(menu_shown);
        // Said on the screen, naming the file.
        EXPECT_NE(shot.text.find("Nie mo\xc5\xbcna wczyta\xc4\x87 stawek VAT"), std::string::npos)
            << shot.text;
        EXPECT_NE(shot.text.find("VATRATES.DBF"), std::string::npos) << shot.text;
        if (!damaged) std::ofstream(table, std::ios::binary) << "not a table";
    }
}

TEST_F(Startup, MarkerFileSwitchesTheCartonAndFoilPackaging) {
    std::string cwd = stdfs::current_path().string();
    zel_test::TempDir work_dir("zel-cwd");
    const std::string work = work_dir.path();
    stdfs::current_path(work);
    std::ofstream(work + "/PELU.TST") << "";
    keys().key(term::K_ESC).key('T');
    int rc = app::run_program(Value(dir));
    stdfs::current_path(cwd);
    zel_test::remove_tree(work);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(memvar::get("czy_pelu").log());
}

// The system parameters switch the frame characters off and on; S_PAR_SYS rebuilds them at once.
TEST_F(Startup, BoxDrawingCharactersFollowTheGraphicSetting) {
    using namespace platform::term;
    enter_branch();
    ASSERT_TRUE(suite::load_suite_settings("0001"));
    ASSERT_TRUE(memvar::get("p_graf").log());
    keys().key(K_SPACE).key(K_CTRL_W);
    app::s_par_sys(Value(""));
    ASSERT_FALSE(memvar::get("p_graf").log());
    EXPECT_EQ(memvar::get("zn_pion").str(), " | ");
    EXPECT_EQ(memvar::get("zn_rpg").str(), "\\");
    EXPECT_EQ(memvar::get("zn_rlg").str(), "/");
    keys().key(K_SPACE).key(K_CTRL_W);
    app::s_par_sys(Value(""));
    ASSERT_TRUE(memvar::get("p_graf").log());
    EXPECT_EQ(memvar::get("zn_pion").str(), " \xB3 ");
    EXPECT_EQ(memvar::get("zn_l1").str(), "\xC5");
    EXPECT_EQ(memvar::get("zn_kon1").str(), "\xB4");
}

// "Parametry systemu": the graphic setting switched off takes effect at once, is written into
// the enterprise's settings file (keeping what another station wrote there meanwhile) and is
// what the next start reads; Esc keeps and writes nothing.
TEST_F(Startup, SystemParametersAreSavedForTheNextStart) {
    using namespace platform::term;
    enter_branch();
    ASSERT_TRUE(suite::load_suite_settings("0001"));
    app::ini_zn();
    ASSERT_TRUE(memvar::get("p_graf").log());
    const std::string file = suite::enterprise_settings_file("0001");
    ASSERT_TRUE(suite::store_settings(file, {{"p_licz_wie", Value(72)}}));
    std::string before;
    fs::readfile(fs::map_path(file), before);

    keys().key(K_SPACE).key(K_ESC);
    app::s_par_sys(Value(""));
    EXPECT_TRUE(memvar::get("p_graf").log());
    std::string after;
    fs::readfile(fs::map_path(file), after);
    EXPECT_EQ(after, before);

    keys().key(K_SPACE).key(K_CTRL_W);
    app::s_par_sys(Value(""));
    EXPECT_FALSE(memvar::get("p_graf").log());
    EXPECT_EQ(memvar::get("zn_rlg").str(), "/");  // the frames change at once

    memvar::reset_all();
    suite::load_suite_settings("0001");
    EXPECT_FALSE(memvar::get("p_graf").log());
    EXPECT_EQ(memvar::get("p_licz_wie").num(), 72);
}

// The suite's module settings are read over the defaults the start declares, the names
// longer than a memory file keeps (ten characters) among them: an enterprise kept on the
// lump-sum register, without the book and settlements, is posted as such.
TEST_F(Startup, TheSuitesModuleSettingsAreReadOverTheStartsDefaults) {
    enter_branch();
    ASSERT_TRUE(suite::store_settings(suite::modules_file(), {{"_wrk_ryczalt", Value(true)},
                                                               {"_wrk_ksiega", Value(false)},
                                                               {"_wrk_rozrach", Value(false)},
                                                               {"_wrk_fk", Value(true)}}));
    memvar::reset_all();
    for (const auto& [name, v] : {std::pair<const char*, bool>{"_wrk_ryczalt", false},
                                  {"_wrk_ksiega", true},
                                  {"_wrk_rozrach", true},
                                  {"_wrk_fk", false}})
        memvar::declare_public(name) = Value(v);
    ASSERT_TRUE(suite::load_suite_settings("0001"));
    EXPECT_TRUE(memvar::log("_wrk_ryczalt"));
    EXPECT_FALSE(memvar::log("_wrk_ksiega"));
    EXPECT_FALSE(memvar::log("_wrk_rozrach"));
    EXPECT_TRUE(memvar::log("_wrk_fk"));
}

TEST_F(Startup, SystemParametersThatCannotBeSavedAreShown) {
    using namespace platform::term;
    enter_branch();
    const std::string file = suite::enterprise_settings_file("0001");
    stdfs::remove(fs::map_path(file));
    stdfs::create_directories(fs::map_path(file));  // the file's name is taken by a folder
    ScreenShot message;
    keys().key(K_SPACE).key(K_CTRL_W).action(message.take()).key(K_ENTER);
    app::s_par_sys(Value(""));
    EXPECT_NE(message.text.find("Nie zapisano parametrów systemu"), std::string::npos)
        << message.text;
    EXPECT_NE(message.text.find("PRZ0001.xpf"), std::string::npos) << message.text;
}

TEST_F(Startup, ChangeOfEnterpriseReopensTheTablesFromItsFolder) {
    suite::NewEnterprise e;
    e.code = "0002";
    e.name = "Druga";
    e.skrot = "DRUGA";
    e.nip = suite::demo_nip(9);
    suite::add_enterprise(e);
    suite::NewBranch b;
    b.enterprise = "0002";
    b.code = "1";
    b.name = "Zaklad";
    b.skrot = "Z";
    suite::add_branch(b);
    db::areas().close_all();
    enter_branch();
    ASSERT_TRUE(
        app::svc::open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    app::reopen_tables_on_enterprise_change();
    ASSERT_TRUE(suite::set_enterprise_and_branch("0002", "1"));
    db::WorkArea* w = db::areas().find("stan_mag");
    ASSERT_NE(w, nullptr);
    EXPECT_NE(w->table().path().find(suite::enterprise_folder_name("0002")), std::string::npos);
}

TEST_F(Startup, DrawerKeyIsOffWhileItsDialogueRuns) {
    enter_branch();
    suite::append_to_table(data_folder(), "FISK_URZ", [](db::WorkArea& w) {
        suite::append(w);
        suite::put(w, "przeds", Value("0001"));
        suite::put(w, "zaklad", Value("1"));
        suite::put(w, "kodslo", Value("  1  1"));
    });
    // A printer is configured, but the operator may not use it (nobody is logged in: an earlier
    // run of the program in this process may have left its operator): the key's routine says so
    // in its window, and the key stays off while the window is open.
    suite::clear_operator();
    app::install_drawer_key();
    bool off_during = false;
    ScreenShot message;
    keys()
        .action([&] { off_during = term::setkey(127).is_nil(); })
        .action(message.take())
        .key(term::K_ENTER);
    EXPECT_TRUE(term::fire_hot_key(127));
    EXPECT_TRUE(off_during);
    EXPECT_NE(message.text.find("Brak uprawnie"), std::string::npos) << message.text;
    EXPECT_TRUE(term::setkey(127).is_block());
}

}  // namespace

// The password window of the operator's log-in: the characters typed show as "*", Backspace
// takes the last one back, Enter gives the text, Esc gives up and leaves the variable alone.
TEST(GetSecret, MasksTheInputAndGivesUpWithEsc) {
    term::install_virtual();
    term::reset_keyboard();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    ScreenShot typing;
    keys.type("QW").key(term::K_BS).type("Z").action(typing.take()).key(term::K_ENTER);
    std::string out;
    ASSERT_TRUE(app::svc::get_secret(12, 20, out));
    EXPECT_EQ(out, "QZ");
    EXPECT_NE(typing.text.find("**"), std::string::npos);
    EXPECT_EQ(typing.text.find("***"), std::string::npos);
    EXPECT_EQ(typing.text.find("QZ"), std::string::npos);
    EXPECT_NE(typing.text.find("Has\xc5\x82o"), std::string::npos);

    keys.type("xyz").key(term::K_ESC);
    std::string kept = "old";
    EXPECT_FALSE(app::svc::get_secret(12, 20, kept));
    EXPECT_EQ(kept, "old");
    // Closed: the window is gone.
    EXPECT_EQ(term::screen_text().find("Has\xc5\x82o"), std::string::npos);
}

// A password typed before the window came, its Enter included (which the terminal turned into a
// line feed then), is the window's; the window takes as many characters as an operator's
// password may have.
TEST(GetSecret, TakesWhatWasTypedAheadUpToTheOperatorsLimit) {
    term::install_virtual();
    term::reset_keyboard();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    keys.type("demo").key(term::K_CTRL_ENTER);
    std::string out;
    ASSERT_TRUE(app::svc::get_secret(12, 20, out));
    EXPECT_EQ(out, "demo");
    keys.type(std::string(suite::kPasswordMaxLength + 1, 'h')).key(term::K_ENTER);
    ASSERT_TRUE(app::svc::get_secret(12, 20, out));
    EXPECT_EQ(out, std::string(suite::kPasswordMaxLength, 'h'));
}

// Nobody works anonymously: an operator whose password is refused never reaches the menu,
// and neither does a run without an enterprise and branch (no tables are looked for in the
// current folder).
TEST_F(Startup, NoOperatorOrNoEnterpriseEndsBeforeTheMenu) {
    suite::NewOperator op;
    op.numer = 2;
    op.nazwisko = "Kasjer";
    op.uprawn = 1;
    op.password = "tajne";
    suite::add_operator(op);
    db::areas().close_all();
    struct EnvBack {
        ~EnvBack() { ::unsetenv("ZEL_OPERATOR"); }
    } env_back;

    ::setenv("ZEL_OPERATOR", "2", 1);
    ScreenShot refused;
    bool menu_shown = false;
    auto menu_check = [&] {
        if (term::screen_text().find("Parametry") != std::string::npos) menu_shown = true;
    };
    keys().type("zle").key(term::K_ENTER).action(refused.take()).key(term::K_ENTER);
    keys().key(term::K_ESC).key(term::K_ENTER);  // gives up, then the message
    for (int i = 0; i < 4; ++i) keys().action(menu_check).key(term::K_ENTER);
    try {
        EXPECT_EQ(app::run_program(Value(dir)), 1);
    } catch (const term::ScriptEnded&) {
        ADD_FAILURE() << "the run went on after the log-in was refused";
    }
    EXPECT_NE(refused.text.find("dne has"), std::string::npos) << refused.text;
    EXPECT_FALSE(menu_shown);

    ::unsetenv("ZEL_OPERATOR");
    TearDown();
    SetUp();
    ::setenv("ZEL_PRZEDS", "0009", 1);
    ScreenShot first, second;
    keys().action(first.take()).key(term::K_ENTER).action(second.take()).key(term::K_ENTER);
    keys().action(menu_check).key(term::K_ESC);
    EXPECT_EQ(app::run_program(Value(dir)), 1);
    EXPECT_NE(first.text.find("0009"), std::string::npos) << first.text;
    EXPECT_EQ(second.text.find("zbioru danych"), std::string::npos) << second.text;
    EXPECT_FALSE(menu_shown);
}

// Another station's start-up takes the stock register alone for a moment to give back what a
// dead editor left taken off: a station starting at that moment waits it out and reaches the
// menu. A hold that outlasts the wait ends the start with the message, nothing changed.
TEST_F(Startup, AnotherStationsMomentAloneOnTheStockRegisterIsWaitedOut) {
    struct WaitBack {
        ~WaitBack() { db::set_open_wait({}); }
    } wait_back;
    struct Case {
        std::chrono::milliseconds hold;
        db::OpenWait wait;
        bool starts;
    } cases[] = {
        {std::chrono::milliseconds(300), db::OpenWait{}, true},
        {std::chrono::milliseconds(3000),
         db::OpenWait{std::chrono::milliseconds(500), std::chrono::milliseconds(25)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.starts ? "a moment's hold" : "a hold beyond the wait");
        TearDown();
        SetUp();
        const std::string folder = dir + "/" + suite::enterprise_folder_name("0001");
        const std::string stock = suite::table_file(folder, "STAN_MAG");
        db::set_open_wait(c.wait);
        const auto before = folder_contents(folder);
        ScreenShot shot;
        bool menu_shown = false;
        keys().action(shot.take()).action([&] {
            menu_shown = term::screen_text().find("Parametry") != std::string::npos;
        });
        if (c.starts)
            keys().key(term::K_ESC).key('T');
        else
            keys().key(term::K_ENTER);
        StationAloneOnTable other(stock, c.hold);
        ASSERT_TRUE(other.alone());
        EXPECT_EQ(app::run_program(Value(dir)), c.starts ? 0 : 1);
        EXPECT_EQ(menu_shown, c.starts) << shot.text;
        if (c.starts) continue;
        EXPECT_NE(shot.text.find("Plik STAN_MAG.DBF w katalogu danych P0001 jest używany przez "
                                 "inną"),
                  std::string::npos)
            << shot.text;
        EXPECT_NE(shot.text.find("stację, spróbuj później."), std::string::npos) << shot.text;
        // Only the event log has a new line (the refusal).
        EXPECT_EQ(changed_files(before, folder_contents(folder)),
                  std::vector<std::string>{"ZELMORAN.LOG"});
    }
}

namespace {

// A station killed while its save was replayed into the masters (the header written, its line
// not yet) leaves a complete journal. The next start completes it before the main menu shows,
// so that no report or run chosen there sees the header without its line; the journal is gone.
TEST_F(Startup, JournalOfAStationKilledInItsReplayIsCompletedBeforeTheMenu) {
    db::areas().close_all();
    const pid_t pid = fork();
    if (pid == 0) {
        try {
            enter_branch();
            if (!db::_open_set("NAGLOWEK|POZYCJE|STAN_MAG|DOKUMENT", "")) _exit(3);
            for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
                db::AreaGuard g(db::areas().find(t)->number());
                if (!db::_file_lock()) _exit(3);
            }
            bool juz_jest = false;
            if (!stock::zaloz_trans(Value(false)) ||
                !stock::nagl2tran(stock::kOpAppend, "   901", juz_jest))
                _exit(3);
            db::WorkArea& jn = *db::areas().find("TRANNAGL");
            db::put_field(jn, "przeds", Value("0001"));
            db::put_field(jn, "zaklad", Value("1"));
            db::put_field(jn, "odnosnik", Value("   901"));
            db::put_field(jn, "dokument", Value("Wz "));
            if (!stock::rek2tran("POZYCJE", stock::kOpAppend)) _exit(3);
            db::WorkArea& jp = *db::areas().find("TRANPOZ");
            db::put_field(jp, "przeds", Value("0001"));
            db::put_field(jp, "zaklad", Value("1"));
            db::put_field(jp, "odnosnik", Value("   901"));
            db::put_field(jp, "nr_poz", Value("    1"));
            db::put_field(jp, "material", Value("A"));
            stock::zazn_wyk(stock::kStageComplete);
            stock::set_journal_point_hook([](std::string_view p) {
                if (p == "stage 60") raise(SIGKILL);
            });
            stock::wpisz_trans(Value("0001"), Value(false), Value(true));
        } catch (...) {
        }
        _exit(4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    auto live = [](const char* alias) {
        int n = 0;
        db::WorkArea* w = db::areas().find(alias);
        if (!w) return -1;
        for (uint32_t r = 1; r <= w->table().record_count(); ++r) {
            w->go_to(r);
            if (!w->table().deleted() && db::field_text(*w, "odnosnik") == "   901") ++n;
        }
        return n;
    };
    int headers = -1, lines = -1;
    bool journal_left = true;
    bool said_whole = false;
    // The start-up says the document was written whole, then the menu shows.
    keys()
        .action([&] {
            said_whole = term::screen_text().find("w ca\xc5\x82o\xc5\x9b" "ci") != std::string::npos;
        })
        .key(term::K_ENTER)
        .action([&] {
            headers = live("naglowek");
            lines = live("pozycje");
            journal_left = stock::spr_pl_tra().at(0) != 0;
        })
        .key(term::K_ESC)
        .key('T');
    EXPECT_EQ(app::run_program(Value(dir)), 0);
    EXPECT_TRUE(said_whole);
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(journal_left);
}

}  // namespace

namespace {

// A station killed as its save was about to be committed (what the save uses of its taken-off
// quantity noted, the journal's mark not yet written) while another station works on the
// register: its next start settles the journal (thrown away, the save never stood) and gives
// back at the same start the 3 it held taken off; the other station's 1 stays.
TEST_F(Startup, QuantityOfASaveKilledBeforeItsCommitComesBackAtTheSameStart) {
    db::areas().close_all();
    // A card of 10, 1 of it taken off by another station's edit.
    const double before = 1;
    put_card_of_ten(before);
    if (HasFatalFailure()) return;
    killed_in_a_card_save(before + 3, [&](db::WorkArea& j) {
        db::put_field(j, "zdjety", Value(before));
    }, "filled");
    if (HasFatalFailure()) return;
    const std::string folder = dir + "/" + suite::enterprise_folder_name("0001");
    zel_test::StationHolding working([&] {
        db::areas().close_all();
        return db::_open_local(folder, "STAN_MAG", "B_STAN", "S");
    });
    ASSERT_TRUE(working.held());
    double at_menu = -1;
    keys()
        .key(term::K_ENTER)  // the journal's settlement told
        .action([&] {
            db::WorkArea* s = db::areas().find("stan_mag");
            if (!s) return;
            s->go_to(1);
            at_menu = db::field_num(*s, "zdjety");
        })
        .key(term::K_ESC)
        .key('T');
    EXPECT_EQ(app::run_program(Value(dir)), 0);
    EXPECT_EQ(at_menu, before);
}

}  // namespace

namespace {

// A station killed once its save was committed (the journal's mark 30 on the disk), before the
// replay: the save used 1 of the 3 its run had taken off, so 2 are the dead run's to give back.
// At the next start another station holds the header table, so the journal cannot be settled
// there: nothing is given back while it is left (its replay writes the card as it stood at the
// save, and would take a quantity given back before it off once more). Once the other station
// lets go, the next option settles the journal and the 2 come back: only the other station's 1
// stays taken off, and the card holds what the issue of 1 left.
TEST_F(Startup, QuantityOfACommittedSaveLeftUnsettledComesBackOnceItsJournalIsSettled) {
    db::areas().close_all();
    const double before = 1;
    put_card_of_ten(before);
    if (HasFatalFailure()) return;
    killed_in_a_card_save(before + 3, [&](db::WorkArea& j) {
        db::put_field(j, "ilosc", Value(9.0));
        db::put_field(j, "zdjety", Value(before + 2));
    }, "stage 30");
    if (HasFatalFailure()) return;
    const std::string folder = dir + "/" + suite::enterprise_folder_name("0001");
    zel_test::StationHolding working([&] {
        db::areas().close_all();
        return db::_open_local(folder, "STAN_MAG", "B_STAN", "S");
    });
    ASSERT_TRUE(working.held());
    zel_test::StationHoldingTable headers(suite::table_file(folder, "NAGLOWEK"));
    ASSERT_TRUE(headers.held());
    struct Card {
        double ilosc = -1, zdjety = -1;
    };
    const auto card = [] {
        Card c;
        if (db::WorkArea* s = db::areas().find("stan_mag")) {
            s->go_to(1);
            c.ilosc = db::field_num(*s, "ilosc");
            c.zdjety = db::field_num(*s, "zdjety");
        }
        return c;
    };
    Card at_menu, after_option;
    ScreenShot shot;
    keys()
        .key('N')  // no more tries at the header table's lock
        .action(shot.take())
        .action([&] {
            at_menu = card();
            headers.release();
        })
        .key(term::K_ENTER)  // the parameters' menu
        .key(term::K_ENTER)  // the system parameters: the journal is settled before them
        .key(term::K_ENTER)  // the settlement told
        .key(term::K_ESC)
        .key(term::K_ESC)
        .action([&] { after_option = card(); })
        .key(term::K_ESC)
        .key('T');
    EXPECT_EQ(app::run_program(Value(dir)), 0);
    // Nothing given back while the journal was left: the dead run's 3 and the other's 1.
    EXPECT_EQ(at_menu.zdjety, before + 3) << shot.text;
    EXPECT_EQ(at_menu.ilosc, 10);
    EXPECT_EQ(after_option.ilosc, 9);
    EXPECT_EQ(after_option.zdjety, before);
    EXPECT_FALSE(stock::journal_files_left());
}

}  // namespace

namespace {

// A station lost its power while it saved, its journal made and not committed, its own record
// of what it took off ending inside a step (it cannot say what the register holds for it). The
// next start, the only station, settles the journal (the save never stood) and then, as it
// does when no journal is left, takes the register alone and gives back everything left taken
// off: the card's 3 come back at this start, not at some later one.
TEST_F(Startup, QuantityARecordCannotTellComesBackAtALoneStartAfterTheJournal) {
    db::areas().close_all();
    put_card_of_ten(0);
    if (HasFatalFailure()) return;
    const std::string folder = dir + "/" + suite::enterprise_folder_name("0001");
    killed_in_a_card_save(3, [&](db::WorkArea& j) {
        db::put_field(j, "ilosc", Value(9.0));
        // The record's last step cut short.
        for (const auto& e : std::filesystem::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("ZDJ", 0) == 0 && e.path().extension() == ".ZDL")
                std::ofstream(e.path(), std::ios::app) << "P 1 1.00000\n";
        }
    }, "filled");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(stock::journal_files_left());
    double ilosc = -1, zdjety = -1;
    ScreenShot shot;
    keys()
        .key(term::K_ENTER)  // the journal's settlement told
        .action(shot.take())
        .action([&] {
            db::WorkArea* s = db::areas().find("stan_mag");
            if (!s) return;
            s->go_to(1);
            ilosc = db::field_num(*s, "ilosc");
            zdjety = db::field_num(*s, "zdjety");
        })
        .key(term::K_ESC)
        .key('T');
    EXPECT_EQ(app::run_program(Value(dir)), 0);
    EXPECT_EQ(ilosc, 10) << shot.text;
    EXPECT_EQ(zdjety, 0) << shot.text;
    EXPECT_FALSE(stock::journal_files_left());
}

}  // namespace
