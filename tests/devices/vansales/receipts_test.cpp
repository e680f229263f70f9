// The receipt report of a device of the second file-type set: one numbered document after the
// last of its kind in NAGLOWEK, its total the sum of the discounted line values, withdrawn whole
// when a line fails.
#include <gtest/gtest.h>

#include "platform/text/polish.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

class ReceiptsTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        change_device({{"typ_plikow", Value(2)}, {"doki", Value(std::string(21, ' ') + "RPA")}});
        ASSERT_TRUE(db::_open_set("NAGLOWEK", ""));
    }
    void document(const char* dokument, const char* numer) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(dokument)},
                         {"numer", Value(numer)},
                         {"nr_dowodu", Value(std::string(dokument) + "/" + numer)}});
    }
};

TEST_F(ReceiptsTest, TheReportIsNumberedAfterTheLastOfItsKindAndSummed) {
    document("RPA", "0041");
    document("FAK", "0099");
    device_file("JAN.pae", quoted({"A1", "3", "10.00", "x", "y", "15"}) +
                               "\"B2\",\"2\",\"1.25\",free,text,\"0\"\r\n");
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"kontrahent", "dokument", "rodz_dok", "numer", "platnosc", "suma",
                                "wplata", "status"}),
              std::vector<std::string>{"     0|RPA|8.00|0042|G|28.00|28.00|1.00"});
    EXPECT_EQ(
        rows("set_poz", {"kod", "ile", "cena", "rabat", "dokument", "fa"}),
        (std::vector<std::string>{"A1|3.00|10.00|15.00|RPA|0042", "B2|2.00|1.25|0.00|RPA|0042"}));
}

// The number follows the highest own number of the kind, not the last printed one: with the
// month before the number, "12/0100" sorts after "01/0101", whose 0101 is already taken.
TEST_F(ReceiptsTest, TheReportIsNumberedAfterTheHighestNumberOfItsKind) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("RPA")},
                     {"numer", Value("   101")},
                     {"nr_dowodu", Value("01/0101")}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("RPA")},
                     {"numer", Value("   100")},
                     {"nr_dowodu", Value("12/0100")}});
    document("RPB", "0500");
    device_file("JAN.pae", "");
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"numer"}), std::vector<std::string>{"0102"});
}

// A number the kind's counter has given (a report whose header was deleted since) is not given
// again: the counter at 120 gives 0121 though the headers end at 0041.
TEST_F(ReceiptsTest, TheReportIsNumberedAfterTheKindsCounter) {
    document("RPA", "0041");
    ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("RPA")},
                     {"nr_dow_os", Value(120)}});
    device_file("JAN.pae", "");
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"numer"}), std::vector<std::string>{"0121"});
}

// The last four-digit number 9999 taken, no report is made: a fifth digit would be cut from the
// number, and every later report would get that same number. 9998 still gives 9999.
TEST_F(ReceiptsTest, NoReportIsMadePastTheLastNumber) {
    document("RPA", "9998");
    device_file("JAN.pae", quoted({"A1", "1", "2", "", "", "0"}));
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"numer"}), std::vector<std::string>{"9999"});
    vs::set_zap_pos();
    document("RPA", "9999");
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    EXPECT_FALSE(vs::set_p2b(report));
    report = -1;  // a reader that stops closes the run report
    EXPECT_NE(said.find("Wykorzystano limit numeracji dla dokumentu: \"RPA\" !"), std::string::npos)
        << said;
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
    EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
}

// The discounted price is rounded to the cent before it is multiplied: 10 at 0.99 less 15% is
// 10 x 0.84 = 8.40 (not 10 x 0.8415 = 8.42).
TEST_F(ReceiptsTest, TheDiscountedPriceIsRoundedBeforeTheQuantity) {
    device_file("JAN.pae", quoted({"A1", "10", "0.99", "", "", "15"}));
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"suma", "wplata"}), std::vector<std::string>{"8.40|8.40"});
}

// A quantity, price or discount with more decimals than its column is stored rounded to the
// cent, and the report's total is the sum of the stored lines:
//   3.336 at 3 is stored 3.34 x 3.00 = 10.02 (not 3.336 x 3 = 10.008, 10.01);
//   1 at 4.006 less 20% is stored 4.01 - 0.802 = 3.208, 3.21 (not 4.006 x 0.8 = 3.2048, 3.20);
// the total 10.02 + 3.21 = 13.23 (not 13.21).
TEST_F(ReceiptsTest, TheTotalIsTheSumOfTheStoredLines) {
    device_file("JAN.pae", quoted({"A1", "3.336", "3", "", "", "0"}) +
                               quoted({"A2", "1", "4.006", "", "", "20"}));
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_poz", {"kod", "ile", "cena", "rabat"}),
              (std::vector<std::string>{"A1|3.34|3.00|0.00", "A2|1.00|4.01|20.00"}));
    EXPECT_EQ(rows("set_nagl", {"suma", "wplata"}), std::vector<std::string>{"13.23|13.23"});
}

