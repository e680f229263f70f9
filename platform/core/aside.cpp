#include "platform/core/aside.h"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace platform {

SignalsBlocked::SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before_);
}

SignalsBlocked::~SignalsBlocked() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

AsideWork::AsideWork(std::function<void()> work) : work_(std::move(work)) {
    SignalsBlocked blocked;
    try {
        thread_ = std::thread([this] {
            try {
                work_();
            } catch (...) {
                thrown_ = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread: the work waits for the caller.
    }
}

AsideWork::~AsideWork() {
    if (thread_.joinable()) thread_.join();
}

void AsideWork::wait() {
    if (thread_.joinable())
        thread_.join();
    else if (!done_)
        try {
            work_();
        } catch (...) {
            thrown_ = std::current_exception();
        }
    done_ = true;
    if (std::exception_ptr t = std::exchange(thrown_, nullptr)) std::rethrow_exception(t);
}

}  // namespace platform
