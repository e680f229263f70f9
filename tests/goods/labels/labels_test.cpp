// Goods labels: the settings, the field assignment texts, the label programs' INI files, the
// limits on the catalogue's expressions, and the labels of a saved document written through
// the chooser, the data file and the stand-in label runner.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "goods/labels/labels.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace term = platform::term;
namespace lp = goods::label_print;
using app_testing::ScreenShot;

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_text(const std::string& path, const std::string& text, bool executable = false) {
    std::ofstream(path, std::ios::binary) << text;
    if (executable) ::chmod(path.c_str(), 0755);
}

class Labels : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        started_in = here;
        DataFolderTest::SetUp();
        enter_branch();
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        fs::set_event_log_folder(dir);
        for (const char* n : {"sp_ceny"}) memvar::declare_public(n) = Value(false);
        memvar::declare_public("p_query") = Value(1.0);
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        db::set_lock_policy({std::chrono::milliseconds(60), std::chrono::milliseconds(5), {}});
        // The catalogue a new installation gets.
        std::string folder = fs::map_path(data_folder());
        while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
            folder.pop_back();
        platform::suite::append_to_table(folder, "ETIPOLA", platform::suite::fill_label_fields);
        ASSERT_TRUE(db::_open_set("NAGLOWEK|POZYCJE|STAN_MAG|ZAKLAD|GRUPY|MATGRUPY", ""));
    }
    void TearDown() override {
        EXPECT_EQ(::chdir(started_in.c_str()), 0);
        DataFolderTest::TearDown();
    }
    std::string started_in;
    db::WorkArea& area(const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    void append(const char* alias, const std::vector<std::pair<const char*, Value>>& fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard sel(w.number());
        ASSERT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : fields) db::put_field(w, f, v);
        db::_db_unlock(0);
    }
    // The branch's EtiSoft settings (the label folder ETI, its INI file) and two additional-data
    // definitions of the goods (5 "Kolor", 6 "Rozmiar"), both where the program keeps them.
    void etisoft_with_two_data_definitions() {
        memvar::assign("p_query", Value(1.0));
        fs::makedir("ETI");
        memvar::declare_public("eti_fcat") = Value("ETI\\");
        memvar::declare_public("eti_program") = Value("etykiety");
        const std::string eti = fs::map_path(platform::suite::settings_file(
            "ETI", platform::suite::przeds(), platform::suite::zaklad()));
        fs::makedir(std::filesystem::path(eti).parent_path().string());
        ASSERT_TRUE(platform::save_memvars(eti, "eti_*"));
        write_text("ETI/etykiety.ini", "[Parameters]\r\n");
        const std::string md = fs::map_path(platform::suite::settings_file(
            "MD", platform::suite::przeds(), platform::suite::zaklad()));
        memvar::declare_public("md_ilosc") = Value(2.0);
        memvar::declare_public("md_hash1") = Value(5.0);
        memvar::declare_public("md_n1") = Value("Kolor");
        memvar::declare_public("md_hash2") = Value(6.0);
        memvar::declare_public("md_n2") = Value("Rozmiar");
        const bool saved = platform::save_memvars(md, "md_*");
        for (const char* n : {"md_ilosc", "md_hash1", "md_n1", "md_hash2", "md_n2"})
            memvar::release_publics(n);
        ASSERT_TRUE(saved);
    }
    void add_card(const std::string& material, const std::string& nazwa, double cena1) {
        append("stan_mag", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"filt", Value("11")},
                            {"material", Value(material)},
                            {"magazyn", Value(1.0)},
                            {"nazwa_mat", Value(nazwa)},
                            {"cena1", Value(cena1)},
                            {"vat_symbol", Value("A")},
                            {"grupa", Value("t")}});
    }
    void add_item(const std::string& odn, const std::string& nr, const std::string& material,
                  double ilosc) {
        append("pozycje", {{"przeds", Value("0001")},
                           {"zaklad", Value("1")},
                           {"odnosnik", Value(odn)},
                           {"nr_poz", Value(nr)},
                           {"material", Value(material)},
                           {"magazyn", Value(1.0)},
                           {"ilosc", Value(ilosc)}});
    }
    // A document of two items (2.25 and 4) and a sub-item, and a label with three fields.
    void document_and_label(const std::string& device = "eti") {
        add_card("A", "M\xa5ka", 12.5);  // "Mąka" in code page 852
        add_card("B", "Cukier", 3);
        append("naglowek", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"dokument", Value("PZ ")},
                            {"odnosnik", Value("000123")}});
        add_item("000123", "    1", "A", 2.25);
        add_item("000123", "    0", "B", 7);  // a sub-item: no label of its own
        add_item("000123", "    2", "B", 4);
        ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
        append("etikiety", {{"zaklad", Value("1")},
                            {"urzadzenie", Value(device)},
                            {"etykieta", Value("Cenowka")},
                            {"znak_rozdz", Value(";")},
                            {"znak_ogran", Value("\"")},
                            {"znak_konca", Value(".")},
                            {"parametry", Value(lp::eti_konw_param(std::vector<int>{3, 0, 8, 25}))},
                            {"doddane", Value(lp::eti_konw_dod(std::vector<std::string>{}))}});
        db::_close_set("ETIKIETY");
        fs::makedir("ETI");
        write_text("ETI/etykiety.exe", "");
        fs::makedir("FISK");
        memvar::declare_public("eti_fcat") = Value("ETI\\");
        memvar::declare_public("eti_ifgen") = Value(1.0);
        memvar::declare_public("eti_wydruk") = Value(1.0);
        memvar::declare_public("eti_program") = Value("etykiety");
        ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    }
    // The runner stand-in: run in the EtiSoft folder with the word, the program and the
    // design; it keeps its arguments and the data file it found.
    void runner(int exit_code = 0) {
        write_text("FISK/RUNAPP.EXE",
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$@\" > ../FISK/args.txt\n"
                   "pwd > ../FISK/pwd.txt\n"
                   "cp Cenowka.par ../FISK/seen.par\n"
                   "exit " +
                       std::to_string(exit_code) + "\n",
                   true);
    }
    // eti_dr_dok with the EtiSoft kind and the first label chosen; the screen of the message
    // shown after the choice, if any.
    bool print_document(std::string* shot_text = nullptr, int enters = 0) {
        ScreenShot shot;
        keys().keys({term::K_DOWN, term::K_ENTER});  // "EtiSoft"
        keys().key(term::K_CTRL_W);                  // the highlighted label
        if (enters) keys().action(shot.take());
        for (int i = 0; i < enters; ++i) keys().key(term::K_ENTER);
        const bool r = lp::eti_dr_dok("000123", true);
        EXPECT_EQ(keys().pending(), 0u);
        if (shot_text) *shot_text = shot.text;
        return r;
    }
};

