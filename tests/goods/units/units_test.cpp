// The units-of-measure register: the conversion look-ups over stored converters, the
// converters window and its form, and the register's deletion and marking.
#include <gtest/gtest.h>

#include "goods/units/units_of_measure.h"
#include "platform/term/console.h"
#include "platform/toolkit/params.h"
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using namespace platform::term;
using goods_testing::GoodsDataTest;

namespace {

class Units : public GoodsDataTest {
  protected:
    void SetUp() override {
        GoodsDataTest::SetUp();
        add_unit(0, "");
        add_unit(1, "kg");
        add_unit(2, "g");
        add_unit(3, "szt");
        add_unit(4, "sztuka");
        add_unit(5, "t");
    }
    static Value code(int n) { return Value(str(n, 6)); }
    // Every converter of the table deleted, as another station would.
    void remove_converters() {
        db::WorkArea& w = area("jm");
        db::AreaGuard g(w.number());
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || db::field_text(w, "slownik") != "P") continue;
            ASSERT_TRUE(db::_rec_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
    }
    size_t converters_of(int base) {
        size_t n = 0;
        for (auto& r : rows("jm", {"slownik", "jm"}))
            if (r["slownik"] == "P" && r["jm"] == std::to_string(base)) ++n;
        return n;
    }
};

TEST_F(Units, FactorsConvertibilityAndCodesOfNames) {
    add_converter(1, 2, 1000);   // 1 kg = 1000 g
    add_converter(5, 1, 1000);   // 1 t = 1000 kg
    add_converter(1, 5, 0.002);  // and a disagreeing reverse: the direct one is preferred
    // The caller's table stands where it stood.
    db::WorkArea& cards = area("stan_mag");
    add_card("A", "      1");
    db::areas().select_area(cards.number());
    cards.go_top();
    const uint32_t rec = cards.recno();
    const int jm_order = area("jm").order_number();

    struct Case {
        int from, to;
        double factor;
        bool convertible;
    } cases[] = {
        {1, 2, 1000, true}, {2, 1, 0.001, true}, {1, 1, 1, true},  {1, 3, 0, false},
        {5, 1, 1000, true}, {1, 5, 0.002, true}, {2, 5, 0, false}, {3, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        EXPECT_DOUBLE_EQ(goods::daj_przelicznik(code(c.from), code(c.to)), c.factor);
        EXPECT_EQ(goods::sa_przeljm(code(c.from), code(c.to)), c.convertible);
    }
    // A code held as a number is the same unit.
    EXPECT_DOUBLE_EQ(goods::daj_przelicznik(Value(1), code(2)), 1000);

    struct Name {
        const char* name;
        int code;  // -1: none
    } names[] = {{"szt", 3}, {"sztu", 4}, {"k", 1}, {"g         ", 2}, {"x", -1}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(goods::jm_nr(Value(n.name)),
                  n.code < 0 ? std::string(6, ' ') : code(n.code).str());
    }
    EXPECT_EQ(db::areas().current_area(), cards.number());
    EXPECT_EQ(cards.recno(), rec);
    EXPECT_EQ(area("jm").order_number(), jm_order);
}

// A converter entered in the register's lower window is stored as base, converted unit and
// factor, and the look-up then converts both ways.
TEST_F(Units, ConverterAddedInTheConvertersWindow) {
    Value c = code(1), n = Value(padr("kg", 10));
    keys().key(K_TAB);                 // kg has no converters: the question comes
    keys().key('T');                   // "Czy dodac` nowy mnox`nik ?"
    keys().type("1000").key(K_ENTER);  // the factor
    keys().type("g").key(K_ENTER);     // the converted unit, one unit of that name
    keys().key(K_CTRL_W);              // saved
    keys().key(K_ESC).key(K_ESC);      // back to the units, out of the register
    EXPECT_FALSE(goods::jmbrowse(Value("edycja"), c, n));
    ASSERT_EQ(converters_of(1), 1u);
    EXPECT_DOUBLE_EQ(goods::daj_przelicznik(code(1), code(2)), 1000);
    EXPECT_DOUBLE_EQ(goods::daj_przelicznik(code(2), code(1)), 0.001);
}

// The converters window names the converted unit of each converter, and the converter form
// names the base unit before its "=": 1 kg = 1000 g reads "1000.00000 | g" and "kg =".
TEST_F(Units, TheConvertersWindowAndFormNameTheirUnits) {
    add_converter(1, 2, 1000);
    Value c = code(1), n = Value(padr("kg", 10));
    std::string row, form;
    keys().key(K_TAB);  // into the converters of kg
    keys().action([&] { row = term::text_at(13, 2, 30); });
    keys().key(K_ENTER);  // the form of the converter
    keys().action([&] { form = term::text_at(12, 16, 30); });
    keys().key(K_ESC).key(K_ESC).key(K_ESC);
    goods::jmbrowse(Value("edycja"), c, n);
    EXPECT_NE(row.find("1000.00000"), std::string::npos) << row;
    EXPECT_NE(row.find(" g "), std::string::npos) << row;
    EXPECT_NE(form.find("kg ="), std::string::npos) << form;
}

// Leaving the converters window (Tab, Esc or Ctrl+W) takes its highlight off the converter the
// cursor stood on: that row still reads the converter, factor and converted unit (1 kg =
// 0.001 t on the second row), not a blank factor of the unit's own entry.
TEST_F(Units, LeavingTheConvertersWindowKeepsTheRowOfItsConverter) {
    add_converter(1, 2, 1000);
    add_converter(1, 5, 0.001);
    for (int leave : {K_TAB, K_ESC, K_CTRL_W}) {
        SCOPED_TRACE(leave);
        Value c = code(1), n = Value(padr("kg", 10));
        std::string first, second;
        keys().key(K_TAB).key(K_DOWN).key(leave);  // into the converters, the second, back
        keys().action([&] {
            first = term::text_at(13, 2, 30);
            second = term::text_at(14, 2, 30);
        });
        keys().key(K_ESC);
        goods::jmbrowse(Value("edycja"), c, n);
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(first.find("1000.00000"), std::string::npos) << first;
        EXPECT_NE(first.find(" g "), std::string::npos) << first;
        EXPECT_NE(second.find("0.00100"), std::string::npos) << second;
        EXPECT_NE(second.find(" t "), std::string::npos) << second;
    }
}

// Both windows of the register draw the line under their headings with downward tees where
// the columns part (the column lines start there), not with crossings.
TEST_F(Units, TheHeadingLinesOfBothWindowsTeeDownIntoTheColumns) {
    add_converter(1, 2, 1000);
    Value c = code(1), n = Value(padr("kg", 10));
    std::string units, converters;
    keys().action([&] {
        units = term::text_at(4, 2, maxcol() - 3);
        converters = term::text_at(12, 2, maxcol() - 3);
    });
    keys().key(K_ESC);
    goods::jmbrowse(Value("edycja"), c, n);
    for (const std::string* line : {&units, &converters}) {
        EXPECT_EQ(line->find("┼"), std::string::npos) << *line;
        EXPECT_NE(line->find("─"), std::string::npos) << *line;
    }
    // The units window has a single column; the converters window parts its columns with tees.
    EXPECT_NE(converters.find("─┬─"), std::string::npos) << converters;
    // Marking: the units window's marks column parts from the unit's with a tee.
    Value marks("");
    keys().action([&] { units = term::text_at(4, 2, maxcol() - 3); });
    keys().key(K_ESC);
    goods::jmbrowse(Value("edycja"), c, n, &marks);
    EXPECT_NE(units.find("─┬─"), std::string::npos) << units;
    EXPECT_EQ(units.find("┼"), std::string::npos) << units;
}

// The last converter of kg deleted in the converters window: the window's rows go blank, while
// the question about a first converter is asked and after it is declined, though converters of
// the units around kg in the table remain (1 g = 0.001 kg, 1 t = 1000 kg).
// So whatever converters stand around it: none at all, only before it, only after it.
TEST_F(Units, DeletingTheOnlyConverterLeavesTheWindowEmptyWhateverStandsAroundIt) {
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> before, after;
    } cases[] = {{"alone in the table", {}, {}},
                 {"the table's last", {{2, 1}, {3, 2}}, {}},
                 {"the table's first", {}, {{5, 1}, {3, 2}}}};
    memvar::assign("p_query", Value(3));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto [from, to] : c.before) add_converter(from, to, 10);
        add_converter(1, 2, 1000);
        for (auto [from, to] : c.after) add_converter(from, to, 10);
        Value code1 = code(1), n = Value(padr("kg", 10));
        std::string before, asked, left;
        keys().key(K_TAB);
        keys().action([&] { before = term::text_at(13, 2, 30); });
        keys().key(K_DEL).key('T');
        keys().key(K_ENTER);
        keys().action([&] { asked = term::text_at(13, 2, 16); });
        keys().key('N');
        keys().action([&] { left = term::text_at(13, 2, 30); });
        keys().key(K_ESC).key(K_ENTER);
        goods::jmbrowse(Value("edycja"), code1, n);
        EXPECT_NE(before.find("1000.00000"), std::string::npos) << before;
        EXPECT_EQ(converters_of(1), 0u);
        EXPECT_EQ(asked, std::string(16, ' '));
        EXPECT_EQ(left, std::string(30, ' '));
        EXPECT_EQ(keys().pending(), 0u);
        remove_converters();
    }
}

