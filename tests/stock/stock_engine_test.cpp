// The stock engine through whole saves: movement by kind, the lot (FIFO) analysis of issues
// and its lot shares, returns to lots when an issue shrinks, and the journal copies it makes.
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "platform/db/dbf_format.h"
#include "stock_engine_fixture.h"

using namespace stock_testing;
using platform::Value;

namespace {

class StockEngine : public EngineTest {};

// --- Movement by kind (a work-table line, direction 2, price history) ---

struct MoveCase {
    const char* name;
    const char* kind;
    double old_ilosc, ilosc;
    double zdjety_before;
    double card_after, zdjety_after;
    bool lot_moved;  // the lot of the line's price moves with the card
};

class Movement : public EngineTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Movement, ChangesCardAndLotCopiesAsTheKindSays) {
    const MoveCase& m = GetParam();
    const uint32_t c = card("A", 1, 0, 10, {{"zdjety", Value(m.zdjety_before)}});
    const uint32_t l = lot("A", 1, 2.5, 10, 1);
    change(l, {{"zdjety", Value(m.zdjety_before)}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    add_line("     1", 1, {"A", m.ilosc, m.old_ilosc, 2.5});
    ASSERT_TRUE(stock::akt_st_tow(m.kind));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    platform::db::_db_unlock(2);
    EXPECT_DOUBLE_EQ(num(c, "ilosc"), m.card_after);
    EXPECT_DOUBLE_EQ(num(c, "zdjety"), m.zdjety_after);
    EXPECT_DOUBLE_EQ(num(l, "ilosc"), m.lot_moved ? m.card_after : 10);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Movement,
    ::testing::Values(
        // A new sales line of 5 taken off while edited: the card falls, the booking goes back;
        // sales issues leave the lots to the lot analysis.
        MoveCase{"new_sale", "rozchod", 0, 5, 5, 5, 0, false},
        // A saved sales line lowered from 5 to 3: 2 come back, nothing was taken off.
        MoveCase{"sale_lowered", "rozchod", 5, 3, 0, 12, 0, false},
        // Raised from 5 to 8 with 3 taken off.
        MoveCase{"sale_raised", "rozchod", 5, 8, 3, 7, 0, false},
        // A receipt of 4 raises card and lot; a receipt lowered from 6 to 2 gives back 4
        // taken off.
        MoveCase{"receipt", "przychod", 0, 4, 0, 14, 0, true},
        MoveCase{"receipt_lowered", "przychod", 6, 2, 4, 6, 0, true},
        // Internal issues, returns to the supplier and moves lower card and lot.
        MoveCase{"internal_issue", "rozchod_wew", 0, 3, 3, 7, 0, true},
        MoveCase{"return_to_supplier", "ujemny_przychod", 0, 4, 4, 6, 0, true},
        MoveCase{"move_below_zero", "przesuniecie", 0, 12, 12, -2, 0, true},
        // A correction of a sale gives quantity back to the card.
        MoveCase{"sale_correction", "ujemny_rozchod", 0, 2, 0, 12, 0, false},
        // Supplier orders reach the engine as receipts.
        MoveCase{"supplier_order", "nic_zk", 0, 1, 0, 11, 0, true},
        // No stock effect at all.
        MoveCase{"no_stock", "nic", 0, 5, 5, 10, 5, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockEngine, MovementWithoutCardFailsAndTheSaveLeavesNothing) {
    card("A", 1, 0, 10);
    EXPECT_FALSE(save(1, "rozchod_wew", {{"A", 1}, {"ZZ", 2}}));
    EXPECT_TRUE(items(1).empty());
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_FALSE(std::filesystem::exists(platform::db::przeds_path() + "/TRANNAGL.dbf"));
}

TEST_F(StockEngine, ServicesAndSaleRecipesMoveNoStock) {
    const uint32_t u = card("U", 1, 0, 0, {{"grupa", Value("u")}});
    const uint32_t r = card("R", 1, 0, 3, {{"typ_rec", Value(2)}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    add_line("     1", 1, {"U", 5});
    ASSERT_TRUE(stock::akt_st_tow("rozchod_wew"));
    add_line("     1", 2, {"R", 2});
    ASSERT_TRUE(stock::akt_st_tow("rozchod_wew"));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(num(u, "ilosc"), 0);
    EXPECT_EQ(num(r, "ilosc"), 3);
    EXPECT_TRUE(records("0 ", "R", 1).empty());
}

TEST_F(StockEngine, LotDatesOnlyMoveForwardAndAMoveHandsItsLotDateOn) {
    card("A", 1, 0, 10);
    card("A", 2, 0, 0);
    const uint32_t l1 = lot("A", 1, 2.5, 10, 20);
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    // A receipt dated before the lot's date leaves it.
    add_line("     1", 1, {"A", 1, 0, 2.5});
    Value date(platform::make_date(2024, 3, 10));
    stock::AktStTowArgs early;
    early._data_fifo = &date;
    ASSERT_TRUE(stock::akt_st_tow("przychod", early));
    // A move of 4 from warehouse 1 to 2: the issue returns the lot's date, the receipt side
    // makes the lot of warehouse 2 with it.
    add_line("     1", 2, {"A", 4, 0, 2.5});
    put(area("tymczas"), "mag_new", Value(2));
    Value moved;
    stock::AktStTowArgs issue;
    issue._data_fifo = &moved;
    ASSERT_TRUE(stock::akt_st_tow("przesuniecie", issue));
    EXPECT_EQ(moved.date(), platform::make_date(2024, 3, 20));
    stock::AktStTowArgs receipt;
    receipt.lNewMag = true;
    receipt._data_fifo = &moved;
    ASSERT_TRUE(stock::akt_st_tow("przychod", receipt));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(field("stan_mag", l1, "data_fifo").date(), platform::make_date(2024, 3, 20));
    EXPECT_EQ(num(l1, "ilosc"), 7);
    EXPECT_EQ(card_quantity("A", 1), 7);
    EXPECT_EQ(card_quantity("A", 2), 4);
    auto lots2 = records("0 ", "A", 2);
    ASSERT_EQ(lots2.size(), 1u);
    EXPECT_EQ(lots2[0].ilosc, 4);
    EXPECT_EQ(lots2[0].cena, 2.5);
    EXPECT_EQ(field("stan_mag", lots2[0].recno, "data_fifo").date(),
              platform::make_date(2024, 3, 20));
}

TEST_F(StockEngine, PriceCorrectionMovesAQuantityBetweenPriceLots) {
    card("A", 1, 0, 10);
    const uint32_t old_lot = lot("A", 1, 10, 10, 5);
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    add_line("     1", 1, {"A", 3, 0, 12});
    put(area("tymczas"), "old_cena", Value(10.0));
    Value date;
    stock::AktStTowArgs out;
    out.lZmCeny = true;
    out._data_fifo = &date;
    ASSERT_TRUE(stock::akt_st_tow("rozchod_wew", out));
    stock::AktStTowArgs in;
    in.lZmCeny = true;
    in._data_fifo = &date;
    ASSERT_TRUE(stock::akt_st_tow("przychod", in));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_EQ(num(old_lot, "ilosc"), 7);
    auto lots = records("0 ", "A", 1);
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[1].cena, 12);
    EXPECT_EQ(lots[1].ilosc, 3);
    EXPECT_EQ(field("stan_mag", lots[1].recno, "data_fifo").date(),
              platform::make_date(2024, 3, 5));
}

TEST_F(StockEngine, CardModeReceiptAtANewPriceMakesTheCardOfThatPrice) {
    card_mode(true);
    card("A", 1, 4.0, 10, {{"nazwa_mat", Value("Mleko")}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    add_line("     1", 1, {"A", 6, 0, 4.5});
    stock::AktStTowArgs a;
    a.lZmCeny = true;
    ASSERT_TRUE(stock::akt_st_tow("przychod", a));
    // Without the flag a missing card of the price is refused.
    add_line("     1", 2, {"A", 1, 0, 9.99});
    EXPECT_FALSE(stock::akt_st_tow("przychod"));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    auto cards = records("11", "A", 1);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[1].cena, 4.5);
    EXPECT_EQ(cards[1].ilosc, 6);
    EXPECT_EQ(platform::alltrim(text(cards[1].recno, "nazwa_mat")), "Mleko");
    EXPECT_TRUE(records("0 ", "A", 1).empty());
}

TEST(StockEngineDirections, OppositeDirection) {
    EXPECT_EQ(stock::not_operkier(1), 2);
    EXPECT_EQ(stock::not_operkier(3), 4);
    EXPECT_EQ(stock::not_operkier(2), 1);
    EXPECT_EQ(stock::not_operkier(4), 3);
    EXPECT_EQ(stock::not_operkier(0), -1);
}

// --- Lot analysis of issues ---

struct FifoCase {
    const char* name;
    double quantity;
    std::vector<double> lots_after;
    std::vector<std::string> items;
};

class Fifo : public EngineTest, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(Fifo, TakesTheIssueFromTheOldestLotsFirst) {
    const FifoCase& f = GetParam();
    card("A", 1, 0, 18);
    // Record order differs from lot order: the lot dates decide.
    lot("A", 1, 3.0, 10, 9);
    lot("A", 1, 1.0, 5, 1);
    lot("A", 1, 2.0, 3, 4);
    ASSERT_TRUE(save(1, "rozchod", {{"A", f.quantity}}));
    EXPECT_EQ(lot_quantities("A"), f.lots_after);
    EXPECT_EQ(card_quantity("A"), 18 - f.quantity);
    EXPECT_EQ(items(1), f.items);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Fifo,
    ::testing::Values(
        FifoCase{"within_first", 4, {10, 1, 3}, {"A 1/1 1.00 4"}},
        FifoCase{"three_lots", 9, {9, 0, 0}, {"A 1/1 1.00 5", "A 0/1 2.00 3", "A 0/1 3.00 1"}},
        // More than all lots: the last lot takes the rest and goes negative.
        FifoCase{"negative", 20, {-2, 0, 0}, {"A 1/1 1.00 5", "A 0/1 2.00 3", "A 0/1 3.00 12"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StockEngine, LotsWithoutPriceOrQuantityArePassedOverAndTheLastTakesAll) {
    card("A", 1, 0, 0);
    lot("A", 1, 0.0, 7, 1);  // no price
    lot("A", 1, 2.0, 0, 2);  // empty
    lot("A", 1, 3.0, 0, 3);  // empty, the last
    ASSERT_TRUE(save(1, "rozchod", {{"A", 4}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{7, 0, -4}));
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 3.00 4"}));
}

TEST_F(StockEngine, TwoItemsOfOneDocumentConsumeTheLotsOneAfterTheOther) {
    card("A", 1, 0, 8);
    lot("A", 1, 1.0, 5, 1);
    lot("A", 1, 2.0, 3, 2);
    ASSERT_TRUE(save(1, "rozchod", {{"A", 4}, {"A", 3}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 1}));
    EXPECT_EQ(card_quantity("A"), 1);
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 1.00 4", "A 2/2 1.00 1", "A 0/2 2.00 2"}));
    // The next document goes on where this one stopped.
    ASSERT_TRUE(save(2, "rozchod", {{"A", 2}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, -1}));
}

// An issue that goes on from one lot to the next passes the deleted lots between them, in the
// save that copies the lots and in the next one, which sees them through the masters.
TEST_F(StockEngine, AnIssueGoingOnToTheNextLotPassesDeletedLots) {
    card("A", 1, 0, 12);
    lot("A", 1, 1.0, 2, 1);
    delete_stock_record(lot("A", 1, 2.0, 5, 2));
    lot("A", 1, 3.0, 4, 3);
    delete_stock_record(lot("A", 1, 4.0, 7, 4));
    lot("A", 1, 5.0, 6, 5);
    ASSERT_TRUE(save(1, "rozchod", {{"A", 5}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 1, 6}));
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 1.00 2", "A 0/1 3.00 3"}));
    ASSERT_TRUE(save(2, "rozchod", {{"A", 3}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 0, 4}));
    EXPECT_EQ(items(2), (std::vector<std::string>{"A 1/1 3.00 1", "A 0/1 5.00 2"}));
}

// A journal copy is its own lot's: a later lot of the same price (a later lot date) is not
// seen through the copy the walk made of the earlier one (run out here), it is taken from its
// own stock, and the lot of another price after it is left alone.
TEST_F(StockEngine, ALotOfThePriceOfALotCopiedBeforeIsTakenFromItsOwnStock) {
    card("A", 1, 0, 10);
    lot("A", 1, 1.0, 2, 1);
    lot("A", 1, 1.0, 3, 2);
    lot("A", 1, 2.0, 5, 3);
    ASSERT_TRUE(save(1, "rozchod", {{"A", 4}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 1, 5}));
    EXPECT_EQ(card_quantity("A"), 6);
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 1.00 2", "A 0/1 1.00 2"}));
    // A second save of the same document's kind takes the rest of the second lot, then the
    // lot at 2.00: each lot of the price through its own copy again.
    ASSERT_TRUE(save(2, "rozchod", {{"A", 3}}));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 0, 3}));
    EXPECT_EQ(items(2), (std::vector<std::string>{"A 1/1 1.00 1", "A 0/1 2.00 2"}));
}

TEST_F(StockEngine, ShareSubItemsCarryTheItemsPricesAndWholeValue) {
    card("A", 1, 0, 8);
    lot("A", 1, 1.0, 1, 1);
    lot("A", 1, 2.0, 9, 2);
    platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    ASSERT_TRUE(save(1, "rozchod", {{"A", 3}}));
    platform::db::WorkArea& p = area("pozycje");
    uint32_t sub = 0;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (platform::db::field_text(p, "nr_poz") == "    0") sub = r;
    }
    ASSERT_NE(sub, 0u);
    EXPECT_EQ(field("pozycje", sub, "il_analit").as_num(), 2);
    EXPECT_EQ(field("pozycje", sub, "ilosc").as_num(), 0);
    EXPECT_EQ(field("pozycje", sub, "wartosc_p").as_num(), 30);
    EXPECT_EQ(field("pozycje", sub, "cena_sp").as_num(), 10);
    EXPECT_EQ(field("pozycje", sub, "data_dok").date(), platform::make_date(2024, 3, 15));
    const double rate = platform::suite::getprocptu(Value("A"));
    EXPECT_EQ(field("pozycje", sub, "kw_podatku").as_num(), platform::e_round(20 * rate / 100, 2));
}

TEST_F(StockEngine, GoodsWithoutLotsOrCardFailTheSave) {
    card("A", 1, 0, 5);
    EXPECT_FALSE(save(1, "rozchod", {{"A", 1}}));
    EXPECT_FALSE(save(2, "rozchod", {{"Q", 1}}));
    EXPECT_TRUE(items(1).empty());
    EXPECT_TRUE(items(2).empty());
    EXPECT_EQ(card_quantity("A"), 5);
}

TEST_F(StockEngine, ServiceIssueGetsItsPriceZeroLotOnceAndMovesNothing) {
    card("U", 1, 0, 0, {{"grupa", Value("u")}});
    ASSERT_TRUE(save(1, "rozchod", {{"U", 2}, {"U", 3}}));
    auto lots = records("0 ", "U", 1);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].cena, 0);
    EXPECT_EQ(lots[0].ilosc, 0);
    EXPECT_EQ(card_quantity("U"), 0);
}

TEST_F(StockEngine, SaleOfARecipeProductIssuesItsComponentsLots) {
    card("P", 1, 0, 0, {{"typ_rec", Value(2)}, {"skladniki", Value("7")}});
    card("K", 1, 0, 10);
    lot("K", 1, 1.0, 4, 1);
    lot("K", 1, 2.0, 6, 2);
    card("S", 1, 0, 0, {{"grupa", Value("u")}, {"cena1", Value(5.0)}});
    add("skladnik", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"skladniki", Value("7")},
                     {"material", Value("K")},
                     {"magazyn", Value(1)},
                     {"ilosc", Value(3)}});
    add("skladnik", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"skladniki", Value("7")},
                     {"material", Value("S")},
                     {"magazyn", Value(1)},
                     {"ilosc", Value(1)}});
    ASSERT_TRUE(save(1, "rozchod", {{"P", 2}}));
    EXPECT_EQ(lot_quantities("K"), (std::vector<double>{0, 4}));
    EXPECT_EQ(card_quantity("K"), 4);
    EXPECT_EQ(card_quantity("P"), 0);
    EXPECT_EQ(items(1), (std::vector<std::string>{"P 1/1 0.00 0", "K 0/1 1.00 4", "K 0/1 2.00 2",
                                                  "S 0/1 0.00 2"}));
}

