// The warehouse document editor as an operator drives it: the header of a new document numbered
// from its kind, the first item opened at once, the item valued and totalled, the document
// abandoned or handed to the save, and the runs that end before any document.
#include <gtest/gtest.h>

#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "tests/warehouse/editor/editor_fixture.h"

using namespace platform;
using namespace platform::term;

namespace {

using editor_testing::EditorTest;
using warehouse_testing::ScreenShot;

TEST_F(EditorTest, ANewInternalReceiptTakesItsFirstItemAndAbandonsIt) {
    goods("TOWAR1", 1, 10, 5);
    std::vector<EditorTest::Row> seen;
    ScreenShot totals;
    keys()
        .key(K_ENTER)    // kind "Pw " as proposed
        .key(K_ENTER)    // date
        .key(K_ENTER)    // number as proposed
        .type("TOWAR1")  // the item form opened at once: goods
        .key(K_ENTER)
        .type("5")  // price (the receipt's own cost)
        .key(K_ENTER)
        .type("4")  // quantity
        .key(K_ENTER)
        .action([&] { seen = rows(); })
        .action(totals.take())
        .key(K_ESC);  // abandon (p_query 1: no question)
    EXPECT_FALSE(run("3"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].material, "TOWAR1");
    EXPECT_DOUBLE_EQ(seen[0].ilosc, 4);
    EXPECT_DOUBLE_EQ(seen[0].cena, 5);
    EXPECT_DOUBLE_EQ(seen[0].wartosc_p, 20);
    EXPECT_NE(totals.text.find("RAZEM WARTOŚĆ:"), std::string::npos) << totals.text;
    EXPECT_NE(totals.text.find("20.00"), std::string::npos) << totals.text;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
