// The customers' packaging balances: the balance of a customer and the summary by packaging and
// warehouse (only balance rows of the current branch count, each row rounded before it is
// added), the packaging columns, the printed statement, and the whole report through the
// generator with its summary window, printed on F6 and erased when the window closes.
#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "platform/fs/files.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/print_dev.h"
#include "tests/customers/customer_fixture.h"

using namespace platform;

namespace {

class Goods2PackagingBalances : public customers_test::CustomerTest {
  protected:
    void SetUp() override {
        CustomerTest::SetUp();
        open("KNT_OPAK");
        open("STAN_MAG");
        area("knt_opak").set_order(2);
        area("stan_mag").set_order(4);
        memvar::assign("sp_ilosc", Value(3));
    }
    struct Row {
        int customer;
        const char* code;
        int mag;
        double ilosc, cena, cena_sp;
        const char* zaklad = "1";
        const char* odnosnik = "";
        const char* transakcja = "";
    };
    void row(const Row& r) {
        add("KNT_OPAK", {{"transakcja", Value(r.transakcja)},
                         {"zaklad", Value(r.zaklad)},
                         {"kontrahent", Value(padl(std::to_string(r.customer), 6))},
                         {"odnosnik", Value(r.odnosnik)},
                         {"opakowanie", Value(r.code)},
                         {"magazyn", Value(r.mag)},
                         {"ilosc", Value(r.ilosc)},
                         {"cena", Value(r.cena)},
                         {"cena_sp", Value(r.cena_sp)}});
    }
    void card(const char* code, int mag, const char* name) {
        add("STAN_MAG", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(code)},
                         {"magazyn", Value(mag)},
                         {"nazwa_mat", Value(name)}});
    }
    double saldo(const char* name) { return memvar::num(name); }
    std::string report_file(const std::string& name) {
        std::string got;
        fs::readfile(tk::report_folder().empty() ? name : tk::report_folder() + "/" + name, got);
        return got;
    }
    // Walks the children of the current customer the way the generator does.
    void children() {
        db::WorkArea& o = area("knt_opak");
        const std::string code = db::field_text(area("kontrahe"), "kontrahent");
        for (; !o.eof() && alltrim(db::field_text(o, "transakcja")).empty() &&
               db::field_text(o, "zaklad") == "1" && db::field_text(o, "kontrahent") == code &&
               alltrim(db::field_text(o, "odnosnik")).empty();
             o.skip(1))
            customers::fun_dziecko();
    }
    void device_file(const char* name) {
        keys().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
        keys().type(name).key(term::K_ENTER);
    }
};

TEST_F(Goods2PackagingBalances, CustomerBalanceCountsOnlyItsBalanceRowsOfTheBranch) {
    go(customer(1, "ALFA", "Alfa"));
    // Three packaging items of 0.333 at 0.10: each row rounds to 0.03.
    row({1, "SKRZ1", 1, 0.333, 0.10, 0.20});
    row({1, "SKRZ2", 1, 0.333, 0.10, 0.20});
    row({1, "SKRZ3", 1, 0.333, 0.10, 0.20});
    row({1, "SKRZ1", 1, 50, 1, 1, "1", "   123"});       // a document's row
    row({1, "SKRZ1", 1, 70, 1, 1, "1", "", "0000001"});  // a transaction's row
    row({1, "SKRZ1", 1, 90, 1, 1, "2"});                 // another branch
    row({2, "SKRZ1", 1, 110, 1, 1});                     // another customer
    ASSERT_TRUE(customers::fun_matka());
    EXPECT_DOUBLE_EQ(saldo("_saldo_zak"), 0.09);
    EXPECT_DOUBLE_EQ(saldo("_saldo_sp"), 0.21);
    // Left on the customer's first balance row.
    EXPECT_EQ(alltrim(db::field_text(area("knt_opak"), "opakowanie")), "SKRZ1");
    EXPECT_DOUBLE_EQ(db::field_num(area("knt_opak"), "ilosc"), 0.333);
}

