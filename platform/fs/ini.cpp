#include "platform/core/numfmt.h"
#include "platform/fs/ini.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/fs/files.h"
#include "platform/fs/paths.h"

namespace platform::fs {

namespace {

std::string_view trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool has_line_break(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

constexpr size_t npos = static_cast<size_t>(-1);

}  // namespace

std::string ini_number_text(double n) {
    if (!std::isfinite(n)) return "0";
    char buf[64];
    if (n == std::floor(n) && std::fabs(n) < 1e15) {
        std::snprintf(buf, sizeof buf, "%s", printf_number(n, 'f', 0).c_str());
    } else {
        std::string s = printf_number(n, 'f', 10);
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s == "-0" ? "0" : s;
    }
    std::string s = buf;
    return s == "-0" ? "0" : s;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
    load();
}

bool IniFile::load() {
    if (path_.empty() || !file(path_)) {
        lines_.clear();
        return true;
    }
    std::string text;
    if (!readfile(path_, text)) return false;
    parse(text);
    return true;
}

void IniFile::parse(std::string_view text) {
    lines_.clear();
    size_t first_nl = text.find('\n');
    eol_ = (first_nl != std::string_view::npos && first_nl > 0 && text[first_nl - 1] == '\r')
               ? "\r\n"
               : (first_nl != std::string_view::npos ? "\n" : "\r\n");
    final_eol_ = text.empty() || text.back() == '\n';
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, (nl == std::string_view::npos ? text.size() : nl) - pos);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        Line line;
        line.raw = std::string(raw);
        std::string_view t = trim(raw);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            if (close != std::string_view::npos) {
                line.is_section = true;
                line.section = std::string(trim(t.substr(1, close - 1)));
            }
        } else if (!t.empty() && t[0] != ';' && t[0] != '#') {
            size_t eq = t.find('=');
            if (eq != std::string_view::npos) {
                line.is_key = true;
                line.key = std::string(trim(t.substr(0, eq)));
            }
        }
        lines_.push_back(std::move(line));
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

std::string IniFile::text() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].raw;
        if (i + 1 < lines_.size() || final_eol_) out += eol_;
    }
    return out;
}

bool IniFile::save() const {
    if (path_.empty()) return false;
    return write_file_atomic(path_, text());
}

std::pair<size_t, size_t> IniFile::find_section(std::string_view section) const {
    size_t begin = npos;
    if (section.empty()) begin = 0;  // keys before the first header
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!lines_[i].is_section) continue;
        if (begin != npos) return {begin, i};
        if (same_name(lines_[i].section, section)) begin = i + 1;
    }
    return {begin, lines_.size()};
}

size_t IniFile::find_key(std::string_view section, std::string_view key) const {
    auto [b, e] = find_section(section);
    if (b == npos) return npos;
    for (size_t i = b; i < e; ++i)
        if (lines_[i].is_key && same_name(lines_[i].key, key)) return i;
    return npos;
}

std::optional<std::string> IniFile::get(std::string_view section, std::string_view key) const {
    size_t i = find_key(section, key);
    if (i == npos) return std::nullopt;
    std::string_view raw = lines_[i].raw;
    return std::string(trim(raw.substr(raw.find('=') + 1)));
}

std::string IniFile::get_string(std::string_view section, std::string_view key,
                                std::string_view fallback) const {
    auto v = get(section, key);
    return v ? *v : std::string(fallback);
}

double IniFile::get_number(std::string_view section, std::string_view key, double fallback) const {
    auto v = get(section, key);
    if (!v || v->empty()) return fallback;
    size_t used = 0;
    const double d = read_number(*v, &used);
    return used == 0 ? fallback : d;
}

bool IniFile::set(std::string_view section, std::string_view key, std::string_view value) {
    if (has_line_break(section) || has_line_break(key) || has_line_break(value)) return false;
    if (section.find(']') != std::string_view::npos) return false;
    std::string_view k = trim(key);
    if (k.empty() || k.find('=') != std::string_view::npos || k[0] == '[' || k[0] == ';' ||
        k[0] == '#')
        return false;
    section = trim(section);
    size_t i = find_key(section, k);
    if (i != npos) {
        Line& line = lines_[i];
        std::string_view raw = line.raw;
        // Keep everything up to and including "=" (indentation and key spelling).
        line.raw = std::string(raw.substr(0, raw.find('=') + 1)) + std::string(value);
        return true;
    }
    Line kl;
    kl.is_key = true;
    kl.key = std::string(k);
    kl.raw = kl.key + "=" + std::string(value);
    auto [b, e] = find_section(section);
    if (b == npos) {
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(Line{});
        Line hl;
        hl.is_section = true;
        hl.section = std::string(section);
        hl.raw = "[" + hl.section + "]";
        lines_.push_back(std::move(hl));
        lines_.push_back(std::move(kl));
        return true;
    }
    // After the last key of the section, or right after its header.
    size_t at = b;
    for (size_t j = b; j < e; ++j)
        if (lines_[j].is_key) at = j + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(kl));
    return true;
}

bool IniFile::remove_key(std::string_view section, std::string_view key) {
    size_t i = find_key(section, key);
    if (i == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
}

bool IniFile::remove_section(std::string_view section) {
    if (section.empty()) return false;
    auto [b, e] = find_section(section);
    if (b == npos) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(b - 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(e));
    return true;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const Line& l : lines_)
        if (l.is_section) out.push_back(l.section);
    return out;
}

std::vector<std::string> IniFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    auto [b, e] = find_section(section);
    if (b == npos) return out;
    for (size_t i = b; i < e; ++i)
        if (lines_[i].is_key) out.push_back(lines_[i].key);
    return out;
}

TINIFILE::TINIFILE(std::string path) : ini_(std::move(path)) {}

std::shared_ptr<TINIFILE> TINIFILE::create(std::string_view path) {
    return std::make_shared<TINIFILE>(std::string(path));
}

bool TINIFILE::writeinistring(std::string_view section, std::string_view key,
                              std::string_view text) {
    return !destroyed_ && ini_.set(section, key, text);
}

bool TINIFILE::writeininumeric(std::string_view section, std::string_view key, double number) {
    return !destroyed_ && ini_.set(section, key, ini_number_text(number));
}

std::string TINIFILE::readinistring(std::string_view section, std::string_view key,
                                    std::string_view fallback) const {
    return ini_.get_string(section, key, fallback);
}

double TINIFILE::readininumeric(std::string_view section, std::string_view key,
                                double fallback) const {
    return ini_.get_number(section, key, fallback);
}

bool TINIFILE::updateinifile() {
    return !destroyed_ && ini_.save();
}

void TINIFILE::destroy() {
    destroyed_ = true;
}

}  // namespace platform::fs
