// The export run over a selection of documents (GENDOK2XML): the operator chooses documents of
// the branch in the selection generator and each chosen one is exported into its file of the
// EDI invoice XML (2007 or 2011), the PC-Market format or a Varico format, with a run report.
// The driver opens the tables the exporters read, filters the branch's headers to the kinds the
// format takes, builds the column table and hands over to the generator with the format's
// start, action and end callbacks; it writes nothing itself.
//
// Invariants: every table the driver opened is closed again and every table it found open gets
// its order and record back, on every exit (an exception included); the header table leaves the
// run with order 1, no scope and no filter; the run state starts empty with every run.
#include <functional>
#include <memory>
#include <span>

#include "documents/doc_kinds.h"
#include "exchange/branch_run.h"
#include "exchange/edi/edi_export.h"
#include "exchange/exchange.h"
#include "exchange/export_fields.h"
#include "exchange/run_frame.h"
#include "exchange/run_tables.h"
#include "exchange/selection_columns.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

using export_fields::block;
using export_fields::header;

namespace {

bool is_varico(int fmt) {
    return fmt == 3 || fmt == 4 || fmt == 5;
}

struct FormatInfo {
    const char* extension;
    std::string title;
    const char* filter;
};

constexpr const char* kBranchFilter =
    "przeds+zaklad==p_przds+p_zkld.and.aktualny.and.dokument->(dbseek(p_przds+p_zkld+naglowek->"
    "dokument))";

FormatInfo format_info(int fmt) {
    const std::string pre = "Kopiowanie dokumento`w do pliko`w ";
    switch (fmt) {
        case 2:
            // Sales of stock effect 4 (returns), or 3 without the VAT-correction mark.
            return {".PCM", pre + "PC-Market",
                    ".and.dokument->oper_kier=='s'.and.( dokument->magazyn=='4'.or.dokument->"
                    "magazyn=='3'.and.dokument->vat== '0')"};
        case 3:
            return {".VAR", "Kopiowanie dokumento`w do pliko`w Varico-Poznan` (KPiR)",
                    ".and.dokument->oper_kier$'sz'.and. dokument->magazyn$'345'"};
        case 4:
            return {".VAF", "Kopiowanie dokumento`w do pliko`w Varico-Poznan` (Ksie`gi handlowe)",
                    ".and.dokument->oper_kier$'sz'.and. dokument->magazyn$'1345'"};
        case 5:
            return {".VAV",
                    "Kopiowanie dokumento`w do pliko`w Varico-Poznan` (Ksie`gi handlowe + VAT)",
                    ".and.dokument->oper_kier$'sz'.and. dokument->magazyn$'1345'"};
        default: {
            const char* ext = fmt == 6 ? ".EML" : fmt == 7 ? ".DML" : ".VML";
            const char* what = fmt == 6   ? "XML (od 09.2007)"
                               : fmt == 7 ? "XML (od 04.2011)"
                                          : "XML";
            return {ext, pre + what,
                    ".and.dokument->oper_kier=='s'.and.dokument->magazyn$'3|4'.and.dokument->"
                    "fiskalny=='0'.and.!(naglowek->dokument=='Sn ')"};
        }
    }
}

// The run state every first pass starts with.
void reset_run_state() {
    memvar::assign("_xml_pyt", Value(0));
    memvar::assign("_xml_konto", Value(""));
    memvar::assign("_xml_kontk", Value::array());
    memvar::assign("_pcm_konto", Value::array({Value(""), Value("")}));
    memvar::assign("_pcm_kontk", Value::array({Value::array({Value(""), Value(""), Value("")})}));
    memvar::assign("_xml_druk", Value(false));
}

struct RunPasses {
    bool started = false;
    bool finished = false;
};

void drop_work_table(const std::string& naz_b, int fmt) {
    usun_baze(naz_b, Value(), fmt, Value(false), Value(true));
}

// SPR_SELEKCJI(naz_b, format): the start check: the question when neither a range nor a mark
// limits the run, the run state reset and the report device opened. False stops the run.
bool spr_selekcji(const std::string& naz_b, int fmt) {
    if (memvar::num("g_przebieg", 0) > 1) return true;
    memvar::assign(
        "dev_stopka",
        Value::array({Value(text::_p("Brak dokumento`w spel`niaja`cych warunki selekcji !"))}));
    memvar::assign("dev_tytul", Value::array());
    bool result = true;
    if (run_unlimited()) {
        const bool selection = !alltrim(memvar::text("r_selekcji")).empty();
        const char* kind = fmt == 2         ? "pliko`w PC-Market"
                           : is_varico(fmt) ? "pliku Varico-Poznan`"
                                            : "pliko`w *.XML";
        Array lines = unlimited_run_lines();
        lines.push_back(Value(
            selection
                ? std::string("Selekcja be`dzie przeprowadzona dla wszystkich dokumento`w!")
                : "Spowoduje to utworzenie " + std::string(kind) + " dla wszystkich dokumento`w!"));
        const std::string question = std::string("Czy utworzyc`") +
                                     (fmt == 2         ? " pliki typu PC-Market"
                                      : is_varico(fmt) ? " plik typu Varico-Poznan`"
                                                       : "pliki *.XML") +
                                     " dla " + (selection ? "wybranych" : "wszystkich") +
                                     " dokumento`w ?";
        if (!tk::decyzja(false, Value(question), 0, 0, Value::array(std::move(lines)))) {
            drop_work_table(naz_b, fmt);
            result = false;
        }
    }
    reset_run_state();
    if (result) {
        result = false;
        if (memvar::num("nUrzadzenie", 0) == 0) {
            try {
                if (tk::wyb_urz(format_info(fmt).title) != tk::Device::None && tk::dev_open() &&
                    memvar::num("g_przebieg", 1) <= 1)
                    memvar::assign("nUrzadzenie", Value(memvar::num("urzadzenie", 0)));
            } catch (const expr::BreakSignal&) {
                // The device routines gave up: no device.
            }
        }
        result = memvar::num("nUrzadzenie", 0) != 0;
        if (!result) drop_work_table(naz_b, fmt);
    }
    return result;
}

}  // namespace

