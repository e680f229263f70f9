// The ordered-goods statement run as the order menu starts it: the orders of a kind chosen in
// the selection generator, their item quantities summed per goods code, price and warehouse,
// and the sums printed through the report generator to a file with each row's goods card.
#include <filesystem>
#include <map>
#include <sstream>

#include "orders/register/register.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/fs/files.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "tests/orders/reservations/reservations_fixture.h"

namespace {

using namespace platform;
using reservations_testing::ReservationsTest;

class Orders4GoodsStatement : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
        operator_level(1);
    }
    void TearDown() override {
        tk::set_report_folder("");
        ReservationsTest::TearDown();
    }
    // A header's kind and its current mark.
    void edit_header(uint32_t h, const char* dokument, bool aktualny) {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(h);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "dokument", Value(dokument));
        db::put_field(n, "aktualny", Value(aktualny));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    // The item numbers of an order moved up by one (its items no longer start at 1).
    void renumber_from_two(const std::string& odnosnik) {
        db::WorkArea& p = area("pozycje");
        db::AreaGuard g(p.number());
        p.set_order(0);
        for (p.go_top(); !p.eof(); p.skip()) {
            if (db::field_text(p, "odnosnik") != odnosnik) continue;
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(p, "nr_poz", Value(str(val(db::field_text(p, "nr_poz")) + 1, 5, 0)));
            p.table().flush_record();
            db::_db_unlock(0);
        }
    }
    // The statement of kind ZO run at once, its printout to a file; the printed rows whose
    // first cell is a goods code, the printed cells of each.
    std::map<std::string, std::vector<std::vector<std::string>>> run(const char* answer = nullptr) {
        keys().key(term::K_CTRL_W);
        if (answer) keys().type(answer);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        keys().key(term::K_F10);
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("tow.txt");
        keys().key(term::K_ENTER);
        EXPECT_TRUE(expr::eval_text("DR_TOW_ZAM(\"ZO\")").as_log());
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending()) term::inkey(0);
        std::string got;
        fs::readfile(dir + "/tow.txt", got);
        std::filesystem::remove(dir + "/tow.txt");
        std::map<std::string, std::vector<std::vector<std::string>>> out;
        std::istringstream lines(got);
        for (std::string l; std::getline(lines, l);) {
            std::istringstream in(l);
            std::vector<std::string> c;
            for (std::string x; in >> x;) c.push_back(x);
            if (c.size() >= 5 && (c[0] == "A" || c[0] == "B")) out[c[0]].push_back(c);
        }
        return out;
    }
    // Two runs in one call of the statement, each answering the question about the order
    // without item 1, then the printout; its rows by goods code.
    std::map<std::string, size_t> run_twice(const char* first, const char* second) {
        keys().key(term::K_CTRL_W).type(first);
        keys().pause().key(term::K_CTRL_W).type(second);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the runs
        keys().key(term::K_F10);
        keys().key(term::K_DOWN).key(term::K_DOWN).key(term::K_ENTER).type("tow.txt");
        keys().key(term::K_ENTER);
        EXPECT_TRUE(expr::eval_text("DR_TOW_ZAM(\"ZO\")").as_log());
        EXPECT_EQ(keys().pending(), 0u);
        while (keys().pending()) term::inkey(0);
        std::string got;
        fs::readfile(dir + "/tow.txt", got);
        std::filesystem::remove(dir + "/tow.txt");
        std::map<std::string, size_t> out;
        std::istringstream lines(got);
        for (std::string l; std::getline(lines, l);) {
            std::istringstream in(l);
            std::vector<std::string> c;
            for (std::string x; in >> x;) c.push_back(x);
            if (c.size() >= 6 && (c[0] == "A" || c[0] == "B")) ++out[c[0]];
        }
        return out;
    }
    // No work table of the statement is left open or on disk.
    void no_work_table_left() {
        EXPECT_FALSE(db::_test_open("zam_tow"));
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            EXPECT_FALSE(name.size() > 5 && name.substr(name.size() - 5) == "u.dbf") << name;
        }
    }
};

// A ordered twice on one order and once more on another at 5.00 gives one row of 9; A at 7.00
// is a row of its own priced from its own card; an order of another kind and an order no longer
// current add nothing. Printed: code, name, purchase price, warehouse, quantity, unit.
TEST_F(Orders4GoodsStatement, QuantitiesSummedPerGoodsPriceAndWarehouse) {
    card("A", 100, 0, true, 5);
    card("A", 100, 0, true, 7);
    card("B", 100, 0, true, 5);
    edit_header(order("000001", {{"A", 2}, {"A", 3}, {"B", 1}}), "ZO ", true);
    edit_header(order("000002", {{"A", 4}, {"A", 1, 7}}), "ZO ", true);
    edit_header(order("000003", {{"A", 50}, {"B", 50}}), "ZX ", true);
    edit_header(order("000004", {{"A", 70}, {"B", 70}}), "ZO ", false);
    area("naglowek").set_order(3);
    auto rows = run();
    EXPECT_EQ(area("naglowek").order_number(), 3);
    ASSERT_EQ(rows["A"].size(), 2u);
    ASSERT_EQ(rows["B"].size(), 1u);
    std::map<std::string, double> a_by_price;
    for (const auto& r : rows["A"]) {
        EXPECT_EQ(r[1] + " " + r[2], "Towar A");
        EXPECT_EQ(r[4], "1");
        a_by_price[r[3]] = val(r[5]);
    }
    EXPECT_DOUBLE_EQ(a_by_price["5.00"], 9);
    EXPECT_DOUBLE_EQ(a_by_price["7.00"], 1);
    EXPECT_DOUBLE_EQ(val(rows["B"][0][5]), 1);
    no_work_table_left();
}

