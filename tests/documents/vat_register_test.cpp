#include <stdexcept>

#include "documents/vat_months.h"
#include "documents/vat_register.h"
#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/term/keys.h"
#include "posting_fixture.h"

using namespace platform;
using namespace docs_testing;

namespace {

// What the register's currency routine received last.
Value g_seen;
void capture_currency_table() {
    static expr::Routine original;
    if (!original) original = *expr::find_routine("ARRAY2WAL");
    expr::register_routine("ARRAY2WAL", [](expr::Args& a) {
        g_seen = a[1];
        return original(a);
    });
}

class VatRegister : public PostingTest {
  protected:
    void rate(const char* sym, double net, double vat) {
        suite::getsetptu_set(Value(sym), 1, net);
        suite::getsetptu_set(Value(sym), 2, vat);
    }
    documents::SalesTransfer sale(const char* ref, Date d, const char* nr = "FV 1/2024") {
        documents::SalesTransfer t;
        t.nr_ewid = Value("1  ");
        t.rodz_ewid = Value("FV");
        t.odnosnik = Value(ref);
        t.data = t.data_sprz = t.data_obow = Value(d);
        t.nr_dowodu = Value(nr);
        t.skad = Value(1);
        return t;
    }
    double position(const char* ref) {
        EXPECT_TRUE(seek("vat", "00011" + std::string(ref)));
        return get("vat", "pozycja").num();
    }
    Date march = make_date(2024, 3, 5), april = make_date(2024, 4, 2);
};

TEST_F(VatRegister, RefusalsWriteNothing) {
    rate("S", 100, 23);
    struct Case {
        const char* rodz;
        const char* nr;
    } cases[] = {{"RN", "1"}, {"  ", "1"}, {"FV", "   "}};
    for (const Case& c : cases) {
        documents::SalesTransfer t = sale("000001", march);
        t.rodz_ewid = Value(c.rodz);
        t.nr_ewid = Value(c.nr);
        EXPECT_FALSE(documents::stawkidovat(t)) << c.rodz << "/" << c.nr;
    }
    suite::getsetptu_set(Value("ALL"), 3, 0);
    EXPECT_FALSE(documents::stawkidovat(sale("000001", march)));  // only zeros
    EXPECT_EQ(live("vat", "odnosnik", "000001"), 0);
}

TEST_F(VatRegister, PositionsPerRegisterAndMonthAndTheEntryWritten) {
    rate("S", 100, 23);
    ASSERT_TRUE(documents::stawkidovat(sale("000001", march)));
    ASSERT_TRUE(documents::stawkidovat(sale("000002", march)));
    ASSERT_TRUE(documents::stawkidovat(sale("000003", april)));
    EXPECT_EQ(position("000001"), 1);
    EXPECT_EQ(position("000002"), 2);
    EXPECT_EQ(position("000003"), 1);
    // A second transfer overwrites the entry and moves it to the end of its month.
    ASSERT_TRUE(documents::stawkidovat(sale("000001", march, "FV 9/2024")));
    EXPECT_EQ(live("vat", "odnosnik", "000001"), 1);
    EXPECT_EQ(position("000001"), 3);
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 9/2024");
    EXPECT_EQ(get("vat", "uwagi").str(), std::string(40, ' '));
    EXPECT_EQ(rtrim(get("vat", "oper_ed").str()), "TESTER");
    EXPECT_EQ(get("vat", "status_dok").num(), 0);
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 100);
    EXPECT_DOUBLE_EQ(get("vat", "vat1").num(), 23);
    EXPECT_EQ(get("vat", "data_wyst").date(), march);
    // The register's locks are released and the caller's area is selected again.
    EXPECT_TRUE(area("vat").table().locked_records().empty());
}

