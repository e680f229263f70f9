#include "platform/fs/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/core/dates.h"
#include "platform/fs/lowio.h"
#include "tests/support/file_forcing.h"
#include "tmpdir.h"

namespace fs = platform::fs;
namespace sfs = std::filesystem;
using fs_test::InFolder;
using fs_test::read_text;
using fs_test::TempDir;
using fs_test::write_text;

namespace {

class FilesTest : public ::testing::Test {
  protected:
    TempDir tmp;
    InFolder in{tmp.path()};
};

TEST_F(FilesTest, ExistenceWildcardsAndDeletion) {
    write_text(tmp / "FISK/KS001.TMP", "x");
    write_text(tmp / "PELU.TST", "");
    EXPECT_TRUE(fs::file("pelu.tst"));
    EXPECT_TRUE(fs::file("fisk\\ks*.*"));
    EXPECT_FALSE(fs::file("fisk\\kx*.*"));
    EXPECT_FALSE(fs::file(""));
    EXPECT_FALSE(fs::file("brak\\*.*"));

    EXPECT_EQ(fs::ferase("FISK\\ks001.tmp"), 0);
    EXPECT_FALSE(fs::file("fisk\\ks001.tmp"));
    EXPECT_EQ(fs::ferase("FISK\\ks001.tmp"), -1);
    EXPECT_EQ(fs::ferror(), 2);
    EXPECT_EQ(fs::ferase("fisk"), -1);  // a folder is no file
    EXPECT_TRUE(fs::isdir("FISK"));
    EXPECT_TRUE(fs::e_filedelete("pelu.TST"));
    EXPECT_TRUE(fs::e_filedelete("pelu.TST"));  // already gone counts as deleted
}

TEST_F(FilesTest, RenameNeverReplacesAnExistingFile) {
    write_text(tmp / "a.txt", "a");
    write_text(tmp / "b.txt", "b");
    EXPECT_EQ(fs::frename("A.TXT", "B.TXT"), -1);
    EXPECT_EQ(read_text(tmp / "b.txt"), "b");
    EXPECT_EQ(fs::frename("A.TXT", "c.txt"), 0);
    EXPECT_EQ(read_text(tmp / "c.txt"), "a");
    EXPECT_FALSE(fs::long_rename("brak.txt", "d.txt"));
}

TEST_F(FilesTest, DirectoryRowsGiveNameSizeDateTimeAttributes) {
    write_text(tmp / "FISK/LIBPOS~1.DLL", std::string(52500, 'x'));
    write_text(tmp / "FISK/other.txt", "abc");
    sfs::create_directory(tmp / "FISK/sub");
    platform::Value rows = fs::directory("fisk\\libpos~*.dll");
    ASSERT_EQ(rows.arr().size(), 1u);
    const platform::Array& row = rows.at(1).arr();
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0].str(), "LIBPOS~1.DLL");
    EXPECT_EQ(row[1].num(), 52500);
    EXPECT_EQ(row[2].date(), platform::today());
    EXPECT_EQ(row[3].str().size(), 8u);
    EXPECT_EQ(row[4].str(), "A");

    EXPECT_EQ(fs::directory("fisk\\*.*").arr().size(), 2u);       // folders left out
    EXPECT_EQ(fs::directory("fisk\\*.*", "D").arr().size(), 3u);  // and in
    EXPECT_EQ(fs::directory("fisk\\other.txt").arr().size(), 1u);
    EXPECT_EQ(fs::directory("brak\\*.*").arr().size(), 0u);
}

