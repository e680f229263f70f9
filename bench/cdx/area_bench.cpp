// Tables with a three-tag compound index through the work area, as the program uses them, against
// SQLite doing the same work in the same run: building the three tags, walking in key order
// (exclusive and shared use), a scoped key count and walk over about 1% of the keys, seeks, and
// appends with the three tags kept up to date at several table sizes.
// ZEL_BENCH_ROWS sets the number of rows (default 1 000 000).
#include <fcntl.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_format.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/locks.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

using namespace platform;
using namespace platform::db;

namespace {

size_t row_count() {
    static const size_t n = zel_bench::bench_rows(size_t{1000000});
    return n;
}

std::string random_name(std::mt19937& rng) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    s += letters[rng() % 10];  // two leading letters of ten: each pair holds about 1%
    s += letters[rng() % 10];
    size_t len = 8 + rng() % 24;
    while (s.size() < len) s += letters[rng() % 26];
    return s;
}
double random_num(std::mt19937& rng) {
    return static_cast<double>(rng() % 10000000) / 100.0;
}
int32_t random_day(std::mt19937& rng) {
    return 2440000 + static_cast<int32_t>(rng() % 30000);
}

const std::string& folder() {
    return zel_bench::scratch_folder();
}

const std::vector<FieldDef> kFields = {
    {"NAME", 'C', 40, 0}, {"NUM", 'N', 12, 2}, {"DT", 'D', 8, 0}};

// A table of n rows (seeded), with the structural index flag and no tags yet.
void fill_table(const std::string& path, size_t n, uint32_t seed) {
    Table::create(path, kFields, {.structural_index = true});
    auto t = Table::open(path, {.exclusive = true});
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) {
        t->append_blank();
        t->put(0, Value(random_name(rng)));
        t->put(1, Value(random_num(rng), 12, 2));
        t->put(2, Value(Date{random_day(rng)}));
    }
    t->close();
}

void index_three(WorkArea& w) {
    ord_create(w, "", {"NAME", "NAME", "", false, false});
    ord_create(w, "", {"NUM", "NUM", "", false, false});
    ord_create(w, "", {"DT", "DT", "", false, false});
}

// The table with its three tags, built once.
const std::string& indexed_table() {
    static std::string p = [] {
        std::string path = folder() + "/walk.dbf";
        fill_table(path, row_count(), 42);
        int n = areas().open(path, "W", {.exclusive = true});
        index_three(*areas().area(n));
        areas().close(n);
        return path;
    }();
    return p;
}

sqlite3* open_sqlite(const std::string& path) {
    sqlite3* d = nullptr;
    sqlite3_open(path.c_str(), &d);
    return d;
}
void exec(sqlite3* d, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(d, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "sqlite: %s\n", err);
        sqlite3_free(err);
        abort();
    }
}
// n rows in one transaction.
void insert_sqlite(sqlite3* d, size_t n, std::mt19937& rng) {
    sqlite3_stmt* st;
    sqlite3_prepare_v2(d, "INSERT INTO t(name, num, dt) VALUES(?,?,?)", -1, &st, nullptr);
    exec(d, "BEGIN");
    for (size_t i = 0; i < n; ++i) {
        std::string k = random_name(rng);
        sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, random_num(rng));
        sqlite3_bind_int(st, 3, random_day(rng));
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    exec(d, "COMMIT");
    sqlite3_finalize(st);
}
void fill_sqlite(sqlite3* d, size_t n, uint32_t seed) {
    exec(d, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, num REAL, dt INTEGER)");
    std::mt19937 rng(seed);
    insert_sqlite(d, n, rng);
}
void index_sqlite(sqlite3* d) {
    exec(d, "BEGIN");
    exec(d, "CREATE INDEX t_name ON t(name)");
    exec(d, "CREATE INDEX t_num ON t(num)");
    exec(d, "CREATE INDEX t_dt ON t(dt)");
    exec(d, "COMMIT");
}
sqlite3* indexed_sqlite() {
    static sqlite3* d = [] {
        std::string path = folder() + "/walk.sqlite";
        sqlite3* x = open_sqlite(path);
        fill_sqlite(x, row_count(), 42);
        index_sqlite(x);
        return x;
    }();
    return d;
}

const char* mode_label(bool exclusive) {
    return exclusive ? "exclusive" : "shared";
}

