/*
 * Holds the text screen in memory as a grid of cells and shows it through a replaceable backend.
 * Output routines write cells and mark the screen dirty; the device sees them when refresh()
 * presents the whole grid, which it declines to do while a dispbegin() is open. Installing a
 * backend resizes and clears the grid, so it belongs before any drawing. Beside the grid, an
 * optional watch records which write owns each cell and reports text partly covering other text.
 * The virtual backend's key script is played here too.
 */
#include "platform/term/console.h"
#include "platform/term/layout.h"

#include <unistd.h>

#include <algorithm>

#include "platform/core/numfmt.h"
#include "platform/term/colour.h"
#include "platform/term/cp852.h"

namespace platform::term {

namespace {

// cells runs row by row and must hold rows * cols entries. row and col are the cursor, which may
// lie off the screen; disp counts the open dispbegin() calls.
struct Screen {
    int rows = 25;
    int cols = 80;
    std::vector<Cell> cells = std::vector<Cell>(25 * 80);
    int row = 0, col = 0;
    int cursor = 1;
    int disp = 0;
    bool dirty = true;
    std::unique_ptr<Backend> backend;
};

Screen& scr() {
    static Screen s;
    return s;
}

bool inside(int r, int c) {
    const Screen& s = scr();
    return r >= 0 && c >= 0 && r < s.rows && c < s.cols;
}

// No bounds check: callers clip or test first, since a column past the edge would land in the next
// row.
Cell& at(int r, int c) {
    Screen& s = scr();
    return s.cells[static_cast<size_t>(r) * s.cols + c];
}

// --- the layout watch --------------------------------------------------------------------

enum Writer : uint8_t { kNobody = 0, kLabel = 1, kField = 2 };
// len is the length of the whole text, including any part cut off at the screen's edge.
struct Owner {
    uint8_t kind = kNobody;
    int16_t row = 0, col = 0;  // where the write began
    int16_t len = 0;           // and its length
};
// writer is kept up even while the watch is off, so a scope opened before watching starts still
// counts.
struct Watch {
    bool on = false;
    int writer = kLabel;
    std::vector<Owner> owners;
    std::vector<std::string> overlaps;
};
Watch& watch() {
    static Watch w;
    return w;
}
// When the grid's size has changed, ownership starts over with every cell free, which keeps the
// index valid.
Owner& owner(int r, int c) {
    Watch& w = watch();
    const size_t n = static_cast<size_t>(scr().rows) * scr().cols;
    if (w.owners.size() != n) w.owners.assign(n, Owner{});
    return w.owners[static_cast<size_t>(r) * scr().cols + c];
}
// The cells of a rectangle belong to nobody (cleared, framed or restored).
void disown(int top, int left, int bottom, int right) {
    if (!watch().on) return;
    for (int r = std::max(top, 0); r <= std::min(bottom, scr().rows - 1); ++r)
        for (int c = std::max(left, 0); c <= std::min(right, scr().cols - 1); ++c)
            owner(r, c) = Owner{};
}
const char* writer_name(int kind) {
    return kind == kField ? "field" : "label";
}

// A rectangle wholly off the screen comes out inverted, so loops over it do nothing.
void clip(int& top, int& left, int& bottom, int& right) {
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, scr().rows - 1);
    right = std::min(right, scr().cols - 1);
}

}  // namespace

// --- backends ----------------------------------------------------------------------------

Placement place_screen(int rows, int cols, int trows, int tcols) {
    // A 25 x 80 screen on a 43 x 132 terminal gets offsets 9 and 26; a smaller terminal gives 0.
    return Placement{
        rows, cols, trows, tcols, std::max(0, (trows - rows) / 2), std::max(0, (tcols - cols) / 2)};
}

// With 25 rows on a terminal of 20, rows 0 to 18 stay in place, row 24 goes to row 19, and rows 19
// to 23 are hidden.
int Placement::term_row(int r) const {
    if (r < 0 || r >= rows || trows <= 0) return -1;
    if (trows >= rows) return row_off + r;
    if (r == rows - 1) return trows - 1;
    return r < trows - 1 ? r : -1;
}

int Placement::term_col(int c) const {
    if (c < 0 || c >= cols) return -1;
    const int tc = col_off + c;
    return tc < tcols ? tc : -1;
}

// Take a script of an action, a pause and key 13: a look stops at the action, a read of 100 ms
// runs it and stops at the pause, and a read without limit passes the pause and returns 13.
std::optional<int> VirtualBackend::read_key(int timeout_ms) {
    while (!script_.empty()) {
        const Step& front = script_.front();
        if ((front.fn && timeout_ms == 0) || (front.pause && timeout_ms >= 0)) return std::nullopt;
        // The step leaves the queue before its action runs, so an action can add steps or read
        // keys without being run twice.
        Step step = std::move(script_.front());
        script_.pop_front();
        if (step.pause) continue;
        if (step.fn) {
            step.fn();
            continue;
        }
        return step.key;
    }
    if (timeout_ms < 0) throw ScriptEnded();
    return std::nullopt;
}

