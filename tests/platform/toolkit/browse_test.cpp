// Browses on the virtual console: a table browse kept inside a key prefix with deleted records
// hidden, a large table browsed end to end with few record reads, and an array browse.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include "platform/core/memvar.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"
#include "platform/toolkit/tbrowse.h"

namespace platform::tk {
namespace {

using namespace platform::term;
namespace fsys = std::filesystem;

using TempDir = zel_test::TempDir;

const std::vector<db::FieldDef> kFields = {
    {"PRZEDS", 'C', 2, 0}, {"FILT", 'C', 2, 0}, {"KOD", 'C', 6, 0}, {"NAZWA", 'C', 20, 0}};

struct Rec {
    const char* przeds;
    const char* filt;
    const char* kod;
    bool deleted;
};

// The browse shows enterprise "01", goods cards ("11"): A01..A12 without the deleted A05.
// Around them: another enterprise before and after, and analytic records of "01".
const std::vector<Rec> kRecs = {
    {"01", "11", "A07", false}, {"00", "11", "Z99", false}, {"01", "11", "A01", false},
    {"01", "0 ", "A03", false}, {"01", "11", "A02", false}, {"01", "11", "A03", false},
    {"01", "11", "A04", false}, {"01", "11", "A05", true},  {"01", "11", "A06", false},
    {"02", "11", "A00", false}, {"01", "11", "A08", false}, {"01", "11", "A09", false},
    {"01", "11", "A10", false}, {"01", "11", "A11", false}, {"01", "11", "A12", false},
};

class ScopedBrowse : public ::testing::Test {
  protected:
    void SetUp() override {
        install_virtual(25, 80);
        reset_keyboard();
        std::string path = dir_.file("stan_mag.dbf");
        db::Table::create(path, kFields);
        area_ = db::areas().open(path, "stan_mag", {}, 0, true);
        db::WorkArea& w = *db::areas().area(area_);
        for (const Rec& r : kRecs) {
            ASSERT_TRUE(w.append_blank());
            w.put(0, Value(r.przeds));
            w.put(1, Value(r.filt));
            w.put(2, Value(r.kod));
            w.put(3, Value(std::string("Towar ") + r.kod));
            if (r.deleted) w.delete_record();
        }
        w.table().flush_record();
        db::ord_create(w, "", {"KLUCZ", "_pl(przeds+filt+kod)", "", false, false});
        w.set_order(1);
        db::set_deleted(true);
    }
    void TearDown() override {
        db::set_deleted(false);
        db::areas().close(area_);
    }

    TBrowsePtr make_browse() {
        auto b = tbrowsedb(2, 0, 10, 79);  // headings row 2, separator 3, rows 4..10
        b->go_top_block = Value(expr::compile_block("{|| NA_GORE('0111')}"));
        b->go_bottom_block = Value(expr::compile_block("{|| NA_DOL('0111')}"));
        b->skip_block = Value(expr::compile_block("{|n| DO_REKORDU(n, '0111')}"));
        b->add_column(tbcolumnnew("Kod", Value(expr::compile_block("{|| stan_mag->kod}"))));
        b->add_column(tbcolumnnew("Nazwa", Value(expr::compile_block("{|| stan_mag->nazwa}"))));
        return b;
    }

    // Codes shown in the browse rows (blank rows give "").
    std::vector<std::string> shown(const TBrowse& b) {
        std::vector<std::string> out;
        for (int r = 4; r <= 10; ++r) {
            std::string s = text_at(r, 0, 3);
            if (s != "   ") out.push_back(s);
        }
        (void)b;
        return out;
    }

    std::string current_kod() { return db::areas().area(area_)->get(2).str().substr(0, 3); }

