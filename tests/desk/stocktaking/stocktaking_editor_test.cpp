// The stocktaking editor's copying keys driven by keys through INWENTAR: F9 copies the items
// of chosen saved documents onto the new stocktaking (summed into equal rows when asked), and
// the barcode reader per FIFO spreads a counted quantity over the goods' lots. The work table
// is read at the moment the keys reach it.
#include <memory>

#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"
#include "tests/support/other_station.h"

using namespace stocktaking_testing;

namespace {

namespace k = platform::term;

class StocktakingEditor : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        // The stock copy's generator keeps its settings (GEN.KT3) in the report folder: the
        // test's own data folder, removed with it, never the folder the tests run from.
        kept_report_folder = platform::tk::report_folder();
        platform::tk::set_report_folder(dir);
        ASSERT_TRUE(documents::przep_dok());
        set("p_query", Value(1));
    }
    void TearDown() override {
        platform::tk::set_report_folder(kept_report_folder);
        Stocktaking::TearDown();
    }
    std::string kept_report_folder;
    // The work table's rows as "material warehouse price quantity lp_dodat".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        db::WorkArea& t = area("tymczas");
        db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
        t.set_order(0);
        for (t.go_top(); !t.eof(); t.skip(1)) {
            if (t.table().deleted()) continue;
            out.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "magazyn"), 3)) + " " +
                          platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2)) + " " +
                          qty(db::field_num(t, "ilosc")) + " " + qty(db::field_num(t, "lp_dodat")));
        }
        return out;
    }
    // A new stocktaking: its header as proposed, its first item typed in the form that opens
    // at once: B at 5.00 counted 1.
    void open_new(bool balance = false) {
        for (int i = 0; i < 3; ++i) keys().key(k::K_ENTER);  // kind, date, number
        keys().key(balance ? ' ' : k::K_ENTER);              // the opening balance
        keys().type("B").key(k::K_ENTER);
        keys().key(k::K_ENTER);  // B in warehouse 1 from the goods list
        keys().type("5").key(k::K_ENTER);
        keys().type("1").key(k::K_ENTER);
    }
    uint32_t card_of(const char* material) {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r : live("stan_mag")) {
            s.go_to(r);
            if (platform::alltrim(db::field_text(s, "material")) == material &&
                db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1)
                return r;
        }
        return 0;
    }
    // The stocktaking given up (nothing is saved).
    void give_up() { keys().key(k::K_ESC); }
};

TEST_F(StocktakingEditor, F9CopiesTheItemsOfTheChosenDocumentsSummedWhenAsked) {
    ASSERT_TRUE(save_count({{"A", 2, 2.0}, {"B", 1, 5.0}, {"A", 3, 2.0}}));
    const std::string source = stocktaking_ref();
    struct Case {
        const char* name;
        std::string chosen;
        int answer;  // to "Czy sumować powtarzające się pozycje ?"
        std::vector<std::string> rows;
        double suma_wart;
    };
    const Case cases[] = {
        // The row typed by hand stays; summed into, it keeps its number.
        {"summed", "!" + source, 'T', {"B 1 5.00 2 1", "A 1 2.00 5 2"}, 20},
        {"not summed",
         "!" + source,
         'N',
         {"B 1 5.00 1 1", "A 1 2.00 2 2", "B 1 5.00 1 3", "A 1 2.00 3 4"},
         20},
        {"a document gone: said, the others copied",
         "!" + source + "!  9999",
         'T',
         {"B 1 5.00 2 1", "A 1 2.00 5 2"},
         20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        double suma = -1;
        platform::Seam<std::string()>::StandIn chosen(stock::wyb_dok_inw, [&] { return c.chosen; });
        open_new();
        keys().key(k::K_F9).key(c.answer);
        if (c.chosen.size() > 7) keys().key(k::K_ENTER);  // the missing document's message
        keys().action([&] {
            seen = rows();
            suma = mv::num("suma_wart");
        });
        give_up();
        stock::inwentar(1);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(seen, c.rows);
        EXPECT_DOUBLE_EQ(suma, c.suma_wart);
    }
}

// Copied rows summed are worth their summed quantity at the price to the grosz: A 1.25 and 0.3
// at 2.00 make A 1.55, worth 3.10; with B 1 at 5.00 typed first the stocktaking holds 8.10.
TEST_F(StocktakingEditor, F9SummedRowsOfPartsOfAUnitAreValuedToTheGrosz) {
    ASSERT_TRUE(save_count({{"A", 1.25, 2.0}, {"A", 0.3, 2.0}}));
    const std::string source = stocktaking_ref();
    std::vector<std::string> seen;
    double suma = -1, wartosc = -1;
    platform::Seam<std::string()>::StandIn chosen(stock::wyb_dok_inw, [&] { return "!" + source; });
    open_new();
    keys().key(k::K_F9).key('T');
    keys().action([&] {
        seen = rows();
        suma = mv::num("suma_wart");
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip(1))
            if (platform::alltrim(db::field_text(t, "material")) == "A")
                wartosc = db::field_num(t, "wartosc_p");
    });
    give_up();
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"B 1 5.00 1 1", "A 1 2.00 1.55 2"}));
    EXPECT_DOUBLE_EQ(wartosc, 3.10);
    EXPECT_DOUBLE_EQ(suma, 8.10);
}