VirtualBackend& VirtualBackend::key(int code) {
    script_.push_back(Step{code, nullptr});
    return *this;
}

VirtualBackend& VirtualBackend::keys(std::initializer_list<int> codes) {
    for (int c : codes) key(c);
    return *this;
}

VirtualBackend& VirtualBackend::type(std::string_view utf8) {
    // Cast through uint8_t so that bytes from 128 up do not become negative key codes where char
    // is signed.
    for (char b : utf8_to_cp852(utf8)) key(static_cast<uint8_t>(b));
    return *this;
}

VirtualBackend& VirtualBackend::action(std::function<void()> fn) {
    script_.push_back(Step{0, std::move(fn)});
    return *this;
}

VirtualBackend& VirtualBackend::pause() {
    script_.push_back(Step{0, nullptr, true});
    return *this;
}

// Forgets open dispbegin() calls and all ownership but keeps the cursor shape. Nothing is
// presented yet.
void reset_screen(int rows, int cols) {
    Screen& s = scr();
    s.rows = std::max(rows, 25);
    s.cols = std::max(cols, 80);
    s.cells.assign(static_cast<size_t>(s.rows) * s.cols, Cell{' ', standard_attr()});
    watch().owners.assign(s.cells.size(), Owner{});
    s.row = s.col = 0;
    s.disp = 0;
    s.dirty = true;
}

// The backend must not be null, as its size is read at once. The old one gives the terminal back
// before it is destroyed.
void install_backend(std::unique_ptr<Backend> b) {
    Screen& s = scr();
    if (s.backend) s.backend->suspend();
    s.backend = std::move(b);
    reset_screen(s.backend->rows(), s.backend->cols());
}

// The reference lasts until another backend is installed or end_console() runs.
VirtualBackend& install_virtual(int rows, int cols) {
    auto vb = std::make_unique<VirtualBackend>(rows, cols);
    VirtualBackend& ref = *vb;
    install_backend(std::move(vb));
    return ref;
}

Backend& backend() {
    if (!scr().backend) install_virtual();
    return *scr().backend;
}

// On the virtual console the script is empty, so a read without limit raises ScriptEnded instead
// of hanging.
void start_console() {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        if (auto b = make_ncurses_backend()) {
            install_backend(std::move(b));
            return;
        }
    }
    install_virtual();
}

// Clearing the pointer makes a second call do nothing; a later backend() call installs a virtual
// console.
void end_console() {
    Screen& s = scr();
    if (s.backend) {
        s.backend->suspend();
        s.backend.reset();
    }
}

// --- output ------------------------------------------------------------------------------

int maxrow() {
    return scr().rows - 1;
}
int maxcol() {
    return scr().cols - 1;
}
int row() {
    return scr().row;
}
int col() {
    return scr().col;
}

// The position is not checked: put_text() cuts off what falls outside.
void devpos(int r, int c) {
    scr().row = r;
    scr().col = c;
}

void setpos(int r, int c) {
    devpos(r, c);
}

// Notes the first cell of a write that covers part of another's text (see layout::watch): a
// write that covers the other one whole replaces it, as a form does when it shows a field's
// value in place of the field; a write that leaves a cell's character as it was covers nothing
// there.
void note_overlap(int r, int c0, std::string_view text) {
    // With a label "Name:" at column 10, a field "ABC" written at 12 is reported at column 12,
    // over the label from 10. A write starting where the old one began is a redraw and is not
    // reported, even if shorter.
    Watch& w = watch();
    const int kind = w.writer;
    const int end = c0 + static_cast<int>(text.size());
    for (int i = 0, c = c0; i < static_cast<int>(text.size()) && c < scr().cols; ++i, ++c) {
        if (c < 0) continue;
        const Owner o = owner(r, c);
        const uint8_t old = at(r, c).ch, ch = static_cast<uint8_t>(text[static_cast<size_t>(i)]);
        // A cell given the character it shows already is not covered: a value redrawn over
        // itself, a character at a time or from a wider write.
        if (o.kind == kNobody || (o.row == r && o.col == c0) || old == ' ' || ch == old) continue;
        // A write over columns 8 to 19 has end 20; an old text at 10 of length 5 ends at 15 and so
        // is replaced whole.
        if (o.col >= c0 && o.col + o.len <= end) continue;  // replaced whole
        // A label's blanks cover nothing, but a field's blanks do, since they wipe out what was
        // there.
        const bool covered = (kind == kField && o.kind == kLabel) ||
                             (kind == kLabel && o.kind == kField && ch != ' ') ||
                             (kind == kField && o.kind == kField) ||
                             (kind == kLabel && o.kind == kLabel && ch != ' ');
        if (!covered) continue;
        // The old text is quoted from the screen itself, so its width is held to the screen's
        // right edge.
        const int width = std::min<int>(scr().cols - o.col, std::max<int>(o.len, 1));
        w.overlaps.push_back("row " + std::to_string(r) + ", column " + std::to_string(c) + ": " +
                             writer_name(kind) + " \"" + cp852_to_utf8(text) + "\" (from " +
                             std::to_string(c0) + ") over " + writer_name(o.kind) + " \"" +
                             text_at(o.row, o.col, width) + "\" (from " + std::to_string(o.col) +
                             ")");
        return;
    }
}

