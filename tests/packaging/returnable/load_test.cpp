// A stored document's packaging items read into the packaging work table: gathered per
// packaging and prices with the edited document's sign, copy lines per item record in the
// register with price history, sale prices turned between net and gross, and only stand-alone
// packaging items taken.
#include "platform/core/memvar.h"
#include "tests/packaging/returnable/packaging_fixture.h"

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

}  // namespace
