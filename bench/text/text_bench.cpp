// Speed of the collation form (run in every index key of every record) and of the conversion of
// a screen line to UTF-8.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/text/polish.h"

namespace text = platform::text;

namespace {

// A 40-character goods name of the size found in index keys, with Polish letters in 852.
const std::string kKey = text::from_utf8("Żółta farba akrylowa Śnieżka 2,5 l  ", text::kLatin2);

void BM_CollationForm(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(text::_pl(kKey));
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kKey.size());
}
BENCHMARK(BM_CollationForm);

void BM_CollationTableInPlace(benchmark::State& state) {
    std::string out(kKey.size(), ' ');
    const unsigned char* t = text::collation_table(text::kLatin2);
    for (auto _ : state) {
        for (size_t i = 0; i < kKey.size(); ++i) out[i] = (char)t[(unsigned char)kKey[i]];
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kKey.size());
}
BENCHMARK(BM_CollationTableInPlace);

void BM_ScreenLineToUtf8(benchmark::State& state) {
    std::string line;
    while (line.size() < 80) line += kKey;
    line.resize(80);
    for (auto _ : state) benchmark::DoNotOptimize(text::to_utf8(line, text::kLatin2));
}
BENCHMARK(BM_ScreenLineToUtf8);

void BM_DisplayForm(benchmark::State& state) {
    const std::string s = "Enter-Potwierdzenie,PgUp-Pocza`tek okna,Esc-Rezygnacja";
    for (auto _ : state) benchmark::DoNotOptimize(text::_p(s));
}
BENCHMARK(BM_DisplayForm);

}  // namespace

BENCHMARK_MAIN();
