// The reading of Pepsi order files into the order register, through the reader the register
// calls: the orders, lines, goods cards and customers it writes, the file checked whole before
// anything is written, and an order that fails part-way taken back whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/term/keys.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;
using Rows = std::vector<std::vector<std::string>>;

namespace {

const std::vector<std::string> kTwoOrders = {
    "#!PEPSI",
    "H0;20261229;ZADP;1001;KL-7;555;0001;FP1;14;F",
    "H1;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
    "H2;P200;Hurtownia Ola;01-100;Radom;Lipowa 3 ;481112233",
    "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
    "H4;8-12",
    "H7;5250001009",
    "H9;Bank Testowy;12 3456",
    "D0;PEP05;5900000000011;Pepsi 0,5l;szt;24;189;23;11.07.19.0",
    "D0;PEP15;5900000000028;Pepsi 1,5l;szt;12;1234;23;11.07.19.0",
    "D0;PEP05;5900000000011;Pepsi 0,5l;szt;6;189;23;11.07.19.0",
    "S0",
    "H0;20261230;ZASN;1002;;555;0001;;07;F",
    "D0;MIR05;5900000000035;Mirinda 0,5l;szt;10;5;23;11.07.19.0",
    "H3;P300;Nowy Sklep;02-222;Lodz;Kwiatowa 5;421000000",
    "S0",
    "S1",
};

class OrderFile : public PepsiTest {
  protected:
    void SetUp() override {
        PepsiTest::SetUp();
        add_customer("457", "ALA", "P100", "Sklep Ala", "Polna 1");
        add_customer("12", "OLA", "P200", "Hurtownia Ola", "Stara 9");
        // P100 is linked already; P200 is known only by its number.
        db::WorkArea& link = w("psi_kont");
        db::AreaGuard g(link.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(link, "kontrahent", Value("   457"));
        db::put_field(link, "skrot", Value("ALA"));
        db::put_field(link, "numer", Value("P100"));
        db::_db_unlock(0);
        goods_before = count("stan_mag");
        customers_before = count("kontrahe");
    }
    // Answers the new-customer form with a short name (or leaves it when empty).
    platform::Seam<bool(const std::string&, const std::string&, std::string&)>::StandIn form(
        std::string answer) {
        return {pepsi::new_customer_form,
                [this, answer](const std::string& shown, const std::string& number,
                               std::string& skrot) {
                    asked.push_back(number + "|" + shown + "|" + skrot);
                    if (answer.empty()) return false;
                    skrot = answer;
                    return true;
                }};
    }
    // Runs the reader with the keys given, the screen of the first message kept.
    bool read(const std::string& path, std::initializer_list<int> answers = {}) {
        for (int k : answers) keys().action(shot.take()).key(k);
        return pepsi::read_order_file(path, "PSI_ZAM.TXT");
    }

    size_t goods_before = 0, customers_before = 0;
    std::vector<std::string> asked;
    app_testing::ScreenShot shot;
};

TEST_F(OrderFile, TwoOrdersWithTheirLinesCardsAndCustomers) {
    auto f = form("NOWY");
    ASSERT_TRUE(read(order_file("PSI_ZAM.TXT", kTwoOrders)));

    EXPECT_EQ(rows("psi_nagl", {"zaklad", "odnosnik", "data_dost", "typ_zamow", "nr_zamow",
                                "nr_zam_kl", "nr_dystryb", "termin_pl", "kontr_zam", "kontr_odb",
                                "kontrahent", "skrot", "czas_dost", "Bank", "Konto", "plik"}),
              (Rows{{"1", "1", "20261229", "ZADP", "1001.00", "KL-7", "555.00", "14", "457", "12",
                     "457", "ALA", "8-12", "Bank Testowy", "12 3456", "PSI_ZAM.TXT"},
                    {"1", "2", "20261230", "ZASN", "1002.00", "", "555.00", "07", "", "", "458",
                     "NOWY", "", "", "", "PSI_ZAM.TXT"}}));
    // Lines numbered per order in file order; prices in grosze; the Pepsi warehouse.
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "nr_poz", "symb_prod", "magazyn", "ilosc", "cena_net",
                               "vat", "jm"}),
              (Rows{{"1", "1", "PEP05", "12.00", "24.00", "1.89", "23.00", "szt"},
                    {"1", "2", "PEP15", "12.00", "12.00", "12.34", "23.00", "szt"},
                    {"1", "3", "PEP05", "12.00", "6.00", "1.89", "23.00", "szt"},
                    {"2", "1", "MIR05", "12.00", "10.00", "0.05", "23.00", "szt"}}));
    // One goods card per product, net price, in the Pepsi warehouse.
    ASSERT_EQ(count("stan_mag"), goods_before + 3);
    auto cards = rows("stan_mag", {"material", "magazyn", "filt", "grupa", "cena1", "czy_brut",
                                   "vat_symbol", "nazwa_mat"});
    cards.erase(cards.begin(), cards.begin() + static_cast<long>(goods_before));
    EXPECT_EQ(cards, (Rows{{"PEP05", "12.00", "11", "t", "1.89", "F", "S", "Pepsi 0,5l"},
                           {"PEP15", "12.00", "11", "t", "12.34", "F", "S", "Pepsi 1,5l"},
                           {"MIR05", "12.00", "11", "t", "0.05", "F", "S", "Mirinda 0,5l"}}));
    // A card the reader adds is marked for the suite's other modules as every card write is.
    auto marks = rows("stan_mag", {"imp_status"});
    marks.erase(marks.begin(), marks.begin() + static_cast<long>(goods_before));
    EXPECT_EQ(marks, (Rows{{"1.00"}, {"1.00"}, {"1.00"}}));
    // The linked customer's data are as the file says; only its tax number is new. The one
    // known by number took the file's data over (trimmed), the tax number went to buyer and
    // recipient, and the new one got the next code after the last. Each carries the change mark
    // the suite's other modules read: changed (1) or new (2).
    EXPECT_EQ(rows("kontrahe", {"kontrahent", "skrot", "numer", "nazwa", "kod", "miasto", "ulica",
                                "tel", "nip", "imp_status"}),
              (Rows{{"457", "ALA", "P100", "Sklep Ala", "00950", "Warszawa", "Polna 1", "221234567",
                     "5250001009", "1.00"},
                    {"12", "OLA", "P200", "Hurtownia Ola", "01100", "Radom", "Lipowa 3",
                     "481112233", "5250001009", "1.00"},
                    {"458", "NOWY", "P300", "Nowy Sklep", "02222", "Lodz", "Kwiatowa 5",
                     "421000000", "", "2.00"}}));
    EXPECT_EQ(rows("psi_kont", {"kontrahent", "skrot", "numer", "kod", "ulica"}),
              (Rows{{"457", "ALA", "P100", "", ""},
                    {"12", "OLA", "P200", "01100", "Lipowa 3"},
                    {"458", "NOWY", "P300", "02222", "Kwiatowa 5"}}));
    EXPECT_EQ(asked, (std::vector<std::string>{"P300|Nowy Sklep|Nowy Sklep"}));
}

