// An invoice's packaging given back by the customer and split over two lots by the balance it
// settles, then edited through the packaging window and saved again: each stored item goes back
// to its own lot and balance row, and what the edit held on the lot is released, so the lots
// add up to the card again and nothing stays held.
#include <algorithm>

#include "packaging/packaging.h"
#include "sales/driver/driver.h"
#include "tests/sales/driver/driver_fixture.h"

using namespace driver_testing;

namespace {

class Pack3StoredReturnEdit : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        set("sp_kntopak", Value(true));
        card_ = card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
        lot1_ = lot("OP", 1, 1.0, 10, 1);
        lot2_ = lot("OP", 1, 2.0, 0, 2);
        // The customer holds 4 crates taken from the lot at 1.00 and 3 from the lot at 2.00,
        // both sold at 1.00 net (1.23 gross).
        holding(1.0, -4);
        holding(2.0, -3);
    }
    void holding(double cena, double ilosc) {
        add("knt_opak", {{"zaklad", Value("1")},
                         {"kontrahent", Value("     1")},
                         {"opakowanie", Value("OP")},
                         {"magazyn", Value(1)},
                         {"cena", Value(cena)},
                         {"cena_sp", Value(1.23)},
                         {"ilosc", Value(ilosc)}});
    }
    // The packaging line booked as the window's entry form books it; shown is the quantity as
    // the operator types it on a sales document (negative: crates coming back).
    void book(bool czy_nowe, double shown) {
        db::WorkArea& t = area("tymopak");
        packaging::OpAktEd a;
        a.czy_nowe = czy_nowe;
        a.opakowanie = "OP";
        a.mag_opak = 1;
        a.cen_sp = 1.0;
        a.netto = true;
        a.ilosc = shown;
        if (!czy_nowe) {
            db::areas().select_area(t.number());
            for (t.go_top(); !t.eof() && db::field_text(t, "stary") != " "; t.skip()) {
            }
            ASSERT_FALSE(t.eof());
            a.old_il = db::field_num(t, "ilosc");
            a.il_pocz = db::field_num(t, "il_pocz");
        }
        uint32_t nr = 0;
        ASSERT_TRUE(packaging::op_akt_ed(a, nullptr, nr));
    }
    // The packaging items of a document: "cena il_analit", in record order.
    std::vector<std::string> items(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "grupa") != "o") continue;
            out.push_back(platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)) + " " +
                          qty(db::field_num(p, "il_analit")));
        }
        return out;
    }
    // The customer's balance rows kept outside documents: "cena ilosc", sorted (a row brought
    // to zero is dropped).
    std::vector<std::string> holdings() {
        std::vector<std::string> out;
        db::WorkArea& w = area("knt_opak");
        for (uint32_t r : live("knt_opak")) {
            w.go_to(r);
            if (!platform::alltrim(db::field_text(w, "odnosnik")).empty()) continue;
            out.push_back(platform::alltrim(platform::str(db::field_num(w, "cena"), 13, 2)) + " " +
                          qty(db::field_num(w, "ilosc")));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    double field(uint32_t rec, const char* name) {
        db::WorkArea& s = area("stan_mag");
        s.go_to(rec);
        return db::field_num(s, name);
    }
    // The stored document of reference odn opened again for editing, its items and packaging
    // loaded as the register's edit loads them.
    void open_stored(const std::string& odn) {
        uint32_t rec = 0;
        for (uint32_t r : live("naglowek")) {
            area("naglowek").go_to(r);
            if (db::field_text(area("naglowek"), "odnosnik") == odn) rec = r;
        }
        ASSERT_NE(rec, 0u);
        state_.reset();
        area("tymczas").table().zap();
        area("tymopak").table().zap();
        open_as(3, rec);
        mv::assign("czy_opak", Value(true));
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
    }
    // The edit saved; then the card, the lots, the document's items and the customer's balance
    // are as given, and nothing stays held.
    void expect_saved_edit(const std::string& odn, double card, double lot1, double lot2,
                           const std::vector<std::string>& want_items,
                           const std::vector<std::string>& want_holdings) {
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        EXPECT_EQ(field(card_, "ilosc"), card);
        EXPECT_EQ(field(lot1_, "ilosc"), lot1);
        EXPECT_EQ(field(lot2_, "ilosc"), lot2);
        EXPECT_EQ(field(card_, "zdjety"), 0);
        EXPECT_EQ(field(lot1_, "zdjety"), 0);
        EXPECT_EQ(field(lot2_, "zdjety"), 0);
        EXPECT_EQ(items(odn), want_items);
        EXPECT_EQ(holdings(), want_holdings);
    }
    // An invoice on which six crates come back, saved (4 settle the row at 1.00, 2 the row at
    // 2.00: two items), and opened again for editing; odn gets its reference.
    void stored_return_of_six(std::string& odn) {
        begin();
        lines({{"A", 1}});
        mv::assign("czy_opak", Value(true));
        ASSERT_TRUE(packaging::zrob_tymopak());
        book(true, -6);
        ASSERT_TRUE(save());
        odn = mv::text("_odnosnik");
        ASSERT_EQ(items(odn), (std::vector<std::string>{"1.00 -4", "2.00 -2"}));
        ASSERT_NO_FATAL_FAILURE(open_stored(odn));
    }
    uint32_t card_ = 0, lot1_ = 0, lot2_ = 0;
};

// Six crates come back: 4 settle the row at 1.00, 2 the row at 2.00, so the stored document has
// two items and the lots stand at 14 and 2, the card at 16. The edit then keeps as much of the
// stored items, in their order, as the new quantity reaches, and the rest leaves its own lot.
TEST_F(Pack3StoredReturnEdit, EachStoredItemGoesBackToItsOwnLot) {
    struct Case {
        const char* what;
        double shown;  // the edited quantity as typed
        bool deleted;  // the line deleted in the window instead
        double card, lot1, lot2;
        std::vector<std::string> items, holdings;
    } cases[] = {
        // 1 kept in the lot at 1.00; 3 and 2 leave their lots; the customer holds 3 and 3.
        {"one crate back instead of six",
         -1,
         false,
         11,
         11,
         0,
         {"1.00 -1"},
         {"1.00 -3", "2.00 -3"}},
        // Nothing comes back: the lots and the balance are as before the document.
        {"the line emptied", 0, false, 10, 10, 0, {}, {"1.00 -4", "2.00 -3"}},
        // Two crates sold instead: both stored items leave their lots, then 2 are taken from
        // the first lot (10 - 2), and the customer holds 4 + 2 at 1.00 and 3 at 2.00.
        {"two crates sold instead", 2, false, 8, 8, 0, {"1.00 2"}, {"1.00 -6", "2.00 -3"}},
        // The line deleted: as emptied, the deletion holding the 6 on the first lot meanwhile.
        {"the line deleted", 0, true, 10, 10, 0, {}, {"1.00 -4", "2.00 -3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        begin();
        lines({{"A", 1}});
        mv::assign("czy_opak", Value(true));
        ASSERT_TRUE(packaging::zrob_tymopak());
        book(true, -6);
        ASSERT_TRUE(save());
        const std::string odn = mv::text("_odnosnik");
        ASSERT_EQ(items(odn), (std::vector<std::string>{"1.00 -4", "2.00 -2"}));
        ASSERT_EQ(field(card_, "ilosc"), 16);
        ASSERT_EQ(field(lot1_, "ilosc"), 14);
        ASSERT_EQ(field(lot2_, "ilosc"), 2);
        ASSERT_EQ(holdings(), (std::vector<std::string>{"2.00 -1"}));
        ASSERT_NO_FATAL_FAILURE(open_stored(odn));
        if (c.deleted) {
            db::WorkArea& t = area("tymopak");
            db::areas().select_area(t.number());
            for (t.go_top(); !t.eof() && db::field_text(t, "stary") != " "; t.skip()) {
            }
            double total = 0;
            // Within the window, which shows the live lines only.
            packaging::zal_scopy();
            ASSERT_TRUE(packaging::del_tymopak(total, false, true));
            packaging::zdj_scopy();
            // Each lot holds its own stored item while the deletion waits for the save.
            EXPECT_EQ(field(lot1_, "zdjety"), 4);
            EXPECT_EQ(field(lot2_, "zdjety"), 2);
        } else {
            book(false, c.shown);
        }
        expect_saved_edit(odn, c.card, c.lot1, c.lot2, c.items, c.holdings);
    }
}

// The same stored return of 4 + 2 crates edited: while the document is edited each lot holds
// what will leave it, the stored items staying in their lots, in their order, as far as the new
// quantity reaches (other stations see every lot as the save will leave it); the save then gives
// every hold back.
TEST_F(Pack3StoredReturnEdit, WhileEditedEachLotHoldsWhatLeavesItsOwnStoredItem) {
    struct Case {
        double shown;
        double card_held, lot1_held, lot2_held;
        double card, lot1, lot2;
        std::vector<std::string> items, holdings;
    } cases[] = {
        // 5 back: 4 stay at 1.00 and 1 at 2.00; 1 leaves the lot at 2.00.
        {-5, 1, 0, 1, 15, 14, 1, {"1.00 -4", "2.00 -1"}, {"2.00 -2"}},
        // 1 back: 3 leave the lot at 1.00 and 2 the lot at 2.00.
        {-1, 5, 3, 2, 11, 11, 0, {"1.00 -1"}, {"1.00 -3", "2.00 -3"}},
        // 2 sold instead: both items leave their lots; the card holds the 2 sold too.
        {2, 8, 4, 2, 8, 8, 0, {"1.00 2"}, {"1.00 -6", "2.00 -3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TearDown();
        SetUp();
        std::string odn;
        ASSERT_NO_FATAL_FAILURE(stored_return_of_six(odn));
        book(false, c.shown);
        EXPECT_EQ(field(card_, "zdjety"), c.card_held);
        EXPECT_EQ(field(lot1_, "zdjety"), c.lot1_held);
        EXPECT_EQ(field(lot2_, "zdjety"), c.lot2_held);
        expect_saved_edit(odn, c.card, c.lot1, c.lot2, c.items, c.holdings);
    }
}

// The edit to 1 crate back abandoned: each lot gives back what it held (3 and 2), the card its 5,
// and the stored document's stock stands as it was saved.
TEST_F(Pack3StoredReturnEdit, AnAbandonedEditGivesEachLotBackItsHold) {
    std::string odn;
    ASSERT_NO_FATAL_FAILURE(stored_return_of_six(odn));
    book(false, -1);
    ASSERT_EQ(field(lot1_, "zdjety"), 3);
    ASSERT_EQ(field(lot2_, "zdjety"), 2);
    ASSERT_TRUE(packaging::del_opak_s());
    EXPECT_EQ(field(card_, "zdjety"), 0);
    EXPECT_EQ(field(lot1_, "zdjety"), 0);
    EXPECT_EQ(field(lot2_, "zdjety"), 0);
    EXPECT_EQ(field(card_, "ilosc"), 16);
    EXPECT_EQ(field(lot1_, "ilosc"), 14);
    EXPECT_EQ(field(lot2_, "ilosc"), 2);
    EXPECT_FALSE(db::jest_semaf(Value(0)));
}

// Under stock control, with 1 of the 2 crates of the lot at 2.00 held by another document being
// edited, the edit that takes all 6 back out needs 2 of that lot: it is refused (the operator
// declines the largest allowed quantity) and nothing is held for it.
TEST_F(Pack3StoredReturnEdit, AnEditIsCheckedAgainstTheLotOfEveryStoredItem) {
    std::string odn;
    ASSERT_NO_FATAL_FAILURE(stored_return_of_six(odn));
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_minim", Value(false));
    change(lot2_, {{"zdjety", Value(1)}});
    change(card_, {{"zdjety", Value(1)}});
    db::WorkArea& t = area("tymopak");
    db::areas().select_area(t.number());
    for (t.go_top(); !t.eof() && db::field_text(t, "stary") != " "; t.skip()) {
    }
    ASSERT_FALSE(t.eof());
    packaging::OpAktEd a;
    a.opakowanie = "OP";
    a.mag_opak = 1;
    a.cen_sp = 1.0;
    a.netto = true;
    a.ilosc = 0;
    a.old_il = db::field_num(t, "ilosc");
    a.il_pocz = db::field_num(t, "il_pocz");
    keys().key('N');
    uint32_t nr = 0;
    EXPECT_FALSE(packaging::op_akt_ed(a, nullptr, nr));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(field(card_, "zdjety"), 1);
    EXPECT_EQ(field(lot1_, "zdjety"), 0);
    EXPECT_EQ(field(lot2_, "zdjety"), 1);
    EXPECT_FALSE(db::jest_semaf(Value(0)));
}

}  // namespace

namespace {

// Twelve crates sold with 10 in the lot at 1.00 and 5 in the lot at 2.00: first in, first out the
// sale takes 10 and 2, so the stored document has two items, the lots stand at 0 and 3, the card
// at 3, and the customer holds 14 at 1.00 and 5 at 2.00. Lowered in an edit, the stored items
// stay taken as far as the new quantity reaches and every other crate goes back to its own lot.
TEST_F(Pack3StoredReturnEdit, AStoredIssueOverTwoLotsLoweredGivesEveryLotItsShare) {
    struct Case {
        double shown;
        double card, lot1, lot2;
        std::vector<std::string> items, holdings;
    } cases[] = {
        // 5 stay taken from the first lot, 5 go back to it and 2 to the second.
        {5, 10, 5, 5, {"1.00 5"}, {"1.00 -9", "2.00 -3"}},
        // Exactly the first item: the second lot gets its 2 back.
        {10, 5, 0, 5, {"1.00 10"}, {"1.00 -14", "2.00 -3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        TearDown();
        SetUp();
        change(lot2_, {{"ilosc", Value(5)}});
        change(card_, {{"ilosc", Value(15)}});
        begin();
        lines({{"A", 1}});
        mv::assign("czy_opak", Value(true));
        ASSERT_TRUE(packaging::zrob_tymopak());
        book(true, 12);
        ASSERT_TRUE(save());
        const std::string odn = mv::text("_odnosnik");
        ASSERT_EQ(items(odn), (std::vector<std::string>{"1.00 10", "2.00 2"}));
        ASSERT_EQ(field(card_, "ilosc"), 3);
        ASSERT_EQ(field(lot1_, "ilosc"), 0);
        ASSERT_EQ(field(lot2_, "ilosc"), 3);
        ASSERT_EQ(holdings(), (std::vector<std::string>{"1.00 -14", "2.00 -5"}));
        ASSERT_NO_FATAL_FAILURE(open_stored(odn));
        book(false, c.shown);
        expect_saved_edit(odn, c.card, c.lot1, c.lot2, c.items, c.holdings);
    }
}

}  // namespace
