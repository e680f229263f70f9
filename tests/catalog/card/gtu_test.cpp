// GTU marks: the mark of a goods card through the chooser, and a document's list of marks.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;

namespace {

class Gtu : public CardTest {};

// A stored mark is a change of the card: it carries the change marks (imp_status 1, the
// exchange mark of a changed record, and an empty stat_kwar); Esc leaves them as they were.
TEST_F(Gtu, MarkOfACard) {
    const uint32_t k = card("M", 1, 0, 0,
                            {{"oz_tow_gtu", Value("05")},
                             {"imp_status", Value(7)},
                             {"stat_kwar", Value("X")}});
    struct Case {
        std::vector<int> keys;
        bool stored;
        const char* after;
    } cases[] = {
        {{term::K_ESC}, false, "05"},
        {{term::K_DOWN, term::K_ENTER}, true, "06"},
        {{term::K_HOME, term::K_ENTER}, true, "  "},
        {{term::K_ENTER}, true, "  "},  // row 1 preselected for no mark
    };
    for (const auto& c : cases) {
        for (int key : c.keys) keys().key(key);
        stan().go_to(k);
        EXPECT_EQ(goods::oz_tow_gtu(), c.stored);
        EXPECT_EQ(text(k, "oz_tow_gtu"), c.after);
        EXPECT_EQ(num(k, "imp_status"), c.stored ? 1 : 7);
        EXPECT_EQ(platform::rtrim(text(k, "stat_kwar")), c.stored ? "" : "X");
        EXPECT_EQ(keys().pending(), 0u);
        change(k, {{"imp_status", Value(7)}, {"stat_kwar", Value("X")}});
    }
}

// The description below the list is the one of the highlighted mark: the stored mark's on
// opening, the next one's after a move, "no mark" on the first row.
TEST_F(Gtu, TheDescriptionFollowsTheHighlightedMark) {
    const uint32_t k = card("M", 1, 0, 0, {{"oz_tow_gtu", Value("05")}});
    stock_testing::ScreenShot opened, moved, first;
    keys()
        .action(opened.take())
        .key(term::K_DOWN)
        .action(moved.take())
        .key(term::K_HOME)
        .action(first.take())
        .key(term::K_ESC);
    stan().go_to(k);
    EXPECT_FALSE(goods::oz_tow_gtu());
    const auto shown = [](const stock_testing::ScreenShot& s, const char* text) {
        return s.text.find(text) != std::string::npos;
    };
    EXPECT_TRUE(shown(opened, "załącznika nr 15 do usta-")) << opened.text;
    EXPECT_TRUE(shown(moved, "Urządzenia elektroniczne oraz części")) << moved.text;
    EXPECT_FALSE(shown(moved, "załącznika nr 15 do usta-")) << moved.text;
    EXPECT_TRUE(shown(first, "Brak oznaczenia")) << first.text;
    EXPECT_EQ(text(k, "oz_tow_gtu"), "05");
}

TEST_F(Gtu, DocumentList) {
    card("A", 1, 0, 0, {{"oz_tow_gtu", Value("06")}});
    card("B", 1, 0, 0, {{"oz_tow_gtu", Value("01")}});
    card("C", 1, 0, 0);
    card("D", 2, 0, 0, {{"oz_tow_gtu", Value("06")}});
    Value list("");
    for (const char* m : {"A", "B", "C", "D", "X"})
        EXPECT_TRUE(goods::dod_tow_gtu(Value(m), Value(m[0] == 'D' ? 2 : 1), Value(9.99), list));
    EXPECT_EQ(list.str(), "06|01|");
    Value not_text;
    EXPECT_TRUE(goods::dod_tow_gtu(Value("A"), Value(1), Value(0), not_text));
    EXPECT_TRUE(not_text.is_nil());
}

TEST_F(Gtu, RemovedLineTakesItsMarkOnConsent) {
    card("A", 1, 0, 0, {{"oz_tow_gtu", Value("05")}});
    card("B", 1, 0, 0, {{"oz_tow_gtu", Value("06")}});
    work_table("TYMCZAS", "tymczas");
    const uint32_t a = add("tymczas", {{"material", Value("A")}, {"magazyn", Value(1)}});
    const uint32_t b1 = add("tymczas", {{"material", Value("B")}, {"magazyn", Value(1)}});
    add("tymczas", {{"material", Value("B")}, {"magazyn", Value(1)}});
    Value list("06|05|01|");
    area("tymczas").go_to(b1);
    EXPECT_TRUE(goods::usun_gtu(list));  // another line carries 06: no question
    EXPECT_EQ(list.str(), "06|05|01|");
    area("tymczas").go_to(a);
    keys().type("N");
    EXPECT_TRUE(goods::usun_gtu(list));
    EXPECT_EQ(list.str(), "06|05|01|");
    area("tymczas").go_to(a);
    keys().type("T");
    EXPECT_TRUE(goods::usun_gtu(list));
    EXPECT_EQ(list.str(), "06|01|");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
