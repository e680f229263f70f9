// The fiscal rate of each VAT rate for the fiscal printers (_UFSTAWKI): a fiscal rate given to
// two VAT rates sends the operator back to the table; what is saved is what receipt printing
// converts a line's VAT symbol with.
#include <string>

#include "fiscal/config/config.h"
#include "platform/term/keys.h"
#include "tests/fiscal/receipts/receipt_fixture.h"

using namespace fiscal_testing;
namespace term = platform::term;

namespace {

class Fisc1RateTable : public ReceiptTest {};

TEST_F(Fisc1RateTable, ADuplicateIsSentBackAndTheTableSaved) {
    printer();
    // Go on, the printer kind, the first rate moved from A to B (B is the 8 % rate's), saved:
    // sent back; moved on to C (the 5 % rate's): sent back again; back to A, saved.
    keys().key('T').key(term::K_ENTER);
    keys().key(term::K_SPACE).key(term::K_CTRL_W).key('T');
    keys().key(term::K_SPACE).key(term::K_CTRL_W).key('T');
    keys().key(term::K_LEFT).key(term::K_LEFT).key(term::K_CTRL_W);
    fiscal::_ufstawki();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(platform::suite::fiski(1, "S"), "A");
    EXPECT_EQ(platform::suite::fiski(1, "T"), "B");
    EXPECT_EQ(log_texts(8502), std::vector<std::string>{"Zmiana stawek - DRUKARKA"});
}

// A duplicate the operator does not go back to is not saved: two VAT rates would print
// under one fiscal rate.
TEST_F(Fisc1RateTable, ADuplicateLeftAsItIsSavesNothing) {
    printer();
    const std::string before = platform::suite::fiski(1, "S");
    keys().key('T').key(term::K_ENTER);
    keys().key(term::K_SPACE).key(term::K_CTRL_W).key('N');
    fiscal::_ufstawki();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(platform::suite::fiski(1, "S"), before);
    EXPECT_EQ(platform::suite::fiski(1, "T"), "B");
    EXPECT_TRUE(log_texts(8502).empty());
}

// When the editing ends the pattern line names what the table was for, also on Esc.
TEST_F(Fisc1RateTable, ThePatternLineNamesTheAssignmentAfterTheEditing) {
    printer();
    keys().key('T').key(term::K_ENTER).key(term::K_ESC);
    fiscal::_ufstawki();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(term::screen_text().find("Przypisywanie stawek fiskalnych stawkom aktywnym"),
              std::string::npos)
        << term::screen_text();
    EXPECT_TRUE(log_texts(8502).empty());
}

// The registers that bind their VAT rates to departments get no rate table.
TEST_F(Fisc1RateTable, DepartmentRegistersAreRefused) {
    printer();
    device_record("FISK_SLO", {{"kodslo", Value("  2  2")}});
    device_record("FISK_SLO", {{"kodslo", Value("  2  5")}});
    for (int down : {1, 2}) {
        SCOPED_TRACE(down);
        std::string shown;
        keys().key('T');
        for (int i = 0; i < down; ++i) keys().key(term::K_DOWN);
        keys().key(term::K_ENTER);
        keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER);
        fiscal::_ufstawki();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(shown.find(down == 1 ? "Stawki VAT na kasie Entry01 są przypisane"
                                       : "Stawki VAT na kasie Sharp są przypisane"),
                  std::string::npos)
            << shown;
        EXPECT_TRUE(log_texts(8502).empty());
    }
}

TEST_F(Fisc1RateTable, ARateWithoutAFiscalRateStopsTheReceipt) {
    printer();
    ASSERT_TRUE(fiscal::_dfinit(false));
    // The 23 % rate left without a fiscal rate: its line cannot be sent.
    keys().key('T').key(term::K_ENTER);
    for (int i = 0; i < 7; ++i) keys().key(term::K_SPACE);
    keys().key(term::K_CTRL_W);
    fiscal::_ufstawki();
    EXPECT_EQ(platform::suite::fiski(1, "S"), " ");
    const double counter = pa_counter();
    const std::string odn = save_receipt({{"A", "S", 1, 10}});
    EXPECT_FALSE(fiscal::_druk_parag(odn));
    EXPECT_TRUE(fiscal::del_parag(odn, true));
    EXPECT_EQ(pa_counter(), counter);
    EXPECT_EQ(log_texts(8510), (std::vector<std::string>{"Konwersja VAT - FAIL",
                                                         "Wydruk paragonu - FAIL. Zakonczenie",
                                                         "Kasowanie paragonu - OK."}));
}

}  // namespace
