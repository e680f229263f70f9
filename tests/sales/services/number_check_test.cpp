/*
 * Runs the check of a proposed document number against stored headers. A test stores headers,
 * leaves the proposed number and its text in public variables, calls sales::spr_n and reads the
 * answer from those same variables, which are therefore both input and output. The last argument
 * is true where the number is to be settled without the operator and false where typed keys drive
 * the window. The closing test repeats propose, check and store in two forked processes that share
 * one header table under a file lock.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "platform/core/dates.h"
#include "platform/core/numfmt.h"
#include "platform/db/locks.h"
#include "platform/term/keys.h"
#include "tests/sales/services/services_fixture.h"

using namespace services_testing;

namespace {

// Proposes number 5 with an empty template before the test body runs, so a test that wants another
// number or a template has to publish it again.
class ServicesNumbers : public ServicesTest {
  public:
    void SetUp() override {
        ServicesTest::SetUp();
        open("NAGLOWEK");
        number_vars("FV ", "", 5);
    }
    // The date here is 15 March 2024, in step with the 03/2024 in the texts of the template test.
    // The number goes through propose(), which also resets the text.
    static void number_vars(const char* kind, const char* szablon, double nr) {
        memvar::declare_public("_dokument") = Value(kind);
        memvar::declare_public("_szablon") = Value(szablon);
        memvar::declare_public("_data_dok") = Value(make_date(2024, 3, 15));
        memvar::declare_public("czy_magazyn") = Value(false);
        propose(nr);
    }
    // Sets the number and its text together: 5 gives the number 5 and the text "5". Changing one
    // alone would propose a number whose text belongs to another.
    static void propose(double nr) {
        memvar::declare_public("_nr_dowodu") = Value(nr, 6, 0);
        memvar::declare_public("text_dowodu") = Value(alltrim(str(nr, 6)));
    }
    // Stores the sequence number in numer padded to six characters and the text in nr_dowodu
    // trimmed. The defaults make a header that competes with a proposal: same branch, same kind,
    // late enough date. Passing text lets the two numbers differ, as with sequence number 4 under
    // the text "5".
    uint32_t header(double nr, const char* odn, Date d = make_date(2024, 3, 1),
                    const char* zaklad = "1", const char* text = nullptr) {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value(zaklad)},
                                {"odnosnik", Value(odn)},
                                {"dokument", Value("FV ")},
                                {"numer", Value(str(nr, 6))},
                                {"nr_dowodu", Value(text ? text : alltrim(str(nr, 6)))},
                                {"data_dok", Value(d)}});
    }
    double nr() { return memvar::num("_nr_dowodu"); }
    // Trailing blanks are dropped so that the comparisons don't depend on the width the text was
    // stored in.
    std::string text_nr() { return rtrim(memvar::text("text_dowodu")); }
};

// 5, 6 and 7 are taken, 8 is free and 9 is taken again. The answer must be the first gap, 8, and
// not one past the highest number, 10.
TEST_F(ServicesNumbers, AutomaticMovesToTheNextFreeNumber) {
    header(5, "     1");
    header(6, "     2");
    header(7, "     3");
    header(9, "     4");
    sales::spr_n(false, Value(false), Value(), Value(true));
    EXPECT_EQ(nr(), 8);
    EXPECT_EQ(text_nr(), "8");
    EXPECT_EQ(area("naglowek").order_number(), 1);
}

// A taken number whose next free one the template reads back as 0 (here a negative sequence
// number: the next one, 0, is refused) must not end the automatic search on the taken number:
// the search goes on to the first number the template accepts.
TEST_F(ServicesNumbers, AutomaticNeverEndsOnTheTakenNumber) {
    header(-1, "     1");
    propose(-1);
    sales::spr_n(false, Value(false), Value(), Value(true));
    EXPECT_EQ(nr(), 1);
    EXPECT_EQ(text_nr(), "1");
}

// Each case stores at most one header that resembles the proposed 5 without being its duplicate,
// so 5 and its text must come back unchanged.
TEST_F(ServicesNumbers, WhatIsNotADuplicate) {
    struct Case {
        const char* what;
        bool edycja;
        Value odn_pw;
        std::function<void(ServicesNumbers&)> setup;
    } cases[] = {
        {"no header", false, Value(), [](ServicesNumbers&) {}},
        {"dated before 5 July 1993", false, Value(),
         [](ServicesNumbers& t) { t.header(5, "     1", make_date(1993, 6, 30)); }},
        {"another branch", false, Value(),
         [](ServicesNumbers& t) { t.header(5, "     1", make_date(2024, 3, 1), "2"); }},
        {"same text, another sequence number", false, Value(),
         [](ServicesNumbers& t) { t.header(4, "     1", make_date(2024, 3, 1), "1", "5"); }},
        {"a longer number text", false, Value(),
         [](ServicesNumbers& t) { t.header(55, "     1"); }},
        {"the edited document by reference", true, Value("     7"),
         [](ServicesNumbers& t) { t.header(5, "     7"); }},
        {"the edited document by its record", true, Value(),
         [](ServicesNumbers& t) { t.area("naglowek").go_to(t.header(5, "     8")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder per case keeps one case's header from deciding the next. The framework
        // runs its own SetUp before the loop and TearDown after it, so this order keeps the calls
        // paired.
        TearDown();
        SetUp();
        c.setup(*this);
        // While editing, the document's own header must not count against it. It is recognised by
        // the reference when one is passed, otherwise by the current record, which is why the last
        // setup leaves naglowek standing on the header it added.
        sales::spr_n(c.edycja, Value(false), c.odn_pw, Value(true));
        EXPECT_EQ(nr(), 5);
        EXPECT_EQ(text_nr(), "5");
    }
}

// A header dated 5 July 1993 itself is the first that counts.
TEST_F(ServicesNumbers, HeaderOfTheFifthOfJuly1993Counts) {
    header(5, "     1", make_date(1993, 7, 5));
    sales::spr_n(false, Value(false), Value(), Value(true));
    EXPECT_EQ(nr(), 6);
    EXPECT_EQ(text_nr(), "6");
}

TEST_F(ServicesNumbers, EntryRecordIsKept) {
    const uint32_t a = header(5, "     1");
    header(3, "     2");
    db::WorkArea& n = area("naglowek");
    // Order 3 and record a are the state before the call. Adding the second header moved the
    // pointer off a, hence the go_to.
    n.set_order(3);
    n.go_to(a);
    sales::spr_n(false, Value(false), Value(), Value(true));
    // The record comes back as it was, but the order does not: it went in as 3 and comes out as 1,
    // so a caller that needs another order must set it again.
    EXPECT_EQ(n.recno(), a);
    EXPECT_EQ(n.order_number(), 1);
    EXPECT_EQ(nr(), 6);
}

TEST_F(ServicesNumbers, TemplateGivesTheText) {
    number_vars("FV ", "FV ****/@@/!!!!", 7);
    // number_vars left the plain text "7"; a templated document proposes its full text, which has
    // to equal the stored header's nr_dowodu to be found taken.
    memvar::declare_public("text_dowodu") = Value("FV 7/03/2024");
    header(7, "     1", make_date(2024, 3, 1), "1", "FV 7/03/2024");
    sales::spr_n(false, Value(false), Value(), Value(true));
    EXPECT_EQ(nr(), 8);
    EXPECT_EQ(text_nr(), "FV 8/03/2024");
}

