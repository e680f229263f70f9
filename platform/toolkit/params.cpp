#include "platform/toolkit/params.h"

#include <algorithm>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

struct Pass {
    bool on = true;
    bool started = false;
    int drawn = 0;
    int resume = 0;
    int remaining = 0;
};

Pass& pass() {
    static Pass p;
    return p;
}

void start_pass() {
    pass() = Pass{};
}

bool leaving_key(int k) {
    return k == K_ESC || k == K_CTRL_W || k_close(k);
}

bool field_end_key(int k) {
    return k == K_ENTER || k == K_CTRL_ENTER || k == K_UP || k == K_DOWN || k == K_TAB ||
           k == K_SH_TAB || k == K_PGUP || k == K_PGDN || k == K_CTRL_W || k == K_ESC ||
           k == K_CTRL_HOME || k == K_CTRL_PGUP || k == K_CTRL_PGDN || k_close(k);
}

std::vector<std::string> shown_texts(const Value& texts) {
    std::vector<std::string> out;
    if (texts.is_array())
        for (const Value& t : texts.arr()) out.push_back(screen_form(t.as_str()));
    return out;
}

// Restores the cursor shape on every exit.
struct CursorOff {
    int old = setcursor(0);
    ~CursorOff() { setcursor(old); }
};

}  // namespace

bool pikedycja() {
    return pass().on;
}

bool pikedycja(bool on) {
    bool old = pass().on;
    start_pass();
    pass().on = on;
    return old;
}

bool read_one_field(int row, int col, Value& value, const Value& picture, const Value& check) {
    const Value before = value;
    int field = 1;
    for (;;) {
        const bool display_pass = pikedycja();
        read_par(row, col, value, picture, check);
        if (!display_pass && lastkey() == K_ENTER) break;
        if (inc_opcje(field, 1, 3)) break;
    }
    // Left with Enter the loop did not end through the field navigation, which starts the next
    // screen's display pass: start it here.
    pikedycja(true);
    if (lastkey() != K_ESC) return true;
    value = before;
    return false;
}

int new_opcja(int key, int opcja, int il_opcji) {
    if (il_opcji < 1) return 0;
    switch (key) {
        case K_UP:
        case K_SH_TAB:
            return opcja > 1 ? opcja - 1 : il_opcji;
        case K_DOWN:
        case K_ENTER:
        case K_TAB:
            return opcja < il_opcji ? opcja + 1 : 1;
        case K_PGUP:
        case K_CTRL_HOME:
        case K_CTRL_PGUP:
            return 1;
        case K_PGDN:
        case K_CTRL_PGDN:
            return il_opcji;
        default:
            if (leaving_key(key)) return 0;
            return std::clamp(opcja, 1, il_opcji);
    }
}

bool inc_opcje(Value& opcja_v, int il_opcji, int, Value* new_opcja_v, std::optional<int> key) {
    int opcja = opcja_v.is_num() ? static_cast<int>(opcja_v.num()) : 1;
    int k = key ? *key : lastkey();
    int wanted = new_opcja_v && new_opcja_v->is_num() ? static_cast<int>(new_opcja_v->num()) : 0;
    if (new_opcja_v && wanted > 0) *new_opcja_v = Value(0);
    int n = std::max(il_opcji, 1);
    Pass& p = pass();
    if (p.on) {
        if (!p.started) {
            p.started = true;
            if (p.drawn > 0) {
                p.resume = std::clamp(opcja, 1, n);
                p.remaining = n - 1;
            } else {
                if (wanted <= 0 && leaving_key(k)) {
                    start_pass();
                    return true;
                }
                p.resume = wanted > 0 ? std::min(wanted, n) : new_opcja(k, opcja, n);
                p.remaining = n;
                opcja = 0;  // the walk starts at field 1
            }
        }
        if (p.remaining > 0) {
            --p.remaining;
            opcja_v = Value(opcja % n + 1);
            return false;
        }
        opcja_v = Value(p.resume);
        p.on = false;
        p.started = false;
        return false;
    }
    if (wanted > 0) {
        opcja_v = Value(std::min(wanted, n));
        return false;
    }
    if (leaving_key(k)) {
        start_pass();  // the next screen starts with its display pass
        return true;
    }
    opcja_v = Value(new_opcja(k, opcja, n));
    return false;
}

