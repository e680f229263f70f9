// The window of the values a purchase sends to the book, per column: centred on the screen.
#include "documents/book_columns.h"
#include "platform/core/strings.h"
#include "platform/db/table.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

class BookValuesWindow : public PostingTest {
  protected:
    void SetUp() override {
        PostingTest::SetUp();
        std::string path = dir + "/TYMCZ_W.dbf";
        db::Table::create(path, {{"KOL_KS", 'N', 2, 0},
                                 {"WARTOSC_P", 'N', 15, 2},
                                 {"R_NETTO", 'N', 15, 2},
                                 {"ODL_VAT", 'C', 1, 0},
                                 {"KW_PODATKU", 'N', 15, 2}});
        db::areas().open(path, "tymczas", {.exclusive = true}, 0, true);
    }
};

// Three lines of 57 characters (the heading, the rule and column 10): the window stands from
// row 12 - 1 - 2 = 9 to row 9 + 3 + 2 = 14 and from column 40 - 28 - 1 = 11 to 11 + 57 + 1 = 69;
// line i (from 1) at row 9 + 1 + i, from column 12.
TEST_F(BookValuesWindow, CentredWithItsLinesInside) {
    add("tymczas", {{"kol_ks", Value(0)}, {"wartosc_p", Value(100.0)}});
    std::string title_row, heading, value_line, below, right_edge;
    keys()
        .action([&] {
            title_row = term::text_at(9, 11, 59);
            heading = term::text_at(11, 12, 57);
            value_line = term::text_at(13, 12, 57);
            below = term::text_at(15, 11, 59);
            right_edge = term::text_at(12, 69, 1);
        })
        .key(term::K_ENTER);
    EXPECT_TRUE(documents::pok_wart_kol("4", Value(9)));
    EXPECT_NE(title_row.find("Wartości przesyłane do księgi"), std::string::npos) << title_row;
    EXPECT_EQ(heading, padc("Kolumny", 41) + " " + "    Wartość    ");
    EXPECT_EQ(value_line,
              " 10. Zakup towarów handlowych " + std::string(11, ' ') + "│ " + "       100.00 ");
    EXPECT_EQ(rtrim(below), "");
    EXPECT_NE(right_edge, " ");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