// A customer refused part-way through the second order: that order is not in the register at
// all (neither its header, nor the line and goods card written before the customer line), the
// first stays whole, and the reading stops.
TEST_F(OrderFile, AnOrderThatFailsPartWayIsTakenBackWhole) {
    auto f = form("");
    EXPECT_FALSE(read(order_file("PSI_ZAM.TXT", kTwoOrders), {platform::term::K_ENTER}));
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "typ_zamow"}), (Rows{{"1", "ZADP"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "symb_prod"}),
              (Rows{{"1", "PEP05"}, {"1", "PEP15"}, {"1", "PEP05"}}));
    EXPECT_EQ(count("stan_mag"), goods_before + 2);
    EXPECT_EQ(count("kontrahe"), customers_before);
    EXPECT_EQ(count("psi_kont"), 2u);
    EXPECT_NE(shot.text.find("linii 13"), std::string::npos) << shot.text;
    // The locks are given back: the register can be read into again at once.
    auto again = form("NOWY");
    std::vector<std::string> second = {"#!PEPSI"};
    second.insert(second.end(), kTwoOrders.begin() + 12, kTwoOrders.end());
    EXPECT_TRUE(read(order_file("PSI_ZAM2.TXT", second)));
    EXPECT_EQ(count("psi_nagl"), 2u);
}

// A new goods item whose VAT percent none of the branch's rates has: its card would stand
// without a rate, and a sale of it would leave its net out of the document's totals per rate.
// The order is taken back whole with the goods and the rate named, the first order stays, and
// the reading stops; the same percent on goods that have a card already is the card's business.
TEST_F(OrderFile, ANewGoodsItemAtAVatPercentNoRateHasIsRefused) {
    auto f = form("NOWY");
    std::vector<std::string> lines = kTwoOrders;
    lines[13] = "D0;MIR05;5900000000035;Mirinda 0,5l;szt;10;5;7;11.07.19.0";
    EXPECT_FALSE(read(order_file("PSI_ZAM.TXT", lines), {platform::term::K_ENTER}));
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "typ_zamow"}), (Rows{{"1", "ZADP"}}));
    EXPECT_EQ(count("stan_mag"), goods_before + 2);
    EXPECT_NE(shot.text.find("MIR05"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("7%"), std::string::npos) << shot.text;
    db::WorkArea& s = w("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (!s.table().deleted()) {
            EXPECT_FALSE(platform::alltrim(db::field_text(s, "vat_symbol")).empty())
                << db::field_text(s, "material");
        }
    }
    // Known goods at that percent: the card keeps its own rate, the order is written.
    shot.text.clear();
    std::vector<std::string> known = {"#!PEPSI", "H0;20261231;ZASN;1003;;555;0001;;07;F",
                                      "D0;PEP05;5900000000011;Pepsi 0,5l;szt;1;189;7;x", "S0"};
    EXPECT_TRUE(read(order_file("PSI_ZAM3.TXT", known))) << shot.text;
    EXPECT_EQ(count("psi_nagl"), 2u);
}

