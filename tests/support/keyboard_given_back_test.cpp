// The keyboard a test leaves behind it: the last key, the keys in the buffer, the keys left in
// the virtual console's script and its typing ahead are given back at the test's end, so the
// next test reads none of them. The two tests run in this order when the binary runs whole.
#include <gtest/gtest.h>

#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/support/data_folder.h"

namespace {

namespace term = platform::term;

// Starts nothing of its own: the second test sees what the first one's end left.
class KeyboardGivenBack : public ::testing::Test {
  protected:
    void TearDown() override { zel_test::end_run(); }
};

TEST_F(KeyboardGivenBack, ATestEndsWithKeysLeft) {
    zel_test::fresh_run();
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    keys.typed_ahead().key(term::K_ENTER).type("ab");
    term::push_key(term::K_F5);
    term::set_lastkey(term::K_ESC);
    EXPECT_EQ(term::nextkey(), term::K_F5);
    EXPECT_EQ(term::lastkey(), term::K_ESC);
}

TEST_F(KeyboardGivenBack, TheNextTestFindsNoneOfThem) {
    EXPECT_EQ(term::lastkey(), 0);
    EXPECT_EQ(term::nextkey(), 0);
    ASSERT_TRUE(term::backend().is_virtual());
    auto& keys = static_cast<term::VirtualBackend&>(term::backend());
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_FALSE(keys.keys_typed_ahead());
}

}  // namespace
