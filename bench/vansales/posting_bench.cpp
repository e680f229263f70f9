// The posting run of a van-sales device: 1 000 device invoices of 10 lines each posted into the
// shared tables of the save benchmarks' register (100 goods items with 1 000 lots each among
// 20 000 other goods), each through the journal, under the run's whole-table locks; the time is
// given per document. Beside it, in the same run and on the same register, the sales save of a
// 10-line invoice, the peer each device document is compared with. Filling the device tables
// and the editor's work table is not timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "bench/save_register.h"
#include "bench/support/bench_support.h"
#include "devices/vansales/vansales.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/schema.h"
#include "platform/suite/vansales_folders.h"
#include "platform/term/backend.h"
#include "sales/driver/driver.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;
namespace vs = devices::vansales;

constexpr int kDocuments = 1000;
constexpr int kLines = 10;

save_bench::Run* g_run = nullptr;
std::string g_device_folder;

void append(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
    db::WorkArea& w = *db::areas().find(alias);
    db::AreaGuard g(w.number());
    w.append_blank();
    for (const auto& [name, value] : fields) db::put_field(w, name, value);
    w.table().flush_record();
    db::_db_unlock(0);
}

platform::term::VirtualBackend& keys() {
    return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
}

// The device (warehouse 1, version W1, invoices "Fa "), its customer and its tables.
void prepare_device() {
    db::_open_set("SETSLO|KONTRAHE", "");
    append("setslo", {{"zaklad", Value("1")},
                      {"nazwa", Value("Van 1")},
                      {"wersja", Value("W1")},
                      {"uzytkownik", Value("JAN")},
                      {"magazyn", Value("  1")},
                      {"doki", Value("Fa ")}});
    append("kontrahe", {{"przeds", Value("0001")},
                        {"kontrahent", Value("000001")},
                        {"skrot", Value("KOWAL")}});
    vs::zapisz_szabl("Fa ", "W1", Value("nur"));
    mv::declare_public("sp_kontrol") = Value(true);
    mv::declare_public("sp_uj_stan") = Value(false);
    mv::declare_public("pikoperator") = Value("BENCH");
    g_device_folder = platform::fs::map_path(suite::set_katalog(1));
    std::filesystem::create_directories(g_device_folder);
    for (const char* t : {"SET_NAGL", "SET_POZ"})
        suite::create_table(g_device_folder, *suite::find_schema(t));
    db::_open_local(g_device_folder, "SET_NAGL", "set_nagl", "E");
    db::_open_local(g_device_folder, "SET_POZ", "set_poz", "E");
}

// The device's documents of one run, numbered from `first`.
void fill_device(int first) {
    for (const char* alias : {"set_nagl", "set_poz"}) {
        db::WorkArea& w = *db::areas().find(alias);
        db::AreaGuard g(w.number());
        w.table().zap();
    }
    const platform::Date day = platform::make_date(2024, 3, 15);
    for (int d = 0; d < kDocuments; ++d) {
        char numer[12];
        std::snprintf(numer, sizeof numer, "%04d", first + d);
        append("set_nagl", {{"dokument", Value("Fa ")},
                            {"numer", Value(numer)},
                            {"rodz_dok", Value(1)},
                            {"datas", Value(day)},
                            {"kontrahent", Value("000001")},
                            {"skrkontr", Value("KOWAL")},
                            {"platnosc", Value("G")},
                            {"suma", Value(123.0 * kLines)},
                            {"status", Value(1)}});
        for (int l = 0; l < kLines; ++l)
            append("set_poz", {{"kod", Value(save_bench::goods((d * kLines + l) % save_bench::kGoods))},
                               {"ile", Value(10.0)},
                               {"cena", Value(10.0)},
                               {"dokument", Value("Fa ")},
                               {"fa", Value(numer)}});
    }
}

void BM_DevicePosting1000x10(benchmark::State& state) {
    int first = 1;
    for (auto _ : state) {
        state.PauseTiming();
        fill_device(first);
        first += kDocuments;
        db::areas().find("setslo")->go_top();
        keys().key('N');
        state.ResumeTiming();
        if (!vs::set_pos2vorna(1)) {
            state.SkipWithError("run refused");
            break;
        }
        state.PauseTiming();
        db::WorkArea& n = *db::areas().find("set_nagl");
        n.set_order(4);
        if (n.seek(Value("1")) || n.seek(Value("2"))) {
            state.SkipWithError("a document was not posted");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kDocuments);
}
BENCHMARK(BM_DevicePosting1000x10)->Unit(benchmark::kMillisecond)->Iterations(2);

// The peer: the sales save of a 10-line invoice on the same register.
void BM_SalesSave10Lines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = g_run->prepare();
        {
            db::WorkArea& t = *db::areas().find("tymczas");
            db::AreaGuard g(t.number());
            for (uint32_t r = kLines + 1; r <= t.table().record_count(); ++r) {
                t.go_to(r);
                t.table().set_deleted(true);
            }
            t.table().pack();
            mv::assign("global_wart", Value(15000.0 * kLines));
            mv::assign("global_podat", Value(3450.0 * kLines));
        }
        state.ResumeTiming();
        if (!sales::write_all(Value("nie"), Value(false), Value())) {
            state.SkipWithError("save refused");
            break;
        }
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SalesSave10Lines)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_run = new save_bench::Run();
    prepare_device();
    zel_bench::RatioReporter reporter({{"BM_DevicePosting1000x10", "BM_SalesSave10Lines",
                                        "a device document over a 10-line sales save"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    db::areas().close_all();
    delete g_run;
    benchmark::Shutdown();
    return 0;
}
