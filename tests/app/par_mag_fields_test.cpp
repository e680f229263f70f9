// The fields the stock-register switch carries, blanks and marks on each record it rewrites.
#include <algorithm>
#include <map>

#include "app/params/par_mag.h"
#include "app_fixture.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/params.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace app_testing;

namespace {

struct Rec {
    std::map<std::string, Value> f;
    const Value& operator[](const std::string& n) const { return f.at(n); }
};

class ParMagFields : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
    }

    // One card of goods "A" in warehouse 1, every descriptive field filled.
    static void card(db::WorkArea& w, const char* filt, double cena, double ilosc, double cena1,
                     const char* vat, const char* jm, int imp_status) {
        suite::append(w);
        suite::put(w, "przeds", Value("0001"));
        suite::put(w, "zaklad", Value("1"));
        suite::put(w, "filt", Value(filt));
        suite::put(w, "material", Value("A"));
        suite::put(w, "magazyn", Value(1));
        suite::put(w, "cena", Value(cena, 13, 2));
        suite::put(w, "ilosc", Value(ilosc, 13, 5));
        suite::put(w, "jm", Value(jm));
        suite::put(w, "narzut", Value(12.5, 8, 2));
        suite::put(w, "waluta", Value("EUR"));
        suite::put(w, "vat_symbol", Value(vat));
        suite::put(w, "czy_brut", Value(true));
        suite::put(w, "sww", Value("SWW1"));
        suite::put(w, "pkwiu", Value("PK1"));
        suite::put(w, "skladniki", Value("R1"));
        suite::put(w, "ryczalt", Value(3.0, 4, 1));
        suite::put(w, "opis", Value::memo("opis"));
        suite::put(w, "uwagi", Value("uwagi"));
        suite::put(w, "cena1", Value(cena1, 13, 2));
        suite::put(w, "cena2", Value(cena1 + 1, 13, 2));
        suite::put(w, "cena3", Value(cena1 + 2, 13, 2));
        suite::put(w, "marza1", Value(10.0, 8, 2));
        suite::put(w, "marza2", Value(20.0, 8, 2));
        suite::put(w, "marza3", Value(30.0, 8, 2));
        suite::put(w, "aktualny", Value(true));
        suite::put(w, "nazwa_mat", Value("Towar A"));
        suite::put(w, "imp_status", Value(imp_status));
        suite::put(w, "stat_kwar", Value("K"));
    }

    std::vector<Rec> live(const char* filt) {
        EXPECT_TRUE(db::_open_set("STAN_MAG", "S"));
        db::WorkArea& w = *db::areas().find("stan_mag");
        bool hidden = db::set_deleted(false);
        std::vector<Rec> out;
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1)) {
            if (w.table().deleted()) continue;
            if (w.get(w.field_index("filt")).as_str() != filt) continue;
            Rec r;
            for (int i = 0; i < w.table().field_count(); ++i)
                r.f[lower_ascii(w.table().fields()[i].name)] = w.get(i);
            out.push_back(r);
        }
        db::set_deleted(hidden);
        db::_close_set("STAN_MAG");
        std::sort(out.begin(), out.end(),
                  [](const Rec& a, const Rec& b) { return a["cena"].num() < b["cena"].num(); });
        return out;
    }

    void run(const char* kierunek) {
        ASSERT_TRUE(db::_open_set("STAN_MAG", "E"));
        EXPECT_TRUE(app::params::par_mag(kierunek));
        db::_close_set("STAN_MAG");
    }
};

