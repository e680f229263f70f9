// The delivery date a kind gives a sales header: by its setting, stock code and fiscal flag,
// as a proposal and as the check of a delivery-date field.
#include <gtest/gtest.h>

#include "tests/sales/header/header_fixture.h"
#include "warehouse/warehouse.h"

using namespace platform;
using header_test::HeaderTest;

namespace {

using HeaderDeliveryDates = HeaderTest;

struct DeliveryCase {
    int dostawa;
    const char* magazyn;
    const char* fiskalny;
    bool proposal_is_document_date;  // else empty (or the given date, for offers)
    bool check_is_document_date;
};

TEST_F(HeaderDeliveryDates, DateByTheKindsSetting) {
    const Date doc = make_date(2024, 3, 15), given = make_date(2024, 3, 20);
    const DeliveryCase cases[] = {
        {0, "3", "0", true, true},   {1, "3", "0", false, true},  {1, "3", "1", true, true},
        {2, "3", "0", false, false}, {3, "3", "1", false, false}, {0, "6", "0", false, false},
    };
    for (const DeliveryCase& c : cases) {
        set_kind("Fa ", {{"dostawa", Value(c.dostawa)},
                         {"magazyn", Value(c.magazyn)},
                         {"fiskalny", Value(c.fiskalny)}});
        stand_on_kind("Fa ");
        const std::string what = std::to_string(c.dostawa) + c.magazyn + c.fiskalny;
        Value dost(given);
        const Date proposal = warehouse::daj_d_dost(Value(), doc, dost, false, false).date();
        const bool offer = std::string(c.magazyn) == "6";
        const bool kept = (c.dostawa == 1 && std::string(c.fiskalny) != "1") || offer;
        EXPECT_EQ(proposal, c.proposal_is_document_date ? doc : kept ? given : Date()) << what;
        EXPECT_TRUE(warehouse::daj_d_dost(Value("Fa "), doc, dost, false, true).log());
        EXPECT_EQ(dost.date(), c.check_is_document_date ? doc : offer ? given : Date()) << what;
        EXPECT_EQ(warehouse::daj_w_dost(Value("Fa "), Value("BAZA_DOK")), c.dostawa) << what;
    }
    // A re-opened header keeps the date typed.
    Value dost(given);
    EXPECT_TRUE(warehouse::daj_d_dost(Value(), doc, dost, true, true).log());
    EXPECT_EQ(dost.date(), given);
    // A kind that is not among the kinds proposes no date, as a proposal and as a field check.
    EXPECT_EQ(warehouse::daj_d_dost(Value("XYZ"), doc, dost, false, false).date(), Date());
    EXPECT_TRUE(warehouse::daj_d_dost(Value("XYZ"), doc, dost, false, true).log());
    EXPECT_EQ(dost.date(), Date());
    EXPECT_EQ(warehouse::daj_w_dost(Value("XYZ"), Value("BAZA_DOK")), 0);
}

TEST_F(HeaderDeliveryDates, ChangedDateReachesEveryItem) {
    editor_state(1);
    for (int i = 0; i < 12; ++i) item("T1", 1, 10, "S");
    const Date day = make_date(2024, 4, 2);
    EXPECT_TRUE(warehouse::ddost2tym(Value(make_date(2024, 3, 15)), Value(day)));
    for (uint32_t r = 1; r <= 12; ++r) {
        area("tymczas").go_to(r);
        EXPECT_EQ(db::field_value(area("tymczas"), "data_dost").date(), day) << r;
    }
    // Unchanged: nothing written, even where an item holds another date.
    area("tymczas").go_to(1);
    db::put_field(area("tymczas"), "data_dost", Value(make_date(2024, 5, 1)));
    EXPECT_TRUE(warehouse::ddost2tym(Value(day), Value(day)));
    area("tymczas").go_to(1);
    EXPECT_EQ(db::field_value(area("tymczas"), "data_dost").date(), make_date(2024, 5, 1));
}

}  // namespace
