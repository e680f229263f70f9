// A stored document's packaging items read into the packaging work table: gathered per
// packaging and prices with the edited document's sign, copy lines per item record in the
// register with price history, sale prices turned between net and gross, and only stand-alone
// packaging items taken.
#include "platform/core/memvar.h"
#include "platform/db/table.h"
#include "tests/packaging/returnable/packaging_fixture.h"
#include "tests/support/other_station.h"

using namespace packaging_testing;

namespace {

class Pack5LoadStored : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
    }
    void item(const char* mat, double il, double cena, double cena_sp,
              const char* nr_poz_gl = "    0", const char* grupa = "o",
              const char* odn = "     5") {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value(nr_poz_gl)},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"grupa", Value(grupa)},
                        {"cena", Value(cena)},
                        {"cena_sp", Value(cena_sp)},
                        {"vat_symbol", Value("S")},
                        {"il_analit", Value(il)}});
    }
    // A stored item with its quantity (ilosc, as il_analit) for the taking back.
    uint32_t stored(double ilosc, double cena, const char* nr_poz_gl, const char* grupa = "o",
                    const char* odn = "     5") {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value(odn)},
                               {"nr_poz", Value("    0")},
                               {"nr_poz_gl", Value(nr_poz_gl)},
                               {"material", Value("OP")},
                               {"magazyn", Value(1)},
                               {"grupa", Value(grupa)},
                               {"cena", Value(cena)},
                               {"ilosc", Value(ilosc)},
                               {"il_analit", Value(ilosc)}});
    }
    double stock_of(uint32_t rec) {
        db::WorkArea& s = area("stan_mag");
        s.go_to(rec);
        return db::field_num(s, "ilosc");
    }
    // The quantities of the items left of the documents, in record order.
    std::vector<double> items_left() {
        std::vector<double> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted()) out.push_back(db::field_num(p, "ilosc"));
        }
        return out;
    }
    // The work table's live records: "stary code cen_opak cena_sp ilosc il_pocz".
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tymopak");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back(
                db::field_text(t, "stary") + platform::alltrim(db::field_text(t, "opakowanie")) +
                " " + platform::alltrim(platform::str(db::field_num(t, "cen_opak"), 13, 2)) + " " +
                platform::alltrim(platform::str(db::field_num(t, "cena_sp"), 13, 2)) + " " +
                qty(db::field_num(t, "ilosc")) + " " + qty(db::field_num(t, "il_pocz")));
        }
        return out;
    }
};

TEST_F(Pack5LoadStored, ItemsGatheredWithTheEditedDocumentsSign) {
    struct Case {
        bool cards, zak;
        std::vector<std::string> want;
    } cases[] = {
        {true, false, {" OP 1.00 2.00 -8 -8"}},
        {true, true, {" OP 1.00 2.00 8 8"}},
        {false, false, {"TOP 1.00 2.00 5 5", " OP 0.00 2.00 -8 -8", "TOP 1.00 2.00 3 3"}},
    };
    item("OP", 5, 1, 2);
    item("OP", 3, 1, 2);
    item("OL", 4, 1, 2, "    1");                 // bound to goods line 1
    item("KS", 4, 1, 2, "    0", "t");            // not packaging
    item("OP", 6, 1, 2, "    0", "o", "     6");  // another document
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cards << c.zak);
        area("tymopak").table().zap();
        card_mode(c.cards);
        ASSERT_TRUE(packaging::przep_opak("     5", c.zak, true, true));
        EXPECT_EQ(lines(), c.want);
    }
}

TEST_F(Pack5LoadStored, SalePricesTurnedBetweenNetAndGross) {
    card_mode(true);
    set("global_opak", Value(100.0));
    set("psk_ile_ok", Value(0));
    item("OP", 1, 1, 0.41);
    ASSERT_TRUE(packaging::przep_opak("     5", true, true, false));
    EXPECT_EQ(lines(), (std::vector<std::string>{" OP 1.00 0.50 1 1"}));
    EXPECT_DOUBLE_EQ(platform::memvar::num("global_opak"), 99.5);
    area("tymopak").table().zap();
    ASSERT_TRUE(packaging::przep_opak("     5", true, false, true));
    // 0.41 gross holds 0.08 of VAT at 23%.
    EXPECT_EQ(lines(), (std::vector<std::string>{" OP 1.00 0.33 1 1"}));
    EXPECT_DOUBLE_EQ(platform::memvar::num("global_opak"), 99.09);
    EXPECT_DOUBLE_EQ(platform::memvar::num("psk_ile_ok"), 0);
    // A document without packaging items leaves the table as it was.
    ASSERT_TRUE(packaging::przep_opak("     9"));
    EXPECT_EQ(lines().size(), 1u);
}

