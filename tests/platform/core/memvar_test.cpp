#include "platform/core/memvar.h"
#include "platform/core/memvar_release.h"

#include <string>
#include <vector>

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

// Publics released by name all at once: only those names go (letter case ignored, the first
// ten characters), a star is no wildcard there, and the others keep their values and order.
TEST_F(MemvarTest, PublicsReleasedByNameAtOnceLeaveTheOthersInTheirOrder) {
    for (const char* n : {"p_vat", "p_pol", "p_query_long", "p_*", "xml_a", "p_eject"})
        mv::declare_public(n) = Value(n);
    mv::release_publics_named({"P_VAT", "p_query_lo", "p_eject", "absent"});
    std::vector<std::string> left;
    mv::for_each_public(
        "*", [&](const std::string& n, Value& v) { left.push_back(n + "=" + v.as_str("?")); });
    EXPECT_EQ(left, (std::vector<std::string>{"P_POL=p_pol", "P_*=p_*", "XML_A=xml_a"}));
    mv::declare_public("p_vat") = Value(2);
    EXPECT_TRUE(mv::is_public("p_vat"));
}

// Names as callers write them: letter case is ignored and so is everything past the tenth
// character; every other byte counts as it is (a trailing blank, a national letter, the
// characters next to the letters in the code table, a zero byte).
TEST_F(MemvarTest, NamesAsCallersWriteThem) {
    mv::declare_public("sp_ceny") = Value(1);
    mv::declare_public("sp_prz_grupy") = Value(2);
    mv::declare_public("zal\xa5") = Value(3);  // a CP852 letter
    mv::declare_public("a{") = Value(4);
    mv::declare_public("a`") = Value(5);
    mv::declare_public(std::string("ab\0", 3)) = Value(6);
    const struct {
        std::string name;
        int value;  // 0: none
    } cases[] = {
        {"SP_CENY", 1},
        {"Sp_CeNy", 1},
        {"sp_ceny ", 0},
        {" sp_ceny", 0},
        {"sp_cen", 0},
        {"sp_prz_gru", 2},
        {"SP_PRZ_GRUPA_TEZ", 2},
        {"sp_prz_gr", 0},
        {"ZAL\xa5", 3},
        {"zal\xa4", 0},
        {"A{", 4},
        {"A[", 0},
        {"A`", 5},
        {"A@", 0},
        {std::string("AB\0", 3), 6},
        {"ab", 0},
        {"", 0},
        {"brak", 0},
    };
    for (const auto& c : cases) {
        const Value* v = mv::find(c.name);
        if (c.value == 0) {
            EXPECT_EQ(v, nullptr) << "[" << c.name << "]";
            continue;
        }
        ASSERT_NE(v, nullptr) << "[" << c.name << "]";
        EXPECT_EQ(v->num(), c.value) << "[" << c.name << "]";
    }
    EXPECT_EQ(mv::canonical("sp_Prz_Grupy"), "SP_PRZ_GRU");
    EXPECT_EQ(mv::canonical("zal\xa5 "), "ZAL\xa5 ");
}

// A public released and declared again starts anew and comes last in the order; a private
// hides it meanwhile and a scope that ends takes its privates along, a later one starting
// them afresh.
TEST_F(MemvarTest, ReleasedAndDeclaredAgain) {
    mv::declare_public("sp_a") = Value(1);
    mv::declare_public("sp_b") = Value(2);
    {
        mv::PrivateScope s;
        s.declare("sp_a", Value(10));
        mv::release_publics("SP_A");
        EXPECT_EQ(mv::find("sp_a")->num(), 10);
        EXPECT_TRUE(mv::is_private("sp_a"));
        EXPECT_FALSE(mv::is_public("sp_a"));
    }
    EXPECT_EQ(mv::type_of("sp_a"), 'U');
    EXPECT_FALSE(mv::is_private("sp_a"));
    EXPECT_EQ(mv::declare_public("SP_A").valtype(), 'L');
    std::vector<std::string> order;
    mv::for_each_public("*", [&](const std::string& n, Value&) { order.push_back(n); });
    EXPECT_EQ(order, (std::vector<std::string>{"SP_B", "SP_A"}));
    for (int round = 0; round < 2; ++round) {
        mv::PrivateScope s;
        EXPECT_EQ(mv::text("tmp_t", "none"), "none");
        mv::assign("tmp_t", Value("set"));
        EXPECT_EQ(mv::text("tmp_t", "none"), "set");
        s.declare("sp_b");
        EXPECT_TRUE(mv::find("sp_b")->is_nil());
    }
    EXPECT_EQ(mv::num("sp_b"), 2);
}

