// The print driver's stops and the template walk's behaviour on small templates: each stop
// reports once (a window, or the serial run's error log) and prints nothing further.
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/core/memfile.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/customers/customers.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/text/codepage.h"
#include "print/engine/engine.h"
#include "sales/sales.h"
#include "tests/print/engine/print_fixture.h"

using namespace platform;

namespace print_testing {
namespace {

class PrintengineDriver : public PrintTest {
  public:
    void document(const std::string& rodzaj_fa, const std::string& kind = "Fa ") {
        customer("000001", "Odbiorca Testowy", "5260001246");
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000001")},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value("FV 1/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"kontrahent", Value("000001")},
                         {"rodzaj_fa", Value(rodzaj_fa)},
                         {"forma_plat", Value("")}});
    }
    // The invoice FV 20/03/2024 (000020) of the customer 000002 and its correction 000021 of
    // the kind given, which names it in its foreign number and prints with the form "T".
    void correction_of_fv20(const char* kind, const char* nr) {
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000020")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 20/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 1))},
                         {"data_kontr", Value(make_date(2024, 3, 1))},
                         {"kontrahent", Value("000002")},
                         {"aktualny", Value(true)}});
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value("000021")},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value(nr)},
                         {"data_dok", Value(make_date(2024, 3, 20))},
                         {"kontrahent", Value("000002")},
                         {"nr_obcego", Value("FV 20/03 000020")},
                         {"rodzaj_fa", Value("T")},
                         {"aktualny", Value(true)}});
    }
    // Changes fields of the document 000001.
    void change_header(std::initializer_list<std::pair<const char*, Value>> fields) {
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.set_order(3);
        ASSERT_TRUE(n.seek(Value(std::string("00011000001"))));
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [name, value] : fields) n.put(n.field_index(name), value);
        n.table().flush_record();
        db::_db_unlock(0);
    }
    // Changes one field of the record found under `key` in order `order` of a table.
    void change_record(const char* alias, int order, const std::string& key, const char* field,
                       const Value& value) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        w.set_order(order);
        ASSERT_TRUE(w.seek(Value(key))) << alias << " " << key;
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(w, field, value);
        w.table().flush_record();
        db::_db_unlock(0);
    }
    // The message windows shown while `fn` runs (each confirmed with Enter).
    // Confirmations left unused by one call are used by the next; each writes to the windows
    // of the call that reaches it.
    std::vector<std::string> windows(const std::function<void()>& fn) {
        auto& vb = static_cast<term::VirtualBackend&>(term::backend());
        seen_.clear();
        for (int i = 0; i < 4; ++i)
            vb.action([this] { seen_.push_back(term::screen_text()); }).key(13);
        const size_t before = vb.pending();
        fn();
        const size_t shown = (before - vb.pending()) / 2;
        std::vector<std::string> seen = seen_;
        seen.resize(std::min(seen.size(), shown));
        return seen;
    }
    std::vector<std::string> seen_;
    std::string body(const std::string& tpl, int dlugosc = 30, bool* ok = nullptr) {
        form("T", "WZOR", tpl, dlugosc);
        document("T");
        std::vector<std::string> l = print("000001", 1, "sprzedaz", ok);
        std::string out;
        for (size_t i = 0; i + 1 < l.size(); ++i) out += l[i] + "|\n";  // without the closing line
        return out;
    }
};

TEST_F(PrintengineDriver, StopsReportOnceAndPrintNothing) {
    struct Case {
        const char* name;
        std::function<void(PrintengineDriver&)> setup;
        int ktory;
        const char* window;
    } cases[] = {
        {"no form", [](PrintengineDriver& t) { t.document("X"); }, 1,
         "Dokument nie ma skojarzonego formatu dokumentu !"},
        {"no second format", [](PrintengineDriver& t) { t.document("X"); }, 2, nullptr},
        {"no continuation",
         [](PrintengineDriver& t) {
             t.form("A", "WZOR", "x\n~~\n~@\n");
             db::WorkArea& w = t.area("poz_fa1");
             db::AreaGuard g(w.number());
             w.go_top();
             ASSERT_TRUE(db::_rec_lock());
             w.put(w.field_index("odnosnik"), Value("ZZZZZZ"));
             w.table().flush_record();
             db::_db_unlock(0);
             t.document("A");
         },
         1, "Brak formatu dokumentu w bazie POZ_FA1.dbf!"},
        {"no template",
         [](PrintengineDriver& t) {
             t.form("A", "WZOR", "x\n");
             std::filesystem::remove(db::przeds_path() + "/WZOR.txt");
             t.document("A");
         },
         1, "Brak pliku tekstowego \"WZOR.txt\" !"},
        {"no kind",
         [](PrintengineDriver& t) {
             t.form("A", "WZOR", "x\n");
             t.document("A", "Qq ");
         },
         1, "W bazie dokumentów brak dokumentu Qq  !"},
        {"bad brackets",
         [](PrintengineDriver& t) {
             t.form("A", "WZOR", "a { b\n~~\n~@\n");
             t.document("A");
         },
         1, "Brak nawiasu \"}\". Skoryguj format dokumentu."},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        c.setup(*this);
        bool ok = true;
        std::vector<std::string> lines;
        std::vector<std::string> w =
            windows([&] { lines = print("000001", c.ktory, "sprzedaz", &ok); });
        EXPECT_FALSE(ok);
        if (c.window) {
            ASSERT_EQ(w.size(), 1u);
            EXPECT_NE(w[0].find(c.window), std::string::npos) << w[0];
        } else {
            EXPECT_TRUE(w.empty());
        }
        for (const std::string& l : lines)
            EXPECT_EQ(l.find("Wydruk z programu"), std::string::npos);
    }
}

TEST_F(PrintengineDriver, SerialRunWritesTheErrorLogInsteadOfAWindow) {
    document("X");
    std::vector<std::string> log;
    decltype(sales::add_blad)::StandIn s(
        sales::add_blad,
        [&log](const Value&, const Value& m, const Value& o, const Value& n, const Value&) {
            log.push_back(m.as_str() + ": " + o.as_str() + " " +
                          std::to_string(static_cast<int>(n.as_num())));
            return true;
        });
    bool ok = true;
    std::vector<std::string> w = windows([&] {
        ok = print::druk_fakt(Value("000001"), Value(1), Value("sprzedaz"), Value(1), nullptr,
                              Value(), Value(), Value(2), nullptr);
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(w.empty());
    EXPECT_EQ(log, std::vector<std::string>{"Wydruk: Brak skojarzonego formatu 1"});
}

TEST_F(PrintengineDriver, UnknownFieldCodeIsReportedWithTheFormAndLine) {
    bool ok = false;
    std::vector<std::string> w;
    std::string out;
    w = windows([&] { out = body("a\nKod: #ZZ.\n~~\nb #Q9 #ZZ\n~@\n", 30, &ok); });
    EXPECT_TRUE(ok);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0].find("Format Wzor T: nieznany kod pola \"#ZZ\" w linii 2 (header)"),
              std::string::npos);
    EXPECT_NE(w[1].find("nieznany kod pola \"#Q9\" w linii 2 (closing)"), std::string::npos);
    // An unknown code prints empty, so the text in front of it is blanked.
    EXPECT_EQ(out,
              "a                           |\n"
              "     .                      |\n"
              "                            |\n"
              "                            |\n");
}

TEST_F(PrintengineDriver, LinesAreWrappedCutHiddenAndBlankedAsTheTemplateSays) {
    const std::string tpl =
        "Nabywca: #12\n"
        "&&DDOdbiorca: #DD\n"
        "&&00zawsze\n"
        "Uwagi: #53|koniec\n"
        "jeden dwa trzy cztery piec szesc siedem\n"
        "\n"
        "~~\n"
        "{b_on}Razem{b_off}\n"
        "@@ROUND(10/3,2)@@ i {@@1234.56@@}\n"
        "ostatnia bez konca~@";
    EXPECT_EQ(body(tpl, 22),
              "Nabywca: Odbiorca   |\n"
              "Testowy             |\n"
              "zawsze              |\n"
              "       |koniec      |\n"
              "jeden dwa trzy      |\n"
              "cztery piec szesc   |\n"
              "siedem              |\n"
              "                    |\n"
              "                    |\n"
              "Razem               |\n"
              "3.33 i tysiąc       |\n"
              "dwieście            |\n"
              "trzydzieści cztery  |\n"
              "złote 56/100        |\n");
}

// A line marked with a field code is left out when the field has nothing to print, also for
// the codes that give one blank for an empty field (the tax number, the street); a line whose
// marked field is filled is printed.
TEST_F(PrintengineDriver, AMarkedLineOfAnEmptyFieldIsLeftOutAlsoWhenTheCodeGivesABlank) {
    form("T", "WZOR", "&&65NIP: #65\n&&15Ulica: #15\n&&16Nr: #16\n~~&&65NIP: #65\nkoniec\n~@\n",
         22);
    document("T");
    change_record("kontrahe", 1, "0001000001", "nip", Value(""));
    change_record("kontrahe", 1, "0001000001", "ulica", Value(""));
    std::vector<std::string> l = print("000001");
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(rtrim(l[0]), "Nr: 7");
    EXPECT_EQ(rtrim(l[1]), "koniec");
}

