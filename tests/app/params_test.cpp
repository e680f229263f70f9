#include <sys/wait.h>
#include <unistd.h>

#include "app/params/ed_par1.h"
#include "app/params/ed_par2.h"
#include "app/params/get_params.h"
#include "app/params/par_st_dz.h"
#include "app_fixture.h"
#include "platform/core/memfile.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"

using namespace platform;
using namespace platform::term;
using namespace app_testing;

namespace {

class Params : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        memvar::declare_public("p_vat") = Value(true);
        file = fs::map_path(app::params::param_file()) + ".xpf";
    }
    // The bytes of the parameter file ("" when there is none).
    std::string file_bytes() const {
        std::string s;
        fs::readfile(file, s);
        return s;
    }
    // A variable as the parameter file holds it (the run's variables are replaced).
    Value saved(const char* name) {
        memvar::reset_all();
        restore_memvars(file, false);
        const Value* v = memvar::find(name);
        return v ? *v : Value();
    }
    std::string file;
};

// Replaces a screen routine for the time of a test.
class ScreenOverride {
  public:
    ScreenOverride(std::string name, app::params::ScreenRoutine fn) : name_(std::move(name)) {
        if (auto* old = app::params::find_screen(name_)) old_ = *old;
        app::params::register_screen(name_, std::move(fn));
    }
    ~ScreenOverride() { app::params::register_screen(name_, old_); }

  private:
    std::string name_;
    app::params::ScreenRoutine old_;
};

TEST_F(Params, DispatcherWithoutAScreenOpensNothing) {
    k_set_zestaw(Value(32));
    for (Value rodz : {Value(0), Value(12), Value(-1), Value(2.5), Value("2")}) {
        setkey(-1, make_block([](std::span<Value>) { return Value(); }));
        std::string before = screen_text();
        EXPECT_TRUE(app::params::get_params(rodz));
        EXPECT_EQ(current_set(), 32);
        EXPECT_EQ(screen_text(), before);
        EXPECT_TRUE(setkey(-1).is_nil());  // F2 is left to the screens
    }
}

TEST_F(Params, ScreenElevenAsksAboutDepositPackagingFirst) {
    std::string opened;
    ScreenOverride plain("ED_PAR11", [&] { opened = "ED_PAR11"; });
    ScreenOverride deposit("ED_PAR11_K", [&] { opened = "ED_PAR11_K"; });
    ScreenShot question;
    keys().action(question.take()).key(K_ENTER);
    app::params::get_params(Value(11));
    EXPECT_EQ(opened, "ED_PAR11");  // the default answer is No
    EXPECT_NE(question.text.find("kaucyjnych"), std::string::npos);
    keys().key('T');
    app::params::get_params(Value(11));
    EXPECT_EQ(opened, "ED_PAR11_K");
}

TEST_F(Params, ParameterFileNameOfEnterpriseAndBranch) {
    memvar::declare_public("p_przds") = Value("  12");
    memvar::declare_public("p_zkld") = Value("1");
    std::string f = app::params::param_file();
    EXPECT_EQ(f.substr(f.size() - 8), "\\SP__121");
}

TEST_F(Params, SystemScreenCommitsAndSavesWithCtrlW) {
    memvar::declare_public("sp_pict") = Value("XXXXXXXXXXXXX");
    keys().key(K_DOWN).key(K_CTRL_Y).type("XX99").key(K_CTRL_W);
    app::params::get_params(Value(1));
    EXPECT_EQ(rtrim(memvar::get("sp_pict").str()), "XX99");
    EXPECT_EQ(rtrim(saved("sp_pict").as_str()), "XX99");
    EXPECT_TRUE(memvar::find("sp_kontrol"));  // the whole set is in the file
}