// --- Returns to lots ---

TEST_F(StockEngine, LoweredIssueGivesBackToTheNewestLotsAndKeepsTheRestShared) {
    card("A", 1, 0, 0);
    const uint32_t l1 = lot("A", 1, 1.0, 0, 1);
    const uint32_t l2 = lot("A", 1, 2.0, 0, 2);
    const uint32_t l3 = lot("A", 1, 3.0, 0, 3);
    // The saved item held 12: 4 from L1, 3 from L2, 5 from L3; it is lowered by 7.
    ASSERT_TRUE(save(1, "rozchod", {{"A", 5, 12, 0, 1, "    1"}}, true, [&] {
        old_share("A", 1.0, 4, "    1");
        old_share("A", 2.0, 3, "    1");
        old_share("A", 3.0, 5, "    1");
    }));
    EXPECT_EQ(num(l3, "ilosc"), 5);
    EXPECT_EQ(num(l2, "ilosc"), 2);
    EXPECT_EQ(num(l1, "ilosc"), 0);
    EXPECT_EQ(card_quantity("A"), 7);
    // The shares that stay in the order the issue took them: L1's first, then L2's.
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 1.00 4", "A 0/1 2.00 1"}));
}

TEST_F(StockEngine, CorrectionOfASaleReturnsDecreaseAsNegativeShares) {
    card("A", 1, 0, 0);
    const uint32_t l1 = lot("A", 1, 1.0, 0, 1);
    const uint32_t l2 = lot("A", 1, 2.0, 0, 2);
    std::vector<DocLine> lines = {{"A", 7, 0, 0, 1, "     "}};
    bool ok = save(1, "ujemny_rozchod", lines, false, [&] {
        old_share("A", 1.0, 4, "     ");
        old_share("A", 2.0, 3, "     ");
    });
    ASSERT_TRUE(ok);
    // The decrease of 7 returns 3 to L2 and 4 to L1 (newest first); the card rises by the
    // movement of the correction line.
    EXPECT_EQ(num(l2, "ilosc"), 3);
    EXPECT_EQ(num(l1, "ilosc"), 4);
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 2.00 3", "A 0/1 1.00 4"}));
}