TEST_F(Units, DeletingTheLastConverterLeavesTheWindowEmpty) {
    add_converter(2, 1, 0.001);
    add_converter(1, 2, 1000);
    add_converter(5, 1, 1000);
    memvar::assign("p_query", Value(3));
    Value c = code(1), n = Value(padr("kg", 10));
    std::string before, asked, left;
    keys().key(K_TAB);  // into the converters of kg
    keys().action([&] { before = term::text_at(13, 2, 30); });
    keys().key(K_DEL).key('T');  // "Czy usuna`c` wybrany przelicznik?"
    keys().key(K_ENTER);         // "Przelicznik zostal` usunie`ty!"
    keys().action([&] { asked = term::text_at(13, 2, 16); });
    keys().key('N');  // no first converter: back to the units
    keys().action([&] { left = term::text_at(13, 2, 30); });
    keys().key(K_ESC).key(K_ENTER);  // out of the register
    goods::jmbrowse(Value("edycja"), c, n);
    EXPECT_NE(before.find("1000.00000"), std::string::npos) << before;
    EXPECT_EQ(converters_of(1), 0u);
    EXPECT_EQ(asked, std::string(16, ' '));
    EXPECT_EQ(left, std::string(30, ' '));
}

// A unit added in the register reached from the menu: the name typed is stored, and the screen
// opened next starts with its display pass as after any other window.
TEST_F(Units, AUnitAddedFromTheMenuLeavesTheNextScreensDisplayPass) {
    Value c, n;
    tk::pikedycja(true);  // the menu's screens left
    keys().key(K_INS).type("litr").key(K_ENTER);
    keys().key('T');    // "Czy chcesz zapisac` dane ?"
    keys().key('N');    // "Czy dodac` nowy mnox`nik ?" for the new unit
    keys().key(K_ESC);  // out of the register
    goods::jmbrowse(Value("edycja"), c, n);
    EXPECT_EQ(keys().pending(), 0u);
    size_t stored = 0;
    for (auto& r : rows("jm", {"slownik", "nazwa"}))
        if (r["slownik"] != "P" && rtrim(r["nazwa"]) == "litr") ++stored;
    EXPECT_EQ(stored, 1u);
    EXPECT_TRUE(tk::pikedycja());
}

