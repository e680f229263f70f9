// The unpaid documents of a customer: the sale-side settlements with something left to pay,
// the payment-date rule, the colours of overdue documents, the items of the highlighted
// document below, and the refusals when the settlements or the customer are missing.
#include <gtest/gtest.h>

#include "platform/suite/customers/customers.h"
#include "tests/documents/register/register_fixture.h"

using namespace platform;
using docs_testing::ScreenShot;
using register_test::RegisterTest;

namespace {

class RegisterUnpaid : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        open("KONTRAHE");
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     5")},
                         {"skrot", Value("KOWAL")}});
    }
    uint32_t settlement(const char* side, const char* nr, double left, Date plat,
                        Date dok = make_date(2024, 3, 1), const char* zaklad = "1") {
        return add("rozrach", {{"przeds", Value("0001")},
                               {"zaklad", Value(zaklad)},
                               {"oper_kier", Value(side)},
                               {"kontrahent", Value("     5")},
                               {"dokument", Value("Fa ")},
                               {"nr_dowodu", Value(nr)},
                               {"data_dok", Value(dok)},
                               {"data_plat", Value(plat)},
                               {"wartosc", Value(100.0)},
                               {"do_zaplaty", Value(left)}});
    }
};

TEST_F(RegisterUnpaid, RefusedWithoutSettlementsOrCustomer) {
    ScreenShot closed, missing;
    keys().action(closed.take()).key(term::K_ESC);
    EXPECT_FALSE(documents::doki_zadl("     5"));
    EXPECT_NE(closed.text.find("Nieotwarta baza rozrachunków!"), std::string::npos);
    open("ROZRACH");
    keys().action(missing.take()).key(term::K_ESC);
    EXPECT_FALSE(documents::doki_zadl("     9"));
    EXPECT_NE(missing.text.find("Brak kontrahenta w bazie kontrahentów!"), std::string::npos)
        << missing.text;
}

TEST_F(RegisterUnpaid, ListsTheUnpaidSaleDocumentsWithTheirItems) {
    open("ROZRACH");
    const Date future{today().jd + 10}, past{today().jd - 10};
    settlement("s", "FV 1/2024", 0.01, future);
    settlement("s", "FV 2/2024", 50, past);
    settlement("s", "FV 3/2024", 0, past);      // paid
    settlement("z", "FZ 4/2024", 70, past);     // purchase side
    settlement("s", "FV 5/2024", 20, today());  // due today, not yet overdue
    doc({.odn = 1, .nr = "FV 1/2024"});
    item(1, 1, "TOWAR-X", 1, 1);
    memvar::declare_public("sp_plat") = Value(false);
    const int selected = db::areas().current_area();
    ScreenShot all;
    keys().action(all.take()).key(term::K_ESC);
    EXPECT_TRUE(documents::doki_zadl("     5"));
    EXPECT_NE(all.text.find("Kontrahent: KOWAL - niezapłacone dokumenty"), std::string::npos)
        << all.text;
    EXPECT_NE(all.text.find("FV 1/2024"), std::string::npos);
    EXPECT_NE(all.text.find("FV 2/2024"), std::string::npos);
    EXPECT_EQ(all.text.find("FV 3/2024"), std::string::npos);
    EXPECT_EQ(all.text.find("FZ 4/2024"), std::string::npos);
    EXPECT_NE(all.text.find("FV 5/2024"), std::string::npos);
    EXPECT_NE(all.text.find("TOWAR-X"), std::string::npos);
    EXPECT_EQ(db::areas().current_area(), selected);
    db::WorkArea& r = area("rozrach");
    EXPECT_TRUE(r.filter_text().empty());
    for (int order : {2, 5}) {
        r.set_order(order);
        EXPECT_TRUE(r.order()->scope(0).is_nil()) << order;
    }

    // With the payment date taken into account the list still shows every unpaid document,
    // those not yet due included: the debt it stands behind counts them all.
    memvar::assign("sp_plat", Value(true));
    ScreenShot overdue;
    keys().action(overdue.take()).key(term::K_ESC);
    EXPECT_TRUE(documents::doki_zadl("     5"));
    EXPECT_NE(overdue.text.find("FV 1/2024"), std::string::npos) << overdue.text;
    EXPECT_NE(overdue.text.find("FV 2/2024"), std::string::npos);
    EXPECT_NE(overdue.text.find("FV 5/2024"), std::string::npos) << overdue.text;
}

