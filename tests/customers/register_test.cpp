// The customer register browser by key scripts on the virtual console: the direct look-up,
// choosing, Esc, the kinds, adding from an empty register, editing, typing and selection per
// column, the custom order, the colour legend, and the call by name with references.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <optional>

#include "customers/internal.h"
#include "platform/core/dates.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/current.h"
#include "platform/suite/nip.h"
#include "tests/customers/customer_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace platform;

namespace {

using customers_test::CustomerTest;

class Register : public CustomerTest {
  protected:
    void three() {
        customer(0, "??????????", "Pusty", true);
        customer(1, "KOWAL", "Kowalski");
        customer(2, "NOWAK", "Nowak regularny");
        customer(3, "NOWAK", "Nowak jednorazowy", false);
        customer(4, "KOWALEW", "Kowalewski", false);
        customer(5, "ZIELIN", "Zielinski");
    }
    bool pick(const std::string& kind, Value& skrot, Value& kod,
              const customers::RegisterOptions& o = {}) {
        return customers::f_spkontr(kind, skrot, kod, o);
    }
};

TEST_F(Register, DirectLookupReturnsAtOnceOrOpensTheList) {
    three();
    struct Case {
        const char* kind;
        const char* skrot;
        const char* kod;
        bool allow_empty;
        const char* expect;  // code, nullptr: the list opens (left with Esc)
    } cases[] = {
        {"", "ZIELIN", "", false, "5"},
        {"", "ZIELIN    ", "", false, "5"},
        {"", "NOWAK     ", "     3", false, "3"},  // equal short names, the code decides
        {"", "NOWAK", "     9", false, nullptr},   // equal short names, neither code
        {"1", "NOWAK", "", false, "2"},
        {"2", "NOWAK", "", false, "3"},
        {"2", "KOWAL", "", false, "4"},  // a prefix of one one-time customer
        {"", "", "", false, nullptr},    // the empty customer comes first
        {"", "??", "", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + "/" + c.skrot + "/" + c.kod);
        Value skrot(c.skrot), kod(c.kod);
        if (!c.expect) keys().key(term::K_ESC);
        customers::RegisterOptions o;
        o.czy_dopuscic_pustego = c.allow_empty;
        EXPECT_EQ(pick(c.kind, skrot, kod, o), c.expect != nullptr);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.expect) {
            EXPECT_EQ(alltrim(kod.str()), c.expect);
            EXPECT_EQ(kod.str(), field("kontrahe", "kontrahent").str());
        } else {
            EXPECT_EQ(skrot.str(), c.skrot);  // Esc leaves both
            EXPECT_EQ(kod.str(), c.kod);
        }
        EXPECT_EQ(customers::ktora_grupa(), c.kind);
    }
}

// An empty short name names nobody: without the empty customer at the head of the register,
// its first customer is not returned unseen; the list opens (the empty customer, where it may be
// taken, is still returned at once). With a new customer's data the list opens on its form.
TEST_F(Register, AnEmptyShortNameReturnsNoRealCustomerUnseen) {
    customer(1, "KOWAL", "Kowalski");
    customer(5, "ZIELIN", "Zielinski");
    for (const bool allow_empty : {false, true}) {
        SCOPED_TRACE(allow_empty);
        keys().key(term::K_ESC);
        Value skrot(""), kod("");
        customers::RegisterOptions o;
        o.czy_dopuscic_pustego = allow_empty;
        EXPECT_FALSE(pick("", skrot, kod, o));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(kod.str(), "");
    }
    // A short name given with new data: the form opens, Esc there and in the list adds nobody.
    keys().key(term::K_ESC).key(term::K_ESC);
    Value skrot("KOWAL"), kod("");
    customers::RegisterOptions o;
    o.aNewKontr = Value::array({Value("1234563218"), Value("Nowy"), Value("00950"),
                                Value("Warszawa"), Value("Prosta"), Value("1")});
    EXPECT_FALSE(pick("", skrot, kod, o));
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(area("kontrahe").table().record_count(), 2u);
}

