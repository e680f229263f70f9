// The goods entry check without the lot price in the key, and the follow-up question that only a
// typed goods code is offered.
#include "pricelists_fixture.h"

using namespace platform;
using namespace pricelist_testing;
namespace pl = goods::pricelists;

namespace {

class OverlapChecks : public PriceListTest {
  protected:
    void SetUp() override {
        PriceListTest::SetUp();
        for (int n : {1, 2}) list(n, "Lista " + std::to_string(n));
        goods_entry(1, "P", 1, 0, 5);  // entries kept without the lot price
    }
    bool check(double cena, int list_no, int czy_przer, std::vector<int> answers, bool& przerw) {
        for (int k : answers) keys().key(k);
        przerw = true;
        const bool r = pl::czy_wpisany(true, padr("P", 13), cena, 1, nr(list_no), czy_przer, przerw);
        EXPECT_EQ(keys().pending(), 0u);
        return r;
    }
};

TEST_F(OverlapChecks, WithoutTheLotPriceACardOfAnyPriceIsTheEntryOfPriceZero) {
    set("sp_ceny", Value(false));
    set("sp_ce_unik", Value(3));
    bool przerw = true;
    // The same list: the duplicate message, refused.
    EXPECT_TRUE(check(7.5, 1, 0, {term::K_ENTER}, przerw));
    EXPECT_FALSE(przerw);
    set("sp_ce_unik", Value(1));
    EXPECT_TRUE(check(7.5, 2, 0, {term::K_ENTER}, przerw));
}

TEST_F(OverlapChecks, TheFollowUpQuestionIsOfferedOnlyAboveOne) {
    set("sp_ceny", Value(false));
    set("sp_ce_unik", Value(2));
    bool przerw = true;
    // From the group check (1): one question, answered yes, and no follow-up.
    EXPECT_FALSE(check(0, 2, 1, {'T'}, przerw));
    EXPECT_FALSE(przerw);
    // A typed code (2): the follow-up, answered no, breaks the checking off.
    EXPECT_FALSE(check(0, 2, 2, {'T', 'N'}, przerw));
    EXPECT_TRUE(przerw);
}

}  // namespace
