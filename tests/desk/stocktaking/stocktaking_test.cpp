// Stocktaking on a throw-away data folder (goods A with lots 2.00 x 4 and 3.00 x 6, goods B
// with a lot 5.00 x 5, both in warehouse 1, with price history): the save of a count through
// the warehouse save, the differences table, the emission with its difference records and
// zeroings, its cancellation through the menu routine, and the save, the emission and its
// cancellation killed at every point of their work and before each change they make to a file
// (the stocktaking wholly saved or emitted, or wholly as it was).
#include <numeric>

#include "desk/deletion/deletion.h"
#include "platform/suite/posting/pending.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/lock_dialog.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/next_start.h"
#include "tests/support/other_station.h"
#include "tests/support/power_loss.h"

using namespace stocktaking_testing;

namespace {

TEST_F(Stocktaking, TheSaveWritesTheCountAndMovesNoStock) {
    ASSERT_TRUE(save_count({{"A", 3, 2.0}, {"", 4, 1.0}, {"A", 0, 3.0}, {"B", 7, 5.0}}));
    ASSERT_NE(header_of("In "), 0u);
    db::WorkArea& n = area("naglowek");
    n.go_to(header_of("In "));
    EXPECT_TRUE(db::field_value(n, "czy_nic").as_log());
    EXPECT_TRUE(db::field_value(n, "aktualny").as_log());
    EXPECT_DOUBLE_EQ(db::field_num(n, "kol_ks"), 19);
    EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 41);
    // The row without goods and the zero row are left out; the others numbered without a gap.
    EXPECT_EQ(doc_items(stocktaking_ref()),
              (std::vector<std::string>{"A 1 2.00 3 1/1", "B 1 5.00 7 2/2"}));
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(card_quantity("B"), 5);
    EXPECT_EQ(kind_counter("In "), 1);
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// A count of parts of a unit is worth its quantity times its price to the grosz: A 1.25 at 2.00
// is 2.50, B 0.5 at 5.00 is 2.50, the stocktaking 5.00.
TEST_F(Stocktaking, ACountOfPartsOfAUnitIsValuedToTheGrosz) {
    ASSERT_TRUE(save_count({{"A", 1.25, 2.0}, {"B", 0.5, 5.0}}));
    EXPECT_DOUBLE_EQ(header_value(), 5.00);
    EXPECT_EQ(doc_items(stocktaking_ref()),
              (std::vector<std::string>{"A 1 2.00 1.25 1/1", "B 1 5.00 0.5 2/2"}));
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// A difference of parts of a unit is recorded at its value to the grosz: A counted 4.3 at 2.00
// (4 held) differs by 0.3, worth 0.60; A at 3.00 and B as held make no difference.
TEST_F(Stocktaking, ADifferenceOfPartsOfAUnitIsValuedToTheGrosz) {
    ASSERT_TRUE(save_count({{"A", 4.3, 2.0}, {"A", 6, 3.0}, {"B", 5, 5.0}}));
    ASSERT_TRUE(emit(false, false));
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 2.00 0.3 k0"}));
    const std::string odn = stocktaking_ref();
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") == odn && db::field_text(p, "nr_poz") == "    0") {
            EXPECT_DOUBLE_EQ(db::field_num(p, "wartosc_p"), 0.60);
        }
    }
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// Another station holding the stock register whole: the emission's locks are refused, and
// what they took before (the header's record, the items' file) is given back at once; nothing
// is emitted.
TEST_F(Stocktaking, TheEmissionsLocksRefusedByAHeldStockRegisterGiveBackWhatTheyTook) {
    ASSERT_TRUE(save_count({{"A", 3, 2.0}}));
    const std::string stock_path = area("stan_mag").table().path();
    const uint32_t header = header_of("In ");
    zel_test::StationHolding other([stock_path] {
        db::areas().close_all();
        const int n = db::areas().open(stock_path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_file();
    });
    ASSERT_TRUE(other.held());
    area("naglowek").go_to(header);
    stock::StocktakingLocks locks;
    EXPECT_FALSE(stock::blokuj_inwent(locks));
    // While the refused locks' holder still stands, neither the items' file nor the header's
    // record is held.
    EXPECT_FALSE(area("pozycje").table().file_locked());
    EXPECT_FALSE(area("naglowek").table().record_locked(header));
    db::WorkArea& n = area("naglowek");
    n.go_to(header);
    EXPECT_TRUE(db::field_value(n, "czy_nic").as_log());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
}

// The same, asked: the lock question about the stock register is asked with the header's
// semaphore and record and the items' file given back (another station can take each
// meanwhile), and "Tak" once the holder lets go takes the emission's locks again whole.
TEST_F(Stocktaking, TheEmissionsLockQuestionIsAskedWithWhatItsLocksTookGivenBack) {
    ASSERT_TRUE(save_count({{"A", 3, 2.0}}));
    const std::string stock_path = area("stan_mag").table().path();
    const std::string headers_path = area("naglowek").table().path();
    const std::string items_path = area("pozycje").table().path();
    const uint32_t header = header_of("In ");
    zel_test::StationHoldingTable other(stock_path);
    ASSERT_TRUE(other.locked());
    const zel_test::ShortLockWait shorter;  // gives the policy back at the end
    platform::tk::install_lock_dialog();
    std::string asked;
    std::vector<std::string> held_meanwhile;
    keys()
        .action([&] {
            asked = platform::term::screen_text();
            if (!zel_test::semaphore_free_elsewhere(headers_path, header))
                held_meanwhile.push_back("header's semaphore");
            if (!zel_test::record_free_elsewhere(headers_path, header))
                held_meanwhile.push_back("header's record");
            if (!zel_test::table_free_elsewhere(items_path)) held_meanwhile.push_back("items");
            other.release();
        })
        .key(platform::term::K_ENTER);
    area("naglowek").go_to(header);
    {
        stock::StocktakingLocks locks;
        EXPECT_TRUE(stock::blokuj_inwent(locks));
        EXPECT_TRUE(area("stan_mag").table().file_locked());
        EXPECT_TRUE(area("pozycje").table().file_locked());
        EXPECT_TRUE(area("naglowek").table().record_locked(header));
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(asked.find("Baza \"STAN_MAG\" jest zablokowana"), std::string::npos) << asked;
    EXPECT_TRUE(held_meanwhile.empty()) << ::testing::PrintToString(held_meanwhile);
    EXPECT_TRUE(zel_test::table_free_elsewhere(items_path));
    EXPECT_TRUE(zel_test::semaphore_free_elsewhere(headers_path, header));
}

// Two counts proposed the same number (1) before either was saved: the second, finding it taken
// under the locks, is asked the number with no table locked and no journal; the window proposes
// 2, Enter takes it, and the count is saved as 2.
TEST_F(Stocktaking, ANumberFoundTakenIsAskedWithNothingHeld) {
    Value nr, text;
    before_save_ = [&] {
        nr = mv::value("_nr_dowodu");
        text = mv::value("text_dowodu");
    };
    ASSERT_TRUE(save_count({{"A", 3, 2.0}}));
    area("tymczas").table().zap();
    before_save_ = [&] {
        mv::assign("_nr_dowodu", nr);
        mv::assign("text_dowodu", text);
    };
    WindowSeen window;
    answer_window_noting(window);
    ASSERT_TRUE(save_count({{"B", 7, 5.0}}));
    before_save_ = {};
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.shown.find("Wprowadź nowy numer dokumentu"), std::string::npos)
        << window.shown;
    EXPECT_TRUE(window.free) << "the window waited with the tables locked";
    EXPECT_FALSE(window.journal) << "the window waited with the journal made";
    EXPECT_FALSE(journal_left());
    std::map<std::string, std::string> counts;  // number -> goods
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") != "In ") continue;
        std::string goods;
        for (const std::string& item : doc_items(db::field_text(n, "odnosnik")))
            goods += item.substr(0, 1);
        counts[db::field_text(n, "numer")] = goods;
    }
    EXPECT_EQ(counts, (std::map<std::string, std::string>{{platform::str(1, 6), "A"},
                                                          {platform::str(2, 6), "B"}}));
    expect_consistent();
}

// The count's save killed at each point of its journal's work and before each change it makes
// to a file: after the next start's recovery the stocktaking is there whole, moving no stock,
// or not at all.
TEST_F(Stocktaking, KilledAtEveryPointTheSaveOfTheCountIsWholeOrAbsent) {
    db::areas().close_all();
    restart();
    const zel_test::TablesState before =
        zel_test::tables_state({"naglowek", "pozycje", "stan_mag"});
    int whole = 0;
    zel_test::KillRounds rounds([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        rounds.arm(n);
        return save_count({{"A", 3, 2.0}, {"B", 7, 5.0}});
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        expect_consistent();
        EXPECT_EQ(card_quantity("A"), 10);
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        EXPECT_EQ(card_quantity("B"), 5);
        if (header_of("In ") == 0) {
            EXPECT_EQ(zel_test::tables_state({"naglowek", "pozycje", "stan_mag"}), before);
            EXPECT_EQ(kind_counter("In "), 0);
            return;
        }
        ++whole;
        EXPECT_EQ(doc_items(stocktaking_ref()),
                  (std::vector<std::string>{"A 1 2.00 3 1/1", "B 1 5.00 7 2/2"}));
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 41);
        EXPECT_EQ(kind_counter("In "), 1);
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 5);
    EXPECT_GE(changes, 7);
    EXPECT_GT(whole, 2);
}

// A new count saved just after another station died inside its own save of a count, its
// journal whole but not yet in the tables: this save first finishes that journal, and the two
// counts, both proposed number 1 before it, are two documents of two numbers, one each.
TEST_F(Stocktaking, ACountSavedOverADeadStationsSaveTakesANumberOfItsOwn) {
    killed_at_another_station([&] {
        stock::set_journal_point_hook([](std::string_view point) {
            if (point == "stage 30") raise(SIGKILL);
        });
        save_count({{"A", 3, 2.0}});
    });
    if (HasFatalFailure()) return;
    restart();
    ASSERT_TRUE(journal_left());
    EXPECT_EQ(header_of("In "), 0u);
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    ASSERT_TRUE(save_count({{"B", 7, 5.0}})) << platform::term::screen_text();
    while (keys().pending() > 0) keys().read_key(1);
    EXPECT_FALSE(journal_left());
    std::set<std::string> numbers;
    int counts = 0;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") != "In ") continue;
        ++counts;
        const std::string nr = platform::alltrim(db::field_text(n, "nr_dowodu"));
        EXPECT_TRUE(numbers.insert(nr).second) << nr;
    }
    EXPECT_EQ(counts, 2);
    EXPECT_EQ(numbers.size(), 2u);
    expect_consistent();
}

