// The two halves of a report that reads a large range of items: walking the keys of a tag over a
// range (an item order by branch, document reference and item number), and reading the number
// fields of the records found, in the order of the file.
// ZEL_BENCH_ROWS sets the number of item rows (default 1 000 000).
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

using namespace platform;
using namespace platform::db;

namespace {

size_t row_count() {
    static const size_t n = zel_bench::bench_rows(size_t{1000000});
    return n;
}

const std::vector<FieldDef> kItemFields = {
    {"PRZEDS", 'C', 2, 0},  {"ZAKLAD", 'C', 2, 0},  {"ODNOSNIK", 'C', 8, 0},
    {"NR_POZ", 'C', 5, 0},  {"ILOSC", 'N', 12, 3},  {"IL_ANALIT", 'N', 12, 3},
    {"CENA", 'N', 12, 2},   {"WARTOSC", 'N', 12, 2}, {"PODATEK", 'N', 12, 2},
    {"RABAT", 'N', 6, 2}};
constexpr int kFirstNumber = 4, kNumbers = 6;

std::string padded(uint64_t n, size_t width) {
    std::string s = std::to_string(n);
    if (s.size() < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// Items of documents of one to twenty items each, two branches, the documents of both mixed
// in the file as stations append them; the numbers as the program writes them.
const std::string& item_table() {
    static std::string p = [] {
        std::string path = zel_bench::scratch_folder() + "/pozycje.dbf";
        Table::create(path, kItemFields, {.structural_index = true});
        {
            auto t = Table::open(path, {.exclusive = true});
            std::mt19937 rng(7);
            uint64_t doc = 0;
            for (size_t n = 0; n < row_count();) {
                ++doc;
                const std::string branch = rng() % 10 == 0 ? "02" : "01";
                const size_t items = 1 + rng() % 20;
                for (size_t i = 1; i <= items && n < row_count(); ++i, ++n) {
                    t->append_blank();
                    t->put(0, Value(std::string("01")));
                    t->put(1, Value(branch));
                    t->put(2, Value(padded(doc, 8)));
                    t->put(3, Value(padded(i, 5)));
                    const double q = static_cast<double>(rng() % 100000) / 1000.0;
                    const double price = static_cast<double>(rng() % 1000000) / 100.0 -
                                         (rng() % 50 == 0 ? 5000.0 : 0.0);
                    t->put(4, Value(q, 12, 3));
                    t->put(5, Value(rng() % 3 == 0 ? 0.0 : q, 12, 3));
                    t->put(6, Value(price, 12, 2));
                    t->put(7, Value(price * q, 12, 2));
                    t->put(8, Value(price * q * 0.23, 12, 2));
                    t->put(9, Value(static_cast<double>(rng() % 5000) / 100.0, 6, 2));
                }
            }
            t->close();
        }
        int n = areas().open(path, "P", {.exclusive = true});
        ord_create(*areas().area(n), "", {"REF", "PRZEDS+ZAKLAD+ODNOSNIK+NR_POZ", "", false, false});
        areas().close(n);
        return path;
    }();
    return p;
}

// The keys of branch "0101" (about nine in ten of the items) walked in the reference order, the
// table opened shared as the program opens it.
void BM_KeyRange(benchmark::State& state) {
    const std::string& path = item_table();
    int n = areas().open(path, "P", {.exclusive = false});
    WorkArea& w = *areas().area(n);
    CdxOrder* o = order_for_walk(w, 1, "PRZEDS+ZAKLAD+ODNOSNIK+NR_POZ");
    if (!o) {
        state.SkipWithError("no reference order");
        areas().close(n);
        return;
    }
    uint64_t keys = 0, sum = 0;
    for (auto _ : state) {
        zel_bench::profile(true);
        o->each_key_in_range(
            "0101", "0101",
            [&](std::string_view key, uint32_t recno) {
                ++keys;
                sum += recno + static_cast<unsigned char>(key[key.size() - 1]);
                return true;
            },
            [] {});
        zel_bench::profile(false);
    }
    areas().close(n);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(keys));
}
BENCHMARK(BM_KeyRange)->Unit(benchmark::kMillisecond)->Iterations(10);

// Every record in the order of the file with its six number fields read, as the report reads
// the items it counts.
void BM_NumberRead(benchmark::State& state) {
    const std::string& path = item_table();
    int n = areas().open(path, "P", {.exclusive = false});
    WorkArea& w = *areas().area(n);
    uint64_t reads = 0;
    double sum = 0;
    {
        std::vector<int> planned;
        for (int f = kFirstNumber; f < kFirstNumber + kNumbers; ++f) planned.push_back(f);
        const ReadPlanScope plan(w.table(), planned);
        const uint32_t count = w.table().record_count();
        for (auto _ : state) {
            zel_bench::profile(true);
            for (uint32_t r = 1; r <= count; ++r) {
                w.go_to(r);
                for (int f = kFirstNumber; f < kFirstNumber + kNumbers; ++f) {
                    sum += field_num_at(w, f);
                    ++reads;
                }
            }
            zel_bench::profile(false);
        }
    }
    areas().close(n);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(reads));
}
BENCHMARK(BM_NumberRead)->Unit(benchmark::kMillisecond)->Iterations(5);

// The number reading alone: stored forms of N(12,2) fields, each read in turn.
void BM_ParseNumber(benchmark::State& state) {
    static const char* const kForms[] = {"     1234.56", "       -0.50", "        0.00",
                                         "            ", "   987654.32", "       12.00",
                                         "      -77.77", "        5.05"};
    std::vector<std::string> forms(kForms, kForms + 8);
    double sum = 0;
    uint64_t reads = 0;
    for (auto _ : state) {
        for (int rep = 0; rep < 1000; ++rep)
            for (const std::string& s : forms) {
                sum += decode_number(s);
                ++reads;
            }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(reads));
}
BENCHMARK(BM_ParseNumber);

}  // namespace

BENCHMARK_MAIN();
