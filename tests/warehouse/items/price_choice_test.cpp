// The purchase price chosen among the goods' lots: the receipt item of the default scan quantity
// (INS_POZ_PW) with its own picker, and the item form's picker opened by entering the price field
// of the editor, both answered on the virtual console.
#include <gtest/gtest.h>

#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "tests/warehouse/editor/editor_fixture.h"
#include "tests/warehouse/save/save_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

class ReceiptScan : public warehouse_save_testing::WarehouseSave {
  protected:
    std::vector<std::string> items() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tymczas");
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back(platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) + " " +
                          qty(db::field_num(t, "ilosc")) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "wartosc_p"), 13, 2)));
        }
        return out;
    }
};

// Each case: the lots (prices, the first oldest), the settings, an item already on the document
// (4 at the first lot's price), the keys answering the picker, the result and the rows after.
TEST_F(ReceiptScan, TheDefaultQuantityAtTheChosenLotPrice) {
    struct Case {
        const char* name;
        std::vector<double> lots;
        double pw_ile;
        bool dopisz, present;
        std::vector<int> keys;
        bool result;
        std::vector<std::string> rows;
    };
    const int Y = 'T', N = 'N', DOWN = term::K_DOWN, ENTER = term::K_ENTER, ESC = term::K_ESC;
    const Case cases[] = {
        {"one lot: taken without a window", {3.5}, 2, false, false, {}, true, {"3.50 2 7.00"}},
        {"added to the item of the same price", {3.5}, 2, true, true, {}, true, {"3.50 6 21.00"}},
        {"without adding every scan a row of its own",
         {3.5},
         2,
         false,
         true,
         {},
         true,
         {"3.50 4 0.00", "3.50 2 7.00"}},
        {"several lots: the second chosen",
         {3.5, 1234.56},
         1,
         false,
         false,
         {DOWN, ENTER},
         true,
         {"1234.56 1 1234.56"}},
        {"Esc, not given up: the list again",
         {3.5, 4},
         1,
         false,
         false,
         {ESC, N, ENTER},
         true,
         {"3.50 1 3.50"}},
        {"Esc, given up: nothing", {3.5, 4}, 1, false, false, {ESC, Y}, false, {}},
        {"only a lot of price 0: no analytic", {0}, 1, false, false, {ENTER}, false, {}},
        {"the default quantity 0: not this insertion", {3.5}, 0, false, false, {}, false, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Goods of their own for each case.
        const std::string g = std::string("G").append(std::to_string(++n));
        area("tymczas").table().zap();
        card(g.c_str(), 1, 0, 10, {{"vat_symbol", Value("S")}});
        int day = 1;
        for (double p : c.lots) lot(g.c_str(), 1, p, 5, day++);
        begin_wh("3");
        set("sp_pw_ile", Value(c.pw_ile));
        set("sp_cz_dop", Value(c.dopisz));
        if (c.present)
            add("tymczas", {{"material", Value(g)},
                            {"magazyn", Value(1)},
                            {"cena", Value(c.lots[0])},
                            {"ilosc", Value(4)}});
        for (int k : c.keys) keys().key(k);
        EXPECT_EQ(warehouse::ins_poz_pw(g, 1), c.result);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(items(), c.rows);
        if (c.result && !c.present) {
            db::WorkArea& t = area("tymczas");
            EXPECT_EQ(platform::alltrim(db::field_text(t, "nazwa_mat")), "Towar " + g);
            EXPECT_EQ(db::field_text(t, "grupa"), "t");
            EXPECT_EQ(platform::alltrim(db::field_text(t, "vat_symbol")), "S");
            // The new row has no price before a discount, no target warehouse, no discount and
            // no book column.
            for (const char* f : {"old_cena", "mag_new", "bonifik_p", "kol_ks"})
                EXPECT_EQ(db::field_num(t, f), 0) << f;
        }
    }
}

TEST_F(ReceiptScan, AServiceOrAGoodsWithoutACardIsRefused) {
    card("U", 1, 0, 0, {{"grupa", Value("u")}});
    lot("U", 1, 2, 1, 1);
    begin_wh("3");
    set("sp_pw_ile", Value(1));
    for (const char* mat : {"U", "X"}) {
        SCOPED_TRACE(mat);
        keys().key(term::K_ENTER);  // the message
        EXPECT_FALSE(warehouse::ins_poz_pw(mat, 1));
        EXPECT_EQ(area("tymczas").table().record_count(), 0u);
    }
}

using editor_testing::EditorTest;
using warehouse_testing::ScreenShot;
using namespace platform::term;

// An internal issue's price field opens the list of the goods' lots; what is chosen is the item's
// price, and a lot without stock under stock control cannot be chosen.
TEST_F(EditorTest, ThePriceFieldOffersTheLotsOfTheGoods) {
    goods("TOWAR1", 1, 10, 5);
    add("stan_mag", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"filt", Value("0 ")},
                     {"material", Value("TOWAR1")},
                     {"magazyn", Value(1, 3, 0)},
                     {"cena", Value(1234.56, 13, 2)},
                     {"ilosc", Value(3, 13, 5)},
                     {"grupa", Value("t")}});
    std::vector<EditorTest::Row> seen;
    ScreenShot list;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date, number of a new internal issue
        .type("TOWAR1")
        .key(K_ENTER)
        .action(list.take())
        .key(K_DOWN)
        .key(K_ENTER)  // the lot at 1 234.56
        .key(K_ENTER)  // the price as chosen
        .type("2")
        .key(K_ENTER)  // quantity
        .action([&] { seen = rows(); })
        .key(K_ESC);
    EXPECT_FALSE(run("1"));
    EXPECT_NE(list.text.find("Ilość towaru       Cena zakupu"), std::string::npos) << list.text;
    EXPECT_NE(list.text.find("1 234.56"), std::string::npos) << list.text;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].cena, 1234.56);
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 2);
}

