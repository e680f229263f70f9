#include "platform/core/value.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct CompareCase {
    Value a, b;
    bool exact_setting;
    bool eq;    // a = b
    bool eqeq;  // a == b
    int cmp;    // sign of a.compare(b)
};

class ExactGuard {
  public:
    explicit ExactGuard(bool on) : old_(set_exact(on)) {}
    ~ExactGuard() { set_exact(old_); }

  private:
    bool old_;
};

int sign(int x) {
    return x < 0 ? -1 : (x > 0 ? 1 : 0);
}

}  // namespace

TEST(ValueCompare, Table) {
    const CompareCase cases[] = {
        // Texts: `=` compares the right side as a prefix unless SET EXACT is on.
        {"abc", "ab", false, true, false, 0},
        {"ab", "abc", false, false, false, -1},
        {"abc", "", false, true, false, 0},
        {"", "abc", false, false, false, -1},
        {"abc", "abc  ", false, false, false, 0},  // trailing blanks do not count
        {"abc  ", "abc", false, true, false, 0},
        {"abc", "ab", true, false, false, 1},
        {"abc  ", "abc", true, true, false, 0},
        {"abc", "abc  ", true, true, false, 0},
        {"B", "a", false, false, false, -1},    // bytes, not letters
        {"\xA5", "z", false, false, false, 1},  // high bytes sort after ASCII
        // Numbers, dates, logicals.
        {Value(1.5), Value(1.5, 12, 4), false, true, true, 0},
        {Value(2), Value(10), false, false, false, -1},
        {Value(Date{2451545}), Value(Date{2451544}), false, false, false, 1},
        {Value(Date{}), Value(Date{2451544}), false, false, false, -1},
        {Value(false), Value(true), false, false, false, -1},
        {Value(true), Value(true), false, true, true, 0},
    };
    for (const auto& c : cases) {
        ExactGuard g(c.exact_setting);
        SCOPED_TRACE(c.a.valtype() + std::string(" ") +
                     (c.a.is_char() ? c.a.str() + "|" + c.b.str() : std::string()));
        EXPECT_EQ(c.a.equal(c.b), c.eq);
        EXPECT_EQ(c.a.exact_equal(c.b), c.eqeq);
        EXPECT_EQ(sign(c.a.compare(c.b)), c.cmp);
    }
}

TEST(ValueCompare, NilEqualsOnlyNilAndMixedTypesFail) {
    EXPECT_TRUE(Value().equal(Value()));
    EXPECT_FALSE(Value().equal(Value(0)));
    EXPECT_FALSE(Value("").exact_equal(Value()));
    EXPECT_THROW(Value(1).equal(Value("1")), RuntimeError);
    EXPECT_THROW(Value(Date{2451545}).compare(Value(2451545)), RuntimeError);
    EXPECT_THROW(Value::array().compare(Value::array()), RuntimeError);
}

TEST(ValueCompare, ArraysCompareByInstance) {
    Value a = Value::array(2), b = Value::array(2);
    Value a2 = a;
    EXPECT_TRUE(a.equal(a2));
    EXPECT_TRUE(a.exact_equal(a2));
    EXPECT_FALSE(a.exact_equal(b));
}
