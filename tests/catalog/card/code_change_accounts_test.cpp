// The account assignments of a goods code follow a change of the code: in the chosen-price
// mode only the key of the chosen price, and never the key of another code that only begins
// with the same characters.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;

namespace {

class CodeChangeAccounts : public CardTest {};

TEST_F(CodeChangeAccounts, OnlyTheChosenPricesKeyTakesTheNewCode) {
    card_mode(true);
    set("p_fk", Value(true));
    set("_wrk_fk", Value(true));
    const uint32_t stary = card("STARY", 1, 5);
    card("STARY", 1, 7);
    card("STARYX", 1, 5);
    auto account = [&](const std::string& code, const char* price) {
        add("matkonta", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"klucz", Value(platform::padr(code, 13) + "  1" + price)}});
    };
    account("STARY", "         5.00");
    account("STARY", "         7.00");
    account("STARYX", "         5.00");
    stan().go_to(stary);
    // Yes to the change, yes to the chosen price, the new code.
    keys().key(term::K_ENTER).type("T").key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
    EXPECT_TRUE(goods::zmien_skrot(false, true));
    auto key = [](const std::string& code, const char* price) {
        return platform::padr(code, 13) + "  1" + price;
    };
    EXPECT_EQ(count("matkonta", "klucz", key("NOWY", "         5.00")), 1u);
    EXPECT_EQ(count("matkonta", "klucz", key("STARY", "         7.00")), 1u);
    EXPECT_EQ(count("matkonta", "klucz", key("STARYX", "         5.00")), 1u);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