// Without to with price history: each priced card becomes a purchase-price record that keeps
// its price, quantity and "aktualny" and loses every descriptive field and its exchange mark;
// the new card carries the first old card's fields with the summed quantity.
TEST_F(ParMagFields, PurchasePriceRecordsAreBlankedAndTheNewCardCarriesTheFirstCard) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        card(w, "11", 2.00, 5, 10.00, "A", "szt", 5);
        card(w, "11", 3.00, 7, 20.00, "B", "kg", 6);
    });
    run("s");
    std::vector<Rec> lots = live("0 ");
    ASSERT_EQ(lots.size(), 2u);
    const double prices[] = {2.00, 3.00}, quantities[] = {5, 7};
    for (size_t i = 0; i < 2; ++i) {
        const Rec& r = lots[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(r["cena"].num(), prices[i]);
        EXPECT_DOUBLE_EQ(r["ilosc"].num(), quantities[i]);
        EXPECT_TRUE(r["aktualny"].as_log());
        for (const char* n : {"jm", "waluta", "sww", "pkwiu", "skladniki", "uwagi", "vat_symbol"})
            EXPECT_EQ(rtrim(r[n].as_str()), "") << n;
        EXPECT_EQ(rtrim(r["opis"].as_str()), "");
        for (const char* n :
             {"narzut", "ryczalt", "cena1", "cena2", "cena3", "marza1", "marza2", "marza3"})
            EXPECT_EQ(r[n].num(), 0) << n;
        EXPECT_FALSE(r["czy_brut"].as_log());
        EXPECT_EQ(r["imp_status"].num(), 0);
        EXPECT_EQ(rtrim(r["stat_kwar"].as_str()), "");
        EXPECT_EQ(rtrim(r["material"].as_str()), "A");
        EXPECT_EQ(r["magazyn"].num(), 1);
    }
    std::vector<Rec> cards = live("11");
    ASSERT_EQ(cards.size(), 1u);
    const Rec& c = cards[0];
    EXPECT_DOUBLE_EQ(c["ilosc"].num(), 12);
    EXPECT_EQ(c["cena"].num(), 0);
    EXPECT_EQ(rtrim(c["jm"].as_str()), "szt");
    EXPECT_EQ(c["vat_symbol"].as_str(), "A");
    EXPECT_DOUBLE_EQ(c["cena1"].num(), 10.00);
    EXPECT_DOUBLE_EQ(c["narzut"].num(), 12.5);
    EXPECT_TRUE(c["czy_brut"].as_log());
    EXPECT_EQ(rtrim(c["opis"].as_str()), "opis");
    EXPECT_EQ(c["imp_status"].num(), db::get_import(false));
    EXPECT_EQ(rtrim(c["stat_kwar"].as_str()), "");
}

// With to without price history: every purchase-price record becomes a card with its own price
// and quantity, the eighteen card fields of the old card and the exchange mark 1.
TEST_F(ParMagFields, EachPurchasePriceBecomesACardWithTheOldCardsFields) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        card(w, "11", 0, 9, 15.00, "C", "op", 4);
        card(w, "0 ", 1.00, 2, 0, " ", "", 0);
        card(w, "0 ", 2.00, 3, 0, " ", "", 0);
        card(w, "0 ", 4.00, 4, 0, " ", "", 0);
    });
    run("c");
    EXPECT_TRUE(live("0 ").empty());
    std::vector<Rec> cards = live("11");
    ASSERT_EQ(cards.size(), 3u);
    const double prices[] = {1.00, 2.00, 4.00}, quantities[] = {2, 3, 4};
    for (size_t i = 0; i < 3; ++i) {
        const Rec& r = cards[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(r["cena"].num(), prices[i]);
        EXPECT_DOUBLE_EQ(r["ilosc"].num(), quantities[i]);
        EXPECT_EQ(rtrim(r["jm"].as_str()), "op");
        EXPECT_DOUBLE_EQ(r["narzut"].num(), 12.5);
        EXPECT_EQ(r["waluta"].as_str(), "EUR");
        EXPECT_EQ(r["vat_symbol"].as_str(), "C");
        EXPECT_TRUE(r["czy_brut"].as_log());
        EXPECT_EQ(rtrim(r["sww"].as_str()), "SWW1");
        EXPECT_EQ(rtrim(r["pkwiu"].as_str()), "PK1");
        EXPECT_EQ(rtrim(r["skladniki"].as_str()), "R1");
        EXPECT_DOUBLE_EQ(r["ryczalt"].num(), 3.0);
        EXPECT_EQ(rtrim(r["opis"].as_str()), "opis");
        EXPECT_EQ(rtrim(r["uwagi"].as_str()), "uwagi");
        EXPECT_DOUBLE_EQ(r["cena1"].num(), 15.00);
        EXPECT_DOUBLE_EQ(r["cena2"].num(), 16.00);
        EXPECT_DOUBLE_EQ(r["cena3"].num(), 17.00);
        EXPECT_DOUBLE_EQ(r["marza1"].num(), 10.0);
        EXPECT_DOUBLE_EQ(r["marza2"].num(), 20.0);
        EXPECT_DOUBLE_EQ(r["marza3"].num(), 30.0);
        EXPECT_TRUE(r["aktualny"].as_log());
        EXPECT_EQ(r["imp_status"].num(), 1);
        EXPECT_EQ(rtrim(r["stat_kwar"].as_str()), "");
    }
}

