// The item browse of a sales document of 1 000 lines: moving down the lines and editing the
// price of a line (with its recomputation) must cost the rows shown and the line changed, not a
// walk over the document. Reported per key: records loaded from the tables and rows the browse
// asked its source for.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "sales/sales.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

constexpr int kLines = 1000;

// Everything the constructor sets up is process-wide (open areas, public variables, the terminal
// backend), so only one of these can be in use at a time. The folder is a member with an
// initialiser, so it exists before the constructor body asks for its path and is destroyed after
// that body's work is finished with.
struct Document {
    zel_test::TempDir dir{"zel-bench-items"};
    Document() {
        zel_test::build_one_branch_folder(dir.path());
        db::areas().close_all();
        memvar::reset_all();
        // Has to come before any use of keys(), which casts the current backend to the virtual one
        // without checking it.
        term::install_virtual();
        term::k_zmien_palete();
        tk::pikedycja(true);
        suite::_kat_ini(dir.path());
        memvar::declare_public("pik_data") = Value(make_date(2024, 3, 15));
        suite::set_enterprise_and_branch("0001", "1");
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        db::_open_set("NAGLOWEK|POZYCJE|DOKUMENT|KONTRAHE|STAN_MAG", "");
        suite::create_table(dir.path(), *suite::find_schema("TYMCZAS"));
        // The alias given here is the name run() looks the table up by; the two must stay the
        // same.
        const int a = db::areas().open(suite::table_file(dir.path(), "TYMCZAS"), "tymczas",
                                       {.exclusive = true}, 0, false);
        db::WorkArea& t = *db::areas().area(a);
        t.set_order(1);
        for (int i = 1; i <= kLines; ++i) {
            t.append_blank();
            db::put_field(t, "material", Value("TOWAR" + std::to_string(i)));
            db::put_field(t, "magazyn", Value(1, 3, 0));
            // The figures of a row agree with each other: 2 pieces at 10.00 make 20.00, and the
            // tax of 4.60 is 23% of that.
            db::put_field(t, "ilosc", Value(2.0, 13, 5));
            db::put_field(t, "cena_sp", Value(10.0, 13, 2));
            db::put_field(t, "wartosc_p", Value(20.0, 15, 2));
            db::put_field(t, "kw_podatku", Value(4.6, 15, 2));
            db::put_field(t, "vat_symbol", Value("S"));
        }
        t.table().flush_record();
        db::_db_unlock(0);
        auto set = [](const char* n, Value v) { memvar::declare_public(n) = std::move(v); };
        set("_faktura", Value(3));
        for (const char* f : {"czy_fakt", "mozna_zmienic", "p_vat", "_czy_vat", "no_stany"})
            set(f, Value(true));
        for (const char* f :
             {"czy_parag", "czy_kasa", "czy_edycja", "czy_oferta", "czy_zamowienie", "f_zalicz",
              "wprow", "return2", "return3", "pierwszy", "sp_paliwa", "sp_ceny", "wtor_dost",
              "czy_opak", "nie_pytaj", "sp_bon", "_czy_jest", "trzeba_wtorny"})
            set(f, Value(false));
        for (const char* f : {"rek_num", "_dostawa", "sp_axiscom", "sp_cz_kres", "sp_ilosc"})
            set(f, Value(0));
        for (const char* f : {"_typ", "_dokument", "_odnosnik", "text_cz_kres", "tekst_st",
                              "os_panstwo", "kasowane"})
            set(f, Value(""));
        set("_data_dost", Value(Date()));
        set("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));
        set("old_stawki", Value::array());
        set("new_stawki", Value::array());
        // Declared but left without a value, unlike the groups above, which start as a logical, a
        // number or a text.
        for (const char* f : {"zn_Mat", "zn_Mag", "nCena"}) set(f, Value());
        set("p_query", Value(1));
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    // The caller queues the keys first, ending with those that leave the editor. The editor
    // receives only numbers, so the work table is selected and put on its first line beforehand;
    // each run therefore starts from the same place.
    void run() {
        db::WorkArea& t = *db::areas().find("tymczas");
        db::areas().select_area(t.number());
        t.go_top();
        sales::ed_fakt(8, 1, 20, 78);
    }
};

// Built on the first call and shared by both benchmarks. The rows are not filled again between
// runs, so a run starts from whatever the one before left in them.
Document& document() {
    static Document d;
    return d;
}

// Needs at least one key counted, as the totals are divided by it. For example, 404 records over
// 202 keys give 2.0; "keys" itself is the total over all iterations.
void report(benchmark::State& state, uint64_t reads, uint64_t index, uint64_t keys_total) {
    state.counters["records_per_key"] =
        benchmark::Counter(static_cast<double>(reads) / static_cast<double>(keys_total));
    state.counters["index_reads_per_key"] =
        benchmark::Counter(static_cast<double>(index) / static_cast<double>(keys_total));
    state.counters["keys"] = benchmark::Counter(static_cast<double>(keys_total));
}

// Down through 200 lines of the document.
void BM_ItemsMoveDown(benchmark::State& state) {
    // Fetched before the loop, so building the document is neither timed nor counted.
    Document& d = document();
    uint64_t reads = 0, index = 0, keys = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) d.keys().key(term::K_DOWN);
        d.keys().keys({term::K_ESC, term::K_ENTER});
        // The counters only run on, so the cost is a difference. It takes in opening and leaving
        // the editor too, spread over the keys.
        const uint64_t before = db::records_read(), before_index = db::index_reads();
        d.run();
        reads += db::records_read() - before;
        index += db::index_reads() - before_index;
        // 200 moves down, Esc and Enter.
        keys += 202;
    }
    report(state, reads, index, keys);
}
BENCHMARK(BM_ItemsMoveDown)->Unit(benchmark::kMillisecond);

// The price of 50 lines typed in the price column (digit, Enter) and the cursor moved down.
void BM_ItemsEditPrice(benchmark::State& state) {
    Document& d = document();
    uint64_t reads = 0, index = 0, keys = 0;
    for (auto _ : state) {
        for (int i = 0; i < 5; ++i) d.keys().key(term::K_RIGHT);
        for (int i = 0; i < 50; ++i) {
            d.keys().type("7").key(term::K_ENTER);
            d.keys().keys({term::K_LEFT, term::K_DOWN});  // back from the value to the price
        }
        d.keys().keys({term::K_ESC, term::K_ENTER});
        const uint64_t before = db::records_read(), before_index = db::index_reads();
        d.run();
        reads += db::records_read() - before;
        index += db::index_reads() - before_index;
        // Five moves to the price column, four keys for each of 50 lines and two to leave: 207.
        keys += 5 + 50 * 4 + 2;
    }
    report(state, reads, index, keys);
}
BENCHMARK(BM_ItemsEditPrice)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The tables close before the process's own state is torn down at exit.
    platform::db::areas().close_all();
    return 0;
}
