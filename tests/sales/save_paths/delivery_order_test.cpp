// An invoice made from an EDI delivery order (the orders browse holds the order's table open):
// the saved invoice realises the order, whose reference becomes the invoice's; a save given up
// leaves the order as it was.
#include <string>

#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class DeliveryOrderSave : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        const platform::suite::TableSchema* schema = platform::suite::find_schema("DELNAGL");
        ASSERT_NE(schema, nullptr);
        platform::suite::create_table(dir, *schema);
        db::areas().open(platform::suite::table_file(dir, "DELNAGL"), "delnagl",
                         {.exclusive = true}, 0, false);
        add("delnagl", {{"hdo_onbr", Value("ZL/2024/17")}, {"pay_locid", Value("1")}});
    }
    std::string order_reference() {
        db::WorkArea& d = area("delnagl");
        d.go_top();
        return db::field_text(d, "odnosnik");
    }
};

TEST_F(DeliveryOrderSave, TheSavedInvoiceRealisesTheOrderItWasMadeFrom) {
    begin();
    lines({{"A", 1}});
    sales::set_save_point_hook([](std::string_view p) { return p != "locks"; });
    EXPECT_FALSE(save());
    sales::set_save_point_hook({});
    EXPECT_EQ(platform::alltrim(order_reference()), "");

    area("tymczas").table().zap();
    begin();
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(order_reference(), db::field_text(n, "odnosnik"));
    EXPECT_EQ(platform::alltrim(order_reference()), platform::alltrim(mv::text("_odnosnik")));
}

}  // namespace
