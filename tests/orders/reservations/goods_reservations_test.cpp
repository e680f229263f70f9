// The check of an item's quantity against what orders hold reserved on its goods card, the
// document's own share of the reservation, and the dialog of one goods item's reservations
// (zeroing and the control flag through the virtual console).
#include <sys/wait.h>
#include <unistd.h>

#include "documents/order_settings.h"
#include "documents/serial_errors.h"
#include "orders/orders.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/support/other_station.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Orders3GoodsReservations : public ReservationsTest {
  protected:
    uint32_t document_line(double ilosc, double held, double card, int nr);
    // STAN_MAG in its goods order standing on A's card of warehouse 1 (price 5); found.
    bool on_a() {
        db::WorkArea& m = area("stan_mag");
        m.set_order(stock::kOrderGoodsPriceWh);
        return m.seek(Value(stock::card_key("A", 5, 1)));
    }
    // No reservation record left.
    void clear_reservations() {
        db::WorkArea& z = area("zamow");
        db::AreaGuard g(z.number());
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (z.table().deleted()) continue;
            ASSERT_TRUE(db::_rec_lock());
            z.delete_record();
            z.table().flush_record();
            db::_db_unlock(0);
        }
    }
};

void setting4(double v) {
    if (!orders::tab_par_zam().is_array() || orders::tab_par_zam().arr().empty())
        orders::ini_tab_par();
    const_cast<Value&>(orders::tab_par_zam()).arr()[3] = Value(v);
}

// The card current in STAN_MAG and a line of the document under edit current in TYMCZAS.
struct Item {
    double ilosc;  // the line's quantity
    double held;   // what its order line holds reserved (-1: a line typed in, no order)
};

// A line of the document under edit: copied from line nr of order 000009, whose reservation
// record holds `held`, or (held below 0) typed in; either way it carries the card's whole
// reservation in its rezerwacja, as the editors write it.
uint32_t Orders3GoodsReservations::document_line(double ilosc, double held, double card, int nr) {
    if (held >= 0)
        add("zamow", {{"zaklad", Value("1")},
                      {"odnosnik", Value("000009")},
                      {"nr_poz", Value(str(nr, 5, 0))},
                      {"material", Value("A")},
                      {"magazyn", Value(1.0, 3, 0)},
                      {"cena", Value(5.0, 13, 2)},
                      {"il_zamow", Value(ilosc)},
                      {"il_blok", Value(held)},
                      {"new_blok", Value(held)}});
    return add("tymczas", {{"material", Value("A")},
                           {"magazyn", Value(1.0, 3, 0)},
                           {"cena", Value(5.0, 13, 2)},
                           {"ilosc", Value(ilosc)},
                           {"rezerwacja", Value(card)},
                           {"zamodn", Value(held >= 0 ? "000009" : "      ")},
                           {"zampoz", Value(str(nr, 5, 0))}});
}

