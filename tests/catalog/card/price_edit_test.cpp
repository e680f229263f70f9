// A purchase price edited on the goods card in the register without price history: the card's
// key is its price, so every row that names the card by code, warehouse and price (price-list
// entries, substitutes both ways, packaging links both ways, order reservations, packaging
// balances, account assignments) follows it to the new price, with or without the price
// carried to the other cards of the code; a save killed at any step is completed by the next
// run, so the rows and their cards never part.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "card_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;
namespace db = platform::db;

namespace {

class PriceEdit : public CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        editor_settings();
        set("p_fk", Value(true));
        set("_wrk_fk", Value(true));
        card_mode(true);
    }
    // MAKA at 10.00 in warehouses 1 and 2 and at 15.00 in warehouse 2; each card named by a
    // row of every table.
    void goods_and_rows() {
        edited = card("MAKA", 1, 10, 0,
                      {{"grupa", Value("t")},
                       {"jm", Value("szt")},
                       {"vat_symbol", Value("S")},
                       {"czy_brut", Value(false)}});
        card("MAKA", 2, 10, 0, {{"grupa", Value("t")}});
        card("MAKA", 2, 15, 0, {{"grupa", Value("t")}});
        card("INNY", 1, 10, 0, {{"grupa", Value("t")}});
        for (auto [mag, cena] : {std::pair{1, 10.0}, std::pair{2, 10.0}, std::pair{2, 15.0}})
            rows_of(mag, cena);
    }
    void rows_of(int mag, double cena) {
        const Value m(mag), c(cena);
        add("cen_tow", {{"zaklad", Value("1")},
                        {"cennik", Value("C1")},
                        {"czy_grupa", Value(" ")},
                        {"material", Value("MAKA")},
                        {"magazyn", m},
                        {"cena", c}});
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("MAKA")},
                       {"cena", c},
                       {"magazyn", m},
                       {"zamiennik", Value("INNY")},
                       {"cen_zam", Value(10)},
                       {"mag_zam", Value(1)}});
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("INNY")},
                       {"cena", Value(10)},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value("MAKA")},
                       {"cen_zam", c},
                       {"mag_zam", m}});
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("MAKA")},
                       {"mag_mat", m},
                       {"cen_mat", c},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("INNY")},
                       {"mag_opak", Value(1)},
                       {"cen_opak", Value(10)}});
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("INNY")},
                       {"mag_mat", Value(1)},
                       {"cen_mat", Value(10)},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("MAKA")},
                       {"mag_opak", m},
                       {"cen_opak", c}});
        add("zamow", {{"zaklad", Value("1")},
                      {"odnosnik", Value("9")},
                      {"material", Value("MAKA")},
                      {"magazyn", m},
                      {"cena", c}});
        add("knt_opak", {{"transakcja", Value("")},
                         {"zaklad", Value("1")},
                         {"kontrahent", Value("K1")},
                         {"opakowanie", Value("MAKA")},
                         {"magazyn", m},
                         {"cena", c}});
        add("matkonta", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"klucz", Value(account_key(mag, cena))}});
    }
    static std::string account_key(int mag, double cena) {
        return platform::padr("MAKA", 13) + platform::str(mag, 3, 0) + platform::str(cena, 13, 2);
    }
    // The rows of every table that name MAKA in a warehouse at a price (each table once, the
    // two-sided tables once per side): 8 when every row stands, 0 when none.
    size_t rows_at(int mag, double cena) {
        size_t n = 0;
        auto walk = [&](const char* alias, auto pred) {
            db::WorkArea& w = area(alias);
            for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
                w.go_to(r);
                if (!w.table().deleted() && pred(w)) ++n;
            }
        };
        auto names = [&](db::WorkArea& w, const char* code, const char* wh, const char* price) {
            return platform::rtrim(text_of(w, code)) == "MAKA" && num_of(w, wh) == mag &&
                   num_of(w, price) == cena;
        };
        walk("cen_tow", [&](db::WorkArea& w) { return names(w, "material", "magazyn", "cena"); });
        walk("zamien", [&](db::WorkArea& w) { return names(w, "material", "magazyn", "cena"); });
        walk("zamien",
             [&](db::WorkArea& w) { return names(w, "zamiennik", "mag_zam", "cen_zam"); });
        walk("opakow", [&](db::WorkArea& w) { return names(w, "material", "mag_mat", "cen_mat"); });
        walk("opakow",
             [&](db::WorkArea& w) { return names(w, "opakowanie", "mag_opak", "cen_opak"); });
        walk("zamow", [&](db::WorkArea& w) { return names(w, "material", "magazyn", "cena"); });
        walk("knt_opak",
             [&](db::WorkArea& w) { return names(w, "opakowanie", "magazyn", "cena"); });
        walk("matkonta", [&](db::WorkArea& w) {
            return text_of(w, "klucz").substr(0, 29) == account_key(mag, cena);
        });
        return n;
    }
    // The edit: name, VAT, gross flag, PKWiU, quantity, then the purchase price 12; the answer to
    // carrying the price to the other cards of the code.
    void type_price_edit(bool all_cards) {
        for (int i = 0; i < 5; ++i) keys().key(term::K_ENTER);
        keys().type("12").key(term::K_ENTER).type("T").key(term::K_CTRL_W);
        keys().type(all_cards ? "T" : "N");
    }
    bool edit() {
        goods::ChangeMaterArgs a;
        a.edycja_mat = true;
        a.zn1 = 1;
        return goods::change_mater(a);
    }
    void reopen() {
        ASSERT_TRUE(db::_open_set(
            "STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE|OPAKOW|ZAMIEN|KODYKRES|MATGRUPY|MATKONTA|CEN_TOW|"
            "KNT_OPAK|ZAMOW",
            ""));
    }
    void edit_and_check(bool all_cards, size_t w2_at_10, size_t w2_at_12) {
        goods_and_rows();
        stan().go_to(edited);
        type_price_edit(all_cards);
        EXPECT_TRUE(edit());
        EXPECT_EQ(num(edited, "cena"), 12);
        EXPECT_EQ(rows_at(1, 10), 0u);
        EXPECT_EQ(rows_at(1, 12), kRows);
        EXPECT_EQ(rows_at(2, 10), w2_at_10);
        EXPECT_EQ(rows_at(2, 12), w2_at_12);
        EXPECT_EQ(rows_at(2, 15), kRows);
        EXPECT_FALSE(any_record_file());
        for (const char* t :
             {"stan_mag", "cen_tow", "zamien", "opakow", "zamow", "knt_opak", "matkonta"})
            EXPECT_FALSE(area(t).table().file_locked()) << t;
        EXPECT_EQ(keys().pending(), 0u);
    }
    uint32_t edited = 0;
    static constexpr size_t kRows = 8;
};