bool inc_opcje(int& opcja, int il_opcji, int mode) {
    Value v(opcja);
    bool r = inc_opcje(v, il_opcji, mode);
    opcja = static_cast<int>(v.num());
    return r;
}

std::string _len(std::string_view label, int n, Value& lens) {
    std::string shown = screen_form(label) + " ";
    if (!lens.is_array()) lens = Value::array();
    Array& a = lens.arr();
    if (n >= 1) {
        if (a.size() < static_cast<size_t>(n)) a.resize(n);
        a[n - 1] = Value(static_cast<int>(shown.size()));
    }
    return shown;
}

bool read_par(int row, int col, Value& value, const Value& picture, const Value& check,
              const std::vector<int>& ends) {
    auto g = Get::ref(row, col, value, "", picture.as_str());
    if (pass().on) {
        g->display(false);
        ++pass().drawn;
        return true;
    }
    if (check.is_block())
        g->valid([check](Get&) {
            Value r = eval_block(check);
            return !(r.is_log() && !r.log());
        });
    GetList list{g};
    ReadOptions o;
    o.exit_at_edges = true;
    // The jumps to the first and last field belong to the screen around the field.
    o.exit_keys = {K_CTRL_HOME, K_CTRL_PGUP, K_CTRL_PGDN};
    o.exit_keys.insert(o.exit_keys.end(), ends.begin(), ends.end());
    o.routine = "READ_PAR";
    readmodal(list, 1, o);
    return lastkey() != K_ESC;
}

bool wybor_op(int row, int col, Value& choice, const Value& texts) {
    std::vector<std::string> shown = shown_texts(texts);
    bool logical = choice.is_log();
    if (shown.empty()) shown = {"Tak", "Nie"};
    int n = static_cast<int>(shown.size());
    size_t width = 0;
    for (const auto& s : shown) width = std::max(width, s.size());
    auto index = [&] {
        if (logical) return choice.log() ? 1 : 2;
        return choice.is_num() ? static_cast<int>(choice.num()) : 0;
    };
    auto store = [&](int i) { choice = logical ? Value(i == 1) : Value(i); };
    auto draw = [&](bool active) {
        int i = index();
        std::string s = i >= 1 && i <= n ? shown[i - 1] : std::string();
        s.resize(width, ' ');
        put_text(row, col, s, active ? enhanced_attr() : unselected_attr());
        devpos(row, col);
    };
    if (pass().on) {
        draw(false);
        ++pass().drawn;
        return true;
    }
    CursorOff cursor;
    HotKeyScope ctx({"WYBOR_OP", 0, "", Value()});
    for (;;) {
        draw(true);
        int k = wait_key([&] { draw(true); });
        int i = index();
        if (k == K_SPACE || k == K_RIGHT) {
            store(i >= 1 && i < n ? i + 1 : 1);
        } else if (k == K_LEFT) {
            store(i > 1 && i <= n ? i - 1 : n);
        } else if (k == K_F2) {
            MenuOptions o;
            o.top = row + 1;
            o.left = col;
            o.current = std::clamp(i, 1, n);
            o.colour_set = 36;
            std::vector<std::string> rows;
            for (const Value& t : texts.is_array() ? texts.arr() : Array{})
                rows.push_back(t.as_str());
            if (rows.empty()) rows = {"Tak", "Nie"};
            int r = menu(rows, o);
            if (r > 0) store(r);
            set_lastkey(K_F2);
        } else if (field_end_key(k)) {
            draw(false);
            return k != K_ESC;
        } else if (k > 32 && k <= 255) {
            bool found = false;
            for (int d = 1; d <= n && !found; ++d) {
                int j = (std::max(i, 1) - 1 + d) % n + 1;
                std::string t = alltrim(shown[j - 1]);
                if (!t.empty() && text::_upper(t.substr(0, 1)) ==
                                      text::_upper(std::string(1, static_cast<char>(k)))) {
                    store(j);
                    found = true;
                }
            }
            if (!found) continue;
        } else {
            continue;
        }
        draw(false);
        return true;
    }
}

