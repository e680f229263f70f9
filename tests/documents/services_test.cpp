/*
 * Tests the small document services: default and tax dates, checks on linked documents and foreign
 * numbers, message texts, payment forms, bank accounts, user-defined fields and correction
 * reasons. Each test adds its own records to tables opened by the fixture, passes input through
 * memory variables or arguments, and compares results. Where a service shows a message, the
 * answering key is queued before the call, and an empty key queue afterwards proves that the
 * message took it. Several tests also check that the caller's record, order and current area are
 * unchanged.
 */
#include "documents/checks_documents.h"
#include "documents/dates_period.h"
#include "documents/payment.h"
#include "documents/userfields.h"
#include "documents_fixture.h"
#include "platform/core/dates.h"
#include "platform/core/strings.h"
#include "platform/expr/expr.h"
#include "platform/suite/customers/customers.h"
#include "platform/text/polish.h"

using namespace platform;
using namespace docs_testing;

namespace {

// Holds the tables the services read, with helpers that add a header and change single fields of
// an existing record.
class Services : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("DOKUMENT|NAGLOWEK|KONTRAHE|MATGRUPY");
        // The branches are a table of the configuration folder.
        ASSERT_TRUE(db::_open_local(dir, "ZAKLAD", "zaklad", "S"));
    }
    // Returns the record number, which the tests use to go back to this header. Branch and
    // enterprise have defaults, so a test names them just for documents that should be ignored.
    uint32_t header(const char* odn, const char* dok, Date d, const char* zaklad = "1",
                    const char* przeds = "0001") {
        return add("naglowek", {{"przeds", Value(przeds)},
                                {"zaklad", Value(zaklad)},
                                {"odnosnik", Value(odn)},
                                {"dokument", Value(dok)},
                                {"data_dok", Value(d)}});
    }
    void put(const char* alias, uint32_t rec, const char* field, const Value& v) {
        db::WorkArea& w = area(alias);
        w.go_to(rec);
        // The area is selected before locking because the lock and unlock calls name no area and
        // work on the current one. A failed ASSERT leaves this helper but not the calling test.
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_rec_lock());
        w.put(w.field_index(field), v);
        db::_db_unlock(0);
    }
    // Makes the yes-or-no argument of the default date: true asks for the day after the last
    // document, false for the day of that document.
    Value block(bool v) { return Value(expr::compile_block(v ? "{|| .t. }" : "{|| .f. }")); }
};

TEST_F(Services, DefaultDateFromTheMonthsLastDocument) {
    memvar::PrivateScope scope;
    scope.declare("_data_dok", Value(Date{}));
    auto date = [&](bool next) {
        documents::dziendata(block(next));
        return memvar::get("_data_dok").date();
    };
    // None of these four counts for branch 1 in March 2024: two lie in other months, one belongs
    // to branch 2 and one to enterprise 0002. With no document found, the date falls back to the
    // first of the month.
    header("     1", "Fa ", make_date(2024, 2, 27));
    header("     2", "Fa ", make_date(2024, 4, 2));
    header("     3", "Fa ", make_date(2024, 3, 20), "2");
    header("     4", "Fa ", make_date(2024, 3, 21), "1", "0002");
    EXPECT_EQ(date(false), make_date(2024, 3, 1));  // no document of the branch in March
    // The later date is added first, so 12 March can only come from comparing dates and not from
    // taking the newest record. The two kinds differ, so the kind does not limit the search.
    header("     5", "Pz ", make_date(2024, 3, 12));
    header("     6", "Fa ", make_date(2024, 3, 10));
    db::WorkArea& n = area("naglowek");
    n.set_order(3);
    n.go_top();
    const uint32_t rec = n.recno();
    // The current area is deliberately another one than the headers' area, and the headers stand
    // in order 3 on a known record, so that a service that forgets to restore any of them is
    // noticed.
    db::areas().select_area(area("kontrahe").number());
    EXPECT_EQ(date(false), make_date(2024, 3, 12));
    EXPECT_EQ(date(true), make_date(2024, 3, 13));
    EXPECT_EQ(n.order_number(), 3);
    EXPECT_EQ(n.recno(), rec);
    EXPECT_EQ(db::areas().current_area(), area("kontrahe").number());
    // The day after the last document may leave the month: 31 March gives 1 April.
    header("     7", "Fa ", make_date(2024, 3, 31));
    EXPECT_EQ(date(true), make_date(2024, 4, 1));
    // DZIENDATA1 leaves the caller's _data_dok alone.
    memvar::assign("_data_dok", Value(make_date(2000, 1, 1)));
    Value d;
    EXPECT_TRUE(documents::dziendata1(d));
    EXPECT_EQ(d.date(), make_date(2024, 3, 31));
    EXPECT_EQ(memvar::get("_data_dok").date(), make_date(2000, 1, 1));
}

