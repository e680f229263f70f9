// The numbering of a new unit of measure entered in the register.
#include <gtest/gtest.h>

#include "goods/units/units_of_measure.h"
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using namespace platform::term;
using goods_testing::GoodsDataTest;

namespace {

class UnitNumbering : public GoodsDataTest {
  protected:
    static Value code(int n) { return Value(str(n, 6)); }
};

// A new unit takes the last code of the register plus one (not the count of units), right-
// aligned in the code field, and is written with an empty converted unit and factor 0; the
// converter entries of the units take no part in the numbering.
TEST_F(UnitNumbering, NewUnitTakesTheLastCodePlusOne) {
    add_unit(0, "");
    add_unit(1, "kg");
    add_unit(2, "g");
    add_unit(12, "zz");
    add_converter(12, 1, 0.5);
    add_converter(1, 2, 1000);
    Value c = code(1), n = Value(padr("kg", 10));
    keys().key(K_INS);              // p_query 1: no question
    keys().type("m").key(K_ENTER);  // the name
    keys().key('T');                // "Czy chcesz zapisac` dane ?"
    keys().key('N');                // the new unit has no converters: none added
    keys().key(K_ESC);
    EXPECT_FALSE(goods::jmbrowse(Value("edycja"), c, n));
    int found = 0;
    for (auto& r : rows("jm", {"slownik", "jm", "nazwa", "jm1", "mnoznik"})) {
        if (r["nazwa"] != "m") continue;
        ++found;
        EXPECT_EQ(r["slownik"], "");
        EXPECT_EQ(r["jm"], "13");
        EXPECT_EQ(r["jm1"], "");
        EXPECT_EQ(val(r["mnoznik"]), 0);
    }
    EXPECT_EQ(found, 1);
    db::WorkArea& jm = area("jm");
    db::areas().select_area(jm.number());
    jm.set_order(2);
    ASSERT_TRUE(jm.seek(Value(" " + code(13).str())));
    EXPECT_EQ(db::field_text(jm, "nazwa"), padr("m", 10));
    EXPECT_EQ(keys().pending(), 0u);
}

// The register opened empty (a converter entry of a unit gone does not count) asks for a unit
// at once; the first unit takes code 0, the empty unit, so the converters window the register
// moves to after the new unit refuses it.
TEST_F(UnitNumbering, TheFirstUnitOfAnEmptyRegisterIsTheEmptyUnit) {
    add_converter(5, 6, 2);
    Value c, n;
    app_testing::ScreenShot asked, refused;
    keys().action(asked.take()).key('T');  // "Czy dodac` nowa` jednostke` ?"
    keys().type("szt").key(K_ENTER);
    keys().key('T');                             // "Czy chcesz zapisac` dane ?"
    keys().action(refused.take()).key(K_ENTER);  // the converters of the empty unit refused
    keys().key(K_ESC);
    EXPECT_NO_THROW(goods::jmbrowse(Value("edycja"), c, n));  // no keys asked for past these
    EXPECT_NE(asked.text.find("Rejestr jednostek miar jest pusty !"), std::string::npos)
        << asked.text;
    EXPECT_NE(refused.text.find("dla pustej jednostki miary!"), std::string::npos) << refused.text;
    std::vector<std::string> units;
    for (auto& r : rows("jm", {"slownik", "jm", "nazwa"}))
        if (r["slownik"] != "P") units.push_back(r["jm"] + "/" + r["nazwa"]);
    EXPECT_EQ(units, std::vector<std::string>{"0/szt"});
    db::WorkArea& jm = area("jm");
    db::areas().select_area(jm.number());
    jm.set_order(2);
    EXPECT_TRUE(jm.seek(Value(" " + code(0).str())));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
