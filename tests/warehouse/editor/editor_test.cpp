// The warehouse document editor as an operator drives it: the header of a new document numbered
// from its kind, the first item opened at once, the item valued and totalled, the document
// abandoned or handed to the save, and the runs that end before any document.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>

#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/devices/scale.h"
#include "platform/suite/operators.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "tests/support/process_place.h"
#include "tests/warehouse/editor/editor_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using editor_testing::EditorTest;
using warehouse_testing::ScreenShot;

TEST_F(EditorTest, ANewInternalReceiptTakesItsFirstItemAndAbandonsIt) {
    goods("TOWAR1", 1, 10, 5);
    std::vector<EditorTest::Row> seen;
    ScreenShot totals, question;
    keys()
        .key(K_ENTER)    // kind "Pw " as proposed
        .key(K_ENTER)    // date
        .key(K_ENTER)    // number as proposed
        .type("TOWAR1")  // the item form opened at once: goods
        .key(K_ENTER)
        .key(K_ENTER)  // the lot list opened on the price: the lot at 5.00 chosen
        .key(K_ENTER)  // price
        .type("4")     // quantity
        .key(K_ENTER)
        .action(question.take())
        .key('N')  // the sale prices of the lot kept
        .action([&] { seen = rows(); })
        .action(totals.take())
        .key(K_ESC);  // abandon (p_query 1: no question)
    EXPECT_FALSE(run("3"));
    EXPECT_NE(question.text.find("Czy zmienić (wprowadzić) ceny sprzedaży ?"), std::string::npos)
        << question.text;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].material, "TOWAR1");
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 4);
    EXPECT_DOUBLE_EQ(seen[0].cena, 5);
    EXPECT_DOUBLE_EQ(seen[0].wartosc_p, 20);
    EXPECT_NE(totals.text.find("RAZEM WARTOŚĆ:"), std::string::npos) << totals.text;
    EXPECT_NE(totals.text.find("20.00"), std::string::npos) << totals.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// The operator's right "08" is asked for an internal receipt only, "09" for every document;
// without them the item form of a receipt offers no purchase prices (F2).
TEST_F(EditorTest, TheRightsToPurchasePricesAreTheOperatorsOwn) {
    goods("TOWAR1", 1, 10, 5);
    const struct {
        const char* code;
        std::vector<const char*> rights;
        bool r08, r09, f2_offered;
        int escapes;  // the lot list opened on the price closes first
    } cases[] = {
        {"3", {"08", "09"}, true, true, true, 3},
        {"3", {"09"}, false, true, false, 2},
        {"3", {"08"}, true, false, false, 2},
        {"1", {}, true, false, false, 2},
    };
    for (const auto& c : cases) {
        std::string trace = std::string(c.code) + " with:";
        for (const char* r : c.rights) trace += std::string(" ") + r;
        SCOPED_TRACE(trace);
        suite::Operator op;
        op.numer = 2;
        op.uprawn = 1;
        std::vector<suite::Right> rights;
        for (const char* r : c.rights) rights.push_back({"f", r, ""});
        suite::set_operator(op, rights);
        bool r08 = !c.r08, r09 = !c.r09;
        ScreenShot form;
        keys()
            .key(K_ENTER)  // kind
            .key(K_ENTER)  // date
            .key(K_ENTER)  // number
            .action([&] {
                r08 = memvar::log("spr_upr_08");
                r09 = memvar::log("spr_upr_09");
            })
            .type("TOWAR1")
            .key(K_ENTER)  // goods: the price is read next
            .action(form.take());
        for (int i = 0; i < c.escapes; ++i) keys().key(K_ESC);
        run(c.code);
        EXPECT_EQ(r08, c.r08);
        EXPECT_EQ(r09, c.r09);
        EXPECT_EQ(form.text.find("- ceny zakupu") != std::string::npos, c.f2_offered) << form.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The quantity field stands one column after its label, as every field of the item form: the
// label "Ilość:" at column 49 of row xx + 3 + 1 (row 15), the field of the picture "9 999 999"
// over columns 56 to 64, the starting 0 at its right end.
TEST_F(EditorTest, TheQuantityFieldStandsOneColumnAfterItsLabel) {
    goods("TOWAR1", 1, 10, 5);
    std::string label, gap, field;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date, number
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)  // the lot at 5.00
        .key(K_ENTER)  // price
        .action([&] {
            label = text_at(15, 49, 6);
            gap = text_at(15, 55, 1);
            field = text_at(15, 56, 9);
        })
        .key(K_ESC)   // the item abandoned (p_query 1)
        .key(K_ESC);  // and the document
    EXPECT_FALSE(run("3"));
    EXPECT_EQ(label, "Ilość:");
    EXPECT_EQ(gap, " ");
    EXPECT_EQ(field, "        0");
}

}  // namespace

namespace {

class PurchaseEditor : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        supplier();
        set("sp_podp_fo", Value("Fo "));
        goods("TOWAR1", 1, 0, 0);
    }
    // A field of the purchase kind "Pz ", in the kinds table and in the run's work copy of it.
    void purchase_kind(const char* field, const Value& value, const char* kind = "Pz ") {
        for (const char* alias : {"dokument", "baza_dok"}) {
            db::WorkArea& d = area(alias);
            for (uint32_t r = 1; r <= d.table().record_count(); ++r) {
                d.go_to(r);
                if (db::field_text(d, "dokument") != kind) continue;
                db::AreaGuard g(d.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(d, field, value);
                db::_db_unlock(1);
            }
        }
    }
    // The header of a new purchase from DOSTAWCA up to the supplier's number, every proposal
    // accepted.
    void header_keys_to_suppliers_number() {
        keys()
            .type("DOSTAWCA")
            .key(K_ENTER)   // customer
            .key(K_ENTER)   // kind "Pz "
            .key(K_ENTER)   // date
            .key(K_ENTER)   // number
            .key(K_ENTER)   // discount percent
            .key(K_ENTER);  // supplier's kind "Fo "
    }
    // The first item: 3 of TOWAR1 at 10.00 (or the price given) at the card's VAT rate, the
    // lot's sale prices kept.
    void item_keys(const char* price = "10") {
        keys()
            .type("TOWAR1")
            .key(K_ENTER)  // goods
            .key(K_ENTER)  // VAT rate of the card (23%)
            .key(K_ENTER)  // VAT deduction kind: deducted in full
            .key(K_ESC)    // the lot list: no lot of a price, its message closed
            .type(price)
            .key(K_ENTER)  // price before discount
            .type("3")
            .key(K_ENTER)  // quantity
            .key('N');     // the sale prices of the lot kept
    }
    // The first item opened again and put at another price, its quantity 3 kept.
    void item_again_at_keys(const char* price) {
        keys()
            .key(K_ENTER)  // the item opened again
            .key(K_ENTER)  // VAT rate
            .key(K_ENTER)  // VAT deduction kind
            .key(K_ESC)    // the lot list: its message closed
            .key(K_CTRL_Y)
            .type(price)
            .key(K_ENTER)  // price before discount
            .key(K_ENTER)  // quantity 3 kept
            .key('N');     // the sale prices of the lot kept
    }
    // The save of the document through its questions up to the one of a further document: no
    // print formats, the JPK marks, one copy to no device, the posting's message, no payment now.
    void save_keys_to_further_document() {
        keys()
            .key(K_CTRL_W)  // save
            .key(K_ENTER)   // "Brak formatów wydruku dokumentów !"
            .key(K_CTRL_W)  // the document's JPK marks accepted
            .key(K_ENTER)   // one copy
            .key(K_ESC)     // no device: not printed
            .key(K_ENTER)   // the posting's message
            .key(K_CTRL_W)  // the settlement's data
            .key('N');      // no payment now
    }
    // The save of the document through its questions, and no further document.
    void save_keys() {
        save_keys_to_further_document();
        keys().key('N');  // no further document
    }
    // TOWAR2, a goods card without stock, the substitute of TOWAR1 for a purchase (Ctrl+Y).
    void substitute_of_towar1() {
        goods("TOWAR2", 1, 0, 0);
        set("sp_zamien", Value(2));
        set("sp_pict", Value("@!"));
        ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("TOWAR1")},
                       {"cena", Value(0.0, 13, 2)},
                       {"magazyn", Value(1.0, 3, 0)},
                       {"zamiennik", Value("TOWAR2")},
                       {"cen_zam", Value(0.0, 13, 2)},
                       {"mag_zam", Value(1.0, 3, 0)},
                       {"typ_zam", Value(0.0)}});
        db::_close_set("ZAMIEN");  // the editor opens it for a purchase
    }
    // The first item, 3 of TOWAR1 at 4.00 (its rows seen into `before`), swapped for 5 of
    // TOWAR2 at 4.00 as proposed.
    void swapped_line_keys(std::vector<EditorTest::Row>& before) {
        item_keys("4");
        keys()
            .action([&before, this] { before = rows(); })
            .key(K_CTRL_Y)
            .type("TOWAR2")
            .key(K_ENTER)  // the substitute
            .key(K_ENTER)  // its price, 4.00 as proposed
            .type("5")     // its quantity
            .key(K_CTRL_W);
    }
    // Price -> quantity of the goods' live lots in warehouse 1.
    std::map<double, double> lots(const char* material) {
        std::map<double, double> found;
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (s.table().deleted() || db::field_text(s, "filt") != "0 " ||
                rtrim(db::field_text(s, "material")) != material ||
                db::field_num(s, "magazyn") != 1)
                continue;
            found[db::field_num(s, "cena")] += db::field_num(s, "ilosc");
        }
        return found;
    }
    // The whole header, with the supplier's number FV 12/2024.
    void header_keys() {
        header_keys_to_suppliers_number();
        keys()
            .type("FV 12/2024")
            .key(K_ENTER)   // supplier's number
            .key(K_ENTER);  // KSeF number
    }
    // An own order of DOSTAWCA dated today, not realised, for 4 of TOWAR1 at 2.50 (10.00), and
    // the keys of a new purchase's header up to its first item (the scanner on, so that the
    // first item is not opened by itself); the order's header record.
    uint32_t supplier_order() {
        set("sp_cz_kres", Value(4));
        const uint32_t order = header(7, "Zz ", "ZZ 1/2024");
        change("naglowek", order,
               {{"kontrahent", Value("     1")},
                {"status", Value(5, 1, 0)},
                {"data_dok", Value(platform::today())}});
        const uint32_t line = item(7, 1, "TOWAR1", 4, 4, 2.5, "S");
        change("pozycje", line, {{"wartosc_p", Value(10.0, 15, 2)}});
        header_keys();
        return order;
    }
};

