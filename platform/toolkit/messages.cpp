/*
 * Shows the toolkit's message windows, button questions and selection lists, and registers them as
 * routines callable by name. Text passes through message_lines, which converts and wraps it, then
 * fitted and centred size the window before it is drawn. Questions share button_box, and lists
 * share menu, on which parameter_menu and mark_menu loop. kom3 alone obeys the open
 * MessagesAfterLocks spans: while one is open its messages are queued, and the outermost span
 * shows them when it ends normally. kom3 also records the text it last showed, for
 * last_message_text.
 */
#include "platform/toolkit/messages.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/term/layout.h"
#include "platform/text/polish.h"
#include "platform/toolkit/statline.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

// The colour set of the message and button windows; a list takes its own from MenuOptions.
constexpr int kSmallSet = 36;

// maxcol() is the index of the last column, so a last column of 79 means a width of 80.
int screen_width() {
    return maxcol() + 1;
}

// Breaks a shown text into lines of at most width, at blanks where possible.
void wrap(const std::string& s, int width, std::vector<std::string>& out) {
    // An empty text still gives one empty line, which is how a caller gets a blank row. The width
    // must be at least 1, because each pass has to shorten rest for the loop to end.
    std::string rest = s;
    while (static_cast<int>(rest.size()) > width) {
        // The search includes position width itself, so a word that exactly fills the line stays
        // whole: "abc def" at width 3 is cut at 3 and gives "abc" and "def".
        size_t cut = rest.rfind(' ', width);
        // A blank at position 0 would give an empty line, so it is treated like no blank at all
        // and the text is cut at the full width.
        if (cut == std::string::npos || cut == 0) cut = width;
        out.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        // Drops just the blank the line was broken at; further blanks stay as indentation.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    out.push_back(rest);
}

// Corners of a window, frame included, as inclusive row and column numbers.
struct Box {
    int top, left, bottom, right;
};

Box centred(int inner_w, int inner_h) {
    // The 4 is the frame plus one blank on each side, and the 2 below is the frame's rows. On 80
    // columns with maxrow() 24, a text of 20 by 3 gets a 24 by 5 box: top 9, left 28, bottom 13,
    // right 51.
    int w = std::min(inner_w + 4, screen_width() - 2);
    int h = std::min(inner_h + 2, maxrow());
    int top = std::max(0, (maxrow() - h) / 2);
    int left = std::max(0, (screen_width() - w) / 2);
    return {top, left, top + h - 1, left + w - 1};
}

// The lines that fit `rows` rows of a window: when there are more, the first ones, "..." and
// the last one (the question or the closing line), so that none is written over the window's
// frame or its buttons.
std::vector<std::string> fitted(std::vector<std::string> lines, int rows) {
    // At least 2 rows are needed for "..." and the last line; fewer would make rows - 2 negative
    // before its cast to size_t.
    rows = std::max(rows, 2);
    if (static_cast<int>(lines.size()) <= rows) return lines;
    // The last line is taken out before resize drops it. Ten lines in 5 rows become the first
    // three, "..." and the tenth.
    std::string last = std::move(lines.back());
    lines.resize(static_cast<size_t>(rows - 2));
    lines.emplace_back("...");
    lines.push_back(std::move(last));
    return lines;
}

void put_centred(int row, const Box& b, const std::string& shown, uint8_t attr) {
    // Columns strictly between the frame's sides; a longer text is cut to them so that it cannot
    // overwrite the frame.
    int inner = b.right - b.left - 1;
    std::string s = shown.substr(0, std::max(0, inner));
    put_text(row, b.left + 1 + (inner - static_cast<int>(s.size())) / 2, s, attr);
}

// Buttons on one row, centred; the chosen one in the bar colour.
void draw_buttons(int row, const Box& b, const std::vector<std::string>& labels, int chosen) {
    int total = 0;
    // Each label counts two blanks painted around it and two columns of gap; the gap after the
    // last one is taken off below. "Tak" and "Nie" need 7 + 7 - 2 = 12 columns.
    for (const auto& l : labels) total += static_cast<int>(l.size()) + 2 + 2;
    total -= 2;
    int c = b.left + 1 + std::max(0, (b.right - b.left - 1 - total) / 2);
    for (size_t i = 0; i < labels.size(); ++i) {
        // chosen counts from 1 while i counts from 0.
        uint8_t attr = pair_attr(kSmallSet, static_cast<int>(i) + 1 == chosen ? 3 : 1);
        put_text(row, c, " " + labels[i] + " ", attr);
        c += static_cast<int>(labels[i].size()) + 4;
    }
    devpos(row, b.left + 1);
}

// Gives 0 for a blank text, which same_letter refuses, so a blank row or label never answers to a
// letter.
char first_letter(const std::string& shown) {
    for (char ch : shown)
        if (ch != ' ') return ch;
    return 0;
}

bool same_letter(int key, char letter) {
    // Codes outside 1 to 255 are not characters; the cast to char below would turn them into
    // unrelated letters.
    if (key <= 0 || key > 255 || !letter) return false;
    std::string a = text::_upper(std::string(1, static_cast<char>(key)));
    std::string b = text::_upper(std::string(1, letter));
    return a == b;
}

// Whether a row's text, from its first non-blank character, begins with the letters (case
// aside).
bool begins_with_letters(const std::string& shown, const std::string& letters) {
    // The length is checked from the first non-blank character, so a row shorter than the typed
    // letters cannot match on its beginning.
    const size_t at = shown.find_first_not_of(' ');
    if (at == std::string::npos || shown.size() - at < letters.size()) return false;
    return text::_upper(shown.substr(at, letters.size())) == text::_upper(letters);
}

// A question or choice window with buttons; returns the chosen 1-based button or 0 (Esc).
int button_box(const std::vector<std::string>& all_lines, const std::vector<std::string>& labels,
               int chosen, const std::vector<int>& yes_keys = {},
               const std::vector<int>& no_keys = {}) {
    // The 4 rows held back are the frame, the button row and a blank row above it. With maxrow()
    // 24, 20 text lines make a box of exactly 24 rows.
    const std::vector<std::string> lines = fitted(all_lines, maxrow() - 4);
    int w = 0;
    for (const auto& l : lines) w = std::max(w, static_cast<int>(l.size()));
    int bw = 0;
    for (const auto& l : labels) bw += static_cast<int>(l.size()) + 4;
    w = std::max(w, bw);
    Box b = centred(w, static_cast<int>(lines.size()) + 2);
    ColourSetGuard colours{Value(kSmallSet)};
    WindowGuard win(_rozwin(-2, b.top, b.left, b.bottom, b.right, "", Value(kSmallSet)));
    for (size_t i = 0; i < lines.size(); ++i)
        put_centred(b.top + 1 + static_cast<int>(i), b, lines[i], pair_attr(kSmallSet, 1));
    int brow = b.bottom - 1;
    int n = static_cast<int>(labels.size());
    // A preselection outside the buttons is moved to the nearest one; max(1, n) keeps the upper
    // bound from falling below the lower, which std::clamp requires.
    chosen = std::clamp(chosen, 1, std::max(1, n));
    int old_cursor = setcursor(0);
    // Restores the cursor on every way out, exceptions included. Being declared after win, it is
    // destroyed first, so the cursor is set back before the window guard ends.
    struct CursorBack {
        int c;
        ~CursorBack() { setcursor(c); }
    } cursor_back{old_cursor};
    for (;;) {
        draw_buttons(brow, b, labels, chosen);
        int k = wait_key();
        // These lists are tried before the switch and answer with fixed positions, so a caller
        // that passes them must put the yes button first and the no button second.
        if (std::find(yes_keys.begin(), yes_keys.end(), k) != yes_keys.end()) return 1;
        if (std::find(no_keys.begin(), no_keys.end(), k) != no_keys.end()) return 2;
        switch (k) {
            case K_ESC:
                return 0;
            case K_ENTER:
            case K_CTRL_W:
                return chosen;
            case K_LEFT:
            case K_SH_TAB:
            case K_UP:
                // Moving past either end wraps round to the other button.
                chosen = chosen > 1 ? chosen - 1 : n;
                break;
            case K_RIGHT:
            case K_TAB:
            case K_DOWN:
                chosen = chosen < n ? chosen + 1 : 1;
                break;
            default:
                // With no yes_keys, a button is picked by its first letter; when two begin alike,
                // the first one wins.
                if (yes_keys.empty())
                    for (int i = 0; i < n; ++i)
                        if (same_letter(k, first_letter(labels[i]))) {
                            set_lastkey(k);
                            return i + 1;
                        }
                break;
        }
    }
}

}  // namespace

