// Where the screen is shown and keys come from: a real terminal or a virtual one for tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::term {

// One screen position: a byte of the console code page and a colour attribute (low nibble
// the foreground 0..15, high nibble the background).
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    bool operator==(const Cell&) const = default;
};

// Where a screen of `rows` x `cols` cells is shown on a terminal of `trows` x `tcols`: centred
// on a bigger terminal; on a smaller one from the top left, with the screen's last row (the
// key help) on the terminal's last row.
struct Placement {
    int rows, cols, trows, tcols, row_off, col_off;
    // The terminal row or column of a screen row or column; -1 when it is not shown.
    int term_row(int r) const;
    int term_col(int c) const;
};
Placement place_screen(int rows, int cols, int trows, int tcols);

class Backend {
  public:
    virtual ~Backend() = default;
    // Size of the device; the screen is never smaller than 25 x 80.
    virtual int rows() const = 0;
    virtual int cols() const = 0;
    // Shows the screen: cells row by row, the cursor position and shape (0 hidden).
    virtual void present(const std::vector<Cell>& cells, int rows, int cols, int cur_row,
                         int cur_col, int cursor_shape) = 0;
    // The next key as a runtime key code. timeout_ms < 0 waits without limit, 0 only looks.
    // Returns nothing when no key came in time.
    virtual std::optional<int> read_key(int timeout_ms) = 0;
    // Gives the terminal back (before running an outside program or at the end).
    virtual void suspend() {}
    virtual void resume() {}
    virtual bool is_virtual() const { return false; }
    // Whether keys may come faster than the screen is drawn (a fast typist, a scanner), so
    // that a reader waiting a moment for the next key finds it: always on a real terminal.
    virtual bool keys_typed_ahead() const { return true; }
};

// A waiting read found the virtual keyboard's script used up: a test gave too few keys.
class ScriptEnded : public std::runtime_error {
  public:
    ScriptEnded() : std::runtime_error("virtual console: no more keys in the script") {}
};

// The screen in memory and keys from a script. A read that finds the script empty returns
// nothing at once when it has a time limit and raises ScriptEnded when it would wait forever.
// An action runs when a read that waits reaches it; a look without waiting (a time limit of 0,
// as a running job takes to see whether a key came) stops before it, so an action sees the
// screen of the routine that waits for the key after it. A pause stands for the time a person
// takes before the next key: every read with a time limit and every look ends there without a
// key, until a read without limit goes past it.
class VirtualBackend : public Backend {
  public:
    explicit VirtualBackend(int rows = 25, int cols = 80) : rows_(rows), cols_(cols) {}
    int rows() const override { return rows_; }
    int cols() const override { return cols_; }
    void present(const std::vector<Cell>&, int, int, int, int, int) override { ++presents_; }
    std::optional<int> read_key(int timeout_ms) override;
    bool is_virtual() const override { return true; }
    // Off by default: the readers that look ahead for a scanner's burst stay out of the way.
    // On, the script is typed as fast as a person typing ahead of the screen.
    bool keys_typed_ahead() const override { return typed_ahead_; }
    VirtualBackend& typed_ahead(bool on = true) {
        typed_ahead_ = on;
        return *this;
    }

    // Script: key codes, texts typed key by key (UTF-8, Polish letters arrive as code page
    // 852 bytes) and actions run when the reader reaches them (to look at the screen while a
    // routine waits, for instance).
    VirtualBackend& key(int code);
    VirtualBackend& keys(std::initializer_list<int> codes);
    VirtualBackend& type(std::string_view utf8);
    VirtualBackend& action(std::function<void()> fn);
    VirtualBackend& pause();
    size_t pending() const { return script_.size(); }
    int presents() const { return presents_; }

  private:
    struct Step {
        int key = 0;
        std::function<void()> fn;
        bool pause = false;
    };
    int rows_, cols_;
    int presents_ = 0;
    bool typed_ahead_ = false;
    std::deque<Step> script_;
};

// Installs a backend; the screen takes its size (at least 25 x 80) and is cleared.
void install_backend(std::unique_ptr<Backend> backend);
// Installs a fresh virtual backend and returns it (tests).
VirtualBackend& install_virtual(int rows = 25, int cols = 80);
// The backend in use; a virtual one is installed when none was.
Backend& backend();
// The real terminal when stdin and stdout are terminals, else a virtual console without keys.
void start_console();
// Restores the terminal (also safe when nothing was started).
void end_console();
// The ncurses terminal; nullptr when the terminal cannot be set up.
std::unique_ptr<Backend> make_ncurses_backend();

}  // namespace platform::term