TEST_F(Labels, SettingsTakeTheirDefaults) {
    struct Case {
        Value ifgen, wydruk, program;
        double want_ifgen, want_wydruk;
        std::string want_program;
    } cases[] = {
        {Value(0.0), Value(0.0), Value(1.0), 2, 3, "etykiety"},
        // A blank program is the first program: the label program is never ".exe".
        {Value(4.0), Value(5.0), Value(""), 2, 3, "etykiety"},
        {Value(3.0), Value(3.0), Value("etilabel"), 3, 3, "etilabel"},
        {Value(1.0), Value(2.0), Value("etykiety"), 1, 2, "etykiety"},
    };
    for (const Case& c : cases) {
        memvar::declare_public("eti_ifgen") = c.ifgen;
        memvar::declare_public("eti_wydruk") = c.wydruk;
        memvar::declare_public("eti_program") = c.program;
        memvar::declare_public("eti_fcat") = Value("");
        ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
        for (const char* n : {"eti_ifgen", "eti_wydruk", "eti_program", "eti_fcat"})
            memvar::assign(n, Value());
        lp::eti_ini();
        EXPECT_EQ(memvar::num("eti_ifgen"), c.want_ifgen);
        EXPECT_EQ(memvar::num("eti_wydruk"), c.want_wydruk);
        EXPECT_EQ(memvar::text("eti_program"), c.want_program);
        EXPECT_EQ(memvar::text("eti_fcat"), ".\\");
    }
}

TEST_F(Labels, SettingsScreenSavesWithATrailingBackslashAndEscSavesNothing) {
    fs::makedir("ETISOFT");
    ASSERT_TRUE(platform::read_memvars(lp::settings_file()).empty());
    keys().key(term::K_ESC);
    EXPECT_TRUE(lp::eti_par());
    EXPECT_TRUE(platform::read_memvars(lp::settings_file()).empty());
    // The folder typed over the proposal, the program left at its first entry.
    keys().key(25).type("ETISOFT").key(term::K_CTRL_W);  // Ctrl+Y empties the field
    EXPECT_TRUE(lp::eti_par());
    EXPECT_EQ(keys().pending(), 0u);
    const platform::MemVars vars = platform::read_memvars(lp::settings_file());
    std::map<std::string, Value> by_name;
    for (const auto& v : vars)
        by_name[platform::lower_ascii(memvar::canonical(v.first))] = v.second;
    EXPECT_EQ(by_name["eti_fcat"].as_str(), "ETISOFT\\");
    EXPECT_EQ(by_name[platform::lower_ascii(memvar::canonical("eti_program"))].as_str(),
              "etykiety");
    EXPECT_EQ(by_name["eti_ifgen"].as_num(), 2);
    EXPECT_EQ(by_name["eti_wydruk"].as_num(), 3);
}

TEST_F(Labels, AssignmentTextsBothWays) {
    const std::string p = lp::eti_konw_param(std::vector<int>{5, 69, 12});
    ASSERT_EQ(p.size(), 297u);
    EXPECT_EQ(p.substr(0, 9), " 5|69|12|");
    EXPECT_EQ(p.substr(9), std::string(288, ' '));
    std::vector<int> back = lp::eti_konw_param(p);
    ASSERT_EQ(back.size(), 99u);
    EXPECT_EQ(back[0], 5);
    EXPECT_EQ(back[1], 69);
    EXPECT_EQ(back[2], 12);
    EXPECT_EQ(back[3], 0);
    // Blank text reads as 99 zeros and goes back as 99 cells " 0|".
    back = lp::eti_konw_param(std::string(297, ' '));
    std::string all_zero;
    for (int i = 0; i < 99; ++i) all_zero += " 0|";
    EXPECT_EQ(lp::eti_konw_param(back), all_zero);
    // Slots: blanks and 0 are "brak"; numbers right-aligned in four.
    const std::vector<std::string> slots = lp::eti_konw_dod(std::string(50, ' '));
    ASSERT_EQ(slots.size(), 10u);
    EXPECT_EQ(slots[9], "brak");
    EXPECT_EQ(lp::eti_konw_dod(std::vector<std::string>{"    ", "12", "0", "brak"}),
              "brak|  12|brak|brak|" + std::string(30, ' '));
}

TEST_F(Labels, IniKeysSetInTheirSection) {
    struct Case {
        std::vector<std::string> in;
        std::vector<std::string> out;
    } cases[] = {
        // Found in any letter case and written back in the proper one.
        {{"[parameters]", "dividingchar=,"}, {"[parameters]", "DividingChar=;"}},
        // Present in another section only: added to [Parameters], before the next section.
        {{"[Parameters]", "X=1", "[Other]", "DividingChar=,"},
         {"[Parameters]", "X=1", "DividingChar=;", "[Other]", "DividingChar=,"}},
        // The section as the last line.
        {{"[Other]", "[Parameters]"}, {"[Other]", "[Parameters]", "DividingChar=;"}},
        // A key whose name only begins with the one set is another key.
        {{"[Parameters]", "DividingCharset=5", "DividingChar=,"},
         {"[Parameters]", "DividingCharset=5", "DividingChar=;"}},
        {{"[Parameters]", "DividingCharset=5"},
         {"[Parameters]", "DividingCharset=5", "DividingChar=;"}},
        // Blanks around the name are no part of it; a section whose name only begins so is not it.
        {{"[Parameters]", "  DividingChar = ,"}, {"[Parameters]", "DividingChar=;"}},
        {{"[ParametersX]", "DividingChar=,", "[Parameters]"},
         {"[ParametersX]", "DividingChar=,", "[Parameters]", "DividingChar=;"}},
    };
    for (Case& c : cases) {
        EXPECT_TRUE(lp::ustaw_param(c.in, "Parameters", "DividingChar", ";"));
        EXPECT_EQ(c.in, c.out);
    }
    std::vector<std::string> none = {"[Other]"};
    keys().key(term::K_ENTER);
    EXPECT_FALSE(lp::ustaw_param(none, "[Parameters]", "DividingChar", ";"));
    EXPECT_EQ(none.size(), 1u);
}

