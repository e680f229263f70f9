// With the one-group rule set to ask, the goods-to-group generator asks about every goods item
// that already is in a group, and "no" leaves it out.
#include "groups_fixture.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"

namespace {

using namespace groups_testing;
using app_testing::ScreenShot;
namespace term = platform::term;

class GeneratorQuestion : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Napoje");
        add_group(1, "Chemia");
        add_card("B", 1);
        add_card("C", 1);
        add_member(1, "C");
        ASSERT_TRUE(db::_open_set("JM", "S"));
        // The generator keeps its conditions in the report folder: this test's own.
        platform::tk::set_report_folder(dir);
    }
    void TearDown() override {
        platform::tk::set_report_folder("");
        GroupsTest::TearDown();
    }
};

TEST_F(GeneratorQuestion, GoodsInAnotherGroupAreAddedOnlyOnYes) {
    set("sp_gr_unik", Value(2.0));
    area("grupy").set_order(2);
    ASSERT_TRUE(area("grupy").seek(Value("00011" + nr(0))));
    ScreenShot asked;
    // F10 runs; the consent; no report device; "no" to the question about C.
    keys().key(term::K_F10).key('T').key(term::K_ESC).action(asked.take()).key('N');
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    EXPECT_TRUE(goods::gr_gen_tow());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.text.find("Pozycja: C"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("jest już przypisana do grupy"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("Czy chcesz ponownie przypisać go do grupy ?"), std::string::npos);
    EXPECT_EQ(column("matgrupy", "material", "grupa", nr(0)),
              std::vector<std::string>{padr_code("B")});
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("C")),
              std::vector<std::string>{nr(1)});
}

}  // namespace
