// The print device: page mechanics with titles and footers, file names kept inside the report
// folder, and printers reached through the print system's program or a device file with the
// printer's code page.
#include <sys/stat.h>
#include "tests/platform/fs/tmpdir.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"

namespace platform::tk {
namespace {

namespace fsys = std::filesystem;

using TempDir = zel_test::TempDir;

class PrintDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        vb_ = &term::install_virtual(25, 80);
        term::reset_keyboard();
        set_report_folder(dir_.path());
        scope_.declare("p_licz_wie", Value(6));
        scope_.declare("dev_ll", Value());
        scope_.declare("dev_ss", Value());
        scope_.declare("dev_left", Value(0));
        scope_.declare("urzadzenie", Value(0));
        scope_.declare("rap_file", Value(""));
        scope_.declare("dev_tytul", Value::array({Value("T1")}));
        scope_.declare("dev_stopka", Value::array({Value("S1")}));
    }
    void TearDown() override { set_report_folder(""); }
    std::string read(const std::string& name) {
        std::string s;
        EXPECT_TRUE(fs::readfile(dir_.file(name), s));
        return s;
    }
    memvar::PrivateScope scope_;
    TempDir dir_;
    term::VirtualBackend* vb_ = nullptr;
};

TEST_F(PrintDevice, PagesEndWithTheFooterAndContinueWithTheTitle) {
    choose_device(Device::File, "out.txt");
    ASSERT_TRUE(dev_open());
    EXPECT_EQ(memvar::get("dev_ss").num(), 1);
    dev_tytul();
    // The carry-over block sees the new page number before the title is printed.
    scope_.declare("nStrony", Value(0));
    Value block(expr::compile_block("{|| nStrony := dev_ss}"));
    for (int i = 1; i <= 9; ++i)
        dev_linia(Value(std::string("L").append(std::to_string(i))), block);
    EXPECT_EQ(memvar::get("dev_ss").num(), 3);
    EXPECT_EQ(memvar::get("nStrony").num(), 3);
    EXPECT_EQ(memvar::get("dev_ll").num(), 2);  // page 3 holds T1 and L9
    dev_eject();
    EXPECT_EQ(memvar::get("dev_ll").num(), 0);
    dev_linia(Value::array({Value("X1"), Value("X2")}));
    ASSERT_TRUE(dev_close());
    EXPECT_EQ(read("out.txt"),
              "T1\r\nL1\r\nL2\r\nL3\r\nL4\r\nS1\r\n"
              "T1\r\nL5\r\nL6\r\nL7\r\nL8\r\nS1\r\n"
              "T1\r\nL9\r\n"
              "T1\r\nX1\r\nX2\r\n");
}

TEST_F(PrintDevice, FooterGoesToTheFootOfThePageAndTheMarginIsKept) {
    memvar::assign("dev_left", Value(2));
    choose_device(Device::File, "foot.txt");
    ASSERT_TRUE(dev_open());
    dev_linia(Value("A"));
    dev_stopka(true);
    dev_close();
    EXPECT_EQ(read("foot.txt"), "  A\r\n  \r\n  \r\n  \r\n  \r\n  S1\r\n");
}

TEST_F(PrintDevice, AFileNameLeavingTheReportFolderIsRefused) {
    for (const char* bad : {"../out.txt", "/etc/passwd", "", "a/../../x"}) {
        choose_device(Device::File, bad);
        EXPECT_FALSE(dev_open()) << bad;
        EXPECT_FALSE(dev_is_open());
    }
    EXPECT_FALSE(fsys::exists(fsys::path(dir_.path()).parent_path() / "out.txt"));
}

// A preview of a printout that stopped before its first line is not shown empty; one with a
// line is shown.
TEST_F(PrintDevice, APreviewWithNothingPrintedIsNotShown) {
    std::string seen;
    vb_->action([&] { seen = term::screen_text(); }).key(term::K_ESC);
    const size_t keys = vb_->pending();
    choose_device(Device::Screen);
    ASSERT_TRUE(dev_open());
    EXPECT_TRUE(dev_close());
    EXPECT_EQ(vb_->pending(), keys) << "no preview waited for a key";
    ASSERT_TRUE(dev_open());
    dev_linia(Value("Linia wydruku"));
    EXPECT_TRUE(dev_close());
    EXPECT_NE(seen.find("Linia wydruku"), std::string::npos) << seen;
    EXPECT_EQ(vb_->pending(), 0u);
}

