// The register's own rules: the display text of a reason and the one-basis rule of saving.
#include "platform/text/polish.h"
#include "tax/exemption/exemption_internal.h"
#include "tests/tax/exemption/exemption_fixture.h"

namespace {

using namespace zwol_testing;

using ZwolRegister = ZwolTest;

TEST_F(ZwolRegister, DisplayTextOfEachKindOfBasis) {
    // Keys sort with the blank reason first, so a walk in key order meets the rows in the order of
    // the expected texts. The padded texts must come out trimmed, and przepis 7 has no statutory
    // text, so reason 4 falls back to its directive.
    reasons({{"      "},
             {"     1", 3},
             {"     2", 0, "  art. 132 ust. 1 lit. i  "},
             {"     3", 0, "", "  ustawa o VAT, zwolnienie podmiotowe "},
             {"     4", 7, "art. 135"}});  // a przepis the program never writes
    const std::string expected[] = {
        "",
        text::_p("Ze wzgl.na nieprz.limitu wart.sprzed. w ub.roku (art.113 ust.1 i 9)"),
        "art. 132 ust. 1 lit. i",
        "ustawa o VAT, zwolnienie podmiotowe",
        "art. 135",
    };
    // reasons() closes a register it had to open, so the walk needs its own opening.
    // wysw_przepis() takes no argument and depends on the record the walk stands on.
    ASSERT_TRUE(db::_open_set("PRZ_ZWOL", "S"));
    db::WorkArea& w = area("prz_zwol");
    w.set_order(1);
    w.go_top();
    for (const std::string& e : expected) {
        ASSERT_FALSE(w.eof());
        EXPECT_EQ(tax::wysw_przepis(), e) << db::field_text(w, "prz_zwol");
        w.skip(1);
    }
}

TEST_F(ZwolRegister, OneBasisRule) {
    // Sixty spaces imitate an unfilled field, which must count as no text.
    const Value none(std::string(60, ' ')), text("art. 43 ust. 1 pkt 37");
    struct Case {
        int option;
        Value dyrektywa, inna;
        bool ok;
    };
    // The option is the stored przepis plus one: option 1 means no statutory basis and needs
    // exactly one text, while a statutory option refuses an added one.
    const Case cases[] = {
        {2, none, none, true},  {4, none, none, true},  {1, text, none, true},
        {1, none, text, true},  {1, none, none, false}, {1, text, text, false},
        {3, text, none, false}, {2, none, text, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tax::one_basis(c.option, c.dyrektywa, c.inna), c.ok)
            << c.option << " '" << c.dyrektywa.str() << "' '" << c.inna.str() << "'";
}

TEST_F(ZwolRegister, StoredOutOfRangeBasisOpensAsNoStatutoryBasis) {
    reasons({{"      "}, {"     1", 7, "", "inna"}});
    Value key("     1");
    // The editor opens on option 1: saving at once keeps the other basis and stores 0.
    keys().keys({K_F4, K_CTRL_W, K_ESC});
    // False because Esc closes the window without a choice; Ctrl+W had already written the edit.
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    std::optional<Reason> r = find(stored(), "     1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->przepis, 0);
    EXPECT_EQ(r->inna_pods, "inna");
}

}  // namespace
