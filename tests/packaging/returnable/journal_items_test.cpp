// Packaging items in the save's journal: the item record the journal writer fills from the
// packaging's card, and the stored packaging items of an edited document put up for deletion.
#include "packaging_fixture.h"
#include "platform/suite/vat_rates.h"

using namespace packaging_testing;

namespace {

// Prepares two cards with the same code and warehouse, priced 0.00 and 2.50, and an open journal
// for the tests to write into. Both cards carry the same group, VAT symbol and "ryczalt", so the
// fields copied to an item come out equal whichever card is found; only the price tells the cards
// apart.
class Pack3JournalItems : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        for (double price : {0.0, 2.5})
            card("OP", 1, price, 0,
                 {{"grupa", Value("o")}, {"vat_symbol", Value("S")}, {"ryczalt", Value(3.0)}});
        // The goods line the save last stood on: its packaging assignment goes to the item.
        add("tymczas", {{"material", Value("T")}, {"nr_pow", Value("12 ")}});
        // The master locks are taken first, then the journal is set up; the tests of this class
        // call the item writer without any preparation of their own.
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    }
    // The journal item of a reference (TRANPOZ stands on it).
    bool item_of(const std::string& odn) {
        // The scan stops on the first record with this reference and leaves the area there, which
        // is what jnum and jtext read from. After a miss the area stands on the last record, so
        // those two are only meaningful once this has returned true. The reference must be given
        // with its leading blanks, as "     1".
        db::WorkArea& j = area("TRANPOZ");
        for (uint32_t r = 1; r <= j.table().record_count(); ++r) {
            j.go_to(r);
            if (db::field_text(j, "odnosnik") == odn) return true;
        }
        return false;
    }
    double jnum(const char* f) { return db::field_num(area("TRANPOZ"), f); }
    std::string jtext(const char* f) { return db::field_text(area("TRANPOZ"), f); }
};

TEST_F(Pack3JournalItems, ItemIsFilledFromTheCardWithValueAndVat) {
    // The share is taken from a gross sum, not added to a net one: 3 x 2.46 = 7.38 gross holds
    // 1.38 of VAT, which leaves a value of 6.00.
    const double share = platform::suite::stbr(Value("S"), true);  // 18.699...% of a gross sum
    // The expected value and VAT are kept unrounded here and rounded to two places when compared.
    struct Case {
        const char* odn;
        bool cards;
        double cena, cena_sp, ile;
        bool netto, kauc;
        double wartosc, podatek;
    };
    const Case cases[] = {
        // Net: the value is the net value, the VAT 23% of it.
        {"     1", false, 2.5, 10.00, 3, true, false, 30.00, 6.90},
        // Gross: the VAT share is taken out of the gross value.
        {"     2", false, 2.5, 2.46, 3, false, false, 7.38 - 7.38 * share / 100,
         7.38 * share / 100},
        // A sales document's item keeps its sign.
        {"     3", false, 7.77, 0.50, -4, true, false, -2.00, -0.46},
        // Without price history the card of the item's price; a deposit-document item.
        {"     4", true, 2.5, 1.00, 2, true, true, 2.00, 0.46},
    };
    // Each case has its own reference, so its item stays a separate record in the one journal. The
    // card mode is set before the call because it decides the lookup: with it off, the price 7.77
    // matches neither card and the item is filled all the same.
    for (const Case& c : cases) {
        card_mode(c.cards);
        ASSERT_TRUE(stock::modtrpoz(c.odn, "    0", "OP", 1, c.cena,
                                    Value(platform::make_date(2024, 3, 15)), c.ile, "opakow",
                                    c.cena_sp, c.netto, c.kauc));
        ASSERT_TRUE(item_of(c.odn)) << c.odn;
        EXPECT_EQ(jtext("material"), platform::padr("OP", 13)) << c.odn;
        EXPECT_EQ(jtext("grupa"), "o");
        EXPECT_EQ(jtext("nr_poz"), "    0");
        EXPECT_EQ(jtext("nr_poz_gl"), "    0");
        EXPECT_EQ(jtext("przeds"), "0001");
        EXPECT_EQ(jtext("vat_symbol"), "S");
        EXPECT_EQ(jtext("old_vat"), "S");
        EXPECT_EQ(jnum("ryczalt"), 3.0);
        EXPECT_EQ(jnum("cena"), c.cena) << c.odn;  // the lot price, whatever card was found
        EXPECT_EQ(jnum("il_analit"), c.ile);
        EXPECT_EQ(jnum("cena_sp"), c.cena_sp);
        EXPECT_EQ(jnum("cena_pobon"), c.cena_sp);
        EXPECT_NEAR(jnum("wartosc_p"), platform::e_round(c.wartosc, 2), 1e-9) << c.odn;
        EXPECT_EQ(jnum("wart_obl"), jnum("wartosc_p"));
        EXPECT_NEAR(jnum("kw_podatku"), platform::e_round(c.podatek, 2), 1e-9) << c.odn;
        EXPECT_EQ(jtext("nr_pow"), "12 ");
        EXPECT_EQ(db::field_value(area("TRANPOZ"), "dok_kauc").as_log(), c.kauc);
        EXPECT_EQ(jnum("tranoper"), stock::kOpAppend);
    }
}

