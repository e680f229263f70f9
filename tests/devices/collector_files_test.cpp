// The collector's folders, exchange file names and loader command lines as the loaders get them,
// and the run of a loader through the program runner (a stand-in program in "KOLEKTOR" that
// notes its arguments).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "devices/devices.h"
#include "platform/devices/collector.h"
#include "platform/fs/files.h"
#include "platform/suite/folders.h"
#include "tests/sales/rules/rules_fixture.h"

using namespace rules_testing;
namespace db = platform::db;
namespace fs = platform::fs;
namespace fsys = std::filesystem;

namespace {

class CollectorFiles : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        ASSERT_TRUE(db::_open_set("KOLE_URZ | KOLE_SLO", "SS"));
        add("kole_urz", {{"zaklad", Value("1")},
                         {"kodurz", Value(" 5")},
                         {"kodslo", Value(" 10  1")},
                         {"nazwa", Value("Kolektor")},
                         {"aplikacja", Value(6.0)},
                         {"komunik", Value(3.0)},
                         {"transmisja", Value(1.0)},
                         {"urz_komun", Value(2.0)}});
    }
    void device(const char* kodslo, double aplikacja) {
        db::WorkArea& k = area("kole_urz");
        db::areas().select_area(k.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "kodslo", Value(kodslo));
        db::put_field(k, "aplikacja", Value(aplikacja));
        db::_db_unlock(0);
    }
    void loader(const std::string& name) {
        fsys::create_directories(dir + "/KOLEKTOR");
        const std::string to = dir + "/KOLEKTOR/" + name;
        fsys::copy_file(ZEL_SOURCE_DIR "/tests/devices/collectors/loader.py", to,
                        fsys::copy_options::overwrite_existing);
        fsys::permissions(to, fsys::perms::owner_all);
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(CollectorFiles, ExchangeFilesCarryTheDeviceEndingButTheProgramFile) {
    EXPECT_EQ(devices::kl_plik(1, 1), "APLIK6.AGX");
    EXPECT_EQ(devices::kl_plik(2, 1), "SLOW11_5.txt");
    EXPECT_EQ(devices::kl_plik(3, 1), "DANE11_5.txt");
    EXPECT_EQ(devices::kl_end_file(), "1_5.txt");
    device(" 10  1", 0);
    EXPECT_EQ(devices::kl_plik(3, 1), "");
}

// The working folder lies inside the enterprise's folder; a code that could name another folder
// gives none.
TEST_F(CollectorFiles, TheWorkingFolderStaysInsideTheEnterprisesFolder) {
    const std::string base = platform::suite::przeds_path();
    EXPECT_EQ(devices::kl_katalog(), base + "KOLE1_5");
    EXPECT_EQ(devices::kl_katalog(Value("1"), Value("12")), base + "KOLE112");
    for (const char* code : {"..", "/x", "\\x", "a:", "*", "  "})
        EXPECT_EQ(devices::kl_katalog(Value("1"), Value(code)), "") << code;
}

TEST_F(CollectorFiles, TheMarker8400GoesBeforeTheFirstProgramExtension) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"C:\\W\\KOLEKTOR\\Dostawa.agx", "C:\\W\\KOLEKTOR\\Dostawa8400.agx"},
                 {"inwentar.agx", "inwentar8400.agx"},
                 {"KODY.AGX.AGX", "KODY8400.AGX.AGX"},
                 {"CENY.AGX", "CENY.AGX"},
                 {"DOSTAWA.TXT", "DOSTAWA.TXT"}};
    for (const auto& c : cases) EXPECT_EQ(devices::kl_8400(c.in), c.out) << c.in;
}

// Port 3, speed code 1 (the fastest), communication kind 2, per kind and application.
TEST_F(CollectorFiles, LoaderCommandLinesFollowTheKindAndApplication) {
    const struct {
        const char* kodslo;
        double aplikacja;
        int program;
        const char* line;
    } cases[] = {
        {" 10  1", 8, 1, "LOAD8400.EXE F,3,115200,2,0,0"},
        {" 10  1", 8, 2, "LOAD8400.EXE F,3,115200,2,0,0"},
        {" 10  1", 2, 1, "PRGLOAD.EXE F,3,5"},
        {" 10  3", 1, 1, "CPTLOAD.EXE F,3,5"},
        {" 10  3", 1, 2, "CPTSEND.EXE /KOLEKTOR /IR COM3 115200 /WYSLIJ F"},
        {" 10  1", 6, 3, "FREAD.EXE /KOLEKTOR /IR COM3 115200 /ODBIERZ F"},
    };
    for (const auto& c : cases) {
        device(c.kodslo, c.aplikacja);
        EXPECT_EQ(devices::kl_getprog(c.program, c.program, "F"), c.line)
            << c.kodslo << " " << c.aplikacja << " " << c.program;
    }
    // Application 8's reader takes its settings from an INI file written on every call.
    device(" 10  1", 8);
    EXPECT_EQ(devices::kl_getprog(3, 3, "DANE81_5.txt"), "READ8400.EXE");
    const std::vector<std::string> ini = fs::file2array("KOLEKT_1/Data_Read.ini");
    ASSERT_EQ(ini.size(), 27u);
    EXPECT_EQ(ini[0], (fsys::current_path() / "KOLEKTOR" / "DANE81_5.txt").string());
    EXPECT_EQ(ini[2], "3");
    EXPECT_EQ(ini[3], "115200");
    EXPECT_EQ(ini[26], "1");
}

// A loader runs in "KOLEKTOR" with its arguments as given; one that is missing or ends with
// another code than 0 is a failed run, with the collector error naming it.
TEST_F(CollectorFiles, ALoaderRunsInTheExchangeFolderAndItsFailureIsNamed) {
    namespace pd = platform::devices;
    EXPECT_FALSE(pd::collector_run("FREAD.EXE /KOLEKTOR COM3 DANE11_5.txt"));
    std::string group, detail;
    pd::collector_error_texts(pd::collector_error(), group, detail);
    EXPECT_NE(group.find("FREAD.EXE"), std::string::npos) << group;
    loader("FREAD.EXE");
    EXPECT_TRUE(pd::collector_run("FREAD.EXE /KOLEKTOR \"a b;c\" DANE11_5.txt"));
    EXPECT_EQ(read(dir + "/KOLEKTOR/calls.txt"), "FREAD.EXE|/KOLEKTOR|a b;c|DANE11_5.txt\n");
    std::ofstream(dir + "/KOLEKTOR/exit.code") << "4";
    EXPECT_FALSE(pd::collector_run("FREAD.EXE x"));
    pd::collector_error_texts(pd::collector_error(), group, detail);
    EXPECT_NE(group.find("4"), std::string::npos) << group;
    // A program name with a folder in it is never run.
    EXPECT_FALSE(pd::collector_run("..\\FREAD.EXE x"));
    EXPECT_FALSE(pd::collector_run(""));
}

}  // namespace
