// The correction header form: what it takes over from the corrected document, the correction
// kind and number it proposes, the price kind of the source, the wording of the price-increase
// mode, and the Ctrl+H key of the general correction.
#include <gtest/gtest.h>

#include "platform/term/keyboard.h"
#include "sales/sales.h"
#include "tests/sales/header/header_fixture.h"

using namespace platform;
using header_test::HeaderTest;

namespace {

class HeaderCorrection : public HeaderTest {
  protected:
    void SetUp() override {
        HeaderTest::SetUp();
        editor_state(12);
        // A correction kind that fits an invoice of the VAT register "FV".
        set_kind("Fk ", {{"magazyn", Value("3")}, {"nr_dow_os", Value(4)}});
        stand_on_kind("Fa ");
        // NAGLOWEK on the corrected invoice.
        header("Fa ", 4, "FV 4/02/2024", make_date(2024, 2, 20), 4);
        header("Fa ", 5, "FV 5/02/2024", make_date(2024, 2, 21), 5);
        set("_odnosnik", Value(padl("5", 6)));  // the driver's reference of the corrected one
        db::WorkArea& n = area("naglowek");
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value("00011     5")));
        source_date = db::field_value(n, "data_dok").date();
        ASSERT_EQ(source_date, make_date(2024, 2, 21));
    }
    // Kind, date, number, percentage question, margin question.
    void confirm_all() {
        keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    }
    Date source_date;
};

TEST_F(HeaderCorrection, FirstEntryTakesTheSourceOverAndProposesKindAndNumber) {
    std::string shown;
    keys().action([&] { shown = screen(); });
    confirm_all();
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_NE(shown.find("Na podst. dok."), std::string::npos) << shown;
    EXPECT_NE(shown.find("FV 5/"), std::string::npos) << shown;
    EXPECT_EQ(text("_dokument"), "Fk");
    EXPECT_EQ(get("_nr_dowodu").num(), 5);
    EXPECT_EQ(text("text_dowodu"), "FK 5/03/2024");
    EXPECT_EQ(get("_data_wst").date(), source_date);
    EXPECT_EQ(text("_dok_obcy"), "Fa");
    EXPECT_EQ(text("_nr_obcy").substr(0, 4), "FV 5");
    EXPECT_EQ(get("__uwagi").str().substr(0, 4), "FV5/");
    EXPECT_EQ(get("__uwagi").str().size(), 25u);
}

