// The stock reports on the large data folder (100 000 goods cards, 100 000 invoices of 10 items,
// POZYCJE 1 000 000 records over 2024): the stock on a date over every goods card of the branch
// (the report's row routine on each card, as the report generator walks them), the customer
// goods turnover of a year and the short turnover statement of one month printed to a report
// file. Goal: the stock on a date and the customer turnover each under 1 s, within 3x of the
// same query written for SQLite over the same rows (copied once into an SQLite file with the
// indexes the queries use) in the same run, and under 100 MB. The counters give the rows, the
// records read and the peak resident memory of the process during the report (peak_MB: the
// program's own memory and the file pages it has mapped; the folder is built by a child process,
// and each report is best measured in a process of its own, --benchmark_filter=<report>).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/support/bench_support.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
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
        // Built by a child process, so that this process starts the reports as the program
        // does, on a folder it has not read yet: the peak memory of a report is then what the
        // program holds for it, not what building the folder left behind.
        const pid_t child = ::fork();
        if (child == 0) {
            suite::build_demo(suite::large_size());
            db::areas().close_all();
            std::fflush(nullptr);
            ::_exit(0);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the large folder could not be built\n");
            std::abort();
        }
        // The new files written out to the disk first: their writing back would otherwise
        // fall into the first report measured.
        ::sync();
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

// The peak resident memory of the process since the last reset_peak (the building of the folder
// before the first report stays out of it), in MB.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double status_mb(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(line.find(':') + 1)) / 1024.0;
    return 0;
}
double peak_mb() {
    return status_mb("VmHWM:");
}
// The peak, and at the report's end the process's own memory (own_MB) and the pages of table
// files it has mapped (file_MB: the system's cache of the files, shared with every process).
void memory_counters(benchmark::State& state) {
    state.counters["peak_MB"] = peak_mb();
    state.counters["own_MB"] = status_mb("RssAnon:");
    state.counters["file_MB"] = status_mb("RssFile:");
}

// The stock on 30 June 2024 of every goods card of the branch.
void BM_StockOnDate(benchmark::State& state) {
    folder();
    reset_peak();
    stock::KindTable kinds;
    stock::build_kind_table(kinds);
    double rows = 0;
    for (auto _ : state) {
        zel_bench::profile(true);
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
        zel_bench::profile(false);
    }
    state.counters["rows"] = rows;
    memory_counters(state);
}

// The short turnover statement of March 2024, all kinds, with day sums, to a report file.
void BM_TurnoverMonth(benchmark::State& state) {
    folder();
    reset_peak();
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
    memory_counters(state);
}

// The customer goods turnover of the year 2024: for every customer of the enterprise its
// documents of the year walked and their items written into the goods rows of the work table,
// as the selection generator's row action does for each chosen customer. Gives the rows made
// and the records read.
struct TurnoverDone {
    double customers = 0, rows = 0, records_read = 0;
};
TurnoverDone customer_turnover(stock::KindTable& kinds) {
    TurnoverDone done;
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
    // The generator's run treats every customer of the enterprise: the report knows so.
    kinds.customers_chosen = 0;
    for (k.seek(Value(suite::przeds()), true);
         !k.eof() && db::field_text(k, "przeds") == suite::przeds(); k.skip(1))
        ++kinds.customers_chosen;
    for (k.seek(Value(suite::przeds()), true);
         !k.eof() && db::field_text(k, "przeds") == suite::przeds(); k.skip(1)) {
        h.seek(Value(suite::przeds() + suite::zaklad() + db::field_text(k, "kontrahent") +
                     "A20240101"),
               true);
        stock::zapis_obrotow(kinds);
        ++done.customers;
    }
    done.rows = db::areas().find("kontr_tow")->table().record_count();
    // The generator's step after the run gives back what the run read.
    kinds.forget_run();
    // The walk fills the work table with its tags' upkeep put off: the close builds them,
    // as the summing after the walk does at its first seek in the program.
    db::_close_only("kontr_tow");
    done.records_read = static_cast<double>(db::records_read() - r0);
    return done;
}

void BM_CustomerTurnoverYear(benchmark::State& state) {
    folder();
    db::_open_set("ZAKLAD|GRUPY|MATGRUPY", "");
    stock::KindTable kinds;
    stock::customer_kind_table(kinds);
    reset_peak();
    TurnoverDone done;
    for (auto _ : state) {
        zel_bench::profile(true);
        done = customer_turnover(kinds);
        zel_bench::profile(false);
    }
    state.counters["records_read"] = done.records_read;
    state.counters["customers"] = done.customers;
    state.counters["rows"] = done.rows;
    memory_counters(state);
}