TEST_F(PurchaseEditor, APurchaseItemIsValuedWithItsVatAndTheSaveIsAskedForAtCtrlW) {
    header_keys();
    // The save is reached and stopped at its first step, as a save that cannot take its locks.
    std::vector<std::string> points;
    warehouse::set_save_point_hook([&](std::string_view point) {
        points.emplace_back(point);
        return false;
    });
    struct Unhook {
        ~Unhook() { warehouse::set_save_point_hook({}); }
    } unhook;
    std::vector<EditorTest::Row> seen;
    ScreenShot totals, save;
    Value nr_obcy, kontrahent;
    item_keys();
    keys()
        .action([&] {
            seen = rows();
            nr_obcy = memvar::value("_nr_obcy");
            kontrahent = memvar::value("_kontrahent");
        })
        .action(totals.take())
        .key(K_CTRL_W)
        .action(save.take())
        .key(K_ENTER)   // "Brak formatów wydruku dokumentów !"
        .key(K_CTRL_W)  // the document's JPK marks accepted; the save stops at its locks
        .key(K_ESC)     // abandoned after all
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 3);
    EXPECT_DOUBLE_EQ(seen[0].cena, 10);
    EXPECT_DOUBLE_EQ(seen[0].wartosc_p, 30);
    EXPECT_NEAR(seen[0].kw_podatku, 6.9, 0.001);
    EXPECT_EQ(rtrim(nr_obcy.as_str()), "FV 12/2024");
    EXPECT_EQ(kontrahent.as_str(), "     1");
    EXPECT_NE(totals.text.find("WARTOŚĆ NETTO:"), std::string::npos) << totals.text;
    EXPECT_NE(totals.text.find("36.90"), std::string::npos) << totals.text;
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front(), "locks");
    EXPECT_EQ(keys().pending(), 0u);
}

// An edited purchase loads each item's price before discount as the price the item had.
TEST_F(PurchaseEditor, AnEditedPurchaseLoadsThePriceBeforeDiscount) {
    const uint32_t rec = header(1, "Pz ", "PZ 0001/03/2024", "Fo ", "FV 1/2024");
    change("naglowek", rec,
           {{"numer", Value("     1")}, {"kontrahent", Value("     1")}, {"o_p_vat", Value("1")}});
    const uint32_t it = item(1, 1, "TOWAR1", 2, 2, 9, "S");
    change("pozycje", it, {{"bonifik_p", Value(1.0, 13, 2)}});
    area("naglowek").go_to(rec);
    double old_cena = -1, cena = -1;
    keys()
        .key(K_ENTER)  // customer
        .key(K_ENTER)  // kind
        .key(K_ENTER)  // date
        .key(K_ENTER)  // the stored number
        .key(K_ENTER)  // supplier's kind
        .key(K_ENTER)  // supplier's number
        .key(K_ENTER)  // KSeF number
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            old_cena = db::field_num(t, "old_cena");
            cena = db::field_num(t, "cena");
        })
        .key(K_ESC);
    EXPECT_FALSE(run("4 E"));
    EXPECT_DOUBLE_EQ(cena, 9);
    EXPECT_DOUBLE_EQ(old_cena, 10);
}

// A stored purchase in euro names its rate record (the average 4.2290 of 2 January 2026); the
// table stands on another euro record (4.3480) when the document is opened. The header takes the
// rate of the named record, so an item of 10.00 euro stays 42.29 zł, not 43.48.
TEST_F(PurchaseEditor, AnEditedCurrencyPurchaseTakesTheRateOfItsStoredRateRecord) {
    for (const char* kind : {"Pz ", "Fo "}) {
        purchase_kind("waluta", Value("EUR"), kind);
        purchase_kind("dewizy", Value("1"), kind);
        purchase_kind("kurs_walut", Value(3), kind);
    }
    open("WALUTY");
    add("waluty", {{"id_kurs", Value("     1")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2024, 1, 2))},
                   {"kurs_wal_z", Value(4.3045)},
                   {"kurs_wal_s", Value(4.3915)},
                   {"kurs_sred", Value(4.348)}});
    add("waluty", {{"id_kurs", Value("     2")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2026, 1, 2))},
                   {"kurs_wal_z", Value(4.1867)},
                   {"kurs_wal_s", Value(4.2713)},
                   {"kurs_sred", Value(4.229)}});
    area("waluty").go_to(1);
    const uint32_t rec = header(1, "Pz ", "PZ 0001/03/2024", "Fo ", "FV 1/2024");
    change("naglowek", rec,
           {{"numer", Value("     1")},
            {"kontrahent", Value("     1")},
            {"o_p_vat", Value("1")},
            {"waluta", Value("EUR")},
            {"id_kurs", Value("     2")},
            {"kurs_walut", Value(3)}});
    item(1, 1, "TOWAR1", 2, 2, 42.29, "S");
    area("naglowek").go_to(rec);
    double kurs = -1;
    keys()
        .key(K_ENTER)  // customer
        .key(K_ENTER)  // kind
        .key(K_ENTER)  // date
        .key(K_ENTER)  // the stored number
        .key(K_ENTER)  // supplier's kind
        .key(K_ENTER)  // supplier's number
        .key(K_ENTER)  // KSeF number
        .action([&] { kurs = memvar::num("_wart_kursu"); })
        .key(K_ESC);
    EXPECT_FALSE(run("4 E"));
    EXPECT_DOUBLE_EQ(kurs, 4.229);
}

// A purchase item of 4 units at 10.00 with the document's discount of 5 % (9.50 after it), at
// the card's 23 %: worth 38.00, 0.50 discount a unit, VAT 8.74, gross 46.74.
TEST_F(PurchaseEditor, ADiscountedPurchaseItemStoresItsDiscountVatAndGross) {
    keys()
        .type("DOSTAWCA")
        .key(K_ENTER)  // customer
        .key(K_ENTER)  // kind "Pz "
        .key(K_ENTER)  // date
        .key(K_ENTER)  // number
        .type("5")
        .key(K_ENTER)  // discount percent
        .key(K_ENTER)  // supplier's kind "Fo "
        .type("FV 12/2024")
        .key(K_ENTER)  // supplier's number
        .key(K_ENTER);  // KSeF number
    std::map<std::string, double> got;
    std::string odl_vat, vat_symbol;
    keys()
        .type("TOWAR1")
        .key(K_ENTER)  // goods
        .key(K_ENTER)  // VAT rate of the card (23%)
        .key(K_ENTER)  // VAT deduction kind: deducted in full
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("10")
        .key(K_ENTER)  // price before discount
        .type("4")
        .key(K_ENTER)  // quantity
        .key('N')      // the sale prices of the lot kept
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            for (const char* f :
                 {"cena", "old_cena", "bonifik_p", "wartosc_p", "kw_podatku", "wart_brut"})
                got[f] = db::field_num(t, f);
            odl_vat = db::field_text(t, "odl_vat");
            vat_symbol = rtrim(db::field_text(t, "vat_symbol"));
        })
        .key(K_ESC)     // the document abandoned
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_DOUBLE_EQ(got["old_cena"], 10);
    EXPECT_DOUBLE_EQ(got["cena"], 9.5);
    EXPECT_DOUBLE_EQ(got["bonifik_p"], 0.5);
    EXPECT_DOUBLE_EQ(got["wartosc_p"], 38);
    EXPECT_NEAR(got["kw_podatku"], 8.74, 0.001);
    EXPECT_NEAR(got["wart_brut"], 46.74, 0.001);
    EXPECT_EQ(vat_symbol, "S");
    EXPECT_EQ(keys().pending(), 0u);
}

