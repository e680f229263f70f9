#include "platform/db/key_plan_cache.h"

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/table.h"

namespace platform::db {

namespace {

// What one name of the text finds in a table: no field (index -1), or the field at index.
struct NameUse {
    std::string name;
    int index = -1;
    char type = 0;
    uint32_t offset = 0;
    int length = 0;
    int decimals = 0;

    bool operator==(const NameUse&) const = default;
};

NameUse use_of(const Table& t, std::string_view name) {
    NameUse u;
    u.name = std::string(name);
    u.index = t.field_index(name);
    if (u.index >= 0) {
        const Field& f = t.fields()[static_cast<size_t>(u.index)];
        u.type = f.type;
        u.offset = f.offset;
        u.length = f.length;
        u.decimals = f.decimals;
    }
    return u;
}

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Every name the text could look up as a field: each run of letters, digits and underscores
// that does not begin with a digit (words inside literals too, which only makes the test
// stricter).
std::vector<std::string_view> names_in(std::string_view text) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < text.size()) {
        if (!word_char(text[i])) {
            ++i;
            continue;
        }
        const size_t b = i;
        while (i < text.size() && word_char(text[i])) ++i;
        if (!std::isdigit(static_cast<unsigned char>(text[b])))
            out.push_back(text.substr(b, i - b));
    }
    return out;
}

struct Kept {
    std::vector<NameUse> uses;
    std::shared_ptr<const KeyPlan> plan;  // nullptr: the text has no plan for such a table
};

// The plans worked out, by their text (one per layout of the fields the text names). Every tag
// of every table a station opens is looked up here at each opening: a search through a short
// list that the oldest left gave no hit once a station's tags outnumbered it (a save's tables
// hold more), and the plans were worked out again at every opening. Past the limit the plans
// are forgotten together and worked out again as they are met.
struct Plans {
    static constexpr size_t kLimit = 2048;
    std::unordered_map<std::string, std::vector<Kept>> by_text;
    size_t count = 0;
};

Plans& plans() {
    static Plans p;
    return p;
}

bool finds_alike(const Table& t, const std::vector<NameUse>& uses) {
    for (const NameUse& u : uses) {
        const int f = t.field_index(u.name);
        if (f != u.index) return false;
        if (f < 0) continue;
        const Field& fd = t.fields()[static_cast<size_t>(f)];
        if (fd.type != u.type || fd.offset != u.offset || fd.length != u.length ||
            fd.decimals != u.decimals)
            return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<const KeyPlan> shared_key_plan(const Table& t, std::string_view text) {
    if (text.find("->") != std::string_view::npos) return KeyPlan::compile(t, text);
    Plans& p = plans();
    const std::string key(text);
    if (const auto it = p.by_text.find(key); it != p.by_text.end())
        for (const Kept& k : it->second)
            if (finds_alike(t, k.uses)) return k.plan;
    Kept k;
    for (std::string_view name : names_in(text)) k.uses.push_back(use_of(t, name));
    k.plan = KeyPlan::compile(t, text);
    if (p.count >= Plans::kLimit) {
        p.by_text.clear();
        p.count = 0;
    }
    std::vector<Kept>& kept = p.by_text[key];
    kept.push_back(std::move(k));
    ++p.count;
    return kept.back().plan;
}

}  // namespace platform::db
