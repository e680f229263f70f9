// The price at which stocktaking printouts value a line (_DAJ_CENKE) by price kind, mode and
// source, and the operator's choice of kind and mode (_RODZ_CEN) kept in the parameter file.
#include "platform/suite/params.h"
#include "platform/term/keys.h"
#include "tests/stock/stock_engine_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

// SetUp seeds one row for each place a price can come from, every one with a different amount, so
// the value returned shows which row and which field were read. The tests only position the area
// they need and call _daj_cenke.
class StocktakingPrice : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        set("p_vat", Value(true));
        set("sp_narzut", Value(0));
        // The goods card holds 123.00 with VAT inside: at 23% that is 100.00 net, and its 10%
        // markup makes the gross price 123 x 1.1 = 135.30.
        gross_ = card("G", 1, 0, 5,
                      {{"cena1", Value(123.0)},
                       {"czy_brut", Value(true)},
                       {"vat_symbol", Value("S")},
                       {"narzut", Value(10.0)}});
        // The opposite case: 100.00 is net, so VAT is added to reach 123.00 and the markup alone
        // gives 110.00. The amount sits in cena2, so it answers to kind "2".
        net_ = card("N", 1, 0, 5,
                    {{"cena2", Value(100.0)},
                     {"czy_brut", Value(false)},
                     {"vat_symbol", Value("S")},
                     {"narzut", Value(10.0)}});
        // A lot of N with its own price, 4.5, and no sale price given here; a sale price asked
        // while it is current has to come from the card of N.
        lot_ = analytic("N", 1, 4.5, 5);
        // The third decimal in 7.777 is deliberate: the expected 7.78 shows that the result is
        // rounded to the grosz.
        add("pozycje", {{"material", Value("N")},
                        {"magazyn", Value(1)},
                        {"cena", Value(7.777)},
                        {"cena_sp", Value(20.0)}});
        add("tymczas", {{"material", Value("N")},
                        {"magazyn", Value(1)},
                        {"cena", Value(5.0)},
                        {"cena_sp", Value(10.0)}});
        // The euro test depends on this date: its exchange rate row carries the same day.
        add("naglowek", {{"data_dok", Value(platform::make_date(2024, 3, 15))}});
    }
    uint32_t gross_ = 0, net_ = 0, lot_ = 0;
};

TEST_F(StocktakingPrice, KindModeAndSourceGiveTheLinesUnitPrice) {
    struct Case {
        const char* name;
        const char* kind;
        double mode;
        Value source;
        uint32_t* on;  // the STAN_MAG record current before the call
        double price;
    };
    // Read together, the rows show the modes: 1 net, 2 net with markup, 3 gross, 4 gross with
    // markup. Kind "0" gives the plain purchase price whatever the mode. Source 1 reads the stock
    // record and 2 the work row, while 0 or an empty value reads the document line.
    const Case cases[] = {
        {"purchase price of the document line", "0", 3, Value(), &net_, 7.78},
        {"purchase price of the stock record", "0", 1, Value(1), &lot_, 4.5},
        {"purchase price of the work row", "0", 4, Value(2), &net_, 5.0},
        {"gross card price asked net", "1", 1, Value(0), &gross_, 100.0},
        {"gross card price asked gross with markup", "1", 4, Value(0), &gross_, 135.3},
        {"net card price asked gross", "2", 3, Value(0), &net_, 123.0},
        {"net card price with markup, from a lot of the goods", "2", 2, Value(0), &lot_, 110.0},
        {"the work row's net sale price asked gross", "4", 3, Value(2), &net_, 12.3},
        {"the document line's net sale price asked net", "4", 1, Value(0), &net_, 20.0},
        {"an unknown kind", "7", 1, Value(0), &net_, 0.0},
    };
    db::WorkArea& s = area("stan_mag");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.set_order(3);
        s.go_to(*c.on);
        // Another area than stan_mag is made current, so the checks after the call can tell
        // whether the selection, the record and the order were all put back.
        db::areas().select_area(area("tymczas").number());
        EXPECT_DOUBLE_EQ(stock::_daj_cenke(Value(c.kind), Value(c.mode), c.source, Value()),
                         c.price);
        EXPECT_EQ(s.recno(), *c.on);
        EXPECT_EQ(s.order_number(), 3);
        EXPECT_EQ(db::areas().current_area(), area("tymczas").number());
    }
}

