// The JPK_FA_RR run (menu "JPK_FA_RR", JPK_RAP_RR): the question, the period, the run's
// parameters (the purpose, the default currency and the document kinds that are RR invoices,
// the kinds kept per branch in the settings file "RRJPK_" + branch), then the driver: the work
// folder, the error log, the header and subject tables, the two work tables filled by the invoice
// walk and, when nothing failed, the file made by the converter.
#include <string>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dictionaries.h"
#include "platform/suite/folders.h"
#include "platform/suite/jpk/jpk.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"
#include "tax/jpk/jpk_internal.h"

using namespace platform;
namespace sj = platform::suite::jpk;

namespace tax::jpk {

namespace {

// Both texts are shown by jpk_par_rr just before it answers false: this one when DOKUMENT holds no
// kind that passes rr_kind, the next when the marks text is still blank after the screen.
constexpr const char* kNoKinds = "Brak dokumento`w, kto`re moga` byc` uwzgle`dnione w JPK_FA_RR";
constexpr const char* kNoneChosen = "Nie wybrano dokumento`w uwzgle`dnianych w JPK_FA_RR";

}  // namespace

std::string rr_settings_file() {
    return fs::map_path(suite::przeds_path() + suite::_kat_mem() + "\\RRJPK_" + suite::zaklad() +
                        memorxpf());
}

// The single test for both the parameter screen and the walk, so a kind that no longer fits is
// passed over even if its mark is still in the settings file. A kind with oper_kier "z" and
// magazyn "5" passes with vat "1" and fails with vat "0"; with magazyn "3" or "4" the vat flag is
// not looked at.
bool rr_kind(const std::string& oper_kier, const std::string& magazyn, const std::string& vat) {
    return oper_kier == "z" && (contains(magazyn, "3,4") || (magazyn == "5" && vat == "1"));
}

bool jpk_par_rr(RrParams& p) {
    // The screen edits these copies; p changes only when the screen is accepted.
    Value cel(static_cast<double>(p.celzloz)), wal(padr(p.kodwal, 3)), doki("");
    const std::string file = rr_settings_file();
    // Without a settings file the marks start empty; other variables in the file, or one that is
    // not text, are ignored.
    if (fs::file(file)) {
        for (const auto& [name, value] : read_memvars(file))
            if (name == "RRJPK_DOKI" && value.is_char()) doki = value;
    }
    db::WorkArea* dk = db::areas().find("dokument");
    int position = 1;
    // The block reads whatever record DOKUMENT stands on. With the table not open it answers false
    // for every row, so the run ends with the message about missing kinds.
    const std::vector<std::string> lines = suite::daj_t_dokum(
        expr::make_block([dk](std::span<Value>) {
            return Value(dk && rr_kind(db::field_text(*dk, "oper_kier"),
                                       db::field_text(*dk, "magazyn"), db::field_text(*dk, "vat")));
        }),
        &position, memvar::text("sp_podp_fo"));
    if (lines.empty()) {
        tk::kom3(Value(kNoKinds), 0, 0, 3);
        return false;
    }
    std::vector<std::string> symbols;
    // Drops the first character of a list line and takes the next three as the kind's symbol. The
    // symbols stay in step with the lines, one for one, as the marks field gets both.
    for (const std::string& l : lines) symbols.push_back(l.size() > 1 ? l.substr(1, 3) : l);
    if (sj::run_params_screen(
            " Parametry generowania pliku JPK_FA_RR ",
            {sj::ParamField::choice("Cel zl`ox`enia JPK:", &cel, {sj::first_submission_text()}),
             sj::ParamField::currency_code("Domys`lny symbol waluty:", &wal),
             sj::ParamField::marks("Dokumenty RR:", &doki, symbols, lines)})) {
        p.celzloz = static_cast<int>(cel.as_num(1));
        p.kodwal = wal.as_str();
        p.doki_rr = doki.as_str();
        update_memfile(
            file,
            [&](MemVars& vars) {
                // Replaces the whole set of variables, so the file holds this one alone. It is
                // written before the check for an empty choice, so accepting with no marks stores
                // that too.
                vars = {{"RRJPK_DOKI", doki}};
            },
            true);
    }
    // Also catches a cancelled screen: p is then untouched, and its doki_rr is empty in a fresh
    // RrParams.
    if (alltrim(p.doki_rr).empty()) {
        tk::kom3(Value(kNoneChosen), 0, 0, 3);
        return false;
    }
    return true;
}

bool zr_bazy_rr(Date od, Date do_, const RrParams& p) {
    // The walk sets no index orders itself and relies on these: its keys are branch and date in
    // NAGLOWEK, branch, link and item number in POZYCJE.
    return jpk_driver("JPK_RR", od, do_,
                      {{"NAGLOWEK", 2},
                       {"POZYCJE", 1},
                       {"DOKUMENT", 1},
                       {"STAN_MAG", 2},
                       {"KONTRAHE", 1},
                       {"ZAKLAD", 1}},
                      [&](bool& ok_dok, std::string& skrot) {
                          // A failed header or subject only lowers ok_dok; the walk still runs, so
                          // the log also gets the faults of the documents.
                          if (!sj::b_epnagl("RR", p.celzloz, od, do_, p.kodwal)) ok_dok = false;
                          if (!sj::b_eppodm1("RR", skrot)) ok_dok = false;
                          return jpk_tables(
                              {{"RRFAKTUR", &zr_fakt_rr}, {"RRWIERSZ", &zr_rrwiersz}},
                              [&] { return b_fa_rr(od, do_, ok_dok, p.doki_rr); }, ok_dok);
                      });
}

// JPK_RAP_RR(): the menu option.
bool jpk_rap_rr() {
    // Both lambdas hold p by reference: the parameter screen fills it and the driver reads it
    // afterwards, all before this function returns.
    RrParams p;
    return jpk_menu_run(
        "Chcesz wygenerowac` jednolity plik kontrolny JPK_FA_RR?", [&] { return jpk_par_rr(p); },
        [&](Date od, Date do_) { zr_bazy_rr(od, do_, p); });
}

namespace {

const expr::Registrar reg_jpk_rap_rr("JPK_RAP_RR", [](expr::Args&) { return Value(jpk_rap_rr()); });

}  // namespace

}  // namespace tax::jpk
