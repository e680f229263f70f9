// The seek and the walk of a large tag, which look on their way at what a broken tree shows (a
// parent key unlike its child's last, keys out of order, a leaf link back): random seeks by a
// key's prefix (the descent and, where the answer is a leaf's first entry, the leaf before it)
// and a full walk along the leaves, each under the read lock a station takes; the seeks also
// with every page held in memory. Run against a
// build without those looks, the figures give what they cost.
// ZEL_BENCH_ROWS sets the number of keys (default 1 000 000).
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/db/cdx_file.h"

using namespace platform::db;

namespace {

// 40-byte names of 8 to 31 letters, blank padded.
const std::vector<std::string>& names() {
    static const std::vector<std::string> v = [] {
        const char* env = getenv("ZEL_BENCH_ROWS");
        const size_t n = env ? std::stoul(env) : 1000000;
        std::mt19937 rng(42);
        std::vector<std::string> out;
        out.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            std::string s;
            const size_t len = 8 + rng() % 24;
            while (s.size() < len) s += static_cast<char>('A' + rng() % 26);
            s.resize(40, ' ');
            out.push_back(std::move(s));
        }
        return out;
    }();
    return v;
}

struct Index {
    std::unique_ptr<CdxFile> f;
    CdxTag* tag = nullptr;
};
Index& index() {
    static Index x = [] {
        Index i;
        i.f = CdxFile::create(zel_bench::scratch_folder() + "/tagcheck.cdx");
        i.tag = &i.f->add_tag({"NAME", "NAME", "", CdxKeyType::Character, 40});
        std::vector<std::pair<std::string, uint32_t>> e;
        const auto& n = names();
        e.reserve(n.size());
        for (size_t r = 0; r < n.size(); ++r) e.emplace_back(n[r], static_cast<uint32_t>(r + 1));
        CdxFile::WriteLock lk(*i.f);
        i.tag->build(std::move(e));
        return i;
    }();
    return x;
}

// Random seeks of stored names by their first 12 bytes.
void seek_randomly(benchmark::State& state, Index& x) {
    const auto& n = names();
    std::mt19937 rng(1);
    uint64_t sum = 0;
    for (auto _ : state) {
        const std::string& k = n[rng() % n.size()];
        CdxPos p = x.tag->lower_bound_prefix(std::string_view(k).substr(0, 12));
        sum += x.tag->recno_at(p);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_TagSeek(benchmark::State& state) {
    seek_randomly(state, index());
}
BENCHMARK(BM_TagSeek)->Iterations(1000000)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with every page of the tag held in memory (read once before): the descent's
// comparisons alone, no page read.
void BM_TagSeekInMemory(benchmark::State& state) {
    Index& x = index();
    const size_t limit = x.f->cache_limit();
    x.f->set_cache_limit(size_t{1} << 22);
    {
        CdxFile::ReadLock lk(*x.f);
        for (CdxPos p = x.tag->first(); p.valid(); x.tag->next(p)) {
        }
        for (const std::string& k : names()) x.tag->lower_bound_prefix(k);
    }
    seek_randomly(state, x);
    x.f->set_cache_limit(limit);
}
BENCHMARK(BM_TagSeekInMemory)->Iterations(1000000)->Repetitions(5)->ReportAggregatesOnly(true);

// The whole tag from its first entry to its last.
void BM_TagWalk(benchmark::State& state) {
    Index& x = index();
    uint64_t n = 0;
    for (auto _ : state) {
        CdxFile::ReadLock lk(*x.f);
        for (CdxPos p = x.tag->first(); p.valid(); x.tag->next(p)) n += x.tag->recno_at(p) != 0;
    }
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(static_cast<int64_t>(n));
}
BENCHMARK(BM_TagWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