// A kind's name as long as the kinds register holds it stops before the date: its first 21
// letters (a Polish letter counted as one) from column 26, column 47 blank, "Data:" at 48.
TEST_F(StocktakingEditor, ALongKindNameStopsBeforeTheDate) {
    db::WorkArea& b = area("baza_dok");
    {
        db::AreaGuard g(b.number());
        b.set_order(1);
        ASSERT_TRUE(b.seek(Value("00011In ")));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(b, "nazwa_dok", Value("Inwentaryzacja ksie`gowa magazynu nr 2"));
        b.table().flush_record();
        db::_db_unlock(0);
    }
    std::string row;
    keys().key(k::K_ENTER);  // the kind
    keys().action([&] { row = platform::term::text_at(3, 26, 27); });
    keys().key(k::K_ESC);  // the date: the stocktaking given up
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(row, "Inwentaryzacja księgo Data:");
}

// F9 through the document picker itself: the kind, the period as proposed, the document marked
// with Ins and taken with Enter; its items come onto the new stocktaking.
TEST_F(StocktakingEditor, F9CopiesTheDocumentMarkedInThePicker) {
    ASSERT_TRUE(save_count({{"A", 2, 2.0}}));
    std::vector<std::string> seen;
    std::string screen;
    open_new();
    keys().key(k::K_F9).key(k::K_ENTER).key(k::K_ENTER).key(k::K_CTRL_W);
    keys().action([&] { screen = platform::term::screen_text(); });
    keys().key(k::K_INS).key(k::K_ENTER).key('T');
    keys().action([&] { seen = rows(); });
    give_up();
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"B 1 5.00 1 1", "A 1 2.00 2 2"})) << screen;
}

// F9 on a stocktaking that has no item yet: the copied items are shown in the browse at once,
// with the document's value in the footer.
TEST_F(StocktakingEditor, F9OnAnEmptyStocktakingShowsTheCopiedItems) {
    ASSERT_TRUE(save_count({{"A", 2, 2.25}}));
    const std::string source = stocktaking_ref();
    platform::Seam<std::string()>::StandIn chosen(stock::wyb_dok_inw, [&] { return "!" + source; });
    set("p_query", Value(2));
    std::string before, after;
    for (int i = 0; i < 3; ++i) keys().key(k::K_ENTER);  // kind, date, number
    keys().key(k::K_ENTER);                              // the opening balance
    keys().key('N');                                     // no first item
    keys().action([&] { before = platform::term::screen_text(); });
    keys().key(k::K_F9).key('T');
    keys().action([&] { after = platform::term::screen_text(); });
    give_up();
    keys().key('T');  // the stocktaking given up
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(before.find("RAZEM"), std::string::npos) << before;
    EXPECT_EQ(before.find("2.25"), std::string::npos) << before;
    EXPECT_NE(after.find("2.25"), std::string::npos) << after;
    EXPECT_NE(after.find("4.50"), std::string::npos) << after;  // RAZEM WARTOŚĆ
}