TEST_F(FilesTest, CopyAndAtomicWritesLeaveNoPartialFiles) {
    write_text(tmp / "src.txt", "dane");
    EXPECT_NE(fs::copyfile("SRC.TXT", "KOPIA\\dst.txt"), 0);  // missing target folder
    ASSERT_TRUE(fs::makedir("kopia\\a\\b"));
    EXPECT_TRUE(fs::isdir("KOPIA\\A\\B"));
    EXPECT_EQ(fs::copyfile("SRC.TXT", "kopia\\dst.txt"), 0);
    EXPECT_EQ(read_text(tmp / "kopia/dst.txt"), "dane");
    EXPECT_NE(fs::copyfile("brak.txt", "kopia\\x.txt"), 0);
    std::string big(200000, 'z');
    big[123456] = 'q';
    write_text(tmp / "big.dbf", big);
    EXPECT_EQ(fs::copyfile("BIG.DBF", "kopia\\big.dbf"), 0);
    EXPECT_EQ(read_text(tmp / "kopia/big.dbf"), big);
    sfs::remove(tmp / "kopia/big.dbf");
    EXPECT_TRUE(fs::long_copy1("", "src.txt", "KOPIA", "long name.txt"));
    EXPECT_EQ(read_text(tmp / "kopia/long name.txt"), "dane");

    EXPECT_TRUE(fs::write_file_atomic("kopia\\dst.txt", "nowe"));
    EXPECT_EQ(read_text(tmp / "kopia/dst.txt"), "nowe");
    EXPECT_FALSE(fs::write_file_atomic("brak\\x.txt", "x"));
    EXPECT_FALSE(fs::write_file_atomic("kopia", "x"));  // a folder is never replaced
    // Nothing but the files written is left in the folder.
    size_t n = 0;
    for (auto& e : sfs::directory_iterator(tmp / "kopia")) n += e.is_regular_file();
    EXPECT_EQ(n, 2u);
}

