// The goods list on a large data folder (100 000 goods of enterprise 0001): opening the list,
// the last and the first goods item (Ctrl+PgDn, Ctrl+PgUp), one page down and a typed search
// must read only the rows they show (and the current item's pane) plus a bounded number of
// index pages, whatever the number of goods. Each case reports its time and the records and
// index reads it made.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "bench/support/bench_support.h"
#include "catalog/catalog.h"
#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/keys.h"

namespace {

using namespace platform;

struct LargeFolder {
    std::string dir;
    LargeFolder() {
        dir = zel_bench::scratch_folder();
        suite::_kat_ini(dir);
        suite::DemoSize size = suite::large_size();
        size.documents = 0;
        size.customers = 20;
        suite::build_demo(size);
        db::areas().close_all();
        memvar::declare_public("pik_data") = Value(make_date(2024, 3, 15));
        suite::set_enterprise_and_branch("0001", "1");
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        memvar::declare_public("p_query") = Value(1);
        memvar::declare_public("ps_rez_min") = Value(false);
        memvar::declare_public("sp_kolory") = Value(1);
        // Typed keys, not a scanner: each key is one search.
        memvar::declare_public("sp_cz_kres") = Value(0);
        db::_open_set("STAN_MAG|ID_MAGAZ", "");
        term::install_virtual(25, 80);
        term::k_zmien_palete();
    }
    ~LargeFolder() { db::areas().close_all(); }
};

LargeFolder& folder() {
    static LargeFolder f;
    return f;
}

term::VirtualBackend& console() {
    return static_cast<term::VirtualBackend&>(term::backend());
}

struct Measure {
    std::chrono::steady_clock::time_point start;
    uint64_t records_before = 0, index_before = 0;
    double seconds = 0, records = 0, index_reads = 0;
    void begin() {
        records_before = db::records_read();
        index_before = db::index_reads();
        start = std::chrono::steady_clock::now();
    }
    void end() {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        records = static_cast<double>(db::records_read() - records_before);
        index_reads = static_cast<double>(db::index_reads() - index_before);
    }
};

// Runs the list: `before` keys bring it where the case starts, `measured` keys are timed (up
// to the next key read, the list stable and its pane drawn), then Esc leaves it. Without
// measured keys the opening itself is timed.
void run_case(benchmark::State& state, const std::vector<int>& before,
              const std::vector<int>& measured) {
    folder();
    double records = 0, index_reads = 0;
    for (auto _ : state) {
        Measure m;
        for (int k : before) console().key(k);
        if (!measured.empty()) console().action([&] { m.begin(); });
        for (int k : measured) console().key(k);
        console().action([&] { m.end(); });
        console().key(term::K_ESC);
        if (measured.empty()) m.begin();
        goods::view_mater("wybor");
        state.SetIterationTime(m.seconds);
        records += m.records;
        index_reads += m.index_reads;
    }
    state.counters["records"] = benchmark::Counter(records, benchmark::Counter::kAvgIterations);
    state.counters["index_reads"] =
        benchmark::Counter(index_reads, benchmark::Counter::kAvgIterations);
}

void BM_Open(benchmark::State& state) {
    run_case(state, {}, {});
}
BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_End(benchmark::State& state) {
    run_case(state, {}, {term::K_CTRL_PGDN});
}
BENCHMARK(BM_End)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_Home(benchmark::State& state) {
    run_case(state, {term::K_CTRL_PGDN}, {term::K_CTRL_PGUP});
}
BENCHMARK(BM_Home)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PageDown(benchmark::State& state) {
    run_case(state, {term::K_PGDN}, {term::K_PGDN});
}
BENCHMARK(BM_PageDown)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_TypedSearch(benchmark::State& state) {
    run_case(state, {}, {'T', '0', '5'});
}
BENCHMARK(BM_TypedSearch)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