std::vector<std::string> message_lines(const Value& text) {
    std::vector<std::string> out;
    // Leaves room for the frame and margins: 72 columns on a screen of 80.
    int width = screen_width() - 8;
    // Each element is wrapped by itself and so starts a new line. Texts go through screen_form
    // before wrapping, so that widths are measured on the form shown. Nil gives no lines at all.
    if (text.is_array()) {
        for (const Value& v : text.arr())
            wrap(screen_form(v.is_char() ? v.str() : to_display(v)), width, out);
    } else if (text.is_char()) {
        wrap(screen_form(text.str()), width, out);
    } else if (!text.is_nil()) {
        wrap(to_display(text), width, out);
    }
    return out;
}

// One and a half seconds plus one for every 15 letters, at most 8: 60 letters give 5.5 seconds.
// Trailing blanks do not count.
double reading_seconds(const std::vector<std::string>& lines) {
    size_t letters = 0;
    for (const auto& l : lines) letters += rtrim(l).size();
    return std::min(8.0, 1.5 + static_cast<double>(letters) / 15.0);
}

namespace {
// Held in a function so that it is constructed on first use, even by a message shown during static
// initialisation.
std::string& last_message() {
    static std::string text;
    return text;
}
}  // namespace

std::string last_message_text() {
    return last_message();
}

