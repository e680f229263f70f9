// ACHOICE: draws only the rows of its rectangle, keeps the current row in view, and gives every
// key it does not handle to the caller's key routine (mode 3) before acting on its answer.
#include "platform/toolkit/achoice.h"

#include <algorithm>

#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"

namespace platform::tk {

using namespace term;

int achoice(int top, int left, int bottom, int right, const std::vector<std::string>& items,
            const std::vector<bool>& selectable, const AchoiceUser& user, int initial, bool idle) {
    const int n = static_cast<int>(items.size());
    const int visible = std::max(1, bottom - top + 1);
    const int width = std::max(1, right - left + 1);
    auto can = [&](int i) {
        return i >= 1 && i <= n &&
               (static_cast<size_t>(i - 1) >= selectable.size() || selectable[i - 1]);
    };
    if (n == 0 || std::none_of(items.begin(), items.end(),
                               [&, i = 0](const std::string&) mutable { return can(++i); })) {
        if (user) user(kAcNoItem, 0, 0);
        return 0;
    }
    int cur = std::clamp(initial, 1, n);
    while (!can(cur) && cur < n) ++cur;
    while (!can(cur) && cur > 1) --cur;
    int first = 1;
    int old_cursor = setcursor(0);
    struct CursorBack {
        int c;
        ~CursorBack() { setcursor(c); }
    } back{old_cursor};

    auto draw = [&] {
        if (cur < first) first = cur;
        if (cur >= first + visible) first = cur - visible + 1;
        dispbegin();
        term::layout::Untracked untracked;
        for (int i = 0; i < visible; ++i) {
            const int k = first + i;
            std::string line = k <= n ? items[static_cast<size_t>(k - 1)] : "";
            line.resize(static_cast<size_t>(width), ' ');
            uint8_t attr = k == cur ? enhanced_attr()
                                    : (k <= n && !can(k) ? unselected_attr() : standard_attr());
            put_text(top + i, left, line, attr);
        }
        devpos(top + cur - first, left);
        dispend();
    };
    auto move = [&](int to, int dir) {
        to = std::clamp(to, 1, n);
        while (to >= 1 && to <= n && !can(to)) to += dir;
        if (to < 1 || to > n) return;
        cur = to;
    };
    // The key routine's answer in a mode: the list's result (0 when it is left, the current row
    // when it is chosen), or -1 to go on.
    auto ask = [&](int mode) {
        switch (user(mode, cur, cur - first)) {
            case kAcAbort:
                return 0;
            case kAcSelect:
                return cur;
            default:
                return -1;
        }
    };
    for (;;) {
        draw();
        if (idle && user && nextkey() == 0) {
            if (const int r = ask(kAcIdle); r >= 0) return r;
        }
        int k = wait_key(draw);
        switch (k) {
            case K_UP:
                move(cur - 1, -1);
                continue;
            case K_DOWN:
                move(cur + 1, 1);
                continue;
            case K_PGUP:
                move(cur - visible, -1);
                continue;
            case K_PGDN:
                move(cur + visible, 1);
                continue;
            case K_HOME:
            case K_CTRL_PGUP:
                move(1, 1);
                continue;
            case K_END:
            case K_CTRL_PGDN:
                move(n, -1);
                continue;
            default:
                break;
        }
        if (!user) {
            if (k == K_ESC) return 0;
            if (k == K_ENTER) return cur;
            continue;
        }
        if (const int r = ask(kAcException); r >= 0) return r;
    }
}

}  // namespace platform::tk
