/*
 * Runs the row-list editor on queued key presses and checks its return value, the row values it
 * edits in place and the hot keys of a row. Keys are queued before the editor is called, because
 * the call reads them and comes back when the list is closed. The row searches and the screen-line
 * calculation are tested directly with tables of cases. A second fixture fills a small indexed
 * table and tests a jump to a line by the beginning of a goods code.
 */
#include "documents/roll_dane.h"
#include "documents/szukanko.h"
#include "tests/app/app_fixture.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_order.h"
#include "platform/db/table.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace platform::term;
using namespace app_testing;

namespace {

// A named row: {name, label, offset, value, width, decimals, selectable, texts, block, keys}.
Value named(const char* name, Value value, Value texts = Value::array(), bool sel = true,
            Value block = {}) {
    // The value stands at position 4, which the tests read back as at(4) because at() counts from
    // 1. Width, decimals and keys stay nil.
    return Value::array({Value(name), Value(std::string(name) + ":"), Value(12), value, Value(),
                         Value(), Value(sel), texts, block, Value()});
}
// The false at position 7 makes this a display row that the searches pass over. The block and key
// positions are absent here, so a row may be shorter than a named one.
Value text_row(const char* text) {
    return Value::array({Value(""), Value(text), Value(), Value(), Value(), Value(), Value(false)});
}

class RollDane : public AppTest {};

TEST_F(RollDane, RowSearches) {
    // Rows: 1 text, 2 named, 3 not selectable, 4 named, 5 text.
    Value rows = Value::array({text_row("naglowek"), named("a", Value(true)),
                               named("b", Value(1), Value::array({Value("x")}), false),
                               named("c", Value(false)), text_row("stopka")});
    // The search moves the row number in place and returns whether it found one. Forward from 4
    // without rolling finds nothing and leaves 4; with rolling it passes 5, wraps to the top and
    // stops at 2. A start of 0 lies before the first row.
    struct Case {
        bool forward, rolling;
        int from, want;
        bool found;
    } cases[] = {
        {true, false, 2, 4, true},  {true, false, 4, 4, false},  {true, true, 4, 2, true},
        {false, false, 4, 2, true}, {false, false, 2, 2, false}, {false, true, 2, 4, true},
        {true, false, 0, 2, true},
    };
    for (const Case& c : cases) {
        int el = c.from;
        bool r = c.forward ? app::dajed_nastepny(rows, el, c.rolling)
                           : app::dajed_poprzedni(rows, el, c.rolling);
        EXPECT_EQ(r, c.found) << c.from;
        EXPECT_EQ(el, c.want) << c.from;
    }
    EXPECT_EQ(app::dajed_pierwszy(rows), 2);
    EXPECT_EQ(app::dajed_ostatni(rows), 4);
    // A list without a selectable row gives 0, which is no valid row number.
    EXPECT_EQ(app::dajed_pierwszy(Value::array({text_row("x")})), 0);
}

TEST_F(RollDane, LineOfTheCurrentRow) {
    // The wanted line is the old line plus the move in rows, kept between 0 and the last line in
    // use: 4 + (3 - 6) = 1, while 4 + (6 - 5) = 5 is cut to 4. An old line of -1 marks the first
    // drawing, where the start row itself sets the line.
    struct Case {
        int p, n, r, u, want;
    } cases[] = {
        {0, 1, -1, 5, 0},  // first drawing, start row 1
        {0, 9, -1, 5, 4},  // first drawing, start row beyond the lines in use
        {3, 4, 2, 5, 3},   // one down
        {5, 6, 4, 5, 4},   // down from the last line: stays on it
        {4, 3, 0, 5, 0},   // up from the top line: stays on it
        {6, 3, 4, 5, 1},   // three up
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::ustaw_wsk(c.p, c.n, c.r, c.u), c.want) << c.p << "->" << c.n;
}

TEST_F(RollDane, EscGivesUpAndPutsEveryValueBack) {
    Value rows =
        Value::array({named("a", Value(true)),
                      named("b", Value(1), Value::array({Value(" jeden "), Value(" dwa   ")}))});
    // Both rows get a Space before Esc, so the checks below look at edits that were undone and not
    // at rows left untouched.
    keys().key(K_SPACE).key(K_DOWN).key(K_SPACE).key(K_ESC);
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(true), Value(), Value(1), Value(false),
                             Value(0), Value(38), Value(), Value(61)),
              0);
    EXPECT_TRUE(rows.at(1).at(4).log());
    EXPECT_EQ(rows.at(2).at(4).num(), 1);
}

