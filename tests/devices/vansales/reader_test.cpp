// The reading of a van-sales device's document files into the intermediate tables: what is
// stored of each kind of line, and that a document the reader cannot take whole is withdrawn
// and said in the report, never stored in part.
#include <gtest/gtest.h>

#include "platform/text/polish.h"
#include "tests/devices/vansales/vansales_fixture.h"

using namespace vansales_testing;

namespace {

// An invoice or bill header line of the first file-type set (16 fields).
std::string header(const std::string& customer, const std::string& number, const std::string& total,
                   const std::string& paid = "0", const std::string& primary = "",
                   const std::string& primary_date = "", const std::string& date = "240312") {
    return quoted({customer, date, "2402", number, "240326", "G", "x", total, "", "", "", "", paid,
                   primary, primary_date, "5"});
}
// The good header of document 1 with field n (from 1) holding `value`.
std::string header_with(size_t n, const std::string& value) {
    std::vector<std::string> f = {"12", "240312", "2402", "1", "240326", "G", "x", "5",
                                  "",   "",       "",     "",  "0",      "",  "",  "5"};
    f[n - 1] = value;
    std::string line;
    for (const std::string& v : f) line += (line.empty() ? "\"" : ",\"") + v + "\"";
    return line + "\r\n";
}
std::string item(const std::string& code, const std::string& qty, const std::string& price,
                 const std::string& number) {
    return quoted({code, qty, price, number, ""});
}

class ReaderTest : public VanSalesTest {
  protected:
    void SetUp() override {
        VanSalesTest::SetUp();
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("    12")},
                         {"skrot", Value("NOWAK")}});
    }
};

TEST_F(ReaderTest, InvoicesAreStoredWithTheirItemsAndCustomer) {
    device_file("JAN.fan", header("12", "1", "123.45", "100") + header("7", "2", "10"));
    device_file("JAN.fae", item("A1", "2", "50.5", "1") + item("B2", "1.5", "7", "1") +
                               item("A1", "1", "10", "2"));
    ASSERT_TRUE(vs::set_f2b(1, report));
    EXPECT_EQ(
        rows("set_nagl", {"kontrahent", "skrkontr", "dokument", "rodz_dok", "datas", "data",
                          "numer", "termin", "platnosc", "suma", "wplata", "rabat", "status"}),
        (std::vector<std::string>{
            "    12|NOWAK|FAK|1.00|20240312|20240229|1|20240326|G|123.45|100.00|5.00|1.00",
            "     7||FAK|1.00|20240312|20240229|2|20240326|G|10.00|0.00|5.00|1.00"}));
    EXPECT_EQ(rows("set_poz", {"kod", "ile", "cena", "dokument", "fa"}),
              (std::vector<std::string>{"A1|2.00|50.50|FAK|1", "B2|1.50|7.00|FAK|1",
                                        "A1|1.00|10.00|FAK|2"}));
    EXPECT_TRUE(reported("Kopiowanie pliku: " + platform::suite::set_katalog(2) + "\\JAN.fan" +
                         platform::text::_p(" do bazy pos`redniej")));
}

// Lines the reader refuses, each with the report lines it gives and what stays stored.
struct Refusal {
    const char* what;
    std::string headers, items;
    std::vector<std::string> numbers_left;  // SET_NAGL numer of what is stored
    int items_left;
    std::string said;  // a report line (display form of the backtick text)
};