// The refusal waits for the operator with the register's tables and the customers given back:
// each message of it finds every table free for another station.
TEST_F(OrderFile, TheRefusalOfANewGoodsItemIsToldWithNoTableHeld) {
    auto f = form("NOWY");
    std::vector<std::string> lines = kTwoOrders;
    lines[13] = "D0;MIR05;5900000000035;Mirinda 0,5l;szt;10;5;7;11.07.19.0";
    const std::vector<std::string> tables = {"psi_nagl", "psi_poz", "psi_kont", "kontrahe",
                                             "stan_mag"};
    std::vector<std::string> said;
    std::vector<std::vector<std::string>> held;
    for (int i = 0; i < 2; ++i)
        keys()
            .action([&] {
                said.push_back(platform::term::screen_text());
                held.push_back(zel_test::tables_held_from_others(tables));
            })
            .key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::read_order_file(order_file("PSI_ZAM.TXT", lines), "PSI_ZAM.TXT"));
    ASSERT_FALSE(said.empty());
    std::string all;
    for (const std::string& t : said) all += t;
    EXPECT_NE(all.find("Brak stawki VAT 7% dla nowego towaru MIR05"), std::string::npos) << all;
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_TRUE(held[i].empty()) << said[i] << "\nheld: " << held[i].size();
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "typ_zamow"}), (Rows{{"1", "ZADP"}}));
}

// A file with a fault anywhere is refused whole before anything is written, naming the file and
// the line.
TEST_F(OrderFile, AFaultyFileLeavesTheRegisterAsItWas) {
    struct Case {
        size_t line;  // 1-based line of kTwoOrders replaced
        std::string text, said;
    } cases[] = {
        {14, "X9;foo", "(X9)"},
        {14, "", "()"},
        {14, "D0;MIR05;590;Mirinda;szt;1O;5;23;x", "ilo"},
        {14, "D0;MIR05;590;Mirinda;szt;10;5;23", "(7 z 8)"},
        {14, "D0;MIR05;590;Mirinda;szt;1000000;5;23;x", "zakresu"},
        // A net price above 999.99, the most the order line's price field holds.
        {14, "D0;MIR05;590;Mirinda;szt;10;100000;23;x", "zakresu w polu ceny: 100000"},
        {13, "H0;2026-12-30;ZASN;1002;;555;0001;;07;F", "data"},
        {2, "H1;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567", "H0"},
        // A file whose head was lost (an order line first), or whose end was: its last order
        // has no closing line.
        {1, "D0;PEP05;5900000000011;Pepsi 0,5l;szt;24;189;23;x", "D0 przed nagłówkiem"},
        {17, "D0;MIR05;590;Mirinda;szt;10;5;23;x", "plik urwany"},
        // Numbers are whole: quantities, prices in hundredths and rates; no sign.
        {14, "D0;MIR05;590;Mirinda;szt;2.5;5;23;x", "ilości: \"2.5\""},
        {14, "D0;MIR05;590;Mirinda;szt;2,5;5;23;x", "ilości: \"2,5\""},
        {14, "D0;MIR05;590;Mirinda;szt;10;2.5;23;x", "ceny: \"2.5\""},
        {14, "D0;MIR05;590;Mirinda;szt;-10;5;23;x", "ilości: \"-10\""},
        {14, "D0;MIR05;590;Mirinda;szt;10;5;1e1;x", "stawki VAT: \"1e1\""},
        // A key text longer than its field would be cut to another's.
        {14, "D0;MIRINDA05;590;Mirinda;szt;10;5;23;x", "symbol produktu: \"MIRINDA05\""},
        {13, "H0;20261230;ZASNX;1002;;555;0001;;07;F", "rodzaj zamówienia: \"ZASNX\""},
        {7, "H7;5250001009", "H2"},
        // A value the register keeps whole that is longer than its field: the EAN, and the
        // customer's number (cut, it would make a new customer of another number).
        {9, "D0;PEP05;5900000000011234567;Pepsi 0,5l;szt;24;189;23;x",
         "kod EAN (pole EAN, 18 znaków): \"5900000000011234567\""},
        {3, "H1;P1000000000;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
         "numer klienta Pepsi (pole NUMER, 10 znaków): \"P1000000000\""},
        {15, "H3;P3000000001;Nowy Sklep;02-222;Lodz;Kwiatowa 5;421000000", "\"P3000000001\""},
        {13, "H0;20261230;ZASN;1002;;555;MAG01;;07;F",
         "numer magazynu (pole NR_MAG, 4 znaków): \"MAG01\""},
    };
    auto f = form("NOWY");
    for (const Case& c : cases) {
        std::vector<std::string> lines = kTwoOrders;
        lines[c.line - 1] = c.text;
        if (c.line == 7) lines.erase(lines.begin() + 3);  // the order's H2 line taken out
        const size_t at = c.line == 7 ? 6 : c.line;
        shot.text.clear();
        EXPECT_FALSE(read(order_file("PSI_ZAM.TXT", lines), {platform::term::K_ENTER})) << c.text;
        EXPECT_NE(shot.text.find("PSI_ZAM.TXT, linia " + std::to_string(at) + ":"),
                  std::string::npos)
            << c.text << "\n"
            << shot.text;
        EXPECT_NE(shot.text.find(c.said), std::string::npos) << c.text << "\n" << shot.text;
        EXPECT_EQ(count("psi_nagl"), 0u) << c.text;
        EXPECT_EQ(count("psi_poz"), 0u) << c.text;
        EXPECT_EQ(count("psi_kont"), 1u) << c.text;
        EXPECT_EQ(count("stan_mag"), goods_before) << c.text;
        EXPECT_EQ(count("kontrahe"), customers_before) << c.text;
        EXPECT_TRUE(asked.empty()) << c.text;
    }
}

