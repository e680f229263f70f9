// The price lists of a customer from the customer register's side: assigning a list with the
// customer's discount, the list's own discount offered, a list the customer has already
// refused, and the removal of an assignment.
#include "platform/suite/operators.h"
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
namespace pl = goods::pricelists;

namespace {

class CustomerLists : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        suite::set_no_operator_control();
        ASSERT_TRUE(db::_open_set("KONTRAHE", "S"));
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value("K1")}, {"skrot", Value("ODBIORCA")}});
        area("kontrahe").go_to(1);
        db::WorkArea& cn = area("cennik");
        list(0, "Hurt");
        cn.go_to(1);
        db::AreaGuard g(cn.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(cn, "upust", Value(5.0, 5, 2));
        cn.table().flush_record();
        db::_db_unlock(0);
        list(1, "Detal");
    }
    void window() {
        auto b = pl::inicenniki(padr("K1", 6));
        pl::freshcenniki(*b, padr("K1", 6));
        EXPECT_TRUE(pl::shcenniki(*b, padr("K1", 6)));
        EXPECT_TRUE(pl::clshcenniki(*b));
        EXPECT_EQ(keys().pending(), 0u);
    }
};

TEST_F(CustomerLists, AssignChangeAndRemove) {
    ScreenShot empty, form, discount;
    keys().action(empty.take()).key('T');  // "Czy przypisac` nowy cennik?" (none yet)
    keys().action(form.take()).type("Hurt").key(term::K_ENTER);
    keys().action(discount.take()).key('T');  // take the list's own discount
    keys().key(term::K_ENTER).key('T');       // "Chcesz zapisac` dane?"
    keys().key(term::K_TAB);
    window();
    EXPECT_NE(empty.text.find("z  kontrahentem  jest  pusty!"), std::string::npos) << empty.text;
    // The assignment form is titled "Wprowadx` dane", not the price-list form's "Wprowadz` dane".
    EXPECT_NE(form.text.find("Wprowadż dane"), std::string::npos) << form.text;
    EXPECT_EQ(form.text.find("Wprowadź dane"), std::string::npos) << form.text;
    EXPECT_NE(discount.text.find("Upust przypisany do cennika: 5.00"), std::string::npos)
        << discount.text;
    EXPECT_NE(discount.text.find("Wprowadzony upust: 0.00"), std::string::npos);
    db::WorkArea& ck = area("cenkontr");
    ASSERT_EQ(ck.table().record_count(), 1u);
    ck.go_to(1);
    EXPECT_EQ(db::field_text(ck, "cennik"), nr(0));
    EXPECT_EQ(db::field_text(ck, "kontrahent"), padr("K1", 6));
    EXPECT_EQ(rtrim(db::field_text(ck, "skrot")), "ODBIORCA");
    EXPECT_DOUBLE_EQ(db::field_num(ck, "upust"), 5);

    // The same list again: the picker opens on it, and choosing it is refused.
    ScreenShot refused;
    keys().key(term::K_INS).key('T').type("Hurt").key(term::K_ENTER);
    keys().key(term::K_ENTER);  // the picker: Enter chooses "Hurt"
    keys().action(refused.take()).key(term::K_ENTER);
    keys().key(term::K_ESC).key('T');  // give up the form
    // F4: the discount changed to 7.5.
    keys().key(term::K_F4).key('T').type("7.5").key(term::K_ENTER).key('T');
    keys().key(term::K_TAB);
    window();
    EXPECT_NE(refused.text.find("Wybrany cennik jest już przypisny do kontrahenta!"),
              std::string::npos)
        << refused.text;
    ASSERT_EQ(ck.table().record_count(), 1u);
    ck.go_to(1);
    EXPECT_DOUBLE_EQ(db::field_num(ck, "upust"), 7.5);

    // Del removes it; the empty window then asks, and no leaves it.
    keys().key(term::K_DEL).key('T').key('N');
    window();
    EXPECT_TRUE(column("cenkontr", "cennik").empty());
}

// A search text past the customer's last list stands on that list: the window is not taken for
// empty (no offer to assign a list), and Del removes the list searched for.
TEST_F(CustomerLists, ASearchPastTheLastListStandsOnIt) {
    for (int n : {0, 1})
        add("cenkontr", {{"zaklad", Value("1")},
                         {"cennik", Value(nr(n))},
                         {"kontrahent", Value("K1")},
                         {"skrot", Value("ODBIORCA")}});
    add("cenkontr",
        {{"zaklad", Value("1")}, {"cennik", Value(nr(0))}, {"kontrahent", Value("K2")}});
    keys().type("Z").key(term::K_DEL).key('T').key(term::K_TAB);
    window();
    EXPECT_EQ(column("cenkontr", "cennik"), (std::vector<std::string>{nr(0), nr(0)}));
}

TEST_F(CustomerLists, DiscountRule) {
    EXPECT_DOUBLE_EQ(pl::upust_z_cen(3, 3), 3);  // equal: no question
    keys().key('T');
    EXPECT_DOUBLE_EQ(pl::upust_z_cen(0, 5), 5);
    keys().key('N');
    EXPECT_DOUBLE_EQ(pl::upust_z_cen(0, 5), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