TEST_F(ReceiptsTest, AnEmptyFileIsAReportOfNothing) {
    device_file("JAN.pae", "");
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"numer", "suma", "status"}),
              std::vector<std::string>{"0001|0.00|1.00"});
}

TEST_F(ReceiptsTest, AFailedLineWithdrawsTheWholeReport) {
    device_file("JAN.pae", quoted({"A1", "1", "2", "", "", "0"}) +
                               quoted({"A2", "x1", "2", "", "", "0"}) +
                               quoted({"A3", "1", "2", "", "", "0"}));
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
    EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
    EXPECT_TRUE(reported("Dokument:RPA nr: 0001- nie skopiowany"));
}

// After a withdrawal the later lines are still read and cut whole: each one that fails, also at
// its last field, adds the two lines of a document not copied; a sound one adds nothing.
TEST_F(ReceiptsTest, EveryFailingLineAfterAWithdrawalIsSaid) {
    device_file("JAN.pae", quoted({"A1", "x1", "2", "", "", "0"}) +
                               quoted({"A2", "1", "2", "", "", "0"}) +
                               "\"A3\",\"1\",\"2\",\"\",\"\",0\r\n");
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
    EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
    const std::string in_line = platform::text::_p("Bl`a`d odczytu w linii: ");
    std::vector<std::string> said;
    for (const std::string& l : report_lines())
        if (l.rfind("Dokument:", 0) == 0 || l.rfind(in_line, 0) == 0) said.push_back(l);
    EXPECT_EQ(said,
              (std::vector<std::string>{in_line + "1", "Dokument:RPA nr: 0001- nie skopiowany",
                                        in_line + "3", "Dokument:RPA nr: 0001- nie skopiowany"}));
}

// A value the intermediate tables cannot hold whole withdraws the report, said in the report; a
// goods code cut to its column would name another goods item, a quantity or price beyond its
// column would stop the read half-way.
TEST_F(ReceiptsTest, AValueTooWideForItsColumnWithdrawsTheReport) {
    struct Case {
        const char* what;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"goods code of 21 characters", quoted({"ABCDEFGHIJKLMNOPQRSTU", "1", "2", "", "", "0"})},
        {"quantity beyond 9999.99", quoted({"A1", "12345", "2", "", "", "0"})},
        {"price beyond 999999.99", quoted({"A1", "1", "1234567", "", "", "0"})},
        {"discount beyond 99.99", quoted({"A1", "1", "2", "", "", "1000"})},
    };
    // After a withdrawal a line too wide is still a failing line, said again.
    vs::set_zap_pos();
    device_file("JAN.pae",
                quoted({"A1", "x1", "2", "", "", "0"}) + quoted({"A2", "12345", "2", "", "", "0"}));
    ASSERT_NO_THROW(EXPECT_TRUE(vs::set_p2b(report)));
    int said = 0;
    for (const std::string& l : report_lines())
        said += l == "Dokument:RPA nr: 0001- nie skopiowany";
    EXPECT_EQ(said, 2);
    EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vs::set_zap_pos();
        platform::fs::fclose(report);
        report = platform::fs::fcreate(report_path);
        device_file("JAN.pae", quoted({"B2", "2", "1.25", "", "", "0"}) + c.line);
        ASSERT_NO_THROW(EXPECT_TRUE(vs::set_p2b(report)));
        EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
        EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
        EXPECT_TRUE(reported("Dokument:RPA nr: 0001- nie skopiowany"));
    }
}

// A total the header's sum cannot hold (999 999.99) refuses the file before anything of it is
// stored: one line of 9000 at 150.00 is 1 350 000.00. The message and the report name the file,
// and the read goes on (the reader answers true). 6666 at 150.00 = 999 900.00 still fits.
TEST_F(ReceiptsTest, ATotalBeyondTheHeadersSumRefusesTheFile) {
    device_file("JAN.pae", quoted({"A1", "9000", "150.00", "", "", "0"}));
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    ASSERT_NO_THROW(EXPECT_TRUE(vs::set_p2b(report)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.find("Suma raportu paragonów 1350000 nie mieści się w polu sumy dokumentu !"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("Plik JAN.pae nie został skopiowany:"), std::string::npos) << said;
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
    EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
    EXPECT_TRUE(reported(platform::text::_p("Suma raportu paragono`w 1350000 nie mies`ci sie` w "
                                            "polu sumy dokumentu")));
    EXPECT_TRUE(reported(platform::text::_p("Plik JAN.pae nie zostal` skopiowany.")));
    // The same file within the sum is read whole.
    vs::set_zap_pos();
    device_file("JAN.pae", quoted({"A1", "6666", "150.00", "", "", "0"}));
    ASSERT_TRUE(vs::set_p2b(report));
    EXPECT_EQ(rows("set_nagl", {"numer", "suma", "wplata", "status"}),
              std::vector<std::string>{"0001|999900.00|999900.00|1.00"});
}

}  // namespace
