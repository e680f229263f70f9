// The recipe register's data: the work table of recipe products built from the goods cards,
// the refusal of a second recipe for a product, the checks of a new component (a double line,
// a component realised during sale, the product itself, a loop through the component's own
// recipe), the realisation type chosen and checked, and the deletion of a recipe's lines.
#include "platform/term/keys.h"
#include "stock_engine_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;

namespace {

std::string number(int n) {
    return platform::padl(std::to_string(n), 10);
}

class RecipeRegister : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        set("p_przds", Value("0001"));
        set("p_zkld", Value("1"));
        a_ = card("A", 1, 0, 0, {{"skladniki", Value(number(1))}, {"typ_rec", Value(1)}});
        b_ = card("B", 1, 0, 0, {{"skladniki", Value(number(2))}, {"typ_rec", Value(1)}});
        c_ = card("C", 1, 0, 0);
        s_ = card("S", 1, 0, 0, {{"skladniki", Value(number(3))}, {"typ_rec", Value(2)}});
        a2_ = card("A", 2, 0, 0);
        line(1, "C", 1, 2);
        line(2, "A", 1, 1);  // B is made of A
        line(3, "C", 1, 1);
        // Deleted records are hidden, as the program's start-up sets.
        deleted_was_ = db::set_deleted(true);
    }
    void TearDown() override {
        db::set_deleted(deleted_was_);
        EngineTest::TearDown();
    }
    bool deleted_was_ = false;
    void line(int recipe, const char* mat, int mag, double per_unit) {
        add("skladnik", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"skladniki", Value(number(recipe))},
                         {"material", Value(mat)},
                         {"magazyn", Value(mag)},
                         {"ilosc", Value(per_unit)}});
    }
    // baza on the product's row, STAN_MAG on the card given.
    void on(const char* product, uint32_t card_rec) {
        db::WorkArea& b = area("baza");
        for (b.go_top(); !b.eof(); b.skip(1))
            if (platform::alltrim(db::field_text(b, "material")) == product) break;
        area("stan_mag").go_to(card_rec);
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        db::WorkArea& b = area("baza");
        for (b.go_top(); !b.eof(); b.skip(1))
            out.push_back(platform::alltrim(db::field_text(b, "material")) + " " +
                          platform::alltrim(db::field_text(b, "skladniki")) + " " +
                          platform::alltrim(platform::str(db::field_num(b, "typ_rec"), 1)));
        return out;
    }
    uint32_t a_ = 0, b_ = 0, c_ = 0, s_ = 0, a2_ = 0;
};

TEST_F(RecipeRegister, TheWorkTableHoldsTheCardsWithARecipe) {
    ASSERT_TRUE(stock::przep_rec());
    EXPECT_EQ(rows(), (std::vector<std::string>{"A 1 1", "B 2 1", "S 3 2"}));
    EXPECT_EQ(stock::ile_skladnikow(Value(number(1))), 1);
    EXPECT_EQ(stock::ile_skladnikow(Value(number(9))), 0);
    EXPECT_EQ(stock::ile_skladnikow(Value()), 0);
}

TEST_F(RecipeRegister, ASecondRecipeForTheSameCardIsRefused) {
    ASSERT_TRUE(stock::przep_rec());
    area("stan_mag").go_to(a_);
    EXPECT_FALSE(stock::spr_prod());
    area("stan_mag").go_to(a2_);  // the same goods in another warehouse
    EXPECT_TRUE(stock::spr_prod());
}

