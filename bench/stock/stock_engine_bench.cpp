// The save of a 100-line sales document with the lot (FIFO) analysis on a large register:
// 100 goods items with 1 000 purchase-price lots each among 20 000 other goods. Each iteration
// is one whole save through the journal (file locks, journal, stock by movement kind, lot
// shares, replay); the counters give the records read and written per document.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/demo_station.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/io_counts.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "stock/journal/journal.h"
#include "stock/stock.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace suite = platform::suite;

// The register comes to 120 100 rows: 20 000 single cards, plus 100 cards with 1 000 lots each.
constexpr int kGoods = 100;
constexpr int kLots = 1000;
constexpr int kOtherGoods = 20000;

// The number is padded with zeros, so goods(7) gives "BEN00007". build() and save() both take
// their codes from here, so a document line names goods that exist in the register.
std::string goods(int i) {
    char b[16];
    std::snprintf(b, sizeof b, "BEN%05d", i);
    return b;
}

void build(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    suite::DocKind fa;
    // The blank after "Fa" belongs to the symbol; save() writes the same three characters into the
    // header's dokument field.
    fa.symbol = "Fa ";
    fa.nazwa = "Faktura";
    fa.oper_kier = std::string("-");
    fa.magazyn = std::string("T");
    suite::add_document_kinds("0001", "1", {fa});
    const std::string folder = platform::fs::map_path(suite::przeds_path("0001"));
    suite::append_to_table(folder, "STAN_MAG", [](db::WorkArea& w) {
        // Each call appends a row and leaves the area on it, so a caller can go on to fill further
        // fields of that same row.
        auto base = [&](const std::string& mat, const char* filt, double cena, double ilosc) {
            suite::append(w);
            suite::put(w, "przeds", Value("0001"));
            suite::put(w, "zaklad", Value("1"));
            suite::put(w, "filt", Value(filt));
            suite::put(w, "material", Value(mat));
            suite::put(w, "magazyn", Value(1));
            suite::put(w, "cena", Value(cena));
            suite::put(w, "ilosc", Value(ilosc));
            suite::put(w, "grupa", Value("t"));
        };
        for (int i = 0; i < kOtherGoods; ++i) base("INNY" + std::to_string(i), "11", 0, 5);
        for (int g = 0; g < kGoods; ++g) {
            // The card holds the sum of its lots: 1 000 lots of 1 000 pieces make 1 000 000.
            // Change the lot quantity below and this figure has to follow.
            base(goods(g), "11", 0, 1000.0 * kLots);
            for (int l = 0; l < kLots; ++l) {
                // Every lot has a price of its own, from 1.00 for the first to 10.99 for the last.
                base(goods(g), "0 ", 1 + l * 0.01, 1000);
                // The base() call just above left its new row current, and this date goes into it.
                // Lots are one day apart from 1 January 2020, so the last is dated 26 September
                // 2022, before the document date of 15 March 2024 set in Run.
                suite::put(w, "data_fifo",
                           Value(platform::Date{platform::make_date(2020, 1, 1).jd + l}));
            }
        }
    });
    db::areas().close_all();
}

