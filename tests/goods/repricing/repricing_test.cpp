// The repricing of goods cards: a whole run through the menu entry's generator (method form,
// report, writing the prices from the review), the new prices of one card by method, base and
// rounding, the price bases of a card with purchase lots, and the writing killed at each of its
// points (the next start completes it: every card wholly old or wholly new, never twice).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "goods/adddata/definitions.h"
#include "goods/goods.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/record_file.h"
#include "platform/db/toolkit.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "tests/goods/bulk/bulk_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace bulk_testing;
using term::K_CTRL_W;
using term::K_ENTER;
using term::K_ESC;

namespace {

constexpr int kF10 = -9;
constexpr double kTop = 9999999999.99;

class Repricing : public BulkTest {
  protected:
    // The rounding table as the generator keeps it with its settings.
    void keep_rounding(const std::vector<std::string>& lines) {
        const std::string path = tk::settings_path("GEN", ".PRC");
        ASSERT_FALSE(path.empty());
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string name =
                std::string("R_ZAOKR_") + (i < 9 ? "0" : "") + std::to_string(i + 1);
            memvar::declare_public(name) = Value(lines[i]);
        }
        ASSERT_TRUE(save_memvars(path, "R_ZAOKR_*"));
        memvar::release_publics("R_ZAOKR_*");
    }
    // The run's variables, as the menu entry declares them, with one method chosen.
    void run_variables(memvar::PrivateScope& s, int method, bool flags[3], double amounts[3],
                       int base = 1) {
        s.declare("r_rodzprzec", Value(static_cast<double>(method)));
        s.declare("r_podstproc", Value(static_cast<double>(base)));
        s.declare("r_podstkw", Value(static_cast<double>(base)));
        const char* sfx[] = {"1", "2", "3"};
        for (int i = 0; i < 3; ++i) {
            s.declare(std::string("r_proc") + sfx[i], Value(method == 1 ? amounts[i] : 0.0));
            s.declare(std::string("r_prtak") + sfx[i], Value(method == 1 && flags[i]));
            s.declare(std::string("r_kw") + sfx[i], Value(method == 2 ? amounts[i] : 0.0));
            s.declare(std::string("r_kwtak") + sfx[i], Value(method == 2 && flags[i]));
        }
        for (int n = 1; n <= 30; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "r_zaokr_%02d", n);
            s.declare(name, Value(""));
        }
        s.declare("nSumPrzec", Value(0.0));
        s.declare("n_all", Value(0.0));
        s.declare("n_nieskas", Value(0.0));
        s.declare("lBlokada", Value(false));
        s.declare("data_przec", Value(make_date(2024, 3, 15)));
    }
    void set_quantity(uint32_t rec, double q) { set_field(rec, "ilosc", Value(q, 13, 5)); }
    void set_field(uint32_t rec, const char* f, Value v) {
        db::WorkArea& w = area("stan_mag");
        db::KeepArea keep(&w, db::KeepArea::kRecord);
        db::AreaGuard sel(w.number());
        w.go_to(rec);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, f, v);
        w.table().flush_record();
        db::_db_unlock(0);
    }
    // Once `text` shows (blanks are typed meanwhile, which a running walk ignores), `rest`
    // scripts the keys that follow. It goes last in the script.
    void when_shown(const std::string& text, std::function<void()> rest) {
        auto await = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = await;
        *await = [this, text, rest, self] {
            if (term::screen_text().find(text) != std::string::npos) {
                rest();
                return;
            }
            if (auto again = self.lock()) vb().key(' ').action(*again);
        };
        awaiters_.push_back(await);
        vb().action(*await);
    }
    // The report's rows, each as its fields joined by "|".
    std::vector<std::string> report_rows() {
        std::vector<std::string> out;
        db::WorkArea* r = db::areas().find("baz_raport");
        if (!r) return out;
        for (r->go_top(); !r->eof(); r->skip(1))
            out.push_back(db::field_text(*r, "lp") + "|" + db::field_text(*r, "magcena") + "|" +
                          db::field_text(*r, "skrotcena") + "|" + db::field_text(*r, "ilosckwota") +
                          "|" + db::field_text(*r, "opisikwoty"));
        return out;
    }
    void reprice(uint32_t rec) {
        db::WorkArea& w = area("stan_mag");
        w.go_to(rec);
        double all = memvar::num("n_all"), nies = memvar::num("n_nieskas");
        ASSERT_TRUE(goods::przectowar(all, nies));
        memvar::assign("n_all", Value(all));
        memvar::assign("n_nieskas", Value(nies));
    }
    // The run of the level tests: all three price levels up 10 %, each level's sum kept, prices
    // rounded to the grosz.
    void three_levels_up_10_percent(memvar::PrivateScope& s) {
        bool flags[3] = {true, true, true};
        double amounts[3] = {10, 10, 10};
        run_variables(s, 1, flags, amounts);
        for (const char* level : {"nSumPrzec1", "nSumPrzec2", "nSumPrzec3"})
            s.declare(level, Value(0.0));
        goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.01)});
    }
    // The run's sum over the three prices and each level's own.
    void expect_sums(double all, double level1, double level2, double level3) {
        EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec"), all);
        EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec1"), level1);
        EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec2"), level2);
        EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec3"), level3);
    }
};

// The operator's way: all cards, +10 % on sale price 1 from the sale prices, the table rounding
// to 0.10; the report written into the cards from the review with F2.
TEST_F(Repricing, AWholeRunWritesTheRoundedPricesIntoTheBranchsCardsOnly) {
    keep_rounding({goods::zrob_przedzial(0, kTop, 0.10)});
    const uint32_t a = card({"A1", 1, "S", false, 10.04, 7, 8});
    const uint32_t b = card({"B1", 2, "S", false, 19.99, 0, 0});
    const uint32_t other = card({"C1", 1, "S", false, 10, 0, 0, "2"});
    const uint32_t lot = card({"A1", 1, "S", false, 10, 0, 0, "1", "0 "});
    set_quantity(a, 3);
    std::string review, last_column;
    vb().key(kF10).key('T');                                     // run, for all goods
    vb().key(K_ENTER);                                           // the percentage method
    vb().keys({K_ENTER, ' ', K_ENTER}).type("10").key(K_ENTER);  // base; price 1 on, 10 %
    vb().keys({K_CTRL_W, 'T', 'N'});                             // confirmed, no table lock
    when_shown("Wykaz przecenionych", [&] {
        vb().action([&] { review = term::screen_text(); });
        vb().keys({term::K_RIGHT, term::K_RIGHT, term::K_RIGHT, term::K_RIGHT, term::K_RIGHT});
        vb().action([&] { last_column = term::screen_text(); });
        vb().keys({term::K_F2, 'T', 'N', K_ESC, 'T'});  // written, not printed, left
        vb().pause().key(K_ESC);  // the generator's screen, back after the run
    });
    ASSERT_TRUE(goods::gen_przec());
    EXPECT_NE(review.find("Wykaz przecenionych towarów"), std::string::npos) << review;
    EXPECT_NE(review.find("│ c.1  │         10.04 │"), std::string::npos) << review;
    // Under the description column the total of the run: 3 x 11.00 - 3 x 10.04.
    EXPECT_NE(last_column.find("Wartość przeceny:     "
                               "         2.88"),
              std::string::npos)
        << last_column;
    EXPECT_DOUBLE_EQ(num(a, "cena1"), 11.0);  // 10.04 + 1.00 = 11.04, to 0.10
    EXPECT_DOUBLE_EQ(num(a, "cena2"), 7.0);   // its switch off
    EXPECT_DOUBLE_EQ(num(a, "cena3"), 8.0);
    EXPECT_DOUBLE_EQ(num(b, "cena1"), 22.0);  // 19.99 + 2.00 = 21.99, to 0.10
    EXPECT_DOUBLE_EQ(num(other, "cena1"), 10.0);
    EXPECT_DOUBLE_EQ(num(lot, "cena1"), 10.0);
    // The report table is gone, and so is every lock.
    EXPECT_FALSE(db::_test_open("baz_raport"));
    EXPECT_FALSE(std::filesystem::exists(db::przeds_path() + "/" + fs::nazwa_procesu() + "x.dbf"));
    EXPECT_TRUE(area("stan_mag").table().lock_file());
    area("stan_mag").table().unlock_all();
}