TEST_F(HeaderCorrection, NoFittingCorrectionKindEndsWithoutAQuestion) {
    set_kind("Fk ", {{"magazyn", Value("4")}});
    set_kind("Kv ", {{"magazyn", Value("4")}});  // the demo's value correction taken away too
    // The kind check finds nothing to pick (its note), the operator leaves the field with Esc:
    // the form ends at once, no cancel question.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ESC});
    EXPECT_FALSE(sales::k_edit_nagl(true));
    EXPECT_EQ(text("_dokument"), "???");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(HeaderCorrection, CorrectionKeepsThePriceKindOfItsSource) {
    set("vat_pierw", Value(false));
    std::string shown;
    keys().keys({term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().key(term::K_ENTER);  // the note
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(shown.find("Korekta zostanie przeprowadzona wg tego samego sposobu."),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("BRUTTO !"), std::string::npos) << shown;
    EXPECT_FALSE(get("_czy_vat").log());
    EXPECT_NE(screen().find("[BRUTTO]"), std::string::npos);
}

TEST_F(HeaderCorrection, PriceIncreaseModeSpeaksOfAnIncrease) {
    set("_faktura", Value(13));
    std::string shown;
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).action([&] { shown = screen(); });
    keys().keys({term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_NE(shown.find("Wpisać % podwyż. ceny sprzedaży ?"), std::string::npos) << shown;
}

TEST_F(HeaderCorrection, ReentryProposesNothingAndKeepsTheExportStatus) {
    set("_dokument", Value("Fk "));
    set("_nr_dowodu", Value(3.0, 10, 0));
    set("text_dowodu", Value(padr("FK 3/03/2024", 50)));
    set("_czy_export", Value("N"));
    set("_old_export", Value("T"));
    stand_on_kind("Fk ");
    confirm_all();
    EXPECT_TRUE(sales::k_edit_nagl(false));
    EXPECT_EQ(text("_dokument"), "Fk");
    EXPECT_EQ(text("text_dowodu"), "FK 3/03/2024");
    EXPECT_EQ(text("_czy_export"), "N");
}

TEST_F(HeaderCorrection, CancellingTheGeneralCorrectionLeavesNoCtrlHBinding) {
    set("_faktura", Value(15));
    keys().keys({term::K_ESC, term::K_ENTER});
    EXPECT_FALSE(sales::k_edit_nagl(true));
    EXPECT_FALSE(term::has_hot_key(term::K_CTRL_H));
}

}  // namespace

namespace {

TEST_F(HeaderCorrection, LockedNumbersAreShownNotTyped) {
    set("sp_bloknrd", Value(true));
    // Kind, date, then the two questions: no number field.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("text_dowodu"), "FK 5/03/2024");
    EXPECT_NE(screen().find("Nr FK 5/03/2024"), std::string::npos) << screen();
}

TEST_F(HeaderCorrection, EscOnTheNumberDeclinedAsksTheNumberAgain) {
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ESC}).type("N").type("6");
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(get("_nr_dowodu").num(), 6);
}

}  // namespace

namespace {

TEST_F(HeaderCorrection, ExportKindRecomputesTheLinesOfAGrossCorrection) {
    set_kind("Fa ", {{"rodz_ewid", Value("EX")}});
    set_kind("Fk ", {{"rodz_ewid", Value("EX")}, {"bru_net", Value(3)}});
    stand_on_kind("Fa ");
    set("vat_pierw", Value(false));
    set("_czy_vat", Value(false));
    const uint32_t line = item("T1", 2, 123, "S", 10);
    // Kind, date, number, percentage, margin, then the note on the recalculation.
    keys().keys(
        {term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(text("_czy_export"), "T");
    EXPECT_DOUBLE_EQ(item_num(line, "cena_sp"), 100);
    EXPECT_DOUBLE_EQ(item_num(line, "cena_pobon"), 90);
    // The line's discount is its unit discount times its quantity.
    EXPECT_DOUBLE_EQ(item_num(line, "bonifik_p"), 20);
    EXPECT_DOUBLE_EQ(item_num(line, "wartosc_p"), 180);
    EXPECT_DOUBLE_EQ(item_num(line, "wart_brut"), 180);
    EXPECT_DOUBLE_EQ(item_num(line, "kw_podatku"), 0);
    EXPECT_EQ(item_text(line, "vat_symbol"), "J");
    EXPECT_DOUBLE_EQ(get("_bonifik_n").num(), 20);
    EXPECT_TRUE(get("wroc_2").log());
}

}  // namespace

namespace {

// The kind and the date are read together: the name of the accepted kind, written after the
// kind, leaves the date's label standing, while the date is read and after the form.
TEST_F(HeaderCorrection, TheKindsNameLeavesTheDateLabel) {
    std::string during;
    keys().key(term::K_ENTER).action([&] { during = term::text_at(4, 36, 4); });
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER});
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_EQ(during, "Data");
    EXPECT_EQ(term::text_at(4, 36, 4), "Data");
    EXPECT_EQ(term::text_at(4, 2, 8), "Dokument");
}

}  // namespace

namespace {

// With the driver's number kept (sp_num 1) the correction's first entry uses the number the
// driver set, not the kind's next one.
TEST_F(HeaderCorrection, DriversNumberKeptInsteadOfTheProposal) {
    set("sp_num", Value(1));
    set("_nr_dowodu", Value(9.0, 10, 0));
    confirm_all();
    EXPECT_TRUE(sales::k_edit_nagl(true));
    EXPECT_EQ(get("_nr_dowodu").num(), 9);
    EXPECT_EQ(text("text_dowodu"), "FK 9/03/2024");
}

}  // namespace