TEST_F(VatRegister, FailurePartWayLeavesNothingHalfWrittenAndARetryCompletes) {
    rate("S", 100, 23);
    // A new entry: the failure after its first record leaves no entry at all.
    for (const char* point : {"vat:entry", "vat:amounts", "vat:currency"}) {
        platform::suite::set_posting_fault([point](std::string_view p) {
            if (p == point) throw std::runtime_error("disk full");
        });
        EXPECT_FALSE(documents::stawkidovat(sale("000007", march))) << point;
        EXPECT_EQ(live("vat", "odnosnik", "000007"), 0) << point;
        EXPECT_TRUE(area("vat").table().locked_records().empty()) << point;
    }
    platform::suite::set_posting_fault({});
    ASSERT_TRUE(documents::stawkidovat(sale("000007", march, "FV 1")));
    EXPECT_EQ(live("vat", "odnosnik", "000007"), 1);
    // An existing entry: the failure puts its earlier contents back.
    rate("S", 200, 46);
    set("_waluta", Value("EUR"));
    set("_wart_kursu", Value(4.3));
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000007")},
                    {"nr_poz", Value("    1")},
                    {"vat_symbol", Value("S")},
                    {"wwartosc_p", Value(46.51)},
                    {"wkw_podatk", Value(10.7)}});
    platform::suite::set_posting_fault([](std::string_view p) {
        if (p == "vat:currency") throw std::runtime_error("disk full");
    });
    EXPECT_FALSE(documents::stawkidovat(sale("000007", march, "FV 2")));
    ASSERT_TRUE(seek("vat", "00011000007"));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 1");
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 100);
    EXPECT_EQ(live("vat_wal", "odnosnik", "000007"), 0);
    platform::suite::set_posting_fault({});
    ASSERT_TRUE(documents::stawkidovat(sale("000007", march, "FV 2")));
    ASSERT_TRUE(seek("vat", "00011000007"));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "FV 2");
    EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 200);
    EXPECT_EQ(live("vat_wal", "odnosnik", "000007"), 1);
}

TEST_F(VatRegister, CurrencyAmountsFromTheItems) {
    rate("S", 430, 98.9);  // the PLN sums the caller prepared
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000010")},
                    {"nr_poz", Value("    1")},
                    {"vat_symbol", Value("S")},
                    {"wwartosc_p", Value(100.0)},
                    {"wkw_podatk", Value(23.0)}});
    capture_currency_table();
    Value& seen = g_seen;
    struct Case {
        const char* waluta;
        bool recorded;
    } cases[] = {{"EUR", true}, {"PLN", false}, {"PLZ", false}, {"   ", false}};
    for (const Case& c : cases) {
        set("_waluta", Value(c.waluta));
        set("_wart_kursu", Value(4.3));
        seen = Value();
        ASSERT_TRUE(documents::stawkidovat(sale("000010", march))) << c.waluta;
        ASSERT_TRUE(seen.is_array()) << c.waluta;
        double net = 0, vat = 0;
        for (const Value& r : seen.arr()) {
            net += r.at(1).num();
            vat += r.at(2).num();
        }
        EXPECT_DOUBLE_EQ(net, c.recorded ? 100 : 0) << c.waluta;
        EXPECT_DOUBLE_EQ(vat, c.recorded ? 23 : 0) << c.waluta;
        if (c.recorded) {
            EXPECT_DOUBLE_EQ(seen.at(1).at(1).num(), 100);  // at rate "S"
        }
        EXPECT_EQ(live("vat_wal", "odnosnik", "000010"), c.recorded ? 1 : 0) << c.waluta;
        EXPECT_DOUBLE_EQ(suite::getsetptu_get(Value("S"), 1).value(), 430);  // PLN again
        ASSERT_TRUE(seek("vat", "00011000010"));
        EXPECT_DOUBLE_EQ(get("vat", "netto1").num(), 430);
    }
}

