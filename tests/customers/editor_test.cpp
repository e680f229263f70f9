// The customer form: adding and changing customers by key scripts on the virtual console,
// the checks before saving, Esc at both question levels, the data handed over for a new
// customer, and the code taken under the table lock.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "platform/core/records.h"
#include "platform/expr/registry.h"
#include "platform/suite/operators.h"
#include "platform/term/keyboard.h"
#include "platform/term/layout.h"
#include "tests/customers/customer_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace platform;

namespace {

using customers_test::CustomerTest;
using Editor = CustomerTest;

TEST_F(Editor, AddsACustomerWithTheNextCode) {
    customer(57, "STARY", "Stary klient", false);
    memvar::assign("p_miasto", Value("Radom"));
    keys().type("NOWY").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Nowa firma").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, true));
    ASSERT_TRUE(find(58));
    EXPECT_EQ(text("skrot"), "NOWY");
    EXPECT_EQ(text("nazwa"), "Nowa firma");
    EXPECT_EQ(text("miasto"), "Radom");
    EXPECT_EQ(text("poczta"), "Radom");
    EXPECT_EQ(text("grupa"), "1");
    EXPECT_EQ(text("dostawca"), " 1");
    EXPECT_TRUE(field("kontrahe", "wybrany").log());
    EXPECT_TRUE(field("kontrahe", "czy_vat").log());
    EXPECT_EQ(field("kontrahe", "imp_status").num(), db::get_import(true));
    EXPECT_EQ(count(), 2u);
}

// The form's fields leave their neighbours' labels whole ("Kod:" after the town, "Fax:" after the
// phone), its values typed or not.
TEST_F(Editor, TheFieldsOfTheFormLeaveTheLabelsWhole) {
    memvar::assign("p_miasto", Value("Radom"));
    term::layout::watch(true);
    keys().type("NOWY").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Nowa firma").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, true));
    EXPECT_EQ(term::layout::take_overlaps(), std::vector<std::string>{});
    term::layout::watch(false);
}

// Every field of a customer whose texts fill their fields whole leaves its neighbours' labels
// and fields whole, the cursor passing through all of them.
TEST_F(Editor, FullFieldsLeaveTheirNeighboursWhole) {
    go(customer(4, "KOWAL", "Kowalski"));
    ASSERT_TRUE(db::_rec_lock());
    for (const char* f : {"ulica", "miasto", "poczta", "skrytka", "tel", "fax", "telex", "email",
                          "uwagi", "numer", "osoba"})
        db::put_field(area("kontrahe"), f,
                      Value(replicate("X", db::field_width(area("kontrahe"), f))));
    db::_db_unlock(0);
    term::layout::watch(true);
    suite_test::ScreenShot shot;
    for (int i = 0; i < 21; ++i) keys().key(term::K_ENTER);
    keys().action(shot.take()).key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(term::layout::take_overlaps(), std::vector<std::string>{}) << shot.text;
    term::layout::watch(false);
    for (const char* label : {"Upust:", "Nr:", "Lokal:", "Kod:", "Tx:", "Tel:", "Fax:", "Numer:"})
        EXPECT_NE(shot.text.find(label), std::string::npos) << label << "\n" << shot.text;
    EXPECT_EQ(text("telex"), replicate("X", 20));
    EXPECT_EQ(text("uwagi"), replicate("X", 80));
}

TEST_F(Editor, ANewCustomerOfTheOneTimeRegisterIsOneTime) {
    customers::set_ktora_grupa("2");
    keys().type("JEDNO").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Jednorazowy").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, true));
    ASSERT_TRUE(find(1));
    EXPECT_FALSE(field("kontrahe", "wybrany").log());
}

TEST_F(Editor, ChangesTheCurrentCustomerAndArchivesTheEarlierVersion) {
    go(customer(4, "KOWAL", "Kowalski"));
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Kowalski i syn");
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(text("nazwa"), "Kowalski i syn");
    EXPECT_EQ(field("kontrahe", "kontrahent").str(), "     4");
    EXPECT_EQ(field("kontrahe", "imp_status").num(), db::get_import(false));
    EXPECT_EQ(count(), 1u);
    open("ARCHDANE");
    EXPECT_EQ(area("archdane").table().record_count(), 1u);
}

TEST_F(Editor, AChangeTheArchiveCannotRecordIsToldAndKeepsTheForm) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    go(customer(4, "KOWAL", "Kowalski"));
    open("ARCHDANE");
    std::optional<zel_test::StationHoldingTable> other;
    other.emplace(area("archdane").table().path());
    ASSERT_TRUE(other->locked());
    suite_test::ScreenShot shot;
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Kowalski i syn");
    // Ctrl+W; no to trying the archive's lock again; the message read.
    keys().key(term::K_CTRL_W).key('N').action(shot.take()).key(term::K_ESC);
    // Back in the form with the entries: once the archive is free, they are stored.
    keys().action([&] { other.reset(); }).key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_NE(shot.text.find("Nie zapisano danych kontrahenta !"), std::string::npos) << shot.text;
    EXPECT_EQ(text("nazwa"), "Kowalski i syn");
    EXPECT_EQ(text("dostawca"), " 1");
    EXPECT_EQ(area("archdane").table().record_count(), 1u);
    EXPECT_EQ(keys().pending(), 0u);
}

