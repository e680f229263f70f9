#include "platform/suite/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/events.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/memvar_release.h"
#include "platform/core/strings.h"
#include "platform/fs/paths.h"
#include "platform/suite/folders.h"
#include "platform/suite/ui.h"
#include "platform/toolkit/table_messages.h"

namespace platform::suite {

namespace {

ParamDef L(const char* name, bool v) {
    ParamDef d{name, 'L', {}};
    d.logical = v;
    return d;
}
ParamDef N(const char* name, double v, double lo, double hi) {
    ParamDef d{name, 'N', {}};
    d.number = v;
    d.lo = lo;
    d.hi = hi;
    return d;
}
// A position in a list of options numbered lo to hi: a fraction is none.
ParamDef O(const char* name, double v, double lo, double hi) {
    ParamDef d = N(name, v, lo, hi);
    d.choice = true;
    return d;
}
ParamDef C(const char* name, const char* v) {
    return ParamDef{name, 'C', v};
}

// The file's name and folder as the operator knows them (no folder of this machine).
std::string file_name(const std::string& program_path) {
    std::string folder, name;
    const std::string native = fs::map_path(fmemorxpf(program_path));
    fs::split_path(native, folder, name);
    return upper_ascii(name) + " " + tk::folder_words(native);
}

// Restores one memory file, keeping only the variables of its table, and defaults the rest.
bool load_set(const std::string& program_path, const std::vector<ParamDef>& defs) {
    // By the name as a memory file keeps it (ten characters): a longer name is no mask of it.
    std::vector<std::string> names;
    names.reserve(defs.size());
    for (const ParamDef& d : defs) names.push_back(memvar::canonical(d.name));
    memvar::release_publics_named(names);
    MemRestoreResult m = restore_memvars(fs::map_path(program_path), true);
    tell_damaged_settings(program_path, m);
    const std::unordered_set<std::string> known(names.begin(), names.end());
    for (const std::string& n : m.restored)
        if (!known.count(n)) memvar::release_publics(n);
    for (const ParamDef& d : defs) {
        Value* v = memvar::find(d.name);
        if (v && memvar::is_public(d.name) && d.acceptable(*v)) continue;
        memvar::declare_public(d.name) = d.default_value();
    }
    return m.ok();
}

// The mask of a set: its names joined is not a mask, so save by a temporary selection: every
// public of the set is written, others are not.
bool save_set(const std::string& program_path, const std::vector<ParamDef>& defs,
              std::string_view mask) {
    if (!ensure_folder_of(program_path)) return false;
    // Publics matching the mask but not in the set (set by someone else) are not the
    // suite's; they are left out by saving only when every match is known.
    std::vector<std::string> strangers;
    memvar::for_each_public(mask, [&](const std::string& n, Value&) {
        bool known = false;
        for (const ParamDef& d : defs)
            if (memvar::canonical(d.name) == n) known = true;
        if (!known) strangers.push_back(n);
    });
    std::vector<std::pair<std::string, Value>> kept;
    for (const std::string& n : strangers) {
        kept.emplace_back(n, memvar::get(n));
        memvar::release_publics(n);
    }
    bool ok = may_replace_settings(program_path) && save_memvars(fs::map_path(program_path), mask);
    for (auto& [n, v] : kept) memvar::declare_public(n) = v;
    return ok;
}

}  // namespace

const std::vector<ParamDef>& ksef_import_defs() {
    static const std::vector<ParamDef>* d = new std::vector<ParamDef>{
        L("si_init", false),     N("si_kontr_k", 1, 1, 0), N("si_knt_akt", 1, 1, 0),
        C("si_pow_wpr", ""),     L("si_koja_2", false),    L("si_ozn_dst", true),
        C("si_nipbrak", ""),     N("si_d_obow", 1, 1, 0),
    };
    return *d;
}

const std::vector<ParamDef>& module_defs() {
    static const std::vector<ParamDef>* d = new std::vector<ParamDef>{
        L("_wrk_vat", true),    L("_wrk_fk", false),      L("_wrk_rozrach", true),
        L("_wrk_ksiega", true), L("_wrk_ryczalt", false),
    };
    return *d;
}

const std::vector<ParamDef>& enterprise_defs() {
    static const std::vector<ParamDef>* d = new std::vector<ParamDef>{
        // What the enterprise keeps: a VAT register (and pays VAT), the book of revenue and
        // expenses, the lump-sum register, financial accounts.
        L("p_vat", true),
        L("p_ksiega", true),
        L("p_ryczalt", false),
        L("p_fk", false),
        // Polish letters of stored data (2: code page 852), box-drawing characters, lines
        // per page, the question level, the grosz part of amounts in words (1: "56/100",
        // 2: in words), PLU numbers per warehouse.
        O("p_pol", 2, 1, 4),
        L("p_graf", true),
        N("p_licz_wie", 60, 10, 999),
        N("p_query", 3, 0, 9),
        O("p_grosze", 1, 0, 2),
        L("p_unik_plu", false),
        // Customers: NIP and REGON must be valid (2) or not (0); PESEL likewise; defaults of
        // new customers; the ten status names and the four status colours' names.
        O("p_kontrnip", 2, 0, 2),
        O("p_kontrreg", 0, 0, 2),
        O("p_kontrpes", 0, 0, 2),
        L("p_podp_vat", true),
        C("p_miasto", ""),
        C("p_kod", ""),
        C("p_kntst1", "Podstawowy"),
        C("p_kntst2", "Informacja"),
        C("p_kntst3", "Zapytanie"),
        C("p_kntst4", "Blokada"),
        C("p_kntst5", ""),
        C("p_kntst6", ""),
        C("p_kntst7", ""),
        C("p_kntst8", ""),
        C("p_kntst9", ""),
        C("p_kntst10", ""),
        C("p_st_podst", "Podstawowy"),
        C("p_st_info", "Informacja"),
        C("p_st_zapyt", "Zapytanie"),
        C("p_st_blok", "Blokada"),
        // VAT register: texts proposed for goods, tax-obligation rule and days.
        O("p_tow2vat", 1, 0, 2),
        N("p_obowiaz", 1, 0, 9),
        N("p_dniobow", 0, 0, 999),
        // JPK converter, operating system of the stations (1: the command shell), date form
        // on prints, page eject.
        C("p_jpkkat", ""),
        C("p_jpk_kp", ""),
        // The enterprise as the subject of JPK files: its tax office's code and the voivodeship,
        // county and commune of its address.
        C("p_jpk_us", ""),
        C("p_jpk_woj", ""),
        C("p_jpk_pow", ""),
        C("p_jpk_gmi", ""),
        N("p_sysop", 1, 0, 9),
        O("p_data_sp", 1, 1, 2),
        L("p_eject", true),
    };
    return *d;
}

std::string modules_file() {
    return config_path("MODULY" + memorxpf());
}

std::string enterprise_settings_file(std::string_view enterprise) {
    return settings_file("PRZ", enterprise, "");
}

bool load_suite_settings(std::string_view enterprise) {
    bool a = load_set(modules_file(), module_defs());
    bool b = load_set(enterprise_settings_file(enterprise), enterprise_defs());
    return a && b;
}

bool save_module_settings() {
    return save_set(modules_file(), module_defs(), "_wrk_*");
}

bool save_enterprise_settings(std::string_view enterprise) {
    return save_set(enterprise_settings_file(enterprise), enterprise_defs(), "p_*");
}

bool store_settings(const std::string& program_path,
                    const std::vector<std::pair<std::string, Value>>& values) {
    if (!ensure_folder_of(program_path)) return false;
    if (!may_replace_settings(program_path)) return false;
    auto change = [&](MemVars& vars) {
        for (const auto& [name, value] : values) {
            const std::string key = memvar::canonical(name);
            auto it = std::find_if(vars.begin(), vars.end(),
                                   [&](const auto& v) { return v.first == key; });
            if (it != vars.end())
                it->second = value;
            else
                vars.emplace_back(key, value);
        }
    };
    return update_memfile(fs::map_path(program_path), change, true);
}

void tell_damaged_settings(const std::string& program_path, const MemRestoreResult& restored) {
    if (restored.problems.empty()) return;
    ui::message({"Plik ustawien` " + file_name(program_path) + " jest uszkodzony.",
                 "Ux`yto ustawien` domys`lnych; pliku nie zapisano."},
                kEventMemFileDamaged);
}

bool may_replace_settings(const std::string& program_path) {
    if (memfile_damage(fs::map_path(program_path)).empty()) return true;
    if (ui::ask(false, "Plik ustawien` " + file_name(program_path) +
                           " jest uszkodzony. Zapisac` go od nowa ?"))
        return true;
    report_event(kEventMemFileIo, "Memory file " + fs::map_path(fmemorxpf(program_path)) +
                                      " is damaged: not replaced");
    return false;
}

void declare_defaults(const std::vector<ParamDef>& defs) {
    for (const ParamDef& d : defs) memvar::declare_public(d.name) = d.default_value();
}

bool ensure_folder_of(const std::string& program_path) {
    std::string native = fs::map_path(program_path);
    std::string folder, name;
    fs::split_path(native, folder, name);
    // Create every missing level.
    std::string part;
    size_t pos = 0;
    while (pos <= folder.size()) {
        size_t next = folder.find('/', pos);
        if (next == std::string::npos) next = folder.size();
        part = folder.substr(0, next);
        if (!part.empty() && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
            report_event(kEventMemFileIo, "Nie mox`na utworzyc` katalogu " + part);
            return false;
        }
        pos = next + 1;
    }
    return true;
}

}  // namespace platform::suite