// The operator types a price while the lots' list is open, as into the field: the list closes
// choosing nothing, the typed price is the field's, its Enter takes it and the quantity typed
// next is the quantity. The price typed is the second lot's (the list stands on the first).
TEST_F(EditorTest, APriceTypedIntoTheOpenListIsTheFieldsOwn) {
    struct Case {
        const char* name;
        const char* material;  // goods of their own for each case
        const char* typed;
        double price;  // the second lot's, the one typed
    };
    for (const Case& c : {Case{"whole digits and cents", "TOWAR1", "1234.56", 1234.56},
                          Case{"begun with the decimal point", "TOWAR2", ".5", 0.5}}) {
        SCOPED_TRACE(c.name);
        goods(c.material, 1, 10, 5);
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("0 ")},
                         {"material", Value(c.material)},
                         {"magazyn", Value(1, 3, 0)},
                         {"cena", Value(c.price, 13, 2)},
                         {"ilosc", Value(3, 13, 5)},
                         {"grupa", Value("t")}});
        std::vector<EditorTest::Row> seen;
        ScreenShot list;
        keys()
            .key(K_ENTER)
            .key(K_ENTER)
            .key(K_ENTER)  // kind, date, number of a new internal issue
            .type(c.material)
            .key(K_ENTER)
            .action(list.take())
            .type(c.typed)
            .key(K_ENTER)  // the price typed
            .type("2")
            .key(K_ENTER)  // quantity
            .action([&] { seen = rows(); })
            .key(K_ESC);
        EXPECT_FALSE(run("1"));
        EXPECT_NE(list.text.find("Ilość towaru       Cena zakupu"), std::string::npos) << list.text;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_DOUBLE_EQ(seen[0].cena, c.price);
        EXPECT_DOUBLE_EQ(seen[0].ilosc, 2);
    }
}

TEST_F(EditorTest, ThePriceFieldSaysWhenNoLotCanBeChosen) {
    struct Case {
        const char* name;
        const char* material;
        double ilosc, cena;
        const char* message;
    };
    for (const Case& c :
         {Case{"no stock under stock control", "TOWAR1", 0, 5, "Brak towaru w magazynie !"},
          Case{"only a lot of price 0", "TOWAR2", 10, 0,
               "Brak analityki dla wybranego towaru !"}}) {
        SCOPED_TRACE(c.name);
        goods(c.material, 1, c.ilosc, c.cena);
        set("sp_kontrol", Value(true));
        set("sp_uj_stan", Value(false));
        ScreenShot shot;
        keys()
            .key(K_ENTER)
            .key(K_ENTER)
            .key(K_ENTER)
            .type(c.material)
            .key(K_ENTER)
            .action(shot.take())
            .key(K_ESC)   // the message
            .key(K_ESC)   // the item form left
            .key(K_ESC);  // the document abandoned
        EXPECT_FALSE(run("1"));
        EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
    }
}

}  // namespace