// A purchase on a supplier's kind of the import register: the price before discount read on
// its own (10.00, PLN), a markup of 10.0 % raising the item's price to 11.00, the book price
// 10.00 kept; the quantity of 2 checked and booked at 11.00 like any purchase item, the only
// question on the way the one about the sale prices of the lot.
TEST_F(PurchaseEditor, AnImportItemIsBookedAtItsPriceWithTheMarkup) {
    purchase_kind("rodz_ewid", Value("IM"), "Fo ");
    header_keys();
    std::map<std::string, double> got;
    ScreenShot question;
    keys()
        .type("TOWAR1")
        .key(K_ENTER)  // goods
        .key(K_ENTER)  // VAT rate of the card (23%)
        .key(K_ENTER)  // VAT deduction kind: deducted in full
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("10")
        .key(K_ENTER)  // price before discount, read on its own
        .type("10")
        .key(K_ENTER)  // markup percent
        .key(K_ENTER)  // price with the markup
        .type("2")
        .key(K_ENTER)  // quantity
        .action(question.take())
        .key('N')  // the sale prices of the lot kept
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            for (const char* f :
                 {"ilosc", "cena", "old_cena", "wartosc_p", "r_netto", "podat_obr", "kw_podatku"})
                got[f] = db::field_num(t, f);
        })
        .key(K_ESC)     // the document abandoned
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_NE(question.text.find("Czy zmienić (wprowadzić) ceny sprzedaży ?"), std::string::npos)
        << question.text;
    EXPECT_DOUBLE_EQ(got["ilosc"], 2);
    EXPECT_DOUBLE_EQ(got["old_cena"], 10);
    EXPECT_DOUBLE_EQ(got["cena"], 11);
    EXPECT_DOUBLE_EQ(got["wartosc_p"], 22);
    EXPECT_DOUBLE_EQ(got["r_netto"], 10);
    EXPECT_DOUBLE_EQ(got["podat_obr"], 10);
    EXPECT_NEAR(got["kw_podatku"], 5.06, 0.001);
    EXPECT_EQ(keys().pending(), 0u);
}

// An import in euro: the price of 10.00 euro at the average rate 4.3000 is 43.00 zł after a
// discount of 0, and a markup of 10.0 % raises it to 47.30. The label of the price in the
// currency stands at column 7 of row xx + 3 (row 14), the price in złoty at column 56; the
// marked-up price is a field one column after its label "Cena z narzutem w zł:" (columns 34 to
// 54 of row 15), so over columns 56 to 71.
TEST_F(PurchaseEditor, AnImportInEuroIsPricedAtTheRateWithTheMarkupFieldAfterItsLabel) {
    for (const char* kind : {"Pz ", "Fo "}) {
        purchase_kind("waluta", Value("EUR"), kind);
        purchase_kind("dewizy", Value("1"), kind);
        purchase_kind("kurs_walut", Value(3), kind);
    }
    purchase_kind("rodz_ewid", Value("IM"), "Fo ");
    open("WALUTY");
    add("waluty", {{"id_kurs", Value("     1")},
                   {"waluta", Value("EUR")},
                   {"data", Value(make_date(2020, 1, 2))},
                   {"kurs_wal_z", Value(4.25)},
                   {"kurs_wal_s", Value(4.35)},
                   {"kurs_sred", Value(4.3)}});
    header_keys();
    std::string currency_label, zloty, markup_label, gap, marked_up;
    double cena = -1;
    keys()
        .key(K_ENTER)  // the date of the purchase, for the rate
        .type("TOWAR1")
        .key(K_ENTER)  // goods
        .key(K_ENTER)  // VAT rate of the card (23%)
        .key(K_ENTER)  // VAT deduction kind: deducted in full
        .type("10")
        .key(K_ENTER)  // price in euro, read on its own
        .action([&] {
            currency_label = text_at(14, 7, 17);
            zloty = text_at(14, 56, 16);
        })
        .type("10")
        .key(K_ENTER)  // markup percent
        .action([&] {
            markup_label = text_at(15, 34, 21);
            gap = text_at(15, 55, 1);
            marked_up = text_at(15, 56, 16);
        })
        .key(K_ENTER)  // price with the markup
        .type("2")
        .key(K_ENTER)  // quantity
        .key('N')      // the sale prices of the lot kept
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            cena = db::field_num(t, "cena");
        })
        .key(K_ESC)     // the document abandoned
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(currency_label, "Cena zak. w wal.:");
    EXPECT_EQ(zloty, "           43.00");
    EXPECT_EQ(markup_label, "Cena z narzutem w zł:");
    EXPECT_EQ(gap, " ");
    EXPECT_EQ(marked_up, "           47.30");
    EXPECT_DOUBLE_EQ(cena, 47.3);
    EXPECT_EQ(keys().pending(), 0u);
}

// An import in złoty with the document's discount of 10 %: the price of 10.00 is 9.00 after
// the discount ("Cena z bon. w zł:", column 56 of row 14), and a markup of 10.0 % gives 9.90.
TEST_F(PurchaseEditor, AnImportTakesTheDocumentsDiscountBeforeTheMarkup) {
    purchase_kind("rodz_ewid", Value("IM"), "Fo ");
    std::string discounted, marked_up;
    keys()
        .type("DOSTAWCA")
        .key(K_ENTER)  // customer
        .key(K_ENTER)  // kind "Pz "
        .key(K_ENTER)  // date
        .key(K_ENTER)  // number
        .type("10")
        .key(K_ENTER)  // discount percent
        .key(K_ENTER)  // supplier's kind "Fo "
        .type("FV 12/2024")
        .key(K_ENTER)  // supplier's number
        .key(K_ENTER)  // KSeF number
        .type("TOWAR1")
        .key(K_ENTER)  // goods
        .key(K_ENTER)  // VAT rate of the card (23%)
        .key(K_ENTER)  // VAT deduction kind: deducted in full
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("10")
        .key(K_ENTER)  // price before discount, read on its own
        .action([&] { discounted = text_at(14, 56, 16); })
        .type("10")
        .key(K_ENTER)  // markup percent
        .action([&] { marked_up = text_at(15, 56, 16); })
        .key(K_ESC)     // the item abandoned (p_query 1)
        .key(K_ESC)     // the document abandoned
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(discounted, "            9.00");
    EXPECT_EQ(marked_up, "            9.90");
}

TEST_F(PurchaseEditor, CtrlWOnADocumentWithoutItemsSaysSoAndStays) {
    set("sp_cz_kres", Value(4));  // the scanner is on: the first item is not opened by itself
    header_keys();
    ScreenShot shot;
    keys().key(K_CTRL_W).action(shot.take()).key(K_ENTER).key(K_ESC).key(K_ENTER);
    EXPECT_FALSE(run("4"));
    EXPECT_NE(shot.text.find("Nie wprowadzono danych - brak możliwości zapisu !"),
              std::string::npos)
        << shot.text;
}