// The goods' additional data of the branch are offered among the criteria of the repricing,
// after the standard ones.
TEST_F(Repricing, TheAdditionalDataOfTheGoodsAreCriteria) {
    const std::string md = fs::map_path(goods::definition_file("MD", "0001", "1"));
    std::filesystem::create_directories(std::filesystem::path(md).parent_path());
    memvar::declare_public("md_ilosc") = Value(1.0);
    memvar::declare_public("md_n1") = Value("Kolor opakowania");
    memvar::declare_public("md_t1") = Value(2.0);
    memvar::declare_public("md_s1") = Value(20.0);
    memvar::declare_public("md_u1") = Value(0.0);
    memvar::declare_public("md_hash1") = Value(22.0);
    ASSERT_TRUE(save_memvars(md, "md_*"));
    memvar::release_publics("md_*");
    std::string criteria;
    card({"A1", 1, "S", false, 10, 0, 0});
    vb().key(term::K_END).action([&] { criteria = term::screen_text(); }).key(K_ESC);
    ASSERT_TRUE(goods::gen_przec());
    EXPECT_EQ(vb().pending(), 0u);
    EXPECT_NE(criteria.find("Kolor opakowania"), std::string::npos) << criteria;
    EXPECT_NE(criteria.find("Kod kreskowy"), std::string::npos) << criteria;
    EXPECT_EQ(memvar::find("md_ilosc"), nullptr);  // the run's own, gone with it
}

// Leaving the review before F2 asks with No preselected and writes nothing.
TEST_F(Repricing, LeavingTheReviewBeforeWritingChangesNoCard) {
    const uint32_t a = card({"A1", 1, "S", false, 10, 0, 0});
    std::string question;
    vb().key(kF10).key('T').key(K_ENTER);
    vb().keys({K_ENTER, ' ', K_ENTER}).type("50").key(K_ENTER);
    vb().keys({K_CTRL_W, 'T', 'N'});
    when_shown("Wykaz przecenionych", [&] {
        vb().key(K_ESC).action([&] { question = term::screen_text(); }).key(K_ENTER);  // stays
        vb().keys({K_ESC, 'T'});
        vb().pause().key(K_ESC);  // the generator's screen, back after the run
    });
    ASSERT_TRUE(goods::gen_przec());
    EXPECT_NE(question.find("Przecena nie została zapisana w magazynach"), std::string::npos)
        << question;
    EXPECT_DOUBLE_EQ(num(a, "cena1"), 10.0);
}

// The new prices of one card: a table of methods, bases, switches and rounding.
TEST_F(Repricing, OneCardsNewPricesAndItsReportRows) {
    struct Case {
        const char* what;
        int method;
        bool flags[3];
        double amounts[3];
        double c[3];
        double qty;
        std::vector<std::string> rounding;
        double want[3];
        bool repriced;
    };
    const std::string to1 = goods::zrob_przedzial(0, kTop, 1);
    const std::string to99 = goods::zrob_przedzial(0, 9.99, 0.01);
    const std::vector<Case> cases = {
        {"10 % to whole zlotys",
         1,
         {true, false, false},
         {10, 0, 0},
         {10, 5, 5},
         3,
         {to1},
         {11, 5, 5},
         true},
        {"-100 % gives 0",
         1,
         {true, true, true},
         {-100, -100, -100},
         {5, 5, 5},
         1,
         {},
         {0, 0, 0},
         true},
        {"an amount below 0 becomes 0",
         2,
         {true, false, true},
         {-7, 0, 1},
         {5, 5, 5},
         1,
         {},
         {0, 5, 6},
         true},
        {"no switch on",
         1,
         {false, false, false},
         {10, 10, 10},
         {5, 6, 7},
         1,
         {},
         {5, 6, 7},
         false},
        {"rounded back to the old price",
         1,
         {true, false, false},
         {1, 0, 0},
         {10, 0, 0},
         2,
         {to1},
         {10, 0, 0},
         false},
        {"a price in the first of two ranges",
         2,
         {true, false, false},
         {0.004, 0, 0},
         {9.99, 0, 0},
         1,
         {to99, goods::zrob_przedzial(10, kTop, 10)},
         {9.99, 0, 0},
         false},
        {"quantity 0 still reprices",
         1,
         {false, true, false},
         {0, 20, 0},
         {0, 10, 0},
         0,
         {},
         {0, 12, 0},
         true},
        // 1.00 + 0.64 is 1.64, the first range's upper bound: rounded to the whole zloty.
        {"a price on its range's upper bound",
         2,
         {true, false, false},
         {0.64, 0, 0},
         {1, 0, 0},
         1,
         {goods::zrob_przedzial(0, 1.64, 1), goods::zrob_przedzial(1.65, kTop, 0.01)},
         {2, 0, 0},
         true},
        // 1.20 + 10 % is 1.32, the second range's lower bound: rounded to the whole zloty.
        {"a price on its range's lower bound",
         1,
         {true, false, false},
         {10, 0, 0},
         {1.20, 0, 0},
         1,
         {goods::zrob_przedzial(0, 1.31, 0.01), goods::zrob_przedzial(1.32, kTop, 1)},
         {1, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memvar::PrivateScope s;
        bool flags[3] = {c.flags[0], c.flags[1], c.flags[2]};
        double amounts[3] = {c.amounts[0], c.amounts[1], c.amounts[2]};
        run_variables(s, c.method, flags, amounts);
        goods::keep_rounding_ranges(c.rounding);
        const uint32_t rec = card({"X1", 1, "S", false, c.c[0], c.c[1], c.c[2]});
        set_quantity(rec, c.qty);
        ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprtest"));
        reprice(rec);
        const std::vector<std::string> rows = report_rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].find(c.repriced ? "towar przeceniony" : "towar nieprzeceniony") !=
                      std::string::npos,
                  true)
            << rows[0];
        size_t priced = 0;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(c.want[i] - c.c[i]) > 0.001) ++priced;
        EXPECT_EQ(rows.size(), 1 + priced);
        EXPECT_EQ(memvar::num("n_nieskas"), c.repriced ? 0 : 1);
        // Written into the card from the report.
        bool lock = false;
        ASSERT_TRUE(goods::przecwmag(lock));
        EXPECT_FALSE(lock);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(num(rec, ("cena" + std::to_string(i + 1)).c_str()), c.want[i], 0.001)
                << "price " << i + 1;
        db::_close_only("baz_raport");
        set_field(rec, "filt", Value("XX"));  // out of the way of the next case
    }
}

