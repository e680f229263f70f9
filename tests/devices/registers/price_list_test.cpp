// The device price list worked on: an entry made from a goods card (its refusals, its gross
// price and department), the price check before sending and one kind set for the whole list,
// the generator's row for each goods card and its counts, the selections of what was never sent,
// what changed and what is to be deleted, the record of what was sent with its comparison and
// verification, and the browse's keys (a price out of range stops the sending, Del, Esc).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "devices/devices.h"
#include "devices/registers/price_list.h"
#include "catalog/list/list.h"
#include "goods/hooks.h"
#include "platform/term/keyboard.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/append_seam.h"
#include "platform/db/holds.h"
#include "platform/fs/identity.h"
#include "platform/fs/raport.h"
#include "platform/suite/rate_services.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "platform/toolkit/statline.h"
#include "tests/devices/registers/registers_fixture.h"

using namespace registers_testing;
using platform::alltrim;
using platform::padl;

namespace {

class Dev5PriceList : public RegisterTest {
  protected:
    void SetUp() override {
        RegisterTest::SetUp();
        ASSERT_TRUE(db::_open_set("FISK_CEN", "S"));
        set("p_unik_plu", Value(false));
        set("p_graf", Value(false));
    }
    uint32_t goods(const char* mat, const char* plu, const char* nazwa, double cena,
                   std::initializer_list<std::pair<const char*, Value>> more = {}) {
        const uint32_t r = card(mat, 1, 0, 0,
                                {{"plu", Value(padl(plu, db::field_width(area("stan_mag"), "plu")))},
                                 {"nazwa_fis", Value(nazwa)},
                                 {"cena1", Value(cena)},
                                 {"czy_brut", Value(true)},
                                 {"vat_symbol", Value("A")}});
        if (more.size()) change(r, more);
        return r;
    }
    uint32_t entry(const char* plu, const char* nazwa, double cena, const char* dopis = "D",
                   const char* przeds = "0001") {
        return add("fiskal", {{"przeds", Value(przeds)},
                              {"zaklad", Value("1")},
                              {"plu", Value(padl(plu, 20))},
                              {"nazwa", Value(nazwa)},
                              {"vat_symbol", Value("A")},
                              {"cena", Value(cena)},
                              {"dzial", Value(" 1")},
                              {"dopis", Value(dopis)},
                              {"grupa", Value("t")},
                              {"rodz_ceny", Value("O")}});
    }
    void change_entry(uint32_t r, const char* field, const Value& v) {
        db::WorkArea& f = area("fiskal");
        f.go_to(r);
        db::put_field(f, field, v);
        f.table().flush_record();
    }
    std::string text(const char* alias, const char* field) {
        return db::field_text(area(alias), field);
    }
    // The live entries of enterprise 0001, by PLU: "plu:dopis".
    std::string entries() {
        db::WorkArea& f = area("fiskal");
        db::KeepArea keep(&f, db::KeepArea::kAll);
        f.set_order(2);
        std::string out;
        for (f.go_top(); !f.eof(); f.skip(1))
            if (!f.table().deleted() && db::field_text(f, "przeds") == "0001")
                out += alltrim(db::field_text(f, "plu")) + ":" + db::field_text(f, "dopis") + " ";
        return out;
    }
    size_t sent_count() {
        db::WorkArea& c = area("fisk_cen");
        size_t n = 0;
        for (c.go_top(); !c.eof(); c.skip(1))
            if (!c.table().deleted()) ++n;
        return n;
    }
    // Goods cards made from the list of the register "  5" (its marked entries, or every one
    // when none are given), the device list's area given back after it.
    void make_cards(const std::vector<double>* marked) {
        db::AreaGuard g(area("fiskal").number());
        devices::cen2mag(marked, "  5");
    }
    // A goods card made from the entry `e` alone, the options screen answered warehouse 1 and
    // otherwise as offered.
    void cards_from_entry(uint32_t e) {
        keys().type("1").key(platform::term::K_ENTER).key(platform::term::K_CTRL_W);
        const std::vector<double> marked = {static_cast<double>(e)};
        make_cards(&marked);
    }
};

TEST_F(Dev5PriceList, AnEntryFromAGoodsCard) {
    entry("7", "MLEKO", 3);
    entry("8", "SER", 4, "D", "0002");  // another enterprise does not count
    struct Case {
        const char* plu;
        const char* nazwa;
        bool added;
    };
    const Case cases[] = {
        {"", "CHLEB", false},      // no PLU
        {"9", "", false},          // no fiscal name
        {"7", "INNE", false},      // the PLU is in the list
        {"10", "MLEKO", false},    // the fiscal name is in the list
        {"8", "SER", true},        // only another enterprise has them
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string mat = std::string("T").append(std::to_string(++n));
        area("stan_mag").go_to(goods(mat.c_str(), c.plu, c.nazwa, 5));
        db::AreaGuard g(area("fiskal").number());
        EXPECT_EQ(devices::dopisz(false), c.added) << c.plu << " " << c.nazwa;
    }
    // A net price grossed up at the goods' rate, an empty department given " 1".
    std::string rate23;
    for (int i = 1; i <= platform::suite::lstawek(); ++i)
        if (platform::suite::getprocptu(Value(platform::suite::getsymbptu(i))) == 23)
            rate23 = platform::suite::getsymbptu(i);
    ASSERT_FALSE(rate23.empty());
    const uint32_t r =
        goods("N1", "11", "WODA", 10, {{"czy_brut", Value(false)}, {"vat_symbol", Value(rate23)}});
    area("stan_mag").go_to(r);
    {
        db::AreaGuard g(area("fiskal").number());
        ASSERT_TRUE(devices::dopisz(false));
    }
    EXPECT_EQ(alltrim(text("fiskal", "plu")), "11");
    EXPECT_NEAR(db::field_num(area("fiskal"), "cena"), 12.30, 1e-9);
    EXPECT_EQ(text("fiskal", "dzial"), " 1");
    EXPECT_EQ(text("fiskal", "dopis"), "D");
    EXPECT_EQ(text("fiskal", "rodz_ceny"), "O");
    EXPECT_EQ(entries(), "7:D 8:D 11:D ");
}

TEST_F(Dev5PriceList, ThePriceCheckAndOneKindForTheWholeList) {
    entry("1", "A", 0.01);
    entry("2", "B", 999999.99);
    const uint32_t third = entry("3", "C", 0);
    entry("4", "D", 1000000);
    db::WorkArea& f = area("fiskal");
    db::AreaGuard g(f.number());
    f.set_order(2);
    EXPECT_EQ(devices::spr_ceny(), third);
    EXPECT_EQ(f.recno(), third);
    db::put_field(f, "cena", Value(5.0));
    f.table().flush_record();
    f.go_top();
    EXPECT_EQ(devices::spr_ceny(), 4u);  // 1 000 000.00 is out of range
    f.go_to(4);
    db::put_field(f, "cena", Value(-1.0));  // below zero is not checked
    f.table().flush_record();
    f.go_to(2);
    EXPECT_EQ(devices::spr_ceny(), 0);
    EXPECT_EQ(f.recno(), 2u);

    // A Novitus list: the closed price kind for its packaging only.
    device("  2  8");
    f.go_to(1);
    db::put_field(f, "grupa", Value("o"));
    f.table().flush_record();
    f.go_to(3);
    EXPECT_TRUE(devices::save_rodz("Z", Value(2.0), Value(3.0)));
    EXPECT_EQ(f.recno(), 3u);
    EXPECT_EQ(f.order_number(), 2);
    std::string kinds;
    for (uint32_t r = 1; r <= 4; ++r) {
        f.go_to(r);
        kinds += db::field_text(f, "rodz_ceny");
    }
    EXPECT_EQ(kinds, "ZOOO");
    EXPECT_TRUE(devices::save_rodz("K"));
    EXPECT_TRUE(devices::save_rodz("C", Value(3.0)));
    f.go_to(4);
    EXPECT_EQ(db::field_text(f, "dopis"), "K");
    EXPECT_EQ(db::field_text(f, "dzial"), "1 ");
    EXPECT_FALSE(devices::save_rodz(""));
}

// Another enterprise's list left in the station's table: its price 0 neither stops the
// sending of this list nor puts the browse on an entry it does not show, and a kind set for
// the whole list leaves it as it was.
TEST_F(Dev5PriceList, ThePriceCheckAndTheWholeListKindKeepToTheEnterprise) {
    entry("1", "OBCY", 0, "D", "0002");
    entry("2", "B", 5);
    const uint32_t zero = entry("3", "C", 0);
    db::WorkArea& f = area("fiskal");
    db::AreaGuard g(f.number());
    f.set_order(2);
    f.go_to(2);
    EXPECT_EQ(devices::spr_ceny(), zero);
    db::put_field(f, "cena", Value(7.0));
    f.table().flush_record();
    f.go_to(2);
    EXPECT_EQ(devices::spr_ceny(), 0);
    EXPECT_EQ(f.recno(), 2u);
    EXPECT_TRUE(devices::save_rodz("K"));
    std::string kinds;
    for (uint32_t r = 1; r <= 3; ++r) {
        f.go_to(r);
        kinds += db::field_text(f, "dopis");
    }
    EXPECT_EQ(kinds, "DKK");
}

TEST_F(Dev5PriceList, TheGeneratorsRowOfEachCardAndItsCounts) {
    goods("G1", "1", "JEDEN", 2);
    goods("G2", "", "BEZ PLU", 2);
    goods("G3", "3", "", 2);
    goods("G4", "4", "CZTERY", 6);
    entry("4", "CZTERY", 6);  // already there, unchanged
    goods("G5", "5", "PIEC", 7);
    entry("5", "STARE", 1);  // there under another name and price
    db::WorkArea& s = area("stan_mag");
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    double all = 0, jest = 0, nie = 0, zm = 0;
    std::vector<std::string> outcomes;
    for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
        s.go_to(r);
        if (db::field_text(s, "filt") != "11" || db::field_text(s, "material")[0] != 'G') continue;
        db::AreaGuard g(s.number());
        ASSERT_TRUE(devices::fc_dop_towar(all, jest, nie, zm));
    }
    EXPECT_EQ(all, 5);
    EXPECT_EQ(nie, 2);
    EXPECT_EQ(jest, 2);
    EXPECT_EQ(zm, 1);
    EXPECT_EQ(entries(), "1:D 4:D 5:D ");
    db::AreaGuard g(f.number());
    ASSERT_TRUE(f.seek(Value(platform::text::_pl("00011" + padl("5", 20)))));
    EXPECT_EQ(alltrim(text("fiskal", "nazwa")), "PIEC");
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 7);
    // Copied 3, added 1, changed 1.
    const Value foot = devices::fc_nag_stop(all, jest, nie, zm).arr()[1];
    EXPECT_NE(foot.arr()[2].str().find("skopiowanych do cennika:      3"), std::string::npos)
        << foot.arr()[2].str();
    EXPECT_NE(foot.arr()[3].str().find("dodanych do cennika:          1"), std::string::npos)
        << foot.arr()[3].str();
    EXPECT_NE(foot.arr()[4].str().find("zmieniono dane:       1"), std::string::npos)
        << foot.arr()[4].str();
}

