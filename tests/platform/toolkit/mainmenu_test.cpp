#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sstream>

#include "platform/core/memvar.h"
#include "platform/db/errors.h"
#include "platform/expr/registry.h"
#include "platform/fs/raport.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "tests/support/folder_tree.h"

using namespace platform;
using namespace platform::term;
using namespace platform::tk;
namespace sfs = std::filesystem;

namespace {

class MainMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_keyboard();
        k_zmien_palete();
        vb = &install_virtual();
        dir = sfs::temp_directory_path() / ("zel_menu_" + std::to_string(::getpid()));
        sfs::create_directories(dir);
        set_menu_folder(dir.string());
    }
    void TearDown() override {
        set_menu_folder("");
        zel_test::remove_tree(dir);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
    }
    VirtualBackend* vb = nullptr;
    sfs::path dir;
};

TEST(MenuFile, NestedEntriesAndErrors) {
    std::vector<std::string> errors;
    auto m = parse_menu(
        "# comment\n"
        "\"Parametry\"\n"
        "  \"Parametry systemowe\"   GET_PARAMS(1)\n"
        "  \"Dalsze\"\n"
        "    \"Parametry obliczen`\"  GET_PARAMS(5)\n"
        "  \"Inne\"  S_PAR_SYS(\"sys\")\r\n"
        "\n"
        "bez cudzyslowu\n"
        "\"niezamkniety\n"
        "\"Koniec\"  MFKONIEC(\"ok\")\n",
        &errors);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "Parametry");
    EXPECT_TRUE(m[0].call.empty());
    ASSERT_EQ(m[0].children.size(), 3u);
    EXPECT_EQ(m[0].children[0].call, "GET_PARAMS(1)");
    ASSERT_EQ(m[0].children[1].children.size(), 1u);
    EXPECT_EQ(m[0].children[1].children[0].text, "Parametry obliczen`");
    EXPECT_EQ(m[0].children[2].call, "S_PAR_SYS(\"sys\")");
    EXPECT_EQ(m[1].call, "MFKONIEC(\"ok\")");
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(MainMenu, FindsTheModuleFileAndRefusesPaths) {
    write("TK_RW.menu", "\"x\" A()\n");
    EXPECT_EQ(sfs::path(find_menu_file("tk_rw")).filename(), "TK_RW.menu");
    EXPECT_EQ(find_menu_file("../tk_rw"), "");
    EXPECT_EQ(find_menu_file("a/b"), "");
    EXPECT_EQ(find_menu_file("nie_ma"), "");
}

TEST_F(MainMenu, OpensARegisteredRoutineByNameAndReturns) {
    write("tk_rw.menu",
          "\"Parametry\"\n"
          "  \"Parametry obliczen`\"   TEST_MENU_OPEN(5)\n"
          "  \"Nowa opcja\"            NIE_MA_TAKIEJ_PROCEDURY(1)\n");
    std::vector<double> calls;
    std::string seen_inside;
    expr::register_routine("TEST_MENU_OPEN", [&](expr::Args& a) {
        calls.push_back(a[0].as_num());
        seen_inside = screen_text();
        return Value(true);
    });
    auto win = tfontekran_new();
    win->okno_start("System VORNA - program ZELMORAN");
    int painted = 0;
    Value paint = make_block([&](std::span<Value>) {
        ++painted;
        return Value();
    });
    std::string menu_shown, missing_shown;
    vb->action([&] { menu_shown = screen_text(); });
    vb->key(K_ENTER);             // opens "Parametry"
    vb->key(K_ENTER);             // runs TEST_MENU_OPEN(5)
    vb->keys({K_DOWN, K_ENTER});  // the routine is not there: a message
    vb->action([&] { missing_shown = screen_text(); }).key(K_ENTER);
    vb->keys({K_ESC, K_ESC, 'T'});  // out of the submenu and the main menu, confirmed
    fekran("tk_rw", paint);
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(calls, std::vector<double>{5});
    EXPECT_NE(menu_shown.find("System VORNA - program ZELMORAN"), std::string::npos);
    EXPECT_NE(menu_shown.find("Parametry"), std::string::npos);
    EXPECT_EQ(seen_inside.find("Parametry obliczeń"), std::string::npos)
        << "the option runs with the list closed";
    EXPECT_NE(missing_shown.find("NIE_MA_TAKIEJ_PROCEDURY"), std::string::npos);
    EXPECT_EQ(vb->pending(), 0u);
}

