// The scanner's barcode search on a large data folder: 100 000 goods of enterprise 0001, each
// with its main barcode on the card and two additional codes in KODYKRES. A scanned code is
// looked up through the index tags only, so a search by the main code and one by an additional
// code each read a few records and index pages, whatever the number of goods, and take well
// under a millisecond. Each case reports its time and the reads it made.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/bench_support.h"
#include "goods/barcodes/search.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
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

namespace {

using namespace platform;

// The additional codes of the n-th goods card: "29" + 10 digits + the EAN check digit.
std::string extra_code(uint32_t n, int which) {
    std::string s = "29" + std::to_string(which) + padl(std::to_string(n), 9, '0');
    return s + static_cast<char>('0' + suite::ean13_check(s));
}

struct LargeFolder {
    std::string dir;
    std::vector<std::string> main_codes;  // the main barcodes of some cards, spread evenly
    uint32_t cards = 0;
    LargeFolder() {
        dir = zel_bench::scratch_folder();
        suite::_kat_ini(dir);
        suite::DemoSize size = suite::large_size();
        size.documents = 0;
        size.customers = 20;
        suite::build_demo(size);
        db::areas().close_all();
        memvar::declare_public("pik_data") = Value(make_date(2024, 3, 15));
        suite::set_enterprise_and_branch("0001", "1");
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        memvar::declare_public("p_query") = Value(1);
        memvar::declare_public("sp_mag_szu") = Value(-1.0);
        memvar::declare_public("sp_cz_pref") = Value(" ");
        memvar::declare_public("sp_cz_suf") = Value(" ");
        db::_open_set("STAN_MAG|KODYKRES", "");
        term::install_virtual(25, 80);
        db::WorkArea& stan = *db::areas().find("stan_mag");
        db::WorkArea& kody = *db::areas().find("kodykres");
        const int kp = kody.field_index("kodpaskowy"), km = kody.field_index("material"),
                  kg = kody.field_index("magazyn"), kz = kody.field_index("zaklad"),
                  kf = kody.field_index("przeds");
        stan.set_order(0);
        for (stan.go_top(); !stan.eof(); stan.skip(1)) {
            if (db::field_text(stan, "przeds") != "0001" || db::field_text(stan, "zaklad") != "1")
                continue;
            ++cards;
            const std::string mat = db::field_text(stan, "material");
            const double mag = db::field_num(stan, "magazyn");
            if (cards % 997 == 1) main_codes.push_back(rtrim(db::field_text(stan, "kodpaskowy")));
            for (int which = 1; which <= 2; ++which) {
                kody.append_blank();
                kody.put(kf, Value("0001"));
                kody.put(kz, Value("1"));
                kody.put(km, Value(mat));
                kody.put(kg, Value(mag));
                kody.put(kp, Value(extra_code(cards, which)));
            }
        }
        kody.table().flush_record();
        db::_db_unlock(0);
    }
    ~LargeFolder() { db::areas().close_all(); }
};

LargeFolder& folder() {
    static LargeFolder f;
    return f;
}

// Looks each code up in turn; every one of them is held by a card.
void run_case(benchmark::State& state, const std::vector<std::string>& codes) {
    folder();
    goods::BarcodeSearch how;
    how.lWybTowar = false;
    how.with_price = false;
    size_t i = 0;
    double records = 0, index_reads = 0, lookups = 0;
    for (auto _ : state) {
        const std::string& code = codes[i++ % codes.size()];
        const uint64_t r0 = db::records_read(), x0 = db::index_reads();
        const auto t0 = std::chrono::steady_clock::now();
        goods::BarcodeHit hit;
        const bool ok = goods::szukaj_kod(code, hit, how);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (!ok) state.SkipWithError("a code of the folder was not found");
        records += static_cast<double>(db::records_read() - r0);
        index_reads += static_cast<double>(db::index_reads() - x0);
        ++lookups;
    }
    state.counters["records"] = benchmark::Counter(records / lookups);
    state.counters["index_reads"] = benchmark::Counter(index_reads / lookups);
}

void BM_MainBarcode(benchmark::State& state) {
    run_case(state, folder().main_codes);
}
BENCHMARK(BM_MainBarcode)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AdditionalBarcode(benchmark::State& state) {
    std::vector<std::string> codes;
    for (uint32_t n = 1; n <= folder().cards; n += 499) codes.push_back(extra_code(n, 1 + n % 2));
    run_case(state, codes);
}
BENCHMARK(BM_AdditionalBarcode)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