TEST_F(Units, ConvertedUnitChecks) {
    add_converter(1, 2, 1000);
    struct Case {
        const char* what;
        int base;
        const char* name;
        std::vector<int> keys;  // answers to the messages and questions on the way
        bool accepted;
        const char* shown;  // a text the screen shows on the way
    } cases[] = {
        {"already a converter of kg",
         1,
         "g",
         {K_ENTER},
         false,
         "Wybrana jednostka jest już na liście"},
        {"reverse exists, declined", 2, "kg", {'N'}, false, "kg = 1000.00000 g"},
        {"reverse exists, confirmed", 2, "kg", {'T'}, true, "zdefinowany przelicznik:"},
        {"the base unit itself", 3, "szt", {K_ENTER}, false, "taka sama jak jednostka podstawowa"},
        {"empty name", 3, "", {K_ENTER}, false, "Nie określono przeliczanej jednostki miary!"},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        app_testing::ScreenShot shot;
        bool first = true;
        for (int k : cs.keys) {
            if (first) keys().action(shot.take());
            first = false;
            keys().key(k);
        }
        Value conv(std::string(6, ' ')), name(padr(cs.name, 10));
        bool dict = false;
        EXPECT_EQ(goods::oknazwaprzel(str(cs.base, 6), conv, name, dict, true), cs.accepted);
        EXPECT_NE(shot.text.find(cs.shown), std::string::npos) << shot.text;
        if (cs.accepted) {
            EXPECT_EQ(conv.str(), code(1).str());
        }
    }
    // Changing the stored converter to its own converted unit passes: it is the record edited.
    db::WorkArea& jm = area("jm");
    db::areas().select_area(jm.number());
    jm.set_order(2);
    ASSERT_TRUE(jm.seek(Value("P" + code(1).str() + code(2).str())));
    Value conv = code(2), name(padr("g", 10));
    bool dict = false;
    EXPECT_TRUE(goods::oknazwaprzel(code(1).str(), conv, name, dict, false));
}