// The same rows in SQLite, copied once from the large folder's tables: the branch's goods cards
// (STAN_MAG, filt "11"), the headers (NAGLOWEK) and items (POZYCJE) of enterprise 0001, the
// customers and the document kinds with their signs, each table with the indexes its query
// uses, as the tags serve the reports.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

struct Statement {
    sqlite3* db;
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* d, const char* sql) : db(d) {
        check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    }
    ~Statement() { sqlite3_finalize(st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    void text(int i, const std::string& s) {
        sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    }
    void number(int i, double v) { sqlite3_bind_double(st, i, v); }
    void integer(int i, int64_t v) { sqlite3_bind_int64(st, i, v); }
    void insert() {
        check(sqlite3_step(st), db);
        sqlite3_reset(st);
    }
};

// Each record of an open table (deleted ones left out) through a work area: fn(area).
template <class Fn>
void each_record(const char* alias, Fn fn) {
    db::WorkArea& w = *db::areas().find(alias);
    db::AreaGuard g(w.number());
    db::KeepArea keep(&w);
    const uint32_t n = w.table().record_count();
    for (uint32_t r = 1; r <= n; ++r) {
        w.go_to(r);
        if (!w.table().deleted()) fn(w);
    }
}

const std::string& sqlite_copy(const stock::KindTable& kinds) {
    static std::string path;
    if (!path.empty()) return path;
    path = zel_bench::scratch_folder() + "/reports.sqlite";
    sqlite3* db;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db,
                       "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;"
                       "CREATE TABLE kinds(dokument TEXT PRIMARY KEY, znak REAL, typ INTEGER);"
                       "CREATE TABLE stan_mag(material TEXT, magazyn INTEGER, cena REAL, "
                       " ilosc REAL, cena1 REAL, cena2 REAL, cena3 REAL, vat REAL);"
                       "CREATE TABLE naglowek(odnosnik TEXT, dokument TEXT, data_dok INTEGER, "
                       " kontrahent TEXT, aktualny INTEGER, czy_nic INTEGER, status INTEGER);"
                       "CREATE TABLE pozycje(odnosnik TEXT, nr_poz TEXT, material TEXT, "
                       " magazyn INTEGER, data_dok INTEGER, cena REAL, ilosc REAL, "
                       " il_analit REAL, grupa TEXT, wartosc REAL, podatek REAL);"
                       "CREATE TABLE kontrahe(kontrahent TEXT PRIMARY KEY, nazwa TEXT);"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db);
    {
        Statement k(db, "INSERT INTO kinds VALUES(?,?,?)");
        for (size_t i = 0; i < kinds.doki.size(); ++i) {
            k.text(1, kinds.doki[i]);
            k.number(2, kinds.te_znaki[i] == 0 ? 1 : kinds.te_znaki[i]);
            k.integer(3, kinds.typy_doki[i]);
            k.insert();
        }
    }
    const std::string przeds = suite::przeds(), zaklad = suite::zaklad();
    auto ours = [&](db::WorkArea& w) {
        return db::field_text(w, "przeds") == przeds && db::field_text(w, "zaklad") == zaklad;
    };
    auto jd = [](db::WorkArea& w, const char* f) {
        const Value v = db::field_value(w, f);
        return v.is_date() ? v.date().jd : 0;
    };
    {
        Statement s(db, "INSERT INTO stan_mag VALUES(?,?,?,?,?,?,?,?)");
        each_record("stan_mag", [&](db::WorkArea& w) {
            if (!ours(w) || db::field_text(w, "filt") != "11") return;
            s.text(1, db::field_text(w, "material"));
            s.integer(2, static_cast<int64_t>(db::field_num(w, "magazyn")));
            s.number(3, db::field_num(w, "cena"));
            s.number(4, db::field_num(w, "ilosc"));
            s.number(5, db::field_num(w, "cena1"));
            s.number(6, db::field_num(w, "cena2"));
            s.number(7, db::field_num(w, "cena3"));
            s.number(8, 23);
            s.insert();
        });
    }
    {
        Statement s(db, "INSERT INTO naglowek VALUES(?,?,?,?,?,?,?)");
        each_record("naglowek", [&](db::WorkArea& w) {
            if (!ours(w)) return;
            s.text(1, db::field_text(w, "odnosnik"));
            s.text(2, db::field_text(w, "dokument"));
            s.integer(3, jd(w, "data_dok"));
            s.text(4, db::field_text(w, "kontrahent"));
            s.integer(5, db::field_value(w, "aktualny").as_log(false));
            s.integer(6, db::field_value(w, "czy_nic").as_log(false));
            s.integer(7, static_cast<int64_t>(db::field_num(w, "status")));
            s.insert();
        });
    }
    {
        Statement s(db, "INSERT INTO pozycje VALUES(?,?,?,?,?,?,?,?,?,?,?)");
        each_record("pozycje", [&](db::WorkArea& w) {
            if (!ours(w)) return;
            s.text(1, db::field_text(w, "odnosnik"));
            s.text(2, db::field_text(w, "nr_poz"));
            s.text(3, db::field_text(w, "material"));
            s.integer(4, static_cast<int64_t>(db::field_num(w, "magazyn")));
            s.integer(5, jd(w, "data_dok"));
            s.number(6, db::field_num(w, "cena"));
            s.number(7, db::field_num(w, "ilosc"));
            s.number(8, db::field_num(w, "il_analit"));
            s.text(9, db::field_text(w, "grupa"));
            s.number(10, db::field_num(w, "wartosc_p"));
            s.number(11, db::field_num(w, "kw_podatku"));
            s.insert();
        });
    }
    {
        Statement s(db, "INSERT INTO kontrahe VALUES(?,?)");
        each_record("kontrahe", [&](db::WorkArea& w) {
            if (db::field_text(w, "przeds") != przeds) return;
            s.text(1, db::field_text(w, "kontrahent"));
            s.text(2, db::field_text(w, "nazwa"));
            s.insert();
        });
    }
    check(sqlite3_exec(db,
                       "COMMIT;"
                       "CREATE INDEX stan_mag_mat ON stan_mag(material, magazyn);"
                       "CREATE INDEX naglowek_odn ON naglowek(odnosnik);"
                       "CREATE INDEX naglowek_knt ON naglowek(kontrahent, data_dok);"
                       "CREATE INDEX pozycje_odn ON pozycje(odnosnik, nr_poz);"
                       "CREATE INDEX pozycje_mat ON pozycje(material, magazyn, data_dok);"
                       "ANALYZE;",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_close(db);
    return path;
}

// The stock on 30 June 2024 of every goods card, as one query: each card's items to the date
// at the card's price, by the sign of their document's kind, and the values at its prices.
void BM_StockOnDate_Sqlite(benchmark::State& state) {
    folder();
    stock::KindTable kinds;
    stock::build_kind_table(kinds);
    const std::string& path = sqlite_copy(kinds);
    double rows = 0;
    for (auto _ : state) {
        sqlite3* db;
        check(sqlite3_open(path.c_str(), &db), db);
        {
            Statement q(db,
                        "SELECT s.ilosc, s.cena, s.cena1, s.cena2, s.cena3, s.vat, "
                        " (SELECT TOTAL(CASE WHEN k.typ = 8 THEN "
                        "   (CASE WHEN p.nr_poz = '    0' THEN p.il_analit ELSE 0 END) "
                        "   ELSE p.ilosc END * k.znak) "
                        "  FROM pozycje p JOIN naglowek h ON h.odnosnik = p.odnosnik "
                        "  JOIN kinds k ON k.dokument = h.dokument "
                        "  WHERE p.material = s.material AND p.magazyn = s.magazyn "
                        "   AND p.data_dok <= ?1 AND p.nr_poz >= '    0' AND p.cena = s.cena "
                        "   AND h.aktualny AND NOT h.czy_nic) "
                        "FROM stan_mag s ORDER BY s.material, s.magazyn");
            q.integer(1, make_date(2024, 6, 30).jd);
            rows = 0;
            double total = 0;
            while (sqlite3_step(q.st) == SQLITE_ROW) {
                const double il = sqlite3_column_double(q.st, 6);
                const double vat = 1 + sqlite3_column_double(q.st, 5) / 100;
                double values = 0;
                for (int c = 2; c <= 4; ++c) {
                    const double price = sqlite3_column_double(q.st, c);
                    values += e_round(il * price, 2) + e_round(il * e_round(price * vat, 2), 2);
                }
                benchmark::DoNotOptimize(values);
                total += il;
                ++rows;
            }
            benchmark::DoNotOptimize(total);
        }
        sqlite3_close(db);
    }
    state.counters["rows"] = rows;
}

// The customer goods turnover of 2024 as one statement: the items of every customer's documents
// of the year summed per customer and goods into a work table. Gives the rows made.
double customer_turnover_sqlite(const std::string& path) {
    double rows = 0;
    sqlite3* db;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db,
                       "CREATE TEMP TABLE kontr_tow(kontrahent TEXT, material TEXT, "
                       " magazyn INTEGER, ilosc REAL, netto REAL, brutto REAL)",
                       nullptr, nullptr, nullptr),
          db);
    {
        Statement q(db,
                    "INSERT INTO kontr_tow "
                    "SELECT c.kontrahent, p.material, p.magazyn, "
                    " TOTAL(CASE WHEN p.grupa = 'u' THEN p.ilosc ELSE p.il_analit END "
                    "  * k.znak), TOTAL(p.wartosc * k.znak), "
                    " TOTAL((p.wartosc + p.podatek) * k.znak) "
                    "FROM kontrahe c JOIN naglowek h ON h.kontrahent = c.kontrahent "
                    " AND h.data_dok BETWEEN ?1 AND ?2 "
                    "JOIN kinds k ON k.dokument = h.dokument "
                    "JOIN pozycje p ON p.odnosnik = h.odnosnik AND p.nr_poz >= '    0' "
                    " AND (p.nr_poz = '    0' OR p.il_analit <> 0 OR p.grupa = 'u') "
                    "WHERE h.status = 0 AND h.aktualny AND NOT h.czy_nic "
                    "GROUP BY c.kontrahent, p.material, p.magazyn");
        q.integer(1, make_date(2024, 1, 1).jd);
        q.integer(2, make_date(2024, 12, 31).jd);
        q.insert();
    }
    {
        Statement n(db, "SELECT COUNT(*) FROM kontr_tow");
        if (sqlite3_step(n.st) == SQLITE_ROW) rows = sqlite3_column_double(n.st, 0);
    }
    sqlite3_close(db);
    return rows;
}

