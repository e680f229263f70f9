// Two lots of one goods item at one purchase price (bought on 1 and 2 March) through the sales
// save: each lot is taken from, and given back to, as itself. A sale takes the older lot first
// and then the newer one, never one lot twice; lowering the sale gives each lot back what it
// gave, the newest first. Goods C: lots of 3 and 4 at 2.00 (and, in some cases, a newer lot of
// 10 at 3.00).
#include <set>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/sales.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class LotsOfOnePrice : public DriverSave {
  protected:
    // C's card and its lots: 3 and 4 at 2.00, then `newer` at 3.00 when it is not 0.
    void goods_c(double newer = 0) {
        card("C", 1, 0, 7 + newer, {{"vat_symbol", Value("S")}});
        lot("C", 1, 2.0, 3, 1);
        lot("C", 1, 2.0, 4, 2);
        if (newer != 0) lot("C", 1, 3.0, newer, 3);
    }
    // A saved invoice of ilosc of C; its header record.
    uint32_t invoice(double ilosc) {
        begin();
        lines({{"C", ilosc}});
        db::WorkArea& t = area("tymczas");
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
        EXPECT_TRUE(save());
        state_.reset();
        t.table().zap();
        return live("naglowek").back();
    }
    std::vector<std::string> items_of(uint32_t header) {
        db::WorkArea& n = area("naglowek");
        n.go_to(header);
        return items(static_cast<int>(platform::val(db::field_text(n, "odnosnik"))));
    }
    double taken_off(const char* mat) { return num(records("11", mat, 1).front().recno, "zdjety"); }
    // The return kind "Zo " of the branch.
    void return_kind() {
        kinds_.insert("Zo ");
        sale_return_kind();
    }
    // A return correction of the stored sale at rec giving back ilosc of C, started from the
    // sale as the document list starts it; its reference.
    std::string return_of(uint32_t rec, double ilosc) {
        area("tymczas").table().zap();
        open_as(11, rec);
        EXPECT_EQ(sales::new_header(), sales::NewHeader::kReady);
        mv::assign("_data_dok", Value(platform::make_date(2024, 3, 20)));
        propose_number("Zo ");
        lines({{"C", ilosc}});
        EXPECT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        area("tymczas").table().zap();
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        return db::field_text(n, "odnosnik");
    }
    // The stored sale at rec saved again with ilosc of C.
    void sale_saved_again(uint32_t rec, double ilosc) {
        area("tymczas").table().zap();
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        change_quantity("C", ilosc);
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        area("tymczas").table().zap();
    }
    // A return correction of `back` of C of the sale at header rec, saved under a return kind.
    void returned(uint32_t rec, double back) {
        if (!kinds_.count("Zo "))
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value("Zo ")},
                             {"nazwa_dok", Value("Korekta - zwrot")},
                             {"oper_kier", Value("s")},
                             {"magazyn", Value("4")}});
        kinds_.insert("Zo ");
        area("tymczas").table().zap();
        db::WorkArea& n = area("naglowek");
        db::areas().select_area(n.number());
        n.go_to(rec);
        begin_return(db::field_text(n, "odnosnik"));
        mv::assign("_dokument", Value("Zo "));
        propose_number("Zo ");
        lines({{"C", back}});
        ASSERT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
    }
    // The sale at header rec opened again and saved with `to` of C; the save's result.
    bool saved_again(uint32_t rec, double to) {
        open_as(3, rec);
        EXPECT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        EXPECT_TRUE(sales::load_stored_items());
        change_quantity("C", to);
        const bool ok = sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"));
        state_.reset();
        area("tymczas").table().zap();
        return ok;
    }
    // After the saves: C's lots hold `lots` and its card `card`, the sale at header `rec` has the
    // `items`, no share of C is left booked on its card and the journal is emptied.
    void expect_c_as(const std::vector<double>& lots, double card, uint32_t rec,
                     const std::vector<std::string>& items) {
        EXPECT_EQ(lot_quantities("C"), lots);
        EXPECT_EQ(card_quantity("C"), card);
        EXPECT_EQ(items_of(rec), items);
        EXPECT_EQ(taken_off("C"), 0);
        EXPECT_FALSE(journal_left());
    }
    std::set<std::string> kinds_;
};