TEST_F(Labels, EtiSoftIniFileGetsTheThreeCharacters) {
    fs::makedir("ETI");
    memvar::declare_public("eti_fcat") = Value("ETI\\");
    memvar::declare_public("eti_program") = Value("etykiety");
    // No etykiety.ini: ETISOFT.ini serves; other keys and sections stay as they were.
    write_text("ETI/ETISOFT.ini", "[General]\r\nA=1\r\n[Parameters]\r\nDividingChar=,\r\n");
    EXPECT_TRUE(lp::znaki2ini("|", "~", "#"));
    EXPECT_EQ(slurp("ETI/ETISOFT.ini"),
              "[General]\r\nA=1\r\n[Parameters]\r\nDividingChar=|\r\nDelimitingChar=~\r\n"
              "BreakLineChar=#\r\n");
    // The other program's bytes stay as they were: its LF line ends, a NUL byte in a value, a
    // last line without a line end; a key that only begins with the name is left alone.
    const std::string own =
        std::string("[General]\nA=1\0x\n[Parameters]\nDividingCharset=5\n", 47) +
        "DividingChar=,\nDelimitingChar=\"";
    write_text("ETI/ETISOFT.ini", own);
    EXPECT_TRUE(lp::znaki2ini("|", "~", "#"));
    EXPECT_EQ(slurp("ETI/ETISOFT.ini"),
              std::string("[General]\nA=1\0x\n[Parameters]\nDividingCharset=5\n", 47) +
                  "DividingChar=|\nDelimitingChar=~\nBreakLineChar=#");
    // "[Parameters]" twice: the program could read either value; refused whole, nothing
    // written.
    const std::string twice =
        "[Parameters]\r\nDividingChar=,\r\n[Other]\r\nA=1\r\n[parameters]\r\nX=2\r\n";
    write_text("ETI/ETISOFT.ini", twice);
    std::string said;
    keys().action([&] { said = term::screen_text(); }).key(term::K_ENTER);
    keys().key(term::K_ENTER);  // the closing warning
    EXPECT_FALSE(lp::znaki2ini("|", "~", "#"));
    EXPECT_NE(said.find("Sekcja [Parameters] występuje w pliku ETISOFT.ini 2 razy"),
              std::string::npos)
        << said;
    EXPECT_EQ(slurp("ETI/ETISOFT.ini"), twice);
    // Another program without its file: refused, nothing written.
    memvar::assign("eti_program", Value("etilabel"));
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_FALSE(lp::znaki2ini(";", "\"", "."));
    EXPECT_FALSE(fs::file("ETI/etilabel.ini"));
}

TEST_F(Labels, CatalogueExpressionsAreLimitedToTheLabelTables) {
    const char* allowed[] = {"stan_mag->nazwa_mat",
                             "POZYCJE->ilosc",
                             "zaklad->nazwa",
                             "cjedn( 1, 'n' )",
                             "cspcz( 2, 'b', 'gr' )",
                             "stan_mag->nazwa_mat + ' ' + stan_mag->jm",
                             "'abc'",
                             ".T.",
                             "stan_mag->cena1 * 2"};
    for (const char* e : allowed) EXPECT_EQ(lp::label_expression_refusal(e), "") << e;
    const char* refused[] = {"p_haslo", "naglowek->nr_dowodu",   "memoread( 'x' )",
                             "&x",      "stan_mag->( recno() )", "nazwa_mat",
                             "{|| 1 }", "field->nazwa",          "stan_mag->nazwa_mat + p_haslo",
                             "x := 1",  "stan_mag->nazwa_mat[1]"};
    for (const char* e : refused) EXPECT_NE(lp::label_expression_refusal(e), "") << e;
    // Every row of a new installation's catalogue passes.
    db::WorkArea* p = nullptr;
    ASSERT_TRUE(db::_open_set("ETIPOLA", "S"));
    p = &area("etipola");
    int rows = 0;
    for (p->go_top(); !p->eof(); p->skip(1), ++rows) {
        const std::string pole = platform::alltrim(db::field_text(*p, "pole"));
        if (pole != "brak") {
            EXPECT_EQ(lp::label_expression_refusal(pole), "") << pole;
        }
    }
    EXPECT_EQ(rows, 79);
    db::_close_set("ETIPOLA");
}

TEST_F(Labels, NamesFromTheDataStayInTheirFolder) {
    const std::pair<const char*, bool> cases[] = {
        {"Cenowka", true}, {"  Cenowka  ", true}, {"a..b", false}, {"a/b", false},
        {"a\\b", false},   {"C:x", false},        {"..", false}};
    for (const auto& [name, ok] : cases) {
        if (!ok) keys().key(term::K_ENTER);
        EXPECT_EQ(!lp::label_file_name(name).empty(), ok) << name;
    }
    memvar::declare_public("eti_fcat") = Value("..\\ETI\\");
    memvar::declare_public("eti_program") = Value("etykiety");
    std::string folder, program;
    keys().key(term::K_ENTER);
    EXPECT_FALSE(lp::eti_folder_and_program(folder, program));
    memvar::assign("eti_fcat", Value("ETI\\"));
    memvar::assign("eti_program", Value("..\\x"));
    keys().key(term::K_ENTER);
    EXPECT_FALSE(lp::eti_folder_and_program(folder, program));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Labels, DocumentLabelsGoToTheLabelProgram) {
    document_and_label();
    runner();
    ASSERT_TRUE(print_document());
    // Two records (3 and 4 labels), test print, the values in Windows-1250 with a comma.
    const std::string want =
        "P;3;\"M\xb9ka\";\"12,50\";\"2,25000\"\r\n"
        "P;4;\"Cukier\";\"3,00\";\"4,00000\"\r\n";
    EXPECT_EQ(slurp("ETI/Cenowka.par"), want);
    EXPECT_EQ(slurp("FISK/seen.par"), want);
    EXPECT_EQ(slurp("FISK/args.txt"), "Etykiety\netykiety.exe\nCenowka.ett\n");
    std::string pwd = slurp("FISK/pwd.txt");
    if (!pwd.empty() && pwd.back() == '\n') pwd.pop_back();
    EXPECT_EQ(pwd, std::filesystem::canonical(dir + "/ETI").string());
    // Only the label's own data file is left in the folder.
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/ETI"))
        left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Cenowka.par", "etykiety.exe"}));
}

TEST_F(Labels, ARunnerThatFailsOrIsMissingPrintsNothing) {
    document_and_label();
    std::string shot;
    // Missing runner: said, and the label is not printed.
    EXPECT_FALSE(print_document(&shot, 2));
    EXPECT_NE(shot.find("RUNAPP.EXE"), std::string::npos) << shot;
    runner(3);
    EXPECT_FALSE(print_document(&shot, 2));
    EXPECT_NE(shot.find("Kod błędu: 3"), std::string::npos) << shot;
}

