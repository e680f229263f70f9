// One-stop-shop services: the country of a document, the check of its customer with the
// messages, the header label, the OSS rate of an item under edit and the rates of OSS_ST.
#include <chrono>
#include <string>

#include "documents/vat_oss.h"
#include "platform/db/locks.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tax/tax.h"
#include "tax_fixture.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace tax_testing;

namespace {

class Oss : public TaxTest {
  protected:
    void SetUp() override {
        TaxTest::SetUp();
        kind("Fo ", "s", "3", "OS");
        kind("Fa ", "s", "3", "FV");
        customer("000001", "DE123456789");
        customer("000002", "1234567890");
        customer("000003", "");
        customer("000004", "   FR12345");
        customer("000005", "de123");
        customer("000006", "PL5260001246");
        customer("000007", "GR094019245");
        customer("000008", "AT U1234567");
        customer("000009", "CZ12345678");
    }
    void customer(const char* code, const char* nip) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(code)},
                         {"skrot", Value(code)},
                         {"nip", Value(nip)}});
    }
    term::VirtualBackend& vb() { return static_cast<term::VirtualBackend&>(term::backend()); }
    // An item of an OSS invoice under edit: 100.00 net and 19.00 VAT at the OSS rate id, the
    // running summary holding it in the 19 % row, worked out again from its price 1 x 100.00.
    void item_at_19_percent(double id) {
        set("_czy_vat", Value(true));
        set("_faktura", Value(1));
        set("_dokument", Value("Fo "));
        set("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));
        Line l;
        l.net = 100;
        l.vat = 19;
        l.id_oss = id;
        edit_line(l);
        db::put_field(area("tymczas"), "cena_sp", Value(100.0, 13, 2));
        set("new_stawki", Value::array({Value::array({money(100), money(19)}),
                                        Value::array({money(0), money(0)})}));
    }
    // The check of a customer; with shown, the text of the message box it is expected to show.
    bool check(const char* code, Value& country, std::string* shown = nullptr) {
        if (shown) {
            vb().action([shown] { *shown = term::screen_text(); });
            vb().key(term::K_ENTER);
        }
        return tax::vat::os_ok_knt(Value(code), country);
    }
};

TEST_F(Oss, CountryOfACustomerByTheNipPrefix) {
    struct C {
        const char* code;
        bool ok;
        const char* country;
    } cases[] = {
        {"000001", true, "DE"},  {"000002", false, "  "}, {"000003", true, "  "},
        {"000004", true, "FR"},  {"000005", false, "  "}, {"000006", false, "  "},
        {"000007", false, "  "}, {"000008", true, "AT"},
    };
    for (const C& c : cases) {
        SCOPED_TRACE(c.code);
        Value country("  ");
        std::string shown;
        EXPECT_EQ(check(c.code, country, c.ok ? nullptr : &shown), c.ok);
        EXPECT_EQ(country.str(), c.country);
        if (!c.ok) {
            EXPECT_NE(shown.find("Kontrahent nie jest w grupie kontrahentów z państw"),
                      std::string::npos);
        }
        EXPECT_EQ(documents::os_panstwo(Value(c.code), Value("Fo ")), c.country);
        EXPECT_EQ(documents::os_panstwo(Value(c.code), Value("Fa ")), "  ");
    }
}

TEST_F(Oss, UnknownCustomerIsRefusedWithItsCode) {
    Value country("  ");
    std::string shown;
    EXPECT_FALSE(check("000099", country, &shown));
    EXPECT_NE(shown.find("Nie znaleziono w bazie, kontrahenta"), std::string::npos);
    EXPECT_NE(shown.find("o numerze wewnętrznym: 000099"), std::string::npos);
}

