// The removal of expired reservations run from the menu entry: which orders it releases, what a
// card keeps when it held less than the record, what another station's hold leaves, and the
// run report the operator is offered.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/expr/expr.h"
#include "platform/fs/identity.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

namespace {

using namespace platform;
using reservations_testing::ReservationsTest;

class Orders3ExpiredReservations : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        // the run report is written in the current folder
        cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
        kind("ZO ", "s");
        kind("ZW ", "z");
        kind("FV ", "s", "1");
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        ReservationsTest::TearDown();
    }
    std::filesystem::path cwd;
    void kind(const char* symbol, const char* kier, const char* magazyn = "7") {
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(symbol)},
                         {"oper_kier", Value(kier)},
                         {"magazyn", Value(magazyn)}});
    }
    // An order of one line holding its whole quantity, dated and due as given (days from today;
    // no due date when due is absent).
    void held_order(const std::string& odn, const char* material, double il, int dated,
                    std::optional<int> due, const char* kind_symbol = "ZO ") {
        const uint32_t h = order(odn, {{material, il}});
        db::WorkArea& n = area("naglowek");
        {
            db::AreaGuard g(n.number());
            n.go_to(h);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(n, "dokument", Value(kind_symbol));
            db::put_field(n, "data_dok", Value(Date{today().jd + dated}));
            db::put_field(n, "data_plat", due ? Value(Date{today().jd + *due}) : Value(Date{}));
            n.table().flush_record();
            db::_db_unlock(0);
        }
        header(odn);
        ASSERT_TRUE(orders::errorplik(odn, true, false));
    }
    // The run answered: yes to the question, the period confirmed as offered (today), then the
    // report viewed (its text kept) or declined.
    bool run(bool view = true) {
        report.clear();
        keys().key('T').keys({term::K_ENTER, term::K_ENTER});
        if (view) {
            keys().key('T').action([this] {
                std::ifstream in(fs::claimed_process_name() + "r.del", std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                report = s.str();
            });
            keys().key(term::K_ESC);
        } else {
            keys().key('N');
        }
        const bool ok = expr::eval_text("REZPOTERM()").as_log();
        while (keys().pending()) term::inkey(0);
        return ok;
    }
    bool reported(const std::string& line) const {
        return report.find(line + "\r\n") != std::string::npos;
    }
    std::string report;
};

// Which orders are released: within the period and due today or earlier (or without a due
// date); not due yet, dated outside the period, or an own purchase order: left alone.
TEST_F(Orders3ExpiredReservations, ReleasesOnlyCustomerOrdersOfThePeriodThatAreDue) {
    struct Case {
        const char* odn;
        const char* material;
        int dated;
        std::optional<int> due;
        const char* kind;
        bool released;
    } cases[] = {
        {"000001", "A", 0, 0, "ZO ", true},             // due today
        {"000002", "B", 0, 1, "ZO ", false},            // due tomorrow
        {"000003", "C", 0, std::nullopt, "ZO ", true},  // no due date
        {"000004", "D", -1, -5, "ZO ", false},          // dated the day before the period
        {"000005", "E", 1, -5, "ZO ", false},           // dated the day after it
        {"000006", "F", 0, -3, "ZW ", false},           // an own purchase order
        {"000007", "G", 0, -3, "FV ", false},           // a kind that is no order
    };
    for (const Case& c : cases) {
        card(c.material);
        held_order(c.odn, c.material, 4, c.dated, c.due, c.kind);
        ASSERT_EQ(on_card(c.material), 4) << c.odn;
    }
    EXPECT_TRUE(run());
    for (const Case& c : cases) {
        EXPECT_EQ(on_card(c.material), c.released ? 0 : 4) << c.odn;
        EXPECT_EQ(held(c.material), c.released ? 0 : 4) << c.odn;
        ASSERT_EQ(records(c.odn).size(), 1u) << c.odn;  // the record stays, emptied
        EXPECT_EQ(records(c.odn)[0].new_blok, c.released ? 0 : 4) << c.odn;
    }
    EXPECT_TRUE(reported("Raport z przebiegu usuwania przeterminowanych rezerwacji"));
    EXPECT_TRUE(reported("   Towar: A            , mag:   1 cena          5.00"));
    EXPECT_TRUE(
        reported("      " + text::_p("usunie`ta ilos`c` z rezerwacji: ") + "         4.00"));
    EXPECT_EQ(report.find("Towar: B"), std::string::npos);
    EXPECT_EQ(report.find("Towar: D"), std::string::npos);
    EXPECT_EQ(report.find("Towar: F"), std::string::npos);
    // the report is removed after the run
    EXPECT_FALSE(std::filesystem::exists(fs::claimed_process_name() + "r.del"));

    // a second run finds the same orders with nothing left to release
    EXPECT_TRUE(run());
    EXPECT_TRUE(reported("      Brak rezerwacji"));
    EXPECT_EQ(on_card("B"), 4);
}

