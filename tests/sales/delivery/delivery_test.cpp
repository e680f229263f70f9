// Delivery documents from a sale whose items carry their own delivery dates: the items of one
// date copied into the delivery document's work table with their stock taken off, the save that
// writes the delivery document and links both sides in one journal, and the walk that offers
// one delivery document per waiting date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/dates.h"
#include "platform/term/keys.h"
#include "sales/delivery/delivery.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"

namespace {

using namespace driver_testing;
using platform::Date;
using platform::make_date;

const Date kDay1 = make_date(2024, 3, 20);
const Date kDay2 = make_date(2024, 3, 21);
const Date kDay3 = make_date(2024, 3, 22);

class Delivery : public InteractiveSave {
  protected:
    void SetUp() override {
        InteractiveSave::SetUp();
        // The goods cards carry their VAT rate, which the delivery's lines take.
        db::WorkArea& m = area("stan_mag");
        for (uint32_t r = 1; r <= m.table().record_count(); ++r) {
            m.go_to(r);
            if (db::field_text(m, "filt") == "11") change(r, {{"vat_symbol", Value("S")}});
        }
    }
    // A sale of A (2, on day 1), B (1, on day 2) and A (1, on day 3) saved with its items dated
    // and no header date: its reference.
    std::string base_sale() {
        begin();
        mv::assign("_dostawa", Value(1));
        mv::assign("_data_dost", Value(Date()));
        mv::assign("no_stany", Value(true));
        lines({{"A", 2, 10}, {"B", 1, 20}, {"A", 1, 10}});
        db::WorkArea& t = area("tymczas");
        const Date days[] = {kDay1, kDay2, kDay3};
        int i = 0;
        for (t.go_top(); !t.eof(); t.skip()) db::put_field(t, "data_dost", Value(days[i++]));
        EXPECT_TRUE(save());
        db::WorkArea& n = area("naglowek");
        n.go_to(live("naglowek").back());
        const std::string odn = db::field_text(n, "odnosnik");
        state_.reset();
        t.table().zap();
        return odn;
    }
    // The editor state DST_ZROB_DOK prepares for the delivery document of the date (the header
    // form's part given as the operator accepts it).
    void delivery_state(const std::string& base, Date day) {
        begin();
        mv::assign("_dostawa", Value(1));
        state_->declare("_dst_odnp", Value(base));
        mv::assign("_data_dost", Value(day));
        mv::assign("_data_obow", Value(day));
        mv::assign("no_stany", Value(false));
        mv::assign("global_wart", Value(0));
        mv::assign("global_podat", Value(0));
        db::WorkArea& t = area("tymczas");
        t.table().zap();
        db::areas().select_area(t.number());
        db::_appe_blan();
    }
    std::vector<std::string> base_links(const std::string& base) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() || db::field_text(p, "odnosnik") != base) continue;
            out.push_back(platform::alltrim(db::field_text(p, "nr_poz")) + ":" +
                          platform::alltrim(db::field_text(p, "odn_dost")) + "/" +
                          platform::alltrim(db::field_text(p, "poz_dost")));
        }
        return out;
    }
    db::WorkArea& header_of(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r : live("naglowek")) {
            n.go_to(r);
            if (db::field_text(n, "odnosnik") == odn) return n;
        }
        ADD_FAILURE() << "no header " << odn;
        return n;
    }
};

TEST_F(Delivery, OnlyTheItemsOfTheDateAreCopiedWithTheirStockTakenOff) {
    const std::string base = base_sale();
    const double a_before = on_hand("A");
    delivery_state(base, kDay1);
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    db::WorkArea& t = area("tymczas");
    std::vector<std::string> got;
    for (t.go_top(); !t.eof(); t.skip())
        got.push_back(platform::alltrim(db::field_text(t, "material")) + " " +
                      platform::alltrim(platform::str(db::field_num(t, "ilosc"), 10, 0)) + " " +
                      platform::alltrim(db::field_text(t, "odn_dost")) + "/" +
                      platform::alltrim(db::field_text(t, "poz_dost")) + " " +
                      platform::dtos(db::field_value(t, "data_dost").date()));
    EXPECT_EQ(got, (std::vector<std::string>{"A 2 " + platform::alltrim(base) + "/1 20240320"}));
    // The quantity is held off stock while the document is edited, not yet issued.
    EXPECT_EQ(on_hand("A"), a_before);
    EXPECT_NEAR(mv::num("global_wart"), 20, 1e-9);
}

