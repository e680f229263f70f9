#include "app/link_check.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "app/services.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/expr/routine_names.h"
#include "platform/fs/files.h"
#include "platform/suite/demo_forms.h"
#include "platform/suite/schema.h"
#include "platform/toolkit/mainmenu.h"

using namespace platform;

namespace app {
namespace {

constexpr const char* kMainMenu = "tk_rw";

bool name_start(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Every NAME( of an expression text, its quoted texts left out.
void collect_text(std::string_view c, std::set<std::string>& names) {
    for (size_t i = 0; i < c.size();) {
        if (c[i] == '"' || c[i] == '\'') {  // a text: its words are no calls
            size_t end = c.find(c[i], i + 1);
            i = end == std::string::npos ? c.size() : end + 1;
        } else if (name_start(c[i]) && (i == 0 || !name_char(c[i - 1]))) {
            size_t j = i;
            while (j < c.size() && name_char(c[j])) ++j;
            size_t k = j;
            while (k < c.size() && c[k] == ' ') ++k;
            if (k < c.size() && c[k] == '(')
                names.insert(upper_ascii(std::string(c.substr(i, j - i))));
            i = j;
        } else {
            ++i;
        }
    }
}

void collect(const std::vector<tk::MenuEntry>& entries, std::set<std::string>& names) {
    for (const tk::MenuEntry& e : entries) {
        collect_text(e.call, names);
        collect(e.children, names);
    }
}

void add_calls(std::vector<DataCall>& out, std::string_view text, const std::string& where) {
    for (const std::string& n : expression_calls(text)) out.push_back({n, where});
}

}  // namespace

std::vector<std::string> menu_calls(std::string_view menu_text) {
    std::set<std::string> names;
    collect(tk::parse_menu(menu_text), names);
    return {names.begin(), names.end()};
}

std::vector<std::string> expression_calls(std::string_view text) {
    std::set<std::string> names;
    collect_text(text, names);
    return {names.begin(), names.end()};
}

std::vector<std::string> print_form_calls(std::string_view form_text) {
    std::set<std::string> names;
    for (size_t a = form_text.find("@@"); a != std::string_view::npos;) {
        const size_t b = form_text.find("@@", a + 2);
        if (b == std::string_view::npos) break;
        collect_text(form_text.substr(a + 2, b - a - 2), names);
        a = form_text.find("@@", b + 2);
    }
    return {names.begin(), names.end()};
}

std::vector<DataCall> data_calls() {
    std::vector<DataCall> out;
    for (const suite::TableSchema* t : suite::all_schemas())
        for (const suite::TagDef& tag : t->tags) {
            const std::string where = "table " + t->name + " tag " + tag.name;
            add_calls(out, tag.key, where);
            add_calls(out, tag.for_cond, where);
        }
    for (const suite::DemoForm& f : suite::demo_forms())
        for (const std::string& n : print_form_calls(f.szablon))
            out.push_back({n, "demo print form " + f.plik});
    return out;
}

std::vector<std::string> unregistered_calls(const LiteralCall* calls,
                                            const std::vector<std::string>& menu_names,
                                            std::string_view menu_file,
                                            const std::vector<DataCall>& data) {
    std::vector<std::string> out;
    for (const LiteralCall* c = calls; c && c->name; ++c)
        if (!expr::find_routine(c->name)) out.push_back(std::string(c->where) + ": " + c->name);
    for (const std::string& n : menu_names)
        if (!expr::find_routine(n)) out.push_back(std::string(menu_file) + ": " + n);
    for (const DataCall& d : data)
        if (!expr::find_routine(d.name)) out.push_back(d.where + ": " + d.name);
    return out;
}

int print_routines(std::FILE* out) {
    svc::install_standin_services();
    for (const std::string& n : expr::routine_names()) std::fprintf(out, "%s\n", n.c_str());
    return 0;
}

int check_calls(const LiteralCall* calls, std::FILE* out, std::FILE* err) {
    svc::install_standin_services();
    const std::string menu = tk::find_menu_file(kMainMenu);
    if (menu.empty()) {
        std::fprintf(err, "zelmoran: the menu file %s.menu is missing\n", kMainMenu);
        return 2;
    }
    std::string text;
    if (!fs::readfile(menu, text)) {
        std::fprintf(err, "zelmoran: the menu file %s cannot be read\n", menu.c_str());
        return 2;
    }
    const std::vector<std::string> missing =
        unregistered_calls(calls, menu_calls(text), menu, data_calls());
    for (const std::string& m : missing) std::fprintf(out, "%s\n", m.c_str());
    const std::vector<std::string> twice = expr::duplicate_registrations();
    for (const std::string& m : twice) std::fprintf(out, "%s registered twice\n", m.c_str());
    return missing.empty() && twice.empty() ? 0 : 1;
}

}  // namespace app