// A lock another station holds, not retried: the form ends with false and nothing written
// (a change under the record's lock, an addition under the table's).
TEST_F(Editor, ALockNotGrantedEndsTheFormWithNothingWritten) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    const uint32_t kowal = customer(4, "KOWAL", "Kowalski");
    for (const bool czy_nowy : {false, true}) {
        SCOPED_TRACE(czy_nowy ? "addition" : "change");
        go(kowal);
        std::optional<zel_test::StationHoldingTable> other;
        other.emplace(area("kontrahe").table().path());
        ASSERT_TRUE(other->locked());
        if (czy_nowy)
            keys().type("NOWY").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Nowa");
        else
            keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Kowalski i syn");
        // Ctrl+W; no to trying the lock again. A form still open would store on the next
        // Ctrl+W, the lock given up meanwhile.
        keys().key(term::K_CTRL_W).key('N');
        keys().action([&] { other.reset(); }).key(term::K_CTRL_W);
        EXPECT_FALSE(customers::dane_kontrah(13, czy_nowy));
        ASSERT_TRUE(find(4));
        EXPECT_EQ(text("nazwa"), "Kowalski");
        EXPECT_EQ(count(), 1u);
        EXPECT_EQ(keys().pending(), 2u);
        while (keys().pending() > 0) term::wait_key();
    }
}

// A postal code another module stored with its dash is kept when the operator only passes
// through its field; the name typed is stored with it.
TEST_F(Editor, APostalCodePassedOverIsKeptAsStored) {
    go(customer(4, "KOWAL", "Kowalski"));
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "kod", Value("20-001"));
    db::_db_unlock(0);
    // Short name, status, group; the name; NIP, REGON, limit, person, discount, street, house,
    // flat, town, postal code.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Kowalski i syn");
    for (int i = 0; i < 11; ++i) keys().key(term::K_ENTER);
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(text("nazwa"), "Kowalski i syn");
    EXPECT_EQ(text("kod"), "20-001");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Editor, TheEmptyCustomerIsNeverChanged) {
    go(customer(0, "??????????", "Pusty"));
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(customers::dane_kontrah(13, false));
    EXPECT_NE(shot.text.find("'Pusty' kontrahent musi pozostać nie zmieniony !"), std::string::npos)
        << shot.text;
}

