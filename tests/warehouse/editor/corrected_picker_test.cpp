// The corrected-document picker (F2 of the corrected number): the supplier's documents of the
// day listed, the quick search by symbol and date, and the confirming keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/warehouse/editor/editor_fixture.h"
#include "warehouse/editor/editor.h"

namespace {

using namespace platform;
using namespace platform::term;
using editor_testing::EditorTest;
using warehouse_testing::ScreenShot;

class CorrectedPicker : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        supplier();
        purchase(1, "Pz ", "PZ 1/2026", "FZ 11/2026");
        purchase(2, "Pz ", "PZ 2/2026", "FZ 12/2026");
        purchase(3, "Zp ", "ZP 1/2026", "FZ 13/2026");
        purchase(4, "Pz ", "PZ 3/2026", "FZ 14/2026", "Fx ");  // another supplier's kind
        set("_kontrahent", Value("     1"));
        set("_kzp_dokum", Value("Fo "));
        set("_kzp_numer", Value(std::string(50, ' ')));
        set("_kzp_data", Value(Date()));
    }
    void purchase(int n, const char* kind, const char* nr, const char* nr_obcego,
                  const char* dok_obcego = "Fo ") {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn(n))},
                         {"kontrahent", Value("     1")},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(today())},
                         {"aktualny", Value(true)},
                         {"dok_obcego", Value(dok_obcego)},
                         {"nr_obcego", Value(nr_obcego)}});
    }
    // The picker run over the day's documents: the period kind and the day as proposed, then
    // the keys of the case.
    std::string pick(const std::function<void(term::VirtualBackend&)>& more, bool* chosen) {
        ScreenShot list;
        auto& k = keys();
        k.key(K_ENTER).key(K_ENTER).action(list.take());
        more(k);
        *chosen = warehouse::daj_z_koryg();
        EXPECT_EQ(k.pending(), 0u);
        EXPECT_TRUE(area("naglowek").filter_text().empty());
        return list.text;
    }
};

TEST_F(CorrectedPicker, TheSuppliersDocumentsOfTheCorrectedKindAreListed) {
    bool chosen = false;
    const std::string list = pick([](auto& k) { k.key(K_ENTER); }, &chosen);
    EXPECT_TRUE(chosen);
    EXPECT_NE(list.find("PZ 1/2026"), std::string::npos) << list;
    EXPECT_NE(list.find("ZP 1/2026"), std::string::npos) << list;
    EXPECT_EQ(list.find("PZ 3/2026"), std::string::npos) << list;  // kind Fx, not Fo
    EXPECT_EQ(rtrim(memvar::text("_kzp_numer")), "FZ 11/2026");
    EXPECT_EQ(memvar::value("_kzp_data").date(), today());
}

// Typed text finds the first listed document whose symbol and date begin with it; a text that
// finds nothing leaves the list at its top; Backspace and F10 shorten and empty the text.
TEST_F(CorrectedPicker, TheQuickSearchFindsByTheSymbolAndTheDate) {
    const std::string day = dtos(today());
    const struct {
        std::function<void(term::VirtualBackend&)> keys;
        const char* want;
    } cases[] = {
        {[](auto& k) { k.type("zp").key(K_ENTER); }, "FZ 13/2026"},
        {[&](auto& k) { k.type("ZP" + day).key(K_ENTER); }, "FZ 13/2026"},
        {[](auto& k) { k.type("PZ").key(K_DOWN).key(K_ENTER); }, "FZ 12/2026"},
        {[](auto& k) { k.type("XY").key(K_ENTER); }, "FZ 11/2026"},
        {[](auto& k) { k.type("ZQ").key(K_BS).key(K_ENTER); }, "FZ 13/2026"},
        {[](auto& k) { k.type("ZP").key(K_F10).key(K_ENTER); }, "FZ 11/2026"},
        {[](auto& k) { k.type("zp").key(K_CTRL_W); }, "FZ 13/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        bool chosen = false;
        pick(c.keys, &chosen);
        EXPECT_TRUE(chosen);
        EXPECT_EQ(rtrim(memvar::text("_kzp_numer")), c.want);
    }
}

// Ctrl+K shows the legend of the list's colour where the program shows its colours (a key closes
// it) and does nothing otherwise.
TEST_F(CorrectedPicker, CtrlKShowsTheColourLegendOnlyWhereColoursAreShown) {
    for (const int kolory : {1, 2}) {
        SCOPED_TRACE(kolory);
        set("sp_kolory", Value(kolory));
        ScreenShot after_k;
        bool chosen = true;
        pick(
            [&](auto& k) {
                k.key(K_CTRL_K).action(after_k.take()).key(K_F2);  // F2: no key of the list
                k.key(K_ESC);
            },
            &chosen);
        EXPECT_FALSE(chosen);
        EXPECT_EQ(after_k.text.find("Dokumenty") != std::string::npos, kolory == 1) << after_k.text;
    }
}

// No document of the kind in the period: the message names the kind as held, three
// characters with its trailing blank, so two blanks stand before "w podanym okresie!".
TEST_F(CorrectedPicker, AKindWithoutDocumentsInThePeriodIsNamedAsHeld) {
    set("_kzp_dokum", Value("Fy "));
    ScreenShot message;
    keys().key(K_ENTER).key(K_ENTER).action(message.take()).key(K_ENTER);
    EXPECT_FALSE(warehouse::daj_z_koryg());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(message.text.find("Brak dokumentów Fy  w podanym okresie!"), std::string::npos)
        << message.text;
}

TEST_F(CorrectedPicker, EscChoosesNothing) {
    bool chosen = true;
    pick([](auto& k) { k.key(K_ESC); }, &chosen);
    EXPECT_FALSE(chosen);
    EXPECT_EQ(rtrim(memvar::text("_kzp_numer")), "");
}

}  // namespace

// The caller's row under the header form, where the list shows its search pattern, is the
// caller's again when the list closes, whether a document was chosen or not: no " Wzorzec:"
// line is left under the form.
TEST_F(CorrectedPicker, TheCallersPatternRowIsPutBack) {
    for (const int last : {K_ESC, K_ENTER}) {
        SCOPED_TRACE(last);
        const int row = maxrow() - 1;
        devpos(row, 0);
        devout(padr("Wiersz wywolujacego", maxcol() + 1));
        bool chosen = false;
        const std::string list = pick([&](auto& k) { k.key(last); }, &chosen);
        EXPECT_EQ(chosen, last == K_ENTER);
        EXPECT_NE(list.find("Wzorzec:"), std::string::npos) << list;
        const std::vector<std::string> lines = screen_lines();
        ASSERT_GT(lines.size(), static_cast<size_t>(row));
        EXPECT_EQ(rtrim(lines[static_cast<size_t>(row)]), "Wiersz wywolujacego") << screen_text();
    }
}