// The fields of the card the switch does not mean to change (barcode, PLU, fiscal name, GTU
// mark, recipe type, minimum price, suppliers, ...) stay with the goods both ways: from the
// card onto every card made of a purchase-price record, and back onto the one card.
TEST_F(ParMagFields, TheCardsOtherFieldsStayWithTheGoodsBothWays) {
    const std::vector<std::pair<const char*, Value>> other = {
        {"kodpaskowy", Value("5900000000015")},
        {"plu", Value(padl("1", 20))},
        {"nazwa_fis", Value("SOK JABLKOWY 1")},
        {"dzial", Value(" 1")},
        {"cenaspfisk", Value("2")},
        {"oz_tow_gtu", Value("06")},
        {"typ_rec", Value(2.0, 1, 0)},
        {"csp_min", Value(4.25, 13, 2)},
        {"mar_cmin", Value(7.5, 6, 2)},
        {"dostawca1", Value("    12")},
        {"dostawca2", Value("    13")},
        {"minimum", Value(3.0, 13, 5)},
        {"maximum", Value(50.0, 13, 5)},
        {"vat_symb_2", Value("B")},
        {"waga_net", Value(1.25, 12, 4)},
        {"rodz_opak", Value("K")},
        {"jakosc_rr", Value("klasa I")},
        {"id_mater", Value("     42")},
        {"blokada", Value(true)},
    };
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        card(w, "11", 0, 5, 15.00, "C", "op", 4);
        for (const auto& [n, v] : other) suite::put(w, n, v);
        card(w, "0 ", 1.00, 2, 0, " ", "", 0);
        card(w, "0 ", 2.00, 3, 0, " ", "", 0);
    });
    auto expect_other = [&](const Rec& r) {
        for (const auto& [n, v] : other) {
            if (v.is_log()) {
                EXPECT_EQ(r[n].as_log(), v.as_log()) << n;
            } else if (v.is_num())
                EXPECT_DOUBLE_EQ(r[n].num(), v.num()) << n;
            else
                EXPECT_EQ(rtrim(r[n].as_str()), rtrim(v.as_str())) << n;
        }
    };
    run("c");
    std::vector<Rec> cards = live("11");
    ASSERT_EQ(cards.size(), 2u);
    const double prices[] = {1.00, 2.00}, quantities[] = {2, 3};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(cards[i]["cena"].num(), prices[i]);
        EXPECT_DOUBLE_EQ(cards[i]["ilosc"].num(), quantities[i]);
        EXPECT_EQ(rtrim(cards[i]["stat_kwar"].as_str()), "");
        expect_other(cards[i]);
    }
    // And back: the one card of the goods carries them again.
    run("s");
    cards = live("11");
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_DOUBLE_EQ(cards[0]["ilosc"].num(), 5);
    expect_other(cards[0]);
    // The purchase-price records made of the cards hold no exchange mark either.
    for (const Rec& r : live("0 ")) EXPECT_EQ(rtrim(r["stat_kwar"].as_str()), "");
}

// The rewrite empties the exchange mark of every record it rewrites: a card at price 0 above its
// purchase-price records that stays a card, and a purchase-price record whose card is missing.
TEST_F(ParMagFields, EveryRecordRewrittenLosesItsExchangeMark) {
    suite::append_to_table(data_folder(), "STAN_MAG", [&](db::WorkArea& w) {
        card(w, "11", 0, 9, 15.00, "C", "op", 4);
        card(w, "0 ", 1.00, 2, 0, " ", "", 0);
        card(w, "0 ", 2.00, 3, 0, " ", "", 0);
        card(w, "0 ", 3.00, 1, 0, " ", "", 0);
        suite::put(w, "material", Value("B"));  // a purchase-price record without its card
    });
    run("c");
    std::vector<Rec> cards = live("11");
    // 1.00 (2), 2.00 (3), the rest of 9 at price 0 (4); B at 3.00 (1).
    ASSERT_EQ(cards.size(), 4u);
    for (const Rec& r : cards) {
        SCOPED_TRACE(rtrim(r["material"].as_str()) + " " + std::to_string(r["cena"].num()));
        EXPECT_EQ(rtrim(r["stat_kwar"].as_str()), "");
        EXPECT_EQ(r["imp_status"].num(), 1);
    }
}

}  // namespace
