// The hidden short code as typed after "XXX": blanks the operator types before the rest stay
// part of the code; only blanks at both ends of the whole code are dropped.
#include "catalog/catalog.h"
#include "goods/list/list.h"
#include "platform/core/strings.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

class HiddenCodeBlanks : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        ASSERT_TRUE(db::_open_set("KODYKRES", ""));
    }
    void code(const char* mat, const char* kod) {
        add("kodykres", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"kodpaskowy", Value(kod)}});
    }
};

TEST_F(HiddenCodeBlanks, LeadingBlanksOfTheTypedPartStayInTheCode) {
    card("HID", 1);
    const uint32_t spaced = card("SPACED", 1);
    code("HID", "XXX123");
    code("SPACED", "XXX  123");
    keys().type("  123").key(term::K_CTRL_W).type("T");
    EXPECT_TRUE(goods::daj_ukrtow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(area("stan_mag").recno(), spaced);
}

}  // namespace
