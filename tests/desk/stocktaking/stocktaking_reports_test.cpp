// The stock on a date over a folder that also holds a stocktaking emission made through the
// program's own saves: the March documents of the report fixture, then on 31 March a count of
// A in warehouse 1 below its stock, saved and emitted as the stocktaking does it. The report
// agrees with the opening snapshot plus the documents' movements plus the emission's
// difference records, summed straight from the tables.
#include "tests/stock/reports/report_fixture.h"

namespace {

using namespace report_testing;

class StocktakingInReports : public StockReports {};

TEST_F(StocktakingInReports, StockOnADateCountsTheEmissionsDifferences) {
    opening_snapshot();
    march();
    const Date before = make_date(2024, 3, 30), day = make_date(2024, 3, 31);
    const Date snap = make_date(2024, 2, 20);
    ASSERT_DOUBLE_EQ(now("A", 1), 10);
    stocktaking(day, {{"A", 8, 2.5}});
    ASSERT_DOUBLE_EQ(now("A", 1), 8);
    const double opening_value = 4 * 2.0 + 6 * 3.0;
    const Moved docs = moved("A", 1, snap, before);
    const Moved diff = emitted("A", 1, day);
    EXPECT_DOUBLE_EQ(diff.quantity, -2);
    // The day before: the documents alone; on the day: with the emission's differences.
    EXPECT_DOUBLE_EQ(report("A", 1, before).ilosc, 10 + docs.quantity);
    const Row r = report("A", 1, day);
    EXPECT_DOUBLE_EQ(r.ilosc, 10 + docs.quantity + diff.quantity);
    EXPECT_DOUBLE_EQ(r.ilosc, now("A", 1));
    EXPECT_NEAR(r.wart_zak, opening_value + docs.value + diff.value, 0.005);
    EXPECT_NEAR(r.wart_zak, r.wart_z_akt, 0.005);
    // B, not counted, is left as the documents leave it.
    EXPECT_DOUBLE_EQ(report("B", 1, day).ilosc, now("B", 1));
}

}  // namespace