bool gendok2xml(const Value& format) {
    int fmt = format.is_num() ? static_cast<int>(format.num()) : 1;
    if (fmt == 1) fmt = memvar::num("xml_wersja", 1) == 2 ? 6 : 7;
    memvar::PrivateScope scope;
    declare_run_privates(scope);
    scope.declare("_xml_pyt", Value(0));
    scope.declare("_xml_konto", Value(""));
    // The customers' accounts confirmed in the run, one {customer code, account} each.
    scope.declare("_xml_kontk", Value::array());
    scope.declare("_pcm_konto", Value::array({Value(""), Value("")}));
    scope.declare("_pcm_kontk", Value::array({Value::array({Value(""), Value(""), Value("")})}));
    scope.declare("_xml_druk", Value(false));
    scope.declare("aZdGosp", Value::array());
    scope.declare("nUrzadzenie", Value(0));
    scope.declare("g_przebieg", Value(0));
    if (fmt == 3) {
        fmt = daj_fmt_var();
        if (fmt == 0) return false;
    }
    // The tables the exporters read, each in the order they seek it by (STAN_MAG by goods,
    // price and warehouse, the others by their first order).
    RunTables tables;
    if (!start_branch_run(tables,
                          {"NAGLOWEK", "POZYCJE", "STAN_MAG", "DOKUMENT", "ROZRACH", "WALUTY",
                           "PLATNOSC", "KONTRAHE", "OPIS", "ZAKLAD"},
                          [](std::string_view t) { return t == "STAN_MAG" ? 2 : 1; }))
        return false;
    db::WorkArea& nagl = header();
    db::KeepArea keep_nagl(&nagl, db::KeepArea::kAll);
    if (!seek_branch_headers(nagl)) return true;
    const FormatInfo info = format_info(fmt);
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    HeaderRunEnd run_end{nagl};
    prepare_selection(scope, nagl, info.extension, std::string(kBranchFilter) + info.filter,
                      wartosci, typy, naglowki);
    const std::string naz_b = fs::nazwa_procesu() + "x";
    // The commercial books with VAT take two passes over the same documents: the books' block
    // first, the VAT register's block beside it in the second.
    std::vector<Value> a =
        branch_gen_args(fmt == 5 ? 25 : 20, info.title, wartosci, typy, naglowki, {1, 2, 4},
                        {"Symbolu dokumentu, daty i numeru", "Daty, symbolu i numeru dokumentu",
                         "Symbolu dokumentu i numeru"});
    // Which of the two passes of the books with VAT got under way and whether the last one ended.
    auto passes = std::make_shared<RunPasses>();
    // A run of the two passes that ends before the second one finished (stopped by the operator,
    // a block that could not be opened, an error) leaves the first pass's tree and the report
    // device: given back before the next run's first pass and when the generator is left.
    auto give_back = [naz_b, passes] {
        if (!passes->started || passes->finished) return;
        passes->started = false;
        try {
            usun_baze(naz_b, Value(true), 5, Value(false), Value(true));
        } catch (const std::exception&) {
            // Going on anyway: the next run starts the engine afresh.
        }
    };
    if (is_varico(fmt)) {
        a[12] = block([fmt] { return Value(dok2var(fmt, true)); });
        a[14] = block([naz_b, fmt, passes, give_back] {
            const bool first_pass = memvar::num("g_przebieg", 1) <= 1;
            if (first_pass) give_back();
            const bool ok = zrob_b_var(fmt) && spr_selekcji(naz_b, fmt);
            if (ok && first_pass) {
                passes->started = true;
                passes->finished = false;
            }
            return Value(ok);
        });
    } else {
        a[12] = block([fmt] { return Value(dok2xml(true, Value(), fmt)); });
        a[14] = block([naz_b, fmt] {
            std::string opis;
            return Value(zrob_baze(naz_b, fmt, opis) && spr_selekcji(naz_b, fmt));
        });
    }
    a[15] = block([naz_b, fmt, passes] {
        const bool ok = usun_baze(naz_b, Value(true), fmt);
        if (fmt != 5 || memvar::num("g_przebieg", 1) == 2) passes->finished = true;
        return Value(ok);
    });
    if (fmt == 5) a[24] = Value(2);
    {
        struct TwoPassEnd {
            std::function<void()> give_back;
            ~TwoPassEnd() { give_back(); }
        } two_pass_end{give_back};
        std::optional<memvar::PrivateScope> xml_file;
        if (!is_varico(fmt)) {
            xml_file.emplace();
            xml_file->declare("cxmlfile1", Value(""));
        }
        tk::gen(a);
    }
    return true;
}

namespace {
const expr::Registrar reg_gendok2xml("GENDOK2XML",
                                     [](expr::Args& a) { return Value(gendok2xml(a[0])); });
}  // namespace

}  // namespace exchange
