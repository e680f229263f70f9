// The customer record: codes of new customers, groups, the checks of the customer form
// (blocked and duplicate NIP, duplicate number, status), the toggles, the status colours and
// the record write with its exchange marks.
#include <gtest/gtest.h>

#include "platform/core/records.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/text/polish.h"
#include "platform/toolkit/messages.h"
#include "tests/customers/customer_fixture.h"
#include "tests/support/power_loss.h"

using namespace platform;

namespace {

using customers_test::CustomerTest;
using Records = CustomerTest;

TEST_F(Records, NewCodeIsTheHighestOfTheEnterprisePlusOne) {
    EXPECT_EQ(customers::next_code(), "     1");
    customer(3, "JEDEN", "Jeden", true);
    customer(57, "DWA", "Dwa", false);  // the highest is one-time
    customer(12, "TRZY", "Trzy", true);
    add("KONTRAHE", {{"przeds", Value("0002")}, {"kontrahent", Value("    99")}});
    EXPECT_EQ(customers::next_code(), "    58");
}

TEST_F(Records, AnEnterpriseWithoutCustomersStartsAtOneWhateverTheOthersHold) {
    add("KONTRAHE", {{"przeds", Value("0002")}, {"kontrahent", Value("    99")}});
    EXPECT_EQ(customers::next_code(), "     1");
}

TEST_F(Records, GroupsUpToNineOnlyWithTheMarkerFile) {
    EXPECT_EQ(customers::allowed_groups(), "123");
    ASSERT_TRUE(fs::writefile("kontrah9", ""));
    EXPECT_EQ(customers::allowed_groups(), "123456789");
    fs::ferase("kontrah9");
}

TEST_F(Records, NipCheckRefusesBlockedAndAsksAboutDuplicates) {
    const std::string nip = suite::demo_nip(11), other = suite::demo_nip(12);
    const uint32_t own = customer({1, "KOWAL", "Kowalski", true, nip, "", 0, 0});
    customer({2, "NOWAK", "Nowak", true, "", "", 0, 0});
    go(own);
    // Changing a customer without touching its NIP: not its own duplicate.
    EXPECT_TRUE(customers::spr_nip(nip, false));
    EXPECT_TRUE(customers::spr_nip("", true));
    EXPECT_TRUE(customers::spr_nip(other, true));
    // A new customer with the same NIP (typed with dashes): the question, No preselected.
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(customers::spr_nip(suite::daj_nip(nip), true));
    EXPECT_NE(shot.text.find("Istnieje już kontrahent o nr NIP"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find(suite::daj_nip(nip)), std::string::npos);
    keys().type("T");
    EXPECT_TRUE(customers::spr_nip(nip, true));
    // Order and record are given back.
    EXPECT_EQ(area("kontrahe").recno(), own);
    EXPECT_EQ(area("kontrahe").order_number(), 1);
    // A blocked number fails before any duplicate search.
    add("NIP", {{"nip", Value(suite::ok_nip(other))}});
    EXPECT_FALSE(customers::spr_nip(other, true));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Records, NumberDuplicatesSpanBothKinds) {
    customer({1, "KOWAL", "Kowalski", true, "", "A-17", 0, 0});
    const uint32_t one_time = customer({2, "NOWAK", "Nowak", false, "", "", 0, 0});
    go(one_time);
    suite_test::ScreenShot shot;
    keys().action(shot.take()).type("N");
    EXPECT_FALSE(customers::spr_licencje("A-17", false));
    EXPECT_NE(shot.text.find("Istnieje już kontrahent o numerze \"A-17"), std::string::npos)
        << shot.text;
    keys().type("T");
    EXPECT_TRUE(expr::call("SPR_LICENCJE", {Value("A-17"), Value(true)}).log());
    EXPECT_TRUE(customers::spr_licencje("   ", true));
    EXPECT_EQ(area("kontrahe").recno(), one_time);
}

TEST_F(Records, StatusCheckAcceptsAKnownNameAndOffersTheList) {
    Value gety = Value::array({Value::array({Value("DOSTAWCA"), Value("Informacja")})});
    EXPECT_TRUE(customers::spr_dostawca(gety, 5, 29, true));
    EXPECT_EQ(keys().pending(), 0u);
    // An unknown name opens the list; Esc keeps the item.
    m_ascan(gety, "DOSTAWCA", Value(), Value("Hurtownik"));
    keys().key(term::K_ESC);
    EXPECT_FALSE(customers::spr_dostawca(gety, 5, 29, true));
    EXPECT_EQ(a_daj_dana(gety, "DOSTAWCA").str(), "Hurtownik");
    // A choice is stored whole, padded to the field's width, even when the first name
    // ("Podstawowy", 10) is shorter: the write turns it into its own number.
    memvar::assign("p_kntst3", Value("Zapytanie ofertowe"));
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    EXPECT_TRUE(customers::spr_dostawca(gety, 5, 29, false));
    EXPECT_EQ(a_daj_dana(gety, "DOSTAWCA").str(), padr("Zapytanie ofertowe", 19));
    EXPECT_TRUE(customers::spr_dostawca(gety, 5, 29, true));
    EXPECT_EQ(suite::customers::nrstkontr(a_daj_dana(gety, "DOSTAWCA").as_str()), " 3");
}

TEST_F(Records, TogglesNegateAndShowTheFlags) {
    Value gety = Value::array({Value::array({Value("WYBRANY"), Value(true)}),
                               Value::array({Value("CZY_VAT"), Value(false)})});
    customers::zmien_param(true, 4, gety);
    EXPECT_TRUE(a_daj_dana(gety, "CZY_VAT").log());
    EXPECT_EQ(term::text_at(4, 64, 3), "Tak");
    customers::zmien_param(false, 4, gety);
    EXPECT_FALSE(a_daj_dana(gety, "WYBRANY").log());
    EXPECT_EQ(term::text_at(4, 75, 3), "Nie");
}

TEST_F(Records, RowColoursFollowTheStatusWhenTheSettingAsksForIt) {
    struct Case {
        int blokada;
        int row;
    } cases[] = {{0, 1}, {1, 6}, {2, 5}, {3, 4}, {7, 1}};
    memvar::assign("sp_kolory", Value(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blokada);
        go(customer({c.blokada + 1, "K", "K", true, "", "", 0, c.blokada}));
        EXPECT_EQ(customers::ustaw_kolor()[0], c.row);
        EXPECT_EQ(customers::ustaw_kolor()[1], 2);
    }
    memvar::assign("sp_kolory", Value(2));
    EXPECT_EQ(customers::ustaw_kolor()[0], 1);
    // The settlements module has its own setting.
    memvar::assign("pikconfig", Value("ROZRACH"));
    memvar::declare_public("rr_kolory") = Value(1);
    ASSERT_TRUE(find(4));  // blokada 3
    EXPECT_EQ(customers::ustaw_kolor()[0], 4);
}

class Write : public CustomerTest {
  protected:
    // The current customer as the exchange with another module left it.
    void mark_exchanged() {
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(area("kontrahe"), "stat_kwar", Value("X"));
        db::_db_unlock(0);
    }
    Value banks() {
        Value b = Value::array(18);
        for (size_t i = 1; i <= 18; ++i)
            b.at(i) =
                Value(i <= 9 ? "Bank " + std::to_string(i) : "Konto " + std::to_string(i - 9));
        return b;
    }
    Value additional() {
        Value d = Value::array(11);
        const char* names[] = {"data",       "uwagi1",   "uwagi2",    "pesel",
                               "dow_os",     "data_wyd", "organ_wyd", "iln",
                               "termin_pla", "op_limit", "op_limit_p"};
        for (size_t i = 1; i <= 11; ++i) d.at(i) = db::field_value(area("kontrahe"), names[i - 1]);
        return d;
    }
};

TEST_F(Write, AChangeKeepsOrSetsTheExchangeMark) {
    struct Case {
        double before, after;
    } cases[] = {{5, 5}, {0, db::get_import(false)}};
    int code = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        go(customer({code++, "KOWAL", "Kowalski", true, "", "", c.before, 0}));
        mark_exchanged();
        const Value old = db::read_rekord();
        Value gety = db::read_rekord();
        m_ascan(gety, "NAZWA", Value(), Value(padr("Kowalski i syn", 70)));
        m_ascan(gety, "DOSTAWCA", Value(), Value("Zapytanie"));
        ASSERT_TRUE(db::_rec_lock());
        customers::zamiana(banks(), gety, std::nullopt, additional(), old);
        db::_db_unlock(0);
        EXPECT_EQ(text("nazwa"), "Kowalski i syn");
        EXPECT_EQ(text("dostawca"), " 3");  // the stored form of the status
        EXPECT_EQ(field("kontrahe", "imp_status").num(), c.after);
        EXPECT_EQ(text("stat_kwar"), "");
        EXPECT_EQ(text("bank3"), "Bank 4");
        EXPECT_EQ(text("konto8"), "Konto 9");
    }
}

TEST_F(Write, NothingChangedWritesNothing) {
    go(customer({1, "KOWAL", "Kowalski", true, "", "", 0, 0}));
    mark_exchanged();
    const Value old = db::read_rekord();
    Value gety = db::read_rekord();
    Value b = Value::array(18);
    for (int i = 1; i <= 9; ++i) {
        b.at(static_cast<size_t>(i)) = db::field_value(
            area("kontrahe"), i == 1 ? std::string("bank") : "bank" + std::to_string(i - 1));
        b.at(static_cast<size_t>(9 + i)) = db::field_value(
            area("kontrahe"), i == 1 ? std::string("konto") : "konto" + std::to_string(i - 1));
    }
    customers::zamiana(b, gety, std::nullopt, additional(), old);
    EXPECT_EQ(text("stat_kwar"), "X");
    EXPECT_EQ(field("kontrahe", "imp_status").num(), 0);
}

TEST_F(Write, TheUntouchedEmptyCustomerLeavesNoEarlierVersion) {
    // The enterprise's empty customer, as it was made, keeps no earlier version when it is
    // first filled in; any other customer changed does.
    go(customer(0, "??????????", std::string(70, '?').c_str()));
    Value old = db::read_rekord();
    Value gety = db::read_rekord();
    m_ascan(gety, "SKROT", Value(), Value(padr("PUSTY", 10)));
    ASSERT_TRUE(db::_rec_lock());
    customers::zamiana(banks(), gety, std::nullopt, additional(), old);
    db::_db_unlock(0);
    EXPECT_EQ(text("skrot"), "PUSTY");
    go(customer(1, "KOWAL", "Kowalski"));
    old = db::read_rekord();
    gety = db::read_rekord();
    m_ascan(gety, "NAZWA", Value(), Value(padr("Kowalski i syn", 70)));
    ASSERT_TRUE(db::_rec_lock());
    customers::zamiana(banks(), gety, std::nullopt, additional(), old);
    db::_db_unlock(0);
    open("ARCHDANE");
    EXPECT_EQ(area("archdane").table().record_count(), 1u);
}

TEST_F(Write, ANewCustomerGetsItsEnterpriseAndCode) {
    ASSERT_TRUE(db::_appe_blan());
    const Value old = db::read_rekord();
    Value gety = db::read_rekord();
    m_ascan(gety, "SKROT", Value(), Value("NOWY"));
    customers::zamiana(banks(), gety, std::string("    58"), additional(), old);
    db::_db_unlock(0);
    EXPECT_EQ(text("przeds"), "0001");
    EXPECT_EQ(field("kontrahe", "kontrahent").str(), "    58");
    EXPECT_EQ(field("kontrahe", "imp_status").num(), db::get_import(true));
    EXPECT_EQ(text("skrot"), "NOWY");
}

// A new customer's card saved (no journal: the table and its index forced by the save) and cut
// by a loss of power at every change: after the next start the customer is in every tag of the
// register or nowhere, and the same short name is refused once it stands.
TEST_F(Write, ANewCustomerIsInEveryTagAfterALossOfPowerAtItsSave) {
    go(customer(1, "KOWAL", "Kowalski"));
    const auto save = [&](const char* code, const char* skrot) {
        db::WorkArea& w = area("kontrahe");
        db::areas().select_area(w.number());
        w.set_order(2);                                                        // by short name
        if (w.seek(Value(text::_pl("0001" + padr(skrot, 10))))) return false;  // the name taken
        if (!db::_appe_blan()) return false;
        const Value old = db::read_rekord();
        Value gety = db::read_rekord();
        m_ascan(gety, "SKROT", Value(), Value(padr(skrot, 10)));
        m_ascan(gety, "NAZWA", Value(), Value(padr(std::string("Nowy ") + skrot, 70)));
        const bool saved = customers::zamiana(banks(), gety, std::string(code), additional(), old);
        db::_db_unlock(0);
        return saved;
    };
    zel_test::PowerLossLoop loop;
    loop.folder = dir;
    loop.ledger = false;
    loop.open = [&] {
        if (!db::areas().find("kontrahe")) open("KONTRAHE");
    };
    loop.work = [&] { return save("    58", "NOWY"); };
    loop.recover = [&] {
        db::areas().close_all();
        std::filesystem::current_path(dir);  // the folder as the loss left it
        if (!db::_open_set("KONTRAHE", ""))
            throw std::runtime_error("KONTRAHE not opened: " + db::last_table_error() + " / " +
                                     platform::tk::last_message_text());
    };
    // The records as they stand, but a blank one: the append writes the record blank before
    // its fields, and a loss keeps what a kill there keeps.
    loop.state = [] {
        zel_test::TablesState s = zel_test::tables_state({"kontrahe"});
        for (auto& [alias, rows] : s.rows)
            for (auto it = rows.begin(); it != rows.end();)
                it = it->find_first_not_of(" |.0FT") == std::string::npos ? rows.erase(it)
                                                                          : std::next(it);
        return s;
    };
    loop.again = [&] {
        std::filesystem::current_path(dir);
        if (!db::areas().find("kontrahe")) open("KONTRAHE");
        save("    59", "NOWY");
        uint32_t named = 0;
        db::WorkArea& w = area("kontrahe");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            named += rtrim(db::field_value(w, "skrot").as_str()) == "NOWY";
        }
        return named == 1;
    };
    const zel_test::PowerLossResult r = zel_test::lose_power_at_every_change(loop);
    EXPECT_GT(r.changes, 4);
    EXPECT_GT(r.saved_points, 0);
    zel_test::expect_no_power_loss_faults(r);
}

TEST_F(Write, AMissingBankPairIsPassedOver) {
    go(customer(1, "KOWAL", "Kowalski"));
    const Value old = db::read_rekord();
    Value gety = Value::array(0);
    for (const Value& item : old.arr())
        if (item.at(1).str() != "BANK3")
            gety.arr().push_back(Value::array({item.at(1), item.at(2)}));
    ASSERT_TRUE(db::_rec_lock());
    customers::zamiana(banks(), gety, std::nullopt, additional(), old);
    db::_db_unlock(0);
    EXPECT_EQ(text("bank2"), "Bank 3");
    EXPECT_EQ(text("konto3"), "");
    EXPECT_EQ(text("bank4"), "Bank 5");
}

}  // namespace
