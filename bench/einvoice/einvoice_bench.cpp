// The e-invoice of a 100-line sales invoice beside the invoice's own save, in one run on a demo
// data folder: BM_InvoiceSave is the sales save WRITE_ALL of the invoice (journal, header,
// lines, stock), BM_EInvoiceWriteAndValidate is KSEF_RAP_FA of the invoice saved last: the FA(3)
// file gathered, written, checked against the official schema in the program and recorded on
// the header. The goal: the e-invoice takes less time than the save.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/save_register.h"
#include "bench/support/demo_station.h"
#include "documents/numbering.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/numbering/numbering.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "sales/driver/driver.h"
#include "tax/tax.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

constexpr int kLines = 100;

struct Run {
    zel_test::TempDir dir{"zel-bench-einvoice"};
    zel_test::TempDir work{"zel-bench-einvoice-work"};
    std::vector<std::pair<std::string, double>> goods;  // code, warehouse
    Run() {
        platform::term::install_virtual();
        zel_test::new_config_folder(dir.path());
        suite::build_demo(suite::demo_size());
        db::areas().close_all();
        zel_bench::start_demo_station(dir.path());
        for (auto [n, v] : {std::pair<const char*, Value>{"sp_ceny", Value(false)},
                            {"p_vat", Value(true)},
                            {"p_query", Value(1)},
                            {"sp_stawki", Value(1)}})
            mv::declare_public(n) = v;
        db::_open_set("STAN_MAG|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT|KONTRAHE|PRZEDS|ZAKLAD", "");
        db::WorkArea& s = *db::areas().find("stan_mag");
        for (s.go_top(); !s.eof() && static_cast<int>(goods.size()) < kLines; s.skip(1))
            if (db::field_text(s, "filt") == "11")
                goods.emplace_back(db::field_text(s, "material"), db::field_num(s, "magazyn"));
        const suite::TableSchema* t = suite::find_schema("TYMCZAS");
        suite::create_table(work.path(), *t);
        db::areas().open(suite::table_file(work.path(), "TYMCZAS"), "tymczas", {.exclusive = true},
                         0, false);
    }
    std::unique_ptr<mv::PrivateScope> prepare() {
        auto scope = save_bench::new_invoice_state(platform::make_date(2025, 3, 5));
        db::WorkArea& t = *db::areas().find("tymczas");
        db::AreaGuard sel(t.number());
        t.table().zap();
        for (const auto& [code, mag] : goods)
            save_bench::add_invoice_line(t, code, Value(mag), 2.0, 20.0, 4.6, "S");
        mv::assign("global_wart", Value(20.0 * goods.size()));
        mv::assign("global_podat", Value(4.6 * goods.size()));
        return scope;
    }
    std::string last_saved;
};

Run* g_run = nullptr;

void BM_InvoiceSave(benchmark::State& state) {
    if (!g_run) g_run = new Run;
    Run& run = *g_run;
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = run.prepare();
        state.ResumeTiming();
        if (!sales::write_all(Value("nie"), Value(false), Value())) {
            state.SkipWithError("save refused");
            break;
        }
        state.PauseTiming();
        run.last_saved = mv::text("_odnosnik");
        scope.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InvoiceSave)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_EInvoiceWriteAndValidate(benchmark::State& state) {
    if (!g_run || g_run->last_saved.empty()) {
        state.SkipWithError("no saved invoice");
        return;
    }
    for (auto _ : state) {
        if (!tax::ksef_rap_fa(g_run->last_saved)) {
            state.SkipWithError("e-invoice refused");
            break;
        }
    }
}
BENCHMARK(BM_EInvoiceWriteAndValidate)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    db::areas().close_all();
    delete g_run;
    benchmark::Shutdown();
    return 0;
}
