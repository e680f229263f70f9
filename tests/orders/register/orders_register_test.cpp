// The orders register over one customer's orders, driven through the virtual console: the
// approval and realisation status keys, the remarks, the reservation editor reached from the
// register, the value window, and the picker of an order.
#include <filesystem>
#include <fstream>

#include "orders/order_settings.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Orders3Register : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        customer_k1(1000.0);
        set("p_query", Value(1.0));
        set("sp_kolory", Value(1.0));
        orders::ini_tab_par();
        card("A");
        operator_level(5);
    }
    // An order of K1 with its status and gross value.
    void order_of(const std::string& odn, double status, double net = 100) {
        order(odn, {{"A", 2}});
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "status", Value(status));
        db::put_field(n, "wartosc", Value(net));
        db::put_field(n, "kw_podatku", Value(net * 0.23));
        db::put_field(n, "data_dok", Value(make_date(2026, 12, 1)));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    double status_of(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        db::KeepArea keep(&n);
        n.set_order(3);
        if (!n.seek(Value("00011" + odn))) throw std::runtime_error("no order");
        return db::field_num(n, "status");
    }
    std::string field_of(const std::string& odn, const char* field) {
        db::WorkArea& n = area("naglowek");
        db::KeepArea keep(&n);
        n.set_order(3);
        if (!n.seek(Value("00011" + odn))) throw std::runtime_error("no order");
        return db::field_text(n, field);
    }
    void open_register(const char* kier = "s") {
        orders::zamowienia(5, Value("K1"), Value("Kowal"), Value(0.0), Value(kier));
    }
    std::string screen;
    void look() {
        keys().action([this] { screen = term::screen_text(); });
    }
};

// F2 switches a customer order between approved and not approved; F7 takes a realised order
// back to approved and, with the marker file, marks an approved one realised; a realised order
// is not approved again.
TEST_F(Orders3Register, StatusKeys) {
    struct Case {
        const char* name;
        double before;
        int key;
        bool marker;
        double after;
    } cases[] = {
        {"F2 approves", 1, term::K_F2, false, 2},
        {"F2 withdraws", 2, term::K_F2, false, 1},
        {"F2 on a realised order", 3, term::K_F2, false, 3},
        {"F7 back from realised", 3, term::K_F7, false, 2},
        {"F7 approved, no marker", 2, term::K_F7, false, 2},
        {"F7 approved with marker", 2, term::K_F7, true, 3},
    };
    order_of("000001", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            header("000001");
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "status", Value(c.before));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        if (c.marker) std::ofstream("lobrant") << "";
        keys().key(c.key);
        // a question is asked only where the key acts
        if (c.before != c.after) keys().key('T');
        keys().key(term::K_ESC);
        open_register();
        std::filesystem::remove("lobrant");
        EXPECT_EQ(status_of("000001"), c.after);
        EXPECT_EQ(keys().pending(), 0U);
    }
}

TEST_F(Orders3Register, RemarksValueAndColumns) {
    order_of("000001", 2, 100);
    order_of("000002", 3, 50);
    look();
    keys().key(term::K_ALT_F4).type("pilne").key(term::K_ENTER);
    keys().key(term::K_F8);
    look();
    keys().key(term::K_ENTER);
    keys().key(term::K_ESC);
    open_register();
    EXPECT_EQ(platform::alltrim(field_of("000001", "uwagi")), "pilne");
    EXPECT_NE(screen.find("Wartość:"), std::string::npos) << screen;
    EXPECT_NE(screen.find("123.00"), std::string::npos) << screen;
}

TEST_F(Orders3Register, ReservationsEditedFromTheRegister) {
    order_of("000001", 2);
    operator_level(1);
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    ASSERT_EQ(on_card("A"), 2);
    operator_level(3);
    // Alt+F5: the order's editor, line 1 down to 1, saved
    keys().key(term::K_ALT_F5).key(term::K_ENTER).type("1").key(term::K_ENTER);
    keys().key(term::K_CTRL_W).key(term::K_ESC);
    open_register();
    EXPECT_EQ(on_card("A"), 1);
    EXPECT_EQ(on_card("A"), held("A"));
}

TEST_F(Orders3Register, PickerChoosesAnOrderOfTheString) {
    order_of("000001", 2);
    order_of("000002", 2);
    order_of("000003", 2);
    keys().key(term::K_DOWN);
    look();
    keys().key(term::K_ENTER);
    const std::string chosen = orders::zamowienia(5, Value("K1"), Value("Kowal"), Value(0.0),
                                                  Value("s"), Value(), Value("?000001?000003"));
    EXPECT_EQ(chosen, "000003") << screen;
    keys().key(term::K_ESC);
    EXPECT_EQ(orders::zamowienia(5, Value("K1"), Value("Kowal"), Value(0.0), Value("s"), Value(),
                                 Value("?000002")),
              "");
}

}  // namespace

namespace {

// The settings screen shows the defaults of a branch without a settings file, and leaving it
// writes them.
TEST_F(Orders3Register, SettingsScreenShowsAndWritesTheDefaults) {
    std::filesystem::remove(orders::order_settings_file());
    look();
    keys().key(term::K_ESC);
    EXPECT_TRUE(orders::par_zam());
    EXPECT_NE(screen.find("Kontrola należności kontrahenta:  Tak"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Ostrzegać"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Po zapytaniu"), std::string::npos) << screen;
    EXPECT_EQ(orders::daj_par_zam(8).str(), "ZAMOW\\");
    // the file holds the folder as edited, padded to 20
    orders::ini_tab_par();
    EXPECT_EQ(orders::daj_par_zam(4).num(), 3);
    EXPECT_EQ(orders::daj_par_zam(8).str(), platform::padr("ZAMOW\\", 20));
}

}  // namespace
