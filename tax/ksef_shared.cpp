/*
 * Works out where an enterprise's e-invoice XML files lie, checks such files against the FA(3)
 * schema, and supplies small helpers for the database and browse screens that handle them. Folder
 * paths are built level by level from the enterprise folder, each result being the base of the
 * next lookup. Reading a file goes through parsing, then schema loading, then validation, and a
 * failure at one step ends the run with a message for the operator. Most lookups report "nothing
 * found" through an empty string, list or optional, so callers have to test the result.
 */
#include "tax/ksef_shared.h"

#include <cstdio>
#include <filesystem>

#include "platform/core/events.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/fs/files.h"
#include "platform/fs/ini.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/suite/ksef_schema.h"
#include "platform/term/colour.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/table_messages.h"

using namespace platform;

namespace tax::ksef_files {

// An existing entry wins over the plain join, so its path is used as the lookup returns it; the
// join only names where the entry would be. Nothing is created on disk here.
std::string find_or_join(const std::string& base, const std::string& name) {
    const std::string found = fs::find_in_folder(base, name);
    return found.empty() ? fs::join(base, name) : found;
}

std::string enterprise_ksef_folder() {
    return find_or_join(fs::map_path(suite::przeds_path()), "KSEF_XML");
}

// Year 2026 and month 3 end in the levels "2026" and "03", below a folder named "_" plus the
// trimmed zaklad value. The result carries a trailing slash, so a file name can be appended
// directly.
std::string month_folder(int year, int month) {
    char y[8], m[4];
    std::snprintf(y, sizeof y, "%04d", year);
    std::snprintf(m, sizeof m, "%02d", month);
    std::string f = find_or_join(enterprise_ksef_folder(), "_" + alltrim(suite::zaklad()));
    f = find_or_join(f, y);
    f = find_or_join(f, m);
    return f + "/";
}

// The third underscore-separated part must begin with year and month: "a_b_20260315_c_d.xml" gives
// 2026 and 3. Fewer than five parts, a short third part or a month outside 1 to 12 gives an empty
// string, which callers must not use as a folder.
std::string file_month_folder(const std::string& file) {
    const std::vector<std::string> parts = split(file, '_');
    if (parts.size() < 5 || parts[2].size() < 6) return "";
    const int rok = static_cast<int>(val(parts[2].substr(0, 4)));
    const int mies = static_cast<int>(val(parts[2].substr(4, 2)));
    if (rok <= 0 || mies < 1 || mies > 12) return "";
    return month_folder(rok, mies);
}

std::string import_folder() {
    return find_or_join(enterprise_ksef_folder(), "Import") + "/";
}

// Returns bare names, not paths, in whatever order the directory yields them. The extension
// matches in any letter case, and a missing folder gives an empty list.
std::vector<std::string> xml_files(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return out;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = e.path().filename().string();
        if (name.size() > 4 && lower_ascii(name.substr(name.size() - 4)) == ".xml")
            out.push_back(name);
    }
    return out;
}

