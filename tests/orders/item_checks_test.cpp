// The check of a warehouse document's lines before its save (SPR_CEN_ALL): a line of quantity or
// price 0 or below stops it with the line named first and the fault second; the work table
// stands on that line.
#include "orders/orders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

using Orders3ItemChecks = ReservationsTest;

TEST_F(Orders3ItemChecks, ALineOfNoQuantityOrPriceStopsTheSave) {
    struct Case {
        const char* what;
        double ilosc, cena;
        const char* fault;  // nullptr: passes
    };
    const Case cases[] = {
        {"all right", 1, 5, nullptr},
        {"quantity 0", 0, 5, "Ilość w pozycji równa ZERO !"},
        {"quantity below 0", -1, 5, "Ilość w pozycji równa ZERO !"},
        {"price 0", 1, 0, "Cena w pozycji równa ZERO !"},
        {"both: the quantity told", 0, 0, "Ilość w pozycji równa ZERO !"},
    };
    db::WorkArea& t = area("tymczas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.table().zap();
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1.0)},
                        {"ilosc", Value(2.0)},
                        {"cena", Value(3.0)}});
        const uint32_t second = add("tymczas", {{"material", Value("B")},
                                                {"magazyn", Value(2.0)},
                                                {"ilosc", Value(c.ilosc)},
                                                {"cena", Value(c.cena)}});
        t.go_to(1);
        std::string shown;
        if (c.fault) keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        EXPECT_EQ(orders::spr_cen_all(), c.fault == nullptr);
        EXPECT_EQ(keys().pending(), 0u);
        if (!c.fault) continue;
        EXPECT_EQ(t.recno(), second);
        const size_t where = shown.find("Pozycja: 2, Towar \"B\", mag. \"2\".");
        const size_t fault = shown.find(c.fault);
        ASSERT_NE(where, std::string::npos) << shown;
        ASSERT_NE(fault, std::string::npos) << shown;
        EXPECT_LT(where, fault);
    }
}

}  // namespace
