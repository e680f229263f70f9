// Forms drawn by a test binary's tests are watched for overlaps: a field drawn over a label or
// another field, a label over a field or over another label's text (see
// platform::term::layout). A binary includes this header from one source file of its own and
// every test of it fails on the overlaps it drew, each named with its row and column.
#pragma once

#include <gtest/gtest.h>

#include "platform/term/console.h"
#include "platform/term/layout.h"

namespace zel_test {

class LayoutWatch : public ::testing::EmptyTestEventListener {
  public:
    void OnTestStart(const ::testing::TestInfo&) override { platform::term::layout::watch(true); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const std::string& o : platform::term::layout::take_overlaps())
            ADD_FAILURE() << "a form overlaps itself: " << o;
        platform::term::layout::watch(false);
    }
};

// Puts the watch before the result printer, so that its failures are printed with the test.
inline bool install_layout_watch() {
    ::testing::TestEventListeners& l = ::testing::UnitTest::GetInstance()->listeners();
    ::testing::TestEventListener* printer = l.Release(l.default_result_printer());
    l.Append(new LayoutWatch);
    if (printer) l.Append(printer);
    return true;
}

}  // namespace zel_test
