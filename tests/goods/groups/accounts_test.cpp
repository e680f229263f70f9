#include "groups_fixture.h"

namespace {

using namespace groups_testing;

class GroupAccounts : public GroupsTest {
  protected:
    // The MATKONTA rows of a card key: "konto operacja kod strona procent rok".
    std::vector<std::string> rows(const std::string& klucz) {
        db::WorkArea& w = area("matkonta");
        db::KeepArea keep(&w);
        std::vector<std::string> out;
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip()) {
            if (w.table().deleted() || db::field_text(w, "klucz") != platform::padr(klucz, 29))
                continue;
            out.push_back(platform::alltrim(db::field_text(w, "konto")) + " " +
                          db::field_text(w, "operacja") + " " +
                          platform::str(db::field_num(w, "kod_kwoty"), 1, 0) + " " +
                          db::field_text(w, "strona") + " " +
                          platform::str(db::field_num(w, "procent"), 3, 0) + " " +
                          db::field_text(w, "rok"));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    void SetUp() override {
        GroupsTest::SetUp();
        area("matkonta").set_order(1);
        add_group(1, "Napoje");
        add_group(2, "Pieczywo");
        add_account("grkonta", nr(2), "701", "s", 1);
        add_account("grkonta", nr(2), "330", "z", 2, "2024", "m", 50);
        add_account("grkonta", nr(2), "702", "s", 1, "2023");
        add_account("grkonta", nr(1), "999", "s", 1);
    }
};

TEST_F(GroupAccounts, CopyAddsTheFirstGroupsAssignmentsOfTheYearOnly) {
    add_member(2, "A");
    add_card("A", 1);
    add_card("A", 12);
    const std::string k1 = padr_code("A") + "  1", k12 = padr_code("A") + " 12";
    // The card already has one of the combinations with its own side and percent.
    add_account("matkonta", k1, "701", "s", 1, "2024", "m", 30);
    EXPECT_TRUE(goods::dopkontagr(k1));
    EXPECT_TRUE(goods::dopkontagr(k12));
    EXPECT_EQ(rows(k1), (std::vector<std::string>{"330 z 2 m  50 2024", "701 s 1 m  30 2024"}));
    EXPECT_EQ(rows(k12), (std::vector<std::string>{"330 z 2 m  50 2024", "701 s 1 w 100 2024"}));
    EXPECT_TRUE(goods::dopkontagr(k12));  // nothing doubled
    EXPECT_EQ(rows(k12).size(), 2u);
    // A member of a group of higher priority gets that group's accounts.
    add_member(1, "A");
    go_group(2);
    EXPECT_TRUE(goods::dopzmkgr());
    EXPECT_EQ(rows(k12).size(), 3u);
    expect_tags_agree("matkonta");
}

TEST_F(GroupAccounts, CardsWithoutPriceHistoryHaveTheirOwnKeys) {
    set("sp_ceny", Value(true));
    add_member(2, "B");
    add_card("B", 1, 10);
    add_card("B", 1, 12.5);
    keys().key('T');  // the question is answered yes
    EXPECT_TRUE(goods::przepiszkonta({padr_code("B")}));
    EXPECT_EQ(rows(padr_code("B") + "  1" + platform::str(10, 13, 2)).size(), 2u);
    EXPECT_EQ(rows(padr_code("B") + "  1" + platform::str(12.5, 13, 2)).size(), 2u);
    EXPECT_TRUE(goods::przepiszkonta({}));
}

TEST_F(GroupAccounts, NoToTheQuestionCopiesNothing) {
    add_member(2, "B");
    add_card("B", 1);
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key('N');
    EXPECT_TRUE(goods::przepiszkonta({padr_code("B")}));
    EXPECT_NE(shot.text.find("Chcesz przypisać konta grupy do towaru ?"), std::string::npos);
    EXPECT_TRUE(rows(padr_code("B") + "  1").empty());
}

TEST_F(GroupAccounts, RemovalTakesTheGroupsAccountsOfTheYearFromItsGoods) {
    add_member(2, "A");
    add_card("A", 1);
    const std::string k = padr_code("A") + "  1";
    add_account("matkonta", k, "701", "w", 9);          // the group's account, other operation
    add_account("matkonta", k, "500", "s", 1);          // not the group's
    add_account("matkonta", k, "330", "z", 2, "2023");  // last year's
    go_group(2);
    EXPECT_TRUE(goods::usunkgr());
    EXPECT_EQ(rows(k), (std::vector<std::string>{"330 z 2 w 100 2023", "500 s 1 w 100 2024"}));
    expect_tags_agree("matkonta");
}

// The goods list filtered to warehouse 12 while the group's accounts go to its goods (a member
// added, the group's accounts changed for all its goods): every card of a member gets them, the
// card in warehouse 1 the filter hides too, and the list's filter stays on after it.
TEST_F(GroupAccounts, TheAccountsReachTheCardsTheGoodsListsFilterHides) {
    db::WorkArea& s = area("stan_mag");
    for (const bool whole_group : {false, true}) {
        SCOPED_TRACE(whole_group ? "the group's accounts changed" : "a member added");
        const char* code = whole_group ? "C" : "B";
        add_member(2, code);
        add_card(code, 1);
        add_card(code, 12);
        s.set_filter("magazyn = 12");
        if (whole_group) {
            go_group(2);
            EXPECT_TRUE(goods::dopzmkgr());
        } else {
            keys().key('T');  // the question is answered yes
            EXPECT_TRUE(goods::przepiszkonta({padr_code(code)}));
        }
        EXPECT_EQ(s.filter_text(), "magazyn = 12");
        s.set_filter("");
        EXPECT_EQ(rows(padr_code(code) + "  1").size(), 2u);
        EXPECT_EQ(rows(padr_code(code) + " 12").size(), 2u);
    }
}

}  // namespace
