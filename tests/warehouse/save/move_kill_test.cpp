// A move between warehouses killed just before each change it makes to any file (every write,
// forcing, cut, creation, removal and rename: the journal, the masters and their indexes, the
// documents' counter, the notes), then the next start's recoveries as the program makes them:
// every table opens, nothing is left past a table's count, no journal stays, and the move is
// whole (the issue, the receipt, their lines and the stock moved) or not there at all, every
// table as the save left it or as it was before, never half, with every tag agreeing with its
// table; the start names no document as saved only in part.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/core/file_io.h"
#include "platform/suite/posting/pending.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/support/kill_loop.h"
#include "tests/support/next_start.h"
#include "tests/warehouse/save/save_fixture.h"

using namespace warehouse_save_testing;

namespace {

// The live records of a table, each as its fields' stored bytes (the time of a header's save
// left out: it is the clock's).
std::multiset<std::string> table_rows(db::WorkArea& w) {
    std::multiset<std::string> rows;
    db::Table& t = w.table();
    const int czas = t.field_index("czas");
    for (uint32_t r = 1; r <= t.record_count(); ++r) {
        w.go_to(r);
        if (t.deleted()) continue;
        std::string row(t.image());
        if (czas >= 0) {
            const db::Field& f = t.fields()[static_cast<size_t>(czas)];
            row.replace(f.offset, static_cast<size_t>(f.length), static_cast<size_t>(f.length),
                        ' ');
        }
        rows.insert(row);
    }
    return rows;
}

const char* const kTables[] = {"NAGLOWEK", "POZYCJE", "STAN_MAG", "DOKUMENT"};

struct MoveState {
    std::vector<std::multiset<std::string>> tables;
    bool operator==(const MoveState&) const = default;
};

// The bytes a table's file holds past the records its header counts and the end mark after
// them (0: none).
uint64_t bytes_past_count(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ~uint64_t{0};
    unsigned char h[32] = {};
    const size_t got = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    struct stat st {};
    if (got != sizeof h || ::stat(path.c_str(), &st) != 0) return ~uint64_t{0};
    const uint64_t count = h[4] | (h[5] << 8) | (h[6] << 16) | (uint64_t(h[7]) << 24);
    const uint64_t end = (h[8] | (h[9] << 8)) + count * (h[10] | (h[11] << 8)) + 1;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    return size > end ? size - end : 0;
}

TEST_F(WarehouseSave, AMoveKilledBeforeEveryFileChangeIsWhollyThereOrAbsentAfterTheNextStart) {
    std::vector<MoveState> states;
    std::vector<bool> saved_at;
    int wholly_there = 0, said_whole = 0, said_absent = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 2000;
    loop.stride = 3;
    // The start of a run is the same at every point: made once, in the loop's prepared process.
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        begin_wh("8");
        rows({{"A", 3, 2.0, 1, 2}, {"B", 1, 5.0, 1, 2}});
        zel_test::die_at_file_change(n);
        return save_wh();
    };
    loop.check = [&](const zel_test::KillRun& run) {
        zel_test::recover_before_tables();
        restart();
        ASSERT_FALSE(HasFatalFailure()) << "a table is refused";
        // What the start says of a journal it settles, read off the screen when it waits.
        std::string said;
        bool recovering = true;
        keys().action([&] {
            if (recovering) said = platform::term::screen_text();
        });
        keys().key(platform::term::K_ENTER);
        zel_test::recover_with_tables();
        recovering = false;
        while (keys().pending() > 0) keys().read_key(1);
        EXPECT_FALSE(journal_left());
        for (const char* t : kTables)
            EXPECT_EQ(bytes_past_count(area(t).table().path()), 0u)
                << t << " at point " << run.point;
        const size_t headers = live("naglowek").size();
        ASSERT_TRUE(headers == 0 || headers == 2) << headers;
        const bool saved = headers == 2;
        wholly_there += saved;
        saved_at.push_back(saved);
        EXPECT_EQ(live("pozycje").size(), saved ? 4u : 0u);
        EXPECT_EQ(card_quantity("A", 1), saved ? 7 : 10);
        EXPECT_EQ(card_quantity("A", 2), saved ? 3 : 0);
        EXPECT_EQ(card_quantity("B", 1), saved ? 4 : 5);
        EXPECT_EQ(card_quantity("B", 2), saved ? 1 : 0);
        EXPECT_EQ(lot_quantities("A", 1),
                  saved ? (std::vector<double>{1, 6}) : (std::vector<double>{4, 6}));
        EXPECT_EQ(kind_counter("Ww "), saved ? 1 : 0);
        EXPECT_EQ(kind_counter("Pw "), saved ? 1 : 0);
        expect_consistent();
        journal_testing::expect_tags_agree(area("DOKUMENT"), "DOKUMENT");
        // The move makes no posting: the start names it as saved in part at no point (a note
        // whose document is not there is not said).
        for (const std::string& note : platform::suite::left_unposted()) {
            const std::string odn = note.substr(0, note.find('|'));
            for (uint32_t r : live("naglowek")) {
                area("naglowek").go_to(r);
                EXPECT_NE(db::field_text(area("naglowek"), "odnosnik"), odn)
                    << "named as saved in part: " << note << ", point " << run.point;
            }
        }
        // A journal settled is said to have reached the tables whole or not at all, as it did.
        if (said.find("Przerwany dokument trzeba") != std::string::npos) {
            EXPECT_FALSE(saved) << "point " << run.point;
        }
        if (said.find("zapisany w bazach systemu") != std::string::npos) {
            EXPECT_TRUE(saved) << "point " << run.point;
        }
        said_whole += said.find("zapisany w bazach systemu") != std::string::npos;
        said_absent += said.find("Przerwany dokument trzeba") != std::string::npos;
        MoveState s;
        for (const char* t : kTables) s.tables.push_back(table_rows(area(t)));
        states.push_back(std::move(s));
    };
    const int killed = zel_test::kill_at_every_point(loop);
    platform::fileio::watch_files(nullptr);
    ASSERT_GT(killed, 20);
    const int stride = zel_test::kill_stride(loop.stride);
    ASSERT_EQ(states.size(), static_cast<size_t>((killed - 1) / stride + 2));
    // Killed before its first change the move is absent; run to its end it is whole: every
    // other run left one of the two.
    ASSERT_FALSE(saved_at.front());
    ASSERT_TRUE(saved_at.back());
    for (size_t i = 0; i < states.size(); ++i) {
        const MoveState& expected = saved_at[i] ? states.back() : states.front();
        for (size_t t = 0; t < std::size(kTables); ++t)
            EXPECT_EQ(states[i].tables[t], expected.tables[t])
                << kTables[t] << " killed at point " << i * stride + 1;
    }
    EXPECT_GT(wholly_there, 1);
    EXPECT_GT(static_cast<int>(states.size()) - wholly_there, 1);
    // The start said which of the two a settled journal left, both ways.
    EXPECT_GT(said_whole, 0);
    EXPECT_GT(said_absent, 0);
    std::fprintf(stderr, "move killed at %d points, whole after %d (said so %d), absent said %d\n",
                 killed, wholly_there, said_whole, said_absent);
}

}  // namespace