bool get_secr1(int row, int col, Value& secret, int width, int shown) {
    width = std::max(width, 1);
    const int columns = shown >= 1 && shown <= width ? shown : width;
    std::string typed = secret.as_str();
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (static_cast<int>(typed.size()) > width) typed.resize(static_cast<size_t>(width));
    const auto draw = [&](bool active) {
        const int stars = std::min(static_cast<int>(typed.size()), columns);
        std::string masked(static_cast<size_t>(stars), '*');
        masked.resize(static_cast<size_t>(columns), ' ');
        put_text(row, col, masked, active ? enhanced_attr() : unselected_attr());
        devpos(row, col + (columns == width ? stars : std::min(stars, columns - 1)));
    };
    const auto wipe = [](std::string& s) {
        std::fill(s.begin(), s.end(), '\0');
        s.clear();
    };
    if (pass().on) {
        draw(false);
        wipe(typed);
        ++pass().drawn;
        return true;
    }
    const int old_cursor = setcursor(1);
    // The text already there shows only as asterisks, so a character typed before any editing
    // key begins a new text in its place; Backspace or Left first edit the text that was there.
    bool replaces = !typed.empty();
    for (;;) {
        draw(true);
        const int k = wait_key([&] { draw(true); });
        if (field_end_key(k)) {
            if (k != K_ESC) secret = Value(padr(typed, width));
            wipe(typed);
            draw(false);
            setcursor(old_cursor);
            return k != K_ESC;
        }
        if (k >= 32 && k <= 255 && replaces) wipe(typed);
        replaces = false;
        if (k == K_BS || k == K_LEFT) {
            if (!typed.empty()) {
                typed.back() = '\0';
                typed.pop_back();
            }
        } else if (k == K_CTRL_Y) {
            wipe(typed);
        } else if (k >= 32 && k <= 255 && static_cast<int>(typed.size()) < width) {
            typed.push_back(static_cast<char>(k));
        }
    }
}

bool zazn_op(int row, int col, Value& marks, const Value& symbols, const Value& texts,
             int last_col) {
    std::vector<std::string> syms;
    if (symbols.is_array())
        for (const Value& s : symbols.arr()) syms.push_back(s.as_str());
    std::vector<std::string> shown = shown_texts(texts);
    if (shown.empty()) shown = syms;
    shown.resize(syms.size());
    size_t width = 10;
    for (const auto& s : shown) width = std::max(width, s.size());
    if (last_col < 0) last_col = maxcol() - 1;
    width = std::min<size_t>(width, std::max(10, last_col - col + 1));
    auto marked = [&](size_t i) { return marks.as_str().find(syms[i] + "|") != std::string::npos; };
    auto draw = [&](bool active) {
        std::string s = marks.as_str();
        s.resize(width, ' ');
        put_text(row, col, s, active ? enhanced_attr() : unselected_attr());
        devpos(row, col);
    };
    if (pass().on) {
        draw(false);
        ++pass().drawn;
        return true;
    }
    CursorOff cursor;
    HotKeyScope ctx({"ZAZN_OP", 0, "", Value()});
    for (;;) {
        draw(true);
        int k = wait_key([&] { draw(true); });
        if (field_end_key(k)) {
            draw(false);
            return k != K_ESC;
        }
        if (k != K_SPACE && k != K_F2) continue;
        // The list: Space marks, Enter or Ctrl+W accepts, Esc drops the changes.
        std::vector<bool> flags;
        for (size_t i = 0; i < syms.size(); ++i) flags.push_back(marked(i));
        int n = static_cast<int>(syms.size());
        if (n == 0) continue;
        int h = std::min(n, maxrow() - 4);
        int top = std::min(row + 1, maxrow() - 2 - h);
        int left = std::min(col, std::max(0, maxcol() - static_cast<int>(width) - 6));
        int right = left + static_cast<int>(width) + 5;
        ColourSetGuard colours{Value(36)};
        WindowGuard win(_rozwin(-2, top, left, top + h + 1, right, "", Value(36)));
        int cur = 0, first = 0;
        bool accepted = false;
        for (;;) {
            if (cur < first) first = cur;
            if (cur >= first + h) first = cur - h + 1;
            dispbegin();
            for (int i = 0; i < h; ++i) {
                int j = first + i;
                std::string line = (flags[j] ? kody_ramek("*") : std::string(" ")) + " " + shown[j];
                line.resize(right - left - 1, ' ');
                put_text(top + 1 + i, left + 1, line, pair_attr(36, j == cur ? 3 : 1));
            }
            dispend();
            int lk = wait_key();
            if (lk == K_ESC) break;
            if (lk == K_ENTER || lk == K_CTRL_W || k_close(lk)) {
                accepted = true;
                break;
            }
            if (lk == K_SPACE) flags[cur] = !flags[cur];
            if (lk == K_UP && cur > 0) --cur;
            if (lk == K_DOWN && cur < n - 1) ++cur;
            if (lk == K_HOME || lk == K_PGUP) cur = 0;
            if (lk == K_END || lk == K_PGDN) cur = n - 1;
        }
        if (accepted) {
            std::string m;
            for (int i = 0; i < n; ++i)
                if (flags[i]) m += syms[i] + "|";
            marks = Value(m);
        }
        win.close();
        set_lastkey(k);
        draw(false);
        return true;
    }
}

