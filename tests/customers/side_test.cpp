// The customer information window, the status names and the additional-data form's checks.
#include <gtest/gtest.h>

#include "platform/expr/registry.h"
#include "platform/term/colour.h"
#include "platform/toolkit/windows.h"
#include "tests/customers/customer_fixture.h"

using namespace platform;

namespace {

using customers_test::CustomerTest;
using Side = CustomerTest;

// The number passed picks the name. Without a number, the status of the customer record the work
// area stands on decides, so the last two checks depend on go() having run first.
TEST_F(Side, StatusNamesByNumberOrOfTheCurrentCustomer) {
    // The name of status 2 is read from this variable and its padding is trimmed, while 0 and 3
    // are named without any variable set here.
    memvar::assign("p_st_zapyt", Value("  Zapytanie  "));
    EXPECT_EQ(customers::daj_n_stat(Value(2)), "Zapytanie");
    EXPECT_EQ(customers::daj_n_stat(Value(0)), "Podstawowy");
    // A number that has no status gives an empty name.
    EXPECT_EQ(customers::daj_n_stat(Value(7)), "");
    go(customer({1, "K", "K", true, "", "", 0, 3}));
    EXPECT_EQ(customers::daj_n_stat(), "Blokada");
    EXPECT_EQ(expr::call("DAJ_N_STAT", {Value("2")}).str(), "Blokada");  // a text is ignored
}

TEST_F(Side, TheInformationWindowAsFormBackgroundStaysOpen) {
    go(customer({1, "KOWAL", std::string(70, 'N'), true, "", "N-7", 0, 0}));  // the whole name
    // Taken before the window opens and compared while it is still open, so show_kon_kar must
    // leave this value as it found it.
    const Value set = term::k_set_zestaw();
    // Called with the row alone, it returns a handle at once and leaves the window on screen. The
    // caller then has to close it with tk::zwin.
    const Value win = customers::show_kon_kar(5);
    ASSERT_FALSE(win.is_nil());
    EXPECT_TRUE(term::k_set_zestaw().exact_equal(set));
    EXPECT_EQ(term::text_at(5, 2, 7), "Skrót: ");
    EXPECT_EQ(term::text_at(5, 9, 5), "KOWAL");
    // Of the 70 letters 68 fit, in columns 9 to 76, and column 77 stays blank before the frame.
    EXPECT_EQ(term::text_at(6, 9, 69), std::string(68, 'N') + " ");
    EXPECT_EQ(term::text_at(11, 68, 10), "Stały: Tak");
    EXPECT_EQ(term::text_at(15, 48, 3), "N-7");
    tk::zwin(win);
}

// The postal code shows as 99-999 whether the customer keeps its five digits or, written by an
// older program, the code with its hyphen.
TEST_F(Side, TheInformationWindowShowsThePostalCodeOnceHyphenated) {
    for (const char* kod : {"20001", "20-001"}) {
        SCOPED_TRACE(kod);
        go(add("KONTRAHE", {{"przeds", Value("0001")},
                            {"kontrahent", Value("     1")},
                            {"skrot", Value("KOWAL")},
                            {"kod", Value(kod)}}));
        const Value win = customers::show_kon_kar(5);
        // Seven characters are read for a six-character code, so the trailing blank proves that
        // nothing was added to it.
        EXPECT_EQ(term::text_at(8, 7, 7), "20-001 ");
        tk::zwin(win);
    }
}

// Values as wide as the data folder's fields stop short of the next label and of the frame: the
// labels after them and the window's right side stay whole.
TEST_F(Side, WideValuesLeaveTheLabelsAndTheFrameWhole) {
    go(add("KONTRAHE", {{"przeds", Value("0001")},
                        {"kontrahent", Value("     1")},
                        {"skrot", Value("KOWAL")},
                        {"miasto", Value(std::string(30, 'M'))},
                        {"ulica", Value(std::string(40, 'U'))},
                        {"skrytka", Value(std::string(10, 'S'))},
                        {"telex", Value(std::string(20, 'X'))},
                        {"fax", Value(std::string(20, 'F'))},
                        {"uwagi", Value(std::string(80, 'W'))}}));
    const Value win = customers::show_kon_kar(5);
    // The frame's character is taken from the top row and must not be blank, otherwise the
    // comparisons with it below would also pass where no frame is drawn.
    const std::string frame = term::text_at(5, 78, 1);
    EXPECT_NE(frame, " ");
    // The city is cut from 30 to 25 letters, columns 27 to 51, which leaves one blank before the
    // label at column 53.
    EXPECT_EQ(term::text_at(8, 27, 30), std::string(25, 'M') + " Tel:");
    EXPECT_EQ(term::text_at(9, 9, 39), std::string(30, 'U') + " Nr domu:");
    EXPECT_EQ(term::text_at(13, 11, 13), std::string(6, 'S') + " Telex:");
    // The fax is cut to 17 letters, columns 61 to 77, and touches the frame at 78 with no blank
    // between.
    EXPECT_EQ(term::text_at(13, 61, 18), std::string(17, 'F') + frame);
    EXPECT_EQ(term::text_at(15, 9, 38), std::string(31, 'W') + " Numer:");
    EXPECT_EQ(term::text_at(15, 78, 1), frame);
    tk::zwin(win);
}

TEST_F(Side, TheInformationWindowWithATitleWaitsForAKey) {
    go(customer(1, "KOWAL", "Kowalski"));
    suite_test::ScreenShot shot;
    // Queued before the call because the call itself waits for the key. The shot is taken when
    // Enter is read, while the window is still up.
    keys().action(shot.take()).key(term::K_ENTER);
    // With a second argument the function closes its own window and returns nil, so there is no
    // handle to pass to tk::zwin.
    EXPECT_TRUE(customers::show_kon_kar(5, Value("")).is_nil());
    EXPECT_NE(shot.text.find("Informacja o kontrahencie"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Naciśnij dowolny klawisz ..."), std::string::npos);
    EXPECT_NE(shot.text.find("Kowalski"), std::string::npos);
    EXPECT_EQ(term::screen_text().find("Kowalski"), std::string::npos);  // closed again
}

TEST_F(Side, AdditionalDataRefuseNegativeValues) {
    Value dod = Value::array(11);
    for (size_t i = 1; i <= 8; ++i) dod.at(i) = Value(padr("", 10));
    // Items 1 and 6 replace the blank text set by the loop, as the form takes dates there and
    // numbers in 9 to 11.
    dod.at(1) = dod.at(6) = Value(Date{});
    dod.at(9) = dod.at(10) = dod.at(11) = Value(0);
    suite_test::ScreenShot message;
    // To the payment term (eight fields down), -1 refused, then 0; the percent 150 passes.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER, term::K_ENTER});
    // Esc only dismisses the message. The form stays open on the same field, which then takes the
    // 0.
    keys().type("-1").key(term::K_ENTER).action(message.take()).key(term::K_ESC);
    // After the 0 a bare Enter passes item 10, 150 goes into item 11 and Ctrl+W accepts the form.
    keys().type("0").key(term::K_ENTER).key(term::K_ENTER).type("150").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::kontr_dod(dod));
    EXPECT_NE(message.text.find("Termnin płatności nie może być mniejszy niż 0!"),
              std::string::npos)
        << message.text;
    EXPECT_EQ(dod.at(9).num(), 0);
    EXPECT_EQ(dod.at(11).num(), 150);
}

}  // namespace
