// The stock reports on the large data folder (100 000 goods cards, 100 000 invoices of 10 items,
// POZYCJE 1 000 000 records over 2024): the stock on a date over every goods card of the branch
// (the report's row routine on each card, as the report generator walks them) and the short
// turnover statement of one month printed to a report file. Goal: each under 5 s. The counters
// give the rows, the records read and the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "bench/support/bench_support.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "stock/reports/reports.h"
#include "stock/stock.h"

namespace {

using namespace platform;

struct LargeFolder {
    LargeFolder() {
        suite::_kat_ini(zel_bench::scratch_folder());
        suite::build_demo(suite::large_size());
        db::areas().close_all();
        memvar::declare_public("pik_data") = Value(make_date(2024, 12, 31));
        suite::set_enterprise_and_branch("0001", "1");
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        memvar::declare_public("p_query") = Value(1);
        memvar::declare_public("sp_ceny") = Value(true);
        db::_open_set("NAGLOWEK|POZYCJE|DOKUMENT|STAN_MAG|KONTRAHE|WALUTY", "");
        term::install_virtual(25, 80);
        tk::set_report_folder(zel_bench::scratch_folder());
    }
    ~LargeFolder() { db::areas().close_all(); }
};

LargeFolder& folder() {
    static LargeFolder f;
    return f;
}

double peak_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The stock on 30 June 2024 of every goods card of the branch.
void BM_StockOnDate(benchmark::State& state) {
    folder();
    stock::KindTable kinds;
    stock::build_kind_table(kinds);
    double rows = 0;
    for (auto _ : state) {
        const uint64_t r0 = db::records_read();
        memvar::PrivateScope scope;
        for (const char* n :
             {"_cena_zak", "_ilosc",    "_wart_zak", "_wart_z_akt", "_cena_1",  "_cena_2",
              "_cena_3",   "_cena_1b",  "_cena_2b",  "_cena_3b",    "w_mag_c1", "w_mag_c2",
              "w_mag_c3",  "w_mag_cb1", "w_mag_cb2", "w_mag_cb3",   "w_akt_c1", "w_akt_c2",
              "w_akt_c3",  "w_akt_cb1", "w_akt_cb2", "w_akt_cb3"})
            scope.declare(n, Value(0.0));
        scope.declare("_vat", Value(""));
        scope.declare("_pkwiu", Value(""));
        const Date day = make_date(2024, 6, 30);
        const int state_no = stock::open_stdz(day);
        scope.declare("st_data_od", Value(stock::daj_d_od(state_no, day)));
        scope.declare("st_data_do", Value(day));
        db::WorkArea& sm = *db::areas().find("stan_mag");
        db::AreaGuard sel(sm.number());
        sm.set_order(4);
        const std::string key = text::_pl(suite::przeds() + suite::zaklad() + "11");
        rows = 0;
        double total = 0;
        for (sm.seek(Value(key), true); !sm.eof() && db::field_text(sm, "filt") == "11" &&
                                        db::field_text(sm, "przeds") == suite::przeds();
             sm.skip(1)) {
            stock::daj_dane(kinds, false, state_no);
            total += memvar::num("_ilosc");
            ++rows;
        }
        benchmark::DoNotOptimize(total);
        state.counters["records_read"] = static_cast<double>(db::records_read() - r0);
    }
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peak_mb();
}

// The short turnover statement of March 2024, all kinds, with day sums, to a report file.
void BM_TurnoverMonth(benchmark::State& state) {
    folder();
    for (auto _ : state) {
        const uint64_t r0 = db::records_read();
        memvar::PrivateScope scope;
        for (auto [n, v] : {std::pair<const char*, Value>{"tytul_zest", Value("Zestawienie")},
                            {"rodz_dat", Value("M")},
                            {"okres", Value("202403")},
                            {"rodz_obrot", Value(text::_p("ogo`l`em"))},
                            {"dok_string", Value("")},
                            {"tekst_2", Value("Wszyscy")},
                            {"tekst_3", Value("Wszyscy")},
                            {"_kontrahent", Value("")},
                            {"_platnik", Value("")}})
            scope.declare(n, v);
        scope.declare("dev_tytul", Value::array(4));
        tk::choose_device(tk::Device::File, "obroty.txt");
        tk::dev_open(16);
        term::keyboard("T");
        stock::druk_ws(3);
        tk::dev_close();
        state.counters["records_read"] = static_cast<double>(db::records_read() - r0);
    }
    state.counters["peak_MB"] = peak_mb();
}

// The customer goods turnover of the year 2024: for every customer of the enterprise its
// documents of the year walked and their items written into the goods rows of the work table,
// as the selection generator's row action does for each chosen customer.
void BM_CustomerTurnoverYear(benchmark::State& state) {
    folder();
    db::_open_set("ZAKLAD|GRUPY|MATGRUPY", "");
    stock::KindTable kinds;
    stock::build_kind_table(kinds);
    double customers = 0, rows = 0;
    for (auto _ : state) {
        const uint64_t r0 = db::records_read();
        memvar::PrivateScope scope;
        scope.declare("data_pocz", Value(make_date(2024, 1, 1)));
        scope.declare("data_konc", Value(make_date(2024, 12, 31)));
        scope.declare("r_doki", Value(""));
        scope.declare("r_gr_tow", Value("-1"));
        Value name;
        stock::zrob_bazke(name);
        db::WorkArea& h = *db::areas().find("naglowek");
        db::WorkArea& k = *db::areas().find("kontrahe");
        h.set_order(5);
        db::areas().find("pozycje")->set_order(1);
        db::areas().find("stan_mag")->set_order(4);
        k.set_order(1);
        customers = 0;
        for (k.seek(Value(suite::przeds()), true);
             !k.eof() && db::field_text(k, "przeds") == suite::przeds(); k.skip(1)) {
            h.seek(Value(suite::przeds() + suite::zaklad() + db::field_text(k, "kontrahent") +
                         "A20240101"),
                   true);
            stock::zapis_obrotow(kinds);
            ++customers;
        }
        rows = db::areas().find("kontr_tow")->table().record_count();
        db::_close_only("kontr_tow");
        state.counters["records_read"] = static_cast<double>(db::records_read() - r0);
    }
    state.counters["customers"] = customers;
    state.counters["rows"] = rows;
    state.counters["peak_MB"] = peak_mb();
}

BENCHMARK(BM_StockOnDate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CustomerTurnoverYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TurnoverMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return zel_bench::run_with_peers(argc, argv, {});
}
