#include "platform/fs/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/value.h"
#include "platform/fs/files.h"
#include "platform/fs/lowio.h"
#include "tmpdir.h"

namespace fs = platform::fs;
namespace sfs = std::filesystem;
using fs_test::EnvVar;
using fs_test::InFolder;
using fs_test::TempDir;
using fs_test::write_text;

namespace {

class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Drive C is a folder of the test; other drives default below HOME, also ours.
        write_text(tmp / "c/LUMA_WRK/Dane/0001/sp_par.xpf", "x");
        write_text(tmp / "c/LUMA_WRK/FISK/Konfig.txt", "x");
        write_text(tmp / "c/LUMA_WRK/twins/A.TXT", "upper");
        write_text(tmp / "c/LUMA_WRK/twins/a.txt", "lower");
    }
    TempDir tmp;
    EnvVar drive_c{"ZEL_DRIVE_C", tmp / "c"};
    EnvVar home{"HOME", tmp.path()};
};

TEST_F(PathsTest, MapsDriveLettersBackslashesAndLetterCase) {
    const std::string c = tmp / "c";
    struct Case {
        std::string in;
        std::string want;
    } cases[] = {
        {"C:\\LUMA_WRK", c + "/LUMA_WRK"},
        {"c:\\luma_wrk\\DANE\\0001\\SP_PAR.XPF", c + "/LUMA_WRK/Dane/0001/sp_par.xpf"},
        // A missing component and everything after it keep the spelling given.
        {"C:\\luma_wrk\\NOWY\\Plik.txt", c + "/LUMA_WRK/NOWY/Plik.txt"},
        {"C:\\luma_wrk\\fisk\\NOWY.TXT", c + "/LUMA_WRK/FISK/NOWY.TXT"},
        // Drive-relative form and a trailing separator (a folder the caller appends to).
        {"C:luma_wrk\\dane\\", c + "/LUMA_WRK/Dane/"},
        {"C:\\LUMA_WRK\\.\\Dane\\\\0001", c + "/LUMA_WRK/Dane/0001"},
        // Names differing only in case: the first in byte order, every time.
        {"C:\\luma_wrk\\twins\\A.txt", c + "/LUMA_WRK/twins/A.TXT"},
        {"C:\\luma_wrk\\twins\\a.txt", c + "/LUMA_WRK/twins/a.txt"},
        // A drive without its variable lives below HOME.
        {"d:\\Dane\\x.dbf", tmp / ".zelmoran/drive_d/Dane/x.dbf"},
        // Native absolute paths only get their letter case matched.
        {c + "/luma_wrk/FISK/KONFIG.TXT", c + "/LUMA_WRK/FISK/Konfig.txt"},
    };
    for (const Case& k : cases) EXPECT_EQ(fs::map_path(k.in), k.want) << k.in;
}

// A path the operator is told is given in the program's form under a drive's folder.
TEST_F(PathsTest, ShownPathsUnderADriveAreInTheProgramsForm) {
    const std::string c = tmp / "c";
    EXPECT_EQ(fs::shown_path(c + "/LUMA_WRK/P0001/JPK/plik.xml"),
              "C:\\LUMA_WRK\\P0001\\JPK\\plik.xml");
    EXPECT_EQ(fs::shown_path(c + "x/plik.xml"), c + "x/plik.xml");  // beside the drive, not in it
    EXPECT_EQ(fs::shown_path("/etc/hosts"), "/etc/hosts");
}

TEST_F(PathsTest, RelativeAndRootedPathsFollowTheCurrentFolder) {
    InFolder in(tmp / "c/LUMA_WRK");
    EXPECT_EQ(fs::map_path("dane\\0001\\SP_PAR.xpf"), "Dane/0001/sp_par.xpf");
    EXPECT_EQ(fs::map_path("fisk\\"), "FISK/");
    EXPECT_EQ(fs::map_path("brak\\x.txt"), "brak/x.txt");
    // A single leading backslash starts at the root of the current drive.
    EXPECT_EQ(fs::map_path("\\luma_wrk\\fisk"), tmp / "c/LUMA_WRK/FISK");
}

