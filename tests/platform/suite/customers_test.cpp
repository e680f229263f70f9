// Customer services on a throw-away enterprise folder: tax numbers, statuses, the archive of
// earlier versions, the debt from the settlements, the picker and the register's windows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/expr/registry.h"
#include "platform/suite/archive_dates.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/nip.h"
#include "platform/suite/settings.h"
#include "platform/text/polish.h"
#include "platform/toolkit/gen_coldef.h"
#include "platform/toolkit/get.h"
#include "platform/toolkit/selection.h"
#include "tests/platform/suite/enterprise_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace platform;
namespace cust = platform::suite::customers;

namespace {

class Customers : public suite_test::EnterpriseTest {
  protected:
    uint32_t customer(int code, const char* skrot, const char* nazwa, bool regular = true,
                      const char* nip = "") {
        return add("KONTRAHE", {{"przeds", Value("0001")},
                                {"kontrahent", Value(padl(std::to_string(code), 6))},
                                {"skrot", Value(skrot)},
                                {"nazwa", Value(nazwa)},
                                {"wybrany", Value(regular)},
                                {"grupa", Value("1")},
                                {"nip", Value(nip)},
                                {"miasto", Value("Krakow")},
                                {"ulica", Value("Długa")},
                                {"limit_z", Value(1000.0)}});
    }
    std::string text(const char* f) { return rtrim(field("kontrahe", f).as_str()); }
    void go(uint32_t rec) {
        area("kontrahe").go_to(rec);
        db::areas().select_area(area("kontrahe").number());
    }
};

TEST(TaxNumbers, PrefixesCountriesAndEdiForm) {
    struct Case {
        const char* nip;
        const char* kod_kraju;
        const char* kraj;
        const char* edi;
    } cases[] = {
        {"1234563218", "", "", "123-456-32-18"},
        {"123-456-32-18 ", "", "", "123-456-32-18"},
        {"PL1234563218", "PL", "", "123-456-32-18"},
        {"DE 123456789", "DE", "Niemcy", "DE123456789"},
        {"el094014298", "EL", "Grecja", "EL094014298"},
        {"QQ1234", "QQ", "QQ", "QQ1234"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nip);
        EXPECT_EQ(cust::nip_kod_kraju(c.nip), c.kod_kraju);
        EXPECT_EQ(cust::nip_kraj(c.nip), c.kraj);
        EXPECT_EQ(cust::daj_nip_edi(c.nip), c.edi);
    }
    EXPECT_EQ(cust::all_numerics("a1-2 b3"), "123");
    EXPECT_EQ(expr::call("NIP_KOD_KRAJU", {Value("CZ699001234")}).str(), "CZ");
    EXPECT_EQ(expr::call("ALL_NUMERICS", {Value("00-950")}).str(), "00950");
}

TEST(TaxNumbers, RegonAndPeselCheckDigits) {
    EXPECT_TRUE(cust::regon_valid("123456785"));
    EXPECT_FALSE(cust::regon_valid("123456786"));
    EXPECT_TRUE(cust::regon_valid("12345678512347"));
    EXPECT_FALSE(cust::regon_valid("12345678512348"));
    EXPECT_FALSE(cust::regon_valid("12345"));
    EXPECT_TRUE(cust::pesel_valid("44051401359"));
    EXPECT_FALSE(cust::pesel_valid("44051401358"));
    EXPECT_FALSE(cust::pesel_valid("4405140135X"));
}

TEST_F(Customers, FieldChecksByMode) {
    const std::string good = suite::demo_nip(3),
                      bad = good.substr(0, 9) + (good[9] == '0' ? "1" : "0");
    EXPECT_TRUE(cust::vnip(Value(good), 2));
    EXPECT_TRUE(cust::vnip(Value(""), 2));
    EXPECT_TRUE(cust::vnip(Value("DE123"), 2));  // a foreign number is not checked
    EXPECT_TRUE(cust::vnip(Value(bad), 0));
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(cust::vnip(Value(bad), 2));
    EXPECT_NE(shot.text.find("Niepoprawny numer NIP"), std::string::npos) << shot.text;
    keys().type("T");
    EXPECT_TRUE(cust::vnip(Value(bad), 1));
    keys().type("N");
    EXPECT_FALSE(cust::vnip(Value(bad), 1));
    keys().key(term::K_ESC);
    EXPECT_FALSE(expr::call("VREGON", {Value("123456786"), Value(2)}).log());
    EXPECT_TRUE(expr::call("VPESEL", {Value("44051401359"), Value(2)}).log());
}

TEST_F(Customers, NipHelpPutsTheChosenFormIntoTheField) {
    Value nip(padr("1234563218", 20));
    tk::GetList list{tk::Get::ref(5, 10, nip, "NIP")};
    term::setkey(term::K_F2,
                 expr::make_block([](std::span<Value>) { return Value(cust::_nip("NIP")); }));
    suite_test::ScreenShot shot;
    keys().key(term::K_F2).action(shot.take()).keys({term::K_DOWN, term::K_ENTER, term::K_CTRL_W});
    tk::readmodal(list);
    term::setkey(term::K_F2, Value());
    EXPECT_EQ(nip.str(), padr("PL1234563218", 20));
    EXPECT_NE(shot.text.find("123-456-32-18"), std::string::npos) << shot.text;
    EXPECT_FALSE(cust::_nip("NIP"));  // outside a read
}

TEST_F(Customers, BlockedNumbersAreRefused) {
    add("NIP", {{"nip", Value(suite::ok_nip("1234563218"))}});
    db::_close_set("NIP");
    EXPECT_FALSE(cust::bad_nip("123-456-32-18"));
    EXPECT_FALSE(cust::bad_nip("PL1234563218"));
    EXPECT_TRUE(cust::bad_nip("1234563219"));
    EXPECT_TRUE(cust::bad_nip("DE1234563218"));
    EXPECT_TRUE(cust::bad_nip(""));
    EXPECT_FALSE(db::_test_open("NIP"));  // opened for the check only
    EXPECT_FALSE(expr::call("BAD_NIP", {Value("1234563218")}).log());
}

TEST_F(Customers, StatusNamesAndStoredForm) {
    EXPECT_EQ(cust::shstkontr(" 2"), "Informacja");
    EXPECT_EQ(cust::shstkontr(" 2", true), padr("Informacja", 19));
    EXPECT_EQ(cust::shstkontr(""), "Podstawowy");
    EXPECT_EQ(cust::shstkontr("T "), "Podstawowy");
    EXPECT_EQ(cust::nrstkontr("informacja   "), " 2");
    EXPECT_EQ(cust::nrstkontr("Blokada"), " 4");
    EXPECT_EQ(cust::nrstkontr("nieznany"), " 1");
    EXPECT_EQ(cust::nrstkontr(cust::shstkontr("10", true)), cust::nrstkontr(""));  // empty name 10
}

TEST_F(Customers, StatusDictionaryIsSavedWithTheEnterpriseSettings) {
    // Field 5, typed over, then Ctrl+W.
    keys()
        .keys({term::K_ENTER, term::K_ENTER, term::K_ENTER, term::K_ENTER})
        .type("Hurtownik")
        .key(term::K_CTRL_W);
    EXPECT_TRUE(cust::slstkontr());
    EXPECT_EQ(memvar::text("p_kntst5"), "Hurtownik");
    memvar::declare_public("p_kntst5") = Value("");
    ASSERT_TRUE(suite::load_suite_settings("0001"));
    EXPECT_EQ(memvar::text("p_kntst5"), "Hurtownik");
    EXPECT_EQ(cust::nrstkontr("hurtownik"), " 5");
    keys().key(term::K_ESC);
    EXPECT_FALSE(cust::slstkontr());
}

TEST_F(Customers, RecordArraysCompare) {
    const Value a = Value::array(
        {Value::array({Value("SKROT"), Value("A")}), Value::array({Value("UPUST"), Value(5.0)})});
    const Value same = Value::array(
        {Value::array({Value("SKROT"), Value("A")}), Value::array({Value("UPUST"), Value(5.0)})});
    const Value other = Value::array(
        {Value::array({Value("SKROT"), Value("A")}), Value::array({Value("UPUST"), Value(5.5)})});
    const Value shorter = Value::array({Value::array({Value("SKROT"), Value("A")})});
    EXPECT_FALSE(cust::sa_zmiany(a, same));
    EXPECT_TRUE(cust::sa_zmiany(a, other));
    EXPECT_TRUE(cust::sa_zmiany(a, shorter));
    EXPECT_TRUE(expr::call("SA_ZMIANY", {a, other}).log());
}

TEST_F(Customers, ChangedCustomerKeepsItsEarlierVersionForEarlierDates) {
    const uint32_t rec = customer(1, "KOWAL", "Kowalski stary");
    go(rec);
    const Date day = today();
    auto change = [&](const char* name) {
        Value before = db::read_rekord();
        Value after = db::read_rekord();
        for (Value& item : after.arr())
            if (item.at(1).str() == "NAZWA") item.arr()[1] = Value(name);
        ASSERT_TRUE(db::_rec_lock());
        EXPECT_TRUE(cust::zmiany2bazy(after, "KONTRAHE", "0001     1", before));
        db::_db_unlock(1);
    };
    change("Kowalski nowy");
    EXPECT_EQ(text("nazwa"), "Kowalski nowy");
    change("Kowalski najnowszy");
    auto name_at = [&](const Value& d) {
        Value data = cust::dane_arch("KONTRAHE", d);
        for (const Value& item : data.arr())
            if (item.at(1).str() == "NAZWA") return rtrim(item.at(2).str());
        return std::string("(none)");
    };
    EXPECT_EQ(name_at(Value(Date{day.jd - 1})), "Kowalski stary");
    EXPECT_EQ(name_at(Value(day)), "Kowalski najnowszy");
    // Without a date: the customer-data date of the document.
    memvar::declare_public("_data_kont") = Value(Date{day.jd - 30});
    EXPECT_EQ(name_at(Value()), "Kowalski stary");
    // Another customer has no archived version: its data as they stand.
    go(customer(2, "NOWAK", "Nowak"));
    Value nowak = expr::call("DANE_ARCH", {Value("KONTRAHE"), Value(Date{day.jd - 1})});
    bool seen = false;
    for (const Value& item : nowak.arr())
        if (item.at(1).str() == "NAZWA") seen = rtrim(item.at(2).str()) == "Nowak";
    EXPECT_TRUE(seen);
    // Without a previous version nothing is archived.
    Value rec2 = db::read_rekord();
    ASSERT_TRUE(db::_rec_lock());
    EXPECT_TRUE(cust::zmiany2bazy(rec2, "KONTRAHE", "0001     2", Value()));
    db::_db_unlock(1);
    open("ARCHDANE");
    EXPECT_EQ(area("ARCHDANE").table().record_count(), 2u);
}

TEST_F(Customers, BranchDataAtTheBranchDataDate) {
    open("ZAKLAD");
    db::WorkArea& z = area("ZAKLAD");
    db::areas().select_area(z.number());
    z.set_order(1);
    ASSERT_TRUE(z.seek(Value("00011")));
    Value before = db::read_rekord();
    Value after = db::read_rekord();
    for (Value& item : after.arr())
        if (item.at(1).str() == "KONTO1") item.arr()[1] = Value("22 2222");
    ASSERT_TRUE(db::_rec_lock());
    ASSERT_TRUE(cust::zmiany2bazy(after, "ZAKLAD", "00011", before));
    db::_db_unlock(1);
    auto bank_at = [&]() {
        const Value data = cust::dane_arch("ZAKLAD");
        for (const Value& item : data.arr())
            if (item.at(1).str() == "BANK1") return rtrim(item.at(2).str());
        return std::string("(none)");
    };
    memvar::declare_public("_data_zakl") = Value(Date{today().jd - 1});
    EXPECT_EQ(bank_at(), "");
    memvar::assign("_data_zakl", Value(today()));
    EXPECT_EQ(bank_at(), "22 2222");
    z.go_bottom();
    z.skip(1);
    EXPECT_TRUE(cust::dane_arch("ZAKLAD").arr().empty());  // no current record
}

TEST_F(Customers, DebtSumsOpenSalesOfEveryBranch) {
    const Date now = today();
    auto settlement = [&](const char* zaklad, const char* code, const char* kier, double rest,
                          Date due) {
        add("ROZRACH", {{"przeds", Value("0001")},
                        {"zaklad", Value(zaklad)},
                        {"kontrahent", Value(padl(code, 6))},
                        {"oper_kier", Value(kier)},
                        {"dokument", Value("FV ")},
                        {"wartosc", Value(rest)},
                        {"do_zaplaty", Value(rest)},
                        {"data_plat", Value(due)}});
    };
    settlement("1", "7", "s", 100.10, Date{now.jd + 5});
    settlement("2", "7", "s", 50.05, Date{now.jd + 5});
    settlement("1", "7", "z", 999, Date{now.jd - 5});  // a purchase: not a debt
    settlement("1", "8", "s", 999, Date{now.jd - 5});  // another customer
    settlement("3", "7", "s", 0, Date{now.jd - 5});    // paid: not overdue
    db::_close_set("ROZRACH");
    double debt = -1;
    bool overdue = true;
    EXPECT_TRUE(cust::obl_zadluzenie("7", debt, &overdue));
    EXPECT_DOUBLE_EQ(debt, 150.15);
    EXPECT_FALSE(overdue);
    settlement("2", "7", "s", 10, Date{now.jd - 1});
    Value d, late;
    expr::Args a;
    a.push(Value(padl("7", 6)));
    a.push_ref(d);
    a.push(Value(false));
    a.push_ref(late);
    EXPECT_TRUE(expr::call("OBL_ZADLUZENIE", a).log());
    EXPECT_DOUBLE_EQ(d.num(), 160.15);
    EXPECT_TRUE(late.log());
    EXPECT_TRUE(cust::obl_zadluzenie("9", debt));
    EXPECT_DOUBLE_EQ(debt, 0);
}

TEST_F(Customers, PickerFindsAnUnambiguousShortNameAtOnce) {
    customer(0, "??????????", "Pusty");
    customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak 1");
    customer(3, "NOWAK", "Nowak 2", false);
    customer(4, "ZIELIN", "Zielinski", false);
    struct Case {
        const char* grupa;
        const char* skrot;
        const char* kod;
        bool allow_empty;
        const char* expect;  // code found at once, or nullptr when the list opens
    } cases[] = {
        {"", "KOWAL", "", false, "1"},
        {"", "KOW", "", false, "1"},          // a prefix of one short name
        {"", "NOWAK     ", "3", false, "3"},  // equal short names, the code decides
        {"", "NOWAK", "9", false, nullptr},   // equal short names, no code
        {"1", "NOWAK", "", false, "2"},       // one regular NOWAK
        {"2", "NOWAK", "", false, "3"},       // one one-time NOWAK
        {"2", "KOWAL", "", false, nullptr},   // KOWAL is regular
        {"", "??", "", false, nullptr},       // only the empty customer
        {"", "??", "", true, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.grupa) + "/" + c.skrot + "/" + c.kod);
        Value skrot(c.skrot), kod(c.kod);
        if (!c.expect) keys().key(term::K_ESC);
        cust::PickerOptions o;
        o.grupa = c.grupa;
        o.allow_empty = c.allow_empty;
        EXPECT_EQ(cust::f_kontrah(skrot, kod, o), c.expect != nullptr);
        EXPECT_EQ(keys().pending(), 0u);
        if (c.expect) {
            EXPECT_EQ(alltrim(kod.str()), c.expect);
            EXPECT_EQ(kod.str(), text("kontrahent"));
        } else {
            EXPECT_EQ(skrot.str(), c.skrot);  // Esc leaves both
        }
    }
}

