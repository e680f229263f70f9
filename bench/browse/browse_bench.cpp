// A browse over a table of one million goods cards in a key prefix: the last and the first
// screen, and paging, must cost only the rows shown (seeks and a few skips), not a walk.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/bench_support.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/tbrowse.h"

namespace {

using namespace platform;

// The table is made once, in a scratch folder, and held open exclusively until the destructor
// closes its area. All its rows carry the same PRZEDS and FILT, so one key prefix covers the whole
// million.
struct BigTable {
    std::string dir;
    int area = 0;
    BigTable() {
        dir = zel_bench::scratch_folder();
        std::string path = dir + "/big.dbf";
        db::Table::create(path, {{"PRZEDS", 'C', 2, 0}, {"FILT", 'C', 2, 0}, {"KOD", 'C', 7, 0}});
        db::OpenOptions ex;
        ex.exclusive = true;
        area = db::areas().open(path, "big", ex, 0, true);
        db::WorkArea& w = *db::areas().area(area);
        for (int i = 1; i <= 1000000; ++i) {
            w.append_blank();
            w.put(0, Value("01"));
            w.put(1, Value("11"));
            char kod[12];
            // Padded with zeros to the full width of KOD, so that text order is number order: 42
            // becomes "0000042", and the last row, "1000000", just fits.
            std::snprintf(kod, sizeof kod, "%07d", i);
            w.put(2, Value(kod));
        }
        w.table().flush_record();
        // With "01" and "11" in front, the keys run from "01110000001" to "01111000000"; the
        // browse blocks pass those first four characters, "0111", as their prefix.
        db::ord_create(w, "", {"KLUCZ", "przeds+filt+kod", "", false, false});
        w.set_order(1);
    }
    ~BigTable() { db::areas().close(area); }
};

BigTable& table() {
    static BigTable t;
    return t;
}

// The blocks name no area, so the big table is selected first. Both benchmarks call this before
// their timed loop, which keeps the building of the table and the first screen out of the times.
std::shared_ptr<tk::TBrowse> make_browse() {
    term::install_virtual(25, 80);
    db::areas().select_area(table().area);
    auto b = tk::tbrowsedb(1, 0, 22, 79);
    b->go_top_block = Value(expr::make_block([](std::span<Value>) {
        tk::na_gore("0111");
        return Value();
    }));
    b->go_bottom_block = Value(expr::make_block([](std::span<Value>) {
        tk::na_dol("0111");
        return Value();
    }));
    b->skip_block = Value(expr::make_block([](std::span<Value> a) {
        return Value(static_cast<double>(tk::do_rekordu(static_cast<long>(a[0].num()), "0111")));
    }));
    b->add_column(tk::tbcolumnnew("Kod", Value(expr::compile_block("{|| big->kod}"))));
    tk::na_gore("0111");
    b->force_stable();
    return b;
}

void BM_BottomThenTop(benchmark::State& state) {
    auto b = make_browse();
    for (auto _ : state) {
        tk::obs_obiekt(term::K_CTRL_PGDN, *b);
        b->force_stable();
        tk::obs_obiekt(term::K_CTRL_PGUP, *b);
        b->force_stable();
    }
    // The browse's row count divided by the iterations; a walk through the table would show here
    // as a figure near a million.
    state.counters["rows_read_per_iter"] =
        benchmark::Counter(static_cast<double>(b->rows_read()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BottomThenTop)->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State& state) {
    auto b = make_browse();
    // Nothing returns to the top between iterations: each page starts where the last one ended.
    for (auto _ : state) {
        tk::obs_obiekt(term::K_PGDN, *b);
        b->force_stable();
    }
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
