// The Pepsi order register's tables in the Pepsi data folder: PSI_NAGL, PSI_POZ, PSI_KONT and
// the archives AR_PSI_N, AR_PSI_P, each with one compound index of the same base name whose
// tags stand in the order the register selects them by number.
//
// A table is made only where its file is missing and is indexed at once; a table made here
// whose making or indexing failed is removed again, so no half-made table stays behind. An
// existing table is indexed only with exclusive use and is never removed.
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_file.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/schema.h"
#include "platform/toolkit/messages.h"

namespace exchange::pepsi {

using platform::Value;
namespace db = platform::db;
namespace fs = platform::fs;
namespace tk = platform::tk;
namespace suite = platform::suite;

std::string psi_katalog() {
    return suite::przeds_path() + "PEPSI";
}

namespace {

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}
std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// The layout a register alias is made with, or null for an alias the register does not know.
const suite::TableSchema* layout_of(std::string_view alias) {
    const std::string a = lower(alias);
    if (a == "psi_nagl" || a == "ar_psi_n" || a == "psi_poz" || a == "ar_psi_p" || a == "psi_kont")
        return suite::find_schema(upper(a));
    return nullptr;
}

// The message of a failed tag, named after the base table also for an archive.
const char* index_failure(std::string_view alias) {
    const std::string a = lower(alias);
    if (a == "psi_nagl" || a == "ar_psi_n")
        return "Bl`a`d przy tworzeniu indekso`w bazy psi_nagl !";
    if (a == "psi_poz" || a == "ar_psi_p") return "Bl`a`d przy tworzeniu indekso`w bazy psi_poz !";
    return "Bl`a`d przy tworzeniu indekso`w bazy psi_kont !";
}

// The customer table's file is psi_kont whatever alias is asked for.
std::string file_base(std::string_view alias) {
    return lower(alias) == "psi_kont" ? std::string("psi_kont") : std::string(alias);
}

// Builds every tag of the layout into a new, empty index file of the table (packed first when
// asked). The table is opened alone for the time of the build and closed again, whatever
// happens. False with the message of the table when it cannot be opened alone or a tag fails.
bool build_index(const std::string& table_path, const std::string& index_path,
                 std::string_view alias, const suite::TableSchema& layout, bool pack) {
    db::WorkAreas& all = db::areas();
    const int before = all.current_area();
    int area = 0;
    // The index file is made anew only for a table nobody else holds; one made here for a table
    // that then cannot be opened alone is taken away again, so the next entry does not find an
    // index without tags in its place.
    const bool had_index = fs::file(index_path);
    bool made_index = false;
    try {
        if (pack) {
            area = all.open(table_path, alias, db::OpenOptions{true, false}, 0, false);
            all.area(area)->table().pack();
            all.close(area);
            area = 0;
        }
        if (db::table_in_use(table_path)) throw std::runtime_error("table in use");
        fs::ferase(index_path);
        db::CdxFile::create(index_path);
        made_index = true;
        area = all.open(table_path, alias, db::OpenOptions{true, false}, 0, false);
    } catch (const std::exception&) {
        if (area) all.close_surely(area);
        if (made_index && !had_index) fs::ferase(index_path);
        all.select_area(before);
        tk::kom3(Value::array({Value("Nie otwarto bazy pos`redniej " + std::string(alias) + ".DBF"),
                               Value("sprawdz` czy ktos` jux` z niej nie korzysta !")}),
                 0, 0, 3);
        return false;
    }
    bool ok = true;
    Value note;
    db::WorkArea& w = *all.area(area);
    const bool long_table = w.table().record_count() > 10;
    if (long_table) note = tk::kom4(Value("indeksowanie bazy " + std::string(alias) + ".dbf"));
    try {
        for (const auto& t : layout.tags)
            db::ord_create(w, "",
                           db::IndexOnSpec{t.name, t.key, t.for_cond, t.unique, t.descending});
    } catch (const std::exception&) {
        ok = false;
    }
    if (long_table) tk::zwin(note);
    all.close_surely(area);
    all.select_area(before);
    if (!ok) tk::kom3(Value(index_failure(alias)), 0, 0, 3);
    return ok;
}

// The stations whose order journal lies in the Pepsi folder. A journal names the records of
// the register's tables (and of the archive's) that its station appended or changed by their
// numbers until that station takes it back: packing the tables meanwhile would give those
// numbers to other orders' records.
std::vector<std::string> stations_with_journals(const std::string& cSciezka) {
    std::vector<std::string> out;
    const Value found = fs::directory(cSciezka + "\\PSI_ZAP*.ARY");
    if (!found.is_array()) return out;
    for (const Value& row : found.arr()) {
        if (!row.is_array() || row.arr().empty()) continue;
        const std::string name = upper(row.at(1).as_str());
        if (name.size() != 13 || name.compare(0, 7, "PSI_ZAP") != 0 ||
            name.compare(9, 4, ".ARY") != 0 || !std::isdigit(static_cast<unsigned char>(name[7])) ||
            !std::isdigit(static_cast<unsigned char>(name[8])))
            continue;
        out.push_back(std::to_string(std::stoi(name.substr(7, 2))));
    }
    return out;
}

}  // namespace

