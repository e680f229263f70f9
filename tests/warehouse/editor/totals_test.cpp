// The totals of the document under edit from the item work table: the VAT of a purchase from
// the net sums per rate or item by item, items without the right to deduct and without VAT,
// the differences of a purchase correction, and the single total of the internal documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "sales/sales.h"
#include "tests/warehouse/editor/editor_fixture.h"
#include "warehouse/editor/editor.h"

using namespace platform;

namespace {

using editor_testing::EditorTest;

struct Item {
    double wartosc_p;
    double kw_podatku;
    const char* odl_vat;
    double r_netto = 0;
    double old_kw_pod = 0;
    double wcena = 0;
    double ilosc = 0;
};

class Totals : public EditorTest {
  protected:
    // The totals of a document of the operation with these items, computed as the editor does.
    void compute(const char* operacja, const char* o_p_vat, std::initializer_list<Item> items,
                 const char* waluta = "PLN", const char* rodz_ewid = "") {
        memvar::PrivateScope scope;
        scope.declare("operacja", Value(operacja));
        scope.declare("czy_edycja", Value(false));
        scope.declare("lZamow", Value(false));
        scope.declare("DaneKSeF", Value());
        scope.declare("cStcNrZlec", Value());
        warehouse::declare_editor_state(scope);
        memvar::assign("_o_p_vat", Value(o_p_vat));
        memvar::assign("_waluta", Value(waluta));
        memvar::assign("_rodz_ewid", Value(rodz_ewid));
        ASSERT_TRUE(sales::przep_tymczas());
        db::WorkArea& t = area("tymczas");
        for (const Item& i : items) {
            db::areas().select_area(t.number());
            ASSERT_TRUE(db::_appe_blan());
            db::put_field(t, "wartosc_p", Value(i.wartosc_p, 15, 2));
            db::put_field(t, "kw_podatku", Value(i.kw_podatku, 15, 2));
            db::put_field(t, "vat_symbol", Value("S"));
            db::put_field(t, "odl_vat", Value(i.odl_vat));
            db::put_field(t, "r_netto", Value(i.r_netto, 15, 2));
            db::put_field(t, "old_kw_pod", Value(i.old_kw_pod, 15, 2));
            db::put_field(t, "wcena", Value(i.wcena, 13, 2));
            db::put_field(t, "ilosc", Value(i.ilosc, 13, 5));
            db::_db_unlock(0);
        }
        db::areas().select_area(t.number());
        warehouse::wysw_sumy(true);
        screen = term::screen_text();
        for (const char* n :
             {"suma_wart", "_kw_podatku", "dodaj_p", "s_r_netto", "s_r_podat", "wart_import"})
            got[n] = memvar::num(n);
        sales::zamknij_tymczas();
    }
    // The screen's currency line of the totals (the sixth row from the bottom).
    void currency_line(std::string& line) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at <= screen.size();) {
            const std::size_t end = std::min(screen.find('\n', at), screen.size());
            lines.push_back(screen.substr(at, end - at));
            at = end + 1;
        }
        const std::size_t row = static_cast<std::size_t>(warehouse::def_rows() - 6);
        ASSERT_GT(lines.size(), row) << screen;
        line = lines[row];
    }
    std::map<std::string, double> got;
    std::string screen;
};

TEST_F(Totals, PurchaseVatFromTheNetSumsPerRateIsRoundedOncePerRate) {
    compute("4", "1", {{0.15, 0.03, "P"}, {0.15, 0.03, "P"}});
    EXPECT_DOUBLE_EQ(got["suma_wart"], 0.30);
    EXPECT_DOUBLE_EQ(got["_kw_podatku"], 0.07);
}

TEST_F(Totals, PurchaseVatItemByItemIsTheSumOfTheItemsTax) {
    compute("4", "2", {{0.15, 0.03, "P"}, {0.15, 0.03, "P"}});
    EXPECT_DOUBLE_EQ(got["_kw_podatku"], 0.06);
}

