#include "platform/suite/ui.h"

#include "platform/core/events.h"
#include "platform/expr/registry.h"

namespace platform::suite::ui {

namespace {

Value lines_value(const std::vector<std::string>& lines) {
    if (lines.size() == 1) return Value(lines[0]);
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    return Value::array(std::move(a));
}

}  // namespace

void message(const std::vector<std::string>& lines, int event_code) {
    std::string joined;
    for (const std::string& l : lines) joined += (joined.empty() ? "" : " ") + l;
    report_event(event_code, joined);
    if (expr::find_routine("KOM3")) {
        expr::Args a;
        a.push(lines_value(lines));
        a.push(Value(0));
        a.push(Value(0));
        a.push(Value(3));
        expr::call("KOM3", a);
    }
}

bool ask(bool default_answer, const std::string& question) {
    if (!expr::find_routine("DECYZJA")) return default_answer;
    Value r = expr::call("DECYZJA", {Value(default_answer), Value(question)});
    return r.is_log() ? r.log() : default_answer;
}

bool can_ask() {
    return expr::find_routine("MENU") != nullptr;
}

int pick(const std::vector<std::string>& items, const std::string& title) {
    if (!can_ask() || items.empty()) return 0;
    expr::Args a;
    Array arr;
    for (const std::string& s : items) arr.push_back(Value(s));
    a.push(Value::array(std::move(arr)));
    for (int i = 1; i < 10; ++i) a.push(Value());
    a.push(Value(title));
    Value r = expr::call("MENU", a);
    return r.is_num() ? static_cast<int>(r.num()) : 0;
}

bool read_secret(std::string& out) {
    if (!expr::find_routine("GET_SECRET")) return false;
    Value text = Value(std::string());
    expr::Args a;
    a.push(Value(12));
    a.push(Value(20));
    a.push_ref(text);
    Value r = expr::call("GET_SECRET", a);
    if (r.is_log() && !r.log()) return false;
    out = text.as_str();
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return true;
}

}  // namespace platform::suite::ui