TEST_F(Params, EscCommitsNothingAndSavesNothing) {
    memvar::declare_public("sp_pict") = Value("XXXXXXXXXXXXX");
    memvar::declare_public("sp_axiscom") = Value(2);
    app::params::save_params();
    std::string before = file_bytes();
    keys().key(K_SPACE).key(K_DOWN).key(K_CTRL_Y).type("XX99").key(K_ESC);
    app::params::get_params(Value(1));
    EXPECT_EQ(memvar::get("sp_pict").str(), "XXXXXXXXXXXXX");
    EXPECT_EQ(file_bytes(), before);
    // Without a scale the port is cleared in memory at once, whatever the ending.
    EXPECT_EQ(memvar::get("sp_axiscom").num(), 0);
}

TEST_F(Params, SaveThatFailsIsShown) {
    stdfs::remove(file);
    stdfs::create_directories(file);  // the file's name is taken by a folder
    ScreenShot message;
    keys().key(K_SPACE).key(K_CTRL_W).action(message.take()).key(K_ENTER);
    app::params::get_params(Value(9));
    EXPECT_NE(message.text.find("Nie zapisano parametr"), std::string::npos) << message.text;
    EXPECT_NE(message.text.find("SP00011.xpf"), std::string::npos) << message.text;
    EXPECT_TRUE(stdfs::is_directory(file));
}

TEST_F(Params, WithoutAScaleCtrlWSavesThePortTheScreenFound) {
    memvar::declare_public("sp_axiscom") = Value(2);
    keys().key(K_CTRL_W);
    app::params::get_params(Value(1));
    EXPECT_EQ(memvar::get("sp_axiscom").num(), 2);
    EXPECT_EQ(saved("sp_axiscom").as_num(), 2);
}

TEST_F(Params, PictureCheck) {
    struct Case {
        const char* pict;
        bool ok;
        const char* message;  // "" when none is shown
    } cases[] = {
        {"XXXX", true, ""},
        {"99XX!", true, ""},
        {" XXX", false, "Pierwszy znak"},
        {"9999", false, "przynajmniej"},
        {"", false, ""},
        {"   ", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pict);
        ScreenShot shot;
        if (*c.message) keys().action(shot.take()).key(K_ENTER);
        EXPECT_EQ(app::params::ok_form_skr(Value(c.pict)), c.ok);
        if (*c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos);
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Params, RegisterWithHistoryAndFiscalDeviceIsShownOnly) {
    memvar::declare_public("sp_ceny") = Value(false);
    suite::append_to_table(data_folder(), "FISK_URZ", [](db::WorkArea& w) {
        suite::append(w);
        suite::put(w, "przeds", Value("0001"));
        suite::put(w, "zaklad", Value("1"));
        suite::put(w, "kodslo", Value("  1  1"));
    });
    ScreenShot shot;
    // Space would change an option field; on the shown-only row it changes nothing.
    keys().action(shot.take()).key(K_SPACE).key(K_UP).key(K_CTRL_W);
    app::params::get_params(Value(1));
    EXPECT_NE(shot.text.find("Z historią cen (synt. i anal.)"), std::string::npos);
    EXPECT_FALSE(memvar::get("sp_ceny").log());
}

// The scale rows take part only when a scale of the branch's devices serves this workstation.
// Each case adds one scale to the branch; the station decides which of them count.
TEST_F(Params, ScaleRowsFollowTheScaleOfThisStation) {
    struct Case {
        const char* numer;    // the scale added ("" for every station of the branch)
        const char* station;  // this workstation
        bool rows;
    } cases[] = {{" 8", "7", false}, {" 7", "7", true}, {"", "9", true}};
    const char* old_station = std::getenv("ZEL_STATION");
    const std::string kept = old_station ? old_station : "";
    int kodurz = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numer);
        ::setenv("ZEL_STATION", c.station, 1);
        suite::append_to_table(data_folder(), "FISK_URZ", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "kodurz", Value(padl(std::to_string(++kodurz), 3)));
            suite::put(w, "kodslo", Value("  3  1"));
            suite::put(w, "numer", Value(c.numer));
        });
        memvar::declare_public("sp_ceny") = Value(true);
        memvar::declare_public("sp_axiscom") = Value(2);
        memvar::declare_public("sp_axisjm") = Value(1);
        ScreenShot shot;
        keys().action(shot.take());
        if (c.rows) keys().key(K_DOWN).key(K_DOWN).key(K_SPACE).key(K_DOWN).key(K_SPACE);
        keys().key(c.rows ? K_CTRL_W : K_ESC);
        app::params::get_params(Value(1));
        EXPECT_EQ(shot.text.find("Port wagi:") != std::string::npos, c.rows) << shot.text;
        EXPECT_EQ(shot.text.find("Przeliczanie odczytu z wagi") != std::string::npos, c.rows);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.rows) {  // COM2 becomes COM3, and the units are converted
            EXPECT_EQ(memvar::get("sp_axiscom").num(), 3);
            EXPECT_EQ(memvar::get("sp_axisjm").num(), 2);
            EXPECT_EQ(saved("sp_axiscom").as_num(), 3);
        } else {  // no scale here: no port, at once
            EXPECT_EQ(memvar::get("sp_axiscom").num(), 0);
        }
        enter_branch();
        memvar::declare_public("p_vat") = Value(true);
    }
    if (old_station)
        ::setenv("ZEL_STATION", kept.c_str(), 1);
    else
        ::unsetenv("ZEL_STATION");
}

