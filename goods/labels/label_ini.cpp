// The label programs' INI files: the separator, delimiter and end-of-line characters of a
// label written into "[Parameters]" of the EtiSoft program's INI file, or of the label's own
// INI file in "VORNETYK" for general printers. A file is written only after every key was set,
// and whole, under a temporary name renamed into place.
#include <string>
#include <vector>

#include "goods/labels/labels.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/fs/files.h"
#include "platform/toolkit/messages.h"

using platform::Value;
namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace tk = platform::tk;

namespace goods::label_print {
namespace {

constexpr size_t kMaxLines = 4096;

bool starts_nocase(const std::string& line, const std::string& what) {
    return line.size() >= what.size() &&
           platform::upper_ascii(line.substr(0, what.size())) == platform::upper_ascii(what);
}

void warn(const std::vector<std::string>& lines) {
    Value a = Value::array({});
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    tk::kom3(a, 0, 0, 5);
}

// The lines of a file joined with CR LF, written under a temporary name and renamed.
bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return fs::write_file_atomic(path, text);
}

}  // namespace

bool ustaw_param(std::vector<std::string>& lines, std::string section, const std::string& key,
                 const std::string& value, const std::string& file) {
    if (section.empty() || section.front() != '[') section = "[" + section;
    if (section.back() != ']') section += "]";
    size_t at = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (starts_nocase(lines[i], section)) {
            at = i;
            break;
        }
    if (at == lines.size()) {
        tk::kom3(Value("Brak sekcji: " + section + " w pliku " + file + " !"), 0, 0, 3);
        return false;
    }
    size_t end = lines.size();
    for (size_t i = at + 1; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '[') {
            end = i;
            break;
        }
    for (size_t i = at + 1; i < end; ++i)
        if (starts_nocase(lines[i], key)) {
            lines[i] = key + "=" + value;
            return true;
        }
    if (lines.size() >= kMaxLines) {
        tk::kom3(Value::array({Value("Nie mox`na dodac` naste`pnego parametru"),
                               Value("do pliku: " + file + " !")}),
                 0, 0, 3);
        return false;
    }
    lines.insert(lines.begin() + static_cast<long>(end), key + "=" + value);
    return true;
}

bool znaki2ini(const std::string& rozdz, const std::string& ogran, const std::string& konca) {
    std::string folder, program;
    if (!eti_folder_and_program(folder, program)) return false;
    std::string file;
    bool ok = true;
    if (fs::file(folder + program + ".ini")) {
        file = program + ".ini";
    } else if (platform::lower_ascii(program) == "etykiety") {
        if (fs::file(folder + "ETISOFT.ini")) {
            file = "ETISOFT.ini";
        } else {
            tk::kom3(Value::array({Value("Brak pliku: " + program + ".INI,"),
                                   Value("albo pliku: ETISOFT.ini"),
                                   Value("Parametry nie zostal`y zapisane !")}),
                     0, 0, 3);
            ok = false;
        }
    } else {
        tk::kom3(Value::array({Value("Brak pliku: " + program + ".INI,"),
                               Value("Parametry nie zostal`y zapisane !")}),
                 0, 0, 3);
        ok = false;
    }
    if (ok) {
        std::vector<std::string> lines = fs::file2array(folder + file);
        ok = !lines.empty() && ustaw_param(lines, "[Parameters]", "DividingChar", rozdz, file) &&
             ustaw_param(lines, "[Parameters]", "DelimitingChar", ogran, file) &&
             ustaw_param(lines, "[Parameters]", "BreakLineChar", konca, file) &&
             write_lines(folder + file, lines);
    }
    if (!ok)
        warn({"Uwaga !!!", "Pro`ba zapisania znako`w: rozdzielaja`cego, ograniczaja`cego",
              "i kon`ca linii do pliku " + file + " nie powiodl`a sie` !",
              "Aby zapewnic` poprawnos`c` wydruku etykiet, ustaw te znaki",
              "w taki sam sposo`b w programie " + platform::upper_ascii(program) + ".EXE."});
    return ok;
}

bool znvor2ini(const std::string& etykieta, const std::string& rozdz, const std::string& ogran,
               const std::string& konca) {
    (void)konca;  // general printers take no end-of-line character
    const std::string name = label_file_name(etykieta);
    if (name.empty()) return false;
    const std::string ini = "VORNETYK\\" + name + ".ini";
    bool ok = true;
    if (!fs::longfile(ini)) {
        tk::kom3(Value("Brak pliku: VORNETYK\\" + name + ".INI"), 0, 0, 3);
        ok = false;
    }
    if (ok) {
        // Edited in memory and written back whole under a temporary name, so the work copy
        // of the original (one fixed name shared by every station) is not needed.
        std::vector<std::string> lines = fs::file2array(ini);
        ok = ustaw_param(lines, "[Parameters]", "DividingChar", rozdz, name + ".ini") &&
             ustaw_param(lines, "[Parameters]", "DelimitingChar", ogran, name + ".ini") &&
             write_lines(ini, lines);
    }
    if (!ok)
        warn({"Uwaga !!!", "Pro`ba zapisania znako`w: rozdzielaja`cego, ograniczaja`cego",
              "i kon`ca linii do pliku " + name + ".INI nie powiodl`a sie`.",
              "Plik z danymi etykiety be`dzie czytany z domys`lnymi wartos`ciami",
              "dla tych znako`w!"});
    return ok;
}

}  // namespace goods::label_print
