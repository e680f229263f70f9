// The posting of an emitted stocktaking (A 5 at 2.00 and B 2 at 5.00: 20.00 at purchase
// prices) through its menu routine: the book of revenue and expenses or the lump-sum register
// gets the value once (the header's lp holds the entry, a second run posts nothing), as the
// posting setting and the question allow; killed at each point of its work and run again, the
// book holds the stocktaking once.
#include "platform/db/toolkit.h"
#include "platform/suite/posting/posting.h"
#include "platform/suite/posting/posting_undo.h"
#include "tests/desk/stocktaking/stocktaking_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace stocktaking_testing;

namespace {

namespace k = platform::term;

class StocktakingPosting : public Stocktaking {
  protected:
    void SetUp() override {
        Stocktaking::SetUp();
        open_ledgers();
        // Saved without a posting of its own.
        for (const char* f : {"_wrk_ksiega", "_wrk_ryczalt", "_wrk_fk"}) set(f, Value(false));
        ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"B", 2, 5.0}}));
        ASSERT_EQ(header_lp(), 0);
        ASSERT_TRUE(emit(false, false));
        db::areas().close_all();
        restart();
        settings();
    }
    // A case of a table begun on the folder kept aside, with the run's settings and ledgers.
    void fresh_run() {
        from_kept();
        settings();
        open_ledgers();
    }
    void open_ledgers() {
        ASSERT_TRUE(db::_open_set("KSIEGA | ZAKLAD_S | OPIS | RYCZALT | RYCZAL_S | KONTRAHE", ""));
    }
    // The run's settings: the book kept, posted without a question, nothing sent to
    // finance-accounting.
    void settings() {
        ASSERT_TRUE(documents::przep_dok());
        for (const char* f : {"_wrk_ksiega", "p_ksiega"}) set(f, Value(true));
        for (const char* f : {"_wrk_ryczalt", "p_ryczalt", "_wrk_fk", "p_fk", "sp_dodfk"})
            set(f, Value(false));
        set("sp_ksieg", Value(1));
        set("sp_fk", Value(3));
        set("sp_fktowar", Value(1));
        set("sp_zaokr", Value(0));
        set("pt_wart_s", Value("999 999 999 999.99"));
    }
    // INW_KSIEG as the operator runs it: the kind, the document, then the answers.
    void post(const std::vector<int>& answers) {
        keys().key(k::K_ENTER);  // the stocktaking kind
        keys().key(k::K_ENTER);  // the document
        for (int a : answers) keys().key(a);
        EXPECT_FALSE(stock::inw_ksieg());
        EXPECT_EQ(keys().pending(), 0u);
    }
    struct Entries {
        int records = 0;
        double amount = 0, lp = 0;
    };
    Entries entries(const char* alias, const char* amount) {
        Entries e;
        const std::string odn = stocktaking_ref();
        db::WorkArea& w = area(alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || db::field_text(w, "odnosnik") != odn) continue;
            ++e.records;
            e.amount += db::field_num(w, amount);
            e.lp = db::field_num(w, "lp");
            if (std::string(alias) == "ksiega") {
                EXPECT_EQ(db::field_num(w, "kolumna"), 19);
            }
        }
        return e;
    }
    double header_lp() {
        db::WorkArea& n = area("naglowek");
        n.go_to(header_of("In "));
        return db::field_num(n, "lp");
    }
};

TEST_F(StocktakingPosting, TheValueReachesTheBookOrTheRegisterOnceAsTheSettingAllows) {
    struct Case {
        const char* name;
        bool book, lump_sum;
        double sp_ksieg;
        std::vector<int> answers;  // after the document is chosen
        int book_entries, register_entries;
        const char* said;  // the run's last message (its Polish letters as the program writes them)
    };
    const int T = 'T', N = 'N', E = k::K_ENTER;
    const char* const none = "Nie zaksie`gowano inwentaryzacji 1 !";  // the fixture's number
    const Case cases[] = {
        {"book, posted at once", true, false, 1, {E}, 1, 0, "Zaksie`gowano dokument"},
        {"book, the question answered yes", true, false, 2, {T, E}, 1, 0, "Zaksie`gowano dokument"},
        {"book, the question answered no", true, false, 2, {N, E}, 0, 0, none},
        {"never posted", true, false, 3, {E}, 0, 0, none},
        {"both kept: the book wins", true, true, 1, {E}, 1, 0, "Zaksie`gowano dokument"},
        {"the lump-sum register: its date, then the message",
         false,
         true,
         1,
         {E, E},
         0,
         1,
         "Przesl`ano do ryczaltu kwote`"},
        {"neither kept",
         false,
         false,
         1,
         {E},
         0,
         0,
         "Brak ksie`gi prz.-roz. i ewidencji ryczal`tu."},
    };
    keep_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run();
        set("_wrk_ksiega", Value(c.book));
        set("_wrk_ryczalt", Value(c.lump_sum));
        set("p_ryczalt", Value(c.lump_sum));
        set("sp_ksieg", Value(c.sp_ksieg));
        post(c.answers);
        EXPECT_NE(platform::tk::last_message_text().find(platform::text::_p(c.said)),
                  std::string::npos)
            << platform::tk::last_message_text();
        const Entries book = entries("ksiega", "kwota");
        const Entries reg = entries("ryczalt", "kw_0");
        EXPECT_EQ(book.records, c.book_entries);
        EXPECT_EQ(reg.records, c.register_entries);
        EXPECT_DOUBLE_EQ(book.amount, c.book_entries ? 20 : 0);
        EXPECT_DOUBLE_EQ(reg.amount, c.register_entries ? 20 : 0);
        EXPECT_EQ(header_lp(), c.book_entries ? book.lp : c.register_entries ? reg.lp : 0);
        if (c.book_entries + c.register_entries == 0) continue;
        EXPECT_GT(header_lp(), 0);
        // Posted once: a second run is offered the stocktaking, posts nothing more and says it
        // was posted, under its entry.
        post({E});
        EXPECT_NE(platform::tk::last_message_text().find(
                      platform::text::_p("Jest jux` zaksie`gowana, pozycja: ") +
                      platform::alltrim(platform::str(header_lp(), 10, 0)) + " ."),
                  std::string::npos)
            << platform::tk::last_message_text();
        EXPECT_EQ(entries("ksiega", "kwota").records, c.book_entries);
        EXPECT_EQ(entries("ryczalt", "kw_0").records, c.register_entries);
    }
}