// Text starting left of the screen loses its first characters: "ABCD" at column -2 shows "CD" at
// column 0. The cursor is not moved.
void put_text(int r, int c, std::string_view text, uint8_t attr) {
    if (r < 0 || r >= scr().rows) return;
    Watch& w = watch();
    // Must come before the loop, which overwrites the characters and owners the check compares
    // with.
    if (w.on && w.writer != kNobody) note_overlap(r, c, text);
    const int c0 = c;
    for (char ch : text) {
        if (c >= scr().cols) break;
        if (c >= 0) {
            at(r, c) = Cell{static_cast<uint8_t>(ch), attr};
            if (w.on)
                owner(r, c) = Owner{static_cast<uint8_t>(w.writer), static_cast<int16_t>(r),
                                    static_cast<int16_t>(c0), static_cast<int16_t>(text.size())};
        }
        ++c;
    }
    scr().dirty = true;
}

namespace layout {

// Turning the watch on or off also drops earlier owners and reports, so text already on the screen
// counts as nobody's.
void watch(bool on) {
    Watch& w = term::watch();
    w.on = on;
    w.owners.assign(static_cast<size_t>(scr().rows) * scr().cols, Owner{});
    w.overlaps.clear();
}
bool watching() {
    return term::watch().on;
}
// The swap leaves the list empty, so each overlap is handed out once.
std::vector<std::string> take_overlaps() {
    std::vector<std::string> out;
    out.swap(term::watch().overlaps);
    return out;
}
// The previous writer is saved and put back by the destructor, so scopes can nest.
AsField::AsField() : before_(term::watch().writer) {
    term::watch().writer = kField;
}
AsField::~AsField() {
    term::watch().writer = before_;
}
// Writes made in this scope are not checked, and while watching they leave their cells owned by
// nobody.
Untracked::Untracked() : before_(term::watch().writer) {
    term::watch().writer = kNobody;
}
Untracked::~Untracked() {
    term::watch().writer = before_;
}

}  // namespace layout

// The cursor moves by the full length, even past the right edge. A colour without a background
// keeps the standard one's.
void devout(std::string_view text, std::string_view colour) {
    uint8_t attr = colour.empty() ? standard_attr() : parse_colour(colour, standard_attr());
    put_text(scr().row, scr().col, text, attr);
    scr().col += static_cast<int>(text.size());
}

void devout_value(const Value& v, std::string_view colour) {
    devout(std::string_view(to_display(v)), colour);
}

void devoutpict(const Value& v, std::string_view picture, std::string_view colour) {
    devout(std::string_view(transform(v, picture)), colour);
}

void fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr) {
    clip(top, left, bottom, right);
    disown(top, left, bottom, right);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) at(r, c) = Cell{ch, attr};
    scr().dirty = true;
}

// Positive n moves text up, negative down, and 0 or a full height clears. With rows 5 to 10 and n
// = 2, row 5 takes row 7, row 8 takes row 10, and rows 9 and 10 go blank.
void scroll(int top, int left, int bottom, int right, int n) {
    clip(top, left, bottom, right);
    if (top > bottom || left > right) return;
    disown(top, left, bottom, right);
    int height = bottom - top + 1;
    Cell blank{' ', standard_attr()};
    if (n == 0 || n >= height || -n >= height) {
        fill(top, left, bottom, right, ' ', blank.attr);
        return;
    }
    // Rows are copied from the side the text moves towards, so each source row is read before it
    // is overwritten.
    if (n > 0) {
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c) at(r, c) = r + n <= bottom ? at(r + n, c) : blank;
    } else {
        for (int r = bottom; r >= top; --r)
            for (int c = left; c <= right; ++c) at(r, c) = r + n >= top ? at(r + n, c) : blank;
    }
    scr().dirty = true;
}

void cls() {
    fill(0, 0, maxrow(), maxcol(), ' ', standard_attr());
    devpos(0, 0);
}