// A printout to a file is told the folder it goes to, in the program's drive form, and
// proposed a name: Enter takes the proposal, a name typed replaces it.
TEST_F(PrintDevice, AFilesFolderIsSaidAndItsNameProposed) {
    const fsys::path folder = fsys::absolute(dir_.path()).lexically_normal();
    const fs_test::EnvVar drive("ZEL_DRIVE_C", folder.parent_path().string());
    std::string seen;
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    vb_->action([&] { seen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_EQ(wyb_urz(), Device::File);
    EXPECT_EQ(memvar::get("rap_file").str(), "WYDRUK.TXT");
    EXPECT_NE(seen.find("Katalog: C:\\" + folder.filename().string()), std::string::npos) << seen;
    EXPECT_EQ(seen.find(folder.string()), std::string::npos) << seen;
    EXPECT_NE(seen.find("WYDRUK.TXT"), std::string::npos) << seen;
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    vb_->type("raport.txt");
    vb_->key(term::K_ENTER);
    EXPECT_EQ(wyb_urz(), Device::File);
    EXPECT_EQ(memvar::get("rap_file").str(), "raport.txt");
    EXPECT_EQ(vb_->pending(), 0u);
}

// What a printout prints made a file name: letters and digits upper-cased, Polish letters (in
// backtick form or in the data code page) as their base letters, "-" kept, anything else one
// "_", a long title cut after a whole word.
TEST_F(PrintDevice, ATitleOrNumberMadeAFileName) {
    struct Case {
        std::string what, name;
    };
    const Case cases[] = {
        {"PZ 3/12/2026", "PZ_3_12_2026.TXT"},
        {" Fa  12/2026 ", "FA_12_2026.TXT"},
        {"../stan magazynu", "STAN_MAGAZYNU.TXT"},
        {"Zestawienie-obroto`w", "ZESTAWIENIE-OBROTOW.TXT"},
        {"A`C`E`L`N`O`S`Z`X` a`c`e`l`n`o`s`z`x`", "ACELNOSZZ_ACELNOSZZ.TXT"},
        {text::_p("Niedobo`r towaro`w w magazynach"), "NIEDOBOR_TOWAROW_W_MAGAZYNACH.TXT"},
        {text::_p("Zestawienie stano`w magazynowych na dzien` 31.03.2024"),
         "ZESTAWIENIE_STANOW_MAGAZYNOWYCH_NA_DZIEN_31_03_2024.TXT"},
        {"Wydruk zestawienia obroto`w (z uwzgle`dnieniem receptur) - kopia",
         "WYDRUK_ZESTAWIENIA_OBROTOW_Z_UWZGLEDNIENIEM.TXT"},
        {std::string(60, 'x'), std::string(51, 'X').append(".TXT")},
        {" / ", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(report_file_name(c.what), c.name) << c.what;
}

// A printout that says what it prints gets that as the file's name, shown whole in the field;
// without it the last name stays proposed.
TEST_F(PrintDevice, TheDocumentOrReportNamesTheProposedFile) {
    std::string seen;
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    vb_->action([&] { seen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_EQ(wyb_urz("PZ 3/12/2026"), Device::File);
    EXPECT_NE(seen.find("PZ_3_12_2026.TXT"), std::string::npos) << seen;
    EXPECT_EQ(memvar::get("rap_file").str(), "PZ_3_12_2026.TXT");
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER, term::K_ENTER});
    EXPECT_EQ(wyb_urz(), Device::File);
    EXPECT_EQ(memvar::get("rap_file").str(), "PZ_3_12_2026.TXT");
    const std::string longest = "ZESTAWIENIE_STANOW_MAGAZYNOWYCH_NA_DZIEN_31_03_2024.TXT";
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    vb_->action([&] { seen = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_EQ(wyb_urz(text::_p("Zestawienie stano`w magazynowych na dzien` 31.03.2024")),
              Device::File);
    EXPECT_NE(seen.find("Nazwa pliku: " + longest), std::string::npos) << seen;
    EXPECT_EQ(memvar::get("rap_file").str(), longest);
    EXPECT_EQ(vb_->pending(), 0u);
}

// A printout as its callers run it: the device chosen, and only when one was, opened, printed
// and closed.
bool print_to_chosen(std::string_view what, const std::string& line) {
    if (wyb_urz(what) == Device::None || !dev_open()) return false;
    dev_linia(Value(line));
    return dev_close();
}

// "Nie" to replacing a file and Esc to the name asked again print nothing: the file stays as it
// was, and so does a second file the question named.
TEST_F(PrintDevice, AnExistingFileRefusedStaysAsItWas) {
    { std::ofstream(dir_.file("FA_1_2026.TXT")) << "poprzedni wydruk"; }
    std::string asked;
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER, term::K_ENTER});
    vb_->action([&] { asked = term::screen_text(); }).key('N').key(term::K_ESC);
    EXPECT_FALSE(print_to_chosen("FA 1/2026", "nowy wydruk"));
    EXPECT_NE(asked.find("Plik FA_1_2026.TXT już istnieje."), std::string::npos) << asked;
    EXPECT_NE(asked.find("Zastąpić istniejący plik?"), std::string::npos) << asked;
    EXPECT_EQ(memvar::get("urzadzenie").num(), 0);
    EXPECT_EQ(read("FA_1_2026.TXT"), "poprzedni wydruk");
    EXPECT_EQ(vb_->pending(), 0u);
}

// A file of the name given that is already there is replaced only when the operator says so:
// "Nie" asks the name again and the printout goes to the new name, the old file untouched;
// "Tak" keeps the name and the printout replaces the file.
TEST_F(PrintDevice, AnExistingFileIsReplacedOnlyWhenTheOperatorSaysSo) {
    { std::ofstream(dir_.file("WYDRUK.TXT")) << "poprzedni wydruk"; }
    std::string asked, again;
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    vb_->key(term::K_ENTER);  // the proposed name, whose file is there
    vb_->action([&] { asked = term::screen_text(); }).key('N');
    vb_->action([&] { again = term::screen_text(); }).type("pz.txt").key(term::K_ENTER);
    EXPECT_TRUE(print_to_chosen({}, "PZ"));
    EXPECT_NE(asked.find("Plik WYDRUK.TXT już istnieje."), std::string::npos) << asked;
    EXPECT_NE(again.find("Nazwa pliku: WYDRUK.TXT"), std::string::npos) << again;
    EXPECT_EQ(memvar::get("rap_file").str(), "pz.txt");
    EXPECT_EQ(read("WYDRUK.TXT"), "poprzedni wydruk");
    EXPECT_EQ(read("pz.txt"), "PZ\r\n");
    vb_->keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    vb_->type("WYDRUK.TXT").key(term::K_ENTER);
    vb_->key('T');
    EXPECT_TRUE(print_to_chosen({}, "FA"));
    EXPECT_EQ(memvar::get("rap_file").str(), "WYDRUK.TXT");
    EXPECT_EQ(read("WYDRUK.TXT"), "FA\r\n");
    EXPECT_EQ(vb_->pending(), 0u);
}

TEST_F(PrintDevice, ScreenAndFileGetNoControlStringsThePrinterDoes) {
    choose_device(Device::File, "c.txt");
    dev_open();
    EXPECT_EQ(memvar::get("dev_b_on").str(), "");
    dev_close();
    choose_device(Device::Printer);
    dev_open();
    EXPECT_EQ(memvar::get("dev_b_on").str(),
              "\x1B"
              "E");
    EXPECT_EQ(memvar::get("dev_u_off").str(), "\x1B-0");
}

TEST_F(PrintDevice, PrinterDeviceFileGetsTheTextInThePrintersCodePage) {
    std::string dev = dir_.file("lp0");
    { std::ofstream(dev).flush(); }
    PrinterConfig c;
    c.kind = PrinterConfig::Kind::DeviceFile;
    c.name = dev;
    c.codepage = text::kIso88592;
    set_printer_config(c);
    choose_device(Device::Printer);
    ASSERT_TRUE(dev_open());
    dev_linia(Value(std::string("\xA5\x86")));  // ąć in code page 852
    ASSERT_TRUE(dev_close());
    std::string got = read("lp0");
    EXPECT_NE(got.find("\xB1\xE6\r\n"), std::string::npos);  // ąć in ISO 8859-2
    EXPECT_EQ(got.substr(0, 2), "\x1B@");
    EXPECT_EQ(got.back(), '\f');
}

TEST_F(PrintDevice, APrinterFileNotThereYetIsMadeAndOneInAMissingFolderIsNamed) {
    PrinterConfig c;
    c.kind = PrinterConfig::Kind::DeviceFile;
    c.name = dir_.file("drukarka.prn");
    set_printer_config(c);
    choose_device(Device::Printer);
    ASSERT_TRUE(dev_open());
    dev_linia(Value(std::string("Faktura")));
    ASSERT_TRUE(dev_close()) << dev_last_error();
    EXPECT_NE(read("drukarka.prn").find("Faktura\r\n"), std::string::npos);

    c.name = dir_.file("brak/drukarka.prn");
    set_printer_config(c);
    std::string why;
    EXPECT_FALSE(send_to_printer("x", &why));
    EXPECT_NE(why.find(c.name), std::string::npos) << why;
    EXPECT_NE(why.find("nie ma takiego folderu"), std::string::npos) << why;
}

TEST_F(PrintDevice, PrintQueueIsReachedWithAnArgumentVector) {
    // A stand-in for the print system's program: records its arguments and the spooled file.
    std::string prog = dir_.file("fake_lp");
    {
        std::ofstream f(prog);
        f << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << dir_.file("args") << "\"\n"
          << "for a; do last=$a; done\ncp \"$last\" \"" << dir_.file("spool") << "\"\n";
    }
    ::chmod(prog.c_str(), 0755);
    PrinterConfig c;
    c.name = "kolejka;touch " + dir_.file("owned");
    c.codepage = text::kLatin2;
    c.lp_program = prog;
    set_printer_config(c);
    std::string why;
    ASSERT_TRUE(send_to_printer("wydruk\r\n", &why)) << why;
    EXPECT_EQ(read("spool"), "wydruk\r\n");
    std::string args = read("args");
    EXPECT_NE(args.find("-d\nkolejka;touch "), std::string::npos);
    EXPECT_FALSE(fsys::exists(dir_.file("owned")));

    c.lp_program = dir_.file("no_such_program");
    set_printer_config(c);
    EXPECT_FALSE(send_to_printer("x", &why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace platform::tk
