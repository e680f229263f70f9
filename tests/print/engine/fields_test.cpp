// Field codes read the print's variables: kinds, amounts in 17 columns, words only where a
// number is asked in words, copy labels, absolute values after "69".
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

}  // namespace
}  // namespace print_testing
