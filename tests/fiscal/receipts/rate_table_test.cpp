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
