#include "goods/groups/groups_internal.h"
#include "groups_fixture.h"
#include "tests/goods/picker_spy.h"

namespace {

using namespace groups_testing;
using app_testing::ScreenShot;

class Membership : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(1, "Alfa");
        add_group(2, "Beta");
        card_a = add_card("A", 1);
        add_member(1, "A");
    }
    void stand_on_card(uint32_t rec) { area("stan_mag").go_to(rec); }
    uint32_t card_a = 0;
};

TEST_F(Membership, OneGroupRuleForAGoodsItemInAnotherGroup) {
    struct Case {
        double unik;
        int answer;  // key for the question, 0 when none is asked
        bool refused;
    } cases[] = {{1, 0, true}, {2, 'T', false}, {2, 'N', true}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unik);
        set("sp_gr_unik", Value(c.unik));
        go_group(2);
        stand_on_card(card_a);
        ScreenShot shot;
        if (c.unik == 1) keys().action(shot.take()).key(platform::term::K_ENTER);
        if (c.answer) keys().action(shot.take()).key(c.answer);
        EXPECT_EQ(goods::czy_wpisany(true), c.refused);
        if (c.unik < 3) {
            EXPECT_NE(shot.text.find("znajduje się już w grupie \"Alfa\" !"), std::string::npos);
        }
        if (c.answer) {
            EXPECT_NE(shot.text.find("Dodać mimo to towar do grupy: \"Beta\" ?"),
                      std::string::npos);
        }
    }
    // Already in the group being filled: refused whatever the rule.
    go_group(1);
    keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(goods::czy_wpisany(true));
    std::string nr_grupy = "x";
    set("sp_gr_unik", Value(1.0));
    EXPECT_TRUE(goods::lwpisany(false, nr_grupy));
    EXPECT_EQ(nr_grupy, nr(1));
    set("sp_gr_unik", Value(2.0));
    EXPECT_FALSE(goods::lwpisany(false, nr_grupy));
    EXPECT_EQ(nr_grupy, "");
}

TEST_F(Membership, ATypedCodeWithOneCardJoinsTheGroup) {
    set("sp_gr_unik", Value(3.0));
    add_card("B", 1);
    go_group(2);
    EXPECT_TRUE(goods::ok_towar(padr_code("B"), false));
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("B")),
              std::vector<std::string>{nr(2)});
    // Again: refused, nothing doubled, the operator stays in the field.
    keys().key(platform::term::K_ENTER);
    EXPECT_FALSE(goods::ok_towar(padr_code("B"), false));
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("B")).size(), 1u);
    EXPECT_EQ(area("stan_mag").order_number(), area("stan_mag").order_number());
}

// What the goods form's picker gets from its field check and from F2: marking with "+" (the
// check's marks), no "choose all goods" (its yes would add only the goods under the cursor), and
// no group offered to a goods item added in the picker while a group is being filled.
TEST_F(Membership, TheGoodsPickersGetNoChooseAllAndNoGroupOffer) {
    go_group(2);
    goods_testing::PickerSpy spy;
    EXPECT_FALSE(goods::ok_towar(padr_code("ZZZ"), false));  // no card: the picker
    EXPECT_TRUE(goods::slowtowar());
    const std::vector<goods::ViewMaterArgs>& calls = spy.calls();
    ASSERT_EQ(calls.size(), 2u);
    struct Case {
        const char* caller;
        bool marks;
        bool substitutes;
    } cases[] = {{"OK_TOWAR", true, false}, {"SLOWTOWAR", false, true}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].caller);
        const goods::ViewMaterArgs& a = calls[i];
        EXPECT_FALSE(a.czy_wszyst);
        EXPECT_FALSE(a.dodgrupy);
        EXPECT_FALSE(a.fiskal);
        EXPECT_EQ(a.czy_oznacz != nullptr, cases[i].marks);
        EXPECT_EQ(a.czy_zamien, cases[i].substitutes);
    }
    EXPECT_EQ(platform::rtrim(calls[0].wybr_m), "ZZZ");
    EXPECT_TRUE(column("matgrupy", "grupa", "grupa", nr(2)).empty());
}

TEST_F(Membership, MembershipsGoWithTheLastCardOnly) {
    add_card("A", 12);
    add_member(2, "A");
    EXPECT_TRUE(goods::deltowgr(padr_code("A")));
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("A")).size(), 2u);
    // The code's last card (the one about to be deleted): all its memberships go.
    add_card("D", 1);
    add_member(1, "D");
    add_member(2, "D");
    EXPECT_TRUE(goods::deltowgr(padr_code("D")));
    db::set_deleted(true);
    EXPECT_TRUE(column("matgrupy", "grupa", "material", padr_code("D")).empty());
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("A")).size(), 2u);
}

