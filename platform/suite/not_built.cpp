// The bodies of the suite services not built yet (declared in platform/suite/not_built.h).
#include "platform/suite/not_built.h"

#include "platform/core/not_built.h"
#include "platform/db/workarea.h"

namespace platform::suite {

std::string konw2string() {
    return "";
}

Value daj_kontrah(const Value&) {
    return Value();
}

bool f_kontrah(Value&, Value&) {
    return true;
}

Value _forma_pl(const Value&) {
    return Value();
}

Value dane_arch(std::string_view, const Value&) {
    Array pairs;
    db::WorkArea* z = db::areas().find("zaklad");
    if (!z) return Value::array(std::move(pairs));
    for (int slot = 1; slot <= 6; ++slot) {
        const std::string field = slot == 1 ? "konto" : "konto" + std::to_string(slot - 1);
        const std::string name = slot == 1 ? "BANK" : "BANK" + std::to_string(slot - 1);
        if (db::has_field(*z, field))
            pairs.push_back(Value::array({Value(name), db::field_value(*z, field)}));
    }
    return Value::array(std::move(pairs));
}

bool numbering_templates_built() {
    return false;
}

void szabl_get(const std::string&, int, int, const Value&, const Value&) {
    not_built("SZABL_GET");
}

Value szabl_read(const std::string&, const Value&) {
    not_built("SZABL_READ");
}

Value szabl_num(const std::string&, const Value&) {
    not_built("SZABL_NUM");
}

}  // namespace platform::suite
