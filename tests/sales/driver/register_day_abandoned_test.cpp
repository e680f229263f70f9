// A cash register's day of sales read into a document: the item stage takes the read lines'
// quantities off the goods cards, so that abandoning the document from its header (F6 back to
// the header, Esc, "Tak" to "Czy anulować dane ?") gives them back; before the item stage the
// header's Esc has nothing to give back.
#include "platform/term/keyboard.h"
#include "platform/toolkit/statline.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/sales.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;
namespace term = platform::term;

class RegisterDayAbandoned : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Ok ")},
                         {"nazwa_dok", Value("Sprzedaz z kasy")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("T")},
                         {"fiskalny", Value("2")}});
    }
    // The register day of a short document on the screen, its day's lines read: 2 of A and
    // 1 of B.
    void register_day() {
        begin(2, "Ok ");
        mv::assign("czy_fakt", Value(false));
        mv::assign("czy_kasa", Value(true));
        mv::assign("nSeryjny", Value(0));
        mv::assign("_data_dost", Value(platform::Date()));
        for (const auto& [name, v] :
             std::initializer_list<std::pair<const char*, Value>>{{"nKolektor", Value(0)},
                                                                  {"cPlikWHOKNA", Value()},
                                                                  {"cStcNrZlec", Value()},
                                                                  {"opisbledu", Value()}})
            if (mv::find(name))
                mv::assign(name, v);
            else
                state_->declare(name, v);
        lines({{"A", 2}, {"B", 1}});
    }
    double taken_off(const char* mat) { return num(records("11", mat, 1).front().recno, "zdjety"); }
};

TEST_F(RegisterDayAbandoned, AbandonedFromTheHeaderGivesBackWhatTheItemStageTook) {
    struct Case {
        const char* name;
        bool item_stage;  // abandoned from the item browse's header (F6), else the first header
    } cases[] = {{"after the item stage", true}, {"before it", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        register_day();
        double during_a = -1;
        // The item browse: F6 to the header, whose Esc asks the question (yes preselected).
        if (c.item_stage) keys().action([&] { during_a = taken_off("A"); }).key(term::K_F6);
        keys().key(term::K_ESC).key(term::K_ENTER);
        try {
            if (c.item_stage)
                sales::run_dbedit();
            else
                EXPECT_FALSE(sales::n_edit_nagl(true));
        } catch (const term::ScriptEnded&) {
            FAIL() << "the script ended on this screen:\n" << term::screen_text();
        }
        EXPECT_EQ(keys().pending(), 0u);
        if (c.item_stage) {
            EXPECT_EQ(during_a, 2);
        }
        EXPECT_EQ(taken_off("A"), 0);
        EXPECT_EQ(taken_off("B"), 0);
        EXPECT_EQ(on_hand("A"), 10);
        EXPECT_EQ(on_hand("B"), 5);
        EXPECT_EQ(live("naglowek").size(), 0u);
    }
}

// The item entry shows its key help while it runs and gives back the caller's when it ends:
// the menu a receipt was issued from shows its own keys again, not those of the entry.
TEST_F(RegisterDayAbandoned, TheItemSessionGivesTheCallersKeyHelpBack) {
    register_day();
    platform::tk::statline("Enter-Wybo`r,Esc-Powro`t");
    std::string during;
    keys()
        .action([&] { during = platform::tk::current_statline(); })
        .key(term::K_F6)
        .key(term::K_ESC)
        .key(term::K_ENTER);
    try {
        sales::run_dbedit();
    } catch (const term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << term::screen_text();
    }
    EXPECT_NE(during, "Enter-Wybo`r,Esc-Powro`t");
    EXPECT_EQ(platform::tk::current_statline(), "Enter-Wybo`r,Esc-Powro`t");
    platform::tk::statline(-1);
}

}  // namespace