namespace {

// The arguments of a kom3 call put off until the spans end; its time limit is kept so that it
// behaves then as it would have at once.
struct KeptMessage {
    Value lines;
    int seconds;
};
// Number of spans now open. Spans may nest, and messages are shown only when this returns to 0.
int g_spans_after_locks = 0;
std::vector<KeptMessage>& kept_messages() {
    static std::vector<KeptMessage> kept;
    return kept;
}

}  // namespace

MessagesAfterLocks::MessagesAfterLocks() {
    // Must be matched by exactly one decrement, in tell or in the destructor; open_ records
    // whether that has happened.
    ++g_spans_after_locks;
}

MessagesAfterLocks::~MessagesAfterLocks() {
    if (!open_) return;
    // While an exception unwinds the stack no message may stop to wait for a key, so the span
    // closes silently. The kept messages are dropped only by the outermost span; an inner one
    // leaves them for the spans still open.
    if (std::uncaught_exceptions() > 0) {
        open_ = false;
        if (--g_spans_after_locks == 0) kept_messages().clear();
        return;
    }
    // An exception leaving a destructor would end the program.
    try {
        tell();
    } catch (...) {
        // Only messages: the span ends whatever they do.
    }
}

void MessagesAfterLocks::tell() {
    if (!open_) return;
    // Cleared first, so that a second tell or the later destructor does not count this span down
    // twice.
    open_ = false;
    if (--g_spans_after_locks > 0) return;
    std::vector<KeptMessage> kept;
    // The queue is emptied before anything is shown, so that a span opened while a message is up
    // fills a fresh list and not the one being walked.
    kept.swap(kept_messages());
    for (const KeptMessage& m : kept) kom3(m.lines, 0, 0, m.seconds);
}