// Marker lines may stand anywhere and closing lines are passed over: a file is read whole
// whether it begins with a marker or not, and whether its last order is closed by S0 or by
// a closing line of the file. An order without S0 keeps an empty file name.
TEST_F(OrderFile, AFileIsReadWhateverItsMarkerAndClosingLines) {
    struct Case {
        std::vector<std::string> lines;
        std::string plik;
    };
    const auto order = [](int nr, bool s0) {
        std::vector<std::string> l = {"H0;20261229;ZADP;" + std::to_string(nr) + ";;555;0001;;14;F",
                                      "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
                                      "D0;PEP05;5900000000011;Pepsi 0,5l;szt;1;189;23;x"};
        if (s0) l.push_back("S0");
        return l;
    };
    const auto with = [](std::vector<std::string> head, std::vector<std::string> body,
                         std::vector<std::string> tail) {
        head.insert(head.end(), body.begin(), body.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const Case cases[] = {
        {with({}, order(501, true), {"S1"}), "PSI_ZAM.TXT"},              // no marker line
        {with({"#!PEPSI"}, order(502, true), {}), "PSI_ZAM.TXT"},         // ends with S0
        {with({"#!PEPSI"}, order(503, true), {"S2"}), "PSI_ZAM.TXT"},     // closed by S2
        {with({"#!A"}, order(504, true), {"S1", "#!B"}), "PSI_ZAM.TXT"},  // a marker at the end
        {with({"#!PEPSI"}, order(505, false), {"S1"}), ""},               // no S0
    };
    int nr = 501;
    for (const Case& c : cases) {
        EXPECT_TRUE(read(order_file("PSI_ZAM.TXT", c.lines))) << nr;
        const auto headers = rows("psi_nagl", {"nr_zamow", "plik", "odnosnik"});
        ASSERT_EQ(headers.size(), static_cast<size_t>(nr - 500)) << nr;
        EXPECT_EQ(headers.back(), (std::vector<std::string>{std::to_string(nr) + ".00", c.plik,
                                                            std::to_string(nr - 500)}))
            << nr;
        const auto lines = rows("psi_poz", {"odnosnik", "nr_poz", "symb_prod"});
        ASSERT_EQ(lines.size(), static_cast<size_t>(nr - 500)) << nr;
        EXPECT_EQ(lines.back(), (std::vector<std::string>{std::to_string(nr - 500), "1", "PEP05"}))
            << nr;
        ++nr;
    }
}

// A closing line between two orders does not end the file: the order after it is read too.
TEST_F(OrderFile, AClosingLineBetweenOrdersEndsNothing) {
    auto f = form("NOWY");
    std::vector<std::string> lines = kTwoOrders;
    lines.insert(lines.begin() + 12, "S1");
    lines.pop_back();
    ASSERT_TRUE(read(order_file("PSI_ZAM.TXT", lines)));
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow", "plik"}),
              (Rows{{"1", "1001.00", "PSI_ZAM.TXT"}, {"2", "1002.00", "PSI_ZAM.TXT"}}));
    EXPECT_EQ(
        rows("psi_poz", {"odnosnik", "nr_poz", "symb_prod"}),
        (Rows{{"1", "1", "PEP05"}, {"1", "2", "PEP15"}, {"1", "3", "PEP05"}, {"2", "1", "MIR05"}}));
}

// The distributor and the warehouse of an order are only kept in its header, as the file gives
// them: an order for another distributor number than the one set, and a warehouse that is no
// number (cut to its four characters), are read like any other.
TEST_F(OrderFile, TheDistributorAndWarehouseOfAnOrderAreKeptAsGiven) {
    const Value before = platform::memvar::value("sp_nr_dyst");
    platform::memvar::assign("sp_nr_dyst", Value("555       "));
    auto f = form("NOWY");
    std::vector<std::string> lines = kTwoOrders;
    lines[1] = "H0;20261229;ZADP;1001;KL-7;556;W-12;FP1;14;F";
    lines[12] = "H0;20261230;ZASN;1002;;0;MAG1;;07;F";
    EXPECT_TRUE(read(order_file("PSI_ZAM.TXT", lines)));
    EXPECT_EQ(rows("psi_nagl", {"nr_zamow", "nr_dystryb", "nr_mag"}),
              (Rows{{"1001.00", "556.00", "W-12"}, {"1002.00", "0.00", "MAG1"}}));
    // The lines take the Pepsi warehouse of the settings, whatever the header says.
    EXPECT_EQ(rows("psi_poz", {"magazyn"}), (Rows{{"12.00"}, {"12.00"}, {"12.00"}, {"12.00"}}));
    platform::memvar::assign("sp_nr_dyst", before);
}

// The same order twice in one file: its first copy is written, and at the second the operator
// is asked as for an order already in the register. No: the copy is passed over and the
// reading goes on; yes: the reading stops there, the orders before it staying.
TEST_F(OrderFile, TheSameOrderTwiceInOneFile) {
    auto f = form("NOWY");
    const auto file = [](int first, int third) {
        const std::string a = std::to_string(first), c = std::to_string(third);
        return std::vector<std::string>{"#!PEPSI",
                                        "H0;20261229;ZADP;" + a + ";;555;0001;;14;F",
                                        "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
                                        "D0;PEP05;5900000000011;Pepsi 0,5l;szt;24;189;23;x",
                                        "S0",
                                        "H0;20261229;ZADP;" + a + ";;555;0001;;14;F",
                                        "H3;P300;Nowy Sklep;02-222;Lodz;Kwiatowa 5;421000000",
                                        "D0;MIR05;5900000000035;Mirinda 0,5l;szt;10;5;23;x",
                                        "S0",
                                        "H0;20261231;ZADP;" + c + ";;555;0001;;14;F",
                                        "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
                                        "D0;PEP15;5900000000028;Pepsi 1,5l;szt;3;1234;23;x",
                                        "S0",
                                        "S1"};
    };
    EXPECT_TRUE(read(order_file("PSI_ZAM.TXT", file(1001, 1003)), {'N'}));
    EXPECT_NE(shot.text.find("\"ZADP\" o numerze \"1001\""), std::string::npos) << shot.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow", "kontrahent"}),
              (Rows{{"1", "1001.00", "457"}, {"2", "1003.00", "457"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "nr_poz", "symb_prod", "ilosc"}),
              (Rows{{"1", "1", "PEP05", "24.00"}, {"2", "1", "PEP15", "3.00"}}));
    // Nothing of the copy passed over: no customer asked for or added, no goods card.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(count("kontrahe"), customers_before);
    EXPECT_EQ(count("stan_mag"), goods_before + 2);

    shot.text.clear();
    EXPECT_FALSE(read(order_file("PSI_ZAM2.TXT", file(2001, 2003)), {'T'}));
    EXPECT_NE(shot.text.find("\"ZADP\" o numerze \"2001\""), std::string::npos) << shot.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow"}),
              (Rows{{"1", "1001.00"}, {"2", "1003.00"}, {"3", "2001.00"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik", "symb_prod"}),
              (Rows{{"1", "PEP05"}, {"2", "PEP15"}, {"3", "PEP05"}}));
    EXPECT_TRUE(asked.empty());
}

// An order is its kind and number together: orders of two kinds with one number are two orders,
// in one file and against the register.
TEST_F(OrderFile, OrdersOfTwoKindsMayShareANumber) {
    const auto order = [](const char* kind) {
        return std::vector<std::string>{
            std::string("H0;20261229;") + kind + ";1001;;555;0001;;14;F",
            "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567",
            "D0;PEP05;5900000000011;Pepsi 0,5l;szt;1;189;23;x", "S0"};
    };
    std::vector<std::string> lines = {"#!PEPSI"};
    for (const char* kind : {"ZADP", "ZASN"})
        for (const std::string& l : order(kind)) lines.push_back(l);
    lines.push_back("S1");
    ASSERT_TRUE(read(order_file("PSI_ZAM.TXT", lines)));
    lines = {"#!PEPSI"};
    for (const std::string& l : order("ZRDP")) lines.push_back(l);
    lines.push_back("S1");
    // Read without the question of an order already in the register.
    shot.text.clear();
    ASSERT_TRUE(read(order_file("PSI_ZAM2.TXT", lines)));
    EXPECT_EQ(shot.text.find("Istnieje"), std::string::npos) << shot.text;
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "typ_zamow", "nr_zamow"}),
              (Rows{{"1", "ZADP", "1001.00"}, {"2", "ZASN", "1001.00"}, {"3", "ZRDP", "1001.00"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik"}), (Rows{{"1"}, {"2"}, {"3"}}));
}

// A Pepsi number is sought whole: a number not linked is not taken for a longer linked one that
// begins with it, whose customer stays as it was.
TEST_F(OrderFile, ANumberIsNotTakenForALongerLinkedOne) {
    db::WorkArea& link = w("psi_kont");
    link.go_to(1);
    {
        db::AreaGuard g(link.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(link, "numer", Value("P1000"));
        db::_db_unlock(0);
    }
    auto f = form("NOWY");
    ASSERT_TRUE(read(order_file(
        "PSI_ZAM.TXT", {"#!PEPSI", "H0;20261229;ZADP;77;;555;0001;;14;F",
                        "H3;P10;Inny Sklep;02-222;Lodz;Kwiatowa 5;421000000", "S0", "S1"})));
    EXPECT_EQ(asked, (std::vector<std::string>{"P10|Inny Sklep|Inny Sklep"}));
    EXPECT_EQ(rows("kontrahe", {"kontrahent", "skrot", "numer", "nazwa", "ulica"}),
              (Rows{{"457", "ALA", "P100", "Sklep Ala", "Polna 1"},
                    {"12", "OLA", "P200", "Hurtownia Ola", "Stara 9"},
                    {"458", "NOWY", "P10", "Inny Sklep", "Kwiatowa 5"}}));
    EXPECT_EQ(rows("psi_kont", {"kontrahent", "numer"}), (Rows{{"457", "P1000"}, {"458", "P10"}}));
    EXPECT_EQ(rows("psi_nagl", {"kontrahent", "skrot"}), (Rows{{"458", "NOWY"}}));
}

// An order already in the register: let pass, the orders after it are read; or the reading
// stops there.
TEST_F(OrderFile, AnOrderAlreadyInTheRegister) {
    std::vector<std::string> first(kTwoOrders.begin(), kTwoOrders.begin() + 12);
    std::vector<std::string> next = first;
    first.push_back("S1");
    ASSERT_TRUE(read(order_file("PSI_ZAM.TXT", first)));
    next.push_back("H0;20261231;ZADP;1003;;555;0001;;14;F");
    next.push_back("H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567");
    next.push_back("D0;PEP15;5900000000028;Pepsi 1,5l;szt;1;1234;23;11.07.19.0");
    next.push_back("S1");
    const std::string path = order_file("PSI_ZAM2.TXT", next);

    EXPECT_FALSE(read(path, {'T'}));
    EXPECT_EQ(count("psi_nagl"), 1u);
    EXPECT_NE(shot.text.find("\"ZADP\" o numerze \"1001\""), std::string::npos) << shot.text;

    EXPECT_TRUE(read(path, {'N'}));
    EXPECT_EQ(rows("psi_nagl", {"odnosnik", "nr_zamow"}),
              (Rows{{"1", "1001.00"}, {"2", "1003.00"}}));
    EXPECT_EQ(rows("psi_poz", {"odnosnik"}).size(), 4u);

    // Written with a leading zero or a kind with a blank, the number is still that order's.
    std::vector<std::string> zero = first;
    zero[1] = "H0;20261229;ZADP;01001;KL-7;555;0001;FP1;14;F";
    shot.text.clear();
    EXPECT_TRUE(read(order_file("PSI_ZAM3.TXT", zero), {'N'}));
    EXPECT_NE(shot.text.find("\"ZADP\" o numerze \"01001\""), std::string::npos) << shot.text;
    EXPECT_EQ(count("psi_nagl"), 2u);
    // An empty file is said, not taken for a file of no orders.
    shot.text.clear();
    EXPECT_FALSE(read(order_file("PSI_ZAM4.TXT", {}), {platform::term::K_ENTER}));
    EXPECT_NE(shot.text.find("PSI_ZAM.TXT, linia 1:"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("plik jest pusty"), std::string::npos) << shot.text;
}

// A customer linked already whose street changed: taken over (trimmed) and marked changed (the
// status mark of the other modules' exchange emptied); an order of its own kind (ZASN, ZRDN)
// changes no customer it knows.
TEST_F(OrderFile, LinkedCustomersTakeTheFileDataOverExceptInOwnKinds) {
    const auto file = [&](const char* kind) {
        return order_file("PSI_ZAM.TXT",
                          {"#!PEPSI", std::string("H0;20261229;") + kind + ";77;;555;0001;;14;F",
                           "H3;P100;Sklep Ala;00-950;Warszawa;  Nowa 2 ;221234567", "S0", "S1"});
    };
    {
        db::WorkArea& k = w("kontrahe");
        db::AreaGuard g(k.number());
        k.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "stat_kwar", Value("K"));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(read(file("ZRDN")));
    EXPECT_EQ(rows("kontrahe", {"ulica", "imp_status", "stat_kwar"})[0],
              (std::vector<std::string>{"Polna 1", "0.00", "K"}));
    ASSERT_TRUE(read(file("ZADP")));
    EXPECT_EQ(rows("kontrahe", {"ulica", "imp_status", "stat_kwar"})[0],
              (std::vector<std::string>{"Nowa 2", "1.00", ""}));
    EXPECT_EQ(db::field_text(w("psi_kont"), "ulica").substr(0, 9), "  Nowa 2 ");
    EXPECT_EQ(rows("psi_nagl", {"kontrahent", "skrot"}), (Rows{{"457", "ALA"}, {"457", "ALA"}}));
}

// A linked customer's town, street and phone longer than their fields are stored cut, once: the
// next order with the same data is no change, and the marks the other modules' exchange set
// since stay (no new version).
TEST_F(OrderFile, ALinkedCustomersDataLongerThanTheirFieldsChangeItOnce) {
    db::WorkArea& k = w("kontrahe");
    const auto longer = [&](const char* field, char c) {
        return std::string(static_cast<size_t>(db::field_width(k, field)) + 5, c);
    };
    const std::string town = longer("miasto", 'M'), street = longer("ulica", 'U'),
                      tel = longer("tel", '7');
    const auto file = [&](const char* nr) {
        return order_file(
            "PSI_ZAM.TXT",
            {"#!PEPSI", std::string("H0;20261229;ZADP;") + nr + ";;555;0001;;14;F",
             "H3;P100;Sklep Ala;00-950;" + town + ";" + street + ";" + tel, "S0", "S1"});
    };
    const auto marks = [&](const char* stat_kwar) {
        db::AreaGuard g(k.number());
        k.go_to(1);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "stat_kwar", Value(stat_kwar));
        db::put_field(k, "imp_status", Value(0));
        k.table().flush_record();
        db::_db_unlock(0);
    };
    marks("K");
    ASSERT_TRUE(read(file("77")));
    const std::vector<std::string> cut = {
        town.substr(0, static_cast<size_t>(db::field_width(k, "miasto"))),
        street.substr(0, static_cast<size_t>(db::field_width(k, "ulica"))),
        tel.substr(0, static_cast<size_t>(db::field_width(k, "tel")))};
    EXPECT_EQ(rows("kontrahe", {"miasto", "ulica", "tel", "imp_status", "stat_kwar"})[0],
              (std::vector<std::string>{cut[0], cut[1], cut[2], "1.00", ""}));
    // The other modules took the change over.
    marks("K");
    ASSERT_TRUE(read(file("78")));
    EXPECT_EQ(rows("kontrahe", {"miasto", "ulica", "tel", "imp_status", "stat_kwar"})[0],
              (std::vector<std::string>{cut[0], cut[1], cut[2], "0.00", "K"}));
}

// The marks of the customers the reader writes: a tax number written clears the exchange mark
// and marks the record changed; a record still marked new (2), not yet taken by the other
// modules, stays new when its data change; a tax number equal to the stored one changes
// nothing and marks nothing.
TEST_F(OrderFile, CustomerMarksOfTheTaxNumberAndOfARecordStillNew) {
    {
        db::WorkArea& k = w("kontrahe");
        db::AreaGuard g(k.number());
        for (uint32_t r : {1u, 2u}) {
            k.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(k, "stat_kwar", Value("K"));
            if (r == 2) db::put_field(k, "imp_status", Value(2));
            if (r == 1) db::put_field(k, "nip", Value("5250001009"));
            k.table().flush_record();
        }
        db::_db_unlock(0);
    }
    const auto file = [&](const std::string& nr, const std::string& nip,
                          const std::string& street) {
        return order_file(
            "PSI_ZAM.TXT",
            {"H0;20261229;ZADP;" + nr + ";;555;0001;;14;F",
             "H2;P200;Hurtownia Ola;00-950;Warszawa;" + street + ";221234567",
             "H3;P100;Sklep Ala;00-950;Warszawa;Polna 1;221234567", "H7;" + nip, "S0", "S1"});
    };
    // P100's tax number stands already; P200 (marked new) takes a street and a tax number.
    ASSERT_TRUE(read(file("77", "5250001009", "Stara 9")));
    EXPECT_EQ(rows("kontrahe", {"kontrahent", "nip", "imp_status", "stat_kwar"}),
              (Rows{{"457", "5250001009", "0.00", "K"}, {"12", "5250001009", "2.00", ""}}));
    // A new tax number for both: the linked customer is marked changed.
    ASSERT_TRUE(read(file("78", "7770001111", "Nowa 3")));
    EXPECT_EQ(rows("kontrahe", {"kontrahent", "nip", "imp_status", "stat_kwar"}),
              (Rows{{"457", "7770001111", "1.00", ""}, {"12", "7770001111", "2.00", ""}}));
}

TEST_F(OrderFile, NewReferenceIsAboveEveryTableAndTheArchivedOnes) {
    for (auto [alias, odn] : {std::pair{"psi_nagl", "    41"}, std::pair{"psi_poz", "    45"}}) {
        db::WorkArea& a = w(alias);
        db::AreaGuard g(a.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(a, "zaklad", Value("1"));
        db::put_field(a, "odnosnik", Value(odn));
        db::_db_unlock(0);
    }
    platform::memvar::assign("sp_psi_odn", Value("    43"));
    EXPECT_EQ(pepsi::psi_odn_new(), "    46");
    platform::memvar::assign("sp_psi_odn", Value("    50"));
    EXPECT_EQ(pepsi::psi_odn_new(), "    51");
}

TEST(OrderFileFields, SplitFromTheFourthCharacter) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"H0;20261229;ZADP", V{"20261229", "ZADP"}},
        {"H0;a;", V{"a", ""}},
        {"H0;a; ", V{"a", " "}},
        {"H0;;x", V{"", "x"}},
        {"H0", V{""}},
        {"S0;", V{""}},
        {"S0;;", V{"", ""}},
    };
    for (const auto& [line, fields] : cases) EXPECT_EQ(pepsi::daj_dane(line), fields) << line;
}

// The tax number of an H7 line goes to the buyer and to the recipient; a recipient whose record
// another station holds stops the reading at that order, though the buyer's record was free:
// the order is not in the register and neither customer has the number.
TEST_F(OrderFile, ATaxNumberWhoseRecipientIsHeldElsewhereStopsTheOrder) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    auto f = form("NOWY");
    zel_test::StationHolding other([] {
        db::areas().close_all();
        if (!db::_open_set("KONTRAHE", "")) return false;
        db::WorkArea& k = *db::areas().find("kontrahe");
        db::AreaGuard g(k.number());
        k.set_order(1);
        return k.seek(Value("0001    12")) && db::semaf_t();
    });
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(read(order_file("PSI_ZAM.TXT", kTwoOrders), {platform::term::K_ENTER}));
    EXPECT_EQ(count("psi_nagl"), 0u);
    EXPECT_EQ(rows("kontrahe", {"kontrahent", "nip"}), (Rows{{"457", ""}, {"12", ""}}));
}

// A new customer whose name is longer than the customer register's name (70 characters): the
// register keeps its first 67 characters and "...", the form shows its first 50 and "...", the
// link keeps the name as read; the postal code is kept without its hyphen in both tables.
TEST_F(OrderFile, ANewCustomersLongNameIsCutInTheRegisterAndInTheForm) {
    std::string name;
    for (int i = 0; name.size() < 75; ++i) name += static_cast<char>('A' + i % 26);
    auto f = form("DLUGI");
    ASSERT_TRUE(read(order_file(
        "PSI_ZAM.TXT", {"#!PEPSI", "H0;20261229;ZADP;3001;;555;0001;;14;F",
                        "H3;P900;" + name + ";05-500;Piaseczno;Dluga 1;221000000", "S0", "S1"})));
    EXPECT_EQ(asked, (std::vector<std::string>{"P900|" + name.substr(0, 50) + "...|" +
                                               platform::padr(name.substr(0, 10), 10)}));
    auto customers = rows("kontrahe", {"skrot", "numer", "nazwa", "kod"});
    ASSERT_EQ(customers.size(), customers_before + 1);
    EXPECT_EQ(customers.back(),
              (std::vector<std::string>{"DLUGI", "P900", name.substr(0, 67) + "...", "05500"}));
    auto links = rows("psi_kont", {"skrot", "numer", "nazwa", "kod"});
    EXPECT_EQ(links.back(), (std::vector<std::string>{"DLUGI", "P900", name, "05500"}));
}

// The new-customer form itself: F2 proposes the next numeric short name, and the name is
// checked against the enterprise's customers.
TEST_F(OrderFile, NewCustomerFormProposesTheNextNumberAndRefusesAShortNameInUse) {
    add_customer("13", "    41", "X1");
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(pepsi::ok_skrot("ALA"));
    EXPECT_NE(shot.text.find("Istnieje ju"), std::string::npos) << shot.text;
    EXPECT_TRUE(pepsi::ok_skrot("ALB"));
    shot.text.clear();
    std::string skrot = "ALA";
    keys().key(platform::term::K_ENTER);  // "ALA" is taken: the message
    keys().action(shot.take()).key(platform::term::K_ENTER);
    keys().key(platform::term::K_F2).key(platform::term::K_ENTER).key('T');
    ASSERT_TRUE(pepsi::new_customer_form("Nowy Sklep", "P300", skrot));
    EXPECT_EQ(skrot, "        42");
    EXPECT_NE(shot.text.find("Istnieje ju"), std::string::npos) << shot.text;
}

// Numeric short names fill the whole ten characters of the field: F2 reads every digit of them.
TEST_F(OrderFile, NewCustomerFormHintReadsAllTenDigits) {
    const struct {
        const char* code;
        const char* taken;
        const char* hint;
    } cases[] = {{"13", "1234567890", "1234567891"}, {"14", "5000000000", "5000000001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taken);
        add_customer(c.code, c.taken, "X1");
        std::string skrot = "ALB";
        keys().key(platform::term::K_F2).key(platform::term::K_ENTER).key('T');
        ASSERT_TRUE(pepsi::new_customer_form("Nowy Sklep", "P300", skrot));
        EXPECT_EQ(skrot, c.hint);
    }
}

}  // namespace
