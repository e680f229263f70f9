// The start of the program up to its main menu, on the demo folder (200 goods) and on the large
// folder (100 000 goods cards, 100 000 invoices of 10 items), side by side: the operator, the
// enterprise and the branch given beforehand, the start-up steps, the shared tables opened and
// the menu drawn; Esc on the menu, answered yes, ends the run. Goal: the start on the large folder
// takes about as long and as much memory as on the demo (what it reads does not grow with the
// tables). The counters give the records and index pages read per start, and the most the process
// held at the menu more than before its first start: file pages (file_MB) and its own memory
// (own_MB). A third row starts on the large folder with the mark of a run that died with stock
// taken off left in it, so that the start looks over the whole stock register for what to give back
// (as every start did before such marks were kept).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/startup.h"
#include "bench/support/bench_support.h"
#include "platform/core/memvar.h"
#include "platform/db/io_counts.h"
#include "platform/db/workarea.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "tests/support/data_folder.h"

namespace {

using namespace platform;

// The configuration folder of a demo of the given size, made once.
const std::string& demo_folder(bool large) {
    static std::string dirs[2];
    std::string& d = dirs[large ? 1 : 0];
    if (d.empty()) {
        d = zel_bench::scratch_folder() + (large ? "/large" : "/demo");
        std::filesystem::create_directories(d);
        suite::_kat_ini(d);
        suite::build_demo(large ? suite::large_size() : suite::demo_size());
        db::areas().close_all();
    }
    return d;
}

// Resident memory of the process in MB: file pages mapped, and everything else.
struct Resident {
    double file = 0, own = 0;
    static Resident now() {
        Resident r;
        std::ifstream in("/proc/self/status");
        for (std::string line; std::getline(in, line);) {
            auto mb = [&] { return std::stod(line.substr(line.find(':') + 1)) / 1024.0; };
            if (line.rfind("RssFile:", 0) == 0) r.file = mb();
            if (line.rfind("RssAnon:", 0) == 0) r.own = mb();
        }
        return r;
    }
};

void BM_Start(benchmark::State& state) {
    const bool large = state.range(0) >= 1;
    const bool dead_mark = state.range(0) == 2;
    const std::string& dir = demo_folder(large);
    ::setenv("ZEL_OPERATOR", "1", 1);
    ::setenv("ZEL_PRZEDS", "0001", 1);
    ::setenv("ZEL_ZAKLAD", "1", 1);
    double records = 0, index_reads = 0, file_mb = 0, own_mb = 0;
    // Against the process before its first start: the views of files a start leaves with the
    // process (kept for the next open of the file) count in the starts after it.
    const Resident before = Resident::now();
    for (auto _ : state) {
        zel_test::fresh_run();
        suite::clear_operator();
        if (dead_mark) std::ofstream(dir + "/P0001/ZDJ99_1.INF") << "stanowisko=99\nKONIEC\n";
        auto& console = static_cast<term::VirtualBackend&>(term::backend());
        std::chrono::steady_clock::time_point start;
        double seconds = 0;
        uint64_t records0 = 0, index0 = 0;
        console
            .action([&] {
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                records += static_cast<double>(db::records_read() - records0);
                index_reads += static_cast<double>(db::index_reads() - index0);
                const Resident at_menu = Resident::now();
                file_mb = std::max(file_mb, at_menu.file - before.file);
                own_mb = std::max(own_mb, at_menu.own - before.own);
                zel_bench::profile(false);
            })
            .key(term::K_ESC)
            .key('T');  // the question whether to end the work with the program
        records0 = db::records_read();
        index0 = db::index_reads();
        zel_bench::profile(true);
        start = std::chrono::steady_clock::now();
        if (app::run_program(Value(dir)) != 0) state.SkipWithError("the start failed");
        state.SetIterationTime(seconds);
    }
    const auto avg = benchmark::Counter::kAvgIterations;
    state.counters["records"] = benchmark::Counter(records, avg);
    state.counters["index_reads"] = benchmark::Counter(index_reads, avg);
    state.counters["file_MB"] = file_mb;
    state.counters["own_MB"] = own_mb;
}
BENCHMARK(BM_Start)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return zel_bench::run_with_peers(
        argc, argv,
        {{"BM_Start/1", "BM_Start/0", "the start, large folder over the demo"},
         {"BM_Start/2", "BM_Start/1", "the start, a dead run's mark over none"}});
}