// A ordered 6 000 000 on one order and 5 000 000 on another at 5.00: its row sums 11 000 000,
// past one item's quantity, and the statement prints it whole with B's row after it.
TEST_F(Orders4GoodsStatement, ARowPastOneItemsQuantityIsHeldWhole) {
    card("A", 100, 0, true, 5);
    card("B", 100, 0, true, 5);
    edit_header(order("000001", {{"A", 6000000}, {"B", 1}}), "ZO ", true);
    edit_header(order("000002", {{"A", 5000000}}), "ZO ", true);
    auto rows = run();
    ASSERT_EQ(rows["A"].size(), 1u);
    ASSERT_EQ(rows["B"].size(), 1u);
    EXPECT_DOUBLE_EQ(val(rows["A"][0][5]), 11000000);
    EXPECT_DOUBLE_EQ(val(rows["B"][0][5]), 1);
    no_work_table_left();
}

// In the register with price history the goods card of a goods item and warehouse has no price
// of its own, while a line of an order to a supplier carries the purchase price it was ordered
// at: the row still prints the card's goods name beside the ordered quantity.
TEST_F(Orders4GoodsStatement, InTheRegisterWithPriceHistoryARowFindsItsCard) {
    set("sp_ceny", Value(false));
    card("A", 100, 0, true, 0);
    edit_header(order("000001", {{"A", 4, 6.5}, {"A", 2, 6.5}}), "ZO ", true);
    auto rows = run();
    ASSERT_EQ(rows["A"].size(), 1u);
    const auto& r = rows["A"][0];
    EXPECT_EQ(r[1] + " " + r[2], "Towar A");
    EXPECT_EQ(r[3], "1");
    EXPECT_DOUBLE_EQ(val(r[4]), 6);
    no_work_table_left();
}

// An order whose items do not start at number 1 is asked about: No goes on without it, Yes
// (the default) stops the run, so the orders after it add nothing.
TEST_F(Orders4GoodsStatement, OrderWithoutItemOneAsksWhetherToStop) {
    card("A", 100, 0, true, 5);
    card("B", 100, 0, true, 5);
    edit_header(order("000001", {{"A", 2}}), "ZO ", true);
    renumber_from_two("000001");
    edit_header(order("000002", {{"B", 3}}), "ZO ", true);
    struct Case {
        const char* answer;
        size_t a_rows, b_rows;
    } cases[] = {{"N", 0, 1}, {"T", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        auto rows = run(c.answer);
        EXPECT_EQ(rows["A"].size(), c.a_rows);
        EXPECT_EQ(rows["B"].size(), c.b_rows);
        no_work_table_left();
    }
}

// A run stopped at the question does not stop the next run of the same call: it asks again,
// and the answer no there adds the other order's goods.
TEST_F(Orders4GoodsStatement, ARunStoppedAtTheQuestionDoesNotStopTheNextOne) {
    card("A", 100, 0, true, 5);
    card("B", 100, 0, true, 5);
    edit_header(order("000001", {{"A", 2}}), "ZO ", true);
    renumber_from_two("000001");
    edit_header(order("000002", {{"B", 3}}), "ZO ", true);
    auto rows = run_twice("T", "N");
    EXPECT_EQ(rows["A"], 0u);
    EXPECT_EQ(rows["B"], 1u);
    no_work_table_left();
}

// The order list of the selection (F6) shows each order's own customer: the short name read
// for a row stays for the columns after it.
TEST_F(Orders4GoodsStatement, TheOrderListShowsEachOrdersOwnCustomer) {
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("K1")},
                     {"skrot", Value("KOWAL")},
                     {"nazwa", Value("Kowalski i syn")}});
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("K2")},
                     {"skrot", Value("NOWAK")},
                     {"nazwa", Value("Nowak hurt")}});
    card("A", 100, 0, true, 5);
    edit_header(order("000001", {{"A", 2}}), "ZO ", true);
    const uint32_t second = order("000002", {{"A", 3}});
    edit_header(second, "ZO ", true);
    {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(second);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(n, "kontrahent", Value("K2"));
        n.table().flush_record();
        db::_db_unlock(0);
    }
    area("kontrahe").go_bottom();
    area("kontrahe").skip(1);  // the customer table past its end, as nothing read it yet
    // The list panned to the order number and the customer's short name.
    std::string list;
    keys().key(term::K_F6).keys({term::K_RIGHT, term::K_RIGHT, term::K_RIGHT, term::K_RIGHT});
    keys().action([&] { list = term::screen_text(); }).key(term::K_ESC);
    keys().key(term::K_ESC).key(term::K_ESC);  // the selection, then the report of the goods
    expr::eval_text("DR_TOW_ZAM(\"ZO\")");
    EXPECT_EQ(keys().pending(), 0u);
    while (keys().pending()) term::inkey(0);
    auto row_of = [&](const std::string& nr) {
        const size_t at = list.find(nr);
        if (at == std::string::npos) return std::string();
        const size_t from = list.rfind('\n', at) + 1;
        return list.substr(from, list.find('\n', at) - from);
    };
    EXPECT_NE(row_of("ZO/000001").find("KOWAL"), std::string::npos) << list;
    EXPECT_NE(row_of("ZO/000002").find("NOWAK"), std::string::npos) << list;
    no_work_table_left();
}

}  // namespace
