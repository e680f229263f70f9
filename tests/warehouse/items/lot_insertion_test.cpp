// Goods read by the scanner onto an internal issue, spread over their lots (INS_POZ1) with each
// item completed without the form (EDYC_POZ1): a table of cases over goods of their own, whose lots
// in warehouse 1 are given as (price, free quantity) in the order of their records, the first
// oldest. Each case: the settings, the quantity asked, the items made (price and quantity), the
// quantity left unplaced, and what each lot has taken off afterwards.
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

struct Lot {
    double cena, wolne;
};
struct Case {
    const char* name;
    std::vector<Lot> lots;
    bool kontrola;  // sp_kontrol, negative stock not allowed
    bool dopisz;    // sp_cz_dop, with an item of 2 at the first lot's price already there
    double ilosc;   // asked
    bool result;
    std::vector<std::string> items;  // "cena ilosc" of the work rows afterwards
    double left;                     // nIloscPoz afterwards
    std::vector<double> taken;       // zdjety of each lot afterwards
};

class LotInsertion : public WarehouseSave {};

TEST_F(LotInsertion, ItemsOverTheLotsInTheirOrder) {
    const Case cases[] = {
        {"spread over the lots with free stock, an empty lot passed over",
         {{1, 4}, {2, 0}, {3, 3}, {4, 5}},
         true,
         false,
         10,
         true,
         {"1.00 4", "3.00 3", "4.00 3"},
         0,
         {4, 0, 3, 3}},
        {"not enough stock: what is left comes back",
         {{1, 4}, {3, 3}},
         true,
         false,
         10,
         true,
         {"1.00 4", "3.00 3"},
         3,
         {4, 3}},
        {"without stock control the first lot takes all",
         {{1, 0}, {3, 3}},
         false,
         false,
         10,
         true,
         {"1.00 10"},
         0,
         {10, 0}},
        {"added to the item of the same lot already there",
         {{1, 4}, {3, 3}},
         true,
         true,
         3,
         true,
         {"1.00 5"},
         0,
         {3, 0}},
        {"every lot empty: nothing placed", {{1, 0}, {3, 0}}, true, false, 2, true, {}, 2, {0, 0}},
        // 5.3 on hand less 5 taken off leaves 0.3 free, not a hair less: no second item of
        // the hair.
        {"a fractional lot taken whole",
         {{1, 0.3}, {3, 3}},
         true,
         false,
         0.3,
         true,
         {"1.00 0.3"},
         0,
         {0.3, 0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goods of their own for each case: the card and the lots.
        const std::string mat = "C" + std::to_string(++n);
        double total = 0;
        for (const Lot& l : c.lots) total += l.wolne;
        card(mat.c_str(), 1, 0, total + 10);
        std::vector<uint32_t> lots;
        int day = 1;
        for (const Lot& l : c.lots) {
            lots.push_back(lot(mat.c_str(), 1, l.cena, l.wolne + 5, day++));
            change(lots.back(), {{"zdjety", Value(5)}});
        }
        area("tymczas").table().zap();
        begin_wh("1");
        set("sp_kontrol", Value(c.kontrola));
        set("sp_uj_stan", Value(false));
        set("sp_cz_dop", Value(c.dopisz));
        set("sp_minim", Value(false));
        if (c.dopisz)
            add("tymczas", {{"material", Value(mat)},
                            {"magazyn", Value(1)},
                            {"cena", Value(c.lots[0].cena)},
                            {"ilosc", Value(2)}});
        Value left(c.ilosc), reason("");
        EXPECT_EQ(warehouse::ins_poz1(mat, 1, &left, &reason, false), c.result);
        EXPECT_EQ(reason.as_str(), "");
        EXPECT_DOUBLE_EQ(left.as_num(), c.left);
        std::vector<std::string> items;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            items.push_back(platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) +
                            " " + qty(db::field_num(t, "ilosc")));
        }
        EXPECT_EQ(items, c.items);
        for (size_t i = 0; i < lots.size(); ++i)
            EXPECT_DOUBLE_EQ(num(lots[i], "zdjety") - 5, c.taken[i]) << "lot " << i;
        EXPECT_FALSE(db::jest_semaf(Value(0)));
    }
}

TEST_F(LotInsertion, EarlyRefusalsGiveTheirReason) {
    card("U", 1, 0, 5);
    change(records("11", "U", 1).front().recno, {{"grupa", Value("u")}});
    card("N", 1, 0, 5);  // no lot
    begin_wh("1");
    for (auto [mat, text] : {std::pair{"X", "Brak towaru w magazynie"},
                             std::pair{"U", "Usl`uga - nie mox`e wyste`powac` na dokumencie"},
                             std::pair{"N", "Brak analityk dla towaru"}}) {
        SCOPED_TRACE(mat);
        keys().key(platform::term::K_ENTER);
        Value left(1), reason("");
        EXPECT_FALSE(warehouse::ins_poz1(mat, 1, &left, &reason, false));
        EXPECT_EQ(reason.as_str(), text);
        EXPECT_EQ(area("tymczas").table().record_count(), 0u);
    }
    Value zero(0), reason("");
    EXPECT_FALSE(warehouse::ins_poz1("A", 1, &zero, &reason, false));
    EXPECT_EQ(reason.as_str(), "Ujemna ilos`c` dla pozycji");
}

// A move of goods with a fiscal name and PLU number onto a warehouse where the goods has no card
// yet: with PLU numbers unique across the devices the operator chooses, in the box "Wybierz
// sposób działania" under the line about the new warehouse, how the goods gets its PLU there;
// "Przenieść" moves the issuing card's number and fiscal name to the receiving card.
TEST_F(LotInsertion, MoveOfFiscalGoodsAsksHowTheNewWarehouseGetsItsPlu) {
    card("F", 1, 0, 5, {{"nazwa_fis", Value("FISK F")}, {"plu", Value("12")}});
    lot("F", 1, 2.0, 5, 1);
    begin_wh("8");
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_cz_dop", Value(false));
    set("sp_minim", Value(false));
    set("p_unik_plu", Value(true));
    std::string seen;
    keys().action([&] { seen = platform::term::screen_text(); }).key('P');
    Value left(3), reason("");
    EXPECT_TRUE(warehouse::ins_poz1("F", 1, &left, &reason, false));
    EXPECT_DOUBLE_EQ(left.as_num(), 0);
    EXPECT_NE(seen.find("Wybierz sposób działania"), std::string::npos) << seen;
    EXPECT_NE(seen.find("Nadanie numeru PLU i nazwy fiskalnej towarowi w nowym magazynie"),
              std::string::npos)
        << seen;
    for (const char* button : {"Nadać nowe", "Przenieść", "Puste"})
        EXPECT_NE(seen.find(button), std::string::npos) << button;
    const std::vector<Row> there = records("11", "F", 2);
    ASSERT_EQ(there.size(), 1u);
    db::WorkArea& s = area("stan_mag");
    s.go_to(there.front().recno);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "plu")), "12");
    EXPECT_EQ(platform::alltrim(db::field_text(s, "nazwa_fis")), "FISK F");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