TEST_F(Totals, ItemsWithoutTheRightToDeductGoApartAndItemsWithoutVatAddOnlyTheirNet) {
    compute("5", "1", {{100, 23, "P"}, {100, 23, "N"}, {50, 0, "Z"}});
    EXPECT_DOUBLE_EQ(got["suma_wart"], 250);
    EXPECT_DOUBLE_EQ(got["_kw_podatku"], 23);
    EXPECT_DOUBLE_EQ(got["dodaj_p"], 23);
}

TEST_F(Totals, ACorrectionSumsItsValueAndVatDifferences) {
    compute("5a", "1", {{36, 0, "P", -4, -0.92}, {10, 0, "N", -1, -0.23}});
    EXPECT_DOUBLE_EQ(got["s_r_netto"], -5);
    EXPECT_DOUBLE_EQ(got["s_r_podat"], -0.92);
    EXPECT_DOUBLE_EQ(got["dodaj_p"], -0.23);
    EXPECT_DOUBLE_EQ(got["suma_wart"], 46);
}

// The currency line of a purchase in euro: each item's VAT in the currency is rounded by
// itself, 0.15 x 23 % = 0.0345 giving 0.03 twice, so the gross in the currency is 0.30 + 0.06.
TEST_F(Totals, TheCurrencyVatOfAPurchaseIsRoundedPerItem) {
    compute("4", "1", {{0.60, 0, "P", 0, 0, 0.15, 1}, {0.60, 0, "P", 0, 0, 0.15, 1}}, "EUR");
    std::string line;
    ASSERT_NO_FATAL_FAILURE(currency_line(line));
    EXPECT_NE(line.find("0.36"), std::string::npos) << line;
    EXPECT_EQ(line.find("0.37"), std::string::npos) << line;
}

// The currency line of a purchase in euro: each item's net in the currency is its quantity
// times its price rounded by itself, 0.3 x 1.11 = 0.333 giving 0.33 three times, 0.99 (not
// 0.999, shown 1.00); its VAT 0.33 x 23 % = 0.0759, 0.08 each, so the gross 0.99 + 0.24 = 1.23.
TEST_F(Totals, TheCurrencyNetOfAPurchaseIsRoundedPerItem) {
    compute("4", "1",
            {{1.30, 0, "P", 0, 0, 1.11, 0.3},
             {1.30, 0, "P", 0, 0, 1.11, 0.3},
             {1.30, 0, "P", 0, 0, 1.11, 0.3}},
            "EUR");
    std::string line;
    ASSERT_NO_FATAL_FAILURE(currency_line(line));
    EXPECT_NE(line.find(" 0.99 "), std::string::npos) << line;
    EXPECT_NE(line.find(" 1.23"), std::string::npos) << line;
}

// A document of the import register: its import value is the sum of each item's quantity
// times its net import price rounded per item: 0.3 x 1.11 = 0.333 -> 0.33, three times 0.99
// (not 0.999).
TEST_F(Totals, TheImportValueIsRoundedPerItem) {
    compute("4", "1",
            {{0.33, 0, "P", 1.11, 0, 0, 0.3},
             {0.33, 0, "P", 1.11, 0, 0, 0.3},
             {0.33, 0, "P", 1.11, 0, 0, 0.3}},
            "PLN", "IM");
    EXPECT_DOUBLE_EQ(got["wart_import"], 0.99);
    EXPECT_DOUBLE_EQ(got["suma_wart"], 0.99);
}

TEST_F(Totals, AnInternalDocumentHasOnlyItsNetTotal) {
    compute("1", "1", {{12.5, 0, ""}, {7.5, 0, ""}});
    EXPECT_DOUBLE_EQ(got["suma_wart"], 20);
    EXPECT_DOUBLE_EQ(got["_kw_podatku"], 0);
}

}  // namespace