TEST_F(Oss, AnotherCountryIsRefusedOnceTheDocumentHasItems) {
    Value country("  ");
    ASSERT_TRUE(check("000008", country));
    EXPECT_EQ(country.str(), "AT");
    EXPECT_EQ(term::text_at(2, 69, 9), "[OSS: AT]");
    // No items yet: a customer from CZ is accepted and the document is his country's from now
    // on (its items take that country's rates, and the stored document is read as his).
    EXPECT_TRUE(check("000009", country));
    EXPECT_EQ(country.str(), "CZ");
    EXPECT_EQ(term::text_at(2, 69, 9), "[OSS: CZ]");
    EXPECT_TRUE(check("000008", country));
    EXPECT_EQ(country.str(), "AT");
    edit_line(Line{});
    std::string shown;
    EXPECT_FALSE(check("000009", country, &shown));
    EXPECT_NE(shown.find("Zmiana na kontrahenta z innego państwa jest niemożliwa!"),
              std::string::npos);
    EXPECT_NE(shown.find("Do dokumentu przypisano wcześniej kontrahenta z państwa:"),
              std::string::npos);
    EXPECT_EQ(country.str(), "AT");
    // A customer without a NIP on a document without a country clears the label.
    Value empty("  ");
    EXPECT_TRUE(check("000003", empty));
    EXPECT_EQ(term::text_at(2, 69, 9), "         ");
}

// A document still without items that takes a customer of another country takes that
// country's rates too: the rates in force are the new country's, never the old one's under the
// new country's name.
TEST_F(Oss, ACustomerOfAnotherCountryBeforeTheFirstItemBringsHisCountrysRates) {
    tax_testing::add_rates(
        dir, {{1, "AT", 1, "A", 20, "20%", true}, {1, "CZ", 1, "A", 21, "21%", true}});
    ASSERT_TRUE(suite::ini_stawki(1, "AT"));
    Value country("AT");
    EXPECT_TRUE(check("000009", country));
    EXPECT_EQ(country.str(), "CZ");
    EXPECT_EQ(suite::osskraj(), "CZ");
    EXPECT_DOUBLE_EQ(suite::getprocptu(Value(1)), 21.0);
    ASSERT_TRUE(suite::ini_stawki(1));
}

TEST_F(Oss, RatesOfTheSuiteTableByIdentifierAndByData) {
    Value d = Value::array(
        {Value(0), Value("DE"), Value(19.0), Value("P"), Value("A"), Value("standard")});
    tax::vat::os_daj_id(d, Value());
    EXPECT_EQ(d.at(1).num(), -1);  // missing, adding not asked
    tax::vat::os_daj_id(d, Value(true));
    EXPECT_EQ(d.at(1).num(), 1);
    Value e = Value::array({Value(0), Value("DE"), Value(7.0), Value("O"), Value("B"), Value("")});
    tax::vat::os_daj_id(e, Value(true));
    EXPECT_EQ(e.at(1).num(), 2);
    Value again =
        Value::array({Value(0), Value("DE"), Value(19.0), Value("P"), Value(""), Value("")});
    tax::vat::os_daj_id(again, Value(true));
    EXPECT_EQ(again.at(1).num(), 1);
    EXPECT_EQ(area("oss_st").table().record_count(), 2u);

    Value r = tax::vat::os_dane_st(2);
    EXPECT_EQ(r.at(1).num(), 2);
    EXPECT_EQ(r.at(2).str(), "DE");
    EXPECT_DOUBLE_EQ(r.at(3).num(), 7);
    EXPECT_EQ(r.at(4).str(), "O");
    Value none = tax::vat::os_dane_st(55);
    EXPECT_EQ(none.at(1).num(), -1);
    EXPECT_EQ(none.at(2).str(), "");
}

// A new rate takes the highest identifier plus one, whatever order the records were written in.
TEST_F(Oss, ANewRateTakesTheHighestIdentifierPlusOne) {
    for (int id : {5, 2})
        add("oss_st", {{"id_stawki", Value(id, 3, 0)},
                       {"kraj", Value("DE")},
                       {"procent", Value(id, 6, 2)},
                       {"rodzaj", Value("P")}});
    Value d = Value::array({Value(0), Value("FR"), Value(20.0), Value("P"), Value("A"), Value("")});
    tax::vat::os_daj_id(d, Value(true));
    EXPECT_EQ(d.at(1).num(), 6);
    EXPECT_EQ(tax::vat::os_dane_st(6).at(2).str(), "FR");
}