TEST_F(Customers, PickerListAfterF1ChoosesByTypingAndWritesTheName) {
    customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak");
    customer(3, "ZIELIN", "Zielinski");
    open("KONTRAHE");
    area("kontrahe").set_order(1);
    suite_test::ScreenShot shot;
    keys().action(shot.take()).type("NO").key(term::K_ENTER);
    cust::f1_kontrah();
    Value skrot("KOWAL"), kod(""), row(20), col(5);
    cust::PickerOptions o;
    o.row = &row;
    o.col = &col;
    EXPECT_TRUE(cust::f_kontrah(skrot, kod, o));
    EXPECT_EQ(rtrim(skrot.str()), "NOWAK");
    EXPECT_EQ(alltrim(kod.str()), "2");
    EXPECT_EQ(area("kontrahe").order_number(), 1);  // the order of entry
    EXPECT_EQ(text("skrot"), "NOWAK");
    EXPECT_NE(shot.text.find("Kontrahenci wszyscy"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Zielinski"), std::string::npos);
    EXPECT_EQ(rtrim(term::text_at(20, 5, 10)), "Nowak");
    // The force flag lasts for one call.
    Value s2("KOWAL"), k2("");
    EXPECT_TRUE(cust::f_kontrah(s2, k2));
    EXPECT_EQ(rtrim(s2.str()), "KOWAL");
}

TEST_F(Customers, PickerOpensOnTheLastCustomerForAShortNamePastTheEnd) {
    customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak");
    keys().key(term::K_ENTER);
    Value skrot("ZZZ"), kod("");
    EXPECT_TRUE(cust::f_kontrah(skrot, kod));
    EXPECT_EQ(rtrim(skrot.str()), "NOWAK");
    // Typing past the end stays on the last customer too.
    keys().type("ZZ").key(term::K_ENTER);
    cust::f1_kontrah();
    Value s2("KOWAL"), k2("");
    EXPECT_TRUE(cust::f_kontrah(s2, k2));
    EXPECT_EQ(rtrim(s2.str()), "NOWAK");
}

TEST_F(Customers, PickerOfOneTimeCustomersRefusesTheEmptyOne) {
    customer(0, "??????????", "Pusty", false);
    customer(1, "KOWAL", "Kowalski", true);
    customer(2, "JEDNO", "Jednorazowy", false);
    suite_test::ScreenShot list, message;
    keys()
        .action(list.take())
        .key(term::K_ENTER)
        .action(message.take())
        .key(term::K_ESC)
        .key(term::K_DOWN)
        .key(term::K_ENTER);
    Value skrot("?"), kod("");
    cust::PickerOptions o;
    o.grupa = "2";
    EXPECT_TRUE(cust::f_kontrah(skrot, kod, o));
    EXPECT_EQ(rtrim(skrot.str()), "JEDNO");
    EXPECT_NE(list.text.find("Kontrahenci jednokrotni"), std::string::npos) << list.text;
    EXPECT_EQ(list.text.find("Kowalski"), std::string::npos);
    EXPECT_NE(message.text.find("niepustego"), std::string::npos) << message.text;
    EXPECT_EQ(cust::ktora_grupa(), "2");
}

TEST_F(Customers, PickerShowsTheDebtAgainstTheLimit) {
    customer(1, "KOWAL", "Kowalski");  // limit 1000
    add("ROZRACH", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"kontrahent", Value(padl("1", 6))},
                    {"oper_kier", Value("s")},
                    {"do_zaplaty", Value(250.0)}});
    memvar::declare_public("_wrk_rozrach") = Value(true);
    suite_test::ScreenShot debt, refused;
    keys().key(term::K_CTRL_F8).action(debt.take()).key(term::K_ESC).key(term::K_ESC);
    cust::f1_kontrah();
    Value skrot("KOWAL"), kod("");
    EXPECT_FALSE(cust::f_kontrah(skrot, kod));
    EXPECT_NE(debt.text.find("Do wykorzystania:"), std::string::npos) << debt.text;
    EXPECT_NE(debt.text.find("750.00"), std::string::npos);
    EXPECT_NE(debt.text.find("250.00"), std::string::npos);
    // Without the settlements module the debt is not computed.
    memvar::assign("_wrk_rozrach", Value(false));
    keys().key(term::K_CTRL_F8).action(refused.take()).key(term::K_ESC).key(term::K_ESC);
    cust::f1_kontrah();
    EXPECT_FALSE(cust::f_kontrah(skrot, kod));
    EXPECT_NE(refused.text.find("Nie mo"), std::string::npos) << refused.text;
}