TEST_F(Pack3JournalItems, MissingCardIsReportedAndLeavesTheItemUnfilled) {
    // In this mode the price is part of the lookup, so 3.00 finds neither the 0.00 nor the 2.50
    // card.
    card_mode(true);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    // The writer's own result stays true: the stock booking that follows fails on the card.
    EXPECT_TRUE(stock::modtrpoz("     1", "    0", "OP", 1, 3.0,
                                Value(platform::make_date(2024, 3, 15)), 1, "opakow", 1.0, true,
                                false));
    EXPECT_NE(shot.text.find("Nie znaleziono towaru \"OP\" o cenie \"3.00\" w mag. \"1\" !"),
              std::string::npos)
        << shot.text;
    // This proves that no journal record carries the reference, not that the journal has no
    // record.
    EXPECT_FALSE(item_of("     1"));
}

// Both calls agree in reference, item numbers, code, warehouse and price, so the quantities 3 and
// 2 must reach the document as one item of 5. The journal is marked complete before it is
// replayed, and the document is read only after that.
TEST_F(Pack3JournalItems, MergedItemReachesTheDocumentThroughTheReplay) {
    const Value day(platform::make_date(2024, 3, 15));
    ASSERT_TRUE(stock::modtrpoz("     1", "    0", "OP", 1, 2.5, day, 3, "opakow", 0.5, true));
    ASSERT_TRUE(stock::modtrpoz("     1", "    0", "OP", 1, 2.5, day, 2, "opakow", 0.5, true));
    ASSERT_TRUE(stock::zazn_wyk(stock::kStageComplete));
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(items(1), (std::vector<std::string>{"OP 0/0 2.50 5"}));
}

class Pack3StoredPackaging : public PackagingTest {
  protected:
    // Writes the item straight into the stored table, past the journal, as if an earlier save had
    // left it there. The record number returned lets a test check that very row later.
    uint32_t stored(const char* odn, const char* mat, const char* nr_poz, const char* nr_poz_gl,
                    const char* grupa) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value(odn)},
                               {"nr_poz", Value(nr_poz)},
                               {"nr_poz_gl", Value(nr_poz_gl)},
                               {"material", Value(mat)},
                               {"magazyn", Value(1)},
                               {"grupa", Value(grupa)},
                               {"il_analit", Value(-2)}});
    }
};

// An item goes only when both its numbers are 0 and its group is "o". Each row that must stay
// breaks one of these conditions or more: the goods line has numbers and group "t", the component
// has group "t", the linked crate has main number 1.
TEST_F(Pack3StoredPackaging, OnlyStandAlonePackagingItemsAreDeletedAtTheReplay) {
    stored("     5", "G", "    1", "    1", "t");
    const uint32_t a = stored("     5", "OP", "    0", "    0", "o");
    const uint32_t comp = stored("     5", "K", "    0", "    0", "t");     // a component
    const uint32_t linked = stored("     5", "OL", "    0", "    1", "o");  // bound to line 1
    const uint32_t b = stored("     5", "OQ", "    0", "    0", "o");
    const uint32_t other = stored("     6", "OP", "    0", "    0", "o");
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    // The counter starts above zero to show that it is added to, not set: 3 plus the two items put
    // up gives 5.
    Value counter(3);
    ASSERT_TRUE(packaging::op_del_stare("     5", Value(10), &counter));
    EXPECT_EQ(counter.num(), 5);
    // Without a total the counter is left alone.
    Value untouched(3);
    ASSERT_TRUE(packaging::op_del_stare("     6", Value(), &untouched));
    EXPECT_EQ(untouched.num(), 3);
    // Both documents' deletions wait in the same journal, so one replay removes all three rows.
    ASSERT_TRUE(stock::zazn_wyk(stock::kStageComplete));
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_TRUE(deleted("pozycje", a));
    EXPECT_TRUE(deleted("pozycje", b));
    EXPECT_TRUE(deleted("pozycje", other));
    EXPECT_FALSE(deleted("pozycje", comp));
    EXPECT_FALSE(deleted("pozycje", linked));
    // Left on the document are the goods line, the component and the linked crate.
    EXPECT_EQ(items(5).size(), 3u);
}

