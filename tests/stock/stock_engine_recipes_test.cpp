// Recipes on warehouse documents: the components' taken-off quantities while an item is
// edited, the real cost of a product from its components' lots, and the component items and
// stock changes a save writes into the journal.
#include "stock_engine_fixture.h"
#include "warehouse/warehouse.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

using Levels = std::vector<std::pair<double, double>>;

TEST(PriceSplit, LevelsAddUpToTheValueToTheGrosz) {
    struct Case {
        double value, units;
        bool ok;
        Levels levels;
    };
    for (const Case& c : std::vector<Case>{{10.00, 3, true, {{3.33, 2}, {3.34, 1}}},
                                           {11.00, 3, true, {{3.66, 1}, {3.67, 2}}},
                                           {9.00, 3, true, {{3.00, 3}}},
                                           // 63 grosze over 0.7 units: 90 a unit exactly.
                                           {0.63, 0.7, true, {{0.90, 0.7}}},
                                           // 1000 over 0.3: 3333 a unit, 0.1 of a grosz left.
                                           {10.00, 0.3, true, {{33.33, 0.2}, {33.34, 0.1}}},
                                           {0.02, 3, false, {}}}) {
        Levels got;
        EXPECT_EQ(warehouse::podzial_ceny(c.value, c.units, got), c.ok) << c.value;
        EXPECT_EQ(got, c.levels) << c.value;
    }
}

class Recipes : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        work_table("TYM_REC", "tym_rec");
        card("P", 1, 0, 0, {{"skladniki", Value("5")}, {"typ_rec", Value(1)}});
        component("K", 2);
    }
    void component(const char* mat, double per_unit, const char* recipe = "5") {
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value(recipe)},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"ilosc", Value(per_unit)}});
    }
    // The product's line of the work table, current; the stock table locked as the item
    // editor locks it for its bookings.
    void item() {
        add("tymczas", {{"material", Value("P")}, {"magazyn", Value(1)}, {"grupa", Value("w")}});
        db::AreaGuard g(area("stan_mag").number());
        ASSERT_TRUE(db::_file_lock());
    }
    // The component lines (kind " ") as "material cena ilosc/old/pocz".
    std::vector<std::string> lines(const char* kind = " ") {
        std::vector<std::string> out;
        db::WorkArea& t = area("tym_rec");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted() || db::field_text(t, "czy_old") != kind) continue;
            out.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) + " " +
                          qty(db::field_num(t, "ilosc")) + "/" +
                          qty(db::field_num(t, "old_ilosc")) + "/" +
                          qty(db::field_num(t, "pocz_ilosc")));
        }
        return out;
    }
};