TEST_F(Register, TheForceFlagOpensTheListOnce) {
    three();
    customers::spf1_kontr();
    keys().key(term::K_ESC);
    Value skrot("ZIELIN"), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    EXPECT_TRUE(pick("", skrot, kod));  // the flag was used
}

TEST_F(Register, TypingChoosesAndTheNameIsWritten) {
    three();
    area("kontrahe").set_order(1);
    const int other = db::areas().current_area();
    suite_test::ScreenShot shot;
    keys().action(shot.take()).type("ZI").key(term::K_ENTER);
    Value skrot(""), kod("");
    customers::RegisterOptions o;
    o.yn = Value(20);
    o.xn = Value(5);
    customers::spf1_kontr();
    EXPECT_TRUE(pick("", skrot, kod, o));
    EXPECT_EQ(rtrim(skrot.str()), "ZIELIN");
    EXPECT_EQ(kod.str(), "     5");
    EXPECT_EQ(area("kontrahe").order_number(), 1);
    EXPECT_EQ(db::areas().current_area(), other);
    EXPECT_EQ(rtrim(term::text_at(20, 5, 12)), "Zielinski");
    EXPECT_NE(shot.text.find("Kontrahenci wszyscy"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("F4-Edycja,F3-Selekcja,Ins-Dodanie"), std::string::npos);
}

// The line under the register's headings tees down into the lines between its columns.
TEST_F(Register, TheHeadingLineTeesDownIntoTheColumns) {
    three();
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    EXPECT_NE(shot.text.find("─┬─"), std::string::npos) << shot.text;
    EXPECT_EQ(shot.text.find("┼"), std::string::npos) << shot.text;
}

TEST_F(Register, TheEmptyCustomerIsNotChosenUnlessAllowed) {
    three();
    suite_test::ScreenShot message;
    keys().key(term::K_ENTER).action(message.take()).key(term::K_ESC).key(term::K_DOWN);
    keys().key(term::K_ENTER);
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(rtrim(skrot.str()), "KOWAL");
    EXPECT_NE(message.text.find("Należy określić kontrahenta 'niepustego' !"), std::string::npos)
        << message.text;
}

TEST_F(Register, TheOneTimeRegisterShowsOnlyOneTimeCustomers) {
    three();
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("2", skrot, kod));
    EXPECT_NE(shot.text.find("Kontrahenci jednokrotni"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Kowalewski"), std::string::npos);
    EXPECT_EQ(shot.text.find("Zielinski"), std::string::npos);
    EXPECT_EQ(shot.text.find("Nowak regularny"), std::string::npos);
}

TEST_F(Register, AnEmptyRegisterOffersToAddAndNoEndsIt) {
    suite_test::ScreenShot question;
    keys().action(question.take()).type("N");
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("1", skrot, kod));
    EXPECT_NE(question.text.find("Czy dodać nowego kontrahenta ?"), std::string::npos)
        << question.text;
    EXPECT_NE(question.text.find("Rejestr kontrahentów stałych jest pusty !"), std::string::npos);
}

TEST_F(Register, AnEmptyRegisterAddsACustomerWhoIsThenChosen) {
    keys().type("T").type("PIERWSZY").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Pierwszy klient").key(term::K_CTRL_W).key(term::K_ENTER);
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(rtrim(skrot.str()), "PIERWSZY");
    EXPECT_EQ(kod.str(), "     1");
}

TEST_F(Register, InsAddsFromTheListAndF4Edits) {
    three();
    // Ins (no question at level 1), the form, then F4 on the new customer, then Enter.
    keys().key(term::K_INS).type("NOWY").keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Nowy klient").key(term::K_CTRL_W);
    keys().type("NOWY").key(term::K_F4).keys({term::K_ENTER, term::K_ENTER, term::K_ENTER});
    keys().type("Nowy klient sp. z o.o.").key(term::K_CTRL_W).key(term::K_ENTER);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(kod.str(), "     6");
    EXPECT_EQ(text("nazwa"), "Nowy klient sp. z o.o.");
}

TEST_F(Register, F4OnACustomerEditedOnAnotherStationSaysSoAndChangesNothing) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    three();
    ASSERT_TRUE(find(1));
    const uint32_t rec = area("kontrahe").recno();
    // The other station's semaphore on the record: a lock on its byte of the table's .sem file.
    std::string sem = area("kontrahe").table().path();
    sem = sem.substr(0, sem.find_last_of('.')) + ".sem";
    const int fd = ::open(sem.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(db::ofd_try_lock(fd, static_cast<off_t>(rec), 1, db::LockKind::Write));
    suite_test::ScreenShot message;
    keys().type("KOWAL").key(term::K_F4).action(message.take()).key(term::K_ENTER);
    keys().key(term::K_ESC);
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    ::close(fd);
    EXPECT_NE(message.text.find("jest edytowany na innym stanowisku."), std::string::npos)
        << message.text;
    EXPECT_NE(message.text.find("Rekord nr " + std::to_string(rec)), std::string::npos);
    ASSERT_TRUE(find(1));
    EXPECT_EQ(text("nazwa"), "Kowalski");
    EXPECT_EQ(keys().pending(), 0u);
}

// The texts the register only shows: the status message (Ctrl+Q), and the description
// (Ctrl+F5) while another station edits the customer. Their windows offer no saving and
// typing changes nothing on screen or in the record.
TEST_F(Register, TextsShownWithoutEditingOfferNoSaving) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    three();
    ASSERT_TRUE(find(1));
    const uint32_t rec = area("kontrahe").recno();
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "blok_opis", Value::memo("Wstrzymany"));
    db::put_field(area("kontrahe"), "opis", Value::memo("Odbiorca hurtowy"));
    db::_db_unlock(0);
    std::string sem = area("kontrahe").table().path();
    sem = sem.substr(0, sem.find_last_of('.')) + ".sem";
    const int fd = ::open(sem.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(db::ofd_try_lock(fd, static_cast<off_t>(rec), 1, db::LockKind::Write));
    suite_test::ScreenShot status, description;
    keys().type("KOWAL").key(term::K_CTRL_Q).type("zz").action(status.take());
    keys().key(term::K_CTRL_W).key(term::K_CTRL_F5).type("zz").action(description.take());
    keys().key(term::K_CTRL_W).key(term::K_ESC);
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    ::close(fd);
    for (const auto* shot : {&status, &description}) {
        EXPECT_EQ(shot->text.find("Ctrl_W-Zapis"), std::string::npos) << shot->text;
        EXPECT_NE(shot->text.find("Esc-Powrót"), std::string::npos) << shot->text;
        EXPECT_EQ(shot->text.find("zz"), std::string::npos) << shot->text;
    }
    EXPECT_NE(status.text.find("Wstrzymany"), std::string::npos) << status.text;
    EXPECT_NE(description.text.find("Odbiorca hurtowy"), std::string::npos) << description.text;
    ASSERT_TRUE(find(1));
    EXPECT_EQ(rtrim(text("opis")), "Odbiorca hurtowy");
    EXPECT_EQ(rtrim(text("blok_opis")), "Wstrzymany");
}

