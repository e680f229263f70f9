// ZNAK_ILOSC over the kinds of the branch (sales, purchases, returns, value corrections, a
// stocktaking, an unknown kind) with each switch, and WART_OBR_POZ on net- and gross-priced
// items, as the stock and turnover reports call them.
#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/expr/expr.h"
#include "stock/stock.h"
#include "tests/stock/stock_engine_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;

class TurnoverSign : public stock_testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        struct K {
            const char *kind, *oper, *mag, *ewid, *vat, *fisk;
        };
        for (K k : {K{"Sp ", "s", "T", "FV", "1", " "}, K{"Zk ", "z", "T", "ZV", "1", " "},
                    K{"Zw ", "s", "4", "  ", " ", " "}, K{"Zz ", "z", "4", "  ", " ", " "},
                    K{"Ks ", "s", "3", "FV", "1", " "}, K{"Kz ", "z", "5", "ZV", "1", " "},
                    K{"In ", "i", "1", "  ", " ", " "}, K{"Ka ", "s", "3", "  ", " ", "3"}})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(k.kind)},
                             {"oper_kier", Value(k.oper)},
                             {"magazyn", Value(k.mag)},
                             {"rodz_ewid", Value(k.ewid)},
                             {"vat", Value(k.vat)},
                             {"fiskalny", Value(k.fisk)}});
        area("dokument").set_order(1);
    }
};

TEST_F(TurnoverSign, SignsOfTheKindsUnderEachSwitch) {
    struct Case {
        const char* kind;
        stock::ZnakIlosc in;
        double sign;
    };
    stock::ZnakIlosc def, no_kor, no_kor_odtw, kws0_false, nagl, obr;
    no_kor.czy_kor = false;
    no_kor_odtw.czy_kor = false;
    no_kor_odtw.czy_odtw = true;
    kws0_false.KorWartSp0 = false;
    nagl.czy_nagl = true;
    obr.czy_obr_p = true;
    stock::ZnakIlosc both_false = kws0_false;
    both_false.czy_kor = false;
    const Case cases[] = {
        {"Sp ", def, -1},       {"Zk ", def, 1},  {"In ", def, 1},    {"Zw ", def, 1},
        {"Zw ", nagl, -1},      {"Zz ", def, -1}, {"Ks ", def, 0},    {"Ks ", kws0_false, -1},
        {"Ks ", both_false, 1}, {"Kz ", def, 0},  {"Kz ", no_kor, 1}, {"Kz ", no_kor_odtw, 0},
        {"Sp ", obr, 1},        {"Ks ", obr, 0},  {"XX ", def, -1},   {"XX ", obr, 1},
    };
    for (const Case& c : cases) {
        stock::KindClass k;
        EXPECT_EQ(stock::znak_ilosc(c.kind, c.in, &k), c.sign) << c.kind;
    }
}

TEST_F(TurnoverSign, KindClassesAndTheNamedCallLeaveTheSelectedArea) {
    stock::KindClass k;
    stock::znak_ilosc("In ", {}, &k);
    EXPECT_TRUE(k.czy_inw && k.czy_wew);
    stock::znak_ilosc("Kz ", {}, &k);
    EXPECT_TRUE(k.czy_kor_pz && !k.czy_wew);
    stock::znak_ilosc("Ks ", {}, &k);
    EXPECT_TRUE(k.czy_kor_sp && k.czy_kor_fa);
    stock::znak_ilosc("Zw ", {}, &k);
    EXPECT_TRUE(k.czy_zwrot);
    stock::znak_ilosc("Ka ", {}, &k);
    EXPECT_TRUE(k.czy_kaucja);
    stock::znak_ilosc("XX ", {}, &k);
    EXPECT_FALSE(k.czy_wew || k.czy_inw || k.czy_kor_pz || k.czy_zwrot || k.czy_kor_sp);

    // A number in place of a logical takes the default; the outputs reach variables by name.
    db::areas().select_area(area("stan_mag").number());
    platform::memvar::PrivateScope s;
    s.declare("w", Value());
    s.declare("inw", Value());
    const Value r =
        platform::expr::eval_text("ZNAK_ILOSC( \"In \", 5, NIL, NIL, NIL, @w, NIL, @inw )");
    EXPECT_EQ(r.as_num(), 1);
    EXPECT_TRUE(platform::memvar::value("w").as_log());
    EXPECT_TRUE(platform::memvar::value("inw").as_log());
    EXPECT_EQ(db::areas().current_area(), area("stan_mag").number());
}

TEST_F(TurnoverSign, ItemValueNetOfVat) {
    set("sp_stawki", Value(false));
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("     1")},
                     {"od_brutta", Value(false)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("     1")},
                    {"ilosc", Value(3.0)},
                    {"il_analit", Value(2.0)},
                    {"cena_pobon", Value(12.346)},
                    {"cena_sp", Value(10.0)},
                    {"kw_podatku", Value(8.5)},
                    {"vat_symbol", Value("S")}});
    db::WorkArea& h = area("naglowek");
    h.go_to(h.table().record_count());
    double vat = 0;
    // Net-priced: 3 x 12.35, the stored VAT.
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(true, 1, true, false, &vat), 37.05);
    EXPECT_DOUBLE_EQ(vat, 8.5);
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(true, -1, true, false, &vat), -37.05);
    EXPECT_DOUBLE_EQ(vat, -8.5);
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(true, 0, true, false, &vat), 0);
    // At the sale price with the analytic quantity: 2 x 10.00, the VAT from the rate.
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(false, 1, false, true, &vat), 20);
    EXPECT_DOUBLE_EQ(vat, 4.6);
    // Gross-priced with the VAT computed: 37.05 less its 18.70 % share.
    {
        db::AreaGuard g(h.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(h, "od_brutta", Value(true));
        h.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(true, 1, true, true, &vat), 30.12);
    EXPECT_DOUBLE_EQ(vat, 6.93);
    // Gross-priced at the sale price, issued: 2 x 10.00 less its share rounded first, 3.74,
    // both turned by the factor; the stored VAT plays no part.
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(false, -1, false, false, &vat), -16.26);
    EXPECT_DOUBLE_EQ(vat, -3.74);
    // The VAT share is rounded before it comes off: a quarter at 3.33 is 0.8325 with a share of
    // 0.8325 x 23/123 = 0.15567, rounded 0.16, leaving 0.6725, that is 0.67 (taken off unrounded
    // it would leave 0.67683, 0.68).
    {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "il_analit", Value(0.25));
        db::put_field(p, "cena_sp", Value(3.33));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(false, 1, false, false, &vat), 0.67);
    EXPECT_DOUBLE_EQ(vat, 0.16);
    EXPECT_DOUBLE_EQ(stock::wart_obr_poz(false, -1, false, false, &vat), -0.67);
    EXPECT_DOUBLE_EQ(vat, -0.16);
}

}  // namespace