TEST_F(Params, ModeChangeRefusedAtTheSecondQuestionKeepsTheModeAndSavesTheRest) {
    memvar::declare_public("sp_ceny") = Value(true);
    memvar::declare_public("sp_pict") = Value("XXXXXXXXXXXXX");
    ScreenShot first, second;
    keys().key(K_SPACE).key(K_DOWN).key(K_CTRL_Y).type("XXXX").key(K_CTRL_W);
    keys().action(first.take()).key('T').action(second.take()).key('N');
    app::params::get_params(Value(1));
    EXPECT_NE(first.text.find("Czy zmienić wartość parametru ?"), std::string::npos);
    EXPECT_NE(second.text.find("Czy jesteś pewien ?"), std::string::npos);
    EXPECT_TRUE(memvar::get("sp_ceny").log());
    EXPECT_EQ(rtrim(memvar::get("sp_pict").str()), "XXXX");
    std::string log;
    fs::readfile(fs::event_log_path(), log);
    EXPECT_EQ(log.find(" 1000 "), std::string::npos);
    EXPECT_TRUE(saved("sp_ceny").log());
}

// Rows of screen 2 with the enterprise keeping a VAT register and no marker file.
enum Row {
    kKontrol = 1,
    kOpakZw = 8,
    kKodpUn = 9,
    kSt1 = 12,
    kCzKres = 14,
    kCzOcz = 15,
    kMagSzu = 16,
    kPref = 18,
};

void down(VirtualBackend& k, int from, int to) {
    for (int i = from; i < to; ++i) k.key(K_DOWN);
}

TEST_F(Params, WarehouseScreenCorrectsOnEntryAndCommitsOnCtrlW) {
    memvar::declare_public("sp_cz_kres") = Value(true);
    memvar::declare_public("sp_kodp_un") = Value(true);
    memvar::declare_public("sp_opak_zw") = Value(0);
    memvar::declare_public("sp_mag_szu") = Value(-1);
    memvar::declare_public("sp_cz_pref") = Value("");
    ScreenShot shot;
    keys().action(shot.take());
    down(keys(), kKontrol, kOpakZw);
    keys().key(K_SPACE).key(K_SPACE);  // " Automatycznie       "
    down(keys(), kOpakZw, kMagSzu);
    keys().key(K_SPACE).key(K_SPACE);  // warehouse 12
    down(keys(), kMagSzu, kPref);
    keys().type("#").key(K_CTRL_W);
    app::params::get_params(Value(2));
    EXPECT_NE(shot.text.find(" Tak                    "), std::string::npos);
    EXPECT_NE(shot.text.find(" Unikalność w systemie "), std::string::npos);
    EXPECT_NE(shot.text.find("↓"), std::string::npos);  // 19 rows in 17 lines scroll
    EXPECT_EQ(memvar::get("sp_opak_zw").num(), 2);
    EXPECT_EQ(memvar::get("sp_mag_szu").num(), 12);
    EXPECT_EQ(memvar::get("sp_cz_kres").num(), 1);
    EXPECT_EQ(memvar::get("sp_kodp_un").num(), 3);
    EXPECT_EQ(memvar::get("sp_cz_pref").str(), "#");
    EXPECT_EQ(memvar::get("sp_cz_suf").str(), "");
    EXPECT_EQ(saved("sp_mag_szu").as_num(), 12);
}

