// The register's navigation over NAGLOWEK: the record condition, go-top, go-bottom, skip and
// seek stepping over documents that are not current or not of status 0, the branch scopes and
// the selection text per order.
#include <gtest/gtest.h>

#include "tests/documents/register/register_fixture.h"

using namespace platform;
using register_test::RegisterTest;

namespace {

class RegisterNavigation : public RegisterTest {
  protected:
    // Documents 1..5 in reference order: 2 has status 1, 5 is not current; 6 is another
    // branch's.
    void five() {
        doc({.odn = 1});
        doc({.odn = 2, .status = 1});
        doc({.odn = 3});
        doc({.odn = 4});
        doc({.odn = 5, .aktualny = false});
        doc({.odn = 6, .zaklad = "2"});
        navigate(3);
    }
    void at(int odn) {
        db::WorkArea& n = area("naglowek");
        ASSERT_TRUE(n.seek(Value("00011" + padl(std::to_string(odn), 6))));
    }
};

TEST_F(RegisterNavigation, SkipsPassOverDocumentsFailingTheCondition) {
    five();
    struct Case {
        int from;
        long k;
        bool browse;
        long moved;
        const char* lands;  // reference, "" end of file
    } cases[] = {
        {1, 1, true, 1, "3"},   {1, 3, true, 2, "4"},   {4, 1, true, 0, "4"},
        {4, 1, false, 0, "4"},  {2, 1, true, 1, "3"},   {2, -1, true, -1, "1"},
        {3, -1, true, -1, "1"}, {4, -5, true, -2, "1"}, {5, 0, true, 0, "4"},
        {3, 0, true, 0, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.k));
        at(c.from);
        EXPECT_EQ(documents::o_dbskip(Value(static_cast<double>(c.k)), Value(c.browse)), c.moved);
        EXPECT_EQ(odn_here(), c.lands);
    }
    // Re-read at end of file: the last matching document.
    db::WorkArea& n = area("naglowek");
    at(4);
    while (!n.eof()) n.skip(1);
    EXPECT_EQ(documents::o_dbskip(Value(0), Value(true)), 0);
    EXPECT_EQ(odn_here(), "4");
}

TEST_F(RegisterNavigation, TopAndBottomStayInsideTheBranchAndTheCondition) {
    five();
    documents::o_dbgotop();
    EXPECT_EQ(odn_here(), "1");
    documents::o_dbgobottom();
    EXPECT_EQ(odn_here(), "4");
}

TEST_F(RegisterNavigation, NothingCurrentLeavesEveryMoveAtEndOfFile) {
    doc({.odn = 1, .status = 2});
    doc({.odn = 2, .aktualny = false});
    doc({.odn = 3, .zaklad = "2"});
    navigate(1);
    db::WorkArea& n = area("naglowek");
    documents::o_dbgotop();
    EXPECT_TRUE(n.eof());
    documents::o_dbgobottom();
    EXPECT_TRUE(n.eof());
    EXPECT_EQ(documents::o_dbskip(Value(1), Value(true)), 0);
    EXPECT_TRUE(n.eof());
    // A re-read finds nothing to stand on either, before or after.
    EXPECT_EQ(documents::o_dbskip(Value(0), Value(true)), 0);
    EXPECT_TRUE(n.eof());
    documents::o_dbgotop();
    n.go_top();
    EXPECT_EQ(documents::o_dbskip(Value(0), Value(true)), 0);
    EXPECT_TRUE(n.eof());
}

TEST_F(RegisterNavigation, SoftSeekMovesOnToTheNextMatchingDocument) {
    doc({.odn = 1, .dokument = "Fa "});
    doc({.odn = 2, .dokument = "Pz ", .status = 1});
    doc({.odn = 3, .dokument = "Ww "});
    navigate(1);
    db::WorkArea& n = area("naglowek");
    // Present only on a failing document: the next match, true.
    EXPECT_TRUE(documents::o_dbseek(Value("00011Pz "), Value(true)));
    EXPECT_EQ(odn_here(), "3");
    // Not present at all: false, though the table stands on a matching document.
    EXPECT_FALSE(documents::o_dbseek(Value("00011Pa "), Value(true)));
    EXPECT_EQ(odn_here(), "3");
    // Present on a failing document with nothing matching after it: false, end of file.
    change("naglowek", 3, {{"status", Value(3)}});
    EXPECT_FALSE(documents::o_dbseek(Value("00011Pz "), Value(true)));
    EXPECT_TRUE(n.eof());
    // A hard seek of a missing key leaves the table at end of file.
    documents::o_dbgotop();
    EXPECT_FALSE(documents::o_dbseek(Value("00011Xx "), Value(false)));
    EXPECT_TRUE(n.eof());
}

TEST_F(RegisterNavigation, TheSelectionTextComparesTheKeyPartOfTheOrder) {
    doc({.odn = 1, .dokument = "Fa ", .skrot = "NOWAK"});
    doc({.odn = 2, .dokument = "Fk ", .skrot = "Fa BIS"});
    doc({.odn = 3, .dokument = "Fa ", .data = make_date(2024, 5, 2), .skrot = "ADAM"});
    struct Case {
        int order;
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {1, "Fa ", {"1", "3"}}, {7, "Fa ", {"2"}},        {2, "202405", {"3"}},
        {4, "Fa FV 3", {"3"}},  {1, "", {"1", "3", "2"}},
        // The customer order is kept in collation form, letter case folded: a name typed in
        // small letters selects it as the order's scope and typed search do.
        {7, "fa b", {"2"}},     {7, "nowak", {"1"}},      {7, "nowaki", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.order) + " " + c.text);
        navigate(c.order, std::make_shared<std::string>(c.text));
        std::vector<std::string> shown;
        for (documents::o_dbgotop(); !area("naglowek").eof();) {
            shown.push_back(odn_here());
            if (documents::o_dbskip(Value(1), Value(false)) == 0) break;
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(RegisterNavigation, ScopesAreLaidOnEveryOrderAndRemovedAgain) {
    five();
    db::WorkArea& n = area("naglowek");
    const int order = n.order_number();
    for (int i = 1; i <= n.order_count(); ++i) {
        n.set_order(i);
        EXPECT_TRUE(n.order()->scope(0).is_block()) << i;
        EXPECT_TRUE(n.order()->scope(1).is_block()) << i;
    }
    n.set_order(7);
    documents::o_dbgotop();
    EXPECT_FALSE(n.eof());  // the collation-keyed order is confined in its own form
    n.set_order(order);
    documents::scpy_zdejm();
    for (int i = 1; i <= n.order_count(); ++i) {
        n.set_order(i);
        EXPECT_TRUE(n.order()->scope(0).is_nil()) << i;
        EXPECT_TRUE(n.order()->scope(1).is_nil()) << i;
    }
}

}  // namespace
