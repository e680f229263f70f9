// Tables against SQLite on the same work: 1 million appends of a 200-byte record, reading
// them back in order, and 1 million reads of random records. Each DBF case is run in
// exclusive use (buffered) and shared use (every record read from the file).
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/bench_support.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace {

using namespace platform;
using namespace platform::db;

constexpr int kRecords = 1000000;

// Eight columns making a 200-byte record with its deletion flag.
std::vector<FieldDef> columns() {
    return {{"KOD", 'C', 13, 0}, {"NAZWA", 'C', 60, 0}, {"CENA", 'N', 13, 2},
            {"MAG", 'N', 3, 0},  {"ILOSC", 'N', 14, 5}, {"DATA", 'D', 8, 0},
            {"AKT", 'L', 1, 0},  {"OPIS", 'C', 87, 0}};
}

const std::string& folder() {
    return zel_bench::scratch_folder();
}

struct Row {
    std::string kod, nazwa, opis;
    double cena, ilosc;
    int mag;
    Date data;
    bool akt;
};

Row row(int i) {
    Row r;
    char buf[64];
    std::snprintf(buf, sizeof buf, "K%d", 1000000 + i);
    r.kod = buf;
    std::snprintf(buf, sizeof buf, "Towar numer %d z magazynu", i);
    r.nazwa = buf;
    std::snprintf(buf, sizeof buf, "Opis towaru %d", i);
    r.opis = buf;
    r.cena = (i % 10000) / 100.0 + 1;
    r.ilosc = i % 997 + 0.125;
    r.mag = i % 50 + 1;
    r.data = Date{2460000 + i % 3000};
    r.akt = i % 3 != 0;
    return r;
}

void fill_dbf(const std::string& path, int n) {
    Table::create(path, columns());
    auto t = Table::open(path, {.exclusive = true});
    for (int i = 1; i <= n; ++i) {
        Row r = row(i);
        t->append_blank();
        t->put(0, Value(r.kod));
        t->put(1, Value(r.nazwa));
        t->put(2, Value(r.cena));
        t->put(3, Value(r.mag));
        t->put(4, Value(r.ilosc));
        t->put(5, Value(r.data));
        t->put(6, Value(r.akt));
        t->put(7, Value(r.opis));
    }
    t->close();
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

void fill_sqlite(const std::string& path, int n) {
    std::filesystem::remove(path);
    sqlite3* db;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;", nullptr, nullptr,
                       nullptr),
          db);
    check(sqlite3_exec(db,
                       "CREATE TABLE goods(kod TEXT, nazwa TEXT, cena REAL, mag INTEGER, "
                       "ilosc REAL, data INTEGER, akt INTEGER, opis TEXT)",
                       nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* st;
    check(sqlite3_prepare_v2(db, "INSERT INTO goods VALUES(?,?,?,?,?,?,?,?)", -1, &st, nullptr),
          db);
    for (int i = 1; i <= n; ++i) {
        Row r = row(i);
        sqlite3_bind_text(st, 1, r.kod.c_str(), static_cast<int>(r.kod.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, r.nazwa.c_str(), static_cast<int>(r.nazwa.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, r.cena);
        sqlite3_bind_int(st, 4, r.mag);
        sqlite3_bind_double(st, 5, r.ilosc);
        sqlite3_bind_int(st, 6, r.data.jd);
        sqlite3_bind_int(st, 7, r.akt);
        sqlite3_bind_text(st, 8, r.opis.c_str(), static_cast<int>(r.opis.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

const std::string& dbf_data() {
    static std::string p = [] {
        std::string path = folder() + "/data.dbf";
        fill_dbf(path, kRecords);
        return path;
    }();
    return p;
}

const std::string& sqlite_data() {
    static std::string p = [] {
        std::string path = folder() + "/data.sqlite";
        fill_sqlite(path, kRecords);
        return path;
    }();
    return p;
}

// What a reader does with a record: every column into a Value.
void read_dbf_record(Table& t) {
    for (int i = 0; i < 8; ++i) benchmark::DoNotOptimize(t.get(i));
}

void read_sqlite_row(sqlite3_stmt* st) {
    benchmark::DoNotOptimize(
        Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))));
    benchmark::DoNotOptimize(
        Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)))));
    benchmark::DoNotOptimize(Value(sqlite3_column_double(st, 2), 13, 2));
    benchmark::DoNotOptimize(Value(static_cast<double>(sqlite3_column_int(st, 3)), 3, 0));
    benchmark::DoNotOptimize(Value(sqlite3_column_double(st, 4), 14, 5));
    benchmark::DoNotOptimize(Value(Date{sqlite3_column_int(st, 5)}));
    benchmark::DoNotOptimize(Value(sqlite3_column_int(st, 6) != 0));
    benchmark::DoNotOptimize(
        Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 7)))));
}

