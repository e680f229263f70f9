// MAG_WART: the value of a goods item's stock at purchase and sale prices, net and gross, with
// and without the markup, in both register modes.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace suite = platform::suite;

namespace {

// Opens the value window with stock::mag_wart for the card the record pointer stands on and
// compares the rows it draws with sums worked out by hand. Each test seeds its records and then
// moves the pointer to the card, because seeding moves it too. shown_rows takes the picture
// through the key script while the window waits.
class StockValue : public StockTest {
  protected:
    std::vector<std::string> shown_rows() {
        std::vector<std::string> rows;
        keys().action([&] {
            // Inside the frame: columns 2 to 77.
            for (int r = 2; r <= 10; ++r) rows.push_back(platform::rtrim(term::text_at(r, 2, 76)));
        });
        keys().key(' ');
        stock::mag_wart();
        return rows;
    }
    static std::string v(double x) { return platform::transform(Value(x), "9 999 999 999.99"); }
    static std::string line(const char* caption, double a, double b, double c) {
        return std::string(caption) + "  1: " + v(a) + "  2:  " + v(b) + "  3:   " + v(c);
    }
};

TEST_F(StockValue, WithPriceHistoryThePurchaseValueSumsTheLots) {
    const uint32_t k = card("WART", 1, 0, 5,
                            {{"cena1", Value(12.30)},
                             {"cena2", Value(24.60)},
                             {"cena3", Value(0.0)},
                             {"czy_brut", Value(true)},
                             {"vat_symbol", Value("S")},
                             {"narzut", Value(10.0)}});
    analytic("WART", 1, 10, 3);
    analytic("WART", 1, 12.5, 2);
    analytic("WART", 2, 99, 9);   // another warehouse
    analytic("WARTX", 1, 99, 9);  // another goods item
    db::WorkArea& w = area("stan_mag");
    // An order and a record are chosen beforehand so that the end of the test can check that both
    // come back.
    w.set_order(3);
    w.go_to(k);
    const auto rows = shown_rows();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_NE(rows[0].find("Wartościowy stan towaru na magazynie wg"), std::string::npos);
    // Only the lots of this item in warehouse 1 count: 3 × 10 + 2 × 12.5 = 55.
    EXPECT_EQ(rows[1], std::string("Ceny zakupu: ") + v(55));
    EXPECT_EQ(rows[2], "Cen bez narzutu:");
    // The card's quantity 5 gives 5 × 12.30 = 61.5 gross, and 61.5 / 1.23 = 50 net.
    EXPECT_EQ(rows[3], line("Ceny sp.", 61.5, 123, 0));
    EXPECT_EQ(rows[4], line("Netta   ", 50, 100, 0));
    EXPECT_EQ(rows[5], "Cen z narzutem:");
    // The markup of 10 percent raises both lines: 61.5 × 1.1 = 67.65 and 50 × 1.1 = 55.
    EXPECT_EQ(rows[6], line("Ceny sp.", 67.65, 135.3, 0));
    EXPECT_EQ(rows[7], line("Netta   ", 55, 110, 0));
    EXPECT_EQ(w.recno(), k);
    EXPECT_EQ(w.order_number(), 3);
}

TEST_F(StockValue, WithoutPriceHistoryTheCardsPriceCounts) {
    card_mode(true);
    // The taken-off quantity (zdjety) lowers no value: the card's whole quantity counts.
    const uint32_t k = card("NET", 1, 4.5, 2,
                            {{"cena1", Value(10.0)}, {"vat_symbol", Value("T")},
                             {"zdjety", Value(1.0)}});
    area("stan_mag").go_to(k);
    const auto rows = shown_rows();
    // No lots are needed in this mode: 2 × 4.5 = 9. The sale value is 2 × 10 = 20 net, or 20 ×
    // 1.08 = 21.6 gross.
    EXPECT_EQ(rows[1], std::string("Ceny zakupu: ") + v(9));
    // Net sale prices: the counterpart is gross.
    EXPECT_EQ(rows[4], line("Brutta  ", 21.6, 0, 0));
    EXPECT_EQ(rows[7], rows[4]);  // no markup
}

TEST_F(StockValue, WithoutTheRightOnlyThePurchaseValueIsMasked) {
    const uint32_t k = card("MASK", 1, 0, 1, {{"cena1", Value(3.0)}});
    analytic("MASK", 1, 2, 1);
    // Operator control stays on after this test until the next SetUp turns it off. The mask is 16
    // characters, as wide as the amount it replaces.
    suite::set_operator(suite::Operator{7, "Kasjer", 1, "", "", "", "", true}, {});
    area("stan_mag").go_to(k);
    const auto rows = shown_rows();
    EXPECT_EQ(rows[1], "Ceny zakupu: " + std::string(16, '*'));
    EXPECT_EQ(rows[3], line("Ceny sp.", 3, 0, 0));
}

}  // namespace