// Returns the key that closed the window, or 0 when time ran out or the message was only queued,
// so a caller inside a span learns nothing from the result. seconds is a minimum: 3 with 90
// letters stays for 1.5 + 6 = 7.5 seconds. The two unnamed parameters have no effect.
int kom3(const Value& lines, int, int, int seconds) {
    if (g_spans_after_locks > 0) {
        kept_messages().push_back({lines, seconds});
        return 0;
    }
    std::vector<std::string> shown = fitted(message_lines(lines), maxrow() - 2);
    // Joins the lines as shown, trimmed and without blank ones, into a single line: "A", "" and
    // "B" become "A B". A message still queued has not reached this point and is not recorded.
    std::string& last = last_message();
    last.clear();
    for (const std::string& l : shown) {
        const std::string t = alltrim(l);
        if (t.empty()) continue;
        last += (last.empty() ? "" : " ") + t;
    }
    int w = 0;
    for (const auto& l : shown) w = std::max(w, static_cast<int>(l.size()));
    Box b = centred(w, static_cast<int>(shown.size()));
    ColourSetGuard colours{Value(kSmallSet)};
    WindowGuard win(_rozwin(-2, b.top, b.left, b.bottom, b.right, "", Value(kSmallSet)));
    for (size_t i = 0; i < shown.size(); ++i)
        put_centred(b.top + 1 + static_cast<int>(i), b, shown[i], pair_attr(kSmallSet, 1));
    devpos(b.bottom, b.right);
    // Without a time limit the closing key is used up here and reaches the caller only as the
    // result.
    if (seconds <= 0) return wait_key();
    // A timed message is often closed by the next key of a user working ahead: the key is
    // given back, so that what the message stood over does its work once the message is gone
    // (a field takes a printable key as typed, a list runs its key); Enter and Esc only close
    // the message.
    const int k = e_inkey(std::max(static_cast<double>(seconds), reading_seconds(shown)));
    if (k != 0 && k != K_ESC && k != K_ENTER) give_back(k);
    return k;
}

// Returns without waiting and leaves the window on the screen; the caller owns the returned value
// and needs it to close the window. Unlike kom3, it is neither queued by a span nor recorded as
// the last message.
Value kom4(const Value& text) {
    std::vector<std::string> shown = fitted(message_lines(text), maxrow() - 2);
    int w = 0;
    for (const auto& l : shown) w = std::max(w, static_cast<int>(l.size()));
    Box b = centred(w, static_cast<int>(shown.size()));
    Value saved = _rozwin(-2, b.top, b.left, b.bottom, b.right, "", Value(kSmallSet));
    for (size_t i = 0; i < shown.size(); ++i)
        put_centred(b.top + 1 + static_cast<int>(i), b, shown[i], pair_attr(kSmallSet, 1));
    // No key wait follows here, so the screen is brought up to date explicitly.
    refresh();
    return saved;
}

// Like kom4, it hands the open window to the caller, but with a title, left-aligned lines and a
// row of the caller's choice.
Value kom5(const Value& lines, int top, int, std::string_view title) {
    std::vector<std::string> shown = fitted(message_lines(lines), maxrow() - 2);
    int w = shown_width(title) + 2;
    for (const auto& l : shown) w = std::max(w, static_cast<int>(l.size()));
    Box b = centred(w, static_cast<int>(shown.size()));
    // The wanted row is used only if the whole box still fits above the screen's end; otherwise
    // the box stays centred.
    if (top > 0 && b.bottom - b.top + top <= maxrow()) {
        // bottom is moved first because the shift is measured from the old top: a box on rows 9 to
        // 13 asked for at 3 becomes 3 to 7.
        b.bottom += top - b.top;
        b.top = top;
    }
    Value saved = _rozwin(-2, b.top, b.left, b.bottom, b.right, title, Value(kSmallSet));
    for (size_t i = 0; i < shown.size(); ++i)
        put_text(b.top + 1 + static_cast<int>(i), b.left + 2, shown[i], pair_attr(kSmallSet, 1));
    refresh();
    return saved;
}

bool decyzja(bool lDefault, const Value& cQuestion, int, int, const Value& aLines) {
    std::vector<std::string> lines = message_lines(aLines);
    // The question goes last because fitted always keeps the last line, however many lines come
    // before it.
    for (auto& q : message_lines(cQuestion)) lines.push_back(q);
    int r = button_box(lines, {"Tak", "Nie"}, lDefault ? 1 : 2, {'T', 't', 'Y', 'y'}, {'N', 'n'});
    // Esc gives 0 and so means no, even when yes is the default.
    return r == 1;
}