// A price switched off in the method run keeps its value, though the other method's switch for
// it was left on by an earlier repricing of the same menu entry's run.
TEST_F(Repricing, APriceSwitchedOffInTheMethodRunIsNotRounded) {
    memvar::PrivateScope s;
    bool flags[3] = {true, false, false};
    double amounts[3] = {1, 0, 0};
    run_variables(s, 2, flags, amounts);
    memvar::assign("r_prtak2", Value(true));
    goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 1)});
    const uint32_t rec = card({"S1", 1, "S", false, 5, 10.37, 5});
    set_quantity(rec, 1);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprtest"));
    reprice(rec);
    EXPECT_EQ(report_rows().size(), 2u);  // the goods row and price 1's
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    EXPECT_NEAR(num(rec, "cena1"), 6, 0.001);
    EXPECT_NEAR(num(rec, "cena2"), 10.37, 0.001);
    db::_close_only("baz_raport");
}

// The worked example's rows: old price and value, new price, new value and repricing value.
TEST_F(Repricing, ThePriceRowHoldsOldAndNewPricesAndValues) {
    memvar::PrivateScope s;
    bool flags[3] = {true, false, false};
    double amounts[3] = {10, 0, 0};
    run_variables(s, 1, flags, amounts);
    goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 1)});
    const uint32_t rec = card({"A1", 1, "S", false, 10, 0, 0});
    set_quantity(rec, 3);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprtest"));
    reprice(rec);
    const std::vector<std::string> rows = report_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], std::string(7, ' ') + "|c.1|" + str(10, 13, 2) + "|" + str(30, 13, 2) + "|" +
                           str(11, 13, 2) + "   " + str(33, 13, 2) + "   " + str(3, 13, 2));
    EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec"), 3);
    db::_close_only("baz_raport");
}

// The writing sums the repricing at the quantities on hand when it writes: 10.00 and 20.00 go
// up 10 % to 11.00 and 22.00 on 3 pieces (3.00 + 6.00 in the report); 5 pieces are on hand at
// the writing, so the total becomes 55.00 - 50.00 + 110.00 - 100.00 = 15.00, while the rows
// keep the values of the generation.
TEST_F(Repricing, TheWritingSumsTheRepricingAtTheQuantitiesThenOnHand) {
    memvar::PrivateScope s;
    bool flags[3] = {true, true, false};
    double amounts[3] = {10, 10, 0};
    run_variables(s, 1, flags, amounts);
    goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 1)});
    const uint32_t rec = card({"Q1", 1, "S", false, 10, 20, 0});
    set_quantity(rec, 3);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprtest"));
    reprice(rec);
    EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec"), 9);
    set_quantity(rec, 5);
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec"), 15);
    EXPECT_DOUBLE_EQ(memvar::num("n_all"), 1);
    EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), 0);
    EXPECT_NEAR(num(rec, "cena1"), 11, 0.001);
    EXPECT_NEAR(num(rec, "cena2"), 22, 0.001);
    const std::vector<std::string> rows = report_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2], std::string(7, ' ') + "|c.2|" + str(20, 13, 2) + "|" + str(60, 13, 2) + "|" +
                           str(22, 13, 2) + "   " + str(66, 13, 2) + "   " + str(6, 13, 2));
    db::_close_only("baz_raport");
}

// The three price levels price the same stock: each level's rise is summed on its own. 10.00,
// 20.00 and 30.00 go up 10 % to 11.00, 22.00 and 33.00 on 4 pieces: +4.00, +8.00 and +12.00
// (24.00 over the three); written with 2 pieces on hand, +2.00, +4.00 and +6.00 (12.00).
TEST_F(Repricing, EachPriceLevelHasItsOwnRepricingSum) {
    memvar::PrivateScope s;
    three_levels_up_10_percent(s);
    const uint32_t rec = card({"L1", 1, "S", false, 10, 20, 30});
    set_quantity(rec, 4);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprlevels"));
    reprice(rec);
    expect_sums(24, 4, 8, 12);
    set_quantity(rec, 2);
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    expect_sums(12, 2, 4, 6);
    db::_close_only("baz_raport");
}

// Each level's sum is over every card the run reprices, not the last one's alone: L1 at 10.00,
// 20.00, 30.00 on 4 pieces and L2 at 5.00, 6.00, 7.00 on 10 pieces, all up 10 %: level 1 rises
// 4.00 + 5.00 = 9.00, level 2 8.00 + 6.00 = 14.00, level 3 12.00 + 7.00 = 19.00 (42.00 in all);
// written with 2 and 20 pieces on hand, 2.00 + 10.00 = 12.00, 4.00 + 12.00 = 16.00 and 6.00 +
// 14.00 = 20.00 (48.00).
TEST_F(Repricing, EachPriceLevelsSumHoldsTheRiseOfEveryCard) {
    memvar::PrivateScope s;
    three_levels_up_10_percent(s);
    const uint32_t l1 = card({"L1", 1, "S", false, 10, 20, 30});
    const uint32_t l2 = card({"L2", 1, "S", false, 5, 6, 7});
    set_quantity(l1, 4);
    set_quantity(l2, 10);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprlevels2"));
    reprice(l1);
    reprice(l2);
    expect_sums(42, 9, 14, 19);
    set_quantity(l1, 2);
    set_quantity(l2, 20);
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    expect_sums(48, 12, 16, 20);
    EXPECT_DOUBLE_EQ(memvar::num("n_all"), 2);
    EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), 0);
    db::_close_only("baz_raport");
}

// The writing counts again the cards it does not reprice: of L1 (10.00 up 10 % on 4 pieces),
// L2 (price 0, which the run leaves as it is: no price line) and L3 (20.00 up 10 %, its code
// changed to L4 before the writing) only L1 is repriced, so the writing counts 3 cards, 2 of them
// not repriced (L2 without a price line, L3 not found), and sums L1's 44.00 - 40.00 = 4.00 alone.
TEST_F(Repricing, TheWritingCountsTheCardsItLeavesNotRepriced) {
    memvar::PrivateScope s;
    bool flags[3] = {true, false, false};
    double amounts[3] = {10, 0, 0};
    run_variables(s, 1, flags, amounts);
    goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.01)});
    const uint32_t l1 = card({"L1", 1, "S", false, 10, 0, 0});
    const uint32_t l2 = card({"L2", 1, "S", false, 0, 0, 0});
    const uint32_t l3 = card({"L3", 1, "S", false, 20, 0, 0});
    set_quantity(l1, 4);
    set_quantity(l2, 4);
    set_quantity(l3, 1);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprcount"));
    reprice(l1);
    reprice(l2);
    reprice(l3);
    EXPECT_DOUBLE_EQ(memvar::num("n_all"), 3);
    EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), 1);
    set_field(l3, "material", Value(std::string("L4")));
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    EXPECT_DOUBLE_EQ(memvar::num("n_all"), 3);
    EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), 2);
    EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec"), 4);
    EXPECT_NEAR(num(l1, "cena1"), 11, 0.001);
    EXPECT_NEAR(num(l2, "cena1"), 0, 0.001);
    db::_close_only("baz_raport");
}

