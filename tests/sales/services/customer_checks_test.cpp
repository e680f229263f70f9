/*
 * Checks the customer controls that run before a sales document is issued: the card's status, the
 * tax number, the concession date and the debt against a credit limit. Each test writes records
 * into scratch tables through the helpers, sets the control variables, queues keystrokes and then
 * calls one check. The checks draw their own windows and read the queued keys, so keys have to be
 * queued before the call. An empty queue afterwards shows that the check read as many keys as the
 * test expected. Mind the sense of the results: blok_kontr returns true to stop the document,
 * while the other yes/no checks return true to let it through.
 */
#include "platform/core/dates.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/sales/services/services_fixture.h"
#include "tests/support/operator_of.h"

using namespace services_testing;

namespace {

class ServicesCustomers : public ServicesTest {
  protected:
    // These are the strict defaults: 3 in sp_dlug and in sp_spr_nip makes a failed control block
    // the document, while in sp_dlug 2 asks and 1 switches the control off. The limit, payment
    // term and order options start off, so a test turns on just the one it is about.
    void SetUp() override {
        ServicesTest::SetUp();
        open("KONTRAHE|ROZRACH|NAGLOWEK");
        set("p_st_info", Value("Informacja"));
        set("p_st_zapyt", Value("Pytanie"));
        set("p_st_blok", Value("Blokada"));
        set("sp_dlug", Value(3));
        set("sp_limit", Value(false));
        set("sp_plat", Value(false));
        set("sp_dlug_za", Value(false));
        set("_wrk_rozrach", Value(true));
        set("sp_spr_nip", Value(3));
    }
    // Adds a card with the common fields, then writes the extra ones into it. Because the extras
    // go in last, they can also replace a common field.
    void customer(const char* kod, std::initializer_list<std::pair<const char*, Value>> more) {
        add("kontrahe",
            {{"przeds", Value("0001")}, {"kontrahent", Value(kod)}, {"skrot", Value("Klient")}});
        // The lock and unlock calls name no work area, so the guard is given kontrahe first. The
        // extras land on the record that add has just left current, which is why nothing may move
        // the position in between.
        db::WorkArea& k = area("kontrahe");
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_rec_lock());
        for (const auto& [f, v] : more) db::put_field(k, f, v);
        k.table().flush_record();
        db::_db_unlock(0);
    }
    // A debt without a due date by default, so that the overdue control can be tested apart from
    // the limit. The branch can be changed to put the debt outside the current one.
    void debt(const char* kod, double amount, Date due = Date{}, const char* zaklad = "1") {
        add("rozrach", {{"przeds", Value("0001")},
                        {"zaklad", Value(zaklad)},
                        {"kontrahent", Value(kod)},
                        {"oper_kier", Value("s")},
                        {"do_zaplaty", Value(amount)},
                        {"data_plat", Value(due)}});
    }
    // Runs the check with the keys typed, noting the screen when the first key is read.
    template <typename F>
    auto with_keys(std::initializer_list<int> codes, F f, std::string* screen = nullptr) {
        // The screen is noted by an action queued ahead of the first key, so it runs when the
        // check is already waiting with its window drawn. With no codes no action is queued, and
        // the screen string keeps whatever it held.
        auto& k = keys();
        bool first = true;
        for (int c : codes) {
            if (first && screen) k.action([screen] { *screen = term::screen_text(); });
            first = false;
            k.key(c);
        }
        return f();
    }
};

