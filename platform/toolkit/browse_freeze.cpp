// The frozen-column highlight of a browse's current row (see browse_freeze.h).
#include "platform/toolkit/browse_freeze.h"

#include <algorithm>
#include <string>

#include "platform/expr/registry.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {
namespace {

// Recolours what is already on the screen: each cell is read and written back with the same
// character and a new attribute, so the column blocks are not evaluated again.
void paint_frozen(TBrowse& b, int colour) {
    const int frozen = std::min(b.freeze(), b.col_count());
    if (frozen <= 0 || (b.empty_test && b.empty_test())) return;
    const int row = b.cursor_screen_row();
    const int sep = static_cast<int>(screen_form(b.col_sep).size());
    const uint8_t attr = b.colour(colour);
    for (int i = 1; i <= frozen; ++i) {
        const int start = b.column_screen_col(i);
        if (start < 0) continue;
        // The column ends where the next column shown begins, less the separator.
        int next = i < frozen ? b.column_screen_col(i + 1) : -1;
        if (i == frozen && b.left_visible() > frozen) next = b.column_screen_col(b.left_visible());
        // With a separator of 3 and the next column starting at 13, a column starting at 0 is
        // painted from 0 to 9. When no column follows, it runs to the window's right edge.
        const int end = next >= 0 ? next - sep : b.n_right + 1;
        for (int x = start; x < end && x <= b.n_right; ++x) {
            const term::Cell c = term::cell_at(row, x);
            term::put_text(row, x, std::string(1, static_cast<char>(c.ch)), attr);
        }
    }
}

}  // namespace

void podswietlpozycjefreeze(TBrowse& b, int colour) {
    paint_frozen(b, colour);
}

// Does the same painting as podswietlpozycjefreeze; the earlier colours are not remembered, so the
// caller's colour decides what the cells return to.
void zgaspozycjefreeze(TBrowse& b, int colour) {
    paint_frozen(b, colour);
}

namespace {

// A first argument that is not a browse is ignored without an error, unlike in the helpers that
// use browse_arg.
const expr::Registrar reg_podswietl("PODSWIETLPOZYCJEFREEZE", [](expr::Args& a) {
    if (TBrowse* b = as_browse(a[0])) podswietlpozycjefreeze(*b, static_cast<int>(a[1].as_num()));
    return Value();
});
const expr::Registrar reg_zgas("ZGASPOZYCJEFREEZE", [](expr::Args& a) {
    if (TBrowse* b = as_browse(a[0]))
        zgaspozycjefreeze(*b, a[1].is_num() ? static_cast<int>(a[1].num()) : 1);
    return Value();
});

}  // namespace
}  // namespace platform::tk
