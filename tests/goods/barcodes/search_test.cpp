// The barcode search: the main barcode of the cards wins over the additional codes, the search
// warehouse limits both, several goods under one code are offered or the first is taken, and
// every failure has its message and leaves STAN_MAG where it was.
#include <gtest/gtest.h>

#include "goods/barcodes/search.h"
#include "goods/goods.h"
#include "platform/core/strings.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/stock/stock_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

class Goods2BarcodeSearch : public stock_testing::StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
        set("sp_mag_szu", Value(-1.0));
        set("sp_cz_pref", Value(" "));
        set("sp_cz_suf", Value(" "));
    }
    uint32_t coded(const char* mat, int mag, const char* code) {
        return card(mat, mag, 0, 0, {{"kodpaskowy", Value(code)}});
    }
    void extra(const char* mat, int mag, const char* code) {
        add("kodykres", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"material", Value(mat)},
                         {"magazyn", Value(mag)},
                         {"kodpaskowy", Value(code)}});
    }
    // The search without the price; the goods found as "code/warehouse", "" when none.
    std::string find(const char* code, bool choose = false) {
        goods::BarcodeHit hit;
        goods::BarcodeSearch how;
        how.lWybTowar = choose;
        how.with_price = false;
        const bool ok = goods::szukaj_kod(code, hit, how);
        EXPECT_EQ(ok, !hit.material.empty());
        if (!ok) return "";
        EXPECT_EQ(rtrim(db::field_text(area("stan_mag"), "material")), rtrim(hit.material));
        return rtrim(hit.material) + "/" + std::to_string(static_cast<int>(hit.magazyn));
    }
    stock_testing::ScreenShot shot;
};

TEST_F(Goods2BarcodeSearch, MainBarcodeThenAdditionalCodesByWarehouse) {
    coded("SER", 1, "5900000000001");
    coded("SER", 2, "5900000000001");
    coded("MLEKO", 3, "5900000000002");
    extra("MLEKO", 3, "5900000000001");
    extra("KEFIR", 1, "5900000000002");  // also the main code of MLEKO: the main one wins
    set("sp_mag_szu", Value(2.0));
    EXPECT_EQ(find("5900000000001"), "SER/2");
    set("sp_mag_szu", Value(3.0));  // no card of warehouse 3 has it as its main code
    EXPECT_EQ(find("5900000000001"), "MLEKO/3");
    set("sp_mag_szu", Value(-1.0));
    EXPECT_EQ(find("5900000000002"), "MLEKO/3");
}

