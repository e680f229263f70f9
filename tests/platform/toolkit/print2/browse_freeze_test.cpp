// The frozen-column highlight of a browse's current row: the frozen columns take the colour
// asked, the separators and the other columns keep theirs, and the highlight is taken away
// again in the colour given.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/browse_freeze.h"
#include "platform/toolkit/tbrowse.h"

namespace platform::tk {
namespace {

using namespace platform::term;

TEST(Print2BrowseFreeze, FrozenColumnsOfTheCurrentRowTakeTheColourAndGiveItBack) {
    install_virtual(25, 80);
    Array rows;
    for (int i = 1; i <= 5; ++i) rows.emplace_back(std::to_string(i));
    Value data = Value::array(rows);
    auto index = std::make_shared<int>(1);
    auto b = array_browse(5, 0, 9, 79, data, index);
    b->col_sep = " | ";
    b->colour_spec = "W/B,N/W,GR+/B";
    for (const char* name : {"Lp", "Towar", "Ilosc"})
        b->add_column(tbcolumn(name, [&data, index, name] {
            return Value(std::string(name) + data.arr()[*index - 1].as_str());
        }));
    b->set_freeze(2);
    dbstabilize(*b);
    hilite(*b, 1, false);  // no cursor bar: the row shows its plain colours
    const int row = b->cursor_screen_row();
    const int lp = b->column_screen_col(1), towar = b->column_screen_col(2);
    const int ilosc = b->column_screen_col(3);
    ASSERT_GE(lp, 0);
    ASSERT_GT(towar, lp);
    ASSERT_GT(ilosc, towar);
    const std::string before = text_at(row, 0, 30);

    podswietlpozycjefreeze(*b, 3);
    const uint8_t bright = parse_colour("GR+/B"), plain = parse_colour("W/B");
    EXPECT_EQ(attr_at(row, lp), bright);
    EXPECT_EQ(attr_at(row, lp + 2), bright);     // the whole width of "Lp1"
    EXPECT_EQ(attr_at(row, towar - 2), plain);   // the separator between them
    EXPECT_EQ(attr_at(row, towar + 5), bright);  // "Towar1"
    EXPECT_EQ(attr_at(row, ilosc), plain);       // not frozen
    EXPECT_EQ(attr_at(row + 1, lp), plain);      // another row
    EXPECT_EQ(text_at(row, 0, 30), before);      // the text stays

    zgaspozycjefreeze(*b);
    EXPECT_EQ(attr_at(row, lp), plain);
    EXPECT_EQ(attr_at(row, towar + 5), plain);

    // A browse without frozen columns is left as it is.
    b->set_freeze(0);
    podswietlpozycjefreeze(*b, 3);
    EXPECT_EQ(attr_at(row, lp), plain);
}

}  // namespace
}  // namespace platform::tk