// The sale takes the older lot whole and the rest from the newer lot of the same price, at that
// price: 5 of 3 + 4 leaves 0 and 2; with a lot at 3.00 after them, nothing of it is taken.
TEST_F(LotsOfOnePrice, ASaleTakesEachLotOfThePriceAsItself) {
    struct Case {
        double newer;
        std::vector<double> lots;
    } cases[] = {{0, {0, 2}}, {10, {0, 2, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newer);
        TearDown();
        SetUp();
        goods_c(c.newer);
        const uint32_t rec = invoice(5);
        // The item's first lot share in its own record, the second a sub-item, both at 2.00.
        expect_c_as(c.lots, 2 + c.newer, rec, {"C 1/1 2.00 3", "C 0/1 2.00 2"});
    }
}

// A sale of 7 (3 and 4) lowered while editing: the newest lot gets back first what it gave, then
// the older one: lowered to 1, the newer lot holds its 4 again and the older 2 of its 3. The
// shares that stay keep the order the sale took them in, the older lot's first.
TEST_F(LotsOfOnePrice, ALoweredSaleGivesEachLotBackItsOwnShare) {
    struct Case {
        double lowered_to;
        std::vector<double> lots;
        std::vector<std::string> items;
    } cases[] = {
        {1, {2, 4}, {"C 1/1 2.00 1"}},
        {5, {0, 2}, {"C 1/1 2.00 3", "C 0/1 2.00 2"}},
        {2, {1, 4}, {"C 1/1 2.00 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowered_to);
        TearDown();
        SetUp();
        goods_c();
        const uint32_t rec = invoice(7);
        ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 0}));
        ASSERT_NO_FATAL_FAILURE(sale_saved_again(rec, c.lowered_to));
        expect_c_as(c.lots, 7 - c.lowered_to, rec, c.items);
    }
}

// The sale of 7 lowered to 5 (the older lot's 3 and 2 of the newer lot's 4 stay taken), then
// to 1: the newer lot gets back its 2, the older 2 of its 3.
TEST_F(LotsOfOnePrice, ASaleLoweredTwiceGivesEachLotBackItsOwnShare) {
    goods_c();
    const uint32_t rec = invoice(7);
    for (const double to : {5.0, 1.0}) {
        ASSERT_NO_FATAL_FAILURE(sale_saved_again(rec, to));
    }
    EXPECT_EQ(lot_quantities("C"), (std::vector<double>{2, 4}));
    EXPECT_EQ(card_quantity("C"), 6);
    EXPECT_EQ(taken_off("C"), 0);
    EXPECT_FALSE(journal_left());
}

