// The brewery exchange's settings sets as a run declares and loads them: the enterprise set
// (kp_*) and the branch set (kz_*) read from the enterprise's "KP\" folder, their release, and
// the customer selection stored there. The routines keep the namespace of the turnover report
// that first needed them; the report reaches them through its hooks (stock/hooks.h).
#include "exchange/brewery/settings_sets.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"

namespace stock::brewery {

namespace {

namespace memvar = platform::memvar;
namespace fs = platform::fs;
using platform::Value;

// The enterprise set: name and value without file, in the order of its declaration.
std::vector<std::pair<const char*, Value>> enterprise_set() {
    return {{"kp_init", Value(false)},   {"kp_oddzial", Value("")},    {"kp_viewer", Value(1)},
            {"kp_vpliki", Value("")},    {"kp_NrZTyp", Value(false)},  {"kp_wstecz", Value(0)},
            {"kp_ftp_adr", Value("")},   {"kp_ftp_log", Value("")},    {"kp_ftp_pas", Value("")},
            {"kp_ftp_port", Value(21)},  {"kp_ftp_tim", Value(10000)}, {"kp_ftp_ssl", Value(false)},
            {"kp_ft_pass", Value(true)}, {"kp_fcat", Value(".\\")},    {"kp_na_ftp", Value(false)}};
}

// The branch set: all texts, empty without file.
const char* const kBranchSet[] = {"kz_magi",    "kz_grkomp",  "kz_grkon",   "kz_doki",
                                  "kz_dokzam",  "kz_kod_sku", "kz_przel_s", "kz_przel_l",
                                  "kz_kateg",   "kz_id_kat",  "kz_obj_alk", "kz_nr_zam",
                                  "kz_ph_imie", "kz_ph_naz",  "kz_ph_id"};

char type_letter(const Value& v) {
    if (v.is_char()) return 'C';
    if (v.is_num()) return 'N';
    if (v.is_log()) return 'L';
    if (v.is_date()) return 'D';
    return 'U';
}

// Takes over the values a settings file holds for the declared names; no other variable of the
// file is created. A memory file keeps a name by its first ten characters (kp_ftp_port is
// stored as KP_FTP_POR), so names are compared by those.
void take_from_file(const std::string& file, const std::vector<std::string>& names) {
    if (!fs::file(file)) return;
    auto key = [](std::string_view n) {
        return platform::upper_ascii(n.substr(0, std::min<size_t>(10, n.size())));
    };
    for (auto& [name, v] : platform::read_memvars(fs::map_path(file)))
        for (const std::string& n : names)
            if (key(name) == key(n)) memvar::assign(n, v);
}

// The settings folder, created when missing; false (1004 and its detail) when it cannot be had.
bool settings_folder(int* error, std::string* detail) {
    std::string folder = kp_folder();
    folder.pop_back();
    if (!fs::isdir(folder)) fs::makedir(folder);
    if (fs::isdir(folder)) return true;
    if (error) *error = 1004;
    if (detail) *detail = "Brak katalogu roboczego \"" + platform::suite::przeds_path() + "KP\\\"";
    memvar::assign("kp_init", Value(false));
    return false;
}

}  // namespace

bool kp_ini_p(int* error, std::string* detail) {
    std::vector<std::string> names;
    for (auto& [name, v] : enterprise_set()) {
        memvar::declare_public(name) = v;
        names.emplace_back(name);
    }
    if (error) *error = 0;
    if (detail) detail->clear();
    if (!settings_folder(error, detail)) return false;
    take_from_file(kp_folder() + "KP" + platform::memorxpf(), names);
    for (auto& [name, v] : enterprise_set()) {
        const Value cur = memvar::value(name);
        if (type_letter(cur) != type_letter(v))
            memvar::assign(name, std::string(name) == "kp_fcat" ? Value("") : v);
    }
    std::string fcat = memvar::text("kp_fcat");
    if (!fcat.empty() && fcat.back() != '\\') memvar::assign("kp_fcat", Value(fcat + "\\"));
    return true;
}

bool kp_ini_z(int* error, std::string* detail) {
    std::vector<std::string> names;
    for (const char* n : kBranchSet) {
        memvar::declare_public(n) = Value("");
        names.emplace_back(n);
    }
    if (error) *error = 0;
    if (detail) detail->clear();
    if (!settings_folder(error, detail)) return false;
    take_from_file(kp_folder() + "KP_" + platform::suite::zaklad() + platform::memorxpf(), names);
    for (const char* n : kBranchSet)
        if (!memvar::value(n).is_char()) memvar::assign(n, Value(""));
    return true;
}

std::string kp_folder() {
    return platform::suite::przeds_path() + "KP\\";
}

bool kp_ini(int* error, std::string* detail) {
    return kp_ini_p(error, detail) && kp_ini_z(error, detail);
}

void kp_relea_z() {
    for (const char* n : kBranchSet) memvar::release_publics(n);
}

void kp_relea_p() {
    for (auto& [name, v] : enterprise_set()) memvar::release_publics(name);
}

void kp_release() {
    kp_relea_z();
    kp_relea_p();
}

std::vector<std::string> enterprise_set_names() {
    std::vector<std::string> out;
    for (auto& [name, v] : enterprise_set()) out.emplace_back(name);
    return out;
}

std::vector<std::string> branch_set_names() {
    return std::vector<std::string>(std::begin(kBranchSet), std::end(kBranchSet));
}

bool sel_kontr(std::string& text) {
    const std::string file = kp_folder() + "SEL_KNTR.XKP";
    if (!fs::file(file)) return false;
    for (auto& [name, v] : platform::read_memvars(fs::map_path(file)))
        if (memvar::name_matches(name, "r_selekcji")) {
            if (!v.is_char() || v.str().empty()) return false;
            text = v.str();
            return true;
        }
    return false;
}

namespace {

const platform::expr::Registrar reg_kp_ini("KP_INI", [](platform::expr::Args& a) -> Value {
    int error = 0;
    std::string detail;
    const bool ok = kp_ini(&error, &detail);
    if (a.size() > 0) a[0] = Value(error);
    if (a.size() > 1) a[1] = Value(detail);
    return Value(ok);
});
const platform::expr::Registrar reg_kp_release("KP_RELEASE", [](platform::expr::Args&) -> Value {
    kp_release();
    return Value();
});
const platform::expr::Registrar reg_sel_kontr("SEL_KONTR", [](platform::expr::Args& a) -> Value {
    std::string text = a.size() > 0 ? a[0].as_str() : std::string();
    const bool ok = sel_kontr(text);
    if (ok && a.size() > 0) a[0] = Value(text);
    return Value(ok);
});
}  // namespace

}  // namespace stock::brewery
