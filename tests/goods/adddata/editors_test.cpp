// The editors of goods and item additional data driven through the console: the values shown,
// a unit entered by name and stored by code, a value cleared, and the two-pass save.
#include <gtest/gtest.h>

#include "goods/adddata/item_data.h"
#include "goods/adddata/value_editor.h"
#include "tests/goods/adddata/goods_data_fixture.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace platform::term;
using goods_testing::Def;
using goods_testing::GoodsDataTest;

namespace {

class Editors : public GoodsDataTest {
  protected:
    // Another station holding one POZYDOD record: its semaphore, or its record lock.
    std::unique_ptr<zel_test::StationHolding> hold(uint32_t rec, bool lock) {
        return std::make_unique<zel_test::StationHolding>([rec, lock] {
            db::areas().close_all();
            if (!db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()))
                return false;
            db::WorkArea* w = db::areas().find("pozydod");
            if (!w) return false;
            db::areas().select_area(w->number());
            w->go_to(rec);
            return lock ? w->table().lock_record(rec) : db::semaf_t(false);
        });
    }
    void drain() {
        while (keys().pending()) term::inkey(0);
    }
};

TEST_F(Editors, GoodsValuesEnteredAndSaved) {
    add_unit(3, "szt");
    add_unit(4, "kg");
    write_definitions(
        "MD", {{"Waga", 1, 8, 2, 7}, {"Jednostka", 5, 6, 0, 8, "jm"}, {"Opis", 2, 10, 0, 9}});
    const uint32_t card = add_card("A", "      1");
    add_goods_value("1", "1", 9, "C", 10, 0, "stary");  // cleared below: its row goes
    add_goods_value("2", "1", 7, "N", 8, 2, "99");      // another branch: untouched
    db::WorkArea& s = area("stan_mag");
    s.go_to(card);
    app_testing::ScreenShot list;
    keys().action(list.take()).key(K_ENTER);         // row 1
    keys().type("12.5").key(K_ENTER);                // the number; the list moves to row 2
    keys().key(K_ENTER).type("kg").key(K_ENTER);     // the unit by name
    keys().key(K_ENTER).key(K_CTRL_Y).key(K_ENTER);  // the text cleared; last row: save asked
    keys().key('T').key(K_ENTER);                    // "Chcesz zapisac` dane ?", the message
    EXPECT_TRUE(goods::materdod(Value("      1")));
    EXPECT_NE(list.text.find("Towar: \"A\", mag. \"1\" - dane dodatkowe"), std::string::npos);
    EXPECT_NE(list.text.find("Opis: stary"), std::string::npos);
    auto m = rows("materdod", {"zaklad", "nr_pola", "typ", "wartosc", "baza_nr", "baza_typ"});
    ASSERT_EQ(m.size(), 3u);
    std::map<std::string, std::map<std::string, std::string>> by;
    for (auto& r : m) by[r["zaklad"] + "/" + r["nr_pola"]] = r;
    EXPECT_EQ(by["1/7"]["wartosc"], "12.50");
    EXPECT_EQ(by["1/7"]["typ"], "N");
    EXPECT_EQ(by["1/8"]["wartosc"], "4");  // the code of kg, not its name
    EXPECT_EQ(by["1/8"]["baza_nr"], "1");
    EXPECT_EQ(by["1/8"]["baza_typ"], "C");
    EXPECT_EQ(by["2/7"]["wartosc"], "99");
}

// Only a number of exactly 0 is stored as nothing: a negative number typed keeps its row, and
// the editor opened again shows it.
TEST_F(Editors, ANegativeNumberIsStoredAndShownAgain) {
    write_definitions("MD", {{"Waga", 1, 8, 2, 7}});
    area("stan_mag").go_to(add_card("A", "      1"));
    keys().key(K_ENTER).type("-3.25").key(K_ENTER);  // the only row: save asked
    keys().key('T').key(K_ENTER);
    EXPECT_TRUE(goods::materdod(Value("      1")));
    auto m = rows("materdod", {"nr_pola", "typ", "wartosc"});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["nr_pola"], "7");
    EXPECT_EQ(m[0]["typ"], "N");
    EXPECT_EQ(m[0]["wartosc"], "-3.25");
    app_testing::ScreenShot again;
    keys().action(again.take()).key(K_ESC).key('T');
    EXPECT_TRUE(goods::materdod(Value("      1")));
    EXPECT_NE(again.text.find(" Waga:    -3.25"), std::string::npos) << again.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// The list of either editor is at least 51 wide: a short caption and value are padded to it.