// A date field code in an expression is computed with as a date: the document date plus the
// days of a term prints as a date, the difference of two dates as a number of days; the
// reading rules still see the date as read (a number after it is refused).
TEST_F(PrintengineDriver, ADateCodeInAnExpressionIsComputedAsADate) {
    EXPECT_EQ(body("Termin: @@#01+14@@\n~~Dni: @@#01-#01+3@@\n~@\n", 30),
              "Termin: 28.03.2024          |\n"
              "Dni: 3                      |\n");
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(make_date(2024, 3, 14)));
    print::Totals t;
    std::string got = "?";
    std::vector<std::string> w = windows([&] { got = print::druk_wyr("#01 5", t, false); });
    EXPECT_EQ(got, "");
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("Dwie liczby nie mogą występować obok siebie."), std::string::npos) << w[0];
    EXPECT_EQ(print::druk_wyr("#01-1", t, false), "13.03.2024");
}

// A number code that prints nothing (the exchange rate of a document in the home currency)
// counts as 0 in an expression.
TEST_F(PrintengineDriver, AnEmptyNumberCodeInAnExpressionCountsAsZero) {
    EXPECT_EQ(body("Kurs: @@#4D+5@@\n~~\n~@\n", 30),
              "Kurs: 5                     |\n"
              "                            |\n");
}

// A piece of a wrapped line that holds only blanks is not printed, in the header and in the
// closing section alike.
TEST_F(PrintengineDriver, ABlankPieceOfAWrappedLineIsNotPrinted) {
    const std::string line = "abcdefghijklmnopqrst" + std::string(20, ' ') + "x\n";
    EXPECT_EQ(body(line + "~~" + line + "~@\n", 22),
              "abcdefghijklmnopqrst|\n"
              "x                   |\n"
              "abcdefghijklmnopqrst|\n"
              "x                   |\n");
}

// The number printed by "11": the foreign document's for the first form of a purchase kind and
// the second form of a sale kind, both with stock effect 1 and a foreign document recorded;
// the own number otherwise. Blanks are left out.
TEST_F(PrintengineDriver, TheNumberOfTheForeignDocumentPrintsOnTheFormsOfItsDirection) {
    const struct Case {
        const char* kind;
        const char* kier;
        const char* magazyn;
        const char* dok_obcego;
        int form;
        const char* printed;
    } cases[] = {
        {"Pz ", "z", "1", "Fz ", 1, "Nr OBCY7/2024"},
        {"Pz ", "z", "1", "Fz ", 2, "Nr FV1/03/2024"},
        {"Wz ", "s", "1", "Fz ", 2, "Nr OBCY7/2024"},
        {"Wz ", "s", "1", "Fz ", 1, "Nr FV1/03/2024"},
        {"Pz ", "z", "2", "Fz ", 1, "Nr FV1/03/2024"},
        {"Pz ", "z", "1", "   ", 1, "Nr FV1/03/2024"},
    };
    form("T", "WZOR", "Nr #11\n~~\n~@\n", 30);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + c.magazyn + c.dok_obcego + std::to_string(c.form));
        // Each case has its own kind of the same direction and stock effect.
        const std::string kind = std::string(1, c.kind[0]) + std::to_string(n) + " ";
        const std::string odn = "00007" + std::to_string(n++);
        add("dokument", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"dokument", Value(kind)},
                         {"oper_kier", Value(c.kier)},
                         {"magazyn", Value(c.magazyn)}});
        add("naglowek", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"odnosnik", Value(odn)},
                         {"dokument", Value(kind)},
                         {"nr_dowodu", Value("FV 1/03/2024")},
                         {"data_dok", Value(make_date(2024, 3, 14))},
                         {"dok_obcego", Value(c.dok_obcego)},
                         {"nr_obcego", Value("OBCY 7/2024")},
                         {"rodzaj_fa", Value("TT")}});
        std::vector<std::string> l = print(odn, c.form, "sprzedaz");
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(rtrim(l[0]), c.printed);
    }
}

