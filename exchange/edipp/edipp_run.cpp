// The EDI++ export run (DOKI2EDI): the sale and purchase documents of the branch the operator
// chooses in the selection generator become one EDI++ file for an outside accounting program.
// The start step checks the selection, makes the run's work tables and files and writes the
// [INFO] section; each chosen document is written by DOK2EDI; the end step writes the closing
// sections, closes the files and drops the work tables.
//
// Invariants: every table the run opened is closed again and every table it found open gets its
// order and record back, on every exit (an exception included); the work tables and the files of
// a run that does not end normally are dropped (nothing half-written stays under its name).
#include <functional>
#include <span>

#include "documents/doc_kinds.h"
#include "exchange/branch_run.h"
#include "exchange/edipp/edipp_writer.h"
#include "exchange/export_fields.h"
#include "exchange/run_frame.h"
#include "exchange/run_tables.h"
#include "exchange/selection_columns.h"
#include "documents/settings_loaders.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/suite/operators.h"
#include "platform/term/keyboard.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace exchange {

using export_fields::block;
using export_fields::header;

namespace {

// SPR_SELEKCJI(): the question when neither a range nor a mark limits the run.
bool spr_selekcji() {
    memvar::assign(
        "dev_stopka",
        Value::array({Value(text::_p("Brak dokumento`w spel`niaja`cych warunki selekcji !"))}));
    memvar::assign("dev_tytul", Value::array());
    if (!run_unlimited()) return true;
    const bool selection = !alltrim(memvar::text("r_selekcji")).empty();
    Array lines = unlimited_run_lines();
    lines.push_back(Value(selection ? "Selekcja be`dzie przeprowadzona dla wszystkich dokumento`w!"
                                    : "Spowoduje to utworzenie raportu dla wszystkich dokumento`w!"));
    return tk::decyzja(false,
                       Value(std::string("Czy utworzyc` raport dla ") +
                             (selection ? "wybranych" : "wszystkich") + " dokumento`w ?"),
                       0, 0, Value::array(std::move(lines)));
}

// The state of one run.
struct EdiRun {
    RunFile we, errwe;
    std::string edi_plik;
    Value od{bom(today())}, do_{today()};
    std::string naz_b, naz_baza1, naz_baza2;
    bool tables = false;
    LeftOut left;
    ~EdiRun() {
        if (tables) usun_bazy(naz_b, naz_baza1, naz_baza2);
    }
    bool start() {
        if (!spr_selekcji()) return false;
        // What an earlier run of the same call left out is not this run's.
        left = LeftOut{};
        tables = true;
        if (!zrob_knt_tmp(naz_b) || !zr_b_znacz(naz_baza1) || !zr_b_ksef(naz_baza2) ||
            !zrob_pliki(we, errwe, edi_plik, od, do_) ||
            !edi_nagl(we, errwe, od.date(), do_.date())) {
            usun_pliki(we, errwe);
            usun_bazy(naz_b, naz_baza1, naz_baza2);
            tables = false;
            return false;
        }
        return true;
    }
    bool end() {
        zamk_pliki(
            we, errwe, edi_plik,
            [](RunFile& w, RunFile& e) {
                return edi_kontr(w, e) && edi_znjpkv7(w, e) && edi_ksef(w, e);
            },
            left_out_lines(left));
        usun_bazy(naz_b, naz_baza1, naz_baza2);
        tables = false;
        return true;
    }
};

struct SettingsReleased {
    ~SettingsReleased() { edi_release(); }
};

}  // namespace

bool doki2edi() {
    memvar::PrivateScope scope;
    declare_run_privates(scope);
    RunTables tables;
    if (!start_branch_run(
            tables,
            {"NAGLOWEK", "POZYCJE", "STAN_MAG", "DOKUMENT", "WALUTY", "KONTRAHE", "OPIS", "ZAKLAD"},
            [](std::string_view n) { return n == "STAN_MAG" ? 2
                                            : n == "WALUTY" ? 3
                                                            : 1; }))
        return false;
    db::WorkArea& nagl = header();
    db::KeepArea keep_nagl(&nagl, db::KeepArea::kAll);
    if (!seek_branch_headers(nagl)) return true;
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    edi_ini();
    SettingsReleased released;
    HeaderRunEnd run_end{nagl};
    prepare_selection(scope, nagl, ".EDI",
                      "przeds+zaklad==p_przds+p_zkld.and.aktualny.and.dokument->("
                      "dbseek(p_przds+p_zkld+naglowek->dokument)).and.dokument->"
                      "oper_kier$'sz'.and. dokument->magazyn$'1345'",
                      wartosci, typy, naglowki);
    db::areas().find("WALUTY")->set_order(3);
    EdiRun run;
    const std::string proc = fs::nazwa_procesu();
    run.naz_b = proc + "e";
    run.naz_baza1 = proc + "f";
    run.naz_baza2 = proc + "g";
    std::vector<Value> a = branch_gen_args(
        20, "Generowanie raportu w formacie EDI++", wartosci, typy, naglowki, {2, 1, 4},
        {"Daty, symbolu i numeru dokumentu", "Symbolu dokumentu, daty i numeru",
         "Symbolu dokumentu i numeru"});
    a[12] = block([&run] {
        return Value(dok2edi(run.we, run.errwe, run.od.date(), run.do_.date(), &run.left));
    });
    a[14] = block([&run] { return Value(run.start()); });
    a[15] = block([&run] { return Value(run.end()); });
    tk::gen(a);
    return true;
}

namespace {
const expr::Registrar reg_doki2edi("DOKI2EDI", [](expr::Args&) { return Value(doki2edi()); });
}  // namespace

}  // namespace exchange
