// Compound-index engine against SQLite on the same rows: building three indexes (a 40-byte
// text, a number, a date), random seeks, a full walk in key order, a scoped walk and count over
// about 1% of the keys, and appends with all three indexes kept up to date.
// ZEL_BENCH_ROWS sets the number of rows (default 1 000 000).
#include <sqlite3.h>
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/db/cdx_file.h"

using namespace platform;
using namespace platform::db;

namespace {

// Parallel columns: entry i of each vector belongs to the same row, and that row is record i + 1
// in both engines.
struct Rows {
    size_t n = 0;
    std::vector<std::string> names;  // 40 bytes, blank padded
    std::vector<double> nums;
    std::vector<int32_t> dates;
};

// Draws the two prefix letters, then a total length from 8 to 31 that includes them, then random
// letters up to that length. If rng() % 24 gives 0, the name is 2 prefix letters, 6 more letters
// and 32 blanks. The number of draws varies with the length, so two generators stay in step only
// if they make the same calls in the same order.
std::string random_name(std::mt19937& rng) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    s += letters[rng() % 10];  // two leading letters of ten: each pair holds about 1%
    s += letters[rng() % 10];
    size_t len = 8 + rng() % 24;
    while (s.size() < len) s += letters[rng() % 26];
    s.resize(40, ' ');
    return s;
}

// Generates the rows on the first call and keeps them until the program ends. The fixed seed gives
// both engines the same data, and the long life lets statements bind pointers into the names
// without copying.
const Rows& rows() {
    static Rows r = [] {
        Rows x;
        const char* env = getenv("ZEL_BENCH_ROWS");
        x.n = env ? std::stoul(env) : 1000000;
        std::mt19937 rng(42);
        for (size_t i = 0; i < x.n; ++i) {
            x.names.push_back(random_name(rng));
            // Whole hundredths from 0.00 to 99999.99.
            x.nums.push_back(static_cast<double>(rng() % 10000000) / 100.0);
            // Day numbers from 2440000 to 2469999. With a million rows each date occurs about 33
            // times, so the date index has to hold many equal keys.
            x.dates.push_back(2440000 + static_cast<int32_t>(rng() % 30000));
        }
        return x;
    }();
    return r;
}

const std::string& folder() {
    return zel_bench::scratch_folder();
}

// The index file with its three tags, built once.
struct Cdx {
    // Owns the open index file. While it is null the index has not been built, which is what
    // built_cdx() tests.
    std::unique_ptr<CdxFile> f;
    // Borrowed pointers to what add_tag returned for f. They are set together with f and must not
    // be used after f is replaced.
    CdxTag *name = nullptr, *num = nullptr, *date = nullptr;
};
Cdx& cdx() {
    static Cdx c;
    return c;
}
// Collects a key and record number for every row, one list per tag, and hands each whole list to
// its tag in a single build call rather than inserting key by key. When BM_Build_Cdx calls this,
// encoding the numbers and dates is part of the measured time.
void build_cdx() {
    const Rows& r = rows();
    Cdx& c = cdx();
    c.f = CdxFile::create(folder() + "/bench.cdx");
    c.name = &c.f->add_tag({"NAME", "NAME", "", CdxKeyType::Character, 40});
    c.num = &c.f->add_tag({"NUM", "NUM", "", CdxKeyType::Numeric, 8});
    c.date = &c.f->add_tag({"DT", "DT", "", CdxKeyType::Date, 8});
    std::vector<std::pair<std::string, uint32_t>> a, b, d;
    a.reserve(r.n);
    b.reserve(r.n);
    d.reserve(r.n);
    for (size_t i = 0; i < r.n; ++i) {
        // Record numbers start at 1, matching the ids given to SQLite. The walks rely on this:
        // they count entries whose number is not 0.
        uint32_t rec = static_cast<uint32_t>(i + 1);
        a.emplace_back(r.names[i], rec);
        b.emplace_back(cdx_encode_number(r.nums[i]), rec);
        d.emplace_back(cdx_encode_date(Date{r.dates[i]}), rec);
    }
    // One write lock spans all three builds and is released when the function returns.
    CdxFile::WriteLock lk(*c.f);
    c.name->build(std::move(a));
    c.num->build(std::move(b));
    c.date->build(std::move(d));
}
// Builds on first use, so a benchmark selected alone by a filter still finds its index. Callers
// fetch it before their timing loop, which keeps the build out of their figures.
Cdx& built_cdx() {
    if (!cdx().f) build_cdx();
    return cdx();
}