// A goods receipt whose supplier's number was left empty asks for it at the save: Esc on the
// question saves nothing and stays in the document; the number typed goes on the document.
TEST_F(PurchaseEditor, ASaveWithoutTheSuppliersNumberAsksForIt) {
    header_keys_to_suppliers_number();
    keys().key(K_ENTER).key(K_ENTER);  // supplier's number left empty, KSeF number
    std::vector<std::string> points;
    warehouse::set_save_point_hook([&](std::string_view point) {
        points.emplace_back(point);
        return false;
    });
    struct Unhook {
        ~Unhook() { warehouse::set_save_point_hook({}); }
    } unhook;
    ScreenShot asked;
    Value nr_obcy;
    item_keys();
    keys()
        .key(K_CTRL_W)
        .action(asked.take())
        .key(K_ESC)     // the number not given: nothing saved
        .key(K_CTRL_W)  // asked again
        .type("FV 7/2024")
        .key(K_ENTER)
        .action([&] { nr_obcy = memvar::value("_nr_obcy"); })
        .key(K_ENTER)   // "Brak formatów wydruku dokumentów !"
        .key(K_CTRL_W)  // the document's JPK marks accepted; the save stops at its locks
        .key(K_ESC)     // abandoned after all
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_NE(asked.text.find("Brak numeru dokumentu obcego"), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find("Nr dok. obcego:"), std::string::npos) << asked.text;
    EXPECT_EQ(rtrim(nr_obcy.as_str()), "FV 7/2024");
    EXPECT_FALSE(points.empty());
}

// A new purchase's item at 10.00 (a lot the goods had none of) whose save fails once its journal
// is begun (before its commit), and the document abandoned then: nothing was received, so no lot
// at 10.00 is left beside the card's lot at 0.00.
TEST_F(PurchaseEditor, APurchaseAbandonedAfterAFailedSaveLeavesNoLotOfItsItem) {
    header_keys();
    std::vector<std::string> points;
    warehouse::set_save_point_hook([&](std::string_view point) {
        points.emplace_back(point);
        return point != "reference";
    });
    struct Unhook {
        ~Unhook() { warehouse::set_save_point_hook({}); }
    } unhook;
    item_keys();
    keys()
        .key(K_CTRL_W)  // save
        .key(K_ENTER)   // "Brak formatów wydruku dokumentów !"
        .key(K_CTRL_W)  // the document's JPK marks accepted; the save fails after its journal
        .key(K_ESC)     // abandoned after all
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_NE(std::find(points.begin(), points.end(), "reference"), points.end());
    EXPECT_EQ(lots("TOWAR1"), (std::map<double, double>{{0.0, 0.0}}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A lot a saved purchase received belongs to it: emptied afterwards (its 3 sold elsewhere), it
// stays when the next document of the run is abandoned, though that abandon drops the lot its
// own editing appended (at 5.00).
TEST_F(PurchaseEditor, ALotASavedPurchaseReceivedStaysWhenTheNextDocumentIsAbandoned) {
    header_keys();
    item_keys();
    save_keys_to_further_document();
    keys()
        .action([&] {
            // Another station sells the 3 received at 10.00.
            db::WorkArea& s = area("stan_mag");
            for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
                s.go_to(r);
                if (s.table().deleted() || db::field_text(s, "filt") != "0 " ||
                    rtrim(db::field_text(s, "material")) != "TOWAR1" ||
                    db::field_num(s, "cena") != 10)
                    continue;
                db::AreaGuard g(s.number());
                ASSERT_TRUE(db::_rec_lock());
                db::put_field(s, "ilosc", Value(0.0, 13, 5));
                s.table().flush_record();
                db::_db_unlock(1);
            }
        })
        .key('T');  // a further document
    header_keys_to_suppliers_number();
    keys()
        .type("FV 13/2024")
        .key(K_ENTER)  // supplier's number
        .key(K_ENTER);  // KSeF number
    item_keys("5");
    std::map<double, double> held;
    keys()
        .action([&] { held = lots("TOWAR1"); })
        .key(K_ESC)     // abandoned
        .key(K_ENTER);  // no further document
    run("4");
    EXPECT_EQ(held, (std::map<double, double>{{0.0, 0.0}, {5.0, 0.0}, {10.0, 0.0}}));
    EXPECT_EQ(lots("TOWAR1"), (std::map<double, double>{{0.0, 0.0}, {10.0, 0.0}}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A purchase order of the supplier (4 of TOWAR1 at 2.50) copied into a purchase with Alt+F7: its
// items come in once, the list of copied documents names it as the save reads that list (a "?"
// before each reference), and picking the same order again is refused.
TEST_F(PurchaseEditor, AnOrderCopiedIntoAPurchaseIsListedForTheSaveAndNotTakenTwice) {
    supplier_order();
    std::vector<EditorTest::Row> seen;
    std::string s_doki;
    ScreenShot refused;
    auto pick = [&] {
        keys()
            .key(-36)       // Alt+F7: the orders of the supplier
            .key(K_ENTER)   // the kind "Zz "
            .key(K_CTRL_W)  // the period: this month
            .key(K_ENTER);  // the order
    };
    pick();
    keys().action([&] {
        seen = rows();
        s_doki = memvar::text("s_doki");
    });
    pick();
    keys()
        .action(refused.take())
        .key(K_ENTER)  // the message closed; still in the list
        .key(K_ESC)    // the list
        .key(K_ESC)    // the kind menu
        .key(K_ESC)    // the document abandoned
        .key(K_ENTER);
    EXPECT_FALSE(run("4"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].material, "TOWAR1");
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 4);
    EXPECT_DOUBLE_EQ(seen[0].cena, 2.5);
    EXPECT_DOUBLE_EQ(seen[0].wartosc_p, 10);
    EXPECT_EQ(s_doki, "?     7");
    EXPECT_NE(refused.text.find("Dokument \"Zz  ZZ 1/2024"), std::string::npos) << refused.text;
    EXPECT_NE(refused.text.find("już wybrany !"), std::string::npos) << refused.text;
}

// The purchase saved with the order copied into it marks the order realised (status 6, paid on
// the purchase's date) and names the purchase in the order's description.
TEST_F(PurchaseEditor, APurchaseSavedFromAnOrderMarksTheOrderRealised) {
    const uint32_t order = supplier_order();
    keys()
        .key(-36)       // Alt+F7: the orders of the supplier
        .key(K_ENTER)   // the kind "Zz "
        .key(K_CTRL_W)  // the period: this month
        .key(K_ENTER);  // the order
    save_keys();
    EXPECT_TRUE(run("4"));
    db::WorkArea& n = area("naglowek");
    n.go_to(order);
    EXPECT_EQ(db::field_num(n, "status"), 6);
    EXPECT_EQ(db::field_value(n, "data_wpl").date(), make_date(2024, 3, 1));
    EXPECT_NE(db::field_text(n, "opis").find("Pz  PZ 1/03/2024"), std::string::npos)
        << db::field_text(n, "opis");
}

// A new purchase line swapped for its substitute with Ctrl+Y is saved at the substitute's own
// value: 3 of TOWAR1 at 4.00 (12.00) swapped for 5 of TOWAR2 at 4.00 is 20.00 with 4.60 of VAT at
// 23 %, in the work row, the item and the header, and the editor's totals show 24.60 gross
// before the save.
TEST_F(PurchaseEditor, ALineSwappedForItsSubstituteIsSavedAtItsOwnValue) {
    substitute_of_towar1();
    header_keys();
    std::vector<EditorTest::Row> before, after;
    ScreenShot totals;
    swapped_line_keys(before);
    keys()
        .action([&] { after = rows(); })
        .action(totals.take());
    save_keys();
    EXPECT_TRUE(run("4"));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_DOUBLE_EQ(before[0].wartosc_p, 12);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].material, "TOWAR2");
    EXPECT_DOUBLE_EQ(after[0].ilosc, 5);
    EXPECT_DOUBLE_EQ(after[0].cena, 4);
    EXPECT_DOUBLE_EQ(after[0].wartosc_p, 20);
    EXPECT_NEAR(after[0].kw_podatku, 4.6, 0.001);
    EXPECT_NE(totals.text.find("24.60"), std::string::npos) << totals.text;
    db::WorkArea& n = area("naglowek");
    std::string odn;
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        if (!n.table().deleted() && db::field_text(n, "dokument") == "Pz ") {
            odn = db::field_text(n, "odnosnik");
            EXPECT_DOUBLE_EQ(db::field_num(n, "wartosc"), 20);
        }
    }
    ASSERT_FALSE(odn.empty());
    auto sum = [&](const char* alias, const char* field) {
        db::WorkArea& w = area(alias);
        double s = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted() && db::field_text(w, "odnosnik") == odn)
                s += db::field_num(w, field);
        }
        return s;
    };
    EXPECT_DOUBLE_EQ(sum("pozycje", "wartosc_p"), 20);
    EXPECT_NEAR(sum("pozycje", "kw_podatku"), 4.6, 0.001);
    // TOWAR1 was received at nothing: the lot at 4.00 its line's booking appended went with the
    // swap; TOWAR2's 5 are in its lot at 4.00.
    EXPECT_EQ(lots("TOWAR1"), (std::map<double, double>{{0.0, 0.0}}));
    EXPECT_EQ(lots("TOWAR2"), (std::map<double, double>{{0.0, 0.0}, {4.0, 5.0}}));
    EXPECT_EQ(keys().pending(), 0u);
}