// Values of an older parameter file, restored by INI_SP as the start-up does: the screen's own
// corrections turn them into the reader mode and the uniqueness check it offers.
TEST_F(Params, WarehouseScreenCorrectsValuesRestoredFromTheParameterFile) {
    struct Case {
        Value cz_kres, kodp_un;
        const char* shown;  // the reader mode's text on the screen
        double kres_stored, kodp_stored;
    } cases[] = {
        {Value(false), Value(true), " Nie                    ", 2, 3},
        {Value(true), Value(false), " Tak                    ", 1, 1},
        {Value(7), Value(0), " Nie                    ", 2, 1},
        {Value(3), Value(4), " Tylko w przedm. obrotu ", 3, 1},
        {Value("1"), Value(2), " Nie                    ", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        memvar::declare_public("sp_cz_kres") = c.cz_kres;
        memvar::declare_public("sp_kodp_un") = c.kodp_un;
        ASSERT_TRUE(app::params::save_params());
        suite::ini_sp("0001", "1");
        ScreenShot shot;
        keys().action(shot.take()).key(K_CTRL_W);
        app::params::get_params(Value(2));
        EXPECT_NE(shot.text.find(c.shown), std::string::npos);
        EXPECT_EQ(memvar::get("sp_cz_kres").num(), c.kres_stored);
        EXPECT_EQ(memvar::get("sp_kodp_un").num(), c.kodp_stored);
    }
}

TEST_F(Params, WarehouseScreenEscKeepsEverythingButTheBarcodeCorrection) {
    memvar::declare_public("sp_kodp_un") = Value(false);
    memvar::declare_public("sp_opak_zw") = Value(1);
    memvar::declare_public("sp_st_1") = Value(2);
    memvar::declare_public("sp_st_2") = Value(3);
    memvar::declare_public("sp_st_3") = Value(15);
    app::params::save_params();
    std::string before = file_bytes();
    down(keys(), kKontrol, kOpakZw);
    keys().key(K_SPACE);
    down(keys(), kOpakZw, kSt1);
    keys().key(K_LEFT);  // " Nie zapisywac` ": the schedule is reset in the screen only
    keys().key(K_ESC);
    app::params::get_params(Value(2));
    EXPECT_EQ(memvar::get("sp_opak_zw").num(), 1);
    EXPECT_EQ(memvar::get("sp_st_2").num(), 3);
    EXPECT_EQ(memvar::get("sp_st_3").num(), 15);
    EXPECT_EQ(memvar::get("sp_kodp_un").num(), 1);
    EXPECT_EQ(file_bytes(), before);
}

// The list's jump keys work from choice rows and from edit rows alike.
TEST_F(Params, WarehouseScreenJumpKeys) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // "#" is typed where 0 stands
        bool kontrol, uj_stan;
        const char* suf;
    } cases[] = {
        // Ctrl+PgDn from the first row: the last row, the reader's suffix.
        {"ctrl+pgdn", {K_CTRL_PGDN, 0}, true, false, "#"},
        // Ctrl+PgUp from an edit row: the first row.
        {"ctrl+pgup", {K_CTRL_PGDN, K_CTRL_PGUP, K_SPACE}, false, false, ""},
        // PgUp on the first row: the screen has nothing above it and stays open there.
        {"pgup on the first row", {K_PGUP, K_SPACE}, false, false, ""},
        // Ctrl+Home on the waiting time (an edit row): the row after the top line's row.
        {"ctrl+home",
         {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN,
          K_DOWN, K_DOWN, K_DOWN, K_CTRL_HOME, K_SPACE},
         true,
         true,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memvar::declare_public("sp_kontrol") = Value(true);
        memvar::declare_public("sp_uj_stan") = Value(false);
        memvar::declare_public("sp_cz_suf") = Value("");
        memvar::declare_public("sp_cz_ocz") = Value::number(0.5, 5, 2);
        for (int k : c.keys)
            if (k == 0)
                keys().type("#");
            else
                keys().key(k);
        keys().key(K_CTRL_W);
        app::params::get_params(Value(2));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(memvar::get("sp_kontrol").log(), c.kontrol);
        EXPECT_EQ(memvar::get("sp_uj_stan").log(), c.uj_stan);
        EXPECT_EQ(memvar::get("sp_cz_suf").str(), c.suf);
        EXPECT_DOUBLE_EQ(memvar::get("sp_cz_ocz").num(), 0.5);
    }
}