    TempDir dir_;
    int area_ = 0;
};

TEST_F(ScopedBrowse, KeysMoveWithinTheScopeAndDeletedRecordsStayHidden) {
    auto b = make_browse();
    na_gore("0111");
    ASSERT_TRUE(dbstabilize(*b));
    EXPECT_EQ(text_at(2, 0, 3), "Kod");
    EXPECT_EQ(shown(*b),
              (std::vector<std::string>{"A01", "A02", "A03", "A04", "A06", "A07", "A08"}));
    EXPECT_EQ(current_kod(), "A01");

    // Up on the first row of the scope stays there.
    ASSERT_TRUE(obs_obiekt(K_UP, *b));
    dbstabilize(*b);
    EXPECT_TRUE(b->hit_top());
    EXPECT_EQ(current_kod(), "A01");
    EXPECT_EQ(b->row_pos(), 1);

    // Down four rows passes over the deleted A05.
    for (int i = 0; i < 4; ++i) {
        obs_obiekt(K_DOWN, *b);
        dbstabilize(*b);
    }
    EXPECT_EQ(current_kod(), "A06");
    EXPECT_EQ(b->row_pos(), 5);

    // The last row of the scope, and Down there stays.
    obs_obiekt(K_CTRL_PGDN, *b);
    dbstabilize(*b);
    EXPECT_EQ(current_kod(), "A12");
    EXPECT_EQ(b->row_pos(), 7);
    EXPECT_EQ(shown(*b),
              (std::vector<std::string>{"A06", "A07", "A08", "A09", "A10", "A11", "A12"}));
    obs_obiekt(K_DOWN, *b);
    dbstabilize(*b);
    EXPECT_TRUE(b->hit_bottom());
    EXPECT_EQ(current_kod(), "A12");
    obs_obiekt(K_PGDN, *b);
    dbstabilize(*b);
    EXPECT_EQ(current_kod(), "A12");

    // A page up and back to the top.
    obs_obiekt(K_PGUP, *b);
    dbstabilize(*b);
    EXPECT_EQ(current_kod(), "A04");
    obs_obiekt(K_CTRL_PGUP, *b);
    dbstabilize(*b);
    EXPECT_EQ(current_kod(), "A01");
    EXPECT_EQ(shown(*b).front(), "A01");

    // Keys that are no movement are left to the caller.
    EXPECT_FALSE(obs_obiekt(K_ENTER, *b));
    EXPECT_FALSE(obs_obiekt(K_RIGHT, *b));
}

TEST_F(ScopedBrowse, RoutinesByNameTakeTheKeyAndTheBrowseInEitherOrder) {
    auto b = make_browse();
    memvar::PrivateScope scope;
    scope.declare("oB", Value(ObjectPtr(b)));
    na_gore("0111");
    expr::eval_text("DBSTABILIZE(oB)");
    EXPECT_EQ(expr::eval_text("OBS_OBIEKT(24, oB)").log(), true);
    expr::eval_text("DBSTABILIZE(oB)");
    EXPECT_EQ(expr::eval_text("OBS_OBIEKT(oB, 24, .T.)").log(), true);
    expr::eval_text("DBSTABILIZE(oB)");
    EXPECT_EQ(current_kod(), "A03");
    EXPECT_EQ(expr::eval_text("oB:rowPos").num(), 3);
    EXPECT_EQ(expr::eval_text("OBS_OBIEKT(13, oB)").log(), false);
}

TEST_F(ScopedBrowse, EmptyPrefixShowsNoRowsAndSkipsMoveNothing) {
    auto b = tbrowsedb(2, 0, 10, 79);
    b->go_top_block = Value(expr::compile_block("{|| NA_GORE('0311')}"));
    b->go_bottom_block = Value(expr::compile_block("{|| NA_DOL('0311')}"));
    b->skip_block = Value(expr::compile_block("{|n| DO_REKORDU(n, '0311')}"));
    b->add_column(tbcolumnnew("Kod", Value(expr::compile_block("{|| stan_mag->kod}"))));
    na_gore("0311");
    EXPECT_TRUE(db::areas().area(area_)->eof());
    dbstabilize(*b);
    EXPECT_TRUE(shown(*b).empty());
    obs_obiekt(K_DOWN, *b);
    dbstabilize(*b);
    EXPECT_TRUE(db::areas().area(area_)->eof());
}

TEST_F(ScopedBrowse, ARecordDeletedUnderTheBrowseIsLeftForItsNeighbour) {
    auto b = make_browse();
    na_gore("0111");
    dbstabilize(*b);
    obs_obiekt(K_DOWN, *b);
    dbstabilize(*b);
    ASSERT_EQ(current_kod(), "A02");
    EXPECT_FALSE(ifdelfresh(*b));
    db::WorkArea& w = *db::areas().area(area_);
    ASSERT_TRUE(w.table().lock_record(w.recno()));
    w.delete_record();
    w.table().unlock_all();
    EXPECT_TRUE(ifdelfresh(*b));
    dbstabilize(*b);
    EXPECT_EQ(current_kod(), "A03");
    EXPECT_EQ(shown(*b).front(), "A01");
    EXPECT_EQ(shown(*b)[1], "A03");
}

// AFTER on a record shown on the first row: it keeps its row while the records after it fill
// the window; otherwise it goes down as far as they leave room for, the records before it
// filling the rows above it (the last record on the last row).
TEST_F(ScopedBrowse, AfterAChangeTheWindowIsFilledFromTheRecordsBeforeIt) {
    const struct {
        const char* kod;
        std::vector<std::string> rows;
        int row;
    } cases[] = {
        {"A12", {"A06", "A07", "A08", "A09", "A10", "A11", "A12"}, 7},
        {"A10", {"A06", "A07", "A08", "A09", "A10", "A11", "A12"}, 5},
        {"A03", {"A03", "A04", "A06", "A07", "A08", "A09", "A10"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kod);
        auto b = make_browse();
        na_gore("0111");
        dbstabilize(*b);
        db::WorkArea& w = *db::areas().area(area_);
        ASSERT_TRUE(w.seek(Value(order_prefix(std::string("0111") + c.kod))));
        b->refresh_all();
        dbstabilize(*b);
        ASSERT_EQ(b->row_pos(), 1);
        after(*b);
        dbstabilize(*b);
        EXPECT_EQ(shown(*b), c.rows);
        EXPECT_EQ(b->row_pos(), c.row);
        EXPECT_EQ(current_kod(), c.kod);
    }
}

// A browse kept to a key prefix whose only record is deleted is left empty: AFTER, IFDELFRESH
// and the row mark of a window left for another draw no row (the records outside the prefix
// that the table holds around it are not shown), and the rows of the window go blank.
TEST_F(ScopedBrowse, ABrowseEmptiedByADeletionShowsNoRow) {
    // The prefix of another enterprise's only card, the table's first and its last in order.
    const struct {
        const char* prefix;
        const char* kod;
        bool by_after;
    } cases[] = {{"0011", "Z99", true}, {"0211", "A00", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        const std::string p = std::string("'") + c.prefix + "'";
        auto b = tbrowsedb(2, 0, 10, 79);
        b->go_top_block = Value(expr::compile_block("{|| NA_GORE(" + p + ")}"));
        b->go_bottom_block = Value(expr::compile_block("{|| NA_DOL(" + p + ")}"));
        b->skip_block = Value(expr::compile_block("{|n| DO_REKORDU(n, " + p + ")}"));
        b->add_column(tbcolumnnew("Kod", Value(expr::compile_block("{|| stan_mag->kod}"))));
        na_gore(c.prefix);
        dbstabilize(*b);
        ASSERT_EQ(shown(*b), std::vector<std::string>{c.kod});
        db::WorkArea& w = *db::areas().area(area_);
        ASSERT_TRUE(w.table().lock_record(w.recno()));
        w.delete_record();
        w.table().unlock_all();
        if (c.by_after)
            after(*b);
        else
            EXPECT_TRUE(ifdelfresh(*b));
        dbstabilize(*b);
        EXPECT_EQ(shown(*b), std::vector<std::string>{});
        hilite(*b, 3, true);  // the window left for another: its row marked
        EXPECT_EQ(shown(*b), std::vector<std::string>{});
    }
}

TEST_F(ScopedBrowse, DoRekorduReturnsRowsReallyMovedAtBothEnds) {
    na_gore("0111");
    EXPECT_EQ(do_rekordu(-1, "0111"), 0);
    EXPECT_EQ(current_kod(), "A01");
    EXPECT_EQ(do_rekordu(5, "0111"), 5);  // A02 A03 A04 A06 A07
    EXPECT_EQ(current_kod(), "A07");
    EXPECT_EQ(do_rekordu(100, "0111"), 5);
    EXPECT_EQ(current_kod(), "A12");
    EXPECT_EQ(do_rekordu(-3, "0111"), -3);
    EXPECT_EQ(current_kod(), "A09");
    na_dol("0111");
    EXPECT_EQ(current_kod(), "A12");
    xw_przesun("TOP");
    EXPECT_EQ(current_kod(), "Z99");
    xw_przesun("SKIP", Value(2));
    EXPECT_EQ(current_kod(), "A01");
}

TEST_F(ScopedBrowse, ColumnsPanAndTheStatusRowShowsTheSearchText) {
    auto b = make_browse();
    b->add_column(tbcolumnnew("Firma", Value(expr::compile_block("{|| stan_mag->przeds}"))));
    b->set_freeze(1);
    na_gore("0111");
    dbstabilize(*b);
    EXPECT_EQ(b->col_pos(), 1);
    wprawo(*b);
    wprawo(*b);
    EXPECT_EQ(b->col_pos(), 3);
    wprawo(*b);
    EXPECT_EQ(b->col_pos(), 3);
    dopoczatku(*b);
    EXPECT_EQ(b->col_pos(), 1);
    dokonca(*b);
    wlewo(*b);
    EXPECT_EQ(b->col_pos(), 2);
    daj_wzorzec(Value("A0"), Value("Wg skro`tu"));
    EXPECT_NE(text_at(status_row(), 0, 80).find("A0"), std::string::npos);
    EXPECT_NE(text_at(status_row(), 0, 80).find("Wg skrótu"), std::string::npos);
    daj_wzorzec(Value(), Value(""));
    EXPECT_EQ(text_at(status_row(), 0, 80), std::string(80, ' '));
}

TEST_F(ScopedBrowse, AStableBrowseLeavesTheCursorOnItsCurrentCell) {
    auto b = make_browse();
    na_gore("0111");
    dbstabilize(*b);
    // Something written elsewhere moves the cursor; the next stabilisation brings it back.
    devpos(22, 70);
    devout("x");
    b->down();
    dbstabilize(*b);
    EXPECT_EQ(term::row(), b->cursor_screen_row());
    EXPECT_EQ(term::col(), b->column_screen_col(b->col_pos()));
    wprawo(*b);
    dbstabilize(*b);
    EXPECT_EQ(term::col(), b->column_screen_col(2));
    EXPECT_GT(term::col(), 0);
}

TEST_F(ScopedBrowse, LinearSearchFindsWithinThePrefixOrComesBack) {
    na_gore("0111");
    Value blocks = Value::array({Value(expr::compile_block("{|| stan_mag->nazwa}"))});
    EXPECT_TRUE(szuk_lin_find(blocks, 1, "towar a1", "0111"));
    EXPECT_EQ(current_kod(), "A10");
    // Z99 belongs to another enterprise: not found, back on A10.
    EXPECT_FALSE(szuk_lin_find(blocks, 1, "Z99", "0111"));
    EXPECT_EQ(current_kod(), "A10");
}

// 100 000 goods cards: the bottom and the top are reached by seeks, and a stabilisation reads
// only about two screens of rows.
TEST(LargeBrowse, BottomAndTopReadOnlyTheRowsShown) {
    install_virtual(25, 80);
    TempDir dir;
    std::string path = dir.file("big.dbf");
    db::Table::create(path, kFields);
    db::OpenOptions ex;
    ex.exclusive = true;
    int area = db::areas().open(path, "big", ex, 0, true);
    db::WorkArea& w = *db::areas().area(area);
    const int n = 100000;
    for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(w.append_blank());
        w.put(0, Value("01"));
        w.put(1, Value("11"));
        char kod[8];
        std::snprintf(kod, sizeof kod, "%06d", i);
        w.put(2, Value(kod));
    }
    w.table().flush_record();
    db::ord_create(w, "", {"KLUCZ", "przeds+filt+kod", "", false, false});
    w.set_order(1);

    auto b = tbrowsedb(1, 0, 22, 79);
    long long moved = 0, jumps = 0;
    b->go_top_block = Value(expr::make_block([&](std::span<Value>) {
        ++jumps;
        na_gore("0111");
        return Value();
    }));
    b->go_bottom_block = Value(expr::make_block([&](std::span<Value>) {
        ++jumps;
        na_dol("0111");
        return Value();
    }));
    b->skip_block = Value(expr::make_block([&](std::span<Value> a) {
        long r = do_rekordu(static_cast<long>(a[0].num()), "0111");
        moved += std::labs(r);
        return Value(static_cast<double>(r));
    }));
    b->add_column(tbcolumnnew("Kod", Value(expr::compile_block("{|| big->kod}"))));
    na_gore("0111");
    dbstabilize(*b);
    int rows = b->row_count();

    moved = 0;
    obs_obiekt(K_CTRL_PGDN, *b);
    dbstabilize(*b);
    EXPECT_EQ(w.get(2).str(), "100000");
    EXPECT_EQ(text_at(22, 0, 6), "100000");
    EXPECT_LE(moved, 2 * rows + 2);

    moved = 0;
    obs_obiekt(K_PGUP, *b);
    dbstabilize(*b);
    EXPECT_LE(moved, 3 * rows + 2);
    EXPECT_FALSE(w.eof());

    moved = 0;
    obs_obiekt(K_CTRL_PGUP, *b);
    dbstabilize(*b);
    EXPECT_EQ(w.get(2).str(), "000001");
    EXPECT_EQ(text_at(3, 0, 6), "000001");
    EXPECT_LE(moved, 2 * rows + 2);
    EXPECT_EQ(jumps, 2);
    db::areas().close(area);
}

TEST(ArrayBrowse, MovesOverTheRowsOfAnArray) {
    install_virtual(25, 80);
    Array rows;
    for (int i = 1; i <= 30; ++i) rows.emplace_back("Wiersz " + std::to_string(i));
    Value data = Value::array(rows);
    auto index = std::make_shared<int>(1);
    auto b = array_browse(5, 10, 9, 40, data, index);  // no headings: rows 5..9
    b->add_column(tbcolumn("", [&] { return data.arr()[*index - 1]; }));
    b->get_column(1)->width = 10;  // wider than the first value
    dbstabilize(*b);
    EXPECT_EQ(b->row_count(), 5);
    EXPECT_EQ(text_at(5, 10, 8), "Wiersz 1");
    for (int i = 0; i < 7; ++i) {
        obs_obiekt(K_DOWN, *b);
        dbstabilize(*b);
    }
    EXPECT_EQ(*index, 8);
    EXPECT_EQ(b->row_pos(), 5);
    EXPECT_EQ(text_at(9, 10, 8), "Wiersz 8");
    obs_obiekt(K_CTRL_PGDN, *b);
    dbstabilize(*b);
    EXPECT_EQ(*index, 30);
    EXPECT_EQ(text_at(9, 10, 9), "Wiersz 30");
    obs_obiekt(K_PGDN, *b);
    dbstabilize(*b);
    EXPECT_TRUE(b->hit_bottom());
    obs_obiekt(K_PGUP, *b);
    dbstabilize(*b);
    EXPECT_EQ(*index, 25);
    obs_obiekt(K_CTRL_PGUP, *b);
    dbstabilize(*b);
    EXPECT_EQ(*index, 1);
    EXPECT_EQ(b->row_pos(), 1);

    // The cursor bar is drawn in the colour of the column's second colour.
    b->colour_spec = "W/B,N/W";
    b->refresh_all();
    dbstabilize(*b);
    EXPECT_EQ(attr_at(5, 10), parse_colour("N/W"));
    EXPECT_EQ(attr_at(6, 10), parse_colour("W/B"));
    hilite(*b, 1, false);
    EXPECT_EQ(attr_at(5, 10), parse_colour("W/B"));
}

TEST(ArrayBrowse, RoutinesByNameMoveAnIndexWithinTheArray) {
    memvar::PrivateScope scope;
    scope.declare("aRows", Value::array({Value("a"), Value("b"), Value("c")}));
    scope.declare("nI", Value(1));
    EXPECT_EQ(expr::eval_text("ARRAYSKIP(5, @nI, aRows)").num(), 2);
    EXPECT_EQ(memvar::get("nI").num(), 3);
    EXPECT_EQ(expr::eval_text("ARRAYSKIP(-1, @nI, aRows)").num(), -1);
    expr::eval_text("ARRAYGOTOP(@nI, aRows)");
    EXPECT_EQ(memvar::get("nI").num(), 1);
    expr::eval_text("ARRAYGOBOTTOM(@nI, aRows)");
    EXPECT_EQ(memvar::get("nI").num(), 3);
    int i = 0;
    EXPECT_EQ(arrayskip(i, 0, 1), 0);
}

}  // namespace
}  // namespace platform::tk

namespace platform::tk {
namespace {

// Highlighting, dehighlighting and marking a browse that was never drawn (or whose columns
// changed since) only keeps the mark; the next stabilisation draws it.
TEST(Toolkit2BrowseMarks, MarksBeforeTheFirstDrawWaitForTheStabilisation) {
    install_virtual(25, 80);
    reset_keyboard();
    auto b = tbrowsenew(2, 0, 6, 39);
    b->colour_spec = "W/B,N/W";
    b->head_sep = "-";  // headings row 2, separator 3, rows 4..6
    b->add_column(tbcolumnnew("Kol", Value(expr::compile_block("{|| 'abc'}"))));
    b->go_top_block = Value(expr::compile_block("{|| NIL}"));
    b->go_bottom_block = Value(expr::compile_block("{|| NIL}"));
    b->skip_block = Value(expr::compile_block("{|n| 0}"));
    b->hilite();
    b->dehilite();
    b->mark_row(2);
    b->mark_row(0);
    EXPECT_EQ(text_at(4, 0, 3), "   ");  // nothing drawn yet
    hilite(*b, 1, true);
    ASSERT_TRUE(b->force_stable());
    EXPECT_EQ(text_at(4, 0, 3), "abc");
    EXPECT_EQ(attr_at(4, 0), parse_colour("N/W"));

    // A column added after the draw: no widths for it until the browse is laid out again.
    b->add_column(tbcolumnnew("Druga", Value(expr::compile_block("{|| 'xyz'}"))));
    b->dehilite();
    b->hilite();
    ASSERT_TRUE(b->force_stable());
    EXPECT_NE(screen_text().find("xyz"), std::string::npos);
}

}  // namespace
}  // namespace platform::tk
