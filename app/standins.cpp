// The program's masked password input, installed for the suite when the program starts.
#include <algorithm>

#include "app/services.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/suite/ui.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::svc {
namespace {

// The longest password the masked input takes: the one limit of operators' passwords.
constexpr int kSecretWidth = suite::kPasswordMaxLength;

}  // namespace

bool get_secret(int row, int col, std::string& out) {
    row = std::clamp(row, 1, term::maxrow() - 1);
    col = std::clamp(col, 2, std::max(2, term::maxcol() - kSecretWidth - 2));
    tk::WindowGuard okno(
        tk::_rozwin(-2, row - 1, col - 2, row + 1, col + kSecretWidth + 1, " Hasl`o ", Value(38)));
    tk::StatlineGuard help("Enter-Akceptacja,Esc-Rezygnacja");
    const uint8_t attr = term::pair_attr(38, 1);
    std::string typed;
    int old_cursor = term::setcursor(1);
    for (;;) {
        std::string shown(typed.size(), '*');
        shown.resize(kSecretWidth, ' ');
        term::put_text(row, col, shown, attr);
        term::devpos(row, col + static_cast<int>(typed.size()));
        int k = term::inkey(0);
        term::set_lastkey(k);
        // Enter typed before the window came arrives as a line feed (the terminal turned it
        // into one until the program took the terminal over): it ends the password as well.
        if (k == term::K_ENTER || k == term::K_CTRL_ENTER) break;
        if (k == term::K_ESC) {
            std::fill(typed.begin(), typed.end(), '\0');
            term::setcursor(old_cursor);
            return false;
        }
        if (k == term::K_BS || k == term::K_LEFT) {
            if (!typed.empty()) {
                typed.back() = '\0';
                typed.pop_back();
            }
        } else if (k >= 32 && k <= 255 && k != term::K_CTRL_BS &&
                   static_cast<int>(typed.size()) < kSecretWidth) {
            typed.push_back(static_cast<char>(k));
        }
    }
    term::setcursor(old_cursor);
    out.swap(typed);
    std::fill(typed.begin(), typed.end(), '\0');
    return true;
}

void install_standin_services() {
    // The suite asks for the operator's password through the program's masked input.
    suite::ui::set_read_secret(get_secret);
}

}  // namespace app::svc