TEST_F(RecipeRegister, ANewComponentIsCheckedAgainstTheRecipeAndItsOwnRecipe) {
    ASSERT_TRUE(stock::przep_rec());
    struct Case {
        const char* name;
        const char* product;
        uint32_t* component;
        bool ok;
        bool waits = false;  // the message waits for a key
    };
    const Case cases[] = {
        {"already a line", "A", &c_, false},
        {"realised during sale", "A", &s_, false},
        {"the product itself", "A", &a_, false, true},
        {"its own recipe holds the product", "A", &b_, false, true},
        {"the product in another warehouse", "C", &a2_, true},
        {"no recipe of its own", "B", &c_, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on(c.product, *c.component);
        if (std::string(c.product) == "C") {
            // C has no recipe: stand on B's row, whose recipe lacks A in warehouse 2.
            on("B", *c.component);
        }
        if (c.waits) keys().key(platform::term::K_ENTER);
        db::WorkArea& b = area("baza");
        EXPECT_EQ(stock::spr_skl(db::field_text(b, "material"), db::field_num(b, "magazyn")), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(RecipeRegister, TheRealisationTypeIsChosenAndChecked) {
    using namespace platform::term;
    ASSERT_TRUE(stock::przep_rec());
    struct Case {
        const char* name;
        uint32_t* card;
        std::vector<int> keys;
        Value copied;
        bool ok;
        double typ;
    };
    lot("C", 1, 2.0, 1, 1);
    line(4, "C", 1, 1);
    line(4, "B", 1, 1);
    const Case cases[] = {
        {"the first type proposed", &a2_, {K_ENTER}, Value(), true, 1},
        {"during sale, no lots", &a2_, {K_SPACE, K_ENTER}, Value(), true, 2},
        {"during sale with a lot", &c_, {K_SPACE, K_ENTER}, Value(), false, 2},
        {"during an issue, a copy of two lines",
         &a2_,
         {K_SPACE, K_SPACE, K_ENTER},
         Value(number(4)),
         false,
         3},
        {"cancelled", &a2_, {K_SPACE, K_SPACE, K_SPACE, K_ENTER}, Value(), false, 0},
        {"Esc", &a2_, {K_ESC}, Value(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area("stan_mag").go_to(*c.card);
        for (int k : c.keys) keys().key(k);
        Value typ(1);
        EXPECT_EQ(stock::wybor_typu(typ, Value(true), c.copied), c.ok);
        if (c.ok) {
            EXPECT_EQ(typ.as_num(), c.typ);
        }
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The chooser is one option field under its own key help: SPACE moves to the next way of
// realisation, Ctrl+W takes it.
TEST_F(RecipeRegister, TheRealisationTypeIsAnOptionFieldChangedWithSpace) {
    using namespace platform::term;
    ASSERT_TRUE(stock::przep_rec());
    area("stan_mag").go_to(a2_);
    std::string shown;
    keys().action([&] { shown = platform::term::screen_text(); });
    keys().keys({K_SPACE, K_SPACE, K_CTRL_W});
    Value typ(1);
    EXPECT_TRUE(stock::wybor_typu(typ, Value(true), Value()));
    EXPECT_EQ(typ.as_num(), 3);
    EXPECT_NE(shown.find("Sposób realizacji receptury"), std::string::npos) << shown;
    EXPECT_NE(shown.find("F2-Lista,↑↓-Wybór pozycji,←→SPACE-Zmiana,Ctrl_W/Enter-Wybór,"
                         "Esc-Rezygnacja"),
              std::string::npos)
        << shown;
    EXPECT_EQ(keys().pending(), 0u);
}

// The register as the operator runs it: Enter opens the components of A's recipe, Enter edits
// its line C (2 per unit) to 5, the form taken with Enter; Esc closes the window and the
// register. The line is written, A's card marked as changed.
TEST_F(RecipeRegister, TheRegisterEditsAComponentsQuantity) {
    using namespace platform::term;
    change(a_, {{"stat_kwar", Value("X")}, {"imp_status", Value(7)}});
    std::string form;
    keys().pause();  // the build of the work table looks for Esc
    keys().keys({K_ENTER, K_ENTER});
    keys().action([&] { form = platform::term::screen_text(); });
    keys().type("5").key(K_ENTER).key(K_ENTER);
    keys().keys({K_ESC, K_ESC});
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<stock::RecipeLine> lines = stock::recipe_lines(number(1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(platform::alltrim(lines[0].material), "C");
    EXPECT_EQ(lines[0].ilosc, 5);
    db::WorkArea& s = area("stan_mag");
    s.go_to(a_);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "stat_kwar")), "");
    EXPECT_EQ(db::field_num(s, "imp_status"), db::get_import(false));
    EXPECT_EQ(stock::recipe_lines(number(2)).size(), 1u);
    // Each value one column after its label.
    EXPECT_NE(form.find("═Składnik═"), std::string::npos) << form;
    EXPECT_NE(form.find("║ Materiał: C "), std::string::npos) << form;
    EXPECT_NE(form.find("║ Numer magazynu:   1 "), std::string::npos);
    EXPECT_NE(form.find("║ Ilość:      2.000 "), std::string::npos);
}

// Del on B's row, confirmed: B's lines go, its card loses its recipe number and type; the
// recipes of A and S stay.
TEST_F(RecipeRegister, TheRegisterDeletesTheRecipeUnderTheCursor) {
    using namespace platform::term;
    keys().pause().keys({K_DOWN, K_DEL, 'T', K_ESC});
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(stock::ile_skladnikow(Value(number(2))), 0);
    db::WorkArea& s = area("stan_mag");
    s.go_to(b_);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "skladniki")), "");
    EXPECT_EQ(db::field_num(s, "typ_rec"), 0);
    EXPECT_EQ(db::field_num(s, "imp_status"), db::get_import(false));
    s.go_to(a_);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "skladniki")), "1");
    EXPECT_EQ(stock::ile_skladnikow(Value(number(1))), 1);
    EXPECT_EQ(stock::ile_skladnikow(Value(number(3))), 1);
}

// Del on a line of a recipe of two: the line goes, the window stays on the other one and the
// product's card is marked.
TEST_F(RecipeRegister, TheComponentsWindowDeletesOneLineOfTwo) {
    using namespace platform::term;
    line(1, "S", 1, 4);
    change(a_, {{"stat_kwar", Value("X")}});
    keys().pause().keys({K_ENTER, K_DEL, 'T', K_ESC, K_ESC});
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<stock::RecipeLine> lines = stock::recipe_lines(number(1));
    ASSERT_EQ(lines.size(), 1u);
    db::WorkArea& s = area("stan_mag");
    s.go_to(a_);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "stat_kwar")), "");
}

