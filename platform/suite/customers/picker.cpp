// The customer picker F_KONTRAH: the suite's entry to the program's customer register. It opens
// the customer table when it is not open (and keeps it open), and hands the call to the register
// the program installs (set_customer_register): the register finds the customer of the short
// name (and code) at once or shows the customers of the kind for the operator to choose.
//
// On return KONTRAHE keeps its order of entry and stands on the chosen customer.
#include "platform/core/not_built.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/customers/customers_internal.h"
#include "platform/toolkit/messages.h"

namespace platform::suite::customers {

namespace {

std::string g_ktora_grupa;
bool g_force_list = false;
// Installed while static objects are made: kept in a function's static, made on first use.
CustomerRegister& installed_register() {
    static CustomerRegister r;
    return r;
}

}  // namespace

void set_customer_register(CustomerRegister r) {
    installed_register() = std::move(r);
}

const std::string& ktora_grupa() {
    return g_ktora_grupa;
}

void f1_kontrah() {
    g_force_list = true;
}

bool f_kontrah(Value& skrot, Value& kod, const PickerOptions& options) {
    g_ktora_grupa = options.grupa.empty() ? "" : options.grupa == "1" ? "1" : "2";
    const bool force = g_force_list;
    g_force_list = false;
    const CustomerRegister& show = installed_register();
    if (!show) not_built("F_KONTRAH");
    detail::CustomerArea k;
    if (!k.open()) {
        tk::kom3(Value("Nie mox`na otworzyc` kartoteki kontrahento`w !"), 0, 0, 3);
        return false;
    }
    k.keep_open();
    PickerOptions o = options;
    o.grupa = g_ktora_grupa;
    o.force_list = force;
    Value s = skrot.is_char() ? skrot : Value(""), c = kod.is_char() ? kod : Value("");
    if (!show(s, c, o)) return false;
    k.keep_position();
    skrot = s;
    kod = c;
    return true;
}

namespace {

const expr::Registrar reg_f_kontrah("F_KONTRAH", [](expr::Args& a) -> Value {
    PickerOptions o;
    o.grupa = a[1].as_str();
    o.allow_empty = a[4].as_log();
    const Value row = a[5], col = a[6];
    o.row = &row;
    o.col = &col;
    if (a[12].is_char()) o.title_suffix = a[12].str();
    return Value(f_kontrah(a[2], a[3], o));
});
const expr::Registrar reg_f1_kontrah("F1_KONTRAH", [](expr::Args&) -> Value {
    f1_kontrah();
    return Value();
});

}  // namespace

}  // namespace platform::suite::customers
