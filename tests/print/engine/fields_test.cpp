// Field codes read the print's variables: kinds, amounts in 17 columns, words only where a
// number is asked in words, copy labels, absolute values after "69".
#include <tuple>

#include "platform/db/toolkit.h"
#include "platform/expr/expr.h"
#include "platform/suite/amounts.h"
#include "platform/suite/vat_rates.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace print_testing {
namespace {

class PrintengineFields : public PrintTest {};

TEST_F(PrintengineFields, ValuesAndKindsOfCodes) {
    memvar::PrivateScope s;
    s.declare("_wartosc", Value(-1234.5));
    s.declare("_kw_podatku", Value(-284.0));
    s.declare("wart_o_sp", Value(100.0));
    s.declare("_bon_proc", Value(12.5));
    s.declare("_op_p_przekr", Value(120.0));
    s.declare("_op_p_limit", Value(100.0));
    s.declare("egz", Value(2));
    s.declare("lCzyDpl", Value(true));
    s.declare("daj_abs", Value(false));
    s.declare("_waluta", Value("PLN"));
    s.declare("_nr_zamow", Value(" 123 "));
    s.declare("_dok_ilosc", Value(1234567.0));
    s.declare("sp_ilosc", Value(0));
    print::Totals t;
    t.global_w_bon = 1000.25;
    struct Case {
        const char* code;
        bool words;
        const char* value;
        const char* kind;
    } cases[] = {
        {"22", false, "        -1 234.50", "N"},
        {"18", false, "         1 000.25", "N"},
        {"20", false, "            12.50", "N"},
        // The percentage in its column of 17, then "%": never a number, so never in words.
        {"4A", false, "           120.00%", "N"},
        {"4A", true, "           120.00%", "N"},
        {"52", true, "123", "C"},
        {"37", false, "DUPLIKAT/KOPIA", "C"},
        {"4C", false, "PLN", "C"},
        {"4D", false, "", "N"},
        {"E6", false, "          1234567", "N"},
        {"ZZ", false, "", "U"},
        {"6C", false, "", "U"},
    };
    for (const Case& c : cases) {
        std::string kind;
        Value v = print::okresl_co(c.code, t, c.words, &kind);
        ASSERT_TRUE(v.is_char()) << c.code;
        std::string want = c.value;
        if (want.find('`') != std::string::npos) want = text::_p(want);
        EXPECT_EQ(v.str(), want) << c.code << (c.words ? " in words" : "");
        EXPECT_EQ(kind, c.kind) << c.code;
    }
    std::string kind;
    EXPECT_EQ(print::okresl_co("18", t, true, &kind).str(),
              suite::slownie(Value("1000.25"), 1, Value()));
    EXPECT_EQ(kind, "C");
    // "69" switches the amounts of the rest of the line to absolute values.
    EXPECT_EQ(print::okresl_co("23", t, false).str(), "          -284.00");
    EXPECT_EQ(print::okresl_co("69", t, false).str(), text::_p("zwie`kszenia"));
    EXPECT_EQ(print::okresl_co("22", t, false).str(), "         1 234.50");
    EXPECT_EQ(print::okresl_co("23", t, false).str(), "           284.00");
    // The gross value without the packaging items: |-1234.50 - 284.00 - 100.00|.
    EXPECT_EQ(print::okresl_co("CA", t, false).str(), "         1 618.50");
}

// The rate-table codes: sums of a rate by its position as amounts, its symbol, description
// and percentage as texts; a position beyond the rates in force is known and prints empty;
// other letters are not rate codes.
// The postal codes of the correspondence address (3f) and of the receiver (DF) print as 99-999
// with a trailing blank, whether stored as five digits or with their hyphen; none: six blanks.
TEST_F(PrintengineFields, PostalCodesPrintOnceHyphenated) {
    const struct Case {
        const char* stored;
        const char* printed;
    } cases[] = {{"31000", "31-000 "}, {"31-000", "31-000 "}, {"      ", "      "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        memvar::PrivateScope s;
        s.declare("kor_kod", Value(c.stored));
        s.declare("_kod_odb", Value(c.stored));
        print::Totals t;
        std::string kind;
        EXPECT_EQ(print::okresl_co("3f", t, false, &kind).as_str(), c.printed);
        EXPECT_EQ(print::okresl_co("DF", t, false, &kind).as_str(), c.printed);
    }
}

TEST_F(PrintengineFields, Print2RateTableCodes) {
    suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
    suite::getsetptu_set(Value("S"), 1, 1000);
    suite::getsetptu_set(Value("S"), 2, 230);
    suite::getsetptu_set(Value("T"), 1, 50);
    suite::getsetptu_set(Value("T"), 2, 4);
    print::Totals t;
    struct Case {
        const char* code;
        const char* value;
        const char* kind;
    } cases[] = {
        {"N1", "         1 000.00", "N"},
        {"V1", "           230.00", "N"},
        {"G1", "         1 230.00", "N"},
        {"G2", "            54.00", "N"},
        {"S2", "T", "C"},
        {"O2", "8%", "C"},
        {"P1", "23", "C"},
        {"P5", "", "C"},
        {"N9", "             0.00", "N"},
        {"S9", "", "C"},
        {"N0", "", "U"},
        {"X1", "", "U"},
    };
    for (const Case& c : cases) {
        std::string kind;
        const Value v = print::okresl_co(c.code, t, false, &kind);
        EXPECT_EQ(v.str(), c.value) << c.code;
        EXPECT_EQ(kind, c.kind) << c.code;
    }
    // The same through the registered routine, the value by reference.
    memvar::PrivateScope scope;
    Value& x = scope.declare("x", Value());
    EXPECT_TRUE(expr::eval_text("HASHSTAWKI('V2', @x)").as_log());
    EXPECT_DOUBLE_EQ(x.as_num(), 4);
    EXPECT_FALSE(expr::eval_text("HASHSTAWKI('ZZ', @x)").as_log());
}

// The amount codes as their rows say: the net and gross values rounded to the sales rounding
// (0.1 here) and signed unless "69" asked for absolute values, the VAT as it stands, the
// home-currency amounts of a currency document likewise, the gross with the packaging value
// added, the value before discount as net plus VAT, the additional value rounded, and the
// packaging balance over a limit of 0 or above the limit.
TEST_F(PrintengineFields, AmountCodesRoundSignAndSumAsTheirRowsSay) {
    memvar::PrivateScope s;
    s.declare("sp_zaokr", Value(0.1));
    s.declare("_wartosc", Value(-50.03));
    s.declare("_kw_podatku", Value(-11.54));
    s.declare("_wwartosc", Value(-100.04));
    s.declare("_wkw_podatk", Value(-23.02));
    s.declare("_wart_opak", Value(20.0));
    s.declare("_netto_b_bon", Value(80.0));
    s.declare("_vat_b_bon", Value(18.4));
    s.declare("_op_p_przekr", Value(50.0));
    Value& limit = s.declare("_op_p_limit", Value(0.0));
    Value& abs = s.declare("daj_abs", Value(false));
    print::Totals t;
    t.wart_dod = 12.34;
    auto col = [](const std::string& v) { return std::string(17 - v.size(), ' ') + v; };
    const struct Case {
        const char* code;
        bool abs;
        double limit;
        std::string value;
    } cases[] = {
        {"22", false, 0, col("-50.00")},
        {"22", true, 0, col("50.00")},
        {"36", false, 0, col("-61.60")},
        {"36", true, 0, col("61.60")},
        {"23", false, 0, col("-11.54")},
        {"23", true, 0, col("11.54")},
        {"5F", false, 0, col("-100.00")},
        {"5F", true, 0, col("100.00")},
        {"6B", false, 0, col("-123.10")},
        {"6B", true, 0, col("123.10")},
        {"FB", true, 0, col("-41.57")},
        {"2A", false, 0, col("98.40")},
        {"E0", false, 0, col("12.30")},
        {"4A", false, 0, col("50.00") + "%"},
        {"4A", false, 60, ""},
        {"4A", false, 40, col("50.00") + "%"},
    };
    for (const Case& c : cases) {
        abs = Value(c.abs);
        limit = Value(c.limit);
        EXPECT_EQ(print::okresl_co(c.code, t, false).str(), c.value)
            << c.code << (c.abs ? " after 69" : "") << " limit " << c.limit;
    }
}

// The user fields of the header: a number by a picture of its width and decimals, a text as
// stored in its full width, a date as a date text; "9A" reads F100 (codes above "99" count their
// last character from F100 on for "A").
TEST_F(PrintengineFields, UserFieldsOfTheHeaderPrintByTheirTypeWidthAndDecimals) {
    ASSERT_TRUE(db::_close_only("naglowek"));
    Value rows = Value::array();
    for (auto [n, t, w, d] : {std::tuple{"PRZEDS", "C", 4, 0},
                              {"F72", "N", 5, 0},
                              {"F75", "N", 10, 2},
                              {"F80", "C", 20, 0},
                              {"F100", "D", 8, 0}}) {
        Value r = Value::array();
        for (const Value& v : {Value(n), Value(t), Value(w), Value(d)}) r.arr().push_back(v);
        rows.arr().push_back(r);
    }
    ASSERT_TRUE(db::create_dbf(dir + "/naguser", "naglowek", rows));
    add("naglowek", {{"przeds", Value("0001")},
                     {"f72", Value(42.0, 5, 0)},
                     {"f75", Value(1234.5, 10, 2)},
                     {"f80", Value("Uwagi dodatkowe")},
                     {"f100", Value(make_date(2024, 3, 15))}});
    area("naglowek").go_top();
    print::Totals t;
    const struct Case {
        const char* code;
        const char* value;
        const char* kind;
    } cases[] = {{"72", "   42", "N"},
                 {"75", "   1234.50", "N"},
                 {"80", "Uwagi dodatkowe     ", "C"},
                 {"9A", "15.03.2024", "D"},
                 {"77", "", "U"}};
    for (const Case& c : cases) {
        std::string kind;
        EXPECT_EQ(print::okresl_co(c.code, t, false, &kind).str(), c.value) << c.code;
        EXPECT_EQ(kind, c.kind) << c.code;
    }
}

}  // namespace
}  // namespace print_testing