// At the writing each value is rounded to the grosz before the difference: 0.333 on hand, 10.00
// going up 10 % to 11.00, makes 3.66 - 3.33 = 0.33, not 0.333.
TEST_F(Repricing, TheWritingSumsValuesRoundedToTheGrosz) {
    memvar::PrivateScope s;
    bool flags[3] = {true, false, false};
    double amounts[3] = {10, 0, 0};
    run_variables(s, 1, flags, amounts);
    goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.01)});
    const uint32_t rec = card({"Q2", 1, "S", false, 10, 0, 0});
    set_quantity(rec, 1);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprgrosz"));
    reprice(rec);
    set_quantity(rec, 0.333);
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    EXPECT_NEAR(memvar::num("nSumPrzec"), 0.33, 1e-9);
    EXPECT_NEAR(num(rec, "cena1"), 11, 0.001);
    db::_close_only("baz_raport");
}

// An amount taking the price below zero: the report's price row holds 0.00 as the new price,
// its value 0.00 and the whole old value as the repricing value (5.00 - 7.00 for 2 pieces).
TEST_F(Repricing, ANewPriceBelowZeroIsReportedAsZero) {
    memvar::PrivateScope s;
    bool flags[3] = {true, false, false};
    double amounts[3] = {-7, 0, 0};
    run_variables(s, 2, flags, amounts);
    goods::keep_rounding_ranges({});
    const uint32_t rec = card({"A1", 1, "S", false, 5, 0, 0});
    set_quantity(rec, 2);
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprtest"));
    reprice(rec);
    const std::vector<std::string> rows = report_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], std::string(7, ' ') + "|c.1|" + str(5, 13, 2) + "|" + str(10, 13, 2) + "|" +
                           str(0, 13, 2) + "   " + str(0, 13, 2) + "   " + str(-10, 13, 2));
    EXPECT_DOUBLE_EQ(memvar::num("nSumPrzec"), -10);
    db::_close_only("baz_raport");
}

// The method's lines of the printed report's heading: the method, its base and its three
// percentages or amounts, each group closed by an empty line; an abandoned choice reads "Brak".
TEST_F(Repricing, TheReportHeadingDescribesTheMethod) {
    struct Case {
        int method;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {0, {"Rodzaj przeceny: Brak", "", ""}},
        {1,
         {"Rodzaj przeceny:  Procentowa zmiana ceny         ", "", "Podstawa przeceny: Zero",
          "Procent 1: 12.50%, procent 2: -5.00%, procent 3: 0.00%", ""}},
        {2,
         {"Rodzaj przeceny:  Kwotowa zmiana ceny            ", "", "Podstawa przeceny: Zero",
          "Kwota 1: 12.50, kwota 2: -5.00, kwota 3: 0.00", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        memvar::PrivateScope s;
        bool flags[3] = {true, true, false};
        double amounts[3] = {12.5, -5, 0};
        run_variables(s, c.method == 0 ? 1 : c.method, flags, amounts, 3);
        memvar::assign("r_rodzprzec", Value(static_cast<double>(c.method)));
        s.declare("aTab", Value::array({Value(" Procentowa zmiana ceny         "),
                                        Value(" Kwotowa zmiana ceny            ")}));
        s.declare("aPodst", Value::array({Value(" Ceny sprzedazy "), Value(" Cena zakupu "),
                                          Value(" Zero                             ")}));
        EXPECT_EQ(goods::dr_rodz_przec(), c.want);
    }
}

// The price bases of a card from its purchase lots (register with price history).
TEST_F(Repricing, LotBasesOfACardWithPriceHistory) {
    set("sp_ceny", Value(false));
    const uint32_t rec = card({"A1", 1, "S", false, 50, 0, 0});
    const uint32_t l1 = card({"A1", 1, "S", false, 0, 0, 0, "1", "0 "});
    const uint32_t l2 = card({"A1", 1, "S", false, 0, 0, 0, "1", "0 "});
    const uint32_t l0 = card({"A1", 1, "S", false, 0, 0, 0, "1", "0 "});
    set_quantity(l1, 2);
    set_field(l1, "cena", Value(10.0, 13, 2));
    set_quantity(l2, 1);
    set_field(l2, "cena", Value(13.0, 13, 2));
    set_field(l0, "cena", Value(99.0, 13, 2));  // quantity 0: not counted
    struct Case {
        int base;
        double want;
    };
    for (const Case& c : {Case{1, 50}, Case{2, 13}, Case{3, 11.5}, Case{4, 11}, Case{5, 13},
                          Case{6, 10}, Case{7, 0}}) {
        SCOPED_TRACE(c.base);
        memvar::PrivateScope s;
        bool flags[3] = {true, true, true};
        double amounts[3] = {0, 0, 0};
        run_variables(s, 1, flags, amounts, c.base);
        area("stan_mag").go_to(rec);
        double p1 = -1, p2 = -1, p3 = -1;
        goods::daj_podst(p1, p2, p3);
        EXPECT_DOUBLE_EQ(p1, c.want);
        EXPECT_EQ(area("stan_mag").recno(), rec);
    }
    // A card with gross prices takes each purchase-price base with its VAT (23 %, to the
    // grosz): lots of 2 at 10.10 and 1 at 13.00; the sale prices and zero as they are.
    set_field(rec, "czy_brut", Value(true));
    set_field(l1, "cena", Value(10.10, 13, 2));
    for (const Case& c : {Case{1, 50}, Case{2, 15.99} /* 13.00 + 2.99 */,
                          Case{3, 14.21} /* 11.55 + 2.66 */, Case{4, 13.62} /* 11.07 + 2.55 */,
                          Case{5, 15.99}, Case{6, 12.42} /* 10.10 + 2.32 */, Case{7, 0}}) {
        SCOPED_TRACE(c.base);
        memvar::PrivateScope s;
        bool flags[3] = {true, true, true};
        double amounts[3] = {0, 0, 0};
        run_variables(s, 1, flags, amounts, c.base);
        area("stan_mag").go_to(rec);
        double p1 = -1, p2 = -1, p3 = -1;
        goods::daj_podst(p1, p2, p3);
        EXPECT_NEAR(p1, c.want, 0.001);
        if (c.base != 1) {
            EXPECT_NEAR(p3, c.want, 0.001);
        }
    }
}

// The writing of the prices killed at each of its points, then before each change it makes to
// a file: after the next start every card holds its old prices or its new ones, all cards
// alike, and a second completion changes nothing.
TEST_F(Repricing, WritingKilledAtEachPointIsCompletedAtTheNextStart) {
    std::vector<uint32_t> cards;
    for (int i = 0; i < 4; ++i)
        cards.push_back(card(
            {std::string("K").append(std::to_string(i)).c_str(), 1, "S", false, 10.0 + i, 20, 30}));
    platform::db::areas().close_all();
    zel_test::KillRounds rounds(
        [](int n) { goods::set_repricing_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open();
        memvar::PrivateScope s;
        bool flags[3] = {true, false, true};
        double amounts[3] = {10, 0, -50};
        run_variables(s, 1, flags, amounts);
        goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.10)});
        if (!goods::repricing_zrob_baze(dir + "/rprkill")) return false;
        for (uint32_t r : cards) reprice(r);
        rounds.arm(n);
        bool lock = false;
        return goods::przecwmag(lock);
    };
    int whole_new = 0, whole_new_at_points = 0;
    loop.check = [&](const zel_test::KillRun&) {
        open();
        EXPECT_TRUE(goods::finish_interrupted_repricing());
        int fresh = 0;
        for (size_t i = 0; i < cards.size(); ++i) {
            const double c1 = num(cards[i], "cena1"), c2 = num(cards[i], "cena2"),
                         c3 = num(cards[i], "cena3");
            const double old1 = 10.0 + static_cast<double>(i);
            const bool is_old = c1 == old1 && c3 == 30;
            const bool is_new = std::fabs(c1 - e_round(old1 * 1.1, 1)) < 0.001 && c3 == 15;
            EXPECT_TRUE(is_old || is_new) << "card " << i << ": " << c1 << " " << c3;
            EXPECT_EQ(c2, 20);
            if (is_new) ++fresh;
        }
        EXPECT_TRUE(fresh == 0 || fresh == static_cast<int>(cards.size())) << fresh;
        if (fresh) ++whole_new;
        if (fresh && !rounds.files()) ++whole_new_at_points;
        zel_test::expect_tags_agree(area("stan_mag"));
        // Nothing left to complete.
        EXPECT_TRUE(goods::finish_interrupted_repricing());
        EXPECT_TRUE(db::left_record_files(db::przeds_path(), "PRZEC").empty());
        db::areas().close_all();
    };
    const auto [killed, changes] = rounds.run(loop, 300);
    EXPECT_GE(killed, 4);  // before the record, before each card, before its end
    EXPECT_GE(whole_new_at_points, killed - 1);
    EXPECT_GE(changes, 5);
    EXPECT_GT(whole_new - whole_new_at_points, 1);
    open();
}

