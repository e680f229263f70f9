#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "app/link_check.h"
#include "platform/expr/registry.h"

using namespace platform;

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
};

// Runs the built program with one option and takes what it prints.
ProgramRun run_program(const char* option) {
    ProgramRun r;
    std::string command = std::string(ZEL_PROGRAM) + " " + option + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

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
    const app::LiteralCall calls[] = {
        {"LINK_CHECK_THERE", "a.cpp:1"}, {"LINK_CHECK_MISSING", "b.cpp:7"}, {nullptr, nullptr}};
    EXPECT_EQ(
        app::unregistered_calls(calls, {"LINK_CHECK_THERE", "LINK_CHECK_MENU_ONLY"}, "x.menu"),
        (std::vector<std::string>{"b.cpp:7: LINK_CHECK_MISSING", "x.menu: LINK_CHECK_MENU_ONLY"}));
    EXPECT_TRUE(app::unregistered_calls(calls, {}, "x.menu").size() == 1);
}

TEST(LinkCheck, NoRoutineIsRegisteredTwice) {
    // Two registrations of one name leave whichever the loader ran last in force.
    EXPECT_EQ(expr::duplicate_registrations(), std::vector<std::string>{});
}

TEST(LinkCheck, TheProgramListsItsRoutinesOneALine) {
    ProgramRun r = run_program("--routines");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* name : {"\nEDYC_FAKT\n", "\nKOM3\n", "\nINI_SP\n", "\nPAR_SYS\n"})
        EXPECT_NE(r.out.find(name), std::string::npos) << name;
    EXPECT_EQ(r.out.find(' '), std::string::npos);
}

TEST(LinkCheck, EveryRoutineTheProgramCallsByNameIsRegistered) {
    ProgramRun r = run_program("--check");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
}

}  // namespace
