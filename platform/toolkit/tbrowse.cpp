/*
 * Draws a scrolling table over any row source, which is reached only through three blocks (go top,
 * go bottom, skip) and an optional test for emptiness. Movement and setting methods mostly just
 * record what is wanted in pending_, jump_ and the refresh flags; force_stable then moves the
 * source, lays out the columns and repaints. After a full repaint the source is brought back to
 * the record of row row_pos_, and the next repaint relies on that. Both send methods expose the
 * objects to interpreted code by message name, and the registrations at the end offer the
 * constructors and array helpers there too. Row and column positions count from 1, while screen
 * coordinates and vector indexes count from 0.
 */
#include "platform/toolkit/tbrowse.h"

#include <algorithm>
#include <utility>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/layout.h"
#include "platform/text/codepage.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

int num(const Value& v, int fallback = 0) {
    // Fractions are cut towards zero, and a value that is not a number gives the fallback instead
    // of an error.
    return v.is_num() ? static_cast<int>(v.num()) : fallback;
}

Value call_block(const Value& b, std::vector<Value> args = {}) {
    // A block that was never set counts as one returning nil, so callers need no test of their
    // own; through num() a missing skip block reads as "moved 0 rows".
    if (!b.is_block()) return Value();
    return b.block()->eval(std::span<Value>(args));
}

// Data bytes as screen cells (the console shows code page 852).
std::string to_cells(std::string_view data) {
    int cp = text::data_codepage();
    if (cp == text::kLatin2 || cp == text::kNoPolish) return std::string(data);
    return text::_rt(data, cp, text::kLatin2);
}

