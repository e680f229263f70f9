// The program's end on a signal: a terminal closed under it (SIGHUP), an end asked by the system
// (SIGTERM, SIGQUIT).
//
// The first of them ends the program: `say` tells why (the screen given back, the reason on the
// error output and in the event log), then the process ends with 128 + the signal. Another one
// arriving meanwhile waits and is never handled: the end is not begun again over the first one's
// half-done work (the terminal's end follows the system's when the system ends the shell above
// the program). The end never waits for ever: should `say` stay waiting (the event log locked by
// another station, a lock the interrupted code held), the process ends all the same after
// `grace_seconds`, with the same code, so that a program nobody sits at holds no lock of the
// data folder.
#pragma once

namespace app {

using EndSaying = void (*)(int sig);

inline constexpr unsigned kEndGraceSeconds = 5;

void install_end_signals(EndSaying say, unsigned grace_seconds = kEndGraceSeconds);

}  // namespace app
