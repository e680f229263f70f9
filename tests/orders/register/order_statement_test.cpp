// The order statement's columns and item rows as the report generator evaluates them: the
// captions by direction, the status code of a customer and an own order, and the item prices
// before discount of a gross-priced and a net-priced order, for a VAT payer and for one that is
// not.
#include "orders/register/register.h"
#include "platform/suite/vat_rates.h"
#include "platform/expr/expr.h"
#include "tests/orders/reservations/reservations_fixture.h"

namespace {

using namespace platform;
using reservations_testing::ReservationsTest;

class Orders3OrderStatement : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        set("sp_stawki", Value(false));
        for (const char* v : {"_wartosc_p", "_kw_pod", "cena_n_przed", "cena_b_przed"})
            set(v, Value(0.0));
    }
    struct Columns {
        Value values = Value::array(), defs = Value::array(), captions = Value::array();
        std::string caption(size_t n) const { return captions.arr()[n - 1].str(); }
        Value value(size_t n) const { return expr::eval_block(values.arr()[n - 1]); }
    };
    Columns columns(const char* kier) {
        Columns c;
        orders::przyg_tab(c.values, c.defs, c.captions, kier);
        return c;
    }
    // The header's pricing and the current item: sale price, purchase price, VAT symbol.
    void item(const char* mat, const std::string& odn, bool gross, double cena_sp, double cena,
              const char* vat) {
        card(mat, 100, 0, true, cena);
        order(odn, {{mat, 2, cena}});
        db::WorkArea& n = area("naglowek");
        {
            db::AreaGuard g(n.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "od_brutta", Value(gross));
            db::put_field(n, "status", Value(2.0));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        p.go_bottom();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "cena_sp", Value(cena_sp, 13, 2));
        db::put_field(p, "vat_symbol", Value(vat));
        db::put_field(p, "wartosc_p", Value(200.0, 15, 2));
        db::put_field(p, "kw_podatku", Value(46.0, 15, 2));
        p.table().flush_record();
        db::_db_unlock(0);
    }
};

TEST_F(Orders3OrderStatement, CaptionsAndStatusByDirection) {
    const Columns s = columns("s"), z = columns("z");
    ASSERT_EQ(s.captions.arr().size(), 43u);
    ASSERT_EQ(z.defs.arr().size(), 43u);
    EXPECT_EQ(s.caption(28), "Cena sprzedax`y NETTO material`u");
    EXPECT_EQ(z.caption(28), "Cena zakupu NETTO material`u");
    EXPECT_EQ(z.caption(35), "Wartos`c` poz. wg c.zak. BRUTTO po bon.");
    EXPECT_EQ(s.defs.arr()[0].str(), "1c3  ;daj_dokum( 10, 5, .f., .t. )");
    EXPECT_EQ(s.defs.arr()[15].str(), "1c30 ;DajKontr ( 3 )");
    item("A", "000001", false, 10, 5, "S");
    EXPECT_EQ(s.value(6).str(), "2");
    EXPECT_EQ(s.value(9).num(), 0);  // the header's sums are empty here
}

// 123.00 gross at 23 %: the VAT share of a gross amount is 18.70 %, so the net price is
// 123.00 - 23.0010 = 99.999, 100.00 at 2 decimals; a net price of 100 gives 123 gross; an own
// order prices its purchase price; a seller outside VAT has the same net and gross.
TEST_F(Orders3OrderStatement, ItemPricesBeforeDiscount) {
    struct Case {
        const char* kier;
        const char* mat;
        const char* odn;
        bool gross, vat_payer;
        double cena_sp, cena, net, brutto;
    } cases[] = {
        {"s", "A", "000001", true, true, 123, 5, 100.00, 123.00},
        {"s", "B", "000002", false, true, 100, 5, 100.00, 123.00},
        {"z", "C", "000003", false, true, 100, 40, 40.00, 49.20},
        {"s", "D", "000004", false, false, 100, 5, 100.00, 100.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kier) + (c.gross ? " gross" : " net"));
        set("p_vat", Value(c.vat_payer));
        item(c.mat, c.odn, c.gross, c.cena_sp, c.cena, "S");
        area("pozycje").go_bottom();
        orders::daj_dzieci(c.kier);
        EXPECT_DOUBLE_EQ(memvar::num("cena_n_przed"), c.net);
        EXPECT_DOUBLE_EQ(memvar::num("cena_b_przed"), c.brutto);
        EXPECT_DOUBLE_EQ(memvar::num("_kw_pod"), 46.0);
        const Columns s = columns(c.kier);
        EXPECT_DOUBLE_EQ(s.value(31).num(), 2 * c.net);
        EXPECT_EQ(platform::alltrim(s.value(26).str()), std::string("Towar ") + c.mat);
    }
}

}  // namespace