std::vector<std::string> split(const std::string& s, char sep) {
    // Starting with one empty part keeps back() valid and makes an empty input yield one empty
    // part; "a__b" yields three, the middle one empty.
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::string native(const std::string& folder) {
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    return f;
}

std::optional<std::vector<std::string>> payment_form_names() {
    const std::string map = fs::join(suite::przeds_path(), "KSEF_XML\\KSeF_PLAT.txt");
    if (!fs::file(map)) return std::nullopt;
    std::vector<std::string> names;
    for (const std::string& line : fs::file2array(map)) {
        const size_t bar = line.find('|');
        // A line without a bar still takes a slot, because a name's position in the list is its
        // code; skipping it would shift all later codes.
        names.push_back(bar == std::string::npos ? std::string() : alltrim(line.substr(bar + 1)));
    }
    return names;
}

// Code "03" becomes 3 and picks names[2], the third line of the map. Blank, non-digit or longer
// codes, and numbers beyond the list, give an empty string.
std::string payment_form_of_code(const std::string& code) {
    const std::string c = alltrim(code);
    if (c.empty() || c.size() > 2 || c.find_first_not_of("0123456789") != std::string::npos)
        return {};
    size_t i = 0;
    for (char d : c) i = i * 10 + static_cast<size_t>(d - '0');
    const auto names = payment_form_names();
    // The test for i >= 1 comes before the subtraction, since code "0" would otherwise wrap the
    // unsigned index.
    return names && i >= 1 && i <= names->size() ? (*names)[i - 1] : std::string();
}

// Keeps the area's number rather than a reference and selects that area around both the lock and
// the release, so the caller's current area may differ. The area must stay open under that number
// for the object's lifetime.
RecordSemaphore::RecordSemaphore(db::WorkArea& w, bool notice) : area_(w.number()) {
    db::AreaGuard g(area_);
    taken_ = db::semaf_t(notice);
}

RecordSemaphore::~RecordSemaphore() {
    // A semaphore that was not obtained must not be released here.
    if (!taken_) return;
    db::AreaGuard g(area_);
    db::semaf_f(false);
}

bool search_columns(db::WorkArea& w, const std::vector<SearchColumn>& columns,
                    const std::string& prefix) {
    Value blocks = Value::array(), headings = Value::array();
    db::WorkArea* area = &w;
    for (const SearchColumn& c : columns) {
        // The block takes its own copy of the function, while the work area is held by pointer and
        // must outlive the search.
        auto value = c.value;
        blocks.arr().push_back(
            expr::make_block([area, value](std::span<Value>) { return value(*area); }));
        headings.arr().push_back(Value(c.heading));
    }
    db::AreaGuard current(w.number());  // the search walks the current area
    return tk::szuk_lin(blocks, headings, prefix);
}

ExchangeColumns::ExchangeColumns(tk::TBrowse& b, db::WorkArea& w,
                                 std::function<std::vector<int>()> colours)
    : b_(b), w_(&w) {
    b_.colour_spec = term::set_colours(35, {1, 3, 7, 13, 15, 17, 19});
    // The colour function runs at each evaluation of the block and must return at least two
    // numbers, as both are indexed unchecked.
    colour_ = expr::make_block([colours](std::span<Value>) {
        const std::vector<int> c = colours();
        return Value::array({Value(c[0]), Value(c[1])});
    });
}

void ExchangeColumns::add(const std::string& heading, std::function<Value(db::WorkArea&)> fn) {
    // Capturing the area pointer instead of this lets the columns remain usable after this object
    // is gone, provided the work area still exists.
    db::WorkArea* w = w_;
    b_.add_column(tk::tbcolumnnew(
        heading, expr::make_block([w, fn](std::span<Value>) { return fn(*w); }), colour_));
}

namespace {

// What the operator is told of the parser's or schema checker's line (English, "linia N: ..."):
// the line of the file in the program's words; the line itself goes to the event log.
std::string where_in_file(const std::string& path, const std::string& checker_line) {
    if (checker_line.empty()) return {};
    report_event(tk::kEventRoutineFailure, path + ": " + checker_line);
    if (!checker_line.starts_with("linia ")) return {};
    // The number starts at offset 6, after "linia ". For "linia 12: x" the first non-digit is at
    // 8, so two characters are taken; a result of 6 means no number followed.
    const size_t digits = checker_line.find_first_not_of("0123456789", 6);
    if (digits == 6) return {};
    return "Miejsce bl`e`du: linia " + checker_line.substr(6, digits - 6) + " pliku.";
}

}  // namespace

std::optional<platform::xml::Document> read_fa3_file(const std::string& path, std::string& reason,
                                                     std::string* detail) {
    std::string error;
    auto first = [](const std::vector<std::string>& v) { return v.empty() ? "" : v.front(); };
    bool past_limit = false;
    auto doc = xml::Document::load_file(path, &error, &past_limit);
    // Must precede the general parse failure below, which would otherwise call an oversized file
    // malformed. The "linia N: " prefix is cut from the reason, as the position goes into detail.
    if (!doc && past_limit) {
        // A sound file too large for what is read from outside: the limit is named.
        const size_t text = error.starts_with("linia ") ? error.find(": ") : std::string::npos;
        reason = "plik przekracza granice` przyjmowanych pliko`w XML: " +
                 (text == std::string::npos ? error : error.substr(text + 2)) + ".";
        if (detail) *detail = where_in_file(path, error);
        return std::nullopt;
    }
    if (!doc) {
        reason = "to nie jest poprawny plik XML.";
        if (detail) *detail = where_in_file(path, error);
        return std::nullopt;
    }
    std::string why;
    const xml::Validation v =
        suite::ensure_ksef_schema(&why)
            ? xml::validate_file(path, suite::ksef_schema_file(), suite::ksef_schema_catalog())
            : xml::Validation{};
    // Tested before validity, so a file that could not be checked is not reported as breaking the
    // schema. An explanation from preparing the schema takes precedence over the validator's first
    // error.
    if (!v.schema_loaded) {
        reason = "brak schematu XSD e-faktury, pliku nie sprawdzono.";
        if (detail) *detail = where_in_file(path, why.empty() ? first(v.errors) : why);
        return std::nullopt;
    }
    if (!v.valid) {
        reason = "plik nie jest zgodny ze schematem e-faktury FA(3).";
        if (detail) *detail = where_in_file(path, first(v.errors));
        return std::nullopt;
    }
    return doc;
}

std::optional<std::string> received_text(const std::string& utf8) {
    return text::from_utf8_exact(utf8, text::data_codepage());
}

// Compares bytes after trimming, so the text should already be in the data codepage: a Polish
// letter takes two bytes in UTF-8. An unknown field name throws instead of returning false.
bool fits_field(db::WorkArea& w, const char* field, const std::string& t) {
    const int at = w.table().field_index(field);
    if (at < 0) throw RuntimeError("KSEF", std::string("no field ") + field);
    return alltrim(t).size() <=
           static_cast<size_t>(w.table().fields()[static_cast<size_t>(at)].length);
}

std::string bare_nip(const std::string& kept) {
    std::string out;
    for (char ch : kept)
        if (ch != ' ' && ch != '-' && ch != '/' && ch != '\\' && ch != '.') out += ch;
    // Runs after the separators are gone, so "PL 123-456-78-90" becomes "1234567890". A bare "PL"
    // is kept, and the remaining characters are not checked to be digits.
    if (out.size() > 2 && (out[0] == 'P' || out[0] == 'p') && (out[1] == 'L' || out[1] == 'l'))
        out.erase(0, 2);
    return out;
}

// Whether a hand-off file of the program's queue that the outside sender has taken over
// ("*.wys" of the month folder: worked now, or in its next pass) names the file.
bool taken_by_sender(const std::string& month, const std::string& plik) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(month, ec)) {
        if (!e.is_regular_file(ec)) continue;
        const std::string name = lower_ascii(e.path().filename().string());
        if (name.size() <= 4 || name.substr(name.size() - 4) != ".wys") continue;
        const fs::IniFile f(e.path().string());
        // Only keys of section "Pliki" starting with "plik_", in any case, name files; the first
        // match ends the scan. An unreadable month folder counts as not taken.
        for (const std::string& key : f.keys("Pliki"))
            if (lower_ascii(key).rfind("plik_", 0) == 0 &&
                fs::same_name(f.get_string("Pliki", key), plik))
                return true;
    }
    return false;
}

}  // namespace tax::ksef_files
