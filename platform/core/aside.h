// Work done beside the caller on a thread of its own, for a step that needs nothing but its own
// data (the sorting of one batch of keys while the caller writes another's tree). The thread has
// every signal blocked, so that the program's handlers stay with the main thread. Where no
// thread can be had, the work is done when the caller waits for it.
#pragma once

#include <signal.h>

#include <cstddef>

#include <exception>
#include <functional>
#include <thread>

namespace platform {

// Every signal blocked on the calling thread for the guard's life: a thread started meanwhile
// keeps them blocked.
class SignalsBlocked {
  public:
    SignalsBlocked();
    ~SignalsBlocked();
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  private:
    sigset_t before_;
};

// Held by each thread the process starts of its own for as long as it runs. Under the address
// sanitizer a forked child keeps the sanitizer's marks on the stacks of the threads that did not
// come along (their frames' guard zones), and the C library later hands that memory to new
// mappings, a table's view among them, whose reads the stale marks would report as overflows:
// the child clears them as it starts. Without the sanitizer it does nothing.
class ThreadStackNoted {
  public:
    // Puts the fork's handlers of the noted stacks in place, once. Whatever else makes a fork
    // wait for a thread of its own to start (and a starting thread notes its stack first) puts
    // its handlers in place after these: a fork's handlers before it run in the reverse order,
    // so it waits for its threads before the list is taken, never while a thread starting waits
    // for the list.
    static void note_at_fork();

    // The thread's starter has put the handlers in place (note_at_fork) before it started it.
    ThreadStackNoted();
    ~ThreadStackNoted();
    ThreadStackNoted(const ThreadStackNoted&) = delete;
    ThreadStackNoted& operator=(const ThreadStackNoted&) = delete;
};

// Clears the address sanitizer's marks of the memory [low, low + size), as the sanitizer's own
// unpoisoning does, and leaves those of the memory around it. A thread's stack is megabytes, of
// which the thread marked a few pages: the whole pages holding the range's marks are given back to
// the system (they read as unmarked afterwards, as a page never written does) instead of each of
// their bytes written, which made a page of its own of every one of them. Without the sanitizer it
// does nothing.
void clear_sanitizer_marks(char* low, size_t size);

class AsideWork {
  public:
    explicit AsideWork(std::function<void()> work);
    // Waits for work under way; what it threw is dropped (an exception is on its way already,
    // or the caller did not ask). Work that had no thread is not done.
    ~AsideWork();
    AsideWork(const AsideWork&) = delete;
    AsideWork& operator=(const AsideWork&) = delete;
    // Waits for the work to end and rethrows what it threw.
    void wait();

  private:
    std::function<void()> work_;
    std::thread thread_;
    std::exception_ptr thrown_;
    bool done_ = false;
};

}  // namespace platform