TEST_F(Orders3GoodsReservations, QuantityCheckAgainstOtherOrders) {
    struct Case {
        const char* name;
        int kontrola;     // order setting 4
        int level;        // operator's permission level
        bool blokada;     // the card's reservation is controlled
        double on_hand;   // the card's ilosc
        double reserved;  // the card's rezerwacja
        double zdj_ile;   // the change the edit makes to what is available
        std::vector<Item> lines;
        bool allowed;
    } cases[] = {
        {"no check", 1, 1, true, 10, 10, -5, {}, true},
        {"not controlled", 2, 1, false, 10, 10, -5, {}, true},
        {"nothing reserved", 2, 1, true, 10, 0, -5, {}, true},
        {"taking nothing more", 2, 1, true, 10, 50, 0, {}, true},
        {"exactly what is left", 2, 1, true, 10, 5, -5, {}, true},
        {"one unit too many", 2, 1, true, 10, 6, -5, {}, false},
        {"warn only", 3, 1, true, 10, 6, -5, {}, true},
        // the document's own lines of the goods hold 4 + 3 of the reservation
        {"own share", 2, 1, true, 10, 12, -5, {{5, 4}, {3, 10}}, true},
        {"own share short", 2, 1, true, 10, 13, -5, {{5, 4}, {3, 10}}, false},
        // a line typed in holds nothing of the 8 other orders reserve: 5 more leave 2 for them
        {"typed line", 2, 1, true, 10, 8, -5, {{5, -1}}, false},
        {"typed line beside an order's", 2, 1, true, 10, 9, -5, {{5, -1}, {3, 2}}, false},
        {"typed line, enough free", 2, 1, true, 10, 5, -5, {{5, -1}}, true},
    };
    card("A", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setting4(c.kontrola);
        operator_level(c.level);
        db::WorkArea& m = area("stan_mag");
        m.set_order(stock::kOrderGoodsPriceWh);
        ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
        {
            db::AreaGuard g(m.number());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "ilosc", Value(c.on_hand));
            db::put_field(m, "rezerwacja", Value(c.reserved));
            db::put_field(m, "blokada", Value(c.blokada));
            m.table().flush_record();
            db::_db_unlock(0);
        }
        area("tymczas").table().zap();
        clear_reservations();
        uint32_t current = 0;
        int nr = 0;
        for (const Item& i : c.lines)
            if (uint32_t r = document_line(i.ilosc, i.held, c.reserved, ++nr); !current)
                current = r;
        if (!current)
            current = add("tymczas", {{"material", Value("A")},
                                      {"magazyn", Value(1.0, 3, 0)},
                                      {"cena", Value(5.0, 13, 2)},
                                      {"ilosc", Value(5.0)}});
        area("tymczas").go_to(current);
        EXPECT_EQ(orders::ok_rezerwacja(5, 0, c.zdj_ile, false, 0, false), c.allowed);
        EXPECT_EQ(on_card("A"), c.reserved);  // the check itself changes nothing
    }
}

TEST_F(Orders3GoodsReservations, SerialRunRefusalGoesToTheErrorLog) {
    setting4(2);
    operator_level(5);
    card("A", 10, 6);
    add("tymczas", {{"material", Value("A")},
                    {"magazyn", Value(1.0, 3, 0)},
                    {"cena", Value(5.0, 13, 2)},
                    {"ilosc", Value(5.0)}});
    area("tymczas").go_top();
    area("stan_mag").set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(area("stan_mag").seek(Value(stock::card_key("A", 5, 1))));
    std::vector<std::string> log;
    Seam<bool(const Value&, const Value&, const Value&, const Value&, const Value&)>::StandIn
        record(sales::add_blad, [&](const Value&, const Value& place, const Value& opis,
                                    const Value& nr, const Value& ok) {
            log.push_back(place.str() + "|" + opis.str() + "|" + str(nr.num(), 1) + "|" +
                          (ok.log() ? "T" : "F"));
            return true;
        });
    // no question in an unattended run: the operator's entitlement does not matter
    EXPECT_FALSE(orders::ok_rezerwacja(5, 0, -5, false, 2, false));
    EXPECT_EQ(
        log,
        (std::vector<std::string>{"Kontrola rezerwacji towaro`w|Tow: A przekr. rezerwacja|1|F"}));
    setting4(3);
    EXPECT_TRUE(orders::ok_rezerwacja(5, 0, -5, false, 2, false));
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Orders3GoodsReservations, OwnShareCountsLinesOfTheSameStockOnly) {
    document_line(5, 4, 20, 1);
    document_line(3, 10, 20, 2);
    for (auto [mat, cena, il, rez] : {std::tuple{"A", 7.0, 9.0, 9.0}, {"B", 5.0, 9.0, 9.0}})
        add("tymczas", {{"material", Value(mat)},
                        {"magazyn", Value(1.0, 3, 0)},
                        {"cena", Value(cena, 13, 2)},
                        {"ilosc", Value(il)},
                        {"rezerwacja", Value(rez)}});
    document_line(9, -1, 20, 5);  // typed in: none of the card's 20 is its own
    area("tymczas").go_to(2);
    double share = -1;
    EXPECT_TRUE(orders::daj_il_rez(share));
    EXPECT_EQ(share, 7);
    EXPECT_EQ(area("tymczas").recno(), 2u);
    // realising an order whose line holds no reservation record: refused
    order("000001", {{"B", 1}});
    EXPECT_FALSE(orders::daj_il_rez(share, true));
}

