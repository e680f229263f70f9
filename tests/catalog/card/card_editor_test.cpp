// The goods card form driven by keys on the virtual console: a new card typed and saved, an
// edit given up, PgUp that starts the form again, a save refused while another station holds
// the register, and a card being edited at another station.
#include "card_fixture.h"
#include "documents/order_settings.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/layout.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/table_checks.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;
namespace db = platform::db;

namespace {

class CardEditor : public CardTest {
  protected:
    void SetUp() override {
        CardTest::SetUp();
        editor_settings();
    }
    // The browser's call; a new card goes to the browser's warehouse 1.
    goods::ChangeMaterArgs args(bool edit) {
        goods::ChangeMaterArgs a;
        a.edycja_mat = edit;
        a.zn1 = 1;
        if (!edit) a.set_nr_mag = 1;
        return a;
    }
    // Enter through every field after the name up to the end of the form.
    void enter_through(int n) {
        for (int i = 0; i < n; ++i) keys().key(term::K_ENTER);
    }
};

TEST_F(CardEditor, NewCardTypedAndSaved) {
    const uint32_t other = card("INNY", 1);
    stan().go_to(other);
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).type("JOGURT").key(term::K_ENTER).type("Jogurt naturalny");
    keys().key(term::K_ENTER).key(term::K_CTRL_W);
    ASSERT_TRUE(goods::change_mater(args(false)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Skrót:"), std::string::npos);
    EXPECT_NE(shot.text.find("Czy cena BRUTTO ?"), std::string::npos);
    EXPECT_NE(shot.text.find("F2-Wybór gr./Jm/Waluty"), std::string::npos);
    const auto cards = records("11", "JOGURT", 1);
    ASSERT_EQ(cards.size(), 1u);
    const uint32_t r = cards[0].recno;
    EXPECT_EQ(stan().recno(), r);
    EXPECT_EQ(platform::rtrim(text(r, "nazwa_mat")), "Jogurt naturalny");
    EXPECT_EQ(platform::rtrim(text(r, "jm")), "szt");
    EXPECT_EQ(text(r, "waluta"), "PLN");
    EXPECT_EQ(text(r, "id_mater"), "0000001");
    EXPECT_EQ(text(r, "grupa"), "t");
    EXPECT_TRUE(field("stan_mag", r, "czy_brut").log());
    EXPECT_FALSE(area("stan_mag").table().file_locked());
}

// The goods card taken to a new warehouse (F6 in the goods list) is the same goods item there:
// what the form does not show of it (the margins, the maximum, the suppliers, the weights, the
// packaging kind and deposit) comes across from the card it is made from; only its quantity
// starts at 0.
TEST_F(CardEditor, ACardTakenToANewWarehouseKeepsWhatTheFormDoesNotShow) {
    const uint32_t source = card("BUTELKA", 1, 0, 12,
                                 {{"marza1", Value(20.0)},
                                  {"marza2", Value(15.0)},
                                  {"marza3", Value(10.0)},
                                  {"minimum", Value(5.0)},
                                  {"maximum", Value(50.0)},
                                  {"dostawca1", Value("    12")},
                                  {"dostawca3", Value("    34")},
                                  {"jakosc_rr", Value("klasa I")},
                                  {"waga_net", Value(0.5)},
                                  {"waga_brut", Value(0.75)},
                                  {"rodz_opak", Value("K")},
                                  {"kaucyjne", Value("Butelka")},
                                  {"dok_kauc", Value(true)}});
    stan().go_to(source);
    goods::ChangeMaterArgs a;
    a.zn1 = 1;
    a.bylo_f6 = true;
    a.set_nr_mag = 2;
    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(goods::change_mater(a));
    const auto cards = records("11", "BUTELKA", 2);
    ASSERT_EQ(cards.size(), 1u);
    const uint32_t r = cards[0].recno;
    EXPECT_EQ(num(r, "ilosc"), 0);
    for (const char* f :
         {"marza1", "marza2", "marza3", "minimum", "maximum", "waga_net", "waga_brut"})
        EXPECT_EQ(num(r, f), num(source, f)) << f;
    for (const char* f :
         {"dostawca1", "dostawca2", "dostawca3", "jakosc_rr", "rodz_opak", "kaucyjne"})
        EXPECT_EQ(text(r, f), text(source, f)) << f;
    EXPECT_TRUE(field("stan_mag", r, "dok_kauc").log());
    EXPECT_EQ(keys().pending(), 0u);
}

// F6 on the minimum price of a card being created: the goods item has no purchase price of its
// own yet, so the coefficient gives no minimum price; the lots of the card the list stood on
// (another goods item, 10.00 at 150 % would give 15.00) are not its prices.
TEST_F(CardEditor, ANewCardsMinimumPriceIsNotTakenFromAnotherGoodsItem) {
    card_mode(false);
    const uint32_t other = card("INNY", 1, 0, 5);
    analytic("INNY", 1, 10, 5);
    stan().go_to(other);
    stock_testing::ScreenShot window;
    keys().type("JOGURT").key(term::K_ENTER).type("Jogurt naturalny").key(term::K_ENTER);
    // VAT, the gross flag, the classification, then the minimum price.
    enter_through(3);
    keys().key(term::K_F6).action(window.take()).type("150").key(term::K_ENTER);
    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(goods::change_mater(args(false)));
    EXPECT_NE(window.text.find("Wprowadź współczynnik"), std::string::npos) << window.text;
    const auto cards = records("11", "JOGURT", 1);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(num(cards[0].recno, "mar_cmin"), 150);
    EXPECT_EQ(num(cards[0].recno, "csp_min"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// A new card saved by a station killed before each change it makes to a file: the register
// then holds the card whole or not at all, never a blank card, and its indexes agree with it.
TEST_F(CardEditor, KilledAtEveryFileChangeANewCardIsWholeOrAbsent) {
    const uint32_t other = card("INNY", 1);
    db::areas().close_all();
    const auto reopen = [] {
        ASSERT_TRUE(db::_open_set(
            "STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE|OPAKOW|ZAMIEN|KODYKRES|MATGRUPY|MATKONTA|CEN_TOW|"
            "KNT_OPAK|ZAMOW",
            ""));
    };
    int saved = 0;
    zel_test::KillLoop loop;
    loop.folder = folder->path();
    loop.limit = 400;
    loop.child = [&](int n) {
        reopen();
        stan().go_to(other);
        keys().type("JOGURT").key(term::K_ENTER).type("Jogurt naturalny");
        keys().key(term::K_ENTER).key(term::K_CTRL_W);
        zel_test::die_at_file_change(n);
        return goods::change_mater(args(false));
    };
    loop.check = [&](const zel_test::KillRun& run) {
        reopen();
        ASSERT_FALSE(HasFatalFailure());
        db::WorkArea& s = stan();
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            EXPECT_NE(platform::rtrim(text(r, "material")), "") << "a blank record " << r;
            EXPECT_NE(platform::rtrim(text(r, "filt")), "") << "a blank record " << r;
        }
        const auto cards = records("11", "JOGURT", 1);
        ASSERT_LE(cards.size(), 1u);
        if (!run.killed) {
            EXPECT_EQ(cards.size(), 1u);
        }
        if (!cards.empty()) {
            ++saved;
            EXPECT_EQ(platform::rtrim(text(cards[0].recno, "nazwa_mat")), "Jogurt naturalny");
            EXPECT_EQ(platform::rtrim(text(cards[0].recno, "jm")), "szt");
            EXPECT_EQ(text(cards[0].recno, "grupa"), "t");
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 3);
    EXPECT_GE(saved, 1);
}

TEST_F(CardEditor, ANewCardTakesTheRateTypedOrChosen) {
    struct Case {
        const char* name;
        std::vector<int> rate_keys;  // in the VAT field, after its text was cleared
        const char* symbol;
    } cases[] = {
        {"typed", {'8', '%', term::K_ENTER}, "T"},
        {"typed with a blank", {'5', ' ', '%', term::K_ENTER}, "O"},
        {"chosen with F2", {term::K_F2, term::K_DOWN, term::K_ENTER, term::K_ENTER}, "T"},
    };
    const uint32_t other = card("INNY", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stan().go_to(other);
        keys().type("NOWY").key(term::K_ENTER).type("Nowy towar").key(term::K_ENTER);
        keys().key(term::K_CTRL_Y);
        for (int k : c.rate_keys) keys().key(k);
        keys().key(term::K_CTRL_W);
        ASSERT_TRUE(goods::change_mater(args(false)));
        const auto cards = records("11", "NOWY", 1);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(text(cards[0].recno, "vat_symbol"), c.symbol);
        EXPECT_EQ(keys().pending(), 0u);
        delete_where("stan_mag", [](db::WorkArea& w) {
            return platform::rtrim(db::field_text(w, "material")) == "NOWY";
        });
    }
}

TEST_F(CardEditor, ARateNoneStandsForIsRefusedInTheField) {
    const uint32_t other = card("INNY", 1);
    stan().go_to(other);
    stock_testing::ScreenShot shot;
    keys().type("NOWY").key(term::K_ENTER).type("Nowy towar").key(term::K_ENTER);
    keys().key(term::K_CTRL_Y).type("17%").key(term::K_ENTER).action(shot.take());
    keys().key(term::K_ENTER).key(term::K_ESC);  // the message answered, the form left
    EXPECT_FALSE(goods::change_mater(args(false)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shot.text.find("Nieprawidłowa stawka VAT"), std::string::npos) << shot.text;
    EXPECT_TRUE(records("11", "NOWY", 1).empty());
}

TEST_F(CardEditor, EditGivenUpChangesNothing) {
    const uint32_t k = card("MLEKO", 1, 0, 0, {{"nazwa_mat", Value("Mleko")}});
    stan().go_to(k);
    keys().type("Kefir").key(term::K_ESC);
    EXPECT_FALSE(goods::change_mater(args(true)));
    EXPECT_EQ(platform::rtrim(text(k, "nazwa_mat")), "Mleko");
    EXPECT_EQ(stan().recno(), k);
}

// The advice window held open while a card is edited stands clear of the card's form: no label
// or field of the form is drawn over its lines, and its lines stay whole on the screen; the
// markup field leaves the currency's label whole.
TEST_F(CardEditor, TheAdviceWindowStandsClearOfTheForm) {
    const uint32_t k = card("MLEKO", 1, 0, 0, {{"nazwa_mat", Value("Mleko")}});
    stan().go_to(k);
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ESC);
    term::layout::watch(true);
    EXPECT_FALSE(goods::change_mater(args(true)));
    const std::vector<std::string> overlaps = term::layout::take_overlaps();
    term::layout::watch(false);
    for (const std::string& o : overlaps)
        EXPECT_TRUE(o.find("fiskaln") == std::string::npos && o.find("Waluta") == std::string::npos)
            << o;
    for (const char* line : {"Powinien on zostać ustalony w momencie dodania nowego przedmiotu.",
                             "są zgodne z dokumentacją urządzenia fiskalnego.",
                             "Dł. i zawartość pól są często ograniczane przez producenta."})
        EXPECT_NE(shown.find(line), std::string::npos) << shown;
    EXPECT_NE(shown.find("Skrót:"), std::string::npos) << shown;
}

// The code stands one blank after its label, where the goods panel under the form shows it:
// one column further on, the panel's first letter stayed before it ("AA000004").
TEST_F(CardEditor, TheShownCodeStandsOneBlankAfterItsLabel) {
    const uint32_t k = card("MLEKO", 1, 0, 0, {{"nazwa_mat", Value("Mleko")}});
    stan().go_to(k);
    std::string row;
    const int r = static_cast<int>(platform::memvar::num("_DefRows", term::maxrow() + 1)) - 13;
    keys().action([&] { row = term::text_at(r, 4, 14); }).key(term::K_ESC);
    EXPECT_FALSE(goods::change_mater(args(true)));
    EXPECT_EQ(row, "Skrót: MLEKO  ");
}

// A document being edited holds 2 of the card's 32: the card's quantity is not changed by the
// save, in either register, so neither a quantity nor a price line is logged.
TEST_F(CardEditor, EditSavedKeepsIdentifierAndLogsNothing) {
    for (bool cards : {false, true}) {
        SCOPED_TRACE(cards ? "without price history" : "with price history");
        card_mode(cards);
        std::remove(platform::fs::event_log_path().c_str());
        const uint32_t k = card(
            "MLEKO", cards ? 2 : 1, cards ? 5 : 0, 32,
            {{"nazwa_mat", Value("Mleko")}, {"id_mater", Value("0000042")}, {"zdjety", Value(2)}});
        stan().go_to(k);
        // The code is shown only: the name comes first; PgUp starts the form again with it kept.
        keys().key(term::K_CTRL_Y).type("Kefir").key(term::K_PGUP).key(term::K_CTRL_W);
        EXPECT_TRUE(goods::change_mater(args(true)));
        EXPECT_EQ(platform::rtrim(text(k, "nazwa_mat")), "Kefir");
        EXPECT_EQ(text(k, "id_mater"), "0000042");
        EXPECT_EQ(records("11", "MLEKO", cards ? 2 : 1).size(), 1u);
        EXPECT_EQ(num(k, "ilosc"), 32);
        EXPECT_EQ(num(k, "zdjety"), 2);
        EXPECT_TRUE(log_lines(6000).empty()) << log_lines(6000)[0];
        EXPECT_TRUE(log_lines(6001).empty());
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(CardEditor, SaveRefusedWhileTheRegisterIsLockedElsewhere) {
    const uint32_t other = card("INNY", 1);
    stan().go_to(other);
    {
        auto held = stock_testing::ForeignLock::table(area("stan_mag").table().path());
        keys().type("JOGURT").key(term::K_ENTER).type("Jogurt").key(term::K_ENTER);
        keys().key(term::K_CTRL_W);  // refused: the form again
        keys().key(term::K_ESC);
        EXPECT_FALSE(goods::change_mater(args(false)));
    }
    EXPECT_TRUE(records("11", "JOGURT", 1).empty());
    EXPECT_EQ(keys().pending(), 0u);
}

// Another station edits the card (its semaphore is held there): the edit is refused with the
// card named and the operator told why, and the card stays as it was.
TEST_F(CardEditor, ACardEditedAtAnotherStationIsRefusedWithAMessage) {
    const uint32_t k = card("MLEKO", 1, 0, 0, {{"nazwa_mat", Value("Mleko")}});
    const zel_test::ShortLockWait shorter;
    zel_test::StationHoldingRecord other(area("stan_mag").table().path(), k);
    ASSERT_TRUE(other.held());
    stan().go_to(k);
    std::string told;
    keys().action([&] { told = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(goods::change_mater(args(true)));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(told.find("Karta towaru MLEKO"), std::string::npos) << told;
    EXPECT_NE(told.find("jest w tej chwili edytowana na innym stanowisku."), std::string::npos)
        << told;
    EXPECT_NE(told.find("Spróbuj ponownie, gdy tamto stanowisko ją zwolni."), std::string::npos)
        << told;
    EXPECT_EQ(platform::rtrim(text(k, "nazwa_mat")), "Mleko");
}

TEST_F(CardEditor, DuplicateCodeIsRefusedInTheForm) {
    const uint32_t k = card("MLEKO", 1);
    stan().go_to(k);
    keys().type("MLEKO").key(term::K_ENTER).key(term::K_ENTER);  // message answered
    keys().key(term::K_ESC);
    EXPECT_FALSE(goods::change_mater(args(false)));
    EXPECT_EQ(records("11", "MLEKO", 1).size(), 1u);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(CardEditor, GrossFlagChangedConvertsThePrices) {
    struct Case {
        int choice;  // 1 convert, 2 keep, 3 give up
        double cena1;
        bool gross;
    } cases[] = {{1, 123, true}, {2, 100, true}, {3, 100, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.choice);
        const uint32_t k = card("NETTO", 1, 0, 0,
                                {{"cena1", Value(100)},
                                 {"vat_symbol", Value("S")},
                                 {"czy_brut", Value(false)},
                                 {"jm", Value("szt")}});
        stan().go_to(k);
        stock_testing::ScreenShot shot;
        keys().key(term::K_ENTER).key(term::K_ENTER).type("TAK").key(term::K_ENTER);
        for (int i = 1; i < c.choice; ++i) keys().key(term::K_RIGHT);
        keys().key(term::K_ENTER).action(shot.take()).key(term::K_CTRL_W);
        EXPECT_TRUE(goods::change_mater(args(true)));
        EXPECT_EQ(num(k, "cena1"), c.cena1);
        EXPECT_EQ(field("stan_mag", k, "czy_brut").log(), c.gross);
        if (c.choice == 1) {
            EXPECT_NE(shot.text.find("NETTO   1:"), std::string::npos);
        }
        EXPECT_EQ(keys().pending(), 0u);
        delete_where("stan_mag", [](db::WorkArea&) { return true; });
    }
}

TEST_F(CardEditor, OneLetterAnswersTheGrossQuestion) {
    struct Case {
        const char* typed;
        bool was_gross, gross;
    } cases[] = {{"T", false, true}, {"N", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const uint32_t k = card("NETTO", 1, 0, 0,
                                {{"cena1", Value(100)},
                                 {"vat_symbol", Value("S")},
                                 {"czy_brut", Value(c.was_gross)},
                                 {"jm", Value("szt")}});
        stan().go_to(k);
        keys().key(term::K_ENTER).key(term::K_ENTER).type(c.typed).key(term::K_ENTER);
        keys().key(term::K_RIGHT).key(term::K_ENTER);  // the prices kept as they are
        keys().key(term::K_CTRL_W);
        EXPECT_TRUE(goods::change_mater(args(true)));
        EXPECT_EQ(field("stan_mag", k, "czy_brut").log(), c.gross);
        EXPECT_EQ(num(k, "cena1"), 100);
        EXPECT_EQ(keys().pending(), 0u);
        delete_where("stan_mag", [](db::WorkArea&) { return true; });
    }
}

}  // namespace
namespace {

// The row under the sale prices shows their other form, its label saying which: the net form
// of gross prices, the gross form of net ones, from the form's start and after a price is
// typed, whatever the goods list showed on that row for the card under its cursor.
TEST_F(CardEditor, TheOtherPriceRowIsLabelledByTheFormItShows) {
    const struct {
        bool gross;
        const char* stale;  // the list's label for the card under its cursor
        const char* label;
        const char* other;  // 6.00 at 5% in the other form
    } cases[] = {{true, "BRUTTO  1:", "NETTO   1:", "5.71"},
                 {false, "NETTO   1:", "BRUTTO  1:", "6.30"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        set("sp_czy_br", Value(c.gross));
        const uint32_t other = card("INNY", 1);
        stan().go_to(other);
        term::put_text(25 - 8, 4, c.stale, term::pair_attr(38, 1));
        std::string at_start, typed;
        keys().action([&] { at_start = term::text_at(25 - 8, 0, 80); });
        keys().type("NOWY").key(term::K_ENTER).type("Nowy towar").key(term::K_ENTER);
        keys().key(term::K_CTRL_Y).type("5%").key(term::K_ENTER);
        for (int i = 0; i < 5; ++i) keys().key(term::K_ENTER);  // on to the first sale price
        keys().type("6").key(term::K_ENTER).action([&] { typed = term::text_at(25 - 8, 0, 80); });
        keys().key(term::K_CTRL_W);
        ASSERT_TRUE(goods::change_mater(args(false)));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(at_start.find(c.label), std::string::npos) << at_start;
        EXPECT_NE(typed.find(c.label), std::string::npos) << typed;
        EXPECT_NE(typed.find(c.other), std::string::npos) << typed;
        const auto cards = records("11", "NOWY", 1);
        ASSERT_EQ(cards.size(), 1u);
        EXPECT_EQ(num(cards[0].recno, "cena1"), 6);
        EXPECT_EQ(field("stan_mag", cards[0].recno, "czy_brut").log(), c.gross);
        delete_where("stan_mag", [](db::WorkArea&) { return true; });
    }
}

}  // namespace

// The classification field edits the code the parameter names, as the parameter screen stores
// it: 1 the PKWiU code, 2 the SWW code; the other code is left as it was.
TEST_F(CardEditor, TheClassificationFieldEditsTheCodeTheParameterChooses) {
    const struct {
        double sp_pkwiu;
        const char* shown;  // the field's value on entry
        const char* pkwiu;  // the card's codes afterwards
        const char* sww;
    } cases[] = {
        {1, "11.11", "33.33", "22.22"},
        {2, "22.22", "11.11", "33.33"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sp_pkwiu);
        term::cls();  // the list the card stands over draws itself again between the cards
        set("sp_pkwiu", Value(c.sp_pkwiu));
        const std::string mat = c.sp_pkwiu == 1 ? "PKW" : "SWW";
        const uint32_t k = card(mat.c_str(), 1, 0, 0,
                                {{"nazwa_mat", Value("Mleko")},
                                 {"vat_symbol", Value("S")},
                                 {"pkwiu", Value("11.11")},
                                 {"sww", Value("22.22")}});
        stan().go_to(k);
        std::string field;
        // The name, the rate and the gross flag, then the classification field.
        keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
        keys().action([&] { field = term::screen_text(); }).key(term::K_CTRL_Y).type("33.33");
        keys().key(term::K_CTRL_W);
        try {
            EXPECT_TRUE(goods::change_mater(args(true)));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(platform::alltrim(text(k, "pkwiu")), c.pkwiu);
        EXPECT_EQ(platform::alltrim(text(k, "sww")), c.sww);
        EXPECT_NE(field.find(c.shown), std::string::npos) << field;
    }
}

namespace {

// A goods card saved while the delivery-order browse holds its tables open names the order
// item's goods only when it was made for the item being resolved (from the goods search of the
// order's items). A card saved later, while the document made from an order is edited (from the
// goods list of a line), is no goods of any order item: the item the items table stands on,
// perhaps of another order, keeps its goods code.
TEST_F(CardEditor, ACardSavedWhileNoOrderItemIsResolvedLeavesTheOrderItems) {
    for (const char* name : {"DELNAGL", "DELPOZ"}) {
        const platform::suite::TableSchema* s = platform::suite::find_schema(name);
        ASSERT_NE(s, nullptr);
        platform::suite::create_table(dir, *s);
        db::areas().open(platform::suite::table_file(dir, name), name, {.exclusive = true}, 0,
                         false);
    }
    add("DELNAGL", {{"hdo_onbr", Value("ZL/2")}});
    add("DELPOZ", {{"onbr", Value("ZL/2")}, {"nbr", Value(1.0)}, {"material", Value("KAKAO")}});
    db::WorkArea& p = area("DELPOZ");
    p.go_top();
    ASSERT_TRUE(orders::czy_delord());
    keys().type("JOGURT").key(term::K_ENTER).type("Jogurt naturalny");
    keys().key(term::K_ENTER).key(term::K_CTRL_W);
    ASSERT_TRUE(goods::change_mater(args(false)));
    p.go_top();
    EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), "KAKAO");
    // The same card saved for the item being resolved names it.
    {
        const orders::DeliveryItemResolved resolving(p.recno());
        stan().go_to(records("11", "JOGURT", 1)[0].recno);
        keys().key(term::K_CTRL_W);
        ASSERT_TRUE(goods::change_mater(args(true)));
    }
    p.go_top();
    EXPECT_EQ(platform::alltrim(db::field_text(p, "material")), "JOGURT");
    EXPECT_EQ(orders::delord_item_resolved(), 0u);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
