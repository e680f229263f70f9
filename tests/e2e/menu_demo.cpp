// A small program on the real terminal: the main window, the main menu of a module read from
// its menu file, one option that shows a message, and the normal end.
#include <cstdio>

#include "platform/expr/registry.h"
#include "platform/term/backend.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/messages.h"

using namespace platform;

static const expr::Registrar reg_demo_okno("DEMO_OKNO", [](expr::Args& a) {
    tk::kom3(Value("Opcja numer " + std::to_string(static_cast<int>(a[0].as_num())) +
                   " - nacis`nij klawisz"),
             0, 0, 0);
    return Value(true);
});

int main() {
    try {
        term::start_console();
        auto window = tk::tfontekran_new();
        window->okno_start("System VORNA - program demonstracyjny");
        window->rys_okno_z_pliku();
        tk::fekran("demo", term::make_block([](std::span<Value>) { return Value(); }));
        tk::mfkoniec("ok");
    } catch (const std::exception& e) {
        term::end_console();
        std::fprintf(stderr, "menu_demo: %s\n", e.what());
        return 2;
    }
}