TEST_F(Editors, TheValueListIsAtLeast51Wide) {
    write_definitions("MD", {{"Waga", 1, 8, 2, 7}});
    write_definitions("PD", {{"Waga", 1, 8, 2, 7}});
    const uint32_t card = add_card("A", "      1");
    area("stan_mag").go_to(card);
    // The first list row stands on row 12 (the list's top is row 11); its text begins two
    // columns right of the frame, which stands 51 + 3 columns further right.
    int left = -1;
    std::string frame_left, frame_right;
    auto measure = [&] {
        const std::string row = term::text_at(12, 0, 80);
        for (int c = 0; c < 80; ++c)
            if (term::text_at(12, c, 6) == " Waga:") {
                left = c - 2;
                break;
            }
        if (left < 0) return;
        frame_left = term::text_at(12, left, 1);
        frame_right = term::text_at(12, left + 54, 1);
    };
    for (auto run : {+[] { return goods::materdod(Value("      1")); },
                     +[] { return goods::pozydod(Value(""), Value("    1")); }}) {
        left = -1;
        frame_left = frame_right = "";
        keys().action(measure).key(K_ESC).key('T');
        EXPECT_TRUE(run());
        ASSERT_GE(left, 0);
        EXPECT_NE(frame_left, " ");
        EXPECT_EQ(frame_right, frame_left);
    }
}

// A caption of 40 and a width of 60: the row is 76 wide and the value's visible width 36, so a
// longer value shows its first 34 characters and "..".
TEST_F(Editors, ALongValueIsShownCutToItsVisibleWidth) {
    const std::string name(37, 'N');
    write_definitions("PD", {{name, 2, 60, 0, 1}});
    add_item_value(goods::process_marker(), 1, 1, "C", 60, 0, std::string(50, 'a'));
    app_testing::ScreenShot list;
    keys().action(list.take()).key(K_ESC).key('T');
    EXPECT_TRUE(goods::pozydod(Value(""), Value("    1")));
    const std::string row = " " + name + ": " + std::string(34, 'a') + "..";
    EXPECT_NE(list.text.find(row), std::string::npos) << list.text;
}

TEST_F(Editors, NoDefinitionsAndUnknownBase) {
    add_card("A", "      1");
    area("stan_mag").go_top();
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(goods::materdod(Value("      1")));
    EXPECT_NE(shot.text.find("Brak dodatkowych danych !"), std::string::npos);
    write_definitions("MD", {{"Zla", 5, 6, 0, 8, "JM"}});
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(goods::materdod(Value("      1")));
    EXPECT_NE(shot.text.find("Błednie zapisana baza słownikowa w trakcie"), std::string::npos)
        << shot.text;
}

// An item whose base the program does not know is left out after its message; the other items
// are still edited and saved.
TEST_F(Editors, AnItemOfAnUnknownBaseIsSkipped) {
    write_definitions("MD", {{"Zla", 5, 6, 0, 8, "JM"}, {"Waga", 1, 8, 2, 7}});
    const uint32_t card = add_card("A", "      1");
    area("stan_mag").go_to(card);
    app_testing::ScreenShot message, list;
    keys().action(message.take()).key(K_ENTER);
    keys().action(list.take()).key(K_ENTER).type("3.25").key(K_ENTER);  // the one row left
    keys().key('T').key(K_ENTER);  // "Chcesz zapisac` dane ?", the message
    EXPECT_TRUE(goods::materdod(Value("      1")));
    EXPECT_NE(message.text.find("Błednie zapisana baza słownikowa w trakcie"), std::string::npos)
        << message.text;
    EXPECT_NE(list.text.find("Waga:"), std::string::npos) << list.text;
    EXPECT_EQ(list.text.find("Zla:"), std::string::npos) << list.text;
    auto m = rows("materdod", {"nr_pola", "wartosc"});
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["nr_pola"], "7");
    EXPECT_EQ(m[0]["wartosc"], "3.25");
}

