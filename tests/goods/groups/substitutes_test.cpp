#include <unistd.h>

#include <fstream>

#include "groups_fixture.h"

namespace {

using namespace groups_testing;
namespace term = platform::term;

class Substitutes : public GroupsTest {
  protected:
    void SetUp() override {
        GroupsTest::SetUp();
        add_group(3, "Trzecia");
        add_group(7, "Siodma");
        add_card("ABC", 1, 4.5);
        ASSERT_TRUE(db::_open_set("POZYCJE", "S"));
    }
    // Names the goods card as the substitute of the group.
    void set_substitute(double group, const std::string& towzast) {
        go_group(group);
        db::WorkArea& g = area("grupy");
        db::AreaGuard sel(g.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(g, "towzast", Value(towzast));
        db::_db_unlock(0);
    }
    std::string substitute(const std::string& code, double mag, double cena) {
        return platform::padr(code, 13) + platform::str(mag, 3, 0) + platform::str(cena, 13, 2);
    }
};

TEST_F(Substitutes, TheWindowStoresTheCardOfATypedCode) {
    go_group(7);
    keys().type("ABC").key(term::K_ENTER);
    goods::tow_zastep();
    go_group(7);
    EXPECT_EQ(db::field_text(area("grupy"), "towzast"), substitute("ABC", 1, 4.5));
    // The column of the register.
    EXPECT_EQ(goods::tbrtowzast(), platform::padr("ABC", 13) + ",   1");
    set("sp_ceny", Value(true));
    EXPECT_EQ(goods::tbrtowzast(),
              platform::padr("ABC", 13) + ",   1, " + platform::str(4.5, 13, 2));
    go_group(3);
    EXPECT_EQ(goods::tbrtowzast(), std::string(33, ' '));
    // Cleared and confirmed: blanks.
    go_group(7);
    keys().key(term::K_CTRL_Y).key(term::K_ENTER);
    goods::tow_zastep();
    go_group(7);
    EXPECT_EQ(db::field_text(area("grupy"), "towzast"), std::string(29, ' '));
}

// The window is centred on column 40: columns 19 to 60 without the purchase price (width 41),
// 9 to 71 with it (width 62); the texts of row 12 stand at their offsets from the left column.
TEST_F(Substitutes, TheWindowStandsCentred) {
    struct Case {
        bool ceny;
        int left;
    } cases[] = {{false, 19}, {true, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ceny);
        set("sp_ceny", Value(c.ceny));
        go_group(7);
        std::string towar, magazyn, cena;
        keys().action([&] {
            towar = term::text_at(12, c.left + 4, 6);
            magazyn = term::text_at(12, c.left + 26, 8);
            cena = term::text_at(12, c.left + 40, 5);
        });
        keys().key(term::K_ESC);
        goods::tow_zastep();
        EXPECT_EQ(towar, "Towar:");
        EXPECT_EQ(magazyn, "Magazyn:");
        if (c.ceny) {
            EXPECT_EQ(cena, "Cena:");
        }
    }
}

// A code with several goods cards opens the goods list on it; a service is not taken from the
// list, and Esc there keeps the operator in the field, Esc in the field writes nothing.
TEST_F(Substitutes, TheListDecidesAnAmbiguousCodeAndRefusesAService) {
    for (double mag : {1.0, 2.0}) {
        const uint32_t rec = add_card("USL", mag);
        db::WorkArea& s = area("stan_mag");
        s.go_to(rec);
        db::AreaGuard sel(s.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "grupa", Value("u"));
        db::_db_unlock(0);
    }
    go_group(7);
    app_testing::ScreenShot refused;
    keys().type("USL").key(term::K_ENTER);             // two cards: the list
    keys().key(term::K_ENTER);                         // the service under the cursor
    keys().action(refused.take()).key(term::K_ENTER);  // its message
    keys().key(term::K_ESC);                           // the list left: still in the field
    keys().key(term::K_ESC);                           // the window abandoned
    goods::tow_zastep();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(refused.text.find("Grupa USŁUGI - brak możliwości wyboru !"), std::string::npos)
        << refused.text;
    go_group(7);
    EXPECT_EQ(db::field_text(area("grupy"), "towzast"), std::string(29, ' '));
}

TEST_F(Substitutes, ADeletedGoodsStopsBeingASubstitute) {
    for (double n : {3.0, 7.0}) set_substitute(n, substitute("ABC", 1, 4.5));
    EXPECT_TRUE(goods::deltowzast(substitute("ABC", 1, 4.5)));
    EXPECT_EQ(column("grupy", "towzast", "zaklad", "1"),
              (std::vector<std::string>{std::string(29, ' '), std::string(29, ' ')}));
    EXPECT_TRUE(goods::deltowzast(substitute("XYZ", 1, 0)));
    expect_tags_agree("grupy");
}

TEST_F(Substitutes, ACopiedLineTakesItsFirstGroupsSubstitute) {
    add_member(3, "T");
    add_member(7, "T");
    set_substitute(7, substitute("ABC", 1, 4.5));
    append("pozycje",
           {{"material", Value(padr_code("T"))}, {"magazyn", Value(2.0)}, {"cena", Value(9.0)}});
    ASSERT_EQ(chdir(dir.c_str()), 0);
    std::ofstream("UBRETA") << "";
    set("sp_tow_wt", Value(true));
    std::string code;
    double cena = 0, mag = 0;
    // Only the first group counts, and it has none: the line's own goods.
    EXPECT_TRUE(goods::daj_tow_zast(code, cena, mag));
    EXPECT_EQ(code, padr_code("T"));
    EXPECT_EQ(mag, 2);
    // The substitute on the first group.
    add_member(1, "T");
    add_group(1, "Pierwsza");
    set_substitute(1, substitute("ABC", 1, 4.5));
    EXPECT_TRUE(goods::daj_tow_zast(code, cena, mag));
    EXPECT_EQ(code, padr_code("ABC"));
    EXPECT_EQ(cena, 4.5);
    EXPECT_EQ(mag, 1);
    set("sp_tow_wt", Value(false));
    goods::daj_tow_zast(code, cena, mag);
    EXPECT_EQ(code, padr_code("T"));
}

}  // namespace