// A correction returning part of such a sale of 7 gives the newest lot back first what it gave,
// then the older one: the corrected invoice's shares are each the return's own, not one of their
// price.
TEST_F(LotsOfOnePrice, AReturnCorrectionGivesEachLotBackItsOwnShare) {
    struct Case {
        double returned;
        std::vector<double> lots;
    } cases[] = {{7, {3, 4}}, {5, {1, 4}}, {2, {0, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returned);
        TearDown();
        SetUp();
        goods_c();
        const uint32_t rec = invoice(7);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        begin_return(odn);
        lines({{"C", c.returned}});
        ASSERT_TRUE(save());
        state_.reset();
        EXPECT_EQ(lot_quantities("C"), c.lots);
        EXPECT_EQ(card_quantity("C"), c.returned);
        EXPECT_FALSE(journal_left());
    }
}

// Two returns of one sale, each saved under a return kind: the second gives back only what the
// first left of the sale's shares, the newest lot first, so no lot gets back more than the sale
// took from it. A sale of 7 (3 and 4 of the lots at 2.00) returned 2 and then 3: the newer lot
// gets its 2 and then its other 2, the older 1 (1 and 4, as one return of 5 leaves them); 2 and
// then 5: the lots hold all 3 and 4 again. A sale of 9 with the lot of 10 at 3.00 after them (3,
// 4 and 2 of it) returned 2 and then 3: the 3.00 lot gets its 2, then the newer 2.00 lot 3.
TEST_F(LotsOfOnePrice, ASecondReturnGivesBackWhatTheFirstLeft) {
    struct Case {
        double newer, sold, first, second;
        std::vector<double> lots;
    } cases[] = {{0, 7, 2, 3, {1, 4}}, {0, 7, 2, 5, {3, 4}}, {10, 9, 2, 3, {0, 3, 10}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newer * 100 + c.second);
        TearDown();
        SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zo ")},
                         {"nazwa_dok", Value("Korekta - zwrot")},
                         {"oper_kier", Value("s")},
                         {"magazyn", Value("4")}});
        goods_c(c.newer);
        const uint32_t rec = invoice(c.sold);
        db::WorkArea& n = area("naglowek");
        n.go_to(rec);
        const std::string odn = db::field_text(n, "odnosnik");
        for (const double back : {c.first, c.second}) {
            area("tymczas").table().zap();
            db::areas().select_area(area("naglowek").number());
            area("naglowek").go_to(rec);
            begin_return(odn);
            mv::assign("_dokument", Value("Zo "));
            propose_number("Zo ");
            lines({{"C", back}});
            ASSERT_TRUE(save());
            state_.reset();
        }
        EXPECT_EQ(lot_quantities("C"), c.lots);
        EXPECT_EQ(card_quantity("C"), 7 + c.newer - c.sold + c.first + c.second);
        EXPECT_FALSE(journal_left());
    }
}

// A sale of 5 (the older lot's 3, 2 of the newer lot's 4) returned 2 (the newer lot's 2 back),
// then saved again as 7 (the older lot holds none: the newer lot's 4 less 2), then returned 5:
// the sale took 3 and 4, its returns give back 7, both lots stand whole again.
TEST_F(LotsOfOnePrice, AReturnOfASaleRaisedAfterAnEarlierReturn) {
    return_kind();
    goods_c();
    const uint32_t rec = invoice(5);
    return_of(rec, 2);
    ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 4}));
    sale_saved_again(rec, 7);
    ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 2}));
    return_of(rec, 5);
    EXPECT_EQ(lot_quantities("C"), (std::vector<double>{3, 4}));
    EXPECT_EQ(card_quantity("C"), 7);
    EXPECT_FALSE(journal_left());
}

// A general correction of a sale of 7 (3 and 4) returned 2 (the newer lot's 2 back) lowering
// the sale's line by 5: what the sale still holds of the lots is 3 and 2, the newer lot gets its
// 2, the older 3.
TEST_F(LotsOfOnePrice, AGeneralCorrectionAfterAReturnGivesBackWhatTheReturnLeft) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kf ")},
                     {"nazwa_dok", Value("Faktura korygujaca")},
                     {"oper_kier", Value("-")},
                     {"magazyn", Value("T")}});
    return_kind();
    goods_c();
    const uint32_t rec = invoice(7);
    return_of(rec, 2);
    ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 2}));
    open_as(15, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    propose_number("Kf ");
    const double loaded = db::field_num(work_line("C"), "ilosc");
    change_quantity("C", loaded - 5);
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
    state_.reset();
    EXPECT_EQ(lot_quantities("C"), (std::vector<double>{3, 4})) << loaded;
    EXPECT_EQ(card_quantity("C"), 7);
    EXPECT_FALSE(journal_left());
}