TEST_F(RegisterUnpaid, ReceiptCurrencyNoteAndExternalDocumentColumnsShowTheSettlement) {
    open("ROZRACH");
    memvar::declare_public("sp_plat") = Value(false);
    const uint32_t rec = settlement("s", "FV 1/2024", 40, today());
    change("rozrach", rec,
           {{"data_wpl", Value(make_date(2024, 3, 9))},
            {"waluta", Value("EUR")},
            {"dok_noty", Value("NO ")},
            {"nr_noty", Value("7/2024")},
            {"dok_zewn", Value("ZW ")},
            {"nr_zewn", Value("ZEWN-9")}});
    // The list is panned column by column to its last column; every screen on the way is kept.
    std::vector<ScreenShot> shots(11);
    for (ScreenShot& shot : shots) keys().action(shot.take()).key(term::K_RIGHT);
    keys().key(term::K_ESC);
    EXPECT_TRUE(documents::doki_zadl("     5"));
    std::string seen;
    for (const ScreenShot& shot : shots) seen += shot.text;
    for (const char* want : {"Data wpł.", "09.03.2024", "EUR", "Nota odsetkowa", "NO  7/2024",
                             "Symb. i nr dok. zewn.", "ZW  ZEWN-9"})
        EXPECT_NE(seen.find(want), std::string::npos) << want << "\n" << shots.back().text;
}

TEST_F(RegisterUnpaid, NothingUnpaidIsToldAndTheListCloses) {
    open("ROZRACH");
    settlement("s", "FV 3/2024", 0, today());
    ScreenShot told;
    keys().action(told.take()).key(term::K_ESC);
    EXPECT_TRUE(documents::doki_zadl("     5"));
    EXPECT_NE(told.text.find("Kontrahent nie ma niezapłaconych dokumentów !"), std::string::npos)
        << told.text;
}

