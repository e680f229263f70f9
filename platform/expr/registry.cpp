#include "platform/expr/registry.h"
#include "platform/core/strings.h"

#include "platform/expr/error.h"
#include "platform/expr/routine_names.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform::expr {

Args::Args(std::vector<Value> values) {
    slots_.reserve(values.size());
    for (auto& v : values) slots_.push_back(Slot{std::move(v), nullptr});
}

void Args::push(Value v) {
    slots_.push_back(Slot{std::move(v), nullptr});
}

void Args::push_ref(Value& var) {
    slots_.push_back(Slot{Value(), &var});
}

Value& Args::operator[](size_t i) {
    if (i >= slots_.size()) {
        nil_ = Value();
        return nil_;
    }
    Slot& s = slots_[i];
    return s.ref ? *s.ref : s.value;
}

const Value& Args::operator[](size_t i) const {
    if (i >= slots_.size()) {
        nil_ = Value();
        return nil_;
    }
    const Slot& s = slots_[i];
    return s.ref ? *s.ref : s.value;
}

namespace {

// Routines are held by pointer so a Routine* handed out stays valid when the table grows;
// replacing a routine swaps the function in place.
struct Table {
    std::mutex mu;
    std::unordered_map<std::string, std::unique_ptr<Routine>> routines;
};

Table& table() {
    static Table t;
    return t;
}

}  // namespace

void register_routine(std::string_view name, Routine fn) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    auto& slot = t.routines[upper_ascii(name)];
    if (slot)
        *slot = std::move(fn);
    else
        slot = std::make_unique<Routine>(std::move(fn));
}

namespace {
std::vector<std::string>& duplicates() {
    static std::vector<std::string> d;
    return d;
}
}  // namespace

Registrar::Registrar(std::string_view name, Routine fn) {
    if (find_routine(name)) duplicates().push_back(upper_ascii(name));
    register_routine(name, std::move(fn));
}

std::vector<std::string> duplicate_registrations() {
    std::vector<std::string> d = duplicates();
    std::sort(d.begin(), d.end());
    return d;
}

const Routine* find_routine(std::string_view name) {
    Table& t = table();
    std::lock_guard<std::mutex> lock(t.mu);
    auto it = t.routines.find(upper_ascii(name));
    if (it == t.routines.end() || !*it->second) return nullptr;
    return it->second.get();
}

std::vector<std::string> routine_names() {
    Table& t = table();
    std::vector<std::string> names;
    {
        std::lock_guard<std::mutex> lock(t.mu);
        for (const auto& [name, fn] : t.routines)
            if (fn && *fn) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Value call(std::string_view name, Args& args) {
    const Routine* fn = find_routine(name);
    if (!fn) {
        std::string n = upper_ascii(name);
        throw Error(EG_NOFUNC, n, "undefined function: " + n, 1001);
    }
    return (*fn)(args);
}

Value call(std::string_view name, std::vector<Value> args) {
    Args a(std::move(args));
    return call(name, a);
}

}  // namespace platform::expr
