// The postings that follow a document's save, each timed on its own: a 5-line sales invoice
// saved through WRITE_ALL and a 5-line purchase receipt through ZAPIS_DAN, on a register that
// already holds thousands of documents (headers, book entries, VAT entries, settlements and
// finance-accounting entries), with the posting switches on as a user runs them and the
// questions answered by the settings.
//
// Each document is saved once with every posting off (the document write) and once with only
// one posting on: the book (KSIEGA), the VAT register, settlements (ROZRACH) or
// finance-accounting (FK_DOK, FK_OBR); and once with all of them. A posting's own time is its
// save's time less the document write's, both measured in this run; the report prints it after
// the ratios. The peer is one record appended and forced to disk in the same folder. Goal: each
// posting under 30 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/save_register.h"
#include "bench/support/bench_support.h"
#include "bench/support/demo_station.h"
#include "platform/core/strings.h"
#include "platform/suite/vat_rates.h"
#include "warehouse/warehouse.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

constexpr int kDocuments = 5000;  // documents already in the register
constexpr int kLines = 5;
constexpr int kOtherGoods = 2000;

std::string goods(int i) {
    return "POZ" + std::to_string(i);
}

// Puts a value in a field the table has (the ledgers differ in their fields).
void put_if(db::WorkArea& w, const char* field, const Value& v) {
    if (w.field_index(field) >= 0) w.put(w.field_index(field), v);
}

// The documents already saved and posted: a header of each, a book entry, a VAT entry, a
// settlement and a finance-accounting entry under its reference, spread over two years.
void fill_register(const std::string& folder) {
    auto each = [&](const char* table, const std::function<void(db::WorkArea&, int)>& rec) {
        suite::append_to_table(folder, table, [&](db::WorkArea& w) {
            for (int i = 1; i <= kDocuments; ++i) {
                suite::append(w);
                put_if(w, "przeds", Value("0001"));
                put_if(w, "zaklad", Value("1"));
                put_if(w, "odnosnik", Value(platform::str(500000 + i, 6)));
                put_if(w, "kontrahent", Value(platform::str(1 + i % 50, 6)));
                put_if(w, "nr_dowodu", Value(std::to_string(i) + "/2023"));
                const platform::Date d{platform::make_date(2022, 1, 1).jd + i % 700};
                put_if(w, "data", Value(d));
                put_if(w, "data_dok", Value(d));
                rec(w, i);
            }
        });
    };
    each("NAGLOWEK", [](db::WorkArea& w, int i) {
        put_if(w, "dokument", Value(i % 3 ? "Fa " : "Pz "));
        put_if(w, "lp", Value(i));
        put_if(w, "do_vat", Value(1));
    });
    each("KSIEGA", [](db::WorkArea& w, int i) {
        put_if(w, "lp", Value(i));
        put_if(w, "kwota", Value(100.0 + i % 97));
    });
    each("VAT", [](db::WorkArea& w, int i) {
        put_if(w, "rodzaj", Value(i % 3 ? "SP" : "ZV"));
        put_if(w, "netto_bezp", Value(100.0 + i % 97));
        put_if(w, "vat_bezp", Value(23.0));
    });
    each("ROZRACH", [](db::WorkArea& w, int i) {
        put_if(w, "wartosc", Value(123.0 + i % 97));
        put_if(w, "do_zaplaty", Value(i % 4 ? 0.0 : 123.0));
    });
    each("FK_DOK", [](db::WorkArea& w, int i) {
        put_if(w, "rodzaj", Value(i % 3 ? "S" : "Z"));
        put_if(w, "kwota", Value(100.0 + i % 97));
    });
}