// Items with a quantity of 0 or below get no labels and no message; the others print.
TEST_F(Labels, ItemsWithoutAPositiveQuantityArePassedOver) {
    document_and_label();
    runner();
    add_item("000123", "    3", "A", 0);
    add_item("000123", "    4", "B", -2);
    ASSERT_TRUE(print_document());
    EXPECT_EQ(slurp("ETI/Cenowka.par"),
              "P;3;\"M\xb9ka\";\"12,50\";\"2,25000\"\r\n"
              "P;4;\"Cukier\";\"3,00\";\"4,00000\"\r\n");
}

TEST_F(Labels, AMissingGoodsCardStopsTheRunAndErasesTheLabelsFile) {
    document_and_label();
    runner();
    add_item("000123", "    3", "ZZ", 1);
    write_text("ETI/Cenowka.par", "old");
    std::string shot;
    EXPECT_FALSE(print_document(&shot, 1));
    EXPECT_NE(shot.find("Brak towaru: ZZ"), std::string::npos) << shot;
    EXPECT_FALSE(fs::file("ETI/Cenowka.par"));
    EXPECT_FALSE(fs::file("FISK/args.txt"));
}

TEST_F(Labels, AForbiddenCatalogueExpressionIsRefusedAndNothingPrinted) {
    document_and_label();
    runner();
    // The catalogue is shared: a row made to read a variable is refused at print time.
    ASSERT_TRUE(db::_open_set("ETIPOLA", "S"));
    db::WorkArea& p = area("etipola");
    ASSERT_TRUE(p.seek(Value("  8")));
    {
        db::AreaGuard sel(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "pole", Value("p_haslo"));
        db::_db_unlock(0);
    }
    db::_close_set("ETIPOLA");
    memvar::declare_public("p_haslo") = Value("sekret");
    std::string shot;
    EXPECT_FALSE(print_document(&shot, 1));
    EXPECT_NE(shot.find("Niedozwolone wyrażenie pola etykiety nr   8"), std::string::npos)
        << "[" << shot << "]";
    EXPECT_EQ(shot.find("sekret"), std::string::npos);
    EXPECT_FALSE(fs::file("ETI/Cenowka.par"));
    EXPECT_FALSE(fs::file("FISK/args.txt"));
}

// An EtiSoft folder with a ".." step is refused before anything is written: no data file, no
// temporary file, nothing run, though the folder it names exists.
TEST_F(Labels, AFolderWithAStepUpIsRefusedBeforeTheDataFileIsWritten) {
    document_and_label();
    runner();
    fs::makedir("ETI2");
    write_text("ETI2/etykiety.exe", "");
    memvar::assign("eti_fcat", Value("ETI\\..\\ETI2\\"));
    ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    std::string shot;
    EXPECT_FALSE(print_document(&shot, 1));
    EXPECT_NE(shot.find("Niepoprawne parametry wydruku etykiet:"), std::string::npos) << shot;
    for (const char* f : {"ETI2", "ETI"}) {
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/" + f))
            left.push_back(e.path().filename().string());
        EXPECT_EQ(left, (std::vector<std::string>{"etykiety.exe"})) << f;
    }
    EXPECT_FALSE(fs::file("FISK/args.txt"));
}

TEST_F(Labels, NeverAndAskSettings) {
    document_and_label();
    runner();
    memvar::assign("eti_ifgen", Value(2.0));
    ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    EXPECT_FALSE(lp::eti_dr_dok("000123", true));  // nothing asked, nothing shown
    EXPECT_EQ(keys().pending(), 0u);
    memvar::assign("eti_ifgen", Value(3.0));
    ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    keys().key('N');
    EXPECT_FALSE(lp::eti_dr_dok("000123", true));
    EXPECT_FALSE(fs::file("ETI/Cenowka.par"));
}

TEST_F(Labels, GeneralPrinterRecordHasTheCountFirst) {
    document_and_label("vor");
    ASSERT_TRUE(db::_open_set("ETIPOLA | ETIKIETY", "SS"));
    db::WorkArea& e = area("etikiety");
    e.go_top();
    db::WorkArea& s = area("stan_mag");
    s.go_top();
    std::string rec;
    ASSERT_TRUE(lp::label_record("", 3, ";", "~", db::field_text(e, "parametry"), false, rec));
    // The item's quantity is empty when printed from the goods list.
    EXPECT_EQ(rec, "3;~M\xb9ka~;~12,50~;~~");
    ASSERT_TRUE(
        lp::label_record("D", 12, ";", "~", lp::eti_konw_param(std::vector<int>{}), false, rec));
    EXPECT_EQ(rec, "");  // no field: CR LF alone in the file
    keys().key(term::K_ENTER);
    EXPECT_FALSE(lp::label_record("X", 1, ";", "~", db::field_text(e, "parametry"), false, rec));
    db::_close_set("ETIPOLA | ETIKIETY");
}

}  // namespace

namespace {

TEST_F(Labels, LabelNameRules) {
    document_and_label();  // "Cenowka" of the EtiSoft printers in branch 1
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    struct Case {
        const char* name;
        const char* device;
        const char* said;  // nullptr: accepted
    } cases[] = {
        {"Polka", "eti", nullptr},
        {"POLKA_2", "eti", nullptr},  // upper case passes the character check
        {"Cenowka", "vor", nullptr},  // the same name under the other device kind
        {"", "eti", "Nazwa etykiety nie może być pusta !"},
        {" Polka", "eti", "Pierwszy znak nazwy etykiety nie może być spacją !"},
        {"Pol ka", "eti", "W nazwie etykiety nie mogą być spacje !"},
        {".Polka", "eti", "Pierwszy znak nazwy nie może być kropką !"},
        {"abcdefghijklmnopqrstuvw", "eti", "Długość nazwy etykiety nie może"},
        {"Pol*ka", "eti", "Nazwa etykiety nie może zawierać znaku: \"*\" !"},
        {"Pol/ka", "eti", "Nazwa etykiety nie może zawierać znaku: \"/\" !"},
        {"a..b", "eti", "Nazwa etykiety nie może zawierać \"..\" !"},
        {"Cenowka", "eti", "Istnieje już etykieta o nazwie:"},
    };
    for (const Case& c : cases) {
        ScreenShot shot;
        if (c.said) keys().action(shot.take()).key(term::K_ENTER);
        EXPECT_EQ(lp::ok_etykieta(true, c.device, c.name), c.said == nullptr) << c.name;
        EXPECT_EQ(keys().pending(), 0u) << c.name;
        if (c.said) {
            EXPECT_NE(shot.text.find(c.said), std::string::npos) << c.name << shot.text;
        }
    }
    // The definition being edited keeps its own name.
    db::WorkArea& e = area("etikiety");
    e.go_top();
    EXPECT_TRUE(lp::ok_etykieta(false, "eti", "Cenowka"));
    db::_close_set("ETIKIETY");
}

// A new label through the list: the device menu, the add question of the empty list, the
// header form and the parameter screen; the row written and the EtiSoft INI file set.
TEST_F(Labels, NewLabelFromTheList) {
    memvar::assign("p_query", Value(1.0));
    fs::makedir("ETI");
    memvar::declare_public("eti_fcat") = Value("ETI\\");
    memvar::declare_public("eti_program") = Value("etykiety");
    ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    write_text("ETI/etykiety.ini", "[Parameters]\r\n");
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key('T');                             // add to the empty list
    keys().type("Polka").key(term::K_CTRL_W);    // the header
    keys().key(term::K_ENTER).keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});  // field 3
    keys().key(term::K_CTRL_W);  // saved (p_query 1: no question)
    keys().key(term::K_ESC);     // out of the list
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    db::WorkArea& e = area("etikiety");
    e.go_top();
    ASSERT_FALSE(e.eof());
    EXPECT_EQ(platform::alltrim(db::field_text(e, "etykieta")), "Polka");
    EXPECT_EQ(db::field_text(e, "urzadzenie"), "eti");
    EXPECT_EQ(db::field_text(e, "parametry").substr(0, 6), " 3| 0|");
    EXPECT_EQ(db::field_text(e, "znak_rozdz") + db::field_text(e, "znak_ogran") +
                  db::field_text(e, "znak_konca"),
              ";\".");
    EXPECT_EQ(db::field_text(e, "doddane").substr(0, 5), "brak|");
    db::_close_set("ETIKIETY");
    EXPECT_EQ(slurp("ETI/etykiety.ini"),
              "[Parameters]\r\nDividingChar=;\r\nDelimitingChar=\"\r\nBreakLineChar=.\r\n");
}

