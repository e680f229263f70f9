// Deletion of a goods card in the register without price history: only document items at the
// card's own purchase price count as its use, and the event-log line says so.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;

namespace {

class DeletionByPrice : public CardTest {};

TEST_F(DeletionByPrice, OnlyItemsAtTheCardsPriceCountAsUse) {
    card_mode(true);
    const uint32_t at10 = card("KAWA", 1, 10);
    const uint32_t at12 = card("KAWA", 1, 12);
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("1")},
                    {"material", Value("KAWA")},
                    {"magazyn", Value(1)},
                    {"cena", Value(12)}});
    // The card at 10.00 is used by no document: deleted without a question.
    stan().go_to(at10);
    EXPECT_TRUE(goods::del_mater(false));
    // The card at 12.00 is: the question, answered yes.
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).type("T");
    stan().go_to(at12);
    EXPECT_TRUE(goods::del_mater(false));
    EXPECT_NE(shot.text.find("Czy wykasować pozycję ?"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Przedmiot obrotu: \"KAWA\" - jest wykorzystany !"),
              std::string::npos);
    EXPECT_TRUE(records("11", "KAWA", 1).empty());
    const auto lines = log_lines(6015);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Mat.:KAWA|1|        10.00"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("wykorzystany"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Mat.:KAWA|1|        12.00|wykorzystany"), std::string::npos)
        << lines[1];
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