// The reader per FIFO: A's code read in the item browse; the quantity typed in its window
// spreads over A's lots (2.00 x 4, then 3.00 x 6) from the newest back, what no lot takes going
// to the newest lot's price.
TEST_F(StocktakingEditor, TheReaderPerFifoSpreadsTheCountOverTheLotsFromTheNewest) {
    set("sp_cz_kres", Value(4));
    set("sp_inkrefi", Value(true));
    set("sp_mag_szu", Value(1));  // codes are sought in warehouse 1
    set("sp_ilosc", Value(3));
    change(card_of("A"), {{"kodpaskowy", Value("5901234123457")}});
    struct Case {
        const char* name;
        std::vector<int> quantity;  // the keys in the quantity window
        bool added;
        std::vector<std::string> rows;
        double suma;  // the stocktaking's value: B 1 at 5.00 and the shares at their prices
    };
    const Case cases[] = {
        {"within the lots",
         {'8', k::K_ENTER},
         true,
         {"B 1 5.00 1 1", "A 1 3.00 6 2", "A 1 2.00 2 3"},
         27.00},
        {"beyond the lots",
         {'1', '2', k::K_ENTER},
         true,
         {"B 1 5.00 1 1", "A 1 3.00 8 2", "A 1 2.00 4 3"},
         37.00},
        // 2.3 at 2.00 is worth 4.60 to the grosz.
        {"parts of a unit",
         {'8', '.', '3', k::K_ENTER},
         true,
         {"B 1 5.00 1 1", "A 1 3.00 6 2", "A 1 2.00 2.3 3"},
         27.60},
        {"given up", {k::K_ESC}, false, {"B 1 5.00 1 1"}, 5.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        double suma = -1;
        ScreenShot window;
        open_new();
        // In the browse: the reader's burst, then nothing for a moment.
        keys().action([this] { keys().typed_ahead(); });
        keys().type("5901234123457").pause();
        keys().action(window.take());
        for (int key : c.quantity) keys().key(key);
        if (c.added) keys().key(k::K_ENTER);  // "Towar został dodany!"
        keys().action([&] {
            seen = rows();
            suma = mv::num("suma_wart");
        });
        give_up();
        stock::inwentar(1);
        keys().typed_ahead(false);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(window.text.find("Wprowadź ilość towaru"), std::string::npos) << window.text;
        EXPECT_EQ(seen, c.rows);
        EXPECT_DOUBLE_EQ(suma, c.suma);
    }
}

// A surplus beyond the lots joins the first share the split made, never a sold-out lot nor a
// lot already counted in full: A's newest lot 4.00 is sold out.
TEST_F(StocktakingEditor, TheReaderPerFifoPutsASurplusOnTheFirstShare) {
    set("sp_cz_kres", Value(4));
    set("sp_inkrefi", Value(true));
    set("sp_mag_szu", Value(1));
    set("sp_ilosc", Value(3));
    change(card_of("A"), {{"kodpaskowy", Value("5901234123457")}});
    lot("A", 1, 4.0, 0, 3);
    struct Case {
        const char* name;
        std::vector<std::vector<int>> reads;  // the quantity typed at each read
        std::vector<std::string> rows;
        double suma_wart;
    };
    const Case cases[] = {
        {"surplus onto the newest lot in stock",
         {{'1', '5', k::K_ENTER}},
         {"B 1 5.00 1 1", "A 1 3.00 11 2", "A 1 2.00 4 3"},
         46},
        {"the newest lot counted in full",
         {{'6', k::K_ENTER}, {'5', k::K_ENTER}},
         {"B 1 5.00 1 1", "A 1 3.00 6 2", "A 1 2.00 5 3"},
         33},
        {"every lot counted in full",
         {{'1', '0', k::K_ENTER}, {'2', k::K_ENTER}},
         {"B 1 5.00 1 1", "A 1 3.00 6 2", "A 1 2.00 4 3", "A 1 3.00 2 4"},
         37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        double suma = -1;
        open_new();
        keys().action([this] { keys().typed_ahead(); });
        for (const auto& read : c.reads) {
            keys().type("5901234123457").pause();
            for (int key : read) keys().key(key);
            keys().key(k::K_ENTER);  // "Towar został dodany!"
        }
        keys().action([&] {
            seen = rows();
            suma = mv::num("suma_wart");
        });
        give_up();
        stock::inwentar(1);
        keys().typed_ahead(false);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(seen, c.rows);
        EXPECT_NEAR(suma, c.suma_wart, 1e-9);
    }
}

// A share the work table refuses (another station holds the record the second share would
// become) makes the entry a failure: the reader says the error and the line that was refused,
// never "Towar został dodany!" with part of the count missing.
TEST_F(StocktakingEditor, TheReaderPerFifoSaysAnErrorWhenALaterShareIsRefused) {
    set("sp_cz_kres", Value(4));
    set("sp_inkrefi", Value(true));
    set("sp_mag_szu", Value(1));
    set("sp_ilosc", Value(3));
    change(card_of("A"), {{"kodpaskowy", Value("5901234123457")}});
    std::unique_ptr<zel_test::StationHolding> other;
    ScreenShot message;
    std::vector<std::string> seen;
    open_new();
    // The work table opened shared in its area, as a table of the data folder would be, and
    // the record after the next one held by another station.
    keys().action([&] {
        db::WorkArea& t = area("tymczas");
        const int number = t.number(), order = t.order_number();
        const std::string path = t.table().path();
        const uint32_t next = t.table().record_count() + 2;
        db::areas().close(number);
        db::areas().open(path, "tymczas", {}, number, true);
        area("tymczas").set_order(order);
        db::areas().select_area(number);
        other = std::make_unique<zel_test::StationHolding>([path, next] {
            db::areas().close_all();
            const int n = db::areas().open(path, "held", {}, 0, true);
            return db::areas().area(n)->table().lock_record(next);
        });
        ASSERT_TRUE(other->held());
    });
    keys().action([this] { keys().typed_ahead(); });
    keys().type("5901234123457").pause();
    keys().key('8').key(k::K_ENTER);  // 3.00 x 6, then 2.00 x 2 refused
    keys().action(message.take());
    keys().key(k::K_ENTER);
    keys().action([&] {
        seen = rows();
        other.reset();
    });
    give_up();
    stock::inwentar(1);
    keys().typed_ahead(false);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(message.text.find("Błąd w trakcie dodawania pozycji wg FIFO!"), std::string::npos)
        << message.text;
    EXPECT_NE(message.text.find("Nie dodany rekord w bazie TYMCZAS"), std::string::npos)
        << message.text;
    EXPECT_EQ(message.text.find("Towar został dodany!"), std::string::npos) << message.text;
    EXPECT_EQ(seen, (std::vector<std::string>{"B 1 5.00 1 1", "A 1 3.00 6 2"}));
}

// F7 copies goods from stock: with price history every lot of the branch whose card exists
// becomes a row carrying its card's VAT symbol (services and a lot without its card are left
// out), either only the goods, warehouse and price not on the document yet or all of them, with
// the stock quantities numbered after the highest number on the document, or with none. An
// opening balance walks the cards instead and leaves out the goods sold by their components.
TEST_F(StocktakingEditor, F7CopiesTheLotsOfTheStockRegisterOntoTheStocktaking) {
    change(card_of("A"), {{"vat_symbol", Value("B")}});
    card("S", 1, 0, 3, {{"grupa", Value("u")}});
    analytic("S", 1, 7.0, 3, {{"grupa", Value("u")}});
    analytic("C", 1, 4.0, 2);                                                // its card is gone
    card("D", 1, 6.0, 0);                                                    // a card without lots
    card("R", 1, 0, 0, {{"typ_rec", Value(2)}, {"skladniki", Value("X")}});  // sold by parts
    analytic("R", 1, 8.0, 1);
    struct Case {
        const char* name;
        bool balance;
        std::vector<int> answers;  // copy?, quantities?, then the run's keys
        std::vector<std::string> rows;
        double suma_wart;
        const char* message;  // the closing message's count, "" when none
    };
    const Case cases[] = {
        {"only new, with quantities",
         false,
         {'T', 'T', k::K_F10, 'T'},
         {"B 1 5.00 1 1", "A 1 2.00 4 2 B", "A 1 3.00 6 3 B", "R 1 8.00 1 4 "},
         39,
         "Liczba towarów na dokumencie: 4"},
        {"all, without quantities",
         false,
         {'T', 'N', k::K_F10, 'W'},
         {"B 1 5.00 1 1", "A 1 2.00 0 0 B", "A 1 3.00 0 0 B", "B 1 5.00 0 0 ", "R 1 8.00 0 0 "},
         5,
         "Liczba towarów na dokumencie: 5"},
        {"given up at the treatment", false, {'T', 'T', k::K_F10, 'R'}, {"B 1 5.00 1 1"}, 5, ""},
        {"the copy declined", false, {'N'}, {"B 1 5.00 1 1"}, 5, ""},
        // An opening balance walks the cards: the lots of each, or a card without lots itself
        // (A and B in warehouse 2 have none).
        {"opening balance, only new",
         true,
         {'T', 'T', k::K_F10, 'T'},
         {"B 1 5.00 1 1", "A 1 2.00 4 2 B", "A 1 3.00 6 3 B", "D 1 6.00 0 0 ", "A 2 0.00 0 0 ",
          "B 2 0.00 0 0 "},
         31,
         "Liczba towarów na dokumencie: 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        double suma = -1;
        ScreenShot closing;
        open_new(c.balance);
        keys().key(k::K_F7);
        for (int key : c.answers) keys().key(key);
        if (*c.message) {
            keys().action(closing.take());
            keys().key(k::K_ENTER);
        }
        // The generator's screen, back after the run (or the run given up).
        if (std::find(c.answers.begin(), c.answers.end(), k::K_F10) != c.answers.end())
            keys().action([] {}).key(k::K_ESC);
        keys().action([&] {
            seen = rows();
            db::WorkArea& t = area("tymczas");
            db::KeepArea keep(&t, db::KeepArea::kOrderRecord);
            t.set_order(0);
            size_t i = 0;
            for (t.go_top(); !t.eof(); t.skip(1)) {
                if (t.table().deleted()) continue;
                if (i > 0 && i < seen.size())
                    seen[i] += " " + platform::alltrim(db::field_text(t, "vat_symbol"));
                ++i;
            }
            suma = mv::num("suma_wart");
        });
        give_up();
        stock::inwentar(1);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(seen, c.rows);
        EXPECT_DOUBLE_EQ(suma, c.suma_wart);
        if (*c.message) {
            EXPECT_NE(closing.text.find(c.message), std::string::npos) << closing.text;
        }
    }
}

// The generator's "Par.dod." (F7 there) sets how goods already on the document are treated:
// leaving it by Esc keeps "Po zapytaniu", so the choice box is still asked; leaving it by
// Ctrl+W keeps the choice made on it ("Wszystkie" or "Tylko nowe"), asked no more. (Ctrl+W is
// inert only while the stocktaking's header is read.)
TEST_F(StocktakingEditor, EscOnTheStockCopyParameterKeepsTheTreatmentQuestion) {
    struct Case {
        const char* name;
        std::vector<int> run;  // in the generator
        std::vector<std::string> rows;
    };
    const std::vector<std::string> all = {"B 1 5.00 1 1", "A 1 2.00 0 0", "A 1 3.00 0 0",
                                          "B 1 5.00 0 0"};
    const Case cases[] = {
        {"Esc keeps the question", {k::K_F7, ' ', ' ', k::K_ESC, k::K_F10, 'W'}, all},
        // The kept choice asks whether to add the goods before the run.
        {"Ctrl+W keeps all", {k::K_F7, ' ', ' ', k::K_CTRL_W, k::K_F10, 'T'}, all},
        {"Ctrl+W keeps only new",
         {k::K_F7, ' ', k::K_CTRL_W, k::K_F10, 'T'},
         {"B 1 5.00 1 1", "A 1 2.00 0 0", "A 1 3.00 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> seen;
        open_new();
        keys().key(k::K_F7).key('T').key('N');
        for (int key : c.run) keys().key(key);
        keys().key(k::K_ENTER);              // the closing message
        keys().action([] {}).key(k::K_ESC);  // the generator's screen, back after the run
        keys().action([&] { seen = rows(); });
        give_up();
        stock::inwentar(1);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(seen, c.rows);
    }
}

// The copy in the order by goods type (the fifth of the generator's orders): M, of another type,
// comes first, and every lot of both types is copied although the cards lie between them.
TEST_F(StocktakingEditor, F7InTheOrderByTypeCopiesTheLotsOfEveryType) {
    // The generator keeps the order chosen in the report folder: this test's own (the fixture).
    card("M", 1, 0, 2, {{"grupa", Value("m")}});
    analytic("M", 1, 9.0, 2, {{"grupa", Value("m")}});
    std::vector<std::string> seen;
    open_new();
    keys().key(k::K_F7).key('T').key('N');
    keys().key(k::K_F5);  // the order
    for (int i = 0; i < 4; ++i) keys().key(k::K_DOWN);
    keys().key(k::K_ENTER).key(k::K_F10).key('W');
    keys().key(k::K_ENTER);              // the closing message
    keys().action([] {}).key(k::K_ESC);  // the generator's screen, back after the run
    keys().action([&] { seen = rows(); });
    give_up();
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"B 1 5.00 1 1", "M 1 9.00 0 0", "A 1 2.00 0 0",
                                              "A 1 3.00 0 0", "B 1 5.00 0 0"}));
}

}  // namespace

namespace {

// The row of the screen holding the text, -1 when none does.
int row_of(const std::string& screen, const std::string& text) {
    int row = 0;
    size_t start = 0;
    for (size_t end; (end = screen.find('\n', start)) != std::string::npos; start = end + 1, ++row)
        if (screen.substr(start, end - start).find(text) != std::string::npos) return row;
    return -1;
}

// A line added with Ins is shown on the row under the lines entered before it, which stay in
// view: the browse is not left with the new line alone at its top.
TEST_F(StocktakingEditor, AnAddedItemIsShownUnderTheEarlierOnes) {
    open_new();  // B at 5.00 counted 1
    for (const char* price : {"2", "3"})
        keys()
            .key(k::K_INS)
            .type("A")
            .key(k::K_ENTER)
            .key(k::K_ENTER)
            .type(price)
            .key(k::K_ENTER)
            .type("4")
            .key(k::K_ENTER);
    std::string screen;
    keys().action([&] { screen = platform::term::screen_text(); });
    give_up();
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    const int b = row_of(screen, "5.00"), a2 = row_of(screen, "2.00"), a3 = row_of(screen, "3.00");
    ASSERT_GE(b, 0) << screen;
    EXPECT_EQ(a2, b + 1) << screen;
    EXPECT_EQ(a3, b + 2) << screen;
}

}  // namespace

namespace {

// Items typed into the stocktaking are numbered in the order they come, those with a quantity
// 1, 2, ... after the highest number present, those counted 0 without a number.
TEST_F(StocktakingEditor, TypedItemsTakeTheNextAdditionalNumberUnlessCountedZero) {
    open_new();  // B at 5.00 counted 1
    for (const char* count : {"4", "0", "2"})
        keys()
            .key(k::K_INS)
            .type("A")
            .key(k::K_ENTER)
            .key(k::K_ENTER)
            .type("2")
            .key(k::K_ENTER)
            .type(count)
            .key(k::K_ENTER);
    std::vector<std::string> seen;
    keys().action([&] { seen = rows(); });
    give_up();
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"B 1 5.00 1 1", "A 1 2.00 4 2", "A 1 2.00 0 0",
                                              "A 1 2.00 2 3"}));
}

}  // namespace