// The row counts of the printed packaging tables: items gathered per packaging and warehouse
// (and purchase price without price history), balance rows per packaging, warehouse and sale
// price; other documents and bound or non-packaging items left out.
TEST_F(Pack5LoadStored, PrintedTablesCountTheirRows) {
    item("OP", 5, 1, 2);
    item("OP", 3, 2, 2);
    item("OL", 4, 1, 2, "    1");
    item("SK", 1, 1, 2);
    item("OP", 6, 1, 2, "    0", "o", "     6");
    card_mode(false);
    EXPECT_EQ(packaging::ile_popak("     5"), 2);
    card_mode(true);
    EXPECT_EQ(packaging::ile_popak("     5"), 3);
    EXPECT_EQ(packaging::ile_popak("     7"), 0);
    balance(kKontr, "OP", 1, 1.23, 2, "     5");
    balance(kKontr, "OP", 2, 1.23, 1, "     5");
    balance(kKontr, "OP", 1, 1.5, 1, "     5", 2);
    balance(kKontr, "SK", 1, 1.5, 1, "     5");
    balance(kKontr, "SK", 1, 1.5, 4);            // the balance itself
    balance(kKontr, "SK", 1, 1.5, 4, "     6");  // another document
    EXPECT_EQ(packaging::ile_opak_r("     5"), 3);
    EXPECT_EQ(packaging::ile_opak_r("     7"), 0);
}

// ODDAC_OPAK without price history: the packaging items of no goods line (main-item number
// "    0", or empty as older documents hold it) come off the card of their price and are
// deleted: 20 - 5 - 3 = 12 at 1.00, the card at 2.00 untouched. An item bound to a goods line,
// a goods item of the same code and another document's item stay.
TEST_F(Pack5LoadStored, TakingBackTheItemsOfNoGoodsLineFromTheirCards) {
    card_mode(true);
    const uint32_t at1 = card("OP", 1, 1, 20, {{"grupa", Value("o")}});
    const uint32_t at2 = card("OP", 1, 2, 7, {{"grupa", Value("o")}});
    stored(5, 1, "    0");
    stored(3, 1, "     ");
    stored(4, 1, "    1");
    stored(2, 1, "    0", "t");
    stored(6, 1, "    0", "o", "     6");
    EXPECT_TRUE(packaging::oddac_opak("     5"));
    EXPECT_EQ(stock_of(at1), 12);
    EXPECT_EQ(stock_of(at2), 7);
    EXPECT_EQ(items_left(), (std::vector<double>{4, 2, 6}));
}

// With price history each item comes off the card and off its lot: the card 20 - 5 - 3 = 12,
// the lot at 1.00 12 - 5 = 7, the lot at 2.00 8 - 3 = 5.
TEST_F(Pack5LoadStored, TakingBackTheItemsFromTheCardAndTheirLots) {
    card_mode(false);
    const uint32_t c = card("OP", 1, 0, 20, {{"grupa", Value("o")}});
    const uint32_t l1 = analytic("OP", 1, 1, 12, {{"grupa", Value("o")}});
    const uint32_t l2 = analytic("OP", 1, 2, 8, {{"grupa", Value("o")}});
    stored(5, 1, "    0");
    stored(3, 2, "    0");
    stored(4, 1, "    1");
    EXPECT_TRUE(packaging::oddac_opak("     5"));
    EXPECT_EQ(stock_of(c), 12);
    EXPECT_EQ(stock_of(l1), 7);
    EXPECT_EQ(stock_of(l2), 5);
    EXPECT_EQ(items_left(), (std::vector<double>{4}));
}

// A card another station holds locked: its item is left whole (kept, the card unchanged) and
// the result says so; the item of the other card is taken back.
TEST_F(Pack5LoadStored, AnItemWhoseCardIsLockedElsewhereStaysWhole) {
    card_mode(true);
    const uint32_t at1 = card("OP", 1, 1, 20, {{"grupa", Value("o")}});
    const uint32_t at2 = card("OP", 1, 2, 7, {{"grupa", Value("o")}});
    stored(5, 1, "    0");
    stored(3, 2, "    0");
    const std::string path = area("stan_mag").table().path();
    zel_test::StationHolding other([path, at1] {
        db::areas().close_all();
        const int n = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_record(at1);
    });
    ASSERT_TRUE(other.held());
    EXPECT_FALSE(packaging::oddac_opak("     5"));
    other.release();
    EXPECT_EQ(stock_of(at1), 20);
    EXPECT_EQ(stock_of(at2), 4);
    EXPECT_EQ(items_left(), (std::vector<double>{5}));
}

// ZROB_AN_TOW: a lot made from the goods card of the item in the warehouse, at the price given,
// STAN_MAG left on it in the order it had; without a card there nothing is made and STAN_MAG
// stays where it stood.
TEST_F(Pack5LoadStored, ARecordMadeFromTheGoodsCard) {
    card_mode(false);
    const uint32_t c =
        card("OP", 1, 0, 20, {{"grupa", Value("o")}, {"nazwa_mat", Value("Skrzynka")}});
    db::WorkArea& s = area("stan_mag");
    s.set_order(1);
    s.go_to(c);
    const uint32_t before = s.table().record_count();
    ASSERT_TRUE(packaging::zrob_an_tow("OP", 1.5, 1, false, true, true));
    EXPECT_EQ(s.order_number(), 1);
    EXPECT_EQ(s.recno(), before + 1);
    EXPECT_EQ(db::field_text(s, "filt"), "0 ");
    EXPECT_EQ(platform::alltrim(db::field_text(s, "material")), "OP");
    EXPECT_EQ(db::field_num(s, "cena"), 1.5);
    EXPECT_EQ(db::field_num(s, "magazyn"), 1);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "nazwa_mat")), "Skrzynka");
    db::_db_unlock(2);
    s.go_to(c);
    EXPECT_FALSE(packaging::zrob_an_tow("OP", 1.5, 2, false, true, true));
    EXPECT_EQ(s.recno(), c);
    EXPECT_EQ(s.table().record_count(), before + 1);
}

}  // namespace
