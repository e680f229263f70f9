// The browse object: rows of a data source shown in columns inside a screen rectangle.
//
// The browse never reads the data itself: it calls its go-top, go-bottom and skip blocks and
// evaluates the column blocks on the row the source stands on. A stabilisation reads only the
// rows it shows: it steps back from the current row to the first row shown, forward to the last
// one, and back to the current row again, so a browse over a table of any size costs about two
// screens of rows per stabilisation.
//
// The same object serves the table browse (TBROWSEDB: the blocks move the current work area in
// its controlling order) and any other source (TBROWSENEW: the caller supplies the blocks, for
// instance ArrayGoTop/ArrayGoBottom/ArraySkip over an array).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/expr/error.h"

namespace platform::tk {

// A browse column (TBCOLUMNNEW / _TBCOLUMNNEW).
class TBColumn : public expr::Sendable {
  public:
    TBColumn(std::string heading, Value block, Value colour_block = {})
        : heading(std::move(heading)),
          block(std::move(block)),
          colour_block(std::move(colour_block)) {}
    std::string class_name() const override { return "TBCOLUMN"; }
    Value send(std::string_view message, std::vector<Value>& args) override;

    std::string heading;  // backtick form; ';' breaks it into lines
    std::string footing;
    Value block;           // the value of the row
    Value colour_block;    // given the value: {normal, highlight} indexes into the colour spec
    Value default_colour;  // {normal, highlight}; nil: {1, 2}
    std::string picture;
    int width = 0;        // 0: from the heading and the first value
    std::string col_sep;  // nil/empty: the browse's
    Value cargo;

    Value value() const;
};
using TBColumnPtr = std::shared_ptr<TBColumn>;

class TBrowse : public expr::Sendable {
  public:
    TBrowse(int top, int left, int bottom, int right);
    std::string class_name() const override { return "TBROWSE"; }
    Value send(std::string_view message, std::vector<Value>& args) override;

    // Geometry and looks.
    int n_top, n_left, n_bottom, n_right;
    std::string head_sep, col_sep, foot_sep;
    std::string colour_spec;  // comma-separated colour strings; empty: standard,enhanced
    Value cargo;
    bool auto_lite = true;

    // Navigation of the data source. skip gets the number of rows asked and returns the number
    // it moved (signed). For a table browse the blocks move the work area.
    Value go_top_block, go_bottom_block, skip_block;
    // Optional: true when the source has no row to show (a table at its end of file). Without
    // it the browse shows whatever the source stands on.
    std::function<bool()> empty_test;
    // The work area of a table browse (TBROWSEDB); 0 for other sources.
    int area = 0;

    // Columns.
    void add_column(TBColumnPtr c);
    void ins_column(int pos, TBColumnPtr c);
    TBColumnPtr del_column(int pos);
    TBColumnPtr get_column(int pos) const;
    void set_column(int pos, TBColumnPtr c);
    int col_count() const { return static_cast<int>(columns_.size()); }
    int freeze() const { return freeze_; }
    void set_freeze(int n);

    // Cursor.
    int row_pos() const { return row_pos_; }
    void set_row_pos(int r);
    int col_pos() const { return col_pos_; }
    void set_col_pos(int c);
    int row_count() const;
    int left_visible() const { return left_visible_; }
    int right_visible() const { return right_visible_; }
    bool hit_top() const { return hit_top_; }
    bool hit_bottom() const { return hit_bottom_; }
    bool stable() const { return stable_; }

    // Movement (each leaves the browse unstable; forceStable carries it out on screen).
    void up();
    void down();
    void page_up();
    void page_down();
    void go_top();
    void go_bottom();
    void left();
    void right();
    void home();  // leftmost visible column
    void end();   // rightmost visible column
    void pan_home();
    void pan_end();
    void pan_left();
    void pan_right();

    void refresh_all();
    void refresh_current();
    void invalidate() { refresh_all(); }
    void configure();
    // Brings the screen in step: reads the rows shown and draws them. Returns true.
    bool force_stable();
    bool stabilize() { return force_stable(); }