TEST_F(RollDane, AcceptedListKeepsTheEdits) {
    Value rows =
        Value::array({named("a", Value(true)),
                      named("b", Value(true), Value::array({Value(" tak "), Value(" nie ")})),
                      named("c", Value::number(1.5, 5, 2), Value("99.99"))});
    // Enter on the last row, with no row after it, accepts the list.
    keys().key(K_SPACE).key(K_DOWN).key(K_SPACE).key(K_DOWN).type("7").key(K_ENTER);
    // The result is the number of the row on which the list was accepted, here 3; giving up
    // returns 0.
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows), 3);
    EXPECT_FALSE(rows.at(1).at(4).log());
    EXPECT_FALSE(rows.at(2).at(4).log());
    // The typed 7 replaces the old 1.50 instead of being added to its digits.
    EXPECT_DOUBLE_EQ(rows.at(3).at(4).num(), 7);
}

TEST_F(RollDane, StartRowIsCorrectedAndTextRowsArePassedOver) {
    Value rows = Value::array({named("a", Value(true)), text_row("---"), named("b", Value(true))});
    ScreenShot shot;
    keys().key(K_CTRL_W);
    // The third argument after the rows is the start row. Row 2 is a text row, so the list opens
    // on 3; -4 is raised to the first selectable row and 99 lowered to the last. Ctrl+W accepts at
    // once, so the result shows where the list opened.
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(), Value(), Value(2)), 3);
    keys().key(K_CTRL_W);
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(), Value(), Value(-4)), 1);
    keys().key(K_CTRL_W);
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(), Value(), Value(99)), 3);
    keys().key(K_UP).key(K_CTRL_W);  // up from row 3 passes over the text row
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(), Value(), Value(3)), 1);
}

TEST_F(RollDane, NothingAvailableIsRefused) {
    Value rows = Value::array({named("a", Value(true))});
    ScreenShot shot;
    // The screenshot is queued ahead of Enter, so it is taken while the message still waits for
    // that key.
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(false)), 0);
    EXPECT_NE(shot.text.find("niedostępne"), std::string::npos);
}

TEST_F(RollDane, UserFunctionDecidesAndSeesTheRow) {
    Value rows = Value::array({named("a", Value(true)), named("b", Value(true))});
    std::vector<std::tuple<int, int, int>> calls;
    // The block records its three numeric arguments and returns 2 to keep the list open; the
    // routine further down returns 1, which accepts it.
    Value fn = make_block([&](std::span<Value> a) {
        calls.emplace_back(static_cast<int>(a[0].num()), static_cast<int>(a[1].num()),
                           static_cast<int>(a[2].num()));
        return Value(2);  // go on
    });
    // Esc and Enter on the last row end nothing with a user function; Ctrl+W does.
    keys().key(K_DOWN).key(K_ENTER).key(K_ESC).key(K_CTRL_W);
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(true), fn), 2);
    ASSERT_EQ(calls.size(), 3u);
    // Mode 0 arrives with row 2, so this call comes after Down has moved the list. The other two
    // calls have mode 3 on the same row, and the four keys give three calls in all.
    EXPECT_EQ(calls[0], std::make_tuple(0, 2, 1));
    EXPECT_EQ(calls[1], std::make_tuple(3, 2, 1));
    EXPECT_EQ(calls[2], std::make_tuple(3, 2, 1));

    // By name, arguments written in the call are dropped.
    int seen_mode = -1;
    expr::register_routine("ROLL_TEST_FN", [&](expr::Args& a) {
        seen_mode = static_cast<int>(a[0].num());
        return Value(1);  // accept
    });
    keys().key(K_SPACE);
    // The name is found despite its blanks and lower case. The routine sees mode 3 and not the
    // written 7, and its result 1 ends the list on row 1 without an accepting key.
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows, Value(true), Value(" roll_test_fn( 7, 8 ) ")), 1);
    EXPECT_EQ(seen_mode, 3);
}

