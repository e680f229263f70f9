// The label data file and the runs of the label programs. One record per goods item: for the
// EtiSoft program the print mode, the separator and the label count before the first field;
// for kwilo (general printers) the count alone; then per assigned parameter the separator and
// the delimited value; CR LF at the end. A run writes the file under a name of this process
// and copies it under the label's name at the end, then starts the program and waits for it.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "goods/labels/labels.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/fs/identity.h"
#include "platform/fs/lowio.h"
#include "platform/fs/paths.h"
#include "platform/fs/run.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/outside_program.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using platform::Value;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace tk = platform::tk;
namespace term = platform::term;

namespace goods::label_print {
namespace {

constexpr size_t kNameWidth = 22;

// A name that stays inside its folder: no separator, drive colon or "..".
bool plain_name(const std::string& n) {
    return !n.empty() && n.find_first_of("/\\:") == std::string::npos &&
           n.find("..") == std::string::npos;
}

std::string shown_folder(const std::string& folder) {
    return folder.size() > 50 ? folder.substr(0, 47) + "..." : folder;
}

void said(const std::vector<std::string>& lines, int style = 3) {
    Value a = Value::array({});
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    tk::kom3(a, 0, 0, style);
}

// Runs a label program in its folder, the screen kept and given back afterwards; a program
// that cannot start or ends with an exit code other than 0 has not printed.
bool run_label_program(const std::vector<std::string>& argv, const std::string& workdir) {
    fs::RunOptions options;
    options.workdir = fs::map_path(workdir);
    std::string message;
    const int code = tk::run_from_screen(argv, options, &message);
    if (code < 0) {
        said({"Nie uruchomiono programu " + argv[0] + (message.empty() ? "" : ": " + message)});
    } else if (code != 0) {
        said({"Program " + argv[0] + " zakon`czyl` prace` z bl`e`dem !",
              "Kod bl`e`du: " + std::to_string(code)});
    }
    if (code != 0) said({"Bl`a`d przy l`adowaniu programu komunikacyjnego !"});
    return code == 0;
}

}  // namespace

std::string label_file_name(const std::string& etykieta) {
    std::string n = platform::alltrim(etykieta);
    if (n.size() > kNameWidth) n = platform::alltrim(n.substr(0, kNameWidth));
    if (!plain_name(n)) {
        said({"Nazwa etykiety \"" + n + "\" nie moz`e byc` nazwa` pliku !"});
        return {};
    }
    return n;
}

bool eti_folder_and_program(std::string& folder, std::string& program) {
    folder = memvar::text("eti_fcat");
    program = platform::alltrim(memvar::text("eti_program"));
    std::string f = folder;
    for (char& c : f)
        if (c == '/') c = '\\';
    const bool folder_ok = f.find("\\..\\") == std::string::npos && f.rfind("..\\", 0) != 0 &&
                           (f.size() < 2 || f.substr(f.size() - 2) != "..");
    // No program name yet (settings never saved) is no name reaching elsewhere: its INI file
    // and program are simply missing.
    if (!folder_ok || (!program.empty() && !plain_name(program))) {
        said({"Niepoprawne parametry wydruku etykiet:", "katalog \"" + folder + "\"",
              "program \"" + program + "\""});
        return false;
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += "\\";
    return true;
}

bool label_record(const std::string& mode, int count, const std::string& rozdz,
                  const std::string& ogran, const std::string& parametry, bool dane_z_poz,
                  std::string& record) {
    const bool eti = !mode.empty();
    if (eti && mode != "P" && mode != "D") {
        said({"Bl`e`dnie okres`lony parametr", "okres`laja`cy sposo`b drukowania !"});
        return false;
    }
    if (count <= 0) {
        said({"Ilos`c` etykiet do wydrukowania ro`wna ZERO !"});
        return false;
    }
    record.clear();
    const std::vector<int> fields = eti_konw_param(parametry);
    for (int i = 1; i <= kParameters; ++i) {
        if (fields[static_cast<size_t>(i - 1)] <= 0) continue;
        const std::string cell = parametry.size() >= static_cast<size_t>(3 * i - 1)
                                     ? parametry.substr(static_cast<size_t>(3 * (i - 1)), 2)
                                     : std::to_string(fields[static_cast<size_t>(i - 1)]);
        std::string dana;
        if (!eti_pole(cell, dana, dane_z_poz, i)) return false;
        if (record.empty()) record = (eti ? mode + rozdz : std::string()) + std::to_string(count);
        record += rozdz + ogran + dana + ogran;
    }
    return true;
}

namespace {

bool write_record(int handle, const std::string& mode, int ile, const std::string& rozdz,
                  const std::string& ogran, const std::string& parametry, bool dane_z_poz) {
    std::string record;
    if (!label_record(mode, ile, rozdz, ogran, parametry, dane_z_poz, record)) return false;
    record += "\r\n";
    if (fs::fwrite(handle, record) != static_cast<long>(record.size())) {
        said({"Podczas zapisu do pliku z danymi do", "wydruku etykiet wysta`pil` bl`a`d !"});
        return false;
    }
    return true;
}

}  // namespace

bool eti_towar(int handle, const std::string& co_robic, int ile, const std::string& rozdz,
               const std::string& ogran, const std::string& parametry, bool dane_z_poz) {
    // An empty mode would make a general-printer record: it is no mode of the EtiSoft program.
    const std::string mode = co_robic.empty() ? std::string("?") : co_robic;
    return write_record(handle, mode, ile, rozdz, ogran, parametry, dane_z_poz);
}

bool vor_towar(int handle, int ile, const std::string& rozdz, const std::string& ogran,
               const std::string& parametry, bool dane_z_poz) {
    return write_record(handle, "", ile, rozdz, ogran, parametry, dane_z_poz);
}

bool data_folder_of(const std::string& urzadzenie, std::string& folder) {
    folder = "VORNETYK\\";
    if (urzadzenie == "vor") return true;
    std::string program;
    return eti_folder_and_program(folder, program);
}

std::string data_extension(const std::string& urzadzenie) {
    return urzadzenie == "vor" ? ".pet" : ".par";
}

std::string temporary_name(const std::string& urzadzenie) {
    const std::string process = fs::nazwa_procesu();
    return "azbycxdw" + (process.size() > 2 ? process.substr(2) : process) +
           data_extension(urzadzenie);
}

bool finish_run(const std::string& urzadzenie, const std::string& etykieta) {
    const std::string name = label_file_name(etykieta);
    std::string folder;
    const bool folder_ok = data_folder_of(urzadzenie, folder);
    const std::string temp = temporary_name(urzadzenie);
    bool copied = false;
    if (!name.empty() && folder_ok)
        copied = fs::long_copy1(folder, temp, folder, name + data_extension(urzadzenie));
    if (folder_ok) fs::ferase(folder + temp);
    term::clear_keyboard();
    if (!copied) return false;
    return urzadzenie == "vor" ? vor_druk(etykieta) : eti_druk(etykieta);
}

bool eti_druk(const std::string& etykieta) {
    const std::string name = label_file_name(etykieta);
    std::string folder, program;
    if (name.empty() || !eti_folder_and_program(folder, program)) return false;
    if (!fs::file(folder + program + ".exe")) {
        said({"W katalogu: " + shown_folder(folder),
              "Brak programu komunikacyjnego " + platform::upper_ascii(program) + ".exe !"});
        said({"Bl`a`d przy l`adowaniu programu komunikacyjnego !"});
        return false;
    }
    // The runner lies in FISK below the program's folder; it gets the word "Etykiety", the
    // EtiSoft program and the label design, and runs in the EtiSoft folder.
    const std::string runner = std::filesystem::absolute(fs::map_path("FISK\\RUNAPP.EXE")).string();
    if (!fs::file(runner)) {
        said({"Brak programu FISK\\RUNAPP.EXE !"});
        said({"Bl`a`d przy l`adowaniu programu komunikacyjnego !"});
        return false;
    }
    std::string workdir = folder;
    if (workdir.size() > 1 && (workdir.back() == '\\' || workdir.back() == '/')) workdir.pop_back();
    return run_label_program({runner, "Etykiety", program + ".exe", name + ".ett"}, workdir);
}

bool vor_druk(const std::string& etykieta) {
    const std::string name = label_file_name(etykieta);
    if (name.empty()) return false;
    if (!fs::file("VORNETYK\\" + name + ".pet")) {
        said({"W katalogu: VORNETYK\\",
              "Brak pliku z danymi: " + platform::upper_ascii(name) + ".pet !"});
        return false;
    }
    const std::string kwilo = fs::_path_to_exe() + "kwilo.exe";
    if (!fs::file(kwilo)) {
        said({"W katalogu: VORNETYK\\", "Brak programu komunikacyjnego EXE\\KWILO.EXE"});
        return false;
    }
    return run_label_program({kwilo, "-label", name, "-print"}, "VORNETYK");
}

}  // namespace goods::label_print
