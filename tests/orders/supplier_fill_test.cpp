// An own purchase order filled from its supplier's stock levels (Ctrl+F7 of the warehouse item
// browse): the mode comes from order setting 6 or the operator's choice, a question guards an
// order that holds lines already, and a refusal changes nothing.
#include "orders/orders.h"
#include "platform/fs/aryfile.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

namespace {

using namespace platform;
using reservations_testing::ReservationsTest;

class Orders3SupplierFill : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        // A: 10 on hand, minimum 15, maximum 20; B: 10 on hand, maximum 12 (no minimum)
        for (auto [mat, minimum, maximum] :
             {std::tuple{"A", 15.0, 20.0}, std::tuple{"B", 0.0, 12.0}}) {
            const uint32_t r = card(mat, 10);
            db::WorkArea& m = area("stan_mag");
            db::AreaGuard g(m.number());
            m.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "dostawca1", Value("SUP001"));
            db::put_field(m, "minimum", Value(minimum));
            db::put_field(m, "maximum", Value(maximum));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    }
    void setting6(double v) {
        ASSERT_TRUE(fs::arywrite(
            orders::order_settings_file(),
            Value::array({Value(true), Value(true), Value(false), Value(3), Value(true), Value(v),
                          Value(1), Value("ZAMOW\\"), Value("ZAMOW.EPA"), Value(1)})));
        orders::ini_tab_par();
    }
    // The order's lines: goods and quantity.
    std::vector<std::pair<std::string, double>> lines() {
        std::vector<std::pair<std::string, double>> out;
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip())
            out.push_back({alltrim(db::field_text(t, "material")), db::field_num(t, "ilosc")});
        return out;
    }
    void drain() {
        while (keys().pending()) term::inkey(0);
    }
};

TEST_F(Orders3SupplierFill, ModeBySettingOrChoice) {
    using Lines = std::vector<std::pair<std::string, double>>;
    // setting 2: below the minimum, at once
    setting6(2);
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    EXPECT_EQ(lines(), (Lines{{"A", 10}}));
    // lines there already: the question's No keeps them alone, Yes adds a second line
    keys().key('N');
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    drain();
    EXPECT_EQ(lines(), (Lines{{"A", 10}}));
    keys().key('T');
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    drain();
    EXPECT_EQ(lines(), (Lines{{"A", 10}, {"A", 10}}));

    area("tymczas").table().zap();
    // setting 3: below the maximum
    setting6(3);
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    EXPECT_EQ(lines(), (Lines{{"A", 10}, {"B", 2}}));

    area("tymczas").table().zap();
    // setting 1: the operator's choice; Esc and "Rezygnacja" fill nothing, "Maksimum" fills
    setting6(1);
    keys().key(term::K_ESC);
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    drain();
    EXPECT_TRUE(lines().empty());
    keys().key('R');
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    drain();
    EXPECT_TRUE(lines().empty());
    keys().key('M');  // the first button beginning with the letter: Minimum
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    drain();
    EXPECT_EQ(lines(), (Lines{{"A", 10}}));
}

// Filled below the minimum, a card whose maximum is none (0) or below its stock is ordered up
// to its minimum: no line of zero or less, and the order passes the check before its save.
TEST_F(Orders3SupplierFill, BelowTheMinimumWithoutAMaximumAboveTheStockOrdersUpToTheMinimum) {
    using Lines = std::vector<std::pair<std::string, double>>;
    // C: 3 on hand, minimum 5, no maximum; D: 8 on hand, minimum 10, maximum 6
    for (auto [mat, ilosc, minimum, maximum] :
         {std::tuple{"C", 3.0, 5.0, 0.0}, std::tuple{"D", 8.0, 10.0, 6.0}}) {
        const uint32_t r = card(mat, ilosc);
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "dostawca2", Value("SUP001"));
        db::put_field(m, "minimum", Value(minimum));
        db::put_field(m, "maximum", Value(maximum));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    setting6(2);
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    // A keeps its maximum less stock; C and D go up to their minimum.
    EXPECT_EQ(lines(), (Lines{{"A", 10}, {"C", 2}, {"D", 2}}));
    EXPECT_TRUE(orders::spr_cen_all());
    EXPECT_EQ(keys().pending(), 0u);
}

// A filled line is valued at its quantity times its purchase price, to the grosz, with its VAT:
// 2 of E at 1.23 is 2.46 net, 0.57 of VAT at 23 % (0.5658), 3.03 gross.
TEST_F(Orders3SupplierFill, AFilledLineIsValuedToTheGrosz) {
    set("sp_ceny", Value(true));  // the purchase price is the card's
    const uint32_t r = card("E", 1, 0, true, 1.23);
    {
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "dostawca1", Value("SUP001"));
        db::put_field(m, "minimum", Value(3.0));
        db::put_field(m, "maximum", Value(3.0));
        db::put_field(m, "vat_symbol", Value("S"));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    setting6(2);
    EXPECT_TRUE(orders::tow_kontr0("SUP001"));
    db::WorkArea& t = area("tymczas");
    bool found = false;
    for (t.go_top(); !t.eof(); t.skip()) {
        if (alltrim(db::field_text(t, "material")) != "E") continue;
        found = true;
        EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 2);
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena"), 1.23);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 2.46);
        EXPECT_DOUBLE_EQ(db::field_num(t, "kw_podatku"), 0.57);
        EXPECT_DOUBLE_EQ(db::field_num(t, "wart_brut"), 3.03);
    }
    EXPECT_TRUE(found);
}

}  // namespace
