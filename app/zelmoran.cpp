// The goods-trading and warehouse program: the console, then the start-up and the main menu.
#include <cstdio>
#include <exception>

#include "app/startup.h"
#include "platform/term/backend.h"

int main(int argc, char** argv) {
    platform::term::start_console();
    try {
        return app::run_program(argc > 1 ? platform::Value(argv[1]) : platform::Value());
    } catch (const std::exception& e) {
        platform::term::end_console();
        std::fprintf(stderr, "zelmoran: %s\n", e.what());
        return 2;
    }
}