// A count saved (number 1) and continued: saved again just after another station died inside
// its save of a second count (number 2, its journal whole but not yet in the tables), the
// continued count keeps its number 1, asking nothing, and the other keeps its 2.
TEST_F(Stocktaking, ACountSavedAgainOverADeadStationsSaveKeepsItsNumber) {
    ASSERT_TRUE(save_count({{"A", 3, 2.0}}));
    const std::string odn = stocktaking_ref();
    killed_at_another_station([&] {
        stock::set_journal_point_hook([](std::string_view point) {
            if (point == "stage 30") raise(SIGKILL);
        });
        save_count({{"B", 7, 5.0}});
    });
    if (HasFatalFailure()) return;
    restart();
    ASSERT_TRUE(journal_left());
    // The message naming the settled save waits for a key; a question over the number would
    // take one as well.
    keys().key(platform::term::K_ENTER).key(platform::term::K_ENTER);
    ASSERT_TRUE(resave({{{1, 4}}, {}, {}})) << platform::term::screen_text();
    while (keys().pending() > 0) keys().read_key(1);
    EXPECT_FALSE(journal_left());
    std::map<std::string, std::string> numbers;  // reference: number
    db::WorkArea& n = area("naglowek");
    for (uint32_t r : live("naglowek")) {
        n.go_to(r);
        if (db::field_text(n, "dokument") != "In ") continue;
        numbers[db::field_text(n, "odnosnik")] = platform::alltrim(db::field_text(n, "nr_dowodu")) +
                                                 " " +
                                                 platform::alltrim(db::field_text(n, "numer"));
    }
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[odn], "1 1");
    numbers.erase(odn);
    EXPECT_EQ(numbers.begin()->second, "2 2");
    EXPECT_EQ(doc_items(odn), (std::vector<std::string>{"A 1 2.00 4 1/1"}));
}

