// A document's packaging written by the save: the packaging work table's lines become items,
// the packaging's card (and with price history its lots) change by the new less the stored
// movement, the counterparty's balance is posted; all through the journal and its replay.
#include <algorithm>
#include <filesystem>
#include <optional>

#include "packaging_fixture.h"
#include "platform/db/toolkit.h"

using namespace packaging_testing;

namespace {

struct WorkLine {
    const char* stary;
    double cen_opak, cena_sp, ilosc, il_pocz;
    bool deleted = false;
    bool kauc = false;
};

class Pack3DocumentPackaging : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        work_table("TYMOPAK", "tymopak");
    }
    // An empty packaging work table, made afresh.
    void fresh_work_table() {
        db::areas().close(area("tymopak").number());
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (platform::upper_ascii(e.path().stem().string()) == "TYMOPAK")
                std::filesystem::remove(e.path());
        work_table("TYMOPAK", "tymopak");
    }
    // The packaging card of a code (VAT 23%) with its quantity and held quantity.
    uint32_t packaging_card(const char* code, double cena, double ilosc, double zdjety = 0) {
        const uint32_t r =
            card(code, 1, cena, ilosc, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
        change(r, {{"zdjety", Value(zdjety)}});
        return r;
    }
    uint32_t lot_of(const char* code, double cena, double ilosc, double zdjety = 0) {
        const uint32_t r = analytic(code, 1, cena, ilosc, {{"grupa", Value("o")}});
        change(r, {{"zdjety", Value(zdjety)}});
        return r;
    }
    void line(const char* code, const WorkLine& l) {
        db::WorkArea& t = area("tymopak");
        const uint32_t r = add("tymopak", {{"stary", Value(l.stary)},
                                           {"opakowanie", Value(code)},
                                           {"mag_opak", Value(1)},
                                           {"cen_opak", Value(l.cen_opak)},
                                           {"cena_sp", Value(l.cena_sp)},
                                           {"ilosc", Value(l.ilosc)},
                                           {"il_pocz", Value(l.il_pocz)},
                                           {"dok_kauc", Value(l.kauc)}});
        if (l.deleted) {
            t.go_to(r);
            t.delete_record();
            t.table().flush_record();
        }
    }
    // The packaging save as the sales save runs it; the journal replayed when it succeeds.
    bool save(int odn, bool purchase, bool netto = true) {
        EXPECT_TRUE(lock_masters());
        {
            db::AreaGuard g(area("knt_opak").number());
            EXPECT_TRUE(db::_file_lock());
        }
        EXPECT_TRUE(stock::zaloz_trans(Value(true)));
        const bool ok =
            packaging::opak2poz(platform::str(odn, 6), Value(platform::make_date(2024, 3, 15)),
                                netto, purchase, false, true, false);
        if (ok) {
            EXPECT_TRUE(stock::zazn_wyk(stock::kStageComplete));
            EXPECT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
        } else {
            stock::zamk_all1(Value(true), Value(false), {}, {}, {}, Value(true));
        }
        db::_db_unlock(2);
        return ok;
    }
};