bool taknie(int row, int col, std::string_view prompt, Value& value, bool edit) {
    std::string p = screen_form(prompt);
    put_text(row, col, p, standard_attr());
    int vc = col + static_cast<int>(p.size()) + 1;
    if (!value.is_log()) value = Value(false);
    if (!edit) {
        put_text(row, vc, value.log() ? "Tak" : "Nie", unselected_attr());
        return true;
    }
    return wybor_op(row, vc, value);
}

bool taknie_pytanie(int row, int col, std::string_view prompt, Value& value, bool edit) {
    const bool pass = pikedycja(false);
    struct Back {
        bool pass;
        ~Back() { pikedycja(pass); }
    } back{pass};
    return taknie(row, col, prompt, value, edit);
}

namespace {

// The long-text window: edited (Ctrl+W keeps the changes) or only looked through, when
// nothing that is typed can change the text and no key offers to save it.
std::string memo_window(const std::string& text, std::string_view title, int top, int left,
                        int bottom, int right, bool edit) {
    std::vector<std::string> lines;
    {
        std::string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (c == '\r') continue;
            if (c == '\n') {
                lines.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        lines.push_back(cur);
    }
    while (lines.size() > 1 && rtrim(lines.back()).empty()) lines.pop_back();
    StatlineGuard help(edit ? "Ctrl_W-Zapis,Esc-Rezygnacja" : "Esc-Powro`t");
    WindowGuard win(_rozwin(-2, top, left, bottom, right, title, Value(38)));
    int h = bottom - top - 1, w = right - left - 1;
    int r = 0, c = 0, first = 0, fcol = 0;
    bool insert = true;
    int old_cursor = setcursor(1);
    struct CursorBack {
        int c;
        ~CursorBack() { setcursor(c); }
    } back{old_cursor};
    for (;;) {
        if (r < first) first = r;
        if (r >= first + h) first = r - h + 1;
        if (c < fcol) fcol = c;
        if (c >= fcol + w) fcol = c - w + 1;
        dispbegin();
        for (int i = 0; i < h; ++i) {
            int li = first + i;
            std::string s =
                li < static_cast<int>(lines.size()) && fcol < static_cast<int>(lines[li].size())
                    ? lines[li].substr(fcol, w)
                    : std::string();
            s.resize(w, ' ');
            put_text(top + 1 + i, left + 1, s, pair_attr(38, 1));
        }
        devpos(top + 1 + r - first, left + 1 + c - fcol);
        dispend();
        int k = wait_key();
        std::string& line = lines[r];
        if (!edit && k == K_CTRL_W) return text;
        if (!edit && (k == K_INS || k == K_ENTER || k == K_BS || k == K_DEL || k == K_CTRL_Y ||
                      (k >= 32 && k <= 255)))
            continue;
        switch (k) {
            case K_ESC:
                return text;
            case K_CTRL_W: {
                std::string out;
                for (size_t i = 0; i < lines.size(); ++i) {
                    if (i) out += "\r\n";
                    out += rtrim(lines[i]);
                }
                return out;
            }
            case K_UP:
                if (r > 0) --r;
                break;
            case K_DOWN:
                if (r + 1 < static_cast<int>(lines.size())) ++r;
                break;
            case K_PGUP:
                r = std::max(0, r - h);
                break;
            case K_PGDN:
                r = std::min(static_cast<int>(lines.size()) - 1, r + h);
                break;
            case K_LEFT:
                if (c > 0) --c;
                break;
            case K_RIGHT:
                ++c;
                break;
            case K_HOME:
                c = 0;
                break;
            case K_END:
                c = static_cast<int>(rtrim(line).size());
                break;
            case K_INS:
                insert = !insert;
                setcursor(insert ? 1 : 2);
                break;
            case K_ENTER: {
                if (c > static_cast<int>(line.size())) line.resize(c, ' ');
                std::string rest = line.substr(c);
                line.resize(c);
                lines.insert(lines.begin() + r + 1, rest);
                ++r;
                c = 0;
                break;
            }
            case K_BS:
                if (c > 0) {
                    if (c <= static_cast<int>(line.size())) line.erase(c - 1, 1);
                    --c;
                } else if (r > 0) {
                    c = static_cast<int>(lines[r - 1].size());
                    lines[r - 1] += line;
                    lines.erase(lines.begin() + r);
                    --r;
                }
                break;
            case K_DEL:
                if (c < static_cast<int>(line.size())) {
                    line.erase(c, 1);
                } else if (r + 1 < static_cast<int>(lines.size())) {
                    line.resize(c, ' ');
                    line += lines[r + 1];
                    lines.erase(lines.begin() + r + 1);
                }
                break;
            case K_CTRL_Y:
                if (lines.size() > 1) {
                    lines.erase(lines.begin() + r);
                    if (r >= static_cast<int>(lines.size())) r = static_cast<int>(lines.size()) - 1;
                } else {
                    lines[0].clear();
                }
                c = 0;
                break;
            default:
                if (k >= 32 && k <= 255) {
                    if (c > static_cast<int>(line.size())) line.resize(c, ' ');
                    if (insert || c >= static_cast<int>(line.size()))
                        line.insert(line.begin() + c, static_cast<char>(k));
                    else
                        line[c] = static_cast<char>(k);
                    ++c;
                }
                break;
        }
    }
}

}  // namespace

std::string edyt_opis(const std::string& text, std::string_view title, int top, int left,
                      int bottom, int right) {
    return memo_window(text, title, top, left, bottom, right, true);
}

void pokaz_opis(const std::string& text, std::string_view title) {
    memo_window(text, title, 5, 5, 19, 74, false);
}

// --- routines callable by name -------------------------------------------------------------

namespace {

int num(const Value& v, int fallback = 0) {
    return v.is_num() ? static_cast<int>(v.num()) : fallback;
}

const expr::Registrar reg_read_par("READ_PAR", [](expr::Args& a) {
    return Value(read_par(num(a[0]), num(a[1]), a[2], a[3], a[4]));
});
const expr::Registrar reg_wybor_op("WYBOR_OP", [](expr::Args& a) {
    return Value(wybor_op(num(a[0]), num(a[1]), a[2], a[3]));
});
const expr::Registrar reg_zazn_op("ZAZN_OP", [](expr::Args& a) {
    return Value(zazn_op(num(a[0]), num(a[1]), a[2], a[3], a[4]));
});
const expr::Registrar reg_taknie("TAKNIE", [](expr::Args& a) {
    return Value(taknie(num(a[0]), num(a[1]), a[2].as_str(), a[3], a[4].as_log(true)));
});
const expr::Registrar reg_inc_opcje("INC_OPCJE", [](expr::Args& a) {
    Value* wanted = a.size() > 3 ? &a[3] : nullptr;
    std::optional<int> key;
    if (a[4].is_num()) key = static_cast<int>(a[4].num());
    return Value(inc_opcje(a[0], num(a[1], 1), num(a[2], 3), wanted, key));
});
const expr::Registrar reg_new_opcja("NEW_OPCJA", [](expr::Args& a) {
    return Value(new_opcja(num(a[0]), num(a[1], 1), num(a[2], 1)));
});
const expr::Registrar reg_pikedycja("PIKEDYCJA", [](expr::Args& a) {
    if (a[0].is_log()) return Value(pikedycja(a[0].log()));
    return Value(pikedycja());
});
const expr::Registrar reg__len("_LEN", [](expr::Args& a) {
    return Value(_len(a[0].as_str(), num(a[1]), a[2]));
});
// Its fifth argument false shows the text without editing.
const expr::Registrar reg_edyt_opis("EDYT_OPIS", [](expr::Args& a) {
    if (a.size() > 4 && a[4].is_log() && !a[4].log()) {
        pokaz_opis(a[0].as_str(), a[1].as_str());
        return a[0].is_char() ? Value(a[0].as_str()) : Value("");
    }
    std::string r = edyt_opis(a[0].as_str(), a[1].as_str());
    if (a.by_ref(0)) a[0] = a[0].type() == Type::Memo ? Value::memo(r) : Value(r);
    return Value(r);
});

}  // namespace

}  // namespace platform::tk
