// An invoice made from an EDI delivery order (the orders browse holds the order's table open):
// the saved invoice realises the order, whose reference becomes the invoice's; a save given up
// leaves the order as it was.
#include <filesystem>
#include <string>

#include "orders/orders.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/current.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "stock/stock.h"
#include "sales/edi/delivery_order_lines.h"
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

// The order's items copied into the work table before the item editor opens: the goods found by
// its code or, with the code empty, by its barcode; the sale price of the customer's price group
// and the item's discount, rounded as sp_bonifki says (the discount amount before it is taken
// off, or the discounted price); the ordered quantity and the line's net value.
class DeliveryOrderLines : public DeliveryOrderSave {
  protected:
    void SetUp() override {
        DeliveryOrderSave::SetUp();
        const platform::suite::TableSchema* items = platform::suite::find_schema("DELPOZ");
        ASSERT_NE(items, nullptr);
        platform::suite::create_table(dir, *items);
        db::areas().open(platform::suite::table_file(dir, "DELPOZ"), "delpoz", {.exclusive = true},
                         0, false);
        area("delpoz").set_order(1);
        ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
        card("P", 1, 0, 50,
             {{"cena1", Value(10.10)},
              {"cena2", Value(20.0)},
              {"cena3", Value(30.0)},
              {"kodpaskowy", Value("5900000000017")}});
        add("delpoz", {{"onbr", Value("ZL/2024/17")},
                       {"nbr", Value(1.0)},
                       {"ean", Value("5900000000017")},
                       {"qty", Value(2.0)},
                       {"dsct", Value(15.0)}});
    }
    // The customer "     1" (KLIENT) of the price group given, the customers in code order.
    void customer(const char* grupa) {
        add("kontrahe", {{"przeds", Value(platform::suite::przeds())},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("KLIENT")},
                         {"grupa", Value(grupa)}});
        area("kontrahe").set_order(1);
    }
    // The fields given on every card of P.
    void change_cards_of_p(std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (platform::alltrim(db::field_text(m, "material")) == "P") change(r, fields);
        }
    }
    // The order's item without a discount.
    void item_without_discount() {
        db::WorkArea& d = area("delpoz");
        d.go_top();
        {
            db::AreaGuard g(d.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(d, "dsct", Value(0.0));
            d.table().flush_record();
            db::_db_unlock(0);
        }
    }
    // The first order written into the document begun: its one line, on which the work table
    // stands.
    void one_line_written() {
        area("delnagl").go_top();
        ASSERT_TRUE(orders::wpisz_zlecenie());
        db::WorkArea& t = area("tymczas");
        ASSERT_EQ(t.table().record_count(), 1u) << platform::term::screen_text();
        t.go_top();
    }
};

TEST_F(DeliveryOrderLines, PriceOfTheCustomersGroupAndTheDiscountRounding) {
    struct Case {
        const char* grupa;
        bool bonifki;
        double price, after;
    } cases[] = {
        {"1", true, 10.10, 8.58},   // 10.10 - R2(1.515)
        {"1", false, 10.10, 8.59},  // R2(10.10 - 1.515)
        {"2", true, 20.0, 17.0},
        {"3", false, 30.0, 25.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grupa) + (c.bonifki ? " rounded discount" : " rounded price"));
        db::WorkArea& k = area("kontrahe");
        while (k.table().record_count() > 0) {
            db::AreaGuard g(k.number());
            k.go_top();
            if (k.eof()) break;
            ASSERT_TRUE(db::_rec_lock());
            k.delete_record();
            k.table().flush_record();
            db::_db_unlock(0);
        }
        customer(c.grupa);
        set("sp_bonifki", Value(c.bonifki));
        area("tymczas").table().zap();
        area("tymczas").go_top();
        begin();
        ASSERT_NO_FATAL_FAILURE(one_line_written());
        db::WorkArea& t = area("tymczas");
        EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "P");
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), c.price);
        EXPECT_DOUBLE_EQ(db::field_num(t, "cena_pobon"), c.after);
        EXPECT_DOUBLE_EQ(db::field_num(t, "ilosc"), 2);
        EXPECT_DOUBLE_EQ(db::field_num(t, "bon_proc"), 15);
        EXPECT_NEAR(db::field_num(t, "wartosc_p"), c.after * 2, 1e-9);
    }
}

