// The orders register over one customer's orders, driven through the virtual console: the
// approval and realisation status keys, the remarks, the reservation editor reached from the
// register, the value window, and the picker of an order.
#include <filesystem>
#include <fstream>

#include "documents/order_settings.h"
#include "orders/orders.h"
#include "orders/register/register.h"
#include "platform/fs/aryfile.h"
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

// The customer's running debt (debt control and unrealised orders on, limit 1000) starts from
// the approved and not approved orders and follows the realisation key and the deletion; the
// debt window shows what is left of the limit.
TEST_F(Orders3Register, TheRunningDebtFollowsTheRealisationKey) {
    struct Case {
        const char* name;
        std::vector<double> statuses;  // orders 000001, 000002, ... of a net 100 (gross 123)
        int key;
        bool marker;
        double left;  // the limit less the debt after the key
    } cases[] = {
        {"F7 takes a realised order back", {3}, term::K_F7, false, 877},
        {"F7 marks an approved order realised", {2}, term::K_F7, true, 1000},
        {"Del deletes an approved order", {2, 1}, term::K_DEL, false, 877},
        {"Del deletes a realised order", {3, 1}, term::K_DEL, false, 877},
    };
    Value v = orders::tab_par_zam();
    v.arr()[0] = Value(true);
    v.arr()[2] = Value(true);
    ASSERT_TRUE(platform::fs::arywrite(orders::order_settings_file(), v));
    orders::ini_tab_par();
    // The deletion reads the order's kind.
    ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    {
        db::WorkArea& d = area("dokument");
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_appe_blan());
        for (auto [f, v] : {std::pair<const char*, const char*>{"przeds", "0001"},
                            {"zaklad", "1"},
                            {"dokument", "ZO "},
                            {"oper_kier", "s"},
                            {"magazyn", "7"}})
            db::put_field(d, f, Value(v));
        d.table().flush_record();
        db::_db_unlock(0);
    }
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> refs;
        for (double st : c.statuses) {
            refs.push_back(platform::str(++n, 6));
            for (char& ch : refs.back())
                if (ch == ' ') ch = '0';
            order_of(refs.back(), st);
        }
        orders::set_akt_limit(1000);
        if (c.marker) std::ofstream("lobrant") << "";
        keys().key(c.key);
        if (c.key == term::K_F7) keys().key('T');
        keys().key(term::K_F9);
        look();
        keys().key(term::K_ENTER).key(term::K_ESC);
        open_register();
        std::filesystem::remove("lobrant");
        const std::string want = "Do wykorzystania:" + platform::str(c.left, 15, 2);
        EXPECT_NE(screen.find(want), std::string::npos) << want << "\n" << screen;
        EXPECT_EQ(keys().pending(), 0U);
        // The next case starts without this one's orders.
        db::WorkArea& h = area("naglowek");
        for (const std::string& odn : refs) {
            h.set_order(3);
            if (!h.seek(Value("00011" + odn))) continue;
            db::AreaGuard g(h.number());
            ASSERT_TRUE(db::_rec_lock());
            h.delete_record();
            h.table().flush_record();
            db::_db_unlock(0);
        }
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

// A date typed past the last order's stands on the last order of the register: the register is
// not taken for empty (which would close it with "Brak zamówień do wyboru !").
TEST_F(Orders3Register, ASearchPastTheLastOrderStandsOnIt) {
    order_of("000001", 2);
    order_of("000002", 2);
    order_of("000003", 2);
    keys().type("9");
    look();
    keys().key(term::K_ENTER);
    EXPECT_EQ(orders::zamowienia(5, Value("K1"), Value("Kowal"), Value(0.0), Value("s"), Value(),
                                 Value("?000001?000003")),
              "000003")
        << screen;
    EXPECT_EQ(keys().pending(), 0u);
}

