// The daily sales report for Pepsi over documents saved through the sales save: its records
// field by field, the letters of the Pepsi standard, and the file given its final name only when
// whole (never a temporary file left behind, never an existing file replaced unasked).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/pepsi/output_file.h"
#include "exchange/pepsi/pepsi.h"
#include "exchange/pepsi/reports.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/term/keys.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/wide_values.h"

namespace {

namespace pepsi = exchange::pepsi;
namespace fsys = std::filesystem;
using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

std::string slurp(const fsys::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SalesReport : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        std::string folder;
        ASSERT_TRUE(pepsi::psi_kat_zrob(folder));
        ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder), "psi_nagl", "psi_nagl", "S"));
        add("psi_nagl", {{"zaklad", Value("1")},
                         {"odnosnik", Value("     7")},
                         {"typ_zamow", Value("ZADP")},
                         {"nr_zamow", Value(5001)},
                         {"nr_faktpro", Value(" FP77 ")}});
        db::_close_local("psi_nagl");
        ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")},
                         {"numer", Value(" P100 ")},
                         {"nazwa", Value("Sklep \x9D\xA2"
                                         "d\xAB")},  // Łódź in Latin 2
                         {"kod", Value("00950")},
                         {"miasto", Value("Warszawa")},
                         {"ulica", Value("Polna 1")}});
        db::WorkArea& m = area("id_magaz");
        for (m.go_top(); !m.eof(); m.skip())
            if (db::field_num(m, "magazyn") == 1) {
                db::AreaGuard g(m.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(m, "nazwa_mag", Value("PEPSI MAG"));
                m.table().flush_record();
                db::_db_unlock(0);
            }
        out = fsys::path(dir) / "raporty";
        fsys::create_directories(out);
        set("sp_psi_mag", Value(1));
        set("sp_psi_ka2", Value(out.string()));
        set("sp_psi_in2", Value("AB"));
        set("sp_nr_dyst", Value(" D123 "));
        set("sp_psi_pol", Value(1));
        set("p_pol", Value(2));
        set("pik_data", Value(platform::make_date(2024, 3, 15)));
    }
    // A sale of the day saved through the sales save; odn_psi names its Pepsi order.
    // customer replaces the header's customer code.
    void sell(const std::vector<driver_testing::Line>& ls, const char* odn_psi = nullptr,
              const char* customer = nullptr) {
        area("tymczas").table().zap();
        begin();
        if (odn_psi) state_->declare("_odn_psi", Value(odn_psi));
        if (customer) mv::assign("_kontrahent", Value(customer));
        lines(ls);
        ASSERT_TRUE(save());
        state_.reset();
    }
    std::string today() const { return platform::dtos(platform::today()); }
    std::string final_name() const { return "AB   _PEPSI MAG_" + today() + ".txt"; }
    // The files of the report folder.
    std::vector<std::string> files() const {
        std::vector<std::string> f;
        for (const auto& e : fsys::directory_iterator(out)) f.push_back(e.path().filename());
        return f;
    }
    // The report run as the operator runs it: the form accepted with its proposals, the note
    // of the outcome seen and closed.
    bool run(const std::string& kinds = "") {
        keys().key(term::K_CTRL_W).action(shot.take()).key(term::K_ENTER);
        return pepsi::rapsp2psi(platform::make_date(2024, 3, 15), kinds);
    }
    // The report folder one level deeper, its path longer than the 30 characters a message
    // shows of it.
    void deeper() {
        out /= "raporty_dzienne_dla_pepsi";
        fsys::create_directories(out);
        set("sp_psi_ka2", Value(out.string()));
    }
    fsys::path out;
    stock_testing::ScreenShot shot;
};

