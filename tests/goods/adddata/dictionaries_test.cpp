// Value dictionaries of additional data and the PKWiU dictionary: choosing, the blank value,
// renaming and deleting a value together with the goods values that hold it.
#include <gtest/gtest.h>

#include "catalog/catalog.h"
#include "goods/adddata/pkwiu.h"
#include "goods/adddata/value_dictionaries.h"
#include "platform/fs/files.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"

#include <filesystem>
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using namespace platform::term;
using goods_testing::GoodsDataTest;

namespace {

class Dictionaries : public GoodsDataTest {
  protected:
    void SetUp() override {
        GoodsDataTest::SetUp();
        ASSERT_TRUE(db::_open_set("SLOWNIK", "S"));
    }
    void add_value(double nr, const std::string& v) {
        append("slownik", [&](db::WorkArea& w) {
            db::put_field(w, "zaklad", Value("1"));
            db::put_field(w, "slownik", Value(str(nr, 4)));
            db::put_field(w, "wartosc", Value(v));
        });
    }
    std::vector<std::string> values(double nr) {
        std::vector<std::string> out;
        for (auto& r : rows("slownik", {"slownik", "wartosc"}))
            if (r["slownik"] == alltrim(str(nr))) out.push_back(r["wartosc"]);
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> goods_values() {
        std::vector<std::string> out;
        for (auto& r : rows("materdod", {"id_mater", "nr_pola", "wartosc"}))
            out.push_back(r["id_mater"] + "/" + r["nr_pola"] + "=" + r["wartosc"]);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(Dictionaries, ChoosingKeepsOneBlankValue) {
    add_value(7, "RED");
    add_value(7, "BLUE");
    for (int i = 0; i < 3; ++i) add_value(7, "");
    add_value(8, "RED");
    Value tekst("  RE ");
    keys().key(K_ENTER);
    EXPECT_TRUE(goods::slow_dod(tekst, 7, Value("Kolor"), 20));
    EXPECT_EQ(tekst.str(), padr("RED", 20));
    EXPECT_EQ(values(7), (std::vector<std::string>{"", "BLUE", "RED"}));
    // A dictionary never used gets its blank value, and choosing it gives blanks.
    Value empty("x");
    keys().key(K_HOME).key(K_ENTER);
    EXPECT_TRUE(goods::slow_dod(empty, 9, Value(3), 5));
    EXPECT_EQ(empty.str(), std::string(5, ' '));
    EXPECT_EQ(values(9), std::vector<std::string>{""});
    // The field check passes a value of the dictionary without a window.
    Value red("RED");
    EXPECT_TRUE(goods::ok_slowdod(red, 7, Value("Kolor"), 20));
    EXPECT_TRUE(db::_test_open("SLOWNIK"));
}

TEST_F(Dictionaries, RenamingAndDeletingCarryOverToTheGoodsValues) {
    add_value(7, "RED");
    add_value(7, "GREEN");
    add_goods_value("1", "1", 7, "S", 20, 0, "RED");
    add_goods_value("1", "2", 7, "S", 20, 0, "RED");
    add_goods_value("1", "3", 7, "S", 20, 0, "REDDISH");
    add_goods_value("1", "4", 8, "S", 20, 0, "RED");
    // F4 on RED: the text replaced by CRIMSON.
    Value tekst("RED");
    // The progress of the walk over the goods values looks at the keyboard: keys the browse
    // ignores are there for it to take.
    keys().key(K_F4).key(K_CTRL_Y).type("CRIMSON").key(K_ENTER);
    for (int i = 0; i < 6; ++i) keys().key(K_CTRL_ENTER);
    keys().key(K_ESC);
    tk::pikedycja(true);  // reached from the menu, whose screens were left
    EXPECT_FALSE(goods::slow_dod(tekst, 7, Value("Kolor"), 20));
    EXPECT_EQ(values(7), (std::vector<std::string>{"", "CRIMSON", "GREEN"}));
    // The screen opened next draws its fields first, as after any other window.
    EXPECT_TRUE(tk::pikedycja());
    EXPECT_EQ(goods_values(),
              (std::vector<std::string>{"1/7=CRIMSON", "2/7=CRIMSON", "3/7=REDDISH", "4/8=RED"}));
    // Del on CRIMSON: the value and the goods values holding it go.
    Value again("CRIMSON");
    keys().key(K_DEL).key('T');
    for (int i = 0; i < 6; ++i) keys().key(K_CTRL_ENTER);
    keys().key(K_ESC);
    EXPECT_FALSE(goods::slow_dod(again, 7, Value("Kolor"), 20));
    EXPECT_EQ(values(7), (std::vector<std::string>{"", "GREEN"}));
    EXPECT_EQ(goods_values(), (std::vector<std::string>{"3/7=REDDISH", "4/8=RED"}));
    // The only blank value cannot be deleted on its own.
    Value blank("");
    keys().key(K_HOME).key(K_DEL).key(K_ESC);
    goods::slow_dod(blank, 7, Value("Kolor"), 20);
    EXPECT_EQ(values(7), (std::vector<std::string>{"", "GREEN"}));
}

// A renamed value replaces the whole text of a goods value holding it: a continuation the row
// carried beyond its first part (written when the definition was wider) does not stay behind
// the new text.
TEST_F(Dictionaries, ARenameReplacesTheWholeStoredText) {
    add_value(7, "RED");
    add_goods_value("1", "1", 7, "S", 20, 0, padr("RED", 100) + "DISH TONES");
    Value tekst("RED");
    keys().key(K_F4).key(K_CTRL_Y).type("CRIMSON").key(K_ENTER);
    for (int i = 0; i < 6; ++i) keys().key(K_CTRL_ENTER);
    keys().key(K_ESC);
    goods::slow_dod(tekst, 7, Value("Kolor"), 20);
    const auto r = rows("materdod", {"wartosc", "wart_dod"});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].at("wartosc"), "CRIMSON");
    EXPECT_EQ(r[0].at("wart_dod"), "");
}

TEST_F(Dictionaries, ValuesDifferingInLetterCaseOnlyStayApart) {
    add_value(7, "RED");
    add_value(7, "red");
    add_goods_value("1", "1", 7, "S", 20, 0, "RED");
    add_goods_value("1", "2", 7, "S", 20, 0, "red");
    add_goods_value("1", "3", 7, "S", 20, 0, "RED");
    // F4 on RED: renamed Red; the rows keep their key, and the row of "red" is not RED's.
    Value tekst("RED");
    keys().key(K_F4).key(K_CTRL_Y).type("Red").key(K_ENTER);
    for (int i = 0; i < 6; ++i) keys().key(K_CTRL_ENTER);
    keys().key(K_ESC);
    EXPECT_FALSE(goods::slow_dod(tekst, 7, Value("Kolor"), 20));
    EXPECT_EQ(values(7), (std::vector<std::string>{"", "Red", "red"}));
    EXPECT_EQ(goods_values(), (std::vector<std::string>{"1/7=Red", "2/7=red", "3/7=Red"}));
    // Del on Red: its rows go, the row of "red" stays.
    Value again("Red");
    keys().key(K_DEL).key('T');
    for (int i = 0; i < 6; ++i) keys().key(K_CTRL_ENTER);
    keys().key(K_ESC);
    EXPECT_FALSE(goods::slow_dod(again, 7, Value("Kolor"), 20));
    EXPECT_EQ(values(7), (std::vector<std::string>{"", "red"}));
    EXPECT_EQ(goods_values(), std::vector<std::string>{"2/7=red"});
}

class Pkwiu : public GoodsDataTest {
  protected:
    void SetUp() override {
        GoodsDataTest::SetUp();
        ASSERT_TRUE(db::_open_set("PKWIU", "S"));
        add_code("10.1", "Mie`so");
        add_code("45.2", std::string(56, 'o'));
    }
    void add_code(const std::string& code, const std::string& opis) {
        append("pkwiu", [&](db::WorkArea& w) {
            db::put_field(w, "pkwiu", Value(code));
            db::put_field(w, "opis", Value(opis));
        });
    }
};

TEST_F(Pkwiu, CodeChecksDescriptionAndCardLookUp) {
    db::WorkArea& w = area("pkwiu");
    db::areas().select_area(w.number());
    w.go_top();  // 10.1
    struct Case {
        const char* code;
        bool nowy;
        bool ok;
        const char* message;
    } cases[] = {{"", true, false, "Symbol PKWiU nie może być pusty !"},
                 {"45.2", true, false, "Podany identyfiaktor PKWiU już istnieje !"},
                 {"45.2", false, false, "Podany identyfiaktor PKWiU już istnieje !"},
                 {"10.1", false, true, ""},
                 {"77", true, true, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        app_testing::ScreenShot shot;
        if (!c.ok) keys().action(shot.take()).key(K_ENTER);
        EXPECT_EQ(goods::ok_pkwiu(Value(c.code), c.nowy), c.ok);
        if (!c.ok) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos);
        }
        EXPECT_EQ(rtrim(db::field_text(w, "pkwiu")), "10.1");
    }
    w.skip();
    EXPECT_EQ(goods::oppkwiu(), std::string(52, 'o') + "...");

