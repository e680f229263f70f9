// Two lots of goods A at one purchase price (2.00 received on 1 and on 3 March, 3 and 4 units)
// beside the lot of 6 at 3.00: a warehouse issue, a return to the supplier or a move of that price
// takes from the older lot first and from the newer one the rest, none below zero; the quantity
// check of the item counts the free stock of both; an edit that lowers the issue gives the units
// back to the newer lot, the last one the issue took from.
#include "platform/term/keyboard.h"
#include "sales/rules/rules.h"
#include "platform/text/polish.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

class SamePriceLots : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zd ")},
                         {"nazwa_dok", Value("Zwrot do dostawcy")},
                         {"oper_kier", Value("z")},
                         {"magazyn", Value("4")}});
        const std::vector<Row_> lots = lot_rows("A", 1);
        ASSERT_EQ(lots.size(), 2u);
        older_ = lots[0].recno;
        change(older_, {{"ilosc", Value(3)}});
        newer_ = lot("A", 1, 2.0, 4, 3);
        change(records("11", "A", 1).front().recno, {{"ilosc", Value(13)}});
    }
    // The lots of A in warehouse 1 as older 2.00, 3.00, newer 2.00.
    std::vector<double> lots_in_1() {
        return {num(older_, "ilosc"), lot_quantities("A", 1)[1], num(newer_, "ilosc")};
    }
    // The header of the kind made current.
    void n_go(const char* kind) { area("naglowek").go_to(header_of(kind)); }
    uint32_t older_ = 0, newer_ = 0;
};

TEST_F(SamePriceLots, AnIssueOfThePriceTakesTheOlderLotFirstAndTheNewerTheRest) {
    const struct {
        const char* operacja;
        const char* kind;
    } cases[] = {{"1", "Ww "}, {"5", "Zd "}, {"8", "Ww "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operacja);
        TearDown();
        SetUp();
        begin_wh(c.operacja);
        const bool move = std::string(c.operacja) == "8";
        rows({{"A", 5, 2.0, 1, move ? 2 : 0}});
        ASSERT_TRUE(save_wh());
        // 3 from the older lot, 2 from the newer: 0 and 2 left, the 3.00 lot untouched.
        EXPECT_EQ(lots_in_1(), (std::vector<double>{0, 6, 2}));
        EXPECT_EQ(card_quantity("A", 1), 8);
        n_go(c.kind);
        EXPECT_EQ(doc_items(db::field_text(area("naglowek"), "odnosnik")),
                  (std::vector<std::string>{"A 1 2.00 5 1/1"}));
        if (move) {
            EXPECT_EQ(card_quantity("A", 2), 5);
            EXPECT_EQ(lot_quantities("A", 2), (std::vector<double>{5}));
            // The received lot is as old as the newest lot the move took from.
            EXPECT_EQ(field("stan_mag", lot_rows("A", 2).front().recno, "data_fifo").date(),
                      platform::make_date(2024, 3, 3));
        }
        expect_consistent();
    }
}

// More than both lots hold (negative stock allowed): the older lot is emptied, the newer goes
// below zero by what is missing.
TEST_F(SamePriceLots, AnIssueBeyondBothLotsTakesTheShortfallFromTheNewer) {
    begin_wh("1");
    rows({{"A", 9, 2.0}});
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(lots_in_1(), (std::vector<double>{0, 6, -2}));
    EXPECT_EQ(card_quantity("A", 1), 4);
    expect_consistent();
}

// A stored issue of 5 (3 from the older lot, 2 from the newer) lowered to 4 in an edit: the unit
// goes back to the newer lot; raised to 6, the newer lot gives one more.
TEST_F(SamePriceLots, AnEditedIssueGivesBackToAndTakesFromTheNewerLot) {
    const struct {
        double now;
        std::vector<double> lots;
        double card;
    } cases[] = {{4, {0, 6, 3}, 9}, {6, {0, 6, 1}, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now);
        TearDown();
        SetUp();
        begin_wh("1");
        rows({{"A", 5, 2.0}});
        ASSERT_TRUE(save_wh());
        ASSERT_EQ(lots_in_1(), (std::vector<double>{0, 6, 2}));
        const std::string odn = mv::text("_odnosnik");

        area("tymczas").table().zap();
        mv::assign("czy_edycja", Value(true));
        mv::assign("czy_new", Value(false));
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(c.now)},
                        {"old_ilosc", Value(5)},
                        {"cena", Value(2.0)},
                        {"old_cena", Value(2.0)},
                        {"wartosc_p", Value(c.now * 2.0)},
                        {"vat_symbol", Value("A")},
                        {"grupa", Value("t")}});
        // The item check's booking of the change: a raise takes the unit off the lot.
        if (c.now > 5) {
            stock::ZdjZap1Args a;
            a.cOperacja = "rozchod_wew";
            a.nOperKier = 1;
            a.cMater = "A";
            a.nMag = 1;
            a.nCena = 2.0;
            a.nilPocz = 5;
            a.nilStara = 5;
            a.nilNowa = c.now;
            ASSERT_TRUE(stock::zdj_zap1(a));
        }
        n_go("Ww ");
        ASSERT_TRUE(warehouse::zapis_dan(true, false, ""));
        EXPECT_EQ(lots_in_1(), c.lots);
        EXPECT_EQ(card_quantity("A", 1), c.card);
        EXPECT_EQ(doc_items(odn), (std::vector<std::string>{"A 1 2.00 " + qty(c.now) + " 1/1"}));
        expect_consistent();
    }
}

