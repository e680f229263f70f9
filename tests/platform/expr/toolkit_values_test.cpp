// The toolkit's value routines as texts call them (menus, report columns, print formats):
// record arrays, tokens, fitting, periods, terms over working days and array files.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../../support/temp_dir.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"

using namespace platform;

namespace {

std::string describe(const Value& v) {
    switch (v.type()) {
        case Type::Nil:
            return "U";
        case Type::Character:
        case Type::Memo:
            return "C:" + v.str();
        case Type::Numeric:
            return "N:" + alltrim(str(v.num(), 30, 0));
        case Type::Date:
            return "D:" + dtos(v.date());
        case Type::Logical:
            return v.log() ? "L:T" : "L:F";
        case Type::Array: {
            std::string s = "A{";
            for (size_t i = 0; i < v.arr().size(); ++i) s += (i ? "," : "") + describe(v.arr()[i]);
            return s + "}";
        }
        default:
            return "?";
    }
}

class ToolkitValues : public ::testing::Test {
  protected:
    void SetUp() override { memvar::reset_all(); }
    void TearDown() override { memvar::reset_all(); }
};

struct Case {
    const char* text;
    const char* expected;
};

const Case kCases[] = {
    // exact search: no prefix match, no type mixing, a block, a start position
    {"ASCAN_EXACT({'ab', 'a', 1}, 'a')", "N:2"},
    {"ASCAN_EXACT({'ab', 'a '}, 'a')", "N:0"},
    {"ASCAN_EXACT({'1', 1}, 1)", "N:2"},
    {"ASCAN_EXACT({1, 5, 7, 5}, {|x| x > 4}, 3)", "N:3"},
    {"ASCAN_EXACT({1, 5}, 5, 3)", "N:0"},
    {"ASCAN_EXACT('x', 'x')", "N:0"},
    // record arrays
    {"A_DAJ_DANA({{'NAZWA', 'Jan'}, {'NIP', '123'}}, 'nip')", "C:123"},
    {"A_DAJ_DANA({{'NAZWA', 'Jan'}}, 'MIASTO')", "U"},
    // tokens
    {"TOKEN('a;b;;c', ';', 3)", "C:c"},
    {"TOKEN('a;b;;c', ';', 3, .T.)", "C:"},
    {"NUMTOKEN('a;b;;c', ';')", "N:3"},
    {"TOKENLEFT('abc;def;ghi', ';', 1)", "C:abc"},
    {"TOKENLEFT('abc;def;ghi', ';', 2)", "C:abc;def"},
    {"TOKENLEFT('abc', ';', 1)", "C:abc"},
    {"TOKENRIGHT('1;2;3;kod;x', ';', 3)", "C:kod;x"},
    {"TOKENRIGHT('1;2', ';', 3)", "C:"},
    {"TOKENRIGHT('1;2;3;', ';', 3)", "C:"},
    // splitting into lines
    {"STRING2ARRAY('Ala ma kota i psa', 7, .T.)", "A{C:Ala ma,C:kota i,C:psa}"},
    {"STRING2ARRAY('abcdefghij', 4, .T.)", "A{C:abcd,C:efgh,C:ij}"},
    {"STRING2ARRAY('ab'+CHR(13)+CHR(10)+'cd'+CHR(10), 10, .T.)", "A{C:ab,C:cd}"},
    {"STRING2ARRAY('abc def', 4, .F.)", "A{C:abc,C:def}"},
    {"STRING2ARRAY('', 4, .T.)", "A{}"},
    // fitting
    {"ROWNAJ('ab  ', 5)", "C:   ab"},
    {"ROWNAJ('abcdef', 4)", "C:abcd"},
    {"ROWNAJ_L('ab', 4)", "C:ab  "},
    {"ROWNAJ_L('abcdef', 4)", "C:abcd"},
    {"CENTR(' ab ', 6)", "C:  ab  "},
    {"CENTR('ab', 0)", "C:"},
    {"_ALLTRIM(CHR(9)+' ab '+CHR(13)+CHR(10))", "C:ab"},
    {"_EMPTY(CHR(13)+CHR(10)+' ')", "L:T"},
    {"_EMPTY(' a')", "L:F"},
    {"_EMPTY(0)", "L:T"},
    {"Z_DUZEJ('NAZWA TOWARU')", "C:Nazwa towaru"},
    // numbers
    {"STRZER(7, 3)", "C:007"},
    {"STRZER(12.6, 2)", "C:13"},
    {"STRZER(-5, 4)", "C:-005"},
    {"STRZER(1234, 3)", "C:***"},
    {"SIGNUM(-0.5)", "N:-1"},
    {"SIGNUM(0)", "N:0"},
    {"SIGNUM(3)", "N:1"},
    {"NHIGH(258)", "N:1"},
    {"NLOW(258)", "N:2"},
    {"E_TRANSFOR(1234.5, '999 999.99')", "C:  1 234.50"},
    {"E_TRANSFOR('12345', '@R 99-999')", "C:12-345"},
    // weekdays and periods
    {"E_DOW(0d20240101)", "N:1"},
    {"E_DOW(0d20240107)", "N:7"},
    {"E_DOW(CTOD(''))", "N:0"},
    {"_MIESIAC('202403')", "N:3"},
    {"_ROK('202403')", "N:2024"},
    {"_MIESIAC(0d20231215)", "N:12"},
    {"_ROK(0d20231215)", "N:2023"},
    {"_MIESIAC('abc')", "N:0"},
    // code pages
    {"LEN(DAJ_POL(2))", "N:18"},
    {"_RT('abc', 'b', 'x')", "C:axc"},
    {"UTF82STD(STD2UTF8('zolw'))", "C:zolw"},
    {"XMLZNSPEC('a<b & \"c\"')", "C:a&lt;b &amp; &quot;c&quot;"},
    {"XMLZNSPEC('a&lt;b', .T.)", "C:a<b"},
    {"TEXTTOASCII('Ab1')", "C:065098049"},
};

TEST_F(ToolkitValues, RoutinesByNameGiveTheirValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(expr::eval_text(c.text)), c.expected);
    }
}