// Captions that leave 3 and 2 columns of the 76 for a value 10 wide: with 3 a longer value
// shows one character and "..", with 2 its first two characters alone.
TEST_F(Editors, TheCutMarkNeedsMoreThanTwoVisibleColumns) {
    const struct {
        size_t name_length;
        const char* shown;
    } cases[] = {{70, "a.."}, {71, "ab"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name_length);
        const std::string name(c.name_length, 'N');
        write_definitions("PD", {{name, 2, 10, 0, 1}});
        add_item_value(goods::process_marker(), 1, 1, "C", 10, 0, "abcdefgh");
        app_testing::ScreenShot list;
        keys().action(list.take()).key(K_ESC).key('T');
        EXPECT_TRUE(goods::pozydod(Value(""), Value("    1")));
        EXPECT_NE(list.text.find(" " + name + ": " + c.shown + " "), std::string::npos)
            << list.text;
        db::WorkArea& w = area("pozydod");
        db::AreaGuard g(w.number());
        w.go_top();
        while (!w.eof()) {
            ASSERT_TRUE(db::_rec_lock());
            w.delete_record();
            db::_db_unlock(0);
            w.skip();
        }
    }
}

// A value shorter than its visible width is shown whole, without "..", also when its field is
// wider than the row can show: an empty value shows nothing after its caption, a short one
// typed in shows just its text.
TEST_F(Editors, AShortValueOfAWideFieldIsShownWithoutTheCutMark) {
    const std::string name(37, 'N');
    write_definitions("PD", {{name, 2, 60, 0, 1}});
    app_testing::ScreenShot empty, typed;
    keys().action(empty.take()).key(K_ENTER).type("abc").key(K_ENTER);  // the last row: save?
    keys().key('N').action(typed.take()).key(K_ESC).key('T');
    EXPECT_TRUE(goods::pozydod(Value(""), Value("    1")));
    const std::string caption = " " + name + ": ";
    EXPECT_NE(empty.text.find(caption + std::string(34, ' ')), std::string::npos) << empty.text;
    EXPECT_EQ(empty.text.find(".."), std::string::npos) << empty.text;
    EXPECT_NE(typed.text.find(caption + "abc" + std::string(31, ' ')), std::string::npos)
        << typed.text;
    EXPECT_EQ(typed.text.find(".."), std::string::npos) << typed.text;
    EXPECT_TRUE(rows("pozydod", {"odnosnik"}).empty());  // left without saving
}

TEST_F(Editors, ItemValuesBecomeTemporaryRowsOfTheProcess) {
    write_definitions("PD", {{"Partia", 2, 12, 0, 1}, {"Termin", 3, 10, 0, 2}});
    keys().key(K_ENTER).type("L-1").key(K_ENTER);  // the text; the list moves on
    keys().key(K_ESC).key('N');                    // Esc in the list: not left
    keys().key(K_CTRL_W).key('T').key(K_ENTER);    // saved
    EXPECT_TRUE(goods::pozydod(Value(""), Value("    3")));
    auto p = rows("pozydod", {"odnosnik", "nr_poz", "nr_pola", "wartosc", "typ"});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]["odnosnik"], alltrim(goods::process_marker()));
    EXPECT_EQ(p[0]["nr_poz"], "3");
    EXPECT_EQ(p[0]["nr_pola"], "1");
    EXPECT_EQ(p[0]["wartosc"], "L-1");
    // Edited again: the value cleared, its row deleted at the save.
    keys().key(K_ENTER).key(K_CTRL_Y).key(K_ENTER).key(K_CTRL_W).key('T').key(K_ENTER);
    EXPECT_TRUE(goods::pozydod(Value("0"), Value("    3")));
    EXPECT_TRUE(rows("pozydod", {"odnosnik"}).empty());
}