TEST_F(ServicesNumbers, OperatorRefusedZeroThenTakesTheProposal) {
    header(5, "     1");
    // The keys are queued before the call because spr_n does not return until the window is
    // finished.
    auto& k = keys();
    // The window proposes 6; the operator types 0 (refused with a message, the window comes
    // back for 5), then accepts the proposal.
    k.type("0").key(term::K_ENTER).key(term::K_ENTER).key(term::K_ENTER);
    sales::spr_n(false, Value(false), Value(), Value(false));
    EXPECT_EQ(nr(), 6);
    EXPECT_EQ(text_nr(), "6");
}

// Two stations saving invoices at the same time, each checking its number under the file lock
// of the headers: every number is issued once.
TEST_F(ServicesNumbers, TwoStationsGetDifferentNumbers) {
    header(1, "     1");
    // Closed before the forks so that the stations open the table themselves instead of inheriting
    // the parent's open files.
    db::areas().close_all();
    constexpr int kSaves = 6;
    // Runs in a child and never returns: _exit keeps the child from going on with the rest of the
    // test. Exit code 2 means the lock was refused, 0 that its saves were made.
    auto station = [&](int who) {
        open("NAGLOWEK");
        db::WorkArea& n = area("naglowek");
        for (int i = 0; i < kSaves; ++i) {
            {
                // The lock is taken before the number is proposed. Were check and append not under
                // one lock, both stations could find the same number free.
                db::AreaGuard g(n.number());
                if (!db::_file_lock()) ::_exit(2);
            }
            // Starting again from the taken 1 makes every pass search past the numbers of both
            // stations, not just continue its own.
            propose(1);
            sales::spr_n(false, Value(false), Value(), Value(true));
            // Station 1 uses references 100 to 105 and station 2 uses 200 to 205, so they never
            // collide.
            const std::string odn = str(100 * who + i, 6);
            add("naglowek", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"odnosnik", Value(odn)},
                             {"dokument", Value("FV ")},
                             {"numer", Value(str(nr(), 6))},
                             {"nr_dowodu", Value(text_nr())},
                             {"data_dok", Value(make_date(2024, 3, 15))}});
            db::AreaGuard g(n.number());
            n.table().flush(true);
            db::_db_unlock(0);
        }
        ::_exit(0);
    };
    // Set before the forks so that both children inherit it.
    db::set_lock_policy({std::chrono::milliseconds(20000), std::chrono::milliseconds(2), {}});
    pid_t a = ::fork();
    if (a == 0) station(1);
    pid_t b = ::fork();
    if (b == 0) station(2);
    int sa = 0, sb = 0;
    ::waitpid(a, &sa, 0);
    ::waitpid(b, &sb, 0);
    ASSERT_TRUE(WIFEXITED(sa) && WEXITSTATUS(sa) == 0);
    ASSERT_TRUE(WIFEXITED(sb) && WEXITSTATUS(sb) == 0);
    open("NAGLOWEK");
    db::WorkArea& n = area("naglowek");
    // The set drops repeats. With 6 saves a station there are 1 + 12 = 13 records; 13 distinct
    // numbers mean none was issued twice, and 13 as the largest means none was skipped.
    std::set<double> numbers;
    for (uint32_t r = 1; r <= n.table().record_count(); ++r) {
        n.go_to(r);
        numbers.insert(val(db::field_text(n, "numer")));
    }
    EXPECT_EQ(n.table().record_count(), 1u + 2 * kSaves);
    EXPECT_EQ(numbers.size(), 1u + 2 * kSaves);
    EXPECT_EQ(*numbers.rbegin(), 1 + 2 * kSaves);
}

}  // namespace