TEST_F(Pack3DocumentPackaging, WithoutPriceHistoryTheCardTakesTheDifference) {
    struct Case {
        const char* what;
        bool purchase;
        std::vector<WorkLine> lines;
        double card_ilosc, card_zdjety;  // changes of the card
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        {"a stored sale of 5 raised to 8",
         false,
         {{" ", 2, 0.5, -8, -5}},
         -3,
         -3,
         {"P 0/0 2.00 8"}},
        {"a stored receipt of 5 emptied", true, {{" ", 2, 0.5, 0, 5}}, -5, -5, {}},
        {"a stored issue of 5 emptied", false, {{" ", 2, 0.5, 0, -5}}, 5, 0, {}},
        {"a stored sale of 5 deleted", false, {{"D", 2, 0.5, 0, -5, true}}, 5, 0, {}},
        {"a stored purchase of 5 deleted", true, {{"D", 2, 0.5, 0, 5, true}}, -5, -5, {}},
        {"a line added and deleted in this edit", false, {{"D", 2, 0.5, 0, 0, true}}, 0, 0, {}},
        {"two sale prices make one item",
         false,
         {{" ", 2, 0.5, -2, 0}, {" ", 2, 0.6, -3, 0}},
         -5,
         -5,
         {"P 0/0 2.00 5"}},
        {"a purchase keeps its sign", true, {{" ", 2, 0.5, 4, 0}}, 4, 0, {"P 0/0 2.00 4"}},
        // A deposit line was never held while edited: the 10 other documents hold stay held.
        {"a new deposit sale of 5",
         false,
         {{" ", 2, 0.5, -5, 0, false, true}},
         -5,
         0,
         {"P 0/0 2.00 5"}},
        {"a stored deposit sale of 5 raised to 8",
         false,
         {{" ", 2, 0.5, -8, -5, false, true}},
         -3,
         0,
         {"P 0/0 2.00 8"}},
    };
    card_mode(true);
    int odn = 0;
    for (const Case& c : cases) {
        ++odn;
        fresh_work_table();
        const uint32_t k = packaging_card("P", 2, 20, 10);
        for (const WorkLine& l : c.lines) line("P", l);
        ASSERT_TRUE(save(odn, c.purchase)) << c.what;
        EXPECT_EQ(num(k, "ilosc"), 20 + c.card_ilosc) << c.what;
        EXPECT_EQ(num(k, "zdjety"), 10 + c.card_zdjety) << c.what;
        EXPECT_EQ(items(odn), c.items) << c.what;
        change(k, {{"filt", Value("xx")}});  // the next case gets a card of its own
    }
    // No balance is kept without price history.
    EXPECT_TRUE(rows().empty());
}

TEST_F(Pack3DocumentPackaging, NewIssueIsTakenFromTheLotsFirstInFirstOut) {
    const uint32_t k = packaging_card("P", 0, 14);
    const uint32_t a = lot_of("P", 1.00, 4);
    const uint32_t b = lot_of("P", 1.50, 10);
    line("P", {" ", 0, 10.00, -7, 0});
    ASSERT_TRUE(save(1, false));
    EXPECT_EQ(items(1), (std::vector<std::string>{"P 0/0 1.00 4", "P 0/0 1.50 3"}));
    EXPECT_EQ(num(a, "ilosc"), 0);
    EXPECT_EQ(num(b, "ilosc"), 7);
    EXPECT_EQ(num(k, "ilosc"), 7);
    // Posted at the lot prices with the gross sale price: 10.00 net is 12.30.
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 P 1 1.00 12.30 -4", "7 P 1 1.50 12.30 -3"}));
}

TEST_F(Pack3DocumentPackaging, LotsHoldingTooLittleLeaveTheLastOneBelowZero) {
    packaging_card("P", 0, 2);
    lot_of("P", 1.00, 1);
    const uint32_t last = lot_of("P", 1.50, 1);
    line("P", {" ", 0, 10.00, -5, 0});
    ASSERT_TRUE(save(1, false, false));
    EXPECT_EQ(items(1), (std::vector<std::string>{"P 0/0 1.00 1", "P 0/0 1.50 4"}));
    EXPECT_EQ(num(last, "ilosc"), -3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 P 1 1.00 10.00 -1", "7 P 1 1.50 10.00 -4"}));
}

// Two lots of one price (two lot dates): the issue takes the first lot whole and the rest from
// the second, each through its own journal copy; too little in both leaves the second (the
// last) below zero, not the first.
TEST_F(Pack3DocumentPackaging, TwoLotsOfOnePriceAreEachTakenFrom) {
    struct Case {
        double first, second, issued;
        double first_after, second_after;
    } cases[] = {{4, 10, 7, 0, 7}, {1, 1, 5, 0, -3}};
    int odn = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.issued);
        ++odn;
        fresh_work_table();
        const uint32_t k = packaging_card("P", 0, c.first + c.second);
        const uint32_t a = lot_of("P", 1.00, c.first);
        const uint32_t b = lot_of("P", 1.00, c.second);
        line("P", {" ", 0, 10.00, -c.issued, 0});
        ASSERT_TRUE(save(odn, false));
        EXPECT_EQ(num(a, "ilosc"), c.first_after);
        EXPECT_EQ(num(b, "ilosc"), c.second_after);
        EXPECT_EQ(num(k, "ilosc"), c.first + c.second - c.issued);
        // One item and one balance row of the price, of the whole quantity.
        EXPECT_EQ(items(odn), (std::vector<std::string>{"P 0/0 1.00 " + qty(c.issued)}));
        for (const uint32_t r : {k, a, b}) change(r, {{"filt", Value("xx")}});
    }
}