namespace {

// An emitted stocktaking (A counted 5 at 2.00 against the book's 4: difference +1, the lot at 5)
// continued in the editor and saved with Ctrl+W: a count sheet entered again with F9 (summed
// into the counted row or added as rows of its own), a row typed in with Ins, or the stock
// copied with its quantities by F7 is counted on top of what was counted of its goods, price
// and warehouse; of goods not counted before, the row's count takes the place of the book's
// quantity. The difference records hold the whole movement from the book, whatever the copy's
// summing answer.
TEST_F(StocktakingEditor, ARowAddedToAnEmittedStocktakingReachesStockAndItsDifference) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // in the item browse, before Ctrl+W
        std::vector<std::string> items;
        std::multiset<std::string> diffs;
        std::vector<double> lots_a;
        double card_a, card_b, value;
    };
    const std::multiset<std::string> a_to_10{"A 1 2.00 6 k0"};
    const Case cases[] = {
        {"copied, not summed",
         {k::K_F9, 'N'},
         {"A 1 2.00 5 1/1", "A 1 2.00 5 2/2"},
         a_to_10,
         {10, 6},
         16,
         5,
         20},
        {"copied, summed", {k::K_F9, 'T'}, {"A 1 2.00 10 1/1"}, a_to_10, {10, 6}, 16, 5, 20},
        {"typed in",
         {k::K_INS, 'A', k::K_ENTER, k::K_ENTER, '2', k::K_ENTER, '5', k::K_ENTER},
         {"A 1 2.00 5 1/1", "A 1 2.00 5 2/2"},
         a_to_10,
         {10, 6},
         16,
         5,
         20},
        // Every lot of the register with what it holds: A 2.00 x 5, A 3.00 x 6, B 5.00 x 5.
        // A at 2.00 was counted, so its copy is counted on top (10); A at 3.00 and B were not,
        // and their copies count what the book holds: no difference, stock as it was.
        {"the stock copied with its quantities",
         {k::K_F7, 'T', 'T', k::K_F10, 'W', k::K_ENTER, k::K_ESC},
         {"A 1 2.00 5 1/1", "A 1 2.00 5 2/2", "A 1 3.00 6 3/3", "B 1 5.00 5 4/4"},
         a_to_10,
         {10, 6},
         16,
         5,
         63},
        // B (5 on the book at 5.00) was not counted: typed in at 3, its stock becomes the
        // count, 3, with a shortage of 2; A stays as the emission left it.
        {"typed in, goods not counted before",
         {k::K_INS, 'B', k::K_ENTER, k::K_ENTER, '5', k::K_ENTER, '3', k::K_ENTER},
         {"A 1 2.00 5 1/1", "B 1 5.00 3 2/2"},
         {"A 1 2.00 1 k0", "B 1 5.00 -2 k0"},
         {5, 6},
         11,
         3,
         25},
        // B typed in twice: 5, as the book holds, then 2 more; the second row is counted on
        // top of the first, stock 7 and a surplus of 2.
        {"typed in twice, goods not counted before",
         {k::K_INS, 'B', k::K_ENTER, k::K_ENTER, '5', k::K_ENTER, '5', k::K_ENTER, k::K_INS, 'B',
          k::K_ENTER, k::K_ENTER, '5', k::K_ENTER, '2', k::K_ENTER},
         {"A 1 2.00 5 1/1", "B 1 5.00 5 2/2", "B 1 5.00 2 3/3"},
         {"A 1 2.00 1 k0", "B 1 5.00 2 k0"},
         {5, 6},
         11,
         7,
         45},
    };
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    ASSERT_TRUE(emit(false, false));
    ASSERT_EQ(differences(), std::multiset<std::string>{"A 1 2.00 1 k0"});
    keep_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        from_kept();
        ASSERT_TRUE(documents::przep_dok());
        set("p_query", Value(1));
        const std::string odn = stocktaking_ref();
        platform::Seam<std::string()>::StandIn chosen(stock::wyb_dok_inw,
                                                      [&] { return "!" + odn; });
        continue_and_save(c.keys);
        expect_stocktaking(c.items, c.diffs, c.lots_a, c.card_a, c.card_b, c.value);
        expect_consistent();
    }
}

}  // namespace

