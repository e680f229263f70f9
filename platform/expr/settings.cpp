// SET(n[, value]) and the settings of the expression layer itself (EXACT, DECIMALS).
#include "platform/expr/settings.h"

#include <map>

#include "platform/core/strings.h"
#include "platform/expr/registry.h"

namespace platform::expr {

namespace {

std::map<int, Setting>& settings() {
    static auto* s = new std::map<int, Setting>;
    return *s;
}

[[maybe_unused]] const bool g_own_settings = [] {
    install_setting(kSetExact,
                    {[] { return Value(set_exact()); },
                     [](const Value& v) { set_exact(logical_setting(v, set_exact())); }});
    install_setting(kSetDecimals, {[] { return Value(set_decimals()); },
                                   [](const Value& v) {
                                       if (v.is_num() && v.num() >= 0 && v.num() <= 20)
                                           set_decimals(static_cast<int>(v.num()));
                                   }});
    return true;
}();

const Registrar reg_set("SET", [](Args& a) -> Value {
    if (!a[0].is_num()) return Value();
    return set(static_cast<int>(a[0].num()), a[1]);
});

}  // namespace

void install_setting(int number, Setting setting) {
    settings()[number] = std::move(setting);
}

Value set(int number, const Value& value) {
    auto it = settings().find(number);
    if (it == settings().end()) return Value();
    Value old = it->second.get ? it->second.get() : Value();
    if (!value.is_nil() && it->second.put) it->second.put(value);
    return old;
}

bool logical_setting(const Value& value, bool current) {
    if (value.is_log()) return value.log();
    if (value.is_char()) {
        std::string s = upper_ascii(alltrim(value.str()));
        if (s == "ON") return true;
        if (s == "OFF") return false;
    }
    return current;
}

}  // namespace platform::expr