// A file written whole or copied is forced before it takes its name, and its folder after, so
// that after a loss of power the target holds the old content or the new one, never neither nor
// half; a copy onto an existing file replaces it in one step.
TEST_F(FilesTest, AtomicWriteAndCopyForcedBeforeTheNameAndTheFolderAfter) {
    write_text(tmp / "src.txt", "dane");
    ASSERT_TRUE(fs::makedir("kopia"));
    write_text(tmp / "kopia/stary.txt", "stare dane, dluzsze");
    const std::string folder = sfs::canonical(sfs::path(tmp.path()) / "kopia").string();
    struct Case {
        const char* what;
        std::function<bool()> run;
        const char* file;
        const char* content;
    };
    const std::vector<Case> cases = {
        {"write_file_atomic", [] { return fs::write_file_atomic("KOPIA\\nowy.txt", "nowe"); },
         "nowy.txt", "nowe"},
        {"copyfile onto a new name", [] { return fs::copyfile("SRC.TXT", "kopia\\kopia.txt") == 0; },
         "kopia.txt", "dane"},
        {"copyfile over an existing file",
         [] { return fs::copyfile("src.txt", "kopia\\stary.txt") == 0; }, "stary.txt", "dane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zel_test::ForcingLog log;
        ASSERT_TRUE(c.run());
        zel_test::expect_forced_then_named(log.events, folder + "/" + c.file);
        EXPECT_EQ(read_text(tmp / (std::string("kopia/") + c.file)), c.content);
    }
    // Nothing but the three files is left in the folder.
    size_t n = 0;
    for (auto& e : sfs::directory_iterator(tmp / "kopia")) n += e.is_regular_file();
    EXPECT_EQ(n, 3u);
}

TEST_F(FilesTest, WholeFileHelpers) {
    EXPECT_TRUE(fs::array2file("lista.txt", std::vector<std::string>{"jeden", "", "trzy"}));
    EXPECT_EQ(read_text(tmp / "lista.txt"), "jeden\r\n\r\ntrzy\r\n");
    EXPECT_EQ(fs::file2array("LISTA.TXT"), (std::vector<std::string>{"jeden", "", "trzy"}));
    write_text(tmp / "mixed.txt", "a\nb\r\nc\rd\x1a");
    EXPECT_EQ(fs::file2array("mixed.txt"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(fs::file2array("brak.txt").empty());

    platform::Array values{platform::Value("x"), platform::Value(5), platform::Value("y")};
    EXPECT_TRUE(fs::array2file("v.txt", values));
    EXPECT_EQ(read_text(tmp / "v.txt"), "x\r\ny\r\n");

    std::string text = "stare";
    EXPECT_FALSE(fs::readfile("brak.txt", text));
    EXPECT_EQ(text, "stare");
    EXPECT_TRUE(fs::writefile("Spis.txt", "~~ ~@"));
    EXPECT_TRUE(fs::readfile("SPIS.TXT", text));
    EXPECT_EQ(text, "~~ ~@");

    std::string name = "spis.TXT";
    EXPECT_TRUE(fs::file_txt(name));
    EXPECT_EQ(name, "Spis.txt");
    name = "brak.txt";
    EXPECT_FALSE(fs::file_txt(name));
    EXPECT_TRUE(fs::sprawdz_kat("."));
    EXPECT_FALSE(fs::sprawdz_kat("brak"));
}

// Reads a file the way the import loops do: stop when the reader is done and nothing is left.
std::vector<std::string> read_all_lines(const std::string& path) {
    std::vector<std::string> out;
    int state = -999;
    std::string buffer;
    for (int guard = 0; guard < 100000; ++guard) {
        std::string line = fs::read_line(state, buffer, path);
        if (state < 0 && buffer.empty() && line.empty()) break;
        out.push_back(line);
        if (state < 0 && buffer.empty()) break;
    }
    return out;
}

TEST_F(FilesTest, ReadLineHandsOutEveryLineOnce) {
    std::string long_line(10000, 'x');  // longer than one read
    struct Case {
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\n\r\nc\r\n", {"a", "", "c"}},
        {"", {}},
        {long_line + "\r\n" + long_line, {long_line, long_line}},
        {"a\r\n\x1a", {"a"}},
    };
    for (const Case& k : cases) {
        write_text(tmp / "wzor.txt", k.content);
        EXPECT_EQ(read_all_lines("WZOR.TXT"), k.lines) << k.content.substr(0, 20);
    }
    // A CR LF split across two reads still makes one line end.
    std::string split(4095, 'y');
    write_text(tmp / "wzor.txt", split + "\r\nz\r\n");
    EXPECT_EQ(read_all_lines("wzor.txt"), (std::vector<std::string>{split, "z"}));

    int state = -999;
    std::string buffer;
    EXPECT_EQ(fs::read_line(state, buffer, "brak.txt"), "");
    EXPECT_LT(state, 0);
}

TEST_F(FilesTest, LowLevelHandles) {
    int h = fs::fcreate("fisk\\KONFIG.TXT");
    EXPECT_EQ(h, -1);  // no folder
    EXPECT_EQ(fs::ferror(), 2);
    sfs::create_directory(tmp / "FISK");
    h = fs::fcreate("fisk\\KONFIG.TXT");
    ASSERT_GE(h, 0);
    EXPECT_EQ(fs::fwrite(h, "$1\tCOM1\r\n"), 9);
    EXPECT_EQ(fs::fwrite(h, "abcdef", 3), 3);
    EXPECT_TRUE(fs::fclose(h));
    EXPECT_FALSE(fs::fclose(h));
    EXPECT_EQ(fs::ferror(), 6);
    EXPECT_EQ(read_text(tmp / "FISK/KONFIG.TXT"), "$1\tCOM1\r\nabc");

    h = fs::fopen("FISK\\konfig.txt");
    ASSERT_GE(h, 0);
    EXPECT_EQ(fs::fseek(h, 0, 2), 12);
    EXPECT_EQ(fs::fseek(h, 2, 0), 2);
    std::string buf;
    EXPECT_EQ(fs::fread(h, buf, 4), 4);
    EXPECT_EQ(buf, "\tCOM");
    EXPECT_EQ(fs::fwrite(h, "x"), 0);  // opened for reading only
    EXPECT_EQ(fs::ferror(), 5);
    EXPECT_TRUE(fs::fclose(h));
    EXPECT_EQ(fs::fopen("fisk\\brak.txt"), -1);
    EXPECT_EQ(fs::ferror(), 2);
}

TEST_F(FilesTest, WriteAccessWithSharingDeniesOtherWriters) {
    write_text(tmp / "KONFIG.TXT", "old");
    int h = fs::fopen("konfig.txt", 17);
    ASSERT_GE(h, 0);
    // Any other opener that wants to write, or to empty the file, is refused.
    EXPECT_EQ(fs::fopen("konfig.txt", fs::FO_WRITE), -1);
    EXPECT_EQ(fs::ferror(), 32);
    EXPECT_EQ(fs::fopen("konfig.txt", fs::FO_READWRITE | fs::FO_DENYNONE), -1);
    EXPECT_EQ(fs::fcreate("konfig.txt"), -1);
    EXPECT_EQ(read_text(tmp / "KONFIG.TXT"), "old");
    // Readers are let in.
    int r = fs::fopen("konfig.txt", fs::FO_READ);
    EXPECT_GE(r, 0);
    fs::fclose(r);
    EXPECT_EQ(fs::fwrite(h, "new"), 3);
    fs::fclose(h);
    int w = fs::fopen("konfig.txt", fs::FO_WRITE);
    EXPECT_GE(w, 0);
    fs::fclose(w);
}

}  // namespace
