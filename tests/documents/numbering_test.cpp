#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "documents/doc_kinds.h"
#include "documents/numbering.h"
#include "documents_fixture.h"
#include "platform/core/numfmt.h"
#include "platform/db/locks.h"
#include "platform/suite/numbering/numbering.h"

using namespace platform;
using namespace docs_testing;

namespace {

class Numbering : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("DOKUMENT|NAGLOWEK|POZYCJE");
    }
    void counter(const char* kind, double value) {
        db::WorkArea& d = area("dokument");
        ASSERT_TRUE(d.seek(Value(std::string("0001") + "1" + kind)));
        db::AreaGuard g(d.number());
        ASSERT_TRUE(db::_rec_lock());
        d.put(d.field_index("nr_dow_os"), Value(value, 10, 0));
        db::_db_unlock(0);
    }
};

TEST_F(Numbering, NextNumberOfAKind) {
    counter("Fa ", 0);
    counter("Pz ", 41);
    ASSERT_TRUE(documents::przep_dok());
    counter("Fa ", 7);  // written after the copy was built
    struct Case {
        const char* kind;
        Value czy_dok;
        double want;
    } cases[] = {
        {"Fa ", Value(true), 8},   {"Fa ", Value(), 8},      {"Fa ", Value("x"), 8},
        {"Fa ", Value(false), 1},  // the copy holds the counter of its build
        {"Pz ", Value(false), 42}, {"Pz ", Value(true), 42},
    };
    for (const Case& c : cases) EXPECT_EQ(documents::_numer_d(c.kind, c.czy_dok), c.want) << c.kind;
}

TEST_F(Numbering, MissingKindReportedInTheTextOrOnTheScreen) {
    const int area_before = db::areas().current_area();
    Value opis("");
    EXPECT_EQ(documents::_numer_d("Xx ", Value(true), &opis), 0);
    EXPECT_EQ(opis.str(), "Brak zapisu w bazie o dokumencie: Xx \"");
    EXPECT_EQ(db::areas().current_area(), area_before);

    ScreenShot shot;
    keys().action(shot.take()).key(term::K_ESC);
    Value number(5);
    EXPECT_EQ(documents::_numer_d("Xx ", Value(true), &number), 0);
    EXPECT_NE(shot.text.find("Brak zapisu w bazie o dokumencie: Xx !"), std::string::npos);
    // Through the registry, a text passed by value also keeps the screen quiet.
    EXPECT_EQ(expr::call("_NUMER_D", {Value("Xx "), Value(true), Value("")}).num(), 0);
}

TEST_F(Numbering, NewReferenceIsAboveEveryTableOfTheBranch) {
    open("ROZRACH|PLATNOSC");
    add("naglowek",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("   120")}});
    add("naglowek",
        {{"przeds", Value("0001")}, {"zaklad", Value("2")}, {"odnosnik", Value("   900")}});
    add("pozycje",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("   118")}});
    add("rozrach",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"vat_odn", Value("   124")}});
    add("naglowek",
        {{"przeds", Value("0002")}, {"zaklad", Value("1")}, {"odnosnik", Value("   999")}});
    EXPECT_EQ(documents::szukaj_odn("NAGLOWEK", 3), "   121");
    EXPECT_EQ(documents::szukaj_odn("POZYCJE", 1), "   119");
    EXPECT_EQ(documents::szukaj_odn("ROZRACH", 10, "VAT_ODN", "1"), "   125");
    EXPECT_EQ(documents::szukaj_odn("PLATNOSC", 8, "VAT_ODN", "1"), "     1");
    EXPECT_EQ(documents::daj_new_odn(), "   125");
    // Closed settlement tables are not asked without an installation profile ...
    db::_close_only("ROZRACH");
    db::_close_only("PLATNOSC");
    EXPECT_EQ(documents::daj_new_odn(), "   121");
    // ... and are asked (opened for the search and closed again) under one.
    set("pikconfig", Value("ZUX"));
    EXPECT_EQ(documents::daj_new_odn(), "   125");
    EXPECT_FALSE(db::_test_open("ROZRACH"));
}

