// Framed windows over a saved screen (_ROZWIN / ZWIN), arrows and frame characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/value.h"

namespace platform::tk {

// Saves a rectangle of the screen with the cursor and the colours in force, for zwin. The value
// is an opaque array; zwin of anything else does nothing.
Value save_window(int top, int left, int bottom, int right);

// _ROZWIN: a framed window. Styles: 1 single line, 2 double line; negative styles (-1, -2, the
// usual) add a shadow to the right and below. The title (backtick text) is centred on the top
// line; the inside is cleared in the normal colour of colour set nSet (nil: the set in force).
// Returns the screen beneath for ZWIN.
Value _rozwin(int nStyle, int nTop, int nLeft, int nBottom, int nRight,
              std::string_view cTitle = {}, const Value& nSet = {});
// ZWIN: closes a window, note or progress bar: the screen beneath, the cursor and colours
// come back.
void zwin(const Value& saved);

// Closes a window when the scope ends (every exit path).
class WindowGuard {
  public:
    WindowGuard() = default;
    explicit WindowGuard(Value saved) : saved_(std::move(saved)) {}
    ~WindowGuard() { close(); }
    WindowGuard(const WindowGuard&) = delete;
    WindowGuard& operator=(const WindowGuard&) = delete;
    void reset(Value saved) {
        close();
        saved_ = std::move(saved);
    }
    void close() {
        if (!saved_.is_nil()) zwin(saved_);
        saved_ = Value();
    }
    // Hands the window over (it stays open).
    Value release() { return std::exchange(saved_, Value()); }

  private:
    Value saved_;
};

// Keeps the colour set in force and puts it back when the scope ends.
class ColourSetGuard {
  public:
    explicit ColourSetGuard(const Value& set = {});
    ~ColourSetGuard();
    ColourSetGuard(const ColourSetGuard&) = delete;
    ColourSetGuard& operator=(const ColourSetGuard&) = delete;

  private:
    Value previous_;
    std::string colours_;
};

// UNICHR(n): the arrow glyphs 24 up, 25 down, 26 right, 27 left as a one-byte text.
std::string unichr(int n);
// STRZALKI(nRows, nVisible, nAct, nRow, nTop, nCol): the scroll arrows of a list whose lines
// are nTop + 1 .. nTop + nVisible, row nAct shown on line nRow (0-based): an up arrow on the
// first line when rows lie above, a down arrow on the last when rows lie below.
// Where no arrow is due the place shows again what the arrow covered (a frame stays whole).
void strzalki(int nRows, int nVisible, int nAct, int nRow, int nTop, int nCol);
// One scroll mark: arrow 24 (up) or 25 (down) drawn at a place, or 0 to take a mark away and
// show what it covered; a place without a mark is never blanked.
void scroll_mark(int row, int col, int arrow, uint8_t attr);
// KODY_RAMEK(key): frame and mark characters by key: "*" the mark sign, "-" "|" "+" and the
// corner keys "/" "\" the line characters (plain characters when p_graf is false); other
// keys come back unchanged.
std::string kody_ramek(std::string_view key);
// The line under a browse's headings: a horizontal line with a downward tee where a column
// line starts (plain "-+-" when p_graf is false).
std::string heading_separator();
// The eight frame bytes of a style (1 single, 2 double), plain when p_graf is false.
std::string frame_chars(int style);
// Whether box-drawing characters are used (the public p_graf; true when it does not exist).
bool graphic_frames();

// The text as the screen shows it: backtick letters through _P.
std::string screen_form(std::string_view text);
// The printed width of a text once shown.
int shown_width(std::string_view text);

// A text written in a colour (term::devout's form) into the top line of a window framed from
// column left to right (a title bar over the frame): the blanks around its words show the
// frame's line (its corners at the ends), so that the frame stays whole around the bar.
void frame_top_text(int row, int col, std::string_view text, const std::string& colour, int left,
                    int right, int style = -2, const Value& colour_set = Value(32));

}  // namespace platform::tk