TEST_F(Units, DeletingAUnitTakesItsOwnConvertersOnly) {
    for (int i = 10; i < 21; ++i) add_unit(i, std::string("u").append(std::to_string(i)));
    for (int i = 10; i < 21; ++i) add_converter(1, i, i);
    add_converter(2, 1, 0.001);  // another unit's converter into kg stays
    Value c = code(1), n = Value(padr("kg", 10));
    app_testing::ScreenShot note;
    keys().action(note.take()).key(K_DEL);
    keys().key(K_ESC);
    goods::jmbrowse(Value("edycja"), c, n);
    EXPECT_EQ(converters_of(1), 0u);
    EXPECT_EQ(converters_of(2), 1u);
    for (auto& r : rows("jm", {"slownik", "jm"}))
        EXPECT_FALSE(r["slownik"] == "" && r["jm"] == "1");
    // The empty unit cannot be deleted.
    Value c0 = code(0), n0 = Value(std::string(10, ' '));
    app_testing::ScreenShot refused;
    keys().key(K_DEL).action(refused.take()).key(K_ENTER).key(K_ESC);
    goods::jmbrowse(Value("edycja"), c0, n0);
    EXPECT_NE(refused.text.find("Nie można usunąć pustej jednostki miary!"), std::string::npos);
}

TEST_F(Units, MarksAreCodesInTheOrderOfMarking) {
    add_unit(12, "zz");
    Value c = code(1), n = Value(padr("kg", 10));
    Value marks("");
    // kg is marked (the cursor moves on), then the unit 12 (last in name order), then kg again.
    keys().key('+').key(K_CTRL_PGDN).key('+').key(K_CTRL_PGUP);
    keys().type("kg").key('+').key(K_CTRL_W);
    EXPECT_TRUE(goods::jmbrowse(Value("wybor"), c, n, &marks));
    EXPECT_EQ(marks.str(), "     12");
    // Esc gives the marks back as they came.
    Value kept(" " + code(3).str());
    keys().key('+').key(K_ESC);
    EXPECT_FALSE(goods::jmbrowse(Value("wybor"), c, n, &kept));
    EXPECT_EQ(kept.str(), " " + code(3).str());
}

}  // namespace
