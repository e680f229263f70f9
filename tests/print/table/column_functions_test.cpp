// The unit price of a price kind (column 15) on sale and purchase printouts and the warehouse
// column of a linked move (18), through the item table as the document print calls it.
#include "tests/print/table/table_fixture.h"

#include "platform/suite/vat_rates.h"
#include "tests/support/oss_rates.h"

#include <tuple>

using namespace print_table_testing;
using platform::Value;

TEST_F(PrinttablesTable, OtherPriceColumnByKind) {
    struct Case {
        const char* letter;
        bool gross_document;
        const char* price_kind;
        const char* expected;
        double discount = 0;  // percent taken off the price of the line
    };
    const Case cases[] = {
        {"n", true, "sprzedaz", "100.00"},   // net taken out of the gross price
        {"b", true, "sprzedaz", "123.00"},   // the gross price as it is
        {"y", false, "sprzedaz", "123.00"},  // net price plus its VAT
        {" ", false, "sprzedaz", "123.00"},  // a blank letter: gross after discount
        {"n", false, "sprzedaz", "100.00"},
        {"z", false, "zakup", "60.00"},  // the purchase price
        // With 10% off (gross 123.00 -> 110.70, net 100.00 -> 90.00) "n" and "b" keep the
        // price before the discount, "x" and "y" take the one after it: 110.70 less its VAT
        // share 20.70 is 90.00; 90.00 plus 23% is 110.70; 100.00 plus 23% is 123.00.
        {"n", true, "sprzedaz", "100.00", 10},
        {"x", true, "sprzedaz", "90.00", 10},
        {"b", true, "sprzedaz", "123.00", 10},
        {"y", true, "sprzedaz", "110.70", 10},
        {"n", false, "sprzedaz", "100.00", 10},
        {"x", false, "sprzedaz", "90.00", 10},
        {"b", false, "sprzedaz", "123.00", 10},
        {"y", false, "sprzedaz", "110.70", 10},
    };
    add_card("T1", "Towar");
    int doc = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " " + c.price_kind + " " + std::to_string(c.discount));
        const std::string form(1, static_cast<char>('A' + doc));
        const std::string odn = platform::padl(std::to_string(++doc), 6, '0');
        add_form(form, {{1, "1.0103  ", "Lp"}, {15, std::string("1.0210 ") + c.letter, "Cena"}});
        Item it{"T1", 1, c.gross_document ? 123.0 : 100.0, 60.0};
        if (c.discount != 0) it.cena_pobon = it.cena_sp * (100 - c.discount) / 100;
        add_document(odn, {it}, "", 1, c.gross_document);
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table(form, odn, t, c.price_kind, Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 10)), c.expected) << l[4];
    }
}

// The other price in the document's currency (column 31) and the value at it (column 32):
// 3 units at 400.00 PLN, 100.00 EUR at the rate 4; the gross price after discount of a net
// document is 100.00 + 23% = 123.00 EUR and the value 3 x 123.00 = 369.00 EUR, which is also
// the currency total of that column.
TEST_F(PrinttablesTable, OtherPriceAndItsValueInTheDocumentsCurrency) {
    add_card("E1", "Usluga");
    std::vector<ColumnDef> cols = {{1, "1.0103  ", "Lp"}};
    for (int c = 2; c <= 30; ++c) cols.push_back({c, "", ""});
    cols.push_back({31, "1.0210 y", "Cena EUR"});
    cols.push_back({32, "1.0312  ", "Wart. EUR"});
    add_form("A", cols);
    add_document("000001", {{"E1", 3, 400.00, 0, "S", 0, "t", 4.0}}, "EUR");
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 5u);
    std::vector<std::string> cells;
    for (size_t from = 1, bar; (bar = l[4].find('|', from)) != std::string::npos; from = bar + 1)
        cells.push_back(platform::alltrim(l[4].substr(from, bar - from)));
    EXPECT_EQ(cells, (std::vector<std::string>{"1", "123.00", "369.00"})) << l[4];
    EXPECT_NEAR(t.ww_dod.num(), 369.00, 1e-6);
}

// The VAT-rate column with the letter "u" prints the rate's share of a gross amount as a number
// (23 %: 23 * 100 / 123 = 18.699..., printed 18.70); a document dated before 5 July 1993 prints
// 0.00 there.
TEST_F(PrinttablesTable, VatRateColumnAsANumberAndBeforeTheTax) {
    add_card("T1", "Towar");
    add_form("A", {{1, "1.0103  ", "Lp"}, {10, "1.0206  u", "VAT"}});
    // 8 %: 8 * 100 / 108 = 7.407..., printed 7.41.
    const std::tuple<platform::Date, const char*, const char*> cases[] = {
        {platform::make_date(1993, 7, 4), "S", "0.00"},
        {platform::make_date(1993, 7, 5), "S", "18.70"},
        {platform::make_date(2024, 3, 15), "S", "18.70"},
        {platform::make_date(2024, 3, 15), "T", "7.41"}};
    int doc = 0;
    for (const auto& [when, symbol, want] : cases) {
        SCOPED_TRACE(want);
        const std::string odn = "00000" + std::to_string(++doc);
        Item item{"T1", 1, 100.0};
        item.vat_symbol = symbol;
        add_document(odn, {item});
        change("naglowek", area("naglowek").recno(), {{"data_dok", Value(when)}});
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table("A", odn, t, "sprzedaz", Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 6)), want) << l[4];
    }
}