// Del on the only line of a recipe: the line goes and the window closes; the recipe, now
// without lines, is a change of the product's recipe like any other, so its card carries the
// change marks the suite's other modules read (they would keep the deleted component).
TEST_F(RecipeRegister, DeletingARecipesLastLineMarksTheProductsCard) {
    using namespace platform::term;
    change(a_, {{"stat_kwar", Value("X")}, {"imp_status", Value(7)}});
    keys().pause().keys({K_ENTER, K_DEL, 'T', K_ESC});
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(stock::recipe_lines(number(1)).empty());
    db::WorkArea& s = area("stan_mag");
    s.go_to(a_);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "skladniki")), "1");  // the recipe stays
    EXPECT_EQ(platform::alltrim(db::field_text(s, "stat_kwar")), "");
    EXPECT_EQ(db::field_num(s, "imp_status"), db::get_import(false));
}

// Alt+F4 writes the recipe's remark into the product's card: a change of the card, which carries
// the change marks the suite's other modules read.
TEST_F(RecipeRegister, TheRecipesRemarkWrittenMarksTheProductsCard) {
    using namespace platform::term;
    change(a_, {{"stat_kwar", Value("X")}, {"imp_status", Value(7)}});
    keys().pause().key(K_ALT_F4).type("Na zamowienie").keys({K_ENTER, K_ESC});
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& s = area("stan_mag");
    s.go_to(a_);
    EXPECT_EQ(platform::alltrim(db::field_text(s, "uwagi")).rfind("Na zamowienie", 0), 0u)
        << db::field_text(s, "uwagi");
    EXPECT_EQ(platform::alltrim(db::field_text(s, "stat_kwar")), "");
    EXPECT_EQ(db::field_num(s, "imp_status"), db::get_import(false));
}

// An empty register asks at once to define a recipe, even at the lowest question level; a
// definition left in the goods list asks again, and no closes the register.
TEST_F(RecipeRegister, AnEmptyRegisterAsksAgainAfterADefinitionThatDidNotComeAbout) {
    using namespace platform::term;
    for (uint32_t* r : {&a_, &b_, &s_}) change(*r, {{"skladniki", Value(std::string(10, ' '))}});
    int asked = 0;
    auto look = [&] {
        if (platform::term::screen_text().find("Nie stworzono jeszcze żadnej receptury !") !=
            std::string::npos)
            ++asked;
    };
    keys().pause().action(look).key('T');  // define
    keys().key(K_ESC);                     // nothing picked in the goods list
    keys().action(look).key('N');          // asked again: no
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(asked, 2);
}

// The first recipe of an empty register shows in the register as soon as it is made: the
// goods list's first card A, realised during an internal receipt, its components window left
// without a line.
TEST_F(RecipeRegister, TheFirstRecipeShowsAtOnce) {
    using namespace platform::term;
    for (uint32_t* r : {&a_, &b_, &s_}) change(*r, {{"skladniki", Value(std::string(10, ' '))}});
    std::string shown;
    {
        db::WorkArea& skl = area("skladnik");
        db::AreaGuard g(skl.number());
        for (skl.go_top(); !skl.eof(); skl.skip(1)) {
            ASSERT_TRUE(db::_rec_lock());
            skl.delete_record();
            db::_db_unlock(0);
        }
    }
    keys().pause().key('T');  // define
    keys().key(K_ENTER);      // the first card of the goods list
    keys().key(K_ENTER);      // realised during an internal receipt
    keys().key('N');          // no component now: the window closes
    keys().action([&] { shown = platform::term::screen_text(); }).key(K_ESC);
    stock::recepta();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Towar A"), std::string::npos) << shown;
    db::WorkArea& s = area("stan_mag");
    s.go_to(a_);
    EXPECT_EQ(db::field_text(s, "skladniki"), number(1));
    EXPECT_EQ(db::field_num(s, "typ_rec"), 1);
}

