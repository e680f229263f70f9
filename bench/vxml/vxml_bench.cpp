// The suite-XML export of 1 000 invoices of 10 lines into one file, on a demo data folder whose
// first demo invoice is copied (header, and its lines repeated to ten) under new references:
// BM_VxmlExport runs the document writer FDOK2XML over each invoice inside one file frame and
// writes the file through the engine; the time per document is the figure (the export run's
// per-document cost, without the operator's screens).
#include <benchmark/benchmark.h>

#include <string>

#include "exchange/vxml/document_writer.h"
#include "exchange/vxml/file_frame.h"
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
#include "platform/term/backend.h"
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
        suite::_kat_ini(dir.path());
        suite::set_enterprise_and_branch("0001", "1");
        suite::ini_sp("0001", "1");
        suite::set_no_operator_control();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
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
            copy_record(n, {{"odnosnik", Value(odn)},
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

void BM_VxmlExport(benchmark::State& state) {
    static Run run;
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

}  // namespace

BENCHMARK_MAIN();
