// The third-party choice by keys: all parties, giving up, the free value.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "print/picker/picker.h"
#include "tests/documents/documents_fixture.h"

using namespace platform;

namespace {

class PrinttablesThirdParty : public docs_testing::DocsTest {};

}  // namespace

TEST_F(PrinttablesThirdParty, ChoicesAndGivingUp) {
    memvar::PrivateScope scope;
    scope.declare("_skr_plat", Value(space(10)));
    scope.declare("_platnik", Value("     0"));
    Value tekst("Kowalski"), end_30("");
    // Esc at once: no choice, the text kept, its description padded.
    keys().key(term::K_ESC);
    EXPECT_FALSE(print::wyb_podm3(20, 70, tekst, Value(false), Value(), Value(), &end_30));
    EXPECT_EQ(tekst.str(), "Kowalski");
    EXPECT_EQ(end_30.str(), padr("Kowalski", 30));
    // The chosen party given up in its window, then all parties.
    docs_testing::ScreenShot menu;
    keys().action(menu.take()).key(term::K_DOWN).key(term::K_ENTER).key(term::K_ESC);
    keys().key(term::K_UP).key(term::K_ENTER);
    EXPECT_TRUE(print::wyb_podm3(4, 50, tekst, Value(false), Value(), Value(), &end_30));
    EXPECT_EQ(tekst.str(), "Wszyscy");
    EXPECT_EQ(end_30.str(), padr("Wszyscy", 30));
    EXPECT_EQ(menu.text.find("NUMER"), std::string::npos);  // two entries only
    // The free value.
    Value numer("");
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("ABC").key(term::K_ENTER);
    EXPECT_TRUE(print::wyb_podm3(4, 50, tekst, Value(false), Value(), Value(), &end_30, &numer));
    EXPECT_EQ(tekst.str(), "NUMER");
    EXPECT_EQ(numer.str(), padr("ABC", 50));
    EXPECT_EQ(end_30.str(), padr("Num: ABC", 30));
}