TEST_F(Recipes, IssuedComponentsAreHeldOffAndDeletionGivesThemBack) {
    const uint32_t k = card("K", 1, 0, 50);
    item();
    ASSERT_TRUE(stock::zdj_an_rec("rozchod_wew", 1, "P", 1, 0, 0, 5, false, 0));
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 0.00 10/10/0"}));
    EXPECT_EQ(num(k, "zdjety"), 10);
    ASSERT_TRUE(stock::zdj_an_rec("rozchod_wew", 1, "P", 1, 0, 0, 8, false, 0));
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 0.00 16/16/0"}));
    EXPECT_EQ(num(k, "zdjety"), 16);
    stock::ZdjZerujArgs del;
    del.cOperacja = "rozchod_wew";
    del.nOperKier = 3;
    del.cNrPozGl = platform::str(area("tymczas").recno(), 5);
    del.cRecMat = "P";
    del.nRecMag = 1;
    ASSERT_TRUE(stock::zdj_zeruj(del));
    EXPECT_EQ(num(k, "zdjety"), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 0.00 0/0/0"}));
}

TEST_F(Recipes, StoredItemRaisedHoldsOnlyWhatGoesBeyondTheStoredQuantity) {
    const uint32_t k = card("K", 1, 0, 50);
    item();
    add("tym_rec", {{"czy_old", Value(" ")},
                    {"nr_poz_gl", Value(platform::str(area("tymczas").recno(), 5))},
                    {"material", Value("K")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(10)},
                    {"old_ilosc", Value(10)},
                    {"pocz_ilosc", Value(10)}});
    area("tymczas").go_to(1);
    ASSERT_TRUE(stock::zdj_an_rec("rozchod_wew", 1, "P", 1, 5, 5, 8, false, 0));
    EXPECT_EQ(num(k, "zdjety"), 6);
    ASSERT_TRUE(stock::zdj_an_rec("rozchod_wew", 1, "P", 1, 5, 8, 4, false, 0));
    EXPECT_EQ(num(k, "zdjety"), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 0.00 8/8/10"}));
}

TEST_F(Recipes, ReceivedComponentIsSplitOverPriceLevelsWithItsLotsMade) {
    card("K", 1, 0, 0);
    card("W", 1, 0, 0, {{"skladniki", Value("6")}, {"typ_rec", Value(3)}});
    component("K", 3, "6");
    item();
    ASSERT_TRUE(stock::zdj_an_rec("przychod", 1, "W", 1, 0, 0, 3, false, 10.00));
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 3.33 6/6/0", "K 3.34 3/3/0"}));
    auto lots = records("0 ", "K", 1);
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[0].cena, 3.33);
    EXPECT_EQ(lots[1].cena, 3.34);
    // Less than a grosz per unit is refused and nothing stays booked.
    EXPECT_FALSE(stock::zdj_an_rec("przychod", 1, "W", 1, 0, 0, 3, false, 0.01));
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 3.33 6/6/0", "K 3.34 3/3/0"}));
}

// A component of 0.7 a unit received for a unit value of 0.63 takes 0.90 a unit, one price for
// all: the value divides exactly (63 grosze over 0.7 units), and no second level of a hair's
// quantity makes a lot at 0.91. Ten products receive 7 units at 0.90 on the one lot.
TEST_F(Recipes, AFractionalComponentThatDividesTheValueExactlyHasOnePrice) {
    card("K", 1, 0, 0);
    card("W", 1, 0, 0, {{"skladniki", Value("7")}, {"typ_rec", Value(3)}});
    component("K", 0.7, "7");
    item();
    ASSERT_TRUE(stock::zdj_an_rec("przychod", 1, "W", 1, 0, 0, 10, false, 0.63));
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 0.90 7/7/0"}));
    auto lots = records("0 ", "K", 1);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].cena, 0.9);
}

// A stored "Ww" item of 3 (the component received at 3.33 for 6 units and at 3.34 for 3)
// lowered to 1: each price level's lot and the component's card hold off what the lower
// receipt no longer brings (4 and 2, the card 6).
TEST_F(Recipes, StoredReceivedComponentLoweredHoldsOffItsLotsAndCard) {
    const uint32_t k = card("K", 1, 0, 9);
    const uint32_t l33 = lot("K", 1, 3.33, 6, 1);
    const uint32_t l34 = lot("K", 1, 3.34, 3, 1);
    card("W", 1, 0, 0, {{"skladniki", Value("6")}, {"typ_rec", Value(3)}});
    component("K", 3, "6");
    item();
    for (const auto& [cena, stored] : Levels{{3.33, 6}, {3.34, 3}})
        add("tym_rec", {{"czy_old", Value(" ")},
                        {"nr_poz_gl", Value(platform::str(area("tymczas").recno(), 5))},
                        {"material", Value("K")},
                        {"magazyn", Value(1)},
                        {"cena", Value(cena)},
                        {"ilosc", Value(stored)},
                        {"old_ilosc", Value(stored)},
                        {"pocz_ilosc", Value(stored)}});
    area("tymczas").go_to(1);
    ASSERT_TRUE(stock::zdj_an_rec("przychod", 1, "W", 1, 3, 3, 1, false, 10.00));
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 3.33 2/2/6", "K 3.34 1/1/3"}));
    EXPECT_EQ(num(l33, "zdjety"), 4);
    EXPECT_EQ(num(l34, "zdjety"), 2);
    EXPECT_EQ(num(k, "zdjety"), 6);
}

TEST_F(Recipes, ComponentDroppedFromTheRecipeIsBookedAsDeletedOnTheNextBooking) {
    const uint32_t k = card("K", 1, 0, 50);
    const uint32_t l = card("L", 1, 0, 50);
    component("L", 1);
    item();
    ASSERT_TRUE(stock::zdj_an_rec("rozchod_wew", 1, "P", 1, 0, 0, 2, false, 0));
    EXPECT_EQ(num(l, "zdjety"), 2);
    // L leaves the recipe.
    db::WorkArea& s = area("skladnik");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (platform::alltrim(db::field_text(s, "material")) == "L") {
            db::AreaGuard g(s.number());
            ASSERT_TRUE(db::_rec_lock());
            s.delete_record();
            s.table().flush_record();
            db::_db_unlock(0);
        }
    }
    ASSERT_TRUE(stock::zdj_an_rec("rozchod_wew", 1, "P", 1, 0, 2, 3, false, 0));
    EXPECT_EQ(num(k, "zdjety"), 6);
    EXPECT_EQ(num(l, "zdjety"), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"K 0.00 6/6/0", "L 0.00 0/0/0"}));
}

