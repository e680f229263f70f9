#include "app/params/get_params.h"

#include <map>

#include "app/services.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/params.h"
#include "platform/suite/settings.h"
#include "platform/term/colour.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace app::params {
namespace {

std::map<std::string, ScreenRoutine>& screens() {
    static std::map<std::string, ScreenRoutine> s;
    return s;
}

void open_screen(const std::string& name) {
    if (const ScreenRoutine* fn = find_screen(name)) {
        (*fn)();
        return;
    }
    tk::kom3(Value("Ekran parametro`w nie jest jeszcze doste`pny."), 0, 0, 3);
}

}  // namespace

void register_screen(std::string_view name, ScreenRoutine fn) {
    screens()[upper_ascii(name)] = std::move(fn);
}

const ScreenRoutine* find_screen(std::string_view name) {
    auto it = screens().find(upper_ascii(name));
    return it == screens().end() ? nullptr : &it->second;
}

void set_param(std::string_view name, Value v) {
    memvar::declare_public(name) = std::move(v);
}

std::string param_file() {
    return svc::settings_file("\\SP");
}

namespace {

// The operator must not take the screen's close for a save.
void tell_not_saved(const std::string& file) {
    tk::kom3(Value::array({Value("Nie zapisano parametro`w !"),
                           Value("Nie mox`na zapisac` pliku " + file + memorxpf())}),
             0, 0, 3);
}

}  // namespace

bool save_settings(const std::string& file, std::string_view mask) {
    suite::ensure_folder_of(file);
    if (save_memvars(fs::map_path(file), mask)) return true;
    tell_not_saved(file);
    return false;
}

bool save_params() {
    const std::string file = param_file();
    if (suite::save_sp_changes(file)) return true;
    tell_not_saved(file);
    return false;
}

bool get_params(const Value& rodz) {
    Value kolor = term::k_set_zestaw(Value(38));
    term::setkey(-1, Value());
    int n = rodz.is_num() ? static_cast<int>(rodz.num()) : 0;
    if (rodz.is_num() && rodz.num() == n && n >= 1 && n <= 11) {
        if (n == 11) {
            bool kaucyjne = tk::decyzja(
                false, Value("Wejs`c` do parametro`w z obsl`uga` opakowan` kaucyjnych?"));
            open_screen(kaucyjne ? "ED_PAR11_K" : "ED_PAR11");
        } else {
            open_screen("ED_PAR" + std::to_string(n));
        }
    }
    term::k_set_zestaw(kolor);
    return true;
}

static const expr::Registrar reg_get_params("GET_PARAMS",
                                            [](expr::Args& a) { return Value(get_params(a[0])); });

}  // namespace app::params