TEST_F(VatRegister, BuyerIsTaxpayerStatus) {
    rate("K", 500, 0);
    auto dn = [&](int skad) {
        documents::SalesTransfer t = sale("000020", march);
        t.rodz_ewid = Value("DN");
        t.skad = Value(skad);
        return t;
    };
    auto status = [&] {
        EXPECT_TRUE(seek("vat", "00011000020"));
        return get("vat", "status_dok").num();
    };
    set("sp_vatnapn", Value(3));
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 9);
    set("sp_vatnapn", Value(2));
    // The question (yes), then the menu on item 1 for a new status; Esc keeps 9.
    keys().key('T').key(term::K_ESC);
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 9);
    keys().key('T').key(term::K_DOWN).key(term::K_ENTER);
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 10);
    // Asked again; the menu now preselects item 2 and Esc keeps 10.
    keys().key('T').key(term::K_ESC);
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 10);
    // No to the question: status 0, no menu.
    keys().key('N');
    ASSERT_TRUE(documents::stawkidovat(dn(1)));
    EXPECT_EQ(status(), 0);
    // A mirror document is asked even without amounts in "K"; source 2 never.
    suite::getsetptu_set(Value("ALL"), 3, 0);
    rate("S", 10, 2.3);
    keys().key('T');
    ASSERT_TRUE(documents::stawkidovat(dn(3)));
    EXPECT_EQ(status(), 9);
    ASSERT_TRUE(documents::stawkidovat(dn(2)));
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(VatRegister, ClosedMonthOfTheEditedDocument) {
    rate("S", 100, 23);
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000030")},
                     {"dokument", Value("Fa ")},
                     {"nr_dowodu", Value("FV 30/2024")},
                     {"data_obow", Value(march)}});
    ASSERT_TRUE(documents::stawkidovat(sale("000030", march)));
    uint32_t sums = add("sumy_vat", {{"przeds", Value("0001")},
                                     {"rok", Value(2024)},
                                     {"miesiac", Value(3)},
                                     {"status", Value(2)}});
    // Moved to an open month: refused by the month it stood in, with the message.
    documents::SalesTransfer t = sale("000030", april);
    t.old_d_dok = Value(march);
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(documents::stawkidovat(t));
    EXPECT_NE(shot.text.find("w miesiącu:  3 2024 roku."), std::string::npos) << shot.text;
    EXPECT_EQ(position("000030"), 1);
    // Computed month: the operator decides.
    area("sumy_vat").go_to(sums);
    {
        db::AreaGuard g(area("sumy_vat").number());
        ASSERT_TRUE(db::_rec_lock());
        area("sumy_vat").put(area("sumy_vat").field_index("status"), Value(1));
        db::_db_unlock(0);
    }
    keys().action(shot.take()).key('N');
    EXPECT_FALSE(documents::ok_vv_zamk(Value("000030"), Value(march)));
    EXPECT_NE(shot.text.find("Miesiąc ( 3.2024), w którym został"), std::string::npos);
    keys().key('T');
    EXPECT_TRUE(documents::stawkidovat(t));
    // A document not in the register passes without a look at the sums.
    EXPECT_TRUE(documents::ok_vv_zamk(Value("000099"), Value(march)));
}

