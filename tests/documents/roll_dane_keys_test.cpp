// The page and jump keys of the scrolling choice list, on twelve rows shown four at a time.
#include "documents/roll_dane.h"
#include "platform/term/keys.h"
#include "tests/app/app_fixture.h"

using namespace platform;
using namespace platform::term;
using namespace app_testing;

namespace {

class RollDaneKeys : public AppTest {};

Value twelve_rows() {
    Array rows;
    for (int i = 1; i <= 12; ++i) {
        std::string name = "r";
        name += std::to_string(i);
        rows.push_back(Value::array({Value(name), Value(name + ":"), Value(8), Value(true), Value(),
                                     Value(), Value(true), Value::array(), Value(), Value()}));
    }
    return Value::array(std::move(rows));
}

TEST_F(RollDaneKeys, PageAndJumpKeysReachTheRowsTheListNames) {
    struct Case {
        const char* what;
        int start;
        bool rolling;
        std::vector<int> keys;
        int want;  // the row current when Ctrl+W accepts the list
    } cases[] = {
        // PgDn below the last page: to row 1 + 4 + 1, then the nearest selectable row above.
        {"pgdn from 1", 1, false, {K_PGDN}, 5},
        {"pgdn within the last page", 9, false, {K_PGDN}, 12},
        {"pgdn on the last row", 12, false, {K_PGDN}, 12},
        {"pgdn on the last row, wrapping", 12, true, {K_PGDN}, 1},
        // PgUp above the first page: to row 10 - 4, then the nearest selectable row below.
        {"pgup from 10", 10, false, {K_PGUP}, 7},
        {"pgup within the first page", 3, false, {K_PGUP}, 1},
        {"pgup on the first row, wrapping", 1, true, {K_PGUP}, 12},
        {"ctrl+pgdn", 2, false, {K_CTRL_PGDN}, 12},
        {"ctrl+pgup", 11, false, {K_CTRL_PGUP}, 1},
        // Rows 1 to 4 shown, the cursor on row 3: the row after the top line's row.
        {"ctrl+home", 1, false, {K_DOWN, K_DOWN, K_CTRL_HOME}, 2},
        {"up on the first row", 1, false, {K_UP}, 1},
        {"up on the first row, wrapping", 1, true, {K_UP}, 12},
        {"down on the last row, wrapping", 12, true, {K_DOWN}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value rows = twelve_rows();
        for (int k : c.keys) keys().key(k);
        keys().key(K_CTRL_W);
        EXPECT_EQ(app::roll_dane(5, 5, 8, 60, rows, Value(true), Value(), Value(c.start),
                                 Value(c.rolling), Value(0), Value(38), Value(), Value(61)),
                  c.want);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// PgUp on the first row without wrap-around leaves the list as an acceptance: the row's number
// comes back, the key stays the last key, and the edited values stay in the rows.
TEST_F(RollDaneKeys, PgUpOnTheFirstRowAcceptsTheList) {
    struct Case {
        const char* what;
        Value rows;
        std::vector<int> keys;
        int want;
    } cases[] = {
        {"on row 1", twelve_rows(), {K_SPACE, K_PGUP}, 1},
        {"back up to row 1", twelve_rows(), {K_DOWN, K_DOWN, K_PGUP, K_PGUP}, 1},
        // A caption row above: the first row the cursor stands on is row 2.
        {"below a caption row",
         [] {
             Value rows = twelve_rows();
             rows.arr()[0].arr()[6] = Value(false);
             return rows;
         }(),
         {K_PGUP},
         2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int k : c.keys) keys().key(k);
        keys().key(K_CTRL_W);  // must stay unread
        EXPECT_EQ(app::roll_dane(5, 5, 8, 60, c.rows, Value(true), Value(), Value(1), Value(false),
                                 Value(0), Value(38), Value(), Value(61)),
                  c.want);
        EXPECT_EQ(lastkey(), K_PGUP);
        EXPECT_EQ(keys().pending(), 1u);
        reset_keyboard();
        install_virtual();
    }
    // The edit made before PgUp is kept (Space toggled row 1).
    Value rows = twelve_rows();
    keys().key(K_SPACE).key(K_PGUP);
    EXPECT_EQ(app::roll_dane(5, 5, 8, 60, rows, Value(true), Value(), Value(1), Value(false),
                             Value(0), Value(38), Value(), Value(61)),
              1);
    EXPECT_FALSE(rows.at(1).at(4).as_log());

    // A user function is told the top was reached (mode 1) and decides; here it goes on.
    std::vector<int> modes;
    Value fn = make_block([&](std::span<Value> a) {
        modes.push_back(static_cast<int>(a[0].num()));
        return Value(2);
    });
    keys().key(K_PGUP).key(K_CTRL_W);
    EXPECT_EQ(app::roll_dane(5, 5, 8, 60, twelve_rows(), Value(true), fn, Value(1), Value(false),
                             Value(0), Value(38), Value(), Value(61)),
              1);
    EXPECT_EQ(modes, std::vector<int>({1}));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
