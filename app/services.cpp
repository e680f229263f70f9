#include "app/services.h"

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"

using namespace platform;

namespace app::svc {

Value call(std::string_view name, std::vector<Value> args) {
    return expr::call(name, std::move(args));
}

bool registered(std::string_view name) {
    return expr::find_routine(name) != nullptr;
}

bool open_set(std::string_view aliases, std::string_view modes) {
    if (db::_open_set(aliases, modes)) return true;
    tk::kom3(Value::array({Value("Nie mox`na otworzyc` zbioru danych !"),
                           Value(tk::table_failure_text(db::last_table_error()))}),
             0, 0, 0);
    return false;
}

void close_set(std::string_view first_alias) {
    db::_close_set(first_alias);
}

std::string przeds_path(const Value& enterprise, const Value&) {
    return enterprise.is_char() ? suite::przeds_path(enterprise.str()) : suite::przeds_path();
}

std::string kat_mem() {
    return suite::_kat_mem();
}

std::string settings_file(std::string_view prefix) {
    return przeds_path(Value(suite::przeds()), Value(false)) + kat_mem() + std::string(prefix) +
           strtran(suite::przeds(), " ", "_") + suite::zaklad();
}

}  // namespace app::svc
