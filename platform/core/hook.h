// A typed entry point that a lower area offers and a higher one fills: the lower area declares
// the hook and calls it like the function it stands for; the area above, which holds the
// routine, installs it once while the program's static objects are made (the program and every
// test binary link every area whole, so the routine is always there when anything runs).
//
// The hook holds a plain function pointer and is constant-initialised, so an installation made
// from another file's static object never meets a hook not yet made. A call of a hook nothing
// installed is a fault of the build, raised as an error naming the hook.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

template <class Sig>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
  public:
    using Function = R (*)(A...);

    constexpr explicit Hook(const char* name) : name_(name) {}
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

    // Installs the routine; returns true so that it can make a static object's value.
    bool install(Function fn) {
        fn_ = fn;
        return true;
    }
    bool installed() const { return fn_ != nullptr; }

    R operator()(A... args) const {
        if (fn_ == nullptr) throw std::logic_error(std::string(name_) + ": no routine installed");
        return fn_(std::forward<A>(args)...);
    }

  private:
    const char* name_;
    Function fn_ = nullptr;
};

}  // namespace platform