// A "}" that closes no pair and has no "{" after it is text of the form: the printout goes on
// and prints it, in the header and in the closing section alike.
TEST_F(PrintengineDriver, AClosingBracketThatClosesNoPairIsPrinted) {
    bool ok = false;
    std::vector<std::string> w;
    std::string out;
    w = windows([&] { out = body("Klamra} zwykla\n~~\n{b_on}Razem{b_off} }\n~@\n", 22, &ok); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(w.empty()) << w[0];
    EXPECT_EQ(out,
              "Klamra} zwykla      |\n"
              "                    |\n"
              "Razem }             |\n");
}

// Code 11 prints the number with every blank left out; code 1A prints it as the document holds
// it and the screens show it.
TEST_F(PrintengineDriver, TheNumberPrintsWithoutBlanksOrAsTheScreenShowsIt) {
    EXPECT_EQ(body("Nr #11|#1A|\n~~\n~@\n", 40),
              "Nr FV1/03/2024|FV 1/03/2024|          |\n"
              "                                      |\n");
}

TEST_F(PrintengineDriver, ExpressionFaultsShowOneWindowAndPrintEmpty) {
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {{"2++3", "Znaki działań występują obok siebie !"},
                 {"ABS 5", "Brak nawiasu otwierającego dla wywołania funkcji !"},
                 {"(2,3)", "Przecinek służy do oddziedlania parametrów funkcji !"},
                 {"5/0", "Dzielenie przez zero"},
                 {"2x", "Błędny znak : \"x\""},
                 {"#50+1", "#\"50\": zmienna powinna być typu numerycznego lub datą !"},
                 {"(2+3", "Brak nawiasu zamykającego"}};
    print::Totals t;
    for (const Case& c : cases) {
        std::string got = "?";
        std::vector<std::string> w = windows([&] { got = print::druk_wyr(c.expr, t, false); });
        EXPECT_EQ(got, "") << c.expr;
        ASSERT_EQ(w.size(), 1u) << c.expr;
        EXPECT_NE(w[0].find(c.message), std::string::npos) << c.expr << "\n" << w[0];
    }
    EXPECT_EQ(print::druk_wyr("-5+2", t, false), "-3");
    EXPECT_EQ(print::druk_wyr("round(2.555,2)", t, false), "2.56");
    EXPECT_EQ(print::druk_wyr("INT(7.9)", t, false), "7");
}

// The footer count walks the closing section as the print does and counts, per section, the
// lines it will print: marks open sections and count nothing, an empty line counts one, a
// last fragment without CR LF counts nothing, a too long line counts its wrapped pieces or,
// when footer lines are cut, one.
TEST_F(PrintengineDriver, TheFooterCountCountsTheLinesThePrintWillTake) {
    form("T", "WZOR", "x\n~~\n~@\n", 102);
    auto cut = [&](bool on) {
        db::WorkArea& f = area("poz_fakt");
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_rec_lock());
        f.put(f.field_index("obetnij_s"), Value(on));
        f.table().flush_record();
        db::_db_unlock(0);
    };
    set("ile_znakow", Value(102));
    set("zn_p0", Value(""));
    set("nSeryjny", Value(0));
    print::Totals t;
    print::FooterSections a{{"stare", 9}};
    ASSERT_TRUE(print::licz_stopke("", a, t));
    EXPECT_EQ(a, (print::FooterSections{{"glo", 0}}));
    // The linked packaging table's mark is "#to"; a "#wk" line is text the print prints.
    ASSERT_TRUE(print::licz_stopke("a\r\n#wk\r\nb #to\r\nc\r\nd\r\n", a, t));
    EXPECT_EQ(a, (print::FooterSections{{"glo", 2}, {"#to", 2}}));
    const std::string long_line(250, 'x');
    ASSERT_TRUE(print::licz_stopke(
        "a\r\n\r\nb #op #ro\r\nc\r\n" + long_line + "\r\nx #FZ #fz\r\nd\r\nno end", a, t));
    EXPECT_EQ(a, (print::FooterSections{{"glo", 2}, {"#op", 4}, {"#fz", 1}}));
    cut(true);
    ASSERT_TRUE(print::licz_stopke(long_line + "\r\n", a, t));
    EXPECT_EQ(a, (print::FooterSections{{"glo", 1}}));
}

// A line too long for the form is broken at a blank, each piece printed framed and kept as a
// heading line, and the rest handed back framed; a blank piece is never printed nor counted;
// with a counter nothing is printed; in cut mode the line is cut at the width.
TEST_F(PrintengineDriver, ALongLineIsBrokenAtABlankOrCut) {
    form("T", "WZOR", "x\n~~\n~@\n", 12);
    set("ile_znakow", Value(12));
    set("zn_p0", Value("|"));
    tk::choose_device(tk::Device::File, "zloz.txt");
    ASSERT_TRUE(tk::dev_open());
    std::vector<std::string> tab;
    EXPECT_EQ(print::zloz_linie("one two ", Value("three four"), tab, nullptr), "|three four|");
    EXPECT_EQ(tk::dev_output(), "|one two   |\r\n");
    EXPECT_EQ(tab, std::vector<std::string>{"|one two   |"});
    EXPECT_EQ(print::zloz_linie(std::string(10, ' ') + "abcdefghij", Value(), tab, nullptr),
              "|abcdefghij|");
    EXPECT_EQ(tk::dev_output(), "|one two   |\r\n");
    int licznik = 0;
    EXPECT_EQ(print::zloz_linie("one two three four", Value(), tab, &licznik), "|three four|");
    EXPECT_EQ(print::zloz_linie(std::string(10, ' ') + "abcdefghij", Value(), tab, &licznik),
              "|abcdefghij|");
    EXPECT_EQ(licznik, 1);
    EXPECT_EQ(tk::dev_output(), "|one two   |\r\n");
    {
        db::WorkArea& f = area("poz_fakt");
        db::AreaGuard g(f.number());
        ASSERT_TRUE(db::_rec_lock());
        f.put(f.field_index("obetnij_n"), Value(true));
        f.table().flush_record();
        db::_db_unlock(0);
    }
    EXPECT_EQ(print::zloz_linie("one two three four", Value(), tab, nullptr), "|one two th|");
    ASSERT_TRUE(tk::dev_close());
}

// An expression that prints empty leaves the text before it as it is in the closing section,
// and so the footer count wraps that text as the print does.
TEST_F(PrintengineDriver, AnEmptyExpressionInTheFooterIsCountedAsItPrints) {
    form("T", "WZOR", "x\n~~\n~@\n", 22);
    set("ile_znakow", Value(22));
    set("zn_p0", Value(""));
    set("nSeryjny", Value(0));
    print::Totals t;
    print::FooterSections a;
    std::vector<std::string> w = windows(
        [&] { ASSERT_TRUE(print::licz_stopke("aaaa bbbb cccc dddd eeee @@2x@@\r\n", a, t)); });
    EXPECT_EQ(w.size(), 1u);
    EXPECT_EQ(a, (print::FooterSections{{"glo", 2}}));
}

// Expressions of a template: the faults of their reading, the values of sound ones, the
// length limit of the evaluated text, the message window and a result in words.
TEST_F(PrintengineDriver, ExpressionRulesAndResults) {
    struct Case {
        const char* expr;
        const char* message;
    } faults[] = {{"*5", "Pierwszy znak nie może być: \"*\" !"},
                  {"(/5)", "Znak \"/\" występuje po nawiasie otwierającym"},
                  {"ROUND((2,3),2)", "Przecinek służy do oddziedlania parametrów funkcji !"},
                  {",5", "Przecinek nie może być pierwszym znakiem !"},
                  {"ROUND(2+,2)", "Przecinek występuje po znaku: \"+\" !"},
                  {"2+3)", "Nawias zamykaj`cy występuje przed nawiasem otwierającym !"},
                  {"(2)(3)", "Nawias zamykający poprzedza nawias otwierający !"},
                  {"2(3)", "Liczba lub data poprzedza nawias otwierający !"},
                  {"2 3", "Dwie liczby nie mogą występować obok siebie."},
                  {"(2)3", "Liczba występuje po nawiasie zamykającym"},
                  {"1.2.3", "Więcej niż jedna kropka w liczbie."},
                  {"#5", "Błąd określenia \"#\". Powinien być 2-znakowy !"},
                  {"#a-", "Definicja \"#\": pownny być litery lub cyfry !"},
                  {"ABS+1", "Brak nawiasu otwierającego dla wywołania funkcji !"},
                  {"5+", "Błąd składni wyrażenia"}};
    print::Totals t;
    for (const Case& c : faults) {
        std::string got = "?";
        std::vector<std::string> w = windows([&] { got = print::druk_wyr(c.expr, t, false); });
        EXPECT_EQ(got, "") << c.expr;
        ASSERT_EQ(w.size(), 1u) << c.expr;
        EXPECT_NE(w[0].find(c.message), std::string::npos) << c.expr << "\n" << w[0];
    }
    // A number code whose value is negative is a number as well: a number after it is a fault,
    // not a longer number (-3.00 and 5 would make -3.005), nor a subtraction (-3.00-3.00).
    print::Totals negative;
    negative.global_w_bon = -3;
    for (const char* e : {"#18 5", "#18#18"}) {
        std::string got = "?";
        std::vector<std::string> w = windows([&] { got = print::druk_wyr(e, negative, false); });
        EXPECT_EQ(got, "") << e;
        ASSERT_EQ(w.size(), 1u) << e;
        EXPECT_NE(w[0].find("Dwie liczby nie mogą występować obok siebie."), std::string::npos)
            << e << "\n"
            << w[0];
    }
    EXPECT_EQ(print::druk_wyr("#18+5", negative, false), "2.00");  // the decimals of -3.00
    EXPECT_EQ(print::druk_wyr("2+3", t, false), "5");
    EXPECT_EQ(print::druk_wyr(".", t, false), "0");
    EXPECT_EQ(print::druk_wyr("ABS(0-5)", t, false), "5");
    EXPECT_EQ(print::druk_wyr("2*(3+4)-1", t, false), "13");
    // "11" and 126 times "+1" make 254 characters; one digit more makes 255.
    std::string plus;
    for (int i = 0; i < 126; ++i) plus += "+1";
    EXPECT_EQ(print::druk_wyr("11" + plus, t, false), "137");
    std::vector<std::string> w = windows([&] { print::druk_wyr("111" + plus, t, false); });
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("Wynikowy ciąg przekracza 254 znaków"), std::string::npos);
    // A whole number stays digits; a number with decimals is written in words.
    EXPECT_EQ(print::druk_wyr("1000+234", t, true), "1234");
    std::string words = print::druk_wyr("1234.56", t, true);
    EXPECT_NE(words, "1234.56");
    ASSERT_FALSE(words.empty());
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(words[0]))) << words;
    // A long expression is shown in pieces of 60 characters under its label.
    const std::string e = std::string(70, '1') + "x";
    w = windows([&] { print::druk_wyr(e, t, false); });
    ASSERT_EQ(w.size(), 1u);
    const std::string full = "@@" + e + "@@";
    EXPECT_NE(w[0].find("Wyrażenie: " + full.substr(0, 60)), std::string::npos) << w[0];
    EXPECT_NE(w[0].find(std::string(11, ' ') + full.substr(60)), std::string::npos) << w[0];
}

// A template's expression is arithmetic only: a call of a routine with an effect, a macro or an
// assignment is a fault of the expression, shown and printed empty, and nothing of it runs.
TEST_F(PrintengineDriver, AnExpressionCallingARoutineWithAnEffectRunsNothing) {
    const std::string canary = dir + "/canary.txt";
    print::Totals t;
    for (const std::string& e :
         {"FERASE('" + canary + "')", "ABS(FERASE('" + canary + "'))", std::string("&('FERASE()')"),
          std::string("x:=1"), "RUNSHELL('rm " + canary + "')"}) {
        SCOPED_TRACE(e);
        std::ofstream(canary) << "x";
        std::string got = "?";
        std::vector<std::string> w = windows([&] { got = print::druk_wyr(e, t, false); });
        EXPECT_EQ(got, "");
        EXPECT_EQ(w.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(canary));
    }
}