// The new lot takes the card's names and sale prices, and none of its unit, VAT, currency,
// recipe or margin.
TEST_F(StockEngine, ShareWhoseLotVanishedGetsANewLotAtItsPrice) {
    card("A", 1, 0, 0,
         {{"nazwa_mat", Value("Towar A")}, {"jm", Value("szt")}, {"vat_symbol", Value("A")},
          {"cena1", Value(7.0)}, {"narzut", Value(15.0)}, {"waluta", Value("EUR")},
          {"czy_brut", Value(true)}, {"skladniki", Value("R1")}, {"typ_rec", Value(1)},
          {"imp_status", Value(5)}, {"uwagi", Value("uwaga")}});
    const uint32_t l1 = lot("A", 1, 1.0, 0, 1);
    ASSERT_TRUE(save(1, "rozchod", {{"A", 0, 6, 0, 1, "    1"}}, true, [&] {
        old_share("A", 1.0, 2, "    1");
        old_share("A", 4.0, 4, "    1");
    }));
    EXPECT_EQ(num(l1, "ilosc"), 2);
    auto lots = records("0 ", "A", 1);
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[1].cena, 4);
    EXPECT_EQ(lots[1].ilosc, 4);
    EXPECT_EQ(card_quantity("A"), 6);
    const uint32_t made = lots[1].recno;
    EXPECT_EQ(platform::rtrim(text(made, "nazwa_mat")), "Towar A");
    EXPECT_EQ(num(made, "cena1"), 7);
    for (const char* blank : {"jm", "vat_symbol", "waluta", "skladniki", "uwagi"})
        EXPECT_EQ(platform::alltrim(text(made, blank)), "") << blank;
    for (const char* zero : {"narzut", "typ_rec"})
        EXPECT_EQ(num(made, zero), 0) << zero;
    EXPECT_FALSE(field("stan_mag", made, "czy_brut").log());
}

