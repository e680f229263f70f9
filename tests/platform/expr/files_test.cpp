// The file, memory-file, process and setting routines as texts call them by name.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/expr/expr.h"
#include "platform/expr/settings.h"
#include "platform/fs/raport.h"
#include "tests/support/folder_tree.h"

using namespace platform;
using namespace platform::expr;

namespace {

class FilesByName : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "zelexpr.XXXXXX").string();
        dir_ = ::mkdtemp(templ.data());
        memvar::reset_all();
        scope_ = std::make_unique<memvar::PrivateScope>();
        scope_->declare("dir", Value(dir_));
        scope_->declare("p", Value(dir_ + "/dane.txt"));
    }
    void TearDown() override {
        scope_.reset();
        memvar::reset_all();
        std::error_code ec;
        zel_test::remove_tree(dir_, ec);
    }
    static Value ev(const std::string& text) { return eval_text(text); }
    std::string dir_;
    std::unique_ptr<memvar::PrivateScope> scope_;
};

TEST_F(FilesByName, LowLevelHandlesReadIntoTheCallersBuffer) {
    scope_->declare("h", Value());
    scope_->declare("buf", Value("....."));
    EXPECT_GE(ev("h := FCREATE(p)").num(), 0);
    EXPECT_EQ(ev("FWRITE(h, 'abcdefgh')").num(), 8);
    EXPECT_EQ(ev("FWRITE(h, 'xyz', 1)").num(), 1);
    EXPECT_TRUE(ev("FCLOSE(h)").log());
    EXPECT_FALSE(ev("FCLOSE(h)").log());  // closed already
    EXPECT_TRUE(ev("FILE(p)").log());

    EXPECT_GE(ev("h := FOPEN(p, 0)").num(), 0);
    EXPECT_EQ(ev("FREAD(h, @buf, 3)").num(), 3);
    EXPECT_EQ(memvar::get("buf").str(), "abc..");  // the buffer keeps its length
    EXPECT_EQ(ev("FREAD(h, @buf, 6)").num(), 0);   // more than the buffer holds: nothing
    EXPECT_EQ(ev("FREAD(h, buf, 2)").num(), 0);    // not by reference: nothing
    EXPECT_EQ(ev("FREAD(h, @buf, 5)").num(), 5);
    EXPECT_EQ(memvar::get("buf").str(), "defgh");
    EXPECT_EQ(ev("FREAD(h, @buf, 5)").num(), 1);
    EXPECT_EQ(memvar::get("buf").str(), "xefgh");
    EXPECT_EQ(ev("FSEEK(h, 0, 2)").num(), 9);
    EXPECT_EQ(ev("FSEEK(h, 2)").num(), 2);
    EXPECT_TRUE(ev("FCLOSE(h)").log());
    EXPECT_EQ(ev("FERROR()").num(), 0);

    EXPECT_EQ(ev("FRENAME(p, dir + '/nowy.txt')").num(), 0);
    EXPECT_FALSE(ev("FILE(p)").log());
    EXPECT_EQ(ev("LEN(DIRECTORY(dir + '/*.txt'))").num(), 1);
    EXPECT_EQ(ev("DIRECTORY(dir + '/*.txt')[1][2]").num(), 9);
    EXPECT_EQ(ev("FERASE(dir + '/NOWY.TXT')").num(), 0);  // names in any letter case
    EXPECT_EQ(ev("FERASE(dir + '/nowy.txt')").num(), -1);
    EXPECT_EQ(ev("FERROR()").num(), 2);
    EXPECT_EQ(ev("FOPEN(p)").num(), -1);
    EXPECT_EQ(ev("FOPEN(12)").num(), -1);  // no name: refused, nothing opened
}

