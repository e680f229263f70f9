// The price checks of the warehouse item form on the save's data folder (goods A with lots at
// 2.00 and 3.00 in warehouse 1): a table of OK_CN cases (zero price, discount and rise, a
// currency return, an opening balance, a price checked against the lots, rounded, or refused
// with its message), then OK_CN_KOR and OK_PR.
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

// Runs the price checks against the item variables that a warehouse form would hold. Each test
// calls item to open a document of a given operation and declare the item's variables, assigns the
// prices it needs through mv, then calls the check and reads the result back from those variables.
// Keys for an expected message are queued before the call, because the check reads them while it
// runs.
class FieldChecks : public WarehouseSave {
  protected:
    // Starts each item from zero discount, markup and currency prices, so a value left by an
    // earlier table row cannot leak into the next; a test assigns only what differs.
    void item(const char* operacja) {
        begin_wh(operacja);
        for (const auto& [n, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"_material", Value("A")},
                                                                  {"_bon_proc", Value(0)},
                                                                  {"wal_cena", Value(0)},
                                                                  {"wal_cena_bez", Value(0)},
                                                                  {"_pr_narz", Value(0)},
                                                                  {"_czy_bilans", Value(false)}})
            wh_state_->declare(n, v);
    }
};

TEST_F(FieldChecks, PurchasePricesAreRecomputedAndCheckedAgainstTheLots) {
    struct Case {
        const char* name;
        const char* operacja;
        const char* waluta;
        double cena_bez, bon, kurs;
        // message marks a row whose refusal is shown on screen; the zero price is refused with
        // message false, so no key is queued for it.
        bool czy_spr, bilans, message;
        bool result;
        // Compared only when result is true, so the zeros in the refused rows are placeholders.
        double cena, wal_cena;
    };
    // With a percent of 10, a price of 100 becomes 90 under "4" but 110 under "5b", while the
    // opening balance keeps 50 despite its percent and although no lot has that price. Against the
    // lots at 2.00 and 3.00, 3.004 rounds to 3.00 and passes; 3.01 stays 3.01 and is refused.
    const Case cases[] = {
        {"zero price", "4", "PLN", 0, 0, 0, false, false, false, false, 0, 0},
        {"one grosz", "4", "PLN", 0.01, 0, 0, false, false, false, true, 0.01, 0},
        {"discount", "4", "PLN", 100, 10, 0, false, false, false, true, 90, 0},
        {"rise correction", "5b", "PLN", 100, 10, 0, false, false, false, true, 110, 0},
        {"opening balance", "1", "PLN", 50, 10, 0, true, true, false, true, 50, 0},
        {"a lot's price", "1", "PLN", 3, 0, 0, true, false, false, true, 3, 0},
        {"rounded to a lot's price", "1", "PLN", 3.004, 0, 0, true, false, false, true, 3, 0},
        {"no lot at the price", "1", "PLN", 3.01, 0, 0, true, false, true, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        item(c.operacja);
        mv::assign("_waluta", Value(c.waluta));
        mv::assign("_wart_kursu", Value(c.kurs));
        mv::assign("_cena_bez", Value(c.cena_bez));
        mv::assign("_cena", Value(0));
        mv::assign("_bon_proc", Value(c.bon));
        mv::assign("_czy_bilans", Value(c.bilans));
        std::string seen;
        // The action copies the screen just before Enter closes the message; afterwards the text
        // could no longer be read.
        if (c.message)
            keys()
                .action([&] { seen = platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
        EXPECT_EQ(warehouse::ok_cn(Value(false), Value(c.czy_spr), Value(5)), c.result);
        if (c.message) {
            EXPECT_NE(seen.find("po takiej cenie !"), std::string::npos) << seen;
        }
        if (c.result) {
            // The tolerance absorbs floating-point error only: an unrounded 3.004 would still
            // fail.
            EXPECT_NEAR(mv::num("_cena"), c.cena, 1e-9);
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(FieldChecks, ACurrencyReturnGivesItsCurrencyPrices) {
    item("5");
    mv::assign("_waluta", Value("EUR"));
    mv::assign("_wart_kursu", Value(4.0));
    mv::assign("_cena_bez", Value(100.0));
    EXPECT_TRUE(warehouse::ok_cn(Value(false), Value(false), Value(5)));
    // 100 at a rate of 4 gives 25 in the currency, while _cena stays at 100.
    EXPECT_DOUBLE_EQ(mv::num("wal_cena_bez"), 25);
    EXPECT_DOUBLE_EQ(mv::num("wal_cena"), 25);
    EXPECT_DOUBLE_EQ(mv::num("_cena"), 100);
}

TEST_F(FieldChecks, ACorrectionPriceAndAMarkupPercent) {
    item("5a");
    mv::assign("_cena_bez", Value(10.0));
    mv::assign("_cena", Value(-1.0));
    EXPECT_FALSE(warehouse::ok_cn_kor());  // negative: silently
    mv::assign("_cena", Value(9.0));
    EXPECT_TRUE(warehouse::ok_cn_kor());
    mv::assign("_cena", Value(10.0));
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(warehouse::ok_cn_kor());  // a discount not lower: its message
    // Only the operation changes, so the same 10 against 10 is now judged as a rise.
    mv::assign("operacja", Value("5b"));
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(warehouse::ok_cn_kor());  // a rise not higher: its message
    mv::assign("_cena", Value(200.0));
    mv::assign("_pr_narz", Value(10.0));
    EXPECT_TRUE(warehouse::ok_pr());
    // The markup is taken on _cena, not on _cena_bez, which is still 10: 200 plus 10 percent is
    // 220.
    EXPECT_DOUBLE_EQ(mv::num("_cena"), 220);
    mv::assign("_pr_narz", Value(0.0));
    EXPECT_TRUE(warehouse::ok_pr());
    // A zero percent passes and leaves 220, neither marking up again nor going back to 200.
    EXPECT_DOUBLE_EQ(mv::num("_cena"), 220);
    mv::assign("_pr_narz", Value(-1.0));
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(warehouse::ok_pr());
    EXPECT_DOUBLE_EQ(mv::num("_cena"), 220);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
