// A hook calls the routine its area installed, with the caller's arguments by reference, and a
// hook nothing installed says so by its name instead of calling nowhere.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/core/hook.h"

namespace {

int add_to(int& total, int n) {
    total += n;
    return total;
}

TEST(CoreHook, CallsTheInstalledRoutineWithReferencesKept) {
    static platform::Hook<int(int&, int)> hook{"ADD_TO"};
    EXPECT_FALSE(hook.installed());
    int total = 1;
    try {
        hook(total, 2);
        FAIL() << "a hook nothing installed answered";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("ADD_TO"), std::string::npos) << e.what();
    }
    EXPECT_EQ(total, 1);
    EXPECT_TRUE(hook.install(&add_to));
    EXPECT_EQ(hook(total, 2), 3);
    EXPECT_EQ(total, 3);
}

}  // namespace
