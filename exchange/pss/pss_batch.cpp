// The PSS Spolem batch export (GENDOK2PSS): the sales documents of the branch the operator
// chooses in the selection generator, written into one DOWODY.TXT straight in pss_fcat with the
// run description ERR_PSS.TXT beside it.
//
// Invariants: the tables the run opened are closed again and those it found open get their
// order and record back, on every exit; the files take their names only when the run ends
// normally (a declined or failed start leaves none).
#include "exchange/branch_run.h"
#include "exchange/export_fields.h"
#include "exchange/pss/pss.h"
#include "exchange/run_frame.h"
#include "exchange/run_tables.h"
#include "exchange/selection_columns.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/dictionaries.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/gen_select.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"

using namespace platform;

namespace exchange::pss {

using export_fields::block;
using export_fields::header;

namespace {

void message(std::initializer_list<std::string> lines) {
    Array a{Value(kTitle), Value("")};
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, 3);
}

// The kinds the batch offers when pss_doki names none: each symbol followed by ",".
std::string default_kinds() {
    const std::vector<std::string> kinds = suite::daj_t_dokum(
        term::make_block([](std::span<Value>) {
            db::WorkArea& d = *db::areas().find("DOKUMENT");
            return Value(db::field_text(d, "oper_kier") == "s" &&
                         db::field_text(d, "magazyn") == "3" && db::field_text(d, "vat") == "0" &&
                         db::field_text(d, "fiskalny") == "0" &&
                         db::field_text(d, "dokument") != "Sn ");
        }),
        nullptr, "Fa ");
    std::string out;
    for (const std::string& k : kinds) out += k.substr(1, 3) + ",";
    return out;
}

// SPR_SELEKCJI: the question when neither a range nor a mark limits the run.
bool spr_selekcji() {
    if (!run_unlimited()) return true;
    const bool selection = !alltrim(memvar::text("r_selekcji")).empty();
    Array lines = unlimited_run_lines();
    if (selection) {
        lines.push_back(Value("Selekcja be`dzie przeprowadzona dla wszystkich dokumento`w!"));
    } else {
        lines.push_back(Value("Spowoduje to utworzenie pliku PSS Spol`em"));
        lines.push_back(Value("dla wszystkich dokumento`w!"));
    }
    return tk::decyzja(false,
                       Value(std::string("Czy utworzyc`plik eksportu dla PSS Spol`em dla ") +
                             (selection ? "wybranych" : "wszystkich") + " dokumento`w ?"),
                       0, 0, Value::array(std::move(lines)));
}

struct PssRun {
    RunFile we, errwe;
    // ZROB_PLIKI and the start check: false leaves no file.
    bool start() {
        const std::string folder = memvar::text("pss_fcat");
        if (!fs::sprawdz_kat(fs::map_path(folder))) {
            message({"Niepoprawny katalog do zapisu pliko`w"});
            return false;
        }
        if (!open_files(folder, we, errwe)) return false;
        if (!spr_selekcji()) {
            we.discard();
            errwe.discard();
            return false;
        }
        return true;
    }
    // ZAMK_PLIKI: both files under their names, the run description offered.
    bool end() {
        if (we.open() && !we.commit()) message({"Bl`a`d w trakcie tworzenia pliku: ", we.path});
        if (errwe.open()) {
            const std::string log = errwe.path;
            errwe.commit();
            if (tk::decyzja(true, Value("Chcesz obejrzec` plik z opisem przebiegu eksportu?"), 0,
                            0, Value::array({Value(kTitle), Value("zostal` zakon`czony.")}))) {
                tk::mk_viewer(log);
                if (tk::decyzja(true, Value("Chcesz usuna`c` plik z opisem przebiegu eksportu?"),
                                0, 0, Value::array({Value(kTitle)})))
                    fs::ferase(log);
            }
        }
        return true;
    }
};

}  // namespace

bool gendok2pss() {
    memvar::PrivateScope scope;
    declare_run_privates(scope);
    scope.declare("pdoki", Value(""));
    tk::WindowGuard note(tk::kom4(Value("przygotowanie danych ...")));
    pss_ini();
    RunTables tables;
    if (!start_branch_run(tables,
                          {"NAGLOWEK", "POZYCJE", "STAN_MAG", "DOKUMENT", "ROZRACH", "WALUTY",
                           "PLATNOSC", "KONTRAHE", "OPIS", "ZAKLAD"},
                          [](std::string_view n) { return n == "STAN_MAG" ? 2 : 1; }))
        return false;
    db::WorkArea& nagl = header();
    db::KeepArea keep_nagl(&nagl, db::KeepArea::kAll);
    if (!seek_branch_headers(nagl)) return true;
    const std::string doki = memvar::text("pss_doki");
    memvar::assign("pdoki", Value(doki.empty() ? default_kinds() : doki));
    Value wartosci = Value::array(), typy = Value::array(), naglowki = Value::array();
    HeaderRunEnd run_end{nagl};
    prepare_selection(scope, nagl, ".PSS",
                      "przeds+zaklad==p_przds+p_zkld.and.aktualny.and.dokument$pdoki", wartosci,
                      typy, naglowki);
    note.close();
    PssRun run;
    std::vector<Value> a = branch_gen_args(
        20, "Kopiowanie dokumento`w do pliku PSS Spol`em", wartosci, typy, naglowki, {1, 2, 4},
        {"Symbolu dokumentu, daty i numeru", "Daty, symbolu i numeru dokumentu",
         "Symbolu dokumentu i numeru"});
    a[12] = block([&run] { return Value(dok2pss(run.we, run.errwe)); });
    a[14] = block([&run] { return Value(run.start()); });
    a[15] = block([&run] { return Value(run.end()); });
    tk::gen(a);
    return true;
}

namespace {
const expr::Registrar reg_gendok2pss("GENDOK2PSS", [](expr::Args&) { return Value(gendok2pss()); });
const expr::Registrar reg_par_pss("PAR_PSS", [](expr::Args&) { return Value(par_pss()); });
const expr::Registrar reg_pss_ini("PSS_INI", [](expr::Args&) { return pss_ini(), Value(); });
}  // namespace

}  // namespace exchange::pss