TEST_F(PrintengineDriver, AdditionalFileAndUserSettingsOfTheFormats) {
    form("T", "WZOR", "Dokument #11\n~~koniec\n~@\n", 30);
    {
        db::WorkArea& w = area("poz_fakt");
        db::AreaGuard g(w.number());
        w.go_top();
        ASSERT_TRUE(db::_rec_lock());
        w.put(w.field_index("plik_dod"), Value("DODATEK"));
        w.put(w.field_index("druk_dod"), Value(true));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    write_template("DODATEK.TXT", "Warunki {b_on}dostawy{b_off}: @@2+1@@\nDo #11\nbez konca");
    // The settings file of the formats: its variables are the print's own.
    memvar::declare_public("fx_ilosc") = Value(2);
    ASSERT_TRUE(save_memvars(db::przeds_path() + "/" + fmemorxpf("faktury.mem"), "fx_*"));
    memvar::declare_public("fx_ilosc") = Value(7);
    document("T");
    bool ok = false;
    std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(memvar::num("fx_ilosc"), 7);  // the caller's variable is left alone
    // The file starts a page under its own (empty, unframed) heading; its last line without a
    // line end is not printed; the page ends with its footer.
    ASSERT_GE(l.size(), 7u);
    EXPECT_EQ(
        std::vector<std::string>(l.begin(), l.begin() + 6),
        (std::vector<std::string>{"Dokument FV1/03/2024        ", "koniec                      ",
                                  "Wydruk z programu ZELMORAN", "", "Warunki dostawy: 3          ",
                                  "Do FV1/03/2024              "}));
    EXPECT_EQ(l.back(), "Wydruk z programu ZELMORAN");
    for (size_t i = 6; i + 1 < l.size(); ++i) EXPECT_EQ(l[i], "") << i;
}

// The tables of an advance chain's document: at "#fz" the earlier documents of the chain with
// their gross values and the total, at "#FZ" with net, VAT and gross; at "#fp" the primary
// documents of a secondary document up to the "/" line. Every line of a chain table is as wide
// as the others, and a table narrower than the format is closed at the format's width.
TEST_F(PrintengineDriver, ChainDocumentsPrintTheTablesOfTheirEarlierAndPrimaryDocuments) {
    struct Case {
        const char* marker;
        int dlugosc;
        std::vector<std::string> rows;  // texts every row line holds, one entry per row
        const char* total;              // the totals line's value ("" none)
    } cases[] = {
        {"#fz", 100, {"FZ 1/03/2024", "FZ 2/03/2024"}, "369.00"},
        {"#FZ", 140, {"100.00", "200.00"}, "369.00"},
        {"#fp", 80, {"Fa  FV 7/03/2024", "Fa  FV 8/03/2024"}, ""},
    };
    auto width = [](const std::string& utf8) {
        size_t n = 0;
        for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
        return n;
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        plain_frame_characters();
        form("T", "WZOR", std::string("Nr #11\n~~Razem\n  ") + c.marker + " dropped\nPodpis\n~@\n",
             c.dlugosc);
        {
            db::WorkArea& f = area("poz_fakt");
            db::AreaGuard g(f.number());
            f.go_to(f.table().record_count());
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(f, "czy_suma", Value(true));
            f.table().flush_record();
            db::_db_unlock(0);
        }
        document("T");
        const std::string entry7 = padr("Fa  FV 7/03/2024", 54) + " 07.03.2024";
        const std::string entry8 = padr("Fa  FV 8/03/2024", 54) + " 08.03.2024";
        if (std::string(c.marker) == "#fp") {
            change_header({{"wtorny", Value(1)},
                           {"opis", Value(entry7 + "\r\n" + entry8 + "\r\n/\r\n" +
                                          padr("Fa  FV 9/03/2024", 54) + " 09.03.2024\r\n")}});
        } else {
            change_header({{"odn_poprz", Value("000008")}});
            auto advance = [&](const char* odn, const char* nr, const char* prev, const char* next,
                               double net) {
                add("naglowek", {{"przeds", Value("0001")},
                                 {"zaklad", Value("1")},
                                 {"odnosnik", Value(odn)},
                                 {"dokument", Value("Fa ")},
                                 {"nr_dowodu", Value(nr)},
                                 {"data_dok", Value(make_date(2024, 3, 1))},
                                 {"kontrahent", Value("000001")},
                                 {"odn_poprz", Value(prev)},
                                 {"odn_nast", Value(next)},
                                 {"wartosc", Value(net)},
                                 {"kw_podatku", Value(net * 0.23)}});
            };
            advance("000009", "FZ 1/03/2024", "    -1", "000008", 100);
            advance("000008", "FZ 2/03/2024", "000009", "000001", 200);
        }
        bool ok = false;
        std::vector<std::string> lines;
        std::vector<std::string> w = windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(w.empty()) << ::testing::PrintToString(w);
        const std::string all = ::testing::PrintToString(lines);
        auto line_with = [&](const std::string& what) {
            return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(what) != std::string::npos;
            });
        };
        std::vector<size_t> at;
        for (const std::string& r : c.rows) {
            const auto it = line_with(r);
            ASSERT_NE(it, lines.end()) << r << "\n" << all;
            at.push_back(static_cast<size_t>(it - lines.begin()));
            EXPECT_EQ(it->find("dropped"), std::string::npos) << *it;
            EXPECT_EQ(it->rfind("  ", 0), 0u) << "indented like the marker: " << *it;
        }
        EXPECT_EQ(at[1], at[0] + 1) << all;
        if (std::string(c.marker) == "#FZ") {
            // Net, VAT and the gross they make: 100.00 + 23.00, 200.00 + 46.00.
            EXPECT_NE(lines[at[0]].find("123.00"), std::string::npos) << lines[at[0]];
            EXPECT_NE(lines[at[1]].find("46.00"), std::string::npos) << lines[at[1]];
            EXPECT_NE(lines[at[1]].find("246.00"), std::string::npos) << lines[at[1]];
        }
        EXPECT_EQ(line_with("FV 9/03/2024"), lines.end()) << all;
        if (*c.total) {
            // From the top border to the bottom border every line is as wide as the top one,
            // and a table narrower than the format ends where the format's frame would stand.
            const size_t top = at[0] - 3, bottom = at[1] + 1;
            EXPECT_EQ(width(lines[top]), static_cast<size_t>(c.dlugosc) - 1) << lines[top];
            for (size_t i = top; i <= bottom; ++i)
                EXPECT_EQ(width(lines[i]), width(lines[top])) << i << ": " << lines[i];
            ASSERT_LT(bottom + 1, lines.size());
            EXPECT_NE(lines[bottom + 1].find(c.total), std::string::npos) << all;
            EXPECT_NE(lines[top + 1].find("Dokument"), std::string::npos) << all;
        }
        EXPECT_NE(line_with("Podpis"), lines.end()) << all;
        EXPECT_EQ(lines.back(), "Wydruk z programu ZELMORAN");
    }
}

// The primary documents of entries of different lengths: every line gets the run of blanks the
// first entry leaves up to the format's width (40), so only a line as long as the first ends
// there; framed, each line is the frame, the indent (two blanks) and the entry, then the blanks
// and the frame; an entry longer than the room left gets no blanks, the frame follows at once.
TEST_F(PrintengineDriver, PrimaryDocumentLinesTakeTheBlanksOfTheFirstEntry) {
    const std::string e1 = "Wz  WZ 1", e2 = "Wz  WZ 10/12/2026 dluzszy";
    const struct {
        bool otocz;
        std::string first, second;  // the first entry, the second one
        std::vector<std::string> want;
    } cases[] = {
        // 40 - 2 (indent) - 1 - 8 = 29 blanks on both lines, no frame.
        {false, e1, e2, {"  " + e1 + std::string(29, ' '), "  " + e2 + std::string(29, ' ')}},
        // framed: 40 - 3 (frame and indent) - 1 - 8 = 28 blanks, then the frame.
        {true,
         e1,
         e2,
         {"|  " + e1 + std::string(28, ' ') + "|", "|  " + e2 + std::string(28, ' ') + "|"}},
        // a first entry of 40 leaves no room: the frame right after each entry.
        {true, std::string(40, 'X'), e1, {"|  " + std::string(40, 'X') + "|", "|  " + e1 + "|"}},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + (c.otocz ? " framed" : ""));
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        for (const char* name : {"zn_pocz0", "zn_pocz1", "zn_kon1"})
            memvar::declare_public(name) = Value("|");
        form("T", "WZOR", "Nr #11\n~~Razem\n  #fp\nPodpis\n~@\n", 40, c.otocz);
        document("T");
        change_header(
            {{"wtorny", Value(1)}, {"opis", Value(c.first + "\r\n" + c.second + "\r\n")}});
        bool ok = false;
        std::vector<std::string> lines;
        windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
        EXPECT_TRUE(ok);
        const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.first) != std::string::npos;
        });
        ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
        ASSERT_LT(at + 1, lines.end());
        EXPECT_EQ((std::vector<std::string>{*at, *(at + 1)}), c.want)
            << ::testing::PrintToString(lines);
    }
}

// A one-stop-shop document prints under its country's VAT rates; when its print breaks off
// with an error, the home rates are back in force all the same, and so are the goods-group
// tables the print opened, closed.
TEST_F(PrintengineDriver, ABrokenOffPrintOfAOneStopShopDocumentPutsTheHomeRatesBack) {
    suite::append_to_table(suite::config_folder_native(), "VATRATES", [](db::WorkArea& w) {
        int pos = 0;
        for (const auto& [symbol, procent] :
             std::initializer_list<std::pair<const char*, double>>{{"S", 19}, {"T", 7}}) {
            suite::append(w);
            suite::put(w, "rodzaj", Value(1));
            suite::put(w, "kraj", Value("DE"));
            suite::put(w, "pozycja", Value(++pos));
            suite::put(w, "symbol", Value(symbol));
            suite::put(w, "procent", Value(procent, 6, 2));
            suite::put(w, "opis", Value(str(procent, 2, 0) + "%"));
            suite::put(w, "aktywna", Value(true));
        }
    });
    change_record("dokument", 1, "00011Fa ", "rodz_ewid", Value("OS"));
    form("T", "WZOR", "Nr #11 OS=#OS\n~~\n~@\n", 60, false, true);
    document("T");
    change_record("kontrahe", 1, "0001000001", "nip", Value("DE123456789"));
    ASSERT_EQ(suite::osskraj(), "");
    std::string country_in_print;
    platform::Seam<bool(const std::string&, const std::string&, const std::string&, const Value&,
                        const Value&, const Value&, double&, double&, double&, double&,
                        std::vector<std::string>&, int, Value&, double&, const Value&, bool, int&,
                        double&, double&, double&, double&, double&)>::StandIn
    broken(print::item_table_printer,
           [&](const std::string&, const std::string&, const std::string&, const Value&,
               const Value&, const Value&, double&, double&, double&, double&,
               std::vector<std::string>&, int, Value&, double&, const Value&, bool, int&, double&,
               double&, double&, double&, double&) -> bool {
               country_in_print = suite::osskraj();
               throw RuntimeError("DRUK_POZ", "the item table broke off");
           });
    platform::tk::choose_device(platform::tk::Device::File, "out.txt");
    ASSERT_TRUE(platform::tk::dev_open());
    Value kom(false), cfg;
    EXPECT_THROW(print::druk_fakt(Value("000001"), Value(1), Value("sprzedaz"), Value(1), &kom,
                                  Value(), Value(false), Value(0), &cfg),
                 RuntimeError);
    EXPECT_TRUE(platform::tk::dev_close());
    EXPECT_EQ(country_in_print, "DE");
    EXPECT_EQ(suite::osskraj(), "");
    EXPECT_EQ(suite::current_vat_kind(), 1);
}

