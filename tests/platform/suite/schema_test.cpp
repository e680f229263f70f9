#include <gtest/gtest.h>

#include "platform/suite/schema.h"

using namespace platform::suite;

TEST(SchemaRegistry, Loads) {
    EXPECT_GT(all_schemas().size(), 100u);
}
