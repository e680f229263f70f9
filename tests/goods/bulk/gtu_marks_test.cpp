// The bulk assignment of the delivery mark (GTU) through the selection generator: the dialog
// opens on the current card's mark, the chosen code (or none) is written to every chosen card
// record and counted, Esc and no change nothing, analytic records are never written.
#include <string>

#include "bulk_fixture.h"
#include "goods/goods.h"

using namespace platform;
using namespace bulk_testing;
using term::K_CTRL_W;
using term::K_ENTER;
using term::K_ESC;

namespace {

constexpr int kF10 = -9;

class GtuMarks : public BulkTest {};

TEST_F(GtuMarks, TheChosenMarkGoesToEveryCardRecordAndEachIsCounted) {
    const uint32_t a1 = card({"A1", 1});
    const uint32_t a2 = card({"A1", 2, "S", false, 0, 0, 0, "1", "11", "02"});
    const uint32_t a3 = card({"A1", 3});
    const uint32_t an = card({"A1", 1, "S", false, 0, 0, 0, "1", "0 "});
    const uint32_t other = card({"A1", 1, "S", false, 0, 0, 0, "2"});
    std::string dialog, closing;
    // The dialog opens on the blank mark of the current card; two Spaces give 02.
    vb().key(kF10)
        .action([&] { dialog = term::screen_text(); })
        .keys({' ', ' ', K_CTRL_W, K_ENTER});
    answer_message("Liczba towar", &closing, true);
    ASSERT_TRUE(goods::bulk::gen_tow_gtu());
    EXPECT_NE(dialog.find("Oznaczenie identyfikujące dostawę towaru lub usługi (JPK_V7)"),
              std::string::npos);
    EXPECT_NE(dialog.find("Brak oznaczenia"), std::string::npos);
    EXPECT_EQ(text(a1, "oz_tow_gtu"), "02");
    EXPECT_EQ(text(a2, "oz_tow_gtu"), "02");  // already 02: written again and counted
    EXPECT_EQ(text(a3, "oz_tow_gtu"), "02");
    EXPECT_EQ(text(an, "oz_tow_gtu"), "  ");
    EXPECT_EQ(text(other, "oz_tow_gtu"), "  ");
    EXPECT_NE(closing.find("Oznaczenie identyfikujące dostawę zostało zmienione."),
              std::string::npos);
    EXPECT_NE(closing.find("Liczba towarów, którym zmieniono oznaczenie: 3"), std::string::npos);
    EXPECT_TRUE(area("stan_mag").table().lock_file());
    area("stan_mag").table().unlock_all();
}

// A card given its mark is a changed card for the suite's other modules: imp_status 1 (the
// exchange mark of a changed record) and an empty stat_kwar; records the run does not write
// keep theirs.
TEST_F(GtuMarks, EveryWrittenCardCarriesTheChangeMarks) {
    const uint32_t a1 = card({"A1", 1});
    const uint32_t an = card({"A1", 1, "S", false, 0, 0, 0, "1", "0 "});
    const uint32_t other = card({"A1", 1, "S", false, 0, 0, 0, "2"});
    stamp_change_marks({a1, an, other});
    vb().key(kF10).keys({' ', ' ', K_CTRL_W, K_ENTER});
    answer_message("Liczba towar", nullptr, true);
    ASSERT_TRUE(goods::bulk::gen_tow_gtu());
    EXPECT_EQ(text(a1, "oz_tow_gtu"), "02");
    EXPECT_EQ(num(a1, "imp_status"), 1);
    EXPECT_EQ(rtrim(text(a1, "stat_kwar")), "");
    for (uint32_t r : {an, other}) {
        EXPECT_EQ(num(r, "imp_status"), 7) << r;
        EXPECT_EQ(rtrim(text(r, "stat_kwar")), "X") << r;
    }
    area("stan_mag").table().unlock_all();
}

// Two runs in one call: the second, over the one card marked in the generator's list, writes
// that card only and counts it alone; the first run's count is its own too.
TEST_F(GtuMarks, EachRunOfOneCallCountsItsOwnCards) {
    const uint32_t a1 = card({"A1", 1});
    const uint32_t a2 = card({"A1", 2});
    const uint32_t b1 = card({"B1", 1});
    std::string first, second;
    // The first run: every card gets 02 (two Spaces from the blank mark).
    vb().key(kF10).keys({' ', ' ', K_CTRL_W, K_ENTER});
    answer_message("Liczba towar", &first, false, [&] {
        // The second run: the first card of the list marked (F6, Space), the mark 03 chosen.
        vb().keys({-5, ' ', K_ENTER, kF10, ' ', K_CTRL_W, K_ENTER});
        answer_message("Liczba towar", &second, true);
    });
    ASSERT_TRUE(goods::bulk::gen_tow_gtu());
    EXPECT_NE(first.find("Liczba towarów, którym zmieniono oznaczenie: 3"), std::string::npos)
        << first;
    EXPECT_NE(second.find("Liczba towarów, którym zmieniono oznaczenie: 1"), std::string::npos)
        << second;
    EXPECT_EQ(text(a1, "oz_tow_gtu"), "03");
    EXPECT_EQ(text(a2, "oz_tow_gtu"), "02");
    EXPECT_EQ(text(b1, "oz_tow_gtu"), "02");
    EXPECT_EQ(vb().pending(), 0u);
}

// The dialog opens on the mark of the card the generator stands on: the first of its order.
TEST_F(GtuMarks, TheDialogOpensOnTheCardsMarkAndTheNoMarkEntryClearsIt) {
    const uint32_t a = card({"A1", 1, "S", false, 0, 0, 0, "1", "11", "13"});
    std::string dialog;
    vb().key(kF10).action([&] { dialog = term::screen_text(); }).keys({K_ESC, K_ESC});
    goods::bulk::gen_tow_gtu();
    EXPECT_NE(dialog.find("13: Usługi transportowe i gospodarki magazynowej"), std::string::npos);
    EXPECT_NE(dialog.find("symbol ex 49.4, ex 52.1"), std::string::npos);
    // The first card of the order now carries 01: Left goes back to the no-mark entry.
    const uint32_t b = card({"0A", 1, "S", false, 0, 0, 0, "1", "11", "01"});
    vb().key(kF10)
        .action([&] { dialog = term::screen_text(); })
        .keys({term::K_LEFT, K_CTRL_W, K_ENTER});
    answer_message("Liczba towar", nullptr, true);
    ASSERT_TRUE(goods::bulk::gen_tow_gtu());
    EXPECT_NE(dialog.find("01: Napoje alkoholowe"), std::string::npos);
    EXPECT_EQ(text(a, "oz_tow_gtu"), "  ");
    EXPECT_EQ(text(b, "oz_tow_gtu"), "  ");
}

// Enter leaves the mark field with the question, as the key help says, like Ctrl+W.
TEST_F(GtuMarks, EnterLeavesTheMarkFieldWithTheQuestion) {
    const uint32_t a = card({"A1", 1});
    std::string question;
    vb().key(kF10).keys({' ', K_ENTER});
    vb().action([&question] { question = term::screen_text(); });
    // Yes, the closing message read with Enter, Esc the generator's screen.
    vb().keys({K_ENTER, K_ENTER, K_ESC});
    EXPECT_TRUE(goods::bulk::gen_tow_gtu());
    EXPECT_NE(question.find("Zapisać oznaczenie dostawy wybranym towarom?"), std::string::npos)
        << question;
    EXPECT_EQ(text(a, "oz_tow_gtu"), "01");
}

TEST_F(GtuMarks, EscOrNoWritesNothing) {
    const uint32_t a = card({"A1", 1, "S", false, 0, 0, 0, "1", "11", "05"});
    vb().key(kF10).keys({' ', K_ESC, K_ESC});
    goods::bulk::gen_tow_gtu();
    vb().key(kF10).keys({' ', K_CTRL_W, 'N', K_ESC});
    goods::bulk::gen_tow_gtu();
    EXPECT_EQ(text(a, "oz_tow_gtu"), "05");
}

}  // namespace
