#include "app/end_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace app {

namespace {

constexpr int kEndSignals[] = {SIGHUP, SIGTERM, SIGQUIT};

EndSaying g_say = nullptr;
unsigned g_grace = kEndGraceSeconds;
volatile std::sig_atomic_t g_ending = 0;

// The grace is over while the end still waits: only the process's end is left to do.
extern "C" void on_grace_over(int) {
    std::_Exit(128 + static_cast<int>(g_ending));
}

// Runs with every end signal blocked (the action's mask): a second one stays pending and goes
// with the process.
extern "C" void on_end_signal(int sig) {
    g_ending = sig;
    struct sigaction over {};
    over.sa_handler = on_grace_over;
    sigemptyset(&over.sa_mask);
    ::sigaction(SIGALRM, &over, nullptr);
    sigset_t alarm_only;
    sigemptyset(&alarm_only);
    sigaddset(&alarm_only, SIGALRM);
    ::pthread_sigmask(SIG_UNBLOCK, &alarm_only, nullptr);
    ::alarm(g_grace);
    if (g_say) g_say(sig);
    std::_Exit(128 + sig);
}

}  // namespace

void install_end_signals(EndSaying say, unsigned grace_seconds) {
    g_say = say;
    g_grace = grace_seconds > 0 ? grace_seconds : 1;
    struct sigaction end {};
    end.sa_handler = on_end_signal;
    sigemptyset(&end.sa_mask);
    for (int sig : kEndSignals) sigaddset(&end.sa_mask, sig);
    for (int sig : kEndSignals) ::sigaction(sig, &end, nullptr);
}

}  // namespace app
