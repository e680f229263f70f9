// Table sets of the enterprise folder, tables opened from explicit folders, tables created
// from field lists.
#include <algorithm>
#include <map>
#include <vector>

#include "platform/db/errors.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"

namespace platform::db {

namespace {

std::string g_przeds_path = ".";
// May be empty; table_folder then falls back to g_przeds_path.
TableLocator g_locator;
std::string g_last_error;

// An entry with owned false is a table that was already open by other means when the set claimed
// it. Closing the set leaves such a table open.
struct SetEntry {
    std::string alias;
    bool owned;  // opened by the set mechanism (closed when its last set closes)
};
// Sets in the order they were opened; open counts of the tables they opened.
std::vector<std::vector<SetEntry>> g_sets;
// A key exists only while the set mechanism holds the table open. _open_set takes the mere
// presence of the key as proof of ownership, so tables opened in other ways must not be entered
// here.
std::map<std::string, int> g_refs;

// Strips blanks and tabs only, and raises only the letters a to z, so bytes of any other alphabet
// stay as they are and the locale plays no part.
std::string upper_trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    std::string r(s.substr(b, e - b));
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

// Gives at least one name, even for empty input. Empty names are kept, so "a| b|" gives A, B and
// an empty one, which lets _open_set refuse the list and keeps names in step with their mode
// letters.
std::vector<std::string> split_names(std::string_view names) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t bar = names.find('|', start);
        out.push_back(upper_trim(names.substr(
            start, bar == std::string_view::npos ? std::string_view::npos : bar - start)));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

// A dot counts only after the last slash, so a.b/items has no extension.
bool has_extension(std::string_view file) {
    auto slash = file.find_last_of('/');
    auto dot = file.find_last_of('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

// A folder inside file is appended to folder: data with sub/items gives data/sub and the name
// items.dbf. With no folder at all the answer is the working folder, ".".
std::string folder_and_name(std::string_view folder, std::string_view file, std::string& name) {
    std::string f(file);
    std::string dir(folder);
    auto slash = f.find_last_of('/');
    if (slash != std::string::npos) {
        dir = dir.empty() ? f.substr(0, slash) : dir + "/" + f.substr(0, slash);
        f = f.substr(slash + 1);
    }
    if (!has_extension(f)) f += ".dbf";
    name = f;
    return dir.empty() ? "." : dir;
}

// last_table_error()'s form, "<path>: <description>", whatever failed: an error that is not
// about a file (an alias in use) is put under the table it stopped.
std::string failure_of(const std::string& path, const RuntimeError& e) {
    if (dynamic_cast<const FileError*>(&e) || path.empty()) return e.what();
    return path + ": " + e.what();
}

// Forgets the alias in the counts and in every set, then drops sets left empty. A set that loses
// its first table is from then on found by _close_set under its next one. It closes nothing
// itself, and calling it again for the same alias does no harm.
void release_alias(const std::string& alias) {
    g_refs.erase(alias);
    for (auto& s : g_sets)
        s.erase(
            std::remove_if(s.begin(), s.end(), [&](const SetEntry& e) { return e.alias == alias; }),
            s.end());
    g_sets.erase(std::remove_if(g_sets.begin(), g_sets.end(),
                                [](const std::vector<SetEntry>& s) { return s.empty(); }),
                 g_sets.end());
}

// A table that closes by any road leaves the set bookkeeping.
[[maybe_unused]] const bool g_listening =
    (add_close_listener([](WorkArea& a) { release_alias(a.alias()); }), true);

// Takes one count off each owned table and closes it at zero: a table held by two sets has count
// 2, survives the first close and goes with the second. The entries must not live in g_sets,
// because closing a table runs release_alias, which edits that list.
void close_entries(const std::vector<SetEntry>& entries) {
    for (const SetEntry& e : entries) {
        if (!e.owned) continue;
        auto it = g_refs.find(e.alias);
        if (it == g_refs.end()) continue;
        if (--it->second <= 0) {
            // Erased before the close, whose listener erases the same key and would leave this
            // iterator dangling.
            g_refs.erase(it);
            if (WorkArea* w = areas().find(e.alias)) areas().close(w->number());
        }
    }
}

// Opens the table in a free area with its first order controlling. When that order cannot be
// set (its key names an alias other than the one given), the area is closed again: the table
// and its lock go back with it.
int open_in_area(const std::string& path, const std::string& alias, bool exclusive,
                 bool select) {
    // Area 0 asks for a free area.
    int n = areas().open(path, alias, {.exclusive = exclusive}, 0, select);
    struct CloseUnlessKept {
        int area;
        bool kept = false;
        ~CloseUnlessKept() {
            if (kept) return;
            try {
                // Errors are swallowed because this destructor runs while another exception is on
                // its way, and a second one leaving it would end the program.
                areas().close_surely(area);
            } catch (...) {
            }
        }
    } guard{n};
    WorkArea* w = areas().area(n);
    if (w->order_count() > 0) {
        // After the first order takes control the area goes to its top, so the caller starts on
        // the first record in that order, not the first in the file.
        w->set_order(1);
        w->go_top();
    }
    guard.kept = true;
    return n;
}

}  // namespace

// Trailing slashes are cut, since names are joined on with one of their own: data// becomes data.
// A lone / is kept as the root, and empty text becomes the working folder.
void set_przeds_path(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    g_przeds_path = folder.empty() ? "." : std::move(folder);
}
const std::string& przeds_path() {
    return g_przeds_path;
}
void set_table_locator(TableLocator locator) {
    g_locator = std::move(locator);
}
std::string table_folder(std::string_view name) {
    std::string folder = g_locator ? g_locator(name) : std::string();
    return folder.empty() ? g_przeds_path : folder;
}
std::string expression_table_path(std::string_view path) {
    if (path.empty()) return g_przeds_path;
    // A leading slash or backslash, or a drive letter with its colon, marks a full path that is
    // only mapped; everything else is joined to the data folder.
    const bool rooted = path[0] == '/' || path[0] == '\\' || (path.size() >= 2 && path[1] == ':');
    return rooted ? fs::map_path(path) : fs::join(g_przeds_path, path);
}
const std::string& last_table_error() {
    return g_last_error;
}

// All or nothing: each table is claimed or opened in turn, and the set is recorded only once all
// of them succeeded. Until then claimed and opened_now are the only record of what undo must take
// back.
bool _open_set(std::string_view names, std::string_view modes) {
    g_last_error.clear();
    std::vector<std::string> list = split_names(names);
    std::vector<SetEntry> claimed;
    std::vector<std::string> opened_now;
    int first_area = 0;
    auto undo = [&] {
        // Tables opened by this call close in reverse order. A failing close is ignored, so the
        // rest are still closed and the first error stays the one reported.
        for (auto it = opened_now.rbegin(); it != opened_now.rend(); ++it) {
            g_refs.erase(*it);
            if (WorkArea* w = areas().find(*it)) {
                try {
                    areas().close(w->number());
                } catch (...) {
                }
            }
        }
        // Tables that earlier sets had opened only lose the count this call added. Those in
        // opened_now are skipped, as their counts are gone already.
        for (const SetEntry& e : claimed)
            if (e.owned &&
                std::find(opened_now.begin(), opened_now.end(), e.alias) == opened_now.end()) {
                auto it = g_refs.find(e.alias);
                if (it != g_refs.end() && --it->second <= 0) g_refs.erase(it);
            }
    };
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string& name = list[i];
        if (name.empty()) {
            g_last_error = "empty table name in \"" + std::string(names) + "\"";
            undo();
            return false;
        }
        if (WorkArea* w = areas().find(name)) {
            bool owned = g_refs.count(name) != 0;
            // Naming a table twice in one list also lands here the second time: the count becomes
            // 2 with two owned entries, and closing the set takes both off.
            if (owned) ++g_refs[name];
            claimed.push_back({name, owned});
            if (!first_area) first_area = w->number();
            continue;
        }
        char mode = i < modes.size()
                        ? static_cast<char>(std::toupper(static_cast<unsigned char>(modes[i])))
                        : 'S';
        std::string path;
        try {
            // A set names tables, never paths: nothing may lead out of the table's folder.
            if (name.find_first_of("/\\") != std::string::npos || name == "." || name == "..")
                throw FileError(name, "not a table name", expr::EG_OPEN);
            std::string folder = table_folder(name);
            path = find_file_nocase(folder, name + ".dbf");
            if (path.empty())
                throw FileError(folder + "/" + name + ".dbf", "table not found", expr::EG_OPEN);
            int n = open_in_area(path, name, mode == 'E', false);
            if (!first_area) first_area = n;
        } catch (const RuntimeError& e) {
            g_last_error = failure_of(path, e);
            undo();
            return false;
        }
        opened_now.push_back(name);
        g_refs[name] = 1;
        claimed.push_back({name, true});
    }
    g_sets.push_back(std::move(claimed));
    // Tables are opened without being selected, so the current area changes only here, to the
    // first table named, after nothing can fail any more.
    if (first_area) areas().select_area(first_area);
    return true;
}

bool _close_set(std::string_view names) {
    std::vector<std::string> list = split_names(names);
    if (list.empty() || list[0].empty()) return false;
    // Searches from the newest set back and compares only the first name, so a set opened as
    // ORDERS|ITEMS is found by ORDERS alone.
    for (auto it = g_sets.rbegin(); it != g_sets.rend(); ++it) {
        if (!it->empty() && (*it)[0].alias == list[0]) {
            // Moved out of g_sets and its slot erased before any table closes, because the close
            // listener edits g_sets and would invalidate it. For a reverse iterator, the base of
            // the next one is the element itself.
            std::vector<SetEntry> entries = std::move(*it);
            g_sets.erase(std::next(it).base());
            close_entries(entries);
            return true;
        }
    }
    // Not opened as a set: close the tables named.
    for (const std::string& n : list) _close_only(n);
    return true;
}

bool _close_only(std::string_view alias) {
    std::string a = upper_trim(alias);
    // The bookkeeping goes first, and goes even when no such table is open, so no set can later
    // try to close an alias closed here.
    release_alias(a);
    WorkArea* w = areas().find(a);
    if (!w) return false;
    areas().close(w->number());
    return true;
}

bool _test_open(std::string_view alias) {
    return areas().find(alias) != nullptr;
}

// Enters nothing in g_refs or g_sets. A set that later names the open table claims it without
// owning it, and so leaves it open when the set closes.
bool _open_local(std::string_view folder, std::string_view file, std::string_view alias,
                 std::string_view mode) {
    g_last_error.clear();
    std::string name;
    std::string dir = folder_and_name(folder, file, name);
    std::string path = find_file_nocase(dir, name);
    try {
        if (path.empty()) throw FileError(dir + "/" + name, "table not found", expr::EG_OPEN);
        bool exclusive = !mode.empty() && (mode[0] == 'E' || mode[0] == 'e');
        std::string a = alias.empty() ? std::string() : upper_trim(alias);
        open_in_area(path, a, exclusive, true);
    } catch (const RuntimeError& e) {
        g_last_error = failure_of(path, e);
        return false;
    }
    return true;
}

bool _close_local(std::string_view alias) {
    return _close_only(alias);
}

bool create_dbf(std::string_view file, std::string_view alias, const Value& structure) {
    g_last_error.clear();
    try {
        if (!structure.is_array())
            throw RuntimeError("CREATE_DBF", "field list is not an array", expr::EG_ARG);
        std::vector<FieldDef> defs;
        for (const Value& row : structure.arr()) {
            // The decimals may be left out and count as 0, so three columns are enough. Rows are
            // checked before the file is created, so a malformed one leaves nothing on disk.
            if (!row.is_array() || row.arr().size() < 3)
                throw RuntimeError("CREATE_DBF", "field row is not {name, type, width, dec}",
                                   expr::EG_ARG);
            const Array& r = row.arr();
            FieldDef d;
            d.name = upper_trim(r[0].as_str());
            std::string type = r[1].as_str();
            // Only the first character of the type counts; empty text becomes a blank and is left
            // for Table::create to judge.
            d.type = type.empty() ? ' ' : type[0];
            d.length = static_cast<int>(r[2].as_num());
            d.decimals = r.size() > 3 ? static_cast<int>(r[3].as_num()) : 0;
            defs.push_back(d);
        }
        std::string name;
        std::string dir = folder_and_name("", file, name);
        std::string path =
            dir == "." && file.find('/') == std::string_view::npos ? name : dir + "/" + name;
        Table::create(path, defs);
        areas().open(path, alias, {.exclusive = true}, 0, true);
    } catch (const RuntimeError& e) {
        g_last_error = e.what();
        return false;
    }
    return true;
}

namespace {

std::string text_arg(expr::Args& a, size_t i) {
    return a.missing(i) ? std::string() : a[i].as_str();
}

const expr::Registrar reg_open_set("_OPEN_SET", [](expr::Args& a) -> Value {
    return Value(_open_set(text_arg(a, 0), text_arg(a, 1)));
});
const expr::Registrar reg_close_set("_CLOSE_SET", [](expr::Args& a) -> Value {
    return Value(_close_set(text_arg(a, 0)));
});
const expr::Registrar reg_close_only("_CLOSE_ONLY", [](expr::Args& a) -> Value {
    return Value(_close_only(text_arg(a, 0)));
});
const expr::Registrar reg_test_open("_TEST_OPEN", [](expr::Args& a) -> Value {
    return Value(_test_open(text_arg(a, 0)));
});
// Opened from an expression: the folder is in the program's form, relative to the data folder.
Value open_local_from_expression(expr::Args& a) {
    // The folder is mapped here and not in _open_local, whose callers from code pass a real
    // folder. An empty folder thus means the data folder.
    return Value(_open_local(expression_table_path(text_arg(a, 0)), text_arg(a, 1), text_arg(a, 2),
                             a.missing(3) ? "S" : text_arg(a, 3)));
}
const expr::Registrar reg_open_local("_OPEN_LOCAL", open_local_from_expression);
const expr::Registrar reg_op_loc_net("_OP_LOC_NET", open_local_from_expression);
const expr::Registrar reg_close_local("_CLOSE_LOCAL", [](expr::Args& a) -> Value {
    return Value(_close_local(text_arg(a, 0)));
});
const expr::Registrar reg_create_dbf("CREATE_DBF", [](expr::Args& a) -> Value {
    return Value(create_dbf(expression_table_path(text_arg(a, 0)), text_arg(a, 1), a[2]));
});

}  // namespace

}  // namespace platform::db
