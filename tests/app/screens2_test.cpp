#include <gtest/gtest.h>
TEST(Screens2, Builds) {}
