#include "platform/core/memvar.h"

#include <bit>
#include <cctype>
#include <memory>
#include <unordered_set>

#include "platform/core/memvar_release.h"
#include "platform/core/name_key.h"

namespace platform::memvar {

namespace {

// The significant length of a name.
constexpr size_t kSignificant = 10;

struct Slot {
    size_t depth;
    std::unique_ptr<Value> value;  // stable address while the scope lives
};

// Everything known under one name: its public (when declared) and its privates, innermost
// last. A name once used keeps its entry until reset_all, so a look-up never allocates.
struct Entry {
    NameKey key;
    std::string name;  // canonical
    std::unique_ptr<Value> pub;
    std::vector<Slot> privates;
};

struct Store {
    std::vector<std::unique_ptr<Entry>> entries;
    // Open-addressed index of the entries by key: entry number + 1, 0 for a free slot; a power
    // of two, at least twice the entries.
    std::vector<uint32_t> slots;
    unsigned shift = 64;
    std::vector<Entry*> public_order;  // publics in the order they were declared
    // Names declared per open scope, to drop them when the scope ends. The lists of closed
    // scopes stay for the next scopes to reuse (open: how many are open).
    std::vector<std::vector<Entry*>> scopes;
    size_t open = 0;
    // Values of privates whose scope ended, for the next privates.
    std::vector<std::unique_ptr<Value>> spare;
    // Changes when the entries are dropped (reset_all): a Name's kept entry is of this one.
    uint64_t generation = 1;
};

Store& store() {
    static Store s;
    return s;
}

NameKey key_of(std::string_view name) {
    return make_name_key(name.substr(0, std::min(name.size(), kSignificant)));
}

Entry* lookup(const Store& s, const NameKey& key) {
    if (s.slots.empty()) return nullptr;
    const size_t mask = s.slots.size() - 1;
    for (size_t at = static_cast<size_t>(key.hash() >> s.shift);; at = (at + 1) & mask) {
        const uint32_t e = s.slots[at];
        if (e == 0) return nullptr;
        Entry* entry = s.entries[e - 1].get();
        if (entry->key == key) return entry;
    }
}

void place(Store& s, uint32_t number) {
    const size_t mask = s.slots.size() - 1;
    size_t at = static_cast<size_t>(s.entries[number - 1]->key.hash() >> s.shift);
    while (s.slots[at] != 0) at = (at + 1) & mask;
    s.slots[at] = number;
}

// The entry of name, made when there is none.
Entry& entry_of(std::string_view name) {
    Store& s = store();
    const NameKey key = key_of(name);
    if (Entry* e = lookup(s, key)) return *e;
    if (2 * (s.entries.size() + 1) > s.slots.size()) {
        const size_t size = std::max<size_t>(64, 2 * s.slots.size());
        s.slots.assign(size, 0);
        s.shift = 64 - static_cast<unsigned>(std::countr_zero(size));
        for (uint32_t i = 1; i <= s.entries.size(); ++i) place(s, i);
    }
    auto e = std::make_unique<Entry>();
    e->key = key;
    e->name = canonical(name);
    s.entries.push_back(std::move(e));
    place(s, static_cast<uint32_t>(s.entries.size()));
    return *s.entries.back();
}

std::unique_ptr<Value> new_value(Store& s, Value init) {
    if (s.spare.empty()) return std::make_unique<Value>(std::move(init));
    std::unique_ptr<Value> v = std::move(s.spare.back());
    s.spare.pop_back();
    *v = std::move(init);
    return v;
}

Value& push_private(Store& s, Entry& e, size_t depth, Value init) {
    s.scopes[depth - 1].push_back(&e);
    e.privates.push_back(Slot{depth, new_value(s, std::move(init))});
    return *e.privates.back().value;
}

}  // namespace

std::string canonical(std::string_view name) {
    const size_t n = std::min(name.size(), kSignificant);
    std::string out(name.substr(0, n));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool name_matches(std::string_view name, std::string_view mask) {
    // Iterative wildcard match with backtracking on the last star.
    size_t n = 0, m = 0, star = std::string_view::npos, mark = 0;
    auto up = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || up(mask[m]) == up(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            star = m++;
            mark = n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

namespace {

// The variable an entry shows: its innermost private, else its public (nullptr when neither).
Value* visible(const Entry* e) {
    if (!e) return nullptr;
    if (!e->privates.empty()) return e->privates.back().value.get();
    return e->pub.get();
}

Value value_of(const Value* v) {
    return v ? *v : Value();
}
// The fallback by reference: it is mostly empty and mostly not needed.
std::string text_of(const Value* v, const std::string& fallback) {
    if (v && v->is_char()) return v->str();
    return fallback;
}
double num_of(const Value* v, double fallback) {
    return v && v->is_num() ? v->num() : fallback;
}
bool log_of(const Value* v, bool fallback) {
    return v && v->is_log() ? v->log() : fallback;
}

}  // namespace

Value* find(std::string_view name) {
    return visible(lookup(store(), key_of(name)));
}

Name::Name(std::string_view name) : canonical_(canonical(name)) {}

Value* find(const Name& name) {
    Store& s = store();
    if (name.generation_ != s.generation) {
        // An entry with neither a public nor a private is no variable: making it changes
        // nothing a look-up by the text sees.
        name.entry_ = &entry_of(name.canonical_);
        name.generation_ = s.generation;
    }
    return visible(static_cast<const Entry*>(name.entry_));
}

Value& assign(const Name& name, Value v) {
    if (Value* cur = find(name)) {
        *cur = std::move(v);
        return *cur;
    }
    return assign(name.canonical_, std::move(v));
}

Value value(const Name& name) {
    return value_of(find(name));
}
std::string text(const Name& name, std::string fallback) {
    return text_of(find(name), fallback);
}
double num(const Name& name, double fallback) {
    return num_of(find(name), fallback);
}
bool log(const Name& name, bool fallback) {
    return log_of(find(name), fallback);
}

Value& get(std::string_view name) {
    if (Value* v = find(name)) return *v;
    throw RuntimeError(std::string(name), "variable does not exist", 3);
}

Value value(std::string_view name) {
    return value_of(find(name));
}

std::string text(std::string_view name, std::string fallback) {
    return text_of(find(name), fallback);
}

double num(std::string_view name, double fallback) {
    return num_of(find(name), fallback);
}

bool log(std::string_view name, bool fallback) {
    return log_of(find(name), fallback);
}

Value& declare_public(std::string_view name) {
    Store& s = store();
    Entry& e = entry_of(name);
    if (e.pub) return *e.pub;
    e.pub = std::make_unique<Value>(false);
    s.public_order.push_back(&e);
    return *e.pub;
}

bool is_public(std::string_view name) {
    const Entry* e = lookup(store(), key_of(name));
    return e && e->pub;
}

bool is_private(std::string_view name) {
    const Entry* e = lookup(store(), key_of(name));
    return e && !e->privates.empty();
}

Value& assign(std::string_view name, Value v) {
    if (Value* cur = find(name)) {
        *cur = std::move(v);
        return *cur;
    }
    Store& s = store();
    if (s.open == 0) {
        Value& p = declare_public(name);
        p = std::move(v);
        return p;
    }
    return push_private(s, entry_of(name), s.open, std::move(v));
}

char type_of(std::string_view name) {
    Value* v = find(name);
    return v ? v->valtype() : 'U';
}

void for_each_public(std::string_view mask,
                     const std::function<void(const std::string&, Value&)>& fn) {
    // Copy the order: the callback may declare or release publics.
    const std::vector<Entry*> order = store().public_order;
    for (Entry* e : order)
        if (e->pub && name_matches(e->name, mask)) fn(e->name, *e->pub);
}

void release_publics(std::string_view mask) {
    Store& s = store();
    std::vector<Entry*> keep;
    for (Entry* e : s.public_order) {
        if (name_matches(e->name, mask))
            e->pub.reset();
        else
            keep.push_back(e);
    }
    s.public_order = std::move(keep);
}

void release_publics_named(const std::vector<std::string>& names) {
    std::unordered_set<std::string> gone;
    for (const std::string& n : names) gone.insert(canonical(n));
    Store& s = store();
    std::vector<Entry*> keep;
    keep.reserve(s.public_order.size());
    for (Entry* e : s.public_order) {
        if (gone.count(e->name))
            e->pub.reset();
        else
            keep.push_back(e);
    }
    s.public_order = std::move(keep);
}

void nil_privates(std::string_view mask) {
    for (const auto& e : store().entries)
        if (!e->privates.empty() && name_matches(e->name, mask)) *e->privates.back().value = Value();
}

PrivateScope::PrivateScope() {
    Store& s = store();
    if (s.open == s.scopes.size()) s.scopes.emplace_back();
    s.scopes[s.open++].clear();
    depth_ = s.open;
}

PrivateScope::~PrivateScope() {
    Store& s = store();
    // Scopes end in reverse order of opening (RAII); drop this scope's names.
    while (s.open >= depth_ && s.open > 0) {
        for (Entry* e : s.scopes[s.open - 1]) {
            auto& slots = e->privates;
            if (!slots.empty() && slots.back().depth == s.open) {
                *slots.back().value = Value();
                s.spare.push_back(std::move(slots.back().value));
                slots.pop_back();
            }
        }
        s.scopes[s.open - 1].clear();
        --s.open;
    }
}

Value& PrivateScope::declare(std::string_view name, Value init) {
    Store& s = store();
    Entry& e = entry_of(name);
    // Declaring the same name twice in one scope reuses the slot.
    if (!e.privates.empty() && e.privates.back().depth == depth_) {
        *e.privates.back().value = std::move(init);
        return *e.privates.back().value;
    }
    return push_private(s, e, depth_, std::move(init));
}

void reset_all() {
    Store& s = store();
    s.public_order.clear();
    s.scopes.clear();
    s.open = 0;
    s.slots.clear();
    s.shift = 64;
    s.entries.clear();
    s.spare.clear();
    ++s.generation;
}

}  // namespace platform::memvar
