// The customer's packaging balance pane: the row check refuses what the register cannot hold
// (no lot at the price, a second row of the same key, a correction of a row gone), the pane
// shows the customer's balance rows only, corrects a quantity to exactly the typed value and
// deletes a row after its question, giving every lock and semaphore back.
#include "platform/core/memvar.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"
#include "tests/support/other_station.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack42BalancePane : public PackagingTest {
  protected:
    // Ins and the row form typed up to its quantity: OP of warehouse 1 at 1.50, sold at 2.50.
    void ins_row_before_quantity() {
        keys()
            .key(K_INS)
            .key('T')  // "Chcesz dodać nowe opakowanie dla kontrahenta ?"
            .type("OP")
            .key(K_ENTER)
            .key(K_ENTER)  // the list of the packaging's cards: its card chosen
            .type("1.5")
            .key(K_ENTER)
            .type("2.5")
            .key(K_ENTER);
    }
    void SetUp() override {
        PackagingTest::SetUp();
        set("p_query", Value(2));
        set("sp_ilosc", Value(3));
        card("OP", 1, 0, 10, {{"grupa", Value("o")}});
        analytic("OP", 1, 1.5, 10, {{"grupa", Value("o")}});
    }
    // A document save drops the balance row `rec` (its balance reached 0) under the row's lock,
    // the balances' area left standing where it stood.
    void drop_row(uint32_t rec) {
        db::WorkArea& w = area("knt_opak");
        const uint32_t at = w.recno();
        w.go_to(rec);
        {
            db::AreaGuard g(w.number());
            ASSERT_TRUE(db::_rec_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(1);
        }
        w.go_to(at);
    }
};