// Returns the 1-based button, or 0 for Esc. Here aLines follow the text, the reverse of decyzja,
// and the buttons answer to their first letters.
int _alert(const Value& cText, const Value& aButtons, int nPreselected, const Value&,
           const Value& aLines, bool) {
    std::vector<std::string> lines = message_lines(cText);
    for (auto& l : message_lines(aLines)) lines.push_back(l);
    std::vector<std::string> labels;
    if (aButtons.is_array())
        for (const Value& v : aButtons.arr()) labels.push_back(screen_form(v.as_str()));
    // Without a label there would be nothing to choose, so a single button is supplied.
    if (labels.empty()) labels.push_back("Ok");
    return button_box(lines, labels, nPreselected);
}

// Shows the list again after each choice until Esc or until on_choice returns false. rows is read
// afresh on every round, so a callback that changes the caller's vector sees the new texts shown.
void parameter_menu(std::vector<std::string>& rows, MenuOptions o,
                    const std::function<bool(int, int&)>& on_choice) {
    for (;;) {
        int choice = 0;
        {
            // The braces end this help line before on_choice runs.
            StatlineGuard help("Enter-Potwierdzenie,Esc-Rezygnacja");
            choice = menu(rows, o);
        }
        if (choice == 0) return;
        // Unless on_choice sets another row, the list comes back on the one just chosen.
        int next = choice;
        if (!on_choice(choice, next)) return;
        o.current = next;
    }
}