// The folders, the open tables and the document counter that all iterations share. The two folders
// are members declared ahead of the constructor body, so they exist before build() fills the first
// and the working table is created in the second.
struct Run {
    zel_test::TempDir dir{"zel-bench-stock"};
    zel_test::TempDir work{"zel-bench-stock-work"};
    int next = 0;
    Run() {
        platform::term::install_virtual();
        build(dir.path());
        zel_bench::start_demo_station(dir.path());
        // Only the first pair spells out its type; the list's element type is deduced from it and
        // the bare braces after it convert to that.
        for (auto [n, v] : {std::pair<const char*, Value>{"_wer_fifo", Value("36.08b")},
                            {"sp_ceny", Value(false)},
                            {"_data_dok", Value(platform::make_date(2024, 3, 15))},
                            {"sp_cena_sp", Value(1)},
                            {"sp_ktora", Value(false)},
                            {"p_vat", Value(true)},
                            {"sp_stawki", Value(1)}})
            platform::memvar::declare_public(n) = v;
        db::_open_set("STAN_MAG|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT", "");
        const suite::TableSchema* s = suite::find_schema("TYMCZAS");
        suite::create_table(work.path(), *s);
        db::areas().open(suite::table_file(work.path(), "TYMCZAS"), "tymczas", {.exclusive = true},
                         0, false);
    }
    void put(db::WorkArea& w, const char* f, const Value& v) { db::put_field(w, f, v); }
    // Saves one document and returns false at the first step refused. The order matters: table
    // locks, journal opened, header, then for each line its working row, journal row, stock update
    // and lot analysis, and last the replay.
    bool save() {
        // Counts up on every call, so the documents of a run are numbered 1, 2, 3 and so on. The
        // same text ties together the header, each line and the lot context.
        const std::string odn = platform::str(++next, 6);
        for (const char* t : {"NAGLOWEK", "POZYCJE", "STAN_MAG"}) {
            // _file_lock() is given no table, so the guard has to select the area first.
            db::AreaGuard g(db::areas().find(t)->number());
            if (!db::_file_lock()) return false;
        }
        if (!stock::old_trans(Value("0001"), Value(false)) || !stock::zaloz_trans(Value(false)))
            return false;
        bool juz_jest = false;
        stock::nagl2tran(stock::kOpAppend, odn, juz_jest);
        db::WorkArea& jn = *db::areas().find("TRANNAGL");
        put(jn, "przeds", Value("0001"));
        put(jn, "zaklad", Value("1"));
        put(jn, "odnosnik", Value(odn));
        put(jn, "dokument", Value("Fa "));
        put(jn, "numer", Value(odn));
        db::WorkArea& t = *db::areas().find("tymczas");
        // Emptied once per document, not per line: the working table grows to 100 rows, with the
        // row of the current line last.
        t.table().zap();
        for (int g = 0; g < kGoods; ++g) {
            {
                // The inner block ends this selection before the journal is called below.
                db::AreaGuard sel(t.number());
                t.append_blank();
                put(t, "material", Value(goods(g)));
                put(t, "magazyn", Value(1));
                // A line takes 1 500 pieces and a full lot holds 1 000, so no single lot can cover
                // it.
                put(t, "ilosc", Value(1500.0));
                put(t, "grupa", Value("t"));
                put(t, "nr_poz_gl", Value(platform::str(g + 1, 5)));
            }
            stock::rek2tran("POZYCJE", stock::kOpAppend);
            db::WorkArea& jp = *db::areas().find("TRANPOZ");
            put(jp, "przeds", Value("0001"));
            put(jp, "zaklad", Value("1"));
            put(jp, "odnosnik", Value(odn));
            put(jp, "nr_poz", Value(platform::str(g + 1, 5)));
            put(jp, "nr_poz_gl", Value(platform::str(g + 1, 5)));
            put(jp, "material", Value(goods(g)));
            put(jp, "magazyn", Value(1));
            put(jp, "ilosc", Value(1500.0));
            put(jp, "cena_sp", Value(10.0));
            put(jp, "cena_pobon", Value(10.0));
            put(jp, "vat_symbol", Value("A"));
            // The call is told only the kind of movement, not the goods, so the working and
            // journal rows above must be filled before it.
            if (!stock::akt_st_tow("rozchod")) return false;
            // A fresh context for each line, so nothing carries over from the line before. Its
            // goods, quantity, warehouse and line number repeat the journal row, and the value is
            // 1 500 x 10 = 15 000.
            stock::LotContext c;
            c._operacja = "rozchod";
            c._mater = goods(g);
            c._ilosc = 1500;
            c._mag = 1;
            c._odn = odn;
            c._n_p = platform::str(g + 1, 5);
            c._cena_s = c._cena_pb = 10;
            c._wart = 15000;
            c.gr_kontr = Value("1");
            c.st_vat = std::string("A");
            if (!stock::analiza_stanow(c)) return false;
        }
        // Marked only after all 100 lines are in the journal, and before the replay.
        stock::zazn_wyk(stock::kStageComplete);
        // The result is kept rather than returned at once, so the unlock below runs whether or not
        // the replay succeeded, and the locks last until it is over.
        const bool ok = stock::wpisz_trans(Value("0001"), Value(false), Value(true));
        db::_db_unlock(2);
        return ok;
    }
};

Run* g_run = nullptr;

void BM_SaveDocumentWithLotAnalysis(benchmark::State& state) {
    // Building the register happens before the timing loop starts, so it is not measured. A later
    // run of the benchmark in the same process finds the register as the earlier saves left it.
    if (!g_run) g_run = new Run;
    Run& run = *g_run;
    uint64_t reads = 0, writes = 0, docs = 0;
    for (auto _ : state) {
        // The counters run on for the whole process, so each save is charged the difference
        // between two readings; the build and the station's start stay out.
        const uint64_t r0 = db::records_read(), w0 = db::records_written();
        if (!run.save()) {
            state.SkipWithError("save refused");
            break;
        }
        reads += db::records_read() - r0;
        writes += db::records_written() - w0;
        ++docs;
    }
    // With the first save refused docs is still 0, and the division is skipped.
    if (docs) {
        state.counters["record_reads_per_doc"] = static_cast<double>(reads) / docs;
        state.counters["record_writes_per_doc"] = static_cast<double>(writes) / docs;
    }
}
// The count is fixed because every save uses up stock: 20 documents take 30 000 of the 1 000 000
// pieces of each item, so the lots cannot run out.
BENCHMARK(BM_SaveDocumentWithLotAnalysis)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The tables close before their folders go.
    db::areas().close_all();
    // When the command line selects no benchmark the pointer is still null, and deleting it does
    // nothing.
    delete g_run;
    benchmark::Shutdown();
    return 0;
}