    // Highlight of the current cell (the bar) and marks of the current row.
    void hilite();
    void dehilite();
    // Paints the whole current row in colour n of the colour spec (a mark that stays).
    void mark_row(int n);

    // The screen row of the cursor and the screen column where column pos (1-based) starts, as
    // last drawn; -1 when that column is not shown.
    int cursor_screen_row() const;
    int column_screen_col(int pos) const;
    // The width of column pos (1-based) as last drawn; 0 before the first drawing.
    int column_screen_width(int pos) const;
    // The screen column where a field of `width` characters edited in column pos stands so
    // that it ends with the cell, as the cell's right-aligned number does: it covers the
    // digits the cell shows. -1 when that column is not shown.
    int cell_input_col(int pos, int width) const;

    // Rows moved by the skip block in this browse's life (measurement and tests).
    long long rows_read() const { return rows_read_; }

    // The attribute of colour n (1-based) of the colour spec.
    uint8_t colour(int n) const;

  private:
    int skip(long n);
    void movement_reset();
    void draw_headings();
    void draw_heading_lines(bool footings);
    void draw_row(int r, bool current);
    void redraw_current();
    void blank_row(int r);
    void layout();
    int data_top() const;
    int data_bottom() const;
    size_t footing_lines() const;
    int column_width(int i);
    std::string cell_text(const TBColumn& c, const Value& v, int width) const;
    std::vector<int> shown_columns() const;

    std::vector<TBColumnPtr> columns_;
    std::vector<int> widths_;  // cached per column, 0 = not yet known
    int freeze_ = 0;
    int row_pos_ = 1;
    int col_pos_ = 1;
    int left_visible_ = 1;
    int right_visible_ = 0;
    bool hit_top_ = false, hit_bottom_ = false;
    bool stable_ = false;
    bool refresh_all_ = true;
    bool refresh_current_ = false;
    bool configured_ = false;
    bool hilited_ = false;
    bool drawn_ = false;        // stabilised at least once: rows and widths are on screen
    bool shown_empty_ = false;  // its last stabilisation found no record: no row on screen
    int row_mark_ = 0;          // colour painting the current row, 0 none
    long pending_ = 0;          // rows to move before the next stabilisation
    bool page_ = false;         // the pending move is a page: the cursor row stays
    // Top / Bottom: the source moves at the next stabilisation (no block yet); LastRow: it
    // moved already and the cursor goes to the last row then.
    enum class Jump { None, Top, Bottom, LastRow } jump_ = Jump::None;
    long long rows_read_ = 0;
    std::vector<bool> row_filled_;
};
using TBrowsePtr = std::shared_ptr<TBrowse>;

// The browse object inside a value, or nullptr.
TBrowse* as_browse(const Value& v);
// The browse as a value for routines that take the browse object, without taking a share of it:
// valid while the caller holds the browse.
Value browse_value(TBrowse& b);
TBColumn* as_column(const Value& v);

// TBROWSENEW: a browse without navigation blocks (the caller sets them).
TBrowsePtr tbrowsenew(int top, int left, int bottom, int right);
// TBCOLUMNNEW / _TBCOLUMNNEW: a column of a heading, a value block and a colour block.
TBColumnPtr tbcolumnnew(std::string heading, Value block, Value colour_block = {});
// A column from a C++ function (program code building browses directly).
TBColumnPtr tbcolumn(std::string heading, std::function<Value()> fn, Value colour_block = {});

// Array browsing: the cursor is an index (1-based) kept by the caller; ArraySkip moves it within
// 1..len and returns the rows moved.
void arraygotop(int& index, int len);
void arraygobottom(int& index, int len);
int arrayskip(int& index, int len, int n);
// A browse over the rows of an array: the blocks move `*index` (shared with the caller).
TBrowsePtr array_browse(int top, int left, int bottom, int right, const Value& rows,
                        std::shared_ptr<int> index);

}  // namespace platform::tk