// A stored issue taken from two lots has one copy line per lot; deleting its line gives every
// lot back what it gave, the card the whole quantity, and reverses each balance row.
TEST_F(Pack3DocumentPackaging, DeletedLineOfAnIssueOverTwoLotsGivesBothLotsBack) {
    const uint32_t k = packaging_card("P", 0, 20);
    const uint32_t a = lot_of("P", 2.00, 10);
    const uint32_t b = lot_of("P", 3.00, 10);
    line("P", {"D", 0, 10.00, 0, -5, true});
    line("P", {"T", 2.00, 10.00, 3, 3});
    line("P", {"T", 3.00, 10.00, 2, 2});
    ASSERT_TRUE(save(1, false));
    EXPECT_EQ(num(a, "ilosc"), 13);
    EXPECT_EQ(num(b, "ilosc"), 12);
    EXPECT_EQ(num(k, "ilosc"), 25);
    EXPECT_TRUE(items(1).empty());
    // 10.00 net with 23% VAT is posted as 12.30.
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 P 1 2.00 12.30 3", "7 P 1 3.00 12.30 2"}));
}

TEST_F(Pack3DocumentPackaging, StoredQuantitiesGoBackToTheLotsTheyCameFrom) {
    struct Case {
        const char* what;
        bool purchase;
        std::vector<WorkLine> lines;
        std::vector<std::string> items;
        double lot_ilosc, lot_zdjety, new_lot;  // the stored lot's changes; the sale-price lot
        std::vector<std::string> balances;
    };
    const std::vector<Case> cases = {
        {"a stored receipt of 10 now 6",
         true,
         {{" ", 0, 1.0, 6, 10}, {"T", 2.00, 1.0, 10, 10}},
         {"P 0/0 2.00 6"},
         -4,
         -4,
         0,
         {"7 P 1 2.00 1.23 -4"}},
        {"a stored receipt of 10 now 15",
         true,
         {{" ", 0, 1.0, 15, 10}, {"T", 2.00, 1.0, 10, 10}},
         {"P 0/0 2.00 10", "P 0/0 1.00 5"},
         0,
         0,
         5,
         {"7 P 1 1.00 1.23 5"}},
        {"a stored issue of 5 now 3",
         false,
         {{" ", 0, 1.0, -3, -5}, {"T", 2.00, 1.0, 5, 5}},
         {"P 0/0 2.00 3"},
         2,
         0,
         0,
         {"7 P 1 2.00 1.23 2"}},
        {"a stored issue of 5 now a receipt of 2, taken back at the lot's price",
         false,
         {{" ", 0, 1.0, 2, -5}, {"T", 2.00, 1.0, 5, 5}},
         {"P 0/0 2.00 -2"},
         7,
         0,
         0,
         {"7 P 1 2.00 1.23 7"}},
        {"a stored issue of 5 deleted",
         false,
         {{"D", 0, 10.0, 0, -5, true}, {"T", 2.00, 10.0, 5, 5}},
         {},
         5,
         0,
         0,
         {"7 P 1 2.00 12.30 5"}},
        {"a stored receipt of 10 emptied",
         true,
         {{" ", 0, 1.0, 0, 10}, {"T", 2.00, 1.0, 10, 10}},
         {},
         -10,
         -10,
         0,
         {"7 P 1 2.00 1.23 -10"}},
        {"a stored issue of 5 emptied",
         false,
         {{" ", 0, 1.0, 0, -5}, {"T", 2.00, 1.0, 5, 5}},
         {},
         5,
         0,
         0,
         {"7 P 1 2.00 1.23 5"}},
        {"a deposit line posts nothing",
         false,
         {{" ", 0, 1.0, -3, -5, false, true}, {"T", 2.00, 1.0, 5, 5, false, true}},
         {"P 0/0 2.00 3"},
         2,
         0,
         0,
         {}},
    };
    int odn = 0;
    for (const Case& c : cases) {
        ++odn;
        fresh_work_table();
        const uint32_t k = packaging_card("P", 0, 20, 10);
        const uint32_t stored = lot_of("P", 2.00, 20, 10);
        for (const WorkLine& l : c.lines) line("P", l);
        const uint32_t before = area("stan_mag").table().record_count();
        ASSERT_TRUE(save(odn, c.purchase)) << c.what;
        EXPECT_EQ(items(odn), c.items) << c.what;
        EXPECT_EQ(num(stored, "ilosc"), 20 + c.lot_ilosc) << c.what;
        EXPECT_EQ(num(stored, "zdjety"), 10 + c.lot_zdjety) << c.what;
        const auto lots = records("0 ", "P", 1);
        const bool made = area("stan_mag").table().record_count() > before;
        EXPECT_EQ(made ? lots.back().ilosc : 0, c.new_lot) << c.what;
        EXPECT_EQ(rows(), c.balances) << c.what;
        // The next case starts from clean records.
        for (const auto& r : records("11", "P", 1)) change(r.recno, {{"filt", Value("xx")}});
        for (const auto& r : lots) change(r.recno, {{"filt", Value("yy")}});
        db::WorkArea& w = area("knt_opak");
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_file_lock());
        for (uint32_t i = 1; i <= w.table().record_count(); ++i) {
            w.go_to(i);
            w.delete_record();
        }
        w.table().flush_record();
        db::_db_unlock(0);
        (void)k;
    }
}