// The customer's balance rows are the last ones of the order with a blank transaction: the
// journal row of a save in progress that follows them in the order (same branch, customer and
// blank document reference) is no balance row.
TEST_F(Goods2PackagingBalances, AJournalRowAfterTheBalanceRowsIsNotCounted) {
    go(customer(1, "ALFA", "Alfa"));
    row({1, "SKRZ1", 1, 5, 1, 2});
    row({1, "SKRZ1", 1, 70, 1, 1, "1", "", "_WRKabc"});
    ASSERT_TRUE(customers::fun_matka());
    EXPECT_DOUBLE_EQ(saldo("_saldo_zak"), 5);
    EXPECT_DOUBLE_EQ(saldo("_saldo_sp"), 10);
}

TEST_F(Goods2PackagingBalances, CustomerWithoutBalanceRowsInTheBranch) {
    go(customer(1, "ALFA", "Alfa"));
    row({1, "SKRZ1", 1, 5, 1, 2, "2"});
    memvar::assign("_saldo_zak", Value(7.0));
    EXPECT_FALSE(customers::fun_matka());
    EXPECT_DOUBLE_EQ(saldo("_saldo_zak"), 0);
    EXPECT_DOUBLE_EQ(saldo("_saldo_sp"), 0);
}

TEST_F(Goods2PackagingBalances, SummaryAddsRowsOfOnePackagingAndWarehouseTogether) {
    const std::string base = dir + "/sumtest";
    ASSERT_TRUE(customers::zrob_baze(base));
    card("SKRZ1", 1, "Skrzynka");
    const uint32_t a = customer(1, "ALFA", "Alfa");
    const uint32_t b = customer(2, "BETA", "Beta");
    row({1, "SKRZ1", 1, 10, 1.25, 2});
    row({2, "SKRZ1", 1, -4, 1.25, 2});  // a negative balance lowers the sums
    row({2, "SKRZ1", 2, 3, 1, 1});      // another warehouse: its own record, no goods card
    go(a);
    ASSERT_TRUE(customers::fun_matka());
    children();
    go(b);
    ASSERT_TRUE(customers::fun_matka());
    EXPECT_DOUBLE_EQ(saldo("_saldo_zak"), -5 + 3);
    db::WorkArea& s = area("sum_opak");
    ASSERT_EQ(s.table().record_count(), 0u + 1);  // only the first customer's row so far
    children();
    ASSERT_EQ(s.table().record_count(), 2u);
    ASSERT_TRUE(s.seek(Value(text::_pl(padr("SKRZ1", 13) + "  1"))));
    EXPECT_DOUBLE_EQ(db::field_num(s, "ilosc"), 6);
    EXPECT_DOUBLE_EQ(db::field_num(s, "wartosc"), 12.5 - 5);
    EXPECT_DOUBLE_EQ(db::field_num(s, "wartosc_sp"), 12);
    // The goods card answer: found in warehouse 1, missing in warehouse 2.
    db::WorkArea& o = area("knt_opak");
    for (o.go_top(); !o.eof(); o.skip(1))
        if (db::field_num(o, "magazyn") == 1) break;
    EXPECT_TRUE(customers::fun_dziecko());
    for (o.go_top(); !o.eof(); o.skip(1))
        if (db::field_num(o, "magazyn") == 2) break;
    EXPECT_FALSE(customers::fun_dziecko());
    keys().key(term::K_ESC);  // the summary window
    customers::daj_konc_wydruk(base);
    EXPECT_FALSE(db::_test_open("sum_opak"));
    EXPECT_FALSE(fs::file(base + ".dbf"));
    EXPECT_FALSE(fs::file(base + ".cdx"));
}