// A row written with another type letter than its definition's is shown empty; a value saved
// over it takes the definition's type, and an empty value deletes it.
TEST_F(Editors, ARowOfAnotherTypeIsShownEmptyAndOverwrittenOrDeleted) {
    write_definitions("PD", {{"Partia", 2, 12, 0, 1}, {"Ilosc", 1, 6, 2, 2}});
    const std::string m = goods::process_marker();
    add_item_value(m, 1, 1, "N", 6, 2, "5");
    add_item_value(m, 1, 2, "C", 12, 0, "x7");
    app_testing::ScreenShot list;
    keys().action(list.take()).key(K_ENTER).type("L-9").key(K_ENTER);  // row 1; to row 2
    keys().key(K_ENTER).key(K_ENTER);  // the number left as shown; last row: save asked
    keys().key('T').key(K_ENTER);
    EXPECT_TRUE(goods::pozydod(Value(""), Value("    1")));
    EXPECT_NE(list.text.find(" Partia: " + std::string(12, ' ')), std::string::npos) << list.text;
    EXPECT_NE(list.text.find(" Ilosc:   0.00"), std::string::npos) << list.text;
    auto p = rows("pozydod", {"nr_pola", "typ", "dlugosc", "wartosc"});
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0]["nr_pola"], "1");
    EXPECT_EQ(p[0]["typ"], "C");
    EXPECT_EQ(p[0]["dlugosc"], "12");
    EXPECT_EQ(p[0]["wartosc"], "L-9");
    EXPECT_EQ(keys().pending(), 0u);
}

// A row of the item held under another station's semaphore: the editor does not open.
TEST_F(Editors, ARowHeldElsewhereKeepsTheEditorClosed) {
    write_definitions("PD", {{"Partia", 2, 12, 0, 1}});
    const uint32_t rec = add_item_value(goods::process_marker(), 1, 1, "C", 12, 0, "L-1");
    auto other = hold(rec, false);
    ASSERT_TRUE(other->held());
    // No to trying again; were the list shown, Esc and yes would leave it.
    keys().key('N').key('N').key('N').key(K_ESC).key('T');
    EXPECT_FALSE(goods::pozydod(Value(""), Value("    1")));
    EXPECT_GE(keys().pending(), 2u);
    drain();
}

// A save that cannot lock a row writes nothing and keeps the list; asked again once the other
// station let go, it is written.
TEST_F(Editors, AFailedSaveKeepsTheListAndCanBeRepeated) {
    write_definitions("PD", {{"Partia", 2, 12, 0, 1}, {"Seria", 2, 8, 0, 2}});
    const uint32_t rec = add_item_value(goods::process_marker(), 1, 1, "C", 12, 0, "L-1");
    auto other = hold(rec, true);
    ASSERT_TRUE(other->held());
    app_testing::ScreenShot first;
    keys().key(K_DOWN).key(K_ENTER).type("S-2").key(K_ENTER);    // last row: save asked
    keys().key('T').key('N').action(first.take()).key(K_ENTER);  // no to trying again
    keys().action([&] { other.reset(); }).key(K_CTRL_W).key('T').key(K_ENTER);
    EXPECT_TRUE(goods::pozydod(Value(""), Value("    1")));
    EXPECT_NE(first.text.find("Dane dodatkowe nie zostały zapisane !"), std::string::npos)
        << first.text;
    auto p = rows("pozydod", {"nr_pola", "wartosc"});
    std::map<std::string, std::string> by;
    for (auto& r : p) by[r["nr_pola"]] = r["wartosc"];
    EXPECT_EQ(by, (std::map<std::string, std::string>{{"1", "L-1"}, {"2", "S-2"}}));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