// A print form without rules (frame kind 3) blanks the frame characters for its own print only:
// a framed form printed after it draws its outline with the program's characters as before.
TEST_F(PrintengineDriver, AFormWithoutRulesLeavesTheProgramsFrameCharacters) {
    const std::initializer_list<std::pair<const char*, const char*>> frame = {
        {"zn_lg", "-"},     {"zn_ld", "-"},    {"zn_l1", "+"},    {"zn_poz1", "="},
        {"zn_pion", " | "}, {"zn_rlg", "/"},   {"zn_rpg", "\\"},  {"zn_rld", "\\"},
        {"zn_rpd", "/"},    {"zn_pocz0", "!"}, {"zn_pocz1", "|"}, {"zn_kon1", "|"}};
    for (const auto& [name, ch] : frame) memvar::declare_public(name) = Value(ch);
    form("B", "WZORB", "Nr #11\n~~\n~@\n", 30, true);
    form("A", "WZORA", "Nr #11\n~~\n~@\n", 30, true);
    {
        db::WorkArea& f = area("poz_fakt");
        db::AreaGuard g(f.number());
        f.go_to(f.table().record_count());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(f, "ramki", Value(3));
        f.table().flush_record();
        db::_db_unlock(0);
    }
    document("BA");
    const std::vector<std::string> before = print("000001", 1);
    // The outline of the framed form: its top border of "=" between the corners, its sides "!".
    ASSERT_GE(before.size(), 2u);
    EXPECT_EQ(before[0], "/" + std::string(28, '=') + "\\");
    EXPECT_EQ(before[1].front(), '!');
    EXPECT_EQ(before[1].back(), '!');
    print("000001", 2);
    EXPECT_EQ(print("000001", 1), before);
    for (const auto& [name, ch] : frame) EXPECT_EQ(memvar::text(name), ch) << name;
}

// "0c" prints the sum of the payments recorded for the document: those of its direction,
// customer, kind and number, whatever settlement they belong to; payments of another number or
// customer, of another branch or enterprise are left out.
TEST_F(PrintengineDriver, AmountPaidSumsThePaymentsOfTheDocument) {
    std::string oper_kier;
    {
        db::WorkArea& d = area("dokument");
        db::AreaGuard g(d.number());
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value(std::string("00011Fa "))));
        oper_kier = db::field_text(d, "oper_kier");
    }
    auto payment = [&](const char* kontrahent, const char* nr, const char* rozr, double kwota,
                       const char* przeds = "0001", const char* zaklad = "1") {
        add("platnosc", {{"przeds", Value(przeds)},
                         {"zaklad", Value(zaklad)},
                         {"rozr_odn", Value(rozr)},
                         {"oper_kier", Value(oper_kier)},
                         {"kontrahent", Value(kontrahent)},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value(nr)},
                         {"forma_zapl", Value("gotowka")},
                         {"kwota", Value(100.0 * kwota, 15, 2)}});
    };
    payment("000001", "FV 1/03/2024", "0000000009", 1.25);
    // Another customer's and another number's payments sort before the document's, so that
    // the payments of the other branch and enterprise below follow its own in the index.
    payment("000000", "FV 1/03/2024", "0000000001", 7);
    payment("000001", "FV 0/03/2024", "0000000002", 9);
    payment("000001", "FV 1/03/2024", "0000000003", 0.25);
    // The same document number of another branch and of another enterprise is theirs.
    payment("000001", "FV 1/03/2024", "0000000004", 40, "0001", "2");
    payment("000001", "FV 1/03/2024", "0000000005", 80, "0002", "1");
    // The same number of the next customer follows the document's own payments in the index.
    payment("000002", "FV 1/03/2024", "0000000006", 3);
    EXPECT_EQ(body("Zapl: #0c\n~~\n~@\n", 30),
              "Zapl:            150.00     |\n"
              "                            |\n");
}

// "ae" prints the payment lines of the document's own settlement, each with its form, date and
// amount: the payments of the next settlement, which follow them in the index, are not its.
TEST_F(PrintengineDriver, PaymentLinesAreThoseOfTheDocumentsSettlement) {
    std::string oper_kier;
    {
        db::WorkArea& d = area("dokument");
        db::AreaGuard g(d.number());
        d.set_order(1);
        ASSERT_TRUE(d.seek(Value(std::string("00011Fa "))));
        oper_kier = db::field_text(d, "oper_kier");
    }
    add("rozrach", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"rozr_odn", Value("0000000009")},
                    {"oper_kier", Value(oper_kier)},
                    {"kontrahent", Value("000001")},
                    {"dokument", Value("Fa ")},
                    {"nr_dowodu", Value("FV 1/03/2024")}});
    auto payment = [&](const char* rozr, int day, double kwota) {
        add("platnosc", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"rozr_odn", Value(rozr)},
                         {"oper_kier", Value(oper_kier)},
                         {"kontrahent", Value("000001")},
                         {"dokument", Value("Fa ")},
                         {"nr_dowodu", Value("FV 1/03/2024")},
                         {"forma_zapl", Value("gotowka")},
                         {"data_zapl", Value(make_date(2024, 3, day))},
                         {"kwota", Value(kwota, 15, 2)}});
    };
    payment("0000000009", 14, 100);
    payment("0000000009", 20, 23.45);
    payment("0000000010", 21, 7);
    const std::string out = body("#ae\n~~\n~@\n", 70);
    EXPECT_NE(out.find("14.03.2024              100.00"), std::string::npos) << out;
    EXPECT_NE(out.find("20.03.2024               23.45"), std::string::npos) << out;
    EXPECT_EQ(out.find("21.03.2024"), std::string::npos) << out;
    EXPECT_EQ(out.find("7.00"), std::string::npos) << out;
}

TEST_F(PrintengineDriver, CutHeaderLinesKeepTheirControlStringsAndAMisplacedMarkDropsItsText) {
    form("T", "WZOR", "Nr #11 i ###reszta\n{u_on}abcdefghij klmnop{u_off}\n~~\n~@\n", 12);
    {
        db::WorkArea& w = area("poz_fakt");
        db::AreaGuard g(w.number());
        w.go_top();
        ASSERT_TRUE(db::_rec_lock());
        w.put(w.field_index("obetnij_n"), Value(true));
        w.table().flush_record();
        db::_db_unlock(0);
    }
    document("T");
    tk::choose_device(tk::Device::File, "cut.txt");
    ASSERT_TRUE(tk::dev_open());
    // The device's control strings as a printer would have them.
    memvar::assign("dev_u_on", Value("<U>"));
    memvar::assign("dev_u_off", Value("</U>"));
    EXPECT_TRUE(print::druk_fakt(Value("000001"), Value(1), Value("sprzedaz"), Value(1)));
    std::string out = tk::dev_output();
    ASSERT_TRUE(tk::dev_close());
    // Not a correction: the text in front of "##" and the rest of its line are dropped, and
    // the line is cut at 10 visible characters.
    EXPECT_NE(out.find("Nr FV1/03/\r\n"), std::string::npos) << out;
    // The cut counts the assembled line's characters, control strings included; the
    // switch-off string of the cut part is still sent.
    EXPECT_NE(out.find("<U>abcdefg</U>\r\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace print_testing

namespace print_testing {
namespace {

// The goods receipt table at a "#to" line of a document with items: a row per item with the
// weights and the linked carton, the totals under them, and the rest of the document printed.
TEST_F(PrintengineDriver, GoodsReceiptTableOfADocumentWithItems) {
    set("sp_ceny", Value(false));
    form("T", "WZOR", "Nr #11\n~~Razem\n#to\nPodpis\n~@\n", 100);
    document("T");
    auto card = [&](const char* mat, const char* nazwa, double net, double brut) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value(nazwa)},
                         {"waga_net", Value(net)},
                         {"waga_brut", Value(brut)}});
    };
    card("PIWO", "Piwo jasne 0.5", 0.5, 0);
    card("KART", "Karton", 0.25, 0.3);
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    1")},
                    {"material", Value("PIWO")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(48)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    0")},
                    {"nr_poz_pow", Value("    1")},
                    {"rodz_opak", Value("K")},
                    {"material", Value("KART")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(2)}});
    bool ok = false;
    std::vector<std::string> lines;
    std::vector<std::string> w = windows([&] { lines = print("000001", 1, "sprzedaz", &ok); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(w.empty()) << ::testing::PrintToString(w);
    const std::string all = ::testing::PrintToString(lines);
    auto line_with = [&](const std::string& what) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(what) != std::string::npos;
        });
    };
    const auto row = line_with("Piwo jasne 0.5");
    ASSERT_NE(row, lines.end()) << all;
    // Quantity, unit weight, net and gross weight, foil, cartons, packaging count.
    for (const char* v : {"   48", "  0.50", " 24.00", " 24.60", "    0", "    2"})
        EXPECT_NE(row->find(v), std::string::npos) << v << "\n" << *row;
    const auto razem = line_with("Razem:");
    ASSERT_NE(razem, lines.end()) << all;
    EXPECT_LT(razem->find("Razem:"), razem->find(" 24.00")) << *razem;
    EXPECT_LT(razem->find(" 24.00"), razem->find(" 24.60")) << *razem;
    EXPECT_NE(line_with("Nazwa towaru"), lines.end()) << all;
    EXPECT_NE(line_with("Podpis"), lines.end()) << all;
    EXPECT_EQ(lines.back(), "Wydruk z programu ZELMORAN");
}

