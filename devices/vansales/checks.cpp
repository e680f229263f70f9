// The program-name check of a van-sales device: the transfer program is a bare file name of the
// SET folder, so a name that holds a separator, a drive colon or more than one point, or names
// the runs' own batch SET.BAT, is refused before anything is run.
#include "devices/vansales/vansales.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace devices::vansales {

std::string set_ok_znaki(std::string_view cString) {
    // The colon keeps a drive letter out of a name that must stay in its folder.
    static constexpr std::string_view kNotAllowed = "*?/<>\\`=,[]:|\"";
    for (char c : cString)
        if (kNotAllowed.find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20)
            return std::string(1, c);
    return {};
}

int ile_kropek(std::string_view cProgram) {
    int n = 0;
    for (char c : cProgram) n += c == '.';
    return n;
}

bool set_ok_program(std::string_view cProgram) {
    const std::string name = alltrim(cProgram);
    std::string message;
    if (name.empty())
        message = "Nazwa programu komunikacyjnego nie mox`e byc` pusta!";
    else if (const std::string bad = set_ok_znaki(name); !bad.empty())
        message = "Znak: \"" + bad + "\" jest niedozwolony w nazwie pliku !";
    else if (ile_kropek(name) > 1)
        message = "W nazwie pliku mox`e wysta`pic` tylko jeden znak: \".\" !";
    // The batch the runs write and start themselves.
    else if (upper_ascii(strtran(std::string(cProgram), " ", "")) == "SET.BAT")
        message = "Program wsadowy nie mox`e nazywac` sie` \"SET.BAT\" !";
    if (message.empty()) return true;
    tk::kom3(Value(message), 0, 0, 3);
    return false;
}

namespace {
const expr::Registrar reg_set_ok_program("SET_OK_PROGRAM", [](expr::Args& a) {
    return Value(set_ok_program(a[0].as_str()));
});
const expr::Registrar reg_set_ok_znaki("SET_OK_ZNAKI", [](expr::Args& a) {
    return Value(set_ok_znaki(a[0].as_str()));
});
const expr::Registrar reg_ile_kropek("ILE_KROPEK", [](expr::Args& a) {
    return Value(ile_kropek(a[0].as_str()));
});
}  // namespace

}  // namespace devices::vansales
