#include <string>

#include "fiscal/fiscal.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "sales/services/services.h"
#include "tests/sales/rules/rules_fixture.h"

using namespace rules_testing;
namespace db = platform::db;
namespace term = platform::term;

namespace {

// A cash-register sales document under edit: its work table in the register variant, with
// the lines as the register reported them.
class Dev3RegisterReview : public RulesTest {
  protected:
    void SetUp() override {
        RulesTest::SetUp();
        // The work table as the driver makes it for a cash-register document.
        set("czy_kasa", Value(true));
        ASSERT_TRUE(sales::przep_tymczas(Value(false), Value(), Value(true)));
        area("tymczas").set_order(1);
        const uint32_t c = card("A", "S");
        db::WorkArea& m = area("stan_mag");
        {
            db::AreaGuard sel(m.number());
            m.go_to(c);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "plu", Value(platform::padl("12", 20)));
            db::put_field(m, "nazwa_fis", Value("WODA:000"));
            db::_db_unlock(0);
        }
        read_line("A", "12", 2, 24.6);
        read_line("B", "5", 1, 3);
        read_line("A", "12", 0, 0);  // the extra record of a split line
    }
    uint32_t read_line(const char* material, const char* plu, double il, double wart) {
        return add("tymczas", {{"material", Value(material)},
                               {"magazyn", Value(1.0, 3, 0)},
                               {"plu_z_kas", Value(platform::padl(plu, 20))},
                               {"ilosc", Value(il == 0 ? 1.0 : il)},
                               {"il_z_kas", Value(il)},
                               {"wart_z_kas", Value(wart)}});
    }
};

TEST_F(Dev3RegisterReview, ShowsWhatTheRegisterReportedAndSearchesByPlu) {
    db::WorkArea& t = area("tymczas");
    t.go_to(2);
    db::areas().select_area(t.number());
    ScreenShot first, found;
    keys().action(first.take()).type("12");
    for (int i = 0; i < 4; ++i) keys().key(term::K_RIGHT);
    keys().action(found.take()).key(term::K_ESC);
    fiscal::show_z_kasy();
    EXPECT_NE(first.text.find("Wartości faktycznie odebrane z kasy"), std::string::npos);
    EXPECT_NE(first.text.find("24.60"), std::string::npos);
    // The extra record of the split line is not listed.
    EXPECT_EQ(first.text.find("0.00000"), std::string::npos) << first.text;
    // The fiscal name of the card, further right.
    EXPECT_NE(found.text.find("WODA:000"), std::string::npos) << found.text;
    EXPECT_EQ(t.order_number(), 1);
    EXPECT_EQ(t.recno(), 2u);
    EXPECT_EQ(keys().pending(), 0u);
}

// A PLU typed past the last one reported stands on that last line (PLU 12, 24.60), not on an
// empty window.
TEST_F(Dev3RegisterReview, APluPastTheLastStandsOnTheLastLine) {
    db::areas().select_area(area("tymczas").number());
    ScreenShot past;
    keys().type("99").action(past.take()).key(term::K_ESC);
    fiscal::show_z_kasy();
    EXPECT_NE(past.text.find("24.60"), std::string::npos) << past.text;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