TEST_F(FilesByName, FoldersEnvironmentAndOutsidePrograms) {
    EXPECT_FALSE(ev("ISDIR(dir + '/a/b')").log());
    EXPECT_TRUE(ev("MAKEDIR(dir + '/a/b')").log());
    EXPECT_TRUE(ev("ISDIR(dir + '/A/B')").log());
    EXPECT_FALSE(ev("ISDIR(p)").log());

    ::setenv("ZEL_EXPR_TEST", "WRK7", 1);
    ::unsetenv("ZEL_EXPR_MISSING");
    EXPECT_EQ(ev("GETENV('ZEL_EXPR_TEST')").str(), "WRK7");
    EXPECT_EQ(ev("XGETENV('ZEL_EXPR_TEST')").str(), "WRK7");
    EXPECT_EQ(ev("GETENV('ZEL_EXPR_MISSING')").str(), "");
    ::unsetenv("ZEL_EXPR_TEST");

    // No command processor: the text after "/C " is split into a program and its arguments,
    // and characters a shell would act on reach the program as they are.
    EXPECT_EQ(ev("RUNSHELL('/C /bin/sh -c " + std::string("\"exit 3\"") + "')").num(), 3);
    std::string out = dir_ + "/out.txt";
    scope_->declare("out", Value(out));
    EXPECT_EQ(ev("RUNSHELL('/C /bin/touch ' + out + ';x', NIL, .F.)").num(), 0);
    EXPECT_TRUE(std::filesystem::exists(out + ";x"));
    EXPECT_FALSE(std::filesystem::exists(out));

    EXPECT_GE(ev("STATION_NR()").num(), 1);
    EXPECT_LE(ev("STATION_NR()").num(), 99);
    EXPECT_EQ(ev("RIGHT(_PATH_TO_EXE(), 1)").str(), "/");

    fs::set_event_log_folder(dir_);
    EXPECT_TRUE(ev("RAPORT(6200, 'zapis testowy')").log());
    std::ifstream log(fs::event_log_path());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("6200 zapis testowy"), std::string::npos);
    fs::set_event_log_folder(".");
}

TEST_F(FilesByName, MemoryFilesAndPrivatesByMask) {
    memvar::declare_public("sp_ceny") = Value(12.5, 10, 2);
    memvar::declare_public("sp_nazwa") = Value("Sklep");
    memvar::declare_public("inna") = Value(1);
    scope_->declare("m", Value(dir_ + "/param"));
    EXPECT_TRUE(ev("_SYMSAVE(m, .T., 'sp_*')").log());
    EXPECT_TRUE(ev("FILE(m + MEMORXPF())").log());
    EXPECT_EQ(ev("FMEMORXPF('faktury.mem')").str(), "faktury.xpf");
    memvar::get("sp_ceny") = Value(0);
    memvar::get("sp_nazwa") = Value("x");
    EXPECT_TRUE(ev("RESTFROM(m)").log());
    EXPECT_DOUBLE_EQ(memvar::get("sp_ceny").num(), 12.5);
    EXPECT_EQ(memvar::get("sp_nazwa").str(), "Sklep");
    EXPECT_FALSE(ev("RESTFROM(dir + '/brak')").log());

    EXPECT_TRUE(ev("SYMSAVE(dir + '/inne', 'inna')").log());
    memvar::get("inna") = Value(5);
    EXPECT_TRUE(ev("RESTFROM(dir + '/inne', .T.)").log());  // additive: kept as it is
    EXPECT_EQ(memvar::get("inna").num(), 5);

    scope_->declare("fx_pole", Value("a"));
    scope_->declare("fy_pole", Value("b"));
    ev("SYMNILPRIVATES(.T., 'fx_*')");
    EXPECT_TRUE(memvar::get("fx_pole").is_nil());
    EXPECT_EQ(memvar::get("fy_pole").str(), "b");
}

TEST_F(FilesByName, SettingsByNumberAndTypeOfLookingRoutines) {
    bool exact = set_exact(false);
    EXPECT_FALSE(ev("SET(1, .T.)").log());
    EXPECT_TRUE(set_exact());
    EXPECT_TRUE(ev("SET(1, 'off')").log());
    EXPECT_FALSE(set_exact());
    EXPECT_FALSE(ev("SET(1, 7)").log());  // neither logical nor ON/OFF: unchanged
    EXPECT_FALSE(set_exact());
    set_exact(exact);

    int dec = set_decimals(2);
    EXPECT_EQ(ev("SET(3, 4)").num(), 2);
    EXPECT_EQ(set_decimals(), 4);
    EXPECT_EQ(ev("SET(3)").num(), 4);
    set_decimals(dec);
    EXPECT_TRUE(ev("SET(250, .T.)").is_nil());  // nothing installed under that number

    EXPECT_EQ(type_of_text("FILE(p)"), "L");
    EXPECT_EQ(type_of_text("DIRECTORY(dir)"), "A");
    EXPECT_EQ(type_of_text("GETENV('HOME')"), "C");
    EXPECT_EQ(type_of_text("FERASE(p)"), "UI");  // changes something: not called
    EXPECT_EQ(type_of_text("MAKEDIR(dir + '/t')"), "UI");
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/t"));
}

}  // namespace
