// The summary of linked cartons and foils issued in a period: only issue notes carried over onto
// a secondary sales document count, sorted by that document's VAT register kind; a line's later
// carton item replaces an earlier one; a missing packaging card is told and yields zeros.
#include <gtest/gtest.h>

#include "packaging/packaging.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"

using namespace packaging_testing;

namespace {

class Pack6IssueSummary : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        set("sp_dokpelu", Value("Wz |Wx "));  // the second entry is incomplete: one kind
        kind("Fv ", "FV");
        kind("Fe ", "EX");
        kind("Fo ", "  ");
        card("KART", 1, 0, 0, {{"waga_net", Value(0.5)}});
        card("FOL", 1, 0, 0, {{"waga_net", Value(0.1)}});
    }
    void kind(const char* dok, const char* ewid) {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(dok)},
                         {"rodz_ewid", Value(ewid)}});
    }
    void header(const char* odn, const char* dok, const char* nr, platform::Date day,
                int wtorny = 0, const std::string& opis = "") {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(dok)},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(day)},
                         {"wtorny", Value(wtorny)},
                         {"opis", Value(opis)}});
    }
    // An issue note carried over onto the sales document of the kind and number given.
    void note(const char* odn, platform::Date day, const char* sale_kind, const char* sale_nr,
              platform::Date sale_day) {
        header(odn, "Wz ", (std::string("WZ/") + odn).c_str(), day, 2,
               std::string(sale_kind) + " " + platform::padr(sale_nr, 50) + " " +
                   platform::dtoc(sale_day));
    }
    void item(const char* odn, const char* nr, const char* mat, double ilosc,
              const char* pow = "     ", const char* rodz = " ") {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(nr)},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(ilosc)},
                        {"nr_poz_pow", Value(pow)},
                        {"rodz_opak", Value(rodz)}});
    }
    // The goods line 1 of a note with its cartons and foil.
    void lines(const char* odn, double cartons, double foils) {
        item(odn, "    1", "TOWAR", 10);
        item(odn, "    0", "KART", 1, "    1", "K");  // replaced by the later carton item
        item(odn, "    0", "KART", cartons, "    1", "K");
        item(odn, "    0", "FOL", foils, "    1", "F");
        item(odn, "    0", "FOL", 9, "     ", "F");  // bound to no line
    }
    const platform::Date march5 = platform::make_date(2024, 3, 5);
    const platform::Date march31 = platform::make_date(2024, 3, 31);
};

