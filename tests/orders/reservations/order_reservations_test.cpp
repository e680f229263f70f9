// The reservations of a saved order through ERRORPLIK, the way the sales save writes them: the
// records rebuilt from the order's lines, the reservation handed over on a re-save, applied to
// the goods cards; every refusal leaves the tables as they were; two stations at once keep
// each card's reservation equal to what its records hold.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "orders/orders.h"
#include "platform/db/locks.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/stations.h"

using namespace platform;
using namespace reservations_testing;

namespace {

using Orders3Reservations = ReservationsTest;

TEST_F(Orders3Reservations, FirstSaveReservesEveryLineWhateverTheStock) {
    card("A", 100);
    card("B", 1);  // less on hand than ordered: reserved all the same
    order("000001", {{"A", 5}, {"B", 3}, {"A", 2}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 5, 5, 5}, {2, 3, 3, 3}, {3, 2, 2, 2}}));
    EXPECT_EQ(on_card("A"), 7);
    EXPECT_EQ(on_card("B"), 3);
}

TEST_F(Orders3Reservations, ResaveHandsTheHeldReservationOver) {
    struct Case {
        const char* name;
        std::initializer_list<Line> before, after;
        std::vector<Rec> records;
        double a, b;  // the cards' rezerwacja afterwards
    } cases[] = {
        {"unchanged",
         {{"A", 5}, {"B", 3}},
         {{"A", 5}, {"B", 3}},
         {{1, 5, 5, 5}, {2, 3, 3, 3}},
         5,
         3},
        {"lowered", {{"A", 5}}, {{"A", 2}}, {{1, 2, 2, 2}}, 2, 0},
        // raised: the line keeps what it held, it is not raised to the new quantity
        {"raised", {{"A", 5}}, {{"A", 8}}, {{1, 8, 5, 5}}, 5, 0},
        {"goods taken out", {{"A", 5}, {"B", 3}}, {{"A", 5}}, {{1, 5, 5, 5}}, 5, 0},
        {"goods added", {{"A", 5}}, {{"A", 5}, {"B", 4}}, {{1, 5, 5, 5}, {2, 4, 4, 4}}, 5, 4},
        // two old lines of one stock record hand over in turn up to the new line's quantity
        {"two old lines into one", {{"A", 3}, {"A", 4}}, {{"A", 5}}, {{1, 5, 5, 5}}, 5, 0},
        {"one old line into two",
         {{"A", 6}},
         {{"A", 4}, {"A", 4}},
         {{1, 4, 4, 4}, {2, 4, 2, 2}},
         6,
         0},
        {"zero quantity", {{"A", 5}}, {{"A", 0}}, {{1, 0, 0, 0}}, 0, 0},
    };
    card("A");
    card("B");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string odn = str(++n, 6, 0);
        const double a_before = on_card("A"), b_before = on_card("B");
        order(odn, c.before);
        ASSERT_TRUE(orders::errorplik(odn, true, false));
        set_lines(odn, c.after);
        header(odn);
        ASSERT_TRUE(orders::errorplik(odn, true, false));
        EXPECT_EQ(records(odn), c.records);
        EXPECT_DOUBLE_EQ(on_card("A") - a_before, c.a);
        EXPECT_DOUBLE_EQ(on_card("B") - b_before, c.b);
    }
    EXPECT_DOUBLE_EQ(on_card("A"), held("A"));
    EXPECT_DOUBLE_EQ(on_card("B"), held("B"));
}

TEST_F(Orders3Reservations, PriceSelectsTheCardWithoutPriceHistory) {
    card("A", 10, 0, true, 5);
    card("A", 10, 0, true, 7);
    order("000001", {{"A", 2, 5}, {"A", 3, 7}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    EXPECT_EQ(on_card("A", "rezerwacja", 5), 2);
    EXPECT_EQ(on_card("A", "rezerwacja", 7), 3);
}

TEST_F(Orders3Reservations, MissingCardOfAnOldRecordChangesNothing) {
    card("A");
    const uint32_t b = card("B");
    order("000001", {{"A", 5}, {"B", 3}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    {
        db::WorkArea& m = area("stan_mag");
        db::AreaGuard g(m.number());
        m.go_to(b);
        ASSERT_TRUE(db::_rec_lock());
        m.delete_record();
        m.table().flush_record();
        db::_db_unlock(0);
    }
    set_lines("000001", {{"A", 1}});
    header("000001");
    Value opis("");
    // silent, the way the import posting calls it: the reason comes back, no window
    EXPECT_FALSE(orders::poz2zamow("000001", &opis));
    EXPECT_EQ(opis.str(), "Brak towaru: B w magazynie");
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 5, 5, 5}, {2, 3, 3, 3}}));
    EXPECT_EQ(on_card("A"), 5);
}

TEST_F(Orders3Reservations, OrderWithoutLinesKeepsItsRecords) {
    card("A");
    order("000001", {{"A", 5}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    set_lines("000001", {});
    header("000001");
    Value opis("");
    EXPECT_FALSE(orders::poz2zamow("000001", &opis));
    EXPECT_EQ(opis.str(), "Nie znaleziono dokumentu zamowienia");
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 5, 5, 5}}));
    EXPECT_EQ(on_card("A"), 5);
}

