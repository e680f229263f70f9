// Progress bars of long runs and the operator's interruption with Esc.
//
// INITPROGRES opens a bar window (closed with ZWIN), GOPROGRES(done, total) advances it. The
// outer step indicator INITDBASE / GODBASE(step, steps) is a second bar above it. Every advance
// looks at the keyboard without waiting: Esc asks whether to stop, and a yes is remembered
// until the next INITPROGRES, so PRZERWANIE() and interrupted() tell the run to end.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {

// INITPROGRES([cTitle]): opens the bar; returns the screen beneath for ZWIN.
Value initprogres(const std::string& title = {});
// GOPROGRES(nDone, nTotal): draws the bar (a total of 0 shows an empty bar); returns false once
// the operator has asked to stop.
bool goprogres(double done, double total);
// INITDBASE(): the outer step indicator; returns the screen beneath for ZWIN.
Value initdbase(const std::string& title = {});
// GODBASE(nStep, nSteps).
bool godbase(double step, double steps);

// PRZERWANIE(): true when the operator pressed Esc and confirmed that the run should stop
// (also when that happened during an earlier GOPROGRES of the same run).
bool przerwanie();
// PRZERWA_Z_INTERWALEM(..., nInterval, nCount): looks at the keyboard only every nInterval-th
// count, so a loop over many records can call it each time.
bool przerwa_z_interwalem(int interval, long long count);

// Whether the current run was stopped by the operator; cleared by INITPROGRES.
bool interrupted();
void clear_interruption();

// A bar for the time of a scope (closed on every exit path).
class ProgressBar {
  public:
    explicit ProgressBar(const std::string& title = {});
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    // Advances; false when the operator asked to stop.
    bool step(double done, double total) { return goprogres(done, total); }

  private:
    Value saved_;
};

}  // namespace platform::tk
