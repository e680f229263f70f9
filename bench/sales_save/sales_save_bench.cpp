// The sales save WRITE_ALL of a 100-line invoice on a large register: 100 goods items with
// 1 000 purchase-price lots each among 20 000 other goods. Each iteration is one whole save as
// the editor makes it (lock set, journal, header, reference and number under the locks, lines,
// stock with the lot analysis, stage 30, replay), without printout or postings; filling the
// work table is not timed. The counters give the records read and written, the files forced to
// disk and the processor time in user code and in the kernel per document.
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

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

using save_bench::goods;
using save_bench::kGoods;
using save_bench::Run;

Run* g_run = nullptr;

// The process's processor time so far, in user code and in the kernel (ms).
std::pair<double, double> cpu_ms() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(u.ru_utime), ms(u.ru_stime)};
}

void BM_WriteAllInvoice100Lines(benchmark::State& state) {
    if (!g_run) g_run = new Run;
    Run& run = *g_run;
    uint64_t reads = 0, writes = 0, syncs = 0, docs = 0;
    double user_ms = 0, kernel_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = run.prepare();
        state.ResumeTiming();
        const uint64_t r0 = db::records_read(), w0 = db::records_written();
        const uint64_t s0 = platform::fileio::syncs_done();
        const auto [u0, k0] = cpu_ms();
        if (!sales::write_all(Value("nie"), Value(false), Value())) {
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
BENCHMARK(BM_WriteAllInvoice100Lines)->Unit(benchmark::kMillisecond)->Iterations(20);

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
