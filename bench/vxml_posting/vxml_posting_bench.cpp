// The posting of 1 000 imported purchase receipts of 10 lines each, on a demo data folder: one
// suite-XML file of the documents (ten of the demo's goods, the same seller) read into the tree,
// and FIM_OBROTY called for each with the reader placed as the import's document loop places
// it. Every document is written through the transaction journal with its lots and the stock of
// its goods; the time per document is the figure.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "bench/support/demo_station.h"
#include "documents/documents.h"
#include "exchange/vxml/import_posting.h"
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
#include "platform/term/backend.h"
#include "platform/toolkit/xml_tree.h"
#include "tests/support/config_folder.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace suite = platform::suite;
namespace tk = platform::tk;

// Used for both the documents generated and the count expected after posting, so the two cannot
// drift apart.
constexpr int kDocuments = 1000;
// An upper limit: if the demo offers fewer matching goods, each document has that many lines.
constexpr int kLines = 10;

// The value goes in verbatim, which is what lets calls nest. Plain text passed here must therefore
// hold no markup characters.
std::string el(const std::string& n, const std::string& v) {
    return "<" + n + ">" + v + "</" + n + ">";
}
// Gives a group holding one field of the same name: blk("NIP", "1") makes <NIP><NIP>1</NIP></NIP>.
std::string blk(const std::string& n, const std::string& v) {
    return el(n, el(n, v));
}

// The data folder and the XML file, made once by the constructor. The file lies inside dir, so it
// is usable only while this object lives.
struct Run {
    zel_test::TempDir dir{"zel-bench-vxml-posting"};
    std::string file;
    Run() {
        platform::term::install_virtual();
        zel_test::new_config_folder(dir.path());
        suite::build_demo(suite::demo_size());
        // Areas left open by the demo build are closed before the station starts on the same
        // folder.
        db::areas().close_all();
        zel_bench::start_demo_station(dir.path());
        db::_open_set("STAN_MAG|POZYCJE|NAGLOWEK|DOKUMENT|KONTRAHE|ID_MAGAZ", "");
        documents::przep_dok();
        for (const auto& [name, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"vxml_mag", Value(1)},
                                                                  {"vxml_wmag", Value(true)},
                                                                  {"vxml_amat", Value(false)},
                                                                  {"vxml_infod", Value(false)},
                                                                  {"vxml_kojar", Value(2)},
                                                                  {"sp_vat_zk", Value(1)},
                                                                  {"pikoperator", Value("BENCH")}})
            mv::declare_public(name) = v;
        // Ten goods of the demo with a card in warehouse 1.
        std::vector<std::string> goods;
        // The result of find is dereferenced unchecked, so STAN_MAG has to be in the set opened
        // above.
        db::WorkArea& s = *db::areas().find("stan_mag");
        // Order 0 walks the records in table order, with no index deciding which goods come first.
        s.set_order(0);
        for (s.go_top(); !s.eof() && goods.size() < kLines; s.skip(1))
            if (db::field_text(s, "filt") == "11" && db::field_num(s, "magazyn") == 1)
                goods.push_back(platform::alltrim(db::field_text(s, "material")));
        std::string docs;
        for (int d = 0; d < kDocuments; ++d) {
            std::string lines;
            // The price is 10 + d % 7 + l: document d = 8, line l = 3 gives 10 + 1 + 3, written
            // "14.00". One item thus arrives at seven different prices over the run.
            for (size_t l = 0; l < goods.size(); ++l)
                lines +=
                    el("Pozycja", el("Towar", el("Skrot", goods[l])) + el("Ilosc", "3") +
                                      el("CenaSprzedazy",
                                         platform::alltrim(platform::str(10 + d % 7 + l, 8, 2))) +
                                      el("StawkaVAT", el("ProcentVAT", "23")));
            const std::string header =
                el("NumerDokumentu", "FV " + std::to_string(d + 1)) +
                el("DataDokumentu", "10.03.2024") + el("DataSprzedazy", "10.03.2024") +
                el("TerminPlatnosci", "24.03.2024") +
                el("Sprzedawca", el("SkrotNazwy", "DOSTAWCA") + el("Nazwa", "Dostawca") +
                                     blk("NIP", "5260250274"));
            // FV lies two levels below Dokument, and the posting loop's descent depends on this
            // nesting.
            docs +=
                el("Dokument", el("TypDokumentu", "1") +
                                   el("DaneDokumentu", el("FV", el("Naglowek", header) +
                                                                    el("Tabela-pozycje", lines) +
                                                                    el("Stopka", ""))));
        }
        file = dir.path() + "/bench.xml";
        // The stream is a temporary, so the file is flushed and closed when this statement ends,
        // before it is read.
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                            << el("VORNA_Eksport", el("Dane-dokumenty", docs));
    }
};

void BM_VxmlPostPurchaseReceipts(benchmark::State& state) {
    // Built on the first call, before the timed loop starts, so making the demo and the XML is not
    // measured.
    static Run run;
    for (auto _ : state) {
        exchange::fimp_pl(std::string("LATIN2"));
        std::string err, e;
        // Reading the file is inside the timed loop, so its cost is spread over the documents in
        // the result.
        if (!tk::ie_import("xml\\vxml.txt", run.file, err)) {
            state.SkipWithError("file not read");
            break;
        }
        exchange::va_childnode(std::string("VORNA_Eksport"), e);
        exchange::va_childnode(std::string("Dane-dokumenty"), e);
        bool more = tk::ie_nodetop();
        int posted = 0;
        while (more) {
            exchange::va_childnode(std::nullopt, e);
            exchange::va_childnode(std::string("DaneDokumentu"), e);
            exchange::va_childnode(std::string("FV"), e);
            std::string opis;
            // A true result is not enough: opis must also begin with "Zaimportowany". With
            // position 0, rfind tests just the start of the text.
            if (!exchange::fim_obroty("4", Value(), Value(), Value(), "FV PZ Pz  Fo ", opis) ||
                opis.rfind("Zaimportowany", 0) != 0) {
                state.SkipWithError(("document not posted: " + opis).c_str());
                // Leaves only the while loop, so the tree is still released below.
                break;
            }
            ++posted;
            // Undoes the three va_childnode descents of this pass, so that ie_nextnode moves
            // between documents and not inside one.
            for (int i = 0; i < 3; ++i) tk::ie_parentnode();
            more = tk::ie_nextnode();
        }
        // Also catches a walk that ended early without a refused document, such as an empty list.
        if (posted != kDocuments) state.SkipWithError("not every document posted");
        tk::ie_destroy();
    }
    // The tables closed before the process's own statics go.
    db::areas().close_all();
    // The rate is documents per second, and kInvert turns it into seconds per document: 1000
    // documents in 5 s give 200, then 0.005.
    state.counters["per_document"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDocuments,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// One iteration, because a second would post the same document numbers again into the folder the
// first had already filled.
BENCHMARK(BM_VxmlPostPurchaseReceipts)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