class RefusalTest : public ReaderTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, TheDocumentIsWithdrawnAndSaid) {
    const Refusal& c = GetParam();
    device_file("JAN.fan", c.headers);
    device_file("JAN.fae", c.items);
    ASSERT_TRUE(vs::set_f2b(1, report)) << c.what;
    std::vector<std::string> numbers = rows("set_nagl", {"numer"});
    EXPECT_EQ(numbers, c.numbers_left) << c.what;
    EXPECT_EQ(static_cast<int>(rows("set_poz", {"kod"}).size()), c.items_left) << c.what;
    EXPECT_TRUE(reported(platform::text::_p(c.said))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusalTest,
    ::testing::Values(
        // A total that is no number is no zero: the document is not copied.
        Refusal{"total not a number",
                header("12", "1", "12,5x") + header("12", "2", "3"),
                item("A", "1", "3", "2"),
                {"2"},
                1,
                "Dokument:FAK nr: 1- nie skopiowany"},
        // An item whose own header is missing finds none, even when a longer number starts
        // with its number.
        Refusal{"item of a missing header",
                header("12", "123", "5"),
                item("A", "1", "5", "123") + item("B", "1", "5", "12"),
                {"123"},
                1,
                "Brak nagl`o`wka dokumentu nr: 12"},
        // An item the parser refuses withdraws the whole document, items read before too.
        Refusal{"bad item",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "one", "5", "1") + item("C", "1", "5", "2"),
                {"2"},
                1,
                "Dokument:FAK nr: 1- nie skopiowany"},
        // The last header line cut inside (no CR LF): said, not stored.
        Refusal{"cut last header",
                header("12", "1", "5") + header("12", "2", "5").substr(0, 40),
                "",
                {"1"},
                0,
                "Linia niepel`na na kon`cu pliku - dane nie skopiowane"},
        // A header line of 13 fields is shorter than 16 empty fields: still read when last,
        // and refused by its parser for the missing fields rather than dropped unseen.
        Refusal{"short last header",
                header("12", "1", "5") + quoted({"1", "2", "3"}),
                "",
                {"1"},
                0,
                "Bl`a`d odczytu w linii: 2"},
        // A line longer than the buffer is refused as one line; the next line is read.
        Refusal{"line too long",
                quoted({"12", std::string(160, 'x')}) + header("12", "2", "5"),
                "",
                {"2"},
                0,
                "Linia dl`ux`sza nix` 148 znako`w - dane nie skopiowane"},
        // Values the device must not write: the document is refused whole, said with what
        // was wrong, and the other document of the file is read.
        Refusal{"total too wide for its column",
                header("12", "1", "123456789012345") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Wartos`c` spoza zakresu w polu suma: 123456789012345"},
        Refusal{"amount paid too wide",
                header("12", "1", "5", "99999999999999") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Wartos`c` spoza zakresu w polu wpl`ata: 99999999999999"},
        Refusal{"discount 150",
                header_with(16, "150") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Rabat spoza zakresu od 0 do 100: 150"},
        Refusal{"discount -20",
                header_with(16, "-20") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Rabat spoza zakresu od 0 do 100: -20"},
        Refusal{"month 13",
                header_with(3, "2413") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Niepoprawna data w polu miesia`ca: \"2413\""},
        Refusal{"customer code longer than its column",
                header("1234567", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Zbyt dl`ugi kod kontrahenta: \"1234567\""},
        Refusal{"NUL in the customer code",
                header(std::string("1\0"
                                   "2",
                                   3),
                       "1", "5") +
                    header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Niedozwolony znak w polu: kod kontrahenta"},
        Refusal{"document number longer than its column",
                header("12", "12345", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1234") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Zbyt dl`ugi numer dokumentu: \"12345\""},
        // A sale below zero, a number that names no document, a quote in a customer code.
        Refusal{"a negative total",
                header("12", "1", "-5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Ujemna suma dokumentu: -5"},
        Refusal{"document number abc",
                header("12", "abc", "5") + header("12", "2", "5"),
                item("B", "1", "5", "2"),
                {"2"},
                1,
                "Niepoprawny numer dokumentu: \"abc\""},
        Refusal{"document number -1",
                header("12", "-1", "5") + header("12", "2", "5"),
                item("B", "1", "5", "2"),
                {"2"},
                1,
                "Niepoprawny numer dokumentu: \"-1\""},
        Refusal{"a quote in the customer code",
                header("1'2", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Niedozwolony znak w polu: kod kontrahenta"},
        // The same number twice: neither document is copied, nor their items.
        Refusal{"the same document number twice",
                header("12", "1", "5") + header("12", "1", "7") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Numer dokumentu powto`rzony w pliku: 1"},
        Refusal{"NUL in a goods code",
                header("12", "1", "5") + header("12", "2", "5"),
                item(std::string("A\0B", 3), "1", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Niedozwolony znak w polu: kod towaru"},
        Refusal{"quantity -2",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("A", "-2", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Ilos`c` musi byc` wie`ksza od zera: -2"},
        Refusal{"quantity 0",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "0", "5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Ilos`c` musi byc` wie`ksza od zera: 0"},
        Refusal{"price -50.5",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "-50.5", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Ujemna cena: -50.5"},
        Refusal{"price too wide",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "1234567890123456", "1") + item("B", "1", "5", "2"),
                {"2"},
                1,
                "Wartos`c` spoza zakresu w polu cena: 1234567890123456"},
        // An item line lost whole withdraws its document: the one its bytes still name, or,
        // when they name none, every document of the file.
        Refusal{"item line too long",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2") +
                    quoted({"C", "1", "5", "1", std::string(80, 'x')}),
                {"2"},
                1,
                "Dokument:FAK nr: 1- nie skopiowany"},
        Refusal{"item line too long before its number",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + quoted({std::string(80, 'x'), "1", "5", "2"}) +
                    item("B", "1", "5", "2"),
                {},
                0,
                "Pozycja bez numeru dokumentu - dokumenty pliku nie skopiowane"},
        Refusal{"last item line cut",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + item("B", "1", "5", "2") +
                    item("C", "1", "5", "2").substr(0, 16),
                {"1"},
                1,
                "Dokument:FAK nr: 2- nie skopiowany"},
        Refusal{"item line without its number",
                header("12", "1", "5") + header("12", "2", "5"),
                item("A", "1", "5", "1") + quoted({"B", "1", "5"}) + item("C", "1", "5", "2"),
                {},
                0,
                "Pozycja bez numeru dokumentu - dokumenty pliku nie skopiowane"},
        // A bare (unquoted) number field cannot be cut.
        Refusal{"unquoted number",
                header("12", "1", "5") + "\"12\",\"240312\",\"2402\",3\r\n",
                "",
                {"1"},
                0,
                "Bl`a`d odczytu w linii: 2"}));

// An invoice return's line carries the returned quantity with its sign; a quantity of 0 returns
// nothing and is refused: its document is withdrawn, the next one (1 returned) is stored.
TEST_F(ReaderTest, AReturnLineOfQuantityZeroIsRefused) {
    device_file("JAN.fkn", header("12", "1", "5", "0", "7", "240301") +
                               header("12", "2", "5", "0", "7", "240301"));
    device_file("JAN.fke", item("A", "0", "5", "1") + item("B", "-1", "5", "2"));
    ASSERT_TRUE(vs::set_f2b(3, report));
    EXPECT_EQ(rows("set_nagl", {"numer"}), std::vector<std::string>{"2"});
    EXPECT_EQ(rows("set_poz", {"kod", "ile"}), std::vector<std::string>{"B|-1.00"});
    EXPECT_TRUE(reported(platform::text::_p("Dokument:FKZ nr: 1- nie skopiowany")));
}

TEST_F(ReaderTest, ALineTooLongIsOneRefusalNotSeveral) {
    device_file("JAN.fan", quoted({"12", std::string(400, 'x')}) + header("12", "2", "5"));
    device_file("JAN.fae", "");
    ASSERT_TRUE(vs::set_f2b(1, report));
    int refusals = 0;
    for (const std::string& l : report_lines())
        if (l.rfind(platform::text::_p("Bl`a`d odczytu w linii"), 0) == 0) ++refusals;
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(rows("set_nagl", {"numer"}), std::vector<std::string>{"2"});
}

TEST_F(ReaderTest, MissingFilesAndSymbolsSkipTheKind) {
    ASSERT_TRUE(vs::set_f2b(2, report));
    EXPECT_TRUE(reported("Brak pliku: " + platform::suite::set_katalog(2) + "\\JAN.ran"));
    change_device({{"doki", Value("FAK???")}});
    device_file("JAN.ran", header("12", "1", "5"));
    device_file("JAN.rae", "");
    ASSERT_TRUE(vs::set_f2b(2, report));
    EXPECT_TRUE(reported(platform::text::_p("Brak symbolu dokumentu dla rach. uproszcz.")));
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
}

TEST_F(ReaderTest, AUserIdentifierThatLeavesTheFolderNamesNoFile) {
    change_device({{"uzytkownik", Value("../JAN")}});
    device_file("JAN.fan", header("12", "1", "5"));
    device_file("JAN.fae", "");
    ASSERT_TRUE(vs::set_f2b(1, report));
    EXPECT_TRUE(reported(platform::text::_p("Niedozwolona nazwa ux`ytkownika SETa: ../JAN")));
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
}

TEST_F(ReaderTest, TransactionsHoldInvoicesAndReturns) {
    change_device({{"typ_plikow", Value(2)}});
    const auto tx = [](const std::string& type, const std::string& number, const std::string& pn,
                       const std::string& pd) {
        return quoted({type, "12", "", "240312", "2403", "240320", number, "P", "99.5", "", "90",
                       pn, pd, "", "3"});
    };
    device_file("JAN.una", tx("FA", "0042", "9", "240101") + tx("KO", "57", "0042", "240312"));
    device_file("JAN.uel",
                quoted({"FA", "A1", "4", "10", "0042", "0", "0", "2"}) +
                    quoted({"KO", "A1", "3", "", "57", "5", "10"}) +
                    quoted({"KO", "A1", "1", "", "1", "1", "10"}));  // no return 1 stored
    ASSERT_TRUE(vs::set_f2b(1, report));
    // Every header field from its own field of the line: the number from field 7, as read.
    EXPECT_EQ(rows("set_nagl", {"kontrahent", "skrkontr", "dokument", "rodz_dok", "datas", "data",
                                "termin", "numer", "platnosc", "suma", "wplata", "pierw_nr",
                                "pierw_data", "rabat", "status"}),
              (std::vector<std::string>{
                  "    12|NOWAK|FAK|1.00|20240312|20240331|20240320|0042|P|99.50|90.00||        "
                  "|3.00|1.00",
                  "    12|NOWAK|FKZ|3.00|20240312|20240331|20240320|57|P|99.50|90.00|0042|20240312"
                  "|3.00|1.00"}));
    EXPECT_EQ(rows("set_poz", {"dokument", "fa", "ile", "cena", "rabat"}),
              (std::vector<std::string>{"FAK|0042|4.00|10.00|2.00", "FKZ|57|2.00|10.00|0.00"}));
    EXPECT_TRUE(reported(platform::text::_p("Brak nagl`o`wka dokumentu nr: 1")));
}

// While a transaction line is read the status row names its kind by the line's type and its
// number; a line whose discount is not quoted fails there, its message over that row.
TEST_F(ReaderTest, ATransactionLineShowsItsKindAndNumberWhileRead) {
    change_device({{"typ_plikow", Value(2)}});
    const auto tx = [](const std::string& type, const std::string& number) {
        std::string line = quoted({type, "12", "", "240312", "2403", "240320", number, "P", "9", "",
                                   "9", "1", "240101", ""});
        return line.substr(0, line.size() - 2) + ",3\r\n";  // the discount unquoted
    };
    device_file("JAN.una", tx("FA", "0042") + tx("KO", "57"));
    device_file("JAN.uel", "");
    std::string first, second;
    keys().action([&] { first = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    keys().action([&] { second = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    ASSERT_TRUE(vs::set_f2b(1, report));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(first.find(" Faktura nr: 0042"), std::string::npos) << first;
    EXPECT_NE(second.find(" Zwrot faktury nr: 57"), std::string::npos) << second;
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
}

TEST_F(ReaderTest, OrdersOfThirteenFieldsAreRead) {
    change_device({{"typ_plikow", Value(2)}, {"doki", Value(std::string(27, ' ') + "ZAM")}});
    // The last order line is shorter than sixteen empty fields would be.
    device_file("JAN.zan",
                quoted({"12", "240312", "2403", "7", "", "G", "", "1", "", "", "", "", "0"}));
    device_file("JAN.zae", quoted({"A1", "2", "3", "7", "4"}) + quoted({"A1", "2", "3", "7"}));
    ASSERT_TRUE(vs::set_f2b(10, report));
    // The second item lacks the order's discount field: the order is withdrawn whole.
    EXPECT_TRUE(rows("set_nagl", {"numer"}).empty());
    EXPECT_TRUE(rows("set_poz", {"kod"}).empty());
    EXPECT_TRUE(reported("Dokument:ZAM nr: 7- nie skopiowany"));
}

TEST_F(ReaderTest, AnOrderWithItsDiscountedItemsIsStored) {
    change_device({{"typ_plikow", Value(2)}, {"doki", Value(std::string(27, ' ') + "ZAM")}});
    device_file("JAN.zan",
                quoted({"12", "240312", "2403", "7", "", "G", "", "1", "", "", "", "", "0"}));
    device_file("JAN.zae", quoted({"A1", "2", "3", "7", "4"}));
    ASSERT_TRUE(vs::set_f2b(10, report));
    EXPECT_EQ(rows("set_nagl", {"dokument", "rodz_dok", "numer", "status"}),
              std::vector<std::string>{"ZAM|10.00|7|1.00"});
    EXPECT_EQ(rows("set_poz", {"dokument", "fa", "rabat"}), std::vector<std::string>{"ZAM|7|4.00"});
}

}  // namespace