TEST_F(Pack42BalancePane, RowCheckRefusesWhatTheBalancesCannotHold) {
    balance(kKontr, "OP", 1.5, 2, -3);
    struct Case {
        bool nowy;
        const char* code;
        double cena, sp, q;
        const char* message;  // nullptr: accepted
    } cases[] = {
        {true, "OP", 1.5, 3, -5, nullptr},  // another sale price is another row
        {true, "OP", 1.5, 2, 4, "Jest już takie opakowanie przypisane do kontrahenta !"},
        {true, "OP", 1.7, 2, 4, "Nie znaleziono w magazynie opakowania o określonej cenie !"},
        {true, "NONE", 1.5, 2, 4, "Nie znaleziono opakowania w magazynie !"},
        {true, "OP", 0, 2, 4, "Cena musi być większa niż ZERO !"},
        {true, "OP", 1.5, 2, 0, "Ilość musi być różna od ZERA !"},
        {true, " ", 1.5, 2, 4, "Skrót opakowania jest pusty !"},
        {false, "OP", 1.5, 2, 7, nullptr},
        {false, "OP", 1.5, 3, 7, "Brak przypisania opakowania do kontrahenta !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nowy << " " << c.code << " " << c.cena << " " << c.sp);
        stock_testing::ScreenShot shot;
        if (c.message) keys().action(shot.take()).key(K_ENTER);
        EXPECT_EQ(packaging::ok_knt_opak(c.nowy, kKontr, c.code, 1, c.cena, c.sp, c.q),
                  c.message == nullptr);
        if (c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Pack42BalancePane, PaneCorrectsAQuantityAndDeletesARow) {
    const uint32_t mine = balance(kKontr, "OP", 1.5, 2, -3);
    balance("     8", "OP", 1.5, 2, -9);
    balance(kKontr, "OP", 1.5, 2, -1, "    12");  // a document row: not in the pane
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    stock_testing::ScreenShot shown, after;
    keys()
        .action(shown.take())
        .key(K_ENTER)
        .key('T')  // "Chcesz przeprowadzić edycję ?"
        .type("-5")
        .key(K_CTRL_W)
        .action(after.take())
        .key(K_DEL)
        .key('T')  // "Chcesz usunąć opakowanie ?"
        .key(K_TAB);
    packaging::shkopak(pane, kKontr);
    packaging::clshkopak(pane);
    EXPECT_NE(shown.text.find("-3.000"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("-9.000"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("-1.000"), std::string::npos) << shown.text;
    EXPECT_NE(after.text.find("-5.000"), std::string::npos) << after.text;
    EXPECT_TRUE(deleted("knt_opak", mine));
    EXPECT_EQ(rows(), (std::vector<std::string>{"8 OP 1 1.50 2.00 -9", "7 OP 1 1.50 2.00 -1 12"}));
    EXPECT_EQ(keys().pending(), 0u);
    // Nothing stays locked: the whole table can be locked again.
    db::AreaGuard g(area("knt_opak").number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// A row a document posted at purchase price 1.50, whose lot has since gone from the warehouse
// (emptied and removed with the unused lots), and a row posted at a sale price of 0 (a receipt
// of crates whose card has no sale price): each is corrected like a hand-made row, its quantity
// after the correction exactly the typed -5; the correction changes only the quantity, never
// the prices or the lot the row was posted at.
TEST_F(Pack42BalancePane, ARowWhoseLotIsGoneOrWithoutASalePriceIsCorrectedToo) {
    const uint32_t lot_gone = balance(kKontr, "OP", 1.5, 2, -3);
    const uint32_t no_sale_price = balance(kKontr, "OP", 1.5, 0, -2);
    {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (s.table().deleted() || db::field_text(s, "filt") != "0 ") continue;
            db::AreaGuard g(s.number());
            ASSERT_TRUE(db::_rec_lock());
            s.delete_record();
            s.table().flush_record();
            db::_db_unlock(1);
        }
    }
    for (uint32_t row : {no_sale_price, lot_gone}) {
        SCOPED_TRACE(row);
        const Value pane = packaging::inishkopak(kKontr);
        packaging::freshshkopak(pane, kKontr);
        area("knt_opak").go_to(row);
        stock_testing::ScreenShot after;
        keys()
            .key(K_ENTER)
            .key('T')  // "Chcesz przeprowadzić edycję ?"
            .type("-5")
            .key(K_CTRL_W)
            .action(after.take())
            .key(K_TAB);
        packaging::shkopak(pane, kKontr);
        packaging::clshkopak(pane);
        while (keys().pending() > 0) platform::term::inkey(0);
        db::WorkArea& w = area("knt_opak");
        w.go_to(row);
        EXPECT_EQ(db::field_num(w, "ilosc"), -5) << after.text;
    }
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OP 1 1.50 2.00 -5", "7 OP 1 1.50 0.00 -5"}));
    db::AreaGuard g(area("knt_opak").number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// A row the operator corrects that a document save drops (its balance reached 0) and a later
// save makes again under the same key while the form is open: the correction reaches the row
// the check finds, the typed -5 replacing its -4, not the dropped record.
TEST_F(Pack42BalancePane, ACorrectionReachesTheRowOfItsKeyMadeAgainMeanwhile) {
    const uint32_t mine = balance(kKontr, "OP", 1.5, 2, -3);
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    uint32_t again = 0;
    keys()
        .key(K_ENTER)
        .key('T')  // "Chcesz przeprowadzić edycję ?"
        .type("-5")
        .action([&] {
            const uint32_t at = area("knt_opak").recno();
            ASSERT_NO_FATAL_FAILURE(drop_row(mine));
            again = balance(kKontr, "OP", 1.5, 2, -4);  // appended: the area stands on it
            area("knt_opak").go_to(at);
        })
        .key(K_CTRL_W)
        .key(K_TAB)
        .key(K_TAB);  // for a browse rebuilt after a deletion under it, which drops a key
    packaging::shkopak(pane, kKontr);
    packaging::clshkopak(pane);
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OP 1 1.50 2.00 -5"}));
    EXPECT_NE(again, 0u);
    EXPECT_LE(keys().pending(), 1u);
}

// A row the operator corrects that a document save drops while the form is open (its balance
// reached 0): the check under the table's lock finds no row and the correction is not written;
// the message saying so is shown with the table given back, so that no other station's save
// waits for the operator to read it.
TEST_F(Pack42BalancePane, ARowGoneMeanwhileIsToldWithTheTableGivenBack) {
    const uint32_t mine = balance(kKontr, "OP", 1.5, 2, -3);
    const std::string path = area("knt_opak").table().path();
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    std::string told;
    bool free_then = false;
    keys()
        .key(K_ENTER)
        .key('T')  // "Chcesz przeprowadzić edycję ?"
        .type("-5")
        .action([&] { ASSERT_NO_FATAL_FAILURE(drop_row(mine)); })
        .key(K_CTRL_W)
        .action([&] {
            told = screen_text();
            free_then = zel_test::table_free_elsewhere(path);
        })
        .key(K_ENTER)  // the message
        .key(K_TAB)
        .key(K_TAB);  // for a browse rebuilt after a deletion under it, which drops a key
    packaging::shkopak(pane, kKontr);
    packaging::clshkopak(pane);
    EXPECT_NE(told.find("Brak przypisania opakowania do kontrahenta !"), std::string::npos) << told;
    EXPECT_TRUE(free_then);
    EXPECT_TRUE(rows().empty()) << ::testing::PrintToString(rows());
    EXPECT_LE(keys().pending(), 1u);
}

// Ins in the pane adds a balance row of the customer with the packaging, warehouse, purchase
// price, sale price and quantity typed in the row form.
TEST_F(Pack42BalancePane, InsAddsTheTypedRowToTheCustomersBalance) {
    balance("     8", "OP", 1.5, 2, -9);
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    ins_row_before_quantity();
    keys().type("-4").key(K_CTRL_W).key(K_TAB);
    packaging::shkopak(pane, kKontr);
    packaging::clshkopak(pane);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"8 OP 1 1.50 2.00 -9", "7 OP 1 1.50 2.50 -4"}));
    db::AreaGuard g(area("knt_opak").number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// Another station holds a row of the balance table locked: the pane cannot lock the table for
// the row Ins typed, so no row is added (the other customer's row and the refused one stay as
// they were), and the pane goes on.
TEST_F(Pack42BalancePane, InsAddsNoRowWhileTheTableCannotBeLocked) {
    const uint32_t held = balance("     8", "OP", 1.5, 2, -9);
    const std::string path = area("knt_opak").table().path();
    zel_test::StationHolding other([path, held] {
        db::areas().close_all();
        const int n = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_record(held);
    });
    ASSERT_TRUE(other.held());
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    ins_row_before_quantity();
    keys().type("-4").key(K_CTRL_W).key(K_TAB);
    packaging::shkopak(pane, kKontr);
    packaging::clshkopak(pane);
    other.release();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(rows(), (std::vector<std::string>{"8 OP 1 1.50 2.00 -9"}));
    db::AreaGuard g(area("knt_opak").number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// The row form's quantity field takes no more than the balance row's quantity holds (7 digits
// before the point of its 13 with 5 decimals): 12345678 typed is not taken whole, and the row Ins
// writes is whole, its quantity the one the form was left with (the eighth digit not taken, or
// taken after the point), not a blank quantity left behind by a write the table refuses.
TEST_F(Pack42BalancePane, AQuantityTypedPastWhatTheRowHoldsLeavesNoRowHalfWritten) {
    for (int d : {3, 0}) {
        SCOPED_TRACE(d);
        set("sp_ilosc", Value(d));
        const Value pane = packaging::inishkopak(kKontr);
        packaging::freshshkopak(pane, kKontr);
        stock_testing::ScreenShot form;
        ins_row_before_quantity();
        keys()
            .type("12345678")
            .action(form.take())
            .key(K_CTRL_W)
            .key(K_TAB);
        EXPECT_NO_THROW(packaging::shkopak(pane, kKontr));
        packaging::clshkopak(pane);
        while (keys().pending() > 0) platform::term::inkey(0);
        const std::vector<std::string> now = rows();
        ASSERT_EQ(now.size(), 1u) << form.text;
        db::WorkArea& w = area("knt_opak");
        w.go_to(w.table().record_count());
        const double q = db::field_num(w, "ilosc");
        EXPECT_GT(q, 0) << now[0];
        EXPECT_LT(q, 1e7) << now[0];
        EXPECT_EQ(now[0].rfind("7 OP 1 1.50 2.50 ", 0), 0u) << now[0];
        EXPECT_EQ(form.text.find("12345678"), std::string::npos) << form.text;
        // The next round starts from an empty balance.
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_rec_lock());
        w.delete_record();
        w.table().flush_record();
        db::_db_unlock(1);
    }
    db::AreaGuard g(area("knt_opak").number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// With the notes key on, Alt+F4 edits the notes of the row alone and writes them; the notes of a
// row whose quantity is 0 cannot be confirmed.
TEST_F(Pack42BalancePane, NotesOfARowEditedAlone) {
    const uint32_t held = balance(kKontr, "OP", 1.5, 3, -4);
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    stock_testing::ScreenShot form;
    keys().key(K_ALT_F4).action(form.take()).type("do zwrotu").key(K_CTRL_W).key(K_TAB);
    packaging::shkopak(pane, kKontr, true);
    packaging::clshkopak(pane);
    EXPECT_NE(form.text.find("Uwagi:"), std::string::npos) << form.text;
    db::WorkArea& w = area("knt_opak");
    w.go_to(held);
    EXPECT_EQ(platform::alltrim(db::field_text(w, "uwagi")), "do zwrotu");
    EXPECT_EQ(db::field_num(w, "ilosc"), -4);
    EXPECT_EQ(keys().pending(), 0u);
    db::AreaGuard g(area("knt_opak").number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);

    // A row of quantity 0: the notes form refuses, Esc leaves the notes as they were.
    stock_testing::ScreenShot refused;
    keys().type("nowe").key(K_CTRL_W).action(refused.take()).key(K_ENTER).key(K_ESC);
    std::string code = "OP", notes = "stare";
    int mag = 1;
    double cena = 1.5, sp = 2, q = 0;
    EXPECT_FALSE(packaging::ed_opak(Value(), kKontr, code, mag, cena, sp, q, &notes));
    EXPECT_NE(refused.text.find("Ilość musi być różna od ZERA !"), std::string::npos)
        << refused.text;
    EXPECT_EQ(notes, "stare");
    EXPECT_EQ(keys().pending(), 0u);
}

// The row's record held locked by another station: the notes typed are not written, the row
// keeps its own, and the pane goes on.
TEST_F(Pack42BalancePane, NotesAreNotWrittenWhileAnotherStationHoldsTheRow) {
    const uint32_t held = balance(kKontr, "OP", 1.5, 3, -4);
    const std::string path = area("knt_opak").table().path();
    zel_test::StationHolding other([path, held] {
        db::areas().close_all();
        const int n = db::areas().open(path, "held", {}, 0, true);
        return db::areas().area(n)->table().lock_record(held);
    });
    ASSERT_TRUE(other.held());
    const Value pane = packaging::inishkopak(kKontr);
    packaging::freshshkopak(pane, kKontr);
    keys().key(K_ALT_F4).type("do zwrotu").key(K_CTRL_W).key(K_TAB);
    packaging::shkopak(pane, kKontr, true);
    packaging::clshkopak(pane);
    other.release();
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& w = area("knt_opak");
    w.go_to(held);
    EXPECT_EQ(platform::alltrim(db::field_text(w, "uwagi")), "");
    EXPECT_EQ(db::field_num(w, "ilosc"), -4);
}

// A typed packaging code settles the packaging only when one card has it: a code with cards in
// two warehouses opens the list even when the typed warehouse has one of them.
TEST_F(Pack42BalancePane, ACodeWithCardsInTwoWarehousesOpensTheList) {
    card("OQ", 1, 0, 10, {{"grupa", Value("o")}});
    card("OQ", 2, 0, 10, {{"grupa", Value("o")}});
    for (const char* typed : {"OP", "OQ"}) {
        SCOPED_TRACE(typed);
        const bool twice = std::string(typed) == "OQ";
        stock_testing::ScreenShot after;
        keys().type(typed).key(K_ENTER).action(after.take());
        if (twice) keys().key(K_ESC).key(K_ENTER);  // the list left: its message confirmed
        keys().key(K_ESC);
        std::string code;
        int mag = 1;
        double cena = 0, sp = 0, q = 0;
        EXPECT_FALSE(packaging::ed_opak(true, kKontr, code, mag, cena, sp, q));
        EXPECT_EQ(after.text.find("Lista opakowań") != std::string::npos, twice) << after.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