TEST_F(Services, AdvanceChainAndDepositDocuments) {
    uint32_t ord = header("    10", "Fa ", make_date(2024, 3, 1));
    uint32_t last = header("    11", "Fz ", make_date(2024, 3, 2));
    put("naglowek", last, "odn_poprz", Value("    10"));
    uint32_t mid = header("    12", "Fz ", make_date(2024, 3, 3));
    put("naglowek", mid, "odn_poprz", Value("    10"));
    put("naglowek", mid, "odn_nast", Value("    13"));
    db::WorkArea& n = area("naglowek");
    n.go_to(last);
    // The accepted document names a previous one and no next one. The loop below takes the first
    // document, which the others name as their previous, and the one that names a next document;
    // both are refused with a message that takes the Enter.
    EXPECT_TRUE(documents::spr_ed_zal());
    for (uint32_t r : {ord, mid}) {
        n.go_to(r);
        keys().key(term::K_ENTER);
        EXPECT_FALSE(documents::spr_ed_zal());
        EXPECT_EQ(keys().pending(), 0u);
    }
    // A deposit document (kind Kp, vat "2") linked to an invoice, later corrected.
    uint32_t kp = header("    20", "Kp ", make_date(2024, 3, 5));
    uint32_t fa = header("    21", "Fa ", make_date(2024, 3, 5));
    // The invoice points at the deposit document by its reference, 20. The service is asked for
    // this document both as the current header and by reference, and the invoice's own reference,
    // 21, is no deposit document.
    put("naglowek", fa, "odn_kauc", Value("    20"));
    n.set_order(2);
    n.go_to(kp);
    EXPECT_TRUE(documents::czy_d_kauc());
    EXPECT_TRUE(documents::czy_d_kauc(Value("    20")));
    EXPECT_FALSE(documents::czy_d_kauc(Value("    21")));
    EXPECT_EQ(n.recno(), kp);
    EXPECT_EQ(n.order_number(), 2);
    n.go_to(fa);
    EXPECT_TRUE(documents::makaucyjny());
    // No correction exists yet, so this is false while the link to the deposit document already
    // counts.
    EXPECT_FALSE(documents::makauczkor());
    uint32_t kor = header("    22", "Fk ", make_date(2024, 3, 6));
    // The correction refers to the deposit document through nr_obcego, with the 20 right-aligned
    // in 15 places. Adding it turns the earlier false into true for the same invoice.
    put("naglowek", kor, "nr_obcego", Value(padl("20", 15)));
    n.go_to(fa);
    EXPECT_TRUE(documents::makauczkor());
    EXPECT_TRUE(documents::makauczkor(Value("    21")));
    EXPECT_EQ(n.recno(), fa);
    n.go_to(ord);
    EXPECT_FALSE(documents::makaucyjny());  // no linked deposit document: no message
    EXPECT_EQ(keys().pending(), 0u);
    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_FALSE(documents::czy_d_kauc(Value("   999")));
    EXPECT_NE(shot.text.find("Nie znaleziono dokumentu o odnośniku: 999"), std::string::npos);
    // A header without a kind is no deposit document: false, and no message, whether it is
    // named by its reference or is the current header.
    uint32_t blank = header("    30", "   ", make_date(2024, 3, 7));
    ScreenShot none;
    keys().action(none.take());  // taken only when a message waits for a key
    n.go_to(fa);
    EXPECT_FALSE(documents::czy_d_kauc(Value("    30")));
    n.go_to(blank);
    EXPECT_FALSE(documents::czy_d_kauc());
    EXPECT_EQ(n.recno(), blank);
    EXPECT_EQ(none.text, "");
    // The queued screenshot is still waiting, which shows that no message asked for a key.
    EXPECT_EQ(keys().pending(), 1u);
}

