// The goods-trading and warehouse program: the console, then the start-up and the main menu.
// Two options serve builds and CI instead: --routines lists the routines registered in the
// program, --check lists the routines it calls by name that nothing registers.
//
// However the program ends, the end leaves its reason: an end through the program's own end
// (MFKONIEC) repeats its last message; an exception nothing caught, a terminal closed under it
// (SIGHUP), an end asked by the system (SIGTERM, SIGQUIT) give the screen back and say so on the
// error output and in the event log (once, and within a bounded time: app/end_signals.h). A
// failure is said in the operator's words (a table by its name and folder); its own wording goes
// to the event log.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/end_signals.h"
#include "app/link_check.h"
#include "app/startup.h"
#include "platform/fs/raport.h"
#include "platform/term/backend.h"
#include "platform/toolkit/table_messages.h"

namespace {

constexpr int kEndEvent = 6990;

void end_with_reason(const std::string& reason) {
    platform::fs::raport(kEndEvent, "Koniec programu: " + reason);
    platform::term::end_console();
    std::fprintf(stderr, "zelmoran: %s\n", reason.c_str());
}

void say_end_signal(int sig) {
    const char* why = sig == SIGHUP    ? "terminal zamknięty"
                      : sig == SIGTERM ? "zakończenie na żądanie systemu"
                                       : "przerwanie";
    end_with_reason(std::string("koniec programu: ") + why + " (sygnał " + std::to_string(sig) +
                    ")");
}

void on_terminate() {
    std::string what = "nieznany";
    if (std::exception_ptr e = std::current_exception()) try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            what = platform::tk::end_failure_line(x);
        } catch (...) {
        }
    end_with_reason("nieoczekiwany błąd programu: " + what);
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--routines") == 0) return app::print_routines(stdout);
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0)
        return app::check_calls(app::kLiteralCalls, stdout, stderr);
    std::set_terminate(on_terminate);
    app::install_end_signals(say_end_signal);
    platform::term::start_console();
    try {
        return app::run_program(argc > 1 ? platform::Value(argv[1]) : platform::Value());
    } catch (const std::exception& e) {
        end_with_reason(platform::tk::end_failure_line(e));
        return 2;
    }
}