// Finding nothing to delete counts as success, and here the total and the counter are left out of
// the call.
TEST_F(Pack3StoredPackaging, DocumentWithoutPackagingPutsNothingIntoTheJournal) {
    stored("     5", "G", "    1", "    1", "t");
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    EXPECT_TRUE(packaging::op_del_stare("     5"));
    EXPECT_EQ(area("TRANPOZ").table().record_count(), 0u);
}

}  // namespace

namespace {

class Pack3PackagingValue : public Pack3StoredPackaging {
  protected:
    // The gross flag decides how the prices of the document's items are read: as they stand, or
    // with VAT still to be added.
    void header(const char* odn, bool gross) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value("Fa ")},
                         {"od_brutta", Value(gross)}});
    }
    // Replaces the fixed quantity of a stored row and gives it a price and VAT symbol. A failed
    // lock ends only this helper: the test is marked failed but runs on with the row unchanged.
    void priced(uint32_t r, double il, double cena_sp) {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        p.go_to(r);
        ASSERT_TRUE(db::_rec_lock());
        put(p, "il_analit", Value(il));
        put(p, "cena_sp", Value(cena_sp));
        put(p, "vat_symbol", Value("S"));
        // The changes are flushed while the record is still locked.
        p.table().flush_record();
        db::_db_unlock(0);
    }
    // Changes the first record of the document kinds, and the setting stays until the next call,
    // so each case has to set its own.
    void kind(const char* magazyn) {
        db::WorkArea& d = area("dokument");
        db::AreaGuard g(d.number());
        d.go_top();
        ASSERT_TRUE(db::_rec_lock());
        put(d, "magazyn", Value(magazyn));
        d.table().flush_record();
        db::_db_unlock(0);
    }
};

TEST_F(Pack3PackagingValue, GrossValueOfTheStoredPackagingItems) {
    header("     1", true);
    priced(stored("     1", "OP", "    0", "    0", "o"), 12, 0.50);
    // VAT is added to the unit price and rounded before multiplying: 0.41 x 1.23 = 0.5043, so
    // 0.50, and ten make 5.00. Taking VAT on the whole sum would give 4.10 + 0.94 = 5.04.
    header("     2", false);  // net: 0.41 + 0.09 VAT = 0.50 a unit
    priced(stored("     2", "OP", "    0", "    0", "o"), 10, 0.41);
    priced(stored("     2", "OQ", "    0", "    1", "o"), 10, 9.99);  // bound to a line
    priced(stored("     2", "K", "    0", "    0", "t"), 10, 9.99);   // a component
    // This row's group is "o" like that of the packaging, so only its item number keeps it out of
    // the sum.
    priced(stored("     2", "G", "    1", "    1", "o"), 10, 9.99);   // the walk ends here
    header("     3", true);
    priced(stored("     3", "OP", "    0", "    0", "o"), 2, 1.50);
    priced(stored("     3", "OQ", "    0", "    0", "o"), -1, 0.50);
    // Fractional quantities, each item's value rounded: 2.25 x 0.31 = 0.6975 -> 0.70 and
    // 1.25 x 0.31 = 0.3875 -> 0.39, 1.09 in all.
    header("     4", true);
    priced(stored("     4", "OP", "    0", "    0", "o"), 2.25, 0.31);
    priced(stored("     4", "OQ", "    0", "    0", "o"), 1.25, 0.31);
    struct Case {
        const char* odn;
        const char* magazyn;
        double value;
    };
    // With "4" as the kind's warehouse the sum changes sign: 2 x 1.50 - 1 x 0.50 = 2.50 is
    // returned as -2.50. Document 9 has neither header nor items and gives 0.
    for (const Case& c :
         {Case{"     1", "T", 6.00}, Case{"     2", "T", 5.00}, Case{"     3", "4", -2.50},
          Case{"     4", "T", 1.09}, Case{"     9", "T", 0}}) {
        kind(c.magazyn);
        EXPECT_DOUBLE_EQ(packaging::wart_opakow(c.odn), c.value) << c.odn;
    }
}

}  // namespace