TEST_F(Services, RepeatedForeignNumber) {
    add("kontrahe",
        {{"przeds", Value("0001")}, {"kontrahent", Value("000001")}, {"skrot", Value("DOSTAWCA")}});
    uint32_t a = header("     1", "Pz ", make_date(2024, 3, 5));
    put("naglowek", a, "kontrahent", Value("000001"));
    put("naglowek", a, "dok_obcego", Value("FV "));
    put("naglowek", a, "nr_obcego", Value("FV 12/2024"));
    put("naglowek", a, "nr_dowodu", Value("PZ 1/03/2024"));
    // This second document differs in its month and number. It serves the case that looks for FV
    // 99/2024 from 20 March and must find nothing, since it is dated in February.
    uint32_t b = header("     2", "Pz ", make_date(2024, 2, 5));
    put("naglowek", b, "kontrahent", Value("000001"));
    put("naglowek", b, "dok_obcego", Value("FV "));
    put("naglowek", b, "nr_obcego", Value("FV 99/2024"));
    // One value changes at a time against the document entered first: letter case, foreign kind,
    // number, customer, editing and mode. Blanks are ignored in the comparison but letter case is
    // not, so FV12/2024 is reported and fv 12/2024 is not.
    struct Case {
        double mode;
        const char* dok;
        const char* nr;
        const char* kontr;
        bool edycja;
        bool reported;
    } cases[] = {
        {1, "FV ", "FV12/2024", "000001", false, true},  // blanks do not count
        {1, "FV ", "fv 12/2024", "000001", false, false},
        {1, "FK ", "FV 12/2024", "000001", false, false},
        {1, "FV ", "FV 99/2024", "000001", false, false},  // the previous month
        {1, "FV ", "FV 12/2024", "000002", false, false},
        {1, "FV ", "FV 12/2024", "000001", true, false},  // the edited document itself
        {0, "FV ", "FV 12/2024", "000001", false, false},
    };
    db::WorkArea& n = area("naglowek");
    for (const Case& c : cases) {
        set("sp_spr_obc", Value(c.mode));
        // The header stands on the first document, which is what lets the editing case recognise
        // the match as the document itself and stay silent.
        n.go_to(a);
        ScreenShot shot;
        if (c.reported) keys().action(shot.take()).key(term::K_ENTER);
        // The result is true even when a repeat is reported: with mode 1 the message informs and
        // does not refuse the number.
        EXPECT_TRUE(
            documents::ok_nr_obcego(c.dok, c.nr, c.kontr, make_date(2024, 3, 20), c.edycja));
        EXPECT_EQ(keys().pending(), 0u) << c.nr;
        if (c.reported) {
            EXPECT_NE(shot.text.find("Symbol dok.: Pz , nr: PZ 1/03/2024"), std::string::npos);
            EXPECT_NE(shot.text.find("Kontrahent: DOSTAWCA"), std::string::npos);
        }
        EXPECT_EQ(n.recno(), a);
    }
    set("sp_spr_obc", Value(2));
    keys().key('N');
    EXPECT_TRUE(
        documents::ok_nr_obcego("FV ", "FV 12/2024", "000001", make_date(2024, 3, 20), false));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Services, QuantityExcessMessage) {
    // Turns the array of lines into strings so that a whole message can be compared at once.
    auto lines = [](Value v) {
        std::vector<std::string> out;
        for (const Value& l : v.arr()) out.push_back(l.str());
        return out;
    };
    // The unit's name comes from the unit register.
    open("JM");
    add("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("szt.")}});
    // Nil arguments leave out their parts: with just the goods and the warehouse, the heading and
    // an empty line remain. The warehouse number is set in three places, so 1 becomes two blanks
    // and a 1.
    EXPECT_EQ(lines(documents::kom3min_lines(Value("ABC"), Value(1), Value(), Value(), Value(),
                                             Value(), Value(), Value(), Value())),
              (std::vector<std::string>{"Towar \"ABC\", magazyn \"  1\".", ""}));
    // Every argument is given, so all parts appear. Trailing blanks of the goods code are dropped,
    // the price gets two decimals and the quantities five, and 1234.5 gets a blank between the
    // thousands.
    EXPECT_EQ(
        lines(documents::kom3min_lines(Value("ABC  "), Value(12), Value(12.5), Value("1"), Value(3),
                                       Value(2), Value(5), Value(1234.5), Value(2))),
        (std::vector<std::string>{
            "Towar \"ABC\", magazyn \" 12\", cena \"12.50\".",
            "Przekroczono ilos`c` minimalna` o 3.00000 szt.!", "",
            "Ilos`c` minimalna      : 2.00000", "Wprowadzana ilos`c`    : 5.00000",
            "Stara ilos`c` w pozycji: 1 234.50000", "Ilos`c` na magazynie   : 2.00000"}));
    // Without a minimum quantity the same excess of 3 is reported against the warehouse stock
    // instead of the minimum.
    auto l = lines(documents::kom3min_lines(Value("ABC"), Value(1), Value(), Value("1"), Value(3),
                                            Value(), Value(), Value(), Value()));
    EXPECT_EQ(l[1], "Przekroczono stan magazynowy o 3.00000 szt.!");
}

TEST_F(Services, TobaccoGoods) {
    set("ttr_grtyt", Value("TYT  "));
    auto member = [&](const char* zaklad, const char* mat, const char* grupa) {
        add("matgrupy", {{"przeds", Value("0001")},
                         {"zaklad", Value(zaklad)},
                         {"material", Value(mat)},
                         {"grupa", Value(grupa)}});
    };
    // The wanted group stands between two others, so looking at just the first or the last group
    // of the goods would miss it. CYGARO has the group in branch 2 alone and must not count in
    // branch 1.
    member("1", "PAPIEROSY    ", "AAA  ");
    member("1", "PAPIEROSY    ", "TYT  ");
    member("1", "PAPIEROSY    ", "ZZZ  ");
    member("1", "CHLEB        ", "AAA  ");
    member("2", "CYGARO       ", "TYT  ");
    db::WorkArea& m = area("matgrupy");
    m.set_order(1);
    m.go_top();
    const uint32_t rec = m.recno();
    EXPECT_TRUE(documents::czypapieros("PAPIEROSY    "));
    EXPECT_FALSE(documents::czypapieros("CHLEB        "));
    EXPECT_FALSE(documents::czypapieros("CYGARO       "));
    EXPECT_FALSE(documents::czypapieros("NIC          "));
    EXPECT_EQ(m.order_number(), 1);
    EXPECT_EQ(m.recno(), rec);
    // With the group table closed the answer is false instead of an error, and the current area
    // stays as it was.
    db::_close_only("MATGRUPY");
    const int current = db::areas().current_area();
    EXPECT_FALSE(documents::czypapieros("PAPIEROSY    "));
    EXPECT_EQ(db::areas().current_area(), current);
}

TEST_F(Services, UserDefinedFields) {
    // Numbers up to 99 become two digits with a leading zero. From 100 on the code is a 9 and a
    // letter counted from A: 100 gives 9A, and 125, which is 25 letters further, gives 9Z.
    struct Code {
        double n;
        const char* want;
    } codes[] = {{1, "01"},   {7, "07"},   {42, "42"}, {99, "99"},
                 {100, "9A"}, {101, "9B"}, {125, "9Z"}};
    for (const Code& c : codes) EXPECT_EQ(documents::daj_nr_h(c.n), c.want);

    // A header table of our own with the columns F7 (numeric) and F100 (text).
    db::areas().close(area("naglowek").number());
    ASSERT_TRUE(db::create_dbf(
        dir + "/nagl_fx", "naglowek",
        Value::array({Value::array({Value("PRZEDS"), Value("C"), Value(4), Value(0)}),
                      Value::array({Value("ZAKLAD"), Value("C"), Value(1), Value(0)}),
                      Value::array({Value("ODNOSNIK"), Value("C"), Value(6), Value(0)}),
                      Value::array({Value("F7"), Value("N"), Value(10), Value(2)}),
                      Value::array({Value("F100"), Value("C"), Value(20), Value(0)})})));
    memvar::PrivateScope scope;
    // fx_ilosc tells how many fields there are, and each fx_hash holds the number of a column
    // whose value belongs in the w_fx variable with the same index: fx_hash1 = 7 ties F7 to w_fx1.
    scope.declare("fx_ilosc", Value(3));
    scope.declare("fx_hash1", Value(7));
    scope.declare("fx_hash2", Value(100));
    scope.declare("fx_hash3", Value(55));  // no such column
    scope.declare("w_fx1", Value(0));
    scope.declare("w_fx2", Value(space(20)));
    scope.declare("w_fx3", Value("keep"));
    uint32_t r1 = add("naglowek", {{"przeds", Value("0001")},
                                   {"zaklad", Value("1")},
                                   {"odnosnik", Value("     1")},
                                   {"F7", Value(12.5, 10, 2)},
                                   {"F100", Value("pierwszy")}});
    db::WorkArea& n = area("naglowek");
    n.go_to(r1);
    // With false the values go from the record to the variables; with true, further down, they go
    // the other way. The third variable keeps its text because the table has no F55.
    documents::zap_dod_dane(false);
    EXPECT_DOUBLE_EQ(memvar::get("w_fx1").num(), 12.5);
    EXPECT_EQ(rtrim(memvar::get("w_fx2").str()), "pierwszy");
    EXPECT_EQ(memvar::get("w_fx3").str(), "keep");
    // Write: a value of another type than its column is skipped.
    uint32_t r2 =
        add("naglowek",
            {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("     2")}});
    n.go_to(r2);
    // A text is set for the numeric F7 on purpose. The write skips it, so the new record keeps 0
    // there, while F100 still receives its value.
    memvar::assign("w_fx1", Value("tekst"));
    memvar::assign("w_fx2", Value("drugi"));
    {
        db::AreaGuard g(n.number());
        // The lock is taken by the caller around the write, with the header area selected and
        // standing on the record to be filled.
        ASSERT_TRUE(db::_rec_lock());
        documents::zap_dod_dane(true);
        db::_db_unlock(0);
    }
    n.go_to(r2);
    EXPECT_DOUBLE_EQ(n.get(n.field_index("F7")).num(), 0);
    EXPECT_EQ(rtrim(n.get(n.field_index("F100")).str()), "drugi");
    // fx_ilosc 0: nothing.
    memvar::assign("fx_ilosc", Value(0));
    memvar::assign("w_fx2", Value("x"));
    documents::zap_dod_dane(false);
    EXPECT_EQ(memvar::get("w_fx2").str(), "x");
}

