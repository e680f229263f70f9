/*
 * Exercises the goods group rules against real tables: which group names and discounts are
 * accepted, when a group counts as empty, which group a goods item belongs to, and which card
 * supplies its name and VAT text. The tests fill the tables through the fixture, call the goods
 * functions and compare the results. Several first park a work area on a chosen record and order,
 * then check that the call left it there. Where a refusal is expected, the key that closes its
 * message is queued before the call.
 */
#include "groups_fixture.h"

namespace {

using namespace groups_testing;
using app_testing::ScreenShot;

class GroupTables : public GroupsTest {
  protected:
    // Answers the next message with Enter and keeps what it showed.
    ScreenShot& expect_message() {
        shots.emplace_back();
        keys().action(shots.back().take()).key(platform::term::K_ENTER);
        return shots.back();
    }
    // A deque, because the queued actions and the tests hold on to its elements; adding another at
    // the end must not move the earlier ones, as a vector could.
    std::deque<ScreenShot> shots;
};

TEST_F(GroupTables, GroupNameChecks) {
    add_group(0, "Napoje");
    add_group(1, "Pieczywo");
    add_group(0, "Chemia", 0, "0001", "2");  // another branch
    struct Case {
        std::string name;
        // True when the name is meant for a new group. "Napoje" with GRUPY on group 0 is refused
        // when true, but accepted when false, since the match is then the group itself.
        bool nowa;
        double on;  // group GRUPY stands on
        bool ok;
        const char* message;
    } cases[] = {
        {"    ", true, 0, false, "Nazwa grupy nie może być pusta !"},
        {" Ryby", true, 0, false, "Pierwszy znak nazwy grupy nie może być spacją !"},
        {"Napoje", true, 0, false, "Grupa o takiej nazwie już istnieje !"},
        {"Napoje", true, 1, false, "Grupa o takiej nazwie już istnieje !"},
        {"Napoje", false, 0, true, nullptr},  // its own name
        {"Pieczywo", false, 0, false, "Grupa o takiej nazwie już istnieje !"},
        {"Chemia", true, 0, true, nullptr},  // taken in another branch only
        {"Ryby", true, 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        go_group(c.on);
        db::WorkArea& g = area("grupy");
        const uint32_t rec = g.recno();
        // An accepted name gets no queued key, because no message is expected to use it up.
        ScreenShot* shot = c.ok ? nullptr : &expect_message();
        EXPECT_EQ(goods::ok_grupa(c.name, c.nowa), c.ok);
        if (shot) {
            EXPECT_NE(shot->text.find(c.message), std::string::npos) << shot->text;
        }
        EXPECT_EQ(g.recno(), rec);
        EXPECT_EQ(g.order_number(), 2);
    }
}

TEST_F(GroupTables, EmptyGroupAndMarkedGroupsString) {
    add_group(1, "Napoje");
    add_group(3, "Pieczywo");
    const uint32_t m = add_member(1, "A");
    go_group(1);
    EXPECT_FALSE(goods::empty_grupa());
    go_group(3);
    EXPECT_TRUE(goods::empty_grupa());
    db::WorkArea& mg = area("matgrupy");
    mg.go_to(m);
    db::AreaGuard sel(mg.number());
    ASSERT_TRUE(db::_rec_lock());
    mg.delete_record();
    db::_db_unlock(0);
    // With deleted records hidden, the deleted member no longer counts, so group 1 turns empty.
    db::set_deleted(true);
    go_group(1);
    EXPECT_TRUE(goods::empty_grupa());

    // Group 7 has no record, so its mark is dropped while the other two keep their order.
    std::string marks =
        std::string("|").append(nr(1)).append("|").append(nr(7)).append("|").append(nr(3));
    EXPECT_TRUE(goods::spr_gr_zaz(marks));
    EXPECT_EQ(marks, std::string("|").append(nr(1)).append("|").append(nr(3)));
    std::string none;
    goods::spr_gr_zaz(none);
    EXPECT_EQ(none, "");
}

TEST_F(GroupTables, GroupOfAGoodsItem) {
    add_group(3, "Trzecia");
    add_group(7, "Siodma");
    add_group(12, "Dwunasta");
    // A joins group 7 before group 3, so the expected answer of 3 shows that the lowest number
    // decides, not the order of adding.
    add_member(7, "A");
    add_member(3, "A");
    add_member(12, "B");
    add_member(1, "C");  // a group without a record, the first of C
    add_member(3, "C");
    add_member(3, "D", "2");  // another branch
    db::WorkArea& m = area("matgrupy");
    db::WorkArea& g = area("grupy");
    m.set_order(1);
    m.go_to(2);
    g.set_order(1);
    g.go_to(1);
    const std::string a = padr_code("A");
    EXPECT_EQ(goods::gr_towarowa(a), platform::padr("Trzecia", 20));
    EXPECT_EQ(goods::gr_numer(a), nr(3));
    // C's lowest group, 1, has no record: the result is blanks at full field width, not a fall
    // back to group 3.
    EXPECT_EQ(goods::gr_towarowa(padr_code("C")), std::string(20, ' '));
    EXPECT_EQ(goods::gr_numer(padr_code("C")), std::string(5, ' '));
    EXPECT_EQ(goods::gr_towarowa(padr_code("D")), std::string(20, ' '));
    EXPECT_EQ(goods::gr_numer(padr_code("X")), std::string(5, ' '));
    EXPECT_EQ(m.order_number(), 1);
    EXPECT_EQ(m.recno(), 2u);
    EXPECT_EQ(g.order_number(), 1);
    EXPECT_EQ(g.recno(), 1u);

    const std::string list = std::string("|").append(nr(3)).append("|").append(nr(12));
    EXPECT_TRUE(goods::czy_w_gr(padr_code("B"), list));
    // One listed group is enough: A matches through 3 although its other group, 7, is not in the
    // list.
    EXPECT_TRUE(goods::czy_w_gr(padr_code("A"), list));
    EXPECT_FALSE(goods::czy_w_gr(padr_code("B"), std::string("|").append(nr(1))));
    EXPECT_FALSE(goods::czy_w_gr(padr_code("B"), ""));
    EXPECT_FALSE(goods::czy_w_gr(padr_code("D"), list));

    // The brewery-partner variant of a report.
    set("kz_grkomp", Value(""));
    set("kz_grkon", Value(std::string("|").append(nr(7))));
    set("wydr_kp", Value(true));
    // The list in kz_grkon now decides, so A reports 7 although 3 is lower; with the list empty it
    // reports blanks.
    EXPECT_EQ(goods::gr_towarowa(a), platform::padr("Siodma", 20));
    set("kz_grkon", Value(""));
    EXPECT_EQ(goods::gr_towarowa(a), std::string(20, ' '));
    set("wydr_kp", Value(false));
    EXPECT_EQ(goods::gr_towarowa(a), platform::padr("Trzecia", 20));
    set("wydr_kp", Value("x"));
    // A value that is not a logical counts as the variant being off.
    EXPECT_EQ(goods::gr_towarowa(a), platform::padr("Trzecia", 20));
}

TEST_F(GroupTables, CardValuesFromTheLowestWarehouse) {
    // Warehouse 5 is added first, so taking the first record added would give "Piatka" and rate B
    // instead of warehouse 2's values.
    add_card("A", 5, 0, "Piatka", "B");
    const uint32_t two = add_card("A", 2, 0, "Dwojka", "A");
    db::WorkArea& s = area("stan_mag");
    s.set_order(1);
    s.go_to(two);
    EXPECT_EQ(goods::daj_naztow(padr_code("A")), platform::padr("Dwojka", 40));
    EXPECT_EQ(goods::daj_vat(padr_code("A")), platform::suite::getopsptu(Value("A")));
    EXPECT_EQ(goods::daj_naztow(padr_code("Q")), std::string(40, ' '));
    EXPECT_EQ(goods::daj_vat(padr_code("Q")), std::string(10, ' '));
    EXPECT_EQ(s.order_number(), 1);
    EXPECT_EQ(s.recno(), two);
}

TEST_F(GroupTables, GroupDiscountRange) {
    struct Case {
        // Zero is allowed and 100 is not; the two refusals are told apart by their message text.
        double v;
        bool ok;
    } cases[] = {{-0.01, false}, {0, true}, {99.99, true}, {100, false}};
    for (const Case& c : cases) {
        ScreenShot* shot = c.ok ? nullptr : &expect_message();
        EXPECT_EQ(goods::ok_upust(c.v), c.ok) << c.v;
        if (shot) {
            EXPECT_NE(shot->text.find(c.v < 0 ? "ZERO" : "100%"), std::string::npos) << shot->text;
        }
    }
}

}  // namespace