// A sale of 5 (the older lot's 3, 2 of the newer lot's 4) raised while editing: what the raise
// takes of the newer lot joins that lot's own share, the older lot's 3 stays as it stood and
// first; a return of the whole sale then gives each lot back what it gave. Raised to 6: 3 and 3;
// to 9 with the lot of 10 at 3.00 after them: 3 and 4, and 2 of the 3.00 lot.
TEST_F(LotsOfOnePrice, ARaisedSaleAddsToTheShareOfTheLotItTakes) {
    struct Case {
        double newer, raised_to;
        std::vector<std::string> items;
        std::vector<double> lots;
    } cases[] = {{0, 6, {"C 1/1 2.00 3", "C 0/1 2.00 3"}, {0, 1}},
                 {10, 9, {"C 1/1 2.00 3", "C 0/1 2.00 4", "C 0/1 3.00 2"}, {0, 0, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised_to);
        TearDown();
        SetUp();
        return_kind();
        goods_c(c.newer);
        const uint32_t rec = invoice(5);
        sale_saved_again(rec, c.raised_to);
        EXPECT_EQ(items_of(rec), c.items);
        EXPECT_EQ(lot_quantities("C"), c.lots);
        return_of(rec, c.raised_to);
        std::vector<double> whole{3, 4};
        if (c.newer != 0) whole.push_back(c.newer);
        EXPECT_EQ(lot_quantities("C"), whole);
        EXPECT_EQ(card_quantity("C"), 7 + c.newer);
        EXPECT_FALSE(journal_left());
    }
}

// A sale's second lot share carries the VAT of its own value rounded first: 4.5 at 0.33 takes 3
// of the older lot and 1.5 of the newer one; that share's 0.495 is 0.50, whose 23 % is 0.115,
// 0.12 (the unrounded value's 0.11385 would be 0.11).
TEST_F(LotsOfOnePrice, AShareTaxesItsValueRoundedToTheGrosz) {
    goods_c();
    begin();
    lines({{"C", 4.5, 0.33}});
    db::WorkArea& t = area("tymczas");
    {
        db::AreaGuard g(t.number());
        for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
    }
    ASSERT_TRUE(save());
    state_.reset();
    const uint32_t rec = live("naglowek").back();
    EXPECT_EQ(items_of(rec), (std::vector<std::string>{"C 1/1 2.00 3", "C 0/1 2.00 1.5"}));
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    db::WorkArea& p = area("pozycje");
    int shares = 0;
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn || db::field_num(p, "il_analit") != 1.5) continue;
        ++shares;
        EXPECT_NEAR(db::field_num(p, "kw_podatku"), 0.12, 1e-9);
    }
    EXPECT_EQ(shares, 1);
}

// Two lines of the correction returning 2 and then 3 of that sale: the first gives the newer
// lot 2 of its share of 4, which keeps the other 2; the second gives the newer lot those 2 and
// the older one 1 of its 3. The lots hold 1 and 4, as one return of 5 leaves them.
TEST_F(LotsOfOnePrice, TwoReturnLinesTakeTheSharesTheFirstLeft) {
    goods_c();
    const uint32_t rec = invoice(7);
    db::WorkArea& n = area("naglowek");
    n.go_to(rec);
    const std::string odn = db::field_text(n, "odnosnik");
    begin_return(odn);
    lines({{"C", 2}, {"C", 3}});
    ASSERT_TRUE(save());
    state_.reset();
    EXPECT_EQ(lot_quantities("C"), (std::vector<double>{1, 4}));
    EXPECT_EQ(card_quantity("C"), 5);
    EXPECT_FALSE(journal_left());
}

