// The additional-data columns of the item table: columns 37-46 print the goods datum whose
// number the form record names in nr_pola37..46, columns 49-52 the item datum named by the
// continuation record's nr_pola49..52; a column whose number is empty prints blank.
#include "tests/print/table/table_fixture.h"

using namespace print_table_testing;
using platform::Value;

namespace {

class Print2AdditionalData : public PrinttablesTable {};

TEST_F(Print2AdditionalData, GoodsAndItemDataColumnsPrintTheDataTheFormNames) {
    add_form("D", {{1, "1.0103  ", "Lp"}, {37, "1.0212  ", "Kolor"}, {38, "1.0310 r", "Waga"}});
    platform::db::WorkArea& form = area("poz_fakt");
    const uint32_t rec = form.recno();
    change("poz_fakt", rec,
           {{"odnosnik", Value("FORM01")},
            {"nr_pola37", Value("   2")},
            {"nr_pola38", Value("   3")}});
    add_fields("poz_fa1", {{"przeds", Value("0001")},
                           {"zaklad", Value("1")},
                           {"odnosnik", Value("FORM01")},
                           {"P49", Value("1.0409  ")},
                           {"N49", Value("Partia")},
                           {"P50", Value("1.0505  ")},
                           {"N50", Value("Puste")},
                           {"nr_pola49", Value("   7")}});
    add_card("T1", "Towar");
    change("stan_mag", area("stan_mag").recno(), {{"id_mater", Value("0000001")}});
    add("materdod", {{"zaklad", Value("1")},
                     {"id_mater", Value("0000001")},
                     {"nr_pola", Value("   2")},
                     {"typ", Value("C")},
                     {"dlugosc", Value(20)},
                     {"wartosc", Value("CZERWONY")}});
    add("materdod", {{"zaklad", Value("1")},
                     {"id_mater", Value("0000001")},
                     {"nr_pola", Value("   3")},
                     {"typ", Value("N")},
                     {"dlugosc", Value(8)},
                     {"ulamek", Value(2)},
                     {"wartosc", Value("12.5")}});
    add_document("000001", {Item{"T1", 2, 10.0, 6.0}});
    add("pozydod", {{"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    1")},
                    {"nr_pola", Value("   7")},
                    {"typ", Value("C")},
                    {"dlugosc", Value(10)},
                    {"wartosc", Value("P-2024/7")}});
    platform::db::WorkArea& fa1 = area("poz_fa1");
    fa1.set_order(1);
    ASSERT_TRUE(fa1.seek(Value("00011FORM01")));
    area("naglowek").seek(Value("00011000001"));
    Totals t;
    ASSERT_TRUE(print_table("D", "000001", t));
    const std::string out = printed();
    EXPECT_NE(out.find("CZERWONY"), std::string::npos) << out;
    EXPECT_NE(out.find("     12.50"), std::string::npos) << out;
    EXPECT_NE(out.find("P-2024/7"), std::string::npos) << out;
}