// Lines hold at most 76 characters: the word of 80 is cut into 76 and 4. A soft break, character
// 141 with a line feed, joins its two halves with a space, while a hard one starts a new line. A
// comment of blanks only is replaced by a sentence naming the status.
TEST_F(ServicesCustomers, StatusCommentLines) {
    const std::string word80(80, 'x');
    std::string long_text;
    for (int i = 0; i < 40; ++i) long_text += "slowo" + std::to_string(i) + " ";
    std::string twenty_lines;
    for (int i = 0; i < 20; ++i) twenty_lines += "linia " + std::to_string(i) + "\r\n";
    struct Case {
        const char* what;
        std::string text;
        double status;
        std::vector<std::string> lines;
    } cases[] = {
        {"three lines", "jeden\r\ndwa\r\ntrzy", 1, {"jeden", "dwa", "trzy"}},
        {"empty", "  ", 2, {"Ustawiono status kontrahenta: \"Pytanie\". Brak komentarza."}},
        {"one long word", word80, 1, {std::string(76, 'x'), "xxxx"}},
        {"soft breaks",
         std::string("ala") + static_cast<char>(141) + "\nma kota",
         1,
         {"ala ma kota"}},
        {"short line", "krotki komentarz w jednej linii", 3, {"krotki komentarz w jednej linii"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sales::komentarz_statusu(c.text, c.status), c.lines) << c.what;

    // A break inside a word goes back to the space before it, the space kept.
    auto l = sales::komentarz_statusu(long_text, 1);
    ASSERT_GE(l.size(), 2u);
    // Ten words of 7 characters with their space (slowo0 to slowo9) fill 70 columns, and slowo10
    // would need 77. The first line therefore ends after column 70, at the space.
    EXPECT_LE(l[0].size(), 76u);
    EXPECT_EQ(l[0].back(), ' ');
    EXPECT_EQ(long_text.substr(0, l[0].size()), l[0]);
    // Twenty lines for a blocked status: twelve, the last cut with "...".
    l = sales::komentarz_statusu(twenty_lines, 3);
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[11], "linia 11...");
}

// True means the document must not be issued. Status 1 shows its comment and lets the document
// pass, 2 asks, 3 shows its comment and refuses.
TEST_F(ServicesCustomers, StatusDecides) {
    customer("     1", {});
    customer("     2", {{"blokada", Value(1)}, {"blok_opis", Value::memo("Uwaga")}});
    customer("     3", {{"blokada", Value(2)}});
    customer("     4", {{"blokada", Value(3)}, {"blok_opis", Value::memo("Nie wydawac")}});
    // No key is queued here: a customer without a status passes with no window at all.
    EXPECT_FALSE(sales::blok_kontr("     1"));
    std::string screen;
    EXPECT_FALSE(with_keys(
        {term::K_ENTER}, [] { return sales::blok_kontr("     2"); }, &screen));
    EXPECT_NE(screen.find("Uwaga"), std::string::npos);
    // Question: yes lets the document be issued.
    EXPECT_FALSE(with_keys({'T'}, [] { return sales::blok_kontr("     3"); }));
    EXPECT_TRUE(with_keys({'N'}, [] { return sales::blok_kontr("     3"); }));
    EXPECT_TRUE(with_keys(
        {term::K_ENTER}, [] { return sales::blok_kontr("     4"); }, &screen));
    EXPECT_NE(screen.find("Wystawienie dokumentu zablokowane!"), std::string::npos);
    // A customer that is not in the table counts as blocked, after a message to confirm.
    EXPECT_TRUE(with_keys({term::K_ENTER}, [] { return sales::blok_kontr("     9"); }));
    // A status other than the four known ones only informs, under the blocking status's name.
    customer("     5", {{"blokada", Value(4)}});
    // Emptied so that the searches below cannot match the window of customer 4, should this call
    // read no key.
    screen.clear();
    EXPECT_FALSE(with_keys(
        {term::K_ENTER}, [] { return sales::blok_kontr("     5"); }, &screen));
    EXPECT_NE(screen.find("\"Blokada\". Brak komentarza."), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Wystawienie dokumentu zablokowane!"), std::string::npos) << screen;
    // The informing status still passes in a serial run, where there is nobody to read its
    // comment.
    EXPECT_FALSE(sales::blok_kontr("     5", Value(true)));
    // A serial run asks nothing.
    EXPECT_TRUE(sales::blok_kontr("     4", Value(true)));
    // A question that cannot be asked counts as a refusal, so status 2 stops a serial run just as
    // status 3 does.
    EXPECT_TRUE(sales::blok_kontr("     3", Value(true)));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(ServicesCustomers, ReservedNipAndConcession) {
    // Customer 1 has a concession that ends on the document's own date, while the other three
    // ended the day before and differ only in konc_blok: 2 refuses, 0 ignores the date and 1 asks.
    customer("     1", {{"nip", Value("")},
                        {"konc_datak", Value(make_date(2024, 3, 15))},
                        {"konc_blok", Value(2)}});
    customer("     2", {{"konc_datak", Value(make_date(2024, 3, 14))}, {"konc_blok", Value(2)}});
    customer("     3", {{"konc_datak", Value(make_date(2024, 3, 14))}, {"konc_blok", Value(0)}});
    customer("     4", {{"konc_datak", Value(make_date(2024, 3, 14))}, {"konc_blok", Value(1)}});
    EXPECT_TRUE(sales::sprawdz_nip("     1"));  // an empty NIP passes under blocking
    set("sp_spr_nip", Value(1));
    EXPECT_TRUE(sales::sprawdz_nip("     9"));  // no control: nothing read
    set("sp_spr_nip", Value(3));
    // The same missing customer that passed with the control off is refused once the number has to
    // be read.
    EXPECT_FALSE(with_keys({term::K_ENTER}, [] { return sales::sprawdz_nip("     9"); }));

    const Value d(make_date(2024, 3, 15));
    EXPECT_TRUE(sales::spr_koncesja("     1", d));  // valid until the document date itself
    std::string screen;
    EXPECT_FALSE(with_keys(
        {term::K_ENTER}, [&] { return sales::spr_koncesja("     2", d); }, &screen));
    EXPECT_NE(screen.find("koncesji"), std::string::npos);
    EXPECT_TRUE(sales::spr_koncesja("     3", d));
    EXPECT_TRUE(with_keys({'T'}, [&] { return sales::spr_koncesja("     4", d); }));
}

// The sum compared is debt plus document. 600 + 400 = 1000 meets the limit and only asks, 600 +
// 400.01 passes it and blocks, and 900 - 200 = 700 stays inside. A limit of 0 means no limit here,
// because sp_limit is off.
TEST_F(ServicesCustomers, DebtAgainstTheLimit) {
    struct Case {
        const char* what;
        double sp_dlug, limit, debt, doc;
        std::vector<int> keys;
        bool result, asked;
    } cases[] = {
        {"no control", 1, 100, 500, 10, {}, true, false},
        {"within the limit", 3, 1000, 600, 300, {}, true, false},
        {"exactly the limit is a question even when blocking",
         3,
         1000,
         600,
         400,
         {'T'},
         true,
         true},
        {"one grosz over blocks", 3, 1000, 600, 400.01, {term::K_ENTER}, false, true},
        {"question answered no", 2, 1000, 600, 500, {'N'}, false, true},
        {"no limit, none applied", 3, 0, 600, 500, {}, true, false},
        {"a smaller edited document lowers the sum", 3, 1000, 900, -200, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so each case closes that state before it
        // builds a new one. Otherwise customers and debts of earlier cases would add up. The loop
        // ends with a fixture set up, ready for the framework's own TearDown.
        TearDown();
        SetUp();
        customer("     1", {{"limit_z", Value(c.limit)}});
        debt("     1", c.debt);
        set("sp_dlug", Value(c.sp_dlug));
        Value zadl, zezw(false), zam(0);
        auto& k = keys();
        bool asked = false;
        // The mark is set when the key is read, not when it is queued, so it tells a check that
        // stopped for an answer from one that never did.
        if (!c.keys.empty()) k.action([&] { asked = true; });
        for (int code : c.keys) k.key(code);
        EXPECT_EQ(sales::ok_zadluzenie("     1", Value(c.doc), zadl, zezw, zam), c.result);
        EXPECT_EQ(asked, c.asked);
        // Permission is recorded only when someone was asked and agreed. Passing within the limit
        // leaves it false, so a later and larger amount would still be asked about.
        EXPECT_EQ(zezw.as_log(), c.result && c.asked);
        EXPECT_EQ(k.pending(), 0u);
    }
}

// The customer's unrealised order of 100.00 net and 23.00 VAT is what the document being issued
// delivers of it, 123.00 gross: nothing of it stays unrealised, and 600.00 of debt with 390.00
// of the document stays within the limit of 1000.00 (its 23.00 of VAT left standing would pass
// it).
TEST_F(ServicesCustomers, AnOrderTheDocumentDeliversIsTakenOffAtItsGross) {
    customer("     1", {{"limit_z", Value(1000)}});
    debt("     1", 600);
    set("sp_dlug", Value(3));
    set("sp_dlug_za", Value(true));
    add("naglowek", {{"przeds", Value("0001")},
                     {"zaklad", Value("1")},
                     {"kontrahent", Value("     1")},
                     {"odnosnik", Value("000007")},
                     {"status", Value(2)},
                     {"wartosc", Value(100.0)},
                     {"kw_podatku", Value(23.0)}});
    ASSERT_TRUE(sales::przep_tymczas());
    // The line's zamodn equals the order's odnosnik, and that ties the two together: 123.00
    // ordered less 123.00 delivered leaves 0. With the 23.00 left standing the sum would be 600 +
    // 390 + 23 = 1013, over the limit.
    add("tymczas", {{"material", Value("A")},
                    {"zamodn", Value("000007")},
                    {"wartosc_p", Value(100.0)},
                    {"kw_podatku", Value(23.0)}});
    Value zadl, zezw(false), zam(0);
    EXPECT_TRUE(sales::ok_zadluzenie("     1", Value(390), zadl, zezw, zam));
    EXPECT_DOUBLE_EQ(zam.as_num(), 0);
    EXPECT_EQ(keys().pending(), 0u);
    sales::zamknij_tymczas();
}

// The question's "Dokumenty" lists what the debt beside it sums: a customer owing 712.91 in
// branch 2 is asked about at branch 1 with that debt, and the list shows the document.
TEST_F(ServicesCustomers, TheDocumentsButtonListsTheDebtOfEveryBranch) {
    open("POZYCJE|DOKUMENT");  // the list's items window below it
    zel_test::operator_of("");
    set("p_query", Value(1));
    customer("     1", {{"limit_z", Value(500)}});
    add("rozrach", {{"przeds", Value("0001")},
                    {"zaklad", Value("2")},
                    {"kontrahent", Value("     1")},
                    {"oper_kier", Value("s")},
                    {"dokument", Value("Fa ")},
                    {"nr_dowodu", Value("FV 12/2024")},
                    {"do_zaplaty", Value(712.91)}});
    set("sp_dlug", Value(2));
    Value zadl, zezw(false), zam(0);
    std::string question, list;
    auto& k = keys();
    // The first action notes the question, then Right and Enter choose its second button. The next
    // action runs inside the list, and Esc there returns to the question, which needs an Esc of
    // its own.
    k.action([&] { question = term::screen_text(); }).keys({term::K_RIGHT, term::K_ENTER});
    k.action([&] { list = term::screen_text(); }).key(term::K_ESC);
    k.key(term::K_ESC);  // the question again, left without permission
    EXPECT_FALSE(sales::ok_zadluzenie("     1", Value(10), zadl, zezw, zam));
    EXPECT_EQ(k.pending(), 0u);
    EXPECT_EQ(zadl.as_num(), 712.91);
    EXPECT_NE(question.find("Dokumenty"), std::string::npos) << question;
    // Two checks on the list: the message about no unpaid documents is absent, and the number of
    // the branch 2 document is present.
    EXPECT_EQ(list.find("Kontrahent nie ma niezapłaconych dokumentów !"), std::string::npos)
        << list;
    EXPECT_NE(list.find("FV 12/2024"), std::string::npos) << list;
}

// The orders amount is handed in by the caller and kept, as sp_dlug_za is off: 600 debt + 300
// orders + 200 document = 1100, which is 100 over the limit of 1000. The debt handed back is the
// 600 alone.
TEST_F(ServicesCustomers, DebtLinesAndPermission) {
    customer("     1", {{"limit_z", Value(1000)}});
    debt("     1", 600);
    set("sp_dlug", Value(2));
    Value zadl, zezw(false), zam(300);
    std::string screen;
    EXPECT_TRUE(with_keys(
        {'T'}, [&] { return sales::ok_zadluzenie("     1", Value(200), zadl, zezw, zam); },
        &screen));
    EXPECT_NE(screen.find("Limit:                          1000.00"), std::string::npos);
    EXPECT_NE(screen.find("300.00"), std::string::npos);
    EXPECT_NE(screen.find("Przekroczenie:                   100.00"), std::string::npos);
    EXPECT_EQ(zadl.as_num(), 600);
    // Once permitted, not asked again.
    EXPECT_TRUE(sales::ok_zadluzenie("     1", Value(5000), zadl, zezw, zam));
    // A serial run never asks.
    Value zezw2(false);
    // A fresh permission variable is needed, since the first one is true by now and would let any
    // amount through.
    EXPECT_FALSE(sales::ok_zadluzenie("     1", Value(5000), zadl, zezw2, zam, Value(2)));
}

// With sp_limit on, a limit of 0 is a real limit. A document of 0 still passes without a question
// although the sum equals the limit, while one of 100 is refused.
TEST_F(ServicesCustomers, LimitZeroWithAllLimitsApplied) {
    customer("     1", {{"limit_z", Value(0)}});
    set("sp_limit", Value(true));
    Value zadl, zezw(false), zam(0);
    EXPECT_TRUE(sales::ok_zadluzenie("     1", Value(0), zadl, zezw, zam));
    EXPECT_FALSE(with_keys({term::K_ENTER}, [&] {
        return sales::ok_zadluzenie("     1", Value(100), zadl, zezw, zam);
    }));
}

// The sum of 10 + 10 is far below the limit of 1000, so only the due date in 2000 can cause the
// refusal. The control level in sp_dlug applies here too: 3 refuses after a message and 2 asks.
TEST_F(ServicesCustomers, OverdueDocuments) {
    customer("     1", {{"limit_z", Value(1000)}});
    debt("     1", 10, make_date(2000, 1, 1));
    set("sp_plat", Value(true));
    Value zadl, zezw(false), zam(0);
    std::string screen;
    EXPECT_FALSE(with_keys(
        {term::K_ENTER}, [&] { return sales::ok_zadluzenie("     1", Value(10), zadl, zezw, zam); },
        &screen));
    EXPECT_NE(screen.find("Przekroczony termin"), std::string::npos);
    set("sp_dlug", Value(2));
    EXPECT_TRUE(with_keys(
        {'T'}, [&] { return sales::ok_zadluzenie("     1", Value(10), zadl, zezw, zam); }));
}

TEST_F(ServicesCustomers, SerialRunWritesItsErrorLog) {
    const suite::TableSchema* schema = suite::find_schema("baz_bledy");
    // Checked with an assertion that ends the test, because the next statement dereferences the
    // pointer.
    ASSERT_NE(schema, nullptr);
    suite::create_table(db::przeds_path(), *schema);
    // Opened under the alias baz_bledy, the name by which the test later finds the area to read
    // the rows back.
    db::areas().open(suite::table_file(db::przeds_path(), "baz_bledy"), "baz_bledy",
                     {.exclusive = true}, 0, false);
    open("FAKT_SER");
    add("fakt_ser", {{"zaklad", Value("1")}, {"zadanie", Value("Abonament")}});
    customer("     3", {{"blokada", Value(3)}});
    // Two refusals give three rows: a heading with the task's name from fakt_ser, written once,
    // and then one row for each refusal. Customer 3 is logged for its status and customer 9
    // because its status could not be established.
    EXPECT_TRUE(sales::blok_kontr("     3", Value(true)));
    EXPECT_TRUE(sales::blok_kontr("     9", Value(true)));
    db::WorkArea& b = area("baz_bledy");
    std::vector<std::pair<std::string, std::string>> rows;
    for (uint32_t r = 1; r <= b.table().record_count(); ++r) {
        b.go_to(r);
        rows.emplace_back(rtrim(db::field_text(b, "dokument")), rtrim(db::field_text(b, "opis")));
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string>{"Abonament", "Nie wykonane"}));
    EXPECT_EQ(rows[1].first, "Blokada kontrahenta");
    EXPECT_EQ(rows[2].first, "Ustalenie blokady konrahenta");
    EXPECT_EQ(memvar::num("blad_ok"), 0);
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
