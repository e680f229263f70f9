// A save written without a journal (a customer's card, a dictionary's entry: a record appended
// or changed and the table forced, its index after it) cut by a loss of power at every change:
// the table and its tags agree after the next opening, a record that reached the table being
// in every tag, and the same save can be made again.
#include <fcntl.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/strings.h"

#include "platform/db/cdx_routines.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"
#include "tests/support/other_station.h"
#include "tests/support/power_loss.h"

namespace platform::db {
namespace {

using testing::TempFolder;

// KONTRAHE (PRZEDS C4, KOD C6, SKROT C10) with its structural tags by code and by short name,
// two customers in it, written by this program and closed.
void make_customers(const std::string& path) {
    Table::create(path, {{"PRZEDS", 'C', 4, 0}, {"KOD", 'C', 6, 0}, {"SKROT", 'C', 10, 0}},
                  {.structural_index = true});
    const int n = areas().open(path, "kontrahe", {}, 0, true);
    WorkArea& w = *areas().area(n);
    ord_create(w, "", {"KOD", "PRZEDS+KOD", "", false, false});
    ord_create(w, "", {"SKROT", "PRZEDS+UPPER(SKROT)", "", false, false});
    for (const char* k : {"000001", "000002"}) {
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("0001"));
        w.put(1, Value(k));
        w.put(2, Value(std::string("Kpl") + k[5]));
    }
    areas().close(n);
}

// A customer appended (the area shared, as the card editor has it), then every open table
// forced as the card's save forces them. whole: the record made whole in memory and appended
// in one write, as the dictionaries' editors append theirs.
bool save_customer(const std::string& path, const char* kod, const char* skrot, bool whole) {
    int n = areas().find("kontrahe") ? areas().find("kontrahe")->number() : 0;
    if (n == 0) n = areas().open(path, "kontrahe", {}, 0, false);
    WorkArea& w = *areas().area(n);
    w.set_order("SKROT");
    // The short name taken already: refused.
    if (w.seek(Value("0001" + upper_ascii(skrot)))) return false;
    if (whole) {
        NewRecord r(w.table());
        r.put(0, Value("0001"));
        r.put(1, Value(kod));
        r.put(2, Value(skrot));
        if (!w.append_image(r.image(), false)) return false;
    } else {
        if (!w.append_blank()) return false;
        w.put(0, Value("0001"));
        w.put(1, Value(kod));
        w.put(2, Value(skrot));
    }
    flush_all();
    w.table().unlock_all();
    return true;
}

class UnjournaledSave : public ::testing::TestWithParam<bool> {};

TEST_P(UnjournaledSave, ACustomerSavedIsInEveryTagAfterALossOfPowerAnywhere) {
    const bool whole = GetParam();
    TempFolder dir;
    const std::string path = dir.file("kontrahe.dbf");
    make_customers(path);
    zel_test::PowerLossLoop loop;
    loop.folder = dir.path();
    loop.ledger = false;
    loop.work = [&] { return save_customer(path, "000003", "Kpl4", whole); };
    loop.recover = [&] { areas().open(path, "kontrahe", {}, 0, false); };
    // The records as they stand, but a blank one: the append writes the record blank before
    // its fields, and a loss keeps what a kill there keeps.
    loop.state = [] {
        zel_test::TablesState s = zel_test::tables_state({"kontrahe"});
        for (auto& [alias, rows] : s.rows)
            for (auto it = rows.begin(); it != rows.end();)
                it = it->find_first_not_of(" |") == std::string::npos ? rows.erase(it)
                                                                      : std::next(it);
        return s;
    };
    // The same short name is refused once the customer stands; a customer lost with the loss
    // is saved again.
    loop.again = [&] {
        save_customer(path, "000004", "Kpl4", whole);
        WorkArea& w = *areas().find("kontrahe");
        uint32_t named = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            named += w.get(2).as_str().rfind("Kpl4", 0) == 0;
        }
        areas().close_all();
        return named == 1;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 4);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

// A save's locks given back while another station holds the table's header (inside its
// append): the mark kept over the save's count is left to the next count, the close or the next
// opener, and nobody is asked while the save's record is still locked.
TEST(UnjournaledSaveLocks, TheSavesLocksGoBackWithoutAQuestionWhileTheHeaderIsHeld) {
    TempFolder dir;
    const std::string path = dir.file("kontrahe.dbf");
    make_customers(path);
    const int n = areas().open(path, "kontrahe", {}, 0, false);
    WorkArea& w = *areas().area(n);
    ASSERT_TRUE(w.append_blank());
    w.put(1, Value("000003"));
    flush_all();
    int asked = 0;
    const LockPolicy before = lock_policy();
    set_lock_policy(
        {std::chrono::milliseconds(100), std::chrono::milliseconds(10), [&](const BusyLock&) {
             ++asked;
             return false;
         }});
    {
        zel_test::StationHolding other([&] {
            areas().close_all();
            static std::shared_ptr<TableLocks> held;
            held = TableLocks::of(path, ::open(path.c_str(), O_RDWR), true);
            return held->lock_header();
        });
        ASSERT_TRUE(other.held());
        w.table().unlock_all();
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(w.table().record_locked(3));
    }
    set_lock_policy(before);
    areas().close(n);
    // The next opener finds the three customers counted.
    const int m = areas().open(path, "kontrahe", {}, 0, false);
    EXPECT_EQ(areas().area(m)->table().record_count(), 3u);
    areas().close(m);
}

INSTANTIATE_TEST_SUITE_P(Appended, UnjournaledSave, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "Whole" : "ThenItsFields"; });

}  // namespace
}  // namespace platform::db