// The writing killed at each of its points (K in warehouse 1 from 10.00 to 11.00), after which
// another station's maintenance packs the cards' table: X's card, deleted, goes, and every later
// card moves one record up, so that K of warehouse 2 now stands where K of warehouse 1 was
// recorded. The completion at the next start writes a recorded price only onto the card it was
// worked out for: K of warehouse 2 keeps its 40.00 whenever the writing was killed.
TEST_F(Repricing, ACompletedWritingLeavesACardThatMovedIntoARecordedPlace) {
    const uint32_t x = card({"X", 1, "S", false, 5, 5, 5});
    const uint32_t k1 = card({"K", 1, "S", false, 10, 20, 30});
    card({"K", 2, "S", false, 40, 50, 60});
    platform::db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open();
        memvar::PrivateScope s;
        bool flags[3] = {true, false, false};
        double amounts[3] = {10, 0, 0};
        run_variables(s, 1, flags, amounts);
        goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.01)});
        if (!goods::repricing_zrob_baze(dir + "/rprmove")) return false;
        reprice(k1);
        goods::set_repricing_point_hook(zel_test::KillAt(n));
        bool lock = false;
        return goods::przecwmag(lock);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        if (!run.killed) return;
        {
            ASSERT_TRUE(platform::db::_open_set("STAN_MAG", "E"));
            db::WorkArea& w = area("stan_mag");
            w.go_to(x);
            w.delete_record();
            w.table().pack();
            platform::db::areas().close_all();
        }
        open();
        EXPECT_TRUE(goods::finish_interrupted_repricing());
        db::WorkArea& w = area("stan_mag");
        std::vector<std::string> cards;
        for (w.go_top(); !w.eof(); w.skip(1))
            cards.push_back(alltrim(db::field_text(w, "material")) + " " +
                            alltrim(str(db::field_num(w, "magazyn"), 3)) + " " +
                            alltrim(str(db::field_num(w, "cena1"), 13, 2)));
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_TRUE(cards[0] == "K 1 10.00" || cards[0] == "K 1 11.00") << cards[0];
        EXPECT_EQ(cards[1], "K 2 40.00") << "killed at point " << run.point;
        EXPECT_TRUE(db::left_record_files(db::przeds_path(), "PRZEC").empty());
        platform::db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    open();
}

// The VAT-rate change keeps the net price when it recomputes gross prices, the gross when it
// recomputes net prices, and only shows the other kind's change (23 % to 8 %).
TEST_F(Repricing, VatChangeRecomputesThePricesOfTheChosenKind) {
    struct Case {
        const char* what;
        bool gross_prices, recompute_gross;
        double g, stored, old_shown, new_shown;
        bool compares;
        double compared;
    };
    for (const Case& c :
         {Case{"gross kept net", true, true, 123, 108, 123, 108, true, 100},
          Case{"net kept gross", false, false, 100, 113.89, 100, 113.89, true, 113.89},
          Case{"net prices, gross shown", false, true, 100, 100, 123, 108, false, 0},
          Case{"gross prices, net shown", true, false, 123, 123, 100, 113.89, false, 0}}) {
        SCOPED_TRACE(c.what);
        const goods::VatRecomputed v =
            goods::vat_recompute(c.g, "S", "T", c.gross_prices, c.recompute_gross);
        EXPECT_NEAR(v.stored, c.stored, 0.001);
        EXPECT_NEAR(v.old_shown, c.old_shown, 0.001);
        EXPECT_NEAR(v.new_shown, c.new_shown, 0.001);
        EXPECT_EQ(v.compares, c.compares);
        if (c.compares) {
            EXPECT_NEAR(v.compared, c.compared, 0.001);
        }
    }
}

