// The bodies of the suite services not built yet (declared in platform/suite/not_built.h).
#include "platform/suite/not_built.h"

#include "platform/core/not_built.h"

namespace platform::suite {

std::string konw2string() {
    return "";
}

Value daj_kontrah(const Value&) {
    return Value();
}

Value _forma_pl(const Value&) {
    return Value();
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

std::string wyb_mag_oznacz() {
    return "wszystkie";
}

}  // namespace platform::suite
