// Every hook by which an area reaches a routine of an area above it is installed in the linked
// program before anything runs.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "documents/register/register.h"
#include "stock/hooks.h"

namespace {

TEST(DeskHooks, EveryHookOfTheAreasBelowIsInstalled) {
    const std::vector<std::pair<const char*, bool>> hooks = {
        {"documents::duplicate_info", documents::duplicate_info.installed()},
        {"stock::stocktaking_editor", stock::stocktaking_editor.installed()},
        {"stock::stocktaking_save", stock::stocktaking_save.installed()},
        {"stock::stocktaking_fifo_lines", stock::stocktaking_fifo_lines.installed()},
    };
    for (const auto& [name, installed] : hooks) EXPECT_TRUE(installed) << name;
}

}  // namespace
