// Goods identifiers, removal of a goods item's additional data, and the look-ups through which
// printouts and reports read the values.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "goods/adddata/goods_data.h"
#include "goods/labels/labels.h"
#include "platform/expr/routine_set.h"
#include "platform/term/keys.h"
#include "tests/goods/adddata/goods_data_fixture.h"

using namespace platform;
using goods_testing::Def;
using goods_testing::GoodsDataTest;

namespace {

class GoodsData : public GoodsDataTest {
  protected:
    // A child process, standing for another station, holds the semaphore of a MATERDOD record
    // until the returned guard ends.
    struct Holder {
        pid_t pid = 0;
        ~Holder() {
            if (pid > 0) {
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    };
    void hold_elsewhere(uint32_t recno, Holder& h) {
        int fd[2];
        ASSERT_EQ(pipe(fd), 0);
        db::areas().close_all();
        h.pid = fork();
        if (h.pid == 0) {
            enter_branch();
            db::_open_set("MATERDOD", "S");
            db::WorkArea* m = db::areas().find("materdod");
            db::areas().select_area(m->number());
            m->go_to(recno);
            char ok = db::semaf_t(true) ? '1' : '0';
            (void)!write(fd[1], &ok, 1);
            pause();
            _exit(0);
        }
        char ok = 0;
        ASSERT_EQ(read(fd[0], &ok, 1), 1);
        ASSERT_EQ(ok, '1');
        close(fd[0]);
        close(fd[1]);
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    }
};

TEST_F(GoodsData, NewIdentifierIsTheHighestPlusOneWhateverTheFilter) {
    db::WorkArea& s = area("stan_mag");
    EXPECT_EQ(goods::daj_id_new(), "");
    add_card("A", "      9");
    add_card("B", "     41");
    add_card("C", "     41", "0001", "2");  // another branch
    add_card("Z", "    900", "0002", "1");  // another enterprise
    db::areas().select_area(s.number());
    s.set_filter("material = 'A'");
    s.set_order(1);
    EXPECT_EQ(goods::daj_id_new(), "     42");
    EXPECT_EQ(s.filter_text(), "material = 'A'");
    EXPECT_EQ(s.order_number(), 1);
    // The first card of a branch, written as the creators write it (identifier still blank).
    memvar::assign("p_zkld", Value("3"));
    add_card("N", "", "0001", "3");
    EXPECT_EQ(goods::daj_id_new(), "      1");
}

TEST_F(GoodsData, RemovalTakesAllRowsOfTheItemOrNone) {
    add_goods_value("1", "5", 1, "C", 10, 0, "a");
    const uint32_t held = add_goods_value("1", "5", 2, "C", 10, 0, "b");
    add_goods_value("1", "5", 3, "C", 10, 0, "c");
    add_goods_value("2", "5", 1, "C", 10, 0, "other branch");
    add_goods_value("1", "6", 1, "C", 10, 0, "other goods");
    {
        Holder h;
        hold_elsewhere(held, h);
        EXPECT_FALSE(goods::del_mat_dod("      5"));
        EXPECT_EQ(rows("materdod", {"id_mater"}).size(), 5u);
    }
    EXPECT_TRUE(goods::del_mat_dod("      5"));
    auto left = rows("materdod", {"zaklad", "id_mater"});
    ASSERT_EQ(left.size(), 2u);
    EXPECT_TRUE(goods::del_mat_dod("     77"));  // nothing to remove
}

TEST_F(GoodsData, LookUpOfOneValue) {
    add_unit(3, "szt");
    add_card("A", "      1");
    const uint32_t card_b = add_card("B", "      2");
    add_goods_value("1", "1", 7, "N", 8, 2, "12.5");
    add_goods_value("1", "1", 8, "B", 6, 0, "     3");
    add_goods_value("1", "1", 9, "S", 20, 0, "RED");
    add_goods_value("1", "1", 10, "C", 10, 0, "text");
    db::WorkArea& s = area("stan_mag");
    db::areas().select_area(s.number());
    s.go_to(card_b);
    struct Case {
        double nr;
        Value expect;
        const char* id;
        double len;
    } cases[] = {
        {7, Value(12.5), "", 8},
        {8, Value("szt"), "3", 6},
        {9, Value(padr("RED", 20)), "RED", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nr);
        Value id("x"), len(-1), dec(-1);
        Value v = goods::matdoddane(Value(c.nr), Value("A"), Value(1), Value(), id, len, dec);
        EXPECT_EQ(v.valtype(), c.expect.valtype());
        if (v.is_num()) {
            EXPECT_DOUBLE_EQ(v.num(), c.expect.num());
        }
        if (v.is_char()) {
            EXPECT_EQ(v.str(), c.expect.str());
        }
        EXPECT_EQ(id.str(), c.id);
        EXPECT_EQ(len.num(), c.len);
        EXPECT_EQ(s.recno(), card_b);  // STAN_MAG stays where it was
    }
    // The current card (B) has no values: no value without the table, the empty one with it.
    Value id, len(-1), dec(-1);
    EXPECT_TRUE(goods::matdoddane(Value(7), {}, {}, {}, id, len, dec).is_nil());
    EXPECT_EQ(len.num(), -1);
    write_definitions("MD", {{"Waga", 1, 8, 2, 7}, {"J", 5, 6, 0, 8, "jm"}, {"D", 3, 10, 0, 11}});
    ASSERT_TRUE(goods::ini_tab_ddane("0001", "1"));
    EXPECT_DOUBLE_EQ(goods::matdoddane(Value(7), {}, {}, {}, id, len, dec).num(), 0);
    EXPECT_EQ(goods::matdoddane(Value(8), {}, {}, {}, id, len, dec).str(), std::string(10, ' '));
    EXPECT_TRUE(goods::matdoddane(Value(11), {}, {}, {}, id, len, dec).is_date());
    goods::rel_tab_ddane();
    EXPECT_EQ(memvar::find("aParDodDane"), nullptr);
}

// Without price history the goods card carries the price 0 in its key, whatever price the
// caller names; a unit column without a value shows ten blanks; the column variant for
// analytic rows reads the values of the row's goods card and leaves STAN_MAG as it was.
TEST_F(GoodsData, LookUpsByGoodsCardAndForAnalyticRows) {
    Value* sp = memvar::find("sp_ceny");
    const Value kept = sp ? *sp : Value();
    memvar::declare_public("sp_ceny") = Value(false);
    add_card("A", "      1");
    const uint32_t card_b = add_card("B", "      2");
    const uint32_t lot = append("stan_mag", [](db::WorkArea& w) {
        db::put_field(w, "przeds", Value("0001"));
        db::put_field(w, "zaklad", Value("1"));
        db::put_field(w, "filt", Value("0 "));
        db::put_field(w, "material", Value("A"));
        db::put_field(w, "magazyn", Value(1));
        db::put_field(w, "cena", Value(3.5));
    });
    add_goods_value("1", "1", 7, "N", 8, 2, "12.5");
    db::WorkArea& s = area("stan_mag");
    db::areas().select_area(s.number());
    s.go_to(card_b);
    Value id, len(-1), dec(-1);
    EXPECT_DOUBLE_EQ(
        goods::matdoddane(Value(7), Value("A"), Value(1), Value(9.99), id, len, dec).as_num(-1),
        12.5);
    memvar::PrivateScope scope;
    scope.declare("aDoddane",
                  Value::array({Value::array({Value(1), Value(7), Value(1), Value(8), Value(2)}),
                                Value::array({Value(2), Value(24), Value(5), Value(10), Value(0),
                                              Value("C")})}));
    EXPECT_EQ(goods::daj_dod_dana(Value(2)).as_str(), std::string(10, ' '));
    s.set_order(4);
    s.go_to(lot);
    EXPECT_DOUBLE_EQ(goods::daj_dod_dana1(Value(1)).as_num(-1), 12.5);
    EXPECT_EQ(s.recno(), lot);
    EXPECT_EQ(s.order_number(), 4);
    // An analytic row whose goods card is missing finds no value row, not even one written
    // for a blank identifier.
    add_goods_value("1", "", 7, "N", 8, 2, "99");
    const uint32_t orphan = append("stan_mag", [](db::WorkArea& w) {
        db::put_field(w, "przeds", Value("0001"));
        db::put_field(w, "zaklad", Value("1"));
        db::put_field(w, "filt", Value("0 "));
        db::put_field(w, "material", Value("BEZKARTY"));
        db::put_field(w, "magazyn", Value(1));
    });
    s.go_to(orphan);
    EXPECT_DOUBLE_EQ(goods::daj_dod_dana1(Value(1)).as_num(-1), 0);
    EXPECT_EQ(s.recno(), orphan);
    // So does the look-up of a goods item that is not found, or past the end of STAN_MAG.
    EXPECT_TRUE(
        goods::matdoddane(Value(7), Value("BEZKARTY"), Value(1), {}, id, len, dec).is_nil());
    s.go_bottom();
    s.skip(1);
    ASSERT_TRUE(s.eof());
    EXPECT_TRUE(goods::matdoddane(Value(7), {}, {}, {}, id, len, dec).is_nil());
    memvar::declare_public("sp_ceny") = kept;
}

TEST_F(GoodsData, ReportColumnsOfTheDefinitions) {
    memvar::PrivateScope scope;
    Value& count = scope.declare("md_ilosc", Value(5));
    (void)count;
    const Def defs[] = {{"Cena", 1, 10, 2, 21},
                        {"Kolor", 2, 20, 0, 22},
                        {"Data", 3, 8, 0, 23},
                        {"Jednostka", 5, 6, 0, 24, "jm"},
                        {"Rozmiar", 4, 5, 0, 25}};
    for (int k = 1; k <= 5; ++k) {
        const Def& d = defs[k - 1];
        const std::string s = std::to_string(k);
        scope.declare("md_n" + s, Value(d.name));
        scope.declare("md_t" + s, Value(d.type));
        scope.declare("md_s" + s, Value(d.width));
        scope.declare("md_u" + s, Value(d.decimals));
        scope.declare("md_hash" + s, Value(d.hash));
        if (!d.base.empty()) scope.declare("md_b" + s, Value(d.base));
    }
    Value values = Value::array(), typy = Value::array(), heads = Value::array(),
          rows = Value::array(), links = Value::array();
    values.arr().push_back(Value("own column"));
    goods::md_prz_kol(values, typy, heads, rows, &links);
    ASSERT_EQ(typy.arr().size(), 5u);
    const char* expected[] = {"1n102;", "1c20 ;", "1d8  ;", "1c 10;slownik_jm()",
                              "1c5  ;sl_mdod( 25, \"Rozmiar\", 5 )"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(typy.arr()[i].str(), expected[i]);
    EXPECT_EQ(heads.arr()[3].str(), "Jednostka");
    EXPECT_EQ(rows.arr()[0].arr()[0].num(), 2);  // after the report's own column
    EXPECT_EQ(rows.arr()[3].arr()[5].str(), "C");
    EXPECT_EQ(links.arr().size(), 5u);

    // The column values for a goods item: the value read, or the column type's empty value.
    add_unit(3, "szt");
    add_card("A", "      1");
    add_goods_value("1", "1", 21, "N", 10, 2, "3.5");
    add_goods_value("1", "1", 24, "B", 6, 0, "     3");
    scope.declare("aDoddane", rows);
    db::WorkArea& s = area("stan_mag");
    s.go_top();
    EXPECT_DOUBLE_EQ(goods::daj_dod_dana(Value(2)).num(), 3.5);
    EXPECT_EQ(goods::daj_dod_dana(Value(5)).str(), padr("szt", 10));
    EXPECT_EQ(goods::daj_dod_dana(Value(3)).str(), std::string(20, ' '));
    // A child report's columns begin with 0; a count of 0 adds nothing.
    Value v2 = Value::array(), t2 = Value::array(), h2 = Value::array(), r2 = Value::array();
    goods::md_prz_kol(v2, t2, h2, r2, nullptr, Value(true));
    EXPECT_EQ(t2.arr()[0].str(), "0n102;");
    memvar::assign("md_ilosc", Value(0));
    Value v3 = Value::array(), t3 = Value::array(), h3 = Value::array(), r3 = Value::array();
    goods::md_prz_kol(v3, t3, h3, r3);
    EXPECT_TRUE(t3.arr().empty());
}

// The name of a dictionary data item, read from the definitions, stands in its column's picker
// call as a text: a name holding quotes and a call is passed whole as the caption, never run.
TEST_F(GoodsData, ANameInAColumnsPickerIsATextNeverCode) {
    const std::string canary = dir + "/canary.txt";
    std::ofstream(canary) << "x";
    const std::string name = "R\", FERASE(\"" + canary + "\"), \"";
    memvar::PrivateScope scope;
    scope.declare("md_ilosc", Value(1));
    scope.declare("md_n1", Value(name));
    scope.declare("md_t1", Value(4));
    scope.declare("md_s1", Value(5));
    scope.declare("md_u1", Value(0));
    scope.declare("md_hash1", Value(25));
    Value values = Value::array(), typy = Value::array(), heads = Value::array(),
          rows = Value::array();
    goods::md_prz_kol(values, typy, heads, rows);
    ASSERT_EQ(typy.arr().size(), 1u);
    const std::string def = typy.arr()[0].str();
    const std::string picker = def.substr(def.find(';') + 1);
    // What the report's column screen evaluates on F2: a call of the dictionary alone.
    const expr::RoutineSet only("picker", {"SL_MDOD", "CHR"});
    EXPECT_NO_THROW(expr::compile_limited(picker, only)) << picker;
    try {
        keys().key(term::K_ESC);
        expr::eval_text(picker);
    } catch (const std::exception&) {
    }
    while (keys().pending() > 0) keys().read_key(0);
    EXPECT_TRUE(std::filesystem::exists(canary));
}

}  // namespace

// A label's unit price: the card's price over the converter from the goods' unit to the unit
// kept in the additional data, rounded half up like every amount (1.025 is 1.02499... as a
// binary number and must still print 1,03).
TEST_F(GoodsData, TheLabelUnitPriceIsRoundedHalfUp) {
    add_unit(1, "kg");
    add_unit(2, "op");
    add_converter(2, 1, 2);  // 1 op = 2 kg
    const uint32_t card = add_card("A", "      1");
    add_goods_value("1", "1", 8, "B", 6, 0, "     1");
    memvar::declare_public("sp_jmjedn1") = Value("8");
    db::WorkArea& s = area("stan_mag");
    db::areas().select_area(s.number());
    const std::pair<double, double> cases[] = {{2.05, 1.03}, {1.15, 0.58}, {0.01, 0.01}, {4.10, 2.05}};
    for (const auto& [price, per_kg] : cases) {
        SCOPED_TRACE(price);
        s.go_to(card);
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(s, "jm", Value(str(2, 6)));
        db::put_field(s, "cena1", Value(price));
        db::_db_unlock(0);
        EXPECT_EQ(goods::label_print::cjedn(1, "n"), per_kg);
        EXPECT_EQ(alltrim(goods::label_print::jmjedn(1)), "kg");
    }
}
