// A customer's packaging balance takes only the rows of the current branch, also when the same
// customer's rows of the next branch follow them directly in the balance order.
#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "tests/customers/customer_fixture.h"

using namespace platform;

namespace {

class PackagingBranch : public customers_test::CustomerTest {
  protected:
    void SetUp() override {
        CustomerTest::SetUp();
        open("KNT_OPAK");
        open("STAN_MAG");
        area("knt_opak").set_order(2);
        area("stan_mag").set_order(4);
    }
    void row(const char* zaklad, const char* code, double ilosc, double cena, double cena_sp) {
        add("KNT_OPAK", {{"transakcja", Value("")},
                         {"zaklad", Value(zaklad)},
                         {"kontrahent", Value(padl("1", 6))},
                         {"odnosnik", Value("")},
                         {"opakowanie", Value(code)},
                         {"magazyn", Value(1)},
                         {"ilosc", Value(ilosc)},
                         {"cena", Value(cena)},
                         {"cena_sp", Value(cena_sp)}});
    }
};

TEST_F(PackagingBranch, RowsOfTheNextBranchDoNotCount) {
    go(customer(1, "ALFA", "Alfa"));
    row("1", "SKRZ1", 4, 2.5, 3);    // 10.00 and 12.00
    row("2", "SKRZ1", 100, 1, 1);    // the same customer in branch 2, next in order
    row("2", "SKRZ2", 7, 1, 1);
    ASSERT_TRUE(customers::fun_matka());
    EXPECT_DOUBLE_EQ(memvar::num("_saldo_zak"), 10);
    EXPECT_DOUBLE_EQ(memvar::num("_saldo_sp"), 12);
}

}  // namespace