TEST_F(SalesReport, RecordsOfAPlainAndAPepsiDocument) {
    sell({{"A", 3.5}, {"B", 2}});
    // The plain sale's second item lies in another warehouse: it is not reported.
    db::WorkArea& poz = area("pozycje");
    poz.go_to(2);
    {
        db::AreaGuard g(poz.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(poz, "magazyn", Value(2));
        poz.table().flush_record();
        db::_db_unlock(0);
    }
    sell({{"A", 1}, {"B", 1}}, "     7");
    ASSERT_TRUE(run());
    EXPECT_NE(shot.text.find("zosta"), std::string::npos) << shot.text;
    EXPECT_EQ(files(), std::vector<std::string>{final_name()});
    const std::string d = "D0;PEPSI MAG;20240315;";
    EXPECT_EQ(slurp(out / final_name()),
              "H0;D123;" + today() + "\r\n" +
                  // The plain sale: its number, the customer's data, the postal code with a dash.
                  d +
                  ";1;;A;3;KLIENT;Sklep \x9D\xA2"
                  "d\xAB;00-950;Warszawa;Polna 1\r\n" +
                  "S1;1;;3\r\n" +
                  // The Pepsi sale: the order's numbers and the customer's Pepsi number only.
                  d + "5001;FP77;P100;A;1;;;;;\r\n" + d + "5001;FP77;P100;B;1;;;;;\r\n" +
                  "S1;2;5001;2\r\n" + "S2;2\r\n");
}

// A sale whose Pepsi order was moved to the archive is reported with the order's numbers as
// the archive keeps them: the order found in AR_PSI_N when PSI_NAGL no longer holds it.
TEST_F(SalesReport, ASaleWhoseOrderIsInTheArchiveIsReportedWithItsNumbers) {
    std::string folder;
    ASSERT_TRUE(pepsi::psi_arch_zrob(folder));
    const std::string native = platform::fs::map_path(folder);
    ASSERT_TRUE(db::_open_local(native, "psi_nagl", "psi_nagl", "E"));
    ASSERT_TRUE(db::_open_local(native, "AR_PSI_N.DBF", "AR_PSI_N", "E"));
    {
        db::WorkArea& reg = area("psi_nagl");
        reg.go_to(1);
        db::AreaGuard g(reg.number());
        const Value rec = db::read_rekord();
        db::AreaGuard ga(area("ar_psi_n").number());
        ASSERT_TRUE(db::_appe_blan());
        db::write_rekord(rec);
        db::_db_unlock(0);
        reg.delete_record();
    }
    db::_close_local("AR_PSI_N");
    db::_close_local("psi_nagl");
    sell({{"A", 2}}, "     7");
    ASSERT_TRUE(run()) << shot.text;
    EXPECT_EQ(shot.text.find("Brak dokumentu Pepsi"), std::string::npos) << shot.text;
    const std::string d = "D0;PEPSI MAG;20240315;";
    EXPECT_EQ(slurp(out / final_name()), "H0;D123;" + today() + "\r\n" + d +
                                             "5001;FP77;P100;A;2;;;;;\r\n" + "S1;1;5001;2\r\n" +
                                             "S2;1\r\n");
}

// The widest customer and document number come back whole: the D0 record of a plain sale split
// at its separators gives the number in its 50 characters, the customer's short name, name,
// town and street in the full widths of the card, and and the quantity.
TEST_F(SalesReport, TheWidestCustomerAndNumberComeBackWhole) {
    sell({{"A", 7}});
    db::WorkArea& k = area("kontrahe");
    k.set_order(1);
    ASSERT_TRUE(k.seek(Value("0001     1")));
    std::map<std::string, std::string> v = zel_test::fill_widest_customer(k);
    const std::string number = zel_test::polish_letters(50, false);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").front());
    {
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "nr_dowodu", Value(number));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(run());
    const std::string f = slurp(out / final_name());
    const size_t at = f.find("D0;"), end = f.find("\r\n", at);
    ASSERT_NE(at, std::string::npos) << f;
    std::vector<std::string> fields;
    std::stringstream line(f.substr(at, end - at));
    for (std::string x; std::getline(line, x, ';');) fields.push_back(x);
    ASSERT_EQ(fields.size(), 13u) << f;
    EXPECT_EQ(fields[4], number);
    EXPECT_EQ(fields[7], "7");
    EXPECT_EQ(fields[8], platform::alltrim(v["skrot"]));
    EXPECT_EQ(fields[9], platform::alltrim(v["nazwa"]));
    EXPECT_EQ(fields[10], "00-950");
    EXPECT_EQ(fields[11], platform::alltrim(v["miasto"]));
    EXPECT_EQ(fields[12], platform::alltrim(v["ulica"]));
    EXPECT_NE(f.find("S1;1;;7\r\nS2;1\r\n"), std::string::npos) << f;
}

// A header that is not current is no sale of the day: it is not reported, the current one
// beside it is.
TEST_F(SalesReport, AHeaderThatIsNotCurrentIsNotReported) {
    sell({{"A", 3}});
    sell({{"B", 1}});
    db::WorkArea& nag = area("naglowek");
    nag.go_to(1);
    {
        db::AreaGuard g(nag.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(nag, "aktualny", Value(false));
        nag.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(run());
    const std::string file = slurp(out / final_name());
    EXPECT_EQ(file.find(";A;"), std::string::npos) << file;
    EXPECT_NE(file.find(";B;1;"), std::string::npos) << file;
    EXPECT_NE(file.find("S2;1\r\n"), std::string::npos) << file;
}

// The report's name carries the Pepsi warehouse's name: on disk it is as the screen shows it,
// and it is found again by it (a second report of the day asks before replacing it).
TEST_F(SalesReport, TheFileIsNamedOnDiskAsTheScreenShowsTheWarehouse) {
    db::WorkArea& m = area("id_magaz");
    for (m.go_top(); !m.eof(); m.skip())
        if (db::field_num(m, "magazyn") == 1) {
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "nazwa_mag", Value("Magazyn g\x88\xA2wny"));  // in the data's 852
            m.table().flush_record();
            db::_db_unlock(0);
        }
    sell({{"A", 1}});
    ASSERT_TRUE(run());
    const std::string shown = "AB   _Magazyn główny_" + today() + ".txt";
    EXPECT_EQ(files(), std::vector<std::string>{shown});
    EXPECT_NE(shot.text.find("Raport: " + shown + " został utworzony!"), std::string::npos)
        << shot.text;
    // The records carry the name in the file's letters (Latin 2 here, as the data).
    EXPECT_NE(slurp(out / shown).find("D0;Magazyn g\x88\xA2wny;20240315;"), std::string::npos);
    stock_testing::ScreenShot asked;
    keys().key(term::K_CTRL_W).action(asked.take()).key('T').key(term::K_ENTER);
    ASSERT_TRUE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_NE(asked.text.find("Istnieje już plik:"), std::string::npos) << asked.text;
    EXPECT_EQ(files(), std::vector<std::string>{shown});
}

// A sale without a customer (a receipt over the counter: the anonymous customer 0, or no code)
// is reported with no customer's data, its Pepsi order's numbers kept; a customer code missing
// from the register stops the run.
TEST_F(SalesReport, SalesWithoutACustomer) {
    sell({{"A", 2}}, nullptr, "     0");
    sell({{"B", 1}}, "     7", "      ");
    sell({{"A", 1}});
    ASSERT_TRUE(run());
    const std::string d = "D0;PEPSI MAG;20240315;";
    EXPECT_EQ(slurp(out / final_name()), "H0;D123;" + today() + "\r\n" + d + ";1;;A;2;;;;;\r\n" +
                                             "S1;1;;2\r\n" + d + "5001;FP77;;B;1;;;;;\r\n" +
                                             "S1;1;5001;1\r\n" + d +
                                             ";3;;A;1;KLIENT;Sklep \x9D\xA2"
                                             "d\xAB;00-950;Warszawa;Polna 1\r\n" +
                                             "S1;1;;1\r\n" + "S2;3\r\n");
    fsys::remove(out / final_name());
    sell({{"A", 1}}, nullptr, "     9");
    keys().key(term::K_CTRL_W).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_NE(shot.text.find("Brak w kartotece kontrahent"), std::string::npos) << shot.text;
    EXPECT_TRUE(files().empty());
}

// The Polish letters of the D0 records in the chosen standard (the data is in Latin 2).
TEST_F(SalesReport, LettersInTheChosenStandard) {
    sell({{"A", 1}});
    const struct {
        int standard;
        const char* name;  // Łódź
    } cases[] = {{1,
                  "\x9D\xA2"
                  "d\xAB"},
                 {2,
                  "\x9C\xA2"
                  "d\xA6"},
                 {3,
                  "\xA3\xF3"
                  "d\xBC"}};
    for (const auto& c : cases) {
        set("sp_psi_pol", Value(c.standard));
        ASSERT_TRUE(run()) << c.standard;
        const std::string f = slurp(out / final_name());
        EXPECT_NE(f.find(std::string(";Sklep ") + c.name + ";"), std::string::npos)
            << c.standard << ": " << f;
        fsys::remove(out / final_name());
    }
}

// The quantities' sign by the kind's direction and stock effect, and by the header's status. A
// purchase (direction "z") is reported with its quantities turned, as every document of the
// day is under "ogo`l`em"; a value correction (a sale's: stock effect 3 in a sales register, a
// purchase's: stock effect 5 in the register "ZV", VAT meaning 1 for both: the quantities
// unchanged, only the values corrected) moves no goods.
TEST_F(SalesReport, SignOfTheKindAndStatus) {
    sell({{"A", 3}});
    const struct {
        const char* oper_kier;
        const char* magazyn;
        const char* vat;
        const char* rodz_ewid;
        double status;
        const char* quantity;
    } cases[] = {{"-", "T", "0", "FV", 0, "3"},
                 {"z", "T", "0", "FV", 0, "-3"},
                 {"z", "4", "0", "FV", 2, "3"},
                 {"-", "T", "0", "FV", 1, "0"},
                 {"i", "1", "0", "FV", 0, "0"},  // a stocktaking kind
                 {"s", "3", "1", "FV", 0, "0"},
                 {"s", "3", "0", "FV", 0, "3"},
                 // A purchase's value correction; the same kind without its VAT meaning is a
                 // receipt of goods.
                 {"z", "5", "1", "ZV", 0, "0"},
                 {"z", "5", "0", "ZV", 0, "-3"}};
    for (const auto& c : cases) {
        mark_kind("Fa ", {{"oper_kier", c.oper_kier},
                          {"magazyn", c.magazyn},
                          {"vat", c.vat},
                          {"rodz_ewid", c.rodz_ewid}});
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").front());
        {
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "status", Value(c.status));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        ASSERT_TRUE(run());
        const std::string f = slurp(out / final_name());
        const std::string q = c.quantity;
        EXPECT_NE(f.find(";A;" + q + ";KLIENT;"), std::string::npos)
            << c.oper_kier << c.magazyn << c.vat << c.rodz_ewid << ": " << f;
        EXPECT_NE(f.find("S1;1;;" + q + "\r\nS2;1\r\n"), std::string::npos) << f;
        fsys::remove(out / final_name());
    }
}

// Documents that give nothing: one with no item in the Pepsi warehouse, one whose lowest item
// number is not 1; neither counts in S2. The kind choice is a plain substring test over the
// listed symbols, and a kind of direction "z" turns quantities cut toward zero (-10.7 gives -10).
TEST_F(SalesReport, DocumentsLeftOutAndQuantitiesCutTowardZero) {
    sell({{"A", 1}});
    sell({{"A", 2}});
    sell({{"B", 10.7}, {"A", 3}});
    db::WorkArea& poz = area("pozycje");
    const auto change = [&](uint32_t rec, const char* field, const Value& v) {
        poz.go_to(rec);
        db::AreaGuard g(poz.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(poz, field, v);
        poz.table().flush_record();
        db::_db_unlock(0);
    };
    change(1, "magazyn", Value(2));
    change(2, "nr_poz", Value("    2"));
    mark_kind("Fa ", {{"oper_kier", "z"}, {"magazyn", "T"}, {"vat", "0"}, {"rodz_ewid", "FV"}});
    ASSERT_TRUE(run("WzFa Z"));
    const std::string d = "D0;PEPSI MAG;20240315;;3;;";
    const std::string c =
        ";KLIENT;Sklep \x9D\xA2"
        "d\xAB;00-950;Warszawa;Polna 1\r\n";
    EXPECT_EQ(slurp(out / final_name()), "H0;D123;" + today() + "\r\n" + d + "B;-10" + c + d +
                                             "A;-3" + c + "S1;2;;-13\r\n" + "S2;1\r\n");
}

// The customer's postal code as 99-999, whether it is stored with its dash or without.
TEST_F(SalesReport, PostalCodes) {
    sell({{"A", 1}});
    const std::pair<const char*, const char*> cases[] = {
        {"20001", ";20-001;"}, {"20-001", ";20-001;"}, {"     ", ";;"}};
    for (auto [kod, written] : cases) {
        db::WorkArea& k = area("kontrahe");
        for (k.go_top(); !k.eof(); k.skip())
            if (platform::alltrim(db::field_text(k, "skrot")) == "KLIENT") {
                db::AreaGuard g(k.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(k, "kod", Value(kod));
                k.table().flush_record();
                db::_db_unlock(0);
            }
        ASSERT_TRUE(run()) << kod;
        const std::string f = slurp(out / final_name());
        EXPECT_NE(f.find(std::string(";KLIENT;Sklep \x9D\xA2"
                                     "d\xAB") +
                         written + "Warszawa;"),
                  std::string::npos)
            << kod << ": " << f;
        fsys::remove(out / final_name());
    }
}

// On a new data folder the order register's tables are not there until the register is first
// opened: the report makes them and is written all the same.
TEST_F(SalesReport, MadeBeforeTheOrderRegisterWasEverOpened) {
    sell({{"A", 2}});
    const std::string folder = platform::fs::map_path(pepsi::psi_katalog());
    for (const auto& e : fsys::directory_iterator(folder)) zel_test::remove_tree(e.path());
    ASSERT_TRUE(run());
    EXPECT_EQ(files(), std::vector<std::string>{final_name()});
    EXPECT_NE(slurp(out / final_name()).find("S1;1;;2\r\nS2;1\r\n"), std::string::npos);
    EXPECT_EQ(db::areas().find("psi_nagl"), nullptr);
}

// The standard chosen on the form holds for the file and for the rest of the run.
TEST_F(SalesReport, StandardChosenOnTheForm) {
    sell({{"A", 1}});
    keys().key(term::K_DOWN).key(term::K_RIGHT).key(term::K_CTRL_W).key(term::K_ENTER);
    ASSERT_TRUE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_EQ(mv::num("sp_psi_pol"), 2);
    EXPECT_NE(slurp(out / final_name())
                  .find("Sklep \x9C\xA2"
                        "d\xA6;"),
              std::string::npos);
}

TEST_F(SalesReport, KindsOutsideTheChoiceLeaveTheHeaderAlone) {
    sell({{"A", 1}});
    ASSERT_TRUE(run("Wz Pa "));
    EXPECT_EQ(slurp(out / final_name()), "H0;D123;" + today() + "\r\n");
}

// A run that cannot be finished leaves no file: neither under the final name nor the temporary.
TEST_F(SalesReport, FailedRunsLeaveNothing) {
    // No document on the day.
    keys().key(term::K_CTRL_W).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::rapsp2psi(platform::make_date(2024, 3, 14), ""));
    EXPECT_NE(shot.text.find("Brak dokument"), std::string::npos) << shot.text;
    EXPECT_TRUE(files().empty());
    // A Pepsi document whose order is gone.
    sell({{"A", 1}}, "     8");
    keys().key(term::K_CTRL_W).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_NE(shot.text.find("Brak dokumentu Pepsi o odno"), std::string::npos) << shot.text;
    EXPECT_TRUE(files().empty());
    // Esc on the form.
    keys().key(term::K_ESC);
    EXPECT_FALSE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_TRUE(files().empty());
    // A report folder that does not exist: the temporary file cannot be made.
    set("sp_psi_ka2", Value((out / "brak").string()));
    keys().key(term::K_CTRL_W).action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_NE(shot.text.find("pliku tymczasowego"), std::string::npos) << shot.text;
    EXPECT_TRUE(files().empty());
    // The tables the run opened are closed again.
    EXPECT_EQ(db::areas().find("psi_nagl"), nullptr);
}

// A file of the final name already there when the form is filled: replaced only when agreed.
TEST_F(SalesReport, ExistingFileAtTheForm) {
    sell({{"A", 1}});
    std::ofstream(out / final_name()) << "OLD";
    // Refused, then the form left: nothing made, the old file kept.
    keys().key(term::K_CTRL_W).key('N').key(term::K_ESC);
    EXPECT_FALSE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_EQ(slurp(out / final_name()), "OLD");
    EXPECT_EQ(files().size(), 1u);
    // Agreed: the report takes its place.
    keys().key(term::K_CTRL_W).key('T').key(term::K_ENTER);
    EXPECT_TRUE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
    EXPECT_EQ(slurp(out / final_name()).substr(0, 3), "H0;");
    EXPECT_EQ(files().size(), 1u);
}

// A final name typed equal to this station's own work file name (in any letter case): the
// report is made under that name and is there after it is told made.
TEST_F(SalesReport, AFinalNameEqualToTheWorkFileNameKeepsTheReport) {
    sell({{"A", 1}});
    const std::string work = platform::fs::nazwa_procesu() + "g.txt";
    std::string lower = work;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& typed : {work, lower}) {
        SCOPED_TRACE(typed);
        for (const auto& f : files()) fsys::remove(out / f);
        keys().key(term::K_CTRL_Y).type(typed).key(term::K_CTRL_W);
        keys().action(shot.take()).key(term::K_ENTER);
        EXPECT_TRUE(pepsi::rapsp2psi(platform::make_date(2024, 3, 15), ""));
        EXPECT_NE(shot.text.find("Raport: " + typed + " został utworzony!"), std::string::npos)
            << shot.text;
        EXPECT_EQ(files(), std::vector<std::string>{typed});
        EXPECT_EQ(slurp(out / typed).substr(0, 21), "H0;D123;" + today() + "\r\nD0;");
    }
}

// A file of the final name made by someone else while the report was written (after the name
// was chosen as free): the finishing asks again.
TEST_F(SalesReport, FileMadeMeanwhileIsAskedFor) {
    for (const bool agree : {false, true}) {
        std::ofstream(platform::fs::map_path(pepsi::psi_temp_file("s"))) << "REPORT";
        std::ofstream(out / final_name()) << "OTHER";
        int handle = -1, code = 1;
        std::string name = final_name();
        keys().key(agree ? 'T' : 'N');
        if (agree) keys().key(term::K_ENTER);
        EXPECT_EQ(pepsi::cl_psi_rap("s", handle, name, code, true), agree);
        EXPECT_EQ(slurp(out / final_name()), agree ? "REPORT" : "OTHER");
        EXPECT_EQ(files(), std::vector<std::string>{final_name()});
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(handle, -1);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(name.empty());
    }
}

// The folder as the settings give it, the temporary file named after the process and the kind.
TEST_F(SalesReport, FoldersAndNames) {
    set("sp_psi_ka2", Value(""));
    set("sp_psi_ka4", Value("C:\\PEPSI"));
    const std::string proc = platform::fs::nazwa_procesu();
    EXPECT_EQ(pepsi::psi_temp_file("s"), proc + "g.txt");
    EXPECT_EQ(pepsi::psi_temp_file("i"), "C:\\PEPSI\\" + proc + "h.txt");
    set("sp_psi_mag", Value(9));  // no such warehouse
    set("sp_psi_in4", Value("INW"));
    EXPECT_EQ(pepsi::psi_proposed_name("i"), "INW  __SAVED.DAT");
    EXPECT_EQ(pepsi::psi_proposed_name("s"), "AB   __" + today() + ".txt");
}

// The old file of the final name cannot be replaced (here a folder of that name with a file in
// it): the report is not made, said so, and the other file is left as it was.
TEST_F(SalesReport, AnOldFileThatCannotBeReplacedDiscardsTheReport) {
    std::ofstream(platform::fs::map_path(pepsi::psi_temp_file("s"))) << "REPORT";
    fsys::create_directories(out / final_name());
    std::ofstream(out / final_name() / "held") << "HELD";
    int handle = -1, code = 2;
    std::string name = final_name();
    stock_testing::ScreenShot said;
    keys().action(said.take()).key(term::K_ENTER);
    EXPECT_FALSE(pepsi::cl_psi_rap("s", handle, name, code, true));
    EXPECT_NE(said.text.find("Raport: " + final_name() + " nie zosta\u0142 utworzony!"),
              std::string::npos)
        << said.text;
    EXPECT_EQ(slurp(out / final_name() / "held"), "HELD");
    EXPECT_EQ(files(), std::vector<std::string>{final_name()});  // no temporary file left
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(name.empty());
}

// A replacement the operator agreed to (on the form, or when the name was taken meanwhile)
// whose rename fails: the old report keeps its name and its bytes, the note says the new one
// was not made, and no temporary file is left.
TEST_F(SalesReport, AFailedReplacementKeepsTheOldReport) {
    sell({{"A", 1}});
    struct FaultGone {
        ~FaultGone() { platform::fileio::clear_fault(); }
    } gone;
    const std::string temp_name = platform::fs::nazwa_procesu() + "g.txt";
    for (const bool on_the_form : {true, false}) {
        SCOPED_TRACE(on_the_form ? "agreed on the form" : "agreed at the finishing");
        std::ofstream(out / final_name()) << "OLD";
        platform::fileio::inject_fault({platform::fileio::Fault::Kind::FailRename, 1, temp_name});
        stock_testing::ScreenShot said;
        bool made = true;
        if (on_the_form) {
            keys().key(term::K_CTRL_W).key('T').action(said.take()).key(term::K_ENTER);
            made = pepsi::rapsp2psi(platform::make_date(2024, 3, 15), "");
        } else {
            std::ofstream(platform::fs::map_path(pepsi::psi_temp_file("s"))) << "REPORT";
            int handle = -1, code = 1;
            std::string name = final_name();
            keys().key('T').action(said.take()).key(term::K_ENTER);
            made = pepsi::cl_psi_rap("s", handle, name, code, true);
        }
        EXPECT_FALSE(made);
        EXPECT_NE(said.text.find("Raport: " + final_name() + " nie zosta\u0142 utworzony!"),
                  std::string::npos)
            << said.text;
        EXPECT_EQ(slurp(out / final_name()), "OLD");
        EXPECT_EQ(files(), std::vector<std::string>{final_name()});
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The name taken meanwhile: the question names the folder as shown, the file and what replacing
// it means, in five lines.
TEST_F(SalesReport, TheQuestionOfAFileMadeMeanwhileNamesFolderAndFile) {
    deeper();
    const std::string folder = out.string() + "\\";
    const std::string shown = "..." + folder.substr(folder.size() - 27);
    std::ofstream(platform::fs::map_path(pepsi::psi_temp_file("s"))) << "REPORT";
    std::ofstream(out / final_name()) << "OTHER";
    int handle = -1, code = 1;
    std::string name = final_name();
    stock_testing::ScreenShot asked;
    keys().action(asked.take()).key('N');
    EXPECT_FALSE(pepsi::cl_psi_rap("s", handle, name, code, true));
    std::string upper = final_name();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& line : std::vector<std::string>{
             "Utworzy\u0107 mimo to nowy plik?", "W kartotece " + shown, "istnieje plik:", upper,
             "Zapisanie nowego pliku spowoduje", "usuni\u0119cie starego zapisu."})
        EXPECT_NE(asked.text.find(line), std::string::npos) << line << "\n" << asked.text;
    EXPECT_EQ(slurp(out / final_name()), "OTHER");

    // A folder of exactly 30 characters (with its backslash) is shown whole.
    fsys::current_path(dir);
    const std::string short_folder = "raporty_pepsi_dla_dystrybutor";
    ASSERT_EQ(short_folder.size() + 1, 30u);
    fsys::create_directories(short_folder);
    set("sp_psi_ka2", Value(short_folder));
    std::ofstream(platform::fs::map_path(pepsi::psi_temp_file("s"))) << "REPORT";
    std::ofstream(fsys::path(short_folder) / final_name()) << "OTHER";
    code = 1;
    name = final_name();
    keys().action(asked.take()).key('N');
    EXPECT_FALSE(pepsi::cl_psi_rap("s", handle, name, code, true));
    EXPECT_NE(asked.text.find("W kartotece " + short_folder + "\\"), std::string::npos)
        << asked.text;
}

namespace {

// The file events of a run: the files forced, renamed and the folders forced, in order.
std::vector<std::string>* g_events = nullptr;

void note_event(const platform::fileio::FileEvent& e) {
    using K = platform::fileio::FileEvent::Kind;
    if (!g_events) return;
    if (e.kind == K::Sync) {
        char buf[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(e.fd);
        const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
        if (n > 0) g_events->push_back("sync " + std::string(buf, static_cast<size_t>(n)));
    }
    if (e.kind == K::Rename && e.path && e.to)
        g_events->push_back("rename " + *e.path + " " + *e.to);
    if (e.kind == K::SyncFolder && e.path) g_events->push_back("folder " + *e.path);
}

}  // namespace

// The report is on the disk before it takes its name, and the name with its folder before it is
// told made: a loss of power after "zostal` utworzony!" finds the report whole under its name.
TEST_F(SalesReport, TheReportIsForcedBeforeItTakesItsNameAndItsFolderAfter) {
    sell({{"A", 1}});
    std::vector<std::string> events;
    g_events = &events;
    platform::fileio::watch_files(&note_event);
    struct Unwatch {
        ~Unwatch() {
            platform::fileio::watch_files(nullptr);
            g_events = nullptr;
        }
    } unwatch;
    ASSERT_TRUE(run());
    std::string all;
    for (const std::string& e : events) all += e + "\n";
    // Forced while it still had its temporary name, then its folder forced.
    const std::string temp = (out / (platform::fs::nazwa_procesu() + "g.txt")).string();
    const auto forced = std::find(events.begin(), events.end(), "sync " + temp);
    ASSERT_NE(forced, events.end()) << "the report was not forced before its rename\n" << all;
    const auto folder = std::find_if(forced, events.end(), [&](const std::string& e) {
        return e == "folder " + out.string() || e == "folder " + out.string() + "/";
    });
    EXPECT_NE(folder, events.end()) << "the folder was not forced after the rename\n" << all;
    EXPECT_TRUE(fsys::exists(out / final_name()));
}

// The parameter screen: the day of the month's latest document proposed; the date window takes
// a new day (Esc keeps the one shown); the kind list left without a choice keeps every kind and
// the cursor on its line; each report is followed by the question whether to finish.
TEST_F(SalesReport, TheParameterScreen) {
    sell({{"A", 1}});
    stock_testing::ScreenShot start, date_window, after_esc, after_kinds;
    keys().action(start.take()).key(term::K_ENTER);
    keys().action(date_window.take()).key(term::K_CTRL_Y).type("14.03.2024").key(term::K_ENTER);
    keys().key(term::K_UP).key(term::K_ENTER).key(term::K_ESC);
    keys().action(after_esc.take()).key(term::K_ENTER);            // the cursor went on to the kind
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_ESC);  // the kinds' picker left
    // The report of the day shown (14 March: no sale), then the question; yes ends the screen.
    stock_testing::ScreenShot no_sale, question;
    stock_testing::ScreenShot kinds_again;
    keys().action(after_kinds.take()).key(term::K_ENTER);  // the cursor stayed on the kind
    keys().action(kinds_again.take()).key(term::K_ESC);
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_CTRL_W);
    keys().action(no_sale.take()).key(term::K_ENTER);
    keys().action(question.take()).key('T');
    EXPECT_FALSE(pepsi::rap_pepsi());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(start.text.find("Dzień: 15.03.2024"), std::string::npos) << start.text;
    EXPECT_NE(date_window.text.find("Data dok."), std::string::npos) << date_window.text;
    EXPECT_NE(after_esc.text.find("Dzień: 14.03.2024"), std::string::npos) << after_esc.text;
    EXPECT_NE(after_kinds.text.find("Rodzaj obrotu: ogółem"), std::string::npos)
        << after_kinds.text;
    EXPECT_NE(kinds_again.text.find("Według symbolu dokumentu"), std::string::npos)
        << kinds_again.text;
    EXPECT_NE(no_sale.text.find("Brak dokumentów w zadanym dniu!"), std::string::npos)
        << no_sale.text;
    EXPECT_NE(question.text.find("Zakończyć sporządzanie raportu?"), std::string::npos)
        << question.text;
    EXPECT_TRUE(files().empty());
}

}  // namespace