TEST_F(StocktakingPosting, KilledAtEveryPointARunAgainLeavesTheBookEntryOnce) {
    db::areas().close_all();
    int posted = 0;
    zel_test::KillRounds rounds(
        [](int n) { platform::suite::set_posting_fault(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 20;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        settings();
        open_ledgers();
        rounds.arm(n);
        post({k::K_ENTER});
        return header_lp() > 0;
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        platform::suite::recover_postings(dir);
        settings();
        open_ledgers();
        if (header_lp() > 0) ++posted;
        zel_test::expect_open_tables_agree();
        post(header_lp() > 0 ? std::vector<int>{} : std::vector<int>{k::K_ENTER});
        const Entries book = entries("ksiega", "kwota");
        EXPECT_EQ(book.records, 1);
        EXPECT_DOUBLE_EQ(book.amount, 20);
        EXPECT_EQ(header_lp(), book.lp);
    };
    const auto [points, changes] = rounds.run(loop, 300);
    EXPECT_GE(points, 2);
    EXPECT_GE(changes, 5);
    EXPECT_GE(posted, 2);
}

// A posted stocktaking continued in the editor is shown read-only, its book position beside its
// number on the header's second row; saved there with Ctrl+W it keeps that position and is not
// posted a second time, to the book or to the lump-sum register.
TEST_F(StocktakingPosting, APostedStocktakingSavedAgainKeepsItsEntryAndIsNotPostedAgain) {
    struct Case {
        const char* name;
        bool book;
        std::vector<int> answers;  // of the first posting, after the document is chosen
    };
    const Case cases[] = {
        {"the book", true, {k::K_ENTER}},
        {"the lump-sum register", false, {k::K_ENTER, k::K_ENTER}},
    };
    keep_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_run();
        set("_wrk_ksiega", Value(c.book));
        set("p_ksiega", Value(c.book));
        set("_wrk_ryczalt", Value(!c.book));
        set("p_ryczalt", Value(!c.book));
        set("p_query", Value(1));
        post(c.answers);
        const char* ledger = c.book ? "ksiega" : "ryczalt";
        const char* amount = c.book ? "kwota" : "kw_0";
        const Entries first = entries(ledger, amount);
        ASSERT_EQ(first.records, 1);
        ASSERT_GT(header_lp(), 0);
        const double lp = header_lp();
        std::string screen;
        continue_and_save({}, [&] { screen = platform::term::screen_text(); });
        // "Nr " at column 12, the number from 16, the position's label from 40, its value
        // from 56.
        const std::string number = platform::alltrim(db::field_text(area("naglowek"), "nr_dowodu"));
        const std::string row =
            "Nr  " + platform::padr(number, 24) + "Pozycja księgi: " + platform::str(lp, 4, 0);
        EXPECT_NE(screen.find(row), std::string::npos) << row << "\n" << screen;
        EXPECT_TRUE(emitted());
        EXPECT_EQ(header_lp(), lp);
        const Entries after = entries(ledger, amount);
        EXPECT_EQ(after.records, 1);
        EXPECT_DOUBLE_EQ(after.amount, 20);
        EXPECT_EQ(after.lp, lp);
    }
}

}  // namespace

namespace {

// The values a stocktaking sends to finance-accounting (INWENTFK), of its counted rows as its
// save writes them: A 5 at 2.00 and B 2 at 5.00, the cards selling at 3.00 and 7.00 net.
// At purchase prices it is 20.00 under every valuation setting; valued by sale price it is the
// rows' sale prices, 5 x 3.00 + 2 x 7.00 = 29.00, not nothing (a stocktaking's row carries no
// sale value); under the average price 20.00.
class StocktakingValuation : public Stocktaking {};

TEST_F(StocktakingValuation, TheCountedRowsAreValuedAtTheirSalePriceBySalePrice) {
    set("sp_cena_sp", Value(1));
    set("lNettoSp", Value(true));
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r : live("stan_mag")) {
        s.go_to(r);
        const std::string mat = platform::alltrim(db::field_text(s, "material"));
        if (db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1 &&
            (mat == "A" || mat == "B"))
            change(r, {{"cena1", Value(mat == "A" ? 3.0 : 7.0)}, {"czy_brut", Value(false)}});
    }
    ASSERT_TRUE(save_count({{"A", 5, 2.0}, {"B", 2, 5.0}}));
    for (const auto& [sp_cfk, sp] : {std::pair<int, double>{2, 29.00}, {4, 20.00}}) {
        SCOPED_TRACE(sp_cfk);
        set("sp_cfk", Value(sp_cfk));
        mv::PrivateScope scope;
        for (const char* v : {"_global_wart", "_global_sp", "_rozn_nadw", "_rozn_nied"})
            scope.declare(v, Value(0));
        area("naglowek").go_to(header_of("In "));
        ASSERT_TRUE(platform::suite::inwentfk());
        EXPECT_NEAR(mv::num("_global_wart"), 20.00, 0.005);
        EXPECT_NEAR(mv::num("_global_sp"), sp, 0.005);
    }
}

}  // namespace