// A card kept in euro (net sale price 2: 10.00 EUR) is valued in złoty at the euro's selling
// rate of the stocktaking's day, 4.1234: 10.00 x 4.1234 = 41.234, 41.23 net.
TEST_F(StocktakingPrice, ACardKeptInEuroIsValuedAtTheSellingRateOfTheDay) {
    const uint32_t euro = card("E", 1, 0, 5,
                               {{"cena2", Value(10.0)},
                                {"czy_brut", Value(false)},
                                {"vat_symbol", Value("S")},
                                {"waluta", Value("EUR")}});
    ASSERT_TRUE(db::_open_set("WALUTY", ""));
    // The three rates differ on purpose: 3.9 would give 39.00 and 3.95 would give 39.50, so only
    // the selling rate yields 41.23.
    add("waluty", {{"id_kurs", Value("000001")},
                   {"waluta", Value("EUR")},
                   {"data", Value(platform::make_date(2024, 3, 15))},
                   {"kurs_wal_z", Value(3.9)},
                   {"kurs_wal_s", Value(4.1234)},
                   {"kurs_sred", Value(3.95)}});
    db::WorkArea& s = area("stan_mag");
    s.set_order(3);
    s.go_to(euro);
    db::areas().select_area(area("tymczas").number());
    EXPECT_DOUBLE_EQ(stock::_daj_cenke(Value("2"), Value(1), Value(0), Value()), 41.23);
    db::_close_set("WALUTY");
}

TEST_F(StocktakingPrice, WithoutTheGoodsCardTheSalePriceIsZero) {
    // Only a lot of Z exists. Its own price of 3.0 must not stand in for the missing sale price.
    const uint32_t orphan = analytic("Z", 1, 3.0, 1);
    db::WorkArea& s = area("stan_mag");
    s.go_to(orphan);
    EXPECT_EQ(stock::_daj_cenke(Value("1"), Value(1), Value(0), Value()), 0);
    EXPECT_EQ(s.recno(), orphan);
}

TEST_F(StocktakingPrice, TheChoiceIsKeptInTheParameterFileAndEscChangesNothing) {
    using namespace platform::term;
    set("sp_zn_ceny", Value("1"));
    set("sp_rodz_ce", Value(4));
    // Esc in the mode menu after a sale price was picked.
    keys().key(K_DOWN).key(K_DOWN).key(K_ENTER).key(K_ESC);
    // The kind picked in the first menu must not be stored before the mode is confirmed, hence
    // both old values are checked.
    EXPECT_EQ(stock::_rodz_cen(), "-1");
    EXPECT_EQ(platform::memvar::text("sp_zn_ceny"), "1");
    EXPECT_EQ(platform::memvar::num("sp_rodz_ce"), 4);
    // The line's own sale price, gross: the two-row menu opens on NETTO (another group).
    keys().key(K_DOWN).key(K_DOWN).key(K_DOWN).key(K_ENTER).key(K_DOWN).key(K_ENTER);
    EXPECT_EQ(stock::_rodz_cen(), "4");
    EXPECT_EQ(platform::memvar::text("sp_zn_ceny"), "4");
    // The stored mode is not the row's position: the second of the two rows stores 3, gross.
    EXPECT_EQ(platform::memvar::num("sp_rodz_ce"), 3);
    // Read again from the file.
    set("sp_zn_ceny", Value("0"));
    set("sp_rodz_ce", Value(1));
    // Both variables were just overwritten with other values, so "4" and 3 can only come back from
    // the file.
    platform::suite::ini_sp("0001", "1");
    EXPECT_EQ(platform::memvar::text("sp_zn_ceny"), "4");
    EXPECT_EQ(platform::memvar::num("sp_rodz_ce"), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
