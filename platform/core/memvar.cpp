#include "platform/core/memvar.h"

#include <cctype>
#include <memory>
#include <unordered_map>

namespace platform::memvar {

namespace {

struct Slot {
    size_t depth;
    std::unique_ptr<Value> value;  // stable address while the scope lives
};

struct Store {
    std::unordered_map<std::string, std::vector<Slot>> privates;  // innermost last
    std::unordered_map<std::string, std::unique_ptr<Value>> publics;
    std::vector<std::string> public_order;
    // Names declared per open scope, to drop them when the scope ends.
    std::vector<std::vector<std::string>> scopes;
};

Store& store() {
    static Store s;
    return s;
}

}  // namespace

std::string canonical(std::string_view name) {
    std::string out;
    size_t n = std::min<size_t>(name.size(), 10);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i)
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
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

Value* find(std::string_view name) {
    Store& s = store();
    std::string key = canonical(name);
    if (auto it = s.privates.find(key); it != s.privates.end() && !it->second.empty())
        return it->second.back().value.get();
    if (auto it = s.publics.find(key); it != s.publics.end()) return it->second.get();
    return nullptr;
}

Value& get(std::string_view name) {
    if (Value* v = find(name)) return *v;
    throw RuntimeError(std::string(name), "variable does not exist", 3);
}

Value value(std::string_view name) {
    const Value* v = find(name);
    return v ? *v : Value();
}

std::string text(std::string_view name, std::string fallback) {
    const Value* v = find(name);
    return v ? v->as_str(std::move(fallback)) : fallback;
}

double num(std::string_view name, double fallback) {
    const Value* v = find(name);
    return v && v->is_num() ? v->num() : fallback;
}

bool log(std::string_view name, bool fallback) {
    const Value* v = find(name);
    return v && v->is_log() ? v->log() : fallback;
}

Value& declare_public(std::string_view name) {
    Store& s = store();
    std::string key = canonical(name);
    auto it = s.publics.find(key);
    if (it != s.publics.end()) return *it->second;
    auto& slot = s.publics[key];
    slot = std::make_unique<Value>(false);
    s.public_order.push_back(key);
    return *slot;
}

bool is_public(std::string_view name) {
    return store().publics.count(canonical(name)) != 0;
}

bool is_private(std::string_view name) {
    auto& p = store().privates;
    auto it = p.find(canonical(name));
    return it != p.end() && !it->second.empty();
}

Value& assign(std::string_view name, Value v) {
    if (Value* cur = find(name)) {
        *cur = std::move(v);
        return *cur;
    }
    Store& s = store();
    if (s.scopes.empty()) {
        Value& p = declare_public(name);
        p = std::move(v);
        return p;
    }
    std::string key = canonical(name);
    s.scopes.back().push_back(key);
    auto& slots = s.privates[key];
    slots.push_back(Slot{s.scopes.size(), std::make_unique<Value>(std::move(v))});
    return *slots.back().value;
}

char type_of(std::string_view name) {
    Value* v = find(name);
    return v ? v->valtype() : 'U';
}

void for_each_public(std::string_view mask,
                     const std::function<void(const std::string&, Value&)>& fn) {
    Store& s = store();
    // Copy the order: the callback may declare more publics.
    std::vector<std::string> order = s.public_order;
    for (const auto& key : order) {
        auto it = s.publics.find(key);
        if (it != s.publics.end() && name_matches(key, mask)) fn(key, *it->second);
    }
}

void release_publics(std::string_view mask) {
    Store& s = store();
    std::vector<std::string> keep;
    for (const auto& key : s.public_order) {
        if (name_matches(key, mask))
            s.publics.erase(key);
        else
            keep.push_back(key);
    }
    s.public_order = std::move(keep);
}

void nil_privates(std::string_view mask) {
    for (auto& [key, slots] : store().privates)
        if (!slots.empty() && name_matches(key, mask)) *slots.back().value = Value();
}

PrivateScope::PrivateScope() {
    Store& s = store();
    s.scopes.emplace_back();
    depth_ = s.scopes.size();
}

PrivateScope::~PrivateScope() {
    Store& s = store();
    // Scopes end in reverse order of opening (RAII); drop this scope's names.
    while (s.scopes.size() >= depth_) {
        for (const auto& key : s.scopes.back()) {
            auto it = s.privates.find(key);
            if (it == s.privates.end()) continue;
            auto& slots = it->second;
            if (!slots.empty() && slots.back().depth == s.scopes.size()) slots.pop_back();
            if (slots.empty()) s.privates.erase(it);
        }
        s.scopes.pop_back();
    }
}

Value& PrivateScope::declare(std::string_view name, Value init) {
    Store& s = store();
    std::string key = canonical(name);
    auto& slots = s.privates[key];
    // Declaring the same name twice in one scope reuses the slot.
    if (!slots.empty() && slots.back().depth == depth_) {
        *slots.back().value = std::move(init);
        return *slots.back().value;
    }
    s.scopes[depth_ - 1].push_back(key);
    slots.push_back(Slot{depth_, std::make_unique<Value>(std::move(init))});
    return *slots.back().value;
}

void reset_all() {
    Store& s = store();
    s.privates.clear();
    s.publics.clear();
    s.public_order.clear();
    s.scopes.clear();
}

}  // namespace platform::memvar