TEST_F(Orders3GoodsReservations, ZeroingClearsTheItemsRecordsAndCard) {
    card("A");
    card("A", 100, 0, true, 7);
    order("000001", {{"A", 2}, {"A", 3, 7}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    order("000002", {{"A", 4}});
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    operator_level(5);
    ASSERT_EQ(on_card("A"), 6);
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    // the control flag switched off, then the change kind moved on twice to " Zerowanie "
    keys().keys({term::K_SPACE, term::K_ENTER, term::K_SPACE, term::K_SPACE, term::K_CTRL_W});
    EXPECT_TRUE(orders::ed_blok_zam(Value(1.0)));
    EXPECT_EQ(on_card("A"), 0);
    EXPECT_FALSE(flag("A"));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 2, 0, 0}, {2, 3, 3, 3}}));
    EXPECT_EQ(records("000002"), (std::vector<Rec>{{1, 4, 0, 0}}));
    EXPECT_EQ(on_card("A", "rezerwacja", 7), 3);  // another price: another card
}

TEST_F(Orders3GoodsReservations, DialogEscOrViewOnlyWritesNothing) {
    card("A");
    order("000001", {{"A", 2}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    operator_level(5);
    keys().keys({term::K_SPACE, term::K_ENTER, term::K_SPACE, term::K_SPACE, term::K_ESC});
    EXPECT_FALSE(orders::ed_blok_zam(Value(1.0)));  // still controlled, 2 reserved above 1
    keys().key(term::K_ESC);
    EXPECT_TRUE(orders::ed_blok_zam(Value(2.0)));  // the 2 reserved fit exactly in what is left
    operator_level(1);
    keys().key(term::K_ENTER);
    EXPECT_FALSE(orders::ed_blok_zam());
    EXPECT_EQ(on_card("A"), 2);
    EXPECT_TRUE(flag("A"));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 2, 2, 2}}));
}

// A station in the reservation dialog of A's card (4 reserved by one order), about to zero the
// reservation or to write a lowered one from the editor, holds nothing of the card while it
// waits: another station's dialog switches the card's control off meanwhile. The first station's
// decision, taken on figures that no longer stand, writes nothing; its dialog is shown again on
// the card as it now stands (and left with Esc).
TEST_F(Orders3GoodsReservations, TheDialogWaitsWithNothingOfTheCardHeld) {
    struct Case {
        const char* name;
        bool edit;  // " Zmiana    " through the editor (else " Zerowanie ")
        Rec left;   // order 000001's record after both stations
    } const cases[] = {{"zeroing", false, {1, 4, 4, 4}},
                       // the lowered quantity stays as a leftover of the edit, as after a refusal
                       {"change", true, {1, 4, 4, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        card("A");
        order("000001", {{"A", 4}});
        ASSERT_TRUE(orders::errorplik("000001", true, false));
        ASSERT_EQ(on_card("A"), 4);
        operator_level(5);
        set("p_query", Value(1.0));  // the editor asks no questions of its own
        db::areas().close_all();
        zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
            open_tables(false);
            if (!on_a()) return 5;
            int dialogs = 0;
            auto shown = [&] {
                ++dialogs;
                st.at_question("Rezerwacja towaru");
            };
            if (c.edit)
                keys()
                    .keys({term::K_ENTER, term::K_SPACE, term::K_CTRL_W})
                    .key(term::K_ENTER)
                    .type("1")
                    .key(term::K_ENTER)
                    .action(shown)
                    .key(term::K_CTRL_W);
            else
                keys()
                    .keys({term::K_ENTER, term::K_SPACE, term::K_SPACE})
                    .action(shown)
                    .key(term::K_CTRL_W);
            keys()
                .action([&] {
                    dialogs += term::screen_text().find("Rezerwacja towaru") != std::string::npos;
                })
                .key(term::K_ESC);
            const bool result = orders::ed_blok_zam();
            return result && dialogs == 2 && keys().pending() == 0 ? 0 : 6;
        });
        ASSERT_TRUE(station.started());
        open_tables();
        ASSERT_TRUE(station.asked());
        ASSERT_TRUE(on_a());
        keys().keys({term::K_SPACE, term::K_CTRL_W});  // the control switched off
        EXPECT_TRUE(orders::ed_blok_zam());
        EXPECT_EQ(keys().pending(), 0U) << "the other station's dialog did not open";
        EXPECT_TRUE(station.answer());
        const int status = station.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_FALSE(flag("A"));
        EXPECT_EQ(on_card("A"), 4);
        EXPECT_EQ(records("000001"), (std::vector<Rec>{c.left}));
    }
}

