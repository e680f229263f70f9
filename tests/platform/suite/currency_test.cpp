// Currency dictionary, rate look-up by day and by identifier, conversion to PLN and the
// pickers, on a throw-away enterprise folder.
#include <gtest/gtest.h>

#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/expr/registry.h"
#include "platform/suite/currency/currency.h"
#include "platform/suite/datafolder.h"
#include "tests/platform/suite/enterprise_fixture.h"

using namespace platform;
namespace cur = platform::suite::currency;

namespace {

class Currency : public suite_test::EnterpriseTest {
  protected:
    void SetUp() override {
        EnterpriseTest::SetUp();
        add("SLO_WAL", {{"waluta", Value("EUR")}, {"nazwa", Value("Euro")}});
        add("SLO_WAL", {{"waluta", Value("USD")}, {"nazwa", Value("Dolar")}});
        rate("1", "EUR", make_date(2024, 3, 1), 4.30, 4.40, 4.35);
        rate("2", "EUR", make_date(2024, 3, 5), 4.31, 4.41, 4.36);
        rate("3", "USD", make_date(2024, 3, 4), 3.90, 4.00, 3.95);
        // A record without any rate is passed over.
        rate("4", "EUR", make_date(2024, 3, 7), 0, 0, 0);
    }
    void rate(const char* id, const char* w, Date d, double z, double s, double sr) {
        add("WALUTY", {{"id_kurs", Value(padl(id, 6))},
                       {"waluta", Value(w)},
                       {"data", Value(d)},
                       {"kurs_wal_z", Value(z)},
                       {"kurs_wal_s", Value(s)},
                       {"kurs_sred", Value(sr)}});
    }
    std::string current_id() { return alltrim(field("WALUTY", "id_kurs").str()); }
};

TEST_F(Currency, RateValidOnADayIsTheNewestUsableOnOrBeforeIt) {
    struct Case {
        const char* waluta;
        Date day;
        bool found;
        const char* id;
    } cases[] = {
        {"EUR", make_date(2024, 3, 1), true, "1"},  {"EUR", make_date(2024, 3, 4), true, "1"},
        {"EUR", make_date(2024, 3, 5), true, "2"},  {"EUR", make_date(2024, 3, 9), true, "2"},
        {"EUR", make_date(2024, 2, 29), false, ""}, {"USD", make_date(2024, 3, 31), true, "3"},
        {"USD", make_date(2024, 3, 3), false, ""},  {"GBP", make_date(2024, 3, 5), false, ""},
        {"PLN", make_date(2024, 3, 5), false, ""},  {"", make_date(2024, 3, 5), false, ""},
        {"eur ", make_date(2024, 3, 6), true, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.waluta) + " " + dtos(c.day));
        EXPECT_EQ(cur::dobra_wal(Value(c.day), true, c.waluta), c.found);
        if (c.found) {
            EXPECT_EQ(current_id(), c.id);
        }
    }
}

TEST_F(Currency, RateKindsOfTheCurrentRecord) {
    ASSERT_TRUE(cur::dobra_wal(Value(make_date(2024, 3, 5)), true, "EUR"));
    EXPECT_DOUBLE_EQ(cur::wart_kursu(1), 4.31);
    EXPECT_DOUBLE_EQ(cur::wart_kursu(2), 4.41);
    EXPECT_DOUBLE_EQ(cur::wart_kursu(3), 4.36);
    EXPECT_DOUBLE_EQ(cur::wart_kursu(0), 0);
    EXPECT_DOUBLE_EQ(cur::wart_kursu(4), 0);
    // Through the names, as texts of the program call them.
    EXPECT_DOUBLE_EQ(expr::call("WART_KURSU", {Value(2)}).num(), 4.41);
    EXPECT_TRUE(
        expr::call("DOBRA_WAL", {Value(make_date(2024, 3, 4)), Value(true), Value("USD")}).log());
    EXPECT_DOUBLE_EQ(expr::call("WART_KURSU", {Value(3)}).num(), 3.95);
}

TEST_F(Currency, MissingRateIsReportedUnlessQuiet) {
    suite_test::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    EXPECT_FALSE(cur::dobra_wal(Value(make_date(2024, 1, 1)), false, "EUR"));
    EXPECT_NE(shot.text.find("Brak kursu waluty EUR"), std::string::npos) << shot.text;
    EXPECT_DOUBLE_EQ(cur::wart_kursu(2), 0);  // WALUTY stands at its end
}

TEST_F(Currency, StoredRateByIdentifierElseTheRateOfTheDay) {
    Value id(padl("1", 6));
    EXPECT_TRUE(cur::dajkurs4id(id, "EUR", Value(make_date(2024, 3, 9))));
    EXPECT_EQ(current_id(), "1");
    // An identifier of another currency, or none, falls back to the rate of the day.
    id = Value(padl("3", 6));
    EXPECT_TRUE(cur::dajkurs4id(id, "EUR", Value(make_date(2024, 3, 9))));
    EXPECT_EQ(alltrim(id.str()), "2");
    id = Value(space(6));
    EXPECT_FALSE(cur::dajkurs4id(id, "EUR", Value(make_date(2024, 1, 9))));
    EXPECT_EQ(id.str(), space(6));
}

