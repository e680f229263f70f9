#include "platform/toolkit/outside_program.h"

#include "platform/term/console.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

int run_from_screen(const std::vector<std::string>& argv, const fs::RunOptions& options,
                    std::string* message) {
    struct Kept {
        int cursor = term::setcursor();
        Value screen = save_window(0, 0, term::maxrow(), term::maxcol());
        ~Kept() {
            zwin(screen);
            term::setcursor(cursor);
        }
    } kept;
    term::setcursor(1);
    StatlineGuard help("Uruchamianie programu komunikacyjnego ...");
    term::ConsoleLent lent;
    return fs::run_program(argv, options, message);
}

}  // namespace platform::tk
