// A substitute put into a line of a new purchase receipt (Ctrl+Y of the warehouse item browse)
// in the register with price history: the line takes the substitute's card with the price and
// quantity chosen, a lot at that price is created when missing, an entry that is no registered
// substitute is refused, and the F2 list of the substitute's purchase prices.
#include "goods/goods.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

namespace {

using namespace platform;
using reservations_testing::ReservationsTest;

class Orders3ReceiptSubstitute : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        ASSERT_TRUE(db::_open_set("ZAMIEN", ""));
        set("sp_ceny", Value(false));
        set("sp_zamien", Value(2.0));
        set("czy_edycja", Value(false));
        set("p_query", Value(1.0));
        set("sp_pict", Value("@!"));
        card("A", 0, 0, true, 0);  // the goods cards carry price 0 in this register
        card("B", 0, 0, true, 0);
        db::WorkArea& m = area("stan_mag");
        {
            db::AreaGuard g(m.number());
            m.go_bottom();
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(m, "vat_symbol", Value("2"));
            db::put_field(m, "grupa", Value("m"));
            db::put_field(m, "jm", Value("kg"));
            m.table().flush_record();
            db::_db_unlock(0);
        }
        add("zamien", {{"zaklad", Value("1")},
                       {"material", Value("A")},
                       {"cena", Value(0.0, 13, 2)},
                       {"magazyn", Value(1.0, 3, 0)},
                       {"zamiennik", Value("B")},
                       {"cen_zam", Value(0.0, 13, 2)},
                       {"mag_zam", Value(1.0, 3, 0)},
                       {"typ_zam", Value(0.0)}});
        // the receipt's line: 3 of A at 4.00, its first goods A
        add("tymczas", {{"material", Value("A")},
                        {"magazyn", Value(1.0, 3, 0)},
                        {"cena", Value(4.0, 13, 2)},
                        {"ilosc", Value(3.0)},
                        {"grupa", Value("t")},
                        {"jm", Value("szt")},
                        {"tzam_mat", Value("A")},
                        {"tzam_mag", Value(1.0, 3, 0)},
                        {"tzam_cena", Value(4.0, 13, 2)}});
        area("tymczas").go_top();
    }
    uint32_t lot(const char* material, double cena, double ilosc) {
        return add("stan_mag", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"filt", Value("0 ")},
                                {"material", Value(material)},
                                {"magazyn", Value(1.0, 3, 0)},
                                {"cena", Value(cena, 13, 2)},
                                {"ilosc", Value(ilosc, 13, 5)}});
    }
    std::string line(const char* field) {
        db::WorkArea& t = area("tymczas");
        t.go_top();
        return alltrim(db::field_value(t, field).as_str());
    }
    double line_num(const char* field) {
        db::WorkArea& t = area("tymczas");
        t.go_top();
        return db::field_num(t, field);
    }
    // The lots of the goods item, {price, quantity, vat_symbol} each.
    std::vector<std::pair<double, double>> lots(const char* material) {
        std::vector<std::pair<double, double>> out;
        db::WorkArea& m = area("stan_mag");
        db::KeepArea keep(&m);
        for (m.go_top(); !m.eof(); m.skip())
            if (db::field_text(m, "filt") == "0 " &&
                alltrim(db::field_text(m, "material")) == material)
                out.push_back({db::field_num(m, "cena"), db::field_num(m, "ilosc")});
        return out;
    }
    void drain() {
        while (keys().pending()) term::inkey(0);
    }
};

// The substitute typed, the price left and the quantity changed: with no lot of B at 4.00 one is
// made (zero quantities, the card's fields cleared) and the line takes B's card.
TEST_F(Orders3ReceiptSubstitute, SubstituteTakenAndItsLotMade) {
    lot("B", 7, 10);
    keys().type("B").key(term::K_ENTER).key(term::K_ENTER).type("5").key(term::K_CTRL_W);
    EXPECT_TRUE(goods::wpr_zam_zak());
    drain();
    EXPECT_EQ(line("material"), "B");
    EXPECT_EQ(line_num("cena"), 4);
    EXPECT_EQ(line_num("ilosc"), 5);
    EXPECT_EQ(line("vat_symbol"), "2");
    EXPECT_EQ(line("grupa"), "m");
    EXPECT_EQ(line("jm"), "kg");
    EXPECT_EQ(line("tzam_mat"), "A");  // the first goods stays named
    EXPECT_EQ(lots("B"), (std::vector<std::pair<double, double>>{{7, 10}, {4, 0}}));
    db::WorkArea& m = area("stan_mag");
    m.go_to(m.table().record_count());  // the lot appended
    EXPECT_EQ(db::field_text(m, "filt"), "0 ");
    EXPECT_EQ(alltrim(db::field_text(m, "jm")), "");
    EXPECT_EQ(db::field_text(m, "vat_symbol"), " ");

    // the same line again, at the price of the lot there: nothing more is written
    keys().type("B").key(term::K_ENTER).type("7").key(term::K_CTRL_W);
    EXPECT_TRUE(goods::wpr_zam_zak());
    drain();
    EXPECT_EQ(line_num("cena"), 7);
    EXPECT_EQ(lots("B").size(), 2u);
}