TEST_F(Services, TaxAndPaymentDates) {
    // Each option row holds its value at position 4. The service finds the _data_obow row by its
    // name and writes the date there as well as into its first argument.
    Value opcje =
        Value::array({Value::array({Value("_nr"), Value("Nr"), Value(1), Value("")}),
                      Value::array({Value("_data_obow"), Value("Data"), Value(1), Value(Date{})})});
    // The result is the later of the two dates, and an empty date gives way to the other: 1 March
    // and 5 March give 5 March, as do an empty date and 5 March. Two empty dates stay empty.
    struct Case {
        Date dost, wpl, want;
    } cases[] = {
        {make_date(2024, 3, 10), make_date(2024, 3, 5), make_date(2024, 3, 10)},
        {make_date(2024, 3, 1), make_date(2024, 3, 5), make_date(2024, 3, 5)},
        {Date{}, make_date(2024, 3, 5), make_date(2024, 3, 5)},
        {make_date(2024, 3, 5), make_date(2024, 3, 5), make_date(2024, 3, 5)},
        {Date{}, Date{}, Date{}},
    };
    for (const Case& c : cases) {
        Value d;
        EXPECT_TRUE(documents::daj_d_obow(d, Value(c.dost), Value(c.wpl), opcje));
        EXPECT_EQ(d.date(), c.want);
        EXPECT_EQ(opcje.at(2).at(4).date(), c.want);
    }
    memvar::PrivateScope scope;
    scope.declare("_data_dost", Value(Date{}));
    scope.declare("_data_dok", Value(make_date(2024, 3, 1)));
    scope.declare("_data_wpl", Value(Date{}));
    scope.declare("_data_wst", Value(Date{}));
    scope.declare("_data_obow", Value(Date{}));
    scope.declare("_data_zapl", Value(make_date(2024, 1, 1)));
    scope.declare("_no_empty", Value(false));
    set("p_dniObow", Value(3));
    // The three dates passed on, each shown by the rule that takes it: the document date, the
    // sale date plus p_dniObow days, the issue date (the document date when there is none).
    auto obow_by_rule = [&](int rule) {
        set("p_obowiaz", Value(rule));
        EXPECT_TRUE(documents::okdatobow(opcje));
        EXPECT_EQ(opcje.at(2).at(4).date(), memvar::get("_data_obow").date());
        return memvar::get("_data_obow").date();
    };
    // While _data_dost, _data_wpl and _data_wst are empty, each rule works from the document date.
    // Rule 3 adds the three days of p_dniObow, so 1 March becomes 4 March.
    EXPECT_EQ(obow_by_rule(1), make_date(2024, 3, 1));
    EXPECT_EQ(obow_by_rule(3), make_date(2024, 3, 4));
    EXPECT_EQ(obow_by_rule(5), make_date(2024, 3, 1));
    memvar::assign("_data_dost", Value(make_date(2024, 3, 7)));
    memvar::assign("_data_wpl", Value(make_date(2024, 3, 2)));
    memvar::assign("_data_wst", Value(make_date(2024, 3, 3)));
    EXPECT_EQ(obow_by_rule(1), make_date(2024, 3, 7));
    EXPECT_EQ(obow_by_rule(3), make_date(2024, 3, 7));
    // Rule 5 now follows _data_wst, 3 March, and no longer falls back to the document date.
    EXPECT_EQ(obow_by_rule(5), make_date(2024, 3, 3));
    set("p_obowiaz", Value(1));

    // The Enter answers the message shown for the empty tax date.
    keys().key(term::K_ENTER);
    EXPECT_FALSE(documents::ok_d_obow(Value(Date{})));
    EXPECT_TRUE(documents::ok_d_obow(Value(make_date(2024, 3, 1))));
    // An empty payment date is accepted and stored while _no_empty is false. Once it is true the
    // date is refused and the variable keeps its old value.
    EXPECT_TRUE(documents::ok_d_zapl(Value(Date{})));
    EXPECT_TRUE(memvar::get("_data_zapl").date().empty());
    memvar::assign("_no_empty", Value(true));
    memvar::assign("_data_zapl", Value(make_date(2024, 1, 1)));
    EXPECT_FALSE(documents::ok_d_zapl(Value(Date{})));
    EXPECT_EQ(memvar::get("_data_zapl").date(), make_date(2024, 1, 1));
    EXPECT_TRUE(documents::ok_d_zapl(Value(make_date(2024, 4, 1))));
    EXPECT_EQ(memvar::get("_data_zapl").date(), make_date(2024, 4, 1));
}