TEST_F(Stocktaking, TheDifferencesTableMergesRepeatsAndTakesTheBookQuantities) {
    ASSERT_TRUE(
        save_count({{"A", 2, 2.0}, {"A", 3, 2.0}, {"A", 5, 3.0}, {"B", 1, 9.0}, {"C", 4, 1.0}}));
    area("naglowek").go_to(header_of("In "));
    ASSERT_TRUE(stock::baza_roznic(stocktaking_ref()));
    std::map<std::string, std::string> rows;
    db::WorkArea& t = area("tymczas");
    for (t.go_top(); !t.eof(); t.skip(1))
        rows[platform::alltrim(db::field_text(t, "material")) + " " +
             platform::alltrim(platform::str(db::field_num(t, "cena"), 13, 2))] =
            qty(db::field_num(t, "ilosc")) + "/" + qty(db::field_num(t, "old_ilosc")) + " k" +
            qty(db::field_num(t, "podat_obr"));
    sales::zamknij_tymczas();
    EXPECT_EQ(rows, (std::map<std::string, std::string>{{"A 2.00", "5/4 k0"},
                                                        {"A 3.00", "5/6 k0"},
                                                        {"B 9.00", "1/0 k0"},
                                                        {"C 1.00", "4/0 k1"}}));
}

// Goods counted at a price two lots hold (B at 5.00: 5 and 2) stand in the differences table
// with all the price holds as their book quantity: counted 4, book 7.
TEST_F(Stocktaking, TheDifferencesTableTakesWhatEveryLotOfThePriceHolds) {
    a_second_lot_of_b();
    ASSERT_TRUE(save_count({{"B", 4, 5.0}}));
    area("naglowek").go_to(header_of("In "));
    ASSERT_TRUE(stock::baza_roznic(stocktaking_ref()));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "B");
    EXPECT_EQ(db::field_num(t, "ilosc"), 4);
    EXPECT_EQ(db::field_num(t, "old_ilosc"), 7);
    t.skip(1);
    EXPECT_TRUE(t.eof());
    sales::zamknij_tymczas();
}

// One emission per case, on the folder as SetUp leaves it.
// Another station's purchase killed at its commit leaves its journal; the emission settles it
// (nothing of the purchase reached the tables) and tells of it once its locks are given back,
// once: a message under them would keep every other station's save waiting behind it.
TEST_F(Stocktaking, LeftoversOfADeadStationSettledByTheEmissionAreToldOnceItsLocksAreGivenBack) {
    ASSERT_TRUE(save_count({{"A", 3, 2.0}}));
    ASSERT_NO_FATAL_FAILURE(
        save_killed_at_another_station("4", {{"B", 2, 5.0}}, [](std::string_view p) {
            if (p == "stage 30") raise(SIGKILL);
            return true;
        }));
    restart();
    ASSERT_TRUE(journal_left());
    // The emission as the driver runs it, its locks given back as the driver gives them back.
    const std::string odn = stocktaking_ref();
    area("naglowek").go_to(header_of("In "));
    std::string told;
    bool free_then = false;
    {
        stock::StocktakingLocks locks;
        ASSERT_TRUE(stock::blokuj_inwent(locks));
        ASSERT_TRUE(stock::baza_roznic(odn));
        area("naglowek").go_to(header_of("In "));
        keys().key(platform::term::K_ENTER);  // the closing report
        keys().action([&] {
            told = platform::term::screen_text();
            free_then = !area("pozycje").table().file_locked() &&
                        !area("stan_mag").table().file_locked() &&
                        area("naglowek").table().locked_records().empty();
        }).key(platform::term::K_ENTER);
        ASSERT_TRUE(stock::akt_stany("", false, false));
        sales::zamknij_tymczas();
        locks.release();
    }
    EXPECT_EQ(keys().pending(), 0u) << "the leftovers were not told";
    EXPECT_NE(told.find("Usunięto pozostałości przerwanego zapisu dokumentu"), std::string::npos)
        << told;
    EXPECT_TRUE(free_then) << "told over the emission's locks";
    // Told once: the station's next giving back of its locks says nothing more.
    bool again = false;
    keys().action([&] { again = true; }).key(platform::term::K_ENTER);
    db::_db_unlock(2);
    EXPECT_FALSE(again);
    while (keys().pending() > 0) keys().read_key(1);
    EXPECT_FALSE(journal_left());
    EXPECT_TRUE(emitted());
    EXPECT_EQ(card_quantity("B"), 5);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{3, 6}));
}