TEST_F(Editor, EscAtQuestionLevelOneLeavesWithoutWriting) {
    go(customer(1, "KOWAL", "Kowalski"));
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Inny").key(term::K_ESC);
    EXPECT_FALSE(customers::dane_kontrah(13, false));
    EXPECT_EQ(text("nazwa"), "Kowalski");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Editor, EscAtQuestionLevelTwoAsksWhetherToGoOn) {
    memvar::assign("p_query", Value(2));
    go(customer(1, "KOWAL", "Kowalski"));
    suite_test::ScreenShot question;
    // Esc, Yes: back in the form with the name kept; then Ctrl+W stores it.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Kowalscy Bracia");
    keys().key(term::K_ENTER).key(term::K_ESC);
    keys().action(question.take()).type("T").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_NE(question.text.find("Czy kontynuować ?"), std::string::npos) << question.text;
    EXPECT_EQ(text("nazwa"), "Kowalscy Bracia");
    // Esc, No: nothing written.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("Jeszcze inny");
    keys().keys({term::K_ENTER, term::K_ESC, term::K_ENTER});
    EXPECT_FALSE(customers::dane_kontrah(13, false));
    EXPECT_EQ(text("nazwa"), "Kowalscy Bracia");
}

TEST_F(Editor, AnEmptyNameSendsTheOperatorBackToTheForm) {
    suite_test::ScreenShot shot;
    keys().type("BEZNAZWY").key(term::K_CTRL_W).action(shot.take()).key(term::K_ESC);
    keys().key(term::K_ESC);
    EXPECT_FALSE(customers::dane_kontrah(13, true));
    EXPECT_NE(shot.text.find("Nazwa kontrahenta musi być wypełniona !"), std::string::npos)
        << shot.text;
    EXPECT_EQ(count(), 0u);
}

TEST_F(Editor, DiscountUpToAHundredAndTheLimitOnlyWithRights) {
    go(customer(1, "KOWAL", "Kowalski"));
    // Skrot, status, group, name, NIP, REGON, limit, person, discount.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("100.01").key(term::K_ENTER);  // refused: the cursor stays
    keys().type("100").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(field("kontrahe", "upust").num(), 100);
    // No discount at all is a discount too: the cursor goes on to the street.
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("0").key(term::K_ENTER).type("Krotka").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(field("kontrahe", "upust").num(), 0);
    EXPECT_EQ(text("ulica"), "Krotka");
    // Rights level 2: the limit is shown, not a field (one Enter fewer to the discount).
    suite::Operator op;
    op.numer = 5;
    op.nazwisko = "Sprzedawca";
    op.uprawn = 2;
    suite::set_operator(op, {});
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER,
                 term::K_ENTER, term::K_ENTER});
    keys().type("12.5").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(field("kontrahe", "upust").num(), 12.5);
    EXPECT_EQ(field("kontrahe", "limit_z").num(), 0);
}

// The full-name window names the customer by its stored short name: the edited customer's, and
// nothing for a customer being added, whatever customer the list stands on.
TEST_F(Editor, TheFullNameWindowNamesOnlyTheCustomerBeingEdited) {
    const uint32_t kowal = customer(4, "KOWAL", "Kowalski");
    for (bool nowy : {true, false}) {
        SCOPED_TRACE(nowy ? "new" : "edited");
        go(kowal);
        suite_test::ScreenShot shot;
        // The window, then the form, left with Esc.
        keys().key(term::K_CTRL_F5).action(shot.take()).key(term::K_ESC).key(term::K_ESC);
        EXPECT_FALSE(customers::dane_kontrah(13, nowy));
        std::string title;
        std::istringstream lines(shot.text);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Pełna nazwa kontrahenta:") != std::string::npos) title = line;
        ASSERT_FALSE(title.empty()) << shot.text;
        if (nowy) {
            EXPECT_EQ(title.find("KOWAL"), std::string::npos) << title;
        } else
            EXPECT_NE(title.find("Pełna nazwa kontrahenta: KOWAL═"), std::string::npos) << title;
        EXPECT_EQ(keys().pending(), 0u);
    }
}

