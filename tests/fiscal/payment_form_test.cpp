// The payment form of a receipt on the virtual fiscal printer: it is asked only on the printers
// of the "FP600" family whose driver and its library agree; on every other printer, and while
// the driver does not agree, nothing is shown, the printer is not touched and the editor's
// payment form stays as it was.
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/fiscal/printer/printer_fixture.h"

using namespace fiscal_testing;
using app_testing::ScreenShot;

namespace {

class Stest4PaymentForm : public PrinterTest {};

TEST_F(Stest4PaymentForm, NoPrinterOfTheFamilyWithoutItsDriversConsentAsksThePaymentForm) {
    struct Case {
        const char* family;
        bool whole;
    };
    for (const Case& c :
         {Case{"DF301", false}, Case{"DF301", true}, Case{"FP600", false}, Case{"FP600", true}}) {
        SCOPED_TRACE(std::string(c.family) + (c.whole ? " whole" : ""));
        pdev::VirtualFiscalPrinter& p = printer(c.family);
        p.whole = c.whole;
        platform::memvar::PrivateScope editor;
        editor.declare("_forma_plat", Value(platform::padr("przelew", 30)));
        const std::string before = platform::term::screen_text();
        EXPECT_EQ(fiscal::fp6_formpl(), "");
        EXPECT_EQ(platform::memvar::text("_forma_plat"), platform::padr("przelew", 30));
        EXPECT_EQ(platform::term::screen_text(), before);
        EXPECT_TRUE(p.sent().empty());
    }
}

// The payment-form window: its title, the proposal padded to the field and taken with Enter.
TEST_F(Stest4PaymentForm, ThePaymentFormWindowShowsItsTitleAndTheProposal) {
    platform::memvar::PrivateScope editor;
    editor.declare("_forma_plat", Value(""));
    ScreenShot s;
    keys().action(s.take()).key(platform::term::K_ENTER);
    EXPECT_EQ(fiscal::fp6_fplat("karta"), platform::padr("karta", 30));
    EXPECT_NE(s.text.find("Wprowadź formę płatności"), std::string::npos) << s.text;
    EXPECT_NE(s.text.find("F8-Słownik"), std::string::npos) << s.text;
}

}  // namespace
