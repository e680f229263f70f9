// The command lines of the registers' link programs: for each family and operation the exact
// text that follows the program's name, with the register-number and parameter files some links
// take beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "devices/registers/exchange.h"
#include "platform/core/strings.h"
#include "platform/fs/identity.h"
#include "platform/term/keyboard.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;

namespace {

// The tests share one register row, urz, of the table fisk_urz. SetUp gives it the values that
// come back in the expected texts, and each test then adds what its own link needs. A changed
// value here changes nearly every expected line below.
class Dev4LinkLine : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        // The values are padded as fields are, and the expected lines hold them without the
        // blanks: " 12" comes out as /E12 or 12, " 9600" as /R9600 or 9600.
        edit("fisk_urz", urz,
             {{"numer", Value(" 12")},
              {"port", Value("2")},
              {"szybkosct", Value(" 9600")},
              {"nr_nad", Value("  1")},
              {"mplekser", Value("   ")}});
    }
    // The process name without its first two characters, as the register-number file's name uses
    // it. The parameter file's name takes the whole process name instead. A name shorter than two
    // characters would make substr throw.
    std::string proc() const { return platform::fs::nazwa_procesu().substr(2); }
};

TEST_F(Dev4LinkLine, EveryFamilyAndOperation) {
    // The members from ile to plu are passed on to getprogline, so a row has to spell them out up
    // to want, the last member. The list in fields is a view of an array that lives as long as the
    // table cases; a Case copied out of the table must not outlive it.
    struct Case {
        const char* what;
        const char* kod;
        std::initializer_list<std::pair<const char*, Value>> fields;
        const char* file;
        const char* op;
        double ile = 0;
        Value haslo = {};
        double novi = 0;
        const char* plu = "";
        std::string want;
    };
    // Some rows show how a value is derived. A timeout of 3000, or the 0 of the reset, comes out
    // as 5000, while 8000 is kept. The PLU "00012" loses its zeros and becomes 12. Multiplexer
    // "203" is split into a name chosen by the 2 and channel 3; "705" has no such name and gives
    // "brak 0". For the PS2000, "105" adds /K105, but " 05" with its blank first digit adds
    // nothing.
    const Case cases[] = {
        {"PS2000 send",
         "  2  1",
         {{"eprom", Value("3.1")}, {"mplekser", Value("105")}},
         "x.cnn",
         "1",
         0,
         {},
         0,
         "",
         " /E12 /P2 /Fx.cnn /K105 /Q0 /M3.1 /N1 /R9600 /LLA /S1 /CU /D1"},
        {"PS2000 zero",
         "  2  1",
         {{"eprom", Value("3.1")}},
         "x.zer",
         "4",
         0,
         {},
         0,
         "",
         " /E12 /P2 /Fx.zer /Q0 /M3.1 /N1 /R9600 /LLA /S1 /Cc /D3"},
        {"PS2000 sales, a blank multiplexer with a channel",
         "  2  1",
         {{"eprom", Value("3.1")}, {"mplekser", Value(" 05")}},
         "x.odb",
         "2",
         0,
         {},
         0,
         "",
         " /E12 /P2 /Fx.odb /Q0 /M3.1 /N1 /R9600 /LLA /S1 /Cc /D0"},
        {"PS2000 price list read",
         "  2  1",
         {{"eprom", Value("3.1")}},
         "x.cnn",
         "3",
         0,
         {},
         0,
         "",
         " /E12 /P2 /Fx.cnn /Q0 /M3.1 /N1 /R9600 /LLA /S1 /CU /D0"},
        {"ENTRY01 sales",
         "  2  2",
         {},
         "x.odb",
         "2",
         0,
         {},
         0,
         "",
         " /E12 /P2 /Fx.odb /Q2  /D /S2"},
        {"SHARP send",
         "  2  5",
         {},
         "x.cnn",
         "1",
         25,
         {},
         0,
         "",
         " /E12 /P2 /Fx.cnn/L /CO /U0 /N /I25/S2"},
        {"SHARP send at 19200",
         "  2  5",
         {{"szybkosct", Value(" 19200")}},
         "x.cnn",
         "1",
         25,
         {},
         0,
         "",
         " /E12 /P2 /Fx.cnn/L /CO /U0 /N /I25 /B /S2"},
        {"Datecs older line, zeroing",
         "  2  6",
         {{"sysop", Value(1)}},
         "x.zer",
         "4",
         0,
         {},
         0,
         "",
         " 2 9600 12 S x.zer"},
        {"Datecs older line, send with deletion",
         "  2  6",
         {{"sysop", Value(1)}},
         "x.cnn",
         "10",
         0,
         {},
         0,
         "",
         " 2 9600 12 D x.cnn"},
        {"Datecs newer line, zeroing",
         "  2  6",
         {{"sysop", Value(2)}, {"eprom", Value("3")}},
         "x.zer",
         "4",
         0,
         {},
         0,
         "",
         " 2 9600 12 3 Z"},
        {"Datecs newer line, sales",
         "  2  6",
         {{"sysop", Value(2)}, {"eprom", Value("3")}},
         "x.odb",
         "2",
         0,
         {},
         0,
         "",
         " 2 9600 12 3 R x.odb"},
        {"SYSTEM 600 send", "  2  4", {}, "x.cnn", "1", 0, {}, 0, "", " CZ x.cnn"},
        {"Posnet newer link, short wait",
         "  2  7",
         {{"eprom", Value("ergo")}, {"timeout", Value(3000)}, {"portszuf", Value(1)}},
         "x.cnn",
         "1",
         0,
         {},
         0,
         "",
         " ergo COM 2 9600 5000 1 x.cnn"},
        {"Posnet newer link, network, one PLU",
         "  2  7",
         {{"eprom", Value("ergo")},
          {"timeout", Value(8000)},
          {"portszuf", Value(2)},
          {"naglowek", Value("10.0.0.5")},
          {"stopka", Value("6666")}},
         "",
         "14",
         0,
         {},
         0,
         "00012",
         " ergo LAN 10.0.0.5 6666 8000 14 12"},
        {"Posnet newer link, all codes deleted",
         "  2  7",
         {{"eprom", Value("ergo")}},
         "",
         "15",
         0,
         {},
         0,
         "",
         " ergo COM 2 9600 5000 15"},
        {"Posnet older link with a manager password",
         "  2  7",
         {{"eprom", Value("ecr_1")}},
         "x.odb",
         "2",
         0,
         Value("\"1234\""),
         0,
         "",
         " ecr_1 2 9600 2 x.odb\"1234\""},
        {"Novitus direct link, multiplexer elzab",
         "  2  8",
         {{"eprom", Value("NOVI")}, {"mplekser", Value("203")}},
         "x.odb",
         "2",
         0,
         {},
         1,
         "",
         " NOVI 2 9600 2 elzab 3 x.odb"},
        {"Novitus direct link, multiplexer out of range",
         "  2  8",
         {{"eprom", Value("NOVI")}, {"mplekser", Value("705")}},
         "x.odb",
         "2",
         0,
         {},
         1,
         "",
         " NOVI 2 9600 2 brak 0 x.odb"},
        {"a fiscal printer", "  1  1", {}, "x.cnn", "1", 0, {}, 0, "", ""},
    };
    for (const Case& c : cases) {
        // The row carries its values from one case to the next, so the fields are put back first;
        // otherwise the eprom or sysop of an earlier case would choose another form of the line. A
        // case that sets a further field which other links read needs it put back here too.
        edit("fisk_urz", urz,
             {{"mplekser", Value("   ")},
              {"eprom", Value("")},
              {"szybkosct", Value(" 9600")},
              {"timeout", Value(0)},
              {"portszuf", Value(1)},
              {"sysop", Value(0)}});
        // Set after the reset, so that the case's own values stand.
        device(c.kod, c.fields);
        // The empty sixth argument is the place where the parameter file test passes its second
        // file, x.opa.
        EXPECT_EQ(devices::getprogline(c.kod, c.file, c.op, c.ile, c.haslo, {}, c.novi, c.plu),
                  c.want)
            << c.what;
    }
}

