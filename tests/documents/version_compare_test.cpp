// POR_STR: version texts compared as the numbers they stand for, through the registry too.
#include <gtest/gtest.h>

#include "documents/version_compare.h"
#include "platform/expr/registry.h"

namespace {

// Compared as plain text, "9.1" would come after "26.04"; as numbers it is the smaller one.
// Surrounding blanks and the letter in " 36.08b" don't disturb the result.
TEST(VersionCompare, TextsPaddedOnTheLeftCompareAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        const char* op;
        bool want;
    };
    // "#" means not equal, like "!=", and an unknown operator gives false even for equal texts.
    const Case cases[] = {
        {"36.08", "26.04", "<", false},  {"26.04", "26.04", "<", false},
        {"26.03", "26.04", "<", true},   {"9.1", "26.04", "<", true},
        {" 36.08b", "26.04", ">", true}, {"26.04 ", " 26.04", "==", true},
        {"26.04", "26.04", ">=", true},  {"26.04", "26.05", "<=", true},
        {"1", "2", "#", true},           {"1", "1", "!=", false},
        {"1", "1", "??", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exchange::por_str(c.a, c.b, c.op), c.want) << c.a << c.op << c.b;
}

// The registry passes and returns Value objects, so the logical result is unwrapped with log().
TEST(VersionCompare, CalledByName) {
    EXPECT_TRUE(platform::expr::call("POR_STR", {platform::Value("36.08"), platform::Value("26.04"),
                                                 platform::Value(">")})
                    .log());
}

}  // namespace
