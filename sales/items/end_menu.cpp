// The end menu of the document editors (_RZUC_MENU): save and issue, save, back to the document,
// abandon. Leaving the menu with Esc means going back to the document.
#include <string>
#include <vector>

#include "platform/expr/registry.h"
#include "platform/toolkit/messages.h"
#include "sales/items/items.h"

using namespace platform;

namespace sales {

int _rzuc_menu(int co_najpierw, bool all) {
    std::vector<std::string> rows = {"    ZAPISANIE I EMISJA     ", "    ZAPISANIE DANYCH       ",
                                     "    MODYFIKACJA DANYCH     ", "    ANULOWANIE DANYCH      "};
    std::vector<bool> available(4, true);
    if (!all) {
        available[0] = false;
        rows[0] = std::string(rows[0].size(), ' ');
    }
    tk::MenuOptions options;
    options.current = co_najpierw;
    options.selectable = available;
    const int choice = tk::menu(rows, options);
    return choice == 0 ? 3 : choice;
}

namespace {

const expr::Registrar reg_rzuc_menu("_RZUC_MENU", [](expr::Args& a) {
    return Value(_rzuc_menu(static_cast<int>(a[0].as_num(1)), a[1].as_log()), 1, 0);
});

}  // namespace
}  // namespace sales