// The SYSTEM 600/ALFA operations without a data file name the register-number file, written
// beside the link.
TEST_F(Dev4LinkLine, Sys600RegisterNumberFile) {
    device("  2  4");
    // The line names the file without a folder, though it is written in FISK.
    const std::string p = proc() + "f.tmp";
    EXPECT_EQ(devices::getprogline("  2  4", "", "6", 0), " MS " + p);
    // The call above has just written the file: the number without its padding, then two entries
    // left empty, each line ended by CR LF.
    EXPECT_EQ(read_all(dir + "/FISK/" + p), "#12\r\n#\r\n#\r\n");
    EXPECT_EQ(devices::getprogline("  2  4", "s.odb", "2", 0), " S " + p + " s.odb");
    EXPECT_EQ(devices::getprogline("  2  4", "", "10", 0), " ??");
    // Operation 15 has two forms: with no file named it is AB with the register-number file, with
    // u.jme given it is JM with that file alone.
    EXPECT_EQ(devices::getprogline("  2  4", "", "15", 0), " AB " + p);
    EXPECT_EQ(devices::getprogline("  2  4", "u.jme", "15", 0), " JM u.jme");
}

TEST_F(Dev4LinkLine, LetterModeOutsideTheThreeIsNoPolishLetters) {
    device("  2  5");
    set("p_pol", Value(3));
    stock_testing::ScreenShot shot;
    // The look at the screen is queued before Enter, since Enter closes the message and its text
    // would be gone.
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_EQ(devices::getprogline("  2  5", "x.odb", "2", 0), " /E12 /P2 /Fx.odb/D /CO /A /S3");
    EXPECT_NE(shot.text.find("Bez polskich liter"), std::string::npos) << shot.text;
    set("p_pol", Value("x"));
    // A character value in p_pol ends in the same /A as the number 3. No key is queued for this
    // call.
    EXPECT_EQ(devices::getprogline("  2  5", "x.odb", "2", 0), " /E12 /P2 /Fx.odb/D /CO /A /S3");
}