// The report of a VAT-rate change flags a card whose price would not stay above its purchase
// price; written "only above the purchase price", that card keeps its rate and prices.
TEST_F(Repricing, VatChangeLeavesTheLowPricedCardWhenAsked) {
    // Compared "above the purchase price", a zero price is too low as well: A's are all set.
    const uint32_t a = card({"A1", 1, "S", false, 100, 100, 100});
    const uint32_t b = card({"B1", 1, "S", false, 10, 0, 0});
    const uint32_t same = card({"C1", 1, "T", false, 50, 0, 0});
    set_field(a, "cena", Value(50.0, 13, 2));
    set_field(b, "cena", Value(20.0, 13, 2));
    for (int co_robic : {2, 1}) {
        SCOPED_TRACE(co_robic);
        memvar::PrivateScope s;
        s.declare("NewVatSymb", Value("T"));
        s.declare("lPrzeliczac", Value(false));
        s.declare("lBlokada", Value(false));
        for (const char* n : {"n_all", "n_jest", "n_nieskas", "n_niskie", "nSumPrzec"})
            s.declare(n, Value(0.0));
        ASSERT_TRUE(goods::zrob_b_st(dir + "/vattest"));
        double all = 0, jest = 0, niskie = 0;
        for (uint32_t r : {a, b, same}) {
            area("stan_mag").go_to(r);
            ASSERT_TRUE(goods::zmstawke(all, jest, niskie));
        }
        EXPECT_EQ(all, 3);
        EXPECT_EQ(jest, co_robic == 2 ? 2 : 1);  // the second pass: A has its new rate already
        EXPECT_EQ(niskie, 1);
        memvar::assign("n_niskie", Value(niskie));
        bool lock = false;
        ASSERT_TRUE(goods::zmstwmag(lock, co_robic));
        EXPECT_FALSE(lock);
        // The report's counts of the change: kept for a low price are B (10.00 net against its
        // purchase price of 20.00) and C, whose zero prices are compared too (0 is not above
        // its purchase price of 0); with every card changed, none.
        EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), co_robic == 2 ? 2 : 0);
        EXPECT_DOUBLE_EQ(memvar::num("n_niskie"), co_robic == 2 ? 2 : 0);
        EXPECT_EQ(text(a, "vat_symbol"), "T");
        EXPECT_DOUBLE_EQ(num(a, "cena1"), 113.89);
        EXPECT_DOUBLE_EQ(num(a, "cena3"), 113.89);
        EXPECT_EQ(text(b, "vat_symbol"), co_robic == 2 ? "S" : "T");
        EXPECT_DOUBLE_EQ(num(b, "cena1"), co_robic == 2 ? 10 : 11.39);
        EXPECT_EQ(text(same, "vat_symbol"), "T");
        EXPECT_DOUBLE_EQ(num(same, "cena1"), 50);  // recomputed at the same rate: the same
        db::_close_only("baz_raport");
    }
}

// With price history the report compares the recomputed net price with the highest price of
// the goods' lots still holding a quantity: E's net 113.89 (gross 123.00 at 23 % kept, net at
// 8 % 123.00 - 9.11) equals its highest lot, 113.89, so it is flagged; F's highest lot holding a
// quantity is 50.00 (one of 500.00 is empty), so its 113.89 is not flagged.
TEST_F(Repricing, VatChangeFlagsAPriceNotAboveTheHighestLotHoldingAQuantity) {
    set("sp_ceny", Value(false));
    const uint32_t e = card({"E1", 1, "S", false, 100, 0, 0});
    const uint32_t f = card({"F1", 1, "S", false, 100, 0, 0});
    auto lot = [&](const char* m, double cena, double ilosc) {
        const uint32_t r = card({m, 1, "S", false, 0, 0, 0, "1", "0 "});
        set_field(r, "cena", Value(cena, 13, 2));
        set_quantity(r, ilosc);
    };
    lot("E1", 113.89, 2);
    lot("E1", 20, 1);
    lot("F1", 50, 1);
    lot("F1", 500, 0);
    memvar::PrivateScope s;
    s.declare("NewVatSymb", Value("T"));
    s.declare("lPrzeliczac", Value(false));
    s.declare("lBlokada", Value(false));
    for (const char* n : {"n_all", "n_jest", "n_nieskas", "n_niskie", "nSumPrzec"})
        s.declare(n, Value(0.0));
    ASSERT_TRUE(goods::zrob_b_st(dir + "/vattest"));
    double all = 0, jest = 0, niskie = 0;
    for (uint32_t r : {e, f}) {
        area("stan_mag").go_to(r);
        area("stan_mag").set_order(3);
        ASSERT_TRUE(goods::zmstawke(all, jest, niskie));
    }
    EXPECT_EQ(all, 2);
    EXPECT_EQ(jest, 2);
    EXPECT_EQ(niskie, 1);
    std::vector<std::string> rows;
    db::WorkArea& r = area("baz_raport");
    for (r.go_top(); !r.eof(); r.skip(1))
        rows.push_back(
            alltrim(db::field_text(r, "magcena")) + "|" + alltrim(db::field_text(r, "skrotcena")) +
            "|" + alltrim(db::field_text(r, "staracena")) + "|" +
            alltrim(db::field_text(r, "nowacena")) + "|" + alltrim(db::field_text(r, "opis")));
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0], "1|E1|23%|8%|Zmiana nie poprawna");
    EXPECT_EQ(rows[1],
              "C.1|113.89|100.00|113.89|" + text::_p("Cena sp.1 nie wie`ksza od ceny zak."));
    EXPECT_EQ(rows[2], "C.2||0.00|0.00|");  // a zero price is never flagged
    EXPECT_EQ(rows[4], "1|F1|23%|8%|Zmiana poprawna");
    EXPECT_EQ(rows[5], "C.1|50.00|100.00|113.89|");
    db::_close_only("baz_raport");
}

// The writing takes a new price below zero as 0.
TEST_F(Repricing, ANegativeNewPriceIsWrittenAsZero) {
    memvar::PrivateScope s;
    bool flags[3] = {true, false, false};
    double amounts[3] = {0, 0, 0};
    run_variables(s, 2, flags, amounts);
    const uint32_t rec = card({"N1", 1, "S", false, 10, 7, 0});
    set_field(rec, "cena", Value(4.0, 13, 2));
    ASSERT_TRUE(goods::repricing_zrob_baze(dir + "/rprneg"));
    {
        db::WorkArea& r = area("baz_raport");
        db::AreaGuard g(r.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(r, "lp", Value(str(1, 7, 0)));
        db::put_field(r, "magcena", Value("  1"));
        db::put_field(r, "skrotcena", Value("N1"));
        db::put_field(r, "cena_zak", Value(str(4, 13, 2)));
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(r, "magcena", Value("c.1"));
        db::put_field(r, "skrotcena", Value(str(10, 13, 2)));
        db::put_field(r, "opisikwoty",
                      Value(str(-5, 13, 2) + "   " + str(0, 13, 2) + "   " + str(0, 13, 2)));
        r.table().flush_record();
        r.go_top();
    }
    area("stan_mag").set_order(2);
    bool lock = false;
    ASSERT_TRUE(goods::przecwmag(lock));
    EXPECT_DOUBLE_EQ(num(rec, "cena1"), 0);
    EXPECT_DOUBLE_EQ(num(rec, "cena2"), 7);
    EXPECT_DOUBLE_EQ(memvar::num("n_all"), 1);
    EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), 0);
    db::_close_only("baz_raport");
}

