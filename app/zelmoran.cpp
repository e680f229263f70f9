// The goods-trading and warehouse program: the console, then the start-up and the main menu.
// Two options serve builds and CI instead: --routines lists the routines registered in the
// program, --check lists the routines it calls by name that nothing registers.
#include <cstdio>
#include <cstring>
#include <exception>

#include "app/link_check.h"
#include "app/startup.h"
#include "platform/term/backend.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--routines") == 0) return app::print_routines(stdout);
    if (argc == 2 && std::strcmp(argv[1], "--check") == 0)
        return app::check_calls(app::kLiteralCalls, stdout, stderr);
    platform::term::start_console();
    try {
        return app::run_program(argc > 1 ? platform::Value(argv[1]) : platform::Value());
    } catch (const std::exception& e) {
        platform::term::end_console();
        std::fprintf(stderr, "zelmoran: %s\n", e.what());
        return 2;
    }
}
