// Field names the code reads and writes by literal, against the tables the program creates: a
// name no table has fails only when the line runs ("table ... has no field ..."), so every call
// that names a field is looked for in the sources and checked here. A name that a source file
// first asks about with has_field (a field some tables of that name carry) is left to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/suite/schema.h"

namespace {

namespace fsys = std::filesystem;

struct Use {
    std::string name, where;
    bool asked;  // the file asks has_field about the name
};

// The field names of every table layout the program registers, in lower case.
std::set<std::string> table_fields() {
    std::set<std::string> out;
    for (const platform::suite::TableSchema* s : platform::suite::all_schemas())
        for (const platform::suite::FieldDef& f : s->fields)
            out.insert(platform::lower_ascii(f.name));
    return out;
}

bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// At s[i] a literal of a name followed by "," or ")" after blanks: the name, i past it.
std::optional<std::string> name_literal(const std::string& s, size_t& i) {
    if (i >= s.size() || s[i] != '"') return std::nullopt;
    size_t j = i + 1;
    while (j < s.size() && ident_char(s[j])) ++j;
    if (j == i + 1 || j >= s.size() || s[j] != '"' ||
        std::isdigit(static_cast<unsigned char>(s[i + 1])))
        return std::nullopt;
    size_t k = j + 1;
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
    if (k >= s.size() || (s[k] != ',' && s[k] != ')')) return std::nullopt;
    std::string name = s.substr(i + 1, j - i - 1);
    i = k;
    return name;
}

void skip_blanks(const std::string& s, size_t& i) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
}

// The field named by the call whose name ends before s[i]: the literal that is the whole
// second argument of an accessor (its first, a work area, holds no literal), or the whole
// argument of field_index.
std::optional<std::string> named_by_call(const std::string& s, size_t i, bool one_argument) {
    skip_blanks(s, i);
    if (i >= s.size() || s[i] != '(') return std::nullopt;
    ++i;
    skip_blanks(s, i);
    if (!one_argument) {
        int depth = 0;
        for (; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"' || c == ';') return std::nullopt;
            if (c == '(') ++depth;
            if (c == ')' && depth-- == 0) return std::nullopt;
            if (c == ',' && depth == 0) break;
        }
        if (i >= s.size()) return std::nullopt;
        ++i;
        skip_blanks(s, i);
    }
    return name_literal(s, i);
}

// Every field named by a literal in a call of the field accessors, in the sources under dir.
std::vector<Use> named_fields(const fsys::path& dir) {
    static const std::pair<const char*, bool> kCalls[] = {
        {"field_num", false}, {"field_text", false}, {"field_value", false}, {"field_width", false},
        {"put_field", false}, {"field_index", true}, {"has_field", false}};
    std::vector<Use> out;
    for (const fsys::directory_entry& e : fsys::recursive_directory_iterator(dir)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(e.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        std::set<std::string> asked;
        const size_t first = out.size();
        for (const auto& [call, one] : kCalls) {
            const size_t n = std::strlen(call);
            for (size_t at = s.find(call); at != std::string::npos; at = s.find(call, at + n)) {
                if (at > 0 && ident_char(s[at - 1])) continue;
                if (at + n < s.size() && ident_char(s[at + n])) continue;
                const std::optional<std::string> name = named_by_call(s, at + n, one);
                if (!name) continue;
                if (std::strcmp(call, "has_field") == 0) {
                    asked.insert(platform::lower_ascii(*name));
                    continue;
                }
                const size_t line = std::count(s.begin(), s.begin() + at, '\n') + 1;
                out.push_back(
                    {platform::lower_ascii(*name),
                     fsys::relative(e.path(), ZEL_SOURCE_DIR).string() + ":" + std::to_string(line),
                     false});
            }
        }
        for (size_t k = first; k < out.size(); ++k) out[k].asked = asked.count(out[k].name) > 0;
    }
    return out;
}

std::string listed(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += "\n  " + s;
    return out;
}

// Every area of the program, each name looked for among the fields of every table.
TEST(FieldNames, EveryFieldNamedInTheCodeIsAFieldOfSomeTable) {
    const std::set<std::string> fields = table_fields();
    ASSERT_TRUE(fields.count("kursd_walu"));
    std::vector<std::string> unknown;
    size_t seen = 0;
    for (const fsys::directory_entry& area : fsys::directory_iterator(ZEL_SOURCE_DIR)) {
        const std::string name = area.path().filename().string();
        if (!area.is_directory() || name.empty() || name[0] == '.' || name == "tests" ||
            name == "bench" || name.rfind("build", 0) == 0)
            continue;
        for (const Use& u : named_fields(area.path())) {
            ++seen;
            if (!u.asked && !fields.count(u.name)) unknown.push_back(u.where + " " + u.name);
        }
    }
    // The look-up finds the calls at all.
    EXPECT_GT(seen, 5000u);
    EXPECT_TRUE(unknown.empty()) << listed(unknown);
}

}  // namespace