TEST_F(Pack3DocumentPackaging, PackagingGivenBackSettlesTheRowsTheCustomerHolds) {
    struct Case {
        const char* what;
        const char* code;
        WorkLine line;  // a new line of a sales document
        std::vector<std::string> items;
        std::vector<std::string> balances;
        double held_lot;  // the 63.90 lot afterwards
    };
    // Each case: the customer holds 2 crates that left the 63.90 lot and 1 from the 70.00
    // one; the last lot of the card is at 101.43. Crates back beyond what a row of the line's
    // sale price holds go into stock at a purchase price, the first lot's (63.90), never at the
    // deposit paid back.
    const std::vector<Case> cases = {
        {"two back settle the first row",
         "P",
         {" ", 0, 10.00, 2, 0},
         {"P 0/0 63.90 -2"},
         {"7 P 1 63.90 12.30 0", "7 P 1 70.00 12.30 -1"},
         2},
        {"more back than held: the rest at the first lot's price",
         "Q",
         {" ", 0, 10.00, 4, 0},
         {"Q 0/0 63.90 -3", "Q 0/0 70.00 -1"},
         {"7 Q 1 63.90 12.30 1", "7 Q 1 70.00 12.30 0"},
         3},
        {"a row of another sale price is left alone",
         "S",
         {" ", 0, 20.00, 2, 0},
         {"S 0/0 63.90 -2"},
         {"7 S 1 63.90 12.30 -2", "7 S 1 70.00 12.30 -1", "7 S 1 63.90 24.60 2"},
         2},
        {"a deposit line leaves the balance alone",
         "R",
         {" ", 0, 10.00, 2, 0, false, true},
         {"R 0/0 63.90 -2"},
         {"7 R 1 63.90 12.30 -2", "7 R 1 70.00 12.30 -1"},
         2},
    };
    int odn = 0;
    for (const Case& c : cases) {
        ++odn;
        fresh_work_table();
        packaging_card(c.code, 0, 10);
        const uint32_t first = lot_of(c.code, 63.90, 0);
        lot_of(c.code, 70.00, 0);
        lot_of(c.code, 101.43, 10);
        for (double cena : {63.90, 70.00})
            add("knt_opak", {{"zaklad", Value("1")},
                             {"kontrahent", Value(kKontr)},
                             {"opakowanie", Value(c.code)},
                             {"magazyn", Value(1)},
                             {"cena", Value(cena)},
                             {"cena_sp", Value(12.30)},
                             {"ilosc", Value(cena < 65 ? -2 : -1)}});
        line(c.code, c.line);
        ASSERT_TRUE(save(odn, false)) << c.what;
        EXPECT_EQ(items(odn), c.items) << c.what;
        std::vector<std::string> mine;
        for (const std::string& r : rows())
            if (r.rfind(std::string("7 ") + c.code + " ", 0) == 0) mine.push_back(r);
        EXPECT_EQ(mine, c.balances) << c.what;
        EXPECT_EQ(num(first, "ilosc"), c.held_lot) << c.what;
    }
}