// The main window says which enterprise, branch and operator the run works for, and says it
// again after an option changed them.
TEST_F(MainMenu, MainWindowShowsEnterpriseBranchAndOperator) {
    write("tk_rw.menu", "\"Zmiana przedsie`biorstwa/zakl`adu\" TEST_CHANGE_ENTERPRISE()\n");
    auto set = [](const char* name, const char* value) {
        memvar::declare_public(name) = Value(std::string(value));
    };
    set("p_przds", "0001");
    set("p_nazwa_p", "Hurtownia Demo");
    set("p_zkld", "1");
    set("p_nazwa_z", "Centrala");
    set("pikoperator", "Sprzedawca");
    expr::register_routine("TEST_CHANGE_ENTERPRISE", [&](expr::Args&) {
        set("p_przds", "0002");
        set("p_nazwa_p", "Sklep Drugi");
        set("p_nazwa_z", "Sklep");
        return Value(true);
    });
    auto win = tfontekran_new();
    win->okno_start("System VORNA - program ZELMORAN");
    std::string before, after, help;
    vb->action([&] {
        before = text_at(maxrow() - 1, 0, maxcol() + 1);
        help = text_at(maxrow(), 0, maxcol() + 1);
    });
    vb->key(K_ENTER);
    vb->action([&] { after = text_at(maxrow() - 1, 0, maxcol() + 1); });
    vb->keys({K_ESC, 'T'});
    fekran("tk_rw");
    EXPECT_EQ(before.rfind(" Przedsiębiorstwo: 0001 Hurtownia Demo  Zakład: 1 Centrala  "
                           "Operator: Sprzedawca",
                           0),
              0u)
        << before;
    EXPECT_NE(after.find("Przedsiębiorstwo: 0002 Sklep Drugi  Zakład: 1 Sklep"), std::string::npos)
        << after;
    EXPECT_NE(help.find("Enter"), std::string::npos) << "the key-help line stays: " << help;
}

TEST_F(MainMenu, AModuleWithoutMenuFileSaysSo) {
    std::string shown;
    vb->action([&] { shown = screen_text(); }).key(K_ENTER);
    fekran("brak_modulu");
    EXPECT_NE(shown.find("Brak pliku menu"), std::string::npos);
}

TEST_F(MainMenu, EndClosesTablesAndGivesTheExitCode) {
    struct Ended {
        int code;
    };
    int closed = 0;
    set_close_all_hook([&] { ++closed; });
    set_exit_handler([](int code) { throw Ended{code}; });
    try {
        mfkoniec("ok");
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 0);
    }
    try {
        mfkoniec();
    } catch (const Ended& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(closed, 2);
    set_close_all_hook(nullptr);
    set_exit_handler(nullptr);
}

// An end that is not the operator's leaves its reason, the last message shown, on the error
// output after the screen is given back and in the event log; the operator's own end says
// nothing there.
TEST_F(MainMenu, AnUnexpectedEndLeavesItsReasonOnTheErrorOutputAndInTheLog) {
    struct Ended {
        int code;
    };
    platform::fs::set_event_log_folder(dir.string());
    set_exit_handler([](int code) { throw Ended{code}; });
    vb->key(K_ENTER);
    kom3(Value("Baza dokumento`w dla wybranego przeds. i zakl`adu jest pusta."), 0, 0, 0);
    testing::internal::CaptureStderr();
    EXPECT_THROW(mfkoniec(), Ended);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("zelmoran: Baza dokumentów dla wybranego przeds. i zakładu jest pusta."),
              std::string::npos)
        << said;
    std::ifstream in(platform::fs::event_log_path());
    std::stringstream log;
    log << in.rdbuf();
    EXPECT_NE(log.str().find("Koniec programu: Baza dokument"), std::string::npos) << log.str();
    testing::internal::CaptureStderr();
    EXPECT_THROW(mfkoniec("ok"), Ended);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    set_exit_handler(nullptr);
    platform::fs::set_event_log_folder(".");
}