// The reservations editor of an order (Alt+F5): a goods code past the order's last line stands
// on that line, so the reservation is edited instead of the editor closing as empty.
TEST_F(Orders3Register, ASearchPastTheLastLineOfTheReservationsEditorStandsOnIt) {
    order_of("000001", 2);
    operator_level(1);
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    ASSERT_EQ(on_card("A"), 2);
    operator_level(3);
    keys().key(term::K_ALT_F5).type("Z").key(term::K_ENTER).type("1").key(term::K_ENTER);
    keys().key(term::K_CTRL_W).key(term::K_ESC);
    open_register();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(on_card("A"), 1);
}

// The additional data of a document made from two orders: the order is picked in the
// register's choosing mode over the customer's orders of the string; Esc there copies nothing.
TEST_F(Orders3Register, ExtraDataOfTheOrderPickedInTheRegister) {
    order_of("000001", 2);
    order_of("000002", 2);
    order_of("000003", 2);
    set("_kontrahent", Value("K1"));
    set("_skrot", Value("Kowal"));
    set("fx_ilosc", Value(1.0));
    set("fx_hash1", Value(4.0));
    set("w_fx1", Value("stare"));
    const int order_before = area("naglowek").order_number();
    look();
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_TRUE(orders::dodat2dok(Value("?000001?000003")));
    EXPECT_NE(screen.find("Wybór zamówienia"), std::string::npos) << screen;
    EXPECT_EQ(memvar::text("w_fx1"), "stare");  // the header table has no field F4
    keys().key(term::K_ESC);
    EXPECT_FALSE(orders::dodat2dok(Value("?000001?000003")));
    EXPECT_EQ(keys().pending(), 0U);
    // The headers are left in the order the document's editor had them.
    EXPECT_EQ(area("naglowek").order_number(), order_before);
}

// The row colours: {1, 2} unless colours are on; then a customer order not yet approved
// (status 0 or 1) is {4, 2} and a realised one (3) {7, 2}; an own order is {7, 2} only when
// realised (6) and never coloured as not approved.
TEST_F(Orders3Register, RowColourByDirectionAndStatus) {
    struct Case {
        double kolory;
        const char* kier;
        double status, first;
    } cases[] = {{1, "s", 0, 4}, {1, "s", 1, 4}, {1, "s", 2, 1}, {1, "s", 3, 7},
                 {1, "z", 1, 1}, {1, "z", 5, 1}, {1, "z", 6, 7}, {1, "z", 3, 1},
                 {2, "s", 1, 1}, {2, "s", 3, 1}, {2, "z", 6, 1}};
    order_of("000001", 0);
    db::WorkArea& n = area("naglowek");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kier) + " " + std::to_string(c.status));
        set("sp_kolory", Value(c.kolory));
        {
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "status", Value(c.status));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        const Value pair = orders::kolor_zam(c.kier);
        ASSERT_EQ(pair.arr().size(), 2u);
        EXPECT_EQ(pair.arr()[0].num(), c.first);
        EXPECT_EQ(pair.arr()[1].num(), 2);
    }
}

// The columns of each register, panned through: one customer's has the kind and no customer,
// one kind's the customer and no kind; both have the approval column of customer orders.
// The heading of the order list is closed by a line with a down-T over each column separator,
// the line drawn in the screen's box characters whatever the printout frames are.
TEST_F(Orders3Register, TheHeadingLineHasADownTOverEachColumnSeparator) {
    order_of("000001", 2);
    look();
    keys().key(term::K_ESC);
    open_register();
    const std::string sep = heading_line(screen);
    ASSERT_FALSE(sep.empty()) << screen;
    EXPECT_NE(sep.find("─┬─"), std::string::npos) << sep;
    EXPECT_EQ(sep.find("┼"), std::string::npos) << sep;
    EXPECT_EQ(sep.find('+'), std::string::npos) << sep;
    // and the rows below keep the vertical under each of them
    EXPECT_NE(screen.find(" │ "), std::string::npos) << screen;
}

