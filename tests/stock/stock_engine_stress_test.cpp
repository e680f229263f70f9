// Four stations saving documents with lot analysis on one data folder at once: every save
// gets its own number, no document is lost or doubled, and the stock of the cards and lots is
// what all the saved documents imply.
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "journal_checks.h"
#include "stock_engine_fixture.h"
#include "tests/support/stations.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

constexpr int kStations = 4;
constexpr int kSavesEach = 6;

class StockEngineStress : public EngineTest {};

TEST_F(StockEngineStress, FourStationsSavingAtOnceLoseNothingAndNumberUniquely) {
    card("A", 1, 0, 100);
    lot("A", 1, 1.0, 40, 1);
    lot("A", 1, 2.0, 60, 2);
    card("B", 1, 0, 10);
    lot("B", 1, 5.0, 10, 1);
    db::areas().close_all();
    zel_test::expect_stations(kStations, [&](int st) {
        restart(dir + "/station" + std::to_string(st));
        for (int i = 0; i < kSavesEach; ++i) {
            // A refused lock is retried, as the operator would.
            if (!zel_test::retry(st, [&] {
                    if (save(0, "rozchod", {{"A", 3}, {"B", 1}})) return true;
                    db::areas().find("tymczas")->table().zap();
                    return false;
                }))
                return 5;
            db::areas().find("tymczas")->table().zap();
        }
        return 0;
    });
    restart();
    const int total = kStations * kSavesEach;
    EXPECT_EQ(counter(), total);
    std::set<std::string> numbers, refs;
    db::WorkArea& n = area("naglowek");
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        if (n.table().deleted()) continue;
        numbers.insert(db::field_text(n, "numer"));
        refs.insert(db::field_text(n, "odnosnik"));
    }
    EXPECT_EQ(numbers.size(), static_cast<size_t>(total));
    EXPECT_EQ(refs.size(), static_cast<size_t>(total));
    EXPECT_EQ(n.table().record_count(), static_cast<uint32_t>(total));
    size_t lines = 0;
    for (int odn = 1; odn <= total; ++odn) lines += items(odn).size();
    // Each document: its A item, B item, and from the document that crosses from A's first lot
    // to its second one share more.
    EXPECT_EQ(lines, static_cast<size_t>(2 * total + 1));
    EXPECT_EQ(card_quantity("A"), 100 - 3 * total);
    EXPECT_EQ(card_quantity("B"), 10 - total);
    EXPECT_EQ(lot_quantities("A"), (std::vector<double>{0, 100 - 3 * total}));
    EXPECT_EQ(lot_quantities("B"), (std::vector<double>{10.0 - total}));
    for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"})
        journal_testing::expect_tags_agree(area(t), t);
}

}  // namespace
