// The per-document JPK parameters: the sales screen with the margin marks kept in step with the
// margin procedure, Esc leaving the values as they came, and JPK_DOK writing the marks of the
// document's direction into the saved header.
#include <gtest/gtest.h>

#include "platform/core/strings.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "tax/tax.h"
#include "tests/tax/jpk/jpk_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

class JpkDocParams : public jpk_testing::JpkTest {
  protected:
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
};

// The margin procedure chosen with Space from the one the document had; the marks follow it.
TEST_F(JpkDocParams, TheMarginMarksFollowTheProcedure) {
    struct Case {
        const char* what;
        double marza;
        int spaces;  // Space presses on the margin field: each takes the next position
        const char* marks;
        double marza_after;
        const char* marks_after;
    } cases[] = {
        {"none to used goods", 0, 1, "MPP|", 1, "MPP|MR_UZ|"},
        {"none to travel agencies", 0, 4, "MPP|", 4, "MPP|MR_T|"},
        {"works of art to travel agencies", 2, 2, "MR_UZ|EE|", 4, "EE|MR_T|"},
        {"used goods to none", 1, 4, "MR_UZ|", 0, ""},
        {"antiques kept, no second mark", 3, 0, "MR_UZ|", 3, "MR_UZ|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Value troj(false), marza(c.marza), vat_marza(0.0), marks(c.marks);
        keys().key(term::K_DOWN);
        for (int i = 0; i < c.spaces; ++i) keys().key(' ');
        keys().key(term::K_CTRL_W).type("T");
        EXPECT_TRUE(tax::jpk_par_spr(troj, marza, vat_marza, marks));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(marza.as_num(), c.marza_after);
        EXPECT_EQ(marks.as_str(), c.marks_after);
        EXPECT_EQ(vat_marza.as_num(), 0);
    }
}

TEST_F(JpkDocParams, EscLeavesTheValuesAsTheyCame) {
    Value troj(false), marza(1.0), vat_marza(250.0), marks("MR_UZ|");
    keys().key(' ').key(term::K_ESC).type("T");
    EXPECT_FALSE(tax::jpk_par_spr(troj, marza, vat_marza, marks));
    EXPECT_FALSE(troj.as_log());
    EXPECT_EQ(marza.as_num(), 1);
    EXPECT_EQ(vat_marza.as_num(), 250);
    EXPECT_EQ(marks.as_str(), "MR_UZ|");
    // Above the question level the screen leaves at once.
    set("p_query", Value(2));
    Value samo(false);
    keys().key(' ').key(term::K_CTRL_W);
    EXPECT_TRUE(tax::jpk_par_zak(samo));
    EXPECT_TRUE(samo.as_log());
}

// Enter goes from field to field and, on the last one, leaves the window as Ctrl+W does: the
// sales window without a margin (two fields) and with one (three), and the purchase window.
TEST_F(JpkDocParams, EnterOnTheLastFieldLeavesTheWindow) {
    Value troj(false), marza(0.0), vat_marza(0.0), marks("");
    keys().key(' ').key(term::K_ENTER).key(term::K_ENTER).type("T");
    EXPECT_TRUE(tax::jpk_par_spr(troj, marza, vat_marza, marks));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(troj.as_log());
    marza = Value(1.0);
    keys().key(term::K_ENTER).key(term::K_ENTER).type("250").key(term::K_ENTER).type("T");
    EXPECT_TRUE(tax::jpk_par_spr(troj, marza, vat_marza, marks));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(vat_marza.as_num(), 250);
    Value samo(false);
    keys().key(' ').key(term::K_ENTER).type("T");
    EXPECT_TRUE(tax::jpk_par_zak(samo));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(samo.as_log());
}

// JPK_DOK from the register: a sales document gets trojstr2, marza, the margin amount typed and
// the margin marks in step, and keeps its self-billing; a purchase document gets samofaktur; a
// kind missing from the kinds is said. A document with a margin opens with its own amount, and
// saving the screen unchanged keeps it.
TEST_F(JpkDocParams, TheRegisterWritesTheMarksOfTheDocumentsDirection) {
    doc("     1", "Fa ", "1/2024", 4, {{"A"}},
        {{"samofaktur", Value(true)}, {"vat_marza", Value(10.0)}, {"oz_sw_mpp", Value("MPP|")}});
    doc("     2", "Fz ", "2/2024", 4, {{"A"}});
    doc("     3", "Xx ", "3/2024", 4, {{"A"}});
    doc("     4", "Fa ", "4/2024", 4, {{"A"}},
        {{"marza", Value(1.0)}, {"vat_marza", Value(500.0)}, {"oz_sw_mpp", Value("MR_UZ|")}});
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    ASSERT_TRUE(n.seek(Value("00011     1")));
    // The flag set, the margin moved on to used goods, 500 typed as its amount, saved. The
    // amount the header held without a margin is not the margin's: the screen starts from 0.
    keys().key(' ').key(term::K_DOWN).key(' ').key(term::K_DOWN).type("500");
    keys().key(term::K_CTRL_W).type("T");
    EXPECT_TRUE(tax::jpk_dok());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_TRUE(db::field_value(n, "trojstr2").as_log());
    EXPECT_EQ(db::field_num(n, "marza"), 1);
    EXPECT_TRUE(db::field_value(n, "samofaktur").as_log());
    EXPECT_EQ(db::field_num(n, "vat_marza"), 500);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "oz_sw_mpp")), "MPP|MR_UZ|");

    ASSERT_TRUE(n.seek(Value("00011     4")));
    keys().key(term::K_CTRL_W).type("T");
    EXPECT_TRUE(tax::jpk_dok());
    EXPECT_EQ(db::field_num(n, "marza"), 1);
    EXPECT_EQ(db::field_num(n, "vat_marza"), 500);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "oz_sw_mpp")), "MR_UZ|");
    // The margin taken off: no amount and no margin mark stay.
    keys().key(term::K_DOWN).key(' ').key(' ').key(' ').key(' ').key(term::K_CTRL_W).type("T");
    EXPECT_TRUE(tax::jpk_dok());
    EXPECT_EQ(db::field_num(n, "marza"), 0);
    EXPECT_EQ(db::field_num(n, "vat_marza"), 0);
    EXPECT_EQ(platform::alltrim(db::field_text(n, "oz_sw_mpp")), "");

    ASSERT_TRUE(n.seek(Value("00011     2")));
    keys().key(' ').key(term::K_CTRL_W).type("T");
    EXPECT_TRUE(tax::jpk_dok());
    EXPECT_TRUE(db::field_value(n, "samofaktur").as_log());
    EXPECT_FALSE(db::field_value(n, "trojstr2").as_log());

    ASSERT_TRUE(n.seek(Value("00011     3")));
    keys().key(term::K_ENTER);
    EXPECT_FALSE(tax::jpk_dok());
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
