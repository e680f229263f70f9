// The label settings of an enterprise and branch: where the EtiSoft program lives and which of
// its programs runs, whether labels follow a saved document, and whether a run prints for real.
// They live as the publics eti_* in the memory file "\ETI" + enterprise + branch.
#include <string>

#include "goods/labels/labels.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/folder_tools.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/windows.h"

using platform::Value;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace tk = platform::tk;
namespace term = platform::term;
namespace suite = platform::suite;

namespace goods::label_print {
namespace {

const char* const kPrograms[] = {"etykiety", "etilabel"};

void declare_missing(const char* name, const Value& initial) {
    if (!memvar::is_public(name)) memvar::declare_public(name) = initial;
}

}  // namespace

std::string settings_file() {
    return fs::map_path(suite::settings_file("ETI", suite::przeds(), suite::zaklad()));
}

bool refused_without_price_history() {
    if (!memvar::log("sp_ceny")) return false;
    tk::kom3(Value("Opcja przeznaczona tylko dla rejestru \"z historia cen\" !"), 0, 0, 3);
    return true;
}

bool eti_ini() {
    const std::string file = settings_file();
    declare_missing("eti_fcat", Value(""));
    declare_missing("eti_ifgen", Value(0.0));
    declare_missing("eti_wydruk", Value(0.0));
    declare_missing("eti_program", Value(""));
    // The stored values replace those of the run; variables the file lacks keep theirs.
    platform::restore_memvars(file, false);  // a missing file leaves the defaults
    const Value fcat = memvar::value("eti_fcat");
    if (!fcat.is_char() || platform::alltrim(fcat.str()).empty())
        memvar::assign("eti_fcat", Value(".\\"));
    const Value ifgen = memvar::value("eti_ifgen");
    if (!ifgen.is_num() || ifgen.num() < 1 || ifgen.num() > 3)
        memvar::assign("eti_ifgen", Value(2.0));
    // A stored 3 stays: only numbers below 1 or above 3 fall back to asking.
    const Value wydruk = memvar::value("eti_wydruk");
    if (!wydruk.is_num() || wydruk.num() < 1 || wydruk.num() > 3)
        memvar::assign("eti_wydruk", Value(3.0));
    // No program named (a branch whose settings were never saved, or saved blank) is the
    // settings screen's first program: a blank name would make the label program ".exe" and
    // its parameter file ".INI".
    const Value program = memvar::value("eti_program");
    if (!program.is_char() || platform::alltrim(program.str()).empty())
        memvar::assign("eti_program", Value("etykiety"));
    return true;
}

bool eti_par() {
    const std::string plik = settings_file();
    if (refused_without_price_history()) return false;
    eti_ini();
    Value folder(platform::padr(memvar::text("eti_fcat"), 64));
    Value ifgen(memvar::num("eti_ifgen"));
    Value wydruk(memvar::num("eti_wydruk"));
    const std::string program = platform::padr(memvar::text("eti_program"), 8);
    double nr_prog = 0;
    for (int i = 0; i < 2; ++i)
        if (program == kPrograms[i]) nr_prog = i + 1;
    if (nr_prog < 1) nr_prog = 1;
    Value prog(nr_prog);

    Value okno =
        tk::_rozwin(-2, 5, 5, 11, 74, "Parametry wydruko`w na drukarce etykiet", Value(38));
    tk::ColourSetGuard colours(Value(38));
    struct Row {
        int row;
        const char* caption;
    } rows[] = {{7, "Nazwa katalogu z programem EtiSoft: "},
                {8, "Generowac` bezpos`rednio po wystawieniu dokumentu: "},
                {9, "Wykonanie wydruku: "},
                {10, "Program EtiSoft: "}};
    Value were = Value::array(4);
    for (int k = 1; k <= 4; ++k) {
        term::devpos(rows[k - 1].row, 7);
        term::devout(tk::_len(rows[k - 1].caption, k, were));
    }
    const Value gen_texts =
        Value::array({Value("    Tak    "), Value("    Nie    "), Value("Po zapytaniu")});
    const Value druk_texts =
        Value::array({Value("Pro`bne      "), Value("Na drukarce "), Value("Po zapytaniu")});
    const Value prog_texts = Value::array({Value(kPrograms[0]), Value(kPrograms[1])});
    Value folder_ok = term::make_block(
        [&](std::span<Value>) { return Value(fs::isdir(platform::alltrim(folder.as_str()))); });
    int opcja = 1;
    for (;;) {
        const int col = 7 + static_cast<int>(were.at(opcja).as_num());
        const int row = rows[opcja - 1].row;
        switch (opcja) {
            case 1: {
                // F2: the folder picker on the folder typed.
                const tk::FolderPickerKey f2(64);
                tk::read_par(row, col, folder, Value("@S28"), folder_ok);
                break;
            }
            case 2:
                tk::wybor_op(row, col, ifgen, gen_texts);
                break;
            case 3:
                tk::wybor_op(row, col, wydruk, druk_texts);
                break;
            default:
                tk::wybor_op(row, col, prog, prog_texts);
                break;
        }
        if (tk::inc_opcje(opcja, 4, 3)) break;
    }
    if (term::lastkey() != term::K_ESC) {
        std::string f = platform::alltrim(folder.as_str());
        if (f.empty() || (f.back() != '\\' && f.back() != '/')) f += "\\";
        memvar::assign("eti_fcat", Value(f));
        memvar::assign("eti_ifgen", Value(ifgen.as_num()));
        memvar::assign("eti_wydruk", Value(wydruk.as_num()));
        const int p = static_cast<int>(prog.as_num());
        memvar::assign("eti_program", Value(kPrograms[p == 2 ? 1 : 0]));
        if (!platform::save_memvars(plik, "eti_*"))
            tk::kom3(Value("Nie zapisano parametro`w wydruku etykiet !"), 0, 0, 3);
    }
    tk::zwin(okno);
    return true;
}

namespace {

const platform::expr::Registrar reg_eti_ini("ETI_INI",
                                            [](platform::expr::Args&) { return Value(eti_ini()); });
const platform::expr::Registrar reg_eti_par("ETI_PAR",
                                            [](platform::expr::Args&) { return Value(eti_par()); });

}  // namespace
}  // namespace goods::label_print
