// KAS_ZEROWE: empty analytic records removed for the chosen card or for every card, one kept
// per goods item and warehouse, each deletion logged; a record held elsewhere ends the run.
#include "stock_engine_fixture.h"
#include "taken_meanwhile.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

class ZeroAnalytics : public StockTest {
  protected:
    std::vector<double> left(const char* mat, int mag) {
        std::vector<double> prices;
        for (const auto& r : records("0 ", mat, mag)) prices.push_back(r.cena);
        return prices;
    }
};

TEST_F(ZeroAnalytics, ChosenGoodsKeepsTheLastEmptyRecordOfItsWarehouse) {
    const uint32_t k = card("K", 1);
    card("K", 2);
    analytic("K", 1, 1, 0);
    analytic("K", 1, 2, 5);
    analytic("K", 1, 3, 0);
    analytic("K", 1, 4, 0);
    analytic("K", 2, 1, 0);
    analytic("K", 2, 2, 0);
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_to(k);
    set("p_query", Value(3));
    ScreenShot closing;
    keys().key(term::K_ENTER).action(closing.take()).key(term::K_ENTER);  // "Wybrany towar"
    EXPECT_TRUE(stock::kas_zerowe("K", 1));
    EXPECT_EQ(w.recno(), k);
    EXPECT_EQ(w.order_number(), 3);
    EXPECT_NE(closing.text.find("Usuwanie zerowych stanów zostało zakończone."), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Liczba pozycji usuniętych : 3 !"), std::string::npos);
    // The record with stock is the one that stays; the other warehouse is not touched.
    EXPECT_EQ(left("K", 1), (std::vector<double>{2}));
    EXPECT_EQ(left("K", 2), (std::vector<double>{1, 2}));
    EXPECT_EQ(log_lines(6014),
              (std::vector<std::string>{"Mat.:K|  1|1.00|kas.zerow.", "Mat.:K|  1|3.00|kas.zerow.",
                                        "Mat.:K|  1|4.00|kas.zerow."}));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ZeroAnalytics, AllEmptyRecordsKeepTheLastOne) {
    const uint32_t k = card("E", 1);
    analytic("E", 1, 1, 0);
    analytic("E", 1, 2, 0);
    analytic("E", 1, 3, 0);
    area("stan_mag").go_to(k);
    keys().key(term::K_ENTER);
    EXPECT_TRUE(stock::kas_zerowe("E", 1));
    EXPECT_EQ(left("E", 1), (std::vector<double>{3}));
}

TEST_F(ZeroAnalytics, AllGoodsOfTheBranch) {
    card("A", 1);
    card("B", 2);
    card("C", 1);
    card("D", 1);  // no analytic record at all
    analytic("A", 1, 12.5, 0);
    analytic("A", 1, 0, 0);
    analytic("A", 1, 7, 1);
    analytic("B", 2, 3, 0);  // alone: kept
    analytic("C", 1, 0, 0);
    analytic("C", 1, 0, 0);
    keys().key(term::K_RIGHT).key(term::K_ENTER);  // "Wszystkie towary"
    EXPECT_TRUE(stock::kas_zerowe("A", 1));
    EXPECT_EQ(left("A", 1), (std::vector<double>{7}));
    EXPECT_EQ(left("B", 2), (std::vector<double>{3}));
    EXPECT_EQ(left("C", 1).size(), 1u);
    EXPECT_EQ(records("11", "D", 1).size(), 1u);
    EXPECT_EQ(log_lines(6014).size(), 3u);
    EXPECT_EQ(log_lines(6014).front(), "Mat.:A|  1|12.50|kas.zerow.");
    EXPECT_EQ(keys().pending(), 0u);
}

// The all-goods run's progress bar and note are gone when its closing message shows: nothing
// of either stays on the screen around the message.
TEST_F(ZeroAnalytics, TheClosingMessageStandsOnTheScreenTheRunFound) {
    card("A", 1);
    analytic("A", 1, 1, 0);
    analytic("A", 1, 2, 3);
    set("p_query", Value(3));
    const std::string before = term::screen_text();
    ScreenShot closing;
    keys().key(term::K_RIGHT).key(term::K_ENTER).action(closing.take()).key(term::K_ENTER);
    EXPECT_TRUE(stock::kas_zerowe("A", 1));
    EXPECT_NE(closing.text.find("Liczba pozycji usuniętych : 1 !"), std::string::npos);
    EXPECT_EQ(before.find("░"), std::string::npos);
    EXPECT_EQ(closing.text.find("░"), std::string::npos) << closing.text;
    EXPECT_EQ(closing.text.find("usuwanie zerowych rekordów"), std::string::npos) << closing.text;
    EXPECT_EQ(term::screen_text(), before);
}

TEST_F(ZeroAnalytics, CancelledOrQuietRuns) {
    const uint32_t k = card("Q", 1);
    analytic("Q", 1, 1, 0);
    analytic("Q", 1, 2, 0);
    area("stan_mag").go_to(k);
    keys().type("R");  // "Rezygnacja"
    EXPECT_TRUE(stock::kas_zerowe("Q", 1));
    keys().key(term::K_ESC);
    EXPECT_TRUE(stock::kas_zerowe("Q", 1));
    EXPECT_EQ(left("Q", 1).size(), 2u);
    // p_query 2 or less: no closing message waits for a key.
    set("p_query", Value(2));
    area("stan_mag").go_to(k);
    keys().key(term::K_ENTER);
    EXPECT_TRUE(stock::kas_zerowe("Q", 1));
    EXPECT_EQ(left("Q", 1).size(), 1u);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ZeroAnalytics, ARecordHeldElsewhereIsReportedAndTheRunEnds) {
    set("p_query", Value(3));
    card("A", 1);
    card("B", 1);
    const uint32_t held_rec = analytic("A", 1, 1, 0);
    analytic("A", 1, 2, 0);
    analytic("A", 1, 3, 0);
    analytic("B", 1, 1, 0);
    analytic("B", 1, 2, 0);
    auto held = ForeignLock::record(table_path("stan_mag"), held_rec);
    ScreenShot refused, closing;
    keys()
        .key(term::K_RIGHT)
        .key(term::K_ENTER)
        .action(refused.take())
        .key(term::K_ENTER)
        .action(closing.take())
        .key(term::K_ENTER);
    EXPECT_TRUE(stock::kas_zerowe("A", 1));
    EXPECT_NE(refused.text.find("Towar: \"A\" , magazyn: \"1\""), std::string::npos)
        << refused.text;
    EXPECT_NE(refused.text.find("nie został skasowany z powodu blokady sieciowej !"),
              std::string::npos);
    // The rest of A's records are done; B is not reached.
    EXPECT_EQ(left("A", 1), (std::vector<double>{1}));
    EXPECT_EQ(left("B", 1).size(), 2u);
    EXPECT_NE(closing.text.find("Usuwanie zerowych stanów zostało przerwane."), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Liczba pozycji usuniętych do momentu przerwania : 2 !"),
              std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// While the run waits for the lock of an empty lot, another station takes 3 off it for a
// document it edits: the lock reads the lot again and it stays; the next empty lot goes.
TEST_F(ZeroAnalytics, ALotTakenOffWhileItsLockWaitsStays) {
    const uint32_t k = card("T", 1);
    const uint32_t taken = analytic("T", 1, 1, 0);
    analytic("T", 1, 2, 5);
    analytic("T", 1, 3, 0);
    db::WorkArea& w = area("stan_mag");
    w.set_order(3);
    w.go_to(k);
    TakenOffMeanwhile other(table_path("stan_mag"), taken, 3);
    ASSERT_TRUE(other.held());
    keys().key(term::K_ENTER);  // "Wybrany towar"
    EXPECT_TRUE(stock::kas_zerowe("T", 1));
    EXPECT_EQ(other.waits(), 1);
    EXPECT_EQ(left("T", 1), (std::vector<double>{1, 2}));
    EXPECT_EQ(num(taken, "zdjety"), 3);
    EXPECT_EQ(log_lines(6014), (std::vector<std::string>{"Mat.:T|  1|3.00|kas.zerow."}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A lot this station's editing appended is dropped with the abandoned document only while it is
// still empty under its lock: another station that takes 3 off it just while the lock waits
// keeps it.
TEST_F(ZeroAnalytics, ALotMadeWhileEditingAndTakenOffMeanwhileStaysWithTheAbandon) {
    card("T", 1);
    const uint32_t made = static_cast<uint32_t>(stock::mag_rek_analit("T", 1, 4.5));
    ASSERT_GT(made, 0u);
    area("stan_mag").table().unlock_all();  // the booking done, its append's lock given back
    TakenOffMeanwhile other(table_path("stan_mag"), made, 3);
    ASSERT_TRUE(other.held());
    stock::drop_lots_made_while_editing();
    EXPECT_EQ(other.waits(), 1);
    EXPECT_EQ(left("T", 1), (std::vector<double>{4.5}));
    EXPECT_EQ(num(made, "zdjety"), 3);
}

// A document being edited holds a taken-off quantity on an empty lot (the stored receipt of the
// lot, all of it sold since, lowered from 10 to 7): the lot stays while the editing holds it.
class ZeroAnalyticsEditing : public EngineTest {};

TEST_F(ZeroAnalyticsEditing, AnEmptyLotADocumentHoldsStockOnStays) {
    const uint32_t c = card("A", 1, 0, 10);
    lot("A", 1, 1.0, 10, 1);
    const uint32_t l = lot("A", 1, 2.5, 0, 2);
    stock::ZdjZapiszArgs a;
    a.cOperacja = "przychod";
    a.nOperKier = 1;
    a.cMater = "A";
    a.nMag = 1;
    a.nCena = 2.5;
    a.nilPocz = 10;
    a.nilStara = 10;
    a.nilNowa = 7;
    ASSERT_TRUE(stock::zdj_zapisz(a));
    ASSERT_EQ(num(l, "zdjety"), 3);
    area("stan_mag").go_to(c);
    keys().key(platform::term::K_RIGHT).key(platform::term::K_ENTER);  // "Wszystkie towary"
    EXPECT_TRUE(stock::kas_zerowe("A", 1));
    ASSERT_EQ(records("0 ", "A", 1).size(), 2u);
    EXPECT_EQ(num(l, "zdjety"), 3);
    EXPECT_TRUE(log_lines(6014).empty());
    // Abandoning the editing gives the quantity back to the same lot and card.
    a.nOperKier = 2;
    ASSERT_TRUE(stock::zdj_zapisz(a));
    EXPECT_EQ(num(l, "zdjety"), 0);
    EXPECT_EQ(num(c, "zdjety"), 0);
    EXPECT_EQ(records("0 ", "A", 1).size(), 2u);
}

}  // namespace