TEST_F(Customers, PickerByNameWithReferences) {
    customer(1, "KOWAL", "Kowalski");
    Value skrot("KOW"), kod("");
    expr::Args a;
    a.push(Value(false));
    a.push(Value(""));
    a.push_ref(skrot);
    a.push_ref(kod);
    a.push(Value(false));
    EXPECT_TRUE(expr::call("F_KONTRAH", a).log());
    EXPECT_EQ(rtrim(skrot.str()), "KOWAL");
    EXPECT_EQ(kod.str(), "     1");
}

TEST_F(Customers, ShortNameCheck) {
    const uint32_t kowal = customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak");
    keys().key(term::K_ESC);
    EXPECT_FALSE(cust::spr_kskrot(true, Value("   ")));
    EXPECT_TRUE(cust::spr_kskrot(true, Value("INNY")));
    suite_test::ScreenShot shot;
    keys().action(shot.take()).type("N");
    EXPECT_FALSE(cust::spr_kskrot(true, Value("KOWAL")));
    EXPECT_NE(shot.text.find("Istnieje ju"), std::string::npos) << shot.text;
    keys().type("T");
    EXPECT_TRUE(cust::spr_kskrot(true, Value("KOWAL")));
    go(kowal);
    EXPECT_TRUE(cust::spr_kskrot(false, Value("KOWAL")));  // its own short name
    EXPECT_EQ(area("kontrahe").recno(), kowal);
}