namespace {

// F3 and F6 of the item browse, then the save: B at 5.00 counted 1 and 3, A at 2.00 counted 4
// and 2.5. F3, confirmed, adds each repeat to its first row (B 4 worth 20.00, A 6.5 worth
// 13.00) and deletes it; F6, confirmed, puts the rows in goods order and numbers the counted
// ones from 1. The save then asks no summing question and writes the two items in that order,
// the stocktaking worth 33.00, with stock untouched.
TEST_F(StocktakingEditor, F3SumsTheRepeatsAndF6OrdersTheRowsBeforeTheSave) {
    const std::vector<double> lots_before = lot_quantities("A");
    open_new();  // B at 5.00 counted 1
    auto item = [&](const char* mat, const char* price, const char* count) {
        keys()
            .key(k::K_INS)
            .type(mat)
            .key(k::K_ENTER)
            .key(k::K_ENTER)
            .type(price)
            .key(k::K_ENTER)
            .type(count)
            .key(k::K_ENTER);
    };
    item("A", "2", "4");
    item("B", "5", "3");
    item("A", "2", "2.35");
    std::vector<std::string> summed, ordered;
    double sum_after = -1, a_summed = -1;
    keys().keys({k::K_F3, 'T'}).action([&] {
        summed = rows();
        sum_after = platform::memvar::num("suma_wart");
        db::WorkArea& t = area("tymczas");
        for (t.go_top(); !t.eof(); t.skip(1))
            if (!t.table().deleted() && platform::alltrim(db::field_text(t, "material")) == "A")
                a_summed = db::field_num(t, "wartosc_p");
    });
    keys().keys({k::K_F6, 'T'}).action([&] { ordered = rows(); });
    keys().key(k::K_CTRL_W).key('T');  // zero rows left out; no summing question
    keys().key(k::K_ENTER);            // the posting's note
    keys().key(k::K_ENTER);            // the message about the emission
    stock::inwentar(1);
    EXPECT_EQ(keys().pending(), 0u);
    // A 4 and 2.35 at 2.00 summed: 6.35, worth 12.70 to the grosz; with B 4 at 5.00, 32.70.
    EXPECT_EQ(summed, (std::vector<std::string>{"B 1 5.00 4 1", "A 1 2.00 6.35 2"}));
    EXPECT_DOUBLE_EQ(a_summed, 12.70);
    EXPECT_DOUBLE_EQ(sum_after, 32.70);
    EXPECT_EQ(ordered, (std::vector<std::string>{"A 1 2.00 6.35 1", "B 1 5.00 4 2"}));
    EXPECT_EQ(doc_items(stocktaking_ref()),
              (std::vector<std::string>{"A 1 2.00 6.35 1/1", "B 1 5.00 4 2/2"}));
    EXPECT_DOUBLE_EQ(header_value(), 32.70);
    EXPECT_EQ(lot_quantities("A"), lots_before);
}

}  // namespace