// The label list shows its columns under their two-line headings and, as the search pattern's
// title, the first label's name.
TEST_F(Labels, TheLabelListHeadingsAndTheFirstName) {
    memvar::assign("p_query", Value(1.0));
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    append("etikiety", {{"zaklad", Value("1")},
                        {"urzadzenie", Value("eti")},
                        {"etykieta", Value("Cenowka")},
                        {"znak_rozdz", Value(";")},
                        {"znak_ogran", Value("~")},
                        {"znak_konca", Value(".")}});
    db::_close_set("ETIKIETY");
    ScreenShot shot;
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    for (const char* part :
         {"Etykieta", "Znak", "rozdz.", "ogranicz.", "Znak końca", "linii", "Etykieta: Cenowka"})
        EXPECT_NE(shot.text.find(part), std::string::npos) << part << "\n" << shot.text;
    // The two heading lines stand one above the other: "Znak końca" over "linii".
    const size_t top = shot.text.find("Znak końca");
    const size_t line_start = shot.text.rfind('\n', top) + 1;
    const size_t next = shot.text.find('\n', top) + 1;
    const std::string below = shot.text.substr(next, shot.text.find('\n', next) - next);
    const std::string above = shot.text.substr(line_start, top - line_start);
    // Same column, counted in characters of the screen (UTF-8 letters count once).
    auto width = [](const std::string& t) {
        size_t n = 0;
        for (unsigned char c : t)
            if ((c & 0xC0) != 0x80) ++n;
        return n;
    };
    const size_t at = below.find("linii");
    ASSERT_NE(at, std::string::npos) << below;
    EXPECT_EQ(width(below.substr(0, at)), width(above)) << above << "\n" << below;
}

// The field assignment lists the parameters under the headings "Nr parametru" and "Nazwa pola"
// and shows the number of the parameter it stands on.
TEST_F(Labels, TheAssignmentScreenNamesItsColumnsAndTheCurrentParameter) {
    memvar::assign("p_query", Value(1.0));
    fs::makedir("ETI");
    memvar::declare_public("eti_fcat") = Value("ETI\\");
    memvar::declare_public("eti_program") = Value("etykiety");
    ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    write_text("ETI/etykiety.ini", "[Parameters]\r\n");
    ScreenShot first, third;
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key('T');                             // add to the empty list
    keys().type("Polka").key(term::K_CTRL_W);    // the header
    // Parameter 3's field menu opened and left as it was.
    ScreenShot menu;
    keys().action(first.take()).keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    keys().action(menu.take()).key(term::K_ESC);
    keys().action(third.take()).key(term::K_ESC);  // out without saving (p_query 1)
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.text.find("Nr parametru │ Nazwa pola"), std::string::npos) << first.text;
    EXPECT_NE(first.text.find("Parametr nr:  1"), std::string::npos) << first.text;
    EXPECT_NE(third.text.find("Parametr nr:  3"), std::string::npos) << third.text;
    EXPECT_NE(menu.text.find("Parametr nr  3"), std::string::npos) << menu.text;
    EXPECT_NE(menu.text.find("F2-Dodatkowa dana"), std::string::npos) << menu.text;
}

// The additional-data definitions of the branch are read from the settings folder as the
// program keeps it: a slot row's F2 offers the stored definition and the label keeps its code.
TEST_F(Labels, ASlotTakesAnAdditionalDataDefinitionOfTheBranch) {
    memvar::assign("p_query", Value(1.0));
    fs::makedir("ETI");
    memvar::declare_public("eti_fcat") = Value("ETI\\");
    memvar::declare_public("eti_program") = Value("etykiety");
    // Both files where the program keeps the branch's settings.
    const std::string eti = fs::map_path(platform::suite::settings_file(
        "ETI", platform::suite::przeds(), platform::suite::zaklad()));
    fs::makedir(std::filesystem::path(eti).parent_path().string());
    ASSERT_TRUE(platform::save_memvars(eti, "eti_*"));
    memvar::assign("eti_fcat", Value(""));  // the label program's folder comes from the file
    write_text("ETI/etykiety.ini", "[Parameters]\r\n");
    const std::string md = fs::map_path(
        platform::suite::settings_file("MD", platform::suite::przeds(), platform::suite::zaklad()));
    memvar::declare_public("md_ilosc") = Value(1.0);
    memvar::declare_public("md_hash1") = Value(5.0);
    memvar::declare_public("md_n1") = Value("Kolor");
    const bool saved = platform::save_memvars(md, "md_*");
    for (const char* n : {"md_ilosc", "md_hash1", "md_n1"}) memvar::release_publics(n);
    ASSERT_TRUE(saved);
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key('T');                             // add to the empty list
    keys().type("Polka").key(term::K_CTRL_W);    // the header
    // Parameter 1: the last slot row, F2, the picker's field on the first definition (Space
    // takes the next entry) and left with Ctrl+W, out of the field menu.
    keys().keys({term::K_ENTER, term::K_END, term::K_F2, ' ', term::K_CTRL_W});
    keys().key(term::K_ESC);
    keys().key(term::K_CTRL_W);  // saved
    keys().key(term::K_ESC);     // out of the list
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    db::WorkArea& e = area("etikiety");
    e.go_top();
    ASSERT_FALSE(e.eof());
    const std::vector<std::string> slots = lp::eti_konw_dod(db::field_text(e, "doddane"));
    ASSERT_EQ(slots.size(), 10u);
    EXPECT_EQ(slots[9], "   5");
    EXPECT_EQ(slots[0], "brak");
    db::_close_set("ETIKIETY");
    EXPECT_EQ(slurp("ETI/etykiety.ini"),
              "[Parameters]\r\nDividingChar=;\r\nDelimitingChar=\"\r\nBreakLineChar=.\r\n");
}