TEST_F(Recipes, RealCostTakesAvailableLotsOldestFirstAndTheLastTakesTheRest) {
    card("K", 1, 0, 13);
    const uint32_t a = lot("K", 1, 2.0, 10, 1);
    change(a, {{"zdjety", Value(8)}});
    const uint32_t b = lot("K", 1, 3.0, 1, 2);
    change(b, {{"zdjety", Value(1)}});
    const uint32_t c = lot("K", 1, 5.0, 2, 3);
    item();
    const uint32_t line =
        add("tym_rec", {{"czy_old", Value(" ")},
                        {"nr_poz_gl", Value(platform::str(area("tymczas").recno(), 5))},
                        {"material", Value("K")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(5)}});
    area("tymczas").go_to(1);
    for (int round = 0; round < 2; ++round) {
        area("tym_rec").go_to(line);
        double value = -1;
        ASSERT_TRUE(stock::an_rec_rzecz(1, "P", 1, 5, value));
        EXPECT_EQ(value, 2 * 2.0 + 3 * 5.0);
        EXPECT_EQ(lines("R"), (std::vector<std::string>{"K 2.00 2/0/0", "K 5.00 3/0/0"}));
        EXPECT_EQ(num(a, "zdjety"), 10);
        EXPECT_EQ(num(b, "zdjety"), 1);
        EXPECT_EQ(num(c, "zdjety"), 3);
    }
    // Giving the line's shares back.
    area("tym_rec").go_to(line);
    ASSERT_TRUE(stock::an_rec_rz1(2, "P", 1));
    EXPECT_TRUE(lines("R").empty());
    EXPECT_EQ(num(a, "zdjety"), 8);
    EXPECT_EQ(num(c, "zdjety"), 0);
}

// The real cost adds each lot share's value rounded to the grosz: 1.5 of K at 0.33 is 0.495,
// 0.50, and 1.5 more at 0.11 is 0.165, 0.17: 0.67 (the unrounded sum would be 0.66).
TEST_F(Recipes, RealCostAddsEachSharesValueRoundedToTheGrosz) {
    card("K", 1, 0, 3);
    lot("K", 1, 0.33, 1.5, 1);
    lot("K", 1, 0.11, 1.5, 2);
    item();
    const uint32_t line =
        add("tym_rec", {{"czy_old", Value(" ")},
                        {"nr_poz_gl", Value(platform::str(area("tymczas").recno(), 5))},
                        {"material", Value("K")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(3)}});
    area("tymczas").go_to(1);
    area("tym_rec").go_to(line);
    double value = -1;
    ASSERT_TRUE(stock::an_rec_rzecz(1, "P", 1, 3, value));
    EXPECT_NEAR(value, 0.67, 1e-9);
}