TEST_F(StockEngine, EditedIssueRaisedMergesTheOldShareOfTheSameLot) {
    card("A", 1, 0, 10);
    lot("A", 1, 1.0, 1, 1);
    lot("A", 1, 2.0, 9, 2);
    // The item held 3 of L1 (whose stock is now 1); raised by 2 it takes 1 more of L1 and 1
    // of L2.
    ASSERT_TRUE(save(1, "rozchod", {{"A", 5, 3, 0, 1, "    1"}}, true,
                     [&] { old_share("A", 1.0, 3, "    1"); }));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 8}));
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 1.00 4", "A 0/1 2.00 1"}));
}

// An edited issue whose quantity did not change keeps its old shares as they were: the first
// goes back into the item's own record, the others become sub-items again; no lot moves.
TEST_F(StockEngine, EditedIssueUnchangedWritesItsOldSharesAgain) {
    card("A", 1, 0, 20);
    const uint32_t l1 = lot("A", 1, 1.0, 10, 1);
    const uint32_t l4 = lot("A", 1, 4.0, 10, 2);
    ASSERT_TRUE(save(1, "rozchod", {{"A", 5, 5, 0, 1, "    1"}}, true, [&] {
        old_share("A", 1.0, 2, "    1");
        old_share("A", 4.0, 3, "    1");
    }));
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 1.00 2", "A 0/1 4.00 3"}));
    EXPECT_EQ(num(l1, "ilosc"), 10);
    EXPECT_EQ(num(l4, "ilosc"), 10);
    EXPECT_EQ(card_quantity("A"), 20);
}

