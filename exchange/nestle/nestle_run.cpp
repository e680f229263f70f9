// The Nestle export run (NST_EXP): for a period the operator confirms, the goods catalogue and
// the invoice file written into the settings' folder with the run report NESTRAP.TXT; after a
// run that got both files whole they replace the last ones and the next period starts the day
// after this one.
#include "documents/dates_period.h"
#include "exchange/export_fields.h"
#include "exchange/nestle/nestle.h"
#include "exchange/run_tables.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/viewer.h"
#include "stock/stock.h"

using namespace platform;

namespace exchange::nestle {

// True means the run reached its end, not that the files were written: a step may clear ok and the
// run still goes on to the report and the viewers. False means the operator declined or a step
// could not go on.
bool nst_exp() {
    if (memvar::num("p_query", 0) > 1 &&
        !tk::decyzja(true, Value("Chcesz wyeksportowac` dane do Nestle SWED ICE ?")))
        return false;
    nestle_ini();
    Value d_od = memvar::value("nst_datap"), d_do;
    documents::dziendata1(d_do);
    if (!stock::daj_od_do(d_od, d_do)) return false;
    // A bound that is no date becomes an empty Date, so nst2fakt gets two Date values in any case.
    const Date from = d_od.is_date() ? d_od.date() : Date{},
               to = d_do.is_date() ? d_do.date() : Date{};
    export_fields::SavedState header;
    header.save("NAGLOWEK", 1);
    const std::string folder = memvar::text("nst_fcat");
    bool ok = true;
    Report err;
    {
        // This block ends the life of the tables and both RunFiles before the report is closed and
        // the viewers open the written files.
        RunTables tables;
        for (const char* t : {"WALUTY", "KONTRAHE", "ZAKLAD", "GRUPY", "MATGRUPY", "POZYCJE",
                              "DOKUMENT", "STAN_MAG", "MATERDOD", "JM"})
            if (!tables.need(t)) return false;
        err.handle = fs::fcreate(fs::map_path(folder + "nestrap.txt"));
        if (err.handle < 0) {
            tk::kom3(
                Value::array({Value("Nie mox`na utworzyc` pliku NESTRAP.TXT z zapisem"),
                              Value("przebiegu eksportu danych do pliko`w Nestle SWED ICE !")}),
                0, 0, 3);
            return false;
        }
        for (const std::string& l :
             {std::string(), padl("Data: " + dtoc(today()), 78), std::string(),
              std::string("Eksport danych do plikow Nestle SWED ICE 2.0"), std::string(),
              std::string()})
            if (!err.line(l)) return false;
        // Both files are written under temporary names; the last good pair stays until the
        // new one is whole.
        RunFile cat, fak;
        // Two kinds of failure are kept apart: a false return abandons the run at once, without
        // the closing lines, while ok set to false skips the later steps but still lets the report
        // say "nie powodzeniem".
        if (!nst2katal(err, cat, ok)) return false;
        if (ok && !nst2fakt(err, fak, ok, from, to)) return false;
        // The commits wait until both files are written, and a failed first commit clears ok, so
        // the second is then not tried.
        if (ok && !cat.commit()) {
            ok = false;
            if (!err.line("Blad zamknie`cia pliku KATALOG.TXT")) return false;
        }
        if (ok && !fak.commit()) {
            ok = false;
            if (!err.line("Blad zamknie`cia pliku FAKTURY.TXT")) return false;
        }
    }
    if (!err.line("") ||
        !err.line(std::string("Eksport zakonczony") + (ok ? " " : " nie") + "powodzeniem") ||
        !err.line(""))
        return false;
    const int handle = err.handle;
    // The handle leaves err before the close, so the Report no longer holds a number that has been
    // given back.
    err.handle = -1;
    if (!fs::fclose(handle)) {
        tk::kom3(Value::array({Value(std::string("Eksport do pliko`w Nestle SWED ICE") +
                                     (ok ? "" : " nie") + " przebiegl` poprawnie"),
                               Value("Nie zamknie`to pliku do raportowania eksportu."),
                               Value("Przegla`danie raportu nie mox`liwe !")}),
                 0, 0, 3);
        return false;
    }
    if (ok) {
        // The start moves only after the report has closed. jd counts days, so month ends need no
        // care: a period ending on 31 March makes the next one start on 1 April.
        memvar::assign("nst_datap", Value(Date{to.jd + 1}));
        if (!save_settings())
            tk::kom3(Value::array({Value("Nie zapisano ustawien`"), Value(nestle_settings_file())}),
                     0, 0, 3);
    }
    if (tk::decyzja(true, Value("Chcesz przegla`dac` raport ?"), 0, 0,
                    Value::array({Value(
                        "Operacja kopiowanie danych do pliko`w Nestle SWED ICE zakon`czona.")})))
        tk::mk_viewer(fs::map_path(folder + "nestrap.txt"));
    // 3 opens both files without asking, 2 asks before each one, 1 opens neither.
    const double podglad = memvar::num("nst_podglad", 2);
    for (const auto& [question, name] :
         {std::pair{"Chcesz obejrzec` plik KATALOG.TXT ?", "katalog.txt"},
          std::pair{"Chcesz obejrzec` plik FAKTURY.TXT ?", "faktury.txt"}})
        if (podglad == 3 || (podglad == 2 && tk::decyzja(true, Value(question))))
            tk::mk_viewer(fs::map_path(folder + name));
    return true;
}

namespace {

const expr::Registrar reg_nst_exp("NST_EXP", [](expr::Args&) { return Value(nst_exp()); });

}  // namespace

}  // namespace exchange::nestle
