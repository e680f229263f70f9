// The label programs' INI files: the separator, delimiter and end-of-line characters of a
// label written into "[Parameters]" of the EtiSoft program's INI file, or of the label's own
// INI file in "VORNETYK" for general printers. A key is found by its whole name in its section;
// the other program's file keeps every other byte as it was (its line ends, a NUL byte, a last
// line without a line end). A file is written only after every key was set, and whole, under a
// temporary name renamed into place.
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

bool same_nocase(const std::string& a, const std::string& b) {
    return platform::upper_ascii(a) == platform::upper_ascii(b);
}

void warn(const std::vector<std::string>& lines) {
    Value a = Value::array({});
    for (const std::string& l : lines) a.arr().push_back(Value(l));
    tk::kom3(a, 0, 0, 5);
}

// Where the key goes: the line that sets it in the section (found), else the line before which
// it is added (the end of the section). False when the file has no such section. A section is
// its whole bracketed name, a key its whole name before "=" (blanks around either aside, letter
// case aside), so "DividingCharset" is not "DividingChar".
bool locate(const std::vector<std::string>& lines, const std::string& section,
            const std::string& key, size_t& at, bool& found) {
    size_t start = lines.size();
    for (size_t i = 0; i < lines.size(); ++i)
        if (same_nocase(platform::alltrim(lines[i]), section)) {
            start = i;
            break;
        }
    if (start == lines.size()) return false;
    size_t end = lines.size();
    for (size_t i = start + 1; i < lines.size(); ++i)
        if (!lines[i].empty() && lines[i][0] == '[') {
            end = i;
            break;
        }
    found = false;
    at = end;
    for (size_t i = start + 1; i < end; ++i) {
        const size_t eq = lines[i].find('=');
        if (eq != std::string::npos && same_nocase(platform::alltrim(lines[i].substr(0, eq)), key)) {
            at = i;
            found = true;
            return true;
        }
    }
    return true;
}

// A section named twice makes a file whose key the label program may read from either: such a
// file is refused (said with its name), never given a second value.
bool section_twice(const std::vector<std::string>& lines, const std::string& section,
                   const std::string& file) {
    size_t n = 0;
    for (const std::string& l : lines) n += same_nocase(platform::alltrim(l), section);
    if (n < 2) return false;
    tk::kom3(Value("Sekcja " + section + " wyste`puje w pliku " + file + " " + std::to_string(n) +
                   " razy !"),
             0, 0, 3);
    return true;
}

std::string section_of(std::string section) {
    if (section.empty() || section.front() != '[') section = "[" + section;
    if (section.back() != ']') section += "]";
    return section;
}

bool no_section(const std::string& section, const std::string& file) {
    tk::kom3(Value("Brak sekcji: " + section + " w pliku " + file + " !"), 0, 0, 3);
    return false;
}

bool too_many_lines(size_t lines, const std::string& file) {
    if (lines < kMaxLines) return false;
    tk::kom3(Value::array({Value("Nie mox`na dodac` naste`pnego parametru"),
                           Value("do pliku: " + file + " !")}),
             0, 0, 3);
    return true;
}

// Another program's INI file as its bytes stand: its lines, each with its own line end ("" for
// a last line without one), and the line end the file uses for a line added.
struct IniFile {
    std::vector<std::string> lines, ends;
    std::string eol = "\r\n";
};

IniFile split(const std::string& raw) {
    IniFile f;
    bool eol_seen = false;
    size_t start = 0;
    while (start < raw.size()) {
        const size_t e = raw.find_first_of("\r\n", start);
        if (e == std::string::npos) {
            f.lines.push_back(raw.substr(start));
            f.ends.emplace_back();
            break;
        }
        const size_t len = raw.compare(e, 2, "\r\n") == 0 ? 2 : 1;
        f.lines.push_back(raw.substr(start, e - start));
        f.ends.push_back(raw.substr(e, len));
        if (!eol_seen) f.eol = f.ends.back();
        eol_seen = true;
        start = e + len;
    }
    return f;
}

// The key set in the file's lines; every other byte stays as it was.
bool set_in(IniFile& f, const std::string& section, const std::string& key,
            const std::string& value, const std::string& file) {
    const std::string s = section_of(section);
    size_t at = 0;
    bool found = false;
    if (section_twice(f.lines, s, file)) return false;
    if (!locate(f.lines, s, key, at, found)) return no_section(s, file);
    if (found) {
        f.lines[at] = key + "=" + value;
        return true;
    }
    if (too_many_lines(f.lines.size(), file)) return false;
    std::string end = f.eol;
    if (at == f.lines.size() && !f.ends.empty() && f.ends.back().empty()) {
        // Added after a last line without a line end: the line end goes between the two.
        f.ends.back() = f.eol;
        end.clear();
    }
    f.lines.insert(f.lines.begin() + static_cast<long>(at), key + "=" + value);
    f.ends.insert(f.ends.begin() + static_cast<long>(at), end);
    return true;
}

bool read_ini(const std::string& path, IniFile& f) {
    std::string raw;
    if (!fs::readfile(path, raw)) return false;
    f = split(raw);
    return true;
}

bool write_ini(const std::string& path, const IniFile& f) {
    std::string text;
    for (size_t i = 0; i < f.lines.size(); ++i) text += f.lines[i] + f.ends[i];
    return fs::write_file_atomic(path, text);
}

}  // namespace

bool ustaw_param(std::vector<std::string>& lines, std::string section, const std::string& key,
                 const std::string& value, const std::string& file) {
    section = section_of(section);
    size_t at = 0;
    bool found = false;
    if (section_twice(lines, section, file)) return false;
    if (!locate(lines, section, key, at, found)) return no_section(section, file);
    if (found) {
        lines[at] = key + "=" + value;
        return true;
    }
    if (too_many_lines(lines.size(), file)) return false;
    lines.insert(lines.begin() + static_cast<long>(at), key + "=" + value);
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
        IniFile f;
        ok = read_ini(folder + file, f) && !f.lines.empty() &&
             set_in(f, "[Parameters]", "DividingChar", rozdz, file) &&
             set_in(f, "[Parameters]", "DelimitingChar", ogran, file) &&
             set_in(f, "[Parameters]", "BreakLineChar", konca, file) &&
             write_ini(folder + file, f);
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
        IniFile f;
        ok = read_ini(ini, f) && set_in(f, "[Parameters]", "DividingChar", rozdz, name + ".ini") &&
             set_in(f, "[Parameters]", "DelimitingChar", ogran, name + ".ini") &&
             write_ini(ini, f);
    }
    if (!ok)
        warn({"Uwaga !!!", "Pro`ba zapisania znako`w: rozdzielaja`cego, ograniczaja`cego",
              "i kon`ca linii do pliku " + name + ".INI nie powiodl`a sie`.",
              "Plik z danymi etykiety be`dzie czytany z domys`lnymi wartos`ciami",
              "dla tych znako`w!"});
    return ok;
}

}  // namespace goods::label_print
