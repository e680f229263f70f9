// The goods selection of the bulk changes: the condition columns by the register's price
// history, their definition strings from the tables' field widths, and the row data (the unit,
// the rate's description, net, gross and marked-up sale prices) of a card.
#include <string>

#include "bulk_fixture.h"
#include "goods/goods.h"
#include "platform/expr/expr.h"

using namespace platform;
using namespace bulk_testing;

namespace {

// Tests the bulk-change selection at two levels: the condition columns as built for the register's
// price setting, and the values worked out for the card STAN_MAG stands on.
class Selection : public BulkTest {
  protected:
    // Three parallel arrays filled by one przygotuj call: the same position in each belongs to one
    // column.
    struct Columns {
        Value values = Value::array(), defs = Value::array(), captions = Value::array();
        // Gives the 1-based position that Value::at takes, or 0 when no column has the caption, so
        // an absent column can be tested for.
        int find(const std::string& caption) const {
            for (size_t i = 0; i < captions.arr().size(); ++i)
                if (captions.arr()[i].str() == caption) return static_cast<int>(i) + 1;
            return 0;
        }
        std::string def(const std::string& caption) const { return defs.at(find(caption)).str(); }
        // The block is evaluated at each call, so STAN_MAG has to stand on the wanted card first.
        Value value(const std::string& caption) const {
            return expr::eval_block(values.at(find(caption)));
        }
    };
    Columns columns() {
        Columns c;
        EXPECT_TRUE(goods::bulk::przygotuj(c.values, c.defs, c.captions));
        return c;
    }
};

TEST_F(Selection, ConditionColumnsByPriceHistory) {
    // The fixture's SetUp has already set sp_ceny to true. Turning it off below drops the purchase
    // price column, hence 41 and then 40.
    Columns cards = columns();  // sp_ceny true: a card per purchase price
    EXPECT_EQ(cards.captions.arr().size(), 41u);
    EXPECT_EQ(cards.captions.at(3).str(), "Cena zakupu towaru");
    set("sp_ceny", Value(false));
    Columns history = columns();
    EXPECT_EQ(history.captions.arr().size(), 40u);
    EXPECT_EQ(history.find("Cena zakupu towaru"), 0);
    EXPECT_NE(history.find("SWW"), 0);
    EXPECT_NE(history.find("PKWiU"), 0);
    // Definitions from the declared widths of the fields.
    EXPECT_EQ(history.def("J.m."), "1c10 ;slownik_jm()");
    EXPECT_EQ(history.def("Uwagi"), "1c40 ;");
    EXPECT_EQ(history.def("PLU"), "1c20 ;");
    EXPECT_EQ(history.def("Nr dzial`u fiskalnego"), "1c2  ;");
    EXPECT_EQ(history.def("Nr fiskalnej ceny sp."), "1c1  ;");
    EXPECT_EQ(history.def("Kod kreskowy towaru"), "1c13 ;");
    EXPECT_EQ(history.def("Grupa towarowa"), "1c20 ;ViewGroups( \"wybor\", .f., NIL, .f. )");
    EXPECT_EQ(history.def("Stawka podatku VAT"), "1c10  ;lista_vat()");
}

TEST_F(Selection, CurrencyConditionShowsPlnForACardNotInForce) {
    struct C {
        const char* waluta;
        bool aktualny;
        // EUR on a card not in force shows as PLN, but PLZ on such a card stays PLZ, so being out
        // of force does not by itself replace the currency.
        const char* shown;
    } cases[] = {{"EUR", false, "PLN"}, {"EUR", true, "EUR"}, {"PLZ", false, "PLZ"}};
    Columns c = columns();
    for (const C& k : cases) {
        SCOPED_TRACE(std::string(k.waluta) + (k.aktualny ? " in force" : ""));
        const uint32_t r = card({"W1"});
        db::WorkArea& w = area("stan_mag");
        w.go_to(r);
        {
            // _rec_lock and _db_unlock name no table, so the guard selects STAN_MAG for them; the
            // record is locked before its fields are written.
            db::AreaGuard g(w.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(w, "waluta", Value(k.waluta));
            db::put_field(w, "aktualny", Value(k.aktualny));
            db::_db_unlock(0);
        }
        EXPECT_EQ(c.value("Waluta").str(), k.shown);
    }
}

TEST_F(Selection, RowDataOfACard) {
    struct C {
        const char* what;
        bool p_vat, brutto;
        double cena1, narzut;
        double net, gross, nnet, ngross;
    } cases[] = {
        {"gross price", true, true, 123.00, 0, 100.00, 123.00, 100.00, 123.00},
        {"net price", true, false, 100.00, 0, 100.00, 123.00, 100.00, 123.00},
        {"net price with 10 % markup", true, false, 100.00, 10, 100.00, 123.00, 110.00, 135.30},
        {"not a VAT payer: as stored", false, true, 123.00, 0, 123.00, 123.00, 123.00, 123.00},
        {"0.01", true, false, 0.01, 0, 0.01, 0.01, 0.01, 0.01},
    };
    // zrob_dane leaves its results in these variables; declaring them here keeps them readable
    // after it returns.
    memvar::PrivateScope scope;
    for (const char* n : {"_jm", "_vat", "_cena_1", "_cena_1b", "_ncena_1", "_ncena_1b"})
        scope.declare(n);
    for (const C& c : cases) {
        SCOPED_TRACE(c.what);
        set("p_vat", Value(c.p_vat));
        const uint32_t r = card({"R1", 1, "S", c.brutto, c.cena1});
        db::WorkArea& w = area("stan_mag");
        w.go_to(r);
        {
            db::AreaGuard g(w.number());
            ASSERT_TRUE(db::_rec_lock());
            // card() does not fill narzut, so it is written separately, before zrob_dane reads the
            // record.
            db::put_field(w, "narzut", Value(c.narzut, 8, 2));
            db::_db_unlock(0);
        }
        ASSERT_TRUE(goods::bulk::zrob_dane());
        // The rate's description is expected in every case, even for the one that is not a VAT
        // payer.
        EXPECT_EQ(memvar::text("_vat"), "23%");
        EXPECT_DOUBLE_EQ(memvar::num("_cena_1"), c.net);
        EXPECT_DOUBLE_EQ(memvar::num("_cena_1b"), c.gross);
        EXPECT_DOUBLE_EQ(memvar::num("_ncena_1"), c.nnet);
        EXPECT_DOUBLE_EQ(memvar::num("_ncena_1b"), c.ngross);
    }
}

}  // namespace