// A card holding less than the record gives what it has; one holding more keeps the rest.
TEST_F(Orders3ExpiredReservations, CardKeepsWhatOtherRecordsHold) {
    card("A");
    card("B");
    held_order("000001", "A", 5, 0, 0);
    held_order("000002", "B", 3, 0, 5);  // B's other order, not due
    held_order("000003", "B", 2, 0, 0);
    {  // A's card lost 2 of its reservation
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.set_order(stock::kOrderGoodsPriceWh);
        ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "rezerwacja", Value(3.0, 13, 5));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_TRUE(run());
    EXPECT_EQ(on_card("A"), 0);
    EXPECT_EQ(held("A"), 0);
    EXPECT_TRUE(
        reported("      " + text::_p("usunie`ta ilos`c` z rezerwacji: ") + "         3.00"));
    EXPECT_EQ(on_card("B"), 3);
    EXPECT_EQ(held("B"), 3);
}

// A goods card held by another station keeps its reservation and is reported; the next order's
// record is released as usual.
TEST_F(Orders3ExpiredReservations, HeldCardIsReportedAndTheRunGoesOn) {
    card("A");
    card("B");
    held_order("000001", "A", 5, 0, 0);
    held_order("000002", "B", 2, 0, 0);
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    const uint32_t held_card = m.recno();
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
            db::WorkArea& s = area("stan_mag");
            db::AreaGuard g(s.number());
            s.go_to(held_card);
            if (db::semaf_t(true)) c = 'y';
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
    EXPECT_TRUE(run());
    close(down[1]);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(reported("      Brak blokady semaforowej bazy STAN_MAG"));
    EXPECT_EQ(on_card("A"), 5);
    EXPECT_EQ(held("A"), 5);
    EXPECT_EQ(on_card("B"), 0);
    EXPECT_EQ(held("B"), 0);
}

// No to the question, or Esc in the period: nothing changes and no report is made; a period
// that ends before it starts is refused in the dialog.
TEST_F(Orders3ExpiredReservations, DeclinedOrAbandonedRunChangesNothing) {
    card("A");
    held_order("000001", "A", 5, 0, 0);
    keys().key('N');
    EXPECT_TRUE(expr::eval_text("REZPOTERM()").as_log());
    keys().key('T').key(term::K_ESC);
    EXPECT_TRUE(expr::eval_text("REZPOTERM()").as_log());
    // "do" set to yesterday: refused with the message, then Esc
    keys().key('T').key(term::K_ENTER);
    keys().type(dtoc(Date{today().jd - 1})).key(term::K_ENTER).key(term::K_ENTER);
    keys().key(term::K_ESC);
    EXPECT_TRUE(expr::eval_text("REZPOTERM()").as_log());
    while (keys().pending()) term::inkey(0);
    EXPECT_EQ(on_card("A"), 5);
    EXPECT_EQ(held("A"), 5);
}

// The run killed at each of its points and before each change to a file: after the next
// start's recovery every card equals what its records hold, and a run after it releases what
// is left.
TEST_F(Orders3ExpiredReservations, KilledRunLeavesCardsEqualToRecords) {
    card("A");
    card("B");
    held_order("000001", "A", 5, 0, 0);
    held_order("000002", "B", 2, 0, 0);
    held_order("000003", "A", 3, 0, 4);  // not due: stays
    db::areas().close_all();
    auto again = [&] {
        std::filesystem::current_path(dir);  // the folder is put back before each run
        open_tables(false);
        ASSERT_TRUE(db::_open_set("DOKUMENT", ""));
    };
    auto check_cards = [&] {
        for (const char* m : {"A", "B"}) EXPECT_DOUBLE_EQ(on_card(m), held(m)) << m;
    };
    zel_test::KillRounds rounds(
        [](int n) { orders::set_reservation_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        again();
        rounds.arm(n);
        return run(false);
    };
    loop.check = [&](const zel_test::KillRun&) {
        again();
        orders::finish_interrupted_reservations();
        check_cards();
        zel_test::expect_open_tables_agree();
        EXPECT_TRUE(run(false));
        EXPECT_EQ(on_card("A"), 3);
        EXPECT_EQ(on_card("B"), 0);
        check_cards();
        db::areas().close_all();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 4);
    EXPECT_GE(changes, 4);
}

}  // namespace