// The resident Novitus link takes its settings from a parameter file, the operator and password
// among them when the register asks for them: the file is this user's alone.
TEST_F(Dev4LinkLine, NovitusParameterFile) {
    // Multiplexer "102" is split as in the table above, into a name chosen by the 1 and Kanal=2.
    // The telephone number loses its leading blank but keeps the one inside.
    device("  2  8", {{"eprom", Value("NOVI")},
                      {"autoryz", Value("TAK")},
                      {"szuflady", Value(3)},
                      {"mplekser", Value("102")},
                      {"nrtel", Value(" 555 100")}});
    const std::string par = platform::fs::nazwa_procesu() + "n.par";
    // The one text for operator and password is split at the byte \xb3, and the blanks around it
    // are dropped. The last argument is 0 here; the cases above that pass 1 get the whole command
    // line instead of a file's name.
    EXPECT_EQ(
        devices::getprogline("  2  8", "x.odb", "2", 0, Value("jan \xb3 tajne"), Value("x.opa"), 0),
        " " + par);
    EXPECT_EQ(read_all(dir + "/FISK/" + par),
              "[Ogolne]\r\nLink=novitus\r\nKasa=NOVI\r\nOperacja=2\r\nPrzesylEAN=1\r\n"
              "[Autoryzacja]\r\nOperator=jan\r\nHaslo=tajne\r\n[Pliki]\r\nPlik1=x.odb\r\n"
              "Plik2=x.opa\r\n[Komunikacja]\r\nPolaczenie=MLTPLX-MODEM\r\nPort=COM2\r\n"
              "Szybkosc=9600\r\nMultiplekser=falwi\r\nKanal=2\r\nTelefon=555 100\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/FISK/" + par).c_str(), &st), 0);
    // The mask leaves only the permission bits: reading and writing for the owner, nothing for
    // group and others, because the password stands in the file as plain text.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The newer Posnet link's files: names an installation left short are given their long names (a