// The document totals: the net values per goods type of the card (the running sum rounded
// before each addition), the gross value of packaging items, the total quantity (items without
// a card included), the packaging value and the counterparty's balance after the document.
class PrintengineTotals : public PrintengineDriver {
  public:
    void card(const char* mat, const char* grupa) {
        add("stan_mag", {{"przeds", Value("0001")},
                         {"zaklad", Value("1")},
                         {"filt", Value("11")},
                         {"material", Value(mat)},
                         {"magazyn", Value(1)},
                         {"nazwa_mat", Value(mat)},
                         {"grupa", Value(grupa)}});
    }
    struct Line {
        const char* mat;
        double ilosc, cena, wartosc_p, kw_podatku, old_cw, old_kw_pod;
    };
    void lines(const std::vector<Line>& items) {
        int nr = 0;
        for (const Line& l : items)
            add("pozycje", {{"przeds", Value("0001")},
                            {"zaklad", Value("1")},
                            {"odnosnik", Value("000001")},
                            {"nr_poz", Value(str(++nr, 5, 0))},
                            {"material", Value(l.mat)},
                            {"magazyn", Value(1)},
                            {"ilosc", Value(l.ilosc)},
                            {"cena", Value(l.cena)},
                            {"wartosc_p", Value(l.wartosc_p)},
                            {"kw_podatku", Value(l.kw_podatku)},
                            {"old_cw", Value(l.old_cw)},
                            {"old_kw_pod", Value(l.old_kw_pod)}});
        // A packaging line of the document (item 0): 3 x 10.00 gross.
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("000001")},
                        {"nr_poz", Value("    0")},
                        {"material", Value("OPAK")},
                        {"magazyn", Value(1)},
                        {"grupa", Value("o")},
                        {"cena_sp", Value(10.0)},
                        {"il_analit", Value(3.0)}});
    }
    double op_limit = 0;    // the customer's packaging limit
    double op_limit_p = 0;  // the share of it above which the balances are printed
    std::string values(const std::string& kind, const std::string& jaka, const char* extra = "") {
        set("sp_ilosc", Value(1));
        for (const char* m : {"T1", "M1", "U1", "W1", "O1"})
            card(m, std::string(1, static_cast<char>(m[0] | 0x20)).c_str());
        form("T", "WZOR",
             "42=#42 43=#43 40=#40 44=#44\n41=#41 E6=#E6\nCB=#CB 3E=#3E 3F=#3F\n" +
                 std::string(extra) + "~~\n~@\n",
             200);
        document("T", kind);
        change_header({{"od_brutta", Value(true)}});
        if (op_limit != 0) change_record("kontrahe", 1, "0001000001", "op_limit", Value(op_limit));
        if (op_limit_p != 0)
            change_record("kontrahe", 1, "0001000001", "op_limit_p", Value(op_limit_p));
        std::vector<std::string> l = print("000001", 1, jaka);
        std::string out;
        for (size_t i = 0; i + 2 < l.size(); ++i) {
            std::string s = l[i];
            std::string squeezed;
            for (char c : s)
                if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
            while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
            out += squeezed + "\n";
        }
        return out;
    }
};

TEST_F(PrintengineTotals, SaleSumsNetValuesPerGoodsTypeAndAddsThePackagingToTheBalance) {
    lines({{"T1", 2, 0, 100.00, 23.00, 0, 0},
           {"T1", 1, 0, 50.00, 11.50, 0, 0},
           {"M1", 1.5, 0, 20.00, 4.60, 0, 0},
           {"U1", 1, 0, 30.00, 6.90, 0, 0},
           {"W1", 1, 0, 7.00, 1.61, 0, 0},
           {"O1", 4, 0, 4.00, 0.92, 0, 0},
           {"X1", 3, 0, 1000.00, 230.00, 0, 0}});
    // Merchandise 150, materials 20, services 30, products 7; together without services 177;
    // quantity 2+1+1.5+1+1+4+3 = 13.5; packaging items 4.00 + 0.92 gross,
    // packaging value 30.00 on a sale issue: balance 0 before, +30.00 after.
    EXPECT_EQ(values("Fa ", "sprzedaz"),
              "42= 150.00 43= 20.00 40= 30.00 44= 7.00\n"
              "41= 177.00 E6= 13.5\n"
              "CB= 34.92 3E= 0.00 3F= 30.00\n");
}

// The balance after the document as a share of the customer's packaging limit, and the
// balance before it: 30.00 of a limit of 120.00 is 25.00%; the balance 0 before is no share,
// so its field and label stay empty. The share is kept to 2 decimals before it is weighed
// against the share the customer may pass: 30.00 of 119.99 is 25.002..., kept as 25.00, not
// above 25.00, and not printed.
TEST_F(PrintengineTotals, TheBalancesAreSharesOfTheCustomersPackagingLimit) {
    const struct {
        double limit, limit_p;
        const char* share;
    } cases[] = {{120.0, 0, "25.00%"}, {119.99, 25.0, ""}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        lines({{"T1", 1, 0, 10.00, 2.30, 0, 0}});
        op_limit = c.limit;
        op_limit_p = c.limit_p;
        const std::string out = values("Fa ", "sprzedaz", "4A=#4A 4B=#4B\n");
        if (*c.share) {
            EXPECT_NE(out.find("3F= 30.00\n4A= " + std::string(c.share) + "\n"), std::string::npos)
                << out;
        } else
            EXPECT_EQ(out.find('%'), std::string::npos) << out;
        EXPECT_NE(out.find("3F= 30.00\n"), std::string::npos) << out;
    }
}

// The correction mode handed to the item table of a purchase: "n" for a plain one, "t" once a
// line carries a previous value, "z" for a stock-reversing kind whose header holds o_p_vat "2",
// whatever its lines say.
TEST_F(PrintengineTotals, APurchaseWithPreviousValuesPrintsTheCorrectionTable) {
    const struct {
        const char* kind;
        double old_cw;
        const char* o_p_vat;
        const char* mode;
    } cases[] = {
        {"Pz ", 0, "", "n"},  {"Pz ", 5.00, "", "t"},  {"Zd ", 5.00, "2", "z"},
        {"Zd ", 0, "2", "z"}, {"Zd ", 5.00, "1", "t"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.old_cw) + " " + c.o_p_vat);
        if (!first) {
            TearDown();
            SetUp();
        }
        first = false;
        std::vector<std::string> modes;
        platform::Seam<bool(const std::string&, const std::string&, const std::string&,
                            const Value&, const Value&, const Value&, double&, double&, double&,
                            double&, std::vector<std::string>&, int, Value&, double&, const Value&,
                            bool, int&, double&, double&, double&, double&, double&)>::StandIn
            table(print::item_table_printer,
                  [&](const std::string&, const std::string&, const std::string&, const Value& kor,
                      const Value&, const Value&, double& a, double& b, double& d, double& e,
                      std::vector<std::string>&, int, Value&, double& f, const Value&, bool, int&,
                      double& g, double& h, double& i, double& j, double& k) {
                      modes.push_back(kor.as_str());
                      a = b = d = e = f = g = h = i = j = k = 0;
                      return true;
                  });
        lines({{"T1", 1, 10.00, 0, 0, 0, 0}, {"T1", 1, 10.00, 0, 0, c.old_cw, 0}});
        document("T", c.kind);
        form("T", "WZOR", "Naglowek\n~~\n~@\n", 200, false, true);
        change_header({{"o_p_vat", Value(c.o_p_vat)}});
        print("000001", 1, "zakup");
        EXPECT_EQ(modes, std::vector<std::string>{c.mode});
    }
}

TEST_F(PrintengineTotals, SaleCorrectionOfAReversingKindAddsThePreviousValue) {
    // A correction (stock effect "4") brings each line's previous value with it, negated:
    lines({{"T1", 1, 0, 60.00, 13.80, 100.00, 0},
           {"M1", 1, 0, 10.00, 2.30, 40.00, 0},
           {"O1", 1, 0, 4.00, 0.92, 2.00, 0.46}});
    // wart_t 60 + 100 = 160; wart_m 10 + 40 = 50; packaging 4.92 + 2.00 - 0.46 = 6.46;
    // the packaging value is negated for the kind (-30) and taken off the balance: +30.
    EXPECT_EQ(values("Fk ", "sprzedaz"),
              "42= 160.00 43= 50.00 40= 0.00 44= 0.00\n"
              "41= 210.00 E6= 3.0\n"
              "CB= -23.54 3E= 0.00 3F= 30.00\n");
}

