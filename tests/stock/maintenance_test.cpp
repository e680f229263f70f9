// Maintenance of the register kept with price history: the check of lot records against goods
// cards (both modes, the review's deletion, a table held by another station), the removal of
// unused lot records and the zeroing of taken-off quantities.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/fs/identity.h"
#include "platform/term/console.h"
#include "stock_fixture.h"
#include "taken_meanwhile.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

class Maintenance : public StockTest {
  protected:
    bool live(uint32_t rec) { return !deleted("stan_mag", rec); }
    uint32_t line(const char* mat, int mag, double cena) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value("000001")},
                               {"material", Value(mat)},
                               {"magazyn", Value(mag)},
                               {"cena", Value(cena)},
                               {"data_dok", Value(platform::make_date(2024, 3, 1))}});
    }
};

// Analytic mode: lots without a card are listed and deleted from the review with Del, unless a
// card was made for them meanwhile; an empty lot priced 0 is deleted on the way and not listed,
// one priced 0 that holds stock (10, or -2) is a lot like any other: kept beside its card,
// listed without one; lots with their card stay.
TEST_F(Maintenance, TheCheckListsLotsWithoutACardAndDelDeletesThem) {
    card("K", 1);
    card("M", 1);
    card("N", 1);
    const uint32_t kept = analytic("K", 1, 4, 2);
    const uint32_t zero_price = analytic("K", 1, 0, 0);
    const uint32_t zero_price_held = analytic("M", 1, 0, 10);
    const uint32_t zero_price_short = analytic("N", 1, 0, -2);
    const uint32_t zero_price_orphan = analytic("K", 3, 0, 10);
    const uint32_t orphan = analytic("O", 1, 5, 3);
    const uint32_t orphan2 = analytic("K", 2, 6, 0);  // the card is in warehouse 1 only
    ScreenShot closing, review;
    keys().key(term::K_ENTER);  // "Analitycznych"
    keys().action(closing.take()).key(term::K_ENTER);
    // Before Del another station makes a card for O: its lot is no longer without one.
    keys().action(review.take()).action([&] { card("O", 1); }).key(term::K_DEL).key('T');
    keys().key(term::K_ESC);
    stock::stan_check();
    EXPECT_NE(closing.text.find("Kontrola analitycznych stanów została zakończona."),
              std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Ilość rekordów analitycznych nie posiadających syntetyki 3 !"),
              std::string::npos);
    EXPECT_NE(review.text.find("Dla poniższych towarów brak syntetyki"), std::string::npos)
        << review.text;
    EXPECT_NE(review.text.find("Del-Kasowanie"), std::string::npos);
    EXPECT_TRUE(live(kept));
    EXPECT_FALSE(live(zero_price));
    EXPECT_TRUE(live(zero_price_held));
    EXPECT_EQ(num(zero_price_held, "ilosc"), 10);
    EXPECT_TRUE(live(zero_price_short));
    EXPECT_EQ(num(zero_price_short, "ilosc"), -2);
    EXPECT_FALSE(live(zero_price_orphan));  // listed, then deleted by Del
    EXPECT_TRUE(live(orphan));
    EXPECT_FALSE(live(orphan2));
    EXPECT_EQ(keys().pending(), 0u);
    // Every lock was given back.
    ForeignLock::table(table_path("stan_mag"));
}

// The check's deletion of an empty lot priced 0 leaves one from which a document being edited
// holds a taken-off quantity.
TEST_F(Maintenance, TheCheckKeepsAnEmptyLotADocumentHoldsStockOn) {
    card("P", 1);
    const uint32_t held = analytic("P", 1, 0, 0, {{"zdjety", Value(4.0)}});
    const uint32_t empty = analytic("P", 1, 0, 0);
    keys().key(term::K_ENTER);  // "Analitycznych"
    keys().key(term::K_ENTER);  // the closing message
    stock::stan_check();
    EXPECT_TRUE(live(held));
    EXPECT_EQ(num(held, "zdjety"), 4);
    EXPECT_FALSE(live(empty));
    EXPECT_EQ(keys().pending(), 0u);
}