// Crates whose card keeps its sale price gross, 5.00 (23 %): on a document priced net their line
// holds 4.07, and the customer's balance takes them at the card's 5.00, not 4.07 + 0.94 = 5.01.
// Two of them sold from the 63.90 lot on a net document, then returned at 5.00 on a gross one:
// the return settles the row they left with, and the crates go back into the 63.90 lot.
TEST_F(Pack3DocumentPackaging, CratesKeptGrossComeToTheCardsGrossPriceOnANetDocument) {
    const uint32_t card_rec = packaging_card("G", 0, 10);
    change(card_rec, {{"czy_brut", Value(true)}, {"cena1", Value(5.00)}});
    const uint32_t lot = lot_of("G", 63.90, 10);
    line("G", {" ", 0, 4.07, -2, 0});
    ASSERT_TRUE(save(1, false, true));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 G 1 63.90 5.00 -2"}));
    EXPECT_EQ(num(lot, "ilosc"), 8);
    fresh_work_table();
    line("G", {" ", 0, 5.00, 2, 0});
    ASSERT_TRUE(save(2, false, false));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 G 1 63.90 5.00 0"}));
    EXPECT_EQ(num(lot, "ilosc"), 10);
}

// Bottles a register took back (a document priced gross, 214.89 paid back a bottle, no customer
// balance held) go back into stock at a purchase price, into the first lot (101.33), not into a
// new lot at the deposit; a packaging without a lot takes the deposit net (12.30 gross at 23 %
// is 10.00).
TEST_F(Pack3DocumentPackaging, PackagingTakenBackGoesIntoStockAtAPurchasePrice) {
    const uint32_t k = packaging_card("B", 0, 30);
    const uint32_t first = lot_of("B", 101.33, 10);
    const uint32_t second = lot_of("B", 115.31, 20);
    line("B", {" ", 0, 214.89, 10, 0});
    const uint32_t before = area("stan_mag").table().record_count();
    ASSERT_TRUE(save(1, false, false));
    EXPECT_EQ(items(1), (std::vector<std::string>{"B 0/0 101.33 -10"}));
    EXPECT_EQ(num(first, "ilosc"), 20);
    EXPECT_EQ(num(second, "ilosc"), 20);
    EXPECT_EQ(num(k, "ilosc"), 40);
    EXPECT_EQ(area("stan_mag").table().record_count(), before);
    fresh_work_table();
    packaging_card("N", 0, 0);
    line("N", {" ", 0, 12.30, 2, 0});
    ASSERT_TRUE(save(2, false, false));
    EXPECT_EQ(items(2), (std::vector<std::string>{"N 0/0 10.00 -2"}));
    // A first lot priced 0 is no purchase price: the bottles go into the lot at 101.33 after it,
    // not into a new lot at the deposit net (174.71).
    fresh_work_table();
    packaging_card("Z", 0, 10);
    const uint32_t unpriced = lot_of("Z", 0, 5);
    const uint32_t priced = lot_of("Z", 101.33, 5);
    line("Z", {" ", 0, 214.89, 3, 0});
    const uint32_t records = area("stan_mag").table().record_count();
    ASSERT_TRUE(save(3, false, false));
    EXPECT_EQ(items(3), (std::vector<std::string>{"Z 0/0 101.33 -3"}));
    EXPECT_EQ(num(unpriced, "ilosc"), 5);
    EXPECT_EQ(num(priced, "ilosc"), 8);
    EXPECT_EQ(area("stan_mag").table().record_count(), records);
}