TEST_F(PrintengineTotals, PurchaseValuesComeFromQuantityTimesPriceRoundedBeforeEachAddition) {
    // 0.125 each: 0.125, then 0.13 + 0.125 = 0.255, then 0.26 + 0.125 = 0.385, printed 0.39
    // (the plain sum 0.375 would print 0.38); a purchase takes the packaging off the balance.
    lines({{"T1", 0.125, 1.00, 0, 0, 0, 0},
           {"T1", 0.125, 1.00, 0, 0, 0, 0},
           {"T1", 0.125, 1.00, 0, 0, 0, 0}});
    EXPECT_EQ(values("Pz ", "zakup"),
              "42= 0.39 43= 0.00 40= 0.00 44= 0.00\n"
              "41= 0.39 E6= 0.4\n"
              "CB= 30.00 3E= 0.00 3F= -30.00\n");
}

// A correction names its buyer as the corrected document had it: the customer's name and city
// changed after that document was issued, and the correction still prints the earlier ones
// (those valid at the corrected document's customer date), not the card's present ones.
TEST_F(PrintengineDriver, CorrectionPrintsTheBuyerAsTheCorrectedDocumentHadIt) {
    add("dokument", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"dokument", Value("Kv ")},
                     {"oper_kier", Value("s")},
                     {"magazyn", Value("3")},
                     {"vat", Value("1")}});
    customer("000002", "Firma Kowalski", "5260001246");
    {
        db::WorkArea& k = area("kontrahe");
        db::AreaGuard g(k.number());
        k.set_order(1);
        ASSERT_TRUE(k.seek(Value(std::string("0001000002"))));
        const Value before = db::read_rekord();
        Value after = db::read_rekord();
        for (Value& item : after.arr()) {
            if (item.at(1).str() == "NAZWA") item.arr()[1] = Value("Firma Nowak");
            if (item.at(1).str() == "MIASTO") item.arr()[1] = Value("Gdynia");
        }
        ASSERT_TRUE(db::_rec_lock());
        ASSERT_TRUE(suite::customers::zmiany2bazy(after, "KONTRAHE", "0001000002", before));
        db::_db_unlock(1);
    }
    correction_of_fv20("Kv ", "KV 1/03/2024");
    form("T", "WZOR", "do #2d: #7D, #7E\n~~\n~@\n", 60);
    bool ok = false;
    const std::vector<std::string> l = print("000021", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    std::string all;
    for (const std::string& line : l) all += line + "\n";
    EXPECT_NE(all.find("do FV 20/03/2024: Firma Kowalski, Kraków"), std::string::npos) << all;
    EXPECT_EQ(all.find("Nowak"), std::string::npos) << all;
}

// The document is sought by its whole reference: an empty or shorter reference finds no
// document (the print stops at its missing form) and never prints the branch's first one.
TEST_F(PrintengineDriver, AReferenceOfNoDocumentPrintsNoOtherDocument) {
    form("T", "WZOR", "dokument #1A\n~~\n~@\n", 40);
    document("T");
    for (const char* odn : {"", "00000"}) {
        bool ok = true;
        std::vector<std::string> lines;
        const std::vector<std::string> w = windows([&] { lines = print(odn, 1, "sprzedaz", &ok); });
        EXPECT_FALSE(ok) << "[" << odn << "]";
        ASSERT_EQ(w.size(), 1u) << "[" << odn << "]";
        EXPECT_NE(w[0].find("Dokument nie ma skojarzonego formatu dokumentu !"), std::string::npos);
        for (const std::string& l : lines) EXPECT_EQ(l.find("FV 1/03/2024"), std::string::npos);
    }
}

// A document of two format codes prints its first form for the first format and its second
// form for the second.
TEST_F(PrintengineDriver, EachFormatPrintsItsOwnForm) {
    form("A", "PIERWSZY", "pierwszy #1A\n~~\n~@\n", 40);
    form("B", "DRUGI", "drugi #1A\n~~\n~@\n", 40);
    document("AB");
    for (int ktory : {1, 2}) {
        bool ok = false;
        const std::vector<std::string> l = print("000001", ktory, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(rtrim(l[0]), ktory == 1 ? "pierwszy FV 1/03/2024" : "drugi FV 1/03/2024");
    }
}

// A correction of a stock-reversing kind (magazyn "4") names the document it corrects and its
// customer, as a value correction does.
TEST_F(PrintengineDriver, AStockReversingDocumentNamesTheDocumentItCorrects) {
    customer("000002", "Firma Kowalski", "5260001246");
    correction_of_fv20("Fk ", "FK 1/03/2024");
    form("T", "WZOR", "do #2c #2d z #2e: #7D\n~~\n~@\n", 60);
    bool ok = false;
    const std::vector<std::string> l = print("000021", 1, "sprzedaz", &ok);
    EXPECT_TRUE(ok);
    ASSERT_FALSE(l.empty());
    std::string all;
    for (const std::string& line : l) all += "<" + line + ">\n";
    EXPECT_EQ(rtrim(l[0]), "do Fa FV 20/03/2024 z 01.03.2024: Firma Kowalski") << all;
}

// The correction marker "##" (written "###") of the header makes two tables only for a sale
// correcting another document of a kind that does not reverse stock: on a sale without a foreign
// number, and on a stock-reversing kind, it drops the text in front of it and the rest of its
// line, and the header goes on.
TEST_F(PrintengineDriver, TheCorrectionMarkerOfANonCorrectionDropsItsLineAndTheHeaderGoesOn) {
    form("T", "WZOR", "A\nprzed ###po\nB\n~~\n~@\n", 40);
    document("T");
    struct Case {
        const char* kind;
        const char* nr_obcego;
    } cases[] = {{"Fa ", ""}, {"Fk ", "FV 20/03 000020"}};
    for (const Case& c : cases) {
        change_header({{"dokument", Value(c.kind)}, {"nr_obcego", Value(c.nr_obcego)}});
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_GE(l.size(), 3u) << c.kind;
        EXPECT_EQ(rtrim(l[0]), "A") << c.kind;
        EXPECT_EQ(rtrim(l[1]), "") << c.kind;
        EXPECT_EQ(rtrim(l[2]), "B") << c.kind;
    }
}

// The postcode of a party: a domestic code of value 0 prints as six blanks, any other through
// the picture "@R 99-999 ", its blank after the code included (a code kept with its hyphen the
// same), a foreign code as stored.
TEST_F(PrintengineDriver, PartyPostcodesPrintThroughThePictureOrAsBlanks) {
    struct Case {
        const char* kod;
        const char* kod_zagr;
        const char* printed;
    } cases[] = {{"31000", "", "31-000 |"},
                 {"31-000", "", "31-000 |"},
                 {"00000", "", "      |"},
                 {"00000", "D-1234", "D-1234|"}};
    document("T");
    form("T", "WZOR", "|#13|\n~~\n~@\n", 30);
    for (const Case& c : cases) {
        change_record("kontrahe", 1, "0001000001", "kod", Value(c.kod));
        change_record("kontrahe", 1, "0001000001", "kod_zagr", Value(c.kod_zagr));
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(l.empty());
        // the opening mark goes with an empty value; what follows it is the code's value.
        EXPECT_EQ(rtrim(l[0]).substr(1), c.printed) << c.kod << " " << c.kod_zagr;
    }
}

// The branch's postcode follows the same rule: of value 0 it prints as six blanks, not as
// "00-000".
TEST_F(PrintengineDriver, TheBranchPostcodeOfValueZeroPrintsAsBlanks) {
    struct Case {
        const char* kod;
        const char* printed;
    } cases[] = {{"60101", "60-101 |"}, {"00000", "      |"}, {"", "      |"}};
    document("T");
    form("T", "WZOR", "|#03|\n~~\n~@\n", 30);
    for (const Case& c : cases) {
        change_record("zaklad", 1, "00011", "kod", Value(c.kod));
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(rtrim(l[0]).substr(1), c.printed) << c.kod;
    }
}

// The parties are found by enterprise and contractor code whatever order another screen left
// the customer table on: a name order must not give an empty or a wrong buyer.
TEST_F(PrintengineDriver, TheBuyerIsFoundWhateverOrderTheCustomerTableWasLeftOn) {
    document("T");
    form("T", "WZOR", "[#12]\n~~\n~@\n", 40);
    db::WorkArea& k = area("kontrahe");
    k.set_order(2);
    bool ok = false;
    const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(l[0].substr(0, 18), "[Odbiorca Testowy]") << l[0];
    EXPECT_EQ(k.order_number(), 2);
}

// The payer and the customer are two contractors: each code prints its own, a payer not found
// prints "0", and the EU tax number of the customer carries the country prefix.
TEST_F(PrintengineDriver, PayerAndCustomerPrintTheirOwnDataAndAMissingPayerPrintsZero) {
    customer("000002", "Platnik Sp. z o.o.", "7820000019");
    form("T", "WZOR", "P=#54|C=#12|E=#0B|\n~~\n~@\n", 60);
    document("T");
    struct Case {
        const char* platnik;
        const char* printed;
    } cases[] = {{"000002", "P=Platnik Sp. z o.o.|C=Odbiorca Testowy|E=PL5260001246|"},
                 {"000099", "P=0|C=Odbiorca Testowy|E=PL5260001246|"}};
    for (const Case& c : cases) {
        change_header({{"platnik", Value(c.platnik)}});
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(rtrim(l[0]), c.printed) << c.platnik;
    }
}

// The branch account printed is the one the document names: account 1 the branch's konto,
// account n above 1 its konto n-1.
TEST_F(PrintengineDriver, TheBranchAccountIsTheOneTheDocumentNames) {
    {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value(std::string("00011"))));
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(z, "konto1", Value("11 1111"));
        db::put_field(z, "konto2", Value("22 2222"));
        z.table().flush_record();
        db::_db_unlock(0);
    }
    form("T", "WZOR", "K=#08|\n~~\n~@\n", 60);
    document("T");
    struct Case {
        double bank;
        const char* printed;
    } cases[] = {{0, "K=12 1020 1026 0000 1202 0000 1234|"},
                 {1, "K=12 1020 1026 0000 1202 0000 1234|"},
                 {2, "K=11 1111|"},
                 {3, "K=22 2222|"}};
    for (const Case& c : cases) {
        change_header({{"bank", Value(c.bank)}});
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(rtrim(l[0]), c.printed) << c.bank;
    }
}

