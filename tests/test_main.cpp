// The main of every test binary. The tests run as a Polish station runs: the whole C locale
// set to pl_PL.UTF-8 (the decimal comma included), stricter than the program itself, which sets
// only the characters' part; a number read or written through the locale then shows in a test.
// ZEL_TEST_LOCALE names another locale ("C" for the C library's own).
// With ZEL_STRICT_FIELDS=1 a value cut on its way into a field fails the test that cut it, also
// when the code under test caught the error and went on.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/core/strict_fields.h"

namespace {

class FieldCuts : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { platform::take_field_cuts(); }
    void OnTestEnd(const testing::TestInfo&) override {
        const std::string cuts = platform::take_field_cuts();
        EXPECT_TRUE(cuts.empty()) << cuts;
    }
};

}  // namespace

int main(int argc, char** argv) {
    const char* wanted = std::getenv("ZEL_TEST_LOCALE");
    if (!wanted || !*wanted) wanted = "pl_PL.UTF-8";
    if (!std::setlocale(LC_ALL, wanted))
        std::fprintf(stderr, "The locale %s is not installed (scripts/setup.sh makes it): the tests "
                             "run under the C locale.\n", wanted);
    // The system's error texts stay those the program shows (it takes only LC_CTYPE).
    std::setlocale(LC_MESSAGES, "C");
    testing::InitGoogleTest(&argc, argv);
    if (platform::strict_fields())
        testing::UnitTest::GetInstance()->listeners().Append(new FieldCuts);
    return RUN_ALL_TESTS();
}
