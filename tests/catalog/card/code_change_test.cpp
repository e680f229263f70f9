// Change of a goods code in every table that holds it: outside and inside the chosen-price
// mode, a refused table lock, and a change killed at every row it rewrites, completed by the
// next run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "card_fixture.h"
#include "tests/support/folder_tree.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;
namespace db = platform::db;

namespace {

// Test base that plants the code STARY, starts a change to NOWY from a script of keys, and then
// compares how often each code stands in the tables. The script is queued before
// goods::zmien_skrot runs, because the call reads its answers from that queue.
class CodeChange : public CardTest {
  protected:
    // STARY in two warehouses, in every table that holds goods codes; STARSZY begins the same.
    void goods_everywhere() {
        // The record number of the card at 5.00 in warehouse 1 is kept, since the tests place
        // stan_mag on it before each change and find the card by it afterwards, when its code may
        // already differ.
        stary = card("STARY", 1, 5);
        card("STARY", 2, 7);
        // STARSZY shares its first four letters with STARY, so a change that matched on a
        // shortened key would reach this card too.
        card("STARSZY", 1, 5);
        // Analytic records belong to the mode without chosen prices. A test that wants the
        // chosen-price mode must therefore set cards_mode before it calls this method, as well as
        // call card_mode(true).
        if (!cards_mode) {
            analytic("STARY", 1, 5, 1);
            analytic("STARY", 2, 7, 1);
        }
        // Both positions lie in warehouse 1 and differ in price alone, so in the chosen-price mode
        // it is the price that decides which of them follows the card.
        for (double c : {5.0, 7.0})
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value("1")},
                            {"material", Value("STARY")},
                            {"magazyn", Value(1)},
                            {"cena", Value(c)}});
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value("         3")},
                         {"material", Value("STARY")},
                         {"magazyn", Value(1)}});
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"grupa", Value("G1")},
                         {"material", Value("STARY")}});
        add("cen_tow", {{"zaklad", Value("1")},
                        {"cennik", Value("C1")},
                        {"czy_grupa", Value(" ")},
                        {"material", Value("STARY")},
                        {"magazyn", Value(1)},
                        {"cena", Value(5)}});
        // The code can stand on either side of a substitute pair, so there is one row with STARY
        // as the goods and one with STARY as the substitute. A change that rewrote just one of the
        // two columns would leave an old code behind.
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("STARY")},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value("STARSZY")},
                       {"mag_zam", Value(1)}});
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("STARSZY")},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value("STARY")},
                       {"mag_zam", Value(1)}});
        add("zamow", {{"zaklad", Value("1")},
                      {"odnosnik", Value("9")},
                      {"material", Value("STARY")},
                      {"magazyn", Value(1)}});
        // Packaging links hold codes in two columns as well: here STARY is the packed goods, in
        // the next row it is the packaging.
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("STARY")},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("KARTON")}});
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("KAWA")},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("STARY")}});
        add("knt_opak", {{"transakcja", Value("")},
                         {"zaklad", Value("1")},
                         {"kontrahent", Value("K1")},
                         {"opakowanie", Value("STARY")},
                         {"magazyn", Value(1)}});
    }
    // Where the old code still stands, counted over every table.
    size_t old_rows() {
        // Counts occurrences by column, so zamien and opakow are each asked twice. After
        // goods_everywhere the sum is 15: four records of stan_mag (two cards, two analytic), two
        // positions and nine single rows; with cards_mode set it is 13. Counting walks the tables
        // and moves their record pointers, so stan_mag has to be placed on the card again before
        // the next change.
        return count("stan_mag", "material", "STARY") + count("pozycje", "material", "STARY") +
               count("skladnik", "material", "STARY") + count("matgrupy", "material", "STARY") +
               count("cen_tow", "material", "STARY") + count("zamien", "material", "STARY") +
               count("zamien", "zamiennik", "STARY") + count("zamow", "material", "STARY") +
               count("opakow", "material", "STARY") + count("opakow", "opakowanie", "STARY") +
               count("knt_opak", "opakowanie", "STARY");
    }
    // Has to ask for the same columns as old_rows: the tests compare the two sums, and a column
    // present in one alone would look like a lost or an extra row.
    size_t new_rows() {
        return count("stan_mag", "material", "NOWY") + count("pozycje", "material", "NOWY") +
               count("skladnik", "material", "NOWY") + count("matgrupy", "material", "NOWY") +
               count("cen_tow", "material", "NOWY") + count("zamien", "material", "NOWY") +
               count("zamien", "zamiennik", "NOWY") + count("zamow", "material", "NOWY") +
               count("opakow", "material", "NOWY") + count("opakow", "opakowanie", "NOWY") +
               count("knt_opak", "opakowanie", "NOWY");
    }
    // Opens the tables again after close_all. The list is longer than the one in CardTest::SetUp
    // because the tables opened by the stock tests' folder are closed by then too. The ASSERT
    // leaves just this method when it fails, not the test that called it.
    void reopen() {
        ASSERT_TRUE(db::_open_set(
            "STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE|OPAKOW|ZAMIEN|KODYKRES|MATGRUPY|MATKONTA|CEN_TOW|"
            "KNT_OPAK|ZAMOW",
            ""));
    }
    uint32_t stary = 0;
    bool cards_mode = false;
};

