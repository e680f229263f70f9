// The goods card's identity checks: the goods code, name, purchase price, warehouse, currency
// and main barcode, each through a table of cases on a real register.
#include "card_fixture.h"

using namespace card_testing;
using platform::Value;
namespace term = platform::term;

namespace {

// Each test fills the form variables, queues the keys for the windows it expects, calls one check
// and compares its verdict. The closing test for no pending keys shows that the expected windows
// did open and took their keys.
class IdentityChecks : public CardTest {};

TEST_F(IdentityChecks, GoodsCode) {
    card("MLEKO", 1, 5.00);
    // The register stands on this card before each call. The check has to search for duplicates
    // and still leave the register here, which the last assertion of the loop verifies.
    const uint32_t ser = card("SER", 2, 0);
    struct Case {
        const char* name;
        bool cards;  // sp_ceny
        std::string code;
        double cena;
        Value czy_nowy;
        Value aNewTowar;
        bool ok;
        const char* message;
    };
    // A proposal holds the code, warehouse and name. With warehouse 2 proposed, the taken code
    // MLEKO passes, because its only card is in warehouse 1; the variant with a fifth element of
    // true is refused like any other duplicate.
    const Value proposed2 = Value::array({Value("MLEKO"), Value(2), Value("Mleko"), Value("")});
    const Value proposed2_fixed =
        Value::array({Value("MLEKO"), Value(2), Value("Mleko"), Value(""), Value(true)});
    // Without card mode the code alone must be unique. In card mode code and price count together:
    // MLEKO exists at 5.00, so a price of 6 passes and a price of 5 is refused.
    const Case cases[] = {
        {"blank", false, "", 0, Value(true), {}, false, "oraz 'Nazwa'"},
        {"spaces", false, "   ", 0, Value(true), {}, false, "oraz 'Nazwa'"},
        {"leading space", false, " ABC", 0, Value(true), {}, false, "znakiem SPACJA"},
        {"unique", false, "JOGURT", 0, Value(true), {}, true, nullptr},
        {"taken, history", false, "MLEKO", 0, Value(true), {}, false, "materialu"},
        {"taken, other warehouse proposed", false, "MLEKO", 0, Value(true), proposed2, true,
         nullptr},
        {"taken, proposal fixed", false, "MLEKO", 0, Value(true), proposed2_fixed, false,
         "materialu"},
        {"cards, other price", true, "MLEKO", 6, Value(true), {}, true, nullptr},
        {"cards, same price", true, "MLEKO", 5, Value(true), {}, false, "o takiej cenie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card_mode(c.cards);
        // The code goes into get_mater after the form is filled, padded to 13 characters, so that
        // the check sees it at that width.
        form(c.code.c_str(), c.cena);
        set("get_mater", Value(platform::padr(c.code, 13)));
        stan().go_to(ser);
        stock_testing::ScreenShot shot;
        // The shot is queued ahead of Enter, so it is taken while the message window is still
        // open; Enter then closes it. Accepted codes get no keys.
        if (!c.ok) keys().action(shot.take()).key(term::K_ENTER);
        EXPECT_EQ(goods::ok_skrot(Value(), c.czy_nowy, c.aNewTowar), c.ok);
        if (c.message) {
            EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(stan().recno(), ser);
    }
}

// With the new-card argument false and the register standing on MLEKO itself, the record found
// under the code is the edited one and must not be refused.
TEST_F(IdentityChecks, AnEditedCardIsNotItsOwnDuplicate) {
    const uint32_t k = card("MLEKO", 1);
    stan().go_to(k);
    form("MLEKO");
    EXPECT_TRUE(goods::ok_skrot(Value(), Value(false)));
}

// These messages only warn: the code has three letters, two Enters answer two windows, and the
// verdict is still true.
TEST_F(IdentityChecks, ExportLettersWarnOncePerCharacter) {
    set("p_pol", Value(4));
    form("");
    set("get_mater", Value(platform::padr("ZOX", 13)));  // two letters of the standard
    keys().key(term::K_ENTER).key(term::K_ENTER);
    EXPECT_TRUE(goods::ok_skrot(Value(), Value(true)));
    EXPECT_EQ(keys().pending(), 0u);
}

// A zero price passes for group "u" but not for "t", and a negative one is refused even for "u".
// Replacing an old price of 5 with 7 asks first: "N" refuses and puts 5 back into get_cena, "T"
// keeps 7. With an old price of 0 there is no question.
TEST_F(IdentityChecks, PurchasePrice) {
    struct Case {
        double cena, old;
        const char* grupa;
        int answer;  // 0 none, 'T' yes, 'N' no
        bool ok;
        double after;
    } cases[] = {
        {0, 0, "u", 0, true, 0}, {0, 0, "t", 0, false, 0},   {-1, 0, "u", 0, false, -1},
        {7, 0, "t", 0, true, 7}, {7, 5, "t", 'N', false, 5}, {7, 5, "t", 'T', true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cena) + " " + c.grupa);
        form("X", c.cena);
        set("old_cena", Value(c.old));
        set("symb_grupy", Value(c.grupa));
        // A refusal without a question shows a message that needs Enter. A refusal by "N" needs
        // that one key and nothing after it.
        if (!c.ok && c.answer == 0) keys().key(term::K_ENTER);
        if (c.answer) keys().type(std::string(1, static_cast<char>(c.answer)));
        EXPECT_EQ(goods::ok_cena(), c.ok);
        EXPECT_EQ(platform::memvar::num("get_cena"), c.after);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// MLEKO already has a card in warehouse 1, so only warehouse 2 is free. It is refused all the same
// when the selection, written as three-character numbers, lists just 1 and 3.
TEST_F(IdentityChecks, WarehouseOfTheCard) {
    card("MLEKO", 1);
    struct Case {
        int mag;
        const char* selection;
        bool ok;
    } cases[] = {{1, "wszystkie", false}, {2, "wszystkie", true}, {2, "  1  3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mag);
        form("MLEKO", 0, c.mag);
        set("filt_o_mag", Value(c.selection));
        if (!c.ok) keys().key(term::K_ENTER);
        EXPECT_EQ(goods::ok_mag(14, 59, 1, true, true), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// Surrounding spaces do not matter, and both PLN and PLZ pass, while a two-letter or empty symbol
// is refused. The last argument must stay true whatever the verdict.
TEST_F(IdentityChecks, Currency) {
    struct Case {
        const char* symbol;
        bool ok;
    } cases[] = {{"PLN", true}, {"PLZ", true}, {" PLN ", true}, {"EU", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbol);
        Value w(c.symbol), akt(true);
        if (!c.ok) keys().key(term::K_ENTER);
        EXPECT_EQ(goods::ok_wal(false, w, Value("PLN"), true, akt), c.ok);
        EXPECT_TRUE(akt.log());
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// The sp_kodp_un setting decides how strict the check is: 1 checks nothing, 2 refuses a code held
// by another goods item, 3 refuses one held by the same goods item as well. So MLEKO may reuse the
// code of its card in warehouse 2 under 2, but not under 3.
TEST_F(IdentityChecks, MainBarcode) {
    card("MLEKO", 1, 0, 0, {{"kodpaskowy", Value("5900000000017")}});
    card("MLEKO", 2, 0, 0, {{"kodpaskowy", Value("5900000000024")}});
    add("kodykres", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"material", Value("MLEKO")},
                     {"magazyn", Value(1)},
                     {"kodpaskowy", Value("5900000000031")}});
    card("SOK", 1, 0, 0, {{"kodpaskowy", Value("ABC-1")}});
    struct Case {
        int un;
        bool k128;
        const char* kod;
        const char* material;
        int warnings;  // message windows that only warn
        bool ok;
    } cases[] = {
        {1, false, "5900000000017", "SER", 0, true},    // no control
        {2, false, "5900000000017", "SER", 0, false},   // another goods item's main code
        {2, false, "5900000000024", "MLEKO", 0, true},  // the same goods item elsewhere
        {2, false, "5900000000031", "MLEKO", 0, true},  // its own additional code
        {2, false, "5900000000031", "SER", 0, false},   // another goods item's additional code
        {3, false, "5900000000031", "MLEKO", 0, false},
        {3, false, "5900000000024", "MLEKO", 0, false},
        {2, false, "ABCDEFGH", "SER", 0, true},       // no digits: not checked
        {2, true, "5900000000017", "SER", 0, false},  // Code 128 goes through the rules
        {2, false, "1234567890", "SER", 1, true},     // 10 digits: a warning
        {3, false, "", "SER", 0, true},
        {3, false, "5900000", "SER", 0, true},  // the beginning of another code is another code
        {2, true, "ABC-1", "SER", 0, false},    // letters: found through the index's key form
        {3, true, "ABC-1", "SER", 0, false},
        {2, true, "abc-1", "SER", 0, true},  // another letter case is another code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kod) + " " + std::to_string(c.un));
        set("sp_kodp_un", Value(c.un));
        set("sp_kod128", Value(c.k128));
        Value kod(c.kod);
        // One Enter for each warning and one more for a refusal: the ten-digit code passes after a
        // single Enter, and a refused code with no warnings also takes one.
        for (int i = 0; i < c.warnings + (c.ok ? 0 : 1); ++i) keys().key(term::K_ENTER);
        EXPECT_EQ(goods::ok_kod_pas(kod, true, c.material), c.ok);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
