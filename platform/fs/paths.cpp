#include "platform/fs/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/memvar.h"
#include "platform/text/codepage.h"

namespace platform::fs {

namespace {

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

bool is_drive_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string home_folder() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

std::string strip_trailing_slashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// The real path of a folder, or the text itself when it cannot be resolved.
std::string real(const std::string& p) {
    char* r = ::realpath(p.c_str(), nullptr);
    if (!r) return p;
    std::string s(r);
    std::free(r);
    return s;
}

std::string current_folder() {
    std::string buf(4096, '\0');
    if (!::getcwd(buf.data(), buf.size())) return ".";
    buf.resize(std::strlen(buf.c_str()));
    return buf;
}

// Is `inner` the folder `outer` or below it? Both are real paths.
bool within(const std::string& inner, const std::string& outer) {
    if (outer == "/") return true;
    return inner == outer ||
           (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
            inner[outer.size()] == '/');
}

// The current drive: letter and real folder; letter 0 when the current folder is on none.
std::pair<char, std::string> current_drive() {
    std::string cwd = current_folder();
    char best = 0;
    std::string best_root;
    for (char c = 'A'; c <= 'Z'; ++c) {
        std::string var = std::string("ZEL_DRIVE_") + c;
        const char* env = std::getenv(var.c_str());
        std::string folder = drive_folder(c);
        if (!env && !exists(folder)) continue;
        std::string root = real(folder);
        if (within(cwd, root) && root.size() > best_root.size()) {
            best = c;
            best_root = root;
        }
    }
    return {best, best_root};
}

// The entry of folder `dir` whose name is `name` in another letter case ("" when none); the
// first in byte order wins when several differ only in case, so the choice is the same on
// every run.
std::string entry_in_other_case(const std::string& dir, std::string_view name) {
    bool found = false;
    std::string best;
    if (DIR* d = ::opendir(dir.empty() ? "." : dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string_view n = e->d_name;
            if (same_name(n, name) && (!found || n < best)) {
                best = std::string(n);
                found = true;
            }
        }
        ::closedir(d);
    }
    return best;
}

// Whether the text is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = 0;
        char32_t c = 0, min = 0;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4, c = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + len > s.size()) return false;
        for (size_t k = 1; k < len; ++k) {
            const auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            c = (c << 6) | (n & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// Appends the components of `rest` (slash-separated) to `base`, matching each one to an existing
// entry whatever its letter case. `base` is "" for a path relative to the current folder. `rest`
// is in the file system's text; `as_given` is the same path as the program gave it, whose
// component stands where only it is on disk.
std::string resolve(std::string base, std::string_view rest, std::string_view as_given = {}) {
    size_t given_pos = 0;
    bool trailing = !rest.empty() && rest.back() == '/';
    bool matching = true;
    size_t pos = 0;
    while (pos < rest.size()) {
        size_t next = rest.find('/', pos);
        if (next == std::string_view::npos) next = rest.size();
        std::string comp(rest.substr(pos, next - pos));
        pos = next + 1;
        // The same component as the program gave it (the separators are the same in both).
        std::string given;
        if (!as_given.empty()) {
            size_t gnext = as_given.find('/', given_pos);
            if (gnext == std::string_view::npos) gnext = as_given.size();
            given.assign(as_given.substr(given_pos, gnext - given_pos));
            given_pos = gnext + 1;
        }
        if (comp.empty() || comp == ".") continue;
        std::string dir = base.empty() ? "." : base;
        std::string chosen = comp;
        if (matching && comp != "..") {
            const std::string in_base = base.empty() ? "" : (base == "/" ? "/" : base + "/");
            std::string candidate = in_base + comp;
            if (!given.empty() && given != comp && !exists(candidate) && exists(in_base + given)) {
                chosen = given;
            } else if (!exists(candidate)) {
                std::string found = entry_in_other_case(dir, comp);
                if (!found.empty()) chosen = found;
                // Nothing below a missing component can exist: keep the rest as given.
                if (found.empty()) matching = false;
            }
        }
        if (base.empty())
            base = chosen;
        else if (base == "/")
            base += chosen;
        else {
            base += '/';
            base += chosen;
        }
    }
    if (base.empty()) base.assign(1, '.');  // (GCC 12 warns wrongly on = ".")
    if (trailing && base.back() != '/') base += '/';
    return base;
}

}  // namespace

std::string find_in_folder(const std::string& native_folder, std::string_view name) {
    if (name.empty()) return {};
    auto in_folder = [&](std::string_view entry) {
        if (native_folder.empty() || native_folder == ".") return std::string(entry);
        std::string p = native_folder;
        if (p.back() != '/') p += '/';
        p += entry;
        return p;
    };
    std::string exact = in_folder(name);
    if (exists(exact)) return exact;
    std::string other = entry_in_other_case(native_folder, name);
    return other.empty() ? std::string() : in_folder(other);
}

bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string drive_folder(char letter) {
    char up = upper(letter);
    std::string var = std::string("ZEL_DRIVE_") + up;
    if (const char* env = std::getenv(var.c_str()); env && *env) return strip_trailing_slashes(env);
    return home_folder() + "/.zelmoran/drive_" + lower(letter);
}

std::string shown_path(std::string_view native) {
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const std::string root = drive_folder(letter);
        if (root.empty() || native.size() <= root.size() ||
            native.compare(0, root.size(), root) != 0 || native[root.size()] != '/')
            continue;
        std::string rest(native.substr(root.size()));
        std::replace(rest.begin(), rest.end(), '/', '\\');
        return std::string(1, letter) + ":" + rest;
    }
    return std::string(native);
}

std::string native_text(std::string_view program_text) {
    if (is_utf8(program_text)) return std::string(program_text);
    // Component by component: a native folder (UTF-8) joined with a name of the program's keeps
    // its own bytes.
    std::string out;
    size_t pos = 0;
    while (pos <= program_text.size()) {
        size_t next = program_text.find_first_of("/\\", pos);
        if (next == std::string_view::npos) next = program_text.size();
        const std::string_view comp = program_text.substr(pos, next - pos);
        out += is_utf8(comp) ? std::string(comp) : text::to_utf8(comp, text::data_codepage());
        if (next < program_text.size()) out += program_text[next];
        pos = next + 1;
    }
    return out;
}

std::string program_text(std::string_view native_name) {
    if (!is_utf8(native_name)) return std::string(native_name);
    const auto in_program = text::from_utf8_exact(native_name, text::data_codepage());
    // Only a name that comes back to itself: native_text leaves a text that reads as UTF-8.
    if (!in_program || native_text(*in_program) != native_name) return std::string(native_name);
    return *in_program;
}

std::string map_path(std::string_view win_path) {
    std::string given(win_path);
    std::replace(given.begin(), given.end(), '\\', '/');
    std::string s = native_text(win_path);
    bool win_rooted = !s.empty() && s[0] == '\\';
    std::replace(s.begin(), s.end(), '\\', '/');
    // The program's own bytes are looked for only where they differ from the converted text.
    const std::string_view old_form = given == s ? std::string_view() : std::string_view(given);
    if (s.size() >= 2 && is_drive_letter(s[0]) && s[1] == ':') {
        // "C:\X" and "C:X" both start at the drive's folder.
        return resolve(drive_folder(s[0]), std::string_view(s).substr(2),
                       old_form.empty() ? old_form : old_form.substr(2));
    }
    if (s.size() >= 2 && s[0] == ':' && s[1] == '/') {
        // The empty drive of a current folder that lies outside every drive: the root.
        return resolve("/", std::string_view(s).substr(1),
                       old_form.empty() ? old_form : old_form.substr(1));
    }
    if (win_rooted) {
        auto [letter, root] = current_drive();
        return resolve(letter ? root : "/", s, old_form);
    }
    if (!s.empty() && s[0] == '/') {
        // Fast path: an existing native path needs no matching.
        if (exists(s)) return s;
        return resolve("/", s, old_form);
    }
    if (!s.empty() && exists(s)) return s;
    return resolve("", s, old_form);
}

std::string join(std::string_view base, std::string_view name) {
    if (base.empty()) return map_path(name);
    std::string b(base);
    if (b.back() != '\\' && b.back() != '/') b += '/';
    // A leading separator of the name adds nothing: "X\" + "\SP" is "X\SP".
    size_t skip = 0;
    while (skip < name.size() && (name[skip] == '\\' || name[skip] == '/')) ++skip;
    return map_path(b + std::string(name.substr(skip)));
}

std::optional<std::string> safe_join(std::string_view base, std::string_view name,
                                     std::string* why) {
    auto refuse = [&](const char* reason) -> std::optional<std::string> {
        if (why) *why = std::string(reason) + ": \"" + std::string(name) + "\"";
        return std::nullopt;
    };
    if (name.empty()) return refuse("Pusta nazwa pliku");
    if (name.find('\0') != std::string_view::npos)
        return refuse("Niedozwolony znak w nazwie pliku");
    if (name[0] == '/' || name[0] == '\\') return refuse("Nazwa pliku wychodzi poza katalog");
    if (name.size() >= 2 && name[1] == ':') return refuse("Nazwa pliku wychodzi poza katalog");
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t next = name.find_first_of("/\\", pos);
        if (next == std::string_view::npos) next = name.size();
        std::string_view comp = name.substr(pos, next - pos);
        // Windows also ignores trailing dots and blanks: "..." and ".. " climb as ".." does.
        size_t end = comp.find_last_not_of(". ");
        if (!comp.empty() && end == std::string_view::npos &&
            comp.find("..") != std::string_view::npos)
            return refuse("Nazwa pliku wychodzi poza katalog");
        pos = next + 1;
    }
    if (why) why->clear();
    return join(base, name);
}