    const uint32_t card = append("stan_mag", [](db::WorkArea& s) {
        db::put_field(s, "przeds", Value("0001"));
        db::put_field(s, "zaklad", Value("1"));
        db::put_field(s, "filt", Value("11"));
        db::put_field(s, "material", Value("A"));
        db::put_field(s, "magazyn", Value(1));
        db::put_field(s, "pkwiu", Value("10.1"));
    });
    (void)card;
    memvar::declare_public("sp_ceny") = Value(false);
    EXPECT_EQ(rtrim(goods::daj_pkwiu(Value("A"), Value(12.5), Value(1))), "10.1");
    EXPECT_EQ(goods::daj_pkwiu(Value("B"), Value(0), Value(1)),
              std::string(db::field_width(area("stan_mag"), "pkwiu"), ' '));
}

TEST_F(Pkwiu, PickerStartsNearTheCodeAndChooses) {
    db::_close_set("PKWIU");
    Value code("99");  // past every code: the last one
    keys().key(K_ENTER);
    EXPECT_TRUE(goods::tbpkwiu(code, true));
    EXPECT_EQ(rtrim(code.str()), "45.2");
    keys().key(K_ESC);
    EXPECT_FALSE(goods::tbpkwiu(code, true));
    EXPECT_FALSE(db::_test_open("PKWIU"));
}

// The line under the picker's headings tees down into the line between its two columns.
TEST_F(Pkwiu, TheHeadingLineTeesDownIntoTheColumns) {
    db::_close_set("PKWIU");
    Value code("");
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ESC);
    EXPECT_FALSE(goods::tbpkwiu(code, true));
    EXPECT_NE(shot.text.find("─┬─"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("┼"), std::string::npos) << shot.text;
}

// A search text past the last code stands on the last code (45.2): the dictionary holds codes,
// so the new-code form does not open by itself and the dictionary is not closed as empty.
TEST_F(Pkwiu, ASearchPastTheLastCodeStandsOnTheLastCode) {
    db::_close_set("PKWIU");
    for (const char* typed : {"9", "Z", "45.3"}) {
        SCOPED_TRACE(typed);
        Value code("");  // the first code
        keys().type(typed).key(K_ENTER);
        EXPECT_TRUE(goods::tbpkwiu(code, true));
        EXPECT_EQ(rtrim(code.str()), "45.2");
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace

namespace {

// F6 prints the values of the one dictionary through the report generator.
TEST_F(Dictionaries, Goods2PrintListsTheValuesOfTheDictionary) {
    add_value(7, "RED");
    add_value(7, "BLUE");
    add_value(8, "OTHER");
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Value tekst("RED");
    // F6, then the generator runs (F10) to a file: the device menu's third entry and its name.
    keys().key(K_F6).key(K_F10).keys({K_DOWN, K_DOWN, K_ENTER});
    keys().type("slow.txt").key(K_ENTER);
    keys().key(0);  // the report's progress bar looks no further ahead
    keys().key(K_ESC);
    EXPECT_FALSE(goods::slow_dod(tekst, 7, Value("Kolor"), 20));
    std::string got;
    EXPECT_TRUE(fs::readfile(
        tk::report_folder().empty() ? "slow.txt" : tk::report_folder() + "/slow.txt", got));
    std::filesystem::current_path(here);
    EXPECT_NE(got.find("BLUE"), std::string::npos) << got;
    EXPECT_NE(got.find("RED"), std::string::npos) << got;
    EXPECT_EQ(got.find("OTHER"), std::string::npos) << got;
    EXPECT_EQ(tekst.str(), "RED");
}

}  // namespace
