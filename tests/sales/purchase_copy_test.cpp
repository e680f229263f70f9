// A purchase document's lines copied into the work table of a new sales document: prices net or
// made gross, VAT symbols from the matching lines of the related sales document or the export
// rule, goods data from the card, and the line values.
#include "platform/core/numfmt.h"
#include "platform/expr/registry.h"
#include "sales/services/services.h"
#include "tests/warehouse/warehouse_fixture.h"

using namespace warehouse_testing;

namespace {

class Stockrep3PurchaseCopy : public WarehouseTest {
  protected:
    void SetUp() override {
        WarehouseTest::SetUp();
        set("sp_ceny", Value(false));
        set("sp_stawki", Value(1));
        set("p_vat", Value(true));
        set("_czy_vat", Value(true));
        set("_czy_export", Value("N"));
        set("_faktura", Value(1));
        ASSERT_TRUE(sales::przep_tymczas());
        // The purchase (reference 1): A twice at 10.00 at 23 %, B once at 5.55 at 8 %.
        item(1, 1, "A", 2, 2, 10, "S");
        item(1, 2, "B", 1, 1, 5.55, "T");
        // The related sale (reference 2): its line 1 holds A at 8 %, its line 2 other goods.
        item(2, 1, "A", 2, 2, 10, "T");
        item(2, 2, "C", 1, 1, 5.55, "S");
        // Only A gets a card. That is why the expected rows carry "Towar A" for A and an empty
        // name for B.
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value("A")},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value("Towar A")},
                         {"jm", Value("szt")},
                         {"czy_brut", Value(true)}});
    }
    struct Row {
        std::string material, vat, nazwa;
        double cena_sp, wart_obl, wartosc_p, kw_podatku, wart_brut, old_cw;
    };
    // Walks the work table by record number and leaves it on the last record. It also checks what
    // holds for every copied row: the old symbol equals the new one, and no discount is taken off
    // the price.
    std::vector<Row> rows() {
        db::WorkArea& t = area("tymczas");
        std::vector<Row> out;
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            auto n = [&](const char* f) { return db::field_num(t, f); };
            out.push_back({alltrim(db::field_text(t, "material")), db::field_text(t, "vat_symbol"),
                           alltrim(db::field_text(t, "nazwa_mat")), n("cena_sp"), n("wart_obl"),
                           n("wartosc_p"), n("kw_podatku"), n("wart_brut"), n("old_cw")});
            EXPECT_EQ(db::field_text(t, "old_vat"), db::field_text(t, "vat_symbol"));
            EXPECT_EQ(n("cena_pobon"), n("cena_sp"));
            EXPECT_EQ(n("bonifik_p"), 0);
        }
        return out;
    }
};

