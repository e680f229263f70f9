/*
 * Checks two operations on the suite's rate-sum table: zmien_znak multiplies it together with ten
 * category amounts, and przel_stawki converts it, or an array given instead, by a factor. The
 * table outlives a call, so tests clear it with "ALL" before setting new sums.
 */
#include "documents/vat_structure.h"
#include "documents_fixture.h"
#include "platform/core/numfmt.h"

using namespace platform;
using namespace docs_testing;

namespace {

class VatStructure : public DocsTest {
  protected:
    void rate(int pos, double net, double vat) {
        suite::getsetptu_set(Value(pos), 1, net);
        suite::getsetptu_set(Value(pos), 2, vat);
    }
    // A missing value reads as -999, so it can't pass for a sum of 0.
    double col(int pos, int c) { return suite::getsetptu_get(Value(pos), c).value_or(-999); }
};

// An empty factor and a text both act as -1, so the second call undoes the first.
TEST_F(VatStructure, SignChangeTurnsTableAndCategoriesAndBack) {
    suite::getsetptu_set(Value("ALL"), 3, 0);
    rate(1, 100.00, 23.00);
    Value v[10];
    for (int i = 0; i < 10; ++i) v[i] = Value(10.0 * (i + 1), 15, 2);
    ASSERT_TRUE(
        documents::zmien_znak(Value(), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
    EXPECT_DOUBLE_EQ(col(1, 1), -100.00);
    EXPECT_DOUBLE_EQ(col(1, 2), -23.00);
    for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(v[i].num(), -10.0 * (i + 1));
    documents::zmien_znak(Value("x"), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_DOUBLE_EQ(col(1, 1), 100.00);
    EXPECT_DOUBLE_EQ(v[9].num(), 100.0);
    // Factor 2 doubles; an empty table still multiplies the categories.
    documents::zmien_znak(Value(2), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    EXPECT_DOUBLE_EQ(col(1, 1), 200.00);
    EXPECT_DOUBLE_EQ(col(1, 2), 46.00);
    suite::getsetptu_set(Value("ALL"), 3, 0);
    documents::zmien_znak(Value(-1), v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
    // Traced through the calls, the first category goes 10, -10, 10, 20, -20.
    EXPECT_DOUBLE_EQ(v[0].num(), -20.0);
    EXPECT_DOUBLE_EQ(col(1, 1), 0);
}

TEST_F(VatStructure, ConversionByFactor) {
    struct Case {
        double net, vat, factor;
        const char* op;
        bool netto;
        double want_net, want_vat;
    } cases[] = {
        {1.00, 0.75, 1.004, "*", true, 1.00, 0.75},
        {1.00, 0.75, 1.004, "*", false, 1.01, 0.75},  // gross 1.75 -> 1.76
        {400.00, 92.00, 4, "/", true, 100.00, 23.00},
        {100.00, 23.00, 4.3, "*", false, 430.00, 98.90},
        {-100.00, -23.00, 4.3, "*", true, -430.00, -98.90},
    };
    for (const Case& c : cases) {
        suite::getsetptu_set(Value("ALL"), 3, 0);
        rate(1, c.net, c.vat);
        // With netto false the gross is converted and the net is what remains: 1.75 × 1.004 =
        // 1.757, rounded to 1.76, less VAT of 0.75 gives 1.01. With true the net is rounded by
        // itself, 1.004 to 1.00.
        documents::przel_stawki(c.factor, Value(c.op), c.netto);
        EXPECT_NEAR(col(1, 1), c.want_net, 1e-9) << c.net << c.op << c.factor << c.netto;
        EXPECT_NEAR(col(1, 2), c.want_vat, 1e-9) << c.net << c.op << c.factor << c.netto;
    }
    // A given array is converted; the rate-sum table is left alone.
    suite::getsetptu_set(Value("ALL"), 3, 0);
    rate(1, 50, 11.5);
    Value arr = Value::array({Value::array({Value(10.0), Value(2.3)})});
    documents::przel_stawki(2, Value("*"), true, &arr);
    EXPECT_DOUBLE_EQ(arr.at(1).at(1).num(), 20.0);
    EXPECT_DOUBLE_EQ(arr.at(1).at(2).num(), 4.6);
    EXPECT_DOUBLE_EQ(col(1, 1), 50);
}

}  // namespace