// A recipe number is never one already in use: while this station's register was open
// (its work table knowing the numbers 1 to 3), another station gave C the recipe 4 with a
// line and D the recipe 5 still without lines. The new recipe of A in warehouse 2 takes 6,
// so that neither C's line nor lines entered later for D become A's components.
TEST_F(RecipeRegister, ANewRecipeTakesANumberNoOtherStationUses) {
    using namespace platform::term;
    const uint32_t d = card("D", 1, 0, 0);
    ASSERT_TRUE(stock::przep_rec());
    change(c_, {{"skladniki", Value(number(4))}, {"typ_rec", Value(1)}});
    line(4, "S", 1, 1);
    change(d, {{"skladniki", Value(number(5))}, {"typ_rec", Value(1)}});
    on("A", a_);
    db::areas().select_area(area("baza").number());
    keys().key(K_DOWN);   // A in warehouse 2, under A in warehouse 1 in the goods list
    keys().key(K_ENTER);  // picked
    keys().key(K_ENTER);  // realised during an internal receipt
    keys().key('N');      // no component now
    ASSERT_TRUE(stock::dodac());
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& s = area("stan_mag");
    s.go_to(a2_);
    EXPECT_EQ(db::field_text(s, "skladniki"), number(6));
    s.go_to(c_);
    EXPECT_EQ(db::field_text(s, "skladniki"), number(4));
    EXPECT_EQ(stock::ile_skladnikow(Value(number(4))), 1);
    EXPECT_EQ(stock::ile_skladnikow(Value(number(6))), 0);
}

// F4 on a recipe without a type, as the operator gives one: "Chcesz zmienic` typ receptury ?"
// yes, SPACE to the type, Enter, then the components window opens and Esc closes it and the
// register. Only the product's card and its row take the type, marked as changed; its lines
// stay, and the row shows the type at once. A recipe realised during an internal issue books every
// line at the product's whole price, so it takes that type only with one line: T's recipe of two
// lines is refused it with the message of a copied recipe and keeps no type, U's of one line takes
// it, and T takes the first type.
TEST_F(RecipeRegister, ARecipeWithoutATypeTakesTheTypeItsLinesAllow) {
    using namespace platform::term;
    struct Case {
        const char* name;
        const char* product;
        int spaces;  // from no type: 1, 2 or 3
        double typ;  // the card's type afterwards
    };
    const uint32_t t = card("T", 1, 0, 0, {{"skladniki", Value(number(7))}, {"typ_rec", Value(0)}});
    const uint32_t u = card("U", 1, 0, 0, {{"skladniki", Value(number(8))}, {"typ_rec", Value(0)}});
    line(7, "C", 1, 2);
    line(7, "A", 2, 1);
    line(8, "C", 1, 3);
    const Case cases[] = {
        {"two lines, during an internal issue", "T", 3, 0},
        {"one line, during an internal issue", "U", 3, 3},
        {"two lines, during an internal receipt", "T", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t rec = std::string(c.product) == "T" ? t : u;
        change(rec, {{"stat_kwar", Value("X")}, {"imp_status", Value(7)}});
        keys().pause();
        for (char ch : std::string(c.product)) keys().key(ch);  // the search finds its row
        keys().keys({K_RIGHT, K_RIGHT, K_RIGHT, K_F4, 'T'});
        for (int i = 0; i < c.spaces; ++i) keys().key(K_SPACE);
        keys().key(K_ENTER);
        if (c.typ == 0) keys().key(K_ENTER);  // the refusal, read
        std::string shown;
        keys().key(K_ESC).action([&] { shown = platform::term::screen_text(); }).key(K_ESC);
        stock::recepta();
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& s = area("stan_mag");
        s.go_to(rec);
        EXPECT_EQ(db::field_num(s, "typ_rec"), c.typ);
        EXPECT_EQ(platform::alltrim(db::field_text(s, "stat_kwar")), c.typ != 0 ? "" : "X");
        EXPECT_EQ(db::field_num(s, "imp_status"), c.typ != 0 ? db::get_import(false) : 7);
        EXPECT_EQ(stock::ile_skladnikow(Value(number(7))), 2);
        EXPECT_EQ(stock::ile_skladnikow(Value(number(8))), 1);
        // The row shows the type given as soon as the components window closes.
        const char* shown_type = c.typ == 3   ? "│ w trakcie 'Ww'"
                                 : c.typ == 1 ? "│ w trakcie 'Pw'"
                                              : "";
        if (*shown_type) {
            EXPECT_NE(shown.find(shown_type), std::string::npos) << shown;
        }
    }
}

TEST_F(RecipeRegister, DeletingARecipesLinesLeavesTheOthers) {
    line(1, "S", 1, 4);
    ASSERT_TRUE(stock::przep_rec());
    on("A", a_);
    ASSERT_TRUE(stock::kas_sklad());
    EXPECT_EQ(stock::ile_skladnikow(Value(number(1))), 0);
    EXPECT_EQ(stock::ile_skladnikow(Value(number(2))), 1);
    EXPECT_EQ(stock::ile_skladnikow(Value(number(3))), 1);
}

}  // namespace
