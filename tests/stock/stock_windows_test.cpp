// The analytic stock window and the goods information window on the virtual console: rows,
// totals and masks in both register modes, the FIFO order, the notes, and the guarded deletion
// of a zero analytic record.
#include "platform/core/strings.h"
#include "stock_fixture.h"
#include "taken_meanwhile.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;
namespace suite = platform::suite;

namespace {

// Runs the analytic stock window and the information window on the virtual console and checks the
// text drawn, the selected order, the record pointer and the records left behind. The windows wait
// for keys, so a test queues its keys and screen pictures first and then makes the call, which
// plays the script. show does this for the list and splits the picture into rows, total and column
// bars. The deletion tests press Del on one seeded record and look at the record itself, its lock
// and the event log.
class StockWindows : public StockTest {
  protected:
    // The list's rows (screen lines 5 to 8) and the total line as shown.
    struct Shown {
        std::vector<std::string> rows;
        std::string total, all;
        std::string bars;  // the characters at columns 8, 26, 45 and 63 of the heading row
    };
    Shown show(const char* mat, const char* tryb, Value flag = Value(),
               std::vector<int> then = {term::K_ESC}) {
        Shown s;
        // The picture comes before the keys in the script, so it shows the list as first drawn;
        // the keys in then have to close the window.
        keys().action([&] {
            auto lines = term::screen_lines();
            for (int r = 5; r <= 8; ++r)
                s.rows.push_back(platform::rtrim(lines[static_cast<size_t>(r)]));
            s.total = platform::rtrim(lines[9]);
            s.all = term::screen_text();
            for (int col : {8, 26, 45, 63}) s.bars += term::text_at(4, col, 1);
        });
        for (int k : then) keys().key(k);
        stock::pisz_magaz(mat, tryb, flag);
        return s;
    }
    static bool has(const std::string& s, const char* part) {
        return s.find(part) != std::string::npos;
    }
};

TEST_F(StockWindows, AnalyticRecordsPerWarehouseWithTheirTotal) {
    card("MAG", 1);
    card("MAG", 2);
    // Of 5 pieces 2 are taken off, so the row shows 3, but the total is 5 + 3 = 8. The note is cut
    // to the column's 12 characters, "pierwsza par".
    analytic("MAG", 1, 10, 5,
             {{"zdjety", Value(2)}, {"uwagi", Value("pierwsza partia z notatka")}});
    analytic("MAG", 2, 12.5, 3);
    analytic("INNY", 1, 1, 100);
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_to(1);
    const Shown s = show("MAG", "edycja");
    ASSERT_EQ(s.rows.size(), 4u);
    EXPECT_TRUE(has(s.all, "Stan analityczny towaru"));
    EXPECT_TRUE(
        has(s.rows[0], "  1 │ Magazyn 1       │            10.00 │         3.00000 │ pierwsza par"))
        << s.rows[0];
    EXPECT_TRUE(has(s.rows[1], "  2 │ Magazyn 2       │            12.50 │         3.00000 │"))
        << s.rows[1];
    EXPECT_FALSE(has(s.rows[2], "100.00000")) << s.rows[2];  // another goods item
    // The total counts the whole quantity, the rows what is not taken off.
    EXPECT_TRUE(has(s.total, "RAZEM │         8.00000 │")) << s.total;
    EXPECT_EQ(s.bars, "││││");
    EXPECT_TRUE(has(s.all, "Nr │Magazyn")) << s.all;
    // Order and record come back.
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_EQ(w.recno(), 1u);
}

TEST_F(StockWindows, MasksForTheDisplayFlagAndThePurchasePriceRight) {
    analytic("MASK", 1, 10, 5);
    struct Case {
        Value flag;
        bool right;
        bool price_shown, qty_shown;
    };
    // No flag shows everything to an operator with the right. A false flag hides price and
    // quantity even with the right, while a true flag without the right hides only the price.
    for (const Case& c : {Case{Value(), true, true, true}, Case{Value(false), true, false, false},
                          Case{Value(true), false, false, true}}) {
        if (c.right)
            suite::set_no_operator_control();
        else
            suite::set_operator(suite::Operator{7, "Kasjer", 1, "", "", "", "", true}, {});
        const Shown s = show("MASK", "", c.flag);
        EXPECT_EQ(has(s.rows[0], "10.00"), c.price_shown) << s.rows[0];
        EXPECT_EQ(has(s.rows[0], std::string(16, '*').c_str()), !c.price_shown) << s.rows[0];
        EXPECT_EQ(has(s.rows[0], "5.00000"), c.qty_shown) << s.rows[0];
        EXPECT_EQ(has(s.total, "5.00000"), c.qty_shown) << s.total;
        EXPECT_EQ(has(s.total, std::string(15, '*').c_str()), !c.qty_shown) << s.total;
    }
}

TEST_F(StockWindows, AnalyticRecordsComeInTheFifoOrderOfTheVersion) {
    analytic("FIFO", 1, 9, 1, {{"data_fifo", Value(platform::make_date(2024, 3, 1))}});
    // Appended second but dated earlier than the first lot, so an order by data_fifo puts it on
    // top.
    analytic("FIFO", 1, 11, 1, {{"data_fifo", Value(platform::make_date(2024, 1, 1))}});
    struct Case {
        const char* version;
        const char* first;
    };
    // From 26.04 on the earlier date comes first, and before it the lot priced 9. Version 9.1 has
    // to count as older than 26.04, although it is greater when compared as text.
    for (Case c :
         {Case{"36.08b", "11.00"}, {"26.04", "11.00"}, {"26.03", "9.00"}, {"9.1", "9.00"}}) {
        set("_wer_fifo", Value(c.version));
        const Shown s = show("FIFO", "");
        EXPECT_TRUE(has(s.rows[0], c.first)) << c.version << ": " << s.rows[0];
    }
}

TEST_F(StockWindows, WithoutPriceHistoryTheCardsOfEachPriceAreListed) {
    card_mode(true);
    // In this mode the row shows the whole quantity: 4 although 1 is taken off, and the total is 4
    // + 2 = 6.
    card("CARD", 1, 5, 4, {{"zdjety", Value(1)}});
    card("CARD", 1, 6, 2);
    analytic("CARD", 1, 7, 9);  // not of this register mode
    const Shown s = show("CARD", "edycja");
    EXPECT_TRUE(has(s.rows[0], "5.00 │         4.00000")) << s.rows[0];
    EXPECT_TRUE(has(s.rows[1], "6.00 │         2.00000")) << s.rows[1];
    EXPECT_FALSE(has(s.rows[2], "7.00")) << s.rows[2];
    EXPECT_TRUE(has(s.total, "6.00000")) << s.total;
}

TEST_F(StockWindows, NothingToListSaysSo) {
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    stock::pisz_magaz("NIC", "edycja");
    EXPECT_TRUE(has(shot.text, "Brak danych !"));
    // The one Enter closes the message, and no list opens behind it to wait for more.
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(StockWindows, NotesOfARow) {
    analytic("UW", 1, 1, 1);
    analytic("UW", 2, 2, 1, {{"uwagi", Value("notatka do drugiej partii w calosci")}});
    ScreenShot notes;
    // Down moves to the lot in warehouse 2, F4 opens its notes, the blank closes them and Esc
    // leaves the list. The whole note must appear, although the list has room only for its start.
    keys().key(term::K_DOWN).key(term::K_F4).action(notes.take()).key(' ').key(term::K_ESC);
    stock::pisz_magaz("UW", "");
    EXPECT_TRUE(has(notes.text, "notatka do drugiej partii w calosci")) << notes.text;
    EXPECT_TRUE(has(notes.text, "Naciśnij dowolny klawisz")) << notes.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(StockWindows, DelRemovesAZeroAnalyticRecordOnlyWhereAllowed) {
    struct Case {
        const char* tryb;
        bool cards;
        int query;
        const char* answer;  // to the question, when asked
        double cena, ilosc;
        bool gone;
        double zdjety = 0;  // held by a document being edited
    };
    const Case cases[] = {
        {"edycja", false, 1, nullptr, 0, 10, false},  // zero price holding stock: a lot
        {"edycja", false, 1, nullptr, 0, -2, false},  // like any other
        {"edycja", false, 1, nullptr, 0, 0, true},    // zero price, empty
        {"edycja", false, 1, nullptr, 4, 0, true},    // zero quantity
        {"edycja", false, 1, nullptr, 4, 2, false},   // neither
        {"edycja", false, 2, "T", 4, 0, true},
        {"edycja", false, 2, "N", 4, 0, false},
        {"wybor", false, 1, nullptr, 4, 0, false},
        {"", false, 1, nullptr, 4, 0, false},
        {"edycja", true, 1, nullptr, 4, 0, false},
        {"edycja", false, 1, nullptr, 4, 0, false, 3},   // a document holds 3 of it
        {"edycja", false, 1, nullptr, 0, 0, false, -2},  // or gives 2 back to it
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const std::string mat = "DEL" + std::to_string(++n);
        card_mode(c.cards);
        set("p_query", Value(c.query));
        // The zero card in card mode has the same price and quantity as a lot that may go, so only
        // the mode keeps it.
        const uint32_t r =
            c.cards ? card(mat.c_str(), 1, c.cena, c.ilosc)
                    : analytic(mat.c_str(), 1, c.cena, c.ilosc, {{"zdjety", Value(c.zdjety)}});
        // The log grows with each deletion in the loop, so lines are counted from here and not
        // from zero.
        const size_t logged = log_lines(6014).size();
        ScreenShot after;
        keys().key(term::K_DEL);
        // The question comes only with p_query at 2, where "T" deletes and "N" keeps the record.
        if (c.answer) keys().type(c.answer);
        // Only a completed deletion shows a message, so only then does the script hold an Enter
        // for it.
        if (c.gone) keys().action(after.take()).key(term::K_ENTER);
        stock::pisz_magaz(mat.c_str(), c.tryb);
        EXPECT_EQ(deleted("stan_mag", r), c.gone);
        EXPECT_EQ(keys().pending(), 0u);
        const auto lines = log_lines(6014);
        EXPECT_EQ(lines.size(), logged + (c.gone ? 1 : 0));
        if (c.gone) {
            // The records that may go are priced 0 or 4, so these two price texts cover them all.
            EXPECT_EQ(lines.back(),
                      "Mat.:" + mat + "|  1|" + (c.cena ? "4.00" : "0.00") + "|przeglad");
            EXPECT_TRUE(has(after.text, "Wskazana analityka została skasowana.")) << after.text;
            EXPECT_TRUE(has(after.text, "Zaleca się wykonać \"SUMOWANIE STANÓW\" !"));
        }
        // The record's lock must be gone after refusals as well as after deletions.
        EXPECT_FALSE(area("stan_mag").table().record_locked(r));
    }
}

// Del on an empty lot while another station takes 3 off it for a document it edits, just as
// the deletion waits for the lot's lock: the lock reads the lot again and it stays.
TEST_F(StockWindows, ALotTakenOffWhileItsLockWaitsIsNotDeleted) {
    // Price 4 and quantity 0 would allow the deletion; only the 3 taken off in the meantime speak
    // against it.
    const uint32_t r = analytic("TAKEN", 1, 4, 0);
    TakenOffMeanwhile other(table_path("stan_mag"), r, 3);
    ASSERT_TRUE(other.held());
    keys().key(term::K_DEL);
    stock::pisz_magaz("TAKEN", "edycja");
    // Shows that Del got as far as waiting for the lock. An ignored key would leave the lot in
    // place too.
    EXPECT_EQ(other.waits(), 1);
    EXPECT_FALSE(deleted("stan_mag", r));
    EXPECT_EQ(num(r, "zdjety"), 3);
    EXPECT_TRUE(log_lines(6014).empty());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(area("stan_mag").table().record_locked(r));
}

TEST_F(StockWindows, ARecordLockedElsewhereIsNotDeleted) {
    const uint32_t r = analytic("HELD", 1, 4, 0);
    // The lot could otherwise be deleted, so only this lock, held to the end of the test, keeps
    // it. A refusal must not write a log line either.
    auto held = ForeignLock::record(table_path("stan_mag"), r);
    keys().key(term::K_DEL);
    stock::pisz_magaz("HELD", "edycja");
    EXPECT_FALSE(deleted("stan_mag", r));
    EXPECT_TRUE(log_lines(6014).empty());
}

TEST_F(StockWindows, InformationWindowNeedsTheItemsCard) {
    card_mode(true);
    card("INFO", 1, 5, 1);
    // Compared after both calls: without a matching card the window must draw nothing at all.
    const std::string before = term::screen_text();
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    // The card is at price 5 in warehouse 1, and each call misses it by one value only, first the
    // price and then the warehouse.
    stock::pisz_okno("INFO", 6, 1, true, true);  // no card at this price
    stock::pisz_okno("INFO", 5, 2, true, true);  // nor in this warehouse
    EXPECT_EQ(term::screen_text(), before);
    // The order must be put back on the path that finds no card, too.
    EXPECT_EQ(w.order_number(), 3);
}

}  // namespace
