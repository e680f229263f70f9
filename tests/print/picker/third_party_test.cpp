// The third-party choice by keys: all parties, giving up, the free value.
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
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

// F2, F3 and F4 in the party window open the customer picker of all customers, of the regular
// customers (kind "1") and of the others (kind "2"); the chosen customer lands in the caller's
// _skr_plat and _platnik. The caller's form shows the result at (xs, ys) whether a choice was made
// or the old text kept.
TEST_F(PrinttablesThirdParty, PickerKeysAndTheCallersForm) {
    open("KONTRAHE");
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     1")},
                     {"skrot", Value("ALFA")},
                     {"wybrany", Value(false)}});
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("     2")},
                     {"skrot", Value("BETA")},
                     {"wybrany", Value(true)}});
    memvar::PrivateScope scope;
    scope.declare("_skr_plat", Value(space(10)));
    scope.declare("_platnik", Value("     0"));
    struct Case {
        int key;
        const char* skrot;
        const char* platnik;
    } cases[] = {
        {-1, "ALFA      ", "     1"}, {-2, "BETA      ", "     2"}, {-3, "ALFA      ", "     1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Value tekst("Wszyscy"), end_30("");
        // Entry 2, the picker key, Enter in the list, Enter in the field.
        keys().key(term::K_DOWN).key(term::K_ENTER).key(c.key).key(term::K_ENTER);
        keys().key(term::K_ENTER);
        EXPECT_TRUE(print::wyb_podm3(4, 50, tekst, Value(true), Value(20), Value(5), &end_30));
        EXPECT_EQ(tekst.str(), c.skrot);
        EXPECT_EQ(memvar::text("_platnik"), c.platnik);
        EXPECT_EQ(end_30.str(), padr(c.skrot, 30));
        EXPECT_EQ(term::screen_lines()[20].substr(5, 20), padr(c.skrot, 20));
        EXPECT_EQ(keys().pending(), 0u);
        for (int k : {-1, -2, -3, 23}) EXPECT_TRUE(term::setkey(k).is_nil()) << k;
    }
    // Esc at once: the form shows the text kept.
    Value tekst("Kowalski"), end_30("");
    keys().key(term::K_ESC);
    EXPECT_FALSE(print::wyb_podm3(4, 50, tekst, Value(true), Value(20), Value(5), &end_30));
    EXPECT_EQ(term::screen_lines()[20].substr(5, 20), padr("Kowalski", 20));
    // The free value's field stands one column after its label, which stays whole.
    Value numer("");
    std::vector<std::string> shown;
    keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("ABC");
    keys().action([&] { shown = term::screen_lines(); }).key(term::K_ENTER);
    EXPECT_TRUE(print::wyb_podm3(4, 50, tekst, Value(), Value(), Value(), &end_30, &numer));
    ASSERT_GT(shown.size(), 10u);
    EXPECT_NE(shown[10].find("Wybrana wartość: ABC"), std::string::npos) << shown[10];
}
