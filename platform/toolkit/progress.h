// Progress bars of long runs and the operator's interruption with Esc.
//
// INITPROGRES opens a bar window (closed with ZWIN), GOPROGRES(done, total) advances it. The
// outer step indicator INITDBASE / GODBASE(step, steps) is a second bar above it.
//
// A bar never takes keys typed ahead of it: what the operator types while a run goes on is
// read by the screen that follows. Only where the run asks (PRZERWANIE, PRZERWA_Z_INTERWALEM,
// or a bar opened as stoppable) is the keyboard looked at, and then an Esc at the head of the
// buffer is the one key taken: it asks whether to stop, and a yes is remembered until the next
// INITPROGRES, so PRZERWANIE() and interrupted() tell the run to end.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {

enum class Stop { no, on_esc };

// INITPROGRES([cTitle]): opens the bar; returns the screen beneath for ZWIN. A bar opened with
// Stop::on_esc looks for an Esc at every advance.
Value initprogres(const std::string& title = {}, Stop stop = Stop::no);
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
    explicit ProgressBar(const std::string& title = {}, Stop stop = Stop::no);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    // Advances; false when the operator asked to stop.
    bool step(double done, double total) { return goprogres(done, total); }

  private:
    Value saved_;
};

}  // namespace platform::tk
