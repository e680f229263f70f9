// Reservations stay equal to what their records hold whatever happens to a station: killed at
// every point of an order's save (the next start completes what it left), and four stations
// reserving, changing and releasing the same goods at once.
#include <filesystem>

#include "orders/orders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/stations.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace reservations_testing;

namespace {

using Orders3ReservationFaults = ReservationsTest;

int left_change_files(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().filename().string().rfind("REZ", 0) == 0 && e.path().extension() == ".INF")
            ++n;
    return n;
}

// An edited order saved again, killed at each of its points: after the next start's recovery
// every card equals the sum of its records, no change file is left, and saving the order once
// more gives its whole reservation.
TEST_F(Orders3ReservationFaults, KilledOrderSaveLeavesCardsEqualToRecords) {
    card("A");
    card("B");
    card("C");
    order("000001", {{"A", 4}, {"B", 6}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    order("000002", {{"A", 5}});
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    set_lines("000001", {{"A", 1}, {"C", 9}, {"A", 2}});
    db::areas().close_all();
    auto again = [&] {
        open_tables(false);
        header("000001");
    };
    auto check_cards = [&] {
        for (const char* m : {"A", "B", "C"}) EXPECT_DOUBLE_EQ(on_card(m), held(m)) << m;
    };
    int completed = 0;
    zel_test::KillRounds rounds(
        [](int n) { orders::set_reservation_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        again();
        rounds.arm(n);
        return orders::errorplik("000001", true, false);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        again();
        orders::finish_interrupted_reservations();
        EXPECT_EQ(left_change_files(dir), 0);
        check_cards();
        zel_test::expect_open_tables_agree();
        if (!run.killed) {
            ++completed;
            EXPECT_EQ(on_card("A"), 8);
            EXPECT_EQ(on_card("B"), 0);
            EXPECT_EQ(on_card("C"), 9);
        }
        // the order saved again holds all it ordered
        header("000001");
        EXPECT_TRUE(orders::errorplik("000001", true, false));
        EXPECT_EQ(on_card("A"), 8);
        EXPECT_EQ(on_card("B"), 0);
        EXPECT_EQ(on_card("C"), 9);
        check_cards();
        db::areas().close_all();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 5);
    EXPECT_GE(changes, 5);
    EXPECT_EQ(completed, 2);  // the last run of each round
}

// The goods item's reservations written from its dialog, killed at each point: the card
// follows its records.
TEST_F(Orders3ReservationFaults, KilledGoodsItemWriteLeavesCardEqualToRecords) {
    card("A");
    order("000001", {{"A", 4}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    order("000002", {{"A", 6}});
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    {
        db::WorkArea& z = area("zamow");
        db::AreaGuard g(z.number());
        for (z.go_top(); !z.eof(); z.skip()) {
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(z, "new_blok", Value(1.0));
            z.table().flush_record();
            db::_db_unlock(0);
        }
    }
    db::areas().close_all();
    zel_test::KillRounds rounds(
        [](int n) { orders::set_reservation_point_hook(zel_test::KillAt(n)); });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open_tables(false);
        set("p_query", Value(1.0));
        db::WorkArea& m = area("stan_mag");
        m.set_order(stock::kOrderGoodsPriceWh);
        if (!m.seek(Value(stock::card_key("A", 5, 1)))) return false;
        // the leftovers taken into the editor, left with saving
        keys().keys({term::K_ENTER, term::K_CTRL_W});
        rounds.arm(n);
        return orders::zap_rez_tow(Value(), true);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        open_tables(false);
        orders::finish_interrupted_reservations();
        EXPECT_EQ(left_change_files(dir), 0);
        EXPECT_DOUBLE_EQ(on_card("A"), held("A"));
        zel_test::expect_open_tables_agree();
        if (!run.killed) {
            EXPECT_EQ(on_card("A"), 2);
        }
        db::areas().close_all();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 3);
    EXPECT_GE(changes, 3);
}

// Four stations at once: each saves its own order of shared goods over and over with changing
// lines, releases it (an order without lines) and lowers a goods item's reservations across
// every order; whatever each was refused, every card equals the sum of its records.
TEST_F(Orders3ReservationFaults, FourStationsKeepEveryCardEqualToItsRecords) {
    card("A", 100);
    card("B", 100);
    card("C", 100);
    for (const char* odn : {"000001", "000002", "000003", "000004"}) order(odn, {{"A", 1}});
    db::areas().close_all();
    zel_test::expect_stations(4, [&](int st) {
        const std::string name = "ST" + std::to_string(st);
        ::setenv("WRK", name.c_str(), 1);
        open_tables(false);
        set("p_query", Value(1.0));
        // refused locks are told in windows and the editor of a goods item is left with saving:
        // Ctrl+W answers both
        for (int k = 0; k < 4000; ++k) keys().key(term::K_CTRL_W);
        const std::string mine = "00000" + std::to_string(st + 1);
        for (int i = 1; i <= 20; ++i) {
            const double q = (i * 7 + st * 3) % 11;
            if (i % 5 == 0) {
                set_lines(mine, {});
            } else if (st % 2) {
                set_lines(mine, {{"A", q}, {"B", 11 - q}, {"A", 1}});
            } else {
                set_lines(mine, {{"C", q}, {"A", q / 2}, {"B", 2}});
            }
            header(mine);
            orders::errorplik(mine, true, false);
            if (i % 4 == 0) {
                // the editor of goods item B, every line kept, written back
                db::WorkArea& m = area("stan_mag");
                m.set_order(stock::kOrderGoodsPriceWh);
                if (m.seek(Value(stock::card_key("B", 5, 1)))) orders::zap_rez_tow(Value(), true);
            }
        }
        return 0;
    });
    open_tables();
    for (const char* m : {"A", "B", "C"}) EXPECT_DOUBLE_EQ(on_card(m), held(m)) << m;
    EXPECT_GT(on_card("A") + on_card("B") + on_card("C"), 0);
    EXPECT_EQ(left_change_files(dir), 0);
}

}  // namespace