// Worked by hand: the edited card's rows (warehouse 1 at 10.00) go to 12.00; warehouse 2's rows
// at 10.00 go with its card when the price is carried, and stay with it at 10.00 when not; the
// rows at 15.00 name a card that keeps its price.
TEST_F(PriceEdit, CarriedToAllCardsTheRowsOfBothWarehousesFollow) {
    edit_and_check(true, 0, kRows);
}
TEST_F(PriceEdit, OnlyTheEditedCardsRowsFollowIt) {
    edit_and_check(false, kRows, 0);
}

// A service at 0.00 given its first purchase price of 12.00: its rows at 0.00 (warehouse 1) name
// it at 12.00 afterwards, as they would after any other price. No question is asked and nothing
// is logged, both being for a price set before: the other warehouse's service at 0.00 keeps its
// price and its rows.
TEST_F(PriceEdit, AServicesFirstPurchasePriceTakesItsRowsAlong) {
    edited = card("MAKA", 1, 0, 0,
                  {{"grupa", Value("u")},
                   {"jm", Value("szt")},
                   {"vat_symbol", Value("S")},
                   {"czy_brut", Value(false)}});
    card("MAKA", 2, 0, 0, {{"grupa", Value("u")}});
    card("INNY", 1, 10, 0, {{"grupa", Value("t")}});
    rows_of(1, 0);
    rows_of(2, 0);
    stan().go_to(edited);
    for (int i = 0; i < 5; ++i) keys().key(term::K_ENTER);
    keys().type("12").key(term::K_ENTER).type("T").key(term::K_CTRL_W);
    EXPECT_TRUE(edit());
    EXPECT_EQ(num(edited, "cena"), 12);
    EXPECT_EQ(rows_at(1, 0), 0u);
    EXPECT_EQ(rows_at(1, 12), kRows);
    EXPECT_EQ(rows_at(2, 0), kRows);
    EXPECT_EQ(rows_at(2, 12), 0u);
    EXPECT_TRUE(log_lines(6001).empty());
    EXPECT_FALSE(any_record_file());
    EXPECT_EQ(keys().pending(), 0u);
}

