// A typed entry point of one area that another area calls, and that a test may stand in for
// for the span of a scope (an editor or printer that records how it was asked, a window that
// shows what it was given). The program always runs the real routine; the caller names it like
// a function (`sales::faktura(args)`) and the compiler checks the arguments.
#pragma once

#include <functional>
#include <utility>

namespace platform {

template <class Sig>
class Seam;

template <class R, class... A>
class Seam<R(A...)> {
  public:
    using Function = std::function<R(A...)>;

    explicit Seam(R (*real)(A...)) : real_(real) {}
    Seam(const Seam&) = delete;
    Seam& operator=(const Seam&) = delete;

    R operator()(A... args) const {
        if (stand_in_) return stand_in_(std::forward<A>(args)...);
        return real_(std::forward<A>(args)...);
    }

    // The real routine, for a stand-in that records and then passes the call on.
    R real(A... args) const { return real_(std::forward<A>(args)...); }

    // Puts a stand-in in place until the end of the scope; the one before comes back then.
    class StandIn {
      public:
        StandIn(Seam& seam, Function fn) : seam_(seam), before_(std::move(seam.stand_in_)) {
            seam_.stand_in_ = std::move(fn);
        }
        ~StandIn() { seam_.stand_in_ = std::move(before_); }
        StandIn(const StandIn&) = delete;
        StandIn& operator=(const StandIn&) = delete;

      private:
        Seam& seam_;
        Function before_;
    };

  private:
    R (*real_)(A...);
    Function stand_in_;
};

}  // namespace platform