TEST_F(Params, WaitingTimeOutsideItsRangeIsRefused) {
    struct Case {
        double v;
        bool ok;
    } cases[] = {{0, false}, {0.01, true}, {9.99, true}, {10, false}, {-1, false}};
    for (const Case& c : cases) {
        if (!c.ok) keys().key(K_ENTER);
        EXPECT_EQ(app::params::ok_cz_ocz(Value(c.v)), c.ok) << c.v;
    }
    memvar::declare_public("sp_cz_ocz") = Value::number(0.5, 5, 2);
    ScreenShot message;
    down(keys(), kKontrol, kCzOcz);
    keys().type("0").key(K_ENTER).action(message.take()).key(K_ENTER);
    keys().type("2").key(K_ENTER).key(K_CTRL_W);
    app::params::get_params(Value(2));
    EXPECT_NE(message.text.find("0.01 .. 9.99"), std::string::npos);
    EXPECT_DOUBLE_EQ(memvar::get("sp_cz_ocz").num(), 2);
}

TEST_F(Params, SnapshotRowOpensTheScheduleWindow) {
    memvar::declare_public("sp_st_1") = Value(1);
    memvar::declare_public("sp_st_2") = Value(1);
    memvar::declare_public("sp_st_3") = Value(1);
    ScreenShot window;
    down(keys(), kKontrol, kSt1);
    keys().key(K_SPACE);                            // " Po zapytaniu  ": the schedule window opens
    keys().action(window.take()).key(K_SPACE);      // weekly
    keys().key(K_DOWN).key(K_SPACE).key(K_CTRL_W);  // Tuesday; Ctrl+W accepts the list too
    app::params::get_params(Value(2));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.text.find("Parametry zapisu stanów magazynowych"), std::string::npos);
    EXPECT_EQ(memvar::get("sp_st_1").num(), 2);
    EXPECT_EQ(memvar::get("sp_st_2").num(), 2);
    EXPECT_EQ(memvar::get("sp_st_3").num(), 2);
    EXPECT_EQ(saved("sp_st_3").as_num(), 2);
}

// The list goes on by the key that closed the schedule window: Esc there gives up the screen.
TEST_F(Params, EscInTheScheduleWindowGivesUpTheScreen) {
    memvar::declare_public("sp_st_1") = Value(1);
    memvar::declare_public("sp_st_2") = Value(1);
    memvar::declare_public("sp_st_3") = Value(1);
    memvar::declare_public("sp_kontrol") = Value(true);
    keys().key(K_SPACE);  // the first row changed
    down(keys(), kKontrol, kSt1);
    keys().key(K_SPACE);             // the schedule window opens
    keys().key(K_SPACE).key(K_ESC);  // weekly, then Esc
    app::params::get_params(Value(2));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(memvar::get("sp_st_1").num(), 1);
    EXPECT_EQ(memvar::get("sp_st_2").num(), 1);
    EXPECT_TRUE(memvar::get("sp_kontrol").log());
}

