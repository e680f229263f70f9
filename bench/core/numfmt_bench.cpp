// Number formatting runs once per printed amount and per index key of numeric parts; these
// keep it well under a microsecond per call.
#include <benchmark/benchmark.h>

#include "platform/core/numfmt.h"

using namespace platform;

static void BM_ERound(benchmark::State& state) {
    double x = 1234.565;
    for (auto _ : state) {
        benchmark::DoNotOptimize(e_round(x, 2));
        x += 0.001;
    }
}
BENCHMARK(BM_ERound);

static void BM_Str13_2(benchmark::State& state) {
    double x = 1234.565;
    for (auto _ : state) {
        benchmark::DoNotOptimize(str(x, 13, 2));
        x += 0.001;
    }
}
BENCHMARK(BM_Str13_2);

static void BM_TransformAmount(benchmark::State& state) {
    Value v(1234567.891, 15, 2);
    for (auto _ : state) benchmark::DoNotOptimize(transform(v, "999 999 999 999.99"));
}
BENCHMARK(BM_TransformAmount);

BENCHMARK_MAIN();
