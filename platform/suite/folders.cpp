#include "platform/suite/folders.h"

#include <map>
#include <mutex>

#include "platform/core/events.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/enterprises.h"
#include "platform/toolkit/table_messages.h"

namespace platform::suite {

namespace {

struct FolderState {
    std::string config{kDefaultConfigFolder};
    std::map<std::string, std::string> names;  // enterprise code -> folder name
    bool names_loaded = false;
};

FolderState& state() {
    static FolderState* s = new FolderState;
    return *s;
}

bool printable_code_char(unsigned char c) {
    if (c < 32 || c == 127) return false;
    switch (c) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
        case '.':
            return false;
        default:
            return true;
    }
}

bool valid_code(std::string_view code, size_t width) {
    if (code.size() != width) return false;
    bool any = false;
    for (unsigned char c : code) {
        if (!printable_code_char(c)) return false;
        if (c != ' ') any = true;
    }
    return any;
}

std::string normalise(std::string_view code, size_t width) {
    std::string s(code);
    // Trailing blanks beyond the width are harmless (codes read from wider fields).
    while (s.size() > width && s.back() == ' ') s.pop_back();
    if (s.size() > width) return {};
    s.resize(width, ' ');
    return valid_code(s, width) ? s : std::string();
}

// A folder name read from PRZEDS: one plain name or a relative path that stays below the
// configuration folder.
bool acceptable_folder_name(const std::string& name) {
    if (name.empty()) return false;
    std::string why;
    return fs::safe_join("/base", name, &why).has_value();
}

void load_names() {
    FolderState& s = state();
    s.names.clear();
    for (const Enterprise& e : read_enterprises()) {
        std::string k = e.katalog;
        while (!k.empty() && (k.back() == ' ' || k.back() == '\\' || k.back() == '/')) k.pop_back();
        size_t b = k.find_first_not_of(' ');
        k = b == std::string::npos ? std::string() : k.substr(b);
        if (k.empty()) continue;
        if (!acceptable_folder_name(k)) {
            report_event(1201, "PRZEDS: katalog przedsie`biorstwa " + e.code +
                                   " wychodzi poza katalog konfiguracji; uzyto domys`lnego");
            continue;
        }
        s.names[e.code] = k;
    }
    s.names_loaded = true;
}

}  // namespace

void _kat_ini(std::string_view folder) {
    FolderState& s = state();
    s.config = folder.empty() ? std::string(kDefaultConfigFolder) : std::string(folder);
    while (s.config.size() > 1 && (s.config.back() == '\\' || s.config.back() == '/'))
        s.config.pop_back();
    s.names.clear();
    s.names_loaded = false;
    // A file the operator is told of is named by its folder below this one.
    tk::set_configuration_folder(config_folder_native);
}

const std::string& config_folder() {
    return state().config;
}

std::string config_folder_native() {
    return fs::map_path(state().config);
}

std::string config_path(std::string_view name) {
    return state().config + "\\" + std::string(name);
}

bool valid_enterprise_code(std::string_view code) {
    return valid_code(code, 4);
}
bool valid_branch_code(std::string_view code) {
    return valid_code(code, 1);
}
std::string normalise_enterprise_code(std::string_view code) {
    return normalise(code, 4);
}
std::string normalise_branch_code(std::string_view code) {
    return normalise(code, 1);
}

std::string code_for_file(std::string_view code) {
    std::string s(code);
    for (char& c : s)
        if (c == ' ') c = '_';
    return s;
}

std::string default_enterprise_folder_name(std::string_view code) {
    return "P" + code_for_file(code);
}

std::string enterprise_folder_name(std::string_view code) {
    FolderState& s = state();
    if (!s.names_loaded) load_names();
    std::string c = normalise_enterprise_code(code);
    auto it = s.names.find(c.empty() ? std::string(code) : c);
    if (it != s.names.end()) return it->second;
    return default_enterprise_folder_name(c.empty() ? code : std::string_view(c));
}

void forget_enterprise_folders() {
    state().names.clear();
    state().names_loaded = false;
}

std::string przeds_path(std::string_view code) {
    std::string name = enterprise_folder_name(code);
    for (char& ch : name)
        if (ch == '/') ch = '\\';
    return state().config + "\\" + name + "\\";
}

std::string przeds_path() {
    return przeds_path(przeds());
}

std::string _kat_mem() {
    return "MEM";
}

std::string settings_file(std::string_view tag, std::string_view code, std::string_view branch) {
    return przeds_path(code) + _kat_mem() + "\\" + std::string(tag) + code_for_file(code) +
           std::string(branch) + memorxpf();
}

std::string find_form_file(const std::string& name) {
    if (name.find('/') == std::string::npos) {
        const std::string& in_folder = db::przeds_path();
        if (!in_folder.empty()) {
            std::string p = in_folder + "/" + name;
            if (fs::file_txt(p)) return p;
        }
    }
    std::string p = name;
    return fs::file_txt(p) ? p : std::string();
}

namespace {

const expr::Registrar reg_kat_ini("_KAT_INI", [](expr::Args& a) -> Value {
    _kat_ini(a[0].is_char() ? std::string_view(a[0].str()) : kDefaultConfigFolder);
    return Value();
});
const expr::Registrar reg_przeds_path("PRZEDS_PATH", [](expr::Args& a) -> Value {
    if (a[0].is_char()) return Value(przeds_path(a[0].str()));
    return Value(przeds_path());
});
const expr::Registrar reg_kat_mem("_KAT_MEM",
                                  [](expr::Args&) -> Value { return Value(_kat_mem()); });

}  // namespace

}  // namespace platform::suite