// Synthetic mode: a card without lots is listed with the price it had, which is then reset.
TEST_F(Maintenance, TheSyntheticCheckListsCardsWithoutLotsAndResetsTheirPrice) {
    const uint32_t service = card("S", 1, 3.5);
    const uint32_t k = card("K", 1);
    analytic("K", 1, 4, 2);
    ScreenShot closing, review;
    keys().key(term::K_RIGHT).key(term::K_ENTER);  // "Syntetycznych"
    keys().action(closing.take()).key(term::K_ENTER);
    keys().action(review.take()).key(term::K_DEL).key(term::K_ESC);  // Del does nothing here
    stock::stan_check();
    EXPECT_NE(closing.text.find("Ilość rekordów syntetycznych nie posiadających analityki 1 !"),
              std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Dla usług jest to sytuacja całkowicie normalna."),
              std::string::npos);
    EXPECT_NE(review.text.find("Towar S"), std::string::npos) << review.text;
    EXPECT_EQ(review.text.find("Towar K"), std::string::npos);
    EXPECT_EQ(num(service, "cena"), 0);
    EXPECT_TRUE(live(service));
    EXPECT_TRUE(live(k));
    EXPECT_EQ(keys().pending(), 0u);
}

// A stock table another station holds, or a register without price history: nothing changes.
TEST_F(Maintenance, RefusedRunsChangeNothing) {
    card("K", 1, 2);
    const uint32_t orphan = analytic("O", 1, 5, 0);
    {
        ForeignLock held = ForeignLock::table(table_path("stan_mag"));
        keys().key(term::K_ENTER);  // "Analitycznych"; the lock is then refused
        stock::stan_check();
        keys().key('T');  // the zeroing asked; the lock is then refused
        EXPECT_FALSE(stock::zer_zdj());
    }
    EXPECT_TRUE(live(orphan));
    card_mode(true);
    ScreenShot said;
    keys().action(said.take()).key(term::K_ENTER);
    stock::stan_check();
    EXPECT_NE(said.text.find("Opcja \"Kontroli stanów\" dotyczy tylko użytkowników"),
              std::string::npos)
        << said.text;
    keys().key(term::K_ENTER);
    EXPECT_FALSE(stock::del_zerowe());
    EXPECT_TRUE(live(orphan));
}