// The additional-data picker of a slot opens on the definition the slot holds: confirming it at
// once keeps that definition.
TEST_F(Labels, TheSlotPickerStartsOnTheSlotsDefinition) {
    ASSERT_NO_FATAL_FAILURE(etisoft_with_two_data_definitions());
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    std::vector<std::string> stored(10, "brak");
    stored[9] = "6";
    append("etikiety", {{"zaklad", Value("1")},
                        {"urzadzenie", Value("eti")},
                        {"etykieta", Value("Polka")},
                        {"znak_rozdz", Value(";")},
                        {"znak_ogran", Value("\"")},
                        {"znak_konca", Value(".")},
                        {"parametry", Value(lp::eti_konw_param(std::vector<int>{78}))},
                        {"doddane", Value(lp::eti_konw_dod(stored))}});
    db::_close_set("ETIKIETY");
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key(term::K_ENTER);                   // edit the label
    keys().key(term::K_CTRL_W);                  // the header as it is
    // Parameter 1: its field's row (the last slot), F2, the picker left as it opens.
    ScreenShot picker;
    keys().keys({term::K_ENTER, term::K_F2});
    keys().action(picker.take()).key(term::K_CTRL_W);
    keys().key(term::K_ESC);     // out of the field menu
    keys().key(term::K_CTRL_W);  // saved
    keys().key(term::K_ESC);     // out of the list
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    db::WorkArea& e = area("etikiety");
    e.go_top();
    ASSERT_FALSE(e.eof());
    EXPECT_EQ(lp::eti_konw_dod(db::field_text(e, "doddane"))[9], "   6");
    db::_close_set("ETIKIETY");
    // The picker's window: its title, the field's label and the entry shown.
    EXPECT_NE(picker.text.find("Wybierz dodatkową daną"), std::string::npos) << picker.text;
    EXPECT_NE(picker.text.find("Dana dodatkowa:"), std::string::npos) << picker.text;
    EXPECT_NE(picker.text.find("   6: Rozmiar"), std::string::npos) << picker.text;
}

// Leaving the additional-data picker with Esc keeps the entry it shows: the next definition
// taken with Space stays the slot's.
TEST_F(Labels, EscInTheSlotPickerKeepsTheEntryShown) {
    ASSERT_NO_FATAL_FAILURE(etisoft_with_two_data_definitions());
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key('T');                             // add to the empty list
    keys().type("Polka").key(term::K_CTRL_W);    // the header
    // Parameter 1: the last slot row, F2, two entries on (" Brak" -> 5 -> 6), Esc.
    keys().keys({term::K_ENTER, term::K_END, term::K_F2, ' ', ' ', term::K_ESC});
    keys().key(term::K_ESC);     // out of the field menu
    keys().key(term::K_CTRL_W);  // saved
    keys().key(term::K_ESC);     // out of the list
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    db::WorkArea& e = area("etikiety");
    e.go_top();
    ASSERT_FALSE(e.eof());
    EXPECT_EQ(lp::eti_konw_dod(db::field_text(e, "doddane"))[9], "   6");
    db::_close_set("ETIKIETY");
}

// The price parts a label prints through CSPCZ: the whole zlotys, the grosze or the whole price
// of sale price n made net or gross from the card (the kind's letter case does not matter);
// a price number other than 1 to 3 gives 0, and CJEDN of a goods item without its unit data 0.
TEST_F(Labels, PricePartsOfTheCurrentGoodsCard) {
    auto card = [&](const char* material, double cena1, bool brutto) {
        append("stan_mag", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"filt", Value("11")},
                            {"material", Value(material)},
                            {"magazyn", Value(1.0)},
                            {"cena1", Value(cena1)},
                            {"czy_brut", Value(brutto)},
                            {"vat_symbol", Value("S")},
                            {"grupa", Value("t")}});
        return area("stan_mag").recno();
    };
    db::WorkArea& sm = area("stan_mag");
    const uint32_t gross = card("G", 12.34, true);
    const uint32_t net = card("N", 10, false);
    // 19.99 and 0.29 are held a hair below their value: their grosze are still 99 and 29.
    const uint32_t hair = card("H", 19.99, true);
    const uint32_t small = card("S", 0.29, true);
    struct Case {
        uint32_t card;
        double ktora;
        const char* kind;
        const char* part;
        double expected;
    };
    // N: 10.00 net at 23% is 12.30 gross.
    const Case cases[] = {
        {gross, 1, "B", "gr", 34}, {gross, 1, "b", "zl", 12}, {gross, 1, "b", "", 12.34},
        {net, 1, "b", "gr", 30},   {net, 1, "b", "zl", 12},   {net, 1, "N", "gr", 0},
        {net, 1, "n", "", 10},     {net, 4, "b", "", 0},      {hair, 1, "b", "gr", 99},
        {hair, 1, "b", "zl", 19},  {small, 1, "b", "gr", 29}, {small, 1, "b", "zl", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.part + std::to_string(c.card));
        sm.go_to(c.card);
        EXPECT_DOUBLE_EQ(
            platform::expr::call("CSPCZ", {Value(c.ktora), Value(c.kind), Value(c.part)}).as_num(),
            c.expected);
    }
    memvar::declare_public("sp_jmjedn1") = Value("brak");
    sm.go_to(net);
    EXPECT_DOUBLE_EQ(platform::expr::call("CJEDN", {Value(1.0), Value("n")}).as_num(), 0);
    EXPECT_EQ(platform::expr::call("JMJEDN", {Value(1.0)}).as_str(), "");
}