// The frame runs clockwise from the top left corner: 0 corner, 1 top, 2 corner, 3 right, 4 corner,
// 5 bottom, 6 corner, 7 left. A ninth character fills the inside; without it the inside stays,
// though its cells lose their owners.
void dispbox(int top, int left, int bottom, int right, std::string_view frame, uint8_t attr) {
    if (frame.size() < 8 || bottom < top || right < left) return;
    auto b = [&](int i) { return static_cast<uint8_t>(frame[i]); };
    disown(top, left, bottom, right);
    dispbegin();
    if (frame.size() > 8 && bottom - top >= 2 && right - left >= 2)
        fill(top + 1, left + 1, bottom - 1, right - 1, b(8), attr);
    // Each cell is tested instead of clipping the box, so a box partly off the screen loses that
    // edge and does not have it moved inwards.
    for (int c = left + 1; c < right; ++c) {
        if (inside(top, c)) at(top, c) = Cell{b(1), attr};
        if (inside(bottom, c)) at(bottom, c) = Cell{b(5), attr};
    }
    for (int r = top + 1; r < bottom; ++r) {
        if (inside(r, left)) at(r, left) = Cell{b(7), attr};
        if (inside(r, right)) at(r, right) = Cell{b(3), attr};
    }
    if (inside(top, left)) at(top, left) = Cell{b(0), attr};
    if (inside(top, right)) at(top, right) = Cell{b(2), attr};
    if (inside(bottom, right)) at(bottom, right) = Cell{b(4), attr};
    if (inside(bottom, left)) at(bottom, left) = Cell{b(6), attr};
    scr().dirty = true;
    dispend();
}

int setcursor() {
    return scr().cursor;
}

// Shapes outside 0 to 4 are clamped; the old shape is returned so that a caller can put it back.
int setcursor(int shape) {
    int old = scr().cursor;
    scr().cursor = std::clamp(shape, 0, 4);
    scr().dirty = true;
    return old;
}

void dispbegin() {
    ++scr().disp;
}

// Only the outermost call refreshes; one without a matching dispbegin() does nothing.
void dispend() {
    if (scr().disp > 0 && --scr().disp == 0) refresh();
}

int dispcount() {
    return scr().disp;
}

void refresh() {
    Screen& s = scr();
    if (s.disp > 0) return;
    backend().present(s.cells, s.rows, s.cols, s.row, s.col, s.cursor);
    s.dirty = false;
}

// Refreshes before the terminal is given back, so that pending output is shown first, unless a
// dispbegin() is open.
ConsoleLent::ConsoleLent() {
    refresh();
    backend().suspend();
}

ConsoleLent::~ConsoleLent() {
    // An exception leaving a destructor would end the program, so a failed resume or redraw is
    // swallowed.
    try {
        backend().resume();
        scr().dirty = true;
        refresh();
    } catch (...) {
        // Drawn at the next key read.
    }
}

// Two bytes a cell, character then attribute, so 25 x 80 takes 4000 bytes. Cells off the screen
// are saved as blanks, which keeps the layout regular.
std::string savescreen(int top, int left, int bottom, int right) {
    std::string out;
    if (bottom < top || right < left) return out;
    out.reserve(static_cast<size_t>(bottom - top + 1) * (right - left + 1) * 2);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            Cell x = cell_at(r, c);
            out += static_cast<char>(x.ch);
            out += static_cast<char>(x.attr);
        }
    return out;
}

// The string carries no size, so the rectangle must be the one saved. The index advances over
// cells off the screen too, to stay in step.
void restscreen(int top, int left, int bottom, int right, std::string_view saved) {
    disown(top, left, bottom, right);
    size_t i = 0;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c, i += 2) {
            // A string that is too short leaves the remaining cells as they are.
            if (i + 1 >= saved.size()) {
                scr().dirty = true;
                return;
            }
            if (inside(r, c))
                at(r, c) = Cell{static_cast<uint8_t>(saved[i]), static_cast<uint8_t>(saved[i + 1])};
        }
    scr().dirty = true;
}

Cell cell_at(int r, int c) {
    return inside(r, c) ? at(r, c) : Cell{' ', standard_attr()};
}

uint8_t attr_at(int r, int c) {
    return cell_at(r, c).attr;
}

// Gives n cells without trimming; in UTF-8 the result can be longer than n bytes.
std::string text_at(int r, int c, int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(cell_at(r, c + i).ch);
    return cp852_to_utf8(bytes);
}

std::vector<std::string> screen_lines() {
    std::vector<std::string> out;
    for (int r = 0; r < scr().rows; ++r) out.push_back(text_at(r, 0, scr().cols));
    return out;
}

std::string screen_text() {
    std::string out;
    for (const auto& l : screen_lines()) {
        out += l;
        out += '\n';
    }
    return out;
}

}  // namespace platform::term
