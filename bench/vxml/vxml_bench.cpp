// The suite-XML export of 1 000 invoices of 10 lines into one file, on a demo data folder whose
// first demo invoice is copied (header, and its lines repeated to ten) under new references:
// BM_VxmlExport runs the document writer FDOK2XML over each invoice inside one file frame and
// writes the file through the engine; the time per document is the figure (the export run's
// per-document cost, without the operator's screens). BM_VxmlImport reads that file and walks
// its documents through the import run VXML_IMP1 (the file picked, the run numbered in the file's
// report table, every document's earlier-run check, conversion and report field), each invoice
// handed to a stand-in of the sales posting, which is not measured here; BM_VxmlImportAgain runs
// the same file a second time, every document then found imported by the first run.
// BM_VxmlImportPosted runs the same file once with the real sales posting: each invoice written
// through the journal with its lines, its buyer found and its stock issued (the copies in the
// data folder renumbered first, so the file's numbers are free, and the stock let go below zero).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/support/demo_station.h"
#include "documents/documents.h"
#include "documents/settings_loaders.h"
#include "exchange/vxml/document_writer.h"
#include "exchange/vxml/file_frame.h"
#include "exchange/vxml/import.h"
#include "exchange/vxml/tree_helpers.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/suite/vxml_conversion.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;

constexpr int kDocuments = 1000;
constexpr int kLines = 10;

// Appends a copy of the current record of w, with the fields given changed.
void copy_record(db::WorkArea& w, const std::vector<std::pair<const char*, Value>>& changes) {
    db::AreaGuard sel(w.number());
    const Value rec = db::read_rekord();
    w.append_blank();
    db::write_rekord(rec);
    for (const auto& [f, v] : changes) db::put_field(w, f, v);
    w.table().flush_record();
}

struct Run {
    zel_test::TempDir dir{"zel-bench-vxml"};
    zel_test::TempDir out{"zel-bench-vxml-out"};
    std::vector<uint32_t> headers;
    Run() {
        platform::term::install_virtual();
        zel_test::new_config_folder(dir.path());
        suite::build_demo(suite::demo_size());
        suite::demo_documents();
        db::areas().close_all();
        zel_bench::start_demo_station(dir.path());
        db::_open_set("STAN_MAG|POZYCJE|NAGLOWEK|DOKUMENT|KONTRAHE|ZAKLAD|OSS_ST", "");
        mv::declare_public("vxml_fcat") = Value(out.path() + "/");
        mv::declare_public("vxml_werja") = Value("33.02");
        db::WorkArea& n = *db::areas().find("naglowek");
        db::WorkArea& p = *db::areas().find("pozycje");
        n.set_order(0);
        p.set_order(0);
        uint32_t model = 0;
        for (n.go_top(); !n.eof(); n.skip(1))
            if (db::field_text(n, "dokument") == "Fa ") {
                model = n.recno();
                break;
            }
        const std::string ref = db::field_text(n, "odnosnik");
        std::vector<uint32_t> lines;
        for (p.go_top(); !p.eof(); p.skip(1))
            if (db::field_text(p, "odnosnik") == ref) lines.push_back(p.recno());
        for (int d = 0; d < kDocuments; ++d) {
            const std::string odn = platform::str(900000 + d, 6);
            n.go_to(model);
            // Each its own number, so that the import reports each under its own name.
            copy_record(n, {{"odnosnik", Value(odn)},
                            {"nr_dowodu", Value("FV " + std::to_string(100 + d) + "/B")},
                            {"numer", Value(platform::str(100 + d, db::field_width(n, "numer")))}});
            headers.push_back(n.recno());
            for (int l = 0; l < kLines; ++l) {
                p.go_to(lines[static_cast<size_t>(l) % lines.size()]);
                copy_record(p, {{"odnosnik", Value(odn)},
                                {"nr_poz", Value(platform::str(l + 1, 5))},
                                {"nr_poz_gl", Value(platform::str(l + 1, 5))}});
            }
        }
        n.set_order(1);
        p.set_order(1);
    }
};

Run& the_run() {
    static Run run;
    return run;
}

bool write_file(const std::string& path) {
    db::WorkArea& n = *db::areas().find("naglowek");
    mv::PrivateScope scope;
    scope.declare("vxml_blad", Value(false));
    if (!exchange::fzrob_baze(false)) return false;
    bool ok = true;
    for (uint32_t r : the_run().headers) {
        n.go_to(r);
        if (!exchange::fdok2xml(false).empty()) ok = false;
    }
    std::string e;
    ok = ok && exchange::va_parentnode(e) && exchange::va_parentnode(e) &&
         platform::tk::ie_export("xml\\vxml.txt", path, Value(), Value("33.02"));
    platform::tk::ie_destroy();
    return ok;
}