class SamePriceLotsCheck : public SamePriceLots {
  protected:
    // The item check of goods A at 2.00 as the item form runs it when the quantity is
    // confirmed, unattended, under stock control without negative stock.
    bool check(const std::string& operacja, double ilosc, Value& text) {
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        set("sp_minim", Value(false));
        begin_wh(operacja);
        const bool move = operacja == "8";
        for (const auto& [n, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"_ilosc", Value(ilosc)},
                                                                  {"_cena", Value(2.0)},
                                                                  {"_cena_bez", Value(2.0)},
                                                                  {"_material", Value("A")},
                                                                  {"_magazyn", Value(1)},
                                                                  {"_mag_new", Value(move ? 2 : 0)},
                                                                  {"_grupa", Value("t")}})
            wh_state_->declare(n, v);
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"mag_new", Value(move ? 2 : 0)},
                        {"ilosc", Value(ilosc)},
                        {"cena", Value(2.0)}});
        db::WorkArea& s = area("stan_mag");
        s.set_order(4);
        s.seek(Value(platform::text::_pl("00011" + std::string("11") + platform::padr("A", 13) +
                                         platform::str(1, 3))));
        db::areas().select_area(area("tymczas").number());
        warehouse::ZOkIloscArgs a;
        a.spr_cenka = 2.0;
        a.lValid = false;
        a.cTextError = &text;
        platform::term::set_lastkey(13);
        return warehouse::z_ok_ilosc(a);
    }
};

// The older lot emptied (by a sale, say): the 4 of the newer lot can still be issued, returned or
// moved, and 5 are more than the price's lots hold.
TEST_F(SamePriceLotsCheck, TheQuantityIsCheckedAgainstEveryLotOfThePrice) {
    const struct {
        const char* operacja;
        double ilosc;
        bool ok;
        const char* reason;
    } cases[] = {
        {"1", 4, true, ""},  {"5", 4, true, ""},  {"8", 4, true, ""},
        {"1", 5, false, "brak na magazynie"},     {"5", 5, false, "brak na magazynie"},
        {"8", 5, false, "brak na magazynie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.operacja) + " " + qty(c.ilosc));
        TearDown();
        SetUp();
        change(older_, {{"ilosc", Value(0)}});
        change(records("11", "A", 1).front().recno, {{"ilosc", Value(10)}});
        Value text("");
        EXPECT_EQ(check(c.operacja, c.ilosc, text), c.ok);
        EXPECT_EQ(text.as_str(), c.reason);
        EXPECT_FALSE(db::jest_semaf(Value(0)));
    }
}

// 2 of the older lot's 3 held by another document being edited: 5 of the 7 are free.
TEST_F(SamePriceLotsCheck, WhatOtherDocumentsHoldOnAnyLotOfThePriceIsNotFree) {
    for (const auto& [ilosc, ok] : {std::pair{5.0, true}, std::pair{6.0, false}}) {
        SCOPED_TRACE(ilosc);
        TearDown();
        SetUp();
        change(older_, {{"zdjety", Value(2)}});
        change(records("11", "A", 1).front().recno, {{"zdjety", Value(2)}});
        Value text("");
        EXPECT_EQ(check("1", ilosc, text), ok);
        EXPECT_EQ(text.as_str(), ok ? "" : "brak na magazynie");
    }
}

// The older lot emptied by a sale of 3 through the sales save (its lots taken oldest first): the
// newer lot's 4 can be moved to warehouse 2, and the move's save takes them from it.
TEST_F(SamePriceLotsCheck, AfterASaleEmptiesTheOlderLotTheNewerOneCanBeMoved) {
    begin();
    lines({{"A", 3}});
    {
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) ASSERT_TRUE(sales::s_ok_ilosc(0));
    }
    ASSERT_TRUE(save());
    state_.reset();
    area("tymczas").table().zap();
    ASSERT_EQ(lots_in_1(), (std::vector<double>{0, 6, 4}));
    ASSERT_EQ(card_quantity("A", 1), 10);

    Value text("");
    ASSERT_TRUE(check("8", 4, text));
    EXPECT_EQ(text.as_str(), "");
    ASSERT_TRUE(save_wh());
    EXPECT_EQ(lots_in_1(), (std::vector<double>{0, 6, 0}));
    EXPECT_EQ(card_quantity("A", 1), 6);
    EXPECT_EQ(card_quantity("A", 2), 4);
    EXPECT_EQ(lot_quantities("A", 2), (std::vector<double>{4}));
    expect_consistent();
}

}  // namespace