TEST_F(Stocktaking, TheEmissionSetsStockToTheCountAndRecordsEveryChange) {
    struct Case {
        const char* name;
        std::vector<Count> counts;
        bool zero_uncounted, zero_not_included;
        double card_a;
        std::vector<double> lots_a;
        double card_b;
        std::multiset<std::string> diffs;
        const char* opis;
    };
    const Case cases[] = {
        {"both lots counted, B left alone",
         {{"A", 3, 2.0}, {"A", 9, 3.0}},
         false,
         false,
         12,
         {3, 9},
         5,
         {"A 1 2.00 -1 k0", "A 1 3.00 3 k0"},
         "  "},
        {"the uncounted price of A zeroed",
         {{"A", 5, 2.0}},
         true,
         false,
         5,
         {5, 0},
         5,
         {"A 1 2.00 1 k0", "A 1 3.00 -6 k2"},
         "1 "},
        {"a new price of A makes its lot, the card sums the lots",
         {{"A", 2, 7.0}},
         false,
         false,
         12,
         {4, 6, 2},
         5,
         {"A 1 7.00 2 k0"},
         "  "},
        {"B not counted is zeroed in every warehouse",
         {{"A", 4, 2.0}},
         false,
         true,
         10,
         {4, 6},
         0,
         {"B 1 5.00 -5 k3"},
         " 1"},
        {"goods without a card in the warehouse: recorded, stock untouched",
         {{"A", 1, 2.0, 3}},
         false,
         false,
         10,
         {4, 6},
         5,
         {"A 3 2.00 1 k1"},
         "  "},
    };
    keep_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        from_kept();
        ASSERT_TRUE(save_count(c.counts));
        ASSERT_TRUE(emit(c.zero_uncounted, c.zero_not_included));
        EXPECT_TRUE(emitted());
        EXPECT_EQ(opis(), c.opis);
        EXPECT_EQ(card_quantity("A"), c.card_a);
        EXPECT_EQ(lot_quantities("A"), c.lots_a);
        EXPECT_EQ(card_quantity("B"), c.card_b);
        EXPECT_EQ(differences(), c.diffs);
        EXPECT_FALSE(journal_left());
        expect_consistent();
    }
}

// Two lots of one goods item and warehouse may carry the same price (received on different
// days): each one is zeroed with its own difference record, whether its goods are counted at
// other prices (kind 2) or not included at all (kind 3), and each card sums its lots.
TEST_F(Stocktaking, LotsOfOnePriceAreEachZeroed) {
    lot("A", 1, 3.0, 1, 3);
    lot("B", 1, 5.0, 2, 2);
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r : live("stan_mag")) {
        s.go_to(r);
        if (db::field_text(s, "filt") != "11" || db::field_num(s, "magazyn") != 1) continue;
        const std::string mat = platform::alltrim(db::field_text(s, "material"));
        if (mat == "A") change(r, {{"ilosc", Value(11.0)}});
        if (mat == "B") change(r, {{"ilosc", Value(7.0)}});
    }
    ASSERT_TRUE(save_count({{"A", 4, 2.0}}));
    ASSERT_TRUE(emit(true, true));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 0, 0}));
    EXPECT_EQ(card_quantity("A"), 4);
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{0, 0}));
    EXPECT_EQ(card_quantity("B"), 0);
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 3.00 -6 k2", "A 1 3.00 -1 k2",
                                                         "B 1 5.00 -5 k3", "B 1 5.00 -2 k3"}));
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// Without price history the goods not included are zeroed card by card, each change recorded
// as the card's quantity taken off: A's card of 10 and B's of 5 (both at price 0) give -10 and
// -5; C, counted at what its card holds, records nothing.
TEST_F(Stocktaking, WithoutPriceHistoryTheGoodsLeftOutAreTakenOffTheirCards) {
    set("sp_ceny", Value(true));
    // The fixture's lots of A and B are a branch's with price history, which this one has not:
    // the emission takes the cards, not lots it does not keep.
    ledger_skip_.push_back("lots");
    card("C", 1, 4.0, 5);
    ASSERT_TRUE(save_count({{"C", 5, 4.0}}));
    ASSERT_TRUE(emit(false, true));
    EXPECT_TRUE(emitted());
    EXPECT_EQ(card_quantity("A"), 0);
    EXPECT_EQ(card_quantity("B"), 0);
    EXPECT_EQ(card_quantity("C"), 5);
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 0.00 -10 k3", "B 1 0.00 -5 k3"}));
    EXPECT_FALSE(journal_left());
}

