// The key loop shared by the lower windows of the price-list registers.
#include "goods/pricelists/internal.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/windows.h"

using namespace platform;
using namespace platform::term;

namespace goods::pricelists {

// Drives a lower window: its movement is tied to a key prefix, and its keys are turned into calls
// of the owner's handlers. The three blocks ask for the prefix on each move, and the skip block
// reports how far it really went, which the browse needs to find the ends. run_lower_window then
// draws, reads a key and dispatches it until the window is left.
void hold_to_prefix(tk::TBrowse& b, std::function<std::string()> prefix) {
    b.go_top_block = make_block([prefix](std::span<Value>) {
        tk::na_gore(prefix());
        return Value();
    });
    b.go_bottom_block = make_block([prefix](std::span<Value>) {
        tk::na_dol(prefix());
        return Value();
    });
    b.skip_block = make_block([prefix](std::span<Value> a) {
        return Value(static_cast<double>(
            tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), prefix())));
    });
}

void browse_separators(tk::TBrowse& b) {
    b.head_sep = tk::heading_separator();
    b.col_sep = " " + tk::kody_ramek("|") + " ";
}

void run_lower_window(tk::TBrowse& b, db::WorkArea& w, const LowerWindow& keys) {
    // The pattern outlives cursor moves and edits: letters typed after an arrow key are added to
    // the earlier ones.
    std::string pattern;
    uint32_t drawn = 0;
    for (;;) {
        const bool stable = tk::stabilize_redrawn(b, w, drawn);
        int k;
        if (stable && w.eof()) {
            // An empty window has no row to act on, so it goes straight to inserting without
            // waiting for a key.
            k = K_INS;
        } else {
            k = wait_key();
            if (tk::ifdelfresh(b)) continue;
        }
        // Keys that obs_obiekt handles do not reach the branches below.
        if (tk::obs_obiekt(k, b)) continue;
        if (k == K_INS) {
            if (!keys.insert(w.eof())) break;
        } else if (k == K_ENTER || k == K_F4) {
            keys.edit();
        } else if (k == K_DEL) {
            keys.remove();
        } else if (k == K_RIGHT) {
            tk::wprawo(b);
        } else if (k == K_LEFT) {
            tk::wlewo(b);
        } else if (k == K_END) {
            tk::dokonca(b);
        } else if (k == K_HOME) {
            tk::dopoczatku(b);
        } else if (k == K_TAB || k == K_ESC || k == K_CTRL_W || tk::k_close(k)) {
            tk::hilite(b, 1, false);
            tk::hilite(b, 3, true);
            break;
        } else if (k == K_CTRL_F3) {
            const int selected = db::areas().current_area();
            // The handler works on the selected area, so w is selected for the call and the former
            // area returns afterwards.
            db::areas().select_area(w.number());
            keys.linear_search();
            db::areas().select_area(selected);
        } else if ((k >= 32 && k <= 255) || k == K_BS || k == K_F10) {
            b.go_top();
            if (k == K_BS) {
                // Backspace on an empty pattern must not reach pop_back, which is undefined for an
                // empty string. The search still runs, with the bare prefix.
                if (!pattern.empty()) pattern.pop_back();
            } else if (k == K_F10) {
                pattern.clear();
            } else {
                pattern += static_cast<char>(k);
            }
            db::areas().select_area(w.number());
            keys.typed_search(pattern);
            // A text past the window's last entry stands on that entry: the window is not
            // taken for empty.
            tk::ustaw_eof(b);
        }
    }
}

}  // namespace goods::pricelists