// An entry sent again after its price changed is recorded again at the price it was sent at:
// PLU 1 sent at 2.00, then at 2.50, is held recorded once, at 2.50, and is no longer a change.
TEST_F(Dev5PriceList, AnEntrySentAgainIsRecordedAtItsNewPrice) {
    const uint32_t one = entry("1", "JEDEN", 2);
    db::WorkArea& f = area("fiskal");
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(devices::fc_zap_cen("  5"));
    }
    f.go_to(one);
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(f, "cena", Value(2.5));
        f.table().flush_record();
        db::_db_unlock(1);
    }
    EXPECT_TRUE(devices::fc_tow_zm("  5"));
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(devices::fc_zap_cen("  5"));
    }
    EXPECT_EQ(sent_count(), 1u);
    db::WorkArea& c = area("fisk_cen");
    c.go_top();
    ASSERT_FALSE(c.eof());
    EXPECT_DOUBLE_EQ(db::field_num(c, "cena"), 2.5);
    f.go_to(one);
    EXPECT_FALSE(devices::fc_tow_zm("  5"));
}

TEST_F(Dev5PriceList, WhatWasSentRecordedComparedAndVerified) {
    entry("1", "JEDEN", 2);
    entry("2", "DWA", 3);
    entry("3", "TRZY", 4, "K");  // a deletion never recorded
    // A record of another device and one the register no longer holds.
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  6")}, {"plu", Value(padl("9", 20))}});
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("8", 20))}});
    db::WorkArea& f = area("fiskal");
    {
        db::AreaGuard g(f.number());
        ASSERT_TRUE(devices::fc_zap_cen("  5"));
    }
    EXPECT_EQ(sent_count(), 4u);
    db::WorkArea& c = area("fisk_cen");
    c.set_order(1);
    f.go_to(1);
    // Unchanged after recording; a price beyond the second decimal is no change; each of the
    // fields compared is.
    struct Case {
        const char* field;
        Value value;
        bool changed;
    };
    const Case cases[] = {{"cena", Value(2.001), false}, {"cena", Value(2.5), true},
                          {"nazwa", Value("INNA"), true}, {"dzial", Value(" 2"), true},
                          {"grupa", Value("o"), true},   {"rodz_ceny", Value("Z"), true}};
    EXPECT_FALSE(devices::fc_tow_zm("  5"));
    for (const Case& k : cases) {
        const Value was = db::field_value(f, k.field);
        db::put_field(f, k.field, k.value);
        EXPECT_EQ(devices::fc_tow_zm("  5"), k.changed) << k.field;
        db::put_field(f, k.field, was);
    }
    f.table().flush_record();
    // A Novitus register: the department is not compared.
    device("  2  8");
    db::put_field(f, "dzial", Value(" 2"));
    EXPECT_FALSE(devices::fc_tow_zm("  5"));
    db::put_field(f, "dzial", Value(" 1"));
    f.table().flush_record();

    // Verified with the surplus removed: PLU 8 goes, the other device's record stays, the
    // deletion entry makes no record; the file lock is given back.
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    {
        db::AreaGuard g(f.number());
        EXPECT_TRUE(devices::fc_wercen("  5", Value(true)));
    }
    EXPECT_NE(shot.text.find("przebiegła poprawnie"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Ilość wpisów nadmiarowych: 1"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Ilość towarów do usunięcia: 1"), std::string::npos) << shot.text;
    EXPECT_EQ(sent_count(), 3u);
    std::string plus;
    for (c.go_top(); !c.eof(); c.skip(1))
        if (!c.table().deleted())
            plus += db::field_text(c, "kodurz") + alltrim(db::field_text(c, "plu")) + " ";
    EXPECT_EQ(plus, "  51   52   69 ");
    db::AreaGuard g(c.number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
    EXPECT_EQ(keys().pending(), 0u);
}

// The record of what was sent held by another station (its file lock): the verification
// changes nothing, neither the entries' records nor the surplus one, and says it did not run.
TEST_F(Dev5PriceList, AVerificationWhileAnotherStationHoldsTheRecordChangesNothing) {
    entry("1", "JEDEN", 2);
    // PLU 1 recorded at its old price, PLU 8 the register no longer holds.
    add("fisk_cen", {{"zaklad", Value("1")},
                     {"kodurz", Value("  5")},
                     {"plu", Value(padl("1", 20))},
                     {"cena", Value(1.0)}});
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("8", 20))}});
    db::WorkArea& f = area("fiskal");
    {
        auto held = stock_testing::ForeignLock::table(area("fisk_cen").table().path());
        db::AreaGuard g(f.number());
        EXPECT_FALSE(devices::fc_wercen("  5", Value(true)));
    }
    db::WorkArea& c = area("fisk_cen");
    std::string plus;
    for (c.go_top(); !c.eof(); c.skip(1))
        if (!c.table().deleted())
            plus += alltrim(db::field_text(c, "plu")) + ":" +
                    platform::str(db::field_num(c, "cena"), 4, 2) + " ";
    EXPECT_EQ(plus, "1:1.00 8:0.00 ");
    EXPECT_EQ(keys().pending(), 0u);
}

// The station's table still holds another enterprise's list: the verification after a sending
// and the recording pass take only the current enterprise's and branch's entries, so the
// device's record neither gains a PLU it was never sent nor loses one on another list's
// deletion mark.
TEST_F(Dev5PriceList, AnotherEnterprisesEntriesAreNeverRecordedAsSent) {
    entry("1", "JEDEN", 2);
    entry("2", "OBCY", 3, "D", "0002");
    entry("3", "OBCY K", 4, "K", "0002");
    add("fisk_cen", {{"zaklad", Value("1")},
                     {"kodurz", Value("  5")},
                     {"plu", Value(padl("3", 20))},
                     {"nazwa_fis", Value("TRZY")},
                     {"vat_symbol", Value("A")},
                     {"cena", Value(4.0)}});
    db::WorkArea& c = area("fisk_cen");
    auto recorded = [&] {
        std::string plus;
        for (c.go_top(); !c.eof(); c.skip(1))
            if (!c.table().deleted())
                plus += db::field_text(c, "kodurz") + alltrim(db::field_text(c, "plu")) + " ";
        return plus;
    };
    db::WorkArea& f = area("fiskal");
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    {
        db::AreaGuard g(f.number());
        EXPECT_TRUE(devices::fc_wercen("  5", Value(false)));
    }
    EXPECT_EQ(recorded(), "  51   53 ");
    EXPECT_NE(shot.text.find("Ilość towarów zweryfikowanych: 1"), std::string::npos) << shot.text;
    EXPECT_NE(shot.text.find("Ilość towarów do usunięcia: 0"), std::string::npos) << shot.text;
    {
        db::AreaGuard g(f.number());
        EXPECT_TRUE(devices::fc_zap_cen("  5"));
    }
    EXPECT_EQ(recorded(), "  51   53 ");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev5PriceList, SelectionsOfUnsentChangedAndToDelete) {
    goods("S1", "1", "JEDEN", 2);
    goods("S2", "2", "DWA", 3);
    goods("S3", "", "BEZ PLU", 3);
    // Sent: PLU 2 at an old price, PLU 7 whose card is gone.
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("2", 20))},
                     {"nazwa_fis", Value("DWA")}, {"vat_symbol", Value("A")}, {"cena", Value(2.5)}});
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("7", 20))},
                     {"nazwa_fis", Value("SIODEMKA")}, {"vat_symbol", Value("A")},
                     {"cena", Value(9.0)}, {"dzial", Value("")}});
    auto run = [&](auto fn, devices::Selection& c) {
        keys().key('N');  // the report not shown
        db::AreaGuard g(area("fiskal").number());
        return fn("  5", false, c);
    };
    devices::Selection c;
    EXPECT_TRUE(run(devices::fc_nieprzeslane, c));
    EXPECT_EQ(entries(), "1:D ");
    EXPECT_EQ(c.skopiowane, 1);
    EXPECT_TRUE(run(devices::fc_zmienione, c));
    EXPECT_EQ(entries(), "1:D 2:D ");
    EXPECT_TRUE(run(devices::fc_dousuniecia, c));
    EXPECT_EQ(entries(), "1:D 2:D 7:K ");
    db::WorkArea& f = area("fiskal");
    db::AreaGuard g(f.number());
    f.set_order(2);
    ASSERT_TRUE(f.seek(Value(platform::text::_pl("00011" + padl("7", 20)))));
    EXPECT_EQ(alltrim(db::field_text(f, "nazwa")), "SIODEMKA");
    EXPECT_EQ(db::field_text(f, "dzial"), " 1");
    // The to-delete entry already there: no new entry, counted as present.
    EXPECT_TRUE(run(devices::fc_dousuniecia, c));
    EXPECT_EQ(c.jest, 1);
    EXPECT_EQ(entries(), "1:D 2:D 7:K ");
    EXPECT_EQ(keys().pending(), 0u);
}

