// The main window, the main menu of a module read from its menu file, and the end of the
// program.
//
// Menu file (<module>.menu, e.g. "tk_rw.menu"): one entry per line, nested by indentation
// (any consistent number of blanks per level). An entry is an option text in double quotes
// (backtick letters allowed), optionally followed by the call its option makes, written as an
// expression: GET_PARAMS(5), S_PAR_SYS("sys"). An entry without a call opens the entries
// indented below it as a submenu. Blank lines and lines starting with '#' are skipped. Each
// area of the program adds its entries to the file.
//
// The file is looked for in the folder set with set_menu_folder, then in $ZEL_MENU_DIR, then in
// "menu" next to the program, then in the source tree's app/menu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"

namespace platform::tk {

struct MenuEntry {
    std::string text;  // backtick form
    std::string call;  // expression; empty for a submenu
    std::vector<MenuEntry> children;
    int line = 0;  // in the file, for messages
};

// Reads a menu file's text; errors (a line without a quoted text, an indentation that jumps
// more than one level, an unclosed quote) are collected, the rest of the file still counts.
std::vector<MenuEntry> parse_menu(std::string_view text,
                                  std::vector<std::string>* errors = nullptr);
// The file of a module ("tk_rw"): the path found, or "" when there is none. Module names with
// path characters are refused.
std::string find_menu_file(std::string_view module);
void set_menu_folder(std::string folder);

// Runs one option: compiles and evaluates its call. A routine that is not registered, or a
// call that fails, is reported in a message and the menu goes on. Returns true when the call
// ran.
bool run_menu_call(const MenuEntry& entry);
// What runs before every option's call (the program finishes there what a station that died
// left half-written); none unless set.
void set_before_menu_call(std::function<void()> hook);
// Runs a menu (and its submenus) until the operator leaves it with Esc. The main menu
// (ask_to_leave) is left only when the operator confirms the end of the work.
void run_menu(const std::vector<MenuEntry>& entries, std::string_view title, int top, int left,
              bool ask_to_leave = false);

// The main text window (TFONTEKRAN): New, OknoStart(title), RysOknoZPliku().
class TFontEkran : public Object {
  public:
    std::string class_name() const override { return "TFONTEKRAN"; }
    // OknoStart: remembers the title and shows it on the top line.
    void okno_start(std::string_view title);
    // RysOknoZPliku: draws the main window: title line, background, key-help line.
    void rys_okno_z_pliku();
    const std::string& title() const { return title_; }

  private:
    std::string title_;
};
// The line above the key help of the main window: the enterprise, branch and operator the run
// works for (p_przds, p_nazwa_p, p_zkld, p_nazwa_z, pikoperator); nothing before the enterprise
// is settled or without a main window.
void draw_status_line();
// The main window of the run (the last one started), or nullptr.
std::shared_ptr<TFontEkran> main_window();
std::shared_ptr<TFontEkran> tfontekran_new();

// FORMATKA(): paints the main-screen template (background and title line).
void formatka();
// FEKRAN(module, paintBlock): draws the main screen, lets the block paint its part, and runs
// the main menu of the module; returns when the operator leaves it. A module without a menu
// file says so and returns.
void fekran(std::string_view module, const Value& paint_block = {});

// MFKONIEC([how]): closes every table (through the hook the tables layer installs), gives the
// terminal back and ends the process: exit code 0 for "ok", 1 otherwise. What the hook could
// not write is told on the error output once the terminal is given back, a line "zelmoran: "
// each, in the operator's words. Never returns.
[[noreturn]] void mfkoniec(std::string_view how = {});
// The hook raises what it could not write: a file the tables layer could not use (FileError),
// said by its name and folder, or lines already worded for the operator (backtick letters).
void set_close_all_hook(std::function<void()> hook);
// Replaces the process end (tests): called with the exit code; when it returns, std::exit runs.
void set_exit_handler(std::function<void(int)> handler);

}  // namespace platform::tk