// The branch prints as it stood at the date the document keeps for the branch's data
// (data_zakld), not at the document date: the branch moved from Poznań to Gniezno on
// 10.03.2024, and a document of 14.03.2024 whose branch-data date is 01.03.2024 still names
// Poznań, as its e-invoice does.
TEST_F(PrintengineDriver, TheBranchPrintsAsItStoodAtTheDocumentsBranchDataDate) {
    {
        db::WorkArea& z = area("zaklad");
        db::AreaGuard g(z.number());
        z.set_order(1);
        ASSERT_TRUE(z.seek(Value(std::string("00011"))));
        const Value before = db::read_rekord();
        Value after = db::read_rekord();
        for (Value& item : after.arr())
            if (item.at(1).str() == "MIASTO") item.arr()[1] = Value("Gniezno");
        ASSERT_TRUE(db::_rec_lock());
        ASSERT_TRUE(suite::customers::zmiany2bazy(after, "ZAKLAD", "00011", before));
        db::_db_unlock(1);
    }
    {
        // The earlier version was valid until 10.03.2024.
        ASSERT_TRUE(db::_open_set("ARCHDANE", "S"));
        db::WorkArea& a = area("archdane");
        db::AreaGuard g(a.number());
        a.set_order(0);
        a.go_top();
        ASSERT_FALSE(a.eof());
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(a, "data_do", Value(make_date(2024, 3, 10)));
        a.table().flush_record();
        db::_db_unlock(0);
        db::_close_set("ARCHDANE");
    }
    form("T", "WZOR", "M=#04|\n~~\n~@\n", 60);
    document("T");
    struct Case {
        Date data_zakld;
        const char* printed;
    } cases[] = {{make_date(2024, 3, 1), "M=Poznań|"}, {make_date(2024, 3, 12), "M=Gniezno|"}};
    for (const Case& c : cases) {
        change_header({{"data_zakld", Value(c.data_zakld)}});
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(l.empty());
        EXPECT_EQ(rtrim(l[0]), c.printed) << dtoc(c.data_zakld);
    }
}

// The sign switch of "69": in the header it holds for every later header line; each line of
// the closing section starts without it, so there it holds for the rest of its own line only.
TEST_F(PrintengineDriver, TheSignSwitchHoldsForTheRestOfItsClosingLineOnly) {
    form("T", "WZOR", "#22|\n#69|#22|\n#22|\n~~\n#22|\n#69|#22|#22|\n#22|\n~@\n", 60);
    document("T");
    change_header({{"wartosc", Value(-50.0, 13, 2)}, {"kw_podatku", Value(-11.5, 13, 2)}});
    add("pozycje", {{"przeds", Value("0001")},
                    {"zaklad", Value("1")},
                    {"odnosnik", Value("000001")},
                    {"nr_poz", Value("    1")},
                    {"material", Value("TOW1")},
                    {"magazyn", Value(1)},
                    {"ilosc", Value(-1.0, 13, 5)},
                    {"vat_symbol", Value("S")},
                    {"wartosc_p", Value(-50.0, 15, 2)},
                    {"kw_podatku", Value(-11.5, 15, 2)}});
    bool ok = false;
    const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
    ASSERT_TRUE(ok);
    const std::string neg = std::string(11, ' ') + "-50.00|", pos = std::string(12, ' ') + "50.00|";
    // Three header lines, then the closing section (its first line is the rest of "~~").
    const std::vector<std::string> want = {neg, "zmniejszenia|" + pos,       pos, "",
                                           neg, "zmniejszenia|" + pos + pos, neg};
    ASSERT_GE(l.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rtrim(l[i]), want[i]) << "line " << i + 1;
}

// The operator codes: "38" the operator's name as the run holds it, "A9" the name and "B0" the
// number of the operator logged in, both without blanks around them; no window for either.
TEST_F(PrintengineDriver, TheOperatorCodesPrintTheLoggedInOperatorsNameAndNumber) {
    suite::Operator op;
    op.numer = 12;
    op.nazwisko = "Ewa Nowak";
    suite::set_operator(op, {});
    set("pikoperator", Value("Ewa Nowak"));
    bool ok = false;
    std::string out;
    const std::vector<std::string> w =
        windows([&] { out = body("[#38][#A9][#B0]\n~~\n~@\n", 40, &ok); });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(w.empty()) << w[0];
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "[Ewa Nowak][Ewa Nowak][12]" + std::string(12, ' ') + "|");
}

// The statistical number, the personal and identity-card numbers, the issuing authority, the
// bank, the account and the telephone of the customer, and the payer's statistical number, are
// empty texts when the contractor has none: a code left empty takes no room of its field's width.
TEST_F(PrintengineDriver, EmptyIdentityAndBankDataOfThePartiesTakeNoRoom) {
    document("T");
    change_header({{"platnik", Value("000001")}});
    form("T", "WZOR", "[#F1][#AA][#AB][#AD][#AE][#AF][#FC][#F2]\n~~\n~@\n", 60);
    bool ok = false;
    const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(l.empty());
    // Each label in front of an empty code becomes blanks of its own width: 1 + 7 x 2.
    EXPECT_EQ(rtrim(l[0]), std::string(15, ' ') + "]");
}

// The linked document of a pair, from the block at the start of the description: its kind
// symbol (with its own trailing blank), its number and its date; codes DA, DB, D6 for a
// secondary document, D7, D8, D9 for a primary one. A block that begins with a blank is no block.
TEST_F(PrintengineDriver, TheLinkedDocumentPrintsFromTheBlockOfTheDescription) {
    form("T", "WZOR", "1:#DA|#DB|#D6|\n2:#D7|#D8|#D9|\n~~\n~@\n", 60);
    document("T");
    const std::string block = "Wz  " + padr("WZ 1/03/2024", 50) + " 01.03.2024\r\n";
    const std::string full = "Wz |WZ 1/03/2024|01.03.2024|", none = "    |";
    const struct Case {
        double wtorny;
        std::string opis, first, second;
    } cases[] = {{1, block + "dalszy opis", "1:" + full, none},
                 {2, block, none, "2:" + full},
                 {1, " " + block, none, none}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.wtorny) + c.opis.substr(0, 1));
        change_header({{"wtorny", Value(c.wtorny)}, {"opis", Value(c.opis)}});
        bool ok = false;
        const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
        ASSERT_TRUE(ok);
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(rtrim(l[0]), c.first);
        EXPECT_EQ(rtrim(l[1]), c.second);
    }
}

// Numbered pages: a closing section that runs over several pages numbers each of them, the
// pages after the item table counting on from it.
TEST_F(PrintengineDriver, EveryPageOfALongClosingSectionHasItsOwnNumber) {
    set("sp_str", Value(true));
    set("p_licz_wie", Value(12));
    std::string tpl = "Naglowek\n~~\n";
    for (int i = 1; i <= 24; ++i) tpl += "wiersz " + std::to_string(i) + "\n";
    form("T", "WZOR", tpl + "~@\n", 30);
    document("T");
    bool ok = false;
    const std::vector<std::string> l = print("000001", 1, "sprzedaz", &ok);
    ASSERT_TRUE(ok);
    const std::vector<std::string> pages = lines_beginning(l, "str. ");
    ASSERT_GE(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i], "str. " + std::to_string(i + 1)) << "page " << i + 1;
    // Every template line printed once, in order.
    const std::vector<std::string> rows = lines_beginning(l, "wiersz ");
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows.back(), "wiersz 24");
}

}  // namespace
}  // namespace print_testing
