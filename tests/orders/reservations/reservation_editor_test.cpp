// The reservation editor of an order and of a goods item, driven through the virtual console
// along the path of an order's save (ERRORPLIK) and of a goods item's dialog (ZAP_REZ_TOW): the
// lines' new reservations within the ordered quantities, saving or leaving without saving, the
// leftovers of an abandoned edit, and an order held by another station.
#include <sys/wait.h>
#include <unistd.h>

#include "orders/orders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Orders3ReservationEditor : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        customer_k1();
        set("p_query", Value(1.0));
    }
    // Saves the order 000001 of lines A 4 and B 6 with an editor-free operator.
    void saved_order() {
        card("A");
        card("B");
        order("000001", {{"A", 4}, {"B", 6}});
        operator_level(1);
        ASSERT_TRUE(orders::errorplik("000001", true, false));
        ASSERT_EQ(on_card("A"), 4);
        ASSERT_EQ(on_card("B"), 6);
        operator_level(3);
    }
    // Edits the current line to the typed quantity.
    void edit_to(const char* quantity) {
        keys().key(term::K_ENTER).type(quantity).key(term::K_ENTER);
    }
    void reopen() {
        header("000001");
        area("naglowek").set_order(3);
    }
};

// An entitled operator changes the lines' reservations before they reach stock; leaving with
// Ctrl+W applies them, Esc applies nothing and leaves them as leftovers of the edit.
TEST_F(Orders3ReservationEditor, EditedLinesReachStockOnlyWhenSaved) {
    saved_order();
    struct Case {
        const char* name;
        int last_key;
        const char *a, *b;  // typed for line 1 (A) and line 2 (B)
        std::vector<Rec> after;
        double a_card, b_card;
    } cases[] = {
        {"Ctrl+W saves", term::K_CTRL_W, "1", "0", {{1, 4, 1, 1}, {2, 6, 0, 0}}, 1, 0},
        // nothing reaches stock; the edits stay behind in new_blok
        {"Esc leaves", term::K_ESC, "2", "3", {{1, 4, 1, 2}, {2, 6, 0, 3}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        edit_to(c.a);
        keys().key(term::K_DOWN);
        edit_to(c.b);
        keys().key(c.last_key);
        EXPECT_EQ(orders::errorplik("000001", false, false), c.last_key == term::K_CTRL_W);
        EXPECT_EQ(records("000001"), c.after);
        EXPECT_EQ(on_card("A"), c.a_card);
        EXPECT_EQ(on_card("B"), c.b_card);
        EXPECT_EQ(on_card("A"), held("A"));
        EXPECT_EQ(on_card("B"), held("B"));
        EXPECT_EQ(keys().pending(), 0U);
    }
}

// The field refuses a quantity above the ordered one or below zero and keeps the operator in
// it; the input offers the ordered quantity, so confirming it as offered restores it.
TEST_F(Orders3ReservationEditor, NewQuantityStaysWithinTheOrderedOne) {
    saved_order();
    reopen();
    // 5 is above the 4 ordered: the message is acknowledged, the field still open
    keys().key(term::K_ENTER).type("5").key(term::K_ENTER).key(term::K_ENTER);
    keys().type("-1").key(term::K_ENTER).key(term::K_ENTER);
    keys().type("2").key(term::K_ENTER);
    // line 2 confirmed as offered (its ordered 6, the same as held: nothing written)
    keys().key(term::K_DOWN).key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(orders::errorplik("000001", false, false));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 2, 2}, {2, 6, 6, 6}}));
    EXPECT_EQ(on_card("A"), 2);
    reopen();
    // offered again at 4 and confirmed: back to the whole ordered quantity
    keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_CTRL_W);
    EXPECT_TRUE(orders::errorplik("000001", false, false));
    EXPECT_EQ(on_card("A"), 4);
}

// A negative new reservation is refused in the field: after the message the operator leaves
// the field with Esc, and the line keeps what it held.
TEST_F(Orders3ReservationEditor, NegativeNewQuantityIsRefused) {
    saved_order();
    reopen();
    keys().key(term::K_ENTER).type("-1").key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_ESC).key(term::K_CTRL_W);
    EXPECT_TRUE(orders::errorplik("000001", false, false));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 4, 4}, {2, 6, 6, 6}}));
    EXPECT_EQ(on_card("A"), 4);
    EXPECT_EQ(keys().pending(), 0U);
}

// Leftovers of an abandoned edit: taken into the next edit (and written with it), or reset to
// what stock carries.
class Orders3ReservationLeftovers : public Orders3ReservationEditor,
                                    public ::testing::WithParamInterface<bool> {};

TEST_P(Orders3ReservationLeftovers, TakenOverOrReset) {
    const bool take_over = GetParam();
    saved_order();
    reopen();
    edit_to("1");
    keys().key(term::K_ESC);
    EXPECT_FALSE(orders::errorplik("000001", false, false));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 4, 1}, {2, 6, 6, 6}}));
    reopen();
    // the question about the leftovers (yes preset), then straight out with saving
    if (take_over)
        keys().key(term::K_ENTER);
    else
        keys().key('N');
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(orders::errorplik("000001", false, true));
    EXPECT_EQ(on_card("A"), take_over ? 1 : 4);
    EXPECT_EQ(on_card("A"), held("A"));
    EXPECT_EQ(keys().pending(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Orders3, Orders3ReservationLeftovers, ::testing::Bool());

// The same in goods-item mode: a leftover taken into the next edit of the item is written with
// it (the card then holds 1), one reset is not.
TEST_P(Orders3ReservationLeftovers, GoodsItemLeftoverTakenOverOrReset) {
    const bool take_over = GetParam();
    saved_order();
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    edit_to("1");
    keys().key(term::K_ESC);
    EXPECT_FALSE(orders::zap_rez_tow(Value(4.0), true));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 4, 1}, {2, 6, 6, 6}}));
    keys().key(take_over ? term::K_ENTER : 'N').key(term::K_CTRL_W);
    EXPECT_TRUE(orders::zap_rez_tow(Value(4.0), true));
    EXPECT_EQ(records("000001")[0], take_over ? (Rec{1, 4, 1, 1}) : (Rec{1, 4, 4, 4}));
    EXPECT_EQ(on_card("A"), take_over ? 1 : 4);
    EXPECT_EQ(on_card("A"), held("A"));
    EXPECT_EQ(keys().pending(), 0U);
}

