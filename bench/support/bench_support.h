// What every benchmark shares: a scratch folder removed when the process ends, and a console
// report that ends with each benchmark's time over its peer's, both measured in the same run,
// so a figure read on a busy machine still means something.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zel_bench {

// The benchmark's scratch folder, made on the first call and removed with everything in it when
// the process ends. The folder object is a function-local static, so it is destroyed after
// every static made after it (open tables, cached handles) and never used after that.
inline const std::string& scratch_folder() {
    static zel_test::TempDir dir("zel-bench");
    return dir.path();
}

// The number of rows a benchmark builds: ZEL_BENCH_ROWS when set (a quicker run), else its own.
inline size_t bench_rows(size_t own) {
    const char* env = std::getenv("ZEL_BENCH_ROWS");
    return env ? std::stoul(env) : own;
}

// Profiling of the measured stretch alone: with ZEL_PERF_CTL naming the control fifo of a
// profiler started paused (perf record -D -1 --control fifo:FIFO), profile(true) resumes it and
// profile(false) pauses it again, so a long set-up stays out of the profile. Without the
// variable both do nothing.
inline void profile(bool on) {
    static const int fd = [] {
        const char* path = std::getenv("ZEL_PERF_CTL");
        return path && *path ? ::open(path, O_WRONLY) : -1;
    }();
    if (fd < 0) return;
    const char* cmd = on ? "enable\n" : "disable\n";
    if (::write(fd, cmd, std::strlen(cmd)) < 0) return;
}

// Milliseconds of the steady clock.
inline double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The times of a benchmark's iterations one by one, for the median: on a machine whose speed
// changes from moment to moment, a stretch of a few slow iterations moves the mean of a short
// run but not its median. Reported as the counter "median_ms".
class IterationTimes {
  public:
    void start() { at_ = now_ms(); }
    void stop() { ms_.push_back(now_ms() - at_); }
    // An iteration timed elsewhere.
    void add(double ms) { ms_.push_back(ms); }
    bool empty() const { return ms_.empty(); }
    double mean() const {
        double sum = 0;
        for (double ms : ms_) sum += ms;
        return ms_.empty() ? 0 : sum / static_cast<double>(ms_.size());
    }
    double min() const { return ms_.empty() ? 0 : *std::min_element(ms_.begin(), ms_.end()); }
    double median() const {
        if (ms_.empty()) return 0;
        std::vector<double> v = ms_;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    void report(benchmark::State& state) const {
        if (ms_.empty()) return;
        state.counters["median_ms"] = median();
        state.counters["min_ms"] = min();
    }
    // As the peer a benchmark timed by turns with its own iterations: its mean in "<name>_ms",
    // its median in "<name>_median_ms" and its shortest in "<name>_min_ms" (the counters
    // RatioReporter's Peer::counter names).
    void report_peer(benchmark::State& state, const std::string& name) const {
        state.counters[name + "_ms"] = mean();
        state.counters[name + "_median_ms"] = median();
        state.counters[name + "_min_ms"] = min();
    }

  private:
    double at_ = 0;
    std::vector<double> ms_;
};

// A benchmark and the one it is compared with, by function name and arguments ("BM_X/1/0").
// With `counter` ("x_ms"), the peer is what the benchmark itself timed by turns with its own
// iterations: the counter's mean, and its median in "x_median_ms"; peer then only names it.
struct Peer {
    std::string name, peer, what, counter = "";
};

// The console report, then "name / peer = ratio" for each pair whose two runs both ran: time
// per item when both count items, otherwise per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    explicit RatioReporter(std::vector<Peer> peers) : peers_(std::move(peers)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
            Time t;
            t.per_iteration = r.real_accumulated_time / static_cast<double>(r.iterations);
            auto items = r.counters.find("items_per_second");
            if (items != r.counters.end() && items->second.value > 0)
                t.per_item = 1.0 / items->second.value;
            auto median = r.counters.find("median_ms");
            if (median != r.counters.end()) t.median = median->second.value;
            auto least = r.counters.find("min_ms");
            if (least != r.counters.end()) t.min = least->second.value;
            for (const auto& [counter, value] : r.counters) t.counters[counter] = value.value;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            times_[name] = t;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const Peer& p : peers_) {
            auto a = times_.find(p.name);
            if (a == times_.end()) continue;
            Time peer;
            if (!p.counter.empty()) {
                peer.per_iteration = a->second.counter(p.counter) / 1e3;
                const std::string base = p.counter.substr(0, p.counter.size() - 3);
                peer.median = a->second.counter(base + "_median_ms");
                peer.min = a->second.counter(base + "_min_ms");
            } else if (auto b = times_.find(p.peer); b != times_.end()) {
                peer = b->second;
            } else {
                continue;
            }
            const bool items = a->second.per_item > 0 && peer.per_item > 0;
            const double x = items ? a->second.per_item : a->second.per_iteration;
            const double y = items ? peer.per_item : peer.per_iteration;
            if (y <= 0) continue;
            if (!header) std::printf("\nAgainst the peer measured in this run (time over time):\n");
            header = true;
            std::printf("  %-40s %7.2fx  %s (peer %s%s)\n", p.name.c_str(), x / y, p.what.c_str(),
                        p.peer.c_str(), items ? ", per item" : "");
            if (a->second.median > 0 && peer.median > 0)
                std::printf("  %-40s %7.3fx  the same, median over median\n", "",
                            a->second.median / peer.median);
            if (a->second.min > 0 && peer.min > 0)
                std::printf("  %-40s %7.3fx  the same, shortest over shortest\n", "",
                            a->second.min / peer.min);
        }
        std::fflush(stdout);
    }

  private:
    struct Time {
        double per_iteration = 0, per_item = 0;  // seconds (per item: 0 when items not counted)
        double median = 0;                       // ms, when the benchmark times its iterations
        double min = 0;                          // the same, the shortest
        std::map<std::string, double> counters;
        double counter(const std::string& name) const {
            auto it = counters.find(name);
            return it == counters.end() ? 0 : it->second;
        }
    };
    std::vector<Peer> peers_;
    std::map<std::string, Time> times_;
};

// The benchmark's main: runs what the command line selects and reports the ratios.
inline int run_with_peers(int argc, char** argv, std::vector<Peer> peers) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(peers));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace zel_bench
