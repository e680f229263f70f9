// The brewery partner's variant of the monthly turnover report: the settings sets of the
// exchange (enterprise set kp_*, branch set kz_*) read from the enterprise's "KP\" folder, the
// customer selection stored there, and its test against the customer of a document item.
#include "stock/reports/brewery_partner.h"

#include <utility>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/selection.h"

namespace stock::brewery {

namespace {

namespace memvar = platform::memvar;
namespace fs = platform::fs;
namespace tk = platform::tk;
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

namespace {

const char* const kState[] = {
    "tryb_3",    "czy_polskie", "g_tab_ozn",  "g_T_Glob", "g_t_sel", "r_ktora_ko", "r_selekcji",
    "r_zakr_od", "r_zakr_do",   "r_sensetiv", "r_trail",  "r_graf",  "r_pom1",     "r_pom6",
    "r_pom2",    "r_pom3",      "r_pom4",     "r_pom41",  "r_pom42", "r_pom43",    "r_pom44",
    "r_pom45",   "r_pom46",     "r_pom47",    "r_pom48",  "r_pom5",  "r_opis"};

// The initial value of a state variable.
}  // namespace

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

Value state_initial(const std::string& n) {
    if (n == "czy_polskie" || n == "r_trail" || n == "r_graf") return Value(false);
    if (n == "r_sensetiv") return Value(true);
    if (n == "r_ktora_ko") return Value(1);
    if (n == "g_tab_ozn" || n == "g_T_Glob") return Value::array();
    if (n == "g_t_sel") {
        Value t = Value::array();
        for (int r = 0; r < 6; ++r) t.arr().push_back(Value::array(8));
        return t;
    }
    if (n == "tryb_3" || (n.size() == 7 && n.rfind("r_pom4", 0) == 0)) return Value();
    return Value("");
}

const std::vector<std::string>& selection_state() {
    static const std::vector<std::string> names(std::begin(kState), std::end(kState));
    return names;
}

bool prepare_partner_run(memvar::PrivateScope& scope, Value& br_selekcji) {
    if (!kp_ini()) return false;
    for (const std::string& n : selection_state()) scope.declare(n, state_initial(n));
    std::string text = memvar::text("r_selekcji");
    const bool sel = sel_kontr(text);
    if (sel) memvar::assign("r_selekcji", Value(text));
    auto release_plain = [] {
        for (const std::string& n : selection_state()) memvar::assign(n, Value());
    };
    if (sel && text.size() > 254) {
        tk::kom3(Value::array({Value("Kontrahenci - ilos`c` znako`w w selekcji przekroczyl`a 254."),
                               Value("Raportowanie sprzedax`y zostanie przerwane!")}),
                 0, 0, 4);
        return false;
    }
    if (!sel || text.empty()) {
        br_selekcji = Value("");
        release_plain();
        return true;
    }
    for (const std::string& n : selection_state()) scope.declare("_" + n, memvar::value(n));
    try {
        br_selekcji = tk::selection_block(text);
    } catch (const std::exception&) {
        tk::kom3(Value::array({Value("Zapamie`tana selekcja kontrahento`w jest uszkodzona."),
                               Value("Raportowanie sprzedax`y zostanie przerwane!")}),
                 0, 0, 4);
        return false;
    }
    Value pola, typy, naglowki;
    platform::suite::customers::przygkontr("", pola, typy, naglowki);
    memvar::assign("knt_pola", pola);
    memvar::assign("knt_typy", typy);
    tk::g_t_sel();
    memvar::assign("_g_t_sel", memvar::value("g_t_sel"));
    release_plain();
    return true;
}

bool wyk_sel_knt(const Value& br_selekcji) {
    // Every variable touched, with its value on entry ("typ" judges the customer columns).
    std::vector<std::string> touched = selection_state();
    touched.emplace_back("pola");
    touched.emplace_back("typ");
    std::vector<std::pair<bool, Value>> saved;
    for (const std::string& n : touched) {
        const Value* v = memvar::find(n);
        saved.emplace_back(v != nullptr, v ? *v : Value());
    }
    memvar::PrivateScope scope;  // for the names no routine of the run has declared
    for (size_t i = 0; i < touched.size(); ++i)
        if (!saved[i].first) scope.declare(touched[i]);
    struct Restore {
        const std::vector<std::string>& names;
        const std::vector<std::pair<bool, Value>>& values;
        ~Restore() {
            for (size_t i = 0; i < names.size(); ++i)
                if (values[i].first) memvar::assign(names[i], values[i].second);
        }
    } restore{touched, saved};
    for (const std::string& n : selection_state()) memvar::assign(n, memvar::value("_" + n));
    memvar::assign("pola", memvar::value("knt_pola"));
    memvar::assign("typ", memvar::value("knt_typy"));
    return tk::wyk_r_selekcji(br_selekcji);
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
const platform::expr::Registrar reg_wyk_sel_knt("WYK_SEL_KNT",
                                                [](platform::expr::Args& a) -> Value {
                                                    return Value(
                                                        wyk_sel_knt(a.size() > 0 ? a[0] : Value()));
                                                });

}  // namespace

}  // namespace stock::brewery