// library by its size), the first long name missing is named in a message, and once all are
// there the control file is written; with the control file nothing is checked again.
TEST_F(Dev4LinkLine, TheNewerPosnetLinksFilesAreSetUpOnce) {
    namespace stdfs = std::filesystem;
    const std::string fisk = dir + "/FISK/";
    // Only the length matters to these cases, so the content is filler.
    auto sized = [&](const char* name, size_t size) {
        write_all(fisk + name, std::string(size, 'x'));
    };
    // The functions in files capture fisk and sized by reference, so the cases must stay within
    // this test. The names in present are only checked to exist; other files may lie beside them.
    struct Case {
        const char* what;
        std::function<void()> files;
        bool result;
        const char* message;  // "" for none
        std::vector<const char*> present;
    };
    const Case cases[] = {
        {"short names renamed by size",
         [&] {
             write_all(fisk + "POSNET~1.LNG", "");
             // The size decides the long name: 360000 bytes become LIBPOSNET.DLL and 60000 become
             // LIBPOS_SERIAL.DLL.
             sized("LIBPOS~1.DLL", 360000);
             sized("LIBPOS~2.DLL", 60000);
         },
         true, "", {"POSNET_PL.LNG", "LIBPOSNET.DLL", "LIBPOS_SERIAL.DLL", "POSNEW.OK"}},
        {"a library of an unexpected size",
         [&] {
             write_all(fisk + "POSNET_PL.LNG", "");
             // 100000 bytes fit neither library, so the file keeps its short name and the call
             // returns false without a message.
             sized("LIBPOS~1.DLL", 100000);
         },
         false, "", {"LIBPOS~1.DLL"}},
        {"a long name missing",
         [&] {
             write_all(fisk + "POSNET_PL.LNG", "");
             // Two of the three long names are there, so the message has to name the third.
             write_all(fisk + "LIBPOSNET.DLL", "");
         },
         false, "Brak pliku FISK\\LIBPOS_SERIAL.DLL!", {}},
        {"the control file there: nothing checked",
         [&] { write_all(fisk + "POSNEW.OK", "x"); }, true, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Files left by the case before would decide this one: the POSNEW.OK of the first case
        // alone would make the second return true. Removing a file that isn't there is no error.
        for (const char* f : {"POSNET~1.LNG", "LIBPOS~1.DLL", "LIBPOS~2.DLL", "POSNET_PL.LNG",
                              "LIBPOS_SERIAL.DLL", "LIBPOSNET.DLL", "POSNEW.OK"})
            stdfs::remove(fisk + f);
        c.files();
        stock_testing::ScreenShot shot;
        keys().action(shot.take());
        EXPECT_EQ(devices::spr_posnew_prog(), c.result);
        // A message waits for a key and so reaches the look at the screen; without one the
        // look is still ahead, taken here.
        EXPECT_EQ(keys().pending(), *c.message ? 0u : 1u);
        // Taking the unused look out of the queue also keeps the count of pending keys right for
        // the next case.
        if (*c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        } else
            (void)platform::term::inkey(0.01);
        for (const char* f : c.present) EXPECT_TRUE(stdfs::exists(fisk + f)) << f;
        // The control file is there exactly when the call returned true, so a failed set-up is
        // checked again at the next call.
        EXPECT_EQ(stdfs::exists(fisk + "POSNEW.OK"), c.result);
    }
    // The last case put this "x" in the file itself; finding it unchanged shows that an existing
    // control file isn't written again.
    EXPECT_EQ(read_all(fisk + "POSNEW.OK"), "x");
}

}  // namespace
