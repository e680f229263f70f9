// PLU numbers and fiscal names of goods cards: the proposals of both numbering routines, the
// uniqueness checks, the name counter and the names built from goods names.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;

namespace {

class PluNames : public CardTest {
  protected:
    // The PLU is stored as text right-aligned to 20 characters. A plu of 0 is therefore written as
    // a "0" after spaces, unlike a card made without the field, whose PLU stays blank.
    uint32_t with_plu(const char* mat, int mag, int plu, const char* grupa = "t",
                      const char* name = "") {
        return card(mat, mag, 0, 0,
                    {{"plu", Value(platform::padl(std::to_string(plu), 20))},
                     {"grupa", Value(grupa)},
                     {"nazwa_fis", Value(name)}});
    }
};

// last_plu proposes the number after the highest one in use, niewyk_plu the lowest free one. With
// 100 and 102 taken and a start of 100 they give 103 and 101.
TEST_F(PluNames, ProposalsOfBothNumberings) {
    struct Case {
        const char* name;
        double plu0, opak;
        std::vector<int> taken;  // goods PLUs in use in warehouse 1
        const char* grupa;
        double last, lowest;
    };
    // Numbers below the start are ignored: 57 leaves the proposal at 100. A packaging limit of 500
    // splits the range, so with 3 and 501 taken goods get 4 or 1, and packaging gets 502 from both
    // routines.
    const Case cases[] = {
        {"none in use", 0, 0, {}, "t", 1, 1},
        {"none, from 100", 100, 0, {}, "t", 100, 100},
        {"below the start", 100, 0, {57}, "t", 100, 100},
        {"above the start", 100, 0, {150}, "t", 151, 100},
        {"a run from the start", 100, 0, {100, 101, 102, 103, 104}, "t", 105, 105},
        {"a gap", 100, 0, {100, 102}, "t", 103, 101},
        {"packaging range, none", 0, 500, {}, "o", 501, 501},
        {"packaging range, goods", 0, 500, {3, 501}, "t", 4, 1},
        {"packaging range, packaging", 0, 500, {3, 501}, "o", 502, 502},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The register is emptied for each case, as PLUs left by the previous one would shift the
        // proposals.
        delete_where("stan_mag", [](platform::db::WorkArea&) { return true; });
        set("sp_plu0", Value(c.plu0));
        set("sp_pluopak", Value(c.opak));
        int i = 0;
        // A number above the packaging limit is given to a packaging card, the rest to goods: with
        // a limit of 500, 501 gets "o" and 3 gets "t".
        for (int p : c.taken)
            with_plu(std::string("T").append(std::to_string(++i)).c_str(), 1, p,
                     p > c.opak && c.opak > 0 ? "o" : "t");
        // The current card is in warehouse 2 while the proposals are made for warehouse 1, so the
        // warehouse must come from the argument. Both routines must also return to this record.
        const uint32_t at = card("BIEZACY", 2);
        stan().go_to(at);
        double n = 0;
        EXPECT_EQ(goods::last_plu(n, 1, Value(c.grupa)), c.last);
        EXPECT_EQ(n, c.last);
        n = 0;
        EXPECT_EQ(goods::niewyk_plu(n, 1, Value(c.grupa)), c.lowest);
        EXPECT_EQ(stan().recno(), at);
    }
}

TEST_F(PluNames, GoodsRangeExhausted) {
    set("sp_pluopak", Value(10));
    with_plu("A", 1, 10);
    // The limit is 10 and PLU 10 is taken, so the next goods number would be 11. Starting from 7
    // shows that the refusal also writes 0 into the variable.
    double n = 7;
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_EQ(goods::last_plu(n, 1, Value("t")), 0);
    EXPECT_EQ(n, 0);
    EXPECT_NE(shot.text.find("Przekroczony zakres PLU dla towaru: (10)"), std::string::npos);
}

TEST_F(PluNames, UniquePerWarehouseOrAcrossTheBranch) {
    for (bool per_wh : {false, true}) {
        SCOPED_TRACE(per_wh);
        // The keys of the PLU and name orders follow p_unik_plu as the cards are written.
        set("p_unik_plu", Value(per_wh));
        delete_where("stan_mag", [](platform::db::WorkArea&) { return true; });
        // The card holds PLU 5 in warehouse 1, and the first two checks ask about warehouse 2.
        // That is a conflict only when numbers are unique across the branch.
        const uint32_t a = with_plu("A", 1, 5, "t", "MLEKO:000");
        const bool conflict = !per_wh;
        if (conflict) keys().key(term::K_ENTER);
        EXPECT_EQ(goods::ok_fisk(true, 0, false, false, 2, Value(5)), !conflict);
        if (conflict) keys().key(term::K_ENTER);
        EXPECT_EQ(goods::ok_fisk(false, 0, false, false, 2, Value("MLEKO:000")), !conflict);
        // The card itself when edited is no conflict.
        EXPECT_TRUE(goods::ok_fisk(true, a, true, false, 1, Value(5)));
        // Both conflicts in one window on save, in warehouse 1 whatever the mode.
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(term::K_ENTER);
        // PLU 5 and the name are both taken in warehouse 1, yet a single Enter is queued, so the
        // two messages must share one window.
        EXPECT_FALSE(goods::unikalne(5, Value(platform::padr("MLEKO:000", 40)), 0, false, true, 1));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(shot.text.find("PLU ju"), std::string::npos);
        EXPECT_NE(shot.text.find("fiskalna ju"), std::string::npos);
        EXPECT_TRUE(goods::unikalne(6, Value(platform::padr("SER:000", 40)), 0, false, true, 1));
    }
}

// Card A has a blank PLU and a blank fiscal name. Neither may match an empty value being checked,
// or a second card without them could not be saved.
TEST_F(PluNames, CardsWithoutPluAreNoConflict) {
    card("A", 1);  // no PLU: blank
    EXPECT_TRUE(goods::ok_fisk(true, 0, false, false, 1, Value(0)));
    EXPECT_TRUE(goods::ok_fisk(true, 0, false, true, 1, Value(0)));  // adding: 0 is empty
    EXPECT_TRUE(goods::unikalne(0, Value(), 0, false, true, 1));
    EXPECT_TRUE(goods::ok_fisk(false, 0, false, true, 1, Value(platform::space(40))));
}

// Each position runs through 0-9 and then A-Z, carrying to the left: 99Z becomes 9A0 and 9ZZ
// becomes A00. A shorter text is filled up instead of advanced, so "12" gives "120"; a lower-case
// letter or an overflow after ZZZ gives "***".
TEST_F(PluNames, NameCounter) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"000", "001"}, {"998", "999"}, {"999", "99A"}, {"99Z", "9A0"}, {"9ZZ", "A00"},
                 {"0A9", "0AA"}, {"12", "120"},  {"a12", "***"}, {"ZZZ", "***"}, {"ZZY", "ZZZ"}};
    for (const Case& c : cases) EXPECT_EQ(goods::inkrstr(c.in), c.out) << c.in;
    // inkrznak changes the character in place and returns whether to carry: a space becomes '0'
    // without a carry, 'Z' wraps to '0' with one.
    char z = ' ';
    EXPECT_FALSE(goods::inkrznak(z));
    EXPECT_EQ(z, '0');
    z = 'Z';
    EXPECT_TRUE(goods::inkrznak(z));
    EXPECT_EQ(z, '0');
    EXPECT_TRUE(goods::numeryk("7"));
    EXPECT_FALSE(goods::numeryk("A"));
}