void BM_VxmlExport(benchmark::State& state) {
    Run& run = the_run();
    db::WorkArea& n = *db::areas().find("naglowek");
    for (auto _ : state) {
        mv::PrivateScope scope;
        scope.declare("vxml_blad", Value(false));
        if (!exchange::fzrob_baze(false)) {
            state.SkipWithError("frame not opened");
            break;
        }
        for (uint32_t r : run.headers) {
            n.go_to(r);
            if (!exchange::fdok2xml(false).empty()) {
                state.SkipWithError("document not written");
                break;
            }
        }
        if (!platform::tk::ie_export("xml\\vxml.txt", run.out.path() + "/bench.xml", Value(),
                                     Value("33.02"))) {
            state.SkipWithError("file not written");
        }
        platform::tk::ie_destroy();
    }
    state.counters["per_document"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDocuments,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_VxmlExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// The import folder holding the exported file alone, and the import's settings.
struct ImportFolder {
    zel_test::TempDir in{"zel-bench-vxml-in"};
    bool ok = false;
    ImportFolder() {
        the_run();
        ok = write_file(in.path() + "/bench.xml");
        exchange::fini_imp();
        mv::declare_public("vxml_imcat") = Value(in.path() + "/");
        mv::declare_public("vxml_imkon") = Value(suite::konw2string());
        mv::declare_public("p_query") = Value(1);
    }
    void forget_runs() {
        std::filesystem::remove(in.path() + "/bench.dbf");
        std::filesystem::remove(in.path() + "/bench.cdx");
    }
};

ImportFolder& import_folder() {
    static ImportFolder f;
    return f;
}

// One run from the menu's path: the file picked, neither the report nor the deletion wanted.
bool import_once() {
    platform::term::keyboard("\rNN");
    const bool ok = exchange::vxml_imp1();
    platform::term::clear_keyboard();
    return ok;
}

void import_bench(benchmark::State& state, bool again) {
    ImportFolder& f = import_folder();
    if (!f.ok) {
        state.SkipWithError("file not written");
        return;
    }
    int posted = 0;
    decltype(exchange::import_faktura)::StandIn stand_in(
        exchange::import_faktura,
        [&](int, std::string_view, std::string& opis, bool&, const Value&, std::string_view) {
            ++posted;
            opis = exchange::fimp_opis(true, "zapisany");
            return true;
        });
    for (auto _ : state) {
        state.PauseTiming();
        f.forget_runs();
        exchange::fimp_przeb(0.0);
        if (again && !import_once()) state.SkipWithError("first run failed");
        posted = 0;
        state.ResumeTiming();
        if (!import_once()) state.SkipWithError("run failed");
        if (posted != (again ? 0 : kDocuments))
            state.SkipWithError("documents not posted as expected");
    }
    state.counters["per_document"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDocuments,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VxmlImport(benchmark::State& state) {
    import_bench(state, false);
}
BENCHMARK(BM_VxmlImport)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VxmlImportAgain(benchmark::State& state) {
    import_bench(state, true);
}
BENCHMARK(BM_VxmlImportAgain)->Unit(benchmark::kMillisecond)->Iterations(3);

// The file's numbers freed in the data folder, and the settings of the sales posting.
void ready_for_posting() {
    db::WorkArea& n = *db::areas().find("naglowek");
    const int width = db::field_width(n, "numer");
    int d = 0;
    db::AreaGuard sel(n.number());
    for (uint32_t r : the_run().headers) {
        n.go_to(r);
        db::_rec_lock();
        db::put_field(n, "numer", Value(platform::str(500000 + d, width)));
        db::put_field(n, "nr_dowodu", Value("FV " + std::to_string(500000 + d) + "/C"));
        n.table().flush_record();
        db::_db_unlock();
        ++d;
    }
    db::_open_set("ID_MAGAZ", "");
    documents::przep_dok();
    for (const auto& [name, v] :
         std::initializer_list<std::pair<const char*, Value>>{{"vxml_mag", Value(1)},
                                                              {"vxml_wmag", Value(false)},
                                                              {"vxml_kojar", Value(2)},
                                                              {"sp_kontrol", Value(false)},
                                                              {"sp_uj_stan", Value(true)},
                                                              {"pikoperator", Value("BENCH")}})
        mv::declare_public(name) = v;
}

void BM_VxmlImportPosted(benchmark::State& state) {
    ImportFolder& f = import_folder();
    if (!f.ok) {
        state.SkipWithError("file not written");
        return;
    }
    ready_for_posting();
    db::WorkArea& n = *db::areas().find("naglowek");
    for (auto _ : state) {
        state.PauseTiming();
        f.forget_runs();
        exchange::fimp_przeb(0.0);
        const uint32_t before = n.table().record_count();
        state.ResumeTiming();
        import_once();
        const uint32_t posted = n.table().record_count() - before;
        if (posted != kDocuments)
            state.SkipWithError(("documents posted: " + std::to_string(posted) + " of " +
                                 std::to_string(kDocuments))
                                    .c_str());
    }
    state.counters["per_document"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDocuments,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    db::areas().close_all();
}
// Once: a second run would find every document imported.
BENCHMARK(BM_VxmlImportPosted)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
