// Orders around the sales save, through WRITE_ALL and the journal: an order saved by the sales
// editor reserves its goods afterwards (its reservation records and the goods cards), and an
// invoice made from orders gives the reservations of every order it names back, marks the orders
// realised and writes its own line into their descriptions. An order named in the list but
// without a line in the invoice, or an invoice that does not realise its orders, changes only
// what it should.
#include <map>
#include <string>

#include "orders/orders.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "sales/driver/driver.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "sales/services/services.h"
#include "tests/sales/driver/driver_fixture.h"

namespace {

using driver_testing::DriverSave;
using driver_testing::Line;
using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class Stest4SourceOrders : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        // an operator who may not change reservations: an order's save reserves without the
        // reservation editor
        platform::suite::Operator op;
        op.numer = 7;
        op.nazwisko = "Kowalski";
        op.uprawn = 2;
        platform::suite::set_operator(op, {});
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zm ")},
                         {"nazwa_dok", Value("Zamowienie od odbiorcy")},
                         {"oper_kier", Value("-")},
                         {"magazyn", Value("7")}});
    }
    // A stored order header with its reservation records {goods, reserved quantity}; the goods
    // cards carry the reservations.
    void stored_order(const std::string& odn,
                      std::initializer_list<std::pair<const char*, double>> reserved) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value("Zm ")},
                         {"odnosnik", Value(odn)},
                         {"nr_dowodu", Value("ZAM " + odn)},
                         {"data_dok", Value(platform::make_date(2024, 3, 1))},
                         {"status", Value(1)}});
        ASSERT_TRUE(db::_open_set("ZAMOW", "S"));
        int nr = 0;
        for (const auto& [mat, q] : reserved) {
            add("zamow", {{"zaklad", Value("1")},
                          {"odnosnik", Value(odn)},
                          {"nr_poz", Value(platform::str(++nr, 5))},
                          {"material", Value(mat)},
                          {"magazyn", Value(1)},
                          {"cena", Value(0)},
                          {"il_zamow", Value(q)},
                          {"il_blok", Value(q)}});
            const uint32_t c = card_of(mat);
            change(c, {{"rezerwacja", Value(num(c, "rezerwacja") + q)}});
        }
        db::_close_set("ZAMOW");
    }
    // An order of A 3 and B 2 saved through the sales save; its reference, empty when the save
    // failed.
    std::string saved_order() {
        begin(1, "Zm ");
        mv::assign("czy_zamowienie", Value(true));
        mv::assign("no_stany", Value(true));
        lines({{"A", 3}, {"B", 2}});
        if (!save()) return {};
        const std::string order = mv::text("_odnosnik");
        state_.reset();
        return order;
    }
    uint32_t card_of(const char* mat) { return records("11", mat, 1).front().recno; }
    double card_reserved(const char* mat) { return num(card_of(mat), "rezerwacja"); }
    // The reserved quantity of the order per goods, from its reservation records.
    std::map<std::string, double> order_reserved(const std::string& odn) {
        std::map<std::string, double> out;
        EXPECT_TRUE(db::_open_set("ZAMOW", "S"));
        db::WorkArea& z = area("zamow");
        for (uint32_t r = 1; r <= z.table().record_count(); ++r) {
            z.go_to(r);
            if (!z.table().deleted() && db::field_text(z, "odnosnik") == odn)
                out[platform::alltrim(db::field_text(z, "material"))] +=
                    db::field_num(z, "il_blok");
        }
        db::_close_set("ZAMOW");
        return out;
    }
    db::WorkArea& header_of(const std::string& odn) {
        db::WorkArea& n = area("naglowek");
        for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
            n.go_to(r);
            if (!n.table().deleted() && db::field_text(n, "odnosnik") == odn) return n;
        }
        ADD_FAILURE() << "no header " << odn;
        return n;
    }
    // An invoice of the lines, each {goods, quantity, order it came from} and realising the line
    // of that order with its own number, naming the orders in the source-document list; zam_real
    // as the item editor left it.
    bool invoice_from(const std::string& list,
                      std::initializer_list<std::tuple<const char*, double, std::string>> ls,
                      bool zam_real = true) {
        area("tymczas").table().zap();
        begin();
        sales::s_doki(Value(list));
        mv::assign("zam_real", Value(zam_real));
        std::vector<Line> plain;
        for (const auto& [mat, q, from] : ls) plain.push_back({mat, q});
        lines(plain);
        db::WorkArea& t = area("tymczas");
        uint32_t r = 0;
        for (const auto& [mat, q, from] : ls) {
            t.go_to(++r);
            db::put_field(t, "zamodn", Value(from));
            db::put_field(t, "zampoz", Value(platform::str(r, 5)));
        }
        const bool ok = save();
        sales::s_doki(Value(""));
        return ok;
    }
    // How many times the saved invoice's line stands in the description of the header.
    int described(const std::string& odn) {
        const std::string line = "Fa  " + platform::padr(mv::text("text_dowodu"), 50) + " ";
        const std::string opis = db::field_text(header_of(odn), "opis");
        int n = 0;
        for (size_t at = opis.find(line); at != std::string::npos; at = opis.find(line, at + 1))
            ++n;
        return n;
    }
};