// A counted price that two lots carry: the register held their sum at that price, and after
// the emission it holds the count there, on the first of them, the other emptied; the change
// recorded is the count less that sum.
TEST_F(Stocktaking, ACountAtAPriceOfTwoLotsReplacesBoth) {
    lot("A", 1, 3.0, 1, 3);
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r : live("stan_mag")) {
        s.go_to(r);
        if (db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1 &&
            platform::alltrim(db::field_text(s, "material")) == "A")
            change(r, {{"ilosc", Value(11.0)}});
    }
    ASSERT_TRUE(save_count({{"A", 9, 3.0}}));
    ASSERT_TRUE(emit(false, false));
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 9, 0}));
    EXPECT_EQ(card_quantity("A"), 13);
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 3.00 2 k0"}));
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// An opening balance (header eksport) zeroes nothing it does not include, even when asked to.
TEST_F(Stocktaking, AnOpeningBalanceZeroesNoGoodsItLeavesOut) {
    ASSERT_TRUE(save_count({{"A", 4, 2.0}}));
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(header_of("In "));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "eksport", Value(true));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    ASSERT_TRUE(emit(false, true));
    EXPECT_EQ(card_quantity("B"), 5);
    for (const std::string& d : differences()) EXPECT_NE(d.rfind("B ", 0), 0u) << d;
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// An opening balance with price history dates the lots and the card whose new quantity is
// above 0 with the stocktaking's date; a lot the count leaves alone keeps its own date.
TEST_F(Stocktaking, AnOpeningBalanceDatesWhatItPutsOnStock) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    db::WorkArea& n = area("naglowek");
    Value data_dok;
    {
        db::AreaGuard g(n.number());
        n.go_to(header_of("In "));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "eksport", Value(true));
        n.table().flush_record();
        db::_db_unlock(0);
        data_dok = db::field_value(n, "data_dok");
    }
    ASSERT_TRUE(emit(false, false));
    db::WorkArea& s = area("stan_mag");
    std::map<std::string, platform::Date> dates;
    for (uint32_t r : live("stan_mag")) {
        s.go_to(r);
        if (platform::alltrim(db::field_text(s, "material")) != "A" ||
            db::field_num(s, "magazyn") != 1)
            continue;
        dates[db::field_text(s, "filt") +
              platform::alltrim(platform::str(db::field_num(s, "cena"), 13, 2))] =
            db::field_value(s, "data_fifo").date();
    }
    EXPECT_EQ(dates["0 2.00"], data_dok.date());                  // the counted lot: 4 -> 5
    EXPECT_EQ(dates["0 3.00"], platform::make_date(2024, 3, 2));  // not counted, kept
    EXPECT_EQ(dates["110.00"], data_dok.date());                  // the card: 11 on stock
}

// Goods counted in a warehouse where they have no card are recorded (kind 1) even when
// counted 0: the zero count is a finding too.
TEST_F(Stocktaking, AZeroCountWithoutACardIsStillRecorded) {
    ASSERT_TRUE(save_count({{"A", 0, 2.0, 3}}, false));
    ASSERT_TRUE(emit(false, false));
    EXPECT_EQ(differences(), (std::multiset<std::string>{"A 3 2.00 0 k1"}));
    EXPECT_EQ(card_quantity("A"), 10);
}

// After the emission the book quantity of a row comes from its difference record of kind 0 or
// 1 only; a record of kind 2 or 3 under the same key is never taken.
TEST_F(Stocktaking, TheBookQuantityAfterTheEmissionTakesNoZeroedRecord) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    ASSERT_TRUE(emit(false, false));
    ASSERT_EQ(differences(), (std::multiset<std::string>{"A 1 2.00 1 k0"}));
    const std::string odn = stocktaking_ref();
    db::WorkArea& p = area("pozycje");
    for (uint32_t r : live("pozycje")) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != odn || db::field_text(p, "nr_poz") != "    0")
            continue;
        db::AreaGuard g(p.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(p, "podat_obr", Value(2.0));
        p.table().flush_record();
        db::_db_unlock(0);
    }
    area("naglowek").go_to(header_of("In "));
    ASSERT_TRUE(stock::baza_roznic(odn));
    db::WorkArea& t = area("tymczas");
    t.go_top();
    ASSERT_FALSE(t.eof());
    EXPECT_EQ(db::field_num(t, "ilosc"), 5);
    EXPECT_EQ(db::field_num(t, "old_ilosc"), 5);  // the counted total, the record not taken
    sales::zamknij_tymczas();
}

// The cancellation as the operator runs it from the menu: the kind, the document, the way.
class StocktakingCancel : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        ASSERT_TRUE(documents::przep_dok());
    }
    bool cancel(char way) {
        keys().key(platform::term::K_ENTER);  // the kind
        keys().key(platform::term::K_ENTER);  // the document
        keys().type(std::string(1, way));     // "B" without, "Z" with the stock update
        const bool ok = stock::del_emisja();
        EXPECT_EQ(keys().pending(), 0u);
        return ok;
    }
};

TEST_F(StocktakingCancel, WithTheUpdateStockComesBackByTheDifferences) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"C", 2, 1.0}}));
    ASSERT_TRUE(emit(true, true));
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{5, 0}));
    ASSERT_EQ(card_quantity("B"), 0);
    ASSERT_TRUE(cancel('Z'));
    EXPECT_FALSE(emitted());
    EXPECT_EQ(opis(), "");
    EXPECT_TRUE(differences().empty());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(card_quantity("A"), 10);
    EXPECT_EQ(card_quantity("B"), 5);
    // The counted items stay.
    EXPECT_EQ(doc_items(stocktaking_ref()),
              (std::vector<std::string>{"A 1 2.00 5 1/1", "C 1 1.00 2 2/2"}));
    expect_consistent();
    // Not emitted any more: refused with its message, nothing changes.
    keys().key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);
    keys().key(platform::term::K_ENTER);  // the message
    EXPECT_FALSE(stock::del_emisja());
    EXPECT_EQ(keys().pending(), 0u);
}