// Building ---------------------------------------------------------------------------------------

void BM_Area_BuildThreeTags(benchmark::State& state) {
    std::string path = folder() + "/build.dbf";
    for (auto _ : state) {
        state.PauseTiming();
        fill_table(path, row_count(), 7);
        int n = areas().open(path, "B", {.exclusive = true});
        state.ResumeTiming();
        index_three(*areas().area(n));
        areas().close(n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(row_count() * state.iterations()));
}
BENCHMARK(BM_Area_BuildThreeTags)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Sqlite_BuildThreeIndexes(benchmark::State& state) {
    std::string path = folder() + "/build.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        sqlite3* d = open_sqlite(path);
        fill_sqlite(d, row_count(), 7);
        state.ResumeTiming();
        index_sqlite(d);
        sqlite3_close(d);
    }
    state.SetItemsProcessed(static_cast<int64_t>(row_count() * state.iterations()));
}
BENCHMARK(BM_Sqlite_BuildThreeIndexes)->Iterations(1)->Unit(benchmark::kMillisecond);

// One tag at a time (argument: 0 the 40-byte text, 1 the number, 2 the date), on the table the
// three-tag build made, so each kind of key is compared with the same index in SQLite.
const char* const kTagFields[] = {"NAME", "NUM", "DT"};
const char* const kSqliteColumns[] = {"name", "num", "dt"};