TEST_F(ToolkitValues, RecordArrayItemsAreReadAndSetByName) {
    memvar::declare_public("rek") =
        expr::eval_text("{{'NAZWA', 'Jan'}, {'NIP', '123'}, {'ILOSC', 4}}");
    memvar::declare_public("v") = Value();
    memvar::declare_public("err") = Value("");
    // the value also comes back through the third argument
    EXPECT_EQ(describe(expr::eval_text("A_DAJ_DANA(@rek, 'ILOSC', @v)")), "N:4");
    EXPECT_EQ(describe(memvar::get("v")), "N:4");
    // a missing item: nil, and the fourth argument names it
    EXPECT_EQ(describe(expr::eval_text("A_DAJ_DANA(@rek, 'MIASTO', @v, @err)")), "U");
    EXPECT_NE(memvar::get("err").str().find("MIASTO"), std::string::npos);
    // M_ASCAN sets an item that exists and only that
    EXPECT_EQ(describe(expr::eval_text("M_ASCAN(rek, 'NIP', '', '999')")), "L:T");
    EXPECT_EQ(describe(expr::eval_text("M_ASCAN(rek, 'MIASTO', '', 'X')")), "L:F");
    EXPECT_EQ(describe(expr::eval_text("rek")),
              "A{A{C:NAZWA,C:Jan},A{C:NIP,C:999},A{C:ILOSC,N:4}}");
    // an absent new value takes the template
    EXPECT_EQ(describe(expr::eval_text("M_ASCAN(rek, 'nazwa', 'Ewa', NIL)")), "L:T");
    EXPECT_EQ(describe(expr::eval_text("A_DAJ_DANA(rek, 'NAZWA')")), "C:Ewa");
}

struct TermCase {
    const char* planned;
    const char* days;
    const char* shift;
    const char* lower;
    const char* upper;
    bool found;
    const char* term;
};