// --- Journal copies and the lot walk ---

TEST_F(StockEngine, JournalLotMadeFromTheCardIsFoundAgainInTheSameSave) {
    card("A", 1, 0, 10, {{"vat_symbol", Value("A")}, {"jm", Value("szt")}, {"cena1", Value(7.0)}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    EXPECT_FALSE(stock::dajtrstmg0("A", 1, 2.5, false));
    ASSERT_TRUE(stock::dajtrstmg0("A", 1, 2.499));
    platform::db::WorkArea& j = area("TRANMAG");
    const uint32_t made = j.recno();
    EXPECT_EQ(platform::db::field_num(j, "TRANOPER"), stock::kOpAppend);
    EXPECT_EQ(platform::db::field_num(j, "TRANRECNO"), 0);
    EXPECT_EQ(platform::db::field_text(j, "filt"), "0 ");
    EXPECT_EQ(platform::db::field_num(j, "cena"), 2.5);
    EXPECT_EQ(platform::alltrim(platform::db::field_text(j, "vat_symbol")), "");
    EXPECT_EQ(platform::alltrim(platform::db::field_text(j, "jm")), "");
    EXPECT_EQ(platform::db::field_num(j, "cena1"), 7);
    EXPECT_EQ(platform::db::field_num(j, "ilosc"), 0);
    ASSERT_TRUE(stock::dajtrstmg0("A", 1, 2.5));
    EXPECT_EQ(j.recno(), made);
    // The walk: stock lots, then the journal's new lots.
    lot("A", 1, 1.0, 3, 1);
    std::string base;
    ASSERT_TRUE(stock::lasttowanalit("A", 1, base));
    EXPECT_EQ(base, "TRANMAG");
    area("stan_mag").set_order(stock::lot_order());
    j.set_order(3);
    EXPECT_TRUE(stock::oktowanalit(base, "A", 1));
    stock::skiptowanalit(-1, base);
    EXPECT_EQ(base, "STAN_MAG");
    EXPECT_TRUE(stock::oktowanalit(base, "A", 1));
    EXPECT_EQ(stock::ilosc_mat(base), 3);
    stock::skiptowanalit(-1, base);
    EXPECT_FALSE(stock::oktowanalit(base, "A", 1));
    EXPECT_FALSE(stock::lasttowanalit("B", 1, base));
    stock::zamk_all1(Value(true), Value(true));
}

// Whether the journal holds lot copies of a goods item and warehouse, asked as copies are
// made: a copy is seen while it is the journal's last record and after others follow it, a
// card's copy is no lot's, and a new journal holds none of the old one's.
TEST_F(StockEngine, JournalLotCopiesAreSeenAsTheyAreMadeAndNotInTheNextJournal) {
    card("A", 1, 0, 10);
    card("B", 1, 0, 10);
    card("B", 2, 0, 10);
    lot("A", 1, 1.0, 3, 1);
    lot("B", 1, 1.0, 3, 1);
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    platform::db::WorkArea& j = area("TRANMAG");
    struct Case {
        const char* mat;
        int mag;
        bool held;
    };
    const auto expect = [&](std::initializer_list<Case> cases, const char* when) {
        for (const Case& c : cases) {
            const uint32_t at = j.recno();
            EXPECT_EQ(stock::journal_has_lots(c.mat, c.mag), c.held)
                << when << ": " << c.mat << " " << c.mag;
            EXPECT_EQ(j.recno(), at) << when;
        }
    };
    expect({{"A", 1, false}, {"B", 1, false}}, "empty journal");
    // A card's copy, the last record, then a lot made from a card.
    ASSERT_TRUE(stock::dajtrstmg1("B", 2, 0));
    expect({{"B", 2, false}, {"A", 1, false}}, "card copy");
    ASSERT_TRUE(stock::dajtrstmg0("A", 1, 2.5));
    expect({{"A", 1, true}, {"B", 1, false}, {"A", 2, false}}, "lot copy last");
    // A lot's own copy after it.
    ASSERT_TRUE(stock::dajtrstmg0("B", 1, 1.0, false));
    expect({{"A", 1, true}, {"B", 1, true}, {"B", 2, false}}, "two lot copies");
    stock::zamk_all1(Value(true), Value(true));
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    platform::db::WorkArea& k = area("TRANMAG");
    EXPECT_FALSE(stock::journal_has_lots("A", 1));
    EXPECT_FALSE(stock::journal_has_lots("B", 1));
    ASSERT_TRUE(stock::dajtrstmg0("B", 1, 1.0, false));
    EXPECT_TRUE(stock::journal_has_lots("B", 1));
    EXPECT_FALSE(stock::journal_has_lots("A", 1));
    EXPECT_EQ(k.table().record_count(), 1u);
    stock::zamk_all1(Value(true), Value(true));
}

TEST_F(StockEngine, CardOfANewPriceIsRefusedWithoutAnyCard) {
    card_mode(true);
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(stock::dajtrstmg1("X", 1, 3));
    EXPECT_NE(shot.text.find("Brak"), std::string::npos);
    stock::zamk_all1(Value(true), Value(true));
}

}  // namespace

namespace {

class LotAnalysisEdges : public EngineTest {
  protected:
    // The analysis alone, inside an open journal, for the item just added.
    bool analyse(const DocLine& l, bool bez_zapisu) {
        add_line("     1", 1, l);
        stock::LotContext c = context("rozchod", l.ilosc - l.old_ilosc, false);
        c.bez_zapisu = bez_zapisu;
        return stock::analiza_stanow(c);
    }
};

TEST_F(LotAnalysisEdges, WithoutWritingOnlyTheLotsMove) {
    card("A", 1, 0, 8);
    lot("A", 1, 1.0, 5, 1);
    lot("A", 1, 2.0, 3, 2);
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(analyse({"A", 6}, true));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 2}));
    EXPECT_EQ(items(1), (std::vector<std::string>{"A 1/1 0.00 0"}));
}

