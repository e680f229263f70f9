// The output files the distributor writes for Pepsi (the daily sales report "s" and the daily
// stocktaking "i"): the form that confirms the final name and the letter standard (PSI_PLIK,
// with the name check OK_PLIK), the temporary file of this process in the kind's folder with
// the sales report's header line (PSI_PLIK_S), and the finishing that gives the whole file its
// final name or discards it (CL_PSI_RAP). A file is never seen under its final name half
// written: the writers fill the temporary file and only the finishing renames it.
#include <string>
#include <string_view>

#include "exchange/pepsi/output_file.h"
#include "exchange/pepsi/pepsi.h"
#include "platform/core/dates.h"
#include "platform/core/file_io.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

namespace exchange::pepsi {

using platform::Value;
namespace tk = platform::tk;
namespace term = platform::term;
namespace memvar = platform::memvar;
namespace fs = platform::fs;

namespace {

bool is_sales(std::string_view cCo) { return cCo == "s"; }

const char* const kFormStandards[] = {" Latin2     ", " Mazovia    ", " ISO-8859-2 "};

Value block(std::function<bool()> fn) {
    return platform::expr::make_block([fn](std::span<Value>) { return Value(fn()); });
}

}  // namespace

std::string psi_out_folder(std::string_view cCo) {
    std::string k = platform::alltrim(memvar::text(is_sales(cCo) ? "sp_psi_ka2" : "sp_psi_ka4"));
    if (!k.empty() && k.back() != '\\' && k.back() != '/') k += '\\';
    return k;
}

std::string psi_temp_file(std::string_view cCo, std::string_view final_name) {
    const std::string base = fs::nazwa_procesu() + (is_sales(cCo) ? "g" : "h");
    // The final name chosen is the work file's own name: the work file takes another, so that
    // giving the report its name neither asks about nor deletes the report itself.
    if (fs::same_name(platform::alltrim(std::string(final_name)), base + ".txt"))
        return psi_out_folder(cCo) + base + "_.txt";
    return psi_out_folder(cCo) + base + ".txt";
}

std::string psi_proposed_name(std::string_view cCo) {
    const std::string mag = psi_naz_mag(static_cast<int>(memvar::num("sp_psi_mag")));
    // The identifiers enter as stored: five characters, trailing blanks kept.
    if (is_sales(cCo))
        return platform::padr(memvar::text("sp_psi_in2"), 5) + "_" + mag + "_" +
               platform::dtos(platform::today()) + ".txt";
    return platform::padr(memvar::text("sp_psi_in4"), 5) + "_" + mag + "_SAVED.DAT";
}

bool ok_plik(const std::string& plik, int& nCo) {
    if (!fs::longfile(plik)) {
        nCo = 1;
        return true;
    }
    const int key = term::lastkey();
    const bool yes = tk::decyzja(
        false, Value("Utworzyc` mimo to nowy plik?"), 0, 0,
        Value::array({Value("Istnieje jux` plik:"), Value(platform::text::_upper(platform::alltrim(plik))),
                      Value("Zapisanie nowego pliku spowoduje"),
                      Value("usunie`cie starego zapisu.")}));
    // The key that ended the field is again the last one, so the form goes on as it would have.
    term::set_lastkey(key);
    nCo = yes ? 2 : 0;
    return yes;
}

bool psi_plik(std::string& bat_plik, std::string_view cCo, int& nCoDalej) {
    const bool stocktaking = cCo == "i";
    tk::ColourSetGuard colours{Value(38)};
    const std::string folder = psi_out_folder(cCo);
    Value name(psi_proposed_name(cCo));
    const double pol = memvar::num("sp_psi_pol");
    Value standard(pol >= 1 && pol <= 3 ? pol : 1.0);
    Value standards = Value::array();
    for (const char* s : kFormStandards) standards.arr().push_back(Value(s));

    tk::WindowGuard win(tk::_rozwin(-2, 5, 4, 9, 74, "Parametry tworzenia pliko`w PEPSI", Value(38)));
    Value lens = Value::array();
    term::devpos(7, 7);
    term::devout(tk::_len(is_sales(cCo) ? "Nazwa pliku raportu dziennej sprzedax`y:"
                                        : "Nazwa pliku dziennej inwentaryzacji:",
                          1, lens));
    term::devpos(8, 7);
    term::devout(tk::_len("Standard polskich znako`w dla pliko`w zamo`wien`:", 2, lens));
    const auto col = [&](int i) { return 7 + static_cast<int>(lens.at(i).as_num()); };
    const Value check = block([&] {
        const std::string n = platform::alltrim(name.str());
        return fs::sprawdz_naz(n) && ok_plik(folder + n, nCoDalej);
    });
    int field = 1;
    for (;;) {
        if (field == 1)
            tk::read_par(7, col(1), name, Value(stocktaking ? "@S27" : "@S23"), check);
        else
            tk::wybor_op(8, col(2), standard, standards);
        if (tk::inc_opcje(field, 2, 3)) break;
    }
    if (term::lastkey() == term::K_ESC) return false;
    bat_plik = platform::alltrim(name.str());
    memvar::assign("sp_psi_pol", Value(standard.as_num()));
    return true;
}

bool psi_plik_s(int& nUchwyt, std::string& cLongPlik, std::string_view cCo, int& nCoDalej) {
    std::string name;
    if (!psi_plik(name, cCo, nCoDalej)) return false;
    const std::string temp = psi_temp_file(cCo, name);
    const int h = fs::fcreate(temp);
    if (h < 0) {
        nUchwyt = h;
        tk::kom3(Value::array({Value("Bl`a`d tworzenia pliku tymczasowego"),
                               Value("dla zapisu raportu sprzedax`y")}));
        return false;
    }
    nUchwyt = h;
    if (is_sales(cCo)) {
        const std::string line = "H0;" + platform::alltrim(memvar::text("sp_nr_dyst")) + ";" +
                                 platform::dtos(platform::today()) + "\r\n";
        if (fs::fwrite(h, line) < static_cast<long>(line.size())) {
            tk::kom3(Value("Wysta`pil`y problemy podczas zapisu do pliku tymczasowego."));
            fs::fclose(h);
            fs::ferase(temp);  // nothing of this station's is left behind
            nUchwyt = -1;
            cLongPlik.clear();
            return false;
        }
    }
    cLongPlik = name;
    return true;
}

bool cl_psi_rap(std::string_view cCo, int& nHandle, std::string& cLongPlik, int& nCozPlikiem,
                bool czy_ok) {
    const std::string folder = psi_out_folder(cCo);
    const std::string text_kat =
        folder.size() <= 30 ? folder : "..." + folder.substr(folder.size() - 27);
    const std::string temp = psi_temp_file(cCo, cLongPlik);
    bool zwrot = false;
    // On the disk before it takes its name (the report is told made once it has it).
    if (nHandle >= 0 && !fs::fcommit(nHandle)) czy_ok = false;
    if (nHandle >= 0) fs::fclose(nHandle);
    nHandle = -1;
    const std::string final_name = platform::alltrim(cLongPlik);
    if (final_name.empty()) czy_ok = false;  // no name to give the file
    if (czy_ok && nCozPlikiem == 1 && fs::longfile(folder + final_name)) {
        // The name was taken after the operator chose it.
        const bool yes = tk::decyzja(
            false, Value("Utworzyc` mimo to nowy plik?"), 0, 0,
            Value::array({Value("W kartotece " + text_kat), Value("istnieje plik: "),
                          Value(platform::text::_upper(final_name)),
                          Value("Zapisanie nowego pliku spowoduje"),
                          Value("usunie`cie starego zapisu.")}));
        nCozPlikiem = yes ? 2 : 0;
    }
    if (czy_ok && nCozPlikiem > 0) {
        // An agreed replacement takes the old file's name in one step: a failure leaves the old
        // report as it was, never neither of the two.
        zwrot = nCozPlikiem == 2 ? fs::long_replace(temp, folder + final_name)
                                 : fs::long_rename(temp, folder + final_name);
        // The name with its folder on the disk before the report is told made.
        if (zwrot && platform::fileio::sync_folder(fs::map_path(folder)) != 0) zwrot = false;
        tk::kom3(Value("Raport: " + final_name +
                       (zwrot ? " zostal` utworzony!" : " nie zostal` utworzony!")));
    }
    fs::ferase(temp);
    cLongPlik.clear();
    nCozPlikiem = 0;
    return zwrot;
}

PepsiOutput::~PepsiOutput() {
    if (open_) cl_psi_rap(kind_, handle, name, co_dalej, false);
}

bool PepsiOutput::create() {
    open_ = psi_plik_s(handle, name, kind_, co_dalej);
    if (!open_ && handle >= 0) fs::fclose(handle);
    return open_;
}

bool PepsiOutput::write(std::string_view record) {
    return fs::fwrite(handle, record) >= static_cast<long>(record.size());
}

bool PepsiOutput::finish(bool czy_ok) {
    open_ = false;
    return cl_psi_rap(kind_, handle, name, co_dalej, czy_ok);
}

}  // namespace exchange::pepsi
