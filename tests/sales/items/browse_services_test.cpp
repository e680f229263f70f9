// The services of the item browse: the empty-table test, the deleted stock records, the move of
// the cursor after a line edit, and the end menu.
#include "platform/core/memvar.h"
#include "platform/expr/registry.h"
#include "platform/toolkit/browse_db.h"
#include "documents/item_services.h"
#include "tests/sales/items/items_fixture.h"

using namespace platform;

namespace {

using items_testing::ItemsTest;
using items_testing::ScreenShot;

class ItemsServices : public ItemsTest {};

TEST_F(ItemsServices, EmptyTableTestLeavesThePointerWhereTheAnswerSays) {
    EXPECT_TRUE(sales::pusty_tymr1());  // no line at all
    line("");
    line("B");
    EXPECT_TRUE(sales::pusty_tymr1());
    EXPECT_EQ(area("tymczas").recno(), 1u);  // stays on the first, empty line
    db::put_field(area("tymczas"), "material", Value("A"));
    area("tymczas").go_to(2);
    EXPECT_FALSE(sales::pusty_tymr1());
    EXPECT_EQ(area("tymczas").recno(), 2u);  // back where it stood
    EXPECT_EQ(sales::l_p(), 2);
    area("tymczas").go_bottom();
    area("tymczas").skip(1);
    EXPECT_EQ(sales::l_p(), 3);  // the append position
}

TEST_F(ItemsServices, DeletedStockRecordsAreRefusedByCodeWarehouseAndPriceWhereItCounts) {
    const std::string mat = "TOWAR1       ", cen = "        12.50", mag = "  1";
    set("kasowane", Value(""));
    EXPECT_TRUE(sales::szuk_kas(mat, cen, mag));  // a new document
    set("kasowane", Value("INNY         " + cen + mag + mat + cen + mag));
    struct Case {
        bool sp_ceny;
        const char* price;
        const char* warehouse;
        bool accepted;
    } cases[] = {
        {true, "        12.50", "  1", false},
        {true, "        13.00", "  1", true},
        {false, "        13.00", "  1", false},  // without price history the price does not count
        {false, "        12.50", "  2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + "/" + c.warehouse);
        set("sp_ceny", Value(c.sp_ceny));
        ScreenShot shot;
        if (!c.accepted) keys().action(shot.take()).key(term::K_ESC);
        EXPECT_EQ(sales::szuk_kas(mat, c.price, c.warehouse), c.accepted);
        if (!c.accepted) {
            EXPECT_NE(shot.text.find("Ten towar był już wykasoway."), std::string::npos)
                << shot.text;
        }
    }
}

// Where editing goes on after Enter. Past the rate column, and on the browse's last column, the
// line is done and the cursor goes to the first column (of the next line: here there is one).
TEST_F(ItemsServices, TheCursorMovesToTheFieldWhereEditingContinues) {
    struct Case {
        int from;
        const char* material;
        double ilosc, cena_sp, wart_obl;
        bool paliwa, przekroczony;
        int to;
        double bon_proc = 0;
        int columns = 13;
        bool p_vat = true;
    } cases[] = {
        {1, "A", 1, 1, 1, false, false, 2},
        {2, "A", 1, 0, 0, false, false, 5},
        {2, "", 1, 0, 0, false, false, 2},
        {2, "A", 1, 5, 0, true, false, 13, 0, 14},
        {5, "A", 1, 5, 0, false, false, 8},
        {5, "A", 1, 0, 0, false, false, 6},
        {5, "A", 0, 5, 0, false, false, 5},
        {6, "A", 1, 5, 5, false, false, 8},
        {6, "A", 1, 5, 0, false, false, 7},
        {6, "A", 1, 0, 0, false, false, 6},
        // The discount percent: none given, the price after discount follows; given, the line
        // is done (that price cannot be typed any more).
        {8, "A", 1, 5, 5, false, false, 9},
        {8, "A", 1, 5, 5, false, false, 1, 10},
        // The price after discount, the rate: the computed tax and gross follow, the line is done.
        {9, "A", 1, 5, 5, false, false, 1},
        {11, "A", 1, 5, 5, false, false, 1},
        // The gross value is the last column: Enter there ends the line, as on the tax amount.
        {13, "A", 1, 5, 5, false, false, 1},
        {12, "A", 1, 5, 5, false, false, 1},
        // In the fuel mode the gross value is typed and the fuel quantity follows it.
        {13, "A", 1, 5, 5, true, false, 13, 0, 14},
        {14, "A", 1, 5, 5, true, false, 1, 0, 14},
        // Without a VAT register: the value is the last column.
        {9, "A", 1, 5, 5, false, false, 10, 0, 10, false},
        {10, "A", 1, 5, 5, false, false, 1, 0, 10, false},
        {5, "A", 1, 5, 0, false, true, 5},
    };
    line("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " of " << c.columns << ", to " << c.to);
        db::WorkArea& t = area("tymczas");
        t.go_top();
        db::put_field(t, "material", Value(c.material));
        db::put_field(t, "ilosc", Value(c.ilosc, 13, 5));
        db::put_field(t, "cena_sp", Value(c.cena_sp, 13, 2));
        db::put_field(t, "wart_obl", Value(c.wart_obl, 15, 2));
        db::put_field(t, "bon_proc", Value(c.bon_proc, 6, 2));
        set("sp_paliwa", Value(c.paliwa));
        set("p_vat", Value(c.p_vat));
        memvar::declare_public("czy_przekroczony") = Value(c.przekroczony);
        auto b = tk::tbrowsedb(8, 1, 20, 78);
        for (int i = 1; i <= c.columns; ++i)
            b->add_column(tk::tbcolumn(std::string("K").append(std::to_string(i)),
                                       [] { return Value("x"); }));
        b->set_col_pos(c.from);
        EXPECT_TRUE(sales::gdzie_(*b));
        EXPECT_EQ(b->col_pos(), c.to);
    }
}

TEST_F(ItemsServices, EndMenuOpensWhereAskedAndEscGoesBackToTheDocument) {
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_EQ(sales::_rzuc_menu(4, true), 4);
    EXPECT_NE(shot.text.find("ZAPISANIE I EMISJA"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("ANULOWANIE DANYCH"), std::string::npos);
    keys().key(term::K_ESC);
    EXPECT_EQ(sales::_rzuc_menu(1, true), 3);
    keys().key(term::K_ENTER);
    EXPECT_EQ(sales::_rzuc_menu(2, true), 2);
}

TEST_F(ItemsServices, WithoutTheFirstOptionItsLineIsBlankAndCannotBeChosen) {
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_UP).key(term::K_ENTER);
    const int choice = sales::_rzuc_menu(2, false);
    EXPECT_NE(choice, 1);
    EXPECT_EQ(shot.text.find("ZAPISANIE I EMISJA"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("ZAPISANIE DANYCH"), std::string::npos);
    // By name, as the other document editors call it.
    keys().key(term::K_ESC);
    EXPECT_EQ(expr::call("_RZUC_MENU", {Value(4), Value(false)}).num(), 3);
}

}  // namespace