// The changed goods are those whose gross price, to the grosz, differs from the one sent: a
// price lowered since (sent at 2.50, now 2.00) is one; a net 10.01 at 23 % (12.31 gross, the
// VAT 2.3023 rounded) sent at 12.31 is not.
TEST_F(Dev5PriceList, TheChangedGoodsAreThoseWhoseGrossPriceDiffersFromTheOneSent) {
    std::string rate23;
    for (int i = 1; i <= platform::suite::lstawek(); ++i)
        if (platform::suite::getprocptu(Value(platform::suite::getsymbptu(i))) == 23)
            rate23 = platform::suite::getsymbptu(i);
    ASSERT_FALSE(rate23.empty());
    goods("S1", "1", "JEDEN", 2);
    goods("N1", "3", "WODA", 10.01, {{"czy_brut", Value(false)}, {"vat_symbol", Value(rate23)}});
    add("fisk_cen", {{"zaklad", Value("1")},
                     {"kodurz", Value("  5")},
                     {"plu", Value(padl("1", 20))},
                     {"nazwa_fis", Value("JEDEN")},
                     {"vat_symbol", Value("A")},
                     {"cena", Value(2.5)}});
    add("fisk_cen", {{"zaklad", Value("1")},
                     {"kodurz", Value("  5")},
                     {"plu", Value(padl("3", 20))},
                     {"nazwa_fis", Value("WODA")},
                     {"vat_symbol", Value(rate23)},
                     {"cena", Value(12.31)}});
    keys().key('N');  // the report not shown
    devices::Selection c;
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::fc_zmienione("  5", false, c));
    }
    EXPECT_EQ(entries(), "1:D ");
    EXPECT_EQ(keys().pending(), 0u);
}

// The surplus of the device's record is what the branch's own list does not hold: PLU 2 stands
// only on another enterprise's list, so its record goes; PLU 1, on the branch's list, stays.
TEST_F(Dev5PriceList, ARecordOnlyAnotherEnterprisesListHoldsIsSurplus) {
    entry("1", "JEDEN", 2);
    entry("2", "OBCY", 3, "D", "0002");
    for (const char* plu : {"1", "2"})
        add("fisk_cen", {{"zaklad", Value("1")},
                         {"kodurz", Value("  5")},
                         {"plu", Value(padl(plu, 20))}});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::fc_wercen("  5", Value(true)));
    }
    EXPECT_NE(shot.text.find("Ilość wpisów nadmiarowych: 1"), std::string::npos) << shot.text;
    db::WorkArea& c = area("fisk_cen");
    std::string plus;
    for (c.go_top(); !c.eof(); c.skip(1))
        if (!c.table().deleted()) plus += alltrim(db::field_text(c, "plu")) + " ";
    EXPECT_EQ(plus, "1 ");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Dev5PriceList, TheBrowseStopsASendingAtAPriceOutOfRange) {
    device("  2  4");
    entry("1", "JEDEN", 2);
    entry("2", "ZERO", 0);
    entry("3", "TRZY", 4);
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    stock_testing::ScreenShot shot;
    // Send; the price check stops on PLU 2: not skipped, the browse goes on. Del on it, then
    // the sending again passes the check.
    keys()
        .key(platform::term::K_CTRL_ENTER)
        .key('T')
        .action(shot.take())
        .key('N')
        .key(platform::term::K_DEL)
        .key('T')
        .key(platform::term::K_CTRL_ENTER)
        .key('T');
    bool kasowac = true;
    {
        db::AreaGuard g(f.number());
        EXPECT_TRUE(devices::cennikfisk("  5", true, kasowac));
    }
    EXPECT_NE(shot.text.find("Czy pominać kontrolę cen ?"), std::string::npos) << shot.text;
    EXPECT_FALSE(kasowac);
    EXPECT_EQ(entries(), "1:D 3:D ");
    EXPECT_EQ(keys().pending(), 0u);
    // Esc: not sent.
    keys().key(platform::term::K_ESC);
    db::AreaGuard g(f.number());
    EXPECT_FALSE(devices::cennikfisk("  5", true, kasowac));
}

TEST_F(Dev5PriceList, ARegistersPriceListReadBack) {
    // A Novitus register whose rate "A" is the first VAT symbol of the program.
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    link("  2  8", "novitus.exe",
         {{"eprom", Value("NOVI")},
          {"szuflady", Value(1)},
          {"port", Value("1")},
          {"szybkosct", Value(" 9600")}});
    // Two goods, one with a rate the register's table lacks (skipped with its message), a closed
    // price kind on the second.
    write_all(dir + "/FISK/novitus.prices",
              "\"00000000000012\",\"SER\",\"5900000000012\",\"1234\",\"0\",\"0\",\"0\","
              "\"0\",\"0\",\"A\"\r\n"
              "\"00000000000013\",\"ZLE\",\"\",\"100\",\"0\",\"0\",\"0\",\"0\",\"0\",\"Q\"\r\n"
              "\"00000000000014\",\"MLEKO\",\"\",\"5\",\"0\",\"0\",\"1\",\"0\",\"0\",\"A\"\r\n");
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(true)));
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    {
        db::AreaGuard g(area("fiskal").number());
        ASSERT_TRUE(devices::cennps2("  5"));
    }
    EXPECT_NE(shot.text.find("Towar o numerze PLU \"13\" został pominięty !"), std::string::npos)
        << shot.text;
    EXPECT_NE(read_all(dir + "/FISK/calls.txt").find("novitus.exe|"), std::string::npos);
    EXPECT_EQ(entries(), "12:D 14:D ");
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    f.go_top();
    EXPECT_EQ(alltrim(db::field_text(f, "nazwa")), "SER");
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 12.34);
    EXPECT_EQ(db::field_text(f, "vat_symbol"), symbol.substr(0, 1));
    EXPECT_EQ(db::field_text(f, "grupa"), "m");
    // An open price is read as the open price kind "O" the list's entries carry, so that the
    // entry's form shows it open and sends it back open.
    EXPECT_EQ(db::field_text(f, "rodz_ceny"), "O");
    EXPECT_EQ(db::field_text(f, "barcode"), "5900000000012");
    f.skip(1);
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 0.05);
    EXPECT_EQ(db::field_text(f, "rodz_ceny"), "Z");
    EXPECT_EQ(keys().pending(), 0u);

    // An empty file: the register holds no goods.
    write_all(dir + "/FISK/novitus.prices", "");
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(true)));
    keys().key(platform::term::K_ENTER);
    db::AreaGuard g(area("fiskal").number());
    EXPECT_FALSE(devices::cennps2("  5"));
    EXPECT_EQ(entries(), "");
}

// A Novitus register on its resident link whose speed its link does not know is not read.
TEST_F(Dev5PriceList, ANovitusRegisterWithAWrongSpeedIsNotRead) {
    link("  2  8", "novitus.exe",
         {{"eprom", Value("NOVI")},
          {"szuflady", Value(1)},
          {"port", Value("1")},
          {"szybkosct", Value(" 9601")}});
    write_all(dir + "/FISK/novitus.prices",
              "\"00000000000012\",\"SER\",\"5900000000012\",\"1234\",\"0\",\"0\",\"0\","
              "\"0\",\"0\",\"A\"\r\n");
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(true)));
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ENTER);
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_FALSE(devices::cennps2("  5"));
    }
    EXPECT_NE(shot.text.find("Błędnie określona prędkość transmisji !"), std::string::npos)
        << shot.text;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/calls.txt"));
    EXPECT_EQ(entries(), "");
    EXPECT_EQ(keys().pending(), 0u);
}

// A SYSTEM 600/ALFA register's list read back: a goods item the register blocks (its mark "1")
// becomes an entry to be blocked ("K"), one it does not an entry to be added ("D"); the PLU is
// kept right-aligned in its 20 characters, as the entries of the list and what was sent to the
// device are sought by it.
TEST_F(Dev5PriceList, ABlockedGoodsItemOfARegistersListIsReadAsBlocked) {
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    link("  2  4", "sys600.exe");
    write_all(dir + "/FISK/sys600.prices",
              "#1\r\n#\r\n#\r\n"
              "$12\tMLEKO\tA\t1\tx\tszt\t1\t5900000000012\t1234\t0\r\n"
              "$7\tSER\tA\t1\tx\tszt\t0\t\t250\t0\r\n");
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(true)));
    {
        db::AreaGuard g(area("fiskal").number());
        ASSERT_TRUE(devices::cennps2("  5"));
    }
    EXPECT_EQ(entries(), "7:D 12:K ");
    db::WorkArea& f = area("fiskal");
    db::KeepArea keep(&f, db::KeepArea::kAll);
    f.set_order(2);
    EXPECT_TRUE(f.seek(Value(platform::text::_pl("00011" + padl("12", 20)))));
    EXPECT_EQ(alltrim(db::field_text(f, "nazwa")), "MLEKO");
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 12.34);
    EXPECT_EQ(keys().pending(), 0u);
}

