/*
 * Builds the suite's data on disk and registers what lives in it, from the configuration folder
 * down to warehouses and document kinds; it can also take a document's entries out of the VAT
 * register. New tables are made from their layouts by create_table, and later rows go through
 * append_to_table. The order of calls matters: create_config_folder comes first, because
 * enterprises and branches are rows of its tables, and add_enterprise comes before warehouses and
 * document kinds, which go into the enterprise's own tables. Errors are thrown, but
 * create_enterprise_tables collects them per table and goes on.
 */
#include "platform/core/dates.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/ksef_schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <utility>

#include "platform/core/events.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/errors.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/demo_forms.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/nip.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/schema.h"
#include "platform/suite/settings.h"
#include "platform/suite/vat_rates.h"

namespace platform::suite {

namespace {

// The names are in capitals because is_config_table compares them with a capitalised name. Each
// one needs a layout, or create_config_folder throws, and create_enterprise_tables leaves them out
// of the enterprise folder.
const char* const kConfigTables[] = {"PRZEDS", "ZAKLAD", "VATRATES", "OPERATOR", "OPRIGHTS"};

// Tables of the registry kept in another place than the enterprise folder itself.
bool lives_elsewhere(std::string_view name) {
    // Monthly stock snapshots are files ST<yyyymm> of their own folder, made when a month
    // is first recorded.
    return upper_ascii(name) == "STANDZIEN";
}

// Makes every folder along the path, from the top down: for "/a/b" it takes "/a" and then "/a/b".
// The empty part before a leading slash is skipped.
void make_folder(const std::string& native) {
    std::string part;
    size_t pos = 0;
    while (pos <= native.size()) {
        size_t next = native.find('/', pos);
        if (next == std::string::npos) next = native.size();
        part = native.substr(0, next);
        // A part that exists already is accepted, so the call can be repeated on a finished path.
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
            throw db::FileError(part, "the folder cannot be created", db::kErrCreate);
        pos = next + 1;
    }
}

// The length test keeps a lone "/" from becoming an empty path.
std::string strip_slash(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The result has no slash at its end, since callers add "/" and a name themselves.
std::string enterprise_folder_native(std::string_view code) {
    return strip_slash(fs::map_path(przeds_path(code)));
}

// Publics that key expressions of the shared tables read.
void key_environment() {
    // Declared only when absent, so a value the running program has already set is kept.
    if (!memvar::find("p_unik_plu")) memvar::declare_public("p_unik_plu") = Value(false);
}

// When the alias is taken it tries ZELNEW1, ZELNEW2 and so on until one is free. The area may
// therefore not bear the wanted alias, and callers must reach it by the returned number.
int open_area(const std::string& path, std::string_view wanted_alias, bool exclusive) {
    std::string alias(wanted_alias);
    for (int i = 1; db::areas().find(alias); ++i) alias = "ZELNEW" + std::to_string(i);
    db::OpenOptions o;
    o.exclusive = exclusive;
    return db::areas().open(path, alias, o, 0, true);
}

// Owns an open area and closes it when the scope ends, also when an exception leaves it. Moving
// sets the source to 0, which the destructor skips, so an area is closed just once; copying is
// forbidden for the same reason.
struct AreaCloser {
    int n;
    explicit AreaCloser(int area) : n(area) {}
    AreaCloser(AreaCloser&& o) noexcept : n(o.n) { o.n = 0; }
    AreaCloser(const AreaCloser&) = delete;
    AreaCloser& operator=(const AreaCloser&) = delete;
    AreaCloser& operator=(AreaCloser&&) = delete;
    ~AreaCloser() {
        if (n > 0) db::areas().close(n);
    }
};

// A tag of a table the program makes, as it makes it: the table known by its file's name, the
// tag by its name in every layout kept under that name; none where two of them (or two
// situations of one) give the name different definitions.
std::optional<db::IndexOnSpec> own_tag(const std::string& table_path, const std::string& tag) {
    // Only the file's stem counts, so "/x/Dokument.dbf" is looked up as DOKUMENT whatever folder
    // it lies in.
    const std::string name = upper_ascii(std::filesystem::path(table_path).stem().string());
    std::optional<db::IndexOnSpec> found;
    for (const TableSchema* s : all_schemas()) {
        if (upper_ascii(s->name) != name) continue;
        for (const TagDef& t : s->tags) {
            if (upper_ascii(t.name) != upper_ascii(tag)) continue;
            const db::IndexOnSpec d{t.name, t.key, t.for_cond, t.unique, t.descending};
            // Layouts that repeat the same definition do not conflict; a difference in key,
            // condition, uniqueness or direction does.
            if (found && (found->key_expr != d.key_expr || found->for_expr != d.for_expr ||
                          found->unique != d.unique || found->descending != d.descending))
                return std::nullopt;
            found = d;
        }
    }
    return found;
}

// The variable exists so that its initialisation installs own_tag at program start; its value is
// not read.
[[maybe_unused]] const bool own_tag_installed = db::own_tag_definition.install(&own_tag);

}  // namespace

bool is_config_table(std::string_view name) {
    for (const char* t : kConfigTables)
        if (upper_ascii(name) == t) return true;
    return false;
}

// Returns the path of an existing file with the letter case it really has on disk. When there is
// none, it gives the path with the name as passed.
std::string table_file(const std::string& folder, std::string_view name) {
    std::string f = db::find_file_nocase(folder, std::string(name) + ".dbf");
    return f.empty() ? folder + "/" + std::string(name) + ".dbf" : f;
}

bool table_exists(const std::string& folder, std::string_view name) {
    return !db::find_file_nocase(folder, std::string(name) + ".dbf").empty();
}

// A field the table lacks throws, so a layout that does not fit is noticed at once and the value
// is not silently lost.
void put(db::WorkArea& area, std::string_view field, const Value& value) {
    int i = area.field_index(field);
    if (i < 0)
        throw RuntimeError("FIELDPUT",
                           "no field " + std::string(field) + " in " + area.table().path());
    area.put(i, value);
}

// The calls of put that follow write to the record added here, so a failed append has to throw;
// otherwise they would overwrite whatever record was current.
void append(db::WorkArea& area) {
    if (!area.append_blank())
        throw db::FileError(area.table().path(), "a record cannot be appended", db::kErrLock);
}

// Makes the file, then fills it, then builds its tags. An existing table is refused, so data
// already there is not overwritten.
void create_table(const std::string& folder, const TableSchema& s, const Fill& fill) {
    if (table_exists(folder, s.name))
        throw db::FileError(table_file(folder, s.name), "the table exists already", db::kErrCreate);
    std::string path = folder + "/" + s.name + ".dbf";
    std::vector<db::FieldDef> defs;
    for (const FieldDef& f : s.fields) defs.push_back({f.name, f.type, f.len, f.dec});
    std::vector<const TagDef*> tags;
    // Tags that carry a made_when condition are not built here and do not count towards the need
    // for an index.
    for (const TagDef& t : s.tags)
        if (t.made_when.empty()) tags.push_back(&t);
    db::CreateOptions options;
    options.structural_index = !tags.empty();
    db::Table::create(path, defs, options);
    // Without rows or tags the file is finished, and there is no reason to open it.
    if (!fill && tags.empty()) return;
    // Must come before the tags are built, because their key expressions may read this public.
    key_environment();
    {
        // Opened for exclusive use and closed at the end of this block, even when filling or
        // indexing throws.
        AreaCloser area{open_area(path, s.name, true)};
        db::WorkArea& w = *db::areas().area(area.n);
        if (fill) fill(w);
        // The rows are written before the first tag is made, so each index is built once over the
        // complete table.
        w.table().flush_record();
        for (const TagDef* t : tags) {
            db::IndexOnSpec tag_def;
            tag_def.tag = t->name;
            tag_def.key_expr = t->key;
            tag_def.for_expr = t->for_cond;
            tag_def.unique = t->unique;
            tag_def.descending = t->descending;
            db::ord_create(w, "", tag_def);
        }
    }
}

// Opens the table shared, so it also works while other stations use it. The table must exist; it
// is not created here.
void append_to_table(const std::string& folder, std::string_view name, const Fill& fill) {
    if (!table_exists(folder, name))
        throw db::FileError(folder + "/" + std::string(name) + ".dbf", "table not found",
                            db::kErrOpen);
    key_environment();
    AreaCloser area{open_area(table_file(folder, name), name, false)};
    db::WorkArea& w = *db::areas().area(area.n);
    fill(w);
    // Flushing precedes unlocking, so another station that gets a lock finds the new rows written.
    w.table().flush(true);
    w.table().unlock_all();
}

// Can be run again on an existing folder: tables already there are skipped, the administrator is
// added only to an empty operator table, and the settings file is written only when it is missing.
void create_config_folder() {
    std::string folder = config_folder_native();
    make_folder(folder);
    for (const char* name : kConfigTables) {
        if (table_exists(folder, name)) continue;
        const TableSchema* s = find_schema(name);
        if (!s) throw RuntimeError("BRELSTAN", std::string("no layout of table ") + name);
        Fill fill;
        // The only one of these tables that starts with rows; the others are created empty.
        if (std::string_view(name) == "VATRATES") {
            fill = [](db::WorkArea& w) {
                for (const VatRateRow& r : standard_vat_rates()) {
                    append(w);
                    put(w, "rodzaj", Value(r.rodzaj));
                    put(w, "kraj", Value(padr(r.kraj, 2)));
                    put(w, "pozycja", Value(r.pozycja));
                    put(w, "symbol", Value(r.symbol));
                    put(w, "procent", Value(r.procent, 6, 2));
                    put(w, "opis", Value(r.opis));
                    put(w, "aktywna", Value(r.aktywna));
                }
            };
        }
        create_table(folder, *s, fill);
    }
    std::optional<std::vector<Operator>> ops = read_operators();
    // No result and an empty list are different: the administrator is added only when the
    // operators could be read and there are none.
    if (ops && ops->empty()) {
        NewOperator admin;
        admin.numer = 1;
        admin.nazwisko = "Administrator";
        admin.uprawn = 9;
        add_operator(admin);
    }
    // The defaults are put into memory first, because save_module_settings takes no values of its
    // own.
    if (::access(fs::map_path(modules_file()).c_str(), F_OK) != 0) {
        declare_defaults(module_defs());
        if (!save_module_settings())
            throw db::FileError(fs::map_path(modules_file()), "cannot be written", db::kErrWrite);
    }
    // The e-invoice schema set; a folder without it is told by brelstan and by the e-invoice
    // check itself.
    ensure_ksef_schema();
}

// The device kinds with the link program of the register families whose program is known by
// name: Datecs "datecs.exe", Posnet the newer link "posnnew.exe", Novitus the resident link
// "WAITNOVI.exe". The maker's program itself is put into the fiscal folder FISK by the shop;
// the other families' link is named in the kind when the maker's program is installed.
void fill_device_kinds(db::WorkArea& w) {
    static const std::pair<const char*, const char*> kKinds[] = {
        {"  1  1", ""}, {"  2  1", ""},           {"  2  2", ""},
        {"  2  3", ""}, {"  2  4", ""},           {"  2  5", ""},
        {"  2  6", "datecs.exe"}, {"  2  7", "posnnew.exe"}, {"  2  8", "WAITNOVI.exe"}};
    for (const auto& [kind, link] : kKinds) {
        append(w);
        put(w, "kodslo", Value(kind));
        // Wrapping the pointer in a string_view compares the text; comparing the pointers would
        // not be reliable. Only the first kind gets "D".
        put(w, "co", Value(std::string_view(kind) == "  1  1" ? "D" : " "));
        put(w, "komunik", Value(link));
    }
}

// Three tables have rows of their own, which win over what the given function would supply; it is
// asked for the rest and may be empty. It is moved into the returned function, which therefore
// does not depend on the caller's copy.
FillFor new_installation_rows(FillFor other) {
    return [other = std::move(other)](const TableSchema& s) -> Fill {
        if (s.name == "FISK_SLO") return fill_device_kinds;
        if (s.name == "ETIPOLA") return fill_label_fields;
        if (s.name == "KOLE_SLO") return fill_collector_kinds;
        return other ? other(s) : Fill();
    };
}

// Registers the enterprise first, then makes its folder, settings and tables. The result lists the
// tables that could not be made and is empty when all went well; errors before that step are
// thrown.
std::vector<std::string> add_enterprise(const NewEnterprise& e, const FillFor& fill_for) {
    std::string code = normalise_enterprise_code(e.code);
    if (code.empty()) throw RuntimeError("BRELSTAN", "niepoprawny kod przedsie`biorstwa");
    if (find_enterprise(code))
        throw RuntimeError("BRELSTAN", "przedsie`biorstwo " + code + " jux` istnieje");
    std::string config = config_folder_native();
    append_to_table(config, "PRZEDS", [&](db::WorkArea& w) {
        append(w);
        put(w, "przeds", Value(code));
        put(w, "nazwa", Value(e.name));
        put(w, "skrot", Value(e.skrot));
        // An empty number stays empty and is not put through daj_nip.
        put(w, "nip", Value(e.nip.empty() ? std::string() : daj_nip(e.nip)));
        put(w, "katalog", Value(default_enterprise_folder_name(code)));
    });
    // The new row was added just above, so folder locations remembered earlier are dropped before
    // the path of this code is asked for.
    forget_enterprise_folders();
    std::string folder = enterprise_folder_native(code);
    make_folder(folder);
    make_folder(folder + "/" + _kat_mem());

    // The defaults come first and the values chosen for this enterprise after them; in the other
    // order the defaults would overwrite the choices.
    declare_defaults(enterprise_defs());
    memvar::declare_public("p_vat") = Value(e.vat_payer);
    memvar::declare_public("p_ksiega") = Value(e.book);
    // Always the opposite of p_ksiega, so exactly one of the two is set.
    memvar::declare_public("p_ryczalt") = Value(!e.book);
    if (!save_enterprise_settings(code))
        throw db::FileError(fs::map_path(enterprise_settings_file(code)), "cannot be written",
                            db::kErrWrite);
    return create_enterprise_tables(code, fill_for);
}

// Creates only the tables that are missing, so it can also complete an existing enterprise folder.
std::vector<std::string> create_enterprise_tables(std::string_view code, const FillFor& fill_for) {
    std::vector<std::string> problems;
    std::string folder = enterprise_folder_native(code);
    make_folder(folder);
    for (const TableSchema* s : all_schemas()) {
        // Just the plain layout of a shared table is made here; variants kept under the same name
        // are passed over.
        if (s->kind != TableKind::shared || !s->variant.empty()) continue;
        if (is_config_table(s->name) || lives_elsewhere(s->name)) continue;
        if (table_exists(folder, s->name)) continue;
        try {
            create_table(folder, *s, fill_for ? fill_for(*s) : Fill());
        } catch (const RuntimeError& e) {
            // One table the file layer cannot make does not stop the others; the folder is
            // usable for everything else and the problem is reported.
            report_event(1250, std::string("Nie utworzono tabeli ") + s->name + ": " + e.what());
            problems.push_back(s->name + ": " + e.what());
            // A half-made file is removed, because table_exists would otherwise find it on the
            // next run and the table would be skipped.
            std::string path = folder + "/" + s->name + ".dbf";
            ::unlink(path.c_str());
        }
    }
    return problems;
}

// The enterprise must exist and the branch must not; both are tested before anything is written.
// The row goes in first and the parameter file after it.
void add_branch(const NewBranch& b) {
    std::string code = normalise_enterprise_code(b.enterprise);
    std::string br = normalise_branch_code(b.code);
    if (code.empty() || br.empty()) throw RuntimeError("BRELSTAN", "niepoprawny kod zakl`adu");
    if (!find_enterprise(code)) throw RuntimeError("BRELSTAN", "nie ma przedsie`biorstwa " + code);
    if (find_branch(code, br))
        throw RuntimeError("BRELSTAN", "zakl`ad " + code + "/" + br + " jux` istnieje");
    append_to_table(config_folder_native(), "ZAKLAD", [&](db::WorkArea& w) {
        append(w);
        put(w, "przeds", Value(code));
        put(w, "zaklad", Value(br));
        put(w, "nazwa", Value(b.name));
        put(w, "skrot", Value(b.skrot));
        put(w, "miasto", Value(b.miasto));
        put(w, "kod", Value(b.kod));
        put(w, "ulica", Value(b.ulica));
        put(w, "nr_d", Value(b.nr_d));
        put(w, "nip", Value(b.nip.empty() ? std::string() : daj_nip(b.nip)));
    });
    // save_sp gets only the two codes, so the values go by way of the publics. This replaces the
    // parameters that were in memory before the call.
    for (const ParamDef& d : param_defs()) memvar::declare_public(d.name) = d.default_value();
    if (!save_sp(code, br))
        throw db::FileError(fs::map_path(parameter_file(code, br)), "cannot be written",
                            db::kErrWrite);
}

void add_warehouse(std::string_view enterprise, std::string_view branch, int number,
                   std::string_view name) {
    std::string code = normalise_enterprise_code(enterprise);
    std::string br = normalise_branch_code(branch);
    // The number must lie between 1 and 999, and both codes must survive normalising; 0 and 1000
    // are refused before the table is opened.
    if (code.empty() || br.empty() || number < 1 || number > 999)
        throw RuntimeError("BRELSTAN", "niepoprawny magazyn");
    append_to_table(enterprise_folder_native(code), "ID_MAGAZ", [&](db::WorkArea& w) {
        append(w);
        put(w, "przeds", Value(code));
        put(w, "zaklad", Value(br));
        put(w, "magazyn", Value(number));
        put(w, "nazwa_mag", Value(std::string(name)));
    });
}

// Each symbol is padded to three characters, the width in which put_kind stores it and
// remove_vat_entries compares it.
std::vector<DocKind> standard_document_kinds() {
    // symbol, name, direction, stock effect, VAT meaning, register kind, fiscal, settlements,
    // book, finance-accounting, template, net/gross, price, JPK, e-invoice. The stock effect is
    // what the warehouse editor admits a kind by: "4" a return to the supplier, "5" a supplier's
    // document or a purchase correction.
    return {
        {"Fa ", "Faktura VAT", "s", "3", "0", "FV", "0", "1", "1", "1", "FV ****/@@/!!!!", 2, 1,
         true, 1},
        {"Fk ", "Faktura koryguja`ca", "s", "4", "1", "FV", "0", "2", "1", "1", "FK ****/@@/!!!!",
         2, 1, true, 1},
        {"Fz ", "Faktura zaliczkowa", "s", "3", "0", "FV", "0", "1", "1", "1", "FZ ****/@@/!!!!", 2,
         1, true, 1},
        {"Ru ", "Rachunek uproszczony", "s", "3", "0", "  ", "0", "1", "1", "1", "RU ****/@@/!!!!",
         3, 1, false, 0},
        {"Pa ", "Paragon fiskalny", "s", "3", "0", "FV", "1", "0", "1", "1", "PA ****/@@/!!!!", 3,
         1, false, 0},
        {"Pk ", "Korekta paragonu", "s", "4", "1", "FV", "2", "0", "1", "1", "PK ****/@@/!!!!", 3,
         1, false, 0},
        {"Sn ", "Sprzedax` niefakturowana", "s", "3", "0", "RN", "0", "0", "1", "1",
         "SN ****/@@/!!!!", 3, 1, false, 0},
        {"Wz ", "Wydanie zewne`trzne", "s", "3", "0", "  ", "0", "0", "0", "0", "WZ ****/@@/!!!!",
         2, 1, false, 0},
        {"Of ", "Oferta", "s", "6", "0", "  ", "0", "0", "0", "0", "OF ****/@@/!!!!", 2, 1, false,
         0},
        {"Zm ", "Zamo`wienie odbiorcy", "s", "7", "0", "  ", "0", "0", "0", "0", "ZM ****/@@/!!!!",
         2, 1, false, 0},
        {"Kp ", "Dokument kaucyjny", "s", "3", "2", "  ", "3", "0", "0", "0", "KP ****/@@/!!!!", 3,
         1, false, 0},
        {"Pz ", "Przyje`cie zewne`trzne", "z", "3", "0", "ZV", "0", "1", "1", "1",
         "PZ ****/@@/!!!!", 2, 1, false, 0},
        {"Zz ", "Zamo`wienie do dostawcy", "z", "7", "0", "  ", "0", "0", "0", "0",
         "ZZ ****/@@/!!!!", 2, 1, false, 0},
        {"Zd ", "Zwrot do dostawcy", "z", "4", "1", "ZV", "0", "1", "1", "1", "ZD ****/@@/!!!!", 2,
         1, false, 0},
        {"Ko ", "Korekta zakupu", "z", "5", "1", "ZV", "0", "2", "1", "1", "KO ****/@@/!!!!", 2, 1,
         false, 0},
        {"Fo ", "Faktura obca", "z", "5", "0", "ZV", "0", "1", "1", "1", "****", 2, 1, false, 0},
        {"Ww ", "Wydanie wewne`trzne", "s", "1", "0", "  ", "0", "0", "0", "0", "WW ****/@@/!!!!",
         2, 1, false, 0},
        {"Pw ", "Przyje`cie wewne`trzne", "z", "1", "0", "  ", "0", "0", "0", "0",
         "PW ****/@@/!!!!", 2, 1, false, 0},
        {"Kk ", "Korekta wewne`trzna", "z", "1", "0", "  ", "0", "0", "0", "0", "KK ****/@@/!!!!",
         2, 1, false, 0},
        // Not entered in the book: under automatic posting a stocktaking so entered would be
        // entered at its first save and could not be continued.
        {"In ", "Inwentaryzacja", "i", "1", "0", "  ", "0", "0", "0", "0", "IN ****/!!!!", 2, 1,
         false, 0},
    };
}

namespace {

// Adds one kind as one row. The caller must already have the table open, and gives codes that are
// normalised. Values that are the same for all kinds, such as the currency PLN at rate 1, are set
// here and are not part of DocKind.
void put_kind(db::WorkArea& w, const std::string& code, const std::string& br, const DocKind& k) {
    append(w);
    put(w, "przeds", Value(code));
    put(w, "zaklad", Value(br));
    put(w, "dokument", Value(padr(k.symbol, 3)));
    put(w, "nazwa_dok", Value(k.nazwa));
    put(w, "oper_kier", Value(k.oper_kier));
    put(w, "magazyn", Value(k.magazyn));
    put(w, "vat", Value(k.vat));
    put(w, "rodz_ewid", Value(k.rodz_ewid));
    put(w, "nr_ewid", Value("  1"));
    put(w, "fiskalny", Value(k.fiskalny));
    put(w, "rozrach", Value(k.rozrach));
    put(w, "ksiega", Value(k.ksiega));
    put(w, "fk", Value(k.fk));
    put(w, "waluta", Value("PLN"));
    put(w, "kurs_walut", Value(1));
    put(w, "dewizy", Value("0"));
    put(w, "szablon", Value(k.szablon));
    put(w, "nr_dow_os", Value(0));
    put(w, "cena_sp", Value(k.cena_sp));
    put(w, "bru_net", Value(k.bru_net));
    put(w, "uwzg_jpkfa", Value(k.jpk));
    put(w, "uwzg_ksef", Value(k.ksef));
    // Derived from the symbol, so DocKind has no member for it.
    put(w, "rodz_fa", Value(demo_form_code(k.symbol)));
}

}  // namespace

// Adds the rows without looking for kinds already present, so a second call with the same list
// stores each of them twice. The whole list is written in one opening of the table.
void add_document_kinds(std::string_view enterprise, std::string_view branch,
                        const std::vector<DocKind>& kinds) {
    std::string code = normalise_enterprise_code(enterprise);
    std::string br = normalise_branch_code(branch);
    if (code.empty() || br.empty()) throw RuntimeError("BRELSTAN", "niepoprawny zakl`ad");
    append_to_table(enterprise_folder_native(code), "DOKUMENT", [&](db::WorkArea& w) {
        for (const DocKind& k : kinds) put_kind(w, code, br, k);
    });
}

// Finds the document's header, collects the entries sharing its `odnosnik`, checks that their
// months are open, locks all the records and only then deletes. Whatever fails in the checks or
// the locking therefore leaves the data unchanged. Returns the `odnosnik` of the document.
std::string remove_vat_entries(std::string_view enterprise, std::string_view branch,
                               std::string_view kind, std::string_view number) {
    const std::string code = normalise_enterprise_code(enterprise);
    const std::string br = normalise_branch_code(branch);
    if (code.empty() || br.empty()) throw RuntimeError("BRELSTAN", "niepoprawny zakl`ad");
    const std::string folder = enterprise_folder_native(code);
    // Padded to three characters like the stored symbol, so "Fa" and "Fa " find the same document.
    const std::string symbol = padr(std::string(kind), 3);
    const std::string wanted = alltrim(std::string(number));
    const std::string doc = alltrim(symbol) + " " + wanted;
    key_environment();
    // The returned closer keeps the area open for as long as the caller's variable lives, so it
    // must be stored and not dropped.
    auto open = [&](std::string_view name) {
        if (!table_exists(folder, name))
            throw db::FileError(folder + "/" + std::string(name) + ".dbf", "table not found",
                                db::kErrOpen);
        return AreaCloser{open_area(table_file(folder, name), name, false)};
    };
    // A field the table does not have reads as empty text.
    auto text = [](db::WorkArea& w, const char* f) {
        const int i = w.field_index(f);
        return i < 0 ? std::string() : w.get(i).as_str();
    };
    // Deleted records must be excluded explicitly, because the loops below go through the tables
    // by record number and can land on them. The codes are not empty here, so a table without
    // these fields matches nothing.
    auto of_branch = [&](db::WorkArea& w) {
        return !w.table().deleted() && text(w, "przeds") == code && text(w, "zaklad") == br;
    };
    // The document.
    AreaCloser headers = open("NAGLOWEK");
    db::WorkArea& n = *db::areas().area(headers.n);
    uint32_t header = 0;
    // Record numbers start at 1, which leaves 0 free to mean not found. The scan needs no index
    // and ends at the first match.
    for (uint32_t r = 1; r <= n.table().record_count() && header == 0; ++r) {
        n.go_to(r);
        if (of_branch(n) && text(n, "dokument") == symbol && alltrim(text(n, "nr_dowodu")) == wanted)
            header = r;
    }
    if (header == 0) throw RuntimeError("BRELSTAN", "brak dokumentu " + doc);
    n.go_to(header);
    // This reference, together with enterprise and branch, is what joins the header to its rows in
    // the other tables.
    const std::string ref = text(n, "odnosnik");
    auto same_entry = [&](db::WorkArea& w) { return of_branch(w) && text(w, "odnosnik") == ref; };
    // Its entry and the entry's month.
    AreaCloser entries = open("VAT");
    db::WorkArea& v = *db::areas().area(entries.n);
    std::vector<uint32_t> found;
    // The numbers are gathered first and used again for checking, locking and deleting, so all
    // three passes work on the same rows.
    for (uint32_t r = 1; r <= v.table().record_count(); ++r) {
        v.go_to(r);
        if (same_entry(v)) found.push_back(r);
    }
    if (found.empty())
        throw RuntimeError("BRELSTAN", "dokument " + doc + " nie jest w rejestrze VAT");
    for (uint32_t r : found) {
        v.go_to(r);
        const int fd = v.field_index("data_obow");
        const Value d = fd < 0 ? Value() : v.get(fd);
        // An entry without a date, or a folder without the table of monthly sums, gives no month
        // to test, so the entry is let through.
        if (!d.is_date() || d.date().empty() || !table_exists(folder, "SUMY_VAT")) continue;
        int y = 0, m = 0, day = 0;
        split_date(d.date(), y, m, day);
        AreaCloser sums = open("SUMY_VAT");
        db::WorkArea& s = *db::areas().area(sums.n);
        for (uint32_t k = 1; k <= s.table().record_count(); ++k) {
            s.go_to(k);
            // A month is closed when its row has status 2. An entry dated 5 March 2024 looks for
            // rok 2024 and miesiac 3, and one closed month is enough to refuse the whole removal.
            if (!s.table().deleted() && text(s, "przeds") == code &&
                s.get(s.field_index("rok")).as_num() == y &&
                s.get(s.field_index("miesiac")).as_num() == m &&
                s.get(s.field_index("status")).as_num() == 2)
                throw RuntimeError("BRELSTAN", "okres " + str(m, 2, 0) + "/" + str(y, 4, 0) +
                                                   " rejestru VAT jest zamknie`ty; zapisy " +
                                                   "dokumentu " + doc + " pozostaja`");
        }
    }
    // Everything of the entry locked first, then deleted: a record another station holds
    // refuses the whole removal.
    auto locked = [](db::WorkArea& w, uint32_t r) {
        w.go_to(r);
        if (!w.table().lock_record(r))
            throw db::FileError(w.table().path(), "zapis jest zablokowany przez inna` stacje`",
                                db::kErrLock);
    };
    // Keeps a table open together with the records found in it, because they are locked, deleted
    // and unlocked in separate later passes.
    struct Rows {
        AreaCloser area;
        std::vector<uint32_t> records;
    };
    std::vector<Rows> rows;
    // Both tables are optional, and one that is missing is left out.
    for (const char* name : {"VAT_WAL", "OSS_VAT"}) {
        if (!table_exists(folder, name)) continue;
        Rows r{open(name), {}};
        db::WorkArea& w = *db::areas().area(r.area.n);
        for (uint32_t k = 1; k <= w.table().record_count(); ++k) {
            w.go_to(k);
            if (same_entry(w)) r.records.push_back(k);
        }
        // The move hands the open area to the vector; the emptied local then closes nothing at the
        // end of the pass.
        rows.push_back(std::move(r));
    }
    for (uint32_t r : found) locked(v, r);
    for (Rows& r : rows)
        for (uint32_t k : r.records) locked(*db::areas().area(r.area.n), k);
    locked(n, header);
    // These rows go before those of VAT. If the work stops in between, the VAT rows are still
    // there and a repeated call finds the document again instead of reporting it as not
    // registered.
    for (Rows& r : rows) {
        db::WorkArea& w = *db::areas().area(r.area.n);
        for (uint32_t k : r.records) {
            w.go_to(k);
            w.delete_record();
        }
        w.table().flush(true);
    }
    for (uint32_t r : found) {
        v.go_to(r);
        v.delete_record();
    }
    v.table().flush(true);
    n.go_to(header);
    // The mark is cleared last, once the entries are deleted, and only where the table has the
    // field.
    if (n.field_index("do_vat") >= 0) put(n, "do_vat", Value(0));
    n.table().flush(true);
    // No lock is released until all the tables are flushed, so another station cannot take one of
    // these records while the removal is half written.
    for (db::WorkArea* w : {&v, &n}) w->table().unlock_all();
    for (Rows& r : rows) db::areas().area(r.area.n)->table().unlock_all();
    return ref;
}

// Both the password and the number are checked before the first write, so a refused operator
// leaves no row behind.
void add_operator(const NewOperator& op) {
    // A password the log-in window cannot take would make an operator who never logs in.
    if (std::string why = password_problem(op.password); !why.empty())
        throw RuntimeError("BRELSTAN", why);
    // Without a list there is nothing to compare; a missing table is then reported by
    // append_to_table.
    std::optional<std::vector<Operator>> ops = read_operators();
    if (ops)
        for (const Operator& o : *ops)
            if (o.numer == op.numer)
                throw RuntimeError("BRELSTAN",
                                   "operator " + std::to_string(op.numer) + " jux` istnieje");
    std::string folder = config_folder_native();
    append_to_table(folder, "OPERATOR", [&](db::WorkArea& w) {
        append(w);
        put(w, "numer", Value(op.numer));
        put(w, "nazwisko", Value(op.nazwisko));
        put(w, "uprawn", Value(op.uprawn));
        put(w, "blokady", Value(op.blokady));
        put(w, "aktywny", Value(true));
        // Without a password `sol` and `haslo` are left as the blank record has them.
        if (!op.password.empty()) {
            // The salt is stored beside the hash because the same salt is needed to compute the
            // hash again when a password is compared.
            std::string salt = new_salt();
            put(w, "sol", Value(salt));
            put(w, "haslo", Value(hash_password(op.password, salt)));
        }
    });
    // With no rights to store, the OPRIGHTS table is not opened at all.
    if (op.rights.empty()) return;
    append_to_table(folder, "OPRIGHTS", [&](db::WorkArea& w) {
        // One row for each right, tied to the operator by `numer`, so the number must stay unique.
        for (const std::string& r : op.rights) {
            append(w);
            put(w, "numer", Value(op.numer));
            put(w, "modul", Value("f"));
            put(w, "kod", Value(r));
        }
    });
}

}  // namespace platform::suite