// Returns the 1-based row, or 0 for Esc, an empty list or one with no selectable row. An extra key
// also returns the current row, so the caller must ask lastkey() which key ended the list.
int menu(const std::vector<std::string>& rows, const MenuOptions& o) {
    int n = static_cast<int>(rows.size());
    if (n == 0) return 0;
    std::vector<std::string> shown;
    int w = shown_width(o.title) + 2;
    for (const auto& r : rows) {
        shown.push_back(screen_form(r));
        w = std::max(w, static_cast<int>(shown.back().size()));
    }
    // Rows beyond the end of o.selectable can be chosen, so an empty vector allows them all.
    auto selectable = [&](int i) {
        return i >= 1 && i <= n &&
               (static_cast<size_t>(i - 1) >= o.selectable.size() || o.selectable[i - 1]);
    };
    // Longer lists scroll. With maxrow() 24 at most 21 rows show, and a wanted top of 2 becomes 1,
    // so that the frame ends on row 23 and the last screen row stays free.
    int visible = std::min(n, maxrow() - 3);
    int left = o.left >= 0 ? o.left : std::max(0, (screen_width() - w - 4) / 2);
    int right = std::min(maxcol(), left + w + 3);
    // A window cut short at the right edge is moved left to regain its width: left 70 with w 20
    // and maxcol() 79 becomes 56.
    if (right - left < w + 3) left = std::max(0, right - w - 3);
    int top = o.top >= 0 ? o.top : std::max(0, (maxrow() - visible - 2) / 2);
    if (top + visible + 1 > maxrow() - 1) top = std::max(0, maxrow() - 2 - visible);
    int bottom = top + visible + 1;
    if (o.used_left) *o.used_left = left;

    ColourSetGuard colours{Value(o.colour_set)};
    WindowGuard win(_rozwin(-2, top, left, bottom, right, o.title, Value(o.colour_set)));
    int inner = right - left - 1;
    int cur = std::clamp(o.current, 1, n);
    // Looks downwards first, then upwards: if row 4 of 4 is barred and row 3 is not, the list
    // opens on 3. From here on cur is always a selectable row.
    if (!selectable(cur)) {
        int i = cur;
        while (i <= n && !selectable(i)) ++i;
        if (i > n) {
            i = cur;
            while (i >= 1 && !selectable(i)) --i;
        }
        if (i < 1) return 0;  // nothing can be chosen
        cur = i;
    }
    // The row shown at the top of the window; draw moves it just far enough to keep cur in sight.
    int first = 1;
    int old_cursor = setcursor(0);
    struct CursorBack {
        int c;
        ~CursorBack() { setcursor(c); }
    } cursor_back{old_cursor};

    auto draw = [&] {
        if (cur < first) first = cur;
        // With 21 visible rows and cur 25, first becomes 5 and rows 5 to 25 are shown.
        if (cur >= first + visible) first = cur - visible + 1;
        dispbegin();
        // The rows are a list's: a form may edit one of them in place.
        layout::Untracked untracked;
        for (int i = 0; i < visible; ++i) {
            int k = first + i;
            std::string line = " " + shown[k - 1];
            // Padding to the full inner width lets the bar span the window and wipes what a longer
            // row left there.
            line.resize(inner, ' ');
            int pair = k == cur ? 3 : (selectable(k) ? 1 : 7);
            put_text(top + 1 + i, left + 1, line, pair_attr(o.colour_set, pair));
        }
        if (n > visible) {
            scroll_mark(top, right - 1, first > 1 ? 24 : 0, pair_attr(o.colour_set, 6));
            scroll_mark(bottom, right - 1, first + visible <= n ? 25 : 0,
                        pair_attr(o.colour_set, 6));
        }
        devpos(top + 1 + cur - first, left + 1);
        dispend();
    };
    // Finds the next selectable row in one direction, or stays at from. Home and End start from 0
    // and n + 1, outside the list, and still land on a row because at least one is selectable.
    auto step = [&](int from, int dir) {
        for (int i = from + dir; i >= 1 && i <= n; i += dir)
            if (selectable(i)) return i;
        return from;
    };
    std::string typed;  // the letters typed in a row, while rows begin with them
    for (;;) {
        draw();
        int k = wait_key(draw);
        // Extra keys come before the list's own keys, so a caller can take over even Esc, as
        // run_menu does, and still get the current row back.
        if (std::find(o.extra_keys.begin(), o.extra_keys.end(), k) != o.extra_keys.end()) break;
        if (k <= 32 || k > 255) typed.clear();
        switch (k) {
            case K_ESC:
                return 0;
            case K_ENTER:
                // Hands the open window to the caller; otherwise win would close it on return. Esc
                // leaves o.keep unwritten.
                if (o.keep) *o.keep = win.release();
                return cur;
            case K_UP:
                cur = step(cur, -1);
                break;
            case K_DOWN:
                cur = step(cur, 1);
                break;
            case K_HOME:
            case K_CTRL_PGUP:
                cur = step(0, 1);
                break;
            case K_END:
            case K_CTRL_PGDN:
                cur = step(n + 1, -1);
                break;
            case K_PGUP:
                // One row less than a page, counted in selectable rows; at either end step simply
                // stays put.
                for (int i = 0; i < visible - 1; ++i) cur = step(cur, -1);
                break;
            case K_PGDN:
                for (int i = 0; i < visible - 1; ++i) cur = step(cur, 1);
                break;
            default: {
                if (k <= 32 || k > 255) break;
                // Letters typed one after another seek the row beginning with all of them ("Zm"
                // finds "Zm" past "Zd"); a letter that no row continues leaves the cursor where it
                // is, and the next one starts afresh. A first letter, or the same letter again,
                // steps to the next row beginning with it.
                const bool again = typed.size() == 1 && same_letter(k, typed[0]);
                if (!typed.empty() && !again) {
                    const std::string longer = typed + static_cast<char>(k);
                    // Cleared before the search, so that it stays empty when no row matches.
                    typed.clear();
                    // Starts at the current row, which may already continue the letters, whereas
                    // the first-letter search below starts one row further on. Both wrap round:
                    // from row 5 of 5, a distance of 1 gives 4 + 1 = 5, and 5 % 5 + 1 is row 1.
                    for (int d = 0; d < n; ++d) {
                        int i = (cur - 1 + d) % n + 1;
                        if (selectable(i) && begins_with_letters(shown[i - 1], longer)) {
                            cur = i;
                            typed = longer;
                            break;
                        }
                    }
                    break;
                }
                for (int d = 1; d <= n; ++d) {
                    int i = (cur - 1 + d) % n + 1;
                    if (selectable(i) && same_letter(k, first_letter(shown[i - 1]))) {
                        cur = i;
                        typed = std::string(1, static_cast<char>(k));
                        break;
                    }
                }
                break;
            }
        }
    }
    if (o.keep) *o.keep = win.release();
    return cur;
}