// A stored sale of 5 crates (10.00 net, 12.30 gross, from the 2.00 lot) to customer 5, edited
// for customer 7: the 5 crates leave 5's balance for 7's; raised to 8 in the same edit, 7 holds
// the 8. A purchase moved to another supplier takes its crates over the same way.
TEST_F(Pack3DocumentPackaging, AnEditForAnotherCounterpartyMovesTheStoredCrates) {
    struct Case {
        const char* what;
        bool purchase;
        WorkLine live, copy;
        std::vector<std::string> balances;
    };
    const std::vector<Case> cases = {
        {"a sale of 5 kept",
         false,
         {" ", 0, 10.0, -5, -5},
         {"T", 2.00, 10.0, 5, 5},
         {"5 P 1 2.00 12.30 0", "7 P 1 2.00 12.30 -5"}},
        {"a sale of 5 raised to 8",
         false,
         {" ", 0, 10.0, -8, -5},
         {"T", 2.00, 10.0, 5, 5},
         {"5 P 1 2.00 12.30 0", "7 P 1 2.00 12.30 -8"}},
        {"a purchase of 5 lowered to 3",
         true,
         {" ", 0, 10.0, 3, 5},
         {"T", 2.00, 10.0, 5, 5},
         {"5 P 1 2.00 12.30 0", "7 P 1 2.00 12.30 3"}},
    };
    int odn = 0;
    for (const Case& c : cases) {
        ++odn;
        SCOPED_TRACE(c.what);
        fresh_work_table();
        const std::string ref = platform::str(odn, 6);
        packaging_card("P", 0, 20, 0);
        lot_of("P", 2.00, 20);
        // The stored document: its header with customer 5, its crates item, 5's balance.
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(ref)},
                         {"dokument", Value(c.purchase ? "Pz " : "Fa ")},
                         {"kontrahent", Value("     5")}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(ref)},
                        {"nr_poz", Value("    0")},
                        {"nr_poz_gl", Value("    0")},
                        {"material", Value("P")},
                        {"magazyn", Value(1)},
                        {"grupa", Value("o")},
                        {"cena", Value(2.0)},
                        {"cena_sp", Value(10.0)},
                        {"vat_symbol", Value("S")},
                        {"il_analit", Value(5)}});
        balance("     5", "P", 2.00, 12.30, c.purchase ? 5 : -5);
        line("P", c.live);
        line("P", c.copy);
        ASSERT_TRUE(save(odn, c.purchase));
        std::vector<std::string> got = rows();
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.balances);
        for (const auto& r : records("11", "P", 1)) change(r.recno, {{"filt", Value("xx")}});
        for (const auto& r : records("0 ", "P", 1)) change(r.recno, {{"filt", Value("yy")}});
        db::WorkArea& w = area("knt_opak");
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_file_lock());
        for (uint32_t i = 1; i <= w.table().record_count(); ++i) {
            w.go_to(i);
            w.delete_record();
        }
        w.table().flush_record();
        db::_db_unlock(0);
    }
}

TEST_F(Pack3DocumentPackaging, ReceiptWithoutASalePriceGoesToItsPurchasePrice) {
    packaging_card("P", 0, 0);
    line("P", {" ", 4.50, 0, 3, 0});
    ASSERT_TRUE(save(1, true));
    EXPECT_EQ(items(1), (std::vector<std::string>{"P 0/0 4.50 3"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 P 1 4.50 0.00 3"}));
}

TEST_F(Pack3DocumentPackaging, MissingCardAbandonsTheSaveAndChangesNothing) {
    const uint32_t a = lot_of("P", 1.00, 4);
    line("P", {" ", 0, 10.00, -2, 0});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(save(1, false));
    EXPECT_NE(shot.text.find("Nie znaleziono towaru \"P\" w magazynie \"1\" !"), std::string::npos)
        << shot.text;
    EXPECT_TRUE(items(1).empty());
    EXPECT_EQ(num(a, "ilosc"), 4);
    EXPECT_TRUE(rows().empty());
}

TEST_F(Pack3DocumentPackaging, IssueAgainstAStoredReceiptWithoutItsCopyIsRefused) {
    packaging_card("P", 0, 20);
    line("P", {" ", 0, 0.5, -2, 3});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(save(1, true));
    EXPECT_NE(shot.text.find("Opakowanie: \"P\", mag: \"1\"."), std::string::npos) << shot.text;
    EXPECT_TRUE(items(1).empty());
}

}  // namespace

namespace {

TEST_F(Pack3DocumentPackaging, EveryLiveLineNeedsASalePrice) {
    EXPECT_TRUE(packaging::op_spr_ceny());  // no lines
    line("P", {"T", 2.0, 0, 5, 5});         // a stored copy is not checked
    line("P", {" ", 0, 1.0, -2, 0});
    EXPECT_TRUE(packaging::op_spr_ceny());
    line("Q", {" ", 0, 0, -1, 0});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(packaging::op_spr_ceny());
    EXPECT_NE(shot.text.find("Opakowanie: \"Q\", mag: \"1\"."), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("ZERO !"), std::string::npos);
}

}  // namespace
