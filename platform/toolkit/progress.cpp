/*
 * Draws text-mode progress bars and turns a confirmed Esc into a stop flag that long runs poll.
 * Opening a bar draws its window and an empty bar and returns the saved screen for the caller to
 * give back to zwin; each advance redraws that bar if needed, then reports whether the run may go
 * on. The inner bar, the outer bar and the stop flag share one process-wide state, so a stop
 * confirmed through one call is seen by the others until initprogres or clear_interruption resets
 * it.
 */
#include "platform/toolkit/progress.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {

namespace {

using namespace platform::term;

constexpr int kSet = 38;
constexpr int kBarWidth = 50;

struct Bar {
    int row = -1;  // row of the bar itself; -1 when not open
    int left = 0;
    // Last drawn values; -1 matches no real result, so the first advance draws even at 0%.
    int last_cells = -1;
    int last_percent = -1;
    bool stoppable = false;
};

struct State {
    Bar progress;
    Bar outer;
    bool stopped = false;
};

State& st() {
    static State s;
    return s;
}

int screen_left() {
    // The window is 54 columns wide: on an 80-column screen it starts at column (80 - 54) / 2 =
    // 13.
    return std::max(0, (maxcol() + 1 - (kBarWidth + 4)) / 2);
}

Value open_bar(Bar& bar, int top, const std::string& title) {
    int left = screen_left();
    Value saved = _rozwin(-1, top, left, top + 2, left + kBarWidth + 3, title, Value(kSet));
    bar.row = top + 1;
    bar.left = left + 2;
    bar.last_cells = -1;
    bar.last_percent = -1;
    bar.stoppable = false;
    put_text(bar.row, bar.left, std::string(kBarWidth, '\xB0'), pair_attr(kSet, 1));
    refresh();
    return saved;
}

void draw_bar(Bar& bar, double done, double total) {
    if (bar.row < 0) return;
    // A total of zero or less gives an empty bar, and done beyond total stays at 100%.
    double share = total > 0 ? std::clamp(done / total, 0.0, 1.0) : 0.0;
    // Rounding down keeps a full bar for a finished run: 1 of 3 gives 16 cells and 33%.
    int cells = static_cast<int>(std::floor(share * kBarWidth));
    int percent = static_cast<int>(std::floor(share * 100));
    if (cells == bar.last_cells && percent == bar.last_percent) return;
    bar.last_cells = cells;
    bar.last_percent = percent;
    std::string line = std::string(cells, '\xDB') + std::string(kBarWidth - cells, '\xB0');
    std::string pct = padl(std::to_string(percent), 3) + "%";
    // The label is four characters at any percentage, so it covers cells 23 to 26 and the line
    // stays 50 wide.
    line.replace((kBarWidth - pct.size()) / 2, pct.size(), pct);
    put_text(bar.row, bar.left, line, pair_attr(kSet, 1));
    refresh();
}

// Looks at the keyboard without waiting: an Esc at the head of the buffer is taken and asks
// whether to stop; any other key stays for whoever reads next.
bool poll_keyboard() {
    State& s = st();
    if (s.stopped) return true;
    if (nextkey() != K_ESC) return false;
    // The Esc must leave the buffer before the question is asked, or it would still be waiting
    // there as the next key.
    inkey();
    if (decyzja(false, Value("Czy przerwac` wykonywanie ?"))) s.stopped = true;
    return s.stopped;
}

// An advance of a bar: a stoppable bar looks for an Esc, any other only tells an earlier stop.
bool advance(const Bar& bar) {
    return bar.stoppable ? !poll_keyboard() : !st().stopped;
}

}  // namespace

Value initprogres(const std::string& title, Stop stop) {
    st().stopped = false;
    int top = std::max(0, (maxrow() + 1) / 2 - 1);
    Value saved = open_bar(st().progress, top, title.empty() ? "Prosze` czekac`..." : title);
    // Set after open_bar, which resets the flag to false.
    st().progress.stoppable = stop == Stop::on_esc;
    return saved;
}

bool goprogres(double done, double total) {
    draw_bar(st().progress, done, total);
    return advance(st().progress);
}

Value initdbase(const std::string& title) {
    // Four rows above the inner bar: with 25 rows the windows take rows 7-9 and 11-13. An earlier
    // stop is kept here, unlike in initprogres.
    int top = std::max(0, (maxrow() + 1) / 2 - 5);
    return open_bar(st().outer, top, title.empty() ? "Etapy" : title);
}

bool godbase(double step, double steps) {
    draw_bar(st().outer, step, steps);
    return advance(st().outer);
}

bool przerwanie() {
    return poll_keyboard();
}

bool przerwa_z_interwalem(int interval, long long count) {
    if (st().stopped) return true;
    // With interval 100, count 250 is skipped and 300 looks at the keyboard; an interval of 1 or
    // less looks on every call and avoids dividing by zero.
    if (interval > 1 && count % interval != 0) return false;
    return poll_keyboard();
}

bool interrupted() {
    return st().stopped;
}

void clear_interruption() {
    st().stopped = false;
}

ProgressBar::ProgressBar(const std::string& title, Stop stop) : saved_(initprogres(title, stop)) {}

ProgressBar::~ProgressBar() {
    // Marks the bar closed before the screen is restored, so a later goprogres draws nothing over
    // it. The stop flag survives, so interrupted() still answers after the scope ends.
    st().progress.row = -1;
    st().progress.stoppable = false;
    zwin(saved_);
}

namespace {

double arg_num(const expr::Args& a, size_t i) {
    return a[i].is_num() ? a[i].num() : 0;
}

const expr::Registrar reg_initprogres("INITPROGRES",
                                      [](expr::Args& a) { return initprogres(a[0].as_str()); });
const expr::Registrar reg_goprogres("GOPROGRES", [](expr::Args& a) {
    return Value(goprogres(arg_num(a, 0), arg_num(a, 1)));
});
const expr::Registrar reg_initdbase("INITDBASE",
                                    [](expr::Args& a) { return initdbase(a[0].as_str()); });
const expr::Registrar reg_godbase("GODBASE", [](expr::Args& a) {
    return Value(godbase(arg_num(a, 0), arg_num(a, 1)));
});
const expr::Registrar reg_przerwanie("PRZERWANIE", [](expr::Args&) { return Value(przerwanie()); });
const expr::Registrar reg_przerwa_z_interwalem("PRZERWA_Z_INTERWALEM", [](expr::Args& a) {
    // Only the fifth and sixth arguments are used; without numbers there, every call looks at the
    // keyboard.
    int interval = a[4].is_num() ? static_cast<int>(a[4].num()) : 1;
    long long count = a[5].is_num() ? static_cast<long long>(a[5].num()) : 0;
    return Value(przerwa_z_interwalem(interval, count));
});

}  // namespace

}  // namespace platform::tk