// A card the repricing writes carries the change marks the suite's other modules read (the cash
// registers take the new prices from it): imp_status 1 (a changed record), stat_kwar emptied.
// A card whose prices the run does not change, and a card of another branch, keep theirs.
TEST_F(Repricing, TheWrittenCardsCarryTheChangeMarks) {
    const uint32_t a = card({"A1", 1, "S", false, 10, 7, 8});
    const uint32_t same = card({"B1", 1, "S", false, 0, 5, 5});  // 0 + 10 % is 0: unchanged
    const uint32_t other = card({"C1", 1, "S", false, 10, 0, 0, "2"});
    stamp_change_marks({a, same, other});
    vb().key(kF10).key('T');                                     // run, for all goods
    vb().key(K_ENTER);                                           // the percentage method
    vb().keys({K_ENTER, ' ', K_ENTER}).type("10").key(K_ENTER);  // base; price 1 on, 10 %
    vb().keys({K_CTRL_W, 'T', 'N'});                             // confirmed, no table lock
    when_shown("Wykaz przecenionych", [&] {
        vb().keys({term::K_F2, 'T', 'N', K_ESC, 'T'});  // written, not printed, left
        vb().pause().key(K_ESC);
    });
    ASSERT_TRUE(goods::gen_przec());
    EXPECT_DOUBLE_EQ(num(a, "cena1"), 11.0);
    EXPECT_DOUBLE_EQ(num(a, "imp_status"), 1);
    EXPECT_EQ(alltrim(text(a, "stat_kwar")), "");
    EXPECT_DOUBLE_EQ(num(same, "imp_status"), 7);
    EXPECT_EQ(text(same, "stat_kwar"), "X");
    EXPECT_DOUBLE_EQ(num(other, "imp_status"), 7);
    EXPECT_EQ(text(other, "stat_kwar"), "X");
}

// The same for the VAT-rate change: every card it writes (its new rate, its prices) is marked,
// one that already had the new rate too; a card of another branch keeps its marks.
TEST_F(Repricing, TheCardsOfAVatChangeCarryTheChangeMarks) {
    const uint32_t a = card({"A1", 1, "S", false, 100, 0, 0});
    const uint32_t same = card({"B1", 1, "T", false, 50, 0, 0});
    const uint32_t other = card({"C1", 1, "S", false, 10, 0, 0, "2"});
    stamp_change_marks({a, same, other});
    vb().key(kF10);
    vb().keys({' ', K_ENTER, K_ENTER});  // the rate 8 %; gross prices recomputed
    vb().keys({K_CTRL_W, 'T', 'N', 'T'});  // confirmed, no table lock, all goods
    when_shown("Wykaz towarów do zmiany", [&] {
        vb().keys({term::K_F2, 'T', 'N', K_ESC, 'T'});  // written, not printed, left
        vb().pause().key(K_ESC);
    });
    ASSERT_TRUE(goods::gen_zm_vat());
    EXPECT_EQ(text(a, "vat_symbol"), "T");
    EXPECT_DOUBLE_EQ(num(a, "cena1"), 100);  // net prices kept
    for (uint32_t r : {a, same}) {
        EXPECT_DOUBLE_EQ(num(r, "imp_status"), 1) << r;
        EXPECT_EQ(alltrim(text(r, "stat_kwar")), "") << r;
    }
    EXPECT_EQ(text(other, "vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(num(other, "imp_status"), 7);
    EXPECT_EQ(text(other, "stat_kwar"), "X");
}

// In the register without price history a goods code has a card per purchase price in a
// warehouse: a whole run reprices and writes each by its own purchase price, from the cheaper
// card's sale price 10.00 to 11.00 and the dearer's 20.00 to 22.00.
TEST_F(Repricing, TwoCardsOfOneGoodsCodeDifferingInPurchasePriceAreWrittenEachByItsOwn) {
    const uint32_t cheap = card({"A1", 1, "S", false, 10, 0, 0});
    const uint32_t dear = card({"A1", 1, "S", false, 20, 0, 0});
    set_field(cheap, "cena", Value(5.0, 13, 2));
    set_field(dear, "cena", Value(7.0, 13, 2));
    vb().key(kF10).key('T');
    vb().key(K_ENTER);
    vb().keys({K_ENTER, ' ', K_ENTER}).type("10").key(K_ENTER);
    vb().keys({K_CTRL_W, 'T', 'N'});
    when_shown("Wykaz przecenionych", [&] {
        vb().keys({term::K_F2, 'T', 'N', K_ESC, 'T'});
        vb().pause().key(K_ESC);
    });
    ASSERT_TRUE(goods::gen_przec());
    EXPECT_DOUBLE_EQ(num(cheap, "cena1"), 11.0);
    EXPECT_DOUBLE_EQ(num(dear, "cena1"), 22.0);
}

// The same when the card of the same goods code and warehouse in another branch moves into the
// recorded place: the completion leaves it (40.00), a write of another branch's card.
TEST_F(Repricing, ACompletedWritingLeavesAnotherBranchsCardInARecordedPlace) {
    const uint32_t x = card({"X", 1, "S", false, 5, 5, 5});
    const uint32_t k1 = card({"K", 1, "S", false, 10, 20, 30});
    card({"K", 1, "S", false, 40, 50, 60, "2"});
    platform::db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open();
        memvar::PrivateScope s;
        bool flags[3] = {true, false, false};
        double amounts[3] = {10, 0, 0};
        run_variables(s, 1, flags, amounts);
        goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.01)});
        if (!goods::repricing_zrob_baze(dir + "/rprbranch")) return false;
        reprice(k1);
        goods::set_repricing_point_hook(zel_test::KillAt(n));
        bool lock = false;
        return goods::przecwmag(lock);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        if (!run.killed) return;
        {
            ASSERT_TRUE(platform::db::_open_set("STAN_MAG", "E"));
            db::WorkArea& w = area("stan_mag");
            w.go_to(x);
            w.delete_record();
            w.table().pack();
            platform::db::areas().close_all();
        }
        open();
        EXPECT_TRUE(goods::finish_interrupted_repricing());
        db::WorkArea& w = area("stan_mag");
        std::vector<std::string> cards;
        for (w.go_top(); !w.eof(); w.skip(1))
            cards.push_back(alltrim(db::field_text(w, "zaklad")) + " " +
                            alltrim(db::field_text(w, "material")) + " " +
                            alltrim(str(db::field_num(w, "cena1"), 13, 2)));
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_TRUE(cards[0] == "1 K 10.00" || cards[0] == "1 K 11.00") << cards[0];
        EXPECT_EQ(cards[1], "2 K 40.00") << "killed at point " << run.point;
        platform::db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    open();
}

