#include "platform/toolkit/viewer.h"

#include <algorithm>
#include <utility>

#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/codepage.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_input.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

constexpr int kSet = 32;

std::string expand(const std::string& line) {
    std::string out;
    for (char ch : line) {
        if (ch == '\t') {
            out.append(8 - out.size() % 8, ' ');
        } else if (ch == '\f' || ch == '\r') {
            continue;
        } else {
            out += ch;
        }
    }
    return out;
}

std::string to_cells(std::string_view data) {
    int cp = text::data_codepage();
    if (cp == text::kLatin2 || cp == text::kNoPolish) return std::string(data);
    return text::_rt(data, cp, text::kLatin2);
}

}  // namespace

int viewer_find(const std::vector<std::string>& lines, const std::string& what, int from) {
    if (what.empty() || lines.empty()) return -1;
    std::string needle = text::_upper(what);
    int n = static_cast<int>(lines.size());
    from = std::clamp(from, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        int i = (from + k) % n;
        if (text::_upper(lines[i]).find(needle) != std::string::npos) return i;
    }
    return -1;
}

bool mk_viewer(const std::string& path, const std::string& title) {
    std::string data;
    if (!fs::readfile(path, data)) {
        kom3(Value("Nie mox`na odczytac` pliku " + path), 0, 0, 3);
        return false;
    }
    std::vector<std::string> lines;
    for (const auto& l : fs::file2array(path)) lines.push_back(expand(l));
    if (lines.empty()) lines.emplace_back();

    StatlineGuard help(
        "Esc-Wyjs`cie,F7-Szukaj,Shift+F7-Szukaj "
        "dalej,Ctrl+P-Drukuj,Ctrl+PgUp/Ctrl+PgDn-Pocza`tek/Koniec");
    int bottom = maxrow() - 1;
    WindowGuard win(
        _rozwin(-2, 0, 0, bottom, maxcol(), title.empty() ? "Podgla`d" : title, Value(kSet)));
    int saved_cursor = setcursor(0);
    size_t longest = 0;
    for (const auto& l : lines) longest = std::max(longest, l.size());
    // A printout wider than the frame's inside but no wider than the screen takes the frame's
    // sides too, so that a page as wide as the screen is seen whole; a wider one is moved
    // sideways inside its frame.
    const bool full_width =
        static_cast<int>(longest) > maxcol() - 1 && static_cast<int>(longest) <= maxcol() + 1;
    int top_row = 1, left_col = full_width ? 0 : 1;
    int rows = bottom - 1 - top_row + 1;
    int cols = (full_width ? maxcol() : maxcol() - 1) - left_col + 1;
    int n = static_cast<int>(lines.size());
    int first = 0;  // first line shown
    int shift = 0;  // first column shown
    int found = -1;
    std::string what;
    auto clamp_first = [&] { first = std::clamp(first, 0, std::max(0, n - rows)); };
    for (;;) {
        clamp_first();
        dispbegin();
        for (int r = 0; r < rows; ++r) {
            int i = first + r;
            std::string s = i < n && shift < static_cast<int>(lines[i].size())
                                ? lines[i].substr(shift, cols)
                                : std::string();
            uint8_t attr = pair_attr(kSet, i == found ? 3 : 1);
            put_text(top_row + r, left_col, to_cells(padr(s, cols)), attr);
        }
        std::string pos =
            " " + std::to_string(std::min(n, first + 1)) + "/" + std::to_string(n) + " ";
        put_text(bottom, maxcol() - 1 - static_cast<int>(pos.size()), pos, pair_attr(kSet, 6));
        dispend();
        int k = wait_key();
        if (k == K_ESC || k == K_ENTER || k == K_CTRL_W) break;
        switch (k) {
            case K_UP:
                --first;
                break;
            case K_DOWN:
                ++first;
                break;
            case K_PGUP:
                first -= rows;
                break;
            case K_PGDN:
                first += rows;
                break;
            case K_CTRL_PGUP:
            case K_CTRL_HOME:
                first = 0;
                break;
            case K_CTRL_PGDN:
                first = n;
                break;
            case K_LEFT:
                shift = std::max(0, shift - 1);
                break;
            case K_RIGHT:
                if (shift + cols < static_cast<int>(longest)) ++shift;
                break;
            case K_HOME:
                shift = 0;
                break;
            case K_END:
                shift = std::max(0, static_cast<int>(longest) - cols);
                break;
            case K_CTRL_P: {
                std::string all;
                for (const auto& l : lines) all += l + "\r\n";
                std::string why;
                if (!send_to_printer(all + "\f", &why))
                    kom3(Value("Wydruk nie zostal` wysl`any: " + why), 0, 0, 3);
                break;
            }
            case -6:     // F7
            case -16: {  // Shift+F7
                if (k == -6 || what.empty()) {
                    LineInputOptions o;
                    o.title = "Szukanie";
                    o.label = "Szukany tekst:";
                    o.width = 40;
                    auto t = gen_input(what, o);
                    if (!t || t->empty()) break;
                    what = *t;
                }
                int from = found >= 0 ? found + 1 : first;
                int at = viewer_find(lines, what, from % n);
                if (at < 0) {
                    kom3(Value("Nie znaleziono tekstu: " + what), 0, 0, 3);
                } else {
                    found = at;
                    if (found < first || found >= first + rows) first = found;
                    size_t col = text::_upper(lines[found]).find(text::_upper(what));
                    if (col != std::string::npos &&
                        (static_cast<int>(col) < shift || static_cast<int>(col) >= shift + cols))
                        shift = static_cast<int>(col);
                }
                break;
            }
            default:
                break;
        }
    }
    setcursor(saved_cursor);
    return true;
}

namespace {

const expr::Registrar reg_mk_viewer("MK_VIEWER", [](expr::Args& a) {
    return Value(mk_viewer(a[0].as_str(), a[1].as_str()));
});

}  // namespace

}  // namespace platform::tk
