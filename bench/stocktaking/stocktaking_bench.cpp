// The emission of a stocktaking of 20 000 counted goods on the large register (20 000 goods
// cards among 100 goods of 1 000 lots each, with price history): each iteration saves a new
// count of every one of the 20 000 goods at a price of its own through the warehouse save (not
// timed), then times the emission as its driver runs it: the stocktaking's locks, the
// differences table and the stock update with its difference records in one journal replay.
// The first iteration makes a lot per goods item, the later ones change the lots it made.
// Then SUM_STAN over the same register: every card's quantity summed again from its lots,
// under the table's lock. Goal: each under 10 s.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/save_register.h"
#include "bench/support/demo_station.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "sales/sales.h"
#include "stock/stock.h"
#include "desk/stocktaking/stocktaking.h"
#include "tests/support/temp_dir.h"
#include "warehouse/warehouse.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

constexpr int kCounted = save_bench::kOtherGoods;

struct Register {
    zel_test::TempDir dir{"zel-bench-inw"};
    zel_test::TempDir work{"zel-bench-inw-work"};
    Register() {
        platform::term::install_virtual();
        save_bench::build(dir.path());
        suite::DocKind in;
        in.symbol = "In ";
        in.nazwa = "Inwentaryzacja";
        in.oper_kier = "i";
        in.magazyn = "1";
        suite::add_document_kinds("0001", "1", {in});
        db::areas().close_all();
        zel_bench::start_demo_station(dir.path());
        save_bench::declare_sales_settings();
        db::_open_set("STAN_MAG|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT", "");
    }
};

Register* g_reg = nullptr;

platform::term::VirtualBackend& keys() {
    return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
}

// A new stocktaking counting every goods card at 1.00, saved as the editor saves it.
bool save_count(int iteration) {
    auto scope = save_bench::new_purchase_state(platform::make_date(2024, 3, 15));
    for (auto [n, v] : std::initializer_list<std::pair<const char*, Value>>{
             {"operacja", Value("9")},
             {"_typ", Value("nic")},
             {"_dokument", Value("In ")},
             {"_kontrahent", Value(platform::str(0, 6))},
             {"_czy_bilans", Value(false)},
             {"czy_inw", Value(true)},
             {"suma_wart", Value(0)},
             {"_global_wart", Value(0)},
             {"_global_sp", Value(0)}})
        mv::assign(n, v);
    const double nr = documents::_numer_d("In ", Value(true));
    mv::assign("_nr_dowodu", Value(nr));
    mv::assign("text_dowodu", Value(suite::szabl_zloz("", nr, "", platform::make_date(2024, 3, 15))));
    if (!sales::przep_tymczas(Value(true), Value(), Value(), Value(true))) return false;
    db::WorkArea& t = *db::areas().find("tymczas");
    {
        db::AreaGuard sel(t.number());
        for (int i = 0; i < kCounted; ++i) {
            t.append_blank();
            db::put_field(t, "material", Value("INNY" + std::to_string(i)));
            db::put_field(t, "magazyn", Value(1));
            db::put_field(t, "ilosc", Value(3.0 + iteration));
            db::put_field(t, "cena", Value(1.0));
            db::put_field(t, "wartosc_p", Value(3.0 + iteration));
            db::put_field(t, "vat_symbol", Value("A"));
            db::put_field(t, "grupa", Value("t"));
        }
    }
    const bool ok = warehouse::zapis_dan(false, true, "");
    sales::zamknij_tymczas();
    return ok;
}

bool emit() {
    db::WorkArea& n = *db::areas().find("naglowek");
    const std::string odn = db::field_text(n, "odnosnik");
    const uint32_t header = n.recno();
    stock::StocktakingLocks locks;
    if (!stock::blokuj_inwent(locks)) return false;
    if (!stock::baza_roznic(odn)) return false;
    n.go_to(header);
    keys().key(platform::term::K_ENTER);  // the closing report
    const bool ok = stock::akt_stany("", false, false);
    sales::zamknij_tymczas();
    return ok;
}

void BM_StocktakingEmission20000Goods(benchmark::State& state) {
    if (!g_reg) g_reg = new Register;
    int iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!save_count(iteration++)) {
            state.SkipWithError("the count was not saved");
            break;
        }
        state.ResumeTiming();
        if (!emit()) {
            state.SkipWithError("the emission refused");
            break;
        }
    }
}
BENCHMARK(BM_StocktakingEmission20000Goods)->Unit(benchmark::kMillisecond)->Iterations(2);

// SUM_STAN over every card of the branch, as the menu runs it (the zero lots kept).
void BM_SumStan(benchmark::State& state) {
    if (!g_reg) g_reg = new Register;
    mv::declare_public("p_query") = Value(1);
    for (auto _ : state) {
        keys().type("T");  // "Dokonać sumowania stanów magazynowych ?"
        keys().type("N");  // "Czy kasować rekordy analityczne z zerową ilością ?"
        stock::sum_stan("", "");
        if (keys().pending() != 0) {
            state.SkipWithError("the summing asked something else");
            break;
        }
    }
}
BENCHMARK(BM_SumStan)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    db::areas().close_all();
    delete g_reg;
    benchmark::Shutdown();
    return 0;
}