TEST_F(Pack6IssueSummary, CartonsAndFoilsByTheSaleDocumentsRegisterKind) {
    header("000010", "Fv ", "FV/1", march5);
    header("000011", "Fe ", "FE/1", march5);
    header("000012", "Fo ", "FO/1", march5);
    note("000001", march5, "Fv ", "FV/1", march5);
    lines("000001", 4, 2);
    note("000002", march31, "Fe ", "FE/1", march5);  // the period's last day counts
    lines("000002", 3, 1);
    note("000003", march5, "Fo ", "FO/1", march5);  // a register kind of none: left out
    lines("000003", 7, 7);
    header("000004", "Wz ", "WZ/4", march5);  // not carried over
    lines("000004", 8, 8);
    note("000005", platform::make_date(2024, 4, 1), "Fv ", "FV/1", march5);  // after the end
    lines("000005", 6, 6);
    packaging::IssueSummary s{};
    ASSERT_TRUE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    EXPECT_DOUBLE_EQ(s[0][0][0], 4);
    EXPECT_DOUBLE_EQ(s[0][0][1], 2);
    EXPECT_DOUBLE_EQ(s[1][0][0], 2);
    EXPECT_NEAR(s[1][0][1], 0.2, 1e-9);
    EXPECT_DOUBLE_EQ(s[0][1][0], 3);
    EXPECT_DOUBLE_EQ(s[0][1][1], 1.5);
    EXPECT_DOUBLE_EQ(s[1][1][0], 1);
    EXPECT_DOUBLE_EQ(s[0][2][0], 0);
    EXPECT_DOUBLE_EQ(s[1][2][0], 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// A kind of the setting without its closing separator is no kind of it: with "Wx |Wz " only Wx
// counts, so the period's Wz notes give nothing.
TEST_F(Pack6IssueSummary, AnIncompleteLastKindOfTheSettingIsNotCounted) {
    set("sp_dokpelu", Value("Wx |Wz "));
    header("000010", "Fv ", "FV/1", march5);
    note("000001", march5, "Fv ", "FV/1", march5);
    lines("000001", 4, 2);
    packaging::IssueSummary s{};
    ASSERT_TRUE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    for (int k = 0; k < 2; ++k)
        for (int r = 0; r < 3; ++r) EXPECT_DOUBLE_EQ(s[k][r][0], 0) << k << " " << r;
}

// Two notes carried onto sales documents of one register kind add up: 4 + 3 cartons of 0.5 kg
// and 2 + 1 foils of 0.1 kg.
TEST_F(Pack6IssueSummary, NotesOfOneRegisterKindAddUp) {
    header("000010", "Fv ", "FV/1", march5);
    note("000001", march5, "Fv ", "FV/1", march5);
    lines("000001", 4, 2);
    note("000002", march5, "Fv ", "FV/1", march5);
    lines("000002", 3, 1);
    packaging::IssueSummary s{};
    ASSERT_TRUE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    EXPECT_DOUBLE_EQ(s[0][0][0], 7);
    EXPECT_DOUBLE_EQ(s[0][0][1], 3.5);
    EXPECT_DOUBLE_EQ(s[1][0][0], 3);
    EXPECT_NEAR(s[1][0][1], 0.3, 1e-9);
}

// The count of a kind's headers takes a scope of its own on the headers' order by kind and date;
// the scope the caller had set on that order is there again afterwards.
TEST_F(Pack6IssueSummary, TheCallersScopeOfTheHeadersComesBack) {
    header("000010", "Fv ", "FV/1", march5);
    note("000001", march5, "Fv ", "FV/1", march5);
    lines("000001", 4, 2);
    db::WorkArea& n = area("naglowek");
    n.set_order(1);
    db::cmx_set_scope(n, 0, Value("00011"));
    db::cmx_set_scope(n, 1, Value("00011"));
    n.set_order(3);
    packaging::IssueSummary s{};
    ASSERT_TRUE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    EXPECT_DOUBLE_EQ(s[0][0][0], 4);
    EXPECT_EQ(n.order_number(), 3);
    n.set_order(1);
    EXPECT_EQ(db::cmx_set_scope(n, 0, Value()).as_str(), "00011");
    EXPECT_EQ(db::cmx_set_scope(n, 1, Value()).as_str(), "00011");
}

TEST_F(Pack6IssueSummary, AProblemIsToldAndLeavesZeros) {
    header("000010", "Fv ", "FV/1", march5);
    note("000001", march5, "Fv ", "FV/1", march5);
    lines("000001", 4, 2);
    note("000002", march5, "Fv ", "FV/9", march5);  // its sale document is missing
    lines("000002", 1, 1);
    stock_testing::ScreenShot said;
    keys().action(said.take()).key(platform::term::K_ENTER);
    packaging::IssueSummary s{};
    EXPECT_FALSE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    EXPECT_NE(said.text.find("Nie znaleziono dokumentu wtórnego:"), std::string::npos) << said.text;
    EXPECT_NE(said.text.find("Fv nr FV/9 z dnia"), std::string::npos) << said.text;
    EXPECT_DOUBLE_EQ(s[0][0][0], 0);
    EXPECT_DOUBLE_EQ(s[1][0][0], 0);
    // A packaging card that is missing: told with its code and warehouse.
    item("000001", "    0", "NIEMA", 1, "    1", "K");
    keys().action(said.take()).key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);  // the missing sale document again
    EXPECT_FALSE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    EXPECT_NE(said.text.find("Opakowanie NIEMA, magazyn   1"), std::string::npos) << said.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// Cards kept per purchase price carry their own price, not 0: the packaging of a note is found
// by its code and warehouse all the same. A note carried onto an intra-Community delivery (WD)
// fills the third column alone: 5 cartons of 0.4 kg, 2 foils of 0.05 kg.
TEST_F(Pack6IssueSummary, PricedCardsCountAndAnIntraCommunityDeliveryHasItsOwnColumn) {
    set("sp_ceny", Value(true));
    card("KARTP", 2, 3.75, 0, {{"waga_net", Value(0.4)}});
    card("FOLP", 2, 0.2, 0, {{"waga_net", Value(0.05)}});
    kind("Fw ", "WD");
    header("000010", "Fw ", "FW/1", march5);
    note("000001", march5, "Fw ", "FW/1", march5);
    item("000001", "    1", "TOWAR", 10);
    add("pozycje", {{"przeds", Value("0001")}, {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")}, {"nr_poz", Value("    0")},
                    {"material", Value("KARTP")}, {"magazyn", Value(2)}, {"ilosc", Value(5.0)},
                    {"nr_poz_pow", Value("    1")}, {"rodz_opak", Value("K")}});
    add("pozycje", {{"przeds", Value("0001")}, {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")}, {"nr_poz", Value("    0")},
                    {"material", Value("FOLP")}, {"magazyn", Value(2)}, {"ilosc", Value(2.0)},
                    {"nr_poz_pow", Value("    1")}, {"rodz_opak", Value("F")}});
    packaging::IssueSummary s{};
    ASSERT_TRUE(packaging::t_oblpods(platform::make_date(2024, 3, 1), march31, s));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_DOUBLE_EQ(s[0][2][0], 5);
    EXPECT_DOUBLE_EQ(s[0][2][1], 2);
    EXPECT_DOUBLE_EQ(s[1][2][0], 2);
    EXPECT_NEAR(s[1][2][1], 0.1, 1e-9);
    for (int kind = 0; kind < 2; ++kind)
        for (int column = 0; column < 2; ++column)
            for (int amount = 0; amount < 2; ++amount)
                EXPECT_DOUBLE_EQ(s[kind][column][amount], 0) << kind << column << amount;
}

}  // namespace