// A price list the link reports failed to read stays unread on a register called by modem: the
// hang-up comes only once the link's error file was looked for.
TEST_F(Dev5PriceList, APriceListReadOnAModemWhoseLinkFailsIsNoRead) {
    link("  2  4", "sys600.exe",
         {{"mplekser", Value("201")}, {"rodz_wybie", Value("T")}, {"nrtel", Value("123456")}});
    write_all(dir + "/FISK/sys600.fail.3", "");
    platform::fs::set_event_log_folder(dir);
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(true)));
    keys().key('N');  // the error file not viewed
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_FALSE(devices::cennps2("  5"));
    }
    const std::string run = read_all(dir + "/FISK/calls.txt");
    EXPECT_LT(run.find("sys600.exe|MS|"), run.find("sys600.exe|CO|")) << run;
    EXPECT_LT(run.find("sys600.exe|CO|"), run.find("sys600.exe|MK|")) << run;
    EXPECT_FALSE(std::filesystem::exists(dir + "/FISK/SYS600.ERR"));
    EXPECT_NE(read_all(platform::fs::event_log_path()).find(" 8522 Blad podczas dzialania."),
              std::string::npos);
    platform::fs::set_event_log_folder("");
    EXPECT_EQ(entries(), "");
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// Goods cards made from the whole list of a register (not a list being prepared for sending):
// a fiscal name already on a card makes nothing, a code taken in the warehouse gets the next
// number of its stem, the price goes to the sale price chosen, a PLU on a card is a refusal
// the operator goes on past.
TEST_F(Dev5PriceList, GoodsCardsMadeFromTheList) {
    device("  2  4");
    goods("CZEKOLADA MLE", "1", "STARA CZEKOLADA", 1);
    goods("KAWA", "2", "KAWA STARA", 1);
    goods("MLEKO", "3", "MLEKO", 1);
    entry("0012", "CZEKOLADA MLECZNA 100G", 5);
    entry("13", "CZEKOLADA MLECZNA 200G", 6);
    entry("14", "KAWA", 7);
    entry("15", "MLEKO", 8);
    entry("3", "SER", 9);
    db::WorkArea& f = area("fiskal");
    f.set_order(1);
    stock_testing::ScreenShot options, refusal;
    keys()
        .key(platform::term::K_ALT_F7)
        .key('T')
        .action(options.take())
        .type("1")
        .key(platform::term::K_ENTER)
        .key(' ')
        .key(platform::term::K_CTRL_W)
        .action(refusal.take())
        .key(platform::term::K_ENTER)
        .key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(f.number());
        devices::cennikfisk("  5", false, kasowac);
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(options.text.find("Nr ceny fiskalnej:"), std::string::npos) << options.text;
    EXPECT_NE(refusal.text.find("Istnieje w magazynie towar o numerze PLU: 3"), std::string::npos)
        << refusal.text;
    // material -> plu | cena1 cena2 | cenaspfisk | grupa | nazwa_fis
    std::map<std::string, std::string> made;
    db::WorkArea& s = area("stan_mag");
    for (s.go_top(); !s.eof(); s.skip(1)) {
        if (db::field_text(s, "filt") != "11") continue;
        made[platform::rtrim(db::field_text(s, "material"))] =
            alltrim(db::field_text(s, "plu")) + "|" +
            platform::str(db::field_num(s, "cena1"), 4, 2) + " " +
            platform::str(db::field_num(s, "cena2"), 4, 2) + "|" + db::field_text(s, "cenaspfisk") +
            "|" + db::field_text(s, "grupa") + "|" + (db::field_value(s, "czy_brut").as_log(false) ? "B" : "N") +
            "|" + platform::rtrim(db::field_text(s, "nazwa_fis"));
    }
    EXPECT_EQ(made.size(), 6u);
    EXPECT_EQ(made["CZEKOLADA:000"], "12|0.00 5.00|2|t|B|CZEKOLADA MLECZNA 100G");
    EXPECT_EQ(made["CZEKOLADA:001"], "13|0.00 6.00|2|t|B|CZEKOLADA MLECZNA 200G");
    EXPECT_EQ(made["KAWA:000"], "14|0.00 7.00|2|t|B|KAWA");
    EXPECT_EQ(made.count("SER"), 0u);
    // The goods register is given back to the other stations.
    db::AreaGuard g(s.number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// A register's list in review mode ("Zazn", PLU, name, price, kind): Enter on the price column
// edits the price in its cell, Enter on the kind column opens the entry form; the review's
// key-help comes in its four lines.
TEST_F(Dev5PriceList, EnterOnThePriceColumnOfTheReviewEditsTheCell) {
    device("  2  4");
    entry("14", "KAWA", 7);
    db::WorkArea& f = area("fiskal");
    stock_testing::ScreenShot form;
    std::vector<std::string> help;
    keys()
        .action([&] { help = platform::tk::statline_pages(); })
        .keys({platform::term::K_RIGHT, platform::term::K_RIGHT, platform::term::K_RIGHT})
        .key(platform::term::K_ENTER)
        .type("9")
        .key(platform::term::K_ENTER)
        .key(platform::term::K_RIGHT)
        .key(platform::term::K_ENTER)
        .action(form.take())
        .key(platform::term::K_ESC)
        .key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(f.number());
        devices::cennikfisk("  5", false, kasowac);
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(form.text.find("Edycja danych fiskalnych"), std::string::npos) << form.text;
    f.go_top();
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 9);
    EXPECT_EQ(help, (std::vector<std::string>{
                        "Ctrl+F1-Informacja,F4-Edytuj,F6-Wydruk,F9-Porza`dek,",
                        "Plus-Zaznaczanie/odznaczanie,Ctrl+Plus-Zbiorcze zaznaczanie",
                        "F7-Przesyl` pozycji zaznaczonych,Alt+F7-Przesyl` cennika", "Esc-Koniec"}));
}

// Enter on the price column opens the price over the whole of its cell, in both modes: the row
// shows the price once, no digits of the cell left beside the field; a digit typed and given up
// with Esc leaves the row drawn again at once as it was, the price unchanged.
TEST_F(Dev5PriceList, ThePriceCellIsEditedOverItsWholeWidthInBothModes) {
    namespace term = platform::term;
    device("  2  4");
    entry("14", "KAWA", 331.93);
    db::WorkArea& f = area("fiskal");
    // The list's row of the entry (the one showing its PLU).
    const auto row_of = [](std::string& out) {
        return [&out] {
            out.clear();
            for (int r = 3; r <= 20 && out.empty(); ++r) {
                const std::string row = term::text_at(r, 2, 76);
                if (row.find("KAWA") != std::string::npos) out = row;
            }
        };
    };
    for (const bool sending : {true, false}) {
        SCOPED_TRACE(sending ? "sending" : "review");
        std::string before, open, after;
        keys().key(term::K_RIGHT).key(term::K_RIGHT);
        if (!sending) keys().key(term::K_RIGHT);  // the review's "Zazn" column comes first
        keys()
            .action(row_of(before))
            .key(term::K_ENTER)
            .action(row_of(open))
            .type("5")
            .key(term::K_ESC)
            .action(row_of(after))
            .key(term::K_ESC);
        bool kasowac = false;
        {
            db::AreaGuard g(f.number());
            devices::cennikfisk("  5", sending, kasowac);
        }
        EXPECT_EQ(keys().pending(), 0u);
        ASSERT_NE(before.find("331.93"), std::string::npos) << before;
        EXPECT_EQ(open.find("331.9393"), std::string::npos) << open;
        EXPECT_EQ(open, before);
        EXPECT_EQ(after, before);
        f.go_top();
        EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 331.93);
    }
}

// A text typed past the branch's last entry stands on that entry, not on the first entry of
// the enterprise after it: Enter on the price column then changes the branch's own entry.
TEST_F(Dev5PriceList, ASearchPastTheLastEntryStandsOnIt) {
    device("  2  4");
    entry("14", "KAWA", 7);
    const uint32_t last = entry("16", "MLEKO", 3);
    const uint32_t other = entry("15", "OBCA", 5, "D", "0002");
    db::WorkArea& f = area("fiskal");
    keys()
        .type("Z")
        .keys({platform::term::K_RIGHT, platform::term::K_RIGHT, platform::term::K_RIGHT})
        .key(platform::term::K_ENTER)
        .type("9")
        .key(platform::term::K_ENTER)
        .key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(f.number());
        devices::cennikfisk("  5", false, kasowac);
    }
    EXPECT_EQ(keys().pending(), 0u);
    f.go_to(last);
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 9);
    f.go_to(other);
    EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 5);
}

// Ctrl+Plus marks the number of entries typed from the one under the cursor down; F7 then makes
// goods cards of the marked entries only.
TEST_F(Dev5PriceList, CtrlPlusMarksTheNumberOfEntriesTyped) {
    device("  2  4");
    entry("14", "KAWA", 7);
    entry("15", "MLEKO", 8);
    entry("16", "SER", 9);
    db::WorkArea& f = area("fiskal");
    f.set_order(1);
    platform::tk::pikedycja(true);  // the screen before the list was left
    stock_testing::ScreenShot window;
    keys()
        .key(platform::term::K_CTRL_PLUS)
        .action(window.take())
        .key(platform::term::K_CTRL_Y)
        .type("2")
        .key(platform::term::K_ENTER)
        .key(platform::term::K_F7)
        .key('T')
        .type("1")
        .key(platform::term::K_ENTER)
        .key(' ')
        .key(platform::term::K_CTRL_W)
        .key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(f.number());
        devices::cennikfisk("  5", false, kasowac);
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_NE(window.text.find("Zaznaczana ilość:"), std::string::npos) << window.text;
    std::vector<std::string> made;
    db::WorkArea& s = area("stan_mag");
    for (s.go_top(); !s.eof(); s.skip(1))
        if (db::field_text(s, "filt") == "11")
            made.push_back(platform::rtrim(db::field_text(s, "nazwa_fis")));
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"KAWA", "MLEKO"}));
}

