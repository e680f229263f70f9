// The unit price of a price kind (column 15) on sale and purchase printouts, through the item
// table as the document print calls it.
#include "tests/print/table/table_fixture.h"

using namespace print_table_testing;
using platform::Value;

TEST_F(PrinttablesTable, OtherPriceColumnByKind) {
    struct Case {
        const char* letter;
        bool gross_document;
        const char* price_kind;
        const char* expected;
    };
    const Case cases[] = {
        {"n", true, "sprzedaz", "100.00"},   // net taken out of the gross price
        {"b", true, "sprzedaz", "123.00"},   // the gross price as it is
        {"y", false, "sprzedaz", "123.00"},  // net price plus its VAT
        {" ", false, "sprzedaz", "123.00"},  // a blank letter: gross after discount
        {"n", false, "sprzedaz", "100.00"}, {"z", false, "zakup", "60.00"},  // the purchase price
    };
    add_card("T1", "Towar");
    int doc = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " " + c.price_kind);
        const std::string form(1, static_cast<char>('A' + doc));
        const std::string odn = "00000" + std::to_string(++doc);
        add_form(form, {{1, "1.0103  ", "Lp"}, {15, std::string("1.0210 ") + c.letter, "Cena"}});
        Item it{"T1", 1, c.gross_document ? 123.0 : 100.0, 60.0};
        add_document(odn, {it}, "", 1, c.gross_document);
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table(form, odn, t, c.price_kind, Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 10)), c.expected) << l[4];
    }
}

// The VAT-rate column with the letter "u" prints the rate as a number; a document dated before
// 5 July 1993 prints 0.00 there.
TEST_F(PrinttablesTable, VatRateColumnAsANumberAndBeforeTheTax) {
    add_card("T1", "Towar");
    add_form("A", {{1, "1.0103  ", "Lp"}, {10, "1.0206  u", "VAT"}});
    const std::pair<platform::Date, const char*> cases[] = {
        {platform::make_date(1993, 7, 4), "0.00"},
        {platform::make_date(1993, 7, 5), "23.00"},
        {platform::make_date(2024, 3, 15), "23.00"}};
    int doc = 0;
    for (const auto& [when, want] : cases) {
        SCOPED_TRACE(want);
        const std::string odn = "00000" + std::to_string(++doc);
        add_document(odn, {Item{"T1", 1, 100.0}});
        change("naglowek", area("naglowek").recno(), {{"data_dok", Value(when)}});
        ASSERT_TRUE(platform::tk::dev_open());
        Totals t;
        ASSERT_TRUE(print_table("A", odn, t, "sprzedaz", Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 5u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 6)), want) << l[4];
    }
}