// A document priced gross: the line's value is gross, the VAT taken out of it, and the list value
// and the discount amount are reckoned on the net list price.
TEST_F(DeliveryOrderLines, GrossDocumentLineValuedOnTheNetListPrice) {
    change_cards_of_p({{"vat_symbol", Value("S")}});
    customer("1");
    set("sp_bonifki", Value(true));
    set("p_vat", Value(true));
    begin();
    mv::assign("_czy_vat", Value(false));
    ASSERT_NO_FATAL_FAILURE(one_line_written());
    db::WorkArea& t = area("tymczas");
    // 10.10 net at 23% is 12.42 gross; less 15%: 12.42 - R2(1.863) = 10.56; for 2 pieces 21.12
    // gross, of which R2(21.12 * 23/123) = 3.95 VAT and 17.17 net. The list value: 24.84 less its
    // VAT 4.64 is 20.20, and the discount 20.20 - 17.17 = 3.03.
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 12.42);
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_pobon"), 10.56);
    EXPECT_NEAR(db::field_num(t, "wart_brut"), 21.12, 1e-9);
    EXPECT_NEAR(db::field_num(t, "kw_podatku"), 3.95, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wartosc_p"), 17.17, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wart_obl"), 20.20, 1e-9);
    EXPECT_NEAR(db::field_num(t, "bonifik_p"), 3.03, 1e-9);
}

// A line without a discount on a document priced gross has none: 8.94 net is 11.00 gross, 2 of
// them 22.00 gross, 4.11 VAT and 17.89 net, whose grosz against 2 x 8.94 = 17.88 is the value's
// rounding, not a discount.
TEST_F(DeliveryOrderLines, AGrossLineWithoutADiscountHasNone) {
    change_cards_of_p({{"vat_symbol", Value("S")}, {"cena1", Value(8.94)}});
    ASSERT_NO_FATAL_FAILURE(item_without_discount());
    customer("1");
    set("p_vat", Value(true));
    begin();
    mv::assign("_czy_vat", Value(false));
    ASSERT_NO_FATAL_FAILURE(one_line_written());
    db::WorkArea& t = area("tymczas");
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 11.00);
    EXPECT_NEAR(db::field_num(t, "wartosc_p"), 17.89, 1e-9);
    EXPECT_NEAR(db::field_num(t, "bonifik_p"), 0, 1e-9);
}

// A line on a document priced gross, the VAT share taken at its rounded figure (23 % gives
// 18.70): 2.03 net is 2.50 gross, 2 of them 5.00 gross, whose VAT 5.00 x 18.70 % = 0.935 is
// rounded to 0.94 before the net is taken from the gross: 4.06 net, net and VAT making the
// 5.00 again (never 4.07 and 0.94, a grosz more than the line's gross).
TEST_F(DeliveryOrderLines, AGrossLineRoundsItsVatShareBeforeTakingItsNet) {
    change_cards_of_p({{"vat_symbol", Value("S")}, {"cena1", Value(2.03)}});
    ASSERT_NO_FATAL_FAILURE(item_without_discount());
    customer("1");
    set("p_vat", Value(true));
    set("sp_stawki", Value(false));
    begin();
    mv::assign("_czy_vat", Value(false));
    ASSERT_NO_FATAL_FAILURE(one_line_written());
    db::WorkArea& t = area("tymczas");
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 2.50);
    EXPECT_NEAR(db::field_num(t, "wart_brut"), 5.00, 1e-9);
    EXPECT_NEAR(db::field_num(t, "kw_podatku"), 0.94, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wartosc_p"), 4.06, 1e-9);
    EXPECT_NEAR(db::field_num(t, "wart_obl"), 4.06, 1e-9);
    EXPECT_NEAR(db::field_num(t, "bonifik_p"), 0, 1e-9);
}

// An item that names its goods by its description only (no goods code, no barcode): the goods
// of that name is taken, not the first card that has no barcode either.
TEST_F(DeliveryOrderLines, AnItemWithoutBarcodeIsNotTakenForACardWithoutOne) {
    card("Q", 1, 0, 50, {{"cena1", Value(1.0)}, {"nazwa_mat", Value("Inny towar")}});
    card("R", 1, 0, 50, {{"cena1", Value(3.0)}, {"nazwa_mat", Value("Woda mineralna")}});
    db::WorkArea& p = area("delpoz");
    p.go_top();
    edit("delpoz", p.recno(), {{"ean", Value("")}, {"desc", Value("Woda mineralna")}});
    customer("1");
    begin();
    ASSERT_NO_FATAL_FAILURE(one_line_written());
    db::WorkArea& t = area("tymczas");
    EXPECT_EQ(platform::alltrim(db::field_text(t, "material")), "R");
    EXPECT_DOUBLE_EQ(db::field_num(t, "cena_sp"), 3.0);
}

}  // namespace

