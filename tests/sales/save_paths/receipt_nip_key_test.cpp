// The buyer's NIP key of the item editor on a receipt (Shift+F7), without a fiscal driver and on
// a printer that prints a buyer's NIP: the number typed in its form becomes the editor's; one
// the form refuses leaves the editor without a NIP.
#include <memory>
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/devices/fiscal_driver.h"
#include "tests/sales/items/items_fixture.h"

namespace {

using items_testing::ItemsTest;
using platform::Value;
namespace term = platform::term;
namespace pdev = platform::devices;

class Stest4ReceiptNipKey : public ItemsTest {
  protected:
    void TearDown() override {
        pdev::install_fiscal_driver(nullptr);
        ItemsTest::TearDown();
    }
    // A receipt that moves no stock, with one line.
    void receipt() {
        set("_faktura", Value(2));
        set("czy_fakt", Value(false));
        set("czy_parag", Value(true));
        set("no_stany", Value(true));
        set("_nip_parag", Value(""));
        area("tymczas").table().zap();
        line("A");
    }
};

TEST_F(Stest4ReceiptNipKey, TheKeyTakesTheBuyersNipTypedInItsForm) {
    goods("A");
    struct Case {
        const char* family;  // "" no driver
        const char* typed;
        const char* kept;
    };
    for (const Case& c :
         {Case{"", "526-000-12-46", "526-000-12-46"}, Case{"DF301", "5260001246", "5260001246"},
          Case{"DF301", "5260001247", ""}}) {
        SCOPED_TRACE(std::string(c.family) + " " + c.typed);
        if (*c.family)
            pdev::install_fiscal_driver(std::make_unique<pdev::VirtualFiscalPrinter>(c.family));
        receipt();
        keys().key(term::K_SH_F7);
        const bool valid = std::string(c.kept) != "";
        // Not a customer's number: confirmed; a wrong check digit is refused, then Esc.
        keys().type(c.typed).key(term::K_ENTER).key('T');
        if (!valid) keys().key(term::K_ENTER).key(term::K_ESC);
        leave_abandoning();
        edit();
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(platform::rtrim(platform::memvar::text("_nip_parag")), c.kept);
        pdev::install_fiscal_driver(nullptr);
    }
}

}  // namespace
