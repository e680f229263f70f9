// The operator of a test's run: an operator of level 3 limited to the warehouses given ("" any
// warehouse), as the log-in window chooses one; the fixture gives back the run without operator
// control when it ends (platform::suite::set_no_operator_control()).
#pragma once

#include "platform/suite/operators.h"

namespace zel_test {

inline void operator_of(const char* magazyny) {
    platform::suite::Operator op;
    op.numer = 4;
    op.uprawn = 3;
    op.magazyny = magazyny;
    platform::suite::set_operator(op, {});
}

}  // namespace zel_test
