/*
 * Checks that the order settings end up as an array of ten usable values whether their file is
 * absent, damaged, too short or of the wrong types. SetUp chooses the enterprise and branch first,
 * since the file name depends on both. A test then writes the file or leaves it out, calls
 * ini_tab_par to load it and reads the result through tab_par_zam.
 */
#include "documents/order_settings.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class OrderSettings : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
    }
};

TEST_F(OrderSettings, DefaultsWithoutAFile) {
    // The last 12 characters are compared: a backslash, SP, enterprise 0001, branch 1 and .MEN.
    EXPECT_EQ(orders::order_settings_file().substr(orders::order_settings_file().size() - 12),
              "\\SP00011.MEN");
    orders::ini_tab_par();
    const Array& t = orders::tab_par_zam().arr();
    ASSERT_EQ(t.size(), 10u);
    EXPECT_TRUE(t[0].log());
    EXPECT_EQ(t[3].num(), 3);
    EXPECT_EQ(t[7].str(), "ZAMOW\\");
    EXPECT_EQ(t[8].str(), "ZAMOW.EPA");
}

TEST_F(OrderSettings, ShortOrMistypedFileIsCompletedAndRepaired) {
    struct Case {
        Array read;
        size_t expect_default_from;
    } cases[] = {
        {{Value(false), Value(false), Value(true), Value("zle")}, 3},
        {{Value(false)}, 0},  // fewer than three values: the defaults
    };
    // a damaged file gives the defaults too
    fs::writefile(orders::order_settings_file(), "x");
    orders::ini_tab_par();
    EXPECT_TRUE(orders::tab_par_zam().arr()[0].log());
    for (const Case& c : cases) {
        ASSERT_TRUE(fs::arywrite(orders::order_settings_file(), Value::array(c.read)));
        // Loading must replace the previous array: the first case leaves element 0 false, so true
        // in the second case proves that the defaults came back.
        orders::ini_tab_par();
        const Array& t = orders::tab_par_zam().arr();
        ASSERT_EQ(t.size(), 10u);
        if (c.expect_default_from == 3) {
            EXPECT_FALSE(t[0].log());
            EXPECT_TRUE(t[2].log());
            EXPECT_EQ(t[3].num(), 3);  // a text where a number belongs
        } else {
            EXPECT_TRUE(t[0].log());
        }
        EXPECT_EQ(t[9].num(), 1);
    }
}

}  // namespace
