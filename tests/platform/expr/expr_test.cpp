/*
 * Checks the expression evaluator from source text to result: texts are compiled, evaluated and
 * compared by value, or by the error they raise. Names resolve first to fields of the current
 * area, for which a fake data environment stands in, and then to private variables held by a scope
 * object. The environment, the variables and the error handler are process-wide, so the fixture
 * clears them around each test that uses it. Later tests cover how compiled trees are cached and
 * reused, how routines are bound, and how an error travels through a handler to a recovery point.
 * The last test compares the quick number formatter with the general one and needs no fixture.
 */
#include "platform/expr/expr.h"

#include <cmath>

#include "platform/expr/builtins.h"

#include <gtest/gtest.h>

#include "fake_env.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"

using namespace platform;
using namespace platform::expr;

namespace {

// A value as "type:text": numbers with their own decimals, dates as DTOS, arrays nested.
std::string describe(const Value& v) {
    // Character and memo values both give "C:", so the expected texts do not tell them apart.
    // Numbers are written with their own count of decimals, so 2.5 with two decimals gives
    // "N:2.50" and a wrong count fails a case even when the number is right.
    switch (v.type()) {
        case Type::Nil:
            return "U";
        case Type::Character:
        case Type::Memo:
            return "C:" + v.str();
        case Type::Numeric:
            return "N:" + alltrim(str(v.num(), 30, v.decimals()));
        case Type::Date:
            return "D:" + dtos(v.date());
        case Type::Logical:
            return v.log() ? "L:T" : "L:F";
        case Type::Array: {
            std::string s = "A{";
            // Each element is described in turn, nested arrays included, with a comma before all
            // but the first: {1,,3} gives "A{N:1,U,N:3}".
            for (size_t i = 0; i < v.arr().size(); ++i) s += (i ? "," : "") + describe(v.arr()[i]);
            return s + "}";
        }
        case Type::Block:
            return "B";
        case Type::Object:
            return "O";
    }
    return "?";
}

// Clears variables, data environment and error handler before and after each test, so a test that
// stops halfway does not affect the next one.
class ExprTest : public ::testing::Test {
  protected:
    void SetUp() override {
        memvar::reset_all();
        set_data_environment(nullptr);
        set_error_block(Value());
    }
    void TearDown() override {
        // A test's fake environment is a local of its body and already destroyed at this point, so
        // the pointer to it is dropped before anything else can use it.
        set_data_environment(nullptr);
        set_error_block(Value());
        memvar::reset_all();
    }
};

// A source text and the text that describe() should give for its value. A failed evaluation is
// compared as "error: " plus its message.
struct Case {
    const char* text;
    const char* expected;
};

// Each case runs in a fresh private scope holding n = 1 and s = "ab".
const Case kCases[] = {
    // arithmetic, precedence and the runtime's decimals
    {"1+2*3", "N:7"},
    {"(1+2)*3", "N:9"},
    {"7-2-1", "N:4"},
    {"2**3**2", "N:64.00"},
    {"-2^2", "N:4.00"},
    {"7%3", "N:1"},
    {"10/4", "N:2.50"},
    {"1.50+1", "N:2.50"},
    {"1.5*1.25", "N:1.875"},
    {"-(1+2)", "N:-3"},
    {"+5", "N:5"},
    {"1+2 == 3", "L:T"},
    // texts
    {"'ab'+\"cd\"+[ef]", "C:abcdef"},
    {"'ab  '-'cd'", "C:abcd  "},
    {"'abc'='ab'", "L:T"},
    {"'abc'=='ab'", "L:F"},
    {"'ab'='abc'", "L:F"},
    {"'abc'=''", "L:T"},
    {"'abc'!='ab'", "L:F"},
    {"'abc'<>'abd'", "L:T"},
    {"'abc'#'abc'", "L:F"},
    {"'a'<'b'", "L:T"},
    {"'bc' $ 'abcd'", "L:T"},
    {"'x' $ 'abcd'", "L:F"},
    {"! 'a' $ 'abc'", "L:F"},
    // dates
    {"0d20240131+1", "D:20240201"},
    {"1+0d20240131", "D:20240201"},
    {"0d20240301-0d20240201", "N:29"},
    {"0d20240301-1", "D:20240229"},
    {"{^2024-01-31}", "D:20240131"},
    {"0d20240131 > 0d20231231", "L:T"},
    // logic, short-circuit, nil
    {".T. .AND. .F.", "L:F"},
    {".f. .or. .y.", "L:T"},
    {"!.T.", "L:F"},
    {".NOT. 1=2", "L:T"},
    {".F. .AND. no_such_var", "L:F"},
    {".T. .OR. no_such_fn()", "L:T"},
    {"NIL == NIL", "L:T"},
    {"1 = NIL", "L:F"},
    // IIF, lists
    {"IIF(1>2, 'a', IIF(2>1, 'b', 'c'))", "C:b"},
    {"if(.T., 1, no_such_fn())", "N:1"},
    {"(1, 2, 3)", "N:3"},
    {"1, 'two'", "C:two"},
    // arrays
    {"{1, 'a', {2, 3}}[3][2]", "N:3"},
    {"{1, {2, 3}}[2, 1]", "N:2"},
    {"{1,,3}", "A{N:1,U,N:3}"},
    {"{}", "A{}"},
    {"LEN({1,,3})", "N:3"},
    {"(a := {1, 2}, a[2] := 'x', a)", "A{N:1,C:x}"},
    {"(a := {5}, a[1] += 2, a[1])", "N:7"},
    // variables, assignment, increments
    {"n", "N:1"},
    {"n := n + 41", "N:42"},
    {"(n += 4, n *= 2, n)", "N:10"},
    {"(s += 'c', s)", "C:abc"},
    {"++n", "N:2"},
    {"(n++, n--, n--)", "N:1"},
    {"(m->n := 7, n)", "N:7"},
    {"memvar->s", "C:ab"},
    // code blocks
    {"EVAL({|a, b| a + b}, 1, 2)", "N:3"},
    {"EVAL(EVAL({|a| {|b| a * b}}, 6), 7)", "N:42"},
    {"EVAL({|a| a := a + 1, a * 10}, 1)", "N:20"},
    {"EVAL({|| n + 1})", "N:2"},
    {"EVAL({||})", "U"},
    {"VALTYPE({|x| x})", "C:B"},
    {"(EVAL({|a| a := 99}, @n), n)", "N:99"},
    {"(EVAL({|a| a := 99}, n), n)", "N:1"},
    {"EVAL({|n| n * 2}, 21)", "N:42"},
    // macros
    {"&s.c", "C:U"},  // the variable named "ab" + "c"
    {"&('1+' + '1')", "N:2"},
    {"(x := 'n + 1', &x)", "N:2"},
    {"(x := 'n', &x := 5, n)", "N:5"},
    // built-ins
    {"SUBSTR('abcdef', 2, 3)", "C:bcd"},
    {"SUBSTR('abcdef', -2)", "C:ef"},
    {"LEFT('abc', 2) + RIGHT('abc', 1)", "C:abc"},
    {"STR(3.14159, 6, 2)", "C:  3.14"},
    {"STR(1.50)", "C:         1.50"},
    {"STR(7)", "C:         7"},
    {"PADL('7', 3, '0') + PADR(12, 4) + PADC('x', 3, '*')", "C:00712  *x*"},
    {"STRTRAN('a-b-c', '-')", "C:abc"},
    {"AT('c', 'abc') + RAT('a', 'aba')", "N:6"},
    {"UPPER('abc') + LOWER('D') + ALLTRIM('  e  ') + RTRIM('f ') + LTRIM(' g')", "C:ABCdefg"},
    {"VAL('12.50')", "N:12.50"},
    {"REPLICATE('ab', 2) + SPACE(1) + CHR(65) + STR(ASC('a'), 3)", "C:abab A 97"},
    {"STUFF('abcdef', 2, 3, 'XY')", "C:aXYef"},
    {"ISDIGIT('1a') .AND. ISALPHA('a1') .AND. !ISDIGIT('')", "L:T"},
    {"DTOS(STOD('20240229')) + DTOC(CTOD('01.02.2024'))", "C:2024022901.02.2024"},
    {"EOM(0d20240210)", "D:20240229"},
    {"BOM(0d20240210)", "D:20240201"},
    {"DOW(0d20240107)", "N:1"},
    {"YEAR(0d20240107) + MONTH(0d20240107) + DAY(0d20240107)", "N:2032"},
    {"E_ROUND(2.675, 2)", "N:2.68"},
    {"E_ROUND(1234, -2)", "N:1200"},
    {"E_INT(-2.7) + INT(2.7)", "N:0"},
    {"ROUND(-2.5, 0)", "N:-3"},
    {"MOD(-1, 3)", "N:2"},
    {"ABS(-1.25)", "N:1.25"},
    {"MAX(1, 2) + MIN(1, 2)", "N:3"},
    {"SQRT(16)", "N:4.00"},
    {"EMPTY('  ') .AND. EMPTY(0) .AND. !EMPTY('a')", "L:T"},
    {"VALTYPE({}) + VALTYPE(NIL) + VALTYPE(0d20240101)", "C:AUD"},
    {"TYPE('no_such') + TYPE('1 +') + TYPE('no_such_fn()') + TYPE('{1}') + TYPE('n')", "C:UUEUIAN"},
    {"TYPE('UPPER(s)') + TYPE('1/0')", "C:CN"},
    {"ASCAN({1, 2, 3}, 2) + ASCAN({'ab', 'c'}, {|x| x == 'c'}) + ASCAN({1}, 'a')", "N:4"},
    {"ASORT({3, 1, 2})", "A{N:1,N:2,N:3}"},
    {"ASORT({3, 1, 2},,, {|x, y| x > y})", "A{N:3,N:2,N:1}"},
    {"ASORT({'b', 'c', 'a'}, 2)", "A{C:b,C:a,C:c}"},
    {"(a := {1, 2, 3}, ADEL(a, 1), a)", "A{N:2,N:3,U}"},
    {"(a := {1, 2, 3}, AINS(a, 1), a)", "A{U,N:1,N:2}"},
    {"AFILL(ARRAY(3), 0, 2)", "A{U,N:0,N:0}"},
    {"ARRAY(2, 1)", "A{A{U},A{U}}"},
    {"(a := {}, AADD(a, 1), AADD(a, 2), ATAIL(a))", "N:2"},
    {"ASIZE({1, 2, 3}, 1)", "A{N:1}"},
    {"ACOPY({1, 2, 3}, ARRAY(2), 2)", "A{N:2,N:3}"},
    {"(a := {{1}}, b := ACLONE(a), b[1][1] := 2, a[1][1])", "N:1"},
    {"(t := 0, AEVAL({1, 2, 3}, {|x, i| t := t + x * i}), t)", "N:14"},
    {"TRANSFORM('abc', '@!')", "C:ABC"},
    {"CMONTH(0d20240101)", "C:Styczen`"},
    {"_PL('abc') == _PL('ABC') .AND. _PL('a') < _PL('b')", "L:T"},
    {"LEN(_PL('za`z`o`l`c`')) + LEN(_P('za`z`o`l`c`'))", "N:17"},
};

// Some cases hold rules that are easy to break. Powers group from the left, so 2**3**2 is 64 and
// not 512. A leading minus binds tighter than a power, so -2^2 is 4. With exact comparison off, =
// is true when the left text begins with the right one, so 'abc'='' is true and 'ab'='abc' is
// false.
TEST_F(ExprTest, TableOfExpressions) {
    for (const Case& c : kCases) {
        // A new scope for each case, so an assignment such as n := n + 41 does not reach the next
        // one.
        memvar::PrivateScope scope;
        scope.declare("n", Value(1));
        scope.declare("s", Value("ab"));
        // For the case &s.c: the dot ends the macro's name, so the text is "ab" followed by "c",
        // and the variable read is abc.
        scope.declare("abc", Value("U"));
        // Declared without a value, so that cases which assign to these names write to variables
        // of this scope.
        for (const char* v : {"a", "b", "t", "x"}) scope.declare(v);
        std::string got;
        try {
            got = describe(eval(*compile(c.text)));
        } catch (const Error& e) {
            // An error becomes the text compared, so one failing case is reported with its source
            // and the rest still run.
            got = std::string("error: ") + e.what();
        }
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

TEST_F(ExprTest, NumbersKeepTheirWidthAndDecimals) {
    Value v = eval(*compile("1.50"));
    EXPECT_EQ(v.decimals(), 2);
    // A literal carries a width for STR: 1.50 is 13 wide, which is why STR(1.50) in the table
    // begins with blanks. An integer of 11 digits is as wide as its digits.
    EXPECT_EQ(v.width(), 13);
    Value i = eval(*compile("12345678901"));
    EXPECT_EQ(i.decimals(), 0);
    EXPECT_EQ(i.width(), 11);
    EXPECT_EQ(eval(*compile("YEAR(0d20240107)")).width(), 5);
    // With three arguments the second is the width and the third the decimals.
    EXPECT_EQ(eval(*compile("E_ROUND(1.234, 13, 2)")).width(), 13);
}

TEST_F(ExprTest, ExactSettingChangesTextEquality) {
    // The setting is process-wide and set_exact returns the former one, which is put back below.
    // With it on, the beginning of a text is no longer enough, but trailing blanks are still
    // ignored.
    bool old = set_exact(true);
    EXPECT_FALSE(eval(*compile("'abc' = 'ab'")).log());
    EXPECT_TRUE(eval(*compile("'ab ' = 'ab'")).log());
    set_exact(old);
}

// An unqualified name is a field of the current area when it has one, else a variable.
TEST_F(ExprTest, FieldsComeBeforeVariables) {
    zel_test::FakeEnv env;
    int nagl = env.open("NAGLOWEK", {{"DOKUMENT", Value("FVS")},
                                     {"DATA_DOK", Value(make_date(2024, 3, 5))},
                                     {"AKTUALNY", Value(true)},
                                     {"WARTOSC", Value(12.5, 13, 2)}});
    // The second area, with its alias in lower case; the cases reach it as zam_tow, as "ZAM_TOW"
    // from a variable, and by its number 2.
    int zam = env.open("zam_tow", {{"MATERIAL", Value("M1")}, {"MAGAZYN", Value(3.0, 3, 0)}});
    env.current = nagl;
    set_data_environment(&env);

    memvar::PrivateScope scope;
    // Has the same name as a field of the current area, so the cases show which of the two is
    // read: the bare name gives the field, and m-> or memvar-> gives the variable.
    scope.declare("dokument", Value("private"));
    scope.declare("only_var", Value(5));
    scope.declare("alias_name", Value("ZAM_TOW"));

    const Case cases[] = {
        {"dokument", "C:FVS"},
        {"DoKuMeNt", "C:FVS"},
        {"m->dokument", "C:private"},
        {"memvar->dokument", "C:private"},
        {"field->dokument", "C:FVS"},
        {"_field->wartosc", "N:12.50"},
        {"only_var", "N:5"},
        {"naglowek->dokument + zam_tow->material", "C:FVSM1"},
        {"zam_tow->(material + str(magazyn, 3))", "C:M1  3"},
        {"(alias_name)->material", "C:M1"},
        {"(2)->magazyn", "N:3"},
        {"&alias_name->material", "C:M1"},
        {"naglowek->(zam_tow->(material)) + dokument", "C:M1FVS"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(eval(*compile(c.text))), c.expected) << c.text;
    // Several cases evaluate inside another area, one of them nested two deep, and the current
    // area must be the former one after all of them.
    EXPECT_EQ(env.current, nagl);  // aliased expressions select the area back

    // With no area selected the same name is the variable.
    env.current = 0;
    // The same text now gives the variable, so the choice between field and variable depends on
    // the area current when the tree runs.
    EXPECT_EQ(describe(eval(*compile("dokument"))), "C:private");

    // Assignment goes to the field when there is one, else to the variable.
    env.current = nagl;
    // One list with three targets: a name that is a field, a name that is only a variable, and a
    // field of another area. The private named dokument must stay as it was.
    eval(*compile("dokument := 'KOR', only_var := 6, zam_tow->magazyn := 9"));
    EXPECT_EQ(env.field(nagl, "DOKUMENT").str(), "KOR");
    EXPECT_EQ(memvar::get("only_var").num(), 6);
    EXPECT_EQ(env.field(zam, "MAGAZYN").num(), 9);
    EXPECT_EQ(memvar::get("dokument").str(), "private");
}

TEST_F(ExprTest, FieldIndexIsCachedUntilTheAreaChanges) {
    zel_test::FakeEnv env;
    int a = env.open("T", {{"A", Value("a1")}, {"B", Value("b1")}});
    env.current = a;
    set_data_environment(&env);
    CompiledPtr c = compile("a + b");
    EXPECT_EQ(eval(*c).str(), "a1b1");
    // The first evaluation has looked up both fields by now. Ten more on the same open table must
    // not add a single look-up.
    int calls = env.field_index_calls;
    for (int i = 0; i < 10; ++i) eval(*c);
    EXPECT_EQ(env.field_index_calls, calls);

    // Reopened with the fields in another order: the cached indexes must not be reused.
    env.reopen(a, {{"B", Value("b2")}, {"X", Value("x")}, {"A", Value("a2")}});
    // Fields A and B were first and second. Read at those old positions, the new layout would give
    // "b2x" instead of "a2b2".
    EXPECT_EQ(eval(*c).str(), "a2b2");

    // Reopened without field B: B is now a variable.
    env.reopen(a, {{"A", Value("a3")}});
    memvar::PrivateScope scope;
    scope.declare("b", Value("var"));
    // The tree was compiled while B was a field. The name has to be looked up again, and since the
    // table no longer has it, the variable is found.
    EXPECT_EQ(eval(*c).str(), "a3var");
}

// A tree compile gives out again once its holder let it go: never to two holders at once, and
// what it learnt of one environment's fields does not carry over to the next environment.
TEST_F(ExprTest, TreesLetGoAreReusedWithoutWhatTheyLearntOfFields) {
    // Kept only to compare addresses; the tree it points at may have been let go by then, so it is
    // not read through this pointer.
    const Compiled* first = nullptr;
    {
        zel_test::FakeEnv env;
        env.current = env.open("T", {{"A", Value("a1")}, {"B", Value("b1")}});
        set_data_environment(&env);
        CompiledPtr c = compile("b");
        // The same text compiled while c is still held must give a second tree.
        CompiledPtr held = compile("b");
        EXPECT_NE(c.get(), held.get());
        EXPECT_EQ(eval(*c).str(), "b1");
        EXPECT_EQ(eval_text("b").str(), "b1");
        first = c.get();
        // The environment ends with this block, so it is unhooked first. The two holders end in
        // reverse order, held before c, which makes c the tree let go last and the one expected
        // back below.
        set_data_environment(nullptr);
    }
    zel_test::FakeEnv other;
    other.current = other.open("U", {{"B", Value("b2")}, {"X", Value("x")}});
    set_data_environment(&other);
    CompiledPtr again = compile("b");
    EXPECT_EQ(again.get(), first);
    // B was the second field before and is the first one now. A position carried over from the old
    // environment would read "x".
    EXPECT_EQ(eval(*again).str(), "b2");
    EXPECT_EQ(eval_text("b").str(), "b2");
}

// A filter text that names private variables of the routine that set it.
TEST_F(ExprTest, MacroSeesPrivatesOfTheCaller) {
    zel_test::FakeEnv env;
    int nagl = env.open("NAGLOWEK", {{"AKTUALNY", Value(true)},
                                     {"DATA_DOK", Value(make_date(2024, 3, 5))},
                                     {"DOKUMENT", Value("FVS")}});
    env.current = nagl;
    set_data_environment(&env);

    memvar::PrivateScope scope;
    scope.declare("d_od", Value(make_date(2024, 3, 1)));
    scope.declare("d_do", Value(make_date(2024, 3, 31)));
    scope.declare("doki", Value("PARFVS"));
    scope.declare("filt_text", Value("naglowek->aktualny .and. naglowek->data_dok >= d_od .and."
                                     "naglowek->data_dok <= d_do .and. naglowek->dokument $ doki"));

    // A routine further down evaluates the text by name.
    auto called_routine = [] { return eval_text(memvar::get("filt_text").str()); };
    EXPECT_TRUE(called_routine().log());
    EXPECT_TRUE(eval(*compile("&filt_text")).log());
    // The text is unchanged, only the variable: FVS is contained in "PARFVS" but not in "PAR", so
    // the result turns false.
    memvar::assign("doki", Value("PAR"));
    EXPECT_FALSE(called_routine().log());
}

TEST_F(ExprTest, SyntaxErrorsAreErrorObjects) {
    const char* bad[] = {"1 +", "(1",       "'abc", "f(",  "{|a| a",  "a :=",         "1 2",
                         ")",   "3 := 4",   "@x",   "a->", "{|1| 2}", "0d2024",       "1.2.3",
                         "x[1", "iif(.t.)", "a b",  "",    "&",       "{^2024-02-30}"};
    for (const char* text : bad) {
        try {
            // Only compiled, not evaluated, so each of these texts must be refused by the parser.
            // That includes the empty text, an IIF with one argument and a date that does not
            // exist.
            compile(text);
            ADD_FAILURE() << "no error for: " << text;
        } catch (const Error& e) {
            EXPECT_EQ(e.gen_code(), EG_SYNTAX) << text;
            // The ampersand in the operation marks a text that could not be compiled. The handler
            // test further down tells syntax errors from others in the same way.
            EXPECT_NE(e.operation().find('&'), std::string::npos) << text;
            EXPECT_EQ(e.subsystem(), "BASE");
        }
    }
}

TEST_F(ExprTest, TooDeepNestingIsRefusedNotACrash) {
    // The compiler has to count its own depth and throw; recursion without a limit would use up
    // the stack, which cannot be caught as an exception.
    std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
    EXPECT_THROW(compile(deep), Error);

    // A macro that expands to itself.
    memvar::PrivateScope scope;
    scope.declare("x", Value("&x"));
    try {
        // Each expansion gives the same text again, so no single text is deep and only the count
        // of nested expansions can end it.
        eval_text("&x");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.gen_code(), EG_COMPLEXITY);
    }
    // A block that calls itself without end.
    scope.declare("b", Value());
    eval_text("b := {|| EVAL(b)}");
    EXPECT_THROW(eval_text("EVAL(b)"), Error);
}

TEST_F(ExprTest, UnknownRoutinesAreReportedByName) {
    try {
        // An unknown routine is no syntax error: compiling succeeds and evaluating throws. The
        // message has the name in upper case, however it was written.
        eval(*compile("1 + no_such_routine(2)"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.gen_code(), EG_NOFUNC);
        EXPECT_NE(std::string(e.what()).find("undefined function: NO_SUCH_ROUTINE"),
                  std::string::npos);
    }
    try {
        // The same failure when C++ calls a routine by name, without a compiled text.
        call("missing_one", {Value(1)});
        ADD_FAILURE() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_NE(std::string(e.what()).find("undefined function: MISSING_ONE"), std::string::npos);
    }
    // An undefined variable names the variable.
    try {
        eval_text("no_var + 1");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.gen_code(), EG_NOVAR);
        // For a variable the operation itself is the name, in upper case.
        EXPECT_EQ(e.operation(), "NO_VAR");
    }
}

TEST_F(ExprTest, RoutinesAreBoundWhenRegisteredAfterCompiling) {
    CompiledPtr c = compile("later_routine(20) + 1");
    EXPECT_THROW(eval(*c), Error);
    // A static inside a function is built when control first reaches it, so the routine does not
    // exist yet at the throw above. The same tree then finds it, in any letter case: 20 * 2 + 1 is
    // 41.
    static const Registrar reg("Later_Routine", [](Args& a) { return Value(a[0].num() * 2); });
    EXPECT_EQ(eval(*c).num(), 41);
    // Replacing a routine is seen by trees that were bound to it.
    register_routine("LATER_ROUTINE", [](Args& a) { return Value(a[0].num() * 3); });
    // The tree has already called the first version, so it must not hold on to that function: 20 *
    // 3 + 1 is 61.
    EXPECT_EQ(eval(*c).num(), 61);
}

TEST_F(ExprTest, RoutinesReceiveReferencesAndLeftOutArguments) {
    static const Registrar reg("BUMP_ALL", [](Args& a) {
        // BUMP_ALL(@x, , y): x grows by one; the second argument is left out.
        EXPECT_TRUE(a.by_ref(0));
        EXPECT_TRUE(a.missing(1));
        EXPECT_FALSE(a.by_ref(2));
        // Argument 0 was passed with @, so this writes through to the caller's x and makes it 2.
        a[0] = Value(a[0].num() + 1);
        a[2] = Value(100);  // by value: the caller's variable stays
        return Value(static_cast<int>(a.size()));
    });
    memvar::PrivateScope scope;
    scope.declare("x", Value(1));
    scope.declare("y", Value(1));
    // The left-out argument still counts, so the size is 3.
    EXPECT_EQ(eval_text("bump_all(@x, , y)").num(), 3);
    EXPECT_EQ(memvar::get("x").num(), 2);
    EXPECT_EQ(memvar::get("y").num(), 1);
    // A block's parameter can be passed by reference too: p goes from 5 to 6 and is then the value
    // of the list.
    EXPECT_EQ(eval_text("EVAL({|p| bump_all(@p, , 0), p}, 5)").num(), 6);
}

TEST_F(ExprTest, TypeErrorsCarryTheOperation) {
    // The operation is the operator, the routine name in upper case, or the alias that was not
    // found. Two cases go past the number range: a date plus 10^20 leaves the valid dates, and
    // 10^300 * 10^300 is infinite as a double, which CHR refuses.
    const struct {
        const char* text;
        int gen;
        const char* op;
    } cases[] = {
        {"1 + 'a'", EG_ARG, "+"},           {"'a' * 2", EG_ARG, "*"},
        {"1 .AND. .T.", EG_ARG, ".AND."},   {"{1}[2]", EG_BOUND, "array access"},
        {"SUBSTR(1, 2)", EG_ARG, "SUBSTR"}, {"1 < 'a'", EG_ARG, "<"},
        {"x->y", EG_NOALIAS, "X"},          {"0d20240101 + 10^20", EG_ARG, "+"},
        {"(10^20)->y", EG_NOALIAS, "->"},   {"CHR(10^300 * 10^300)", EG_ARG, "CHR"},
        {"EVAL(1)", EG_NOMETHOD, "EVAL"},
    };
    for (const auto& c : cases) {
        try {
            eval_text(c.text);
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(e.gen_code(), c.gen) << c.text;
            EXPECT_EQ(e.operation(), c.op) << c.text;
        }
    }
}

// The print engine's pattern: install a handler that records the error and breaks out.
TEST_F(ExprTest, ErrorHandlerBreaksOutToTheRecoveryPoint) {
    struct Case {
        const char* text;
        int gen;
        bool amp;
    } cases[] = {{"1 + ", EG_SYNTAX, true},
                 {"10 / (2 - 2)", EG_ZERODIV, false},
                 {"e_round(1, 'x') + 1", EG_ARG, false}};
    for (const auto& c : cases) {
        // Declared outside the inner block because the handler writes to these through references
        // and the checks read them after the handler has been removed.
        bool ok = true;
        int gen = 0;
        std::string op;
        Value result;
        {
            // The text is held in a private and evaluated as a macro of it.
            memvar::PrivateScope scope;
            scope.declare("ampersand", Value(c.text));
            // Declared after the scope and so destroyed before it: the handler is taken out while
            // the variable still exists.
            ErrorBlockGuard guard(Value(make_block([&](std::span<Value> args) -> Value {
                const Error* e = error_of(args[0]);
                ok = false;
                // Gives -1 if the handler's argument holds no error object, so that case fails the
                // check instead of reading through a null pointer.
                gen = e ? e->gen_code() : -1;
                op = e ? e->operation() : "";
                // Leaves the failed evaluation for the nearest sequence(), whose second function
                // turns the break into 0. If the handler returned a value instead, the evaluation
                // would go on with it.
                throw BreakSignal{Value()};
            })));
            result = sequence([&] { return eval_text("&ampersand"); },
                              [](const Value&) { return Value(0); });
        }
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(gen, c.gen) << c.text;
        EXPECT_EQ(op.find('&') != std::string::npos, c.amp) << c.text << " op " << op;
        EXPECT_EQ(result.num(), 0);
        EXPECT_TRUE(error_block().is_nil());  // the former handler is back
    }
}

TEST_F(ExprTest, ErrorHandlerFromAnExpression) {
    // A handler written as a block: BREAK with the error's gen code, caught by sequence.
    eval_text("ERRORBLOCK({|e| BREAK(e:genCode * 100 + LEN(e:description))})");
    // Without a recovery function, sequence() returns the value given to BREAK. It combines the
    // code and the length of the description, so one number shows that the block could read both.
    Value v = sequence([] { return eval_text("'a' - 1"); });
    EXPECT_EQ(v.num(), EG_ARG * 100 + std::string("argument error: character and numeric").size());

    // A handler that returns a value stands in for the failed operation.
    eval_text("ERRORBLOCK({|e| -1})");
    // The -1 takes the place of 'a' - 1 only, and the evaluation goes on: -1 * 3 is -3.
    EXPECT_EQ(eval_text("('a' - 1) * 3").num(), -3);

    // ERRORBLOCK gives back the block it replaces.
    Value old = eval_text("ERRORBLOCK(NIL)");
    EXPECT_TRUE(old.is_block());
    EXPECT_TRUE(error_block().is_nil());

    // No handler: a zero divisor gives 0 as the runtime's standard handler does; other
    // errors reach C++.
    EXPECT_EQ(eval_text("1/0").num(), 0);
    EXPECT_THROW(eval_text("'a' - 1"), Error);
}

TEST_F(ExprTest, ErrorInsideTheHandlerDoesNotRecurse) {
    int calls = 0;
    // The handler fails itself, since the routine it calls does not exist. That second error must
    // not come back to the same handler, or the calls would never end; it is called once and an
    // error reaches C++.
    ErrorBlockGuard guard(Value(make_block([&](std::span<Value>) -> Value {
        ++calls;
        return eval_text("no_such_routine_in_handler()");
    })));
    EXPECT_THROW(eval_text("1 + 'a'"), Error);
    EXPECT_EQ(calls, 1);
}

TEST_F(ExprTest, BlockFromTextCalledFromCpp) {
    memvar::PrivateScope scope;
    scope.declare("n", Value(100));
    BlockPtr b = compile_block("{ |dana, kolumna| dana := kolumna * 2 + n }");
    EXPECT_EQ(b->text(), "{ |dana, kolumna| dana := kolumna * 2 + n }");
    // One value for each parameter, dana and kolumna. The second is 5 and n is 100, so the result
    // is 5 * 2 + 100 = 110.
    Value args[2] = {Value(), Value(5)};
    Value r = b->eval(args);
    EXPECT_EQ(r.num(), 110);
    EXPECT_EQ(args[0].num(), 110);  // the parameter assigned is passed back
    memvar::assign("n", Value(0));
    // The same array is used again. Its first value is overwritten by the block, so the 110 left
    // there does not matter: 5 * 2 + 0 is 10.
    EXPECT_EQ(b->eval(args).num(), 10);  // privates are read when the block runs

    // A block built from an index key text, as a table's key blocks are.
    zel_test::FakeEnv env;
    env.current = env.open("STAN_MAG", {{"PRZEDS", Value("01")}, {"MATERIAL", Value("abc")}});
    set_data_environment(&env);
    BlockPtr key = compile_block("{||" + std::string("przeds + upper(material)") + "}");
    // Evaluated without arguments; the field names resolve in the area current at the time of the
    // call.
    EXPECT_EQ(key->eval({}).str(), "01ABC");

    // The whole text has to be one block: a plain expression is refused, and so is a block with
    // something after it.
    EXPECT_THROW(compile_block("1 + 2"), Error);
    EXPECT_THROW(compile_block("{|| 1} + 1"), Error);
}

TEST_F(ExprTest, CompiledTextsAreCachedForMacros) {
    CompiledPtr a = compile_cached("1 + 2");
    CompiledPtr b = compile_cached("1 + 2");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(a->text(), "1 + 2");
    // Cached trees are shared between callers, while compile() gives each holder a tree of its
    // own, even for a text that is in the cache.
    EXPECT_NE(compile("1 + 2").get(), a.get());
}

TEST_F(ExprTest, AssignableTexts) {
    memvar::PrivateScope scope;
    scope.declare("v", Value(1));
    CompiledPtr c = compile("v");
    EXPECT_TRUE(c->assignable());
    // Writes to what the name stands for. The new value may have another type: v held a number and
    // now holds a text.
    c->assign(Value("new"));
    EXPECT_EQ(memvar::get("v").str(), "new");
    EXPECT_FALSE(compile("v + 1")->assignable());
}

TEST_F(ExprTest, TypeDoesNotCallRoutinesWithSideEffects) {
    // Static, because the registered routine outlives this test and must not refer to a local of
    // it.
    static int called = 0;
    static const Registrar reg("SIDE_EFFECT", [](Args&) {
        ++called;
        return Value(1);
    });
    // The answer for a call that is not carried out is "UI". The counter shows that the routine
    // was not run to learn its type.
    EXPECT_EQ(type_of_text("side_effect()"), "UI");
    EXPECT_EQ(called, 0);
    // The handler installed meanwhile is neither called nor lost.
    int handler_calls = 0;
    ErrorBlockGuard guard(Value(make_block([&](std::span<Value>) -> Value {
        ++handler_calls;
        return Value();
    })));
    // The error met while finding the type is turned into the answer and does not go to the
    // handler, which is still installed afterwards.
    EXPECT_EQ(type_of_text("1 + 'a'"), "UI");
    EXPECT_EQ(handler_calls, 0);
    EXPECT_TRUE(error_block().is_block());
}

TEST_F(ExprTest, SortWithAnInconsistentBlockStaysInBounds) {
    // A comparison that is true both ways is not a valid ordering, and std::sort may run past its
    // range with one. All 10 elements must still be there; their order is not checked.
    Value v = eval_text("ASORT({5, 3, 9, 1, 7, 2, 8, 6, 4, 0}, , , {|x, y| .T.})");
    EXPECT_EQ(v.arr().size(), 10u);
}

}  // namespace

namespace {

// The quick STR must write exactly what the general one writes.
TEST(FastStr, SameTextAsTheGeneralStr) {
    // Picked for rounding. 2.675 and 1.005 have no exact double and lie just beside the half,
    // 0.125 and 2.5 are exact halves, -0.004 rounds to zero from below, and 1e13 and
    // 99999999999999 have more digits than the smaller widths hold.
    std::vector<double> values = {0,
                                  1,
                                  -1,
                                  2.675,
                                  1.005,
                                  0.5,
                                  1.5,
                                  2.5,
                                  -2.5,
                                  1234.5,
                                  1234.45,
                                  9.995,
                                  99.995,
                                  -0.004,
                                  0.125,
                                  1e13,
                                  99999999999999.0,
                                  123456789.125,
                                  1.0000305175781250,
                                  4.35,
                                  8.345,
                                  1.1,
                                  -1234567.891};
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    uint64_t seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps round on overflow, which the generator relies on. The shift
        // drops the 11 lowest bits and leaves 53, as many as a double holds exactly.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        uint64_t r = next();
        switch (i % 4) {
            case 0:
                // Amounts with two decimals, from 0 up to 999999.99.
                values.push_back(static_cast<double>(r % 100000000) / 100);
                break;
            case 1:
                // Thousandths plus half a thousandth, so rounding to 3 decimals is decided by the
                // tiny error of the double.
                values.push_back(static_cast<double>(r % 10000000) / 1000 + 0.0005);
                break;
            case 2:
                // A 40-bit number divided by 2 to the 20th: exact in binary, with up to 20
                // decimals.
                values.push_back(std::ldexp(static_cast<double>(r % (1ULL << 40)), -20));
                break;
            case 3:
                // Negative eighths: every odd multiple, such as -0.125, is an exact half when
                // rounded to 2 decimals.
                values.push_back(-static_cast<double>(r % 1000000) / 8);
                break;
        }
    }
    int checked = 0;
    for (double v : values) {
        for (int d = 0; d <= 9; ++d) {
            for (int w : {1, 5, 10, 13, 20}) {
                std::string fast;
                // The quick version may decline a combination by returning false. It then promises
                // no text, so there is nothing to compare.
                if (!builtin::fast_str(v, w, d, fast)) continue;
                ++checked;
                // Stops at the first difference, since one mistake could otherwise be reported for
                // thousands of values.
                ASSERT_EQ(fast, str(v, w, d)) << v << " " << w << " " << d;
            }
        }
    }
    // Without this the test would pass even if the quick version declined everything. There are
    // 20023 values with 10 counts of decimals and 5 widths each, 1001150 combinations, and about
    // half of them have to be handled.
    EXPECT_GT(checked, 500000);
}

}  // namespace