TEST_F(Orders3Reservations, LeftoversOfAFailedRebuildAreRemovedByTheNext) {
    card("A");
    order("000001", {{"A", 5}});
    // a record a rebuild on this workstation left behind under its temporary reference
    ::setenv("WRK", "12345", 1);
    add("zamow", {{"zaklad", Value("1")},
                  {"odnosnik", Value("WRK123")},
                  {"nr_poz", Value("    1")},
                  {"material", Value("A")},
                  {"magazyn", Value(1.0, 3, 0)},
                  {"cena", Value(5.0, 13, 2)},
                  {"il_zamow", Value(9.0)},
                  {"new_blok", Value(9.0)}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    EXPECT_TRUE(records("WRK123").empty());
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 5, 5, 5}}));
    EXPECT_EQ(on_card("A"), 5);
    ::unsetenv("WRK");
}

// A rebuild whose new record cannot be taken (another station holds its semaphore) releases
// what the order held with its records: the old record of 5 goes, and the card's reservation
// of 5 with it (the order is reserved again when it is saved again).
TEST_F(Orders3Reservations, AFailedRebuildReleasesTheCardsReservationWithTheRecords) {
    card("A");
    order("000001", {{"A", 5}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    ASSERT_EQ(on_card("A"), 5);
    set_lines("000001", {{"A", 2}});
    header("000001");
    db::WorkArea& z = area("zamow");
    std::string sem = z.table().path();
    sem = sem.substr(0, sem.find_last_of('.')) + ".sem";
    const int fd = ::open(sem.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    const off_t next = static_cast<off_t>(z.table().record_count() + 1);
    ASSERT_TRUE(db::ofd_try_lock(fd, next, 1, db::LockKind::Write));
    Value opis("");
    EXPECT_FALSE(orders::poz2zamow("000001", &opis));
    ::close(fd);
    EXPECT_TRUE(records("000001").empty());
    EXPECT_EQ(on_card("A"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Orders3Reservations, ApplyingIsAllOrNothingAndLeftoversWaitForTheNext) {
    card("A");
    const uint32_t b = card("B");
    order("000001", {{"A", 5}, {"B", 3}});
    ASSERT_TRUE(orders::poz2zamow("000001"));
    // another station holds the second card: nothing reaches stock
    {
        int up[2], down[2];
        ASSERT_EQ(pipe(up), 0);
        ASSERT_EQ(pipe(down), 0);
        const std::string path = area("stan_mag").table().path();
        pid_t pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);  // the end of the script is seen once the test closes its end
            db::areas().close_all();
            char c = 'n';
            try {
                int n = db::areas().open(path, "held", {}, 0, true);
                if (db::areas().area(n)->table().lock_record(b)) c = 'y';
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
        Value opis("");
        EXPECT_FALSE(orders::zamow2mag("000001", &opis));
        EXPECT_EQ(opis.str(), "Nieudana blokada rekordu");
        EXPECT_EQ(on_card("A"), 0);
        EXPECT_EQ(on_card("B"), 0);
        EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 5, 0, 5}, {2, 3, 0, 3}}));
        close(down[1]);
        waitpid(pid, nullptr, 0);
    }
    // the card free again: the next application writes what was left
    EXPECT_TRUE(orders::zamow2mag("000001"));
    EXPECT_EQ(on_card("A"), 5);
    EXPECT_EQ(on_card("B"), 3);
}

TEST_F(Orders3Reservations, HeaderHeldByAnotherStationRefusesAtOnce) {
    card("A");
    order("000001", {{"A", 5}});
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        char c = 'n';
        try {
            db::areas().close_all();  // the station's own files and locks
            open_tables(false);
            header("000001");
            db::AreaGuard g(area("naglowek").number());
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
    header("000001");
    EXPECT_FALSE(orders::errorplik("000001", true, false));
    EXPECT_TRUE(records("000001").empty());
    EXPECT_EQ(on_card("A"), 0);
    close(down[1]);
    waitpid(pid, nullptr, 0);
    header("000001");
    EXPECT_TRUE(orders::errorplik("000001", true, false));
    EXPECT_EQ(on_card("A"), 5);
}

// Two stations save orders of the same goods at once, each many times over; whatever each save
// was refused, every card's reservation equals the sum of what its records hold.
TEST_F(Orders3Reservations, TwoStationsKeepEveryCardEqualToItsRecords) {
    card("A", 100);
    card("B", 100);
    order("000001", {{"A", 1}});
    order("000002", {{"B", 1}});
    db::areas().close_all();
    zel_test::expect_stations(2, [&](int st) {
        ::setenv("WRK", st ? "ST2" : "ST1", 1);
        open_tables(false);
        // a refused lock is told in a window: the operator acknowledges it
        for (int k = 0; k < 1000; ++k) keys().key(term::K_ENTER);
        const std::string mine = st ? "000002" : "000001";
        for (int i = 1; i <= 25; ++i) {
            const double q = (i * 7 + st * 3) % 11;
            if (st)
                set_lines(mine, {{"A", q}, {"B", 11 - q}, {"A", 1}});
            else
                set_lines(mine, {{"B", q}, {"A", q / 2}});
            header(mine);
            orders::errorplik(mine, true, false);
        }
        return 0;
    });
    open_tables();
    EXPECT_DOUBLE_EQ(on_card("A"), held("A"));
    EXPECT_DOUBLE_EQ(on_card("B"), held("B"));
    EXPECT_GT(on_card("A") + on_card("B"), 0);
}

}  // namespace