// Two stations in the reservation editor of A's card (4 reserved by order 000001, 6 by 000002):
// the other station types 2 for 000002's line and stands in its editor; this station lowers
// 000001's line to 1 and saves. Only what this station typed is written: 000002 keeps its 6
// (the other station's 2 stays its own unsaved edit) and the card holds 1 + 6.
TEST_F(Orders3GoodsReservations, AnotherStationsUnsavedLineIsNotWrittenWithOurs) {
    card("A");
    order("000001", {{"A", 4}});
    order("000002", {{"A", 6}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    ASSERT_EQ(on_card("A"), 10);
    operator_level(5);
    set("p_query", Value(1.0));
    db::areas().close_all();
    zel_test::StationAtQuestion station([&](zel_test::StationAtQuestion& st) {
        open_tables(false);
        if (!on_a() || !st.stand()) return 5;
        keys()
            .keys({term::K_ENTER, term::K_SPACE, term::K_CTRL_W})
            .keys({term::K_DOWN, term::K_ENTER})
            .type("2")
            .key(term::K_ENTER)
            .action([&] { st.at_question("Rezerwacja"); })
            .key(term::K_ESC);
        orders::ed_blok_zam();
        return keys().pending() == 0 ? 0 : 6;
    });
    ASSERT_TRUE(station.started());
    open_tables();
    ASSERT_TRUE(station.asked());
    ASSERT_TRUE(on_a());
    bool typed = false;
    keys()
        .keys({term::K_ENTER, term::K_SPACE, term::K_CTRL_W})
        .action([&] { typed = station.answer() && station.asked(); })
        .key(term::K_ENTER)
        .type("1")
        .key(term::K_ENTER)
        .key(term::K_CTRL_W);
    orders::ed_blok_zam();
    EXPECT_TRUE(typed);
    EXPECT_TRUE(station.answer());
    const int status = station.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(keys().pending(), 0U);
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 1, 1}}));
    EXPECT_EQ(records("000002")[0].il_blok, 6);
    EXPECT_EQ(on_card("A"), 7);
    EXPECT_EQ(held("A"), 7);
}

TEST_F(Orders3GoodsReservations, ReservedQuantityColumnOfAnOrderLine) {
    card("A");
    order("000001", {{"A", 2.5}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    db::WorkArea& p = area("pozycje");
    p.set_order(1);
    ASSERT_TRUE(p.seek(Value("00011000001")));
    EXPECT_EQ(orders::daj_rez_poz(), "       2.50");
    db::_close_set("ZAMOW");
    EXPECT_EQ(orders::daj_rez_poz(), std::string(11, ' '));
}

}  // namespace

namespace {

// The goods item's edited reservations are written only when every order header and record
// that changes could be held: a header held by another station writes nothing, and once it is
// free the records and the card move by the same amount.
TEST_F(Orders3GoodsReservations, EditedReservationsWrittenAllOrNothing) {
    card("A");
    order("000001", {{"A", 4}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    const uint32_t h2 = order("000002", {{"A", 6}});
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    ASSERT_EQ(on_card("A"), 10);
    // both orders' reservations lowered in an edit (new_blok), not yet written
    {
        db::WorkArea& z = area("zamow");
        db::AreaGuard g(z.number());
        for (z.go_top(); !z.eof(); z.skip()) {
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(z, "new_blok", Value(db::field_num(z, "il_blok") - 1));
            z.table().flush_record();
            db::_db_unlock(0);
        }
    }
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(up[0]);
        close(down[1]);
        char c = 'n';
        try {
            db::areas().close_all();
            open_tables(false);
            db::WorkArea& n = area("naglowek");
            db::AreaGuard g(n.number());
            n.go_to(h2);
            if (db::semaf_t(true)) c = 'y';
        } catch (...) {
        }
        if (write(up[1], &c, 1) != 1 || read(down[0], &c, 1) < 0) _exit(1);
        _exit(0);
    }
    close(up[1]);
    close(down[0]);
    char c = 'n';
    ASSERT_EQ(read(up[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // the editor takes the lowered reservations over and is left with saving
    keys().keys({term::K_ENTER, term::K_CTRL_W, term::K_ENTER});
    EXPECT_FALSE(orders::zap_rez_tow(Value(), true));
    EXPECT_EQ(on_card("A"), 10);
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 4, 3}}));
    EXPECT_EQ(records("000002"), (std::vector<Rec>{{1, 6, 6, 5}}));
    close(down[1]);
    waitpid(pid, nullptr, 0);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    keys().keys({term::K_ENTER, term::K_CTRL_W, term::K_ENTER});
    EXPECT_TRUE(orders::zap_rez_tow(Value(), false));
    EXPECT_EQ(on_card("A"), 8);
    EXPECT_FALSE(flag("A"));
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 3, 3}}));
    EXPECT_EQ(records("000002"), (std::vector<Rec>{{1, 6, 5, 5}}));
}

}  // namespace