// A sale of 7 (3 of the older lot, 4 of the newer) that a return corrected, then lowered while
// editing: the lowering gives back only what the sale still holds, the newest lot's first; what
// the return gave back stays with the sale's shares. Returned 4 (all the newer lot's share) and
// lowered to 5: the older lot gets the 2 (the newer keeps the 4 the return gave it); lowered to
// 4: the older lot gets its 3. Returned 2 and lowered to 6: the newer lot gets 1 of its 2 left.
TEST_F(LotsOfOnePrice, ALoweredSaleGivesBackOnlyWhatItsReturnsLeft) {
    struct Case {
        double back, lowered_to;
        std::vector<double> lots;
        std::vector<std::string> items;
    } cases[] = {
        {4, 5, {2, 4}, {"C 1/1 2.00 1", "C 0/1 2.00 4"}},
        {4, 4, {3, 4}, {"C 1/1 2.00 4"}},
        {2, 6, {0, 3}, {"C 1/1 2.00 3", "C 0/1 2.00 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back * 10 + c.lowered_to);
        TearDown();
        SetUp();
        kinds_.clear();
        goods_c();
        const uint32_t rec = invoice(7);
        returned(rec, c.back);
        ASSERT_TRUE(saved_again(rec, c.lowered_to));
        expect_c_as(c.lots, c.back + 7 - c.lowered_to, rec, c.items);
    }
}

// Lowered below what its returns gave back (7 returned 4, lowered to 3), the sale is refused
// before anything is written, told once every lock is given back: the lots, the card and the
// sale's lines stand as the return left them.
TEST_F(LotsOfOnePrice, ASaleIsNotLoweredBelowWhatItsReturnsGaveBack) {
    goods_c();
    const uint32_t rec = invoice(7);
    returned(rec, 4);
    WindowSeen seen;
    answer_window_noting(seen);
    EXPECT_FALSE(saved_again(rec, 3));
    EXPECT_NE(seen.shown.find("nie można zmniejszyć poniżej 4"), std::string::npos) << seen.shown;
    EXPECT_TRUE(seen.free);
    EXPECT_FALSE(seen.journal);
    expect_c_as({0, 4}, 4, rec, {"C 1/1 2.00 3", "C 0/1 2.00 4"});
}

}  // namespace

namespace {

// A sale of C in two lines, 3 (the older lot) and 4 (the newer), that a return corrected (the
// newest lot's share first: the second line's), then its second line changed while editing. A
// lowered line gives back only out of what the return left of its own shares: lowered below what
// the return took back of them (though the goods as a whole still hold it), it is refused before
// anything is written, the lots and the card as the return left them. Down to what the return
// left, or raised, it is saved.
TEST_F(LotsOfOnePrice, ALineIsNotLoweredBelowWhatTheReturnsTookBackOfItsShares) {
    struct Case {
        double back, to;
        bool saved;
        std::vector<double> lots;
        double card;
    } cases[] = {
        // The return took back the second line's 4; the line cannot give back 3 more.
        {4, 1, false, {0, 4}, 4},
        // 2 of the line's 4 returned: 2 left to give back, not 3.
        {2, 1, false, {0, 2}, 2},
        {2, 2, true, {0, 4}, 4},
        // Raised by 1: taken from the newer lot, which the return filled again.
        {4, 5, true, {0, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back * 10 + c.to);
        TearDown();
        SetUp();
        kinds_.clear();
        goods_c();
        begin();
        lines({{"C", 3}, {"C", 4}});
        {
            db::WorkArea& t = area("tymczas");
            db::AreaGuard g(t.number());
            for (t.go_top(); !t.eof(); t.skip()) EXPECT_TRUE(sales::s_ok_ilosc(0));
        }
        ASSERT_TRUE(save());
        state_.reset();
        area("tymczas").table().zap();
        const uint32_t rec = live("naglowek").back();
        ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, 0}));
        returned(rec, c.back);
        ASSERT_EQ(lot_quantities("C"), (std::vector<double>{0, c.back}));
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        {
            db::WorkArea& t = area("tymczas");
            db::areas().select_area(t.number());
            int seen = 0;
            for (t.go_top(); !t.eof(); t.skip())
                if (db::field_num(t, "mag_new") == 0 && ++seen == 2) break;
            ASSERT_FALSE(t.eof());
            ASSERT_EQ(db::field_num(t, "ilosc"), 4);
            db::put_field(t, "ilosc", Value(c.to));
            ASSERT_TRUE(sales::s_ok_ilosc(4));
            sales::_oblicz(Value(5));
            sales::daj_wart_vat(sales::totals_kind());
        }
        WindowSeen seen;
        answer_window_noting(seen);
        const bool saved = sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed"));
        state_.reset();
        area("tymczas").table().zap();
        EXPECT_EQ(saved, c.saved);
        if (!c.saved) {
            const std::string told =
                "nie można zmniejszyć poniżej " + std::to_string(static_cast<int>(c.back));
            EXPECT_NE(seen.shown.find(told), std::string::npos) << seen.shown;
            EXPECT_TRUE(seen.free);
            EXPECT_FALSE(seen.journal);
        }
        EXPECT_EQ(card_quantity("C"), c.card);
        EXPECT_EQ(lot_quantities("C"), c.lots);
        EXPECT_EQ(taken_off("C"), 0);
        EXPECT_FALSE(journal_left());
    }
}

}  // namespace
