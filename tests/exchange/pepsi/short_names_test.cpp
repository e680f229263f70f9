// The short names of customers taken over from Pepsi: the proposal from the name and the F2 hint
// of the next free numeric short name of the enterprise.
#include <gtest/gtest.h>

#include <string>

#include "exchange/pepsi/pepsi.h"
#include "tests/exchange/pepsi/pepsi_fixture.h"

using namespace pepsi_testing;
namespace pepsi = exchange::pepsi;

namespace {

class ShortNames : public PepsiTest {
  protected:
    void customer_of(const char* przeds, const char* code, const std::string& skrot) {
        db::WorkArea& k = w("kontrahe");
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(k, "przeds", Value(przeds));
        db::put_field(k, "kontrahent", Value(platform::padl(code, 6)));
        db::put_field(k, "skrot", Value(skrot));
        db::_db_unlock(0);
    }
    static std::string right(const char* n) { return platform::padl(n, 10); }
};

TEST_F(ShortNames, ProposedFromTheName) {
    EXPECT_EQ(pepsi::psi_skrkon("Hurtownia Ola"), "Hurtownia ");
    EXPECT_EQ(pepsi::psi_skrkon("   Ala  "), "Ala       ");
}

TEST_F(ShortNames, HintIsTheNextNumberOfTheEnterprise) {
    EXPECT_EQ(pepsi::psi_skr2kon(), right("1"));
    customer_of("0001", "1", right("7"));
    customer_of("0001", "2", right("42"));
    customer_of("0001", "3", "ABC");
    customer_of("0001", "4", "50AB");      // counts by the number it starts with
    customer_of("0002", "5", right("99"));  // another enterprise's
    EXPECT_EQ(pepsi::psi_skr2kon(), right("51"));
    // The numeric range used up: no proposal, the dialog goes on with its own.
    customer_of("0001", "6", "9999999999");
    EXPECT_EQ(pepsi::psi_skr2kon(), std::string(10, ' '));
}

}  // namespace