// A list being prepared for sending is checked against the goods cards as it is printed: a
// PLU no card has and a fiscal name the card does not share each ask whether to stop; going on
// prints both, stopping prints nothing more.
TEST_F(Dev5PriceList, ThePrintoutOfAListToSendChecksTheGoodsCards) {
    device("  2  4");
    goods("KAWA", "1", "KAWA", 7);
    goods("MLEKO", "2", "MLEKO 3.2", 3);
    entry("1", "KAWA", 7);
    entry("2", "MLEKO", 3);
    entry("9", "SER", 5);
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    struct Run {
        std::vector<int> answers;  // to the questions
        bool all_printed;
    };
    // No to a missing card is followed by the name question too, which meets no card: the line
    // then has blank goods data and warehouse 0.
    for (const Run& r : {Run{{'N', 'N', 'N'}, true}, Run{{'T'}, false}}) {
        SCOPED_TRACE(r.all_printed);
        stock_testing::ScreenShot name_question, plu_question, no_card_name_question, printed;
        keys()
            .key(platform::term::K_F6)
            .key('N')
            .key('N')
            .key(platform::term::K_DOWN)
            .key(platform::term::K_ENTER);
        keys().action(name_question.take()).key(r.answers[0]);
        if (r.all_printed) {
            keys().action(plu_question.take()).key(r.answers[1]);
            keys().action(no_card_name_question.take()).key(r.answers[2]);
        }
        keys().action(printed.take()).key(platform::term::K_ESC).key(platform::term::K_ESC);
        bool kasowac = false;
        {
            db::AreaGuard g(f.number());
            devices::cennikfisk("  5", true, kasowac);
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(name_question.text.find("Nazwa fiskalna w bazie STAN_MAG różna od nazwy w "
                                          "cenniku !"),
                  std::string::npos)
            << name_question.text;
        if (r.all_printed) {
            EXPECT_NE(plu_question.text.find("Nie znaleziono nr PLU w bazie STAN_MAG !"),
                      std::string::npos)
                << plu_question.text;
            EXPECT_NE(no_card_name_question.text.find("Nazwa fiskalna w bazie STAN_MAG różna od "
                                                      "nazwy w cenniku !"),
                      std::string::npos)
                << no_card_name_question.text;
            EXPECT_NE(printed.text.find("MLEKO 3.2"), std::string::npos) << printed.text;
            EXPECT_NE(printed.text.find(padl("9", 20) + "|" + std::string(13, ' ') + "|  0|" +
                                        std::string(30, ' ')),
                      std::string::npos)
                << printed.text;
        } else {
            EXPECT_EQ(printed.text.find("MLEKO 3.2"), std::string::npos) << printed.text;
        }
        EXPECT_NE(printed.text.find("|  1|KAWA"), std::string::npos) << printed.text;
    }
}

// The printout begins with its title lines: the device named, the enterprise and branch, and
// the framed heading of the columns above the first entry.
TEST_F(Dev5PriceList, ThePrintoutOfAListBeginsWithItsTitleAndHeading) {
    device("  2  4");
    goods("KAWA", "1", "KAWA", 7);
    entry("1", "KAWA", 7);
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    stock_testing::ScreenShot printed;
    keys()
        .key(platform::term::K_F6)
        .key('N')  // no prices
        .key('N')  // no VAT rates
        .key(platform::term::K_DOWN)
        .key(platform::term::K_ENTER);  // on the screen
    keys().action(printed.take()).key(platform::term::K_ESC).key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(f.number());
        devices::cennikfisk("  5", true, kasowac);
    }
    EXPECT_EQ(keys().pending(), 0u);
    const std::vector<std::string> want = {
        "Cennik towarowy dla kasy fiskalnej",
        "P: " + platform::memvar::text("p_nazwa_p"),
        "Z: " + platform::memvar::text("p_nazwa_z"),
        "|     Numer PLU      |    Skrót    |Mag|Nazwa fiskalna"};
    size_t at = 0;
    for (const std::string& w : want) {
        const size_t p = printed.text.find(w, at);
        EXPECT_NE(p, std::string::npos) << w << "\n" << printed.text;
        if (p != std::string::npos) at = p;
    }
    const size_t row = printed.text.find("|  1|KAWA");
    EXPECT_NE(row, std::string::npos) << printed.text;
    EXPECT_LT(at, row) << printed.text;
}

// Esc on the options screen: nothing made, the goods register not left locked.
TEST_F(Dev5PriceList, GoodsCardsFromTheListLeftAtTheOptions) {
    device("  2  4");
    entry("14", "KAWA", 7);
    db::WorkArea& f = area("fiskal");
    db::WorkArea& s = area("stan_mag");
    const uint32_t before = s.table().record_count();
    keys().key(platform::term::K_ALT_F7).key('T').key(platform::term::K_ESC).key(
        platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(f.number());
        devices::cennikfisk("  5", false, kasowac);
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(s.table().record_count(), before);
    db::AreaGuard g(s.number());
    EXPECT_TRUE(db::_file_lock());
    db::_db_unlock(0);
}

// A SHARP register binds the rates to departments: a goods item no card knows by its PLU takes
// the rate asked for its department, once per department in one read (Space moves to the second
// active rate, Ctrl+W accepts); Esc at the question skips the record with its message.
TEST_F(Dev5PriceList, ASharpDepartmentsRateIsAskedOnce) {
    const std::string second = platform::suite::getsymbptu(2);
    devices::DeptRates rates;
    devices::PriceLine line;
    keys().key(' ').key(platform::term::K_CTRL_W);
    ASSERT_TRUE(devices::dajwar_cen("XXX77,3,0,0,0,0,0,0,0,0,2.50,HERBATA", "  2  5", line, rates));
    EXPECT_EQ(line.vat, second);
    EXPECT_EQ(rates, (devices::DeptRates{{"3", second}}));
    ASSERT_TRUE(devices::dajwar_cen("XXX78,3,0,0,0,0,0,0,0,0,1.50,KAWA", "  2  5", line, rates));
    EXPECT_EQ(line.vat, second);
    EXPECT_EQ(keys().pending(), 0u);
    stock_testing::ScreenShot shot;
    keys().key(platform::term::K_ESC).action(shot.take());
    EXPECT_FALSE(devices::dajwar_cen("XXX79,4,0,0,0,0,0,0,0,0,1.00,SOK", "  2  5", line, rates));
    EXPECT_EQ(rates.size(), 1u);
    EXPECT_NE(shot.text.find("Nie przypisano stawki do działu."), std::string::npos) << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

// A name read back from a Datecs register has its Polish letters turned into the program's;
// a character of the register's set that is no Polish letter stays as it came.
TEST_F(Dev5PriceList, ADatecsNameReadBackHasItsPolishLettersTranslated) {
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    link("  2  6", "datecs.exe", {{"sysop", Value(2)}, {"eprom", Value("3")}});
    // "żółty" and a low double quote (0x84), which code page 852 lacks.
    const std::string name = platform::padr("\xbf\xf3\xb3ty \x84", 18);
    const std::string line =
        "$000000000000012" + name + ";" + padl("1234", 12) + ";0;A;" + std::string(12, '0');
    devices::DeptRates rates;
    devices::PriceLine got;
    ASSERT_TRUE(devices::dajwar_cen(line, "  2  6", got, rates));
    EXPECT_EQ(got.nazwa, platform::padr(platform::text::_p("x`o`l`ty ") + "\x84", 18));
    EXPECT_EQ(alltrim(got.plu), "12");
    EXPECT_DOUBLE_EQ(got.cena, 12.34);
    EXPECT_EQ(got.vat, symbol);
    EXPECT_EQ(keys().pending(), 0u);
}

// The goods list left with Ctrl+Enter, its choice of every goods item.
bool all_goods_chosen(std::string_view, const goods::ViewMaterArgs&) {
    platform::term::push_key(platform::term::K_CTRL_ENTER);
    return true;
}

// Every goods item chosen into an empty list is taken in PLU order: the cards without a PLU
// come first and are passed over, so they stop nothing.
TEST_F(Dev5PriceList, AllGoodsChosenIntoAnEmptyListGoInPluOrder) {
    set("p_query", Value(1));
    device("  2  4");
    goods("A1", "5", "PIEC", 5);
    goods("A2", "", "BEZ PLU", 2);
    goods("A3", "3", "TRZY", 3);
    goods::above::view_mater.install(&all_goods_chosen);
    struct Back {
        ~Back() { goods::above::view_mater.install(&goods::view_mater); }
    } back;
    // The run looks for an Esc between goods: the operator's Esc comes only after it.
    keys().key('T').pause().key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(area("fiskal").number());
        devices::cennikfisk("  5", true, kasowac);
    }
    EXPECT_EQ(entries(), "3:D 5:D ");
    EXPECT_EQ(keys().pending(), 0u);
}

// Every goods item chosen in the goods list (Ctrl+Enter) of a register whose PLU numbers go per
// warehouse: the goods list leaves its warehouse filter on for the run, which takes the device's
// warehouse only; once the goods are in, the goods register is given back without that filter,
// so that no later look-up (here a card of another warehouse by its code) misses a card.
TEST_F(Dev5PriceList, AllGoodsChosenLeaveTheGoodsRegisterUnfiltered) {
    set("p_unik_plu", Value(true));  // before the cards: the PLU order's key holds the warehouse
    set("p_query", Value(1));
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY|JM", "S"));
    struct Back {
        ~Back() { db::_close_set("GRUPY"); }
    } back;
    device("  2  4");
    goods("W1", "1", "JEDEN", 2);
    card("W2", 2, 0, 0,
         {{"plu", Value(padl("2", db::field_width(area("stan_mag"), "plu")))},
          {"nazwa_fis", Value("DWA")},
          {"cena1", Value(3.0)},
          {"czy_brut", Value(true)},
          {"vat_symbol", Value("A")}});
    namespace term = platform::term;
    // The empty list asks for goods; every goods item of the goods list; the list left.
    keys().key('T').pause().key(term::K_CTRL_ENTER).key('T').pause().key(term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_FALSE(devices::cennikfisk("  5", true, kasowac));
    }
    EXPECT_EQ(keys().pending(), 0u) << term::screen_text();
    EXPECT_EQ(entries(), "1:D ");
    db::WorkArea& s = area("stan_mag");
    EXPECT_EQ(s.filter_text(), "");
    db::KeepArea keep(&s, db::KeepArea::kAll);
    s.set_order(4);
    EXPECT_TRUE(s.seek(Value(platform::text::_pl("00011" "11" + platform::padr("W2", 13) + "  2"))));
}

// The packaging of an entry is the returnable packaging linked to the goods item; a carton
// linked to it is no returnable packaging.
TEST_F(Dev5PriceList, AnEntryCarriesOnlyTheReturnablePackagingOfItsGoods) {
    ASSERT_TRUE(db::_open_set("OPAKOW", "S"));
    struct Close {
        ~Close() { db::_close_set("OPAKOW"); }
    } close;
    const uint32_t piwo = goods("PIWO", "21", "PIWO", 3);
    const uint32_t sok = goods("SOK", "22", "SOK", 4);
    auto link = [&](const char* mat, const char* typ, const char* opak) {
        add("opakow", {{"zaklad", Value("1")},
                       {"material", Value(mat)},
                       {"mag_mat", Value(1)},
                       {"cen_mat", Value(0.0)},
                       {"typ", Value(typ)},
                       {"opakowanie", Value(opak)},
                       {"mag_opak", Value(2)}});
    };
    link("PIWO", " ", "BUTELKA");
    link("SOK", "K", "KARTON");
    for (const auto& [card, want, mag] :
         {std::tuple{piwo, "BUTELKA", 2.0}, std::tuple{sok, "", 0.0}}) {
        area("stan_mag").go_to(card);
        {
            db::AreaGuard g(area("fiskal").number());
            ASSERT_TRUE(devices::dopisz(false));
        }
        EXPECT_EQ(alltrim(text("fiskal", "opakowanie")), want);
        EXPECT_EQ(db::field_num(area("fiskal"), "mag_opak"), mag);
    }
}

// The three selections in one run: one report whose footer counts what all of them copied,
// closed by an empty line, another one and the program's footer line.
TEST_F(Dev5PriceList, TheCombinedSelectionRunsTheThreeIntoOneReport) {
    goods("S1", "1", "JEDEN", 2);
    goods("S2", "2", "DWA", 3);
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("2", 20))},
                     {"nazwa_fis", Value("DWA")}, {"vat_symbol", Value("A")}, {"cena", Value(2.5)}});
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("7", 20))},
                     {"nazwa_fis", Value("SIODEMKA")}, {"vat_symbol", Value("A")},
                     {"cena", Value(9.0)}});
    stock_testing::ScreenShot end;
    keys().key('T').key(platform::term::K_CTRL_PGDN).action(end.take()).key(platform::term::K_ESC);
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::fc_kombinacja("  5", 6));
    }
    EXPECT_EQ(entries(), "1:D 2:D 7:K ");
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<std::string> rows;
    for (size_t p = 0, q; (q = end.text.find('\n', p)) != std::string::npos; p = q + 1)
        rows.push_back(end.text.substr(p, q - p));
    size_t at = 0;
    while (at < rows.size() && rows[at].find("zmieniono dane:") == std::string::npos) ++at;
    ASSERT_LT(at + 3, rows.size()) << end.text;
    EXPECT_NE(rows[at - 2].find("Liczba towarów skopiowanych do cennika:      3"),
              std::string::npos)
        << end.text;
    EXPECT_NE(rows[at - 1].find("Liczba towarów dodanych do cennika:          3"),
              std::string::npos)
        << end.text;
    EXPECT_NE(rows[at].find("Liczba towarów, którym zmieniono dane:       0"), std::string::npos)
        << end.text;
    auto blank = [](const std::string& r) {
        return r.find_first_not_of(" |", 1) == std::string::npos;
    };
    EXPECT_TRUE(blank(rows[at + 1])) << end.text;
    EXPECT_TRUE(blank(rows[at + 2])) << end.text;
    EXPECT_NE(rows[at + 3].find("Wydruk z programu"), std::string::npos) << end.text;
}