TEST_F(Goods2PackagingBalances, PackagingColumns) {
    struct Case {
        Value matka;
        int sp_ilosc;
        size_t columns;
        std::string first, quantity;
    };
    for (const Case& c : {Case{Value(true), 0, 9, "1c13 ;daj_view_mat( \"\", 1 )", "1n13 ;"},
                          Case{Value(false), 3, 11, "0c13 ;daj_view_mat( \"\", 1 )", "0n133;"},
                          Case{Value(), 2, 11, "0c13 ;daj_view_mat( \"\", 1 )", "0n132;"}}) {
        memvar::assign("sp_ilosc", Value(c.sp_ilosc));
        Value b1 = Value::array(0), b2 = Value::array(0), b3 = Value::array(0);
        b2.arr().push_back(Value("1c10 ;"));  // what the caller put first stays first
        b1.arr().push_back(Value());
        b3.arr().push_back(Value("X"));
        ASSERT_TRUE(customers::przygkopak(b1, b2, b3, c.matka));
        ASSERT_EQ(b2.arr().size(), c.columns + 1);
        ASSERT_EQ(b1.arr().size(), b3.arr().size());
        EXPECT_EQ(b2.at(2).str(), c.first);
        EXPECT_EQ(b2.at(4).str().substr(1), "n3  ;wyb_mag (\"wybor\")$");
        EXPECT_EQ(b2.at(7).str(), c.quantity);
        EXPECT_EQ(b3.at(7).str(), "Saldo ilos`ciowe (kon`cowe)");
        if (c.columns == 11) {
            EXPECT_EQ(b2.at(11).str(), "1n132;");
            EXPECT_EQ(b3.at(12).str(), "Saldo w cenach sprzedax`y");
        }
    }
}

