// Every hook by which an area reaches a routine of an area above it is installed in the linked
// program before anything runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "documents/register/register.h"

namespace {

TEST(DeskHooks, EveryHookOfTheAreasBelowIsInstalled) {
    const std::vector<std::pair<const char*, bool>> hooks = {
        {"documents::duplicate_info", documents::duplicate_info.installed()},
    };
    for (const auto& [name, installed] : hooks) EXPECT_TRUE(installed) << name;
}

}  // namespace