// --- routines callable by name -------------------------------------------------------------

std::optional<std::vector<bool>> mark_menu(const std::vector<std::string>& rows, MenuOptions o,
                                           const std::vector<bool>& initial) {
    StatlineGuard help("Spacja/Enter-Zaznaczenie,Ctrl_W-Akceptacja,Esc-Rezygnacja");
    std::vector<bool> marked(rows.size(), false);
    // A shorter initial leaves the remaining rows unmarked, and surplus entries are ignored.
    for (size_t i = 0; i < marked.size() && i < initial.size(); ++i) marked[i] = initial[i];
    o.extra_keys.push_back(term::K_SPACE);
    o.extra_keys.push_back(term::K_CTRL_W);
    for (;;) {
        std::vector<std::string> shown;
        shown.reserve(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) shown.push_back((marked[i] ? "*" : " ") + rows[i]);
        const int k = menu(shown, o);
        // Giving up returns no value, which differs from accepting with nothing marked: that
        // returns a vector of false.
        if (k == 0) return std::nullopt;
        // menu returns a row for Enter, Space and Ctrl_W alike, so only the last key tells
        // accepting from marking.
        if (term::lastkey() == term::K_CTRL_W) return marked;
        marked[static_cast<size_t>(k - 1)] = !marked[static_cast<size_t>(k - 1)];
        o.current = k;
    }
}

namespace {

// Fractions are cut off; an argument that is not a number takes the fallback.
int num(const Value& v, int fallback = 0) {
    return v.is_num() ? static_cast<int>(v.num()) : fallback;
}

const expr::Registrar reg_kom3("KOM3",
                               [](expr::Args& a) { return Value(kom3(a[0], 0, 0, num(a[3]))); });
const expr::Registrar reg_kom4("KOM4", [](expr::Args& a) { return kom4(a[0]); });
// The row is passed as 0, so a window opened through this routine is always centred.
const expr::Registrar reg_kom5("KOM5",
                               [](expr::Args& a) { return kom5(a[0], 0, 0, a[3].as_str()); });
const expr::Registrar reg_decyzja("DECYZJA", [](expr::Args& a) {
    return Value(decyzja(a[0].as_log(), a[1], 0, 0, a[4]));
});
const expr::Registrar reg__alert("_ALERT", [](expr::Args& a) {
    return Value(_alert(a[0], a[1], num(a[2], 1), a[3], a[4], a[5].as_log()));
});
const expr::Registrar reg_menu("MENU", [](expr::Args& a) {
    std::vector<std::string> rows;
    if (a[0].is_array())
        for (const Value& v : a[0].arr()) rows.push_back(v.as_str());
    MenuOptions o;
    o.top = num(a[1], -1);
    // -1 asks menu to centre the list. The column is read here and may be overwritten below, when
    // the argument was passed by reference.
    o.left = num(a[2], -1);
    o.current = num(a[3], 1);
    // The window is left open only for a caller that passed a variable to receive it.
    if (a.by_ref(4)) o.keep = &a[4];
    if (a[7].is_array())
        for (const Value& v : a[7].arr()) o.selectable.push_back(!v.is_log() || v.log());
    o.title = a[10].as_str();
    o.colour_set = num(a[11], 36);
    if (a[15].is_array())
        for (const Value& v : a[15].arr())
            if (v.is_num()) o.extra_keys.push_back(static_cast<int>(v.num()));
    int used_left = 0;
    o.used_left = &used_left;
    int r = menu(rows, o);
    if (a.by_ref(2)) a[2] = Value(used_left);
    return Value(r);
});

}  // namespace

}  // namespace platform::tk