// A description edited in the register (Ctrl+F5, Ctrl+W) is a change of the customer: a record
// without an import mark gets the changed record's mark, one with a mark keeps it, and the
// status mark is emptied either way.
TEST_F(Register, AnEditedDescriptionIsSavedWithTheChangeMarks) {
    three();
    const double changed = db::get_import(false);
    ASSERT_NE(changed, 0);
    for (const double mark : {0.0, 7.0}) {
        SCOPED_TRACE(mark);
        ASSERT_TRUE(find(1));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(area("kontrahe"), "opis", Value::memo(""));
        db::put_field(area("kontrahe"), "imp_status", Value(mark));
        db::put_field(area("kontrahe"), "stat_kwar", Value("K"));
        db::_db_unlock(0);
        keys().type("KOWAL").key(term::K_CTRL_F5).type("Nowy opis").key(term::K_CTRL_W);
        keys().key(term::K_ESC);
        Value skrot(""), kod("");
        EXPECT_FALSE(pick("", skrot, kod));
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_TRUE(find(1));
        EXPECT_NE(text("opis").find("Nowy opis"), std::string::npos) << text("opis");
        EXPECT_EQ(db::field_num(area("kontrahe"), "imp_status"), mark == 0 ? changed : mark);
        EXPECT_EQ(text("stat_kwar"), "");
    }
}