TEST_F(CodeChange, EveryTableTakesTheNewCode) {
    goods_everywhere();
    const size_t before = old_rows();
    // Must come after old_rows, whose walk through stan_mag leaves the pointer on the last record;
    // the change starts from the current card.
    stan().go_to(stary);
    // Enter accepts the question and Ctrl-Y goes before the typing because NOWY is one letter
    // shorter than STARY: no letter of the old code may remain behind the new one.
    keys().key(term::K_ENTER).key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
    EXPECT_TRUE(goods::zmien_skrot(false, false));
    // Checked before the counts below, which move the pointer themselves. The change has to leave
    // the user on the card it started from.
    EXPECT_EQ(stan().recno(), stary);
    EXPECT_EQ(old_rows(), 0u);
    // Equal sums, 15 before and 15 after, show that rows were rewritten in place, with none lost
    // and none doubled.
    EXPECT_EQ(new_rows(), before);
    EXPECT_EQ(count("stan_mag", "material", "STARSZY"), 1u);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_FALSE(any_record_file());
}

TEST_F(CodeChange, TheEntryStandsOneColumnBehindItsLabel) {
    goods_everywhere();
    stan().go_to(stary);
    stock_testing::ScreenShot shot;
    // The picture is taken between the answer to the question and Esc, the one moment at which the
    // entry is on the screen with the old code in it.
    keys().key(term::K_ENTER).action(shot.take()).key(term::K_ESC);
    EXPECT_TRUE(goods::zmien_skrot(false, false));
    std::istringstream lines(shot.text);
    std::string row;
    // Thirteen reads, for rows 0 to 12, leave row 12 in the variable.
    for (int i = 0; i <= 12; ++i) std::getline(lines, row);
    // Row 12: the label at column 4, the code behind it where the goods panel shows its value.
    EXPECT_EQ(row.rfind("    Skrót: STARY ", 0), 0u) << row;
}