TEST_F(LotAnalysisEdges, ProductOfASaleRecipeWithoutRecipeNumberIsIssuedFromItsOwnLots) {
    card("P", 1, 0, 4, {{"typ_rec", Value(2)}});
    lot("P", 1, 1.5, 4, 1);
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(analyse({"P", 3}, false));
    // Giving back needs the recipe: refused.
    add_line("     1", 2, {"P", 1, 2, 0, 1, "    2"});
    stock::LotContext back = context("rozchod", -1, true);
    EXPECT_FALSE(stock::analiza_stanow(back));
    stock::zamk_all1(Value(true), Value(true));
}

// The card the item's movement found is taken as it is only while it is the card of the item's
// goods and warehouse; any other record number (another goods item's card, a lot of the goods,
// a deleted card, none) leaves the analysis to look the card up itself, with the same result.
TEST_F(LotAnalysisEdges, ACardNumberGivenThatIsNotTheItemsCardIsLookedUpAgain) {
    const uint32_t a = card("A", 1, 0, 13, {{"grupa", Value("t")}});
    const uint32_t a_lot = lot("A", 1, 1.0, 10, 1);
    lot("A", 1, 2.0, 3, 2);
    const uint32_t b = card("B", 1, 0, 5);
    const uint32_t gone = card("A", 1, 0, 0, {{"grupa", Value("u")}});
    delete_stock_record(gone);
    int n = 0;
    for (uint32_t given : {a, a_lot, b, gone, 0u, 9999u}) {
        SCOPED_TRACE(given);
        ++n;
        const std::string odn = platform::str(n, 6);
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        add_line(odn, 1, {"A", 1});
        stock::LotContext c = context("rozchod", 1, false);
        c.card = given;
        ASSERT_TRUE(stock::analiza_stanow(c));
        stock::zazn_wyk(stock::kStageComplete);
        ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
        db::_db_unlock(2);
        EXPECT_EQ(items(n), (std::vector<std::string>{"A 1/1 1.00 1"}));
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{10.0 - n, 3}));
    }
}

// The work table stands on the analysed line afterwards, with its fields as written, whether
// the analysis left it there (its change written or still pending) or went over the old
// shares of an edited line, merging one or giving back to its lot.
TEST_F(LotAnalysisEdges, TheWorkTableStandsOnTheLineAfterTheAnalysis) {
    card("A", 1, 0, 10);
    lot("A", 1, 1.0, 1, 1);
    lot("A", 1, 2.0, 9, 2);
    struct Case {
        bool editing;
        bool written;
        double change;  // of the line's quantity (a decrease gives back to the old share's lot)
    };
    int n = 0;
    for (const Case& k : {Case{false, true, 2}, Case{false, false, 2}, Case{true, true, 2},
                          Case{true, false, 2}, Case{true, true, -2}, Case{true, false, -2}}) {
        SCOPED_TRACE(::testing::Message() << "editing " << k.editing << " written " << k.written
                                          << " change " << k.change);
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        db::WorkArea& t = area("tymczas");
        t.set_order(0);
        if (k.editing) old_share("A", 1.0, 3, "    1");
        const std::string odn = platform::str(++n, 6);
        const double old = k.editing ? 3 : 0;
        add_line(odn, 1, {"A", old + k.change, old, 0, 1, "    1"});
        // Another line after it, for the skip below.
        add("tymczas", {{"material", Value("Z")}});
        t.go_to(t.table().record_count() - 1);
        if (!k.written) put(t, "old_cena", Value(0.5));
        const uint32_t line = t.recno();
        stock::LotContext c = context("rozchod", k.change, k.editing);
        ASSERT_TRUE(stock::analiza_stanow(c));
        EXPECT_EQ(t.recno(), line);
        EXPECT_FALSE(t.eof());
        EXPECT_FALSE(t.found());
        EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "A");
        EXPECT_EQ(db::field_num(t, "ilosc"), old + k.change);
        EXPECT_EQ(db::field_num(t, "old_cena"), k.written ? 0 : 0.5);
        t.skip(1);
        EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "Z");
        stock::zamk_all1(Value(true), Value(true));
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            t.delete_record();
        }
        t.table().flush_record();
    }
}

TEST_F(LotAnalysisEdges, KindsOtherThanSalesAndEmptyGoodsAreLeftAlone) {
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    add_line("     1", 1, {"A", 2});
    stock::LotContext c = context("rozchod_wew", 2, false);
    EXPECT_TRUE(stock::analiza_stanow(c));
    c = context("rozchod", 2, false);
    c._mater = "";
    EXPECT_TRUE(stock::analiza_stanow(c));
    stock::zamk_all1(Value(true), Value(true));
}

}  // namespace

