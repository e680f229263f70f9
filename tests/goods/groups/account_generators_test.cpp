#include "groups_fixture.h"

namespace {

using namespace groups_testing;
namespace term = platform::term;

class AccountGenerators : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(0, "Napoje");
        add_group(1, "Chemia");
        add_card("A", 1);
        add_card("A", 12);
        ASSERT_TRUE(db::_open_set("FK_KONTA", "S"));
        append("fk_konta", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"rok", Value("2024")},
                            {"konto", Value("701")}});
        db::_close_set("FK_KONTA");
        ASSERT_TRUE(
            db::_open_set("KONTRAHE | GRUPY | GRKONTA | MATGRUPY | FK_STAT | FK_KONTA | FK_OBR"))
            << db::last_table_error();
        db::_close_set("KONTRAHE");
    }
    // The account form (account 701, the rest as offered), F10, consent, no report device.
    void run_keys() {
        keys().key(term::K_CTRL_Y).type("701").key(term::K_ENTER);
        for (int i = 0; i < 4; ++i) keys().key(term::K_ENTER);
        keys().key(term::K_F10).key('T').key(term::K_ESC);
    }
    std::vector<std::string> rows(const char* table) {
        std::vector<std::string> out;
        for (const std::string& k : column(table, "klucz", "konto", platform::padr("701", 14)))
            out.push_back(platform::rtrim(k));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(AccountGenerators, AGroupAccountIsGivenOnceAndRemoved) {
    run_keys();
    goods::kongrgen();
    EXPECT_EQ(rows("grkonta"), (std::vector<std::string>{nr(0), nr(1)}));
    run_keys();
    goods::kongrgen();  // already there: nothing doubled
    EXPECT_EQ(rows("grkonta").size(), 2u);
    run_keys();
    goods::kongrgen(Value(true));
    EXPECT_TRUE(rows("grkonta").empty());
    expect_tags_agree("grkonta");
}

TEST_F(AccountGenerators, AGoodsAccountPerCard) {
    ASSERT_TRUE(db::_open_set("JM", "S"));
    ASSERT_TRUE(db::_open_set(
        "WALUTY | KONTRAHE | GRUPY | MATGRUPY | MATKONTA | RYCZ_STA | FK_STAT | FK_KONTA | FK_OBR"))
        << db::last_table_error();
    db::_close_set("WALUTY");
    run_keys();
    goods::kontagen();
    EXPECT_EQ(rows("matkonta"),
              (std::vector<std::string>{padr_code("A") + "  1", padr_code("A") + " 12"}));
}

TEST_F(AccountGenerators, OnlyWithFullAccounting) {
    set("_wrk_fk", Value(false));
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    goods::kongrgen();
    EXPECT_NE(shot.text.find("prowadzących pełną księgowość !"), std::string::npos);
}

}  // namespace
