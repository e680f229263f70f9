// The one-pass build of a work table's five tags, as the customer turnover report leaves it: a
// table of 78 640 rows of twelve fields filled with the upkeep of its tags put off, whose tags
// (_PL of concatenated fields and STR of the warehouse, FOR ! DELETED()) are built in one pass
// at the close. Measured: the build and the close that writes the index file.
// ZEL_BENCH_ROWS sets the number of rows (default 78 640).
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/dbf_format.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace platform::db;

namespace {

size_t row_count() {
    static const size_t n = zel_bench::bench_rows(size_t{78640});
    return n;
}

const std::vector<FieldDef> kFields = {
    {"RODZAJ_REK", 'C', 1, 0}, {"SKROT", 'C', 10, 0},    {"KONTRAHENT", 'C', 6, 0},
    {"NAZWA_KON", 'C', 70, 0}, {"GRUPA", 'C', 5, 0},     {"NAZWA_GR", 'C', 20, 0},
    {"MATERIAL", 'C', 13, 0},  {"NAZWA_MAT", 'C', 40, 0}, {"MAGAZYN", 'N', 3, 0},
    {"ILOSC", 'N', 13, 5},     {"WARTOSC_N", 'N', 13, 2}, {"WARTOSC_B", 'N', 13, 2}};

const char* const kTags[][2] = {
    {"jeden", "_pl( kontrahent + rodzaj_rek + nazwa_gr + material + str( magazyn, 3 ))"},
    {"dwa", "_pl( skrot + rodzaj_rek + nazwa_gr + material + str( magazyn, 3 ))"},
    {"trzy", "_pl( nazwa_kon + rodzaj_rek + nazwa_gr + nazwa_mat + str( magazyn, 3 ))"},
    {"cztery", "_pl( skrot + rodzaj_rek + nazwa_gr + str( magazyn, 3 ) + material )"},
    {"piec", "_pl( rodzaj_rek + kontrahent + nazwa_gr + material + str( magazyn, 3 ))"}};

// Words of names with Polish letters written the backtick way (made letters of the code page).
const char* const kWords[] = {"Przedsie`biorstwo", "Handlowe", "Z`ro`dl`o", "Sp.", "z o.o.",
                              "Hurtownia", "Mie`sny", "Ol`o`wek", "Gwo`z`dz`", "Kl`odka",
                              "Farba", "Rura", "S`ruba", "Z`ar", "Pl`yta", "Listwa", "Wiertl`o",
                              "Zawo`r", "Kolanko", "Tas`ma", "Klej", "Ce`gi", "Wkre`t"};

std::string words(std::mt19937& rng, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (!s.empty()) s += ' ';
        s += text::_p(kWords[rng() % (sizeof kWords / sizeof *kWords)]);
    }
    return s;
}

// The work table filled customer after customer (their rows appended with the tags put off,
// as the report's walk writes them), its tags made while it was empty.
const std::string& filled_table() {
    static std::string p = [] {
        const std::string& folder = zel_bench::scratch_folder();
        const std::string path = folder + "/kontr_tow.dbf";
        Table::create(path, kFields);
        int a = areas().open(path, "kontr_tow", {.exclusive = true});
        WorkArea& e = *areas().area(a);
        for (size_t i = 0; i < sizeof kTags / sizeof *kTags; ++i)
            ord_create(e, "", {kTags[i][0], kTags[i][1], i < 2 ? "! DELETED()" : "! DELETED ()",
                               false, false});
        e.set_order(1);
        // The index as the report's walk begins: its tags made while the table was empty.
        areas().close(a);
        std::filesystem::copy_file(folder + "/kontr_tow.cdx", folder + "/empty_tags.cdx");
        a = areas().open(path, "kontr_tow", {.exclusive = true});
        WorkArea& w = *areas().area(a);
        if (!w.table().defer_orders()) abort();
        const std::vector<Field>& f = w.table().fields();
        size_t length = 1;
        for (const Field& x : f) length = std::max<size_t>(length, x.offset + x.length);
        std::mt19937 rng(11);
        std::vector<std::pair<std::string, std::string>> goods;  // code, name
        for (int g = 0; g < 4000; ++g) {
            std::string code = std::to_string(5900000000000ULL + rng() % 100000000ULL);
            goods.emplace_back(code, words(rng, 2 + rng() % 3));
        }
        std::string image;
        const size_t rows = row_count();
        for (size_t done = 0, customer = 0; done < rows; ++customer) {
            std::string base(length, ' ');
            std::string code = std::to_string(100000 + customer * 7);
            encode_field(f[1], Value(code.substr(2) + words(rng, 1)), base.data() + f[1].offset);
            encode_field(f[2], Value(code), base.data() + f[2].offset);
            encode_field(f[3], Value(words(rng, 3 + rng() % 4)), base.data() + f[3].offset);
            const size_t n = std::min<size_t>(rows - done, 20 + rng() % 180);
            for (size_t r = 0; r < n; ++r, ++done) {
                image = base;
                const auto& gd = goods[rng() % goods.size()];
                encode_field(f[6], Value(gd.first), image.data() + f[6].offset);
                encode_field(f[7], Value(gd.second), image.data() + f[7].offset);
                encode_field(f[8], Value(static_cast<double>(1 + rng() % 3), 3, 0),
                             image.data() + f[8].offset);
                encode_field(f[9], Value(-static_cast<double>(rng() % 10000) / 100.0, 13, 5),
                             image.data() + f[9].offset);
                encode_field(f[10], Value(-static_cast<double>(rng() % 100000) / 100.0, 13, 2),
                             image.data() + f[10].offset);
                encode_field(f[11], Value(-static_cast<double>(rng() % 120000) / 100.0, 13, 2),
                             image.data() + f[11].offset);
                if (!w.append_image(image)) abort();
            }
        }
        areas().close(a);
        return path;
    }();
    return p;
}

// Each pass opens the table with the index its tags had while it was empty, puts their upkeep
// off and builds them in one pass, then closes it (the index written to the file); the copy of
// the empty index and the open are not measured.
void BM_WorkTable_BuildFiveTags(benchmark::State& state) {
    const std::string& path = filled_table();
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(zel_bench::scratch_folder() + "/empty_tags.cdx",
                                   zel_bench::scratch_folder() + "/kontr_tow.cdx",
                                   std::filesystem::copy_options::overwrite_existing);
        const int a = areas().open(path, "kontr_tow", {.exclusive = true});
        WorkArea& w = *areas().area(a);
        if (!w.table().defer_orders()) abort();
        state.ResumeTiming();
        zel_bench::profile(true);
        w.table().build_deferred_orders();
        areas().close(a);
        zel_bench::profile(false);
    }
    state.counters["rows"] = static_cast<double>(row_count());
}
BENCHMARK(BM_WorkTable_BuildFiveTags)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
