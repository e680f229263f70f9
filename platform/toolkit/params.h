// The field editors of parameter screens and the movement between their fields.
//
// A screen draws its labels (with _LEN), then loops: it edits field `opcja` with the field's
// editor and lets INC_OPCJE move `opcja` by the key that ended the field, until INC_OPCJE
// reports that the operator left (Esc or Ctrl+W).
//
// Display pass (PIKEDYCJA): while the flag is on, the editors only draw their value and return
// at once, and INC_OPCJE walks over every field once; then the flag goes off and the screen
// edits the field it started from (or the one the key before the pass pointed to). The flag is
// on when a screen starts, so a screen's first pass shows all values; INC_OPCJE puts it on
// again when the operator leaves, ready for the next screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// READ_PAR(row, col, @value[, picture[, check]]): one input field; the check (a code block
// evaluated without arguments, or nil) keeps the cursor in the field while it gives false.
// Up, Down, Enter, Tab, PgUp, PgDn, Ctrl+Home, Ctrl+PgUp, Ctrl+PgDn, Ctrl+W, Esc and the
// closing keys end the field (LASTKEY).
// Esc leaves the value as it was. Returns false after Esc. The keys of `ends` (a look-up key
// such as F2) end the field too, so the screen can act on them.
bool read_par(int row, int col, Value& value, const Value& picture = {}, const Value& check = {},
              const std::vector<int>& ends = {});
// WYBOR_OP(row, col, @choice[, texts]): an option field. A number is the 1-based text chosen;
// a logical with two texts is true for the first; a logical without texts is a Tak/Nie toggle.
// Space and Right take the next option, Left the previous one, F2 opens the list; each change
// ends the field with that key so the screen can react, and the other keys end it as in
// READ_PAR. Returns false after Esc.
bool wybor_op(int row, int col, Value& choice, const Value& texts = {});
// GET_SECR1(row, col, @secret, width): a masked input field of width characters: each character
// typed shows as "*" and the text itself is never written to the screen (the display pass shows
// the asterisks too). A character typed first begins a new text in place of the one given (which
// the operator cannot see); Backspace and Left take the last character back, Ctrl+Y clears it;
// the field ends on the keys of READ_PAR. The value comes back padded with blanks to width;
// Esc leaves it as it was. Returns false after Esc. With shown (1 to width) the field takes
// that many screen columns; the asterisks stop there, the text is kept whole.
bool get_secr1(int row, int col, Value& secret, int width, int shown = 0);
// ZAZN_OP(row, col, @marks, symbols, texts): a multi-choice field; Space, Enter or F2 opens
// the list in which Space marks lines and Enter/Ctrl+W accepts. The marks text holds the
// symbol of each marked line followed by "|". The value shown ends at last_col at the latest
// (inside the frame of the window holding the field); -1: the screen's last column but one.
bool zazn_op(int row, int col, Value& marks, const Value& symbols, const Value& texts = {},
             int last_col = -1);
// TAKNIE(row, col, prompt, @value, lEdit): a Tak/Nie field after its prompt, edited or shown.
bool taknie(int row, int col, std::string_view prompt, Value& value, bool edit = true);
// The same Tak/Nie field asked on its own, outside a parameter screen's display pass: an edit
// always waits for the operator's key.
bool taknie_pytanie(int row, int col, std::string_view prompt, Value& value, bool edit = true);

// INC_OPCJE(@opcja, il_opcji, 3[, @new_opcja, ost_klawisz]): moves the current field by the
// last key (Up/Shift+Tab back, Down/Enter/Tab forward, both wrapping; PgUp and Ctrl+Home the
// first, PgDn the last; other keys stay); a new_opcja above 0 is taken instead and reset to 0.
// True when the operator left (Esc, Ctrl+W or a closing key).
bool inc_opcje(Value& opcja, int il_opcji, int mode = 3, Value* new_opcja = nullptr,
               std::optional<int> key = std::nullopt);
bool inc_opcje(int& opcja, int il_opcji, int mode = 3);
// NEW_OPCJA(key, opcja, il_opcji): the field the key leads to (0 when it leaves the screen).
int new_opcja(int key, int opcja, int il_opcji);
// PIKEDYCJA([flag]): the display-pass flag; with an argument sets it and returns the previous.
bool pikedycja();
bool pikedycja(bool on);
// A window's single field (a file name and the like) read through the field loop: Enter takes
// the value, Esc leaves it as it was. The display pass is put back on at the end, so the next
// window draws every one of its fields first. False after Esc.
bool read_one_field(int row, int col, Value& value, const Value& picture, const Value& check);

// _LEN(label, n, @lens): the label to write (screen form plus one blank) and its printed
// length stored at element n of lens (the array grows when needed).
std::string _len(std::string_view label, int n, Value& lens);

// EDYT_OPIS(text, title): a window to edit a long text (memo); Ctrl+W keeps the changes, Esc
// gives the text back unchanged. Lines are kept as typed, joined with CR LF.
std::string edyt_opis(const std::string& text, std::string_view title = {}, int top = 5,
                      int left = 5, int bottom = 19, int right = 74);
// The same window only to look through a long text: the arrows and pages move, Esc (or
// Ctrl+W) closes it, and nothing typed changes the text.
void pokaz_opis(const std::string& text, std::string_view title = {});

}  // namespace platform::tk
