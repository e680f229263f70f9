#include "platform/fs/ini.h"

#include <gtest/gtest.h>

#include "tmpdir.h"

namespace fs = platform::fs;
using fs_test::InFolder;
using fs_test::read_text;
using fs_test::TempDir;
using fs_test::write_text;

namespace {

class IniTest : public ::testing::Test {
  protected:
    TempDir tmp;
    InFolder in{tmp.path()};
};

const char* kOriginal =
    "; ustawienia transferu\r\n"
    "[qxFTP]\r\n"
    "Adres = ftp.example.pl\r\n"
    "  Port=21\r\n"
    "# stary komentarz\r\n"
    "\r\n"
    "[qxImport]\r\n"
    "Plik=zam.txt\r\n";

TEST_F(IniTest, ChangesKeepCommentsUnrelatedLinesAndPlaces) {
    write_text(tmp / "FTP/qxFTP.ini", kOriginal);
    fs::IniFile ini("ftp\\QXFTP.INI");
    EXPECT_EQ(ini.get_string("QXFTP", "adres"), "ftp.example.pl");
    EXPECT_EQ(ini.get_number("qxftp", "PORT"), 21);
    EXPECT_FALSE(ini.get("qxFTP", "brak").has_value());
    EXPECT_FALSE(ini.get("brak", "Adres").has_value());

    ASSERT_TRUE(ini.set("QXFTP", "port", "2121"));        // changed in place, spelling kept
    ASSERT_TRUE(ini.set("qxFTP", "Haslo", "abc"));        // new key after the section's last key
    ASSERT_TRUE(ini.set("qxUsuwanie", "Plik", "x.txt"));  // new section at the end
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_text(tmp / "FTP/qxFTP.ini"),
              "; ustawienia transferu\r\n"
              "[qxFTP]\r\n"
              "Adres = ftp.example.pl\r\n"
              "  Port=2121\r\n"
              "Haslo=abc\r\n"
              "# stary komentarz\r\n"
              "\r\n"
              "[qxImport]\r\n"
              "Plik=zam.txt\r\n"
              "\r\n"
              "[qxUsuwanie]\r\n"
              "Plik=x.txt\r\n");

    fs::IniFile again("FTP\\qxftp.ini");
    EXPECT_EQ(again.get_string("qxftp", "port"), "2121");
    EXPECT_EQ(again.sections(), (std::vector<std::string>{"qxFTP", "qxImport", "qxUsuwanie"}));
    EXPECT_EQ(again.keys("QXFTP"), (std::vector<std::string>{"Adres", "Port", "Haslo"}));
    ASSERT_TRUE(again.remove_section("qximport"));
    ASSERT_TRUE(again.remove_key("qxftp", "haslo"));
    EXPECT_EQ(again.sections(), (std::vector<std::string>{"qxFTP", "qxUsuwanie"}));
    EXPECT_EQ(again.keys("qxFTP"), (std::vector<std::string>{"Adres", "Port"}));
}

TEST_F(IniTest, UnchangedFileIsWrittenBackByteForByte) {
    const std::string lf = "[a]\nk=v\n;c\n[b]\nx = 1";
    write_text(tmp / "lf.ini", lf);
    fs::IniFile ini("lf.ini");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(read_text(tmp / "lf.ini"), lf);
    ASSERT_TRUE(ini.set("b", "y", "2"));
    EXPECT_EQ(ini.text(), "[a]\nk=v\n;c\n[b]\nx = 1\ny=2");
}

TEST_F(IniTest, ValuesThatWouldInjectLinesAreRefused) {
    fs::IniFile ini("new.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } bad[] = {
        {"s", "k", "a\r\n[evil]"}, {"s", "k", "a\nb=c"}, {"s\n[x]", "k", "v"}, {"s]", "k", "v"},
        {"s", "k=v", "v"},         {"s", "", "v"},       {"s", "[k", "v"},     {"s", ";k", "v"},
    };
    for (const Case& c : bad) EXPECT_FALSE(ini.set(c.section, c.key, c.value)) << c.key << c.value;
    EXPECT_TRUE(ini.sections().empty());
    EXPECT_FALSE(ini.set("s", "k", std::string_view("a\0b", 3)));
}

TEST_F(IniTest, TIniFileWritesTheHandOffFile) {
    write_text(tmp / "old_e.ini", "[Pliki]\r\nPlik_1=a.xml\r\nPlik_2=b.xml\r\n");
    auto ini = fs::TINIFILE::create("OLD_E.INI");
    EXPECT_EQ(ini->class_name(), "TINIFILE");
    EXPECT_TRUE(ini->writeinistring("Pliki", "Sciezka2XML", "C:\\KSEF_XML\\"));
    EXPECT_TRUE(ini->writeininumeric("Pliki", "LiczbaPlikow", 1));
    EXPECT_TRUE(ini->writeininumeric("Pliki", "Kwota", -12.5));
    EXPECT_TRUE(ini->writeinistring("Pliki", "plik_1", "c.xml"));
    EXPECT_TRUE(ini->updateinifile());
    EXPECT_EQ(read_text(tmp / "old_e.ini"),
              "[Pliki]\r\nPlik_1=c.xml\r\nPlik_2=b.xml\r\nSciezka2XML=C:\\KSEF_XML\\\r\n"
              "LiczbaPlikow=1\r\nKwota=-12.5\r\n");
    EXPECT_EQ(ini->readininumeric("pliki", "liczbaplikow"), 1);
    ini->destroy();
    EXPECT_FALSE(ini->writeinistring("Pliki", "x", "y"));

    // A folder that does not exist: the write fails and says so.
    auto lost = fs::TINIFILE::create("brak\\x.ini");
    EXPECT_TRUE(lost->writeinistring("a", "b", "c"));
    EXPECT_FALSE(lost->updateinifile());

    EXPECT_EQ(fs::ini_number_text(21), "21");
    EXPECT_EQ(fs::ini_number_text(0.1), "0.1");
    EXPECT_EQ(fs::ini_number_text(-0.0), "0");
}

}  // namespace