// Many names, all found again with their values (the look-up grows as names come).
TEST_F(MemvarTest, ManyNames) {
    for (int i = 0; i < 500; ++i)
        mv::declare_public(std::string("v").append(std::to_string(i))) = Value(i);
    mv::PrivateScope s;
    for (int i = 0; i < 500; i += 2)
        s.declare(std::string("V").append(std::to_string(i)), Value(-i));
    for (int i = 0; i < 500; ++i) {
        const Value* v = mv::find(std::string("V").append(std::to_string(i)));
        ASSERT_NE(v, nullptr) << i;
        EXPECT_EQ(v->num(), i % 2 ? i : -i) << i;
    }
    EXPECT_EQ(mv::find("v500"), nullptr);
}

// A kept name reads what the text reads at each moment: before the variable exists, through
// publics and privates that come and go, released, after everything was reset, and across
// names that are one in their first ten characters. Its assignments go where the text's go.
TEST_F(MemvarTest, AKeptNameReadsWhatItsTextReads) {
    using namespace mv::literals;
    const mv::Name& kept = "zel_kept_name"_mv;  // one with "zel_kept_n"
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(mv::find(kept), mv::find("ZEL_KEPT_N"));
        EXPECT_EQ(mv::text(kept, "-"), mv::text("zel_kept_n", "-"));
        EXPECT_EQ(mv::num(kept, -1), mv::num("zel_kept_n", -1));
        EXPECT_EQ(mv::log(kept, true), mv::log("zel_kept_n", true));
        EXPECT_EQ(mv::value(kept).valtype(), mv::value("zel_kept_n").valtype());
    };
    same("before it exists");
    EXPECT_EQ(mv::find(kept), nullptr);
    EXPECT_EQ(mv::type_of("zel_kept_n"), 'U');  // reading by the name made no variable
    mv::declare_public("zel_kept_n") = Value("public");
    same("public");
    {
        mv::PrivateScope outer;
        outer.declare("ZEL_KEPT_NAME_LONGER", Value(2.0));
        same("private");
        {
            mv::PrivateScope inner;
            inner.declare("zel_kept_n", Value(true));
            same("inner private");
            mv::assign(kept, Value(false));
            EXPECT_FALSE(mv::log("zel_kept_n", true));
        }
        same("back to the outer private");
        EXPECT_EQ(mv::num("zel_kept_n"), 2.0);
    }
    same("back to the public");
    mv::release_publics("zel_kept_n");
    same("released");
    {
        // Not declared anywhere: the assignment makes a private of the innermost scope.
        mv::PrivateScope scope;
        mv::assign(kept, Value("made"));
        EXPECT_TRUE(mv::is_private("zel_kept_n"));
        same("made private");
    }
    EXPECT_EQ(mv::find(kept), nullptr);
    mv::assign(kept, Value("made public"));  // no scope open: a public
    EXPECT_TRUE(mv::is_public("zel_kept_n"));
    same("made public");
    mv::reset_all();
    same("after a reset");
    EXPECT_EQ(mv::find(kept), nullptr);
    mv::declare_public("zel_kept_n") = Value(5.0);
    same("declared after the reset");
    EXPECT_EQ(mv::num(kept), 5.0);
}
