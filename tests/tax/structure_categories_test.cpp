// The goods-category sums of a stored sales correction whose VAT stands per line (no VAT worked
// out per rate): each category is its lines after correction less the same lines before it, the
// VAT taken as stored on both sides.
#include <string>

#include "tax/tax.h"
#include "tax_fixture.h"

using namespace platform;
using namespace tax_testing;

namespace {

class CorrectionCategories : public TaxTest {};

TEST_F(CorrectionCategories, EachCategoryIsAfterLessBeforeWithTheStoredVat) {
    kind("Kx ", "s", "3", "FV", "1");
    Line service;  // 100.00 + 23.00 corrected to 40.00 + 9.20, at 23 %
    service.grupa = "u";
    service.symbol = "S";
    service.net = 40;
    service.vat = 9.20;
    service.old_symbol = "S";
    service.old_net = 100;
    service.old_vat = 23;
    Line goods;  // moved from 23 % (50.00 + 11.50) to 8 % (50.00 + 4.00)
    goods.grupa = "t";
    goods.symbol = "T";
    goods.net = 50;
    goods.vat = 4;
    goods.old_symbol = "S";
    goods.old_net = 50;
    goods.old_vat = 11.50;
    document("000001", "Kx ", 90, false, "2", {service, goods});
    tax::vat::Structure s;
    ASSERT_TRUE(tax::vat::strstawkowa("POZYCJE", "sp_kor", Value(), "000001", s, Value(true)));
    EXPECT_DOUBLE_EQ(s.netto_uslugi, -60);
    EXPECT_DOUBLE_EQ(s.vat_uslugi, -13.80);
    // 8 %: +50.00 / +4.00; 23 %: -50.00 / -11.50.
    EXPECT_DOUBLE_EQ(s.netto_pozostale, 0);
    EXPECT_DOUBLE_EQ(s.vat_pozostale, -7.50);
    EXPECT_DOUBLE_EQ(s.netto_tow_handl, 0);
    EXPECT_DOUBLE_EQ(s.vat_tow_handl, -7.50);
    EXPECT_DOUBLE_EQ(col("S", 1), -110);
    EXPECT_DOUBLE_EQ(col("S", 2), -25.30);
    EXPECT_DOUBLE_EQ(col("T", 1), 50);
    EXPECT_DOUBLE_EQ(col("T", 2), 4);
}

}  // namespace