TEST_F(CodeChange, EscOrTheSameCodeChangesNothing) {
    goods_everywhere();
    const size_t before = old_rows();
    // Three ways to change nothing: Esc in the entry, Enter on the unchanged code, and N to the
    // first question. The method returns true for each of them, so its result does not tell
    // whether a code was changed; the counts do.
    for (auto script : {std::vector<int>{term::K_ENTER, term::K_ESC},
                        std::vector<int>{term::K_ENTER, term::K_ENTER}, std::vector<int>{'N'}}) {
        for (int k : script) keys().key(k);
        // Repeated in each pass because old_rows at the end of the pass before has moved the
        // pointer.
        stan().go_to(stary);
        EXPECT_TRUE(goods::zmien_skrot(false, false));
        EXPECT_EQ(old_rows(), before);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(CodeChange, ChosenPriceMovesOnlyThatPrice) {
    // Set ahead of goods_everywhere, which then leaves out the analytic records; the counts of
    // stan_mag below are for cards alone.
    cards_mode = true;
    card_mode(true);
    goods_everywhere();
    stan().go_to(stary);
    // Yes to the change, yes to the chosen price, the new code.
    keys().key(term::K_ENTER).type("T").key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
    EXPECT_TRUE(goods::zmien_skrot(false, false));
    EXPECT_EQ(count("stan_mag", "material", "NOWY"), 1u);   // the card at 5.00
    EXPECT_EQ(count("stan_mag", "material", "STARY"), 1u);  // the card at 7.00
    EXPECT_EQ(count("pozycje", "material", "NOWY"), 1u);
    EXPECT_EQ(count("pozycje", "material", "STARY"), 1u);
    // The field comes back at its full width of 13, so the expected text is NOWY and nine spaces.
    EXPECT_EQ(text(stary, "material"), "NOWY         ");
    EXPECT_EQ(num(stary, "imp_status"), 1);
}

// A reservation names its goods card by price: with the change limited to the card at 5.00 the
// reservation of that price follows it, and the reservation of the card at 7.00, which keeps the
// old code, stays with that card.
TEST_F(CodeChange, ChosenPriceMovesOnlyTheReservationsOfThatPrice) {
    cards_mode = true;
    card_mode(true);
    goods_everywhere();
    add("zamow", {{"zaklad", Value("1")},
                  {"odnosnik", Value("9")},
                  {"nr_poz", Value("    2")},
                  {"material", Value("STARY")},
                  {"magazyn", Value(2)},
                  {"cena", Value(7)},
                  {"il_zamow", Value(2)},
                  {"il_blok", Value(2)},
                  {"new_blok", Value(2)}});
    // The reservation made by goods_everywhere has no price yet. It is the one in warehouse 1 and
    // is given 5.00 here, so that each of the two reservations names one card of STARY.
    db::WorkArea& z = area("zamow");
    for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
        z.go_to(r);
        if (db::field_num(z, "magazyn") != 1) continue;
        // The lock and unlock calls work on the current area, so the guard selects zamow for them
        // and gives the former area back at the end of the pass. The record is flushed while the
        // lock is still held.
        db::AreaGuard g(z.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(z, "cena", Value(5.0));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    stan().go_to(stary);
    keys().key(term::K_ENTER).type("T").key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
    EXPECT_TRUE(goods::zmien_skrot(false, false));
    ASSERT_EQ(count("zamow", "material", "NOWY"), 1u);
    ASSERT_EQ(count("zamow", "material", "STARY"), 1u);
    // After the change the price tells which code a row must hold: 5.00 goes with NOWY, 7.00 with
    // STARY.
    for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
        z.go_to(r);
        EXPECT_EQ(platform::alltrim(db::field_text(z, "material")),
                  db::field_num(z, "cena") == 5 ? "NOWY" : "STARY");
    }
}

// The price-list entries, substitutes, packaging links and packaging balances of a code name
// their card by price as well: with the change limited to the card at 5.00 the rows of that
// price follow it, and the rows of the card at 7.00, which keeps the old code, stay with it.
TEST_F(CodeChange, ChosenPriceLeavesTheRowsOfTheOtherPriceWithTheirCard) {
    card_mode(true);
    stary = card("STARY", 1, 5);
    card("STARY", 2, 7);
    card("INNY", 1, 3);
    // Each pass adds six rows for one card of STARY: price 5.00 with warehouse 1, then 7.00 with
    // warehouse 2. INNY at 3.00 stands on the other side of the pairs, so a row carries two prices
    // and the change must look at the one beside the column it rewrites.
    for (double c : {5.0, 7.0}) {
        const int mag = c == 5 ? 1 : 2;
        add("cen_tow", {{"zaklad", Value("1")},
                        {"cennik", Value("C1")},
                        {"czy_grupa", Value(" ")},
                        {"material", Value("STARY")},
                        {"magazyn", Value(mag)},
                        {"cena", Value(c)},
                        {"cena_sp", Value(c * 2)}});
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("STARY")},
                       {"cena", Value(c)},
                       {"magazyn", Value(mag)},
                       {"zamiennik", Value("INNY")},
                       {"cen_zam", Value(3)},
                       {"mag_zam", Value(1)}});
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("INNY")},
                       {"cena", Value(3)},
                       {"magazyn", Value(1)},
                       {"zamiennik", Value("STARY")},
                       {"cen_zam", Value(c)},
                       {"mag_zam", Value(mag)}});
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("STARY")},
                       {"mag_mat", Value(mag)},
                       {"cen_mat", Value(c)},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("INNY")},
                       {"mag_opak", Value(1)},
                       {"cen_opak", Value(3)}});
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value("INNY")},
                       {"mag_mat", Value(1)},
                       {"cen_mat", Value(3)},
                       {"typ", Value(" ")},
                       {"opakowanie", Value("STARY")},
                       {"mag_opak", Value(mag)},
                       {"cen_opak", Value(c)}});
        add("knt_opak", {{"transakcja", Value("")},
                         {"zaklad", Value("1")},
                         {"kontrahent", Value("K1")},
                         {"opakowanie", Value("STARY")},
                         {"magazyn", Value(mag)},
                         {"cena", Value(c)},
                         {"ilosc", Value(-4)}});
    }
    stan().go_to(stary);
    keys().key(term::K_ENTER).type("T").key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
    EXPECT_TRUE(goods::zmien_skrot(false, false));
    ASSERT_EQ(text(stary, "material"), "NOWY         ");
    // Each table, its code field and the price field that names the card on that side.
    const struct {
        const char* alias;
        const char* code;
        const char* price;
    } sides[] = {{"cen_tow", "material", "cena"},        {"zamien", "material", "cena"},
                 {"zamien", "zamiennik", "cen_zam"},     {"opakow", "material", "cen_mat"},
                 {"opakow", "opakowanie", "cen_opak"},   {"knt_opak", "opakowanie", "cena"}};
    // Each side must end with one row of each code: the row at 5.00 under NOWY and the row at 7.00
    // still under STARY.
    for (const auto& s : sides) {
        SCOPED_TRACE(std::string(s.alias) + "." + s.code);
        EXPECT_EQ(count(s.alias, s.code, "NOWY"), 1u);
        EXPECT_EQ(count(s.alias, s.code, "STARY"), 1u);
        db::WorkArea& w = area(s.alias);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            const std::string code = platform::alltrim(db::field_text(w, s.code));
            // In zamien and opakow half of the rows hold INNY in the column being looked at. Their
            // STARY side is checked when the other column of the same table has its turn.
            if (code == "INNY") continue;
            EXPECT_EQ(code, db::field_num(w, s.price) == 5 ? "NOWY" : "STARY") << "record " << r;
        }
    }
}

