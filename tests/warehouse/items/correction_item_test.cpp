// A purchase-correction item entered in the item form as the browse's Ins key opens it: goods C
// (23 %) with a lot of 4 at 10.00 in warehouse 1; the form values the correction and writes its
// value and VAT differences into the work table.
#include <map>

#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "stock/reports/reports.h"
#include "tests/support/quiet_deletion.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;
using namespace platform::term;

namespace {

class CorrectionItem : public WarehouseSave {
  protected:
    void SetUp() override {
        WarehouseSave::SetUp();
        card("C", 1, 0, 4, {{"vat_symbol", Value("S")}});
        lot("C", 1, 10.0, 4, 1);
        set("sp_ceny", Value(false));
        set("sp_kontrol", Value(false));
        set("sp_kkol", Value(1));
        set("sp_ilosc", Value(0));
        set("sp_axiscom", Value(0));
        set("sp_shcenyz", Value(false));
        set("sp_bonzak", Value(false));
        set("sp_pict", Value("@!"));
        set("p_vat", Value(true));
    }
    // A new item of the document of the operation code, typed in the item form (its goods
    // preset, or typed when material is empty), the document's percent bon_proc.
    bool new_item(const char* operacja, const char* material = "C", double bon_proc = 0) {
        begin_wh(operacja);
        for (const auto& [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"_rodz_ewid", Value("")},
                 {"spr_upr_09", Value(false)},
                 {"spr_upr_08", Value(false)},
                 {"wal_cena", Value(0)},
                 {"wal_cena_bez", Value(0)},
                 {"_o_p_vat", Value("2")},
                 {"jest_tym_rec", Value(false)},
                 {"czy_opak", Value(false)},
                 {"ok_pow_op", Value(false)},
                 {"suma_wart", Value(0)},
                 {"wart_import", Value(0)},
                 {"suma_brut", Value(0)}})
            wh_state_->declare(n, v);
        mv::assign("_bon_proc", Value(bon_proc));
        db::areas().select_area(area("tymczas").number());
        return warehouse::ins_poz(material, 1, 0);
    }
    // The keys of a correction of C's lot at 10.00 to the new price (9.00 unless given) for the
    // quantity qty, the card's VAT rate deducted in full.
    void lot_correction_keys(const char* qty, const char* price = "9") {
        keys()
            .key(K_ENTER)  // the card's VAT rate
            .key(K_ENTER)  // deducted in full
            .type("10")
            .key(K_ENTER)  // the price of the lot
            .type(price)
            .key(K_ENTER)  // the new price
            .type(qty)
            .key(K_ENTER);  // quantity
    }
    // The keys of a correction of the card of F (register without price history) to the price
    // the document's 10 % proposes, for the quantity qty.
    void card_correction_keys(const char* qty) {
        keys()
            .type("F")
            .key(K_ENTER)  // the goods
            .key(K_ENTER)  // the card's VAT rate
            .key(K_ENTER)  // deducted in full
            .key(K_ENTER)  // the new price the document's 10 % proposes
            .type(qty)
            .key(K_ENTER);  // quantity
    }
    // The correction entered saved as a "Ko " of 15.03.2024.
    bool save_correction() {
        mv::assign("_typ", Value("nic_zk"));
        mv::assign("_dokument", Value("Ko "));
        warehouse_save_testing::propose_number("Ko ", "_nr_dowodu", "text_dowodu",
                                               platform::make_date(2024, 3, 15));
        return save_wh();
    }
    // The document odn deleted with its stock restored, its settlements and payments with it.
    bool delete_with_stock(const std::string& odn, std::string& why) {
        return zel_test::delete_quietly(odn, why);
    }
    // The net purchase value the full turnover statement gives the first item of the document
    // odn, NAGLOWEK and POZYCJE standing on them as the statement's run has them.
    double statement_value(const std::string& odn) {
        mv::PrivateScope scope;
        for (const char* n : {"inw_roznice", "czy_pelu", "r_ilsyntsp", "r_wzak_wt"})
            scope.declare(n, Value(false));
        scope.declare("r_gr_towar", Value(""));
        scope.declare("r_czakpier", Value(0));
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("Ko "));
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") == odn) break;
        }
        stock::daj_dzieci(true);
        return mv::num("_wart_z_n");
    }
    // The lots (with price history) or the cards (without) of the goods in warehouse 1 as
    // {price: quantity}.
    std::map<double, double> stock_of(const char* mat) {
        std::map<double, double> out;
        const bool cards = mv::log("sp_ceny");
        for (const Row_& r : records(cards ? "11" : "0 ", mat, 1))
            out[platform::e_round(field("stan_mag", r.recno, "cena").as_num(), 2)] += r.ilosc;
        return out;
    }
};