bool psi_baz(const std::string& cSciezka, std::string_view cAlias) {
    const suite::TableSchema* layout = layout_of(cAlias);
    if (!layout) return false;
    suite::TableSchema made = *layout;
    made.name = file_base(cAlias);
    made.tags.clear();  // built by the caller, into the index file it names
    try {
        suite::create_table(fs::map_path(cSciezka), made);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool psi_cr_baza(const std::string& cSciezka, bool lIndeksowanie, const Value& cAlias) {
    const std::string alias = cAlias.is_char() ? cAlias.str() : std::string("psi_nagl");
    const std::string base = file_base(alias);
    const std::string folder = fs::map_path(cSciezka);
    std::string table_path = fs::find_in_folder(folder, base + ".dbf");
    std::string index_path = fs::find_in_folder(folder, base + ".cdx");
    const bool existed = !table_path.empty();
    if (table_path.empty()) table_path = fs::join(folder, base + ".dbf");
    if (index_path.empty()) index_path = fs::join(folder, base + ".cdx");
    const suite::TableSchema* layout = layout_of(alias);
    if (!existed) {
        if (fs::file(index_path) && !fs::e_filedelete(index_path)) {
            tk::kom3(Value("Bl`a`d przy usuwania starego pliku: \"" + fs::shown_path(index_path) +
                           "\" !"),
                     0, 0, 3);
            return false;
        }
        if (!layout || !psi_baz(cSciezka, alias)) {
            tk::kom3(Value("Bl`a`d przy zakl`adaniu bazy " + alias + ".dbf !"), 0, 0, 3);
            return false;
        }
        table_path = fs::find_in_folder(folder, base + ".dbf");
    } else if (fs::file(index_path) && !lIndeksowanie) {
        return true;
    }
    if (!layout) return false;
    // No packing while an order journal names records by their numbers (the tags are rebuilt
    // all the same: they do not move a record).
    const bool pack = existed && lIndeksowanie && stations_with_journals(cSciezka).empty();
    const bool ok = build_index(table_path, index_path, alias, *layout, pack);
    if (!ok && !existed) {
        fs::ferase(table_path);
        fs::ferase(index_path);
    }
    return ok;
}

bool psi_kat_zrob(std::string& cSciezka) {
    cSciezka = psi_katalog();
    if (!fs::isdir(cSciezka)) fs::makedir(cSciezka);
    if (!fs::isdir(cSciezka)) return false;
    return psi_cr_baza(cSciezka, false, Value("PSI_NAGL")) &&
           psi_cr_baza(cSciezka, false, Value("PSI_POZ")) &&
           psi_cr_baza(cSciezka, false, Value("PSI_KONT"));
}

bool psi_indeksy() {
    const std::string folder = psi_katalog();
    const std::string native = fs::map_path(folder);
    const std::vector<std::string> stations = stations_with_journals(folder);
    for (const char* t : {"PSI_NAGL", "PSI_POZ", "PSI_KONT", "AR_PSI_N", "AR_PSI_P"}) {
        const bool archive = t[0] == 'A';
        // An archive is indexed only once it exists; it is never made here.
        if (archive && fs::find_in_folder(native, std::string(t) + ".dbf").empty()) continue;
        const Value note = tk::kom4(Value("indeksowanie bazy " + std::string(t) + ".dbf..."));
        psi_cr_baza(folder, true, Value(t));
        tk::zwin(note);
    }
    if (!stations.empty()) {
        std::string list;
        for (const std::string& n : stations) list += (list.empty() ? "" : ", ") + n;
        tk::kom3(Value::array({Value("Bazy zamo`wien` Pepsi zaindeksowano bez pakowania:"),
                               Value("niedokon`czony zapis zamo`wienia na stanowisku " + list)}),
                 0, 0, 3);
    }
    return true;
}

namespace {
const platform::expr::Registrar reg_psi_indeksy("PSI_INDEKSY", [](platform::expr::Args&) {
    return Value(psi_indeksy());
});
}  // namespace

}  // namespace exchange::pepsi