// The numbered codes of a stem end at 999: an entry that would need a thousandth is refused,
// so that no two goods cards of a warehouse share a code.
TEST_F(Dev5PriceList, AGoodsCodeWhoseNumbersAreUsedUpIsRefused) {
    device("  2  4");
    goods("CZEKOLADA MLE", "1", "STARA", 1);
    goods("CZEKOLADA:999", "2", "STARSZA", 1);
    const uint32_t e = entry("31", "CZEKOLADA MLECZNA 300G", 5);
    db::WorkArea& f = area("fiskal");
    f.go_to(e);
    db::WorkArea& s = area("stan_mag");
    const uint32_t cards = s.table().record_count();
    Value tekst;
    {
        db::AreaGuard g(s.number());
        db::FileLockHold lock;
        ASSERT_TRUE(lock);
        db::areas().select_area(f.number());
        EXPECT_FALSE(devices::zrob_towar(tekst, 1, 1, "m"));
    }
    EXPECT_EQ(s.table().record_count(), cards);
    ASSERT_TRUE(tekst.is_array());
    EXPECT_FALSE(tekst.arr().empty());
}

// One line of each family's price-list file cut into an entry: PLU, name, price, rate,
// department, blocking, barcode, unit and the family's group mark.
TEST_F(Dev5PriceList, APriceListLineOfEachFamilyIntoAnEntry) {
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    goods("E1", "123", "BREAD", 1);
    const std::string card_vat = text("stan_mag", "vat_symbol");
    std::string ps2000 = "xx0000000000123xxCHLEB       xx 2x00001234xxxx A";
    ps2000 += std::string(120 - ps2000.size(), ' ');
    const std::string datecs = "$000000000000012" + platform::padr("SER", 18) + ";" +
                               padl("1234", 12) + ";1;A;" + std::string(12, '0');
    const std::string sys600 = "$12\tMLEKO\tA\t3\tx\tszt\t1\t5900000000012\t1234";
    const std::string posnet =
        "\"0012\",\"SER\",\"590\",\"1234\",\"0\",\"0\",\"0\",\"0\",\"5\",\"A\",\"77\"";
    const struct {
        const char* what;
        const char* kod;
        const char* eprom;
        std::string line;
        devices::PriceLine want;
    } cases[] = {
        {"PS2000", "  2  1", "", ps2000,
         {"       0000000000123", "CHLEB       ", symbol, " 2", "", "", "", "", "", 12.34}},
        {"ENTRY01", "  2  2", "", "00001@B,N1,R01,C123,P1250,:BREAD,",
         {padl("123", 20), "BREAD", card_vat, "01", "", "", "", "", "", 12.50}},
        {"SYSTEM 600 packaging", "  2  4", "", sys600 + "\t1",
         {padl("12", 20), "MLEKO", symbol, "3", "1", "5900000000012", "o", "szt", "", 12.34}},
        {"SYSTEM 600 mark 2", "  2  4", "", sys600 + "\t2",
         {padl("12", 20), "MLEKO", symbol, "3", "1", "5900000000012", "", "szt", "", 12.34}},
        {"SYSTEM 600 mark 0", "  2  4", "", sys600 + "\t0",
         {padl("12", 20), "MLEKO", symbol, "3", "1", "5900000000012", "", "szt", "", 12.34}},
        {"SYSTEM 600 no mark", "  2  4", "", sys600,
         {padl("12", 20), "MLEKO", symbol, "3", "1", "5900000000012", "", "szt", "", 12.34}},
        {"Datecs", "  2  6", "3", datecs,
         {"12", platform::padr("SER", 18), symbol, "", "", "", "1", "", "", 12.34}},
        {"Posnet on its link", "  2  7", "ecr", posnet,
         {"12", "SER", symbol, "", "", "590", "", "", "", 12.34}},
        {"Posnet on the library", "  2  7", "ergo", posnet,
         {"12", "SER", symbol, "5", "", "590", "", "", "77", 12.34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device(c.kod, {{"eprom", Value(c.eprom)}});
        devices::DeptRates rates;
        devices::PriceLine got;
        ASSERT_TRUE(devices::dajwar_cen(c.line, c.kod, got, rates));
        EXPECT_EQ(got.plu, c.want.plu);
        EXPECT_EQ(got.nazwa, c.want.nazwa);
        EXPECT_EQ(got.vat, c.want.vat);
        EXPECT_EQ(got.dzial, c.want.dzial);
        EXPECT_EQ(got.blokada, c.want.blokada);
        EXPECT_EQ(got.barcode, c.want.barcode);
        EXPECT_EQ(got.grupa, c.want.grupa);
        EXPECT_EQ(got.jm, c.want.jm);
        EXPECT_EQ(got.opak, c.want.opak);
        EXPECT_DOUBLE_EQ(got.cena, c.want.cena);
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// A register's price text is trimmed before its point is put back: 0.05 written right-aligned
// in blanks ("       5") is 0.05, not the 0.00 the text with its blanks would give.
TEST_F(Dev5PriceList, APriceWrittenInBlanksIsReadWhole) {
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    std::string ps2000 = "xx0000000000123xxCHLEB       xx 2x       5xxxx A";
    ps2000 += std::string(120 - ps2000.size(), ' ');
    const struct {
        const char* what;
        const char* kod;
        std::string line;
    } cases[] = {
        {"PS2000", "  2  1", ps2000},
        {"SYSTEM 600", "  2  4", "$12\tMLEKO\tA\t3\tx\tszt\t1\t5900000000012\t       5\t0"},
        {"SYSTEM 600, two digits", "  2  4", "$12\tMLEKO\tA\t3\tx\tszt\t1\t5900000000012\t      50\t0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device(c.kod);
        devices::DeptRates rates;
        devices::PriceLine got;
        ASSERT_TRUE(devices::dajwar_cen(c.line, c.kod, got, rates));
        EXPECT_DOUBLE_EQ(got.cena, std::string(c.what).find("two") != std::string::npos ? 0.5 : 0.05);
    }
    EXPECT_EQ(keys().pending(), 0u);
}

// A line that fails two checks is skipped with one message, that of the first check of its
// family: the name for Posnet, the fiscal name's goods card for Novitus in its two-codes mode.
TEST_F(Dev5PriceList, ALineFailingTwoChecksShowsOneMessage) {
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    // A low double quote (0x84) has no place in the program's letters; the rate "Q" is none.
    const std::string line =
        "\"12\",\"SER \x84\",\"\",\"100\",\"0\",\"0\",\"0\",\"0\",\"0\",\"Q\"";
    const Value novi2c = platform::memvar::value("sp_novi2c");
    set("sp_novi2c", Value(2));
    const struct {
        const char* kod;
        const char* eprom;
        const char* message;
    } cases[] = {{"  2  7", "ecr", "Błąd przy konwersji nazwy fiskalnej."},
                 {"  2  8", "NOVI", "Nie znaleziono PLU dla towaru o nazwie fiskalnej:"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kod);
        device(c.kod, {{"eprom", Value(c.eprom)}});
        stock_testing::ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ENTER);
        devices::DeptRates rates;
        devices::PriceLine got;
        EXPECT_FALSE(devices::dajwar_cen(line, c.kod, got, rates));
        EXPECT_NE(shot.text.find(c.message), std::string::npos) << shot.text;
        EXPECT_EQ(keys().pending(), 0u);
    }
    set("sp_novi2c", novi2c);
}

// A list of a Novitus register gives every new card the goods type chosen on the screen,
// whatever its entries hold; another register's entry keeps its own letter.
TEST_F(Dev5PriceList, TheGoodsTypeOfCardsMadeFromANovitusList) {
    for (const auto& [kod, plu, nazwa, want] :
         {std::tuple{"  2  8", "41", "HERBATA", "m"}, std::tuple{"  2  4", "42", "KAKAO", "t"}}) {
        SCOPED_TRACE(kod);
        device(kod);
        const uint32_t e = entry(plu, nazwa, 5);  // an entry of goods type "t"
        cards_from_entry(e);
        EXPECT_EQ(keys().pending(), 0u);
        db::WorkArea& s = area("stan_mag");
        std::string grupa = "none";
        for (s.go_top(); !s.eof(); s.skip(1))
            if (alltrim(db::field_text(s, "nazwa_fis")) == nazwa) grupa = db::field_text(s, "grupa");
        EXPECT_EQ(grupa, want);
    }
}

// A card made from a register's list entry (PLU 44, MLEKO at 5.00, VAT rate B) takes the
// entry's VAT rate with its name and its gross sale price 1, so that the goods sold at the
// register and in the program are taxed alike.
TEST_F(Dev5PriceList, ACardMadeFromAListEntryTakesItsVatRate) {
    device("  2  4");
    const uint32_t e = entry("44", "MLEKO", 5);
    change_entry(e, "vat_symbol", Value("B"));
    cards_from_entry(e);
    EXPECT_EQ(keys().pending(), 0u);
    db::WorkArea& s = area("stan_mag");
    int made = 0;
    for (s.go_top(); !s.eof(); s.skip(1)) {
        if (db::field_text(s, "filt") != "11" || alltrim(db::field_text(s, "nazwa_fis")) != "MLEKO")
            continue;
        ++made;
        EXPECT_EQ(db::field_text(s, "vat_symbol"), "B");
        EXPECT_DOUBLE_EQ(db::field_num(s, "cena1"), 5.00);
        EXPECT_TRUE(db::field_value(s, "czy_brut").as_log());
    }
    EXPECT_EQ(made, 1);
}

// The GRUPA of a list read back from a Datecs register holds the price kind ("1" open, "0"
// closed), that of a Posnet register on the driver library the "m" the read puts in every entry:
// neither is the goods type of the goods item, so the cards made from such a list take the type
// chosen on the screen (here "Towar handlowy") as a Novitus list's do; no card gets a type "0"
// or "1" the goods register does not know.
TEST_F(Dev5PriceList, CardsMadeFromAListWhoseGroupIsNoGoodsTypeTakeTheTypeChosen) {
    const std::string symbol = platform::suite::getsymbptu(1);
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, symbol, "A");
    // Options: warehouse 1, sale price 1, the fourth goods type (" Towar handlowy ", "t").
    auto options = [this] {
        keys().type("1").key(platform::term::K_ENTER).key(platform::term::K_ENTER);
        keys().key(' ').key(' ').key(' ').key(platform::term::K_CTRL_W);
    };
    auto grupa_of = [this](const char* nazwa) {
        db::WorkArea& s = area("stan_mag");
        for (s.go_top(); !s.eof(); s.skip(1))
            if (db::field_text(s, "filt") == "11" && alltrim(db::field_text(s, "nazwa_fis")) == nazwa)
                return db::field_text(s, "grupa");
        return std::string("none");
    };
    // A Datecs register's list as its link leaves it: an open-price and a closed-price goods.
    link("  2  6", "datecs.exe",
         {{"sysop", Value(2)},
          {"eprom", Value("3")},
          {"port", Value("1")},
          {"szybkosct", Value("9600")},
          {"numer", Value("1")}});
    write_all(dir + "/FISK/datecs.prices",
              "$000000000000041" + platform::padr("HERBATA", 18) + ";" + padl("1234", 12) +
                  ";1;A;" + std::string(12, '0') + "\r\n" + "$000000000000042" +
                  platform::padr("KAKAO", 18) + ";" + padl("250", 12) + ";0;A;" +
                  std::string(12, '0') + "\r\n");
    db::_close_only("fiskal");
    ASSERT_TRUE(devices::otworzcenn(Value(true)));
    {
        db::AreaGuard g(area("fiskal").number());
        ASSERT_TRUE(devices::cennps2("  5"));
    }
    ASSERT_EQ(entries(), "41:D 42:D ");
    options();
    make_cards(nullptr);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(grupa_of("HERBATA"), "t");
    EXPECT_EQ(grupa_of("KAKAO"), "t");
    // A Posnet register on the driver library: its read puts "m" into every entry.
    device("  2  7", {{"eprom", Value("ergo")}});
    const uint32_t e = entry("43", "SOK", 5);
    change_entry(e, "grupa", Value("m"));
    options();
    const std::vector<double> marked = {static_cast<double>(e)};
    make_cards(&marked);
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(grupa_of("SOK"), "t");
}

// The first rows of the list's browse on the screen, each trimmed ("PLU NAME" of an entry, ""
// for a row without one): rows 5 to 7, above the question that the browse asks next.
std::vector<std::string> first_rows() {
    std::vector<std::string> out;
    const std::vector<std::string> lines = platform::term::screen_lines();
    for (size_t r = 5; r < 8 && r < lines.size(); ++r) {
        std::string row;
        for (const char c : lines[r])
            if (static_cast<unsigned char>(c) < 0x80 && c != '|') row += c;
        std::string words;
        for (size_t i = 0; i < row.size(); ++i)
            if (row[i] != ' ' || (!words.empty() && words.back() != ' ')) words += row[i];
        while (!words.empty() && words.back() == ' ') words.pop_back();
        out.push_back(words);
    }
    return out;
}

// A copy into the empty list of a Novitus register (Ctrl+Ins, "Nieprzesłane"): the browse shows
// the list from its first entry, the entries below it, not the last one alone.
TEST_F(Dev5PriceList, AfterACopyIntoAnEmptyListTheBrowseShowsItFromTheTop) {
    device("  2  8");
    goods("S1", "1", "JEDEN", 2);
    goods("S2", "2", "DWA", 3);
    goods("S3", "3", "TRZY", 4);
    area("fiskal").set_order(2);  // as the run opens it
    std::vector<std::string> rows;
    // The way asked for the empty list: automatic; the second way of the menu; the report not
    // shown; then the question for more goods, with the list behind it.
    keys()
        .key('A')
        .key(platform::term::K_DOWN)
        .key(platform::term::K_ENTER)
        .key('N')
        .action([&] { rows = first_rows(); })
        .key('N')
        .key(platform::term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_FALSE(devices::cennikfisk("  5", true, kasowac));
    }
    EXPECT_EQ(entries(), "1:D 2:D 3:D ");
    EXPECT_EQ(keys().pending(), 0u);
    ASSERT_EQ(rows.size(), 3u) << platform::term::screen_text();
    EXPECT_EQ(rows[0], "1 JEDEN") << platform::term::screen_text();
    EXPECT_EQ(rows[1], "2 DWA");
    EXPECT_EQ(rows[2], "3 TRZY");
}

// The goods list stand-in that ends on one card: the card put in place by the test.
uint32_t picked_card = 0;
bool one_card_chosen(std::string_view, const goods::ViewMaterArgs&) {
    db::areas().find("stan_mag")->go_to(picked_card);
    return true;
}

// With PLU numbers per warehouse, the device's warehouse that the browse gives its goods list
// stays the rule of the copies made later in the same browse: the generator reports a card of
// another warehouse "Niedopisany - inny magazyn" and the selection of what was never sent passes
// it over. Only the card of the register's warehouse 1 goes into its list.
TEST_F(Dev5PriceList, CopiesAfterAGoodsListKeepToTheDevicesWarehouse) {
    set("p_unik_plu", Value(true));  // before the cards: the PLU order's key holds the warehouse
    set("p_query", Value(1));
    platform::tk::set_report_folder(dir);
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY|JM", "S"));
    struct Back {
        ~Back() {
            goods::above::view_mater.install(&goods::view_mater);
            platform::tk::set_report_folder("");
            db::_close_set("GRUPY");
        }
    } back;
    device("  2  8");
    picked_card = goods("W1", "1", "JEDEN", 2);
    card("W2", 2, 0, 0,
         {{"plu", Value(padl("2", db::field_width(area("stan_mag"), "plu")))},
          {"nazwa_fis", Value("DWA")},
          {"cena1", Value(3.0)},
          {"czy_brut", Value(true)},
          {"vat_symbol", Value("A")}});
    area("fiskal").set_order(2);
    goods::above::view_mater.install(&one_card_chosen);
    namespace term = platform::term;
    // The empty list: one goods item by hand (W1), no more; then the generator over every card
    // into the file lista.txt; no more; the unsent selection, its report not shown; no more.
    keys().key('I').key('N');
    keys().key(term::K_CTRL_INS).key(term::K_ENTER);
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("lista.txt").key(term::K_ENTER).key('T');
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    keys().key('N');
    keys().key(term::K_CTRL_INS).key(term::K_DOWN).key(term::K_ENTER).key('N').key('N');
    keys().key(term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_FALSE(devices::cennikfisk("  5", true, kasowac));
    }
    EXPECT_EQ(keys().pending(), 0u) << platform::term::screen_text();
    EXPECT_EQ(entries(), "1:D ");
    const std::string report = read_all(dir + "/lista.txt");
    const size_t w2 = report.find("W2");
    ASSERT_NE(w2, std::string::npos) << report;
    const size_t eol = report.find('\n', w2);
    EXPECT_NE(report.substr(w2, eol - w2).find("Niedopisany - inny magazyn"), std::string::npos)
        << report;
    // W1 already there (rewritten), W2 not copied: 1 copied, none added.
    EXPECT_NE(report.find("skopiowanych do cennika:      1"), std::string::npos)
        << report;
    EXPECT_NE(report.find("dodanych do cennika:          0"), std::string::npos)
        << report;
}

// An entry that cannot be appended to the list (the table refuses a new record): the
// generator's row says "Niedodany rekord do cennika" and the card counts as not copied; the
// selection of what was never sent ends its walk on that row, the cards before it copied.
TEST_F(Dev5PriceList, AnEntryThatCannotBeAppendedIsReportedAndCountedNotCopied) {
    platform::tk::set_report_folder(dir);
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY|JM", "S"));
    struct Back {
        ~Back() {
            platform::tk::set_report_folder("");
            db::_close_set("GRUPY");
        }
    } back;
    goods("N1", "1", "JEDEN", 2);
    goods("N2", "2", "DWA", 3);
    goods("N3", "3", "TRZY", 4);
    // The table takes two new entries, then refuses.
    int appended = 0;
    platform::Seam<bool(bool)>::StandIn full(db::appe_blan_entry, [&](bool unlock_others) {
        if (db::areas().current() == db::areas().find("fiskal") && ++appended > 2) return false;
        return db::appe_blan_entry.real(unlock_others);
    });
    namespace term = platform::term;
    // The selection: N1 and N2 copied, N3's row ends the walk; its report not shown.
    devices::Selection c;
    keys().key('N');
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::fc_nieprzeslane("  5", false, c));
    }
    EXPECT_EQ(entries(), "1:D 2:D ");
    EXPECT_EQ(c.skopiowane, 2);
    EXPECT_EQ(c.jest, 0);
    EXPECT_EQ(keys().pending(), 0u);
    // The generator over the three: N1 and N2 already there, N3 refused again.
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("lista.txt").key(term::K_ENTER).key('T');
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::fc_generator("  5"));
    }
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(entries(), "1:D 2:D ");
    const std::string report = read_all(dir + "/lista.txt");
    const size_t n3 = report.find("N3");
    ASSERT_NE(n3, std::string::npos) << report;
    EXPECT_NE(report.substr(n3, report.find('\n', n3) - n3).find("Niedodany rekord do cennika"),
              std::string::npos)
        << report;
    // Three processed, one not copied: 2 copied, none added, none changed.
    EXPECT_NE(report.find("skopiowanych do cennika:      2"), std::string::npos) << report;
    EXPECT_NE(report.find("dodanych do cennika:          0"), std::string::npos) << report;
    EXPECT_NE(report.find("zmieniono dane:       0"), std::string::npos) << report;
}

