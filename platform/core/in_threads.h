#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {

// The threads a work of `shares` shares is spread over: one a share, as many as the
// processors, at most `most`.
inline size_t threads_for(size_t shares, size_t most) {
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min({cores, most, std::max<size_t>(1, shares)});
}

// walk(t) for each t below n: 0 on this thread, each other on a thread of its own (or on this
// one after its own, when no thread can be had). stop is set once a walk fails, for the others
// to stop early; the threads are joined on every way out, and the first walk's exception is
// thrown once all are.
template <class Walk>
void in_threads(size_t n, std::atomic<bool>& stop, const Walk& walk) {
    std::vector<std::exception_ptr> failed(n);
    const auto run = [&](size_t t) {
        try {
            walk(t);
        } catch (...) {
            failed[t] = std::current_exception();
            stop = true;
        }
    };
    {
        struct Joined {
            std::atomic<bool>& stop;
            std::vector<std::thread> threads;
            ~Joined() {
                if (std::uncaught_exceptions() > 0) stop = true;
                for (std::thread& t : threads) t.join();
            }
        } joined{stop, {}};
        joined.threads.reserve(n);
        std::vector<size_t> here;  // the walks no thread could be had for
        here.reserve(n);
        for (size_t t = 1; t < n; ++t) {
            try {
                joined.threads.emplace_back(run, t);
            } catch (const std::system_error&) {
                here.push_back(t);
            }
        }
        run(0);
        for (const size_t t : here) run(t);
    }
    for (const std::exception_ptr& e : failed)
        if (e) std::rethrow_exception(e);
}

}  // namespace platform
