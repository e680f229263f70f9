// Stand-ins for toolkit and suite routines that no layer registers yet. Each one does the least
// the program relies on; install_standin_services() registers a stand-in only under a name that
// is still free, so the real routine wins as soon as its layer registers it. Delete an entry
// here once its layer has it.
#include <algorithm>

#include "app/services.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

using namespace platform;

namespace app::svc {
namespace {

void reg(std::string_view name, expr::Routine fn) {
    if (!expr::find_routine(name)) expr::register_routine(name, std::move(fn));
}

// The longest password the masked input takes.
constexpr int kSecretWidth = 32;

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
        if (k == term::K_ENTER) break;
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
    // E_POLZNAK(lOn): Polish letters on keyboard and screen.
    reg("E_POLZNAK", [](expr::Args& a) {
        return Value(
            text::e_polznak(a[0].is_log() ? std::optional<bool>(a[0].log()) : std::nullopt));
    });
    // GET_SECRET(row, col, @cVar): the masked input of a password (get_secret).
    reg("GET_SECRET", [](expr::Args& a) {
        std::string text;
        if (!get_secret(a[0].is_num() ? static_cast<int>(a[0].num()) : 12,
                        a[1].is_num() ? static_cast<int>(a[1].num()) : 20, text))
            return Value(false);
        if (a.size() > 2) a[2] = Value(text);
        std::fill(text.begin(), text.end(), '\0');
        return Value(true);
    });
    // KONW2STRING(): the suite's document-kind conversion setting, none here.
    reg("KONW2STRING", [](expr::Args&) { return Value(""); });
    // PAR_SYS(cFile): the toolkit's system parameters; here only the graphic frame characters.
    reg("PAR_SYS", [](expr::Args&) {
        Value graf = Value(memvar::find("p_graf") ? memvar::get("p_graf").as_log(true) : true);
        tk::WindowGuard okno(tk::_rozwin(-2, 8, 10, 10, 60, "Parametry systemowe", Value(38)));
        tk::StatlineGuard help("SPACE-Zmiana,Ctrl_W/Esc-Wyjs`cie");
        Value lens = Value::array();
        term::devpos(9, 12);
        term::devout(tk::_len("Znaki graficzne:", 1, lens));
        int col = 12 + static_cast<int>(lens.at(1).as_num());
        int opcja = 1;
        tk::pikedycja(true);
        do {
            tk::wybor_op(9, col, graf);
        } while (!tk::inc_opcje(opcja, 1, 3));
        if (term::lastkey() != 27) memvar::declare_public("p_graf") = graf;
        return Value();
    });
}

}  // namespace app::svc