TEST_F(Recipes, ComponentItemsAndStockReachTheMastersThroughTheJournal) {
    card("K", 1, 0, 10, {{"vat_symbol", Value("A")}});
    const uint32_t k1 = lot("K", 1, 2.0, 10, 1);
    change(k1, {{"zdjety", Value(3)}});
    card("S", 1, 0, 0, {{"grupa", Value("u")}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    item();
    add("tym_rec", {{"czy_old", Value("R")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("K")},
                    {"magazyn", Value(1)},
                    {"cena", Value(2.0)},
                    {"ilosc", Value(3)},
                    {"cena_sp", Value(10.0)},
                    {"vat_symbol", Value("A")},
                    {"grupa", Value("t")}});
    const Value day(platform::make_date(2024, 3, 15));
    // Two quantities for one main item, goods and price make one item; another price another.
    ASSERT_TRUE(stock::modtrpoz("     1", "    1", "K", 1, 2.0, day, 2));
    ASSERT_TRUE(stock::modtrpoz("     1", "    1", "K", 1, 2.0, day, 1));
    ASSERT_TRUE(stock::modtrpoz("     1", "    1", "K", 1, 2.5, day, 4));
    // The issue of the lot share (held off while edited), a receipt at a new price, a refused
    // issue of a missing price and a service.
    ASSERT_TRUE(stock::zdj_rec2mag(-3, "K", 1, 2.0, true));
    ASSERT_TRUE(stock::zdj_rec2mag(4, "K", 1, 2.5));
    EXPECT_FALSE(stock::zdj_rec2mag(-1, "K", 1, 7.0));
    EXPECT_TRUE(stock::zdj_rec2mag(-1, "S", 1, 0));
    EXPECT_TRUE(stock::zdj_rec2mag(0, "Q", 1, 0));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(items(1), (std::vector<std::string>{"K 0/1 2.00 3", "K 0/1 2.50 4"}));
    EXPECT_EQ(num(k1, "ilosc"), 7);
    EXPECT_EQ(num(k1, "zdjety"), 0);
    auto lots = records("0 ", "K", 1);
    ASSERT_EQ(lots.size(), 2u);
    EXPECT_EQ(lots[1].ilosc, 4);
    EXPECT_EQ(card_quantity("K"), 11);
    EXPECT_EQ(num(records("11", "K", 1)[0].recno, "zdjety"), -3);
    EXPECT_EQ(card_quantity("S"), 0);
}

// A component item's sale price follows the document's pricing: the net 10.00 of the
// component (VAT 23 %) is 12.30 on a document priced gross and stays 10.00 on a net one.
TEST_F(Recipes, ComponentItemSalePriceIsGrossOnADocumentPricedGross) {
    card("K", 1, 0, 10, {{"vat_symbol", Value("S")}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    item();
    add("tym_rec", {{"czy_old", Value("R")},
                    {"nr_poz_gl", Value("    1")},
                    {"material", Value("K")},
                    {"magazyn", Value(1)},
                    {"cena", Value(2.0)},
                    {"ilosc", Value(1)},
                    {"cena_sp", Value(10.0)},
                    {"sp_brutto", Value(false)},
                    {"vat_symbol", Value("S")},
                    {"grupa", Value("t")}});
    const Value day(platform::make_date(2024, 3, 15));
    for (const auto& [odn, gross] : std::vector<std::pair<std::string, bool>>{
             {"     1", false}, {"     2", true}}) {
        bool juz_jest = false;
        ASSERT_TRUE(stock::nagl2tran(stock::kOpAppend, odn, juz_jest));
        db::WorkArea& jn = area("TRANNAGL");
        put(jn, "przeds", Value("0001"));
        put(jn, "zaklad", Value("1"));
        put(jn, "odnosnik", Value(odn));
        put(jn, "dokument", Value("Fa "));
        put(jn, "numer", Value(odn));
        put(jn, "nr_dowodu", Value("FA" + odn));
        put(jn, "data_dok", day);
        put(jn, "od_brutta", Value(gross));
        ASSERT_TRUE(stock::modtrpoz(odn, "    1", "K", 1, 2.0, day, 1));
    }
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    for (const auto& [odn, cena_sp] :
         std::vector<std::pair<std::string, double>>{{"     1", 10.00}, {"     2", 12.30}}) {
        std::vector<double> found;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (!p.table().deleted() && db::field_text(p, "odnosnik") == odn)
                found.push_back(db::field_num(p, "cena_sp"));
        }
        EXPECT_EQ(found, std::vector<double>{cena_sp}) << odn;
    }
}

// The card-only correction changes the taken-off quantity of the component's card and nothing
// else: not its stock, not its lots; a service keeps none, a missing card is refused.
TEST_F(Recipes, TheCardOnlyCorrectionChangesOnlyTheCardsTakenOffQuantity) {
    const uint32_t c = card("K", 1, 0, 10, {{"zdjety", Value(5)}});
    const uint32_t k1 = lot("K", 1, 2.0, 10, 1);
    change(k1, {{"zdjety", Value(3)}});
    card("S", 1, 0, 0, {{"grupa", Value("u")}, {"zdjety", Value(1)}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    ASSERT_TRUE(stock::zdj_rec2syn(-3, "K", 1));
    ASSERT_TRUE(stock::zdj_rec2syn(-2, "K", 1));
    EXPECT_TRUE(stock::zdj_rec2syn(-1, "S", 1));
    EXPECT_TRUE(stock::zdj_rec2syn(0, "Q", 1));
    EXPECT_FALSE(stock::zdj_rec2syn(-1, "Q", 1));
    stock::zazn_wyk(stock::kStageComplete);
    ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    EXPECT_EQ(num(c, "zdjety"), 0);
    EXPECT_EQ(card_quantity("K"), 10);
    EXPECT_EQ(num(k1, "zdjety"), 3);
    EXPECT_EQ(num(k1, "ilosc"), 10);
    EXPECT_EQ(records("0 ", "K", 1).size(), 1u);
    EXPECT_EQ(num(records("11", "S", 1)[0].recno, "zdjety"), 1);
}

}  // namespace