// The list shows what the customer's debt sums, in every branch of the enterprise: a customer
// owing 712.91 in branch 2 (and 20.00 in branch 1) is shown both documents at branch 1, the
// debt the credit question weighs being 732.91; the purchase side and what is paid stay out.
TEST_F(RegisterUnpaid, TheListShowsTheDocumentsOfEveryBranchTheDebtSums) {
    open("ROZRACH");
    const Date past{today().jd - 10};
    settlement("s", "FV 7/2024", 712.91, past, make_date(2024, 3, 2), "2");
    settlement("z", "FZ 8/2024", 70, past, make_date(2024, 3, 2), "2");
    settlement("s", "FV 9/2024", 0, past, make_date(2024, 3, 2), "2");
    settlement("s", "FV 5/2024", 20, past);
    double debt = 0;
    ASSERT_TRUE(suite::customers::obl_zadluzenie("     5", debt));
    EXPECT_DOUBLE_EQ(debt, 732.91);
    // Branch 1 has a document of the same number, with its item: the items window of branch
    // 2's settlement never shows it.
    doc({.odn = 1, .nr = "FV 7/2024"});
    item(1, 1, "TOWAR-X", 1, 1);
    memvar::declare_public("sp_plat") = Value(false);
    ScreenShot shown, second;
    keys().action(shown.take()).key(term::K_DOWN);
    keys().action(second.take()).key(term::K_ESC);
    EXPECT_TRUE(documents::doki_zadl("     5"));
    EXPECT_EQ(shown.text.find("Kontrahent nie ma niezapłaconych dokumentów !"), std::string::npos)
        << shown.text;
    EXPECT_EQ(second.text.find("TOWAR-X"), std::string::npos) << second.text;
    EXPECT_NE(shown.text.find("FV 7/2024"), std::string::npos) << shown.text;
    EXPECT_NE(shown.text.find("FV 5/2024"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("FZ 8/2024"), std::string::npos) << shown.text;
    EXPECT_EQ(shown.text.find("FV 9/2024"), std::string::npos) << shown.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(RegisterUnpaid, OverdueDocumentsAreColoured) {
    open("ROZRACH");
    const uint32_t rec = settlement("s", "FV 1/2024", 10, today());
    struct Case {
        int days;  // payment date relative to today
        double left;
        int kolory;
        int expect;
    } cases[] = {{-1, 10, 1, 4}, {0, 10, 1, 5}, {5, 10, 1, 5}, {-1, 0, 1, 5}, {-1, 10, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        change("rozrach", rec,
               {{"data_plat", Value(Date{today().jd + c.days})}, {"do_zaplaty", Value(c.left)}});
        memvar::assign("sp_kolory", Value(c.kolory));
        area("rozrach").go_to(rec);
        EXPECT_EQ(documents::kol_niezapl().arr()[0].as_num(), c.expect);
    }
}

// A selection of 202405 in the date order confines the list to May 2024; the search text then
// starts from it: a typed digit adds to it, Backspace takes it back to 202405 and no further,
// F10 brings it back to 202405. With the station's questions on (p_query 2) Esc asks whether to
// go on with the answer no proposed; yes keeps the list, no closes it.
TEST_F(RegisterUnpaid, ASelectionBoundsTheSearchAndEscAsksWhetherToGoOn) {
    open("ROZRACH");
    const Date future{today().jd + 10};
    settlement("s", "FV 1/2024", 10, future, make_date(2024, 5, 10));
    settlement("s", "FV 2/2024", 20, future, make_date(2024, 6, 10));
    memvar::declare_public("sp_plat") = Value(false);
    memvar::declare_public("p_query") = Value(2);
    ScreenShot selected, typed, backed, restored, asked, kept;
    keys()
        .key(term::K_F3)
        .type("202405")
        .key(term::K_ENTER)
        .action(selected.take())
        .type("1")
        .action(typed.take())
        .key(term::K_BS)
        .key(term::K_BS)
        .action(backed.take())
        .type("1")
        .key(term::K_F10)
        .action(restored.take())
        .key(term::K_ESC)
        .action(asked.take())
        .key('T')
        .action(kept.take())
        .key(term::K_ESC)
        .key('N');
    EXPECT_TRUE(documents::doki_zadl("     5"));
    EXPECT_NE(selected.text.find("FV 1/2024"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("FV 2/2024"), std::string::npos) << selected.text;
    EXPECT_NE(typed.text.find("Wzorzec: 2024051 "), std::string::npos) << typed.text;
    EXPECT_NE(backed.text.find("Wzorzec: 202405 "), std::string::npos) << backed.text;
    EXPECT_NE(restored.text.find("Wzorzec: 202405 "), std::string::npos) << restored.text;
    EXPECT_NE(asked.text.find("Czy kontynuować przegląd ?"), std::string::npos) << asked.text;
    EXPECT_NE(kept.text.find("KOWAL - niezapłacone dokumenty"), std::string::npos) << kept.text;
    EXPECT_EQ(kept.text.find("Czy kontynuować przegląd ?"), std::string::npos) << kept.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// A selection made with the highlight further down the list starts the selected list from its
// top: the first unpaid document of the selection is highlighted (a paid one before it is not
// listed), and the items below are its own.
TEST_F(RegisterUnpaid, ASelectionStartsFromTheTopOfTheSelectedDocuments) {
    open("ROZRACH");
    const Date future{today().jd + 10};
    settlement("s", "FV 1/2024", 10, future, make_date(2024, 4, 10));
    settlement("s", "FV 9/2024", 0, future, make_date(2024, 5, 1));  // paid: the first of May
    settlement("s", "FV 2/2024", 20, future, make_date(2024, 5, 10));
    settlement("s", "FV 3/2024", 30, future, make_date(2024, 5, 20));
    settlement("s", "FV 4/2024", 40, future, make_date(2024, 6, 10));
    doc({.odn = 2, .nr = "FV 2/2024"});
    item(2, 1, "TOWAR-DWA", 1, 1);
    doc({.odn = 3, .nr = "FV 3/2024"});
    item(3, 1, "TOWAR-TRZY", 1, 1);
    doc({.odn = 9, .nr = "FV 9/2024"});
    item(9, 1, "TOWAR-ZAPL", 1, 1);
    memvar::declare_public("sp_plat") = Value(false);
    ScreenShot before, selected;
    keys()
        .key(term::K_DOWN)
        .key(term::K_DOWN)
        .action(before.take())
        .key(term::K_F3)
        .type("202405")
        .key(term::K_ENTER)
        .action(selected.take())
        .key(term::K_ESC);
    EXPECT_TRUE(documents::doki_zadl("     5"));
    EXPECT_NE(before.text.find("TOWAR-TRZY"), std::string::npos) << before.text;
    EXPECT_EQ(selected.text.find("FV 1/2024"), std::string::npos) << selected.text;
    EXPECT_NE(selected.text.find("TOWAR-DWA"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("TOWAR-TRZY"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("FV 9/2024"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("TOWAR-ZAPL"), std::string::npos) << selected.text;
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
