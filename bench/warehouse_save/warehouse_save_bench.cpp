// The warehouse save ZAPIS_DAN of a 100-line purchase receipt (PZ) beside the sales save
// WRITE_ALL of a 100-line invoice, in the same run on the same large register: 100 goods items
// with 1 000 purchase-price lots each among 20 000 other goods. Each iteration is one whole save
// as the editor makes it (locks, journal, header, reference and number under the locks, lines,
// stock, stage 30, replay), without printout or postings; filling the work table is not timed.
// The counters give the records read and written, the files forced to disk and the processor
// time in user code and in the kernel per document. Goal: the PZ no slower than the invoice.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "bench/save_register.h"
#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "sales/driver/driver.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"
#include "warehouse/warehouse.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

using save_bench::goods;
using save_bench::kGoods;
using save_bench::Run;

// The editor state and the rows of a new 100-line purchase receipt, as the warehouse editor
// leaves them: every goods item received at one price (a new lot the first time).
std::unique_ptr<mv::PrivateScope> prepare_pz() {
    auto scope = save_bench::new_purchase_state(platform::make_date(2024, 3, 15));
    db::WorkArea& t = *db::areas().find("tymczas");
    db::AreaGuard sel(t.number());
    t.table().zap();
    for (int g = 0; g < kGoods; ++g) {
        t.append_blank();
        db::put_field(t, "material", Value(goods(g)));
        db::put_field(t, "magazyn", Value(1));
        db::put_field(t, "ilosc", Value(1500.0));
        db::put_field(t, "cena", Value(5.55));
        db::put_field(t, "old_cena", Value(5.55));
        db::put_field(t, "grupa", Value("t"));
        db::put_field(t, "wartosc_p", Value(8325.0));
        db::put_field(t, "kw_podatku", Value(1914.75));
        db::put_field(t, "vat_symbol", Value("A"));
    }
    return scope;
}

Run* g_run = nullptr;

// The process's processor time so far, in user code and in the kernel (ms).
std::pair<double, double> cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(u.ru_utime), ms(u.ru_stime)};
}

// One kind of save timed: prepare makes the editor state, save saves.
template <typename Prepare, typename Save>
void time_saves(benchmark::State& state, Prepare prepare, Save save) {
    if (!g_run) g_run = new Run;
    Run& run = *g_run;
    uint64_t reads = 0, writes = 0, syncs = 0, docs = 0;
    double user_ms = 0, kernel_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = prepare(run);
        state.ResumeTiming();
        const uint64_t r0 = db::records_read(), w0 = db::records_written();
        const uint64_t s0 = platform::fileio::syncs_done();
        const auto [u0, k0] = cpu_ms();
        if (!save()) {
            state.SkipWithError("save refused");
            break;
        }
        reads += db::records_read() - r0;
        writes += db::records_written() - w0;
        syncs += platform::fileio::syncs_done() - s0;
        const auto [u1, k1] = cpu_ms();
        user_ms += u1 - u0;
        kernel_ms += k1 - k0;
        ++docs;
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
    if (docs) {
        state.counters["record_reads_per_doc"] = static_cast<double>(reads) / docs;
        state.counters["record_writes_per_doc"] = static_cast<double>(writes) / docs;
        state.counters["fsyncs_per_doc"] = static_cast<double>(syncs) / docs;
        state.counters["user_ms_per_doc"] = user_ms / static_cast<double>(docs);
        state.counters["kernel_ms_per_doc"] = kernel_ms / static_cast<double>(docs);
    }
}

void BM_WriteAllInvoice100Lines(benchmark::State& state) {
    time_saves(
        state, [](Run& r) { return r.prepare(); },
        [] { return sales::write_all(Value("nie"), Value(false), Value()); });
}
void BM_ZapisDanPurchase100Lines(benchmark::State& state) {
    time_saves(
        state, [](Run&) { return prepare_pz(); },
        [] { return warehouse::zapis_dan(false, false, ""); });
}
BENCHMARK(BM_WriteAllInvoice100Lines)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ZapisDanPurchase100Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The tables close before their folders go.
    db::areas().close_all();
    delete g_run;
    benchmark::Shutdown();
    return 0;
}