// The lot made for the substitute carries the change marks every new lot carries (the card's
// marks of an earlier exchange stay with the card), and the card is marked changed as every
// write of a card marks it.
TEST_F(Orders3ReceiptSubstitute, TheSubstitutesNewLotAndItsCardCarryTheChangeMarks) {
    db::WorkArea& m = area("stan_mag");
    uint32_t card_b = 0;
    for (m.go_top(); !m.eof(); m.skip())
        if (db::field_text(m, "filt") == "11" && alltrim(db::field_text(m, "material")) == "B")
            card_b = m.recno();
    ASSERT_NE(card_b, 0u);
    {
        db::AreaGuard g(m.number());
        m.go_to(card_b);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(m, "imp_status", Value(7.0));  // as another module's exchange left it
        db::put_field(m, "stat_kwar", Value("W"));
        m.table().flush_record();
        db::_db_unlock(0);
    }
    keys().type("B").key(term::K_ENTER).key(term::K_ENTER).type("5").key(term::K_CTRL_W);
    EXPECT_TRUE(goods::wpr_zam_zak());
    drain();
    m.go_to(m.table().record_count());  // the lot appended
    ASSERT_EQ(db::field_text(m, "filt"), "0 ");
    EXPECT_EQ(db::field_num(m, "imp_status"), 0);
    EXPECT_EQ(alltrim(db::field_text(m, "stat_kwar")), "");
    m.go_to(card_b);
    EXPECT_EQ(db::field_num(m, "imp_status"), db::get_import(false));
    EXPECT_EQ(alltrim(db::field_text(m, "stat_kwar")), "");
}

// The first goods kept in its own warehouse ends the form without a write; an entry that is no
// registered substitute is refused (its picker left with Esc) and Esc leaves the line as it was.
TEST_F(Orders3ReceiptSubstitute, FirstGoodsKeptOrUnknownGoodsRefused) {
    keys().key(term::K_CTRL_W);
    EXPECT_TRUE(goods::wpr_zam_zak());
    drain();
    EXPECT_EQ(line("material"), "A");
    EXPECT_TRUE(lots("A").empty());

    card("C", 0, 0, true, 0);
    keys().type("C").key(term::K_ENTER).key(term::K_ESC).key(term::K_ESC).key(term::K_ESC);
    EXPECT_FALSE(goods::wpr_zam_zak());
    drain();
    EXPECT_EQ(line("material"), "A");
    EXPECT_TRUE(lots("C").empty());
}

// A quantity of 0 is refused with its message and the form stays; left with Esc, the line keeps
// its goods and quantity (A, 3) and no lot of the substitute is made.
TEST_F(Orders3ReceiptSubstitute, AQuantityOfZeroIsRefused) {
    lot("B", 7, 10);
    std::string shown;
    keys().type("B").key(term::K_ENTER).key(term::K_ENTER).type("0").key(term::K_CTRL_W);
    keys().action([&] { shown = term::screen_text(); }).key(term::K_ENTER).key(term::K_ESC);
    EXPECT_FALSE(goods::wpr_zam_zak());
    drain();
    EXPECT_NE(shown.find("Ilość musi być większa od ZERA!"), std::string::npos) << shown;
    EXPECT_EQ(line("material"), "A");
    EXPECT_EQ(line_num("ilosc"), 3);
    EXPECT_EQ(lots("B"), (std::vector<std::pair<double, double>>{{7, 10}}));
}

// Not offered when substitutes are off, on an edited document or a line without its first goods.
TEST_F(Orders3ReceiptSubstitute, NotOfferedOutsideANewReceiptWithSubstitutes) {
    set("sp_zamien", Value(1.0));
    EXPECT_FALSE(goods::wpr_zam_zak());
    set("sp_zamien", Value(2.0));
    set("czy_edycja", Value(true));
    EXPECT_FALSE(goods::wpr_zam_zak());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(line("material"), "A");
}

// F2's purchase prices: the lots of price 0 never appear; one priced lot is taken without a
// list; with several, Esc and yes give 0, a row chosen gives its price; none without history.
TEST_F(Orders3ReceiptSubstitute, PurchasePriceList) {
    lot("B", 0, 4);
    lot("B", 6.5, 2);
    EXPECT_EQ(goods::ceny_zak("B", 1), 6.5);
    lot("B", 8, 1);
    keys().key(term::K_ESC).key('T');
    EXPECT_EQ(goods::ceny_zak("B", 1), 0);
    drain();
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_EQ(goods::ceny_zak("B", 1), 8);
    drain();
    keys().key(term::K_ENTER);
    EXPECT_EQ(goods::ceny_zak("X", 1), 0);  // no lot: the message
    drain();
    set("sp_ceny", Value(true));
    EXPECT_EQ(goods::ceny_zak("B", 1), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

// The list reads B's lots on an order of its own: the stock table comes back on the order and
// the record the editor had, whether the list was shown, passed over or had nothing to show.
TEST_F(Orders3ReceiptSubstitute, PurchasePriceListGivesBackTheStockTable) {
    lot("B", 6.5, 2);
    lot("B", 8, 1);
    db::WorkArea& m = area("stan_mag");
    m.set_order(1);
    m.go_top();
    const uint32_t rec = m.recno();
    keys().key(term::K_DOWN).key(term::K_ENTER);
    EXPECT_EQ(goods::ceny_zak("B", 1), 8);
    EXPECT_EQ(m.order_number(), 1);
    EXPECT_EQ(m.recno(), rec);
    keys().key(term::K_ENTER);
    EXPECT_EQ(goods::ceny_zak("X", 1), 0);
    EXPECT_EQ(m.order_number(), 1);
    EXPECT_EQ(m.recno(), rec);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