// A header a failed save appended and deleted again keeps its reference: the program passes
// deleted records over (as it runs from start-up), yet the next header gets the reference
// above it, so no two headers of the table (the deleted one is still there) share one.
TEST_F(Numbering, ReferenceOfAHeaderDeletedAfterAFailedSaveIsNotGivenAgain) {
    counter("Fa ", 0);
    const bool deleted_before = db::set_deleted(true);
    struct Back {
        bool was;
        ~Back() { db::set_deleted(was); }
    } back{deleted_before};
    add("naglowek",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("    40")}});
    std::optional<documents::NumberedHeader> first = documents::append_numbered_header("Fa ");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->odnosnik, "    41");
    // The save fails after the numbering step: its header and a line it wrote go.
    add("pozycje",
        {{"przeds", Value("0001")}, {"zaklad", Value("1")}, {"odnosnik", Value("    41")}});
    for (const char* alias : {"naglowek", "pozycje"}) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        w.set_order(0);
        for (w.go_top(); !w.eof(); w.skip(1)) {
            if (w.get(w.field_index("odnosnik")).str() != "    41") continue;
            ASSERT_TRUE(db::_rec_lock());
            w.delete_record();
            w.table().flush_record();
            db::_db_unlock(0);
        }
    }
    EXPECT_EQ(documents::daj_new_odn(), "    42");
    std::optional<documents::NumberedHeader> next = documents::append_numbered_header("Fa ");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->odnosnik, "    42");
    EXPECT_EQ(db::set_deleted(), true);  // the search gives the setting back as it found it
}

TEST_F(Numbering, NoTableOpenGivesZero) {
    db::areas().close_all();
    EXPECT_EQ(documents::daj_new_odn(), "     0");
}

// Four stations take 50 numbers and references each on one data folder at the same moment;
// every header gets its own reference and number, with no gaps.
TEST_F(Numbering, SeveralStationsNeverShareANumberOrReference) {
    counter("Fa ", 0);
    db::areas().close_all();
    const int kStations = 4, kEach = 50;
    std::vector<pid_t> children;
    for (int s = 0; s < kStations; ++s) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int rc = 0;
            try {
                db::LockPolicy p;
                p.wait = std::chrono::milliseconds(60000);
                db::set_lock_policy(p);
                if (!db::_open_set("DOKUMENT|NAGLOWEK|POZYCJE", "")) ::_exit(3);
                for (int i = 0; i < kEach; ++i)
                    if (!documents::append_numbered_header("Fa ")) rc = 4;
                db::areas().close_all();
            } catch (...) {
                rc = 5;
            }
            ::_exit(rc);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    open("DOKUMENT|NAGLOWEK");
    db::WorkArea& n = area("naglowek");
    std::set<double> refs, numbers;
    n.set_order(0);
    int count = 0;
    for (n.go_top(); !n.eof(); n.skip(1)) {
        ++count;
        refs.insert(val(n.get(n.field_index("odnosnik")).str()));
        numbers.insert(val(n.get(n.field_index("numer")).str()));
        // The number text follows the kind's template and holds the same number.
        EXPECT_EQ(
            platform::suite::szabl_num("FV ****/@@/!!!!", n.get(n.field_index("nr_dowodu")).str()),
            val(n.get(n.field_index("numer")).str()));
    }
    ASSERT_EQ(count, kStations * kEach);
    EXPECT_EQ(refs.size(), static_cast<size_t>(count));
    EXPECT_EQ(numbers.size(), static_cast<size_t>(count));
    EXPECT_EQ(*refs.begin(), 1);
    EXPECT_EQ(*refs.rbegin(), count);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), count);
    EXPECT_EQ(documents::_numer_d("Fa ", Value(true)), count + 1);
}

// Another station holds the kind's record: no header is appended, no number is used up, and
// every lock is given back.
TEST_F(Numbering, KindHeldByAnotherStationAppendsNothing) {
    counter("Fa ", 4);
    const uint32_t headers = area("naglowek").table().record_count();
    db::areas().close_all();
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(done[1]);  // the parent's end: closed when the parent ends, however it ends
        int rc = 0;
        try {
            if (!db::_open_set("DOKUMENT", "")) ::_exit(3);
            db::WorkArea& d = *db::areas().find("dokument");
            d.set_order(1);
            if (!d.seek(Value(std::string("00011Fa "))) || !db::_rec_lock()) ::_exit(4);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) rc = 5;
            if (::read(done[0], &c, 1) != 1) rc = 6;
            db::areas().close_all();
        } catch (...) {
            rc = 7;
        }
        ::_exit(rc);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    open("DOKUMENT|NAGLOWEK|POZYCJE");
    db::LockPolicy p;
    p.wait = std::chrono::milliseconds(200);
    db::set_lock_policy(p);
    EXPECT_FALSE(documents::append_numbered_header("Fa ").has_value());
    EXPECT_EQ(area("naglowek").table().record_count(), headers);
    EXPECT_FALSE(area("naglowek").table().file_locked());
    EXPECT_FALSE(area("pozycje").table().file_locked());
    ASSERT_EQ(::write(done[1], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // With the kind free again the next number is the one the held kind would have given.
    std::optional<documents::NumberedHeader> h = documents::append_numbered_header("Fa ");
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->numer, 5);
    EXPECT_TRUE(area("dokument").table().locked_records().empty());
    db::set_lock_policy(db::LockPolicy{});
}

}  // namespace
