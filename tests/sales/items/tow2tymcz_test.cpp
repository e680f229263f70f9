// One unit of a goods item read by a barcode reader put on the edited document's line: a blank
// line filled from the goods card, repeated reads adding to the same line when the setting says
// so, a new line each time otherwise, export kinds' VAT symbols, and a goods item without a card
// in the warehouse refused with the line untouched.
#include "documents/documents.h"
#include "platform/db/toolkit.h"
#include "sales/items/goods_reader.h"
#include "tests/sales/driver/driver_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

namespace {

class BarcodeRead : public driver_testing::DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        begin();
        area("tymczas").table().zap();
        set("_bon_proc", Value(0.0));
    }
    // A read as the item editor makes it: the same goods' line when the setting adds to it,
    // else a new blank line; then TOW2TYMCZ.
    bool read(const char* mat) {
        db::WorkArea& t = area("tymczas");
        db::areas().select_area(t.number());
        if (!(mv::log("sp_cz_dop") && documents::towwtym(Value(mat), Value(1)))) {
            EXPECT_TRUE(db::_appe_blan());
        }
        Value gtu("");
        return documents::tow2tymcz(Value(mat), Value(1), Value(10.0), gtu);
    }
    std::vector<double> quantities() {
        std::vector<double> out;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (!t.table().deleted()) out.push_back(db::field_num(t, "ilosc"));
        }
        return out;
    }
};

TEST_F(BarcodeRead, RepeatedReadsAddToTheLineWhenTheSettingSaysSo) {
    set("sp_cz_dop", Value(true));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(read("A"));
    EXPECT_EQ(quantities(), (std::vector<double>{3}));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "A");
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 10.0);
    EXPECT_GT(db::field_num(t, "wartosc_p"), 0.0);
}

// On a document with a 10% discount three reads of A at 10.00 (net prices) give one line of 3
// whose price after the discount is 9.00 and whose net value is 3 x 9.00.
TEST_F(BarcodeRead, TheDocumentsDiscountComesOffThePriceOfTheReadLine) {
    set("sp_cz_dop", Value(true));
    mv::assign("_bon_proc", Value(10.0));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(read("A"));
    EXPECT_EQ(quantities(), (std::vector<double>{3}));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    EXPECT_DOUBLE_EQ(db::field_num(t, "bon_proc"), 10.0);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 10.0);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_pobon"), 9.0);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 27.0);
}

TEST_F(BarcodeRead, WithoutTheSettingEveryReadIsANewLine) {
    set("sp_cz_dop", Value(false));
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(read("A"));
    EXPECT_EQ(quantities(), (std::vector<double>{1, 1}));
}

TEST_F(BarcodeRead, AnExportLineTakesTheExportSymbolAndAMissingCardIsRefused) {
    set("sp_cz_dop", Value(false));
    mv::assign("_czy_export", Value("T"));
    ASSERT_TRUE(read("B"));
    db::WorkArea& t = area("tymczas");
    t.go_bottom();
    EXPECT_EQ(db::field_text(t, "vat_symbol"), "J");
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(read("NOSUCH"));
    t.go_bottom();
    EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "");
}

}  // namespace
