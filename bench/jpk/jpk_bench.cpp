// The JPK_FA run over 10 000 invoices of 10 lines: the period's headers walked, the work tables
// written, the XML file written as a stream and checked against the official schema.
// The data folder is made by the administration program's demo builder in a child process, so
// that the peak memory reported (the process's maximum resident set after the run) is the run's
// own. Goals on the development machine: under 10 s and under 200 MB.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/support/bench_support.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "tax/jpk/jpk_internal.h"
#include "tests/support/config_folder.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

constexpr int kInvoices = 10000;
constexpr int kLines = 10;

long peak_rss_kb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

const std::string& folder() {
    static const std::string dir = [] {
        const std::string d = zel_bench::scratch_folder() + "/jpk";
        const pid_t child = fork();
        if (child == 0) {
            platform::term::install_virtual();
            zel_test::new_config_folder(d);
            suite::DemoSize size = suite::large_size();
            size.goods = 2000;
            size.customers = 500;
            size.documents = kInvoices;
            size.items_per_doc = kLines;
            suite::build_demo(size);
            db::areas().close_all();
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return d;
    }();
    return dir;
}

void BM_JpkFaRun(benchmark::State& state) {
    const std::string dir = folder();
    platform::term::install_virtual();
    suite::_kat_ini(dir);
    suite::set_enterprise_and_branch("0001", "1");
    suite::ini_sp("0001", "1");
    suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
    for (auto [n, v] : {std::pair<const char*, Value>{"p_vat", Value(true)},
                        {"_wrk_vat", Value(true)},
                        {"_wrk_rozrach", Value(true)},
                        {"sp_ceny", Value(true)},
                        {"p_query", Value(1)},
                        {"p_jpk_us", Value("1471")},
                        {"p_jpk_woj", Value("mazowieckie")},
                        {"p_jpk_pow", Value("Warszawa")},
                        {"p_jpk_gmi", Value("Warszawa")}})
        mv::declare_public(n) = v;
    db::_open_set(
        "NAGLOWEK | POZYCJE | DOKUMENT | STAN_MAG | KONTRAHE | ROZRACH | PLATNOSC | VAT | "
        "PRZ_ZWOL | PRZEDS | ZAKLAD | JM | OSS_ST",
        "");
    {
        // The branch's address, which the file's subject needs.
        db::WorkArea& z = *db::areas().find("zaklad");
        db::AreaGuard g(z.number());
        z.go_top();
        db::_rec_lock();
        db::put_field(z, "ulica", Value("Prosta"));
        db::put_field(z, "nr_d", Value("12"));
        db::put_field(z, "miasto", Value("Warszawa"));
        db::put_field(z, "kod", Value("00-001"));
        db::_db_unlock(0);
    }
    // Every invoice kind's kind of the demo is reported.
    {
        db::WorkArea& d = *db::areas().find("dokument");
        db::AreaGuard g(d.number());
        for (d.go_top(); !d.eof(); d.skip(1)) {
            if (db::field_text(d, "dokument") != "Fa ") continue;
            db::_rec_lock();
            db::put_field(d, "uwzg_jpkfa", Value(true));
            if (platform::alltrim(db::field_text(d, "rodz_ewid")).empty())
                db::put_field(d, "rodz_ewid", Value("SP"));
            db::_db_unlock(0);
        }
    }
    tax::jpk::FaParams p;
    bool ok = true;
    for (auto _ : state) {
        ok = tax::jpk::zr_bazy_fa(platform::make_date(2024, 1, 1),
                                  platform::make_date(2024, 12, 31), p);
    }
    if (!ok) {
        std::ifstream in(suite::jpk::work_folder() + "/JPK_FA.err");
        std::stringstream s;
        s << in.rdbuf();
        state.SkipWithError(("run failed: " + s.str().substr(0, 600)).c_str());
    }
    state.counters["invoices"] = kInvoices;
    state.counters["peak_rss_MB"] = static_cast<double>(peak_rss_kb()) / 1024.0;
    db::areas().close_all();
}
BENCHMARK(BM_JpkFaRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