// Unused lots: quantity 0 and no document line of the goods item and warehouse at its price.
TEST_F(Maintenance, UnusedLotsAreRemovedAndCounted) {
    card("A", 1);
    card("B", 1);
    const uint32_t unused = analytic("A", 1, 1, 0);
    const uint32_t on_a_line = analytic("A", 1, 2, 0);
    const uint32_t negative = analytic("A", 1, 3, -1);
    const uint32_t with_stock = analytic("A", 1, 4, 5);
    const uint32_t no_lines = analytic("B", 1, 2, 0);  // the line of price 2 is A's
    const uint32_t no_card = analytic("C", 1, 1, 0);
    line("A", 1, 2);
    line("A", 2, 1);  // another warehouse: does not keep A's lot of price 1
    ScreenShot report;
    keys().key('T').action(report.take()).key(term::K_ENTER);
    EXPECT_TRUE(stock::del_zerowe());
    EXPECT_FALSE(live(unused));
    EXPECT_TRUE(live(on_a_line));
    EXPECT_TRUE(live(negative));
    EXPECT_TRUE(live(with_stock));
    EXPECT_FALSE(live(no_lines));
    EXPECT_TRUE(live(no_card));
    EXPECT_NE(report.text.find("Raport z przebiegu kasowania"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("  Liczba usuniętych analityk:  2"), std::string::npos)
        << report.text;
    EXPECT_NE(report.text.find("Liczba pozostałych analityk:  4"), std::string::npos);
    EXPECT_NE(report.text.find("Liczba towarów:  2"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

// An empty lot from which a document being edited holds a taken-off quantity (its receipt
// lowered from 10 to 7 after the 10 were sold) is not unused: the document's saving or
// abandoning books on it.
TEST_F(Maintenance, AnEmptyLotADocumentHoldsStockOnIsNotRemoved) {
    card("A", 1);
    const uint32_t held = analytic("A", 1, 1, 0, {{"zdjety", Value(3.0)}});
    const uint32_t unused = analytic("A", 1, 2, 0);
    keys().key('T').key(term::K_ENTER);
    EXPECT_TRUE(stock::del_zerowe());
    EXPECT_TRUE(live(held));
    EXPECT_EQ(num(held, "zdjety"), 3);
    EXPECT_FALSE(live(unused));
    EXPECT_EQ(keys().pending(), 0u);
}

// An unused lot from which another station takes 3 for a document it edits while the removal
// waits for the lot's lock: the lock reads the lot again and it stays; the other unused one goes.
TEST_F(Maintenance, AnUnusedLotTakenOffWhileItsLockWaitsIsNotRemoved) {
    card("A", 1);
    const uint32_t taken = analytic("A", 1, 1, 0);
    const uint32_t unused = analytic("A", 1, 2, 0);
    TakenOffMeanwhile other(table_path("stan_mag"), taken, 3);
    ASSERT_TRUE(other.held());
    keys().key('T').key(term::K_ENTER);
    EXPECT_TRUE(stock::del_zerowe());
    EXPECT_EQ(other.waits(), 1);
    EXPECT_TRUE(live(taken));
    EXPECT_EQ(num(taken, "zdjety"), 3);
    EXPECT_FALSE(live(unused));
    EXPECT_EQ(keys().pending(), 0u);
}

// Taken-off quantities of the branch zeroed, negative ones too; another branch's stay.
TEST_F(Maintenance, TakenOffQuantitiesOfTheBranchAreZeroed) {
    const uint32_t a = card("A", 1, 0, 0, {{"zdjety", Value(2.0)}});
    const uint32_t l = analytic("A", 1, 3, 1, {{"zdjety", Value(-1.0)}});
    const uint32_t none = card("B", 1);
    const uint32_t other = card("C", 1, 0, 0, {{"zdjety", Value(5.0)}, {"zaklad", Value("2")}});
    ScreenShot closing;
    keys().key('T').key('N').action(closing.take()).key(term::K_ENTER);  // no report
    EXPECT_FALSE(stock::zer_zdj());
    EXPECT_EQ(num(a, "zdjety"), 0);
    EXPECT_EQ(num(l, "zdjety"), 0);
    EXPECT_EQ(num(none, "zdjety"), 0);
    EXPECT_EQ(num(other, "zdjety"), 5);
    EXPECT_NE(closing.text.find("Liczba sprawdzonych pozycji: 3"), std::string::npos)
        << closing.text;
    EXPECT_NE(closing.text.find("Liczba pozycji wyzerowanych: 2"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
    ForeignLock::table(table_path("stan_mag"));
}

// The bottom line, where the run names each goods item it looks at, is as it was once the
// zeroing ends.
TEST_F(Maintenance, TheZeroingGivesTheBottomLineBack) {
    card("A", 1, 0, 0, {{"zdjety", Value(2.0)}});
    term::devpos(23, 0);
    term::devout("linia pomocy przed zerowaniem");
    const std::string before = term::screen_text();
    keys().key('T').key('N').key(term::K_ENTER);  // asked, no report, the closing message
    EXPECT_FALSE(stock::zer_zdj());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(term::screen_text(), before);
}

// The zeroing asked first and declined; then a document edited at a station still running (its
// work table, its process name held): nothing is zeroed, for that station's save or cancel
// gives its quantities back. Once that station has ended, its taken-off quantity goes.
TEST_F(Maintenance, TakenOffQuantitiesStayWhileAnotherStationEditsADocument) {
    const uint32_t a = card("A", 1, 0, 0, {{"zdjety", Value(2.0)}});
    keys().key('N');
    EXPECT_FALSE(stock::zer_zdj());
    EXPECT_EQ(num(a, "zdjety"), 2);
    EXPECT_EQ(keys().pending(), 0u);
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        const std::string work = db::przeds_path() + "/" + platform::fs::nazwa_procesu() + "t.dbf";
        FILE* f = std::fopen(work.c_str(), "w");
        char c = f ? 'y' : 'n';
        if (f) std::fclose(f);
        if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char c = 'n';
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ScreenShot said;
    keys().key('T').action(said.take()).key(term::K_ENTER);
    EXPECT_FALSE(stock::zer_zdj());
    EXPECT_EQ(num(a, "zdjety"), 2);
    EXPECT_NE(said.text.find("Na innym stanowisku jest edytowany dokument."), std::string::npos)
        << said.text;
    close(down[1]);
    waitpid(pid, nullptr, 0);
    close(up[0]);
    keys().key('T').key('N').key(term::K_ENTER);
    EXPECT_FALSE(stock::zer_zdj());
    EXPECT_EQ(num(a, "zdjety"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// The lot split of a line rebuilt from the edited document's lot rows, and copied from the one
// source line it was made of.
TEST_F(Maintenance, TheLotSplitOfALineIsRebuilt) {
    work_table("TYMCZAS", "tymczas");
    set("_data_dok", Value(platform::make_date(2024, 3, 15)));
    const uint32_t main = add("pozycje", {{"przeds", Value("0001")},
                                          {"zaklad", Value("1")},
                                          {"odnosnik", Value("000009")},
                                          {"nr_poz", Value("    1")},
                                          {"nr_poz_gl", Value("    1")},
                                          {"material", Value("A")},
                                          {"magazyn", Value(1)},
                                          {"cena_sp", Value(20.0)}});
    auto row = [&](const char* mat, double cena, double il, double mag_new) {
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"mag_new", Value(mag_new)},
                        {"nr_poz_gl", Value("    1")},
                        {"cena", Value(cena)},
                        {"ilosc", Value(il)}});
    };
    row("A", 10, 0, 1);  // no quantity: skipped
    row("A", 11, 2, 1);  // onto the main line
    row("A", 12, 3, 1);  // appended
    row("A", 13, 4, 0);  // not a lot row
    db::WorkArea& p = area("pozycje");
    db::areas().select_area(p.number());
    p.go_to(main);
    ASSERT_TRUE(db::_rec_lock());  // the caller holds the line it rebuilds
    ASSERT_TRUE(stock::an_wz_ed());
    EXPECT_EQ(p.recno(), main);
    EXPECT_EQ(field("pozycje", main, "cena").as_num(), 11);
    EXPECT_EQ(field("pozycje", main, "il_analit").as_num(), 2);
    const uint32_t share = p.table().record_count();
    ASSERT_EQ(share, main + 1);
    EXPECT_EQ(field("pozycje", share, "nr_poz").as_str(), "    0");
    EXPECT_EQ(field("pozycje", share, "nr_poz_gl").as_str(), "    1");
    EXPECT_EQ(field("pozycje", share, "cena").as_num(), 12);
    EXPECT_EQ(field("pozycje", share, "il_analit").as_num(), 3);
    EXPECT_EQ(field("pozycje", share, "cena_sp").as_num(), 20);
    // The invoice line copied from that line: its quantity and its lot share come over.
    const uint32_t copy = add("pozycje", {{"przeds", Value("0001")},
                                          {"zaklad", Value("1")},
                                          {"odnosnik", Value("000010")},
                                          {"nr_poz", Value("    3")},
                                          {"nr_poz_gl", Value("    3")},
                                          {"material", Value("A")},
                                          {"magazyn", Value(1)},
                                          {"cena_sp", Value(25.0)}});
    p.go_to(copy);
    ASSERT_TRUE(db::_rec_lock());
    ASSERT_TRUE(stock::analiza_wz(" 000009", false,
                                  Value::array({Value("000009"), Value("    1")})));
    EXPECT_EQ(field("pozycje", copy, "il_analit").as_num(), 2);
    const uint32_t copied = p.table().record_count();
    ASSERT_EQ(copied, copy + 1);
    EXPECT_EQ(field("pozycje", copied, "odnosnik").as_str(), "000010");
    EXPECT_EQ(field("pozycje", copied, "nr_poz_gl").as_str(), "    3");
    EXPECT_EQ(field("pozycje", copied, "cena").as_num(), 12);
    EXPECT_EQ(field("pozycje", copied, "cena_sp").as_num(), 25);
    EXPECT_FALSE(stock::analiza_wz("", false, Value::array()));
    db::_db_unlock(0);
}

// A line summed from several goods-issue documents gets the lot shares its goods item has on
// them, one per purchase price in the order the prices first come: goods A of warehouse 1 at
// sale price 20.00 and 18.00 after discount, on 000009 from lots 10.00 (2) and 12.00 (3), on
// 000011 from 12.00 (4) and 14.00 (1), with a share of 15.00 taking nothing, a line of A at
// another sale price (10.00, 7) and a line of A from warehouse 2 (10.00, 5) that count for
// nothing. The invoice line gets 10.00 and 2 itself; 12.00 (7) and 14.00 (1) are appended under
// it with its prices and value. The list's last, incomplete entry is not read.
// A product whose recipe is realised during sale gets its components' shares under the product
// line of the source, one set per recipe line, and keeps its own price and quantity; a line of a
// component sold on its own counts for nothing.
TEST_F(Maintenance, TheLotSplitOfALineSummedFromSeveralDocumentsIsRebuilt) {
    work_table("TYMCZAS", "tymczas");
    set("_data_dok", Value(platform::make_date(2024, 3, 20)));
    auto pline = [&](const char* odn, const char* nr, const char* gl, const char* mat, int mag,
                     double cena, double il, double sp, double pb) {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value(odn)},
                               {"nr_poz", Value(nr)},
                               {"nr_poz_gl", Value(gl)},
                               {"material", Value(mat)},
                               {"magazyn", Value(mag)},
                               {"cena", Value(cena)},
                               {"il_analit", Value(il)},
                               {"cena_sp", Value(sp)},
                               {"cena_pobon", Value(pb)},
                               {"wartosc_p", Value(sp * 8)},
                               {"kw_podatku", Value(sp * 8 * 0.23)},
                               {"data_dok", Value(platform::make_date(2024, 3, 1))}});
    };
    pline("000009", "    1", "    1", "A", 1, 10, 2, 20, 18);
    pline("000009", "    0", "    1", "A", 1, 12, 3, 20, 18);
    pline("000009", "    2", "    2", "A", 2, 10, 5, 20, 18);
    pline("000011", "    1", "    1", "A", 1, 12, 4, 20, 18);
    pline("000011", "    0", "    1", "A", 1, 14, 1, 20, 18);
    pline("000011", "    0", "    1", "A", 1, 15, 0, 20, 18);
    pline("000011", "    2", "    2", "A", 1, 10, 7, 21, 18);
    const uint32_t inv = pline("000020", "    1", "    1", "A", 1, 0, 0, 20, 18);
    add("tymczas", {{"material", Value("A")}, {"magazyn", Value(1)}});
    db::WorkArea& p = area("pozycje");
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::areas().select_area(p.number());
    p.go_to(inv);
    ASSERT_TRUE(db::_rec_lock());
    const uint32_t before = p.table().record_count();
    ASSERT_TRUE(stock::analiza_wz(" 000009 000011 00001", true,
                                  Value::array({Value("000009"), Value("    1"), Value(20.0),
                                                Value(18.0)})));
    EXPECT_EQ(p.recno(), inv);
    EXPECT_EQ(db::areas().current_area(), p.number());
    EXPECT_EQ(field("pozycje", inv, "cena").as_num(), 10);
    EXPECT_EQ(field("pozycje", inv, "il_analit").as_num(), 2);
    auto share = [&](uint32_t r) {
        return platform::alltrim(field("pozycje", r, "odnosnik").as_str()) + "|" +
               field("pozycje", r, "nr_poz").as_str() + "|" +
               field("pozycje", r, "nr_poz_gl").as_str() + "|" +
               platform::alltrim(field("pozycje", r, "material").as_str()) + "|" +
               platform::str(field("pozycje", r, "magazyn").as_num(), 3, 0) + "|" +
               platform::str(field("pozycje", r, "cena").as_num(), 6, 2) + "|" +
               platform::str(field("pozycje", r, "il_analit").as_num(), 6, 2) + "|" +
               platform::str(field("pozycje", r, "cena_sp").as_num(), 6, 2) + "|" +
               platform::str(field("pozycje", r, "cena_pobon").as_num(), 6, 2) + "|" +
               platform::str(field("pozycje", r, "wartosc_p").as_num(), 7, 2) + "|" +
               platform::dtos(field("pozycje", r, "data_dok").date());
    };
    ASSERT_EQ(p.table().record_count(), before + 2);
    EXPECT_EQ(share(before + 1), "000020|    0|    1|A|  1| 12.00|  7.00| 20.00| 18.00| 160.00|20240320");
    EXPECT_EQ(share(before + 2), "000020|    0|    1|A|  1| 14.00|  1.00| 20.00| 18.00| 160.00|20240320");
    db::_db_unlock(0);

    // The recipe product P (components C1 and C2 of warehouse 1).
    card("P", 1, 0, 0, {{"typ_rec", Value(2)}, {"skladniki", Value("         7")}});
    for (const char* c : {"C1", "C2"})
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value("         7")},
                         {"material", Value(c)},
                         {"magazyn", Value(1)}});
    pline("000030", "    1", "    1", "P", 1, 0, 1, 50, 50);
    pline("000030", "    0", "    1", "C2", 1, 5, 6, 50, 50);
    pline("000030", "    0", "    1", "C1", 1, 3, 2, 50, 50);
    pline("000030", "    0", "    1", "C1", 1, 4, 1, 50, 50);
    pline("000030", "    2", "    2", "C1", 1, 3, 9, 50, 50);
    const uint32_t prod = pline("000031", "    1", "    1", "P", 1, 0, 1, 50, 50);
    t.go_top();
    db::put_field(t, "material", Value("P"));
    t.table().flush_record();
    p.go_to(prod);
    ASSERT_TRUE(db::_rec_lock());
    const uint32_t before2 = p.table().record_count();
    ASSERT_TRUE(stock::analiza_wz(" 000030", true,
                                  Value::array({Value("000030"), Value("    1"), Value(50.0),
                                                Value(50.0)})));
    EXPECT_EQ(field("pozycje", prod, "cena").as_num(), 0);
    EXPECT_EQ(field("pozycje", prod, "il_analit").as_num(), 1);
    ASSERT_EQ(p.table().record_count(), before2 + 3);
    EXPECT_EQ(share(before2 + 1), "000031|    0|    1|C1|  1|  3.00|  2.00| 50.00| 50.00| 400.00|20240320");
    EXPECT_EQ(share(before2 + 2), "000031|    0|    1|C1|  1|  4.00|  1.00| 50.00| 50.00| 400.00|20240320");
    EXPECT_EQ(share(before2 + 3), "000031|    0|    1|C2|  1|  5.00|  6.00| 50.00| 50.00| 400.00|20240320");
    db::_db_unlock(0);
}

}  // namespace
