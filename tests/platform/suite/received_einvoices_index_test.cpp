// The register of received e-invoices under random appends, changes and deletions: its tags
// join a tax number, a document number and a date that may be empty, so that a key often ends
// in blanks the next one fills, which a removal from a full leaf has to allow for.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/core/dates.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "tests/support/random_writes.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

TEST(ReceivedEinvoicesIndex, RandomWritesKeepEveryTag) {
    const suite::TableSchema* schema = suite::find_schema("KSEF_IMP");
    ASSERT_NE(schema, nullptr);
    // A seed whose writes overflowed a leaf before removals split them.
    const uint32_t seed = 2;
    for (bool exclusive : {true, false}) {
        SCOPED_TRACE(exclusive ? "exclusive" : "shared");
        zel_test::TempDir dir;
        suite::create_table(dir.path(), *schema);
        const int n = db::areas().open(suite::table_file(dir.path(), "KSEF_IMP"), "ksef_imp",
                                       {.exclusive = exclusive});
        zel_test::RandomWrites plan;
        plan.appends = 400;
        plan.changes = 400;
        plan.deletes = 80;
        plan.seed = seed;
        // A few sellers (one without a tax number), a few document numbers, a date or none.
        plan.fill = [](db::WorkArea& a, std::mt19937& rng) {
            static const char* const nips[] = {"", "5260250274", "7740001454", "PL5260250274"};
            static const char* const numbers[] = {"FV/1/2024", "FV/12/2024", "FV/12/2024/K", "1",
                                                  "A-77"};
            db::put_field(a, "rodz_dok", Value(rng() % 2 ? "FZ" : "FZK"));
            db::put_field(a, "nip", Value(nips[rng() % 4]));
            db::put_field(a, "nr_dowodu", Value(numbers[rng() % 5]));
            db::put_field(a, "data_wyst",
                          rng() % 3 ? Value(make_date(2024, 1 + static_cast<int>(rng() % 12), 1))
                                    : Value(Date{}));
            db::put_field(a, "nr_ksef", Value(rng() % 2 ? "" : "5260250274-20240101"));
            db::put_field(a, "nazwa_knt", Value(rng() % 2 ? "Hurtownia" : "Sklep"));
            db::put_field(a, "status", Value(static_cast<double>(rng() % 3), 1, 0));
        };
        zel_test::random_writes_keep_tags(n, plan);
    }
}

}  // namespace