TEST_F(Currency, ConversionToPlnRoundsToGrosze) {
    struct Case {
        double amount;
        const char* waluta;
        const char* side;
        double given_rate;
        bool ok;
        double pln;
        double rate;
    } cases[] = {
        {100.005, "PLN", "s", 0, true, 100.01, 0},  // home currency 1:1, rounded
        {10.01, "EUR", "s", 0, true, 44.14, 4.41},  // 44.1441 -> 44.14
        {10.01, "EUR", "z", 0, true, 43.14, 4.31},  // 43.1431
        {10.01, "EUR", "", 0, true, 43.64, 4.36},   // 43.6436
        {33.33, "USD", "s", 4.015, true, 133.82, 4.015},
        {1, "EUR", "s", 0, false, -1, 0},  // no rate on 2024-01-01
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.waluta) + c.side);
        Value pln(-1.0), rate = c.given_rate > 0 ? Value(c.given_rate) : Value();
        const Date day = c.ok ? make_date(2024, 3, 5) : make_date(2024, 1, 1);
        if (!c.ok) keys().key(term::K_ESC);  // the message about the missing rate
        EXPECT_EQ(cur::przelicz_na_zl(c.amount, c.waluta, Value(day), pln, c.side, rate), c.ok);
        EXPECT_DOUBLE_EQ(pln.num(), c.pln);
        if (c.ok && c.rate > 0) {
            EXPECT_DOUBLE_EQ(rate.num(), c.rate);
        }
    }
}

TEST_F(Currency, ConversionByNameGivesTheResultByReference) {
    Value pln, rate;
    expr::Args a;
    a.push(Value(200.0));
    a.push(Value("USD"));
    a.push(Value(make_date(2024, 3, 31)));
    a.push_ref(pln);
    a.push(Value(""));
    a.push(Value("*"));
    a.push_ref(rate);
    EXPECT_TRUE(expr::call("PRZELICZ_NA_ZL", a).log());
    EXPECT_DOUBLE_EQ(pln.num(), 790.0);
    EXPECT_DOUBLE_EQ(rate.num(), 3.95);
}

TEST_F(Currency, DictionaryChecks) {
    EXPECT_TRUE(cur::exist_wal("EUR"));
    EXPECT_TRUE(cur::exist_wal("usd"));
    EXPECT_FALSE(cur::exist_wal("GBP"));
    EXPECT_FALSE(cur::exist_wal(""));
    Value eur("EUR"), gbp("GBP"), bad("E1R");
    EXPECT_TRUE(cur::ok_slo_wal(eur, false));
    EXPECT_FALSE(cur::ok_slo_wal(gbp, false));
    EXPECT_FALSE(cur::ok_slo_wal(bad, false));
    EXPECT_FALSE(expr::call("EXIST_WAL", {Value("XYZ")}).log());
}

TEST_F(Currency, MissingTablesAreReportedNotFatal) {
    db::areas().close_all();
    const std::string folder = db::przeds_path();
    for (const char* name : {"SLO_WAL", "WALUTY"})
        std::filesystem::remove(suite::table_file(folder, name));
    EXPECT_FALSE(cur::exist_wal("EUR"));
    suite_test::ScreenShot dictionary, rates;
    keys().action(dictionary.take()).key(term::K_ESC).action(rates.take()).key(term::K_ESC);
    Value w("EUR"), pln(1.0), rate;
    EXPECT_FALSE(cur::wal_slo(w));
    EXPECT_FALSE(cur::przelicz_na_zl(10, "EUR", Value(make_date(2024, 3, 5)), pln, "s", rate));
    EXPECT_DOUBLE_EQ(pln.num(), 1.0);
    EXPECT_NE(dictionary.text.find("Brak s"), std::string::npos) << dictionary.text;
    EXPECT_NE(rates.text.find("tabeli kurs"), std::string::npos) << rates.text;
    EXPECT_DOUBLE_EQ(cur::wart_kursu(2), 0);
}

TEST_F(Currency, DictionaryPickerPutsTheChosenSymbol) {
    Value w("EUR");
    suite_test::ScreenShot shot;
    keys().action(shot.take()).keys({term::K_DOWN, term::K_ENTER});
    EXPECT_TRUE(cur::wal_slo(w));
    EXPECT_EQ(w.str(), "USD");
    EXPECT_NE(shot.text.find("Euro"), std::string::npos);
    EXPECT_NE(shot.text.find("Dolar"), std::string::npos);
    // Esc leaves the variable; a missing symbol with the pick flag opens the list.
    keys().key(term::K_ESC);
    EXPECT_FALSE(cur::wal_slo(w));
    EXPECT_EQ(w.str(), "USD");
    Value gbp("GBP");
    keys().key(term::K_ENTER);
    EXPECT_TRUE(cur::ok_slo_wal(gbp, true));
    EXPECT_EQ(gbp.str(), "EUR");
}

TEST_F(Currency, RatePickerStartsOnTheRateOfTheDayAndPositionsWaluty) {
    Value w("EUR");
    suite_test::ScreenShot shot;
    keys().action(shot.take()).keys({term::K_UP, term::K_ENTER});
    EXPECT_TRUE(
        cur::ed_walut(w, true, "Wybierz kurs dla waluty EUR", Value(make_date(2024, 3, 6))));
    EXPECT_EQ(current_id(), "1");
    EXPECT_NE(shot.text.find("Wybierz kurs dla waluty EUR"), std::string::npos) << shot.text;
    keys().key(term::K_ESC);
    EXPECT_FALSE(cur::ed_walut(w, true, "", Value(make_date(2024, 3, 6))));
    EXPECT_DOUBLE_EQ(cur::wart_kursu(1), 0);
}

}  // namespace