// A recoded card is a changed card for the suite's other modules: imp_status 1 (the exchange
// mark of a changed record) and an empty stat_kwar; a recoded analytic record imp_status 0.
// Records that keep their code keep their marks.
class CodeChangeMarks : public CodeChange {
  protected:
    void recode_and_check(bool chosen) {
        cards_mode = chosen;
        card_mode(chosen);
        goods_everywhere();
        db::WorkArea& w = stan();
        // The starting mark 7 differs from both results a recoded record may get, 1 and 0, so an
        // untouched record cannot pass for a marked one.
        for (uint32_t r = 1; r <= w.table().record_count(); ++r)
            change(r, {{"imp_status", Value(7)}, {"stat_kwar", Value("X")}});
        stan().go_to(stary);
        keys().key(term::K_ENTER);
        // The chosen-price mode asks one question more, whether to limit the change to that price,
        // and so the script needs one answer more.
        if (chosen) keys().type("T");
        keys().key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
        EXPECT_TRUE(goods::zmien_skrot(false, false));
        size_t recoded = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            // The value 11 in filt tells a card from an analytic record here, and with it which
            // exchange mark to expect.
            const bool is_card = text(r, "filt") == "11";
            if (platform::alltrim(text(r, "material")) == "NOWY") {
                ++recoded;
                EXPECT_EQ(num(r, "imp_status"), is_card ? 1 : 0);
                EXPECT_EQ(platform::rtrim(text(r, "stat_kwar")), "");
            } else {
                EXPECT_EQ(num(r, "imp_status"), 7);
                EXPECT_EQ(platform::rtrim(text(r, "stat_kwar")), "X");
            }
        }
        // Two cards and two analytic records; with the chosen price the card at 5.00 alone.
        EXPECT_EQ(recoded, chosen ? 1u : 4u);
    }
};

TEST_F(CodeChangeMarks, EveryRecodedRecord) { recode_and_check(false); }
TEST_F(CodeChangeMarks, TheRecodedCardOfTheChosenPrice) { recode_and_check(true); }

TEST_F(CodeChange, ARefusedTableLockLeavesNothingLockedAndGoesBackToTheEntry) {
    goods_everywhere();
    const size_t before = old_rows();
    {
        // The lock on CEN_TOW lasts as long as this object, to the closing brace; the counts and
        // lock checks below run after its release.
        auto held = stock_testing::ForeignLock::table(area("cen_tow").table().path());
        stan().go_to(stary);
        // The lock of CEN_TOW is refused (a message), the entry comes back, Esc leaves.
        keys().key(term::K_ENTER).key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
        for (int i = 0; i < 3; ++i) keys().key(term::K_ENTER);
        keys().key(term::K_ESC);
        EXPECT_TRUE(goods::zmien_skrot(false, false));
    }
    EXPECT_EQ(old_rows(), before);
    // A refusal on one table must also give back the locks taken on others, otherwise these tables
    // would stay closed to other users after the entry is left.
    for (const char* t : {"pozycje", "stan_mag", "matgrupy", "skladnik"})
        EXPECT_FALSE(area(t).table().file_locked()) << t;
}