// A price-list entry locked by another station: the save is refused before anything is
// written, the card and every row keep the old price; the form is left with Esc.
TEST_F(PriceEdit, ATableLockedElsewhereRefusesTheSaveAndChangesNothing) {
    goods_and_rows();
    stan().go_to(edited);
    {
        auto held = stock_testing::ForeignLock::table(area("zamow").table().path());
        type_price_edit(true);
        keys().key(term::K_ENTER);  // the message
        keys().key(term::K_ESC);
        EXPECT_FALSE(edit());
    }
    EXPECT_EQ(num(edited, "cena"), 10);
    EXPECT_EQ(rows_at(1, 10), kRows);
    EXPECT_EQ(rows_at(2, 10), kRows);
    EXPECT_EQ(rows_at(1, 12), 0u);
    EXPECT_FALSE(any_record_file());
    for (const char* t : {"stan_mag", "cen_tow", "zamien", "opakow", "knt_opak", "matkonta"})
        EXPECT_FALSE(area(t).table().file_locked()) << t;
    EXPECT_EQ(keys().pending(), 0u);
}

// The save killed before each change it makes to a file (its record of the change included):
// after the next run's completion the two cards of 10.00 and all their rows are at 10.00 or
// all at 12.00, and every index agrees with its table.
TEST_F(PriceEdit, KilledAtEveryFileChangeTheCardsAndRowsMoveTogether) {
    goods_and_rows();
    db::areas().close_all();
    int changed = 0, unchanged = 0;
    zel_test::KillLoop loop;
    loop.folder = folder->path();
    loop.limit = 1000;
    loop.child = [&](int n) {
        reopen();
        area("stan_mag").go_to(edited);
        type_price_edit(true);
        zel_test::die_at_file_change(n, 3);
        return edit();
    };
    loop.check = [&](const zel_test::KillRun&) {
        reopen();
        EXPECT_TRUE(goods::finish_interrupted_goods_changes());
        EXPECT_FALSE(any_record_file());
        const bool moved = num(edited, "cena") == 12;
        const double price = moved ? 12 : 10;
        EXPECT_EQ(records("11", "MAKA", 2).size(), 2u);
        EXPECT_EQ(rows_at(1, price), kRows) << price;
        EXPECT_EQ(rows_at(2, price), kRows) << price;
        EXPECT_EQ(rows_at(2, 15), kRows);
        EXPECT_EQ(rows_at(1, 22 - price), 0u);
        EXPECT_EQ(rows_at(2, 22 - price), 0u);
        (moved ? changed : unchanged) += 1;
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 10 / zel_test::file_kill_step(3));
    EXPECT_GT(changed, 1);
    EXPECT_GT(unchanged, 0);
}

}  // namespace