TEST_F(Params, NoSnapshotsResetsTheSchedule) {
    memvar::declare_public("sp_st_1") = Value(2);
    memvar::declare_public("sp_st_2") = Value(3);
    memvar::declare_public("sp_st_3") = Value(15);
    down(keys(), kKontrol, kSt1);
    keys().key(K_LEFT).key(K_CTRL_W);
    app::params::get_params(Value(2));
    EXPECT_EQ(memvar::get("sp_st_1").num(), 1);
    EXPECT_EQ(memvar::get("sp_st_2").num(), 1);
    EXPECT_EQ(memvar::get("sp_st_3").num(), 1);
}

TEST_F(Params, ScheduleWindowEscKeepsThePeriodAndDay) {
    memvar::PrivateScope scope;
    scope.declare("zmienna", Value(3));
    scope.declare("p_o_st_1", Value(1));
    scope.declare("p_st_2", Value(3));
    scope.declare("p_st_3", Value(31));
    tk::pikedycja(false);
    keys().key(K_SPACE).key(K_DOWN).key(K_SPACE).key(K_ESC);
    EXPECT_TRUE(app::params::par_stdz_1());
    EXPECT_EQ(memvar::get("p_st_2").num(), 3);
    EXPECT_EQ(memvar::get("p_st_3").num(), 31);
    EXPECT_EQ(memvar::get("p_o_st_1").num(), 3);
}

// Two stations on one enterprise: each started before the other saved. A save writes what its
// screen changed and keeps what the other station saved meanwhile.
TEST_F(Params, SaveKeepsWhatAnotherStationSavedMeanwhile) {
    ASSERT_TRUE(app::params::save_params());
    ASSERT_EQ(memvar::get("sp_nr_szer").num(), 20);
    pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {  // station A: "Parametry ogo`lne 2" with the width 33
        memvar::declare_public("sp_nr_szer") = Value(33);
        ::_exit(app::params::save_params() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Station B, still holding 20, leaves the calculation screen with Ctrl+W and a change.
    memvar::declare_public("sp_c1") = Value(30.0, 6, 2);
    keys().key(K_CTRL_W);
    app::params::get_params(Value(5));
    memvar::declare_public("sp_c1") = Value(45.0, 6, 2);
    ASSERT_TRUE(app::params::save_params());
    EXPECT_EQ(memvar::get("sp_nr_szer").num(), 33);  // B now works with A's value too
    EXPECT_EQ(saved("sp_nr_szer").num(), 33);
    EXPECT_EQ(saved("sp_c1").num(), 45);
}

// The file is changed under its lock: many saves of one parameter each, from several
// processes at once, all arrive.
TEST_F(Params, SimultaneousSavesOfDifferentParametersAllArrive) {
    ASSERT_TRUE(app::params::save_params());
    const char* names[] = {"sp_c1", "sp_c2", "sp_c3", "sp_data", "sp_kopii", "sp_nr_szer"};
    const double values[] = {41, 42, 43, 44, 5, 46};
    std::vector<pid_t> children;
    for (size_t i = 0; i < std::size(names); ++i) {
        pid_t c = ::fork();
        ASSERT_GE(c, 0);
        if (c == 0) {
            memvar::declare_public(names[i]) = Value(values[i]);
            ::_exit(app::params::save_params() ? 0 : 1);
        }
        children.push_back(c);
    }
    for (pid_t c : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(c, &status, 0), c);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(saved(names[i]).num(), values[i]) << names[i];
}

}  // namespace
