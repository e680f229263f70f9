// The real terminal through ncursesw: cells drawn as Unicode (or line characters of the
// terminal's alternate set when the locale is not UTF-8), keys turned into the runtime's codes.
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/term/backend.h"
#include "platform/term/cp852.h"
#include "platform/term/keys.h"

namespace platform::term {

namespace {

// Whether the terminal's input is gone: its line hung up or broken, as the input says of itself.
bool input_gone() {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// The terminal's input is gone (its end of the line closed, no hangup sent): the program ends
// as when the terminal is closed under it, through what the hangup does (the program's end,
// else the default end of the process); never back to a wait for a key that cannot come.
[[noreturn]] void terminal_gone() {
    ::raise(SIGHUP);
    std::_Exit(128 + SIGHUP);
}

constexpr int kScreenRows = 25, kScreenCols = 80;
// after_escape's answer for a key sequence that names no key: the read goes on.
constexpr int kNoKey = -1000;
// How long the next byte of a key's sequence begun after its Esc may take.
constexpr int kLateRestMs = 100;

constexpr short kDosToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

class NcursesBackend : public Backend {
  public:
    bool init() {
        // The terminal's characters only: numbers and dates keep the C library's own forms
        // (a Polish station's LC_NUMERIC has the decimal comma, which every file we read and
        // write must not see).
        std::setlocale(LC_CTYPE, "");
        utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        if (!initscr()) return false;
        raw();
        noecho();
        nonl();
        keypad(stdscr, TRUE);
        meta(stdscr, TRUE);
        set_escdelay(25);
        if (has_colors()) {
            start_color();
            colours_ = true;
        }
        getmaxyx(stdscr, rows_, cols_);
        learn_extended_keys();
        active_ = true;
        return true;
    }

    ~NcursesBackend() override { suspend(); }

    // The program's screen is 25 x 80 whatever the terminal: its windows are laid out for that
    // size (the sales windows for 80 columns), and it is shown centred on a bigger terminal.
    int rows() const override { return kScreenRows; }
    int cols() const override { return kScreenCols; }

    void present(const std::vector<Cell>& cells, int rows, int cols, int cur_row, int cur_col,
                 int cursor_shape) override {
        if (!active_) resume();
        // Kept to be drawn again at once when the terminal changes its size.
        last_ = Frame{cells, rows, cols, cur_row, cur_col, cursor_shape};
        if (static_cast<int>(shown_.size()) != rows * cols) {
            shown_.assign(static_cast<size_t>(rows) * cols, Cell{0, 0xFF});
            clearok(stdscr, TRUE);
        }
        const Placement pl = place_screen(rows, cols, rows_, cols_);
        for (int r = 0; r < rows; ++r) {
            const int tr = pl.term_row(r);
            if (tr < 0) continue;
            for (int c = 0; c < cols; ++c) {
                const int tc = pl.term_col(c);
                if (tc < 0) continue;
                size_t i = static_cast<size_t>(r) * cols + c;
                if (cells[i] == shown_[i]) continue;
                shown_[i] = cells[i];
                draw(tr, tc, cells[i]);
            }
        }
        const int tr = cur_row >= 0 && cur_row < rows ? pl.term_row(cur_row) : -1;
        const int tc = cur_col >= 0 && cur_col < cols ? pl.term_col(cur_col) : -1;
        // The terminal's cursor goes where the program put it, hidden or not: a terminal that
        // cannot hide it shows it on the field being edited (an option field hides it), not on
        // the last cell drawn.
        if (tr >= 0 && tc >= 0) move(tr, tc);
        curs_set(cursor_shape == 0 || tr < 0 || tc < 0 ? 0 : (cursor_shape >= 3 ? 2 : 1));
        refresh();
    }

    std::optional<int> read_key(int timeout_ms) override {
        if (!active_) resume();
        for (;;) {
            timeout(timeout_ms < 0 ? -1 : timeout_ms);
            wint_t ch = 0;
            int rc = get_wch(&ch);
            if (rc == ERR) {
                // No key: the time ran out, a signal cut the wait short, or the terminal's input
                // is gone and nobody is there to press one (a wait given again at once would
                // never end).
                if (input_gone()) terminal_gone();
                if (timeout_ms >= 0) return std::nullopt;
                continue;
            }
            if (rc == KEY_CODE_YES) {
                if (ch == KEY_RESIZE) {
                    // The screen keeps its size; it is placed on the new terminal and drawn
                    // again at once, without waiting for a key.
                    getmaxyx(stdscr, rows_, cols_);
                    shown_.clear();
                    erase();
                    clearok(stdscr, TRUE);
                    if (!last_.cells.empty()) {
                        const Frame f = last_;
                        present(f.cells, f.rows, f.cols, f.cur_row, f.cur_col, f.cursor);
                    } else {
                        refresh();
                    }
                    continue;
                }
                int code = map_function(static_cast<int>(ch), false);
                if (code != 0) return code;
                continue;
            }
            if (ch == 27) {
                if (int code = after_escape(); code != kNoKey) return code;
                continue;
            }
            int code = map_char(static_cast<char32_t>(ch));
            if (code >= 0) return code;
        }
    }

    void suspend() override {
        if (active_) {
            endwin();
            active_ = false;
        }
    }

    void resume() override {
        if (!active_) {
            refresh();
            shown_.clear();
            active_ = true;
        }
    }

  private:
    void learn_extended_keys() {
        struct Ext {
            const char* name;
            int code;
        };
        static const Ext exts[] = {
            {"kUP5", K_CTRL_UP},     {"kDN5", K_CTRL_DOWN},  {"kLFT5", K_CTRL_LEFT},
            {"kRIT5", K_CTRL_RIGHT}, {"kHOM5", K_CTRL_HOME}, {"kEND5", K_CTRL_END},
            {"kPRV5", K_CTRL_PGUP},  {"kNXT5", K_CTRL_PGDN}, {"kDC5", K_CTRL_DEL},
            {"kIC5", K_CTRL_INS},    {"kUP3", K_ALT_UP},     {"kDN3", K_ALT_DOWN},
            {"kLFT3", K_ALT_LEFT},   {"kRIT3", K_ALT_RIGHT}, {"kHOM3", K_ALT_HOME},
            {"kEND3", K_ALT_END},    {"kPRV3", K_ALT_PGUP},  {"kNXT3", K_ALT_PGDN},
            {"kDC3", K_ALT_DEL},     {"kIC3", K_ALT_INS},
        };
        for (const Ext& e : exts) {
            char* s = tigetstr(const_cast<char*>(e.name));
            if (s == nullptr || s == reinterpret_cast<char*>(-1)) continue;
            int k = key_defined(s);
            if (k > 0) extended_[k] = e.code;
        }
        char* kbs = tigetstr(const_cast<char*>("kbs"));
        backspace_is_ctrl_h_ =
            kbs && kbs != reinterpret_cast<char*>(-1) && std::strcmp(kbs, "\b") == 0;
    }

    int map_function(int k, bool alt) {
        if (auto it = extended_.find(k); it != extended_.end()) return it->second;
        if (k >= KEY_F(1) && k <= KEY_F(60)) {
            int n = k - KEY_F(0);
            int group = (n - 1) / 12, f = (n - 1) % 12 + 1;
            int mod = alt ? 3
                          : (group == 0                 ? 0
                             : group == 1               ? 1
                             : group == 2 || group == 3 ? 2
                                                        : 3);
            return function_key(f, mod);
        }
        switch (k) {
            case KEY_UP:
                return alt ? K_ALT_UP : K_UP;
            case KEY_DOWN:
                return alt ? K_ALT_DOWN : K_DOWN;
            case KEY_LEFT:
            case KEY_SLEFT:
                return alt ? K_ALT_LEFT : K_LEFT;
            case KEY_RIGHT:
            case KEY_SRIGHT:
                return alt ? K_ALT_RIGHT : K_RIGHT;
            case KEY_HOME:
            case KEY_SHOME:
                return alt ? K_ALT_HOME : K_HOME;
            case KEY_END:
            case KEY_SEND:
                return alt ? K_ALT_END : K_END;
            case KEY_PPAGE:
                return alt ? K_ALT_PGUP : K_PGUP;
            case KEY_NPAGE:
                return alt ? K_ALT_PGDN : K_PGDN;
            case KEY_IC:
                return alt ? K_ALT_INS : K_INS;
            case KEY_DC:
                return alt ? K_ALT_DEL : K_DEL;
            case KEY_BTAB:
                return K_SH_TAB;
            case KEY_ENTER:
                return alt ? K_ALT_ENTER : K_ENTER;
            case KEY_BACKSPACE:
                return alt ? K_ALT_BS : K_BS;
            default:
                return 0;
        }
    }

    // A key typed as a character; -1 for one that has no code.
    int map_char(char32_t ch) {
        if (ch == 13) return K_ENTER;
        if (ch == 10) return K_CTRL_ENTER;
        if (ch == 127) return K_BS;
        if (ch == 8) return backspace_is_ctrl_h_ ? K_BS : K_CTRL_BS;
        if (ch == 0) return -1;
        if (ch < 32) return static_cast<int>(ch);
        if (ch < 127) return static_cast<int>(ch);
        int b = unicode_to_cp852(ch);
        return b < 0 ? -1 : b;
    }

    // Esc alone, or Esc followed at once by a key: Alt with that key. kNoKey for a key
    // sequence that names no key. An Esc right behind it is a key of its own: two Escs typed
    // ahead (read together once the program gets to them, on a busy machine) leave a window
    // and the one under it, not a single Alt key that nothing answers.
    int after_escape() {
        timeout(30);
        wint_t ch = 0;
        const int rc = get_wch(&ch);
        if (rc == ERR) return K_ESC;
        if (rc == OK && ch == 27) {
            give_back(rc, ch);
            return K_ESC;
        }
        if (rc == KEY_CODE_YES) {
            int code = map_function(static_cast<int>(ch), true);
            return code ? code : K_ESC;
        }
        if (ch == '[' || ch == 'O') return late_sequence(static_cast<char>(ch));
        return alt_with(ch);
    }

    // A key read too early goes back to be read next.
    static void give_back(int rc, wint_t ch) {
        if (rc == KEY_CODE_YES)
            ungetch(static_cast<int>(ch));
        else
            unget_wch(static_cast<wchar_t>(ch));
    }

    int alt_with(wint_t ch) {
        if (ch == 13) return K_ALT_ENTER;
        if (ch == 127 || ch == 8) return K_ALT_BS;
        if (ch == 9) return K_ALT_TAB;
        if (ch < 128) {
            if (int a = alt_key(static_cast<char>(ch))) return a;
            if (ch == '-') return K_ALT_MINUS;
            if (ch == '+') return K_ALT_PLUS;
        }
        int code = map_char(static_cast<char32_t>(ch));
        return code >= 0 ? code : K_ESC;
    }

    // The terminal library joins an Esc to the rest of its key's sequence only when the rest
    // comes within its short delay; the rest of a sequence that came apart (over a slow link,
    // or a key held down) may come a moment later, while the Esc is still awaited here. It is
    // read a byte at a time, so that such an arrow reads as the arrow, not as Alt and letters.
    // When the "[" or "O" is all there is, or another key follows it at once, it was typed as a
    // key: Alt with it, the other key read next. A sequence that stops half-way or names no key
    // the program knows gives no key. (The rest of a sequence that comes later still, after the
    // Esc was given alone, is the keyboard's: term::rest_of_split_key.)
    int late_sequence(char introducer) {
        std::string rest(1, introducer);
        for (;;) {
            timeout(kLateRestMs);
            wint_t ch = 0;
            const int rc = get_wch(&ch);
            const bool part = rc == OK && ch >= 0x30 && ch <= 0x3F && rest.size() < 12;
            const bool last = rc == OK && ch >= 0x40 && ch <= 0x7E;
            if (last) {
                if (const int code = escape_sequence_key(rest + static_cast<char>(ch))) return code;
                if (rest.size() > 1) return kNoKey;  // a whole sequence of no key
            }
            if (!part) {
                if (rc != ERR) give_back(rc, ch);
                // The introducer was typed as a key, and so was what came after it.
                return rest.size() > 1 ? kNoKey : alt_with(static_cast<wint_t>(introducer));
            }
            rest += static_cast<char>(ch);
        }
    }

    short pair_of(uint8_t attr) {
        if (!colours_) return 0;
        auto it = pairs_.find(attr);
        if (it != pairs_.end()) return it->second;
        if (next_pair_ >= COLOR_PAIRS) return 0;
        short fg = kDosToCurses[attr & 7], bg = kDosToCurses[(attr >> 4) & 7];
        if (COLORS >= 16) {
            if (attr & 0x08) fg = static_cast<short>(fg + 8);
            if (attr & 0x80) bg = static_cast<short>(bg + 8);
        }
        short p = next_pair_++;
        init_pair(p, fg, bg);
        pairs_[attr] = p;
        return p;
    }

    void draw(int r, int c, Cell cell) {
        attr_t a = A_NORMAL;
        short p = pair_of(cell.attr);
        if (colours_ && COLORS < 16 && (cell.attr & 0x08)) a |= A_BOLD;
        if (!colours_ && (cell.attr & 0x70)) a |= A_REVERSE;
        if (utf8_) {
            wchar_t wc[2] = {static_cast<wchar_t>(cp852_to_unicode(cell.ch)), 0};
            cchar_t cc;
            setcchar(&cc, wc, a, p, nullptr);
            mvadd_wch(r, c, &cc);
            return;
        }
        chtype ch = line_char(cell.ch);
        mvaddch(r, c, ch | a | COLOR_PAIR(p));
    }

    static chtype line_char(uint8_t b) {
        switch (b) {
            case 179:
            case 186:
                return ACS_VLINE;
            case 196:
            case 205:
                return ACS_HLINE;
            case 218:
            case 201:
                return ACS_ULCORNER;
            case 191:
            case 187:
                return ACS_URCORNER;
            case 192:
            case 200:
                return ACS_LLCORNER;
            case 217:
            case 188:
                return ACS_LRCORNER;
            case 194:
            case 203:
                return ACS_TTEE;
            case 193:
            case 202:
                return ACS_BTEE;
            case 195:
            case 204:
                return ACS_LTEE;
            case 180:
            case 185:
                return ACS_RTEE;
            case 197:
            case 206:
                return ACS_PLUS;
            case 24:
                return ACS_UARROW;
            case 25:
                return ACS_DARROW;
            case 26:
                return ACS_RARROW;
            case 27:
                return ACS_LARROW;
            default:
                return b >= 32 && b < 127 ? b : '?';
        }
    }

    int rows_ = 25, cols_ = 80;
    bool utf8_ = false, colours_ = false, active_ = false, backspace_is_ctrl_h_ = false;
    short next_pair_ = 1;
    std::map<uint8_t, short> pairs_;
    std::map<int, int> extended_;
    std::vector<Cell> shown_;
    struct Frame {
        std::vector<Cell> cells;
        int rows = 0, cols = 0, cur_row = 0, cur_col = 0, cursor = 0;
    };
    Frame last_;
};

}  // namespace

std::unique_ptr<Backend> make_ncurses_backend() {
    auto b = std::make_unique<NcursesBackend>();
    if (!b->init()) return nullptr;
    return b;
}

}  // namespace platform::term