void BM_CustomerTurnoverYear_Sqlite(benchmark::State& state) {
    folder();
    stock::KindTable kinds;
    stock::customer_kind_table(kinds);
    const std::string& path = sqlite_copy(kinds);
    double rows = 0;
    for (auto _ : state) rows = customer_turnover_sqlite(path);
    state.counters["rows"] = rows;
}

// The two turnovers again, made by turns (the program's first in every other iteration): on this
// machine the speed of one run moves by a third from one second to the next, more than the
// two differ. The benchmark's time is the program's; SQLite's is in its counters.
zel_bench::IterationTimes g_turnover_times, g_turnover_sqlite_times;

void BM_CustomerTurnoverByTurns(benchmark::State& state) {
    folder();
    db::_open_set("ZAKLAD|GRUPY|MATGRUPY", "");
    stock::KindTable kinds;
    stock::customer_kind_table(kinds);
    const std::string& path = sqlite_copy(kinds);
    double rows = 0, sqlite_rows = 0;
    uint64_t done = 0;
    for (auto _ : state) {
        const bool program_first = done % 2 == 0;
        double sqlite_ms = 0;
        auto by_sqlite = [&] {
            const double t0 = zel_bench::now_ms();
            sqlite_rows = customer_turnover_sqlite(path);
            sqlite_ms = zel_bench::now_ms() - t0;
        };
        if (!program_first) by_sqlite();
        const double t0 = zel_bench::now_ms();
        rows = customer_turnover(kinds).rows;
        const double ms = zel_bench::now_ms() - t0;
        if (program_first) by_sqlite();
        state.SetIterationTime(ms / 1e3);
        g_turnover_times.add(ms);
        g_turnover_sqlite_times.add(sqlite_ms);
        ++done;
    }
    if (rows != sqlite_rows) state.SkipWithError("the two turnovers made different rows");
    state.counters["rows"] = rows;
    g_turnover_times.report(state);
    g_turnover_sqlite_times.report_peer(state, "sqlite");
}

BENCHMARK(BM_StockOnDate)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StockOnDate_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CustomerTurnoverYear)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CustomerTurnoverYear_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CustomerTurnoverByTurns)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(6)
    ->UseManualTime();
BENCHMARK(BM_TurnoverMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    return zel_bench::run_with_peers(
        argc, argv,
        {{"BM_StockOnDate", "BM_StockOnDate_Sqlite", "stock on a date"},
         {"BM_CustomerTurnoverYear", "BM_CustomerTurnoverYear_Sqlite", "customer turnover"},
         {"BM_CustomerTurnoverByTurns", "SQLite's, by turns", "customer turnover, by turns",
          "sqlite_ms"}});
}