// A new purchase's line of TOWAR1 at 4.00 swapped for TOWAR2 at 4.00, neither of which had a lot
// at 4.00, and the purchase abandoned: nothing was received, so each keeps its lot at 0.00 only.
TEST_F(PurchaseEditor, ASwappedLineAbandonedLeavesNoLotOfEitherGoods) {
    substitute_of_towar1();
    header_keys();
    std::vector<EditorTest::Row> before;
    swapped_line_keys(before);
    keys()
        .key(K_ESC)     // the purchase abandoned
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(lots("TOWAR1"), (std::map<double, double>{{0.0, 0.0}}));
    EXPECT_EQ(lots("TOWAR2"), (std::map<double, double>{{0.0, 0.0}}));
    EXPECT_EQ(keys().pending(), 0u);
}

// On a screen of 112 columns or more the purchase header stands two columns further left, but
// the document's number fields stay where they are.
TEST_F(PurchaseEditor, AWideScreenHasTheHeaderTwoColumnsFurtherLeft) {
    auto columns = [&](int width) {
        install_virtual(25, width);
        k_zmien_palete();
        header_keys();
        ScreenShot shot;
        // The first item's form left: the browse under the header; Esc abandons the document.
        keys().key(K_ESC).action(shot.take()).key(K_ESC).key(K_ENTER).key(K_ESC);
        EXPECT_FALSE(run("4"));
        // The column in characters (the frame before it is drawn with multi-byte letters).
        auto col = [&](const char* text) {
            std::istringstream in(shot.text);
            for (std::string line; std::getline(in, line);) {
                const size_t at = line.find(text);
                if (at == std::string::npos) continue;
                int n = 0;
                for (size_t i = 0; i < at; ++i)
                    n += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
                return n;
            }
            return -1;
        };
        return std::vector<int>{col("Kontrahent:"), col("Dokument obcy:"), col("Nr KSeF:"),
                                col("Nr: "), col("PZ ")};
    };
    const std::vector<int> narrow = columns(80), wide = columns(120);
    install_virtual(25, 80);
    k_zmien_palete();
    ASSERT_EQ(wide.size(), narrow.size());
    for (size_t i = 0; i + 1 < narrow.size(); ++i) {
        EXPECT_GT(narrow[i], 0) << i;
        EXPECT_EQ(wide[i], narrow[i] - 2) << i;
    }
    EXPECT_EQ(wide.back(), narrow.back());  // the number
}

// Whatever the screen's width, an empty purchase opens on its first item's form without the
// barcode scanner and on the item browse with it.
TEST_F(PurchaseEditor, TheFirstItemFormOpensByTheScannerSettingAtEveryWidth) {
    struct Case {
        int width, kres;
        bool form;
    } cases[] = {{80, 0, true}, {120, 0, true}, {80, 4, false}, {120, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.kres));
        install_virtual(25, c.width);
        k_zmien_palete();
        set("sp_cz_kres", Value(c.kres));
        header_keys();
        ScreenShot after_header;
        keys().action(after_header.take());
        if (c.form) keys().key(K_ESC);   // the item form left
        keys().key(K_ESC).key(K_ENTER);  // the document abandoned, no further one
        EXPECT_FALSE(run("4"));
        EXPECT_EQ(after_header.text.find("Towar:") != std::string::npos, c.form)
            << after_header.text;
        EXPECT_EQ(after_header.text.find("Ins-Dodaj,Enter-Edycja pozycji") != std::string::npos,
                  !c.form);
        EXPECT_EQ(keys().pending(), 0u);
    }
    install_virtual(25, 80);
    k_zmien_palete();
}

// A long kind name stops before the date's label on the purchase header's kind row.
// The supplier's number takes as many characters as the header keeps (nr_obcego, 15): the
// number typed is the one the header, the book and the settlements all get, and the check for a
// supplier's document entered twice finds the document stored with it this month.
TEST_F(PurchaseEditor, TheSuppliersNumberIsAsWideAsTheHeaderKeepsIt) {
    set("sp_spr_obc", Value(1));
    open("NAGLOWEK");
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("    77")},
                     {"dokument", Value("Pz ")},
                     {"nr_dowodu", Value("PZ 7")},
                     {"data_dok", Value(make_date(2024, 3, 1))},  // the working month
                     {"kontrahent", Value("     1")},
                     {"aktualny", Value(true)},
                     {"dok_obcego", Value("Fo ")},
                     {"nr_obcego", Value("FV/2027/01/0001")}});
    ScreenShot warning;
    Value nr_obcy, nr_ksef;
    header_keys_to_suppliers_number();
    keys()
        .type("FV/2027/01/0001")
        .key(K_ENTER)  // the supplier's number, its 15 characters full
        .action(warning.take())
        .key(K_ENTER)  // the warning read
        .action([&] {
            nr_obcy = memvar::value("_nr_obcy");
            nr_ksef = memvar::value("_nr_ksef");
        })
        .key(K_ENTER)  // KSeF number
        .key(K_ESC)
        .key(K_ESC)
        .key(K_ENTER)
        .key(K_ESC);
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(nr_obcy.as_str(), "FV/2027/01/0001");
    EXPECT_EQ(nr_ksef.as_str().size(), 35u);  // as nr_ksef keeps it
    EXPECT_NE(warning.text.find("Wprowadzono już dokument Fo  nr FV/2027/01/0001"),
              std::string::npos)
        << warning.text;
    EXPECT_NE(warning.text.find("Symbol dok.: Pz , nr: PZ 7"), std::string::npos) << warning.text;
}

TEST_F(PurchaseEditor, TheKindsNameLeavesTheDateLabelVisible) {
    purchase_kind("nazwa_dok", Value("Przyjecie zewnetrzne od dostawcy krajow."));
    header_keys();
    std::string label, name;
    keys()
        .action([&] {
            label = term::text_at(4, 40, 5);
            name = term::text_at(4, 19, 21);
        })
        .key(K_ESC)
        .key(K_ESC)
        .key(K_ENTER)
        .key(K_ESC);
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(label, "Data:");
    EXPECT_EQ(name, "Przyjecie zewnetrzne ");
}

// The accepted number is shown over the fields its template laid out, and the first item of an
// empty document is shown whole in the browse (its columns are not measured on no rows).
// The accepted header shows its percentage, supplier's document and KSeF number in the colour of
// the accepted values, as the kind beside them.
TEST_F(PurchaseEditor, TheAcceptedSuppliersDocumentIsShownAsAccepted) {
    set("sp_cz_kres", Value(4));  // the browse is shown before the first item
    header_keys();
    uint8_t kind = 0, percent = 1, dok_obcy = 1, nr_obcy = 1, ksef = 1;
    std::string row6;
    keys()
        .action([&] {
            kind = term::attr_at(4, 15);
            percent = term::attr_at(5, 54);
            dok_obcy = term::attr_at(6, 20);
            nr_obcy = term::attr_at(6, 61);
            ksef = term::attr_at(7, 14);
        })
        .key(K_ESC)     // abandoned: nothing entered
        .key(K_ENTER);  // no further document
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(percent, kind);
    EXPECT_EQ(dok_obcy, kind);
    EXPECT_EQ(nr_obcy, kind);
    EXPECT_EQ(ksef, kind);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(PurchaseEditor, TheAcceptedNumberAndTheFirstItemAreShownWhole) {
    purchase_kind("szablon", Value("PZ ****/@@/!!!!"));
    set("sp_cz_kres", Value(4));  // the scanner is on: the browse is shown before the first item
    header_keys();
    ScreenShot browse;
    Value text;
    keys()
        .key(K_INS)  // a new item (p_query 1: no question)
        .type("TOWAR1")
        .key(K_ENTER)  // goods
        .key(K_ENTER)  // VAT rate of the card
        .key(K_ENTER)  // VAT deduction kind: deducted in full
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("12.5")
        .key(K_ENTER)  // price
        .type("4")
        .key(K_ENTER)  // quantity
        .key('N')      // the sale prices of the lot kept
        .action([&] { text = memvar::value("text_dowodu"); })
        .action(browse.take())
        .key(K_ESC)
        .key(K_ENTER);
    EXPECT_FALSE(run("4"));
    const std::string nr = rtrim(text.as_str());
    ASSERT_FALSE(nr.empty());
    const auto line = browse.text.find("Nr: " + nr);
    ASSERT_NE(line, std::string::npos) << browse.text;
    // Blanks follow the number up to the next field: no piece of the template's fields is left.
    EXPECT_EQ(browse.text.substr(line + 4 + nr.size(), 6), std::string(6, ' ')) << browse.text;
    EXPECT_NE(browse.text.find("TOWAR1"), std::string::npos) << browse.text;
    EXPECT_NE(browse.text.find("12.50"), std::string::npos) << browse.text;
    EXPECT_NE(browse.text.find("50.00"), std::string::npos) << browse.text;
}

}  // namespace