// One name in a native folder, as tables and their companion files are looked up.
TEST_F(PathsTest, FindInFolderMatchesOneNameWhateverItsCase) {
    const std::string w = tmp / "c/LUMA_WRK";
    struct Case {
        std::string folder, name, want;
    } cases[] = {
        {w + "/twins", "A.TXT", w + "/twins/A.TXT"},  // the exact name wins
        {w + "/twins", "a.txt", w + "/twins/a.txt"},
        {w + "/twins", "A.txt", w + "/twins/A.TXT"},  // else the first in byte order
        {w + "/FISK", "konfig.TXT", w + "/FISK/Konfig.txt"},
        {w + "/", "dane", w + "/Dane"},  // folders too; no doubled separator
        {w + "/FISK", "brak.txt", ""},
        {w + "/BRAK", "konfig.txt", ""},
        {w, "", ""},
    };
    for (const Case& k : cases) EXPECT_EQ(fs::find_in_folder(k.folder, k.name), k.want) << k.name;
    InFolder in(w + "/FISK");
    EXPECT_EQ(fs::find_in_folder(".", "KONFIG.TXT"), "Konfig.txt");
    EXPECT_EQ(fs::find_in_folder("", "KONFIG.TXT"), "Konfig.txt");
}

TEST_F(PathsTest, JoinDropsDoubleSeparators) {
    EXPECT_EQ(fs::join("C:\\LUMA_WRK\\", "\\dane"), tmp / "c/LUMA_WRK/Dane");
    EXPECT_EQ(fs::join("C:\\LUMA_WRK", "fisk\\konfig.txt"), tmp / "c/LUMA_WRK/FISK/Konfig.txt");
}