// A discount correction "5a" from 10.00 to 9.00 on 4 units at 23 %: the value before is
// 4 x 10.00 = 40.00, after 4 x 9.00 = 36.00, so r_netto -4.00; the VAT after 36.00 x 23 % =
// 8.28 less the VAT before 40.00 x 23 % = 9.20 gives old_kw_pod -0.92.
TEST_F(CorrectionItem, ADiscountCorrectionStoresItsValueAndVatDifferences) {
    lot_correction_keys("4");
    ASSERT_TRUE(new_item("5a")) << platform::term::screen_text();
    db::WorkArea& t = area("tymczas");
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 4);
    EXPECT_DOUBLE_EQ(db::field_num(t, "old_cena"), 10);
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 36);
    EXPECT_NEAR(db::field_num(t, "r_netto"), -4.00, 1e-9);
    EXPECT_NEAR(db::field_num(t, "old_kw_pod"), -0.92, 1e-9);
    EXPECT_NEAR(db::field_num(t, "kw_podatku"), 8.28, 1e-9);
    EXPECT_EQ(keys().pending(), 0u);
}

// The VAT difference is the VAT after less the VAT before, each rounded: one unit of C from
// 10.00 to 9.50 at 23 % has 9.50 x 23 % = 2.185, 2.19, after and 2.30 before, -0.11 (the
// difference of value -0.50 taxed at once would give -0.115, -0.12).
TEST_F(CorrectionItem, ADiscountCorrectionsVatDifferenceIsOfTheTwoVatsEachRounded) {
    lot_correction_keys("1", "9.5");
    ASSERT_TRUE(new_item("5a")) << platform::term::screen_text();
    db::WorkArea& t = area("tymczas");
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 9.50);
    EXPECT_NEAR(db::field_num(t, "r_netto"), -0.50, 1e-9);
    EXPECT_NEAR(db::field_num(t, "old_kw_pod"), -0.11, 1e-9);
    EXPECT_EQ(keys().pending(), 0u);
}

// A VAT-rate change "5c" on goods E of the card's rate 8 % with a lot of 4 at 10.00, the item's
// rate typed 23 %: the value stays 40.00 (r_netto 0.00), the VAT difference is the new VAT
// 40.00 x 23 % = 9.20 less the old one at the card's rate 40.00 x 8 % = 3.20, old_kw_pod 6.00.
TEST_F(CorrectionItem, AVatRateChangeStoresTheVatAtTheNewRateLessTheVatAtTheCardsRate) {
    card("E", 1, 0, 4, {{"vat_symbol", Value("T")}});
    lot("E", 1, 10.0, 4, 1);
    keys()
        .type("23%")
        .key(K_ENTER)  // the item's new rate
        .key(K_ENTER)  // deducted in full
        .type("10")
        .key(K_ENTER)  // the price of the lot
        .type("4")
        .key(K_ENTER);  // quantity
    ASSERT_TRUE(new_item("5c", "E")) << platform::term::screen_text();
    db::WorkArea& t = area("tymczas");
    EXPECT_EQ(db::field_text(t, "vat_symbol"), "S");
    EXPECT_EQ(db::field_text(t, "old_vat"), "T");
    EXPECT_DOUBLE_EQ(db::field_num(t, "wartosc_p"), 40);
    EXPECT_NEAR(db::field_num(t, "r_netto"), 0, 1e-9);
    EXPECT_NEAR(db::field_num(t, "old_kw_pod"), 6.00, 1e-9);
    EXPECT_NEAR(db::field_num(t, "kw_podatku"), 9.20, 1e-9);
    EXPECT_EQ(keys().pending(), 0u);
}