namespace {

class Orders3GoodsReservationsBetweenPasses : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        platform::suite::clear_operator();  // the orders saved without their editor
    }
};

// Another station's change of a reservation record of the same goods item, made between the
// pass that locks and the pass that writes (at the first point written): the new reserved
// quantity its editor left on order 000002's record, or a record its order save appended.
struct OtherStation {
    ReservationsTest& t;
    bool append = false;
    bool done = false;
    void operator()() {
        if (done) return;
        done = true;
        db::WorkArea& z = *db::areas().find("zamow");
        db::KeepArea keep(&z);
        if (append) {
            ASSERT_TRUE(z.append_blank());
            db::put_field(z, "zaklad", Value("1"));
            db::put_field(z, "odnosnik", Value("000003"));
            db::put_field(z, "nr_poz", Value("    1"));
            db::put_field(z, "material", Value("A"));
            db::put_field(z, "magazyn", Value(1.0, 3, 0));
            db::put_field(z, "cena", Value(5.0, 13, 2));
            db::put_field(z, "il_zamow", Value(2.0));
            db::put_field(z, "il_blok", Value(2.0));
            db::put_field(z, "new_blok", Value(2.0));
            db::put_field(z, "dokument", Value("ZO "));  // after the records written first
            db::put_field(z, "nr_dowodu", Value("ZO/000003"));
        } else {
            z.set_order(1);
            ASSERT_TRUE(z.seek(Value("1000002"), true));
            ASSERT_TRUE(z.table().lock_record(z.recno()));
            db::put_field(z, "new_blok", Value(2.0));
        }
        z.table().flush_record();
        z.table().unlock_record(z.recno());
    }
};

TEST_F(Orders3GoodsReservationsBetweenPasses, WrittenGoodsItemLeavesTheOtherStationsRecord) {
    card("A");
    order("000001", {{"A", 4}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    order("000002", {{"A", 6}});
    ASSERT_TRUE(orders::errorplik("000002", true, false));
    {
        db::WorkArea& z = area("zamow");
        db::AreaGuard g(z.number());
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value("1000001"), true));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(z, "new_blok", Value(3.0));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    OtherStation other{*this};
    orders::set_reservation_point_hook([&] { other(); });
    keys().keys({term::K_ENTER, term::K_CTRL_W, term::K_ENTER});
    EXPECT_TRUE(orders::zap_rez_tow(Value(), true));
    orders::set_reservation_point_hook({});
    EXPECT_TRUE(other.done);
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 3, 3}}));
    EXPECT_EQ(records("000002"), (std::vector<Rec>{{1, 6, 6, 2}}));  // still its editor's
    EXPECT_EQ(on_card("A"), 9);
    EXPECT_DOUBLE_EQ(on_card("A"), held("A"));
}

TEST_F(Orders3GoodsReservationsBetweenPasses, ZeroedGoodsItemLeavesTheAppendedRecord) {
    card("A");
    order("000001", {{"A", 4}});
    ASSERT_TRUE(orders::errorplik("000001", true, false));
    db::WorkArea& m = area("stan_mag");
    m.set_order(stock::kOrderGoodsPriceWh);
    ASSERT_TRUE(m.seek(Value(stock::card_key("A", 5, 1))));
    OtherStation other{*this, true};
    orders::set_reservation_point_hook([&] { other(); });
    double left = -1;
    EXPECT_TRUE(orders::zeruj_rezerwacje(left));
    orders::set_reservation_point_hook({});
    EXPECT_TRUE(other.done);
    EXPECT_EQ(records("000001"), (std::vector<Rec>{{1, 4, 0, 0}}));
    EXPECT_EQ(records("000003"), (std::vector<Rec>{{1, 2, 2, 2}}));
    EXPECT_EQ(left, 2);
}

}  // namespace
