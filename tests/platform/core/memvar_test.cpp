#include "platform/core/memvar.h"

#include <gtest/gtest.h>

using namespace platform;
namespace mv = platform::memvar;

namespace {
class MemvarTest : public ::testing::Test {
  protected:
    void SetUp() override { mv::reset_all(); }
    void TearDown() override { mv::reset_all(); }
};

// A routine that reads a variable it never declared, as callees do with callers' privates.
std::string callee_reads(const char* name) {
    Value* v = mv::find(name);
    return v ? v->as_str("?") : "missing";
}
}  // namespace

TEST_F(MemvarTest, PrivateHidesPublicThroughNestedCalls) {
    mv::declare_public("sp_ceny") = Value("public");
    {
        mv::PrivateScope outer;
        outer.declare("sp_ceny", Value("outer"));
        EXPECT_EQ(callee_reads("SP_CENY"), "outer");
        {
            mv::PrivateScope inner;
            inner.declare("Sp_Ceny", Value("inner"));
            EXPECT_EQ(callee_reads("sp_ceny"), "inner");
            mv::assign("sp_ceny", Value("changed"));
        }
        EXPECT_EQ(callee_reads("sp_ceny"), "outer");
    }
    EXPECT_EQ(callee_reads("sp_ceny"), "public");
}

TEST_F(MemvarTest, NamesSignificantToTenCharacters) {
    mv::declare_public("sp_prz_grupy") = Value(5);
    ASSERT_NE(mv::find("sp_prz_gru"), nullptr);
    EXPECT_EQ(mv::find("SP_PRZ_GRUXYZ")->num(), 5);
    EXPECT_EQ(mv::find("sp_prz_gr"), nullptr);
}

TEST_F(MemvarTest, AssignUndeclaredCreatesPrivateOfInnermostScope) {
    {
        mv::PrivateScope s;
        mv::assign("tmp_x", Value(1));
        EXPECT_TRUE(mv::is_private("tmp_x"));
        EXPECT_EQ(mv::type_of("tmp_x"), 'N');
    }
    EXPECT_EQ(mv::type_of("tmp_x"), 'U');
    mv::assign("tmp_y", Value(true));
    EXPECT_TRUE(mv::is_public("tmp_y"));
}

TEST_F(MemvarTest, NewPublicStartsFalseAndMasksWork) {
    EXPECT_EQ(mv::declare_public("sp_a").valtype(), 'L');
    mv::declare_public("sp_b") = Value(2);
    mv::declare_public("xml_a") = Value("x");
    int n = 0;
    mv::for_each_public("SP_*", [&](const std::string&, Value&) { ++n; });
    EXPECT_EQ(n, 2);
    mv::release_publics("sp_*");
    EXPECT_EQ(mv::type_of("sp_b"), 'U');
    EXPECT_EQ(mv::type_of("xml_a"), 'C');
    EXPECT_TRUE(mv::name_matches("FX_ABC", "fx_*"));
    EXPECT_TRUE(mv::name_matches("A1C", "a?c"));
    EXPECT_FALSE(mv::name_matches("ABD", "a?c"));
}
