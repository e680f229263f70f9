// The values the turnover statements compute for one document, one item and one goods row, on a
// small hand-made branch: a purchase's margin against its value at sale prices, a sales return,
// a line with a VAT-deduction mark whose purchase value falls below zero, a secondary document's
// purchase price from the lots of its primary document, and the goods turnover of a production's
// component and of a price correction.
#include <gtest/gtest.h>

#include <optional>

#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/text/polish.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"
#include "tests/stock/stock_engine_fixture.h"

namespace {

using platform::Date;
using platform::make_date;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class FullStatementValues : public stock_testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        struct K {
            const char *kind, *oper, *mag, *ewid;
        };
        for (K k : {K{"Pz ", "z", "T", "ZV"}, K{"Sp ", "s", "T", "FV"}, K{"Par", "s", "3", "  "},
                    K{"Zw ", "s", "4", "  "}, K{"Kv ", "s", "3", "FV"}})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(k.kind)},
                             {"oper_kier", Value(k.oper)},
                             {"magazyn", Value(k.mag)},
                             {"rodz_ewid", Value(k.ewid)},
                             {"vat", Value("1")}});
        area("dokument").set_order(1);
        set("sp_ceny", Value(false));
        run.emplace();
        mv::PrivateScope& scope = *run;
        for (const char* n :
             {"cena_netto", "cena_brutto", "_wart_br", "_wart_z_n", "t_wart_br", "t_wart_z_n",
              "_wartosc_p", "_kw_pod", "cena_n_przed", "cena_b_przed", "_uslugi", "_pozostale",
              "_poz_il", "_poz_cen", "znak_dok", "zak_brutto", "zak_netto", "netto_dok",
              "netto_mar", "marza_dok", "brutto_mar", "vat_mar", "cn1", "cn2", "cn3", "cb1", "cb2",
              "cb3", "wcena_n_przed", "wcena_b_przed", "wcena_netto", "wcena_brutto", "w_wart_p",
              "w_kw_pod", "marza_proc"})
            scope.declare(n, Value(0.0));
        scope.declare("jaki_znak", Value(1.0));
        for (const char* n : {"jest_skl", "czy_wew", "czy_pw", "inw_roznice", "r_ilsyntsp",
                              "r_wzak_wt"})
            scope.declare(n, Value(false));
        scope.declare("_pkwiu", Value(""));
        scope.declare("r_czakpier", Value(1));
        scope.declare("r_gr_towar", Value(""));
    }
    // A header of the branch and its lines; NAGLOWEK on it, POZYCJE in order 1 on its first.
    void document(const std::string& odn, const char* kind, double wartosc,
                  const std::vector<std::vector<std::pair<std::string, Value>>>& lines,
                  std::vector<std::pair<std::string, Value>> extra = {}) {
        std::vector<std::pair<std::string, Value>> h = {{"przeds", Value("0001")},
                                                        {"zaklad", Value("1")},
                                                        {"odnosnik", Value(odn)},
                                                        {"dokument", Value(kind)},
                                                        {"aktualny", Value(true)},
                                                        {"wartosc", Value(wartosc)}};
        for (auto& e : extra) h.push_back(e);
        append("naglowek", h);
        for (const auto& l : lines) {
            std::vector<std::pair<std::string, Value>> p = {{"przeds", Value("0001")},
                                                            {"zaklad", Value("1")},
                                                            {"odnosnik", Value(odn)},
                                                            {"magazyn", Value(1)}};
            for (const auto& e : l) p.push_back(e);
            append("pozycje", p);
        }
    }
    void append(const char* alias, const std::vector<std::pair<std::string, Value>>& fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        ASSERT_TRUE(w.append_blank());
        for (const auto& [name, value] : fields) put(w, name.c_str(), value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
    void stand_on(const std::string& odn, const std::string& nr_poz = "") {
        db::WorkArea& h = area("naglowek");
        for (uint32_t r = 1; r <= h.table().record_count(); ++r) {
            h.go_to(r);
            if (db::field_text(h, "odnosnik") == odn) break;
        }
        db::WorkArea& p = area("pozycje");
        p.set_order(1);
        p.seek(Value("00011" + odn + nr_poz), true);
        ASSERT_EQ(db::field_text(p, "odnosnik"), odn);
    }
    // The goods turnover row of the card at record card_rec over March from the first day
    // `from`, with the kinds given; all_start as the extra parameter. POZYCJE follows its
    // headers as the run relates them; the lot table is made for the row and closed after.
    // The first lot's turnover quantity (with price history) or the card's (without).
    double goods_turnover(uint32_t card_rec, const stock::KindTable& kinds, Date from,
                          bool all_start = true, double* value = nullptr) {
        mv::PrivateScope scope;
        for (auto [n, v] : {std::pair<const char*, Value>{"rodz_dat", Value("O")},
                            {"data_od", Value(from)},
                            {"data_do", Value(make_date(2024, 3, 31))},
                            {"_data_dok", Value(from)},
                            {"okres", Value("")},
                            {"rodz_obrot", Value(platform::text::_p("ogo`l`em"))},
                            {"dok_string", Value("")},
                            {"tekst_2", Value("Wszyscy")},
                            {"tekst_3", Value("Wszyscy")},
                            {"lAllStart", Value(all_start)},
                            {"czy_il_obr", Value(false)},
                            {"czy_wart_obr", Value(false)},
                            {"_vat", Value("")},
                            {"_cena_zak", Value(0.0)},
                            {"uwagi_analit", Value("")}})
            scope.declare(n, v);
        for (const char* n : {"ilosc_obr", "wart_obr", "wart_zak_p", "w_obr_c1", "w_obr_c2",
                              "w_obr_c3", "w_obr_cb1", "w_obr_cb2", "w_obr_cb3", "w_mag_c1",
                              "w_mag_c2", "w_mag_c3", "w_mag_cb1", "w_mag_cb2", "w_mag_cb3",
                              "_cena_1", "_cena_2", "_cena_3", "_cena_1b", "_cena_2b",
                              "_cena_3b"})
            scope.declare(n, Value(0.0));
        Value kolej = Value::array();
        // The turnover quantity, and with `value` the value at the items' own sale prices.
        for (int i = 1; i <= 57; ++i)
            kolej.arr().push_back(Value(i == 14 || (value && i == 28) ? 1 : 0));
        scope.declare("kolej", kolej);
        if (!stock::reports::create_lots(dir + "/lots2")) {
            ADD_FAILURE() << "no lot table";
            return 0;
        }
        db::WorkArea& h = area("naglowek");
        db::WorkArea& p = area("pozycje");
        h.set_order(3);
        p.clear_relations();
        p.set_relation(h.number(), "pozycje->przeds + pozycje->zaklad + pozycje->odnosnik");
        area("stan_mag").set_order(4);
        area("stan_mag").go_to(card_rec);
        stock::daj_dane_obroty(kinds, stock::reports::goods_turnover_shape());
        p.clear_relations();
        double q = mv::num("ilosc_obr");
        if (value) *value = mv::num("wart_obr");
        db::WorkArea& l = area("analityki");
        if (!mv::log("sp_ceny")) q = l.eof() ? 0 : db::field_num(l, "ilosc_poz");
        if (value && !mv::log("sp_ceny")) *value = l.eof() ? 0 : db::field_num(l, "w_obr");
        db::_close_only("analityki");
        return q;
    }
    // One item of goods B in warehouse 1 dated d in a document of kind `kind`.
    void item_of_b(const std::string& odn, const char* kind, Date d,
                   std::vector<std::pair<std::string, Value>> fields) {
        fields.push_back({"material", Value("B")});
        fields.push_back({"data_dok", Value(d)});
        document(odn, kind, 0, {fields}, {{"data_dok", Value(d)}});
    }
    // The kinds of a turnover that counts the one document kind `doc`, with its sign and type.
    static stock::KindTable one_kind(const char* doc, double sign, int type) {
        stock::KindTable kinds;
        kinds.doki = {doc};
        kinds.te_znaki = {sign};
        kinds.typy_doki = {type};
        return kinds;
    }
    // A purchase correction of goods B dated 2024-03-12 with the item's fields, and the kinds
    // that count it (sign 0, type 7).
    stock::KindTable price_correction(std::vector<std::pair<std::string, Value>> fields) {
        item_of_b("     6", "Kz ", make_date(2024, 3, 12), std::move(fields));
        return one_kind("Kz ", 0, 7);
    }
    // The run's variables go before the fixture clears the variables of the test.
    void TearDown() override {
        run.reset();
        EngineTest::TearDown();
    }
    std::optional<mv::PrivateScope> run;
};

// A purchase of 800.00 whose ten pieces sell at 100.00 (23 %): worth 1000.00 at sale prices
// with 230.00 of VAT; its margin is the expected one, 1000.00 - 800.00, and its percentage
// (800 - 1000) x 100 / 1000 falls below zero.
TEST_F(FullStatementValues, APurchasesMarginIsItsValueAtSalePricesLessItsValue) {
    document("     1", "Pz ", 800,
             {{{"nr_poz", Value("    1")},
               {"nr_poz_gl", Value("    1")},
               {"material", Value("A")},
               {"ilosc", Value(10.0)},
               {"il_analit", Value(10.0)},
               {"cena", Value(80.0)},
               {"cena_sp", Value(100.0)},
               {"wartosc_p", Value(800.0)},
               {"vat_symbol", Value("S")},
               {"old_vat", Value("S")}}});
    stand_on("     1");
    stock::daj_mamke();
    EXPECT_DOUBLE_EQ(mv::num("netto_dok"), 800);
    EXPECT_DOUBLE_EQ(mv::num("netto_mar"), 1000);
    EXPECT_DOUBLE_EQ(mv::num("vat_mar"), 230);
    EXPECT_DOUBLE_EQ(mv::num("brutto_mar"), 1230);
    EXPECT_DOUBLE_EQ(mv::num("marza_dok"), 200);
    EXPECT_DOUBLE_EQ(mv::num("marza_proc"), -20);
    EXPECT_DOUBLE_EQ(mv::num("_pozostale"), 800);
}

// A sale line with a VAT-deduction mark taken at 10.00 against a former price of 12.00: its
// purchase value 2 x (10 - 12) = -4.00 shows as 4.00, and its gross value -4.00 + -3.00 = -7.00,
// tested on its own, as 7.00.
TEST_F(FullStatementValues, AMarkedLinesNegativeValuesShowPositive) {
    document("     2", "Sp ", 0,
             {{{"nr_poz", Value("    1")},
               {"nr_poz_gl", Value("    1")},
               {"material", Value("A")},
               {"ilosc", Value(2.0)},
               {"il_analit", Value(2.0)},
               {"cena", Value(10.0)},
               {"old_cw", Value(12.0)},
               {"kw_podatku", Value(-3.0)},
               {"odl_vat", Value("X")},
               {"vat_symbol", Value("S")}}});
    stand_on("     2");
    stock::daj_dzieci(false);
    EXPECT_DOUBLE_EQ(mv::num("_poz_il"), 2);
    EXPECT_DOUBLE_EQ(mv::num("_wart_z_n"), 4);
    EXPECT_DOUBLE_EQ(mv::num("_wart_br"), 7);
}

// The secondary receipt's item at 12.00 takes its purchase price from the lots of the sale it
// lists: the lot of 10.00 counts, a record of the same goods and price with no lot quantity
// does not, so the mean is 10.00, not (9.00 + 10.00) / 2.
TEST_F(FullStatementValues, ALotShareWithoutQuantityGivesNoPurchasePrice) {
    std::vector<std::pair<std::string, Value>> base = {
        {"material", Value("A")}, {"cena_pobon", Value(12.0)}, {"vat_symbol", Value("S")}};
    auto with = [&](std::vector<std::pair<std::string, Value>> l) {
        for (auto& e : base) l.push_back(e);
        return l;
    };
    document("     3", "Sp ", 0,
             {with({{"nr_poz", Value("    0")},
                    {"nr_poz_gl", Value("    1")},
                    {"il_analit", Value(0.0)},
                    {"cena", Value(9.0)}}),
              with({{"nr_poz", Value("    1")},
                    {"nr_poz_gl", Value("    1")},
                    {"ilosc", Value(5.0)},
                    {"il_analit", Value(5.0)},
                    {"cena", Value(10.0)}})},
             {{"nr_dowodu", Value(platform::padr("FV 1", 50))}});
    const std::string opis = "Sp  " + platform::padr("FV 1", 50) + " 2024-03-01" + "\r\n";
    ASSERT_EQ(opis.size(), 67u);
    document("     4", "Par", 0,
             {with({{"nr_poz", Value("    1")}, {"ilosc", Value(5.0)}})},
             {{"wtorny", Value(1)}, {"czy_nic", Value(true)}, {"opis", Value(opis)}});
    stand_on("     4");
    mv::assign("r_czakpier", Value(2));
    EXPECT_DOUBLE_EQ(stock::czak_pierw(), 10);
    mv::assign("r_czakpier", Value(3));
    EXPECT_DOUBLE_EQ(stock::czak_pierw(), 10);
}

// Goods turnover: a production receipt (an internal receipt, sign 1) issues its component B
// as a sub-item; B's lot at 5.00 turns over -2, the opposite of the document's sign. With only
// stocktakings counting on the period's first day, the receipt of that day counts nothing.
TEST_F(FullStatementValues, AComponentOfAProductionCountsAgainstTheReceiptsSign) {
    const uint32_t b_card = card("B", 1, 0, 10);
    analytic("B", 1, 5.0, 10);
    const Date d = make_date(2024, 3, 10);
    item_of_b("     5", "Pw ", d,
              {{"nr_poz", Value("    0")},
               {"nr_poz_gl", Value("    1")},
               {"ilosc", Value(2.0)},
               {"il_analit", Value(2.0)},
               {"cena", Value(5.0)}});
    const stock::KindTable kinds = one_kind("Pw ", 1, 1);
    EXPECT_DOUBLE_EQ(goods_turnover(b_card, kinds, make_date(2024, 3, 1)), -2);
    EXPECT_DOUBLE_EQ(goods_turnover(b_card, kinds, d, true), -2);
    EXPECT_DOUBLE_EQ(goods_turnover(b_card, kinds, d, false), 0);
}

// Without price history: a purchase correction (sign 0, counted as 1) that moves 3 pieces
// from the old price 4.00 to 5.00 takes them off the card at 4.00 and adds nothing at 5.00
// beyond the change of quantity (here none).
TEST_F(FullStatementValues, APriceCorrectionMovesTheQuantityBetweenTheCards) {
    set("sp_ceny", Value(true));
    const uint32_t old_card = card("B", 1, 4.0, 10);
    const uint32_t new_card = card("B", 1, 5.0, 3);
    const stock::KindTable kinds = price_correction({{"nr_poz", Value("    1")},
                                                     {"ilosc", Value(3.0)},
                                                     {"old_iloscp", Value(3.0)},
                                                     {"cena", Value(5.0)},
                                                     {"old_cw", Value(4.0)}});
    EXPECT_DOUBLE_EQ(goods_turnover(old_card, kinds, make_date(2024, 3, 1)), -3);
    EXPECT_DOUBLE_EQ(goods_turnover(new_card, kinds, make_date(2024, 3, 1)), 0);
}

// Without price history: a warehouse price correction of 10 pieces from 4.00 to 5.00 of which
// 6 were still on hand (il_analit; it keeps no quantity before it) moves those 6: the card at
// 4.00 loses 6, the card at 5.00 gains 6.
TEST_F(FullStatementValues, AWarehousePriceCorrectionMovesThePartItHadOnHand) {
    set("sp_ceny", Value(true));
    const uint32_t old_card = card("B", 1, 4.0, 10);
    const uint32_t new_card = card("B", 1, 5.0, 6);
    const stock::KindTable kinds = price_correction({{"nr_poz", Value("    1")},
                                                     {"ilosc", Value(10.0)},
                                                     {"il_analit", Value(6.0)},
                                                     {"cena", Value(5.0)},
                                                     {"old_cw", Value(4.0)}});
    EXPECT_DOUBLE_EQ(goods_turnover(old_card, kinds, make_date(2024, 3, 1)), -6);
    EXPECT_DOUBLE_EQ(goods_turnover(new_card, kinds, make_date(2024, 3, 1)), 6);
}

// Without price history: a purchase correction that moves the price from 4.00 to 5.00 and the
// quantity from 2 to 3 pieces (sale price 6.00) counts with the sign 1 in place of its kind's 0:
// the card at 4.00 loses the item's 3 pieces and their 3 x 6.00 = 18.00, the card at 5.00
// gains the change of quantity, 3 - 2 = 1, and the item's 18.00.
TEST_F(FullStatementValues, APriceAndQuantityCorrectionCountsWithSignOne) {
    set("sp_ceny", Value(true));
    const uint32_t old_card = card("B", 1, 4.0, 10);
    const uint32_t new_card = card("B", 1, 5.0, 3);
    const stock::KindTable kinds = price_correction({{"nr_poz", Value("    1")},
                                                     {"ilosc", Value(3.0)},
                                                     {"old_iloscp", Value(2.0)},
                                                     {"cena", Value(5.0)},
                                                     {"old_cw", Value(4.0)},
                                                     {"cena_sp", Value(6.0)},
                                                     {"cena_pobon", Value(6.0)}});
    double value = 0;
    EXPECT_DOUBLE_EQ(goods_turnover(old_card, kinds, make_date(2024, 3, 1), true, &value), -3);
    EXPECT_DOUBLE_EQ(value, -18.0);
    EXPECT_DOUBLE_EQ(goods_turnover(new_card, kinds, make_date(2024, 3, 1), true, &value), 1);
    EXPECT_DOUBLE_EQ(value, 18.0);
}

// Without price history a sale's correction counts what it takes back of the sale, in quantity
// and in value at the items' sale prices: B's card at 4.00 sold 5 at 10.00 (-5, -50.00), the
// sale corrected to 3 (30.00 where 50.00 was: +2, +20.00), then corrected in value to 9.00
// (27.00 where 30.00 was: no piece, +3.00). The card turns over -3 worth -27.00.
TEST_F(FullStatementValues, ASaleCorrectionCountsTheQuantityAndValueItTakesBack) {
    set("sp_ceny", Value(true));
    const uint32_t c = card("B", 1, 4.0, 10);
    struct Line {
        const char* odn;
        const char* kind;
        int day;
        double ilosc, old_iloscp, cena_pobon, old_cw;
    };
    for (const Line& l :
         {Line{"    S1", "Par", 5, 5, 0, 10, 0}, Line{"    S2", "Kv ", 6, 3, 5, 10, 50},
          Line{"    S3", "Kv ", 7, 3, 3, 9, 30}})
        item_of_b(l.odn, l.kind, make_date(2024, 3, l.day),
                  {{"nr_poz", Value("    1")},
                   {"nr_poz_gl", Value("    1")},
                   {"grupa", Value("t")},
                   {"ilosc", Value(l.ilosc)},
                   {"old_iloscp", Value(l.old_iloscp)},
                   {"cena", Value(4.0)},
                   {"cena_sp", Value(l.cena_pobon)},
                   {"cena_pobon", Value(l.cena_pobon)},
                   {"old_cw", Value(l.old_cw)}});
    // The kinds as the run of every kind reads them.
    stock::KindTable kinds;
    ASSERT_TRUE(stock::build_kind_table(kinds, false, false));
    double value = 0;
    EXPECT_DOUBLE_EQ(goods_turnover(c, kinds, make_date(2024, 3, 1), true, &value), -3);
    EXPECT_DOUBLE_EQ(value, -27.0);
}

// A sales return: its lines' value at purchase prices, 2 x 10.00, counts against it, so the
// margin of a return of no net value is 20.00.
TEST_F(FullStatementValues, ASalesReturnsPurchaseValueIsTurnedAround) {
    document("     7", "Zw ", 0,
             {{{"nr_poz", Value("    1")},
               {"nr_poz_gl", Value("    1")},
               {"material", Value("A")},
               {"ilosc", Value(2.0)},
               {"il_analit", Value(2.0)},
               {"cena", Value(10.0)}}});
    stand_on("     7");
    stock::daj_mamke();
    EXPECT_DOUBLE_EQ(mv::num("netto_mar"), -20);
    EXPECT_DOUBLE_EQ(mv::num("marza_dok"), 20);
}

}  // namespace