namespace {

// An issue from a goods item whose oldest lots are all given out takes from its first lot with
// stock, save after save, also when a lot before it got stock again between two saves (from
// another station, or from this one) or when that lot was given out meanwhile.
class LotsGivenOut : public EngineTest {
  protected:
    // Forty lots of mat without stock (prices 1.00, 1.01, ... on the 1st of March), then two
    // with stock (9.00 with 10 on the 2nd, 9.50 with 10 on the 3rd); the lots' records.
    std::vector<uint32_t> given_out_lots(const char* mat) {
        card(mat, 1, 0, 20);
        std::vector<uint32_t> out;
        for (int i = 0; i < 40; ++i) out.push_back(lot(mat, 1, 1.0 + i * 0.01, 0, 1));
        out.push_back(lot(mat, 1, 9.0, 10, 2));
        out.push_back(lot(mat, 1, 9.5, 10, 3));
        return out;
    }
    // One save of a document odn issuing 1 of mat.
    void issue_one(int odn, const char* mat) {
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        add_line(platform::str(odn, 6), 1, {mat, 1});
        stock::LotContext c = context("rozchod", 1, false);
        ASSERT_TRUE(stock::analiza_stanow(c));
        stock::zazn_wyk(stock::kStageComplete);
        ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
            db::AreaGuard g(area(t).number());
            db::_db_unlock(0);
        }
    }
    // An analysis of a line issuing 1 of mat in a save given up (nothing written).
    void analyse_and_give_up(int odn, const char* mat) {
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        add_line(platform::str(odn, 6), 1, {mat, 1});
        stock::LotContext c = context("rozchod", 1, false);
        ASSERT_TRUE(stock::analiza_stanow(c));
        stock::zamk_all1(Value(true), Value(true));
    }
    // Another station's change of the quantity of lot recno, written into the file as it writes.
    void other_station_sets(uint32_t recno, double ilosc) {
        db::Table& t = area("stan_mag").table();
        const db::Field* f = nullptr;
        for (const db::Field& x : t.fields())
            if (platform::upper_ascii(x.name) == "ILOSC") f = &x;
        ASSERT_NE(f, nullptr);
        const int fd = ::open(t.path().c_str(), O_RDWR);
        ASSERT_GE(fd, 0);
        unsigned char h[12] = {};
        ASSERT_EQ(::pread(fd, h, sizeof h, 0), static_cast<ssize_t>(sizeof h));
        const uint64_t header = h[8] | (h[9] << 8), length = h[10] | (h[11] << 8);
        std::string bytes(static_cast<size_t>(f->length), ' ');
        db::encode_number_field(*f, ilosc, bytes.data());
        const uint64_t at = header + (recno - 1) * length + static_cast<uint64_t>(f->offset);
        EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)),
                  static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }
    // One save of document odn issuing 1 of first (line 1) and 1 of second (line 2), with
    // between() run after the first line's analysis and after() once the second's is done.
    void issue_two(int odn, const char* first, const char* second,
                   const std::function<void()>& between = {},
                   const std::function<void()>& after = {}) {
        ASSERT_TRUE(lock_masters());
        ASSERT_TRUE(stock::zaloz_trans(Value(false)));
        const std::string n = platform::str(odn, 6);
        add_line(n, 1, {first, 1});
        stock::LotContext c = context("rozchod", 1, false);
        ASSERT_TRUE(stock::analiza_stanow(c));
        if (between) between();
        add_line(n, 2, {second, 1});
        c = context("rozchod", 1, false);
        ASSERT_TRUE(stock::analiza_stanow(c));
        if (after) after();
        stock::zazn_wyk(stock::kStageComplete);
        ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
            db::AreaGuard g(area(t).number());
            db::_db_unlock(0);
        }
    }
    // This station's change of the quantity of lot recno inside a save, under its file lock.
    void set_in_save(uint32_t recno, double ilosc) {
        db::WorkArea& s = area("stan_mag");
        s.go_to(recno);
        db::put_field(s, "ilosc", Value(ilosc));
        s.table().flush_record();
    }
    // This station's change of the quantity of lot recno under the table's file lock.
    void this_station_sets(uint32_t recno, double ilosc) {
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_file_lock());
        s.go_to(recno);
        db::put_field(s, "ilosc", Value(ilosc));
        s.table().flush_record();
        db::_db_unlock(0);
    }
};

TEST_F(LotsGivenOut, EachSaveTakesFromTheFirstLotWithStockAsTheLotsAreNow) {
    enum Change { kNone, kOtherRaises, kThisRaises, kOtherGivesOutTheFirst };
    struct Case {
        const char* mat;
        Change change;
        std::vector<std::string> second;  // the second save's item
        double fifth, first_with_stock;  // quantities of the fifth lot and the 9.00 one after
    };
    const std::vector<Case> cases = {
        {"A", kNone, {"A 1/1 9.00 1"}, 0, 8},
        {"B", kOtherRaises, {"B 1/1 1.04 1"}, 2, 9},
        {"C", kThisRaises, {"C 1/1 1.04 1"}, 2, 9},
        {"D", kOtherGivesOutTheFirst, {"D 1/1 9.50 1"}, 0, 0},
    };
    int odn = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mat);
        const std::vector<uint32_t> lots = given_out_lots(k.mat);
        issue_one(++odn, k.mat);
        EXPECT_EQ(items(odn), (std::vector<std::string>{std::string(k.mat) + " 1/1 9.00 1"}));
        switch (k.change) {
            case kNone: break;
            case kOtherRaises: other_station_sets(lots[4], 3); break;
            case kThisRaises: this_station_sets(lots[4], 3); break;
            case kOtherGivesOutTheFirst: other_station_sets(lots[40], 0); break;
        }
        issue_one(++odn, k.mat);
        EXPECT_EQ(items(odn), k.second);
        const std::vector<double> q = lot_quantities(k.mat);
        ASSERT_EQ(q.size(), 42u);
        EXPECT_EQ(q[4], k.fifth);
        EXPECT_EQ(q[40], k.first_with_stock);
        EXPECT_EQ(q[41], k.change == kOtherGivesOutTheFirst ? 9 : 10);
        // A third save after the change still takes as the lots are.
        issue_one(++odn, k.mat);
        const std::vector<double> after = lot_quantities(k.mat);
        EXPECT_EQ(after[4], k.fifth > 0 ? k.fifth - 1 : 0);
    }
}