TEST_F(Oss, NoRateIsAddedWhileAnotherStationHoldsTheTable) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    zel_test::StationHoldingTable other(area("oss_st").table().path());
    ASSERT_TRUE(other.locked());
    Value d = Value::array({Value(0), Value("AT"), Value(20.0), Value("P"), Value("A"), Value("")});
    tax::vat::os_daj_id(d, Value(true));
    EXPECT_EQ(d.at(1).num(), -1);
    EXPECT_EQ(area("oss_st").table().record_count(), 0u);
}

// Another station holds OSS_ST while this one looks the rate up and waits for the lock; it adds
// the same rate before it lets the table go. The rate is then found under the lock, not added
// a second time under a new identifier.
TEST_F(Oss, ARateAddedByAnotherStationWhileTheLockIsAwaitedIsNotAddedTwice) {
    zel_test::StationHolding other(
        [] {
            db::areas().close_all();
            return db::_open_set("OSS_ST", "S") && db::areas().find("oss_st")->table().lock_file();
        },
        [] {
            db::WorkArea& w = *db::areas().find("oss_st");
            db::areas().select_area(w.number());
            if (!db::_appe_blan(false)) return;
            db::put_field(w, "id_stawki", Value(1, 3, 0));
            db::put_field(w, "kraj", Value("AT"));
            db::put_field(w, "procent", Value(20.0, 6, 2));
            db::put_field(w, "rodzaj", Value("P"));
            db::areas().close_all();
        });
    ASSERT_TRUE(other.held());
    const db::LockPolicy before = db::lock_policy();
    struct PolicyBack {
        db::LockPolicy p;
        ~PolicyBack() { db::set_lock_policy(p); }
    } policy_back{before};
    db::LockPolicy p = before;
    p.wait = std::chrono::milliseconds(30);
    int busy = 0;
    p.on_busy = [&](const db::BusyLock&) {
        ++busy;
        other.release();  // the other station adds its rate and leaves
        return busy == 1;
    };
    db::set_lock_policy(p);
    Value d = Value::array({Value(0), Value("AT"), Value(20.0), Value("P"), Value("A"), Value("")});
    tax::vat::os_daj_id(d, Value(true));
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(d.at(1).num(), 1);
    EXPECT_EQ(area("oss_st").table().record_count(), 1u);
}

TEST_F(Oss, ItemRateChosenFromTheCountrysRatesReworksTheItemAndTheSummary) {
    load_de_rates();
    item_at_19_percent(1);
    // The picker opens on the item's rate; Down and Enter choose the second (7 %).
    vb().keys({term::K_DOWN, term::K_ENTER});
    EXPECT_EQ(tax::vat::os_daj_stawke(), 2);
    EXPECT_EQ(db::field_num(area("tymczas"), "id_st_oss"), 2);
    EXPECT_DOUBLE_EQ(db::field_num(area("tymczas"), "kw_podatku"), 7);
    Value& after = memvar::get("new_stawki");
    EXPECT_DOUBLE_EQ(after.at(1).at(1).num(), 0);
    EXPECT_DOUBLE_EQ(after.at(2).at(1).num(), 100);
    EXPECT_DOUBLE_EQ(after.at(2).at(2).num(), 7);
    EXPECT_DOUBLE_EQ(memvar::num("global_podat"), 7);
    // Not an OSS document: nothing is offered.
    set("os_panstwo", Value("  "));
    EXPECT_EQ(tax::vat::os_daj_stawke(), 1);
}