namespace {

// The payer's location number of an order stands for a customer code of six characters; one of
// thirteen digits names no customer, not the one its first six digits would name.
TEST_F(DeliveryOrderSave, ALocationNumberLongerThanACustomerCodeNamesNoCustomer) {
    db::WorkArea& d = area("delnagl");
    d.go_top();
    db::put_field(d, "pay_locid", Value("1000000000000"));
    d.table().flush_record();
    begin();
    sales::new_header();
    EXPECT_EQ(mv::text("_kontrahent"), "      ");
    db::put_field(d, "pay_locid", Value("1"));
    d.table().flush_record();
    sales::new_header();
    EXPECT_EQ(mv::text("_kontrahent"), "     1");
}

}  // namespace

namespace {

// The enterprise's additional data are of three kinds (number, text, date) and the module's
// settings screen offers every one of them. An order's number or representative named for a
// field of a number or a date is not a value that field can hold: the document is saved, the
// order realised, and the text goes only into the text field it names.
TEST_F(DeliveryOrderSave, AnOrdersTextNamedForANumberOrDateFieldLeavesThatFieldAndTheSaveWhole) {
    const std::string folder = db::przeds_path();
    db::areas().close_all();
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (platform::upper_ascii(e.path().stem().string()) == "NAGLOWEK")
            std::filesystem::remove(e.path());
    platform::suite::TableSchema headers = *platform::suite::find_schema("NAGLOWEK");
    headers.fields.push_back({"F1", 'N', 10, 0});
    headers.fields.push_back({"F2", 'D', 8, 0});
    headers.fields.push_back({"F3", 'C', 20, 0});
    platform::suite::create_table(folder, headers);
    restart();
    open_order();
    set("dlr_nrzlec", Value("   1"));
    set("dlr_prz_na", Value("   2"));
    set("dlr_prz_im", Value("   3"));
    set("dlr_prz_id", Value("brak"));
    begin();
    lines({{"A", 1}});
    ASSERT_TRUE(save());
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_DOUBLE_EQ(db::field_num(n, "F1"), 0);
    EXPECT_TRUE(db::field_value(n, "F2").date().empty());
    EXPECT_EQ(platform::alltrim(db::field_text(n, "F3")), "Anna");
    EXPECT_EQ(order_reference(), db::field_text(n, "odnosnik"));
}

}  // namespace

namespace {

// A receipt holds at most the printer's number of lines (100 for the usual printer): an order
// of 101 items fills 100 lines, says the limit once and leaves the last item out.
TEST_F(DeliveryOrderLines, AReceiptTakesTheOrderUpToItsLimitOfLines) {
    for (int n = 2; n <= 101; ++n)
        add("delpoz", {{"onbr", Value("ZL/2024/17")},
                       {"nbr", Value(static_cast<double>(n))},
                       {"ean", Value("5900000000017")},
                       {"qty", Value(0.1)}});
    customer("1");
    begin();
    // The document is a receipt (the driver's own variable).
    mv::assign("czy_parag", Value(true));
    set("sp_kontrol", Value(false));
    std::string said;
    keys().action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    area("delnagl").go_top();
    ASSERT_TRUE(orders::wpisz_zlecenie());
    EXPECT_EQ(area("tymczas").table().record_count(), 100u);
    EXPECT_NE(said.find("Na paragonie nie może być więcej pozycji niż  100"), std::string::npos)
        << said;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// The journal committed but its replay into the tables interrupted: the recovery completes the
// document, so the order is realised by it already (issued again meanwhile, it would be
// invoiced twice).
TEST_F(DeliveryOrderSave, AJournalLeftToTheRecoveryRealisesTheOrderAlready) {
    begin();
    lines({{"A", 1}});
    sales::set_save_point_hook([](std::string_view p) { return p != "replay"; });
    keys().key(platform::term::K_ENTER);  // the note of the replay left to the recovery
    save();
    sales::set_save_point_hook({});
    EXPECT_TRUE(live("naglowek").empty());
    const std::string reference = platform::alltrim(mv::text("_odnosnik"));
    ASSERT_NE(reference, "");
    EXPECT_EQ(platform::alltrim(order_reference()), reference);
    // The recovery writes the document the order names.
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
    ASSERT_EQ(live("naglowek").size(), 1u);
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek")[0]);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "odnosnik")), reference);
}

}  // namespace
