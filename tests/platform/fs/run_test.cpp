#include "platform/fs/run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "tmpdir.h"

namespace fs = platform::fs;
namespace sfs = std::filesystem;
using fs_test::EnvVar;
using fs_test::InFolder;
using fs_test::read_text;
using fs_test::TempDir;
using fs_test::write_text;

namespace {

class RunTest : public ::testing::Test {
  protected:
    TempDir tmp;
    InFolder in{tmp.path()};
};

TEST_F(RunTest, ArgumentsArriveIntactWithoutAnyShell) {
    std::vector<std::string> argv = {"printf", "%s|\n", "a b", "\"q\" 'x'", "x; touch pwned",
                                     "$HOME",  "`id`",  "*",   "a > b",     ""};
    fs::RunOptions opt;
    opt.stdout_file = "OUT.TXT";
    ASSERT_EQ(fs::run_program(argv, opt), 0) << fs::last_run_message();
    EXPECT_EQ(read_text(tmp / "OUT.TXT"),
              "a b|\n\"q\" 'x'|\nx; touch pwned|\n$HOME|\n`id`|\n*|\na > b|\n|\n");
    EXPECT_FALSE(sfs::exists(tmp / "pwned"));
    EXPECT_FALSE(sfs::exists(tmp / "b"));
}

TEST_F(RunTest, ExitCodesFoldersAndFailuresToStart) {
    EXPECT_EQ(fs::run_program({"/bin/sh", "-c", "exit 7"}), 7);
    EXPECT_EQ(fs::run_program({"false"}), 1);
    EXPECT_EQ(fs::run_program({"/bin/sh", "-c", "kill -9 $$"}), 128 + 9);

    std::string why;
    EXPECT_EQ(fs::run_program({"brak_programu_xyz"}, {}, &why), -1);
    EXPECT_NE(why.find("brak_programu_xyz"), std::string::npos);
    // Said in the program's language, not in the system's.
    EXPECT_NE(why.find("nie ma takiego programu"), std::string::npos) << why;
    EXPECT_EQ(why.find("No such file"), std::string::npos) << why;
    EXPECT_EQ(fs::run_program({}, {}, &why), -1);
    write_text(tmp / "zwykly.txt", "not a program");
    EXPECT_EQ(fs::run_program({"zwykly.txt"}, {}, &why), -1);

    sfs::create_directory(tmp / "Sub");
    fs::RunOptions opt;
    opt.workdir = "SUB";
    opt.stdout_file = "pwd.txt";
    opt.stderr_file = "err.txt";
    ASSERT_EQ(fs::run_program({"/bin/sh", "-c", "pwd; echo problem >&2"}, opt), 0);
    EXPECT_TRUE(sfs::equivalent(
        read_text(tmp / "pwd.txt").substr(0, read_text(tmp / "pwd.txt").size() - 1), tmp / "Sub"));
    EXPECT_EQ(read_text(tmp / "err.txt"), "problem\n");
    opt.workdir = "brak";
    EXPECT_EQ(fs::run_program({"/bin/true"}, opt, &why), -1);
}

TEST_F(RunTest, SplitCommandLine) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"QXFTP.exe qxFTP.ini get", {"QXFTP.exe", "qxFTP.ini", "get"}},
        {"runapp.exe \"QLM LUMA WERKLAN - Novitus\" NOVIBEZP.EXE",
         {"runapp.exe", "QLM LUMA WERKLAN - Novitus", "NOVIBEZP.EXE"}},
        {"  a\t b  ", {"a", "b"}},
        {"x \"\" y", {"x", "", "y"}},
        {"say \"he said \"\"hi\"\"\"", {"say", "he said \"hi\""}},
        {"p C:\\Dir\\f.xml a;b", {"p", "C:\\Dir\\f.xml", "a;b"}},
        {"pre\"fix and\"post", {"prefix andpost"}},
        {"", {}},
    };
    for (const Case& k : cases) EXPECT_EQ(fs::split_command_line(k.line), k.args) << k.line;
}

TEST_F(RunTest, RunShellRunsTheCommandLineWithoutAShell) {
    EnvVar drive_c("ZEL_DRIVE_C", tmp / "c");
    write_text(tmp / "c/KSEF/F1.XML", "x");
    write_text(tmp / "LINK.SH", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\nexit 3\n");
    sfs::permissions(tmp / "LINK.SH", sfs::perms::owner_all);
    EXPECT_EQ(fs::runshell("/C link.sh \"a b\" c;d > out.txt C:\\ksef\\f1.xml $(id)"), 3);
    EXPECT_EQ(read_text(tmp / "args.txt"),
              "a b\nc;d\n>\nout.txt\n" + (tmp / "c/KSEF/F1.XML") + "\n$(id)\n");
    EXPECT_FALSE(sfs::exists(tmp / "out.txt"));

    // With a program given, the parameters are its arguments.
    EXPECT_EQ(fs::runshell("x y", "./link.sh"), 3);
    EXPECT_EQ(read_text(tmp / "args.txt"), "x\ny\n");
    EXPECT_EQ(fs::exit_to_dos("link.sh z"), 3);
    EXPECT_EQ(fs::runshell("/C brak_programu_xyz"), -1);
    EXPECT_EQ(fs::runshell("/C "), -1);
}

}  // namespace
