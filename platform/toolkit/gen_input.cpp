/*
 * Runs a modal one-field editor: it sizes and centres a window from the label, note and field
 * width, then loops over redraw, key and edit. The text and the cursor position are the whole
 * state, and each pass redraws the visible part from them. Both ways out put the previous cursor
 * shape back.
 */
#include "platform/toolkit/gen_input.h"

#include <algorithm>
#include <utility>

#include "platform/core/strings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

using namespace platform::term;

std::optional<std::string> gen_input(std::string_view initial, const LineInputOptions& o) {
    constexpr int kSet = 38;
    std::string label = screen_form(o.label);
    const std::string note = left(screen_form(o.note), std::max(0, maxcol() - 5));
    const int note_rows = note.empty() ? 0 : 1;
    int width = std::clamp(o.width, 1, maxcol() - 6 - static_cast<int>(label.size()));
    int inner = std::max(static_cast<int>(label.size()) + (label.empty() ? 0 : 1) + width,
                         static_cast<int>(note.size()));
    // From here on this local hides the text function of the same name, so the note has to be cut
    // above.
    int left = std::max(0, (maxcol() + 1 - (inner + 4)) / 2);
    int top = std::max(0, (maxrow() + 1) / 2 - 2);
    WindowGuard win(
        _rozwin(-2, top, left, top + 2 + note_rows, left + inner + 3, o.title, Value(kSet)));
    if (note_rows) put_text(top + 1, left + 2, note, pair_attr(kSet, 1));
    int row = top + 1 + note_rows;
    int x0 = left + 2;
    if (!label.empty()) {
        put_text(row, x0, label, pair_attr(kSet, 11));
        x0 += static_cast<int>(label.size()) + 1;
    }
    std::string buf = rtrim(initial);
    int pos = static_cast<int>(buf.size());
    int saved_cursor = setcursor(1);
    bool proposed = o.proposal;
    for (;;) {
        // Scrolls the text so that the cursor stays in the field: with width 30 and the cursor at
        // 30, first is 1 and the cursor sits in the last cell.
        int first = std::max(0, pos - width + 1);
        put_text(row, x0, padr(buf.substr(std::min<size_t>(first, buf.size())), width),
                 pair_attr(kSet, 3));
        setpos(row, x0 + pos - first);
        int k = wait_key();
        if (k == K_ESC) {
            setcursor(saved_cursor);
            return std::nullopt;
        }
        if (k == K_ENTER || k == K_CTRL_W) break;
        if (proposed && k >= 32 && k <= 255) {
            buf.clear();
            pos = 0;
        }
        // Any first key ends the proposal, so moving the cursor or erasing first keeps the text
        // for editing.
        proposed = false;
        if (k == K_BS) {
            if (pos > 0) buf.erase(--pos, 1);
        } else if (k == K_DEL) {
            if (pos < static_cast<int>(buf.size())) buf.erase(pos, 1);
        } else if (k == K_LEFT) {
            pos = std::max(0, pos - 1);
        } else if (k == K_RIGHT) {
            pos = std::min(static_cast<int>(buf.size()), pos + 1);
        } else if (k == K_HOME) {
            pos = 0;
        } else if (k == K_END) {
            pos = static_cast<int>(buf.size());
        } else if (k == -1 && o.picker) {  // F2
            if (auto v = o.picker()) {
                buf = rtrim(*v);
                pos = static_cast<int>(buf.size());
            }
        } else if (k >= 32 && k <= 255 && static_cast<int>(buf.size()) < 254) {
            // Typing stops adding at 254 characters; further ones are ignored.
            buf.insert(buf.begin() + pos, static_cast<char>(k));
            ++pos;
        }
    }
    setcursor(saved_cursor);
    return rtrim(buf);
}

}  // namespace platform::tk