TEST_F(Customers, SaleBlockIsStoredWithItsMessage) {
    go(customer(1, "KOWAL", "Kowalski"));
    keys()
        .keys({term::K_DOWN, term::K_DOWN, term::K_DOWN, term::K_ENTER})
        .type("Zalega z platnoscia")
        .key(term::K_CTRL_W);
    EXPECT_TRUE(cust::kontr_blok());
    EXPECT_DOUBLE_EQ(field("kontrahe", "blokada").num(), 3);
    EXPECT_NE(field("kontrahe", "blok_opis").str().find("Zalega z platnoscia"), std::string::npos);
    // A changed customer carries the change marks the suite's other modules read.
    EXPECT_DOUBLE_EQ(field("kontrahe", "imp_status").num(), db::get_import(false));
    keys().key(term::K_ESC);
    EXPECT_FALSE(cust::kontr_blok());
    EXPECT_DOUBLE_EQ(field("kontrahe", "blokada").num(), 3);
}

TEST_F(Customers, BankListEditAndShow) {
    Value banki = Value::array(18);
    for (auto& v : banki.arr()) v = Value("");
    banki.arr()[0] = Value("Bank A");
    banki.arr()[9] = Value("11 2222");
    // The second pair's bank name, then Ctrl+W.
    keys().keys({term::K_DOWN, term::K_DOWN}).type("Bank B").key(term::K_CTRL_W);
    EXPECT_TRUE(cust::dod_banki(banki, true));
    EXPECT_EQ(rtrim(banki.at(1).str()), "Bank A");
    EXPECT_EQ(rtrim(banki.at(2).str()), "Bank B");
    EXPECT_EQ(rtrim(banki.at(10).str()), "11 2222");
    keys().key(term::K_ESC);
    EXPECT_FALSE(cust::dod_banki(banki, true));

    go(customer(1, "KOWAL", "Kowalski"));
    {
        db::WorkArea& w = area("kontrahe");
        ASSERT_TRUE(db::_rec_lock());
        w.put(w.field_index("bank3"), Value("Bank Trzeci"));
        w.put(w.field_index("konto3"), Value("33 4444"));
        db::_db_unlock(1);
    }
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    cust::pok_banki();
    EXPECT_NE(shot.text.find("Bank Trzeci"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("33 4444"), std::string::npos);
}

TEST_F(Customers, PanelAndAdditionalData) {
    go(customer(1, "KOWAL", "Kowalski Jan", true, "1234563218"));
    Value saved = cust::show_kontrah(15);
    const std::string screen = term::screen_text();
    EXPECT_NE(screen.find("Kowalski Jan"), std::string::npos) << screen;
    EXPECT_NE(screen.find("123-456-32-18"), std::string::npos);
    EXPECT_NE(screen.find("Podstawowy"), std::string::npos);
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    cust::show_dod();
    EXPECT_NE(shot.text.find("Dodatkowe dane kontrahenta"), std::string::npos) << shot.text;
}

TEST_F(Customers, EditedCustomerIsArchivedAndMarked) {
    go(customer(1, "KOWAL", "Kowalski"));
    memvar::declare_public("p_kontrnip") = Value(0);
    keys().key(term::K_CTRL_Y).type("Kowalski i Syn").key(term::K_CTRL_W);
    EXPECT_TRUE(cust::edyt_kontr());
    EXPECT_EQ(text("nazwa"), "Kowalski i Syn");
    EXPECT_DOUBLE_EQ(field("kontrahe", "imp_status").num(), db::get_import(false));
    Value old = cust::dane_arch("KONTRAHE", Value(Date{today().jd - 1}));
    bool seen = false;
    for (const Value& item : old.arr())
        if (item.at(1).str() == "NAZWA") seen = rtrim(item.at(2).str()) == "Kowalski";
    EXPECT_TRUE(seen);
    // Nothing changed: nothing stored.
    keys().key(term::K_CTRL_W);
    EXPECT_FALSE(cust::edyt_kontr());
}

}  // namespace