namespace {

TEST_F(EditorTest, DeletingAnIssueItemGivesBackWhatItTookOffStock) {
    goods("TOWAR1", 1, 10, 5);
    std::vector<EditorTest::Row> before, after;
    double taken_card = 0, taken_lot = 0;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date, number of a new internal issue
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)  // the lot list opened on the price: the lot at 5.00 chosen
        .key(K_ENTER)  // price of the lot
        .type("3")
        .key(K_ENTER)  // quantity
        .action([&] {
            before = rows();
            taken_card = zdjety("TOWAR1", 1, "11");
            taken_lot = zdjety("TOWAR1", 1, "0 ");
        })
        .key(K_DEL)
        .type("T")  // "Czy skasować pozycję ?"
        .action([&] { after = rows(); })
        .key(K_ESC);
    EXPECT_FALSE(run("1"));
    EXPECT_EQ(before.size(), 1u);
    EXPECT_TRUE(after.empty());
    // The quantity check took the 3 off the card and the lot while the item was typed.
    EXPECT_DOUBLE_EQ(taken_card, 3);
    EXPECT_DOUBLE_EQ(taken_lot, 3);
    EXPECT_DOUBLE_EQ(zdjety("TOWAR1", 1, "11"), 0);
    EXPECT_DOUBLE_EQ(zdjety("TOWAR1", 1, "0 "), 0);
}

TEST_F(EditorTest, AnInternalIssueOpenedForEditingLoadsItsStoredItems) {
    goods("TOWAR1", 1, 10, 5);
    goods("TOWAR2", 1, 10, 7);
    const uint32_t rec = header(1, "Ww ", "WW 0001/03/2024");
    change("naglowek", rec, {{"numer", Value("     1")}});
    item(1, 1, "TOWAR1", 2, 2, 5, "S");
    item(1, 2, "TOWAR2", 1, 1, 7, "S");
    area("naglowek").go_to(rec);
    std::vector<EditorTest::Row> seen;
    double ostat = -1;
    ScreenShot header_shot;
    keys()
        .action(header_shot.take())
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date and the stored number accepted
        .action([&] {
            seen = rows();
            ostat = memvar::num("ostat_stary");
        })
        .key(K_ESC);
    EXPECT_FALSE(run("1 E"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].material, "TOWAR1");
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 2);
    EXPECT_EQ(seen[1].material, "TOWAR2");
    EXPECT_DOUBLE_EQ(ostat, 2);
    EXPECT_NE(header_shot.text.find("EDYCJA"), std::string::npos) << header_shot.text;
}

// The first item of a new move: TOWAR1 from the lot at 5.00 into warehouse 2, the quantity
// typed.
void move_item_keys(VirtualBackend& k, const char* quantity) {
    k.type("TOWAR1")
        .key(K_ENTER)
        .type("2")
        .key(K_ENTER)  // target warehouse
        .key(K_ENTER)  // the lot list opened on the price: the lot at 5.00 chosen
        .key(K_ENTER)  // price of the lot
        .type(quantity)
        .key(K_ENTER);  // quantity
}

TEST_F(EditorTest, ANewMoveNumbersBothDocumentsAndTakesTheTargetWarehousePerItem) {
    goods("TOWAR1", 1, 10, 5);
    std::vector<double> mag_new;
    Value dok_2, text_d_2;
    ScreenShot header;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // issuing kind, date, number
        .key(K_ENTER)  // receiving kind "Pw "
        .action(header.take())
        .key(K_ENTER);  // its number
    move_item_keys(keys(), "1");
    keys()
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            mag_new.push_back(db::field_num(t, "mag_new"));
            dok_2 = memvar::value("_dok_2");
            text_d_2 = memvar::value("text_d_2");
        })
        .key(K_ESC);
    EXPECT_FALSE(run("8"));
    EXPECT_EQ(mag_new, std::vector<double>{2});
    EXPECT_EQ(dok_2.as_str(), "Pw ");
    EXPECT_EQ(rtrim(text_d_2.as_str()), "PW 1/03/2024");
    // The header's window holds the receiving number's row: its bottom edge is drawn below it.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at <= header.text.size();) {
        const std::size_t end = std::min(header.text.find('\n', at), header.text.size());
        lines.push_back(header.text.substr(at, end - at));
        at = end + 1;
    }
    std::size_t number_row = 0, bottom_row = 0;
    for (std::size_t r = 0; r < lines.size(); ++r) {
        if (!number_row && lines[r].find("Nr dokumentu przyj.") != std::string::npos)
            number_row = r;
        if (!bottom_row && r > 2)
            for (const char* corner : {"\u2514", "\u255A", "\u2558", "\u2559"})
                if (lines[r].find(corner) != std::string::npos) bottom_row = r;
    }
    EXPECT_GT(number_row, 0u) << header.text;
    EXPECT_GT(bottom_row, number_row) << header.text;
}

}  // namespace

namespace {

// The menu stays drawn under the pop-up of its number row.
TEST_F(EditorTest, TheEditMenuStaysUnderItsNumberPopUp) {
    ScreenShot shot;
    keys().key(K_DOWN).key(K_DOWN).key(K_ENTER);  // the number row
    keys().action(shot.take()).key(K_ESC).key(K_ESC);
    EXPECT_TRUE(warehouse::edyc_wew("3 E"));
    EXPECT_NE(shot.text.find("Podaj numer dokumentu:"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Wybór dokumentu"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Symbol dokumentu: Pw"), std::string::npos) << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(EditorTest, TheEditMenuWantsADocumentChosenBeforeItsEditRow) {
    ScreenShot shot, title;
    bool opened = false;
    Seam<void(const std::string&, const std::string&)>::StandIn stand_in(
        warehouse::obroty, [&](const std::string&, const std::string&) { opened = true; });
    keys()
        .action(title.take())
        .key(K_END)
        .key(K_ENTER)  // "EDYCJA" with no document chosen
        .action(shot.take())
        .key(K_ENTER)
        .key(K_ESC);
    EXPECT_TRUE(warehouse::edyc_wew("3 E"));
    EXPECT_FALSE(opened);
    EXPECT_NE(shot.text.find("Nie wybrano dokumentu do edycji !"), std::string::npos) << shot.text;
    EXPECT_NE(title.text.find("Edycja przyjęcia wewnętrznego"), std::string::npos) << title.text;
    EXPECT_NE(title.text.find("Pw"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(PurchaseEditor, F8EditsTheTaxOfAnItemOnlyWhenTaxIsComputedPerItem) {
    set("sp_vat_zk", Value(2));
    header_keys();
    double kw = 0, brut = 0, total = 0;
    keys()
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // VAT deduction kind
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("10")
        .key(K_ENTER)
        .type("3")
        .key(K_ENTER)
        .key('N')  // the sale prices of the lot kept
        .key(-7)   // F8: the tax amount of the item in the next pass
        .type("7")
        .key(K_ENTER)
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            kw = db::field_num(t, "kw_podatku");
            brut = db::field_num(t, "wart_brut");
            total = memvar::num("_kw_podatku");
        })
        .key(K_ESC)
        .key(K_ENTER);
    EXPECT_FALSE(run("4"));
    EXPECT_DOUBLE_EQ(kw, 7);
    EXPECT_DOUBLE_EQ(brut, 37);
    EXPECT_DOUBLE_EQ(total, 7);
}

// F9 opens on the document's rounding value; 0 is refused, and Esc then gives back the value
// the window opened with.
TEST_F(PurchaseEditor, EscInTheRoundingWindowAfterARefusedZeroKeepsTheValueItOpenedWith) {
    set("sp_zaokr", Value(0.1, 12, 2));
    header_keys();
    ScreenShot window;
    double after = -1;
    keys()
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // VAT deduction kind
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("10")
        .key(K_ENTER)
        .type("3")
        .key(K_ENTER)
        .key('N')  // the sale prices of the lot kept
        .key(-8)   // F9
        .action(window.take())
        .type("0")
        .key(K_ENTER)  // refused
        .key(K_ESC)
        .action([&] { after = memvar::num("sp_zaokr"); })
        .key(K_ESC)
        .key(K_ENTER);
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.text.find("Wartość do jakiej ma być zaokrąglona kwota dokumentu: "
                               "        0.10"),
              std::string::npos)
        << window.text;
    EXPECT_DOUBLE_EQ(after, 0.1);
}

TEST_F(PurchaseEditor, F8IsRefusedWhenTaxComesFromTheNetSumsPerRate) {
    header_keys();
    ScreenShot shot;
    keys()
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // VAT deduction kind
        .key(K_ESC)    // the lot list: no lot of a price, its message closed
        .type("10")
        .key(K_ENTER)
        .type("3")
        .key(K_ENTER)
        .key('N')  // the sale prices of the lot kept
        .key(-7)
        .action(shot.take())
        .key(K_ENTER)
        .key(K_ESC)
        .key(K_ENTER);
    EXPECT_FALSE(run("4"));
    EXPECT_NE(shot.text.find("Opcja niedostępna w przypadku obliczania"), std::string::npos)
        << shot.text;
}

}  // namespace

namespace {

TEST_F(EditorTest, CopyingIntoAnIssueIsRefusedOnceItHasItems) {
    goods("TOWAR1", 1, 10, 5);
    ScreenShot shot;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)  // the lot list: the lot at 5.00
        .key(K_ENTER)
        .type("1")
        .key(K_ENTER)
        .key(-6)  // F7: a purchase document's items
        .action(shot.take())
        .key(K_ENTER)
        .key(K_ESC);
    EXPECT_FALSE(run("1"));
    EXPECT_NE(shot.text.find("Operacja kopiowania możliwa tylko przed wprowadzeniem pozycji !"),
              std::string::npos)
        << shot.text;
}

}  // namespace

