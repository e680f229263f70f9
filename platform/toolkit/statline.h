// The key-help line on the bottom row: "Key-Action" entries joined by commas. A text given in
// several lines (separated by line breaks) or wider than the screen is shown a page at a time
// (a given line, cut between whole entries where it is wider), switched every few seconds
// while the program waits for a key; Ctrl+F1 and F1 show the whole text in a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// STATLINE(text): shows a new key-help line, keeping the one shown for STATLINE(-1).
void statline(std::string_view text);
// STATLINE(-1): the previous line again (nothing when there is none).
void statline(int n);
// The text shown now (backtick form, as given).
std::string current_statline();
// SAVESTATLINE / RESTSTATLINE: the whole state (text and what -1 would bring back).
Value savestatline();
void reststatline(const Value& saved);
// The pages of the text shown now, the one on the screen, and a switch to the next (what the
// wait for a key does every few seconds).
std::vector<std::string> statline_pages();
size_t statline_page();
void next_statline_page();
// Redraws the line (after the screen was cleared).
void draw_statline();

// Shows a line for the time of a scope; the previous one comes back on every exit.
class StatlineGuard {
  public:
    explicit StatlineGuard(std::string_view text);
    ~StatlineGuard();
    StatlineGuard(const StatlineGuard&) = delete;
    StatlineGuard& operator=(const StatlineGuard&) = delete;

  private:
    Value saved_;
};

// LEGENDA(aPairs): a small window explaining colours: {colour pair or colour string, caption}
// per row; waits for a key and closes.
void legenda(const Value& pairs);

}  // namespace platform::tk
