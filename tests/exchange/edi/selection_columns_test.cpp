// The column table of the export runs: 36 fixed columns, the additional header fields of the
// document formats between the twelfth and the thirteenth with their type definitions, the
// widths read from the open tables, and the values of the coded and computed columns over the
// current header.
#include <gtest/gtest.h>

#include "exchange/selection_columns.h"
#include "platform/term/keyboard.h"
#include "tests/exchange/edi/export_fixture.h"

namespace {

using platform::Value;
namespace db = platform::db;
namespace mv = platform::memvar;

class Columns : public export_test::ExportTest {
  protected:
    Value values = Value::array(), types = Value::array(), captions = Value::array();
    std::string caption(size_t i) { return captions.arr().at(i).str(); }
    std::string type(size_t i) { return types.arr().at(i).str(); }
    Value value(size_t i) { return platform::term::eval_block(values.arr().at(i)); }
};

}  // namespace

TEST_F(Columns, TheAdditionalFieldsStandBetweenTheTwelfthAndTheThirteenth) {
    ASSERT_TRUE(exchange::tab_g_exp(values, types, captions));
    ASSERT_EQ(captions.arr().size(), 36u);
    EXPECT_EQ(caption(12), "Miasto kontrahenta");
    EXPECT_EQ(caption(35), "NIP UE kontrahenta");
    mv::PrivateScope scope;
    scope.declare("fx_ilosc", Value(3));
    const struct {
        double hash, t, s, u;
        const char* name;
        const char* def;
    } fx[] = {{12, 1, 12, 2, " Kwota ", "1n122;"},
              {5, 1, 5, 0, "Ilosc", "1n 50;"},
              {7, 2, 8, 0, "Kod", "1c8  ;"}};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        scope.declare("fx_hash" + n, Value(fx[i].hash));
        scope.declare("fx_t" + n, Value(fx[i].t));
        scope.declare("fx_s" + n, Value(fx[i].s));
        scope.declare("fx_u" + n, Value(fx[i].u));
        scope.declare("fx_n" + n, Value(fx[i].name));
    }
    values = Value::array(), types = Value::array(), captions = Value::array();
    ASSERT_TRUE(exchange::tab_g_exp(values, types, captions));
    ASSERT_EQ(captions.arr().size(), 39u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(caption(12 + i), platform::alltrim(fx[i].name));
        EXPECT_EQ(type(12 + i), fx[i].def) << i;
    }
    EXPECT_EQ(caption(15), "Miasto kontrahenta");
    const int miasto = db::field_width(area("kontrahe"), "miasto");
    EXPECT_EQ(type(15), "1c" + platform::padr(std::to_string(miasto), 3) + ";DajKontr ( 3 )");
}

// The values over the current header: the gross sum from the totals taken to two decimals, the
// posting mark of the book from lp, the stock mark from czy_nic.
TEST_F(Columns, TheComputedColumnsReadTheCurrentHeader) {
    ASSERT_TRUE(exchange::tab_g_exp(values, types, captions));
    stand_on("1");
    put("naglowek", "wartosc", Value(10.004, 15, 3));
    put("naglowek", "kw_podatku", Value(2.304, 15, 3));
    put("naglowek", "lp", Value(0.0));
    put("naglowek", "czy_nic", Value(true));
    EXPECT_DOUBLE_EQ(value(8).num(), 10.0 + 2.3);
    EXPECT_EQ(value(29).str(), "0");
    EXPECT_FALSE(value(31).log());
    put("naglowek", "lp", Value(7.0));
    EXPECT_EQ(value(29).str(), "1");
}