namespace {

// Ctrl+Q on the item form's quantity: with a scale for this workstation the key is announced
// and puts the scale's weight into the quantity; without one the run switches the scale port
// off, the key is not announced and does nothing.
TEST_F(EditorTest, TheScaleKeyPutsTheWeightIntoTheQuantity) {
    // The scale's reading goes through a folder of the working folder: the test's own, for its
    // time.
    zel_test::KeepProcessPlace place;
    std::filesystem::current_path(dir);
    struct Case {
        bool scale_device;
        double ilosc;
    } cases[] = {{false, 4}, {true, 2.125}};
    goods("TOWAR1", 1, 10, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale_device);
        if (c.scale_device) {  // a scale for every station of the branch
            open("FISK_URZ");
            add("fisk_urz", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"kodurz", Value("  1")},
                             {"kodslo", Value("  3  1")}});
            db::_close_set("FISK_URZ");
        }
        set("sp_axiscom", Value(2));
        set("sp_axisjm", Value(1));
        set("sp_ilosc", Value(3));
        auto program = std::make_unique<devices::ScriptedScale>();
        devices::ScriptedScale& scale = *program;
        scale.reading = devices::scale_reading("2.125", "kg");
        devices::install_scale_program(std::move(program));
        struct Uninstall {
            ~Uninstall() { devices::install_scale_program(nullptr); }
        } uninstall;
        std::vector<EditorTest::Row> seen;
        ScreenShot form;
        keys()
            .key(K_ENTER)  // kind "Pw " as proposed
            .key(K_ENTER)  // date
            .key(K_ENTER)  // number as proposed
            .type("TOWAR1")
            .key(K_ENTER)
            .key(K_ENTER)  // the lot at 5.00
            .key(K_ENTER)  // price
            .action(form.take())
            .key(K_CTRL_Q);
        if (!c.scale_device) keys().type("4");
        keys().key(K_ENTER).key('N').action([&] { seen = rows(); }).key(K_ESC);
        EXPECT_FALSE(run("3"));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(form.text.find("Ctrl+Q - odczyt wagi") != std::string::npos, c.scale_device)
            << form.text;
        EXPECT_EQ(memvar::num("sp_axiscom"), c.scale_device ? 2 : 0);
        EXPECT_EQ(scale.runs, c.scale_device ? 1 : 0);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_DOUBLE_EQ(seen[0].ilosc, c.ilosc);
    }
}

}  // namespace

namespace {
// Ins pressed while the scanner's timed message stands over a new document closes the
// message and adds an item as it would without the message.
TEST_F(PurchaseEditor, InsPressedOverTheScannersMessageStillAddsAnItem) {
    set("sp_cz_kres", Value(4));
    set("p_query", Value(2));  // the message is shown, and Ins asks before it adds
    header_keys();
    ScreenShot message, after;
    keys().action(message.take()).key(K_INS).action(after.take());
    // No item after all; the document given up, and no new one.
    keys().key(K_ESC).key(K_ESC).key('T').key('N');
    EXPECT_FALSE(run("4"));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(message.text.find("czytnika kodów kreskowych !"), std::string::npos) << message.text;
    EXPECT_NE(after.text.find("Czy dodać nową pozycję ?"), std::string::npos) << after.text;
}
}  // namespace

namespace {
// A quantity typed and then left with Up is refused by its check (the check runs on Enter), so
// nothing is taken off stock for it. When the item is then kept through Esc and "No" and
// accepted with Enter, the check still sees the change from what the item holds off stock and
// takes the 3 off; giving the document up gives them back, down to 0 again.
TEST_F(EditorTest, AQuantityRefusedBeforeTheItemWasKeptIsTakenOffStockWhenAccepted) {
    set("p_query", Value(2));
    goods("TOWAR1", 1, 10, 5);
    double taken_card = -1, taken_lot = -1;
    std::vector<EditorTest::Row> seen;
    ScreenShot kept;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date, number of a new internal issue
        .key('T')      // "Czy dodać nową pozycję ?"
        .type("TOWAR1")
        .key(K_ENTER)
        .key(K_ENTER)  // the lot list opened on the price: the lot at 5.00 chosen
        .key(K_ENTER)  // price of the lot
        .type("3")
        .key(K_UP)  // refused by the quantity check: nothing taken off yet
        .key(K_ESC)
        .key('N')  // "Czy zrezygnować z edycji pozycji ?": the values typed are kept
        .action(kept.take())
        .key(K_ENTER)  // the kept quantity accepted
        .action([&] {
            seen = rows();
            taken_card = zdjety("TOWAR1", 1, "11");
            taken_lot = zdjety("TOWAR1", 1, "0 ");
        })
        .key(K_ESC)
        .key('T')   // "Czy anulować dane ?"
        .key('N');  // no further document
    EXPECT_FALSE(run("1"));
    ASSERT_EQ(seen.size(), 1u) << kept.text;
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 3);
    EXPECT_DOUBLE_EQ(taken_card, 3);
    EXPECT_DOUBLE_EQ(taken_lot, 3);
    EXPECT_DOUBLE_EQ(zdjety("TOWAR1", 1, "11"), 0);
    EXPECT_DOUBLE_EQ(zdjety("TOWAR1", 1, "0 "), 0);
}
}  // namespace

namespace {
// The item of a new move holds 3 off the issuing warehouse's card and lot while it is typed;
// deleting it gives the 3 back there, and the receiving warehouse, which a new receipt has not
// touched, stays at 0.
TEST_F(EditorTest, DeletingAMoveItemGivesBackWhatItTookOffTheIssuingWarehouse) {
    goods("TOWAR1", 1, 10, 5);
    double taken_card = -1, taken_lot = -1;
    std::vector<EditorTest::Row> after;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)   // issuing kind, date, number
        .key(K_ENTER)   // receiving kind "Pw "
        .key(K_ENTER);  // its number
    move_item_keys(keys(), "3");
    keys()
        .action([&] {
            taken_card = zdjety("TOWAR1", 1, "11");
            taken_lot = zdjety("TOWAR1", 1, "0 ");
        })
        .key(K_DEL)
        .type("T")  // "Czy skasować pozycję ?"
        .action([&] { after = rows(); })
        .key(K_ESC);
    EXPECT_FALSE(run("8"));
    EXPECT_DOUBLE_EQ(taken_card, 3);
    EXPECT_DOUBLE_EQ(taken_lot, 3);
    EXPECT_TRUE(after.empty());
    EXPECT_DOUBLE_EQ(zdjety("TOWAR1", 1, "11"), 0);
    EXPECT_DOUBLE_EQ(zdjety("TOWAR1", 1, "0 "), 0);
    EXPECT_LE(zdjety("TOWAR1", 2, "11"), 0);  // no card (-1) or nothing taken off (0)
    EXPECT_GE(zdjety("TOWAR1", 2, "11"), -1);
}
}  // namespace