// Withdrawn with the update, the differences that put goods into stock take them out again: the
// surplus of 1 in the lot at 2.00 is refused under stock control once all 5 of that lot are held
// by a document under edit, and nothing changes.
TEST_F(StocktakingCancel, WithTheUpdateASurplusNoLongerThereIsRefused) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    ASSERT_TRUE(emit(true, true));
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{5, 0}));
    set("sp_kontrol", Value(true));
    set("sp_uj_stan", Value(false));
    db::WorkArea& m = area("stan_mag");
    auto held = [&](double zdjety) {
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (db::field_text(m, "filt") != "0 " ||
                platform::alltrim(db::field_text(m, "material")) != "A" ||
                db::field_num(m, "cena") != 2.0)
                continue;
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "zdjety", Value(zdjety));
            m.table().flush_record();
            db::_db_unlock(0);
        }
    };
    held(5);
    keys().key(platform::term::K_ENTER);  // the kind
    keys().key(platform::term::K_ENTER);  // the document
    keys().type("Z");
    keys().key(platform::term::K_ENTER);  // the stock-return check's message
    EXPECT_FALSE(stock::del_emisja());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(emitted());
    EXPECT_FALSE(differences().empty());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{5, 0}));
    EXPECT_EQ(card_quantity("A"), 5);
    held(0);
    expect_consistent();
}

// An emitted stocktaking deleted whole with the stock update: its differences go back (the
// lot at 2.00 from 5 to 4, the zeroed lot at 3.00 from 0 to 6), its counted line of 5 moves
// nothing, and the document goes.
TEST_F(StocktakingCancel, DeletedWholeWithTheUpdateOnlyItsDifferencesGoBack) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    ASSERT_TRUE(emit(true, true));
    ASSERT_EQ(lot_quantities("A"), (std::vector<double>{5, 0}));
    documents::DelDokOptions o;
    o.czy_komy = false;
    o.belka = false;
    std::string why;
    ASSERT_TRUE(documents::del_dok(stocktaking_ref(), true, o, why)) << why;
    EXPECT_EQ(header_of("In "), 0u);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
    EXPECT_EQ(card_quantity("A"), 10);
    expect_consistent();
}

TEST_F(StocktakingCancel, WithoutTheUpdateStockStaysAtTheCount) {
    // The operator's choice: the cancelled stocktaking's differences go, the stock stays at the
    // count, moved by no document.
    ledger_skip_.push_back("movement");
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    ASSERT_TRUE(emit(false, false));
    ASSERT_TRUE(cancel('B'));
    EXPECT_FALSE(emitted());
    EXPECT_TRUE(differences().empty());
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{5, 6}));
    expect_consistent();
}

// The emission killed at each point of its journal's work: after the next start's recovery the
// stocktaking is wholly emitted (stock at the count, every difference recorded, the header
// marked) or wholly as before.
TEST_F(Stocktaking, KilledAtEveryPointTheEmissionIsWholeOrAbsent) {
    count_with_a_second_lot_of_b();
    db::areas().close_all();
    restart();
    const zel_test::TablesState before =
        zel_test::tables_state({"naglowek", "pozycje", "stan_mag"});
    int whole = 0;
    zel_test::KillRounds rounds([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        rounds.arm(n);
        return emit(true, true);
    };
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    int told_runs = 0;
    loop.check = [&](const zel_test::KillRun& r) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        // The next start names the sheet of a killed update, until a key is pressed, and says
        // whether it stands emitted, the kill before its journal's header included.
        if (const auto left = platform::suite::left_run()) {
            EXPECT_TRUE(r.killed);
            db::WorkArea& n = area("naglowek");
            n.go_to(header_of("In "));
            const std::string sheet = "In  " + platform::alltrim(db::field_text(n, "nr_dowodu"));
            EXPECT_EQ(left->kind, "emission");
            EXPECT_EQ(left->opis, sheet);
            std::string told;
            terminal.action([&] { told = platform::term::screen_text(); })
                .key(platform::term::K_ENTER);
            platform::suite::tell_run(*left);
            EXPECT_EQ(terminal.pending(), 0u) << "at point " << r.point;
            EXPECT_NE(told.find(sheet), std::string::npos) << sheet << "\n" << told;
            EXPECT_NE(told.find(emitted() ? "Zapis doko" : "spis nie zosta"), std::string::npos)
                << told;
            ++told_runs;
        }
        if (!emitted()) {
            EXPECT_EQ(zel_test::tables_state({"naglowek", "pozycje", "stan_mag"}), before);
            return;
        }
        ++whole;
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{5, 0, 1}));
        EXPECT_EQ(card_quantity("A"), 6);
        EXPECT_EQ(card_quantity("B"), 0);
        EXPECT_EQ(lot_quantities("B"), (std::vector<double>{0, 0}));
        EXPECT_EQ(differences(),
                  (std::multiset<std::string>{"A 1 2.00 1 k0", "A 1 7.00 1 k0", "A 1 3.00 -6 k2",
                                              "B 1 5.00 -5 k3", "B 1 5.00 -2 k3"}));
        expect_consistent();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 7);
    EXPECT_GT(whole, 2);
    EXPECT_GT(told_runs, 10);
}

