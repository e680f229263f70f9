/*
 * Checks that giving a group another priority renumbers the groups in its way and takes their
 * memberships along. The fixture names groups and goods after their starting numbers, so each can
 * still be recognised once its number has changed. Tests change numbers through the move, the
 * renumbering of all or the form, then compare state(), which also checks the memberships.
 */
#include "groups_fixture.h"

namespace {

using namespace groups_testing;

class Priorities : public GroupsTest {
  protected:
    // Groups named after their first numbers, each with one member of the same name.
    void groups(std::initializer_list<int> numbers) {
        for (int n : numbers) {
            add_group(n, std::string("G").append(std::to_string(n)));
            add_member(n, std::string("T").append(std::to_string(n)));
        }
    }
    // "name:number" of every group of the branch, by number.
    std::vector<std::string> state() {
        db::WorkArea& g = area("grupy");
        db::KeepArea keep(&g);
        g.set_order(2);
        std::vector<std::string> out;
        for (g.go_top(); !g.eof(); g.skip()) {
            const std::string grupa = db::field_text(g, "grupa");
            out.push_back(platform::alltrim(db::field_text(g, "nazwa")) + ":" +
                          platform::alltrim(grupa));
            // Its member moved with it.
            const std::string member =
                std::string("T").append(platform::alltrim(db::field_text(g, "nazwa")).substr(1));
            // Exactly one row is expected, so a lost or doubled membership fails as well as one
            // left on the old number.
            EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code(member)),
                      std::vector<std::string>{grupa});
        }
        return out;
    }
};

struct Move {
    std::vector<int> numbers;
    int group, priority;
    std::vector<std::string> after;
};

class PriorityMoves : public Priorities, public ::testing::WithParamInterface<Move> {};

TEST_P(PriorityMoves, MovingAGroupMovesTheRunInItsWay) {
    const Move& c = GetParam();
    for (int n : c.numbers) groups({n});
    // zm_prior() gets only the new number; the group to move is the one GRUPY stands on.
    go_group(c.group);
    EXPECT_TRUE(goods::zm_prior(nr(c.priority)));
    EXPECT_EQ(state(), c.after);
}

// Moving 4 to 2 among 1 to 5 pushes 2, 3 and 5 up by one and leaves 5 empty. Moving 7 to 2 stops
// the push at the gap, so only 2 and 3 shift. Number 9 is free, so nothing else moves.
INSTANTIATE_TEST_SUITE_P(
    Groups, PriorityMoves,
    ::testing::Values(Move{{1, 2, 3, 4, 5}, 4, 2, {"G1:1", "G4:2", "G2:3", "G3:4", "G5:6"}},
                      Move{{1, 2, 3, 7}, 7, 2, {"G1:1", "G7:2", "G2:3", "G3:4"}},
                      Move{{1, 2, 3, 7}, 2, 9, {"G1:1", "G3:3", "G7:7", "G2:9"}},
                      Move{{1, 2, 3, 4}, 2, 3, {"G1:1", "G2:3", "G3:4", "G4:5"}}),
    [](const ::testing::TestParamInfo<Move>& i) {
        // Googletest needs unique names of letters, digits and underscores; the first case becomes
        // "Group4ToPriority2Of5".
        return "Group" + std::to_string(i.param.group) + "ToPriority" +
               std::to_string(i.param.priority) + "Of" + std::to_string(i.param.numbers.size());
    });

TEST_F(Priorities, RenumberingAllClosesTheGaps) {
    groups({1, 2, 5});
    EXPECT_TRUE(goods::przen_prior());
    EXPECT_EQ(state(), (std::vector<std::string>{"G1:0", "G2:1", "G5:2"}));
    // The numbers already run from 0 without gaps, so the second call changes nothing and returns
    // false.
    EXPECT_FALSE(goods::przen_prior());
    EXPECT_EQ(state(), (std::vector<std::string>{"G1:0", "G2:1", "G5:2"}));
}

TEST_F(Priorities, ThePriorityForm) {
    groups({1, 2, 3});
    go_group(3);
    keys().type("1").key(platform::term::K_ENTER);
    EXPECT_TRUE(goods::zm_gr_prior());
    EXPECT_EQ(state(), (std::vector<std::string>{"G3:1", "G1:2", "G2:3"}));
    // The same priority again, and Esc: nothing renumbered.
    go_group(1);
    // Number 1 now belongs to G3, and Enter alone accepts the priority the form shows.
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::zm_gr_prior());
    keys().key(platform::term::K_ESC);
    EXPECT_FALSE(goods::zm_gr_prior());
    EXPECT_EQ(state(), (std::vector<std::string>{"G3:1", "G1:2", "G2:3"}));
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::ok_priorytet(-1));
    EXPECT_NE(shot.text.find("Priorytet nie może być mniejszy od ZERA !"), std::string::npos);
    EXPECT_TRUE(goods::ok_priorytet(0));
}

}  // namespace