TEST_F(Services, PaymentFormFromTheCustomer) {
    auto customer = [&](const char* code, const char* forma, double termin) {
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value(code)},
                         {"forma_pl", Value(forma)},
                         {"termin_pla", Value(termin)}});
    };
    customer("000001", "P ", 1);
    customer("000002", "P ", 14);
    customer("000003", "G ", 0);
    customer("000004", "  ", 30);
    // The text joins the form and the term: one day takes the singular, 14 the plural, and a term
    // of 0 leaves the form alone. A blank form gives nothing even with 30 days, as does an unknown
    // customer, and a form already filled in is kept.
    struct Case {
        const char* code;
        std::string before, want;
    } cases[] = {
        {"000001", "", "P 1 dzien`"}, {"000002", "", "P 14 dni"}, {"000003", "", "G"},
        {"000004", "", ""},           {"000009", "", ""},         {"000002", "Przelew", "Przelew"},
    };
    for (const Case& c : cases) {
        Value form(c.before);
        EXPECT_TRUE(documents::f_pl_z_knt(Value(c.code), form));
        // The expected text is converted before it is padded, so that the width of 30 counts the
        // converted letters. Empty results and forms that were already filled are compared without
        // padding.
        const std::string want =
            c.want.empty() || !c.before.empty() ? c.want : padr(text::_p(c.want), 30);
        EXPECT_EQ(form.str(), want) << c.code;
    }
}