// The emission cut short by a loss of power at each change it makes to a file: after the next
// start's recoveries (the sheet of an update left named and its key pressed) the stocktaking is
// wholly emitted or wholly as before, every tag agrees with its table and the ledger's rules
// hold.
TEST_F(Stocktaking, KilledByAPowerLossAtEveryChangeTheEmissionIsWholeOrAbsent) {
    count_with_a_second_lot_of_b();
    db::areas().close_all();
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.open = [&] {
        start_of_run();
        open_run_tables();
    };
    loop.work = [&] { return emit(true, true); };
    auto& terminal = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    loop.recover = [&] {
        zel_test::recover_before_tables();
        restart();
        if (HasFatalFailure()) return;
        for (int i = 0; i < 4; ++i) terminal.key(platform::term::K_ENTER);
        zel_test::recover_with_tables();
        if (const auto left = platform::suite::left_run()) platform::suite::tell_run(*left);
        while (terminal.pending() > 0) terminal.read_key(1);
    };
    loop.state = [] {
        return zel_test::tables_state({"naglowek", "pozycje", "stan_mag"},
                                      {"czas", "data_obow", "data_kontr", "data_zakld"});
    };
    loop.more = [&] {
        std::vector<std::string> out;
        if (journal_left()) out.push_back("a journal is left after the start");
        return out;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 10);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

TEST_F(StocktakingCancel, KilledAtEveryPointTheCancellationIsWholeOrAbsent) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}}));
    ASSERT_TRUE(emit(true, true));
    db::areas().close_all();
    restart();
    const zel_test::TablesState emitted_state =
        zel_test::tables_state({"naglowek", "pozycje", "stan_mag"});
    int cancelled = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        documents::set_deletion_point_hook(kill_at);
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        EXPECT_TRUE(documents::przep_dok());
        rounds.arm(n);
        return cancel('Z');
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        documents::complete_left_deletions();
        EXPECT_FALSE(journal_left());
        if (emitted()) {
            EXPECT_EQ(zel_test::tables_state({"naglowek", "pozycje", "stan_mag"}), emitted_state);
            return;
        }
        ++cancelled;
        EXPECT_TRUE(differences().empty());
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{4, 6}));
        EXPECT_EQ(card_quantity("B"), 5);
        expect_consistent();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 5);
    EXPECT_GE(changes, 4);
    EXPECT_GT(cancelled, 2);
}

// An emitted stocktaking (A counted 5 at 2.00 against 4 and 6 at 3.00 as booked, B 2 against
// 5, and A 1 in warehouse 3 where A has no card) opened again, edited and saved: only what
// changed reaches the items, the difference records and stock; the items are numbered again.
TEST_F(Stocktaking, ASaveAfterTheEmissionAppliesOnlyTheChanges) {
    struct Case {
        const char* name;
        Edit edit;
        std::vector<std::string> items;
        std::multiset<std::string> diffs;
        std::vector<double> lots_a;
        double card_a, card_b, value;
    };
    const std::multiset<std::string> emitted_diffs{"A 1 2.00 1 k0", "B 1 5.00 -3 k0",
                                                   "A 3 2.00 1 k1"};
    const Case cases[] = {
        {"nothing changed",
         {},
         {"A 1 2.00 5 1/1", "A 1 3.00 6 2/2", "B 1 5.00 2 3/3", "A 3 2.00 1 4/4"},
         emitted_diffs,
         {5, 6},
         11,
         2,
         40},
        {"a count raised moves its difference and stock by the change",
         {{{1, 8}}, {}, {}},
         {"A 1 2.00 8 1/1", "A 1 3.00 6 2/2", "B 1 5.00 2 3/3", "A 3 2.00 1 4/4"},
         {"A 1 2.00 4 k0", "B 1 5.00 -3 k0", "A 3 2.00 1 k1"},
         {8, 6},
         14,
         2,
         46},
        {"a count brought back to the book empties its difference record",
         {{{1, 4}}, {}, {}},
         {"A 1 2.00 4 1/1", "A 1 3.00 6 2/2", "B 1 5.00 2 3/3", "A 3 2.00 1 4/4"},
         {"B 1 5.00 -3 k0", "A 3 2.00 1 k1"},
         {4, 6},
         10,
         2,
         38},
        {"a deleted row takes its quantity out; the rest numbered without a gap",
         {{}, {2}, {}},
         {"A 1 2.00 5 1/1", "B 1 5.00 2 2/2", "A 3 2.00 1 3/3"},
         {"A 1 2.00 1 k0", "A 1 3.00 -6 k2", "B 1 5.00 -3 k0", "A 3 2.00 1 k1"},
         {5, 0},
         5,
         2,
         22},
        {"a row set to 0 with zero rows skipped goes as if deleted",
         {{{3, 0}}, {}, {}},
         {"A 1 2.00 5 1/1", "A 1 3.00 6 2/2", "A 3 2.00 1 3/3"},
         {"A 1 2.00 1 k0", "B 1 5.00 -5 k3", "A 3 2.00 1 k1"},
         {5, 6},
         11,
         0,
         30},
        {"a row set to 0 with zero rows kept stays with its change",
         {{{3, 0}}, {}, {}, false},
         {"A 1 2.00 5 1/1", "A 1 3.00 6 2/2", "B 1 5.00 0 3/3", "A 3 2.00 1 4/4"},
         {"A 1 2.00 1 k0", "B 1 5.00 -5 k0", "A 3 2.00 1 k1"},
         {5, 6},
         11,
         0,
         30},
        {"goods without a card: item and difference change, stock does not",
         {{{4, 3}}, {}, {}},
         {"A 1 2.00 5 1/1", "A 1 3.00 6 2/2", "B 1 5.00 2 3/3", "A 3 2.00 3 4/4"},
         {"A 1 2.00 1 k0", "B 1 5.00 -3 k0", "A 3 2.00 3 k1"},
         {5, 6},
         11,
         2,
         44},
        {"a typed-in row at a new price makes its lot; the last rows deleted",
         {{}, {3, 4}, {{"A", 2, 7.0}}},
         {"A 1 2.00 5 1/1", "A 1 3.00 6 2/2", "A 1 7.00 2 3/3"},
         {"A 1 2.00 1 k0", "B 1 5.00 -5 k3", "A 1 7.00 2 k0", "A 3 2.00 0 k1"},
         {5, 6, 2},
         13,
         0,
         42},
        {"every row deleted",
         {{}, {1, 2, 3, 4}, {}},
         {},
         {"A 1 2.00 -4 k3", "A 1 3.00 -6 k3", "B 1 5.00 -5 k3", "A 3 2.00 0 k1"},
         {0, 0},
         0,
         0,
         0},
    };
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 2, 5.0}, {"A", 1, 2.0, 3}}));
    ASSERT_TRUE(emit(false, false));
    ASSERT_EQ(differences(), emitted_diffs);
    keep_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        from_kept();
        ASSERT_TRUE(resave(c.edit));
        expect_stocktaking(c.items, c.diffs, c.lots_a, c.card_a, c.card_b, c.value);
        // Every counted item is worth its count at its price, a changed count included.
        db::WorkArea& p = area("pozycje");
        for (uint32_t r : live("pozycje")) {
            p.go_to(r);
            if (db::field_text(p, "odnosnik") != stocktaking_ref() ||
                db::field_text(p, "nr_poz") == "    0")
                continue;
            EXPECT_NEAR(db::field_num(p, "wartosc_p"),
                        db::field_num(p, "ilosc") * db::field_num(p, "cena"), 0.005)
                << db::field_text(p, "material") << " " << db::field_text(p, "nr_poz");
        }
        EXPECT_FALSE(journal_left());
        expect_consistent();
    }
}