// 2024: 30 March Saturday, 31 March Easter Sunday, 1 April Easter Monday, 1 and 3 May holidays,
// 30 May Corpus Christi; 2025: 24 December a holiday from that year on.
const TermCase kTerms[] = {
    {"20240330", "R", "N", "", "", true, "20240402"},
    {"20240330", "R", "P", "", "", true, "20240329"},
    {"20240330", "W", "N", "", "", true, "20240330"},
    {"20240502", "R", "N", "", "", true, "20240502"},
    {"20240503", "R", "P", "", "", true, "20240502"},
    {"20240530", "R", "N", "", "", true, "20240531"},
    {"20241224", "R", "N", "", "", true, "20241224"},
    {"20251224", "R", "N", "", "", true, "20251229"},
    {"20240330", "R", "N", "", "20240401", false, ""},
    {"20240330", "R", "P", "20240330", "", false, ""},
};

TEST_F(ToolkitValues, TermsSkipFreeDaysWithinBounds) {
    for (const TermCase& c : kTerms) {
        SCOPED_TRACE(c.planned + std::string(c.days) + c.shift);
        memvar::declare_public("d_term") = Value(Date{});
        memvar::declare_public("d_pl") = Value(stod(c.planned));
        memvar::declare_public("d_lo") = Value(stod(c.lower));
        memvar::declare_public("d_hi") = Value(stod(c.upper));
        std::string call = std::string("DAJ_TERMIN(d_pl, '") + c.days + "', '" + c.shift +
                           "', @d_term, d_lo, d_hi)";
        EXPECT_EQ(expr::eval_text(call).log(), c.found);
        EXPECT_EQ(dtos(memvar::get("d_term").date()), c.found ? c.term : "        ");
    }
}

TEST_F(ToolkitValues, ArrayFilesKeepNestedValues) {
    zel_test::TempDir dir;
    memvar::declare_public("plik") = Value(dir / "SPX_1.MEN");
    memvar::declare_public("tab") = Value();
    ASSERT_TRUE(
        expr::eval_text("ARYWRITE(plik, {.T., 12.50, 'C:\\ZAM\\', {0d20240229, NIL}, ''})").log());
    ASSERT_TRUE(expr::eval_text("ARYREAD(plik, @tab)").log());
    EXPECT_EQ(describe(memvar::get("tab")), "A{L:T,N:13,C:C:\\ZAM\\,A{D:20240229,U},C:}");
    EXPECT_EQ(memvar::get("tab").at(2).decimals(), 2);
    // a code block cannot be saved; the file keeps what it had
    EXPECT_FALSE(expr::eval_text("ARYWRITE(plik, {{|| 1}})").log());
    ASSERT_TRUE(expr::eval_text("ARYREAD(plik, @tab)").log());
    EXPECT_EQ(memvar::get("tab").arr().size(), 5u);
}

TEST_F(ToolkitValues, DamagedOrMissingArrayFilesAreRefused) {
    zel_test::TempDir dir;
    memvar::declare_public("tab") = Value("untouched");
    memvar::declare_public("plik") = Value(dir / "none.men");
    EXPECT_FALSE(expr::eval_text("ARYREAD(plik, @tab)").log());
    // a written file cut short at every length is refused whole
    ASSERT_TRUE(expr::eval_text("ARYWRITE(plik, {'abc', 1, {.F.}})").log());
    std::string whole;
    {
        std::ifstream in(dir / "none.men", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (size_t n = 0; n < whole.size(); ++n) {
        std::ofstream(dir / "cut.men", std::ios::binary | std::ios::trunc) << whole.substr(0, n);
        memvar::declare_public("plik") = Value(dir / "cut.men");
        EXPECT_FALSE(expr::eval_text("ARYREAD(plik, @tab)").log()) << n;
    }
    // a foreign file
    std::ofstream(dir / "text.men") << "plain text, not an array file";
    memvar::declare_public("plik") = Value(dir / "text.men");
    EXPECT_FALSE(expr::eval_text("ARYREAD(plik, @tab)").log());
    EXPECT_EQ(describe(memvar::get("tab")), "C:untouched");
}

}  // namespace