// The picker offers the country's rates in the positions the document's rate table gives them,
// whatever the position numbers and kinds of the suite table's rows: the rate chosen is the one
// the item is then worked out by. The purchase kind's rate and an inactive rate are not offered.
TEST_F(Oss, TheRateChosenIsTheRateTheItemIsWorkedOutBy) {
    tax_testing::add_rates(dir, {{2, "DE", 1, "C", 10, "10%", true},
                                 {1, "DE", 7, "B", 7, "7%", true},
                                 {1, "DE", 6, "Z", 16, "16%", false},
                                 {1, "DE", 5, "A", 19, "19%", true}});
    ASSERT_TRUE(suite::ini_stawki(1, "DE"));
    set("os_panstwo", Value("DE"));
    set("_czy_vat", Value(true));
    set("_faktura", Value(1));
    set("_dokument", Value("Fo "));
    const struct {
        std::vector<int> keys;
        double pct;
        const char* shown;
        const char* kind;  // of the rate the suite's table learns: the highest basic, else reduced
    } cases[] = {{{term::K_ENTER}, 19, "19.00 %", "P"},
                 {{term::K_DOWN, term::K_ENTER}, 7, " 7.00 %", "O"}};
    for (const auto& c : cases) {
        set("tab_fast", Value::array({Value(0), Value(0), Value(""), Value(0)}));
        set("new_stawki", Value::array());
        Line l;
        l.net = 100;
        edit_line(l);
        db::put_field(area("tymczas"), "cena_sp", Value(100.0, 13, 2));
        std::string offered;
        const auto has = [&](const char* t) { return offered.find(t) != std::string::npos; };
        vb().action([&] { offered = term::screen_text(); });
        for (int key : c.keys) vb().key(key);
        EXPECT_EQ(tax::vat::os_daj_stawke(), 2);
        EXPECT_FALSE(has("10.00 %")) << offered;
        EXPECT_FALSE(has("16.00 %")) << offered;
        EXPECT_TRUE(has(c.shown)) << offered;
        const double id = db::field_num(area("tymczas"), "id_st_oss");
        EXPECT_DOUBLE_EQ(tax::vat::os_dane_st(id).at(3).num(), c.pct);
        EXPECT_EQ(tax::vat::os_dane_st(id).at(4).str(), c.kind);
        EXPECT_DOUBLE_EQ(db::field_num(area("tymczas"), "kw_podatku"), c.pct);
    }
}

// OSS_ST learnt DE 7 % as 1 and DE 19 % as 2, the rate table in force has 19 % first and 7 %
// second. The picker opens on the item's rate (19 %, identifier 2); choosing 7 % stores the
// suite's identifier of 7 % (1) and works the item out at 7 %: 7.00 of 100.00 moved from the
// 19 % row of the summary to the 7 % row.
TEST_F(Oss, TheRateChosenIsStoredByTheSuiteTablesIdentifier) {
    std::vector<suite::VatRateRow> rows = {{1, "DE", 1, "A", 19, "19%", true},
                                           {1, "DE", 2, "B", 7, "7%", true}};
    tax_testing::add_rates(dir, rows);
    ASSERT_TRUE(suite::ini_stawki(1, "DE"));
    tax_testing::add_oss_rates({{1, "DE", 7, "O"}, {2, "DE", 19, "P"}});
    set("os_panstwo", Value("DE"));
    item_at_19_percent(2);
    vb().keys({term::K_DOWN, term::K_ENTER});
    EXPECT_EQ(tax::vat::os_daj_stawke(), 2);
    EXPECT_EQ(db::field_num(area("tymczas"), "id_st_oss"), 1);
    EXPECT_DOUBLE_EQ(db::field_num(area("tymczas"), "kw_podatku"), 7);
    Value& after = memvar::get("new_stawki");
    EXPECT_DOUBLE_EQ(after.at(1).at(1).num(), 0);
    EXPECT_DOUBLE_EQ(after.at(1).at(2).num(), 0);
    EXPECT_DOUBLE_EQ(after.at(2).at(1).num(), 100);
    EXPECT_DOUBLE_EQ(after.at(2).at(2).num(), 7);
    EXPECT_EQ(area("oss_st").table().record_count(), 2u);  // nothing added
}

}  // namespace