namespace {

// A sale's main line of goods A taking 2 pieces from its lot at 10.00 and, through its lot
// share, 3 more from the lot at 12.00 (23 %): the purchase value of the whole line, net 20.00 +
// 36.00 = 56.00 and gross (20.00 + 4.60) + (36.00 + 8.28) = 68.88, each lot with the main
// line's rate.
TEST_F(FullStatementValues, AMainLinesPurchaseValueSumsItsLotsWithTheirVat) {
    std::vector<std::pair<std::string, Value>> base = {
        {"material", Value("A")}, {"nr_poz_gl", Value("    1")}, {"vat_symbol", Value("S")}};
    auto with = [&](std::vector<std::pair<std::string, Value>> l) {
        for (auto& e : base) l.push_back(e);
        return l;
    };
    document("     8", "Sp ", 90,
             {with({{"nr_poz", Value("    0")}, {"il_analit", Value(3.0)}, {"cena", Value(12.0)}}),
              with({{"nr_poz", Value("    1")},
                    {"ilosc", Value(5.0)},
                    {"il_analit", Value(2.0)},
                    {"cena", Value(10.0)},
                    {"cena_pobon", Value(18.0)},
                    {"wartosc_p", Value(90.0)}})});
    stand_on("     8", "    1");
    EXPECT_TRUE(stock::daj_dzieci(false).is_nil());
    EXPECT_DOUBLE_EQ(mv::num("zak_netto"), 56);
    EXPECT_DOUBLE_EQ(mv::num("zak_brutto"), 68.88);
}

}  // namespace