// On an OSS document the column prints the exact share of the line's OSS rate, named by its
// identifier in the suite's OSS table (7 % is 1 there, 19 % is 2), never by a position in the
// rates in force (1 "A" 19 %, 2 "B" 7 %): 7 * 100 / 107 = 6.54, 19 * 100 / 119 = 15.97.
TEST_F(PrinttablesTable, VatRateColumnOfAnOssLineTakesTheShareOfItsOssRate) {
    ASSERT_TRUE(platform::suite::load_vat_rates(
        {{1, "DE", 1, "A", 19, "19%", true}, {1, "DE", 2, "B", 7, "7%", true}}, 1, "DE"));
    zel_test::add_oss_rates({{1, "DE", 7, "O"}, {2, "DE", 19, "P"}});
    set("os_panstwo", Value("DE"));
    add_card("T1", "Towar");
    add_form("A", {{1, "1.0103  ", "Lp"}, {10, "1.0206  u", "VAT"}});
    const std::pair<double, const char*> cases[] = {{1, "6.54"}, {2, "15.97"}};
    int doc = 0;
    for (const auto& [id, want] : cases) {
        SCOPED_TRACE(want);
        const std::string odn = "00000" + std::to_string(++doc);
        Item item{"T1", 1, 100.0};
        item.vat_symbol = id == 1 ? "B" : "A";
        add_document(odn, {item});
        change("pozycje", area("pozycje").recno(), {{"id_st_oss", Value(id, 3, 0)}});
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table("A", odn, t, "sprzedaz", Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 6)), want) << l[4];
    }
}

// The stock remarks column: a sale printout prints the goods card's remarks; a purchase
// printout prints those of the item's own lot (goods, purchase price and warehouse), and those
// of the card when no lot has that price.
TEST_F(PrinttablesTable, StockRemarksOfThePurchasedLot) {
    set("sp_ceny", Value(false));
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("11")},
                     {"material", Value("T1")},
                     {"magazyn", Value(1)},
                     {"nazwa_mat", Value("Towar")},
                     {"jm", Value("szt")},
                     {"vat_symbol", Value("S")},
                     {"uwagi", Value("karta")},
                     {"aktualny", Value(true)}});
    for (const auto& [price, remark] : {std::pair{60.0, "partia 60.00"}, {60.40, "partia 60.40"}})
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("0 ")},
                         {"material", Value("T1")},
                         {"magazyn", Value(1)},
                         {"cena", Value(price)},
                         {"nazwa_mat", Value("Towar")},
                         {"uwagi", Value(remark)}});
    struct Case {
        double cena;
        const char* price_kind;
        const char* expected;
    };
    const Case cases[] = {{60.40, "zakup", "partia 60.40"},
                          {60.0, "zakup", "partia 60.00"},
                          {61.0, "zakup", "karta"},
                          {60.40, "sprzedaz", "karta"}};
    int doc = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cena) + " " + c.price_kind);
        const std::string form(1, static_cast<char>('A' + doc));
        const std::string odn = platform::padl(std::to_string(++doc), 6, '0');
        add_form(form, {{1, "1.0103  ", "Lp"}, {17, "1.0220  l", "Uwagi"}});
        add_document(odn, {Item{"T1", 1, 100.0, c.cena}});
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table(form, odn, t, c.price_kind, Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 20)), c.expected) << l[4];
    }
}

// The value at the other price of a gross document's line (the total handed back for the
// printout) takes the net price with its VAT share rounded first: 10.01 gross at 23 % less
// 1.87 (1.8719) is 8.14, and 100 units are worth 814.00, not 813.81.
TEST_F(PrinttablesTable, TheNetPriceOfAGrossLineTakesItsRoundedVatShare) {
    add_card("T1", "Towar");
    add_form("A", {{1, "1.0103  ", "Lp"}, {15, "1.0210 n", "Cena"}});
    add_document("000001", {{"T1", 100, 10.01, 6.0}}, "", 1, true);
    Totals t;
    ASSERT_TRUE(print_table("A", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(platform::alltrim(l[4].substr(7, 10)), "8.14") << l[4];
    EXPECT_NEAR(t.wart_dod.num(), 814.00, 1e-6);
}

// Column 18 of a document printed with its linked move shows the warehouse of the move's item of
// the same number (2), not the document's own (1); without the link, the document's own.
TEST_F(PrinttablesTable, TheWarehouseColumnOfALinkedMoveIsTheMovesItems) {
    add_card("T1", "Towar");
    add_form("A", {{1, "1.0103  ", "Lp"}, {18, "1.0203  ", "Mag"}});
    add_document("000001", {{"T1", 1, 10, 6}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000002")},
                    {"nr_poz", Value("    1")},
                    {"material", Value("T1")},
                    {"magazyn", Value(2)},
                    {"grupa", Value("t")},
                    {"ilosc", Value(1.0)}});
    for (const char* linked : {"000002", ""}) {
        SCOPED_TRACE(linked);
        auto& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011000001")));
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print::druk_poz(Value("A"), Value("000001"), Value("sprzedaz"), Value("n"),
                                    Value(platform::make_date(2024, 3, 15)), Value(), t.w_obl,
                                    t.w_pod, t.w_bon, t.brut, Value::array(), Value(0), byl_kom,
                                    t.wart_dod, Value(linked), Value(false), nr_str, t.ww_obl,
                                    t.ww_pod, t.ww_bon, t.w_brut, t.ww_dod));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        std::vector<std::string> cells;
        for (size_t from = 1, bar; (bar = l[4].find('|', from)) != std::string::npos;
             from = bar + 1)
            cells.push_back(platform::alltrim(l[4].substr(from, bar - from)));
        EXPECT_EQ(cells, (std::vector<std::string>{"1", *linked ? "2" : "1"})) << l[4];
    }
}