TEST_F(CodeChange, KilledAtEveryRowIsCompletedByTheNextRun) {
    goods_everywhere();
    const size_t total = old_rows();
    // Tables are closed before the copy so that the base folder holds their complete state. Every
    // round starts from this copy.
    db::areas().close_all();
    const std::string base = folder->path() + "-base";
    zel_test::copy_tree(folder->path(), base);
    int n = 1;
    for (; n < 80; ++n) {
        SCOPED_TRACE("killed at row " + std::to_string(n));
        // The checks of the round before left the tables open in this process; they must be closed
        // before their files are removed and replaced.
        db::areas().close_all();
        zel_test::remove_tree(folder->path());
        zel_test::copy_tree(base, folder->path());
        // The change runs in a child process, so that SIGKILL ends it with no destructor or
        // cleanup run while the test itself lives on. The child leaves through _exit in every case
        // and never returns into the test framework: 0 for success, 3 for a refused change, 4 for
        // an exception.
        pid_t pid = ::fork();
        if (pid == 0) {
            int seen = 0;
            try {
                reopen();
                install_neighbours([&](std::string_view) {
                    if (++seen == n) ::raise(SIGKILL);
                });
                // The record number from before the fork still fits, because the copied table has
                // its records in the same order.
                area("stan_mag").go_to(stary);
                keys().key(term::K_ENTER).key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
                ::_exit(goods::zmien_skrot(false, false) ? 0 : 3);
            } catch (...) {
                ::_exit(4);
            }
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        reopen();
        const bool killed = WIFSIGNALED(status);
        if (!killed) {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        } else {
            // By the first step the record of the change must already be on disk, since the next
            // run can complete the change from nothing else.
            EXPECT_TRUE(any_record_file());
        }
        // Called after an unkilled round too: with nothing to complete it must still return true
        // and leave the tables as they are.
        EXPECT_TRUE(goods::finish_interrupted_goods_changes());
        EXPECT_FALSE(any_record_file());
        EXPECT_EQ(old_rows(), 0u);
        EXPECT_EQ(new_rows(), total);
        // The first round that outlives its kill point has fewer steps than n, so every step has
        // been tried and the loop ends.
        if (!killed) break;
    }
    // At least one step per rewritten place is expected: with 15 places the loop may not end
    // before round 15.
    EXPECT_GE(n, static_cast<int>(total));
    zel_test::remove_tree(base);
}

// The change killed before each change it makes to a file (every write, cut and forcing,
// every file made, renamed or removed, its record of the change included): after the next
// run's completion the code is the old one everywhere or the new one everywhere, and every
// index agrees with its table.
TEST_F(CodeChange, KilledAtEveryFileChangeTheCodeIsOldOrNewEverywhere) {
    goods_everywhere();
    const size_t total = old_rows();
    db::areas().close_all();
    int changed = 0, unchanged = 0;
    zel_test::KillLoop loop;
    loop.folder = folder->path();
    loop.limit = 1000;
    loop.child = [&](int n) {
        reopen();
        area("stan_mag").go_to(stary);
        keys().key(term::K_ENTER).key(term::K_CTRL_Y).type("NOWY").key(term::K_ENTER);
        // Set as the last thing before the change, so that opening the tables and queuing the keys
        // come before the counting starts.
        zel_test::die_at_file_change(n, 3);
        return goods::zmien_skrot(false, false);
    };
    // Completion comes before the counts, since a killed change may leave both codes in the tables
    // until then. The tables are closed at the end because the next child opens them anew.
    loop.check = [&](const zel_test::KillRun&) {
        reopen();
        EXPECT_TRUE(goods::finish_interrupted_goods_changes());
        EXPECT_FALSE(any_record_file());
        const size_t old_now = old_rows(), new_now = new_rows();
        // With 15 places the pair must be 15 and 0 or 0 and 15. Unlike the test by rows, the old
        // code is a valid outcome here: a kill may come before the record of the change is
        // complete, and then there is nothing to carry on from.
        EXPECT_TRUE((old_now == total && new_now == 0) || (old_now == 0 && new_now == total))
            << old_now << " old, " << new_now << " new";
        (new_now == total ? changed : unchanged) += 1;
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 10 / zel_test::file_kill_step(3));
    // Both outcomes must occur, or the kills missed one side of the point from which a change is
    // completed. One changed result could come from a run that reached its end unkilled, hence
    // more than one.
    EXPECT_GT(changed, 1);
    EXPECT_GT(unchanged, 0);
}

}  // namespace