std::vector<std::string> split_heading(const std::string& h) {
    std::vector<std::string> out;
    std::string shown = screen_form(h);
    size_t start = 0;
    for (;;) {
        // Semicolons separate the lines: "Kod;towaru" gives two. An empty heading still gives one
        // empty line, which is why data_top and footing_lines test for an empty text before they
        // count.
        size_t p = shown.find(';', start);
        out.push_back(shown.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// {normal, highlight} colour indexes of a column for a value.
std::pair<int, int> column_colours(const TBColumn& c, const Value& v) {
    // The colour block is given the cell's value and may answer with an array or a number: {3, 4}
    // means colour 3 normally and 4 under the cursor, while a plain 3 gives {3, 2}. Anything else
    // falls back to {1, 2}.
    Value r = c.colour_block.is_block() ? call_block(c.colour_block, {v}) : c.default_colour;
    if (r.is_array() && !r.arr().empty()) {
        int a = num(r.arr()[0], 1);
        int b = r.arr().size() > 1 ? num(r.arr()[1], 2) : 2;
        return {a, b};
    }
    if (r.is_num()) return {num(r, 1), 2};
    return {1, 2};
}

}  // namespace

// ---------------------------------------------------------------- column

Value TBColumn::value() const {
    return call_block(block);
}

Value TBColumn::send(std::string_view m, std::vector<Value>& a) {
    // A name with a leading underscore assigns and returns the new value, the bare name reads. A
    // missing argument arrives as nil, so "_WIDTH" without one sets 0, meaning that the width is
    // measured.
    Value arg = a.empty() ? Value() : a[0];
    if (m == "HEADING") return Value(heading);
    if (m == "_HEADING") return Value(heading = arg.as_str());
    if (m == "FOOTING") return Value(footing);
    if (m == "_FOOTING") return Value(footing = arg.as_str());
    if (m == "BLOCK") return block;
    if (m == "_BLOCK") return block = arg;
    if (m == "COLORBLOCK") return colour_block;
    if (m == "_COLORBLOCK") return colour_block = arg;
    if (m == "DEFCOLOR") return default_colour;
    if (m == "_DEFCOLOR") return default_colour = arg;
    if (m == "PICTURE") return Value(picture);
    if (m == "_PICTURE") return Value(picture = arg.as_str());
    if (m == "WIDTH") return Value(width);
    if (m == "_WIDTH") return Value(width = num(arg));
    if (m == "COLSEP") return Value(col_sep);
    if (m == "_COLSEP") return Value(col_sep = arg.as_str());
    if (m == "CARGO") return cargo;
    if (m == "_CARGO") return cargo = arg;
    throw expr::Error(expr::EG_NOMETHOD, std::string(m), "no exported method", 1004);
}

// ---------------------------------------------------------------- browse

TBrowse::TBrowse(int top, int left, int bottom, int right)
    : n_top(top), n_left(left), n_bottom(bottom), n_right(right) {}

void TBrowse::add_column(TBColumnPtr c) {
    columns_.push_back(std::move(c));
    // Clearing configured_ makes the next force_stable measure all widths again and repaint
    // everything.
    configured_ = false;
}

void TBrowse::ins_column(int pos, TBColumnPtr c) {
    // Position col_count() + 1 is allowed and appends; anything beyond the ends is pulled to the
    // nearest valid place.
    pos = std::clamp(pos, 1, col_count() + 1);
    columns_.insert(columns_.begin() + (pos - 1), std::move(c));
    configured_ = false;
}

TBColumnPtr TBrowse::del_column(int pos) {
    if (pos < 1 || pos > col_count()) return nullptr;
    TBColumnPtr c = columns_[pos - 1];
    columns_.erase(columns_.begin() + (pos - 1));
    // Keeps the cursor on an existing column after the last one goes; with no columns left it
    // rests at 1.
    if (col_pos_ > col_count()) col_pos_ = std::max(1, col_count());
    configured_ = false;
    return c;
}

TBColumnPtr TBrowse::get_column(int pos) const {
    if (pos < 1 || pos > col_count()) return nullptr;
    return columns_[pos - 1];
}

void TBrowse::set_column(int pos, TBColumnPtr c) {
    if (pos < 1 || pos > col_count() || !c) return;
    columns_[pos - 1] = std::move(c);
    configured_ = false;
}

void TBrowse::set_freeze(int n) {
    freeze_ = std::clamp(n, 0, col_count());
    configured_ = false;
}

int TBrowse::row_count() const {
    // At least 1 even when headings and footings fill the window, because row positions are
    // clamped between 1 and this count and std::clamp needs an ordered range.
    return std::max(1, data_bottom() - data_top() + 1);
}

void TBrowse::set_row_pos(int r) {
    // The source is not moved here. The full repaint steps back row_pos_ - 1 rows from the current
    // record, so that record appears on the new row and the rows around it shift.
    row_pos_ = std::clamp(r, 1, row_count());
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::set_col_pos(int c) {
    if (col_count() == 0) return;
    col_pos_ = std::clamp(c, 1, col_count());
    stable_ = false;
    refresh_all_ = true;
}

int TBrowse::data_top() const {
    size_t lines = 0;
    // The tallest heading sets the height for all columns. With n_top 2, a two-line heading and a
    // separator, the data begins at 2 + 2 + 1 = 5.
    for (const auto& c : columns_)
        if (!c->heading.empty()) lines = std::max(lines, split_heading(c->heading).size());
    return n_top + static_cast<int>(lines) + (head_sep.empty() ? 0 : 1);
}

size_t TBrowse::footing_lines() const {
    size_t lines = 0;
    for (const auto& c : columns_)
        if (!c->footing.empty()) lines = std::max(lines, split_heading(c->footing).size());
    return lines;
}

// The last data row: above the footings and their separator, when any column has a footing.
int TBrowse::data_bottom() const {
    const size_t lines = footing_lines();
    // The footing separator takes a row only when some column has a footing. With n_bottom 20, one
    // footing line and a separator, the last data row is 18.
    if (lines == 0) return n_bottom;
    return n_bottom - static_cast<int>(lines) - (foot_sep.empty() ? 0 : 1);
}

uint8_t TBrowse::colour(int n) const {
    uint8_t fallback = n == 2 ? enhanced_attr() : standard_attr();
    if (colour_spec.empty()) return fallback;
    // Colour numbers count from 1 and entries of the specification from 0. The attribute passed as
    // fallback is the screen's enhanced one for number 2 and the standard one for the rest.
    return parse_colour_at(colour_spec, n - 1, fallback);
}

int TBrowse::skip(long n) {
    // The block answers with the signed number of rows really moved, which may be less than asked
    // at either end of the source. Callers must go by the result, not by n.
    Value r = call_block(skip_block, {Value(static_cast<double>(n))});
    int moved = num(r);
    // Counts rows fetched from the source; a skip of 0 re-reads the current row and so counts as
    // one.
    rows_read_ += std::abs(moved) + (n == 0 ? 1 : 0);
    return moved;
}

void TBrowse::movement_reset() {
    hit_top_ = hit_bottom_ = false;
}

void TBrowse::up() {
    movement_reset();
    // Requests add up until the next stabilisation: three calls of down and one of up become a
    // single skip of 2. The last call decides whether the sum is treated as a page.
    pending_ -= 1;
    page_ = false;
    stable_ = false;
}

void TBrowse::down() {
    movement_reset();
    pending_ += 1;
    page_ = false;
    stable_ = false;
}

void TBrowse::page_up() {
    movement_reset();
    pending_ -= row_count();
    // With page_ set, a move of the full distance keeps the cursor on its screen row while the
    // data changes under it.
    page_ = true;
    stable_ = false;
}

void TBrowse::page_down() {
    movement_reset();
    pending_ += row_count();
    page_ = true;
    stable_ = false;
}

// The source moves at once, as the toolkit's browse moves it: a seek made after go_top or
// go_bottom stands, and the next stabilisation shows the rows from the record it found.
void TBrowse::go_top() {
    movement_reset();
    pending_ = 0;
    stable_ = false;
    // Without a block the request is only remembered, and force_stable calls whatever block has
    // been set by then.
    if (!go_top_block.is_block()) {
        jump_ = Jump::Top;
        return;
    }
    call_block(go_top_block);
    ++rows_read_;
    row_pos_ = 1;
    refresh_all_ = true;
    jump_ = Jump::None;
}

void TBrowse::go_bottom() {
    movement_reset();
    pending_ = 0;
    stable_ = false;
    if (!go_bottom_block.is_block()) {
        jump_ = Jump::Bottom;
        return;
    }
    call_block(go_bottom_block);
    ++rows_read_;
    refresh_all_ = true;
    // The source already stands on its record; what remains is to put the cursor on the bottom
    // row, left to force_stable because the number of rows may still change.
    jump_ = Jump::LastRow;
}

void TBrowse::left() {
    if (col_pos_ > 1) --col_pos_;
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::right() {
    if (col_pos_ < col_count()) ++col_pos_;
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::home() {
    // shown_columns works from the measured widths and left_visible_, so both are brought up to
    // date before the edge column is taken.
    layout();
    std::vector<int> shown = shown_columns();
    if (!shown.empty()) col_pos_ = shown.front();
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::end() {
    layout();
    std::vector<int> shown = shown_columns();
    if (!shown.empty()) col_pos_ = shown.back();
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::pan_home() {
    col_pos_ = 1;
    // The scrolling part begins right after the frozen columns; column 1 itself may be one of the
    // frozen ones.
    left_visible_ = freeze_ + 1;
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::pan_end() {
    col_pos_ = std::max(1, col_count());
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::pan_left() {
    if (left_visible_ > freeze_ + 1) --left_visible_;
    layout();
    // The cursor is drawn in to the new right edge. Left outside, it would make the next layout()
    // scroll the window forward again and undo the pan.
    if (col_pos_ > right_visible_ && col_pos_ > freeze_) col_pos_ = right_visible_;
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::pan_right() {
    // right_visible_ may be stale after changes to columns or cursor, and it decides here whether
    // anything is left to scroll to.
    layout();
    if (right_visible_ < col_count()) ++left_visible_;
    if (col_pos_ > freeze_ && col_pos_ < left_visible_) col_pos_ = left_visible_;
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::refresh_all() {
    refresh_all_ = true;
    stable_ = false;
}

void TBrowse::refresh_current() {
    refresh_current_ = true;
    stable_ = false;
}

void TBrowse::configure() {
    // Zero marks a width not measured yet; column_width fills it in on demand. The clamps that
    // follow bring positions back into range after columns or window edges have changed.
    widths_.assign(columns_.size(), 0);
    freeze_ = std::clamp(freeze_, 0, col_count());
    if (col_count() > 0) col_pos_ = std::clamp(col_pos_, 1, col_count());
    row_pos_ = std::clamp(row_pos_, 1, row_count());
    configured_ = true;
    refresh_all_ = true;
    stable_ = false;
}

// Takes an index from 0. The result is kept until the next configure(), so a column sized by its
// value is sized by the record the source stands on at the first call, and longer values in later
// rows are cut to it.
int TBrowse::column_width(int i) {
    if (widths_.size() != columns_.size()) widths_.assign(columns_.size(), 0);
    if (widths_[i] > 0) return widths_[i];
    const TBColumn& c = *columns_[i];
    int w = 0;
    for (const auto& line : split_heading(c.heading))
        w = std::max(w, static_cast<int>(line.size()));
    if (c.width > 0) {
        // An explicit width wins even over a longer heading, which is then cut.
        w = c.width;
    } else {
        Value v;
        try {
            // A failing column block leaves the value nil, so the column still gets the width of
            // its heading and the browse can be drawn.
            v = c.value();
        } catch (const RuntimeError&) {
        }
        w = std::max(w, static_cast<int>(cell_text(c, v, 0).size()));
    }
    widths_[i] = std::max(1, w);
    return widths_[i];
}

std::string TBrowse::cell_text(const TBColumn& c, const Value& v, int width) const {
    std::string s;
    bool right_align = false;
    if (!c.picture.empty()) {
        s = transform(v, c.picture);
    } else if (v.is_log()) {
        s = v.log() ? "T" : "F";
    } else if (v.is_num()) {
        s = str(v);
        right_align = true;
    } else if (v.is_nil()) {
        s = "";
    } else {
        s = to_display(v);
    }
    // A width of 0 asks for the natural length, which column_width uses for measuring. Otherwise
    // only numbers without a picture are right-aligned; formatted text is padded on the right.
    if (width <= 0) return s;
    return right_align ? padl(s, width) : padr(s, width);
}

std::vector<int> TBrowse::shown_columns() const {
    std::vector<int> out;
    int avail = n_right - n_left + 1;
    int used = 0;
    auto fits = [&](int i) {
        // A width not measured yet counts as 1, so the answer is exact only after layout().
        int w = widths_.size() > static_cast<size_t>(i) && widths_[i] > 0 ? widths_[i] : 1;
        int sep = out.empty() ? 0 : static_cast<int>(screen_form(col_sep).size());
        // The first column is taken even when wider than the window, and draw_row cuts it. With 20
        // cells, a separator of 1 and widths of 8, two columns use 17 and a third would need 26,
        // so it stays out.
        if (!out.empty() && used + sep + w > avail) return false;
        used += sep + w;
        return true;
    };
    for (int i = 0; i < freeze_ && i < col_count(); ++i)
        if (fits(i)) out.push_back(i + 1);
    // Starting no earlier than freeze_ + 1 keeps a frozen column from being listed twice. The loop
    // stops at the first column that does not fit, so the scrolling part has no gaps.
    for (int i = std::max(left_visible_, freeze_ + 1) - 1; i < col_count(); ++i) {
        if (!fits(i)) break;
        out.push_back(i + 1);
    }
    return out;
}

void TBrowse::layout() {
    // All widths must be known before shown_columns is asked what fits.
    for (int i = 0; i < col_count(); ++i) column_width(i);
    if (left_visible_ < freeze_ + 1) left_visible_ = freeze_ + 1;
    // A cursor to the left of the scrolled part pulls the left edge back to itself.
    if (col_pos_ > freeze_ && col_pos_ < left_visible_) left_visible_ = col_pos_;
    for (;;) {
        std::vector<int> shown = shown_columns();
        right_visible_ = shown.empty() ? 0 : shown.back();
        // Scrolls right one column at a time until the cursor's column fits. With 20 cells, widths
        // of 8, a separator of 1 and the cursor on column 3, the edge moves from 1 to 2 and
        // columns 2 and 3 show. The last test ends the loop once the cursor's column is itself the
        // left edge.
        if (col_pos_ <= freeze_ || col_pos_ <= right_visible_ || left_visible_ >= col_pos_) break;
        ++left_visible_;
    }
}

// The lines of the headings (from `top` down) or of the footings (ending at `top`), each column
// under its own, and the separator between them and the rows.
void TBrowse::draw_heading_lines(bool footings) {
    int width = n_right - n_left + 1;
    std::vector<int> shown = shown_columns();
    auto text_of = [footings](const TBColumn& c) -> const std::string& {
        return footings ? c.footing : c.heading;
    };
    size_t lines = 0;
    for (const auto& c : columns_)
        if (!text_of(*c).empty()) lines = std::max(lines, split_heading(text_of(*c)).size());
    const std::string& line_sep = footings ? foot_sep : head_sep;
    // Footings only when a column has one; the headings' separator even without headings.
    if (lines == 0 && (footings || line_sep.empty())) return;
    const int sep_rows = line_sep.empty() ? 0 : 1;
    // Footings are anchored at the bottom: with n_bottom 20 and two lines they take rows 19 and
    // 20, and their separator row 18, which agrees with data_bottom().
    const int first = footings ? n_bottom - static_cast<int>(lines) + 1 : n_top;
    const int sep_row = footings ? first - 1 : n_top + static_cast<int>(lines);
    uint8_t attr = colour(1);
    std::string sep = screen_form(col_sep);
    term::layout::Untracked untracked;  // the browse's rows change under it
    for (size_t l = 0; l < lines; ++l) {
        std::string row;
        for (size_t k = 0; k < shown.size(); ++k) {
            int i = shown[k] - 1;
            if (k) row += sep;
            auto parts = split_heading(text_of(*columns_[i]));
            // Columns with fewer lines than the tallest are filled with blanks, so the text of
            // each begins on the top line.
            row += padr(l < parts.size() ? parts[l] : "", widths_[i]);
        }
        put_text(first + static_cast<int>(l), n_left, padr(row, width), attr);
    }
    if (sep_rows) {
        std::string hs = screen_form(line_sep);
        // The last character of the separator forms the line and the whole string marks the column
        // joints: "=+=" over widths 4 and 5 with a three-cell column separator gives "====" "=+="
        // "=====".
        char fill = hs.back();
        std::string row(width, fill);
        int x = 0;
        for (size_t k = 0; k < shown.size(); ++k) {
            int i = shown[k] - 1;
            if (k) {
                std::string j = padr(hs, static_cast<int>(sep.size()), fill);
                // The start and length are held within the row, since std::string::replace throws
                // for a position past the end. A joint at the edge can still lengthen the row, and
                // the cut before printing removes the excess.
                row.replace(std::min<size_t>(x, row.size()),
                            std::min(j.size(), row.size() - std::min<size_t>(x, row.size())), j);
                x += static_cast<int>(sep.size());
            }
            x += widths_[i];
        }
        put_text(sep_row, n_left, row.substr(0, width), attr);
    }
}

void TBrowse::draw_headings() {
    draw_heading_lines(false);
    draw_heading_lines(true);
}

void TBrowse::blank_row(int r) {
    term::layout::Untracked untracked;
    put_text(data_top() + r - 1, n_left, std::string(n_right - n_left + 1, ' '), colour(1));
}

void TBrowse::draw_row(int r, bool current) {
    // Reads the record the source stands on without moving it, so the caller must have positioned
    // it for row r first.
    int y = data_top() + r - 1;
    int x = n_left;
    int width = n_right - n_left + 1;
    std::vector<int> shown = shown_columns();
    std::string sep = screen_form(col_sep);
    bool lite = current && auto_lite && hilited_;
    term::layout::Untracked untracked;
    for (size_t k = 0; k < shown.size(); ++k) {
        int i = shown[k] - 1;
        const TBColumn& c = *columns_[i];
        if (k) {
            put_text(y, x, sep, colour(1));
            x += static_cast<int>(sep.size());
        }
        Value v;
        try {
            v = c.value();
        } catch (const RuntimeError& e) {
            // A column that fails shows a question mark and the remaining columns are still drawn.
            v = Value("?");
        }
        auto [normal, high] = column_colours(c, v);
        uint8_t attr = colour(normal);
        // Later assignments win: the row mark covers the column's normal colour, and the cursor's
        // highlight covers the mark in its one cell.
        if (current && row_mark_ > 0) attr = colour(row_mark_);
        if (lite && shown[k] == col_pos_) attr = colour(high);
        std::string cell = cell_text(c, v, widths_[i]);
        // Cells left to the window's right edge; a cell that is too wide is cut there and the
        // columns after it are dropped.
        int room = n_left + width - x;
        if (room <= 0) break;
        put_text(y, x, to_cells(cell.substr(0, room)), attr);
        x += widths_[i];
    }
    // Blanks the rest of the row, where longer content may remain from an earlier layout.
    if (x < n_left + width) put_text(y, x, std::string(n_left + width - x, ' '), colour(1));
}

int TBrowse::cursor_screen_row() const {
    return data_top() + row_pos_ - 1;
}

int TBrowse::column_screen_width(int pos) const {
    const size_t i = static_cast<size_t>(pos - 1);
    return pos >= 1 && i < widths_.size() ? widths_[i] : 0;
}

int TBrowse::cell_input_col(int pos, int width) const {
    const int start = column_screen_col(pos);
    if (start < 0) return -1;
    // Places an input field at the right end of its cell: a cell starting at 10 and 8 wide with a
    // field of 5 puts it at 13. A field wider than the cell starts where the cell does.
    return start + std::max(0, column_screen_width(pos) - width);
}

int TBrowse::column_screen_col(int pos) const {
    const std::string sep = screen_form(col_sep);
    // Walks the columns exactly as draw_row places them, so the two must stay in step. The result
    // is -1 for a column not shown.
    int x = n_left;
    const std::vector<int> shown = shown_columns();
    for (size_t k = 0; k < shown.size(); ++k) {
        if (k) x += static_cast<int>(sep.size());
        if (shown[k] == pos) return x;
        const size_t i = static_cast<size_t>(shown[k] - 1);
        x += i < widths_.size() ? widths_[i] : 0;
    }
    return -1;
}

bool TBrowse::force_stable() {
    // configure() sets refresh_all_, so a browse with changed columns can't leave by the shortcut
    // below. The order after that matters: layout, the remembered jump, the pending move, the
    // painting, and the screen cursor last.
    if (!configured_) configure();
    if (stable_ && !refresh_all_ && !refresh_current_ && pending_ == 0 && jump_ == Jump::None)
        return true;
    int rows = row_count();
    layout();
    bool empty = false;
    if (jump_ == Jump::Top) {
        call_block(go_top_block);
        ++rows_read_;
        row_pos_ = 1;
        refresh_all_ = true;
    } else if (jump_ == Jump::Bottom) {
        call_block(go_bottom_block);
        ++rows_read_;
        row_pos_ = rows;
        refresh_all_ = true;
    } else if (jump_ == Jump::LastRow) {
        row_pos_ = rows;
        refresh_all_ = true;
    }
    jump_ = Jump::None;
    if (pending_ != 0) {
        long asked = pending_;
        // Cleared before the block runs, so the request isn't repeated if the block raises an
        // error.
        pending_ = 0;
        int moved = skip(asked);
        // Only a move of no rows at all reports an end; a shortened one does not. The row is still
        // drawn again.
        if (moved == 0) {
            if (asked > 0)
                hit_bottom_ = true;
            else
                hit_top_ = true;
            refresh_current_ = true;
        } else {
            // A single step moves the cursor: row 9 of 10 plus 5 gives 14, held at 10, and the
            // data scrolls by the difference. A full page leaves the row alone, but a short one
            // counts: 4 of 10 rows moved from row 3 lands on row 7.
            if (!page_ || std::abs(moved) < std::abs(asked)) row_pos_ += moved;
            row_pos_ = std::clamp(row_pos_, 1, rows);
            refresh_all_ = true;
        }
    }
    // Asked after the moves, and it decides whether any column block is evaluated while painting.
    // Without a test the source counts as not empty.
    empty = empty_test && empty_test();
    dispbegin();
    if (refresh_all_) {
        hilited_ = true;
        draw_headings();
        if (empty) {
            row_pos_ = 1;
            for (int r = 1; r <= rows; ++r) blank_row(r);
        } else {
            int back = skip(-(row_pos_ - 1));
            // Fewer rows may lie above than the cursor's row needs: on row 5 a skip of -4 that
            // moves only -2 puts the record on row 3, so the first record stands at the top
            // without blank rows above it.
            row_pos_ = 1 - back;
            int r = 1;
            draw_row(r, r == row_pos_);
            while (r < rows) {
                // A skip that moves nothing means the source has ended; the rows below are
                // blanked.
                if (skip(1) == 0) break;
                ++r;
                draw_row(r, r == row_pos_);
            }
            for (int b = r + 1; b <= rows; ++b) blank_row(b);
            // Drawing left the source on the last row painted, so it returns to the cursor's
            // record: from row 10 back to row 3 is a skip of -7. Column blocks and the next move
            // depend on this.
            if (r != row_pos_) skip(row_pos_ - r);
        }
    } else if (refresh_current_ && !empty) {
        // A skip of 0 lets the source settle on a valid record before the row is read, as
        // arrayskip does by clamping its index.
        skip(0);
        draw_row(row_pos_, true);
    }
    dispend();
    refresh_all_ = refresh_current_ = false;
    stable_ = true;
    drawn_ = true;
    shown_empty_ = empty;
    // A stable browse leaves the cursor on its current cell.
    if (!empty && col_count() > 0)
        if (const int x = column_screen_col(col_pos_); x >= 0) devpos(cursor_screen_row(), x);
    return true;
}

// A browse not drawn yet (or whose columns changed since) has no row on screen and no column
// widths: the mark is only kept for its next stabilisation. Nor has one whose last
// stabilisation found it empty, though its table may stand on a record by now (another
// window's over the same table): no row is drawn for it until the browse is stabilised again.
void TBrowse::redraw_current() {
    if (!drawn_ || !configured_ || shown_empty_) return;
    if (!empty_test || !empty_test()) draw_row(row_pos_, true);
}

void TBrowse::hilite() {
    hilited_ = true;
    redraw_current();
}

void TBrowse::dehilite() {
    // Holds only until the next full repaint, since force_stable turns the highlight on again
    // there.
    hilited_ = false;
    redraw_current();
}

void TBrowse::mark_row(int n) {
    // n is a colour number as for colour(); 0 or less takes the mark away. Unlike the highlight,
    // the mark survives a full repaint.
    row_mark_ = n;
    redraw_current();
}

Value TBrowse::send(std::string_view m, std::vector<Value>& a) {
    Value arg = a.empty() ? Value() : a[0];
    auto self_result = [&]() -> Value { return Value(); };
    if (m == "ADDCOLUMN" || m == "INSCOLUMN" || m == "SETCOLUMN") {
        // ADDCOLUMN has the column as its first argument; the other two have the position first
        // and the column second.
        Value col = m == "ADDCOLUMN" ? arg : (a.size() > 1 ? a[1] : Value());
        auto p = col.is_object() ? std::dynamic_pointer_cast<TBColumn>(col.object()) : nullptr;
        if (!p) throw expr::Error(expr::EG_ARG, std::string(m), "argument error", 1001);
        if (m == "ADDCOLUMN")
            add_column(p);
        else if (m == "INSCOLUMN")
            ins_column(num(arg), p);
        else
            set_column(num(arg), p);
        return self_result();
    }
    if (m == "GETCOLUMN") {
        auto c = get_column(num(arg));
        return c ? Value(ObjectPtr(c)) : Value();
    }
    if (m == "DELCOLUMN") {
        auto c = del_column(num(arg));
        return c ? Value(ObjectPtr(c)) : Value();
    }
    if (m == "COLCOUNT") return Value(col_count());
    if (m == "ROWCOUNT") return Value(row_count());
    if (m == "ROWPOS") return Value(row_pos_);
    // The comma form runs the setter and then reads the field, so the caller gets the position
    // after clamping rather than the one it asked for.
    if (m == "_ROWPOS") return set_row_pos(num(arg)), Value(row_pos_);
    if (m == "COLPOS") return Value(col_pos_);
    if (m == "_COLPOS") return set_col_pos(num(arg)), Value(col_pos_);
    if (m == "FREEZE") return Value(freeze_);
    if (m == "_FREEZE") return set_freeze(num(arg)), Value(freeze_);
    if (m == "LEFTVISIBLE") return Value(left_visible_);
    if (m == "RIGHTVISIBLE") return Value(right_visible_);
    if (m == "CARGO") return cargo;
    if (m == "_CARGO") return cargo = arg;
    if (m == "GOTOPBLOCK") return go_top_block;
    if (m == "_GOTOPBLOCK") return go_top_block = arg;
    if (m == "GOBOTTOMBLOCK") return go_bottom_block;
    if (m == "_GOBOTTOMBLOCK") return go_bottom_block = arg;
    if (m == "SKIPBLOCK") return skip_block;
    if (m == "_SKIPBLOCK") return skip_block = arg;
    if (m == "COLORSPEC") return Value(colour_spec);
    // Assignments that clear configured_ lead to a complete repaint at the next stabilisation,
    // with widths measured afresh.
    if (m == "_COLORSPEC") return configured_ = false, Value(colour_spec = arg.as_str());
    if (m == "HEADSEP") return Value(head_sep);
    if (m == "_HEADSEP") return configured_ = false, Value(head_sep = arg.as_str());
    if (m == "COLSEP") return Value(col_sep);
    if (m == "_COLSEP") return configured_ = false, Value(col_sep = arg.as_str());
    if (m == "FOOTSEP") return Value(foot_sep);
    if (m == "_FOOTSEP") return Value(foot_sep = arg.as_str());
    if (m == "AUTOLITE") return Value(auto_lite);
    if (m == "_AUTOLITE") return Value(auto_lite = arg.as_log(true));
    if (m == "NTOP") return Value(n_top);
    if (m == "_NTOP") return configured_ = false, Value(n_top = num(arg));
    if (m == "NLEFT") return Value(n_left);
    if (m == "_NLEFT") return configured_ = false, Value(n_left = num(arg));
    if (m == "NBOTTOM") return Value(n_bottom);
    if (m == "_NBOTTOM") return configured_ = false, Value(n_bottom = num(arg));
    if (m == "NRIGHT") return Value(n_right);
    if (m == "_NRIGHT") return configured_ = false, Value(n_right = num(arg));
    if (m == "HITTOP") return Value(hit_top_);
    if (m == "HITBOTTOM") return Value(hit_bottom_);
    if (m == "STABLE") return Value(stable_);
    if (m == "_STABLE") return Value(stable_ = arg.as_log());
    // Both messages do the whole work in one call and return true, so a caller looping until
    // STABILIZE answers true ends after one pass.
    if (m == "STABILIZE" || m == "FORCESTABLE") return Value(force_stable());
    if (m == "REFRESHALL") return refresh_all(), self_result();
    if (m == "REFRESHCURRENT") return refresh_current(), self_result();
    if (m == "INVALIDATE") return invalidate(), self_result();
    if (m == "CONFIGURE") return configure(), self_result();
    if (m == "UP") return up(), self_result();
    if (m == "DOWN") return down(), self_result();
    if (m == "PAGEUP") return page_up(), self_result();
    if (m == "PAGEDOWN") return page_down(), self_result();
    if (m == "GOTOP") return go_top(), self_result();
    if (m == "GOBOTTOM") return go_bottom(), self_result();
    if (m == "LEFT") return left(), self_result();
    if (m == "RIGHT") return right(), self_result();
    if (m == "HOME") return home(), self_result();
    if (m == "END") return end(), self_result();
    if (m == "PANHOME") return pan_home(), self_result();
    if (m == "PANEND") return pan_end(), self_result();
    if (m == "PANLEFT") return pan_left(), self_result();
    if (m == "PANRIGHT") return pan_right(), self_result();
    if (m == "HILITE") return hilite(), self_result();
    if (m == "DEHILITE") return dehilite(), self_result();
    throw expr::Error(expr::EG_NOMETHOD, std::string(m), "no exported method", 1004);
}

// ---------------------------------------------------------------- creation and arrays

Value browse_value(TBrowse& b) {
    // The pointer has no owner behind it, so the value neither keeps the browse alive nor destroys
    // it. The browse must outlive every value made here.
    return Value(ObjectPtr(ObjectPtr(), &b));
}

TBrowse* as_browse(const Value& v) {
    // Borrowed from the object inside the value; null for any other kind of value or object.
    return v.is_object() ? dynamic_cast<TBrowse*>(v.object().get()) : nullptr;
}

TBColumn* as_column(const Value& v) {
    return v.is_object() ? dynamic_cast<TBColumn*>(v.object().get()) : nullptr;
}

TBrowsePtr tbrowsenew(int top, int left, int bottom, int right) {
    return std::make_shared<TBrowse>(top, left, bottom, right);
}

TBColumnPtr tbcolumnnew(std::string heading, Value block, Value colour_block) {
    return std::make_shared<TBColumn>(std::move(heading), std::move(block),
                                      std::move(colour_block));
}

TBColumnPtr tbcolumn(std::string heading, std::function<Value()> fn, Value colour_block) {
    // Wraps a native function as a block that ignores its arguments, so such a column is evaluated
    // in the same way as one with an interpreted block.
    Value b(expr::make_block([fn = std::move(fn)](std::span<Value>) { return fn(); }));
    return tbcolumnnew(std::move(heading), std::move(b), std::move(colour_block));
}

void arraygotop(int& index, int len) {
    // Index 0 stands for an array without rows; otherwise the index counts from 1.
    index = len > 0 ? 1 : 0;
}

void arraygobottom(int& index, int len) {
    index = len > 0 ? len : 0;
}

int arrayskip(int& index, int len, int n) {
    if (len <= 0) {
        index = 0;
        return 0;
    }
    // An index out of range is pulled in first, and the distance is counted from there. With 10
    // rows, index 8 and a skip of 5 the index becomes 10 and the result is 2.
    int from = std::clamp(index, 1, len);
    int to = std::clamp(from + n, 1, len);
    index = to;
    return to - from;
}

TBrowsePtr array_browse(int top, int left, int bottom, int right, const Value& rows,
                        std::shared_ptr<int> index) {
    auto b = tbrowsenew(top, left, bottom, right);
    // A value that is not an array gives a browse over an empty one. The blocks hold the pointer
    // and ask for the length at each call instead of fixing it now.
    ArrayPtr arr = rows.is_array() ? rows.array_ptr() : std::make_shared<Array>();
    auto len = [arr] { return static_cast<int>(arr->size()); };
    // All three blocks and the caller share the one index, so the caller's column blocks can use
    // it to find the current row. It must not be null.
    b->go_top_block = Value(expr::make_block([index, len](std::span<Value>) {
        arraygotop(*index, len());
        return Value();
    }));
    b->go_bottom_block = Value(expr::make_block([index, len](std::span<Value>) {
        arraygobottom(*index, len());
        return Value();
    }));
    b->skip_block = Value(expr::make_block([index, len](std::span<Value> a) {
        int n = a.empty() ? 1 : num(a[0], 1);
        return Value(arrayskip(*index, len(), n));
    }));
    b->empty_test = [len] { return len() == 0; };
    // A fresh index of 0 would point at no row when the columns are first measured.
    if (*index < 1 && len() > 0) *index = 1;
    return b;
}

namespace {

int arg_int(const expr::Args& a, size_t i, int fallback = 0) {
    return num(a[i], fallback);
}

const expr::Registrar reg_tbrowsenew("TBROWSENEW", [](expr::Args& a) {
    // Top and left default to 0, bottom and right to the screen's last row and column as they are
    // at the time of the call.
    return Value(ObjectPtr(tbrowsenew(arg_int(a, 0), arg_int(a, 1), arg_int(a, 2, maxrow()),
                                      arg_int(a, 3, maxcol()))));
});

const expr::Registrar reg_tbcolumnnew("TBCOLUMNNEW", [](expr::Args& a) {
    return Value(ObjectPtr(tbcolumnnew(a[0].as_str(), a[1])));
});

const expr::Registrar reg__tbcolumnnew("_TBCOLUMNNEW", [](expr::Args& a) {
    // Differs from TBCOLUMNNEW only in taking a colour block as the third argument.
    return Value(ObjectPtr(tbcolumnnew(a[0].as_str(), a[1], a[2])));
});

// ArrayGoTop(@n, aRows) / ArrayGoBottom(@n, aRows) / ArraySkip(nSkip, @n, aRows): the cursor
// variable is passed by reference.
int array_len(const Value& v) {
    return v.is_array() ? static_cast<int>(v.arr().size()) : 0;
}

const expr::Registrar reg_arraygotop("ARRAYGOTOP", [](expr::Args& a) {
    // The old cursor value is not needed, because the result depends on the length alone; an empty
    // array or a value of another type gives 0.
    int i = 0;
    arraygotop(i, array_len(a[1]));
    a[0] = Value(i);
    return Value(i);
});

const expr::Registrar reg_arraygobottom("ARRAYGOBOTTOM", [](expr::Args& a) {
    int i = 0;
    arraygobottom(i, array_len(a[1]));
    a[0] = Value(i);
    return Value(i);
});

const expr::Registrar reg_arrayskip("ARRAYSKIP", [](expr::Args& a) {
    // The cursor is the second argument here, after the number of rows. Both count as 1 when they
    // are not numbers, and the result is the distance really moved, as a skip block must answer.
    int i = arg_int(a, 1, 1);
    int moved = arrayskip(i, array_len(a[2]), arg_int(a, 0, 1));
    a[1] = Value(i);
    return Value(moved);
});

}  // namespace

}  // namespace platform::tk