namespace {

// The customer-field picker of the generators' columns: the chosen customer's field by number.
TEST_F(Customers, Toolkit2DajKontrGivesTheChosenCustomersField) {
    customer(1, "KOWAL", "Kowalski", true, "1234563218");
    customer(2, "NOWAK", "Nowak", true, "PL1234563218");
    keys().type("NO").key(term::K_ENTER);
    EXPECT_EQ(rtrim(cust::dajkontr(2).str()), "Nowak");
    EXPECT_EQ(rtrim(cust::customer_field(1).str()), "NOWAK");
    EXPECT_EQ(cust::customer_field(9).str(), "123-456-32-18");
    EXPECT_EQ(rtrim(cust::customer_field(3).str()), "Krakow");
    EXPECT_TRUE(cust::customer_field(99).is_nil());
    keys().type("KO").key(term::K_ENTER);
    EXPECT_EQ(rtrim(expr::call("DAJKONTR", {Value(1)}).str()), "KOWAL");
    keys().key(term::K_ESC);
    EXPECT_TRUE(cust::dajkontr(1).is_nil());
    EXPECT_EQ(keys().pending(), 0u);
}

// One customer added to a list of its own table; given again, its row is refreshed; Esc and a
// yes give up without a row.
TEST_F(Customers, Toolkit2DodKontrAddsOneCustomerToAList) {
    customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak");
    const std::string path = dir + "/lista.dbf";
    db::Table::create(path, {{"KOD", 'C', 6, 0}, {"SKROT", 'C', 10, 0}});
    const int n = db::areas().open(path, "lista", {.exclusive = true}, 0, false);
    db::WorkArea& l = *db::areas().area(n);
    db::ord_create(l, "", {"KOD", "kod", "", false, false});
    l.set_order(1);
    int copies = 0;
    cust::CustomerList list{"lista", 1, "kod", [&](const cust::CustomerList::PutField& put) {
                                db::WorkArea& k = area("kontrahe");
                                put("kod", db::field_value(k, "kontrahent"));
                                put("skrot", db::field_value(k, "skrot"));
                                ++copies;
                                return true;
                            }};
    suite_test::ScreenShot shot;
    keys().action(shot.take()).type("NOWAK").key(term::K_ENTER);
    EXPECT_TRUE(cust::dod_kontr(list));
    EXPECT_NE(shot.text.find("Wprowadź kontrahenta"), std::string::npos) << shot.text;
    EXPECT_EQ(l.table().record_count(), 1u);
    EXPECT_EQ(rtrim(db::field_text(l, "skrot")), "NOWAK");
    EXPECT_EQ(db::field_text(l, "kod"), "     2");

    // Again: the message, the same row refreshed.
    suite_test::ScreenShot again;
    keys().type("NOWAK").key(term::K_ENTER).action(again.take()).key(term::K_ENTER);
    EXPECT_TRUE(cust::dod_kontr(list));
    EXPECT_NE(again.text.find("Wybrany kontrahent już istnieje !"), std::string::npos)
        << again.text;
    EXPECT_EQ(l.table().record_count(), 1u);
    EXPECT_EQ(copies, 2);

    // Esc, "no" (the entry again), KOWAL: a second row.
    keys().key(term::K_ESC).type("N").type("KOWAL").key(term::K_ENTER);
    EXPECT_TRUE(cust::dod_kontr(list));
    EXPECT_EQ(l.table().record_count(), 2u);
    EXPECT_EQ(rtrim(db::field_text(l, "skrot")), "KOWAL");

    // Esc and "yes": nothing.
    keys().key(term::K_ESC).type("T");
    EXPECT_FALSE(cust::dod_kontr(list));
    EXPECT_EQ(l.table().record_count(), 2u);
    EXPECT_EQ(keys().pending(), 0u);
    db::areas().close(n);
}

// A customer added to a list, killed before each change to a file: the list then holds the row
// whole (the customer's code and short name) or not at all, never a blank or half-filled row,
// and opens with its tag agreeing.
TEST_F(Customers, WholeAppendAListRowKilledAtEveryChangeIsWholeOrAbsent) {
    customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak");
    const std::string path = dir + "/lista.dbf";
    db::Table::create(path, {{"KOD", 'C', 6, 0}, {"SKROT", 'C', 10, 0}});
    {
        const int n = db::areas().open(path, "lista", {.exclusive = true}, 0, false);
        db::ord_create(*db::areas().area(n), "", {"KOD", "kod", "", false, false});
    }
    const cust::CustomerList list{"lista", 1, "kod", [&](const cust::CustomerList::PutField& put) {
                                      db::WorkArea& k = area("kontrahe");
                                      put("kod", db::field_value(k, "kontrahent"));
                                      put("skrot", db::field_value(k, "skrot"));
                                      return true;
                                  }};
    const auto open_list = [&] {
        const int n = db::areas().open(path, "lista", {}, 0, false);
        if (n > 0) db::areas().area(n)->set_order(1);
        return n > 0;
    };
    int whole = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open("KONTRAHE");
        if (!open_list()) return false;
        keys().type("NOWAK").key(term::K_ENTER);
        zel_test::die_at_file_change(n);
        return cust::dod_kontr(list);
    };
    loop.check = [&](const zel_test::KillRun& run) {
        ASSERT_TRUE(open_list());
        db::WorkArea& l = area("lista");
        ASSERT_LE(l.table().record_count(), 1u);
        if (l.table().record_count() == 1) {
            l.go_to(1);
            EXPECT_FALSE(l.table().deleted());
            EXPECT_EQ(db::field_text(l, "kod"), "     2");
            EXPECT_EQ(rtrim(db::field_text(l, "skrot")), "NOWAK");
            ++whole;
        } else {
            EXPECT_TRUE(run.killed);
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
    EXPECT_GT(whole, 0);
}

// A customer changed with its earlier version archived, killed before each change to a file:
// the archive then holds that version whole (its table, key, day and data) or not at all, never
// a blank or half-filled record, and the customer stands changed only once it is archived.
TEST_F(Customers, WholeAppendTheArchivedVersionKilledAtEveryChangeIsWholeOrAbsent) {
    const uint32_t rec = customer(1, "KOWAL", "Kowalski stary");
    open("ARCHDANE");
    db::areas().close_all();
    const auto name_of = [](const Value& data) {
        for (const Value& item : data.arr())
            if (item.at(1).str() == "NAZWA") return rtrim(item.at(2).str());
        return std::string("(none)");
    };
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.child = [&](int n) {
        open("KONTRAHE");
        go(rec);
        const Value before = db::read_rekord();
        Value after = db::read_rekord();
        for (Value& item : after.arr())
            if (item.at(1).str() == "NAZWA") item.arr()[1] = Value("Kowalski nowy");
        if (!db::_rec_lock()) return false;
        zel_test::die_at_file_change(n);
        const bool ok = cust::zmiany2bazy(after, "KONTRAHE", "0001     1", before);
        db::_db_unlock(1);
        return ok;
    };
    int archived = 0;
    loop.check = [&](const zel_test::KillRun& run) {
        open("KONTRAHE | ARCHDANE");
        db::WorkArea& a = area("ARCHDANE");
        ASSERT_LE(a.table().record_count(), 1u);
        const bool kept = a.table().record_count() == 1;
        if (kept) {
            a.go_to(1);
            EXPECT_FALSE(a.table().deleted());
            EXPECT_EQ(rtrim(db::field_text(a, "tabela")), "KONTRAHE");
            EXPECT_EQ(rtrim(db::field_text(a, "klucz")), "0001     1");
            EXPECT_EQ(db::field_value(a, "data_do").date().jd, today().jd);
            ++archived;
        }
        go(rec);
        const std::string now = text("nazwa");
        if (now == "Kowalski nowy") {
            EXPECT_TRUE(kept) << "changed without its earlier version";
        } else {
            EXPECT_EQ(now, "Kowalski stary");
        }
        // The version archived reads back for the day before.
        if (kept) {
            EXPECT_EQ(name_of(cust::dane_arch("KONTRAHE", Value(Date{today().jd - 1}))),
                      "Kowalski stary");
        }
        if (!run.killed) {
            EXPECT_EQ(now, "Kowalski nowy");
        }
        zel_test::expect_open_tables_agree();
        db::areas().close_all();
    };
    EXPECT_GT(zel_test::kill_at_every_point(loop), 1);
    EXPECT_GT(archived, 0);
}

}  // namespace

namespace {

// The day of the archived data a document refers to: the document's date (the day follows it)
// or the last day of an archived version (it stays).
TEST_F(Customers, Toolkit2ArchivedDataDayIsChosenAmongTheVersions) {
    customer(1, "KOWAL", "Kowalski");
    customer(2, "NOWAK", "Nowak");
    for (auto [key, day] : {std::pair{"0001     1", make_date(2024, 3, 1)},
                            std::pair{"0001     1", make_date(2024, 5, 1)},
                            std::pair{"00011", make_date(2024, 2, 10)}})
        add("ARCHDANE", {{"tabela", Value(std::string(key).size() > 5 ? "KONTRAHE" : "ZAKLAD")},
                         {"klucz", Value(key)},
                         {"data_do", Value(day)},
                         {"czas", Value("10:00:00")}});
    const Value doc(make_date(2024, 6, 15));
    struct Case {
        const char* name;
        const char* kontrahent;
        std::vector<int> keys;
        Value zm_in;
        bool zm_out;
        Date day_out;
    } cases[] = {
        {"the newest version",
         "     1",
         {term::K_DOWN, term::K_ENTER},
         Value(true),
         false,
         make_date(2024, 4, 30)},
        {"the oldest version",
         "     1",
         {term::K_END, term::K_ENTER},
         Value(true),
         false,
         make_date(2024, 2, 29)},
        {"the document's date",
         "     1",
         {term::K_HOME, term::K_ENTER},
         Value(false),
         true,
         make_date(2024, 6, 15)},
        {"Esc keeps both", "     1", {term::K_ESC}, Value(false), false, make_date(2024, 1, 1)},
        {"no archived version", "     2", {}, Value(true), true, make_date(2024, 1, 1)},
        {"no customer", "      ", {}, Value(false), false, make_date(2024, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int k : c.keys) keys().key(k);
        Value day(make_date(2024, 1, 1));
        Value zm = platform::suite::arch_dat_k(Value(c.kontrahent), doc, day, c.zm_in);
        EXPECT_EQ(zm.log(), c.zm_out);
        EXPECT_EQ(day.date().jd, c.day_out.jd);
        EXPECT_EQ(keys().pending(), 0u);
    }
    // The branch's versions, by name with the day by reference.
    memvar::PrivateScope scope;
    scope.declare("dZakl", Value(make_date(2024, 1, 1)));
    keys().keys({term::K_DOWN, term::K_ENTER});
    Value zm = expr::eval_text("ARCH_DAT_Z(CTOD('15.06.2024'), @dZakl, .T.)");
    EXPECT_FALSE(zm.log());
    EXPECT_EQ(memvar::get("dZakl").date().jd, make_date(2024, 2, 9).jd);
}

}  // namespace

namespace {

// The selection engine: the operator's conditions stored as the condition text of the caller's
// memory file, beside what else the file holds; offered again as stored; Esc stores nothing.
TEST_F(Customers, TheSelectionEngineStoresTheConditionsInTheCallersFile) {
    const std::string file = dir + "/SEL.XKP";
    memvar::declare_public("r_opis") = Value("opis wczesniejszy");
    ASSERT_TRUE(save_memvars(file, "r_opis"));
    memvar::release_publics("r_opis");
    Value blocks, defs, caps;
    cust::przygkontr("", blocks, defs, caps);
    std::vector<Value> args(26);
    args[0] = Value("Selekcja");
    args[2] = blocks;
    args[3] = defs;
    args[4] = caps;
    args[25] = Value(file);
    auto stored = [&file] {
        std::string out = "-";
        for (const auto& [name, v] : read_memvars(file))
            if (memvar::name_matches(name, "r_selekcji")) out = v.as_str();
        return out;
    };
    // The town's column (the third): "=" Krakow, then F10.
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_ENTER, term::K_ENTER});
    keys().type("Krakow");
    keys().keys({term::K_ENTER, -9});
    ASSERT_TRUE(cust::sel(args));
    const std::string text = stored();
    const std::vector<tk::Condition> c = tk::selection_conditions(text);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].column, 3);
    EXPECT_EQ(alltrim(c[0].value), "Krakow");
    EXPECT_EQ(text.find('('), std::string::npos);  // brackets stored as 16 and 17
    bool kept = false;
    for (const auto& [name, v] : read_memvars(file))
        if (memvar::name_matches(name, "r_opis")) kept = v.as_str() == "opis wczesniejszy";
    EXPECT_TRUE(kept);
    // Offered again as stored: F10 keeps it; the condition removed and Esc changes nothing.
    keys().key(-9);
    ASSERT_TRUE(cust::sel(args));
    EXPECT_EQ(stored(), text);
    keys().keys({term::K_DOWN, term::K_DOWN, term::K_DEL, term::K_ESC});
    EXPECT_FALSE(cust::sel(args));
    EXPECT_EQ(stored(), text);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