// An order written by the sales save moves no stock; its reservations are written afterwards.
// An invoice made from it for part of the goods gives back every reservation of the order, on
// its records and on the goods cards, and marks the order realised.
TEST_F(Stest4SourceOrders, AnOrderReservesItsGoodsAndAnInvoiceFromItGivesEveryReservationBack) {
    const std::string order = saved_order();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(on_hand("A"), 10);
    EXPECT_EQ(on_hand("B"), 5);
    EXPECT_EQ(order_reserved(order), (std::map<std::string, double>{{"A", 3}, {"B", 2}}));
    EXPECT_EQ(card_reserved("A"), 3);
    EXPECT_EQ(card_reserved("B"), 2);

    ASSERT_TRUE(invoice_from("?" + order, {{"A", 2, order}}));
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(on_hand("B"), 5);
    EXPECT_EQ(order_reserved(order), (std::map<std::string, double>{{"A", 0}, {"B", 0}}));
    EXPECT_EQ(card_reserved("A"), 0);
    EXPECT_EQ(card_reserved("B"), 0);
    EXPECT_EQ(db::field_num(header_of(order), "status"), 3);
    EXPECT_EQ(described(order), 1);
    EXPECT_FALSE(journal_left());
}

// The orders a saved invoice names: only an order with a line in the invoice is touched; without
// the realisation mark the reservations go but the status stays; an order named twice is
// described twice and released once.
TEST_F(Stest4SourceOrders, OnlyTheOrdersWithLinesInTheInvoiceAreReleasedRealisedAndDescribed) {
    struct Case {
        const char* name;
        bool second_named;  // the second order in the list
        bool first_twice;   // the first order named twice
        bool zam_real;
        int first_status, first_described;
    };
    const Case cases[] = {
        {"two orders, lines of the first", true, false, true, 3, 1},
        {"not realised", false, false, false, 1, 1},
        {"named twice", false, true, true, 3, 2},
    };
    // Every order stands before the first invoice, so no invoice takes an order's reference.
    auto first_of = [](int n) { return platform::str(900 + 2 * n, 6); };
    auto second_of = [](int n) { return platform::str(901 + 2 * n, 6); };
    for (int n = 0; n < 3; ++n) {
        stored_order(first_of(n), {{"A", 2}});
        stored_order(second_of(n), {{"B", 1}});
    }
    ASSERT_EQ(card_reserved("A"), 6);
    ASSERT_EQ(card_reserved("B"), 3);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = first_of(n), second = second_of(n);
        ++n;
        const double a_before = card_reserved("A");
        std::string list = "?" + first;
        if (c.first_twice) list += "?" + first;
        if (c.second_named) list += "?" + second;
        ASSERT_TRUE(invoice_from(list, {{"A", 2, first}}, c.zam_real));
        EXPECT_EQ(order_reserved(first), (std::map<std::string, double>{{"A", 0}}));
        EXPECT_EQ(card_reserved("A"), a_before - 2);
        EXPECT_EQ(db::field_num(header_of(first), "status"), c.first_status);
        EXPECT_EQ(described(first), c.first_described);
        // The second order has no line in the invoice: left as it was.
        EXPECT_EQ(order_reserved(second), (std::map<std::string, double>{{"B", 1}}));
        EXPECT_EQ(card_reserved("B"), 3);
        EXPECT_EQ(db::field_num(header_of(second), "status"), 1);
        EXPECT_EQ(described(second), 0);
        state_.reset();
    }
}

