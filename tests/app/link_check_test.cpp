/*
 * Checks that routines called by name are found in the registry, from two sides. The first tests
 * feed small texts to the functions that pick call names out of menus, expressions, print forms
 * and sources, and compare the unregistered ones with an expected report. The later ones look at
 * the real thing: the registry linked into this test, and the built program run through a shell
 * with an option, judged by its exit code and its output. The tests share no fixture, but a
 * routine registered by one of them stays in the registry of the process.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/link_check.h"
#include "platform/expr/registry.h"
#include "tests/support/folder_tree.h"

using namespace platform;

namespace {

// A status of -1 means that the program gave no exit code, because the pipe could not be opened or
// a signal ended it; real exit codes run from 0 to 255, so the two cannot be confused.
struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the built program with one option and takes what it prints.
ProgramRun run_program(const char* option) {
    ProgramRun r;
    // Joining the error stream to the output puts messages into the failure text, and makes a test
    // that expects empty output fail on them too.
    std::string command = std::string(ZEL_PROGRAM) + " " + option + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    // The count from fread sets the length appended, as the buffer has no closing zero; a count of
    // 0 ends the loop.
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // Closing waits for the program's end, so it comes after the output is read to its end: a
    // program still writing into a full pipe would otherwise not finish normally.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The cases fix four rules: names come out in upper case, once each, sorted, and text inside
// quotes is no call. So edyc_fakt(3) and EDYC_FAKT(11) give one name, and OUTER(INNER(2), ...)
// gives INNER first. A blank before the bracket still makes a call.
TEST(LinkCheck, MenuCallsAreTheNamesCalledInTheOptions) {
    struct Case {
        const char* menu;
        std::vector<std::string> names;
    } cases[] = {
        {"\"A\"  GET_PARAMS(1)\n", {"GET_PARAMS"}},
        {"\"Sub\"\n  \"B\"  edyc_fakt(3)\n  \"C\"  EDYC_FAKT(11)\n", {"EDYC_FAKT"}},
        {"\"D\"  OUTER(INNER(2), \"NOT_A_CALL(\")\n", {"INNER", "OUTER"}},
        {"\"E\"  S_PAR_SYS (\"\")\n\"F\"\n", {"S_PAR_SYS"}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::menu_calls(c.menu), c.names) << c.menu;
}

TEST(LinkCheck, ListsEveryCallWhoseRoutineIsNotRegistered) {
    expr::register_routine("LINK_CHECK_THERE", [](expr::Args&) { return Value(); });
    // The pair of null pointers marks the end of the list, which is passed without a length.
    const app::LiteralCall calls[] = {
        {"LINK_CHECK_THERE", "a.cpp:1"}, {"LINK_CHECK_MISSING", "b.cpp:7"}, {nullptr, nullptr}};
    // Literal calls are reported before those of the menu, each as its place, a colon and the
    // name. LINK_CHECK_THERE stands in both sources and is reported from neither.
    EXPECT_EQ(
        app::unregistered_calls(calls, {"LINK_CHECK_THERE", "LINK_CHECK_MENU_ONLY"}, "x.menu"),
        (std::vector<std::string>{"b.cpp:7: LINK_CHECK_MISSING", "x.menu: LINK_CHECK_MENU_ONLY"}));
    EXPECT_TRUE(app::unregistered_calls(calls, {}, "x.menu").size() == 1);
}

TEST(LinkCheck, CallsOfExpressionsAndPrintForms) {
    EXPECT_EQ(app::expression_calls("dajStVat()"), std::vector<std::string>{"DAJSTVAT"});
    // The blank before the bracket does not hide WYB_MAG, while x(1) is left out because it stands
    // inside single quotes.
    EXPECT_EQ(app::expression_calls("str(wyb_mag (\"wybor\"),3) + 'x(1)'"),
              (std::vector<std::string>{"STR", "WYB_MAG"}));
    // Only the expressions of a template call routines; field codes and texts do not.
    EXPECT_EQ(app::print_form_calls("Suma #36 (netto)\r\n@@ROUND(#22/3,2)@@ i @@ABS( 5 )@@\r\n"),
              (std::vector<std::string>{"ABS", "ROUND"}));
}

// A routine named by the data the program keeps (a table's index key, a demo print form) is
// checked like a call in the sources; the data of the program name only registered routines.
TEST(LinkCheck, DataNamesOnlyRegisteredRoutines) {
    const std::vector<app::DataCall> data = app::data_calls();
    bool dtos = false;
    // Without a name known to be in the data, an empty list would pass the check for unregistered
    // routines below.
    for (const app::DataCall& d : data) dtos = dtos || d.name == "DTOS";
    EXPECT_TRUE(dtos);  // the index keys are read
    EXPECT_EQ(app::unregistered_calls(nullptr, {}, "x.menu", data), std::vector<std::string>{});
    EXPECT_EQ(app::unregistered_calls(nullptr, {}, "x.menu",
                                      {{"LINK_CHECK_NOWHERE", "demo print form X"}}),
              std::vector<std::string>{"demo print form X: LINK_CHECK_NOWHERE"});
}

// The list of literal calls made from the sources takes the pickers of column definitions too.
TEST(LinkCheck, TheSourceListTakesThePickersOfColumnDefinitions) {
    // The process number in the folder's name keeps test runs going on at the same time out of
    // each other's files.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zel-literal-calls-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "area");
    std::ofstream(dir / "area" / "columns.cpp")
        << "auto a = call(\"KOM3\");\n"
           "Col c[] = {{\"Stawka\", \"1c10  ;dajStVat()\"}, {\"Mag\", \"1n3  ;wyb_mag "
           "(\\\"w\\\")$\"},\n"
           "           {\"Cena\", \"1n132;$\"}, {\"J.m.\", width_def(jm, \"nazwa\", "
           "\"slownik_jm()\")}};\n";
    const std::string out = (dir / "list.cpp").string();
    const std::string command =
        std::string("python3 ") + ZEL_LITERAL_CALLS + " " + dir.string() + " " + out;
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(out);
    // The extra brackets round the first iterator keep the line from being read as the declaration
    // of a function.
    const std::string list((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* want :
         {"{\"KOM3\", \"area/columns.cpp:1\"}", "{\"DAJSTVAT\", \"area/columns.cpp:2\"}",
          "{\"WYB_MAG\", \"area/columns.cpp:2\"}", "{\"SLOWNIK_JM\", \"area/columns.cpp:3\"}"})
        EXPECT_NE(list.find(want), std::string::npos) << want << "\n" << list;
    zel_test::remove_tree(dir);
}

// This asks the registry of the test's own process, so the routine registered above under a
// LINK_CHECK_ name counts as well and must stay unique.
TEST(LinkCheck, NoRoutineIsRegisteredTwice) {
    // Two registrations of one name leave whichever the loader ran last in force.
    EXPECT_EQ(expr::duplicate_registrations(), std::vector<std::string>{});
}

TEST(LinkCheck, TheProgramListsItsRoutinesOneALine) {
    ProgramRun r = run_program("--routines");
    ASSERT_EQ(r.status, 0) << r.out;
    // The line breaks round each name demand a whole line, so a longer name that merely contains
    // KOM3 would not do.
    for (const char* name : {"\nEDYC_FAKT\n", "\nKOM3\n", "\nINI_SP\n", "\nPAR_SYS\n"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    EXPECT_EQ(r.out.find(' '), std::string::npos);
}

// Success is silent: both an exit code of 0 and empty output are required, so even a stray message
// fails the test.
TEST(LinkCheck, EveryRoutineTheProgramCallsByNameIsRegistered) {
    ProgramRun r = run_program("--check");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

}  // namespace