// Returns the pointer by reference, so that sqlite3_open can fill it in and BM_Build_Sqlite can
// clear it. Null means there is no open database.
sqlite3*& db_ref() {
    static sqlite3* d = nullptr;
    return d;
}
// Runs SQL whose result rows, if there are any, are dropped. A failure prints SQLite's message and
// aborts the whole run.
void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_ref(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "sqlite: %s\n", err);
        sqlite3_free(err);
        abort();
    }
}
// Fills the table and then creates the three indexes, all in one transaction. The indexes come
// after the inserts, so each is made from the complete table instead of being updated row by row.
void build_sqlite() {
    const Rows& r = rows();
    std::string path = folder() + "/bench.sqlite";
    // A file left by an earlier build would still hold table t, and CREATE TABLE would then fail
    // and abort the run. Removing a file that does not exist is not an error.
    std::filesystem::remove(path);
    sqlite3_open(path.c_str(), &db_ref());
    exec("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, num REAL, dt INTEGER)");
    // Without an open transaction every insert below would commit on its own.
    exec("BEGIN");
    sqlite3_stmt* st;
    sqlite3_prepare_v2(db_ref(), "INSERT INTO t VALUES(?,?,?,?)", -1, &st, nullptr);
    for (size_t i = 0; i < r.n; ++i) {
        sqlite3_bind_int64(st, 1, static_cast<int64_t>(i + 1));
        // SQLITE_STATIC passes the pointer without a copy, which holds because the names live in
        // rows() until exit.
        sqlite3_bind_text(st, 2, r.names[i].data(), 40, SQLITE_STATIC);
        sqlite3_bind_double(st, 3, r.nums[i]);
        sqlite3_bind_int(st, 4, r.dates[i]);
        sqlite3_step(st);
        // A statement has to be reset before new values can be bound for the next row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    exec("CREATE INDEX t_name ON t(name)");
    exec("CREATE INDEX t_num ON t(num)");
    exec("CREATE INDEX t_dt ON t(dt)");
    exec("COMMIT");
}
sqlite3* built_sqlite() {
    if (!db_ref()) build_sqlite();
    return db_ref();
}

void BM_Build_Cdx(benchmark::State& state) {
    // Generates the rows before the timing loop, so their cost is not measured.
    rows();
    for (auto _ : state) build_cdx();
    // Counts one pass over the rows, which is right because the registration below fixes a single
    // iteration.
    state.SetItemsProcessed(static_cast<int64_t>(rows().n));
}
BENCHMARK(BM_Build_Cdx)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Build_Sqlite(benchmark::State& state) {
    rows();
    for (auto _ : state) {
        // The old connection is closed before its file is removed and rebuilt. sqlite3_close
        // refuses with SQLITE_BUSY while a statement is still open, so the other benchmarks
        // finalize theirs before they return.
        if (db_ref()) sqlite3_close(db_ref());
        db_ref() = nullptr;
        build_sqlite();
    }
    state.SetItemsProcessed(static_cast<int64_t>(rows().n));
}
BENCHMARK(BM_Build_Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond);

// Random seeks of stored names, each with the index lock taken and released as a shared
// station would.
void BM_Seek_Cdx(benchmark::State& state) {
    Cdx& c = built_cdx();
    const Rows& r = rows();
    // BM_Seek_Sqlite uses the same seed and draws in the same way, so both engines look up the
    // same names in the same order.
    std::mt19937 rng(1);
    uint64_t sum = 0;
    for (auto _ : state) {
        const std::string& k = r.names[rng() % r.n];
        // The full 40-byte key is stored in the index, so the lower bound lands on an existing
        // entry and its record number can be read directly.
        CdxPos p = c.name->lower_bound_prefix(k);
        sum += c.name->recno_at(p);
    }
    // Keeps the compiler from dropping the lookups as unused work.
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Seek_Cdx)->Iterations(1000000);

void BM_Seek_Sqlite(benchmark::State& state) {
    sqlite3* d = built_sqlite();
    const Rows& r = rows();
    sqlite3_stmt* st;
    // The first name not below the key, the SQL form of the lower bound used in BM_Seek_Cdx.
    sqlite3_prepare_v2(d, "SELECT id FROM t WHERE name >= ? ORDER BY name LIMIT 1", -1, &st,
                       nullptr);
    std::mt19937 rng(1);
    uint64_t sum = 0;
    for (auto _ : state) {
        const std::string& k = r.names[rng() % r.n];
        sqlite3_bind_text(st, 1, k.data(), 40, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            sum += static_cast<uint64_t>(sqlite3_column_int64(st, 0));
        // Besides preparing the next bind, the reset ends the statement's read transaction, so
        // each seek starts its own.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Seek_Sqlite)->Iterations(1000000);

// A full walk of the name order (one read lock for the walk, as one SQL statement holds one).
void BM_Walk_Cdx(benchmark::State& state) {
    Cdx& c = built_cdx();
    uint64_t n = 0;
    for (auto _ : state) {
        CdxFile::ReadLock lk(*c.f);
        // Adds 1 per entry and reads its record number on the way. The total runs on over all
        // iterations, so it is already the item count reported below.
        for (CdxPos p = c.name->first(); p.valid(); c.name->next(p)) n += c.name->recno_at(p) != 0;
    }
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_Walk_Cdx)->Unit(benchmark::kMillisecond);

void BM_Walk_Sqlite(benchmark::State& state) {
    sqlite3* d = built_sqlite();
    uint64_t n = 0;
    sqlite3_stmt* st;
    // An SQLite index entry carries the rowid, and id is the rowid here, so t_name alone can give
    // both the order and the result.
    sqlite3_prepare_v2(d, "SELECT id FROM t ORDER BY name", -1, &st, nullptr);
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) n += sqlite3_column_int64(st, 0) != 0;
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_Walk_Sqlite)->Unit(benchmark::kMillisecond);

// The keys of one two-letter prefix (about 1%): counted, then walked.
void BM_ScopeCountWalk_Cdx(benchmark::State& state) {
    Cdx& c = built_cdx();
    uint64_t n = 0, counted = 0;
    std::mt19937 rng(2);
    for (auto _ : state) {
        // Draws from the same ten letters as random_name, giving 100 possible prefixes. With a
        // million rows each covers about 10,000 names.
        std::string pre = {static_cast<char>('A' + rng() % 10),
                           static_cast<char>('A' + rng() % 10)};
        CdxFile::ReadLock lk(*c.f);
        CdxPos b = c.name->lower_bound_prefix(pre);
        // This is the first key past the prefix, so it is stepped back to the last key inside it.
        // For a prefix such as JJ nothing sorts higher, the position is not valid, and the last
        // key of the tag is taken instead.
        CdxPos e = c.name->upper_bound_prefix(pre);
        if (e.valid())
            c.name->prev(e);
        else
            e = c.name->last();
        counted += c.name->count_between(b, e);
        // Ends at the first key with other leading letters, or at the end of the index when the
        // prefix is the highest one.
        for (CdxPos p = b; p.valid() && c.name->key_at(p).substr(0, 2) == pre; c.name->next(p)) ++n;
    }
    benchmark::DoNotOptimize(counted);
    state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_ScopeCountWalk_Cdx)->Unit(benchmark::kMicrosecond);

void BM_ScopeCountWalk_Sqlite(benchmark::State& state) {
    sqlite3* d = built_sqlite();
    sqlite3_stmt *cnt, *walk;
    sqlite3_prepare_v2(d, "SELECT count(*) FROM t WHERE name >= ?1 AND name < ?2", -1, &cnt,
                       nullptr);
    sqlite3_prepare_v2(d, "SELECT id FROM t WHERE name >= ?1 AND name < ?2 ORDER BY name", -1,
                       &walk, nullptr);
    uint64_t n = 0, counted = 0;
    std::mt19937 rng(2);
    for (auto _ : state) {
        std::string pre = {static_cast<char>('A' + rng() % 10),
                           static_cast<char>('A' + rng() % 10)};
        std::string hi = pre;
        // Makes the exclusive upper limit: CJ becomes CK, and the range from CJ to below CK holds
        // exactly the names that start with CJ. The second letter is at most J, so the step stays
        // within the alphabet.
        hi[1] = static_cast<char>(hi[1] + 1);
        for (sqlite3_stmt* st : {cnt, walk}) {
            // Both strings die with this iteration, so SQLite is told to take its own copies.
            sqlite3_bind_text(st, 1, pre.data(), 2, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, hi.data(), 2, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(cnt) == SQLITE_ROW)
            counted += static_cast<uint64_t>(sqlite3_column_int64(cnt, 0));
        sqlite3_reset(cnt);
        while (sqlite3_step(walk) == SQLITE_ROW) ++n;
        sqlite3_reset(walk);
    }
    sqlite3_finalize(cnt);
    sqlite3_finalize(walk);
    benchmark::DoNotOptimize(counted);
    state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_ScopeCountWalk_Sqlite)->Unit(benchmark::kMicrosecond);

// Appends: each record's three keys go in under one exclusive index lock, written through
// before the lock is released (what a shared station does per appended record).
void BM_Append_Cdx(benchmark::State& state) {
    Cdx& c = built_cdx();
    std::mt19937 rng(3);
    const size_t count = static_cast<size_t>(state.range(0));
    // Continues after the last built record, and keeps counting up across the loops below.
    uint32_t rec = static_cast<uint32_t>(rows().n) + 1;
    for (auto _ : state) {
        for (size_t i = 0; i < count; ++i, ++rec) {
            CdxFile::WriteLock lk(*c.f);
            // Name, number, date: sqlite_appends draws in the same order from the same seed, so
            // both engines append the same keys.
            c.name->insert(random_name(rng), rec);
            c.num->insert(cdx_encode_number(static_cast<double>(rng() % 10000000) / 100.0), rec);
            c.date->insert(cdx_encode_date(Date{2440000 + static_cast<int32_t>(rng() % 30000)}),
                           rec);
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(count * state.iterations()));
}
BENCHMARK(BM_Append_Cdx)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// With one_transaction set, all appends share a single commit. Without it no transaction is open,
// and SQLite commits after each insert.
void sqlite_appends(benchmark::State& state, bool one_transaction) {
    sqlite3* d = built_sqlite();
    std::mt19937 rng(3);
    const size_t count = static_cast<size_t>(state.range(0));
    sqlite3_stmt* st;
    // The id is left out, so SQLite assigns the next one after the highest in the table.
    sqlite3_prepare_v2(d, "INSERT INTO t(name, num, dt) VALUES(?,?,?)", -1, &st, nullptr);
    for (auto _ : state) {
        if (one_transaction) exec("BEGIN");
        for (size_t i = 0; i < count; ++i) {
            std::string k = random_name(rng);
            // k is gone at the end of each turn while the binding stays until the next one, hence
            // the copy.
            sqlite3_bind_text(st, 1, k.data(), 40, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, static_cast<double>(rng() % 10000000) / 100.0);
            sqlite3_bind_int(st, 3, 2440000 + static_cast<int32_t>(rng() % 30000));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        if (one_transaction) exec("COMMIT");
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(static_cast<int64_t>(count * state.iterations()));
}
void BM_Append_Sqlite_OneTransaction(benchmark::State& state) {
    sqlite_appends(state, true);
}
BENCHMARK(BM_Append_Sqlite_OneTransaction)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// A commit (and its sync) per append: fewer rows, compare the per-item rate.
void BM_Append_Sqlite_CommitEach(benchmark::State& state) {
    sqlite_appends(state, false);
}
BENCHMARK(BM_Append_Sqlite_CommitEach)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The ratios cover both files of this benchmark (area_bench.cpp and this one).
int main(int argc, char** argv) {
    // Each entry pairs two benchmark names with the label for their ratio. A benchmark's arguments
    // follow its name after slashes, so Arg(100000) appears as /100000, and a changed Arg must be
    // changed here too. Some seek entries leave the second name empty and give a fourth field
    // instead.
    std::vector<zel_bench::Peer> peers = {
        {"BM_Build_Cdx", "BM_Build_Sqlite", "three index builds"},
        {"BM_Seek_Cdx", "BM_Seek_Sqlite", "seek"},
        {"BM_Walk_Cdx", "BM_Walk_Sqlite", "walk in key order"},
        {"BM_ScopeCountWalk_Cdx", "BM_ScopeCountWalk_Sqlite", "1% scoped count + walk"},
        {"BM_Append_Cdx/100000", "BM_Append_Sqlite_OneTransaction/100000",
         "append, one transaction"},
        {"BM_Append_Cdx/100000", "BM_Append_Sqlite_CommitEach/2000", "append, a commit each"},
        {"BM_Area_BuildThreeTags", "BM_Sqlite_BuildThreeIndexes", "tag build, per row"},
        {"BM_Area_Walk/1/0", "BM_Sqlite_Walk/0", "key-order walk, exclusive"},
        {"BM_Area_Walk/0/0", "BM_Sqlite_Walk/0", "key-order walk, shared"},
        {"BM_Area_Walk/1/1", "BM_Sqlite_Walk/1", "key-order walk, a field read, exclusive"},
        {"BM_Area_Walk/0/1", "BM_Sqlite_Walk/1", "key-order walk, a field read, shared"},
        {"BM_Area_WalkDeletedHidden/0", "BM_Area_WalkDeletedHidden/1",
         "walk, deleted hidden: shared over exclusive"},
        {"BM_Area_ScopeCountWalk/1", "BM_Sqlite_ScopeCountWalk", "1% scope, exclusive"},
        {"BM_Area_ScopeCountWalk/0", "BM_Sqlite_ScopeCountWalk", "1% scope, shared"},
        {"BM_Area_ScopeCountWalk/0", "BM_Area_ScopeCountWalk/1", "1% scope: shared over exclusive"},
        {"BM_Area_ScopeCountWalkDeletedHidden/1", "BM_Sqlite_ScopeCountWalk",
         "1% scope, deleted hidden, exclusive (goal 1x)"},
        {"BM_Area_ScopeCountWalkDeletedHidden/0", "BM_Sqlite_ScopeCountWalk",
         "1% scope, deleted hidden, shared"},
        {"BM_Area_ScopeCountWalkDeletedHidden/0", "BM_Area_ScopeCountWalkDeletedHidden/1",
         "1% scope, deleted hidden: shared over exclusive (goal 2x)"},
        {"BM_Area_ScopeCountWalkDeletedHidden/0", "BM_Floor_ScopeMarkReads/1",
         "1% scope, deleted hidden, shared over its mark reads alone"},
        {"BM_Floor_ScopeMarkReads/1", "BM_Area_ScopeCountWalkDeletedHidden/1",
         "1% scope, the shared mark reads alone over the exclusive scope"},
        {"BM_Floor_ScopeMarkReads/0", "BM_Area_ScopeCountWalkDeletedHidden/1",
         "1% scope, the walk's mark reads alone over the exclusive scope"},
        {"BM_Area_Seek/1/0", "BM_Sqlite_Seek", "seek, exclusive"},
        {"BM_Area_Seek/0/0", "BM_Sqlite_Seek", "seek, shared"},
        {"BM_Area_Seek/1/0", "", "seek, exclusive: with the tree checks over without, by turns",
         "nochecks_ms"},
        {"BM_Area_Seek/0/0", "", "seek, shared: with the tree checks over without, by turns",
         "nochecks_ms"},
        {"BM_Area_Seek/1/1", "",
         "seek and a field read, exclusive: with the tree checks over without, by turns",
         "nochecks_ms"},
        {"BM_Area_Seek/0/1", "",
         "seek and a field read, shared: with the tree checks over without, by turns",
         "nochecks_ms"},
    };
    // The position is the benchmark's argument: /0 is text, /1 number, /2 date.
    const char* kinds[] = {"text", "number", "date"};
    for (int i = 0; i < 3; ++i)
        peers.push_back({"BM_Area_BuildOneTag/" + std::to_string(i),
                         "BM_Sqlite_BuildOneIndex/" + std::to_string(i),
                         std::string("one tag build, per row: ") + kinds[i]});
    const char* env = getenv("ZEL_BENCH_ROWS");
    // Uses the same variable and default as rows(). Converting to a number and back gives one
    // plain spelling, so 0100000 becomes 100000 and matches the names and the comparison below.
    const std::string big = std::to_string(env ? std::stoul(env) : 1000000);
    std::vector<std::string> sizes = {"10000", "100000"};
    // A size already in the list is not added again, which would list its pairs twice. The default
    // gives three sizes, while ZEL_BENCH_ROWS=100000 leaves two.
    if (big != sizes[0] && big != sizes[1]) sizes.push_back(big);
    for (const std::string& n : sizes) {
        peers.push_back({"BM_Area_Append/" + n, "BM_Sqlite_Append/" + n,
                         "append, exclusive, to " + n + " rows"});
        peers.push_back({"BM_Area_AppendShared/" + n, "BM_Sqlite_AppendCommitEach/" + n,
                         "append, shared, a record lock each, to " + n + " rows"});
        peers.push_back(
            {"BM_Area_AppendShared/" + n, "BM_AppendSharedFloor/" + n + "/0",
             "append, shared, a record lock each, to " + n + " rows: over its system calls alone"});
        peers.push_back({"BM_Area_AppendShared/" + n, "BM_AppendSharedFloor/" + n + "/1",
                         "append, shared, a record lock each, to " + n +
                             " rows: over its system calls with the blank record's step"});
        peers.push_back({"BM_Area_AppendShared/" + n, "BM_Area_Append/" + n,
                         "append to " + n + " rows: shared over exclusive"});
    }
    return zel_bench::run_with_peers(argc, argv, std::move(peers));
}
