// The scope of a generator's walk over the current work area: the records whose key in the
// controlling order begins with the scope's prefix and for which the scope's test holds. A
// record of the prefix that the test refuses is passed over; the walk ends only where the prefix
// ends. So a prefix that leads every order of the table (the branch) may be given with a test
// that picks the records of one kind even in an order where that kind is not a leading key part.
#pragma once

#include <string>

#include "platform/core/value.h"

namespace platform::tk {

class GenScope {
  public:
    // prefix as the callers give it (NA_GORE's form); test a block (no block: every record).
    GenScope(std::string prefix, Value test);
    const std::string& prefix() const { return prefix_; }
    // The current record is of the scope (not at the end and the test holds).
    bool holds() const;
    // To the first (last) record of the scope; false, at the end of file, when there is none.
    bool first();
    bool last();
    // Moves over up to n records of the scope (signed) and returns how many it moved; where no
    // further record of the scope lies, it stays on the last one it reached.
    long skip(long n);

  private:
    std::string prefix_;
    Value test_;
};

}  // namespace platform::tk