// Two goods items issued by one save, each with its start kept from the save before: a lot of
// the second item before its start that gets stock between the first line's walk and the
// second's is taken from, whether this station wrote it, holds it in memory in a run of
// writes, or another station wrote it; with no such change the start is stood on.
TEST_F(LotsGivenOut, ALotGettingStockBetweenTwoLinesOfOneSaveIsTakenFrom) {
    enum Change { kNone, kThisWrites, kThisHolds, kOtherWrites };
    struct Case {
        const char *first, *second;
        Change change;
        std::string second_item;         // the second line's item in the second save
        double fifth, first_with_stock;  // the second item's lots afterwards
    };
    const std::vector<Case> cases = {
        {"A", "B", kNone, "B 2/2 9.00 1", 0, 8},
        {"C", "D", kThisWrites, "D 2/2 1.04 1", 2, 9},
        {"E", "F", kThisHolds, "F 2/2 1.04 1", 2, 9},
        {"G", "H", kOtherWrites, "H 2/2 1.04 1", 2, 9},
    };
    int odn = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.second);
        given_out_lots(k.first);
        const std::vector<uint32_t> lots = given_out_lots(k.second);
        // The first save walks past the forty given-out lots of each item and keeps the starts.
        issue_two(++odn, k.first, k.second);
        EXPECT_EQ(items(odn), (std::vector<std::string>{std::string(k.first) + " 1/1 9.00 1",
                                                        std::string(k.second) + " 2/2 9.00 1"}));
        // The fifth lot of the second item gets stock after the first line's walk.
        std::optional<db::Table::WriteBatch> held;
        const auto change = [&] {
            switch (k.change) {
                case kNone: break;
                case kThisWrites: set_in_save(lots[4], 3); break;
                case kThisHolds:
                    held.emplace(area("stan_mag").table(), true);
                    set_in_save(lots[4], 3);
                    break;
                case kOtherWrites: other_station_sets(lots[4], 3); break;
            }
        };
        const auto written = [&] {
            if (held) held->end();
        };
        issue_two(++odn, k.first, k.second, change, written);
        EXPECT_EQ(items(odn), (std::vector<std::string>{std::string(k.first) + " 1/1 9.00 1",
                                                        k.second_item}));
        const std::vector<double> q = lot_quantities(k.second);
        ASSERT_EQ(q.size(), 42u);
        EXPECT_EQ(q[4], k.fifth);
        EXPECT_EQ(q[40], k.first_with_stock);
        EXPECT_EQ(lot_quantities(k.first)[40], 8);
    }
}

// A start kept before another station changed the file is not stood on, also when the line
// before stood on a start kept after that change and this station wrote nothing since either.
TEST_F(LotsGivenOut, AStartKeptBeforeAnotherStationsChangeIsNotStoodOn) {
    const std::vector<uint32_t> lots = given_out_lots("X");
    given_out_lots("Y");
    // Walks past the forty given-out lots of X, keeping its start.
    analyse_and_give_up(1, "X");
    other_station_sets(lots[4], 3);
    // Keeps the start of Y, after the change.
    analyse_and_give_up(2, "Y");
    issue_two(3, "Y", "X");
    EXPECT_EQ(items(3), (std::vector<std::string>{"Y 1/1 9.00 1", "X 2/2 1.04 1"}));
    const std::vector<double> q = lot_quantities("X");
    ASSERT_EQ(q.size(), 42u);
    EXPECT_EQ(q[4], 2);
    EXPECT_EQ(q[40], 10);
    EXPECT_EQ(lot_quantities("Y")[40], 9);
}

// A lot this station changed before a start was kept and again after it, getting stock with
// the second change, bars that start (its last change counts, not its first), also when the
// changed lots were worked out for a start kept before both changes.
TEST_F(LotsGivenOut, ALotChangedBeforeAndAfterAStartWasKeptBarsTheStart) {
    given_out_lots("X");
    const std::vector<uint32_t> lots = given_out_lots("Y");
    // Walks past the forty given-out lots of X, keeping its start.
    analyse_and_give_up(1, "X");
    // A change of the fifth lot of Y that leaves it without stock; the start of Y kept after it.
    {
        db::WorkArea& s = area("stan_mag");
        db::AreaGuard g(s.number());
        ASSERT_TRUE(db::_file_lock());
        s.go_to(lots[4]);
        db::put_field(s, "zdjety", Value(1));
        s.table().flush_record();
        db::_db_unlock(0);
    }
    analyse_and_give_up(2, "Y");
    this_station_sets(lots[4], 3);
    issue_two(3, "X", "Y");
    EXPECT_EQ(items(3), (std::vector<std::string>{"X 1/1 9.00 1", "Y 2/2 1.04 1"}));
    const std::vector<double> q = lot_quantities("Y");
    ASSERT_EQ(q.size(), 42u);
    EXPECT_EQ(q[4], 2);
    EXPECT_EQ(q[40], 10);
}

}  // namespace
