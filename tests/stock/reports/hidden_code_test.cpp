// Hidden short codes: the goods list's search by a code that begins with "XXX" finds the goods
// card of the goods item that carries it among its additional codes.
#include "catalog/catalog.h"
#include "goods/list/list.h"
#include "platform/core/strings.h"
#include "platform/suite/hidden_codes.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

class Stockrep3HiddenCode : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    }
    void code(const char* mat, const char* kod, const char* zaklad = "1") {
        add("kodykres", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"kodpaskowy", Value(kod)}});
    }
    // The rest of a code typed and looked up (Ctrl+W, yes), its not-found message taken and
    // closed; the keys that follow are the caller's.
    term::VirtualBackend& not_found(const char* typed, ScreenShot& message) {
        return keys()
            .type(typed)
            .key(term::K_CTRL_W)
            .type("T")
            .action(message.take())
            .key(term::K_ENTER);
    }
};

TEST_F(Stockrep3HiddenCode, TheCodeNamesItsGoodsItem) {
    code("HID", "XXX123");
    code("OTHER", "XXX1234");
    code("ELSE", "XXX77", "2");  // another branch
    struct Case {
        const char* typed;
        std::string expected;
    } cases[] = {
        {"XXX123", platform::padr("HID", 13)},
        {"XXX1234", platform::padr("OTHER", 13)},
        {"XXX12", "XXX12"},  // nobody's: what was typed comes back
        {"XXX77", "XXX77"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(platform::suite::zux_ukryty(c.typed, false), c.expected);
    }
}

TEST_F(Stockrep3HiddenCode, TheGoodsListFindsTheCardByIt) {
    card("AAA", 1);
    const uint32_t hid = card("HID", 1);
    code("HID", "XXX123");
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_top();
    const uint32_t start = w.recno();
    // A code nobody carries is reported and the field stays for correction; then the right one.
    ScreenShot missing;
    not_found("999", missing).type("123").key(term::K_CTRL_W).type("T");
    EXPECT_TRUE(goods::daj_ukrtow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(missing.text.find("Nie znaleziono towaru: XXX999 !"), std::string::npos)
        << missing.text;
    EXPECT_EQ(w.recno(), hid);
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_NE(w.recno(), start);
}

// Enter leaves the one field as Ctrl+W does: with nothing typed the library is asked for "XXX"
// alone, and the question names the goods code it gives.
TEST_F(Stockrep3HiddenCode, EnterLeavesTheFieldForTheLookUp) {
    card("AAA", 1);
    const uint32_t hid = card("HID", 1);
    code("HID", "XXX");
    ScreenShot asked;
    // Should Enter only go back into the field, Esc and yes end the search without a card.
    keys().key(term::K_ENTER).action(asked.take()).type("T").key(term::K_ESC).type("T");
    EXPECT_TRUE(goods::daj_ukrtow());
    term::clear_keyboard();
    EXPECT_NE(asked.text.find("towatu: HID"), std::string::npos) << asked.text;
    EXPECT_EQ(area("stan_mag").recno(), hid);
}

// A hidden code that no goods item carries comes back as typed; a goods card whose code only
// begins with it is not the one sought.
TEST_F(Stockrep3HiddenCode, ACodeIsNotTakenForTheStartOfALongerGoodsCode) {
    const uint32_t start = card("AAA", 1);
    card("XXX9990", 1);
    db::WorkArea& w = area("stan_mag");
    w.go_to(start);
    ScreenShot missing;
    not_found("999", missing).key(term::K_ESC).type("T");
    EXPECT_FALSE(goods::daj_ukrtow());
    term::clear_keyboard();
    EXPECT_NE(missing.text.find("Nie znaleziono towaru: XXX999 !"), std::string::npos)
        << missing.text;
    EXPECT_EQ(w.recno(), start);
}

}  // namespace