TEST_F(PluNames, NamesFromGoodsNames) {
    const uint32_t at = card("BIEZACY", 1, 0, 0, {{"nazwa_fis", Value("STARA")}});
    struct Case {
        const char* name;
        std::vector<const char*> existing;
        bool edit;
        const char* stored;
        const char* want;
    };
    // The counter continues from the highest one with the same base and a three-character ending,
    // letters ranking above digits: 99A and 999 give 99B. On editing, a stored name with the same
    // base is kept even though another card holds it too; with another base, SER:003, a new number
    // is taken, 005 after 004.
    const Case cases[] = {
        {"first", {}, false, "", "MLEKO:000"},
        {"next", {"MLEKO:000", "MLEKO:001"}, false, "", "MLEKO:002"},
        {"after 999", {"MLEKO:999"}, false, "", "MLEKO:99A"},
        {"letters after digits", {"MLEKO:99A", "MLEKO:999"}, false, "", "MLEKO:99B"},
        {"carried into the middle", {"MLEKO:9A0", "MLEKO:99Z"}, false, "", "MLEKO:9A1"},
        {"other length", {"MLEKO:0001"}, false, "", "MLEKO:000"},
        {"edit keeps", {"MLEKO:004"}, true, "MLEKO:004", "MLEKO:004"},
        {"edit renamed", {"MLEKO:004"}, true, "SER:003", "MLEKO:005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the current card survives between cases, and its own fiscal name is rewritten
        // below, so the existing names are exactly those listed in the case.
        delete_where("stan_mag", [&](platform::db::WorkArea& w) { return w.recno() != at; });
        int i = 0;
        for (const char* n : c.existing)
            with_plu(std::string("E").append(std::to_string(++i)).c_str(), 1, 0, "t", n);
        change(at, {{"nazwa_fis", Value(c.stored)}});
        stan().go_to(at);
        const std::string got = goods::fisk_name("mleko", 0, c.edit, Value(), Value(), 1);
        EXPECT_EQ(got, platform::padr(c.want, 40));
        EXPECT_EQ(stan().recno(), at);
    }
    // An empty goods name gives the card's name back.
    stan().go_to(at);
    // The expected value is read from the card, because the cases above have already replaced its
    // first name, STARA.
    EXPECT_EQ(goods::fisk_name("", 0, false, Value(), Value(), 1), text(at, "nazwa_fis"));
}

// The counter runs per warehouse when PLU numbers are unique per warehouse, across the branch
// otherwise; a packaging item's base is cut to the packaging maximum, other goods' to theirs.
TEST_F(PluNames, NameCounterScopeAndTheMaximumOfTheType) {
    // MLEKO:003 belongs to warehouse 2 and the name is built for warehouse 1. Per warehouse the
    // count starts at 000; across the branch it goes on to 004.
    for (bool per_wh : {false, true}) {
        SCOPED_TRACE(per_wh);
        set("p_unik_plu", Value(per_wh));
        delete_where("stan_mag", [](platform::db::WorkArea&) { return true; });
        with_plu("A", 2, 0, "t", "MLEKO:003");
        const uint32_t at = with_plu("B", 1, 0, "t", "");
        stan().go_to(at);
        EXPECT_EQ(goods::fisk_name("mleko", 0, false, Value(), Value(), 1),
                  platform::padr(per_wh ? "MLEKO:000" : "MLEKO:004", 40));
    }
    // The loop ends with per-warehouse numbering on, so MLEKO:003 of warehouse 2 does not count
    // and both names get 000. The base is cut to 5 characters for packaging, MLEKO, and to 8 for
    // goods, MLEKOCZE.
    const std::string name = "mlekoczekoladowe";
    EXPECT_EQ(goods::fisk_name(name, 0, false, Value(1), Value(8), 1, Value("o"), Value(5)),
              platform::padr("MLEKO:000", 40));
    EXPECT_EQ(goods::fisk_name(name, 0, false, Value(1), Value(8), 1, Value("t"), Value(5)),
              platform::padr("MLEKOCZE:000", 40));
}

}  // namespace
