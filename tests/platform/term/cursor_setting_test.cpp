#include <gtest/gtest.h>

#include "platform/expr/expr.h"
#include "platform/term/console.h"

using namespace platform;

TEST(CursorSetting, SetSixteenReadsAndChangesTheCursorShape) {
    int before = term::setcursor(1);
    EXPECT_EQ(expr::eval_text("SET(16, 0)").num(), 1);
    EXPECT_EQ(term::setcursor(), 0);
    EXPECT_EQ(expr::eval_text("SET(16)").num(), 0);
    term::setcursor(before);
}