TEST_F(PathsTest, SafeJoinRefusesNamesThatLeaveTheirFolder) {
    const char* refused[] = {"..",       "..\\x",        "a\\..\\..\\b", "x/../y", "/etc/passwd",
                             "\\etc\\x", "C:\\x",        "c:x",          "",       ".. ",
                             "...\\x",   "sub/../../etc"};
    for (const char* name : refused) {
        std::string why;
        EXPECT_FALSE(fs::safe_join("C:\\LUMA_WRK", name, &why).has_value()) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
    std::string nul("a\0b", 3);
    EXPECT_FALSE(fs::safe_join("C:\\LUMA_WRK", nul).has_value());

    struct Ok {
        const char* name;
        std::string want;
    } accepted[] = {
        {"fisk\\KONFIG.TXT", tmp / "c/LUMA_WRK/FISK/Konfig.txt"},
        {"..a", tmp / "c/LUMA_WRK/..a"},
        {"a..b.txt", tmp / "c/LUMA_WRK/a..b.txt"},
        {".\\Dane", tmp / "c/LUMA_WRK/Dane"},
    };
    for (const Ok& k : accepted) {
        auto p = fs::safe_join("C:\\LUMA_WRK", k.name);
        ASSERT_TRUE(p.has_value()) << k.name;
        EXPECT_EQ(*p, k.want) << k.name;
    }
}

TEST_F(PathsTest, MaskMatching) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    } cases[] = {
        {"KS001.TXT", "ks*.*", true}, {"ks", "ks*.*", true},         {"README", "*.*", true},
        {"a.dbf", "*.DBF", true},     {"a.dbf.bak", "*.dbf", false}, {"ab.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},   {"POSNET", "posnet.*", true},  {"x.cdx", "*.dbf", false},
        {"abcabd", "*abd", true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(fs::mask_match(k.name, k.mask), k.match) << k.name << " " << k.mask;
}

TEST_F(PathsTest, CurrentDriveAndFolderRoundTrip) {
    {
        InFolder in(tmp / "c/LUMA_WRK/Dane");
        EXPECT_EQ(fs::disk_name(), "C");
        EXPECT_EQ(fs::curdir(), "LUMA_WRK\\Dane");
        EXPECT_EQ(fs::curdir("c"), "LUMA_WRK\\Dane");
        EXPECT_EQ(fs::curdir("D"), "");
        EXPECT_EQ(fs::dirname(), "C:\\LUMA_WRK\\Dane");
        EXPECT_EQ(fs::e_dirname(), "\\LUMA_WRK\\Dane");
        EXPECT_TRUE(sfs::equivalent(fs::map_path(fs::disk_name() + ":\\" + fs::curdir()), "."));
    }
    {
        // Outside every drive: the empty drive stands for the root.
        InFolder in(tmp.path());
        EXPECT_EQ(fs::disk_name(), "");
        EXPECT_TRUE(sfs::equivalent(fs::map_path(fs::disk_name() + ":\\" + fs::curdir()), "."));
    }
    InFolder back(tmp.path());
    EXPECT_EQ(fs::changedir("C:\\luma_wrk\\DANE"), 0);
    EXPECT_TRUE(sfs::equivalent(sfs::current_path(), tmp / "c/LUMA_WRK/Dane"));
    EXPECT_EQ(fs::changedir("C:\\brak"), -1);
    EXPECT_EQ(fs::changedir(""), -1);
}

}  // namespace

namespace {

// A name of the program (in the data code page, as the screen shows it) reaches the file system
// in UTF-8, and the folder's listing gives it back as the program wrote it.
class NamesOnDisk : public ::testing::Test {
  protected:
    TempDir tmp;
    EnvVar drive_c{"ZEL_DRIVE_C", tmp / "c"};
    // "Magazyn główny" in code page 852 and in UTF-8.
    const std::string in_852 = "Magazyn g\x88\xA2wny";
    const std::string in_utf8 = "Magazyn g\xC5\x82\xC3\xB3wny";
};

TEST_F(NamesOnDisk, AProgramNameIsWrittenAsTheScreenShowsIt) {
    sfs::create_directories(tmp / "c/RAPORTY");
    const std::string c = tmp / "c";
    EXPECT_EQ(fs::native_text(in_852), in_utf8);
    // Text in UTF-8 already (a native path, a name read from a folder) and ASCII stay.
    EXPECT_EQ(fs::native_text(in_utf8), in_utf8);
    EXPECT_EQ(fs::native_text("PSI02_x.txt"), "PSI02_x.txt");
    // A native folder in UTF-8 joined with a name of the program: each keeps its own form.
    EXPECT_EQ(fs::native_text("/srv/" + in_utf8 + "/" + in_852 + ".txt"),
              "/srv/" + in_utf8 + "/" + in_utf8 + ".txt");
    EXPECT_EQ(fs::native_text("C:\\" + in_852 + "\\" + in_utf8),
              "C:\\" + in_utf8 + "\\" + in_utf8);
    EXPECT_EQ(fs::map_path("C:\\RAPORTY\\PSI02_" + in_852 + "_20261230.txt"),
              c + "/RAPORTY/PSI02_" + in_utf8 + "_20261230.txt");
    // A folder of such a name too.
    EXPECT_EQ(fs::map_path("C:\\RAPORTY\\" + in_852 + "\\x.txt"),
              c + "/RAPORTY/" + in_utf8 + "/x.txt");
    // Made through the file layer, found again by the same name; listed in the program's text.
    const std::string name = "C:\\RAPORTY\\PSI02_" + in_852 + ".txt";
    const int h = fs::fcreate(name);
    ASSERT_GE(h, 0);
    fs::fclose(h);
    EXPECT_TRUE(sfs::exists(tmp / ("c/RAPORTY/PSI02_" + in_utf8 + ".txt")));
    EXPECT_TRUE(fs::file(name));
    EXPECT_TRUE(fs::longfile(name));
    const platform::Value rows = fs::directory("C:\\RAPORTY\\*.txt");
    ASSERT_EQ(rows.arr().size(), 1u);
    EXPECT_EQ(rows.at(1).at(1).as_str(), "PSI02_" + in_852 + ".txt");
    EXPECT_TRUE(fs::file("C:\\RAPORTY\\" + rows.at(1).at(1).as_str()));
    EXPECT_TRUE(fs::long_rename(name, "C:\\RAPORTY\\" + in_852 + ".txt"));
    EXPECT_TRUE(sfs::exists(tmp / ("c/RAPORTY/" + in_utf8 + ".txt")));
}

TEST_F(NamesOnDisk, NamesTheProgramHasNoLettersForAndOlderFilesAreStillFound) {
    sfs::create_directories(tmp / "c/IN");
    const std::string c = tmp / "c";
    // A name with a character the data code page lacks is listed as it is and found by it.
    const std::string euro = "cena \xE2\x82\xAC.txt";
    write_text(tmp / ("c/IN/" + euro), "x");
    EXPECT_EQ(fs::program_text(euro), euro);
    const platform::Value rows = fs::directory("C:\\IN\\*.txt");
    ASSERT_EQ(rows.arr().size(), 1u);
    EXPECT_EQ(rows.at(1).at(1).as_str(), euro);
    EXPECT_TRUE(fs::file("C:\\IN\\" + euro));
    // A file whose name holds the program's own bytes (made before names were converted) is
    // still found by the program's name, in a folder and as a folder.
    write_text(tmp / ("c/IN/" + in_852 + ".dat"), "old");
    write_text(tmp / ("c/IN/" + in_852 + "/a.txt"), "old");
    EXPECT_EQ(fs::map_path("C:\\IN\\" + in_852 + ".dat"), c + "/IN/" + in_852 + ".dat");
    EXPECT_EQ(fs::map_path("C:\\in\\" + in_852 + "\\A.TXT"), c + "/IN/" + in_852 + "/a.txt");
    // Where both are there, the name as the screen shows it wins.
    write_text(tmp / ("c/IN/" + in_utf8 + ".dat"), "new");
    EXPECT_EQ(fs::map_path("C:\\IN\\" + in_852 + ".dat"), c + "/IN/" + in_utf8 + ".dat");
}

}  // namespace
