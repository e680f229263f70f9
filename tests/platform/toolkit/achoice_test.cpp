// ACHOICE: moving through the rows, the key routine's answers, rows that cannot be chosen, and
// a list longer than its rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/achoice.h"

namespace platform::tk {
namespace {

using namespace platform::term;

class Achoice : public ::testing::Test {
  protected:
    void SetUp() override {
        vb_ = &install_virtual(25, 80);
        reset_keyboard();
    }
    VirtualBackend* vb_ = nullptr;
    const std::vector<std::string> rows{"jeden", "dwa", "trzy", "cztery", "piec"};
};

TEST_F(Achoice, WithoutAKeyRoutineEnterChoosesAndEscLeaves) {
    struct Case {
        std::vector<int> keys;
        int want;
    };
    const Case cases[] = {
        {{K_ENTER}, 1},         {{K_DOWN, K_DOWN, K_ENTER}, 3},
        {{K_END, K_ENTER}, 5},  {{K_END, K_DOWN, K_HOME, K_UP, K_ENTER}, 1},
        {{K_PGDN, K_ENTER}, 4},  // three rows shown: a page is three rows
        {{K_DOWN, K_ESC}, 0},   {{'x', K_ENTER}, 1},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) vb_->key(k);
        EXPECT_EQ(achoice(5, 4, 7, 30, rows), c.want);
        EXPECT_EQ(vb_->pending(), 0u);
    }
}

TEST_F(Achoice, TheKeyRoutineDecides) {
    std::vector<std::pair<int, int>> seen;  // key, current row
    auto user = [&](int mode, int cur, int line) {
        EXPECT_EQ(mode, kAcException);
        EXPECT_GE(line, 0);
        seen.emplace_back(lastkey(), cur);
        switch (lastkey()) {
            case K_ESC:
            case K_ENTER:
                return kAcAbort;
            case K_DEL:
                return kAcSelect;
            default:
                return kAcContinue;
        }
    };
    vb_->keys({K_DOWN, K_F4, K_DOWN, K_DEL});
    EXPECT_EQ(achoice(5, 4, 8, 30, rows, {}, user), 3);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{K_F4, 2}, {K_DEL, 3}}));
    vb_->keys({K_DOWN, K_ENTER});
    EXPECT_EQ(achoice(5, 4, 8, 30, rows, {}, user), 0);
}

// Asked for, the key routine also hears of each wait with no key typed ahead, on the row then
// current; a key typed ahead is read first. Its answer there can choose the row.
TEST_F(Achoice, IdleCallsWhenAskedOnTheCurrentRow) {
    std::vector<int> idle;
    const AchoiceUser user = [&](int mode, int cur, int) {
        if (mode == kAcIdle) {
            idle.push_back(cur);
            return cur == 4 ? kAcSelect : kAcContinue;
        }
        return lastkey() == K_ESC ? kAcAbort : kAcContinue;
    };
    vb_->action([] {}).key(K_DOWN).action([] {}).keys({K_DOWN, K_DOWN}).action([] {});
    EXPECT_EQ(achoice(5, 4, 9, 30, rows, {}, user, 1, true), 4);
    EXPECT_EQ(idle, (std::vector<int>{1, 2, 4}));
    idle.clear();
    vb_->action([] {}).key(K_DOWN).action([] {}).key(K_ESC);
    EXPECT_EQ(achoice(5, 4, 9, 30, rows, {}, user), 0);  // not asked for: keys only
    EXPECT_TRUE(idle.empty());
    EXPECT_EQ(vb_->pending(), 0u);
}

TEST_F(Achoice, RowsThatCannotBeChosenAreStepped) {
    const std::vector<bool> can{false, true, false, true, true};
    vb_->keys({K_ENTER});
    EXPECT_EQ(achoice(5, 4, 9, 30, rows, can), 2);
    vb_->keys({K_DOWN, K_ENTER});
    EXPECT_EQ(achoice(5, 4, 9, 30, rows, can), 4);
    // Nothing to choose: the routine hears so and the list ends at once.
    int told = -1;
    EXPECT_EQ(achoice(5, 4, 9, 30, rows, std::vector<bool>(5, false),
                      [&](int mode, int, int) {
                          told = mode;
                          return kAcContinue;
                      }),
              0);
    EXPECT_EQ(told, kAcNoItem);
}

TEST_F(Achoice, OnlyTheRowsOfTheRectangleAreDrawn) {
    vb_->keys({K_END, K_ESC});
    EXPECT_EQ(achoice(5, 4, 6, 12, rows), 0);
    EXPECT_EQ(text_at(5, 4, 9), "cztery   ");
    EXPECT_EQ(text_at(6, 4, 9), "piec     ");
    EXPECT_EQ(text_at(7, 4, 9), "         ");
    EXPECT_EQ(text_at(5, 13, 1), " ");  // the rectangle's right edge holds
}

}  // namespace
}  // namespace platform::tk