// An advance chain made from two orders: the chain's first document names both in its
// description. The chain's document that moves the stock realises both orders and gives both
// reservations back.
TEST_F(Stest4SourceOrders, TheStockMovingDocumentOfAChainRealisesEveryOrderBehindIt) {
    stored_order("000791", {{"A", 2}});
    stored_order("000792", {{"B", 1}});
    ASSERT_EQ(card_reserved("A"), 2);
    ASSERT_EQ(card_reserved("B"), 1);
    std::string opis;
    for (const char* odn : {"000791", "000792"})
        opis += "Zm  " + platform::padr(std::string("ZAM ") + odn, 50) + " " +
                platform::dtoc(platform::make_date(2024, 3, 1)) + "\r\n";
    const uint32_t first = add("naglowek", {{"przeds", Value("0001")},
                                            {"zaklad", Value("1")},
                                            {"odnosnik", Value("000795")},
                                            {"dokument", Value("Fa ")},
                                            {"nr_dowodu", Value("FZ 1")},
                                            {"data_dok", Value(platform::make_date(2024, 3, 2))},
                                            {"odn_poprz", Value(platform::str(-1, 6))},
                                            {"odn_nast", Value("")},
                                            {"czy_nic", Value(true)},
                                            {"wtorny", Value(2)},
                                            {"opis", Value::memo(opis)},
                                            {"wartosc", Value(100)},
                                            {"kw_podatku", Value(23)}});
    area("naglowek").set_order(3);
    EXPECT_EQ(sales::f_daj_zamow(first), "?000791?000792");

    begin();
    mv::assign("f_zalicz", Value(true));
    mv::assign("rek_num", Value(static_cast<double>(first)));
    mv::assign("zam_real", Value(true));
    mv::assign("_czy_vat", Value(false));
    mv::assign("mozna_zmienic", Value(true));
    lines({{"A", 2, 60}, {"B", 1, 30}});
    // The goods are worth 184.50; the first advance paid 123 of it, this invoice the rest.
    mv::assign("PTUZalPop", Value::array());
    platform::suite::getsetptu_set(Value("ALL"), 3, 0);
    platform::suite::getsetptu_set(Value("S"), 1, 150);
    platform::suite::getsetptu_set(Value("S"), 2, 34.5);
    platform::suite::getsetptu_set(Value("S"), 3, 184.5);
    db::WorkArea& t = area("tymczas");
    t.go_top();
    db::put_field(t, "zamodn", Value("000791"));
    t.skip();
    db::put_field(t, "zamodn", Value("000792"));
    // The payment window's fields.
    for (int i = 0; i < 4; ++i) keys().key(platform::term::K_ENTER);
    ASSERT_TRUE(save());
    EXPECT_EQ(keys().pending(), 0u);
    sales::s_doki(Value(""));
    for (const char* odn : {"000791", "000792"}) {
        SCOPED_TRACE(odn);
        EXPECT_EQ(db::field_num(header_of(odn), "status"), 3);
    }
    EXPECT_EQ(order_reserved("000791"), (std::map<std::string, double>{{"A", 0}}));
    EXPECT_EQ(order_reserved("000792"), (std::map<std::string, double>{{"B", 0}}));
    EXPECT_EQ(card_reserved("A"), 0);
    EXPECT_EQ(card_reserved("B"), 0);
    EXPECT_FALSE(journal_left());
}