// CJEDN: sale price 1 per the unit of the goods' unit setting 1, rounded half up to the grosz:
// 2.01 over a converter of 2 is 1.005, that is 1.01 (held a hair below 1.005 it must not
// become 1.00); 2.01 over 3 is 0.67.
TEST_F(Labels, AUnitPriceIsRoundedHalfUpToTheGrosz) {
    ASSERT_TRUE(db::_open_set("MATERDOD | JM", "SS"));
    append("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("szt")}});
    append("jm", {{"slownik", Value(" ")}, {"jm", Value("     2")}, {"nazwa", Value("opak")}});
    append("jm", {{"slownik", Value(" ")}, {"jm", Value("     3")}, {"nazwa", Value("kpl")}});
    for (const auto& [to, factor] : {std::pair{"     2", 2.0}, std::pair{"     3", 3.0}})
        append("jm", {{"slownik", Value("P")},
                      {"jm", Value("     1")},
                      {"jm1", Value(to)},
                      {"mnoznik", Value(factor)}});
    append("stan_mag", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"filt", Value("11")},
                        {"material", Value("U")},
                        {"magazyn", Value(1.0)},
                        {"id_mater", Value("0000043")},
                        {"jm", Value("     1")},
                        {"cena1", Value(2.01)},
                        {"czy_brut", Value(false)},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
    const uint32_t card = area("stan_mag").recno();
    append("materdod", {{"zaklad", Value("1")},
                        {"id_mater", Value("0000043")},
                        {"nr_pola", Value("   7")},
                        {"typ", Value("S")},
                        {"dlugosc", Value(6.0)},
                        {"ulamek", Value(0.0)},
                        {"wartosc", Value("2")}});
    memvar::declare_public("sp_jmjedn1") = Value("7");
    for (const auto& [unit, expected] : {std::pair{"2", 1.01}, std::pair{"3", 0.67}}) {
        SCOPED_TRACE(unit);
        {
            db::WorkArea& m = area("materdod");
            db::AreaGuard g(m.number());
            m.go_to(m.table().record_count());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "wartosc", Value(unit));
            db::_db_unlock(0);
        }
        area("stan_mag").go_to(card);
        EXPECT_DOUBLE_EQ(platform::expr::call("CJEDN", {Value(1.0), Value("n")}).as_num(),
                         expected);
    }
    memvar::release_publics("sp_jmjedn1");
    db::_close_set("MATERDOD");
}

// A parameter bound to an additional-data field takes the definition its own slot holds: the
// field numbered 70 is the second slot, so the definition chosen there, not the first slot's,
// gives the value; a slot without a definition gives an empty value.
TEST_F(Labels, AnAdditionalDataFieldReadsItsOwnSlot) {
    ASSERT_TRUE(db::_open_set("MATERDOD", "S"));
    append("stan_mag", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"filt", Value("11")},
                        {"material", Value("K")},
                        {"magazyn", Value(1.0)},
                        {"id_mater", Value("0000042")},
                        {"grupa", Value("t")}});
    const uint32_t card = area("stan_mag").recno();
    for (const auto& [nr, value] : {std::pair{"   5", "Czerwony"}, std::pair{"   6", "Zielony"}})
        append("materdod", {{"zaklad", Value("1")},
                            {"id_mater", Value("0000042")},
                            {"nr_pola", Value(nr)},
                            {"typ", Value("C")},
                            {"dlugosc", Value(20.0)},
                            {"ulamek", Value(0.0)},
                            {"wartosc", Value(value)}});
    ASSERT_TRUE(db::_open_set("ETIPOLA | ETIKIETY", "SS"));
    const std::string parametry = lp::eti_konw_param(std::vector<int>{70, 71});
    append("etikiety", {{"zaklad", Value("1")},
                        {"urzadzenie", Value("eti")},
                        {"etykieta", Value("Kolory")},
                        {"parametry", Value(parametry)},
                        {"doddane", Value(lp::eti_konw_dod(std::vector<std::string>{"6", "5"}))}});
    area("stan_mag").go_to(card);
    std::string record;
    ASSERT_TRUE(lp::label_record("P", 1, ";", "~", parametry, false, record));
    EXPECT_EQ(record, "P;1;~Czerwony~;~~");
    db::_close_set("ETIPOLA");
    db::_close_set("MATERDOD");
}

// A branch whose settings were never saved has no EtiSoft program name: a label saved there is
// told that the program's INI file is missing, and warned to set the characters by hand, as for
// any program without its INI file; the label program's start names the missing program.
TEST_F(Labels, NoProgramNameYetMeansNoIniFile) {
    fs::makedir("ETI");
    memvar::declare_public("eti_fcat") = Value("ETI\\");
    memvar::declare_public("eti_program") = Value("");
    ScreenShot missing, warning;
    keys().action(missing.take()).key(term::K_ENTER);
    keys().action(warning.take()).key(term::K_ENTER);
    EXPECT_FALSE(lp::znaki2ini(";", "\"", "."));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(missing.text.find("Brak pliku: .INI,"), std::string::npos) << missing.text;
    EXPECT_NE(missing.text.find("Parametry nie zostały zapisane !"), std::string::npos);
    EXPECT_NE(warning.text.find("w taki sam sposób w programie .EXE."), std::string::npos)
        << warning.text;
    ScreenShot start;
    keys().action(start.take()).key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_FALSE(lp::eti_druk("Cenowka"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(start.text.find("Brak programu komunikacyjnego .exe !"), std::string::npos)
        << start.text;
}

}  // namespace

// Del in the label list takes away the highlighted definition only, never one of the suite's
// own ("firmowa"), and the name deleted may be given to a new definition again.
TEST_F(Labels, DelTakesTheHighlightedLabelAndFreesItsName) {
    const bool deleted_was = db::set_deleted(true);  // as the program runs
    memvar::assign("p_query", Value(1.0));
    fs::makedir("ETI");
    memvar::declare_public("eti_fcat") = Value("ETI\\");
    memvar::declare_public("eti_program") = Value("etykiety");
    ASSERT_TRUE(platform::save_memvars(lp::settings_file(), "eti_*"));
    write_text("ETI/etykiety.ini", "[Parameters]\r\n");
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    for (auto [zaklad, name, firmowa] : {std::tuple{"1", "Firmowa", "T"},
                                         {"1", "Polka", " "},
                                         {"2", "Polka", " "},
                                         {"1", "Ramka", " "}})
        append("etikiety", {{"zaklad", Value(zaklad)},
                            {"urzadzenie", Value("eti")},
                            {"etykieta", Value(name)},
                            {"znak_rozdz", Value(";")},
                            {"znak_ogran", Value("~")},
                            {"znak_konca", Value(".")},
                            {"firmowa", Value(firmowa)}});
    db::_close_set("ETIKIETY");
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key(term::K_DEL);                     // the suite's own label stays
    keys().key(term::K_DOWN).key(term::K_DEL);   // "Polka" of this branch goes
    keys().key(term::K_INS).type("Polka").key(term::K_CTRL_W).key(term::K_CTRL_W);  // again
    keys().key(term::K_ESC);
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    db::WorkArea& e = area("etikiety");
    std::vector<std::string> live, gone;
    for (uint32_t r = 1; r <= e.table().record_count(); ++r) {
        e.go_to(r);
        (e.table().deleted() ? gone : live)
            .push_back(db::field_text(e, "zaklad") +
                       platform::alltrim(db::field_text(e, "etykieta")) + "/" +
                       db::field_text(e, "znak_ogran"));
    }
    db::_close_set("ETIKIETY");
    db::set_deleted(deleted_was);
    EXPECT_EQ(gone, std::vector<std::string>({"1Polka/~"}));
    EXPECT_EQ(live, std::vector<std::string>({"1Firmowa/~", "2Polka/~", "1Ramka/~", "1Polka/\""}));
}

// Labels by the goods generator (F6 in the label list): a range with one end left empty and
// nothing marked limits nothing, so the run asks first; answering no prints nothing.
TEST_F(Labels, AGeneratorRunWithHalfARangeAsksBeforePrintingEveryGoods) {
    etisoft_with_two_data_definitions();
    add_card("A", "Cukier", 3);
    ASSERT_TRUE(db::_open_set("JM", ""));  // the goods columns name the units
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    append("etikiety", {{"zaklad", Value("1")},
                        {"urzadzenie", Value("eti")},
                        {"etykieta", Value("Cenowka")},
                        {"znak_rozdz", Value(";")},
                        {"znak_ogran", Value("\"")},
                        {"znak_konca", Value(".")},
                        {"parametry", Value(" 3|")}});
    db::_close_set("ETIKIETY");
    ScreenShot shot;
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key(term::K_F6).key(term::K_F4).type("  1A").key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_F10).action(shot.take()).key('N');
    for (int i = 0; i < 6; ++i) keys().key(term::K_ESC);
    EXPECT_FALSE(lp::eti_etykiety(nullptr, true));
    EXPECT_NE(shot.text.find("Czy wydrukować wszystkie towary na etykietach?"), std::string::npos)
        << shot.text;
    EXPECT_EQ(shot.text.find("Liczba etykiet na towar"), std::string::npos) << shot.text;
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator("ETI"))
        files.push_back(f.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>({"etykiety.ini"}));
}