void build(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    suite::DocKind fa;
    fa.symbol = "Fa ";
    fa.nazwa = "Faktura";
    fa.oper_kier = "-";
    fa.magazyn = "T";
    fa.rodz_ewid = "SP";
    fa.ksiega = fa.fk = fa.rozrach = "1";
    suite::DocKind pz;
    pz.symbol = "Pz ";
    pz.nazwa = "Przyjecie zewnetrzne";
    pz.oper_kier = "z";
    pz.magazyn = "3";
    pz.ksiega = pz.fk = pz.rozrach = "1";
    suite::DocKind fo;
    fo.symbol = "Fo ";
    fo.nazwa = "Faktura obca";
    fo.oper_kier = "z";
    fo.magazyn = "5";
    fo.rodz_ewid = "ZV";
    suite::add_document_kinds("0001", "1", {fa, pz, fo});
    const std::string folder = platform::fs::map_path(suite::przeds_path("0001"));
    suite::append_to_table(folder, "STAN_MAG", [](db::WorkArea& w) {
        auto rec = [&](const std::string& mat, const char* filt, double cena, double ilosc) {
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
        for (int i = 0; i < kOtherGoods; ++i) rec("INNY" + std::to_string(i), "11", 0, 5);
        for (int g = 0; g < kLines; ++g) {
            rec(goods(g), "11", 0, 1e6);
            for (int l = 0; l < 10; ++l) {
                rec(goods(g), "0 ", 1 + l * 0.01, 1e5);
                suite::put(w, "data_fifo",
                           Value(platform::Date{platform::make_date(2020, 1, 1).jd + l}));
            }
        }
    });
    // The net value of every line goes to account 700 on a sale, 300 on a purchase.
    suite::append_to_table(folder, "MATKONTA", [](db::WorkArea& w) {
        for (int g = 0; g < kLines; ++g)
            for (const char* op : {"s", "z"}) {
                suite::append(w);
                suite::put(w, "przeds", Value("0001"));
                suite::put(w, "zaklad", Value("1"));
                suite::put(w, "rok", Value("2024"));
                suite::put(w, "klucz", Value(platform::padr(goods(g), 13) + platform::str(1, 3)));
                suite::put(w, "konto", Value(*op == 's' ? "700" : "300"));
                suite::put(w, "operacja", Value(op));
                suite::put(w, "strona", Value("m"));
                suite::put(w, "procent", Value(100));
                suite::put(w, "kod_kwoty", Value(0));
            }
    });
    fill_register(folder);
    db::areas().close_all();
}

// Which postings a save runs.
enum Postings { kNone, kBook, kVat, kSettlement, kFinance, kAll };
const char* const kSwitch[] = {nullptr, "sp_ksieg", "sp_vat", "sp_rozr", "sp_fk"};

struct Register {
    zel_test::TempDir dir{"zel-bench-postings"};
    zel_test::TempDir work{"zel-bench-postings-work"};
    Register() {
        platform::term::install_virtual();
        build(dir.path());
        zel_bench::start_demo_station(dir.path());
        for (auto [n, v] : std::initializer_list<std::pair<const char*, Value>>{
                 {"_wer_fifo", Value("36.08b")},
                 {"sp_ceny", Value(false)},
                 {"sp_cena_sp", Value(1)},
                 {"sp_ktora", Value(false)},
                 {"sp_stawki", Value(1)},
                 {"sp_reszta", Value(false)},
                 {"_wrk_ryczalt", Value(false)},
                 {"p_ryczalt", Value(false)},
                 {"sp_dodfk", Value(false)},
                 {"sp_kontr", Value(1)},
                 {"sp_rr_dane", Value(1)},
                 {"sp_wyb_kwal", Value(1)},
                 {"sp_fktowar", Value(2)},
                 {"sp_zaplac", Value(0)},
                 {"sp_zamfakt", Value(0)},
                 {"sp_cfk", Value(1)},
                 {"sp_lustrz", Value(0)},
                 {"sp_kntopak", Value(false)},
                 {"p_query", Value(1)},
                 {"pikoperator", Value("TESTER")},
                 {"pik_data", Value(platform::make_date(2024, 3, 15))}})
            mv::declare_public(n) = v;
        for (const char* f :
             {"_wrk_vat", "p_vat", "_wrk_ksiega", "p_ksiega", "_wrk_rozrach", "_wrk_fk", "p_fk"})
            mv::declare_public(f) = Value(true);
        db::_open_set("STAN_MAG|ID_MAGAZ|SKLADNIK|POZYCJE|NAGLOWEK|DOKUMENT", "");
        db::_open_set(
            "KONTRAHE | VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS | ROZRACH | PLATNOSC | FK_DOK | "
            "FK_OBR | FK_STAT | MATKONTA | WALUTY",
            "");
        db::_open_local(suite::config_folder(), "PRZEDS", "przeds");
        const suite::TableSchema* s = suite::find_schema("TYMCZAS");
        suite::create_table(work.path(), *s);
        db::areas().open(suite::table_file(work.path(), "TYMCZAS"), "tymczas", {.exclusive = true},
                         0, false);
        // The peer's table: a copy of the work table's layout in the data folder, shared.
        std::filesystem::create_directories(dir.path() + "/peer");
        suite::create_table(dir.path() + "/peer", *s);
        db::areas().open(suite::table_file(dir.path() + "/peer", "TYMCZAS"), "peer", {}, 0, false);
    }
    // The posting switches: every one on, none, or only the one asked.
    static void switches(Postings p) {
        for (int i = kBook; i <= kFinance; ++i)
            mv::declare_public(kSwitch[i]) = Value(p == kAll || p == i ? 1 : 3);
    }
    static void lines(bool purchase) {
        db::WorkArea& t = *db::areas().find("tymczas");
        db::AreaGuard sel(t.number());
        t.table().zap();
        for (int g = 0; g < kLines; ++g) {
            t.append_blank();
            db::put_field(t, "material", Value(goods(g)));
            db::put_field(t, "magazyn", Value(1));
            db::put_field(t, "ilosc", Value(3.0));
            db::put_field(t, "grupa", Value("t"));
            db::put_field(t, "vat_symbol", Value("S"));
            db::put_field(t, "wartosc_p", Value(30.0));
            db::put_field(t, "kw_podatku", Value(6.9));
            if (purchase) {
                db::put_field(t, "cena", Value(10.0));
                db::put_field(t, "old_cena", Value(10.0));
                db::put_field(t, "odl_vat", Value("P"));
            } else {
                db::put_field(t, "cena_sp", Value(10.0));
                db::put_field(t, "cena_pobon", Value(10.0));
                db::put_field(t, "wart_obl", Value(30.0));
            }
        }
    }
    // What the header form leaves for a document passed on by an operator.
    static void passed_on() {
        mv::assign("bylo_f10", Value(true));
        mv::assign("_data_plat", Value(platform::make_date(2024, 3, 29)));
        mv::assign("_forma_plat", Value("przelew"));
    }
    std::unique_ptr<mv::PrivateScope> invoice() {
        auto scope = save_bench::new_invoice_state(platform::make_date(2024, 3, 15));
        mv::assign("nSeryjny", Value(0));
        mv::assign("czy_ksieg", Value(true));
        mv::assign("_skrot", Value("KLIENT"));
        mv::assign("_czy_vat", Value(true));
        passed_on();
        lines(false);
        mv::assign("global_wart", Value(30.0 * kLines));
        mv::assign("global_podat", Value(6.9 * kLines));
        return scope;
    }
    std::unique_ptr<mv::PrivateScope> purchase() {
        auto scope = save_bench::new_purchase_state(platform::make_date(2024, 3, 15));
        mv::assign("_dok_obcy", Value("Fo "));
        mv::assign("_nr_obcy", Value("FZ " + std::to_string(++purchases) + "/2024"));
        passed_on();
        lines(true);
        mv::assign("_kw_podatku", Value(6.9 * kLines));
        return scope;
    }
    int purchases = 0;
};

Register* g_register = nullptr;
Register& reg() {
    if (!g_register) g_register = new Register;
    return *g_register;
}

// One save per iteration: the editor state and lines made untimed, the save timed.
template <typename Prepare, typename Save>
void time_saves(benchmark::State& state, Prepare prepare, Save save) {
    Register& r = reg();
    const Postings p = static_cast<Postings>(state.range(0));
    Register::switches(p);
    const char* const ledgers[] = {"ksiega", "vat", "rozrach", "fk_dok", "fk_obr"};
    uint32_t before[5];
    for (int i = 0; i < 5; ++i) before[i] = db::areas().find(ledgers[i])->table().record_count();
    const uint64_t s0 = platform::fileio::syncs_done();
    for (auto _ : state) {
        state.PauseTiming();
        auto scope = prepare(r);
        state.ResumeTiming();
        if (!save(p)) {
            state.SkipWithError("save refused");
            break;
        }
        state.PauseTiming();
        scope.reset();
        state.ResumeTiming();
    }
    // What each document added to the ledgers (the posting ran) and the files it forced.
    const double docs = static_cast<double>(state.iterations());
    for (int i = 0; i < 5; ++i)
        state.counters[ledgers[i]] =
            (db::areas().find(ledgers[i])->table().record_count() - before[i]) / docs;
    state.counters["fsyncs"] = static_cast<double>(platform::fileio::syncs_done() - s0) / docs;
    Register::switches(kAll);
}

void BM_SaleSave(benchmark::State& state) {
    time_saves(
        state, [](Register& r) { return r.invoice(); },
        [](Postings p) {
            return sales::write_all(Value(p == kNone ? "nie" : "tak"), Value(false), Value());
        });
}

void BM_PurchaseSave(benchmark::State& state) {
    time_saves(
        state, [](Register& r) { return r.purchase(); },
        [](Postings) { return warehouse::zapis_dan(false, false, ""); });
}

// The peer: one record appended to a shared table and forced to disk.
void BM_ForcedAppend(benchmark::State& state) {
    db::WorkArea& w = *db::areas().find("peer");
    (void)reg();
    for (auto _ : state) {
        db::AreaGuard sel(w.number());
        w.append_blank();
        db::put_field(w, "material", Value("PEER"));
        w.table().flush(true);
        w.table().unlock_all();
    }
}

void postings_args(benchmark::internal::Benchmark* b) {
    for (int p = kNone; p <= kAll; ++p) b->Arg(p);
    b->Unit(benchmark::kMillisecond)->Iterations(30);
}
BENCHMARK(BM_SaleSave)->Apply(postings_args);
BENCHMARK(BM_PurchaseSave)->Apply(postings_args);
BENCHMARK(BM_ForcedAppend)->Unit(benchmark::kMillisecond)->Iterations(200);

const char* const kNames[] = {"document write",     "book",        "VAT register", "settlements",
                              "finance-accounting", "all postings"};

// The ratios, then each posting's own time: its save's less the document write's.
class PostingsReporter : public zel_bench::RatioReporter {
  public:
    using RatioReporter::RatioReporter;
    void ReportRuns(const std::vector<Run>& runs) override {
        RatioReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration && r.iterations > 0)
                ms_[r.run_name.function_name][r.run_name.args] = {
                    r.real_accumulated_time * 1e3 / static_cast<double>(r.iterations),
                    r.cpu_accumulated_time * 1e3 / static_cast<double>(r.iterations)};
    }
    void Finalize() override {
        RatioReporter::Finalize();
        std::printf(
            "\nEach posting's own time: its save less the document write (ms, wall and CPU):\n");
        for (const auto& [bench, by_arg] : ms_) {
            auto none = by_arg.find("0");
            if (none == by_arg.end()) continue;
            std::printf("  %s: document write %.2f wall, %.2f CPU\n", bench.c_str(),
                        none->second.first, none->second.second);
            for (int p = kBook; p <= kAll; ++p) {
                auto it = by_arg.find(std::to_string(p));
                if (it != by_arg.end())
                    std::printf("    %-20s %7.2f wall %7.2f CPU\n", kNames[p],
                                it->second.first - none->second.first,
                                it->second.second - none->second.second);
            }
        }
        std::fflush(stdout);
    }

  private:
    std::map<std::string, std::map<std::string, std::pair<double, double>>> ms_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::vector<zel_bench::Peer> peers;
    for (const char* b : {"BM_SaleSave", "BM_PurchaseSave"})
        for (int p = kNone; p <= kAll; ++p)
            peers.push_back(
                {std::string(b) + "/" + std::to_string(p), "BM_ForcedAppend", kNames[p]});
    PostingsReporter reporter(std::move(peers));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The tables close before their folders go.
    db::areas().close_all();
    delete g_register;
    benchmark::Shutdown();
    return 0;
}
