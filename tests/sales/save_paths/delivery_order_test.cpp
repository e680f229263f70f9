// An invoice made from an EDI delivery order (the orders browse holds the order's table open):
// the saved invoice realises the order, whose reference becomes the invoice's; a save given up
// leaves the order as it was.
#include <filesystem>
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
        open_order();
        add("delnagl", {{"hdo_onbr", Value("ZL/2024/17")},
                        {"pay_locid", Value("1")},
                        {"hdo_san", Value("Nowak")},
                        {"hdo_safn", Value("Anna")},
                        {"hdo_sai", Value("PH-7")}});
    }
    // The orders browse holds the order's table open while the invoice is made.
    void open_order() {
        db::areas().open(platform::suite::table_file(dir, "DELNAGL"), "delnagl",
                         {.exclusive = true}, 0, false);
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

// The enterprise's additional document data kept in the header's F-fields: the module's
// settings name the field each of the order's data goes to. A setting that is "brak" or names
// a field the header does not have writes nothing.
TEST_F(DeliveryOrderSave, TheOrdersDataGoIntoTheAdditionalDataFieldsTheSettingsName) {
    // Headers with the additional-data fields F1 to F3.
    const std::string folder = db::przeds_path();
    db::areas().close_all();
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (platform::upper_ascii(e.path().stem().string()) == "NAGLOWEK")
            std::filesystem::remove(e.path());
    platform::suite::TableSchema headers = *platform::suite::find_schema("NAGLOWEK");
    for (const char* f : {"F1", "F2", "F3"}) headers.fields.push_back({f, 'C', 20, 0});
    platform::suite::create_table(folder, headers);
    restart();
    open_order();
    set("dlr_nrzlec", Value("1"));
    set("dlr_prz_na", Value("3"));
    set("dlr_prz_im", Value("brak"));
    set("dlr_prz_id", Value("9"));
    begin();
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "F1")), "ZL/2024/17");
    EXPECT_EQ(platform::alltrim(db::field_text(n, "F2")), "");
    EXPECT_EQ(platform::alltrim(db::field_text(n, "F3")), "Nowak");
    EXPECT_EQ(order_reference(), db::field_text(n, "odnosnik"));
}

}  // namespace