TEST_F(Delivery, TheSaveWritesTheDocumentAndLinksBothSidesInOneJournal) {
    const std::string base = base_sale();
    const double a_before = on_hand("A");
    const double b_before = on_hand("B");
    delivery_state(base, kDay1);
    ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, kDay1));
    ASSERT_TRUE(save_on_screen());
    EXPECT_FALSE(journal_left());
    db::WorkArea& d = saved_header();
    const std::string dost = db::field_text(d, "odnosnik");
    EXPECT_EQ(db::field_num(d, "wtorny"), 1);
    EXPECT_NEAR(db::field_num(d, "wartosc"), 20, 1e-9);
    EXPECT_NEAR(db::field_num(d, "kw_podatku"), 4.6, 1e-9);
    EXPECT_EQ(db::field_value(d, "data_dost").date(), kDay1);
    EXPECT_NE(db::field_text(d, "opis").find("Fa "), std::string::npos);
    EXPECT_EQ(on_hand("A"), a_before - 2);
    EXPECT_EQ(on_hand("B"), b_before);
    const std::string a = platform::alltrim(dost);
    EXPECT_EQ(base_links(base), (std::vector<std::string>{"1:" + a + "/1", "2:/", "3:/"}));
    db::WorkArea& b = header_of(base);
    EXPECT_EQ(db::field_num(b, "wtorny"), 2);
    EXPECT_NE(db::field_text(b, "opis").find(platform::dtoc(mv::value("_data_dok").date())),
              std::string::npos);
    // The delivery item points back at its base item.
    db::WorkArea& p = area("pozycje");
    bool found = false;
    for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
        p.go_to(r);
        if (db::field_text(p, "odnosnik") != dost) continue;
        found = true;
        EXPECT_EQ(db::field_text(p, "odn_dost"), base);
        EXPECT_EQ(platform::alltrim(db::field_text(p, "poz_dost")), "1");
    }
    EXPECT_TRUE(found);
}

TEST_F(Delivery, TheSaveOfASecondDateLinksOnlyItsItems) {
    const std::string base = base_sale();
    for (Date day : {kDay1, kDay3}) {
        delivery_state(base, day);
        ASSERT_TRUE(sales::dst_wpisz_poz_dost(base, day));
        ASSERT_TRUE(save_on_screen());
    }
    const std::vector<std::string> links = base_links(base);
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[1], "2:/");
    EXPECT_NE(links[0].substr(2), "/");
    EXPECT_NE(links[2].substr(2), "/");
    EXPECT_NE(links[0], links[2]);
}

TEST_F(Delivery, TheWalkAsksOncePerWaitingDateAndStopsOnNo) {
    const std::string base = base_sale();
    std::vector<Date> made;
    decltype(sales::dst_zrob_dok)::StandIn watch(
        sales::dst_zrob_dok, [&](const std::string& odn, const Date& day, const Value&) {
            EXPECT_EQ(odn, base);
            made.push_back(day);
            return day != kDay2;  // the delivery of day 2 is given up
        });
    // Day 1: yes. Day 2: yes, not made, go on: yes. Day 3: no.
    keys().type("T").type("T").type("T").type("N");
    EXPECT_FALSE(sales::dst_szuk_dost(base));
    EXPECT_EQ(made, (std::vector<Date>{kDay1, kDay2}));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Delivery, ADocumentWithAHeaderDeliveryDateMakesNoDeliveries) {
    begin();
    mv::assign("_dostawa", Value(1));
    mv::assign("_data_dost", Value(kDay1));
    lines({{"A", 1, 10}});
    ASSERT_TRUE(save());
    db::WorkArea& n = area("naglowek");
    n.go_to(live("naglowek").back());
    const std::string odn = db::field_text(n, "odnosnik");
    state_.reset();
    int calls = 0;
    decltype(sales::dst_zrob_dok)::StandIn watch(
        sales::dst_zrob_dok, [&](const std::string&, const Date&, const Value&) {
            ++calls;
            return true;
        });
    EXPECT_FALSE(sales::dst_szuk_dost(odn));
    EXPECT_EQ(calls, 0);
}

// The delivery save killed at each of its steps and journal points: after the next start's
// recovery the delivery document, its stock and the links on the base document are all there or
// none of them.
TEST_F(Delivery, KilledAtEveryPointTheDeliveryAndItsLinksAreWhollyThereOrAbsent) {
    const std::string base = base_sale();
    const double a0 = on_hand("A");
    db::areas().close_all();
    int saved_runs = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 150;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        delivery_state(base, kDay1);
        if (!sales::dst_wpisz_poz_dost(base, kDay1)) return false;
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_GE(headers, 1u);
        ASSERT_LE(headers, 2u);
        const bool saved = headers == 2;
        saved_runs += saved;
        EXPECT_EQ(on_hand("A"), saved ? a0 - 2 : a0);
        const std::vector<std::string> links = base_links(base);
        ASSERT_EQ(links.size(), 3u);
        EXPECT_EQ(links[0] == "1:/", !saved) << links[0];
        EXPECT_EQ(db::field_num(header_of(base), "wtorny"), saved ? 2 : 0);
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 10);
    EXPECT_GT(saved_runs, 1);
}

}  // namespace