// In the register without price history the price of a correction item is its card's, shown
// (100.00 on goods D); the document's percent of 10 proposes the new price: a price rise "5b"
// 110.00, a discount "5a" 90.00. The new price stays a field: Enter takes the proposal.
TEST_F(CorrectionItem, WithoutPriceHistoryTheDocumentsPercentProposesTheNewPrice) {
    set("sp_ceny", Value(true));
    card("D", 1, 100, 4, {{"vat_symbol", Value("S")}});
    struct Case {
        const char* operacja;
        double nowa;
    };
    for (const Case& c : {Case{"5b", 110}, Case{"5a", 90}}) {
        SCOPED_TRACE(c.operacja);
        area("tymczas").table().zap();
        std::string form;
        keys()
            .type("D")
            .key(K_ENTER)  // the goods
            .key(K_ENTER)  // the card's VAT rate
            .key(K_ENTER)  // deducted in full
            .action([&] { form = platform::term::screen_text(); })
            .key(K_ENTER)  // the proposed new price
            .type("1")
            .key(K_ENTER);  // quantity
        bool added = false;
        try {
            added = new_item(c.operacja, "", 10);
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        ASSERT_TRUE(added) << platform::term::screen_text();
        EXPECT_NE(form.find("Cena zakupu:           100.00"), std::string::npos) << form;
        db::WorkArea& t = area("tymczas");
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena"), c.nowa);
        EXPECT_DOUBLE_EQ(db::field_num(t, "old_cena"), 100);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// A discount correction of a delivery partly sold, in the register with price history (lots)
// and without it (cards by price): 6 delivered at 10.00, 2 of them sold, 4 left at 10.00. The
// supplier's note corrects the 6 delivered to 9.00: the value 6 x 9.00 - 6 x 10.00 = -6.00, the
// VAT 54.00 x 23 % = 12.42 less 60.00 x 23 % = 13.80, -1.38; only the 4 on hand move from the
// price 10.00 to 9.00, the 2 sold move nothing. Saved, the item keeps the 6 it values and the 4
// it moved, the header -6.00 / -1.38; deleted with its stock, the 4 go back to 10.00.
TEST_F(CorrectionItem, APriceCorrectionOfADeliveryPartlySoldValuesAllAndMovesWhatIsOnHand) {
    purchase_correction_kind();
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    for (const bool cards : {false, true}) {
        SCOPED_TRACE(cards ? "without price history" : "with price history");
        area("tymczas").table().zap();
        set("sp_ceny", Value(cards));
        const char* mat = cards ? "F" : "C";
        if (cards) card("F", 1, 10.0, 4, {{"vat_symbol", Value("S")}});
        ASSERT_EQ(stock_of(mat), (std::map<double, double>{{10.0, 4}}));
        if (cards)
            card_correction_keys("6");  // the quantity delivered
        else
            lot_correction_keys("6");  // the quantity delivered
        bool added = false;
        try {
            added = new_item("5a", cards ? "" : "C", cards ? 10 : 0);
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        ASSERT_TRUE(added) << platform::term::screen_text();
        db::WorkArea& t = area("tymczas");
        EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 6);
        EXPECT_DOUBLE_EQ(db::field_num(t, "il_analit"), 4);
        EXPECT_NEAR(db::field_num(t, "r_netto"), -6.00, 1e-9);
        EXPECT_NEAR(db::field_num(t, "old_kw_pod"), -1.38, 1e-9);

        ASSERT_TRUE(save_correction()) << platform::term::screen_text();
        const std::string odn = mv::text("_odnosnik");
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("Ko "));
        EXPECT_NEAR(db::field_num(n, "wartosc"), -6.00, 1e-9);
        EXPECT_NEAR(db::field_num(n, "kw_podatku"), -1.38, 1e-9);
        db::WorkArea& p = area("pozycje");
        int items = 0;
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != odn) continue;
            ++items;
            EXPECT_DOUBLE_EQ(db::field_num(p, "ilosc"), 6);
            EXPECT_DOUBLE_EQ(db::field_num(p, "il_analit"), 4);
            EXPECT_DOUBLE_EQ(db::field_num(p, "cena"), 9);
            EXPECT_DOUBLE_EQ(db::field_num(p, "old_cw"), 10);
        }
        EXPECT_EQ(items, 1);
        EXPECT_EQ(stock_of(mat), (std::map<double, double>{{9.0, 4}, {10.0, 0}}));
        // The full turnover statement's row of the item values the 6 corrected, -6.00.
        EXPECT_NEAR(statement_value(odn), -6.00, 1e-9);
        for (const Row_& r : records(cards ? "11" : "0 ", mat, 1))
            EXPECT_EQ(field("stan_mag", r.recno, "zdjety").as_num(), 0);

        std::string why;
        ASSERT_TRUE(delete_with_stock(odn, why)) << why;
        EXPECT_EQ(header_of("Ko "), 0u);
        std::map<double, double> after = stock_of(mat);
        after.erase(9.0);
        EXPECT_EQ(after, (std::map<double, double>{{10.0, 4}}));
        EXPECT_EQ(stock_of(mat).count(9.0) ? stock_of(mat).at(9.0) : 0.0, 0.0);
    }
}