// A row added after the emission for goods the stocktaking did not count, at a price held by
// two lots (B at 5.00: 5 and 2, its card 7): its count takes the place of all the price holds,
// so B counted 4 makes a difference of 4 - 7 = -3 and leaves B's card and lots at 4.
TEST_F(Stocktaking, ARowAddedAfterTheEmissionReplacesWhatEveryLotOfItsPriceHolds) {
    count_with_a_second_lot_of_b();
    ASSERT_TRUE(emit(false, false));
    ASSERT_TRUE(resave(Edit{{}, {}, {{"B", 4, 5.0}}}));
    const std::multiset<std::string> diffs = differences();
    EXPECT_EQ(diffs.count("B 1 5.00 -3 k0"), 1u) << ::testing::PrintToString(diffs);
    EXPECT_EQ(card_quantity("B"), 4);
    const std::vector<double> lots_b = lot_quantities("B");
    EXPECT_DOUBLE_EQ(std::accumulate(lots_b.begin(), lots_b.end(), 0.0), 4);
    EXPECT_FALSE(journal_left());
    expect_consistent();
}

// The save of an emitted stocktaking killed at each point of its journal's work: after the
// next start's recovery the items, the difference records and stock are all as before or all
// as the edit leaves them.
TEST_F(Stocktaking, KilledAtEveryPointTheSaveAfterTheEmissionIsWholeOrAbsent) {
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"A", 6, 3.0}, {"B", 2, 5.0}}));
    ASSERT_TRUE(emit(false, false));
    db::areas().close_all();
    restart();
    const zel_test::TablesState before =
        zel_test::tables_state({"naglowek", "pozycje", "stan_mag"});
    const Edit edit{{{1, 8}}, {2}, {{"A", 2, 7.0}}};
    int whole = 0;
    zel_test::KillRounds rounds([](int n) { stock::set_journal_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        rounds.arm(n);
        return resave(edit);
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        if (lot_quantities("A") == std::vector<double>{5, 6}) {
            EXPECT_EQ(zel_test::tables_state({"naglowek", "pozycje", "stan_mag"}), before);
            return;
        }
        ++whole;
        EXPECT_TRUE(emitted());
        std::vector<std::string> items = doc_items(stocktaking_ref());
        std::erase_if(items, [](const std::string& s) { return s.ends_with(" 0/"); });
        EXPECT_EQ(items,
                  (std::vector<std::string>{"A 1 2.00 8 1/1", "B 1 5.00 2 2/2", "A 1 7.00 2 3/3"}));
        EXPECT_EQ(differences(), (std::multiset<std::string>{"A 1 2.00 4 k0", "A 1 3.00 -6 k2",
                                                             "B 1 5.00 -3 k0", "A 1 7.00 2 k0"}));
        EXPECT_EQ(lot_quantities("A"), (std::vector<double>{8, 0, 2}));
        EXPECT_EQ(card_quantity("A"), 10);
        expect_consistent();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 7);
    EXPECT_GT(whole, 2);
}

}  // namespace
