#include <gtest/gtest.h>
#include "platform/fs/paths.h"
TEST(Smoke, Builds) { EXPECT_TRUE(platform::fs::mask_match("A.TXT", "*.txt")); }
