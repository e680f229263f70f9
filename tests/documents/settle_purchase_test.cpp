// The settlement data of a purchase: the given payment date is kept as given, and it is checked
// against the supplier's issue date, not against the document date.
#include "documents/settle_data.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

class SettlePurchase : public PostingTest {};

TEST_F(SettlePurchase, GivenDateKeptAndComparedWithTheSuppliersIssueDate) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000080")},
                     {"dokument", Value("Pz ")},
                     {"data_dok", Value(make_date(2024, 3, 20))},
                     {"data_wst", Value(make_date(2024, 3, 10))}});
    ASSERT_TRUE(seek("naglowek", "00011000080"));
    set("pik_data", Value(make_date(2024, 3, 20)));
    set("p_query", Value(1));
    Value d_plat = Value(make_date(2024, 3, 12)), forma = Value(padr("PRZELEW", 30));
    documents::SettleData s;
    s.no_empty = Value(true);
    s.czy_sprzed = Value(false);
    s.d_dok = Value(make_date(2024, 3, 20));
    s.d_plat = &d_plat;
    s.forma_zapl = &forma;
    s.dok_info = Value("Pz ");
    s.nr_dok_info = Value("PZ 8/2024");
    s.d_wpl = Value(make_date(2024, 3, 18));
    ScreenShot shot;
    // Enter on the date: after the supplier's issue date, so it is taken; Ctrl+W confirms.
    keys().action(shot.take()).key(term::K_ENTER).key(term::K_CTRL_W);
    documents::add_rozrach(s);
    EXPECT_EQ(d_plat.date(), make_date(2024, 3, 12));
    EXPECT_NE(shot.text.find("12.03.2024"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Data wpływu dokumentu obcego : 18.03.2024"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
    // A date before the supplier's issue date is refused with the message naming that date.
    d_plat = Value(make_date(2024, 3, 5));
    ScreenShot refused;
    keys().key(term::K_ENTER).action(refused.take()).key(term::K_ESC);
    keys().key(term::K_ESC);
    documents::add_rozrach(s);
    EXPECT_NE(refused.text.find("od daty wystawienia \"10.03.2024\"!"), std::string::npos)
        << refused.text;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