std::optional<std::string> name_in_folder(std::string_view folder, std::string_view path) {
    namespace stdfs = std::filesystem;
    std::error_code ec;
    std::string_view trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
    const stdfs::path f = stdfs::absolute(stdfs::path(trimmed), ec).lexically_normal();
    if (ec) return std::nullopt;
    const stdfs::path p = stdfs::absolute(stdfs::path(path), ec).lexically_normal();
    if (ec) return std::nullopt;
    const stdfs::path rel = p.lexically_relative(f);
    if (rel.empty() || rel == "." || *rel.begin() == "..") return std::nullopt;
    return rel.string();
}

bool same_folder(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && S_ISDIR(x.st_mode) &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

std::optional<std::string> path_of_name_in(const std::string& folder, const std::string& name) {
    if (name.empty()) return std::nullopt;
    if (name[0] != '/') return safe_join(folder, name);
    const size_t slash = name.rfind('/');
    if (!same_folder(slash == 0 ? std::string("/") : name.substr(0, slash), folder))
        return std::nullopt;
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f + name.substr(slash);
}

bool has_wildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

bool mask_match(std::string_view name, std::string_view mask) {
    if (mask == "*.*" || memvar::name_matches(name, mask)) return true;
    // "NAME.*" also matches "NAME" without an extension, and "NAME." matches "NAME".
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
        return memvar::name_matches(name, mask.substr(0, mask.size() - 2));
    if (!mask.empty() && mask.back() == '.')
        return memvar::name_matches(name, mask.substr(0, mask.size() - 1));
    return false;
}

std::vector<std::string> list_matching(const std::string& native_folder, std::string_view mask) {
    std::vector<std::string> out;
    DIR* d = ::opendir(native_folder.empty() ? "." : native_folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string_view n = e->d_name;
        if (n == "." || n == "..") continue;
        if (mask_match(n, mask)) out.emplace_back(n);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

void split_path(const std::string& native, std::string& folder, std::string& name) {
    size_t slash = native.rfind('/');
    if (slash == std::string::npos) {
        folder.assign(1, '.');
        name = native;
    } else {
        folder = slash == 0 ? "/" : native.substr(0, slash);
        name = native.substr(slash + 1);
    }
}

std::string disk_name() {
    char letter = current_drive().first;
    return letter ? std::string(1, letter) : std::string();
}

std::string curdir(std::string_view drive) {
    auto [letter, root] = current_drive();
    if (!drive.empty() && upper(drive[0]) != letter) return "";
    std::string cwd = current_folder();
    std::string below = letter ? cwd.substr(root.size()) : cwd;
    while (!below.empty() && below[0] == '/') below.erase(0, 1);
    std::replace(below.begin(), below.end(), '/', '\\');
    return below;
}

std::string dirname() {
    auto [letter, root] = current_drive();
    if (!letter) return current_folder();
    return std::string(1, letter) + ":\\" + curdir();
}

std::string e_dirname() {
    auto [letter, root] = current_drive();
    if (!letter) return current_folder();
    std::string out(1, '\\');
    out += curdir();
    return out;
}

int changedir(std::string_view folder) {
    if (folder.empty()) return -1;
    std::string p = map_path(folder);
    return ::chdir(p.c_str()) == 0 ? 0 : -1;
}

}  // namespace platform::fs