// What the tables could not write at the end is said on the error output in the operator's
// words, a line "zelmoran: " each: a damaged table by its name and data folder, never the
// tables layer's English wording or the machine's path.
TEST_F(MainMenu, WhatTheEndCouldNotWriteIsSaidInTheOperatorsWords) {
    struct Ended {
        int code;
    };
    const std::string config = (dir / "LUMA_WRK").string();
    sfs::create_directories(config + "/P0001");
    std::ofstream(config + "/P0001/NAGLOWEK.dbf") << "x";
    set_configuration_folder([&] { return config + "/"; });
    platform::fs::set_event_log_folder(dir.string());
    set_exit_handler([](int code) { throw Ended{code}; });
    struct Case {
        std::function<void()> close_all;
        std::string said;
    } cases[] = {
        {[&] {
             throw db::FileError(config + "/P0001/NAGLOWEK.dbf",
                                 "table damaged: the file holds 3 of the 4 records its header "
                                 "counts");
         },
         "zelmoran: Plik NAGLOWEK.DBF w katalogu danych P0001 jest uszkodzony lub "
         "niedostępny.\n"},
        {[] {
             throw std::runtime_error(
                 "Plik STAN_MAG.DBF w katalogu danych P0001 jest ux`ywany przez inna` "
                 "stacje`, spro`buj po`z`niej.\nBrak pliku JM.DBF w katalogu danych P0001.");
         },
         "zelmoran: Plik STAN_MAG.DBF w katalogu danych P0001 jest używany przez inną stację, "
         "spróbuj później.\nzelmoran: Brak pliku JM.DBF w katalogu danych P0001.\n"},
    };
    for (const Case& c : cases) {
        set_close_all_hook(c.close_all);
        testing::internal::CaptureStderr();
        EXPECT_THROW(mfkoniec("ok"), Ended);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
    set_close_all_hook(nullptr);
    set_exit_handler(nullptr);
    set_configuration_folder({});
    platform::fs::set_event_log_folder(".");
}

// Esc on the main menu asks before the work ends, over the menu still drawn: "Nie" (or Esc)
// keeps the menu, whose options still run, "Tak" leaves it.
TEST_F(MainMenu, LeavingTheMainMenuIsConfirmed) {
    write("tk_rw.menu", "\"Opcja\" TEST_MENU_OPTION()\n");
    int calls = 0;
    expr::register_routine("TEST_MENU_OPTION", [&](expr::Args&) {
        ++calls;
        return Value(true);
    });
    auto win = tfontekran_new();
    win->okno_start("System VORNA - program ZELMORAN");
    std::string asked;
    vb->key(K_ESC);
    vb->action([&] { asked = screen_text(); }).key('N');
    vb->keys({K_ESC, K_ESC, K_ENTER});  // the question left with Esc; the option runs
    vb->keys({K_ESC, 'T'});
    fekran("tk_rw");
    EXPECT_NE(asked.find("Czy zakończyć pracę z programem ?"), std::string::npos) << asked;
    // The menu stays drawn under the question.
    EXPECT_NE(asked.find(" Opcja "), std::string::npos) << asked;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(vb->pending(), 0u);
}

// An arrow key whose sequence came apart on its way (its Esc read alone, "[B" or "OA" right
// after it) moves on the main menu: the entry it leads to runs on Enter, and no question
// whether to end the work is asked; an Esc followed by nothing still asks it.
TEST_F(MainMenu, AnArrowWhoseSequenceCameApartMovesOnTheMainMenu) {
    write("tk_rw.menu", "\"Pierwsza\" TEST_MENU_FIRST()\n\"Druga\" TEST_MENU_SECOND()\n");
    std::string ran;
    expr::register_routine("TEST_MENU_FIRST", [&](expr::Args&) {
        ran += "1";
        return Value(true);
    });
    expr::register_routine("TEST_MENU_SECOND", [&](expr::Args&) {
        ran += "2";
        return Value(true);
    });
    auto win = tfontekran_new();
    win->okno_start("System VORNA - program ZELMORAN");
    int asked = 0;
    const auto ask = [&] { asked += screen_text().find("Czy zakończyć pracę") != std::string::npos; };
    vb->typed_ahead();
    vb->keys({K_ESC, '[', 'B', K_ENTER}).pause();  // down to the second entry
    vb->keys({K_ESC, 'O', 'A', K_ENTER}).pause();  // up to the first
    vb->key(K_ESC).pause().action(ask).key('T');
    fekran("tk_rw");
    EXPECT_EQ(ran, "21");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(vb->pending(), 0u);
}

// Keys queued behind an Esc on the main menu (an arrow held down, a burst typed ahead of the
// screen) do not answer the question whether to end the work: a key moving to "Tak" and Enter
// typed before the question stood are dropped, and the work ends only on a key typed at it.
TEST_F(MainMenu, KeysTypedAheadOfTheLeaveQuestionDoNotAnswerIt) {
    write("tk_rw.menu", "\"Opcja\" TEST_MENU_OPTION()\n");
    expr::register_routine("TEST_MENU_OPTION", [](expr::Args&) { return Value(true); });
    auto win = tfontekran_new();
    win->okno_start("System VORNA - program ZELMORAN");
    int asked = 0;
    vb->typed_ahead();
    vb->key(K_ESC).keys({K_UP, K_ENTER}).pause();
    vb->action([&] { asked += screen_text().find("Czy zakończyć pracę") != std::string::npos; }).key('N');
    vb->key(K_ESC).pause();
    vb->action([&] { asked += screen_text().find("Czy zakończyć pracę") != std::string::npos; }).key('T');
    fekran("tk_rw");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(vb->pending(), 0u);
}

}  // namespace