// The same in the register without price history, where one goods code has a card in a
// warehouse for each purchase price: K at 5.00 (price 1 from 10.00 to 11.00) is recorded, and
// after the pack K at 7.00 of the same warehouse stands in its place. The completion leaves it
// at 40.00: a recorded price belongs to the card of its own purchase price.
TEST_F(Repricing, ACompletedWritingLeavesACardOfAnotherPurchasePriceInARecordedPlace) {
    const uint32_t x = card({"X", 1, "S", false, 5, 5, 5});
    const uint32_t k5 = card({"K", 1, "S", false, 10, 20, 30});
    const uint32_t k7 = card({"K", 1, "S", false, 40, 50, 60});
    set_field(k5, "cena", Value(5.0, 13, 2));
    set_field(k7, "cena", Value(7.0, 13, 2));
    platform::db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open();
        memvar::PrivateScope s;
        bool flags[3] = {true, false, false};
        double amounts[3] = {10, 0, 0};
        run_variables(s, 1, flags, amounts);
        goods::keep_rounding_ranges({goods::zrob_przedzial(0, kTop, 0.01)});
        if (!goods::repricing_zrob_baze(dir + "/rprprice")) return false;
        reprice(k5);
        goods::set_repricing_point_hook(zel_test::KillAt(n));
        bool lock = false;
        return goods::przecwmag(lock);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        if (!run.killed) return;
        {
            ASSERT_TRUE(platform::db::_open_set("STAN_MAG", "E"));
            db::WorkArea& w = area("stan_mag");
            w.go_to(x);
            w.delete_record();
            w.table().pack();
            platform::db::areas().close_all();
        }
        open();
        EXPECT_TRUE(goods::finish_interrupted_repricing());
        db::WorkArea& w = area("stan_mag");
        std::vector<std::string> cards;
        for (w.go_top(); !w.eof(); w.skip(1))
            cards.push_back(alltrim(db::field_text(w, "material")) + " " +
                            alltrim(str(db::field_num(w, "cena"), 13, 2)) + " " +
                            alltrim(str(db::field_num(w, "cena1"), 13, 2)));
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_TRUE(cards[0] == "K 5.00 10.00" || cards[0] == "K 5.00 11.00") << cards[0];
        EXPECT_EQ(cards[1], "K 7.00 40.00") << "killed at point " << run.point;
        EXPECT_TRUE(db::left_record_files(db::przeds_path(), "PRZEC").empty());
        platform::db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    open();
}

// The VAT-rate change's writing of K at 5.00 (rate S to T) killed at each of its points and the
// cards' table packed as above: the completion leaves K at 7.00, now in the recorded place,
// at its rate S and its prices. K at 5.00 is wholly old or wholly new: its net 10.00 at 23 %
// is 12.30 gross, kept at 8 % by the net 12.30 / 1.08 = 11.39.
TEST_F(Repricing, ACompletedVatChangeLeavesACardOfAnotherPurchasePriceInARecordedPlace) {
    const uint32_t x = card({"X", 1, "S", false, 5, 5, 5});
    const uint32_t k5 = card({"K", 1, "S", false, 10, 20, 30});
    const uint32_t k7 = card({"K", 1, "S", false, 40, 50, 60});
    set_field(k5, "cena", Value(5.0, 13, 2));
    set_field(k7, "cena", Value(7.0, 13, 2));
    platform::db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open();
        memvar::PrivateScope s;
        s.declare("NewVatSymb", Value("T"));
        s.declare("lPrzeliczac", Value(false));
        s.declare("lBlokada", Value(false));
        for (const char* v : {"n_all", "n_jest", "n_nieskas", "n_niskie", "nSumPrzec"})
            s.declare(v, Value(0.0));
        if (!goods::zrob_b_st(dir + "/vatprice")) return false;
        double all = 0, jest = 0, niskie = 0;
        area("stan_mag").go_to(k5);
        if (!goods::zmstawke(all, jest, niskie)) return false;
        goods::set_repricing_point_hook(zel_test::KillAt(n));
        bool lock = false;
        return goods::zmstwmag(lock, 1);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        if (!run.killed) return;
        {
            ASSERT_TRUE(platform::db::_open_set("STAN_MAG", "E"));
            db::WorkArea& w = area("stan_mag");
            w.go_to(x);
            w.delete_record();
            w.table().pack();
            platform::db::areas().close_all();
        }
        open();
        EXPECT_TRUE(goods::finish_interrupted_repricing());
        db::WorkArea& w = area("stan_mag");
        std::vector<std::string> cards;
        for (w.go_top(); !w.eof(); w.skip(1))
            cards.push_back(alltrim(db::field_text(w, "material")) + " " +
                            alltrim(str(db::field_num(w, "cena"), 13, 2)) + " " +
                            alltrim(db::field_text(w, "vat_symbol")) + " " +
                            alltrim(str(db::field_num(w, "cena1"), 13, 2)));
        ASSERT_EQ(cards.size(), 2u);
        EXPECT_TRUE(cards[0] == "K 5.00 S 10.00" || cards[0] == "K 5.00 T 11.39") << cards[0];
        EXPECT_EQ(cards[1], "K 7.00 S 40.00") << "killed at point " << run.point;
        EXPECT_TRUE(db::left_record_files(db::przeds_path(), "PRZEC").empty());
        platform::db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    open();
}

// A recomputed net price equal to the highest purchase price is not above it, whatever binary
// fraction its arithmetic leaves: gross 209.00 at 23 % keeps the net 209.00 - 39.08 = 169.92;
// net 10.05 at 23 % is gross 12.36, at 8 % net 12.36 - 0.92 = 11.44. Each card's purchase price
// is that net (its prices 2 and 3, twice price 1, are well above it): generation flags its
// price 1, and written "only above the purchase price" the card keeps its rate and prices.
TEST_F(Repricing, VatChangeFlagsANetPriceEqualToThePurchasePriceWhateverItsArithmetic) {
    struct Case {
        const char* what;
        bool gross_prices, recompute_gross;
        double g, purchase;
    };
    for (const Case& c : {Case{"gross prices, gross recomputed", true, true, 209.0, 169.92},
                          Case{"net prices, net recomputed", false, false, 10.05, 11.44}}) {
        SCOPED_TRACE(c.what);
        const uint32_t e = card({"E1", 1, "S", c.gross_prices, c.g, 2 * c.g, 2 * c.g});
        set_field(e, "cena", Value(c.purchase, 13, 2));
        memvar::PrivateScope s;
        s.declare("NewVatSymb", Value("T"));
        s.declare("lPrzeliczac", Value(c.recompute_gross));
        s.declare("lBlokada", Value(false));
        for (const char* n : {"n_all", "n_jest", "n_nieskas", "n_niskie", "nSumPrzec"})
            s.declare(n, Value(0.0));
        ASSERT_TRUE(goods::zrob_b_st(dir + "/vatequal"));
        double all = 0, jest = 0, niskie = 0;
        area("stan_mag").go_to(e);
        ASSERT_TRUE(goods::zmstawke(all, jest, niskie));
        EXPECT_EQ(niskie, 1);
        memvar::assign("n_niskie", Value(niskie));
        bool lock = false;
        ASSERT_TRUE(goods::zmstwmag(lock, 2));
        EXPECT_EQ(text(e, "vat_symbol"), "S");
        EXPECT_DOUBLE_EQ(num(e, "cena1"), c.g);
        EXPECT_DOUBLE_EQ(memvar::num("n_nieskas"), 1);
        db::_close_only("baz_raport");
        set_field(e, "zaklad", Value("9"));  // out of the next case's way
    }
}

}  // namespace