// The record's lock refused (another station holds the table; no to trying again): the edit
// is not saved, and that is said.
TEST_F(Register, ADescriptionWhoseLockIsRefusedIsSaidNotSaved) {
    zel_test::ShortLockWait short_wait;
    three();
    ASSERT_TRUE(find(1));
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "opis", Value::memo("Stary opis"));
    db::_db_unlock(0);
    std::optional<zel_test::StationHoldingTable> other;
    other.emplace(area("kontrahe").table().path());
    ASSERT_TRUE(other->locked());
    suite_test::ScreenShot said;
    keys().type("KOWAL").key(term::K_CTRL_F5).type("zz").key(term::K_CTRL_W);
    keys().key('N').action(said.take()).key(term::K_ENTER);
    keys().key(term::K_ESC);
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    other.reset();
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(said.text.find("Nie zapisano opisu kontrahenta !"), std::string::npos) << said.text;
    ASSERT_TRUE(find(1));
    EXPECT_EQ(text("opis"), "Stary opis");
}

TEST_F(Register, SelectionNarrowsTheColumnAndIsRememberedPerColumn) {
    three();
    suite_test::ScreenShot selected, name_column, back;
    keys().key(term::K_F3).type("KOW").key(term::K_ENTER).action(selected.take());
    keys().key(term::K_RIGHT).action(name_column.take());
    keys().key(term::K_LEFT).action(back.take());
    keys().key(term::K_ESC);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    EXPECT_NE(selected.text.find("Kowalewski"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("Nowak"), std::string::npos) << selected.text;
    EXPECT_NE(name_column.text.find("Nowak"), std::string::npos) << name_column.text;
    EXPECT_EQ(back.text.find("Nowak"), std::string::npos) << back.text;
}

TEST_F(Register, ASelectionThatFindsNothingIsReported) {
    three();
    suite_test::ScreenShot message;
    keys().key(term::K_F3).type("XYZ").key(term::K_ENTER).action(message.take());
    keys().key(term::K_ESC).key(term::K_ESC);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    EXPECT_NE(message.text.find("Brak danych spełniających podany warunek selekcji !"),
              std::string::npos)
        << message.text;
}

TEST_F(Register, TheNipColumnFindsACustomerByTypedDigits) {
    three();
    const std::string nip = suite::demo_nip(21);
    customer({6, "PODATNIK", "Podatnik", true, nip, "", 0, 0});
    keys().keys({term::K_RIGHT, term::K_RIGHT, term::K_RIGHT}).type(nip).key(term::K_ENTER);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(kod.str(), "     6");
    // A selection typed with dashes is normalised.
    suite_test::ScreenShot shot;
    keys().keys({term::K_RIGHT, term::K_RIGHT, term::K_RIGHT, term::K_F3});
    keys().type(suite::daj_nip(nip)).key(term::K_ENTER).action(shot.take()).key(term::K_ENTER);
    customers::spf1_kontr();
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(kod.str(), "     6");
    EXPECT_EQ(shot.text.find("Zielinski"), std::string::npos) << shot.text;
}

// A selection on the NIP column narrows the list to the NIPs that begin with the digits typed,
// dashes or not, as on every other column; typing then goes on from them.
TEST_F(Register, ASelectionOnTheNipColumnTakesTheLeadingDigitsOfANip) {
    three();
    customer({6, "PODATNIK", "Podatnik", true, "526-104-08-28", "", 0, 0});
    customer({7, "PODATNIK2", "Podatnik drugi", true, "526-100-00-01", "", 0, 0});
    customer({8, "INNY", "Inny platnik", true, "777-104-08-28", "", 0, 0});
    suite_test::ScreenShot selected;
    keys().keys({term::K_RIGHT, term::K_RIGHT, term::K_RIGHT, term::K_F3});
    keys().type("526-10").key(term::K_ENTER).action(selected.take());
    // Typing after the selection goes on from its digits: "526104" is the first customer.
    keys().type("4").key(term::K_ENTER);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(selected.text.find("Brak danych"), std::string::npos) << selected.text;
    EXPECT_NE(selected.text.find("Podatnik drugi"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("Inny platnik"), std::string::npos) << selected.text;
    EXPECT_EQ(selected.text.find("Zielinski"), std::string::npos) << selected.text;
    EXPECT_EQ(kod.str(), "     6");
}

TEST_F(Register, TheCustomOrderIsBuiltSwitchedAndLeft) {
    three();
    suite_test::ScreenShot missing, built, in_custom;
    keys().key(term::K_F7).action(missing.take()).key(term::K_ESC);
    keys().key(term::K_SH_F6).key(term::K_ENTER).action(built.take()).key(term::K_ESC);
    keys().key(term::K_F7).action(in_custom.take());
    keys().key(term::K_ESC);  // back to the short-name order
    keys().key(term::K_ESC);  // leaves
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    EXPECT_NE(missing.text.find("Brak uporządkowania"), std::string::npos) << missing.text;
    EXPECT_NE(built.text.find("Porządek został utworzony"), std::string::npos) << built.text;
    EXPECT_NE(in_custom.text.find("F7/Esc/Ctrl_W-Powrót do poprzedniego"), std::string::npos)
        << in_custom.text;
    EXPECT_NE(in_custom.text.find("Telefon"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Register, TheLegendNamesTheStatusColours) {
    three();
    memvar::assign("sp_kolory", Value(1));
    suite_test::ScreenShot legend;
    keys().key(term::K_CTRL_K).action(legend.take()).key(term::K_ESC).key(term::K_ESC);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(pick("", skrot, kod));
    EXPECT_NE(legend.text.find("Status: \"Blokada\""), std::string::npos) << legend.text;
}

TEST_F(Register, CalledByNameItFillsTheReferences) {
    three();
    Value skrot("KOWAL"), kod("");
    expr::Args a;
    a.push(Value("1"));
    a.push_ref(skrot);
    a.push_ref(kod);
    EXPECT_TRUE(expr::call("F_SPKONTR", a).log());
    EXPECT_EQ(kod.str(), "     1");
}

}  // namespace

namespace {

// The information key shows the current customer's information window until a key is pressed;
// the register goes on where it was. A one-time customer's address column is cut as one text.
TEST_F(Register, Goods2InformationKeyAndColumns) {
    customer(1, "KOWAL", "Kowalski");
    customers_test::CustomerTest::Customer c{2, "NOWAK", "Nowak", true, "", "", 0, 0};
    go(customer(c));
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "miasto", Value(""));
    db::_db_unlock(0);
    EXPECT_EQ(customers::detail::column_text(area("kontrahe"), 3).substr(0, 7), ", Dluga");
    EXPECT_EQ(customers::detail::column_text(area("kontrahe"), 2), padr("Nowak", 30) + "..");
    suite_test::ScreenShot info, after;
    customers::spf1_kontr();
    keys().type("NO").key(term::K_CTRL_F1).action(info.take()).key(term::K_ENTER);
    keys().action(after.take()).key(term::K_ENTER);
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_NE(info.text.find("Informacja o kontrahencie"), std::string::npos) << info.text;
    EXPECT_NE(info.text.find("Nowak"), std::string::npos) << info.text;
    EXPECT_EQ(after.text.find("Informacja o kontrahencie"), std::string::npos) << after.text;
    EXPECT_EQ(kod.str(), "     2");
}

// The customer columns of the register and of the printed list: the town trimmed at both ends
// before the street, the domestic NIP padded to 13 and the EU one to 15; the list's sorts use
// the orders of all customers or of one kind.
TEST_F(Register, TheCustomerColumnsAndTheSortsOfTheList) {
    go(add("KONTRAHE", {{"przeds", Value("0001")},
                        {"kontrahent", Value("     7")},
                        {"skrot", Value("KOWAL")},
                        {"miasto", Value("  Lublin")},
                        {"ulica", Value("Polna")},
                        {"nip", Value("1234563218")},
                        {"numer", Value("N-7")}}));
    db::WorkArea& w = area("kontrahe");
    EXPECT_EQ(customers::detail::column_text(w, 3), padr("Lublin, Polna", 24) + "..");
    EXPECT_EQ(customers::detail::column_text(w, 4), padr("123-456-32-18", 13));
    EXPECT_EQ(customers::detail::column_text(w, 5), padr("PL1234563218", 15));
    EXPECT_EQ(rtrim(customers::detail::column_text(w, 6)), "N-7");
    struct Case {
        const char* kind;
        std::vector<double> orders;
    } cases[] = {
        {"", {2, 3, 4, 8, 12, 10}}, {"1", {5, 6, 7, 9, 13, 11}}, {"2", {5, 6, 7, 9, 13, 11}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const Value sorts = customers::detail::sort_blocks(c.kind);
        ASSERT_EQ(sorts.arr().size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(expr::eval_block(sorts.arr()[i]).num(), c.orders[i]) << i + 1;
    }
}

// Ctrl+F3 searches the column the operator picks; the date column holds the date as year,
// month and day.
TEST_F(Register, TheSearchFindsACustomerByItsDateAsYearMonthDay) {
    three();
    find(4);
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "data", Value(make_date(2024, 3, 15)));
    db::_db_unlock(0);
    // The column list: " Data " is the third from the end of the nineteen.
    keys().key(term::K_CTRL_F3).keys({term::K_END, term::K_UP, term::K_UP, term::K_ENTER});
    keys().type("20240315").key(term::K_ENTER).key(term::K_ENTER);
    Value skrot(""), kod("");
    EXPECT_TRUE(pick("", skrot, kod));
    EXPECT_EQ(kod.str(), "     4");
}

}  // namespace

namespace {

using customers_test::CustomerTest;

// Ctrl+F8: the limit, the debt from the settlements and what is left of the limit (a debt equal
// to the limit leaves 0 to use) or by how much it is exceeded; without the settlements module
// nothing is computed.
TEST_F(CustomerTest, TheDebtWindowComparesTheDebtWithTheLimit) {
    open("ROZRACH");
    go(customer(1, "KOWAL", "Kowalski"));
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "limit_z", Value(1000.0));
    db::_db_unlock(0);
    struct Case {
        double debt;
        const char* label;
        const char* value;
    } cases[] = {{1200, "Przekroczenie:", "200.00"},
                 {800, "Do wykorzystania:", "200.00"},
                 {1000, "Do wykorzystania:", "0.00"}};
    memvar::assign("_wrk_rozrach", Value(true));
    double booked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debt);
        add("ROZRACH", {{"przeds", Value("0001")},
                        {"zaklad", Value(suite::zaklad())},
                        {"oper_kier", Value("s")},
                        {"kontrahent", Value("     1")},
                        {"do_zaplaty", Value(c.debt - booked)}});
        booked = c.debt;
        suite_test::ScreenShot shot;
        keys().key(term::K_CTRL_F8).action(shot.take()).key(term::K_ENTER).key(term::K_ESC);
        customers::spf1_kontr();
        Value skrot(""), kod("");
        EXPECT_FALSE(customers::f_spkontr("", skrot, kod, {}));
        std::vector<std::string> rows(1);
        for (const char ch : shot.text) {
            if (ch == '\n')
                rows.emplace_back();
            else
                rows.back() += ch;
        }
        ASSERT_GT(rows.size(), 15u);
        // Each label from column 24, its value in 15 columns from column 44.
        const auto at_44 = [](const std::string& label, const std::string& value) {
            return label + padl(value, static_cast<int>(20 - label.size() + 15));
        };
        EXPECT_NE(rows[13].find(at_44("Limit:", "1000.00")), std::string::npos) << shot.text;
        EXPECT_NE(rows[14].find(" " + str(c.debt, 15, 2)), std::string::npos) << shot.text;
        EXPECT_NE(rows[15].find(at_44(c.label, c.value)), std::string::npos) << shot.text;
    }
    memvar::assign("_wrk_rozrach", Value(false));
    suite_test::ScreenShot shot;
    keys().key(term::K_CTRL_F8).action(shot.take()).key(term::K_ENTER).key(term::K_ESC);
    customers::spf1_kontr();
    Value skrot(""), kod("");
    EXPECT_FALSE(customers::f_spkontr("", skrot, kod, {}));
    EXPECT_NE(shot.text.find("Nie można obliczyć zadłużenia dla kontrahenta !"), std::string::npos)
        << shot.text;
}

}  // namespace