TEST_F(Stockrep3PurchaseCopy, LinesPricedAsTheDocumentIs) {
    struct Case {
        const char* name;
        bool netto;
        const char* eksport;
        int faktura;
        // Filled by position, so the values must follow the order in which Row declares its
        // fields.
        std::vector<Row> expected;
    };
    // The gross case traced for A: 10.00 at 23 % is 12.30, two pieces give 24.60, and the VAT at
    // the row's 8 % is 24.60 x 8 / 108 = 1.82, leaving 22.78. For B, 5.55 x 1.08 rounds to 5.99.
    // In kind 2 the net, VAT and gross values stay zero while wart_obl and old_cw are still
    // filled.
    const std::vector<Case> cases = {
        {"net",
         true,
         "N",
         1,
         {{"A", "T", "Towar A", 10, 20, 20, 1.6, 21.6, 20},
          {"B", "T", "", 5.55, 5.55, 5.55, 0.44, 5.99, 5.55}}},
        // Gross: the price made gross at the source line's rate; the VAT taken out of the
        // gross value at the row's rate.
        {"gross",
         false,
         "N",
         1,
         {{"A", "T", "Towar A", 12.3, 22.78, 22.78, 1.82, 24.6, 22.78},
          {"B", "T", "", 5.99, 5.55, 5.55, 0.44, 5.99, 5.55}}},
        {"export",
         true,
         "T",
         1,
         {{"A", "J", "Towar A", 10, 20, 20, 0, 20, 20},
          {"B", "J", "", 5.55, 5.55, 5.55, 0, 5.55, 5.55}}},
        {"kind 2",
         true,
         "N",
         2,
         {{"A", "T", "Towar A", 10, 20, 0, 0, 0, 20}, {"B", "T", "", 5.55, 5.55, 0, 0, 0, 5.55}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty work table, or the rows of the case before would be counted
        // with its own.
        ASSERT_TRUE(sales::przep_tymczas());
        set("_czy_vat", Value(c.netto));
        set("_czy_export", Value(c.eksport));
        set("_faktura", Value(c.faktura));
        // Order 3 and the first record are set on purpose: the copy has to give back both the
        // order and the position of the source table.
        db::WorkArea& p = area("pozycje");
        p.set_order(3);
        p.go_top();
        const uint32_t at = p.recno();
        EXPECT_TRUE(warehouse::koppozpz(Value(odn(1)), Value(odn(2)), false));
        EXPECT_EQ(p.order_number(), 3);
        EXPECT_EQ(p.recno(), at);
        const auto got = rows();
        // Fatal, because the loop below indexes the expected rows by the same i.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            const Row& e = c.expected[i];
            EXPECT_EQ(got[i].material, e.material);
            EXPECT_EQ(got[i].vat, e.vat);
            EXPECT_EQ(got[i].nazwa, e.nazwa);
            EXPECT_DOUBLE_EQ(got[i].cena_sp, e.cena_sp);
            EXPECT_DOUBLE_EQ(got[i].wart_obl, e.wart_obl);
            EXPECT_DOUBLE_EQ(got[i].wartosc_p, e.wartosc_p);
            EXPECT_DOUBLE_EQ(got[i].kw_podatku, e.kw_podatku);
            EXPECT_DOUBLE_EQ(got[i].wart_brut, e.wart_brut);
            EXPECT_DOUBLE_EQ(got[i].old_cw, e.old_cw);
        }
    }
}

TEST_F(Stockrep3PurchaseCopy, OneBlankRowTakesTheFirstLineAndNoSaleKeepsTheOwnSymbols) {
    add("tymczas", {});
    EXPECT_TRUE(platform::expr::call("KOPPOZPZ", {Value(odn(1)), Value(), Value(false)}).as_log());
    const auto got = rows();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].material, "A");
    EXPECT_EQ(got[0].vat, "S");
    // Without a sale A keeps 23 %, and 20.00 x 0.23 is 4.60.
    EXPECT_DOUBLE_EQ(got[0].kw_podatku, 4.6);
    EXPECT_EQ(got[1].vat, "T");
}

TEST_F(Stockrep3PurchaseCopy, MatchingSaleLineNeedsTheSameGoodsAndWarehouse) {
    const Value none = warehouse::daj_poz_sp(Value(odn(2)), "    2", "B", 1, 5.55);
    EXPECT_TRUE(none.arr().empty());
    // The price 99 differs from the stored 10.00 and is ignored while sp_ceny is off.
    const Value a = warehouse::daj_poz_sp(Value(odn(2)), "    1", padr("A", 13), 1, 99);
    ASSERT_EQ(a.arr().size(), 1u);
    EXPECT_EQ(a.arr()[0].as_str(), "T");
    // One card per price: the price must agree too.
    set("sp_ceny", Value(true));
    EXPECT_TRUE(warehouse::daj_poz_sp(Value(odn(2)), "    1", padr("A", 13), 1, 99).arr().empty());
    // Here the price does agree, so the empty reference alone leaves the result empty.
    EXPECT_TRUE(warehouse::daj_poz_sp(Value(""), "    1", padr("A", 13), 1, 10).arr().empty());
    // A document without line 1 copies nothing.
    EXPECT_TRUE(warehouse::koppozpz(Value(odn(9)), Value(), false));
    // The copy still returns true when there is nothing to copy; only the empty work table tells.
    EXPECT_TRUE(rows().empty());
}

}  // namespace