TEST_F(Membership, MembershipsFollowARecodedCardOnlyWhenItsPricesAgree) {
    set("sp_ceny", Value(true));
    const uint32_t ten = add_card("P", 1, 10);
    add_card("P", 1, 12.5);
    const uint32_t q = add_card("Q", 1, 10);
    add_card("Q", 12, 10);
    stand_on_card(ten);
    EXPECT_FALSE(goods::mozna_matgrupy(true));
    EXPECT_TRUE(goods::mozna_matgrupy(false));
    stand_on_card(q);
    EXPECT_TRUE(goods::mozna_matgrupy(true));
    set("sp_ceny", Value(false));
    stand_on_card(ten);
    EXPECT_TRUE(goods::mozna_matgrupy(true));
}

// The goods list filtered to warehouse 12: a card of the code at another price in warehouse 1,
// which the filter hides, still keeps the memberships from following the recoded card.
TEST_F(Membership, ARecodedCardsPricesAreComparedPastTheGoodsListsFilter) {
    set("sp_ceny", Value(true));
    add_card("P", 1, 12.5);
    const uint32_t ten = add_card("P", 12, 10);
    db::WorkArea& s = area("stan_mag");
    s.set_filter("magazyn = 12");
    stand_on_card(ten);
    EXPECT_FALSE(goods::mozna_matgrupy(true));
    EXPECT_EQ(s.filter_text(), "magazyn = 12");
    s.set_filter("");
}

TEST_F(Membership, ChoosingOneOfTheGoodsGroups) {
    EXPECT_EQ(goods::wyb_1grupy(padr_code("X")), "");
    EXPECT_EQ(goods::wyb_1grupy(padr_code("A")), nr(1));  // one group: no window
    add_member(2, "A");
    keys().key(platform::term::K_DOWN).key(platform::term::K_ENTER);
    EXPECT_EQ(goods::wyb_1grupy(padr_code("A")), nr(2));
    keys().key(platform::term::K_ESC);
    EXPECT_EQ(goods::wyb_1grupy(padr_code("A")), "");
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    EXPECT_TRUE(goods::pokazgrtow(padr_code("X")));
    EXPECT_NE(shot.text.find("Przedmiot obrotu nie przypisany do żadnej grupy towarowej."),
              std::string::npos);
}

TEST_F(Membership, ANewGroupTakesTheNextNumber) {
    // An empty branch 2: its first group is 0, the next 1.
    set("p_zkld", Value("2"));
    for (const char* name : {"Napoje", "Pieczywo"}) {
        bool declined = true;
        keys().key(platform::term::K_ENTER);  // "Czy dodać nową grupę ?" (only the first time)
        keys().type(name).key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        keys().type("12.55").key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        keys().key(platform::term::K_ENTER);  // "Czy chcesz zapisać dane ?"
        if (std::string(name) == "Pieczywo") set("p_query", Value(2.0));
        EXPECT_TRUE(goods::groups_detail::add_group(declined));
        EXPECT_FALSE(declined);
    }
    EXPECT_EQ(column("grupy", "grupa", "zaklad", "2"), (std::vector<std::string>{nr(0), nr(1)}));
    EXPECT_EQ(column("grupy", "id_pre_cat", "zaklad", "2").front(), platform::str(-1, 10, 0));
    db::WorkArea& g = area("grupy");
    EXPECT_EQ(db::field_num(g, "upust"), 12.55);  // both decimals kept
    expect_tags_agree("grupy");
}

TEST_F(Membership, RemovingAGoodsItemFromTheGroup) {
    set("_wrk_fk", Value(false));
    db::WorkArea& m = area("matgrupy");
    m.set_order(1);
    ASSERT_TRUE(m.seek(Value("00011" + nr(1))));
    keys().key('T');
    goods::groups_detail::remove_goods(false);
    EXPECT_TRUE(column("matgrupy", "grupa", "material", padr_code("A")).empty());
}

}  // namespace

namespace {

// A new goods card of a code that is in a group already (another warehouse) is offered a group
// at once (sp_prz_gru 2); the operator takes, in the picker, the group the code is in. The code
// stays one member of that group: a goods item is never a member of one group twice.
TEST_F(Membership, AGroupOfferedToANewCardOfAGroupedCodeIsNotWrittenTwice) {
    set("sp_prz_gru", Value(2.0));
    for (double unik : {2.0, 3.0}) {
        SCOPED_TRACE(unik);
        set("sp_gr_unik", Value(unik));
        const uint32_t second = add_card("A", 2 + unik);
        stand_on_card(second);
        keys().key(platform::term::K_ENTER);  // the picker opens on "Alfa", the first by name
        EXPECT_TRUE(goods::dodtowdogrupy(false));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("A")),
                  std::vector<std::string>{nr(1)});
    }
    // A code in no group is still written on the same offer.
    stand_on_card(add_card("C", 1));
    keys().key(platform::term::K_ENTER);
    EXPECT_TRUE(goods::dodtowdogrupy(false));
    EXPECT_EQ(column("matgrupy", "grupa", "material", padr_code("C")),
              std::vector<std::string>{nr(1)});
}

}  // namespace