namespace {

// A discount given afterwards on 3 pieces (a sales value correction: the line keeps the
// corrected quantity, 3, and moves no goods) shows no quantity on its line, for a service and for
// goods bought at no price alike, which have no lot share and no purchase price.
TEST_F(FullStatementValues, ASalesValueCorrectionsLineShowsNoQuantity) {
    int n = 0;
    for (const char* grupa : {"u", "t"}) {
        SCOPED_TRACE(grupa);
        const std::string odn = "    V" + std::to_string(++n);
        document(odn, "Kv ", -6,
                 {{{"nr_poz", Value("    1")},
                   {"nr_poz_gl", Value("    1")},
                   {"material", Value("U")},
                   {"grupa", Value(grupa)},
                   {"ilosc", Value(3.0)},
                   {"old_iloscp", Value(3.0)},
                   {"il_analit", Value(0.0)},
                   {"cena", Value(0.0)},
                   {"cena_sp", Value(8.0)},
                   {"cena_pobon", Value(6.0)},
                   {"wartosc_p", Value(-6.0)}}});
        stand_on(odn);
        stock::daj_dzieci(false);
        EXPECT_DOUBLE_EQ(mv::num("_poz_il"), 0);
        EXPECT_DOUBLE_EQ(mv::num("_wart_z_n"), 0);
    }
}

// Without price history the same discount of 6.00 on 3 pieces bought at 10.00 costs nothing at
// purchase prices: the document's value at purchase prices is 0 and its margin the discount,
// -6.00 (not 3 x 10.00 = 30.00 counted again, which would give -36.00).
TEST_F(FullStatementValues, ASalesValueCorrectionHasNoValueAtPurchasePrices) {
    set("sp_ceny", Value(true));
    card("A", 1, 10.0, 10);
    document("    V9", "Kv ", -6,
             {{{"nr_poz", Value("    1")},
               {"nr_poz_gl", Value("    1")},
               {"material", Value("A")},
               {"grupa", Value("t")},
               {"ilosc", Value(3.0)},
               {"old_iloscp", Value(3.0)},
               {"cena", Value(10.0)},
               {"cena_sp", Value(8.0)},
               {"cena_pobon", Value(6.0)},
               {"wartosc_p", Value(-6.0)}}});
    stand_on("    V9");
    stock::daj_mamke();
    EXPECT_DOUBLE_EQ(mv::num("netto_mar"), 0);
    EXPECT_DOUBLE_EQ(mv::num("marza_dok"), -6);
    EXPECT_DOUBLE_EQ(mv::num("t_wart_z_n"), 0);
}

}  // namespace