// The index key folds letter case; the search takes only the goods holding the code as typed.
TEST_F(Goods2BarcodeSearch, CodesDifferingInLetterCaseAreDifferentCodes) {
    coded("SER", 1, "ab12");
    coded("MLEKO", 1, "AB12");
    coded("KEFIR", 1, "");
    coded("SOK", 2, "");
    extra("KEFIR", 1, "xy9");
    extra("SOK", 2, "XY9");
    EXPECT_EQ(find("AB12"), "MLEKO/1");
    EXPECT_EQ(find("ab12"), "SER/1");
    EXPECT_EQ(find("XY9"), "SOK/2");
    EXPECT_EQ(find("xy9"), "KEFIR/1");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Goods2BarcodeSearch, SeveralGoodsTakeTheFirstOrTheChoice) {
    const uint32_t first = coded("SER", 1, "123");
    coded("SER", 2, "123");
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_EQ(find("123"), "SER/1");
    EXPECT_NE(shot.text.find("główny kod kreskowy: \"123\"!"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Podświetlenie ustawi się na pierwszym z nich."), std::string::npos);
    EXPECT_EQ(area("stan_mag").recno(), first);
    // With the choice: the message, then the goods list left without a choice.
    stock_testing::ScreenShot left;
    keys().key(K_ENTER).key(K_ESC).action(left.take()).key(K_ENTER);
    EXPECT_EQ(find("123", true), "");
    EXPECT_NE(left.text.find("Nie wybrano żadnego towaru!"), std::string::npos) << left.text;
}

TEST_F(Goods2BarcodeSearch, FailuresLeaveTheCardWhereItStood) {
    const uint32_t here = coded("SER", 1, "111");
    extra("GONE", 1, "222");  // its goods card does not exist
    area("stan_mag").set_order(4);
    area("stan_mag").go_to(here);
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_EQ(find("999"), "");
    EXPECT_NE(shot.text.find("Brak w systemie kodu kreskowego: \"999\"!"), std::string::npos)
        << shot.text;
    stock_testing::ScreenShot missing;
    keys().action(missing.take()).key(K_ENTER);
    EXPECT_EQ(find("222"), "");
    EXPECT_NE(missing.text.find("Brak w magazynie takiego towaru!"), std::string::npos)
        << missing.text;
    EXPECT_EQ(area("stan_mag").recno(), here);
    EXPECT_EQ(area("stan_mag").order_number(), 4);
    // The goods list's short form: found, STAN_MAG on the card, its order kept.
    EXPECT_TRUE(goods::szukaj_kod("111", false));
    EXPECT_EQ(area("stan_mag").recno(), here);
    EXPECT_EQ(area("stan_mag").order_number(), 4);
}

}  // namespace

namespace {

// After a find the keyboard is emptied when the scanner frames no codes, or when the caller
// asks; with a suffix set and no such request the keys waiting stay.
TEST_F(Goods2BarcodeSearch, TheKeyboardIsEmptiedUnlessTheScannerFramesItsCodes) {
    coded("SER", 1, "5900000000001");
    struct Case {
        const char* suf;
        bool czysc;
        size_t left;
    };
    for (const Case c : {Case{" ", false, 0}, Case{"$", false, 2}, Case{"$", true, 0}}) {
        SCOPED_TRACE(std::string(c.suf) + (c.czysc ? " clear" : ""));
        set("sp_cz_suf", Value(c.suf));
        platform::term::keyboard("xy");
        goods::BarcodeHit hit;
        goods::BarcodeSearch how;
        how.with_price = false;
        how.czysc_bufor = c.czysc;
        EXPECT_TRUE(goods::szukaj_kod("5900000000001", hit, how));
        size_t left = 0;
        while (platform::term::nextkey() != 0) {
            platform::term::inkey();
            ++left;
        }
        EXPECT_EQ(left, c.left);
    }
}

}  // namespace

namespace {

// A code longer than a table's code field is not a code of that table: a Code 128 code of 15
// characters is no card's main barcode (13 characters) even when it begins with one, and the
// document browse gets the goods that hold it as an additional code; a code longer than the
// additional codes' field is found nowhere.
TEST_F(Goods2BarcodeSearch, ACodeLongerThanAFieldIsNoCodeOfThatField) {
    set("sp_kod128", Value(true));
    coded("SER", 1, "ABC1234567890");
    coded("KEFIR", 1, "");
    extra("KEFIR", 1, "ABC1234567890-2");
    const std::string thirty(30, 'Z');
    extra("KEFIR", 1, thirty.c_str());
    Value mat, mag, cena;
    ASSERT_TRUE(goods::ustaw_towar("ABC1234567890-2", mat, mag, cena, "s"));
    EXPECT_EQ(rtrim(mat.as_str()), "KEFIR");
    EXPECT_EQ(mag.as_num(), 1);
    EXPECT_EQ(rtrim(db::field_text(area("stan_mag"), "material")), "KEFIR");
    // The card's own code is still found by its main barcode.
    ASSERT_TRUE(goods::ustaw_towar("ABC1234567890", mat, mag, cena, "s"));
    EXPECT_EQ(rtrim(mat.as_str()), "SER");
    // 31 characters: no additional code holds them, though the first 30 are one.
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(goods::ustaw_towar(thirty + "Q", mat, mag, cena, "s"));
    EXPECT_EQ(rtrim(mat.as_str()), "");
    EXPECT_NE(shot.text.find("Brak w systemie kodu kreskowego"), std::string::npos) << shot.text;
}

}  // namespace

namespace {

// In one search warehouse an additional code held in another warehouse too is a single goods:
// found at once, with no several-goods message.
TEST_F(Goods2BarcodeSearch, AnAdditionalCodeOfOtherWarehousesTooIsSingleInTheSearchWarehouse) {
    coded("KEFIR", 3, "");
    coded("MLEKO", 5, "");
    extra("KEFIR", 3, "5900000000033");
    extra("MLEKO", 5, "5900000000033");
    set("sp_mag_szu", Value(3.0));
    EXPECT_EQ(find("5900000000033", true), "KEFIR/3");
    EXPECT_EQ(keys().pending(), 0u);
    set("sp_mag_szu", Value(4.0));
    stock_testing::ScreenShot none;
    keys().action(none.take()).key(K_ENTER);
    EXPECT_EQ(find("5900000000033", true), "");
    EXPECT_NE(none.text.find("Brak w systemie kodu kreskowego"), std::string::npos) << none.text;
}

}  // namespace