TEST_F(Editor, TheDataOfANewCustomerAreSplitIntoTheFields) {
    struct Case {
        const char* building;
        const char* house;
        const char* flat;
        char letter;
    } cases[] = {{"12/3", "12", "3", 'N'}, {"12", "12", "", 'M'}};
    int code = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.building);
        const std::string long_name(80, c.letter);
        keys().key(term::K_CTRL_W);
        if (code > 1) keys().type("T");  // the second customer's NIP is a duplicate
        const Value data = Value::array({Value("PL1234563218"), Value(long_name), Value("00-950"),
                                         Value("Warszawa"), Value("Prosta"), Value(c.building)});
        EXPECT_TRUE(customers::dane_kontrah(13, true, data));
        ASSERT_TRUE(find(code++));
        EXPECT_EQ(text("nr_d"), c.house);
        EXPECT_EQ(text("nr_m"), c.flat);
        EXPECT_EQ(text("kod"), "00950");
        EXPECT_EQ(text("miasto"), "Warszawa");
        EXPECT_EQ(text("ulica"), "Prosta");
        EXPECT_EQ(text("nip"), "PL1234563218");
        EXPECT_EQ(text("nazwa"), std::string(70, c.letter));
        EXPECT_EQ(text("skrot"), std::string(10, c.letter));
        EXPECT_EQ(field("kontrahe", "nazwapelna").str(), long_name);
    }
}

TEST_F(Editor, AGroupOutsideTheAllowedDigitsBecomesOne) {
    go(customer(1, "KOWAL", "Kowalski"));
    keys().keys({term::K_ENTER, term::K_ENTER}).type("7").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::dane_kontrah(13, false));
    EXPECT_EQ(text("grupa"), "1");
}

TEST_F(Editor, TheAdditionalDataFormWritesBackOnlyWhenConfirmed) {
    Value dod = Value::array(11);
    for (size_t i = 1; i <= 8; ++i) dod.at(i) = Value(padr("", 10));
    dod.at(1) = dod.at(6) = Value(Date{});
    dod.at(9) = dod.at(10) = dod.at(11) = Value(0);
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type("123").key(term::K_ESC);
    EXPECT_TRUE(customers::kontr_dod(dod));
    EXPECT_EQ(dod.at(4).str(), padr("", 10));
    suite_test::ScreenShot shot;
    keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).action(shot.take());
    keys().type("4405140135").key(term::K_CTRL_W);
    EXPECT_TRUE(customers::kontr_dod(dod));
    EXPECT_EQ(rtrim(dod.at(4).str()), "4405140135");
    EXPECT_NE(shot.text.find("Dodatkowe dane kontrahenta"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Termin płatności (dni):"), std::string::npos);
}

}  // namespace

// The PESEL field of the additional data: a wrong number is refused only when the setting asks
// for valid numbers (2); otherwise (0, 1) it is taken as typed.
TEST_F(Editor, AWrongPeselIsRefusedOnlyWhenTheSettingAsksForValidNumbers) {
    const Value before = memvar::value("p_kontrpes");
    struct Case {
        int setting;
        const char* typed;
        bool kept;
    };
    const Case cases[] = {{0, "44051401358", true},
                          {1, "44051401358", true},
                          {2, "44051401358", false},
                          {2, "44051401359", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.setting) + " " + c.typed);
        memvar::assign("p_kontrpes", Value(c.setting));
        Value dod = Value::array(11);
        for (size_t i = 1; i <= 8; ++i) dod.at(i) = Value(padr("", 11));
        dod.at(1) = dod.at(6) = Value(Date{});
        dod.at(9) = dod.at(10) = dod.at(11) = Value(0);
        suite_test::ScreenShot shot;
        keys().keys({term::K_ENTER, term::K_ENTER, term::K_ENTER}).type(c.typed);
        // A refusal's message takes the first Esc, the form the second.
        keys().key(term::K_CTRL_W).action(shot.take()).keys({term::K_ESC, term::K_ESC});
        customers::kontr_dod(dod);
        while (keys().pending() > 0) term::wait_key();
        EXPECT_EQ(rtrim(dod.at(4).str()), c.kept ? c.typed : "");
        EXPECT_EQ(shot.text.find("Niepoprawny numer PESEL !") != std::string::npos, !c.kept)
            << shot.text;
    }
    memvar::assign("p_kontrpes", before);
}