namespace {

// Ctrl+F8 shows the customer's debt from the settlements, also where the register was opened
// without them (the menu's entry opens only the customers): the settlements are taken for the
// window and given back. Two receivables of 3146.67 and a return of -475.27 owe 2671.40; with a
// limit of 3000.00, 328.60 is still to use.
TEST_F(Register, CtrlF8ShowsTheDebtWithoutTheSettlementsOpen) {
    go(customer(1, "KOWAL", "Kowalski"));
    ASSERT_TRUE(db::_rec_lock());
    db::put_field(area("kontrahe"), "limit_z", Value(3000.0));
    db::_db_unlock(0);
    const std::pair<const char*, double> rows[] = {
        {"FV 1", 2000.00}, {"FV 2", 1146.67}, {"FK 1", -475.27}};
    for (const auto& [nr, rest] : rows)
        add("rozrach", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"oper_kier", Value("s")},
                        {"kontrahent", Value("     1")},
                        {"dokument", Value("Fa ")},
                        {"nr_dowodu", Value(nr)},
                        {"wartosc", Value(rest)},
                        {"do_zaplaty", Value(rest)}});
    db::_close_only("rozrach");
    ASSERT_EQ(db::areas().find("rozrach"), nullptr);
    memvar::assign("_wrk_rozrach", Value(true));
    suite_test::ScreenShot debt;
    customers::spf1_kontr();
    keys().key(term::K_CTRL_F8).action(debt.take()).key(term::K_ENTER).key(term::K_ESC);
    Value skrot(""), kod("");
    pick("", skrot, kod);
    EXPECT_EQ(debt.text.find("Nie można obliczyć"), std::string::npos) << debt.text;
    EXPECT_NE(debt.text.find("Zadłużenie"), std::string::npos) << debt.text;
    EXPECT_NE(debt.text.find("2671.40"), std::string::npos) << debt.text;
    EXPECT_NE(debt.text.find("Do wykorzystania:"), std::string::npos) << debt.text;
    EXPECT_NE(debt.text.find("328.60"), std::string::npos) << debt.text;
    EXPECT_EQ(db::areas().find("rozrach"), nullptr);  // given back
}

}  // namespace