TEST_F(VatRegister, SplitPaymentMarksThePeriod) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000040")},
                     {"dokument", Value("Fa ")},
                     {"data_obow", Value(make_date(2025, 5, 14))}});
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000041")},
                     {"dokument", Value("Pz ")},
                     {"data_obow", Value(make_date(2025, 5, 14))}});
    auto marked = [&](int month) {
        return seek("sumy_vat", "0001" + std::string("2025") + str(month, 2)) &&
               get("sumy_vat", "podz_plat").log();
    };
    uint32_t prz = 0;
    {
        db::WorkArea& p = area("przeds");
        db::AreaGuard g(p.number());
        ASSERT_TRUE(p.seek(Value("0001")));
        prz = p.recno();
    }
    auto kasowa = [&](int k) {
        db::WorkArea& p = area("przeds");
        db::AreaGuard g(p.number());
        p.go_to(prz);
        ASSERT_TRUE(db::_rec_lock());
        p.put(p.field_index("kasowa"), Value(k));
        db::_db_unlock(0);
    };
    kasowa(1);
    EXPECT_TRUE(documents::splpay2vat(Value("000040"), true));
    EXPECT_TRUE(marked(5));
    kasowa(4);
    EXPECT_TRUE(documents::splpay2vat(Value("000040"), true));
    EXPECT_TRUE(marked(6));
    EXPECT_TRUE(documents::splpay2vat(Value("000040"), true));  // already marked: nothing written
    EXPECT_EQ(live("sumy_vat", "przeds", "0001"), 2);
    EXPECT_FALSE(documents::splpay2vat(Value("000041"), true));  // a purchase kind
}

TEST_F(VatRegister, PurchaseTransfer) {
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"odnosnik", Value("000050")},
                     {"dokument", Value("Pz ")},
                     {"nr_obcego", Value("F/77/2024")}});
    area("naglowek").seek(Value("00011000050"));
    auto purchase = [&](double zwol) {
        documents::PurchaseTransfer t;
        t.nr_ewid = Value("2  ");
        t.rodz_ewid = Value("DP");
        t.odnosnik = Value("000050");
        t.data = t.data_wyst = t.data_obow = Value(march);
        t.nr_dowodu = Value("ignored");
        for (Value& k : t.kwoty) k = Value(0);
        t.kwoty[10] = Value(zwol);
        return t;
    };
    Value stat(9);
    EXPECT_FALSE(documents::odliczdovat(purchase(0), stat));  // all eleven 0
    EXPECT_EQ(stat.num(), 0);
    stat = Value(9);
    ASSERT_TRUE(documents::odliczdovat(purchase(120), stat));  // only the exempt net
    EXPECT_EQ(stat.num(), 0);                             // a status passed in is not kept
    ASSERT_TRUE(seek("vat", "00011000050"));
    EXPECT_EQ(rtrim(get("vat", "nr_dowodu").str()), "F/77/2024");
    EXPECT_DOUBLE_EQ(get("vat", "netto_zwol").num(), 120);
    EXPECT_EQ(get("vat", "status_dok").num(), 0);
    // A mirror document with the question: yes gives 9 back and writes it.
    set("sp_vatnapn", Value(2));
    documents::PurchaseTransfer t = purchase(120);
    t.odn_lustrz = Value("000051");
    keys().key('T');
    ASSERT_TRUE(documents::odliczdovat(t, stat));
    EXPECT_EQ(stat.num(), 9);
    ASSERT_TRUE(seek("vat", "00011000050"));
    EXPECT_EQ(get("vat", "status_dok").num(), 9);
    EXPECT_EQ(get("vat", "odnwewn").str(), "000051");
    // A USD purchase: the currency amounts come from price times quantity at the rate.
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000050")},
                    {"nr_poz", Value("    1")},
                    {"vat_symbol", Value("S")},
                    {"wcena", Value(10.0)},
                    {"ilosc", Value(3.0)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000050")},
                    {"nr_poz", Value("    2")},
                    {"vat_symbol", Value("T")},
                    {"wcena", Value(0.0)},
                    {"ilosc", Value(5.0)}});
    set("_waluta", Value("USD"));
    capture_currency_table();
    Value& seen = g_seen;
    set("sp_vatnapn", Value(1));
    ASSERT_TRUE(documents::odliczdovat(purchase(120), stat));
    ASSERT_TRUE(seen.is_array());
    EXPECT_DOUBLE_EQ(seen.at(1).at(1).num(), 30.00);
    EXPECT_DOUBLE_EQ(seen.at(1).at(2).num(), 6.90);
    EXPECT_DOUBLE_EQ(seen.at(2).at(1).num(), 0);
}

}  // namespace