// Questions of an operator who asks for them: leaving without saving may go back to the
// browse, and declining to save leaves without applying.
TEST_F(Orders3ReservationEditor, QuestionsOnLeaving) {
    saved_order();
    set("p_query", Value(2.0));
    reopen();
    // edit question answered yes; Esc, "continue?" yes; Ctrl+W, "save?" no
    keys().key(term::K_ENTER).key(term::K_ENTER).type("3").key(term::K_ENTER);
    keys().key(term::K_ESC).key('T');
    keys().key(term::K_CTRL_W).key('N');
    EXPECT_FALSE(orders::errorplik("000001", false, false));
    EXPECT_EQ(on_card("A"), 4);
    EXPECT_EQ(records("000001")[0], (Rec{1, 4, 4, 3}));
}

// A realised order can be looked at, not changed.
TEST_F(Orders3ReservationEditor, RealisedOrderLinesAreNotEdited) {
    saved_order();
    reopen();
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "status", Value(3.0));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    keys().key(term::K_ENTER).key(term::K_ENTER).key(term::K_CTRL_W);
    EXPECT_TRUE(orders::errorplik("000001", false, false));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 4, 4}, {2, 6, 6, 6}}));
}

// An order whose reservation record another station holds opens no editor: nothing changes.
TEST_F(Orders3ReservationEditor, RecordHeldElsewhereRefusesTheEditor) {
    saved_order();
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        char c = 'n';
        try {
            db::areas().close_all();
            open_tables(false);
            db::WorkArea& z = area("zamow");
            db::AreaGuard g(z.number());
            z.set_order(1);
            if (z.seek(Value("1000001"))) {
                z.skip();
                if (db::semaf_t(true)) c = 'y';
            }
        } catch (...) {
        }
        if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char c = 'n';
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    reopen();
    keys().key(term::K_ENTER);  // the message acknowledged
    EXPECT_FALSE(orders::errorplik("000001", false, false));
    EXPECT_EQ(keys().pending(), 0U);
    close(down[1]);
    waitpid(pid, nullptr, 0);
    // every semaphore the refused editor took was given back: it opens now
    reopen();
    edit_to("2");
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(orders::errorplik("000001", false, false));
    EXPECT_EQ(on_card("A"), 2);
}

// Goods-item mode: the item's reservations across orders changed from the reserved-quantity
// dialog's path; the card moves by what the records move.
TEST_F(Orders3ReservationEditor, GoodsItemModeAcrossOrders) {
    saved_order();
    order("000002", {{"A", 3}});
    operator_level(1);
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    ASSERT_EQ(on_card("A"), 7);
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    // rows in order of kind and number: ZO/000001 (4), ZO/000002 (3); the second to 1
    std::string shown;
    keys().action([&] { shown = term::screen_text(); }).key(term::K_DOWN);
    edit_to("1");
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(orders::zap_rez_tow(Value(2.0), true));
    EXPECT_EQ(on_card("A"), 5);
    EXPECT_EQ(on_card("A"), held("A"));
    EXPECT_EQ(records("000002"), (std::vector<Rec>{{1, 3, 1, 1}}));
    // the heading closed by a line with a down-T over each column separator
    const std::string sep = heading_line(shown);
    EXPECT_NE(sep.find("─┬─"), std::string::npos) << shown;
    EXPECT_EQ(sep.find("┼"), std::string::npos) << sep;
}

// Goods-item mode: while the operator types a line's new reserved quantity the station holds no
// lock of the line's record (a save realising the order locks it meanwhile); the quantity typed
// is written to it all the same.
TEST_F(Orders3ReservationEditor, AGoodsItemLineIsEditedWithItsRecordUnlocked) {
    saved_order();
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    db::WorkArea& z = area("zamow");
    uint32_t line = 0;
    for (z.go_top(); !z.eof(); z.skip())
        if (platform::rtrim(db::field_text(z, "material")) == "A") line = z.recno();
    ASSERT_NE(line, 0u);
    bool locked = true;
    std::string seen;
    keys()
        .key(term::K_ENTER)
        .action([&] {
            seen = term::screen_text();
            locked = area("zamow").table().record_locked(line);
        })
        .type("1")
        .key(term::K_ENTER)
        .key(term::K_CTRL_W);
    EXPECT_TRUE(orders::zap_rez_tow(Value(4.0), true));
    EXPECT_NE(seen.find("Edycja rezerwacji"), std::string::npos) << seen;
    EXPECT_FALSE(locked) << "the line's record was locked while the quantity was typed";
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 1, 1}, {2, 6, 6, 6}}));
    EXPECT_EQ(on_card("A"), 1);
}

TEST_F(Orders3ReservationEditor, NoRecordsNoEditor) {
    card("A");
    order("000009", {});
    operator_level(3);
    keys().key(term::K_ENTER);
    EXPECT_FALSE(orders::errorplik("000009", false, false));
    EXPECT_EQ(keys().pending(), 0U);
}

}  // namespace
