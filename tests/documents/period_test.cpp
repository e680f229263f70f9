/*
 * Drives the period dialog with queued keys and checks what it writes into the caller's values.
 * Keys go in before the call, because the dialog reads them while it runs. The menu offers a
 * document date, a month and a date range, in that order, and the choice comes back in tekst as D,
 * M or O. The end date check behind the range is also tested directly.
 */
#include "documents/dates_period.h"
#include "documents_fixture.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"

using namespace platform;
using namespace docs_testing;

namespace {

class Period : public DocsTest {
  protected:
    // Without the text a null pointer is passed, so end30 must keep its empty start value.
    bool ask(int x = 6, int y = 40, bool with_text = true) {
        return documents::daj_okres(x, y, data_dok, okres, od, do_, tekst, with_text ? &end30 : nullptr);
    }
    // okres starts as nil and the dates as empty, which lets a test tell a value the dialog left
    // alone from one it set.
    Value data_dok{Date{}}, okres, od{Date{}}, do_{Date{}}, tekst{""}, end30{""};
};

TEST_F(Period, ADocumentDate) {
    keys().key(term::K_ENTER).type("01032024").key(term::K_ENTER);
    EXPECT_TRUE(ask());
    EXPECT_EQ(data_dok.date(), make_date(2024, 3, 1));
    EXPECT_EQ(tekst.str(), "D");
    EXPECT_EQ(end30.str(), padr(dtoc(make_date(2024, 3, 1)), 30));
    EXPECT_TRUE(okres.is_nil());
}

TEST_F(Period, EscInTheMenuSetsNothing) {
    keys().key(term::K_ESC);
    EXPECT_FALSE(ask());
    EXPECT_EQ(tekst.str(), "");
    EXPECT_EQ(end30.str(), "");
    EXPECT_TRUE(okres.is_nil());
}

TEST_F(Period, AMonthLeavesTheDatesAlone) {
    data_dok = Value(make_date(2024, 1, 5));
    ScreenShot months;
    // The first Enter takes the second menu item and the last one accepts the month the list opens
    // on.
    keys().key(term::K_DOWN).key(term::K_ENTER).action(months.take()).key(term::K_ENTER);
    EXPECT_TRUE(ask());
    EXPECT_EQ(okres.str(), "202403");  // the working month is preselected
    EXPECT_EQ(tekst.str(), "M");
    EXPECT_EQ(end30.str(), padr("Marzec '24", 30));
    EXPECT_EQ(data_dok.date(), make_date(2024, 1, 5));
    EXPECT_TRUE(od.date().empty());
}

TEST_F(Period, ARangeIsCheckedAndEscGoesBackToTheMenu) {
    ScreenShot refused, menu_again;
    // The first range, 10 March to 1 March, is refused. Home returns to the start of the field so
    // that the new date overwrites the old one; "od" is not typed again and keeps 10 March.
    keys()
        .keys({term::K_DOWN, term::K_DOWN, term::K_ENTER})  // period
        .key(term::K_ESC)                                   // leave the form
        .action(menu_again.take())
        .key(term::K_ENTER)  // the same item is preselected
        .type("10032024")
        .key(term::K_ENTER)
        .type("01032024")
        .key(term::K_ENTER)
        .action(refused.take())
        .key(term::K_ENTER)  // closes the message; the cursor stays in "do:"
        .key(term::K_HOME)
        .type("10032024")
        .key(term::K_ENTER);
    EXPECT_TRUE(ask(6, 40, false));
    EXPECT_NE(menu_again.text.find("Podaj okres"), std::string::npos);
    EXPECT_NE(refused.text.find("Data 'od' jest p"), std::string::npos) << refused.text;
    EXPECT_EQ(od.date(), make_date(2024, 3, 10));
    EXPECT_EQ(do_.date(), make_date(2024, 3, 10));  // equal dates are accepted
    EXPECT_EQ(tekst.str(), "O");
    EXPECT_EQ(end30.str(), "");  // not asked for
}

TEST_F(Period, RangeText) {
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER}).type("01032024").key(term::K_ENTER);
    keys().type("31032024").key(term::K_ENTER);
    EXPECT_TRUE(ask());
    EXPECT_EQ(
        end30.str(),
        padr("od: " + dtoc(make_date(2024, 3, 1)) + "  do: " + dtoc(make_date(2024, 3, 31)), 30));
}

TEST_F(Period, PositionIsKeptOnTheScreen) {
    ScreenShot far, limit;
    keys().action(far.take()).key(term::K_ESC);
    EXPECT_FALSE(ask(20, 60));
    keys().action(limit.take()).key(term::K_ESC);
    EXPECT_FALSE(ask(17, 53));
    // Equal screens show that 20, 60 is pulled back to the place that 17, 53 gives.
    EXPECT_EQ(far.text, limit.text);
}

TEST_F(Period, EndDateCheck) {
    struct Case {
        Value od, to;
        bool want;
    } cases[] = {
        {Value(make_date(2024, 3, 1)), Value(make_date(2024, 3, 2)), true},
        {Value(make_date(2024, 3, 2)), Value(make_date(2024, 3, 2)), true},
        {Value(make_date(2024, 3, 3)), Value(make_date(2024, 3, 2)), false},
        {Value(make_date(2024, 3, 3)), Value(Date{}), false},
    };
    for (const Case& c : cases) {
        // A refusal shows a message that waits for a key. Were that key left unread, it would
        // spill into the next case, hence the check that none is pending.
        if (!c.want) keys().key(term::K_ENTER);
        EXPECT_EQ(documents::ok_od_do(c.od, c.to), c.want);
        EXPECT_EQ(keys().pending(), 0u);
    }
}

}  // namespace