TEST_F(Services, BankAccountsOfTheBranch) {
    db::WorkArea& z = area("zaklad");
    z.set_order(1);
    ASSERT_TRUE(z.seek(Value("00011")));
    {
        db::AreaGuard g(z.number());
        ASSERT_TRUE(db::_rec_lock());
        z.put(z.field_index("konto"), Value("11 1111"));
        z.put(z.field_index("konto2"), Value("33 3333"));
        db::_db_unlock(0);
    }
    memvar::PrivateScope scope;
    scope.declare("_data_zakl", Value(make_date(2024, 3, 1)));
    Value banki = Value::array({Value(" brak ")}), slots = Value::array({Value(0)});
    // The accounts are appended after the entry already in the list, and the second array grows in
    // step with it. Its numbers name the account's slot and not its place in the list: the second
    // account gets 3, not 2.
    EXPECT_TRUE(documents::daj_banki(banki, slots));
    ASSERT_EQ(banki.arr().size(), 3u);
    EXPECT_EQ(rtrim(banki.at(2).str()), " 11 1111");
    EXPECT_DOUBLE_EQ(slots.at(2).num(), 1);
    EXPECT_DOUBLE_EQ(slots.at(3).num(), 3);
    // A version of the branch without accounts, valid before today, is the one of that date.
    {
        db::AreaGuard g(z.number());
        Value before = db::read_rekord();
        // Each item is a pair of field name and value. at() counts from 1 and arr() from 0, so
        // at(1) is the name and arr()[1] the value. The prefix test covers both KONTO and KONTO2.
        for (Value& item : before.arr())
            if (item.at(1).str().rfind("KONTO", 0) == 0) item.arr()[1] = Value("");
        ASSERT_TRUE(db::_rec_lock());
        // The current record is read again here, so it still has its accounts, while the edited
        // copy is passed as the state before the change.
        ASSERT_TRUE(
            platform::suite::customers::zmiany2bazy(db::read_rekord(), "ZAKLAD", "00011", before));
        db::_db_unlock(0);
    }
    // Both arrays start empty, so an empty list afterwards shows that no account was added for the
    // date in _data_zakl.
    Value b2 = Value::array(), s2 = Value::array();
    documents::daj_banki(b2, s2);
    EXPECT_TRUE(b2.arr().empty());
}