void BM_Area_BuildOneTag(benchmark::State& state) {
    const char* field = kTagFields[state.range(0)];
    std::string path = folder() + "/one.dbf";
    for (auto _ : state) {
        state.PauseTiming();
        fill_table(path, row_count(), 7);
        int n = areas().open(path, "B", {.exclusive = true});
        state.ResumeTiming();
        ord_create(*areas().area(n), "", {field, field, "", false, false});
        areas().close(n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(row_count() * state.iterations()));
    state.SetLabel(field);
}
BENCHMARK(BM_Area_BuildOneTag)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Sqlite_BuildOneIndex(benchmark::State& state) {
    const std::string column = kSqliteColumns[state.range(0)];
    std::string path = folder() + "/one.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        sqlite3* d = open_sqlite(path);
        fill_sqlite(d, row_count(), 7);
        state.ResumeTiming();
        exec(d, ("CREATE INDEX t_one ON t(" + column + ")").c_str());
        sqlite3_close(d);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(static_cast<int64_t>(row_count() * state.iterations()));
    state.SetLabel(column);
}
BENCHMARK(BM_Sqlite_BuildOneIndex)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// Walking in key order ---------------------------------------------------------------------------

// Argument: 1 exclusive, 0 shared; second argument 1: one field read per record.
void BM_Area_Walk(benchmark::State& state) {
    const bool exclusive = state.range(0) == 1, read = state.range(1) == 1;
    const std::string& path = indexed_table();
    int n = areas().open(path, "W", {.exclusive = exclusive});
    WorkArea& w = *areas().area(n);
    w.set_order("NAME");
    uint64_t count = 0, len = 0;
    for (auto _ : state) {
        for (w.go_top(); !w.eof(); w.skip()) {
            ++count;
            if (read) len += w.get(1).num() > 0;
        }
    }
    areas().close(n);
    benchmark::DoNotOptimize(len);
    state.SetItemsProcessed(static_cast<int64_t>(count));
    state.SetLabel(std::string(mode_label(exclusive)) + (read ? ", a field read" : ""));
}
BENCHMARK(BM_Area_Walk)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The program's own walk: deleted records hidden (SET DELETED ON), so every record's deletion
// mark is looked at; and the scoped count and walk the same way.
void BM_Area_WalkDeletedHidden(benchmark::State& state) {
    const bool exclusive = state.range(0) == 1;
    const std::string& path = indexed_table();
    int n = areas().open(path, "W", {.exclusive = exclusive});
    WorkArea& w = *areas().area(n);
    w.set_order("NAME");
    bool was = set_deleted(true);
    uint64_t count = 0;
    for (auto _ : state)
        for (w.go_top(); !w.eof(); w.skip()) ++count;
    set_deleted(was);
    areas().close(n);
    state.SetItemsProcessed(static_cast<int64_t>(count));
    state.SetLabel(mode_label(exclusive));
}
BENCHMARK(BM_Area_WalkDeletedHidden)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Area_ScopeCountWalkDeletedHidden(benchmark::State& state) {
    const bool exclusive = state.range(0) == 1;
    const std::string& path = indexed_table();
    int n = areas().open(path, "W", {.exclusive = exclusive});
    WorkArea& w = *areas().area(n);
    w.set_order("NAME");
    bool was = set_deleted(true);
    std::mt19937 rng(2);
    uint64_t counted = 0;
    for (auto _ : state) {
        std::string pre = {static_cast<char>('A' + rng() % 10),
                           static_cast<char>('A' + rng() % 10)};
        db_set_scope(w, 255, Value(pre));
        counted += cmx_key_count(w);
        for (w.go_top(); !w.eof(); w.skip()) benchmark::DoNotOptimize(w.recno());
    }
    db_set_scope(w, 255, Value());
    set_deleted(was);
    areas().close(n);
    benchmark::DoNotOptimize(counted);
    state.SetLabel(mode_label(exclusive));
}
BENCHMARK(BM_Area_ScopeCountWalkDeletedHidden)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// What a shared scoped count and walk with deleted records hidden cannot do without: the
// deletion mark of every record of the scope read from the file when the walk reaches it (one
// read of one byte each, in key order) and, with arg 1, the count's reads of the same marks
// before it (in file order, records up to 16 KB apart in one read of at most 256 KB, as the
// count reads them). The records of each scope are gathered before the timing.
void BM_Floor_ScopeMarkReads(benchmark::State& state) {
    const bool with_count = state.range(0) == 1;
    const std::string& path = indexed_table();
    static std::vector<std::vector<uint32_t>> scopes = [&] {
        std::vector<std::vector<uint32_t>> v(100);
        int n = areas().open(path, "W", {.exclusive = true});
        WorkArea& w = *areas().area(n);
        w.set_order("NAME");
        for (int i = 0; i < 100; ++i) {
            std::string pre = {static_cast<char>('A' + i / 10), static_cast<char>('A' + i % 10)};
            db_set_scope(w, 255, Value(pre));
            for (w.go_top(); !w.eof(); w.skip()) v[static_cast<size_t>(i)].push_back(w.recno());
        }
        db_set_scope(w, 255, Value());
        areas().close(n);
        return v;
    }();
    uint64_t hl = 0, rl = 0;
    {
        auto t = Table::open(path, {.read_only = true});
        hl = t->header().header_length;
        rl = t->header().record_length;
        t->close();
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::mt19937 rng(2);
    std::vector<uint32_t> sorted;
    std::string in;
    uint64_t live = 0;
    for (auto _ : state) {
        const uint32_t a = rng() % 10, b = rng() % 10;
        const std::vector<uint32_t>& recs = scopes[a * 10 + b];
        if (with_count) {
            sorted = recs;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size();) {
                const uint64_t from = hl + uint64_t(sorted[i] - 1) * rl;
                size_t j = i + 1;
                while (j < sorted.size()) {
                    const uint64_t at = hl + uint64_t(sorted[j] - 1) * rl;
                    const uint64_t prev = hl + uint64_t(sorted[j - 1] - 1) * rl;
                    if (at - prev > 16384 || at + 1 - from > 256 * 1024) break;
                    ++j;
                }
                in.resize(static_cast<size_t>(hl + uint64_t(sorted[j - 1] - 1) * rl + 1 - from));
                if (::pread(fd, in.data(), in.size(), static_cast<off_t>(from)) > 0)
                    live += in[0] != kDeletedMark;
                i = j;
            }
        }
        for (uint32_t r : recs) {
            char mark = 0;
            if (::pread(fd, &mark, 1, static_cast<off_t>(hl + uint64_t(r - 1) * rl)) == 1)
                live += mark != kDeletedMark;
        }
    }
    ::close(fd);
    benchmark::DoNotOptimize(live);
    state.SetLabel(with_count ? "count's reads + one read per key" : "one read per key");
}
BENCHMARK(BM_Floor_ScopeMarkReads)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_Walk(benchmark::State& state) {
    const bool read = state.range(0) == 1;
    sqlite3* d = indexed_sqlite();
    sqlite3_stmt* st;
    sqlite3_prepare_v2(d, "SELECT id, num FROM t ORDER BY name", -1, &st, nullptr);
    uint64_t count = 0, len = 0;
    for (auto _ : state) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++count;
            if (read) len += sqlite3_column_double(st, 1) > 0;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(len);
    state.SetItemsProcessed(static_cast<int64_t>(count));
    state.SetLabel(read ? "a field read" : "");
}
BENCHMARK(BM_Sqlite_Walk)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The keys of one two-letter prefix (about 1%) as the scope: counted, then walked.
void BM_Area_ScopeCountWalk(benchmark::State& state) {
    const bool exclusive = state.range(0) == 1;
    const std::string& path = indexed_table();
    int n = areas().open(path, "W", {.exclusive = exclusive});
    WorkArea& w = *areas().area(n);
    w.set_order("NAME");
    std::mt19937 rng(2);
    uint64_t counted = 0, walked = 0;
    for (auto _ : state) {
        std::string pre = {static_cast<char>('A' + rng() % 10),
                           static_cast<char>('A' + rng() % 10)};
        db_set_scope(w, 255, Value(pre));
        counted += cmx_key_count(w);
        for (w.go_top(); !w.eof(); w.skip()) ++walked;
    }
    db_set_scope(w, 255, Value());
    areas().close(n);
    benchmark::DoNotOptimize(counted);
    state.counters["keys"] = static_cast<double>(walked) / static_cast<double>(state.iterations());
    state.SetLabel(mode_label(exclusive));
}
BENCHMARK(BM_Area_ScopeCountWalk)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_Sqlite_ScopeCountWalk(benchmark::State& state) {
    sqlite3* d = indexed_sqlite();
    sqlite3_stmt *cnt, *walk;
    sqlite3_prepare_v2(d, "SELECT count(*) FROM t WHERE name >= ?1 AND name < ?2", -1, &cnt,
                       nullptr);
    sqlite3_prepare_v2(d, "SELECT id FROM t WHERE name >= ?1 AND name < ?2 ORDER BY name", -1,
                       &walk, nullptr);
    std::mt19937 rng(2);
    uint64_t counted = 0, walked = 0;
    for (auto _ : state) {
        std::string pre = {static_cast<char>('A' + rng() % 10),
                           static_cast<char>('A' + rng() % 10)};
        std::string hi = pre;
        hi[1] = static_cast<char>(hi[1] + 1);
        for (sqlite3_stmt* st : {cnt, walk}) {
            sqlite3_bind_text(st, 1, pre.data(), 2, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, hi.data(), 2, SQLITE_TRANSIENT);
        }
        if (sqlite3_step(cnt) == SQLITE_ROW)
            counted += static_cast<uint64_t>(sqlite3_column_int64(cnt, 0));
        sqlite3_reset(cnt);
        while (sqlite3_step(walk) == SQLITE_ROW) ++walked;
        sqlite3_reset(walk);
    }
    sqlite3_finalize(cnt);
    sqlite3_finalize(walk);
    benchmark::DoNotOptimize(counted);
    state.counters["keys"] = static_cast<double>(walked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Sqlite_ScopeCountWalk)->Unit(benchmark::kMicrosecond);

// The names the walk table holds (as filled with seed 42).
const std::vector<std::string>& stored_names() {
    static std::vector<std::string> names = [] {
        std::vector<std::string> v;
        std::mt19937 gen(42);
        for (size_t i = 0; i < row_count(); ++i) {
            v.push_back(random_name(gen));
            random_num(gen);
            random_day(gen);
        }
        return v;
    }();
    return names;
}

// Seeks of random stored names, in blocks by turns with the checks of the trees a seek passes
// (a parent's key against its child's, the landed record's key against the entry's) and without
// them, which the program never leaves out: the blocks without are the peer "nochecks", timed in
// the same minutes, so that the ratio of the two is what the checks cost on a busy machine.
// Second argument 1: the name field of the record found read after each seek and its first
// byte used, as the program's seeks are followed (the record the check reads is then the one
// read).
void BM_Area_Seek(benchmark::State& state) {
    constexpr int kBlock = 250;
    const bool exclusive = state.range(0) == 1, read = state.range(1) == 1;
    const std::string& path = indexed_table();
    const std::vector<std::string>& names = stored_names();
    int n = areas().open(path, "W", {.exclusive = exclusive});
    WorkArea& w = *areas().area(n);
    w.set_order("NAME");
    std::mt19937 rng(1);
    uint64_t found = 0, sought = 0, turn = 0;
    size_t read_bytes = 0;
    zel_bench::IterationTimes with, without;
    const auto block = [&](bool checks) {
        g_cdx_tree_checks = checks;
        const double at = zel_bench::now_ms();
        for (int i = 0; i < kBlock; ++i) {
            found += w.seek(Value(names[rng() % names.size()]));
            if (read) read_bytes += static_cast<unsigned char>(w.table().raw(0)[0]);
        }
        const double ms = zel_bench::now_ms() - at;
        g_cdx_tree_checks = true;
        sought += kBlock;
        (checks ? with : without).add(ms);
        return ms;
    };
    zel_bench::profile(true);
    for (auto _ : state) {
        // Which block goes first changes each time: neither finds the other's pages always.
        const bool without_first = turn++ % 2 == 1;
        if (without_first) block(false);
        state.SetIterationTime(block(true) / 1e3);
        if (!without_first) block(false);
    }
    zel_bench::profile(false);
    benchmark::DoNotOptimize(read_bytes);
    areas().close(n);
    if (found != sought) state.SkipWithError("a stored name was not found");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlock);
    with.report(state);
    without.report_peer(state, "nochecks");
    state.SetLabel(std::string(mode_label(exclusive)) + (read ? ", a field read" : ""));
}
BENCHMARK(BM_Area_Seek)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Sqlite_Seek(benchmark::State& state) {
    sqlite3* d = indexed_sqlite();
    const std::vector<std::string>& names = stored_names();
    sqlite3_stmt* st;
    sqlite3_prepare_v2(d, "SELECT id FROM t WHERE name >= ? ORDER BY name LIMIT 1", -1, &st,
                       nullptr);
    std::mt19937 rng(1);
    uint64_t sum = 0;
    for (auto _ : state) {
        const std::string& k = names[rng() % names.size()];
        sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW)
            sum += static_cast<uint64_t>(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Sqlite_Seek)->Iterations(200000);

// Appending --------------------------------------------------------------------------------------

constexpr size_t kAppends = 10000;

// 10 000 appends (three fields each, three tags kept) to a table of range(0) rows, exclusive,
// the table closed (everything written) at the end.
void BM_Area_Append(benchmark::State& state) {
    const size_t base = static_cast<size_t>(state.range(0));
    std::string path = folder() + "/append.dbf";
    for (auto _ : state) {
        state.PauseTiming();
        fill_table(path, base, 9);
        int n = areas().open(path, "A", {.exclusive = true});
        index_three(*areas().area(n));
        WorkArea& w = *areas().area(n);
        std::mt19937 rng(3);
        state.ResumeTiming();
        for (size_t i = 0; i < kAppends; ++i) {
            w.append_blank();
            w.put(0, Value(random_name(rng)));
            w.put(1, Value(random_num(rng), 12, 2));
            w.put(2, Value(Date{random_day(rng)}));
        }
        areas().close(n);
    }
    state.SetItemsProcessed(static_cast<int64_t>(kAppends * state.iterations()));
}

void BM_Sqlite_Append(benchmark::State& state) {
    const size_t base = static_cast<size_t>(state.range(0));
    std::string path = folder() + "/append.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        sqlite3* d = open_sqlite(path);
        fill_sqlite(d, base, 9);
        index_sqlite(d);
        std::mt19937 rng(3);
        state.ResumeTiming();
        insert_sqlite(d, kAppends, rng);
        sqlite3_close(d);
    }
    state.SetItemsProcessed(static_cast<int64_t>(kAppends * state.iterations()));
}

// A table of `rows` rows with its three tags, made alone and closed for shared use.
void make_shared_table(const std::string& path, size_t rows) {
    fill_table(path, rows, 9);
    int n = areas().open(path, "A", {.exclusive = true});
    index_three(*areas().area(n));
    areas().close(n);
}

// Shared use as a station appends: each record appended under the header lock with a lock of
// its own, its three fields put, and the lock given back (the record and its keys written
// through), into a table of range(0) rows with its three tags.
void BM_Area_AppendShared(benchmark::State& state) {
    const size_t base = static_cast<size_t>(state.range(0));
    std::string path = folder() + "/shared.dbf";
    for (auto _ : state) {
        state.PauseTiming();
        make_shared_table(path, base);
        int n = areas().open(path, "A", {.exclusive = false});
        WorkArea& w = *areas().area(n);
        std::mt19937 rng(3);
        state.ResumeTiming();
        for (size_t i = 0; i < kAppends; ++i) {
            if (!w.append_blank()) {
                state.SkipWithError("the append was refused");
                break;
            }
            w.put(0, Value(random_name(rng)));
            w.put(1, Value(random_num(rng), 12, 2));
            w.put(2, Value(Date{random_day(rng)}));
            w.table().unlock_all();
        }
        areas().close(n);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(static_cast<int64_t>(kAppends * state.iterations()));
}

// The peer: each row its own transaction (the file lock taken and given back per row), with
// the forced writes off, as the shared append forces nothing to disk either.
void BM_Sqlite_AppendCommitEach(benchmark::State& state) {
    const size_t base = static_cast<size_t>(state.range(0));
    std::string path = folder() + "/shared.sqlite";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        sqlite3* d = open_sqlite(path);
        fill_sqlite(d, base, 9);
        index_sqlite(d);
        exec(d, "PRAGMA synchronous=OFF");
        sqlite3_stmt* st;
        sqlite3_prepare_v2(d, "INSERT INTO t(name, num, dt) VALUES(?,?,?)", -1, &st, nullptr);
        std::mt19937 rng(3);
        state.ResumeTiming();
        for (size_t i = 0; i < kAppends; ++i) {
            std::string k = random_name(rng);
            sqlite3_bind_text(st, 1, k.data(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, random_num(rng));
            sqlite3_bind_int(st, 3, random_day(rng));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(d);
    }
    std::filesystem::remove(path);
    state.SetItemsProcessed(static_cast<int64_t>(kAppends * state.iterations()));
}

// What any station must do to append one record with its lock in shared use and keep three tags
// exact for the other stations, with plain system calls only, on the same files as
// BM_Area_AppendShared (the table of range(0) rows and its index with three tags): the header
// lock taken, the record count read, the record lock taken, the record (with the end mark) and
// the new count written, the header lock given back; then the index lock taken, the index
// header read (has another station changed the file?), one leaf page per tag and the header
// (its new version) written, the index lock given back; the record lock given back. The leaves
// are pages of the index picked at random; the record's bytes are made as the area makes them.
// Fourteen calls per record. What the area's append does beyond them keeps the tags exact while
// the record is being filled and after a station dies: the blank record and its blank keys go
// in at the append (a second index lock, its three leaves and its header) and are replaced at
// the unlock (the record written again, the three leaves the blank keys left), and each index
// change first marks the index as being changed (one write of four bytes). With range(1) 1 the
// floor also makes the blank record's step (the record and its blank keys in at the append under
// an index lock of their own, the record written again at the unlock): what a station must do
// for every other station's index to match the table at every moment, the record being filled
// included: at the unlock the leaves the blank keys leave are written beside the new keys'
// leaves; 25 calls per record.
void BM_AppendSharedFloor(benchmark::State& state) {
    const size_t base = static_cast<size_t>(state.range(0));
    const bool blank_step = state.range(1) != 0;
    std::string path = folder() + "/shared.dbf";
    std::string cdx = folder() + "/shared.cdx";
    for (auto _ : state) {
        state.PauseTiming();
        make_shared_table(path, base);
        uint64_t hl = 0, rl = 0;
        {
            auto t = Table::open(path, {.read_only = true});
            hl = t->header().header_length;
            rl = t->header().record_length;
            t->close();
        }
        const int fd = ::open(path.c_str(), O_RDWR);
        const int xfd = ::open(cdx.c_str(), O_RDWR);
        const off_t pages = ::lseek(xfd, 0, SEEK_END) / cdx::kPage;
        std::mt19937 rng(3);
        std::mt19937 pick(5);
        std::string rec(rl + 1, ' ');
        unsigned char page[cdx::kPage] = {};
        const auto lock = [](int f, short type, off_t at, int cmd) {
            struct flock fl {};
            fl.l_type = type;
            fl.l_whence = SEEK_SET;
            fl.l_start = at;
            fl.l_len = 1;
            return ::fcntl(f, cmd, &fl) == 0;
        };
        unsigned char version = 0;
        // Under the index lock: the header read, `leaves` leaf pages and the header written.
        const auto write_leaves = [&](int leaves) {
            bool done = lock(xfd, F_WRLCK, cdx::kLockByte, F_OFD_SETLKW);
            unsigned char ih[12];
            done = done && ::pread(xfd, ih, sizeof ih, 0) == static_cast<ssize_t>(sizeof ih);
            for (int leaf = 0; leaf < leaves && done; ++leaf) {
                const off_t at =
                    (3 + static_cast<off_t>(pick() % uint32_t(pages - 3))) * cdx::kPage;
                done = ::pwrite(xfd, page, cdx::kPage, at) == static_cast<ssize_t>(cdx::kPage);
            }
            ih[8] = ++version;
            done = done && ::pwrite(xfd, ih, sizeof ih, 0) == static_cast<ssize_t>(sizeof ih);
            return lock(xfd, F_UNLCK, cdx::kLockByte, F_OFD_SETLK) && done;
        };
        state.ResumeTiming();
        bool ok = true;
        for (size_t i = 0; i < kAppends && ok; ++i) {
            ok = lock(fd, F_WRLCK, kLockBase, F_OFD_SETLK);
            unsigned char cnt[4];
            ok = ok && ::pread(fd, cnt, 4, 4) == 4;
            const uint32_t n = uint32_t(cnt[0]) | uint32_t(cnt[1]) << 8 | uint32_t(cnt[2]) << 16 |
                               uint32_t(cnt[3]) << 24;
            const uint32_t recno = n + 1;
            ok = ok && lock(fd, F_WRLCK, kLockBase - static_cast<off_t>(recno), F_OFD_SETLK);
            if (blank_step) {
                // The blank record and its keys, for the stations that look meanwhile.
                std::memset(rec.data(), ' ', rl);
                rec[rl] = kEndOfFile;
                ok = ok && ::pwrite(fd, rec.data(), rl + 1,
                                    static_cast<off_t>(hl + (recno - 1) * rl)) ==
                               static_cast<ssize_t>(rl + 1);
                ok = ok && write_leaves(3);
            }
            // The record as the three puts leave it.
            const std::string name = random_name(rng);
            std::snprintf(rec.data(), rec.size(), " %-40.40s%12.2f%08d", name.c_str(),
                          random_num(rng), random_day(rng));
            rec[rl] = kEndOfFile;
            ok =
                ok && ::pwrite(fd, rec.data(), rl + 1, static_cast<off_t>(hl + (recno - 1) * rl)) ==
                          static_cast<ssize_t>(rl + 1);
            unsigned char head[7] = {126,
                                     12,
                                     20,
                                     static_cast<unsigned char>(recno),
                                     static_cast<unsigned char>(recno >> 8),
                                     static_cast<unsigned char>(recno >> 16),
                                     static_cast<unsigned char>(recno >> 24)};
            ok = ok && ::pwrite(fd, head, 7, 1) == 7;
            ok = ok && lock(fd, F_UNLCK, kLockBase, F_OFD_SETLK);
            // With the blank record's step, the leaves its blank keys leave and the leaves the
            // new keys go to (the blank keys sort first, the new ones anywhere).
            ok = ok && write_leaves(blank_step ? 6 : 3);
            ok = ok && lock(fd, F_UNLCK, kLockBase - static_cast<off_t>(recno), F_OFD_SETLK);
        }
        ::close(xfd);
        ::close(fd);
        if (!ok) state.SkipWithError("a system call failed");
    }
    std::filesystem::remove(path);
    std::filesystem::remove(cdx);
    state.SetItemsProcessed(static_cast<int64_t>(kAppends * state.iterations()));
}

void append_sizes(benchmark::internal::Benchmark* b) {
    for (size_t n : {size_t{10000}, size_t{100000}, row_count()}) b->Arg(static_cast<int64_t>(n));
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_Area_Append)->Apply(append_sizes);
BENCHMARK(BM_Sqlite_Append)->Apply(append_sizes);
BENCHMARK(BM_Area_AppendShared)->Apply(append_sizes);
BENCHMARK(BM_Sqlite_AppendCommitEach)->Apply(append_sizes);
void append_floor_sizes(benchmark::internal::Benchmark* b) {
    for (size_t n : {size_t{10000}, size_t{100000}, row_count()})
        for (int64_t blank_step : {0, 1}) b->Args({static_cast<int64_t>(n), blank_step});
    b->Iterations(1)->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_AppendSharedFloor)->Apply(append_floor_sizes);

}  // namespace