void BM_Append_Dbf(benchmark::State& state) {
    std::string path = folder() + "/append.dbf";
    for (auto _ : state) fill_dbf(path, kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
    std::filesystem::remove(path);
}

void BM_Append_Sqlite(benchmark::State& state) {
    std::string path = folder() + "/append.sqlite";
    for (auto _ : state) fill_sqlite(path, kRecords);
    state.SetItemsProcessed(state.iterations() * kRecords);
    std::filesystem::remove(path);
}

// Argument 1: exclusive use; 0: shared use; 2: shared use under a file lock.
void BM_SequentialRead_Dbf(benchmark::State& state) {
    bool exclusive = state.range(0) == 1;
    bool file_lock = state.range(0) == 2;
    const std::string& path = dbf_data();
    for (auto _ : state) {
        auto t = Table::open(path, {.exclusive = exclusive});
        if (file_lock && !t->lock_file()) state.SkipWithError("file lock refused");
        uint32_t n = t->record_count();
        for (uint32_t r = 1; r <= n; ++r) {
            t->go_to(r);
            read_dbf_record(*t);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel(exclusive ? "exclusive" : file_lock ? "shared, file locked" : "shared");
}

void BM_SequentialRead_WorkArea(benchmark::State& state) {
    const std::string& path = dbf_data();
    for (auto _ : state) {
        areas().open(path, "BENCH", {.exclusive = true});
        WorkArea& w = *areas().find("BENCH");
        for (w.go_top(); !w.eof(); w.skip()) read_dbf_record(w.table());
        areas().close(w.number());
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SequentialRead_Sqlite(benchmark::State& state) {
    const std::string& path = sqlite_data();
    for (auto _ : state) {
        sqlite3* db;
        check(sqlite3_open(path.c_str(), &db), db);
        sqlite3_stmt* st;
        check(sqlite3_prepare_v2(db, "SELECT * FROM goods ORDER BY rowid", -1, &st, nullptr), db);
        while (sqlite3_step(st) == SQLITE_ROW) read_sqlite_row(st);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

std::vector<uint32_t> random_records() {
    std::vector<uint32_t> r(kRecords);
    std::mt19937 rng(7);
    for (auto& x : r) x = 1 + rng() % kRecords;
    return r;
}

void BM_RandomRead_Dbf(benchmark::State& state) {
    bool exclusive = state.range(0) != 0;
    const std::string& path = dbf_data();
    std::vector<uint32_t> recs = random_records();
    for (auto _ : state) {
        auto t = Table::open(path, {.exclusive = exclusive});
        for (uint32_t r : recs) {
            t->go_to(r);
            read_dbf_record(*t);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    state.SetLabel(exclusive ? "exclusive" : "shared");
}

void BM_RandomRead_Sqlite(benchmark::State& state) {
    const std::string& path = sqlite_data();
    std::vector<uint32_t> recs = random_records();
    for (auto _ : state) {
        sqlite3* db;
        check(sqlite3_open(path.c_str(), &db), db);
        sqlite3_stmt* st;
        check(sqlite3_prepare_v2(db, "SELECT * FROM goods WHERE rowid = ?", -1, &st, nullptr), db);
        for (uint32_t r : recs) {
            sqlite3_bind_int(st, 1, static_cast<int>(r));
            if (sqlite3_step(st) == SQLITE_ROW) read_sqlite_row(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Append_Dbf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Append_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SequentialRead_Dbf)
    ->Arg(1)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SequentialRead_WorkArea)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SequentialRead_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RandomRead_Dbf)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RandomRead_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return zel_bench::run_with_peers(
        argc, argv,
        {{"BM_Append_Dbf", "BM_Append_Sqlite", "append"},
         {"BM_SequentialRead_Dbf/1", "BM_SequentialRead_Sqlite", "sequential read, exclusive"},
         {"BM_SequentialRead_Dbf/0", "BM_SequentialRead_Sqlite", "sequential read, shared"},
         {"BM_SequentialRead_Dbf/2", "BM_SequentialRead_Sqlite",
          "sequential read, shared, file locked"},
         {"BM_RandomRead_Dbf/1", "BM_RandomRead_Sqlite", "random read, exclusive"},
         {"BM_RandomRead_Dbf/0", "BM_RandomRead_Sqlite", "random read, shared"}});
}