// The record-kind column of a register's list: a Novitus register shows an entry to delete as
// "Kasowanie" and one to add as "Dopisanie"; SYSTEM 600/ALFA shows the deletion as "Blokada" and
// a replacement as "Zamiana". The column is the fifth of the sending browse (Right four times).
TEST_F(Dev5PriceList, TheRecordKindColumnNamesEachKindAsTheFamilyKnowsIt) {
    struct Case {
        const char* kodslo;
        const char* dopis;
        const char* shown;
    };
    const Case cases[] = {{"  2  8", "K", "Kasowanie"},
                          {"  2  8", "D", "Dopisanie"},
                          {"  2  4", "K", "Blokada"},
                          {"  2  4", "Z", "Zamiana"}};
    area("fiskal").set_order(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kodslo) + c.dopis);
        device(c.kodslo);
        area("fiskal").table().zap();
        entry("7", "SIODEMKA", 9, c.dopis);
        std::string row;
        namespace term = platform::term;
        keys().keys({term::K_RIGHT, term::K_RIGHT, term::K_RIGHT, term::K_RIGHT});
        keys().action([&] { row = platform::term::screen_lines()[5]; }).key(term::K_ESC);
        bool kasowac = false;
        {
            db::AreaGuard g(area("fiskal").number());
            EXPECT_FALSE(devices::cennikfisk("  5", true, kasowac));
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(row.find(c.shown), std::string::npos) << row;
    }
}