TEST_F(Goods2PackagingBalances, StatementLinesAndRules) {
    memvar::assign("p_graf", Value(false));
    memvar::assign("sp_lmargin", Value(0));
    const std::string base = dir + "/stmt";
    ASSERT_TRUE(customers::zrob_baze(base));
    card("SKRZ1", 1, "Skrzynka na butelki o bardzo dlugiej naz");  // the card's 40
    db::WorkArea& s = area("sum_opak");
    for (auto [code, mag, il] : {std::tuple{"SKRZ1", 1, 2.5}, std::tuple{"PALETA", 3, -1.0}}) {
        db::areas().select_area(s.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(s, "opakowanie", Value(code));
        db::put_field(s, "magazyn", Value(mag));
        db::put_field(s, "ilosc", Value(il));
        db::put_field(s, "wartosc", Value(il * 2));
        db::put_field(s, "wartosc_sp", Value(il * 3));
    }
    for (const char* name : {"stmt1.txt", "stmt2.txt"}) {
        device_file(name);
        ASSERT_TRUE(customers::dr_sum_op());
        const std::string got = report_file(name);
        ASSERT_FALSE(got.empty()) << name;
        std::vector<std::string> lines;
        for (const std::string& l :
             fs::file2array(tk::report_folder().empty() ? name : tk::report_folder() + "/" + name))
            lines.push_back(rtrim(l));
        ASSERT_GE(lines.size(), 8u) << got;
        EXPECT_EQ(lines[0], text::_p("Wykaz salda rozliczenia opakowan` z kontrahentami."));
        EXPECT_EQ(lines[2].size(), 110u);
        EXPECT_EQ(lines[2].front(), '/');
        EXPECT_EQ(lines[2].back(), '\\');
        EXPECT_EQ(lines[3], "|  L.p  | Opakowanie  |Mag|" + std::string(17, ' ') + "Nazwa" +
                                std::string(18, ' ') + "|    " + text::_p("Ilos`c`") +
                                "    |Wart. zakup. | Wart. sprx. |");
        EXPECT_EQ(lines[4].substr(0, 10), "|-------+-");
        // Lines in tag order (PALETA before SKRZ1), numbered from 1 in every print.
        EXPECT_EQ(lines[5], "|      1|PALETA       |  3|" + std::string(40, ' ') +
                                "|     -1.00000|        -2.00|        -3.00|");
        EXPECT_EQ(lines[6].substr(0, 27), "|      2|SKRZ1        |  1|");
        EXPECT_EQ(lines[6].substr(27, 40), "Skrzynka na butelki o bardzo dlugiej naz");
        EXPECT_EQ(lines[7].front(), '\\');
        EXPECT_EQ(lines[7].back(), '/');
    }
    keys().key(term::K_ESC);  // the summary window of the table left
    customers::daj_konc_wydruk(base);
}

// The whole report from the register's F6 in packaging mode: the generator runs it to a file,
// the summary window shows the sums, F6 there prints the statement, Esc closes the window and
// the work table is gone.
TEST_F(Goods2PackagingBalances, ReportThroughTheGeneratorWithItsSummaryWindow) {
    memvar::assign("p_nazwa_p", Value("Firma 0001"));
    card("SKRZ1", 1, "Skrzynka");
    customer(1, "ALFA", "Alfa");
    customer(2, "BETA", "Beta", false);
    row({1, "SKRZ1", 1, 10, 1, 2});
    row({2, "SKRZ1", 1, 5, 1, 2});
    row({2, "SKRZ1", 1, 7, 1, 2, "2"});  // another branch: not in the summary
    area("knt_opak").set_order(1);
    const uint32_t knt_rec = area("knt_opak").recno();
    suite_test::ScreenShot shot;
    keys().key(term::K_F10);
    device_file("opak.txt");
    keys().key(0);  // the progress bar of the run looks no further ahead
    keys().action(shot.take()).key(term::K_F6).key(term::K_ENTER);
    device_file("suma.txt");
    keys().key(term::K_ESC);
    area("kontrahe").set_order(2);
    customers::gg_kntopak("");
    EXPECT_NE(shot.text.find("Podsumowanie salda opakowań dla kontrahentów"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("SKRZ1"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("15.00000"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("30.00"), std::string::npos) << shot.text;
    const std::string report = report_file("opak.txt");
    EXPECT_NE(report.find("Beta"), std::string::npos) << report;
    const std::string summary = report_file("suma.txt");
    EXPECT_NE(summary.find("15.00000"), std::string::npos) << summary;
    EXPECT_FALSE(db::_test_open("sum_opak"));
    // The tables' orders come back.
    EXPECT_EQ(area("knt_opak").order_number(), 1);
    EXPECT_EQ(area("knt_opak").recno(), knt_rec);
    EXPECT_EQ(area("stan_mag").order_number(), 4);
}

// The report run with its default choice of columns (nothing saved yet): besides the customer
// columns it prints the packaging name, warehouse, sale price, quantity held and its value at
// sale prices of each balance row, and the customer's balance at sale prices, eleven columns.
TEST_F(Goods2PackagingBalances, TheDefaultChoicePrintsThePackagingColumns) {
    card("SKRZ1", 1, "Skrzynka");
    card("SKRZ2", 1, "Paleta");
    customer(1, "ALFA", "Alfa");
    row({1, "SKRZ1", 1, 10, 1, 2});
    row({1, "SKRZ2", 1, 4, 2.5, 3});
    keys().key(term::K_F10);
    device_file("default.txt");
    keys().key(0);
    keys().key(term::K_ESC);  // the summary window
    area("kontrahe").set_order(2);
    customers::gg_kntopak("");
    const std::string report = report_file("default.txt");
    std::vector<std::string> lines;
    for (size_t at = 0; at < report.size();) {
        const size_t end = report.find("\r\n", at);
        lines.push_back(report.substr(at, end == std::string::npos ? end : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    // The rule under the captions: one run of dashes per printed column.
    size_t columns = 0;
    for (const std::string& l : lines) {
        if (l.empty() || l[0] != '-' || l.find_first_not_of("- ") != std::string::npos) continue;
        for (size_t i = 0; i < l.size(); ++i)
            if (l[i] == '-' && (i == 0 || l[i - 1] == ' ')) ++columns;
        break;
    }
    EXPECT_EQ(columns, 11u) << report;
    auto line_with = [&](const std::string& text) {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return l;
        return std::string();
    };
    // SKRZ1: 10 at 2.00 is 20.00; SKRZ2: 4 at 3.00 is 12.00; ALFA holds 32.00 at sale prices.
    const std::string skrz1 = line_with("Skrzynka"), skrz2 = line_with("Paleta");
    for (const char* v : {" 1 ", " 2.00", " 10.000", " 20.00"})
        EXPECT_NE(skrz1.find(v), std::string::npos) << v << "\n" << report;
    for (const char* v : {" 3.00", " 4.000", " 12.00"})
        EXPECT_NE(skrz2.find(v), std::string::npos) << v << "\n" << report;
    EXPECT_NE(line_with("Alfa").find(" 32.00"), std::string::npos) << report;
}

// The printout itself: each customer holding packaging in the branch is one row with its own
// columns (short name, balance at purchase prices), and its balance rows follow under it with
// theirs alone (packaging, quantity held); a customer without a balance row in the branch is
// not printed.
TEST_F(Goods2PackagingBalances, EachCustomerIsOneRowWithItsBalanceRowsUnderIt) {
    card("SKRZ1", 1, "Skrzynka");
    card("SKRZ2", 1, "Paleta");
    customer(1, "ALFA", "Alfa");
    customer(2, "BETA", "Beta");
    customer(3, "GAMMA", "Gamma");
    row({1, "SKRZ1", 1, 10, 1, 2});
    row({1, "SKRZ2", 1, 4, 2.5, 3});
    row({1, "SKRZ1", 1, 7, 1, 2, "2"});  // another branch
    row({2, "SKRZ1", 1, 5, 1, 2, "2"});  // BETA holds packaging in another branch only
    row({3, "SKRZ1", 1, -2, 1, 2});
    // Chosen: the short name, the packaging, the quantity held and the customer's balance at
    // purchase prices (the 1st, 7th, 12th and 16th of the 17 catalogue columns).
    std::string columns(17 * 3, ' ');
    for (auto [entry, position] : {std::pair{1, 1}, {7, 2}, {12, 3}, {16, 4}})
        columns.replace(static_cast<size_t>(entry - 1) * 3, 3, padl(std::to_string(position), 3));
    tk::GenSettings settings;
    settings.columns = columns;
    ASSERT_TRUE(tk::save_settings("GENERUJ", ".k03", settings));
    keys().key(term::K_F10);
    device_file("rows.txt");
    keys().key(0);
    keys().key(term::K_ESC);  // the summary window
    area("kontrahe").set_order(2);
    customers::gg_kntopak("");
    const std::string report = report_file("rows.txt");
    // Widths: short name 10, packaging 13, the two numbers 15 (their captions cut to 15).
    const std::string rule = std::string(10, '-') + " " + std::string(13, '-') + " " +
                             std::string(15, '-') + " " + std::string(15, '-') + "\r\n";
    const size_t body = report.find(rule);
    ASSERT_NE(body, std::string::npos) << report;
    const size_t from = body + rule.size();
    auto customer_row = [](const std::string& skrot, const std::string& saldo) {
        return padr(skrot, 10) + std::string(1 + 13 + 1 + 15 + 1, ' ') + padl(saldo, 15) + "\r\n";
    };
    auto balance_row = [](const std::string& code, const std::string& ilosc) {
        return std::string(10 + 1, ' ') + padr(code, 13) + " " + padl(ilosc, 15) + "\r\n";
    };
    // ALFA: 10 x 1.00 + 4 x 2.50 = 20.00; GAMMA: -2 x 1.00 = -2.00.
    EXPECT_EQ(report.substr(from, report.find("\r\n\r\n", from) + 2 - from),
              customer_row("ALFA", "20.00") + balance_row("SKRZ1", "10.000") +
                  balance_row("SKRZ2", "4.000") + customer_row("GAMMA", "-2.00") +
                  balance_row("SKRZ1", "-2.000"))
        << report;
}

}  // namespace
