// Messages, questions, choice boxes and pick lists.
//
// Texts come in backtick form and are shown through _P. Every window closes and gives the
// screen back on every exit path; LASTKEY tells how the operator left (27 for Esc).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

// The lines of a message argument: a text is one line (wrapped when wider than the screen),
// an array gives one line per element.
std::vector<std::string> message_lines(const Value& text);

// KOM3(text or lines, 0, 0, n): a framed message that waits for a key, at most n seconds
// when n > 0, but never less than the time to read it (reading_seconds): a message closes
// early only by a key. Returns the key (0 when the time ran out).
// A timed message closed by a key gives the key back: what the message stood over does its
// work once the message is gone (the field the form returns to takes a printable key as typed,
// a list runs Ins or F2), so a user working ahead loses nothing; Enter and Esc only close.
int kom3(const Value& lines, int unused1 = 0, int unused2 = 0, int seconds = 0);
// A span that holds locks other stations' saves wait for (a document built under its tables'
// locks): while one stands, a message of KOM3 is kept instead of shown, and the kept messages
// are shown in their order when the outermost span ends (tell(), once its locks are given back,
// or its end), so that no message waits for the operator over the locks. A span left by an
// exception drops what it kept.
class MessagesAfterLocks {
  public:
    MessagesAfterLocks();
    ~MessagesAfterLocks();
    MessagesAfterLocks(const MessagesAfterLocks&) = delete;
    MessagesAfterLocks& operator=(const MessagesAfterLocks&) = delete;
    // Ends the span now; with no outer span standing, shows what was kept.
    void tell();

  private:
    bool open_ = true;
};
// The lines of the last message KOM3 showed, joined by blanks ("" before the first): what an
// unexpected end of the program repeats as its reason.
std::string last_message_text();
// The seconds a person needs to read message lines: a second and a half to notice the window
// and one for every 15 characters of text, at most 8.
double reading_seconds(const std::vector<std::string>& lines);
// KOM4(text): a note shown while work goes on; returns the screen beneath for ZWIN.
Value kom4(const Value& text);
// KOM5(lines, n, 0, title): a note of several lines that stays open; returns its window. A
// row n above 0 is the window's top row (a note held open over a form stands clear of it);
// otherwise the window is centred.
Value kom5(const Value& lines, int top = 0, int unused2 = 0, std::string_view title = {});
// DECYZJA(lDefault, cQuestion[, 0, 0, aLines]): Yes/No with the default preselected; the
// explanation lines are shown above the question. T/Y and N answer at once; Esc gives false.
bool decyzja(bool lDefault, const Value& cQuestion, int unused1 = 0, int unused2 = 0,
             const Value& aLines = {});
// _ALERT(cText, aButtons, nPreselected, NIL, aLines[, lFlag]): the number of the chosen
// button, 0 on Esc. A button's first letter chooses it.
int _alert(const Value& cText, const Value& aButtons, int nPreselected = 1,
           const Value& unused = {}, const Value& aLines = {}, bool lFlag = false);

// MENU: a pick list in a window.
struct MenuOptions {
    int top = -1;   // -1: centred
    int left = -1;  // -1: centred
    int current = 1;
    // When set, the window stays open after the choice and its saved screen is stored here
    // (closed later with ZWIN); otherwise it closes.
    Value* keep = nullptr;
    // One flag per row; false rows are shown dimmed and cannot be chosen.
    std::vector<bool> selectable;
    std::string title;
    int colour_set = 36;
    // Keys that also end the list with the current row (LASTKEY tells which).
    std::vector<int> extra_keys;
    // Out: the left column used.
    int* used_left = nullptr;
};
// The chosen row (1-based), 0 on Esc. A letter moves to the next row that begins with it.
int menu(const std::vector<std::string>& rows, const MenuOptions& options = {});
// A parameter screen as a menu of its rows, shown again after each choice (with the key help
// "Enter-Potwierdzenie,Esc-Rezygnacja") until Esc: on_choice(row, next) does the chosen row's
// work (it may change rows), may set next (at first the row chosen) to the row the menu then
// stands on, and answers false to end the screen.
void parameter_menu(std::vector<std::string>& rows, MenuOptions options,
                    const std::function<bool(int, int&)>& on_choice);
// The same list for marking several rows: Space or Enter marks or unmarks the current row (a
// "*" before it), Ctrl+W accepts the marks, Esc leaves. The marks, one per row, or nothing on
// Esc. The key-help line says so while the list is open. The rows of initial that are true
// stand marked at the start.
std::optional<std::vector<bool>> mark_menu(const std::vector<std::string>& rows,
                                           MenuOptions options = {},
                                           const std::vector<bool>& initial = {});

}  // namespace platform::tk