// The same correction's item edited before the save (lot at 10.00 holding 4, register with price
// history): the 6 delivered hold the lot's 4 off; lowered to 3 the lot gives 3 (r_netto -3.00),
// raised again to 5 it gives its 4 (r_netto -5.00), never more than it holds.
TEST_F(CorrectionItem, AnEditedPriceCorrectionItemHoldsOffTheLotOnlyWhatTheLotHolds) {
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    lot_correction_keys("6");
    ASSERT_TRUE(new_item("5a")) << platform::term::screen_text();
    db::WorkArea& t = area("tymczas");
    const uint32_t lot_at_10 = records("0 ", "C", 1).front().recno;
    EXPECT_DOUBLE_EQ(field("stan_mag", lot_at_10, "zdjety").as_num(), 4);
    struct Case {
        const char* typed;
        double part, r_netto;
    };
    for (const Case& c : {Case{"3", 3, -3.00}, Case{"5", 4, -5.00}}) {
        SCOPED_TRACE(c.typed);
        keys().key(K_ENTER).key(K_ENTER).key(25).type(c.typed).key(K_ENTER);  // Ctrl+Y clears
        db::areas().select_area(t.number());
        bool edited = false;
        try {
            edited = warehouse::edyc_poz();
        } catch (const platform::term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
        }
        ASSERT_TRUE(edited) << platform::term::screen_text();
        EXPECT_DOUBLE_EQ(db::field_num(t, "il_analit"), c.part);
        EXPECT_NEAR(db::field_num(t, "r_netto"), c.r_netto, 1e-9);
        EXPECT_DOUBLE_EQ(field("stan_mag", lot_at_10, "zdjety").as_num(), c.part);
        EXPECT_EQ(keys().pending(), 0u);
    }
}


// A discount correction of a delivery of 6 F at 10.00 wholly sold (the card at 10.00 holds 0),
// register without price history: the correction values 6 x 9.00 - 6 x 10.00 = -6.00 and moves
// nothing. Saved, then deleted with its stock, the card at 10.00 still holds 0 and nothing is
// left at 9.00.
TEST_F(CorrectionItem, APriceCorrectionOfADeliveryWhollySoldIsSavedAndDeletedMovingNothing) {
    purchase_correction_kind();
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    set("sp_ceny", Value(true));
    card("F", 1, 10.0, 0, {{"vat_symbol", Value("S")}});
    card_correction_keys("6");  // the quantity delivered
    bool added = false;
    try {
        added = new_item("5a", "", 10);
    } catch (const platform::term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
    }
    ASSERT_TRUE(added) << platform::term::screen_text();
    db::WorkArea& t = area("tymczas");
    EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 6);
    EXPECT_DOUBLE_EQ(db::field_num(t, "il_analit"), 0);
    EXPECT_NEAR(db::field_num(t, "r_netto"), -6.00, 1e-9);
    ASSERT_TRUE(save_correction()) << platform::term::screen_text();
    const std::string odn = mv::text("_odnosnik");
    std::map<double, double> after = stock_of("F");
    EXPECT_EQ(after[10.0], 0);
    EXPECT_EQ(after[9.0], 0);
    std::string why;
    ASSERT_TRUE(delete_with_stock(odn, why)) << why;
    after = stock_of("F");
    EXPECT_EQ(after[10.0], 0);
    EXPECT_EQ(after[9.0], 0);
}

}  // namespace