TEST_F(RollDane, HotKeysOfARowOnlyWhileItIsEdited) {
    int fired = 0;
    Value hot = make_block([&](std::span<Value>) {
        ++fired;
        return Value();
    });
    Value rec = Value::array({Value("n"), Value("n:"), Value(5), Value(Value("abc")), Value(),
                              Value(), Value(true), Value("XXX"), Value(),
                              Value::array({Value::array({Value(K_F8), hot})})});
    Value rows = Value::array({rec});
    // F8 is cleared first, so the nil check at the end shows that the row's hot key was removed
    // when the list closed.
    setkey(K_F8, Value());
    keys().key(K_F8).key(K_CTRL_W);
    EXPECT_EQ(app::roll_dane(5, 5, 10, 60, rows), 1);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(setkey(K_F8).is_nil());
}

// Builds the table the search works on, open under the alias tymczas with two orders: one for the
// browse and one for the search by goods code.
class Szukanko : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
        std::string path = data_folder() + "/TYMCZ_T.dbf";
        db::Table::create(path, {{"MATERIAL", 'C', 13, 0},
                                 {"MAGAZYN", 'N', 3, 0},
                                 {"CENA", 'N', 13, 2},
                                 {"NR_POZ", 'C', 5, 0}});
        int n = db::areas().open(path, "tymczas", {.exclusive = true}, 0, true);
        db::WorkArea& w = *db::areas().area(n);
        struct Line {
            const char* material;
            int magazyn;
            double cena;
            const char* nr;
        } lines[] = {{"KAWA", 12, 5, "    1"},
                     {"HERBATA", 1, 3, "    2"},
                     {"KAWA", 1, 7, "    3"},
                     {"KAWA", 1, 4, "    4"},
                     {"CUKIER", 1, 2, "    5"}};
        for (const Line& l : lines) {
            w.append_blank();
            w.put(0, Value(l.material));
            w.put(1, Value(l.magazyn));
            w.put(2, Value(l.cena, 13, 2));
            w.put(3, Value(l.nr));
        }
        auto bag = db::CdxBag::create(w.table(), data_folder() + "/TYMCZ_T.cdx", false);
        db::CdxBag& b = *bag;
        // Ownership of the index file passes to the table here, so the orders below are created
        // through the reference taken before the move.
        w.table().attach(std::move(bag));
        b.index_on({"jeden", "nr_poz", ""});
        // The numbers are turned into text of fixed width so that they sort by value: for KAWA,
        // warehouse 1 at 4.00 comes before 1 at 7.00, and both before warehouse 12.
        b.index_on({"dwa", "_pl( material ) + str( magazyn, 3 ) + str( cena, 13, 2 )", ""});
        w.set_order("jeden");
        w.go_top();
    }
    db::WorkArea& w() { return *db::areas().find("tymczas"); }
    std::string nr() { return w().get(3).str(); }
};

TEST_F(Szukanko, JumpsByTheBeginningOfTheGoodsCode) {
    struct Case {
        const char* typed;
        int key;
        const char* want;  // nr_poz of the line reached
    } cases[] = {
        {"KAWA", K_ENTER, "    4"},     // lowest warehouse, then lowest price
        {"  her  ", K_ENTER, "    2"},  // blanks dropped, case folded by the key
        {"D", K_ENTER, "    2"},        // the nearest code after the text
        {"ZZZZZ", K_ENTER, "    5"},    // nothing after it: the last line of the browse
        {"KAWA", K_ESC, "    1"},       // Esc moves nothing
        {"", K_ENTER, "    1"},         // nor does a blank text
    };
    for (const Case& c : cases) {
        w().go_top();
        keys().type(c.typed).key(c.key);
        app::szukanko();
        EXPECT_EQ(nr(), c.want) << c.typed;
        EXPECT_EQ(w().order()->name(), "JEDEN");  // the browse's order stays
    }
}

}  // namespace
