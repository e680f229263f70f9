// The screen: cells of the console code page with colours, the output position, the cursor,
// batched updates and saved regions (the runtime's DEVPOS, DEVOUT, SAVESCREEN ... family).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/term/backend.h"

namespace platform::term {

// MAXROW()/MAXCOL(): the last row and column (24 and 79 on a 25 x 80 screen).
int maxrow();
int maxcol();

// Output position (ROW(), COL()) and DEVPOS/SETPOS.
int row();
int col();
void devpos(int row, int col);
void setpos(int row, int col);

// DEVOUT: writes bytes at the output position in the given colour (a colour string such as
// "W+/B"; empty: the standard colour in force) and moves the position after them. Text past
// the right edge is cut.
void devout(std::string_view text, std::string_view colour = {});
void devout_value(const Value& v, std::string_view colour = {});
// DEVOUTPICT: the value formatted with a picture.
void devoutpict(const Value& v, std::string_view picture, std::string_view colour = {});
// Writes at a place with an attribute, without moving the output position.
void put_text(int row, int col, std::string_view text, uint8_t attr);
// Fills a rectangle with one byte.
void fill(int top, int left, int bottom, int right, uint8_t ch, uint8_t attr);
// SCROLL: moves a region up (n > 0) or down (n < 0); 0 clears it. New lines are blank in the
// standard colour.
void scroll(int top, int left, int bottom, int right, int n = 0);
// CLS / @ CLEAR: the whole screen blank, position 0,0.
void cls();
// DISPBOX: a frame of 8 bytes (corners and sides clockwise from the top left) with an optional
// ninth filling the inside.
void dispbox(int top, int left, int bottom, int right, std::string_view frame, uint8_t attr);

// SETCURSOR: 0 hidden, 1 normal, 2 insert, 3 full block, 4 half; returns the previous shape.
int setcursor(int shape);
int setcursor();

// DISPBEGIN/DISPEND: nested; the screen is shown when the outermost batch ends.
void dispbegin();
void dispend();
int dispcount();
// Shows what was written so far (outside batches; key reads do it themselves).
void refresh();

// SAVESCREEN/RESTSCREEN: a region as an opaque text (two bytes per cell) and back. Parts of
// the region outside the screen are skipped; a text of the wrong size restores what it holds.
std::string savescreen(int top, int left, int bottom, int right);
void restscreen(int top, int left, int bottom, int right, std::string_view saved);

// The cell at a place (a blank when outside the screen).
Cell cell_at(int row, int col);
// The screen as UTF-8 lines (trailing blanks kept) and as one text with '\n' between lines.
std::vector<std::string> screen_lines();
std::string screen_text();
// One row's bytes from col for n cells, as UTF-8.
std::string text_at(int row, int col, int n);
// Colour attribute at a cell.
uint8_t attr_at(int row, int col);

// Resizes the screen (the backend's size, at least 25 x 80) and clears it.
void reset_screen(int rows, int cols);

// The terminal lent to an outside program for the life of the object: what was written is shown
// and the terminal given back to the system; at the end it is taken again and the whole screen
// drawn anew over whatever the program left there (the console set back after the program).
class ConsoleLent {
  public:
    ConsoleLent();
    ~ConsoleLent();
    ConsoleLent(const ConsoleLent&) = delete;
    ConsoleLent& operator=(const ConsoleLent&) = delete;
};

}  // namespace platform::term