namespace {
// An item of a new purchase changed again before the save is keyed by its new price after
// discount: 3 at 12.00 instead of the 10.00 it was entered at.
TEST_F(PurchaseEditor, AnItemOfANewPurchaseChangedAgainTakesItsNewPrice) {
    header_keys();
    item_keys();
    double cena = 0, wartosc = 0;
    item_again_at_keys("12");
    keys()
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            cena = db::field_num(t, "cena");
            wartosc = db::field_num(t, "wartosc_p");
        })
        .key(K_ESC)
        .key(K_ENTER);
    EXPECT_FALSE(run("4"));
    EXPECT_DOUBLE_EQ(wartosc, 36);
    EXPECT_DOUBLE_EQ(cena, 12);
}

// A new purchase's item at 10.00 (a lot the goods had none of) opened again and put at 12.00
// before the save: the document received nothing at 10.00, so the saved stock holds the 3 in a
// lot at 12.00 beside the card's lot at 0.00, and no lot at 10.00.
TEST_F(PurchaseEditor, AnItemRepricedBeforeTheSaveLeavesNoLotAtItsFirstPrice) {
    header_keys();
    item_keys();
    item_again_at_keys("12");
    save_keys();
    EXPECT_TRUE(run("4"));
    EXPECT_EQ(lots("TOWAR1"), (std::map<double, double>{{0.0, 0.0}, {12.0, 3.0}}));
    EXPECT_EQ(keys().pending(), 0u);
}
}  // namespace

namespace {
// An edited issue takes an item's quantity from what was last booked to stock (il_analit), not
// from the stored quantity: stored 3, booked 2, loaded 2 with 2 as its starting quantity.
TEST_F(EditorTest, AnEditedIssueLoadsTheQuantityLastBookedToStock) {
    goods("TOWAR1", 1, 10, 5);
    const uint32_t rec = header(1, "Ww ", "WW 0001/03/2024");
    change("naglowek", rec, {{"numer", Value("     1")}});
    item(1, 1, "TOWAR1", 3, 2, 5, "S");
    area("naglowek").go_to(rec);
    double ilosc = -1, old_ilosc = -1;
    keys()
        .key(K_ENTER)
        .key(K_ENTER)
        .key(K_ENTER)  // kind, date and the stored number accepted
        .action([&] {
            db::WorkArea& t = area("tymczas");
            t.go_top();
            ilosc = db::field_num(t, "ilosc");
            old_ilosc = db::field_num(t, "old_ilosc");
        })
        .key(K_ESC);
    EXPECT_FALSE(run("1 E"));
    EXPECT_DOUBLE_EQ(ilosc, 2);
    EXPECT_DOUBLE_EQ(old_ilosc, 2);
}
}  // namespace

#include <deque>

#include "goods/barcodes/scanner.h"

namespace {

// The rest of a scanned code, arriving within the reader's wait after its first digit.
class ScanBurst final : public goods::ScannerKeys {
  public:
    explicit ScanBurst(std::string rest) : rest_(rest.begin(), rest.end()) {}
    int last() override { return term::lastkey(); }
    int wait(double) override {
        if (rest_.empty()) return 0;
        const int k = static_cast<unsigned char>(rest_.front());
        rest_.pop_front();
        return k;
    }
    int next() override { return 0; }
    int take() override { return 0; }
    void give_back(const std::vector<int>& keys) override {
        for (int k : keys) term::push_key(k);
    }
    void clear() override { term::clear_keyboard(); }

  private:
    std::deque<char> rest_;
};

// A code scanned in a warehouse document's items that several goods carry opens the goods list
// for the choice; an operator without the right to see quantities and prices (spr_upr_08) sees
// them there starred, as in the document's own goods list.
TEST_F(EditorTest, TheGoodsListOfAScannedCodeHidesPricesWithoutTheRight) {
    set("sp_cz_kres", Value(4));
    set("sp_mag_szu", Value(-1.0));
    set("sp_cz_pref", Value(" "));
    set("sp_cz_suf", Value(" "));
    set("sp_kod128", Value(false));
    set("spr_upr_08", Value(false));
    open("KODYKRES");
    goods("TOWAR1", 1, 10, 5);
    goods("TOWAR1", 2, 10, 5);
    db::WorkArea& s = area("stan_mag");
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (db::field_text(s, "filt") == "11")
            change("stan_mag", r, {{"kodpaskowy", Value("5900000000001")}});
    }
    suite::Operator op;
    op.numer = 2;
    op.uprawn = 1;
    suite::set_operator(op, {{"f", "09", ""}});
    keys().key(K_ENTER).key(K_ENTER).key(K_ENTER);  // kind, date, number of an internal receipt
    ScanBurst burst("900000000001\r");
    bool r08 = true;
    goods::ScannerKeysScope scope(&burst);
    ScreenShot list;
    keys()
        .type("5")     // the scan
        .key(K_ENTER)  // "Wybierz odpowiedni towar."
        .action(list.take())
        .action([&] { r08 = memvar::log("spr_upr_08"); })
        .key(K_ESC)    // no goods chosen
        .key(K_ENTER)  // "Nie wybrano żadnego towaru!"
        .key(K_ESC)
        .key(K_ESC)
        .key('T')
        .key('N');
    run("3");
    EXPECT_FALSE(r08);
    EXPECT_NE(list.text.find("Lista przedmiotów obrotu"), std::string::npos) << list.text;
    EXPECT_NE(list.text.find("****************"), std::string::npos) << list.text;
}

// A return to the supplier and a purchase correction whose supplier's number was left empty in
// the header ask for it at the save, as a goods receipt does (the VAT register of purchases names
// the supplier's correcting document): Esc on the question saves nothing and stays in the
// document; the number typed then goes on the document and the save goes on.
TEST_F(PurchaseEditor, AReturnOrACorrectionWithoutTheSuppliersNumberAsksForItAtTheSave) {
    goods("TOWAR1", 1, 10, 5);
    struct Case {
        const char* code;
        bool percentage;        // the header asks a percentage before the supplier's kind
        const char* new_price;  // the item asks a new price (a correction's), else none
    } const cases[] = {{"5", false, nullptr}, {"5a", true, "4"}, {"5b", true, "6"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::vector<std::string> points;
        warehouse::set_save_point_hook([&](std::string_view point) {
            points.emplace_back(point);
            return false;
        });
        struct Unhook {
            ~Unhook() { warehouse::set_save_point_hook({}); }
        } unhook;
        keys()
            .type("DOSTAWCA")
            .key(K_ENTER)   // customer
            .key(K_ENTER)   // kind
            .key(K_ENTER)   // date
            .key(K_ENTER);  // number
        if (c.percentage) keys().key(K_ENTER);
        keys()
            .key(K_ENTER)   // supplier's kind "Ko "
            .key(K_ENTER)   // supplier's number left empty
            .key(K_ENTER)   // KSeF number
            .key(K_ENTER)   // corrected document's kind: the list of kinds
            .key(K_ENTER)   // "Fo " chosen
            .key(K_ENTER)   // corrected number
            .key(K_ENTER);  // corrected document's date
        keys()
            .type("TOWAR1")
            .key(K_ENTER)   // goods: the list
            .key(K_ENTER)   // the card chosen
            .key(K_ENTER)   // VAT rate
            .key(K_ENTER)   // VAT deduction kind
            .key(K_ENTER)   // the lot at 5.00
            .key(K_ENTER);  // its price
        if (c.new_price) keys().type(c.new_price).key(K_ENTER);
        keys().type("2").key(K_ENTER);  // quantity
        ScreenShot asked;
        Value nr_obcy;
        size_t points_at_esc = 1;
        keys()
            .key(K_CTRL_W)
            .action(asked.take())
            .key(K_ESC)  // the number not given: nothing saved
            .action([&] { points_at_esc = points.size(); })
            .key(K_CTRL_W)  // asked again
            .type("KF 7/2024")
            .key(K_ENTER)
            .action([&] { nr_obcy = memvar::value("_nr_obcy"); })
            .key(K_ENTER)   // "Brak formatów wydruku dokumentów !"
            .key(K_CTRL_W)  // the document's JPK marks accepted; the save stops at its locks
            .key(K_ESC)     // abandoned after all
            .key(K_ENTER);  // no further document
        EXPECT_FALSE(run(c.code));
        EXPECT_NE(asked.text.find("Brak numeru dokumentu obcego (Ko)."), std::string::npos)
            << asked.text;
        EXPECT_NE(asked.text.find("Korekta zakupu wymaga go w rejestrze VAT zakupów."),
                  std::string::npos)
            << asked.text;
        EXPECT_EQ(points_at_esc, 0u);
        EXPECT_EQ(rtrim(nr_obcy.as_str()), "KF 7/2024");
        EXPECT_FALSE(points.empty());
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending() > 0) keys().read_key(1);
    }
}

}  // namespace