TEST_F(Services, CorrectionReasons) {
    // A text of blanks counts as not filled in, so the list of reasons opens; the same call with
    // the chosen reason in place, further down, needs no key.
    Value text(space(25));
    ScreenShot shot;
    keys().action(shot.take()).keys({term::K_DOWN, term::K_DOWN, term::K_ENTER});
    EXPECT_TRUE(documents::spr_prz_kor(Value(), Value(10), text));
    EXPECT_EQ(text.str(), text::_p("Zmiana ilos`ci           "));
    EXPECT_NE(shot.text.find("Wybierz przyczynę korekty"), std::string::npos);
    // Filled: accepted without the list; F2 opens on that reason; Esc keeps the text.
    EXPECT_TRUE(documents::spr_prz_kor(Value(), Value(10), text));
    keys().key(term::K_ENTER);
    EXPECT_TRUE(documents::daj_prz_kor(Value(), Value(10), text));
    EXPECT_EQ(text.str(), text::_p("Zmiana ilos`ci           "));
    Value empty("");
    // Giving up the list makes the check fail and leaves the text exactly as it was, without
    // padding.
    keys().key(term::K_ESC);
    EXPECT_FALSE(documents::spr_prz_kor(Value(), Value(10), empty));
    EXPECT_EQ(empty.str(), "");
    // F2 has no action while the list is shown and gets it back afterwards.
    int fired = 0;
    term::setkey(-1, term::make_block([&](std::span<Value>) {
        ++fired;
        return Value();
    }));
    // F2 is pressed while the list is open. The counter staying at 0 shows that its action was
    // off, and the hot key check below that it was put back.
    keys().key(-1).key(term::K_ENTER);
    documents::daj_prz_kor(Value(), Value(10), empty);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(term::has_hot_key(-1));
    // The action refers to a local counter, so it is removed before the test ends.
    term::setkey(-1, Value());
}

}  // namespace