// What an invoice left of its order becomes a follow-up order of the same customer: the item
// editor's check after the save finds the unrealised quantities, the driver's next pass makes
// them an order (its item stage values the lines again and the operator saves from the end
// menu), and the save of that order reserves exactly what is still to be delivered.
TEST_F(Stest4SourceOrders, WhatAnInvoiceLeftOfItsOrderIsReservedAgainByTheFollowUpOrder) {
    ASSERT_TRUE(db::_open_set("KONTRAHE", ""));
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("     1")}, {"skrot", Value("KLIENT")}});
    const std::string order = saved_order();
    ASSERT_FALSE(order.empty());
    // The invoice takes 2 of the 3 A ordered (line 1 of the order) and none of B.
    ASSERT_TRUE(invoice_from("?" + order, {{"A", 2, order}}));
    ASSERT_TRUE(orders::zrobzamwtorne("?" + order, false));
    state_.reset();

    // The driver's next pass: a new order of the same customer from the work table's lines.
    begin(1, "Zm ");
    mv::assign("czy_zamowienie", Value(true));
    mv::assign("no_stany", Value(true));
    mv::assign("czy_zam_wtorne", Value(true));
    mv::assign("nSeryjny", Value(0));
    for (const char* v : {"nKolektor", "cPlikWHOKNA", "cStcNrZlec", "dStcData", "opisbledu"})
        if (!mv::find(v)) state_->declare(v, Value());
    // The order opens on its lines, waiting for a key: the end menu's "save" without printout.
    keys().key(platform::term::K_CTRL_W).key(platform::term::K_DOWN).key(platform::term::K_ENTER);
    try {
        EXPECT_TRUE(sales::run_dbedit());
    } catch (const platform::term::ScriptEnded&) {
        FAIL() << "the script ended on this screen:\n" << platform::term::screen_text();
    }
    EXPECT_EQ(keys().pending(), 0u);
    const std::string follow_up = mv::text("_odnosnik");
    ASSERT_NE(follow_up, order);
    EXPECT_EQ(db::field_text(header_of(follow_up), "dokument"), "Zm ");
    EXPECT_EQ(order_reserved(follow_up), (std::map<std::string, double>{{"A", 1}, {"B", 2}}));
    EXPECT_EQ(order_reserved(order), (std::map<std::string, double>{{"A", 0}, {"B", 0}}));
    EXPECT_EQ(card_reserved("A"), 1);
    EXPECT_EQ(card_reserved("B"), 2);
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(on_hand("B"), 5);
    // The invoiced order stays realised; the follow-up order of a customer without a credit
    // limit is admitted for realisation.
    EXPECT_EQ(db::field_num(header_of(order), "status"), 3);
    EXPECT_EQ(db::field_num(header_of(follow_up), "status"), 2);
}

// An order edited and saved again: its reservations are written anew from its lines, so the goods
// cards hold what the order now asks for, and a line taken off gives its reservation back.
TEST_F(Stest4SourceOrders, AnEditedOrderReservesWhatItsLinesNowAsk) {
    const std::string order = saved_order();
    ASSERT_FALSE(order.empty());
    ASSERT_EQ(card_reserved("A"), 3);

    // The order opened again as the orders register opens it for an edit.
    area("tymczas").table().zap();
    db::WorkArea& n = header_of(order);
    const uint32_t rec = n.recno();
    db::areas().select_area(n.number());
    n.go_to(rec);
    state_ = std::make_unique<mv::PrivateScope>();
    sales::declare_state(*state_, 205);
    for (const auto& [name, v] :
         std::initializer_list<std::pair<const char*, Value>>{{"_faktura", Value(3)},
                                                              {"nSeryjny", Value(0)},
                                                              {"cOdnSer", Value()},
                                                              {"aLustrzane", Value()},
                                                              {"ujemna_sprz", Value(1)},
                                                              {"czy_magazyn", Value(false)},
                                                              {"bylo_f10", Value(true)}})
        state_->declare(name, v);
    for (const char* f : {"czy_fakt", "czy_edycja", "czy_zamowienie", "no_stany"})
        mv::assign(f, Value(true));
    for (const char* f : {"czy_opak", "czy_parag", "czy_kasa"}) mv::assign(f, Value(false));
    mv::assign("_typ", Value("rozchod"));
    mv::assign("sp_zamfakt", Value(0));
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    // A down to 1, B taken off.
    db::WorkArea& t = area("tymczas");
    db::areas().select_area(t.number());
    for (t.go_top(); !t.eof(); t.skip()) {
        const std::string mat = platform::alltrim(db::field_text(t, "material"));
        if (mat == "A") {
            db::put_field(t, "ilosc", Value(1));
            sales::_oblicz(Value(5));
        } else {
            t.delete_record();
        }
    }
    sales::daj_wart_vat(sales::totals_kind());
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), Value()));
    state_.reset();
    EXPECT_EQ(order_reserved(order), (std::map<std::string, double>{{"A", 1}}));
    EXPECT_EQ(card_reserved("A"), 1);
    EXPECT_EQ(card_reserved("B"), 0);
    EXPECT_EQ(on_hand("A"), 10);
    EXPECT_FALSE(journal_left());
}

}  // namespace