// After F2 has given a slot row its additional data, the field list stands on that row again,
// so Enter assigns it to the parameter.
TEST_F(Labels, EnterAfterTheSlotPickerAssignsTheSlotRow) {
    etisoft_with_two_data_definitions();
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key('T');                             // add to the empty list
    keys().type("Polka").key(term::K_CTRL_W);    // the header
    // Parameter 1: the last slot row, F2, the next entry ("5: Kolor"), out of the picker, Enter.
    keys().keys({term::K_ENTER, term::K_END, term::K_F2, ' ', term::K_CTRL_W, term::K_ENTER});
    keys().key(term::K_CTRL_W);  // saved
    keys().key(term::K_ESC);     // out of the list
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    db::WorkArea& e = area("etikiety");
    e.go_top();
    ASSERT_FALSE(e.eof());
    EXPECT_EQ(db::field_text(e, "parametry").substr(0, 6), "78| 0|");
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "brak|";
    EXPECT_EQ(db::field_text(e, "doddane"), nine + "   5|");
    db::_close_set("ETIKIETY");
}

// Deleting the last label of the list leaves no row of it behind the question that offers a
// new one.
TEST_F(Labels, AfterTheLastLabelIsDeletedTheListShowsNoRow) {
    const bool deleted_was = db::set_deleted(true);  // as the program runs
    memvar::assign("p_query", Value(1.0));
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    append("etikiety", {{"zaklad", Value("1")},
                        {"urzadzenie", Value("eti")},
                        {"etykieta", Value("Polka")},
                        {"znak_rozdz", Value(";")},
                        {"znak_ogran", Value("~")},
                        {"znak_konca", Value(".")}});
    db::_close_set("ETIKIETY");
    ScreenShot shot;
    keys().keys({term::K_DOWN, term::K_ENTER});  // EtiSoft
    keys().key(term::K_DEL).action(shot.take()).key('N');
    EXPECT_FALSE(lp::eti_etykiety(nullptr, false));
    db::set_deleted(deleted_was);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Lista etykiet jest pusta !"), std::string::npos) << shot.text;
    // The search pattern's title, set once on entry, keeps the first name: the rows above it.
    EXPECT_EQ(shot.text.substr(0, shot.text.find("Wzorzec")).find("Polka"), std::string::npos)
        << shot.text;
}

namespace {

// The widest values of a goods card on a document's labels come whole: the name and barcode in
// the full widths of their fields, the widest sale price made gross (9 999 999 999.99 net at
// 23 % is 12 299 999 999.99, past the 13 characters of a price) and the item's quantity with
// its five decimals, each with a comma.
TEST_F(Labels, TheWidestGoodsValuesComeWholeOnTheLabel) {
    document_and_label();
    runner();
    db::WorkArea& s = area("stan_mag");
    const std::string nazwa = std::string(db::field_width(s, "nazwa_mat"), 'N');
    const std::string kod = std::string(db::field_width(s, "kodpaskowy"), '5');
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (platform::alltrim(db::field_text(s, "material")) != "A") continue;
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "nazwa_mat", Value(nazwa));
        db::put_field(s, "kodpaskowy", Value(kod));
        db::put_field(s, "cena1", Value(9999999999.99));
        db::put_field(s, "vat_symbol", Value("S"));
        s.table().flush_record();
        db::_db_unlock(0);
    }
    db::WorkArea& p = area("pozycje");
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "nr_poz") != "    1") continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "ilosc", Value(12.34567));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(db::_open_set("ETIKIETY", "S"));
    {
        db::WorkArea& e = area("etikiety");
        db::AreaGuard g(e.number());
        e.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(e, "parametry", Value(lp::eti_konw_param(std::vector<int>{3, 11, 16, 25})));
        e.table().flush_record();
        db::_db_unlock(0);
    }
    db::_close_set("ETIKIETY");
    ASSERT_TRUE(print_document());
    const std::string file = slurp("ETI/Cenowka.par");
    EXPECT_EQ(file.substr(0, file.find("\r\n")),
              "P;13;\"" + nazwa + "\";\"12299999999,99\";\"" + kod + "\";\"12,34567\"")
        << file;
}

}  // namespace