// A number item datum prints in the picture of the width and decimals it was stored with: 12.5
// kept with width 6 and 2 decimals is " 12.50" (999.99), which fills a column 6 wide exactly;
// a text datum kept with blanks before it prints without them at the left of its column.
TEST_F(Print2AdditionalData, ItemDataPrintNumbersInTheirStoredWidthAndTextsWithoutOuterBlanks) {
    add_form("D", {{1, "1.0103  ", "Lp"}});
    platform::db::WorkArea& form = area("poz_fakt");
    change("poz_fakt", form.recno(), {{"odnosnik", Value("FORM02")}});
    add_fields("poz_fa1", {{"przeds", Value("0001")},
                           {"zaklad", Value("1")},
                           {"odnosnik", Value("FORM02")},
                           {"P49", Value("1.0206  ")},
                           {"N49", Value("Waga")},
                           {"nr_pola49", Value("   8")},
                           {"P50", Value("1.0308l ")},
                           {"N50", Value("Partia")},
                           {"nr_pola50", Value("   9")}});
    add_card("T1", "Towar");
    add_document("000002", {Item{"T1", 1, 10.0, 6.0}});
    add("pozydod", {{"zaklad", Value("1")},
                    {"odnosnik", Value("000002")},
                    {"nr_poz", Value("    1")},
                    {"nr_pola", Value("   8")},
                    {"typ", Value("N")},
                    {"dlugosc", Value(6)},
                    {"ulamek", Value(2)},
                    {"wartosc", Value("12.5")}});
    add("pozydod", {{"zaklad", Value("1")},
                    {"odnosnik", Value("000002")},
                    {"nr_poz", Value("    1")},
                    {"nr_pola", Value("   9")},
                    {"typ", Value("C")},
                    {"dlugosc", Value(8)},
                    {"wartosc", Value("  L-7")}});
    platform::db::WorkArea& fa1 = area("poz_fa1");
    fa1.set_order(1);
    ASSERT_TRUE(fa1.seek(Value("00011FORM02")));
    area("naglowek").seek(Value("00011000002"));
    Totals t;
    ASSERT_TRUE(print_table("D", "000002", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[4], "|  1 |  12.50 | L-7      |") << printed();
}

// The unit price per alternative unit: the item's sale price divided by the factor from the
// goods' unit to the unit the goods datum names. One of the unit 2 is 5 of the goods' unit 1,
// so the factor from 1 to 2 is 1/5 and 1.23 a piece is 6.15 for the unit 2; goods whose datum
// names no unit print no unit price.
TEST_F(Print2AdditionalData, UnitPriceOfTheAlternativeUnitIsThePriceTimesItsSize) {
    set("sp_jmjedn1", Value(5));
    add_form("U", {{1, "1.0103  ", "Lp"}, {33, "1.0210  ", "Cena jm"}});
    add_card("T1", "Towar");
    change("stan_mag", area("stan_mag").recno(),
           {{"id_mater", Value("0000001")}, {"jm", Value("     1")}});
    add("materdod", {{"zaklad", Value("1")},
                     {"id_mater", Value("0000001")},
                     {"nr_pola", Value("   5")},
                     {"typ", Value("S")},
                     {"dlugosc", Value(6)},
                     {"wartosc", Value("2")}});
    add("jm", {{"slownik", Value("P")},
               {"jm", Value("     2")},
               {"jm1", Value("     1")},
               {"mnoznik", Value(5)}});
    add_document("000001", {Item{"T1", 3, 1.23}});
    ASSERT_TRUE(platform::tk::dev_open());
    area("naglowek").seek(Value("00011000001"));
    Totals t;
    ASSERT_TRUE(print_table("U", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
    const auto l = printed_lines();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(platform::alltrim(l[4].substr(7, 10)), "6.15") << l[4];
}

}  // namespace

namespace {

// The quantity in the second unit: the item's quantity divided by the factor from the unit the
// goods datum names to the goods' own unit, then rounded, cut, raised to the next whole unit
// or left as it is by the setting of the remainder.
TEST_F(Print2AdditionalData, QuantityInTheSecondUnitByTheRemainderSetting) {
    set("sp_ilosc", Value(1));
    set("sp_jm2mag", Value(5));
    add_form("Q", {{1, "1.0103  ", "Lp"}, {36, "1.0210  ", "Ilosc jm2"}});
    add_card("T1", "Towar");
    change("stan_mag", area("stan_mag").recno(),
           {{"id_mater", Value("0000001")}, {"jm", Value("     1")}});
    add("materdod", {{"zaklad", Value("1")},
                     {"id_mater", Value("0000001")},
                     {"nr_pola", Value("   5")},
                     {"typ", Value("S")},
                     {"dlugosc", Value(6)},
                     {"wartosc", Value("2")}});
    // 1 of the unit 2 = 5 of the unit 1: 12 of the goods' unit are 2.4 of the second.
    add("jm", {{"slownik", Value("P")},
               {"jm", Value("     2")},
               {"jm1", Value("     1")},
               {"mnoznik", Value(5)}});
    // 12 make 2.4 of the second unit, 10 make 2 whole ones (never raised).
    add_document("000001", {Item{"T1", 12, 1.0}, Item{"T1", 10, 1.0}});
    const std::pair<int, const char*> cases[] = {{4, "3.0"}, {3, "2.0"}, {2, "2.0"}, {1, "2.4"}};
    for (const auto& [cut, want] : cases) {
        SCOPED_TRACE(cut);
        set("sp_cutjm2", Value(cut));
        ASSERT_TRUE(platform::tk::dev_open());
        area("naglowek").seek(Value("00011000001"));
        Totals t;
        ASSERT_TRUE(print_table("Q", "000001", t, "sprzedaz", Value("n"), Value::array(), 0));
        const auto l = printed_lines();
        ASSERT_GE(l.size(), 6u);
        EXPECT_EQ(platform::alltrim(l[4].substr(7, 10)), want) << l[4];
        EXPECT_EQ(platform::alltrim(l[5].substr(7, 10)), "2.0") << l[5];
    }
}

}  // namespace
