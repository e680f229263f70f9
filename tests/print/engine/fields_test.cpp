// Field codes read the print's variables: kinds, amounts in 17 columns, words only where a
// number is asked in words, copy labels, absolute values after "69".
#include "platform/suite/amounts.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace print_testing {
namespace {

class PrintengineFields : public PrintTest {};

TEST_F(PrintengineFields, ValuesAndKindsOfCodes) {
    memvar::PrivateScope s;
    s.declare("_wartosc", Value(-1234.5));
    s.declare("_kw_podatku", Value(-284.0));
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
        {"4A", false, "120.00%", "N"},
        {"4A", true, "120.00%", "N"},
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
    EXPECT_EQ(print::okresl_co("69", t, false).str(), text::_p("zwie`kszenia"));
    EXPECT_EQ(print::okresl_co("22", t, false).str(), "         1 234.50");
    EXPECT_EQ(print::okresl_co("CA", t, false).str(), "         1 518.50");
}

}  // namespace
}  // namespace print_testing