TEST_F(Orders3Register, ColumnsOfEachRegister) {
    order_of("000001", 2);
    struct Case {
        int zest;
        bool kind, customer;
    } cases[] = {{5, true, false}, {1, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zest);
        std::string all;
        auto grab = [&all] { all += term::screen_text(); };
        keys().action(grab);
        for (int i = 0; i < 9; ++i) keys().key(term::K_RIGHT).action(grab);
        keys().key(term::K_ESC);
        orders::zamowienia(c.zest, Value("K1"), Value("Kowal"), Value(0.0), Value("s"),
                           Value("ZO "));
        EXPECT_EQ(all.find("Symbol") != std::string::npos, c.kind) << all;
        EXPECT_EQ(all.find("Skrót") != std::string::npos, c.customer) << all;
        for (const char* heading : {"Termin", "Dopuszcz.", "Zrealizowane", "Wartość", "Uwagi"})
            EXPECT_NE(all.find(heading), std::string::npos) << heading;
        EXPECT_EQ(keys().pending(), 0U);
    }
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

// Switching the debt control off on the screen switches off both preliminary debts with it: the
// screen shows "Nie" beside them, and the file and the table hold false for both.
TEST_F(Orders3Register, SwitchingTheDebtControlOffClearsThePreliminaryDebts) {
    orders::ini_tab_par();
    Value v = orders::tab_par_zam();
    v.arr()[0] = Value(true);
    v.arr()[1] = Value(true);
    v.arr()[2] = Value(true);
    ASSERT_TRUE(platform::fs::arywrite(orders::order_settings_file(), v));
    keys().key(term::K_SPACE).key(term::K_ENTER);
    look();
    keys().key(term::K_ESC);
    EXPECT_TRUE(orders::par_zam());
    EXPECT_NE(screen.find("Kontrola należności kontrahenta:  Nie"), std::string::npos) << screen;
    EXPECT_NE(screen.find("wynikających z rozrachunków:  Nie"), std::string::npos) << screen;
    EXPECT_NE(screen.find("wynikających z niezrealizowanych zamówień:  Nie"), std::string::npos)
        << screen;
    EXPECT_FALSE(orders::daj_par_zam(1).log());
    EXPECT_FALSE(orders::daj_par_zam(2).log());
    EXPECT_FALSE(orders::daj_par_zam(3).log());
    orders::ini_tab_par();
    EXPECT_FALSE(orders::daj_par_zam(2).log());
    EXPECT_FALSE(orders::daj_par_zam(3).log());
    EXPECT_EQ(keys().pending(), 0U);
}

// The choices of the Polish letters of the order files, as the marker file shows them.
TEST_F(Orders3Register, TheSettingsScreenNamesTheCodePagesOfTheOrderFiles) {
    std::filesystem::remove(orders::order_settings_file());
    std::ofstream("PIRO.WUD") << "";
    look();
    keys().key(term::K_ESC);
    EXPECT_TRUE(orders::par_zam());
    std::filesystem::remove("PIRO.WUD");
    EXPECT_NE(screen.find("Standard polskich znaków dla plików zamówień:  Latin2      "),
              std::string::npos)
        << screen;
}

// With the debt control off, settings 2 and 3 are passed over and leaving the screen keeps
// what they hold.
TEST_F(Orders3Register, SettingsScreenKeepsTheDebtSettingsItPassesOver) {
    orders::ini_tab_par();
    Value v = orders::tab_par_zam();
    v.arr()[0] = Value(false);
    v.arr()[1] = Value(true);
    v.arr()[2] = Value(true);
    ASSERT_TRUE(platform::fs::arywrite(orders::order_settings_file(), v));
    keys().key(term::K_ESC);
    EXPECT_TRUE(orders::par_zam());
    orders::ini_tab_par();
    EXPECT_FALSE(orders::daj_par_zam(1).log());
    EXPECT_TRUE(orders::daj_par_zam(2).log());
    EXPECT_TRUE(orders::daj_par_zam(3).log());
}

}  // namespace
