// Stand-ins for toolkit and suite routines that no layer registers yet. Each one does the least
// the program relies on; install_standin_services() registers a stand-in only under a name that
// is still free, so the real routine wins as soon as its layer registers it. Delete an entry
// here once its layer has it.
#include "app/services.h"
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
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

}  // namespace

void install_standin_services() {
    // E_POLZNAK(lOn): Polish letters on keyboard and screen.
    reg("E_POLZNAK", [](expr::Args& a) {
        return Value(
            text::e_polznak(a[0].is_log() ? std::optional<bool>(a[0].log()) : std::nullopt));
    });
    // IS_WAGA(): no scale is configured on this station.
    reg("IS_WAGA", [](expr::Args&) { return Value(false); });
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
