// Several stations working on one data folder at once, each a child process of the test:
//
//   zel_test::expect_stations(4, [&](int st) {
//       restart(dir + "/station" + std::to_string(st));
//       for (int i = 0; i < 5; ++i)
//           if (!zel_test::retry(st, [&] { return save(); })) return 5;
//       return 0;
//   });
//
// The body's result is the child's exit code; an exception ends it with 4, its text and the
// console's screen on standard error. Every child must end with 0.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include "platform/term/console.h"

namespace zel_test {

inline void expect_stations(int stations, const std::function<int(int)>& body) {
    std::vector<pid_t> children;
    for (int st = 0; st < stations; ++st) {
        const pid_t pid = fork();
        if (pid == 0) {
            int code = 0;
            try {
                code = body(st);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "child: %s\n%s\n", e.what(),
                             platform::term::screen_text().c_str());
                code = 4;
            } catch (...) {
                code = 4;
            }
            _exit(code);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// One attempt tried again, after a pause that differs per station, until it succeeds: false
// when it failed `limit` times.
inline bool retry(int station, const std::function<bool()>& attempt, int limit = 2000) {
    for (int tries = 0; tries <= limit; ++tries) {
        if (attempt()) return true;
        usleep(1000 + 500 * station);
    }
    return false;
}

}  // namespace zel_test