// A sent entry whose goods card is gone, already in the list: the to-delete selection makes it
// a deletion ("K") with the sent data, and its row says what changed: only the record kind, or
// "więcej zmian" for more than one change; a difference in the goods type alone is written but
// is no change. Read off the report as shown in the viewer.
TEST_F(Dev5PriceList, AnEntryMadeADeletionSaysWhatChanged) {
    add("fisk_cen", {{"zaklad", Value("1")}, {"kodurz", Value("  5")}, {"plu", Value(padl("7", 20))},
                     {"nazwa_fis", Value("SIODEMKA")}, {"vat_symbol", Value("A")},
                     {"cena", Value(9.0)}, {"dzial", Value(" 1")}, {"grupa", Value("t")}});
    struct Case {
        const char* dopis;
        double cena;
        const char* grupa;
        const char* outcome;
        double zmieniono;
    };
    const Case cases[] = {{"D", 9, "t", "Jest w cenniku - zmiana sposobu zapisu", 1},
                          {"D", 8, "t", "Jest w cenniku - wie`cej zmian", 1},
                          {"K", 9, "o", "Jest w cenniku - danych nie zmieniono", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        area("fiskal").table().zap();
        const uint32_t r = entry("7", "SIODEMKA", c.cena, c.dopis);
        change_entry(r, "grupa", Value(c.grupa));
        std::string shown;
        // The report file itself, while the viewer shows it (its rows are wider than the
        // screen), its letters in the data code page.
        keys().key('T').action(
            [&] { shown = read_all(platform::fs::nazwa_procesu() + ".CF2"); });
        keys().key(platform::term::K_ESC);
        devices::Selection sel;
        {
            db::AreaGuard g(area("fiskal").number());
            EXPECT_TRUE(devices::fc_dousuniecia("  5", false, sel));
        }
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_NE(shown.find(platform::text::_p(c.outcome)), std::string::npos) << shown;
        EXPECT_EQ(sel.jest, 1);
        EXPECT_EQ(sel.zmieniono, c.zmieniono);
        EXPECT_EQ(entries(), "7:K ");
        db::WorkArea& f = area("fiskal");
        f.go_to(r);
        EXPECT_DOUBLE_EQ(db::field_num(f, "cena"), 9);
        EXPECT_EQ(db::field_text(f, "grupa"), "t");
    }
}

// A Datecs list whose entry under the cursor is to be deleted: the sending question warns that
// every goods item of the list leaves the register, the browse hands the removal on, and the
// link is run for the removal (its operation "D") rather than for a sending.
TEST_F(Dev5PriceList, ADatecsListToDeleteIsSentAsTheRemovalOfItsGoods) {
    for (int d = 2; d <= 9; ++d) platform::suite::fiski_set(d, "A", "1");
    link("  2  6", "datecs.exe",
         {{"sysop", Value(1)}, {"port", Value("2")}, {"szybkosct", Value(" 9600")},
          {"numer", Value(" 12")}, {"maxplu", Value(99999)}});
    entry("7", "SIODEMKA", 9, "K");
    area("fiskal").set_order(2);
    stock_testing::ScreenShot shot;
    keys().key(platform::term::K_CTRL_ENTER).action(shot.take()).key('T');
    bool kasowac = false;
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::cennikfisk("  5", true, kasowac));
    }
    EXPECT_NE(shot.text.find("Przesłanie ceennika spowoduje usunięcie z kasy"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("wszystkich towarów zawartych w cenniku!"), std::string::npos)
        << shot.text;
    EXPECT_TRUE(kasowac);
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_TRUE(devices::sendps2(Value(kasowac)));
    }
    EXPECT_EQ(keys().pending(), 0u);
    const std::string calls = read_all(dir + "/FISK/calls.txt");
    EXPECT_NE(calls.find("datecs.exe|"), std::string::npos) << calls;
    EXPECT_NE(calls.find("|9600|12|D|"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("REFUSED"), std::string::npos) << calls;
}

// The generator of a Posnet register on the driver library, chosen for its empty list: the
// browse then shows the list from its first entry too.
TEST_F(Dev5PriceList, AfterTheGeneratorIntoAnEmptyListTheBrowseShowsItFromTheTop) {
    platform::tk::set_report_folder(dir);
    ASSERT_TRUE(db::_open_set("GRUPY|MATGRUPY|JM", "S"));
    struct Back {
        ~Back() {
            platform::tk::set_report_folder("");
            db::_close_set("GRUPY");
        }
    } back;
    device("  2  7", {{"eprom", Value("neo")}});
    goods("S1", "1", "JEDEN", 2);
    goods("S2", "2", "DWA", 3);
    goods("S3", "3", "TRZY", 4);
    area("fiskal").set_order(2);
    namespace term = platform::term;
    std::vector<std::string> rows;
    // The way asked for the empty list: the generator; every card, its report into a file.
    keys().key('G');
    keys().key(term::K_F10).key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER);
    keys().type("lista.txt").key(term::K_ENTER).key('T');
    keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
    keys().action([&] { rows = first_rows(); }).key(term::K_ESC);
    bool kasowac = false;
    {
        db::AreaGuard g(area("fiskal").number());
        EXPECT_FALSE(devices::cennikfisk("  5", true, kasowac));
    }
    EXPECT_EQ(keys().pending(), 0u) << platform::term::screen_text();
    EXPECT_EQ(entries(), "1:D 2:D 3:D ");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("1 JEDEN", 0), 0u) << platform::term::screen_text();
    EXPECT_EQ(rows[1].rfind("2 DWA", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("3 TRZY", 0), 0u) << rows[2];
}

}  // namespace

namespace {

// The list printed at page lengths around the table's end (9 title lines, a row per entry, the
// bottom line and the program's line): every page's rows stand framed, the bottom line right
// under the last row, also on the last page, however long the page.
TEST_F(Dev5PriceList, ThePrintoutClosesItsTableUnderTheLastRowOfEveryPage) {
    device("  2  4");
    goods("KAWA", "1", "KAWA", 7);
    entry("1", "KAWA", 7);
    entry("2", "HERBATA", 5);
    entry("3", "SOK", 3);
    db::WorkArea& f = area("fiskal");
    f.set_order(2);
    PrinterToFile printer(dir + "/printer.out");
    // Page length, the entries (their PLU) on each page.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {13, {"12", "3"}}, {14, {"123"}}, {15, {"123"}}, {60, {"123"}}};
    for (const auto& [length, want] : cases) {
        SCOPED_TRACE(length);
        printer.page_length(length);
        keys().key(platform::term::K_F6).key('N').key('N').key(platform::term::K_ENTER);
        keys().key(platform::term::K_ESC);
        bool kasowac = false;
        {
            db::AreaGuard g(f.number());
            devices::cennikfisk("  5", false, kasowac);
        }
        EXPECT_EQ(keys().pending(), 0u);
        const auto pages = printer.pages();
        ASSERT_EQ(pages.size(), want.size()) << printer.text();
        for (size_t n = 0; n < pages.size(); ++n) {
            const std::vector<std::string>& l = pages[n];
            std::string rows;
            size_t last = 0;
            for (size_t i = 0; i < l.size(); ++i)
                if (l[i].rfind("|    ", 0) == 0 && l[i].find("Numer PLU") == std::string::npos) {
                    last = i;
                    rows += alltrim(l[i].substr(1, 20));
                }
            EXPECT_EQ(rows, want[n]) << printer.text();
            ASSERT_LT(last + 1, l.size()) << printer.text();
            EXPECT_EQ(l[last + 1].rfind("\\----", 0), 0u) << printer.text();
        }
    }
}

}  // namespace
