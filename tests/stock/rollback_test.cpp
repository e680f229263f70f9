// ANULUJ_STANY: what an abandoned document gives back through the stock engine, by movement
// kind, for new and edited documents, with failed give-backs and a refused table lock.
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

// Replaces the stock engine's three entry points with recorders, so a test compares the exact
// calls, their order and their arguments as text instead of reading stock records. Tests fill the
// work table tymczas (and pozycje for an edited document), run anuluj_stany and read calls; naming
// a goods code in fail makes that item's give-back fail.
class Rollback : public StockTest {
  protected:
    void SetUp() override {
        StockTest::SetUp();
        work_table("TYMCZAS", "tymczas");
        area("pozycje").set_order(1);
        stock::RollbackEngine e;
        // The text shows the quantities as nilPocz/nilStara/nilNowa. The target warehouse is
        // optional: " do=" is written whenever it is set, even to 0, so "do=0" and no "do" at all
        // are different results.
        e.zapisz = [this](const stock::ZdjZapiszArgs& a) {
            calls.push_back(
                "zapisz " + a.cOperacja + " " + std::to_string(a.nOperKier) + " " +
                platform::alltrim(a.cMater) + " " + std::to_string(a.nMag) + " " +
                platform::alltrim(platform::str(a.nCena, 13, 3)) + " " + qty(a.nilPocz) + "/" +
                qty(a.nilStara) + "/" + qty(a.nilNowa) + " lock=" + std::to_string(a.lLock) +
                " sem=" + std::to_string(a.lSemafor) + " ceny=" + std::to_string(a.lCzyZmCeny) +
                (a.nMagNew ? " do=" + std::to_string(*a.nMagNew) : ""));
            return fail != platform::alltrim(a.cMater);
        };
        // Same layout as the zapisz text, except that it ends with uw= (lUsuwacUwagi) in place of
        // ceny= and has no target warehouse.
        e.zap1 = [this](const stock::ZdjZap1Args& a) {
            calls.push_back(
                "zap1 " + a.cOperacja + " " + std::to_string(a.nOperKier) + " " +
                platform::alltrim(a.cMater) + " " + std::to_string(a.nMag) + " " +
                platform::alltrim(platform::str(a.nCena, 13, 3)) + " " + qty(a.nilPocz) + "/" +
                qty(a.nilStara) + "/" + qty(a.nilNowa) + " lock=" + std::to_string(a.lLock) +
                " sem=" + std::to_string(a.lSemafor) + " uw=" + std::to_string(a.lUsuwacUwagi));
            return fail != platform::alltrim(a.cMater);
        };
        // The main item number stands in brackets because its leading blanks matter: row 3 must
        // arrive as "    3". This recorder ignores fail and succeeds each time.
        e.zeruj = [this](const stock::ZdjZerujArgs& a) {
            calls.push_back("zeruj " + a.cOperacja + " " + std::to_string(a.nOperKier) + " [" +
                            a.cNrPozGl + "] " + platform::alltrim(a.cRecMat) + " " +
                            std::to_string(a.nRecMag));
            return true;
        };
        stock::set_rollback_engine(e);
    }
    // Whole pieces only: a fraction would be rounded away in the expected texts, so the tests use
    // whole quantities.
    static std::string qty(double q) { return platform::alltrim(platform::str(q, 10, 0)); }
    // Adds a goods row in warehouse 1 to the work table and returns its record number. The fields
    // in more are written after the defaults and win over them, so {"old_cena", 4.5} replaces the
    // old_cena taken from cena.
    uint32_t item(const char* mat, double cena, double old_il, double il,
                  std::initializer_list<std::pair<const char*, Value>> more = {}) {
        uint32_t r = add("tymczas", {{"material", Value(mat)},
                                     {"magazyn", Value(1)},
                                     {"cena", Value(cena)},
                                     {"old_cena", Value(cena)},
                                     {"old_ilosc", Value(old_il)},
                                     {"ilosc", Value(il)},
                                     {"grupa", Value("t")}});
        db::WorkArea& w = area("tymczas");
        for (const auto& [name, value] : more) put(w, name, value);
        w.table().flush_record();
        return r;
    }
    // Marks the row deleted but leaves it in place, so the rows after it keep their record
    // numbers. The work area stays on the deleted row.
    void remove_item(uint32_t r) {
        db::WorkArea& w = area("tymczas");
        w.go_to(r);
        w.delete_record();
        w.table().flush_record();
    }
    // Adds an item of the document as it was stored before the edit. The number becomes text five
    // wide, 2 giving "    2", the form in which the expected zeruj texts show item numbers.
    void saved(const char* odn, int nr, const char* mat, double cena, double il) {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value(odn)},
                        {"nr_poz", Value(platform::str(nr, 5, 0))},
                        {"material", Value(mat)},
                        {"magazyn", Value(1)},
                        {"cena", Value(cena)},
                        {"ilosc", Value(il)}});
    }
    // The usual items: goods, a service and a recipe product.
    void items() {
        // A price correction's row holds off its lot the part it moves (il_analit).
        item("A", 5.004, 10, 8, {{"old_cena", Value(4.5)}, {"il_analit", Value(8)}});
        // The service is expected in none of the calls, whatever the movement kind.
        item("U", 1, 1, 2, {{"grupa", Value("u")}});
        // The third row added, which is why the expected zeruj calls carry "    3" as its main
        // item number.
        item("R", 2, 1, 3, {{"czy_recep", Value(true)}, {"il_analit", Value(3)}});
    }
    std::vector<std::string> calls;
    // Compared with the trimmed goods code; empty means no failure, as the tests' items all have a
    // code.
    std::string fail;
};

// In the expected texts 10/10/8 is old_ilosc twice, then the new quantity. A's price 5.004 must
// arrive rounded to two places, as 5.000, while nic_zk gives back at old_cena, 4.500. A transfer
// makes two calls for each item, out of its warehouse and into mag_new, and a receipt or internal
// issue first clears the recipe's components with the opposite movement.
TEST_F(Rollback, NewDocumentGivesBackByMovementKind) {
    struct Case {
        const char* typ;
        const char* operacja;  // nullptr: no such variable
        bool move_item;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"rozchod", nullptr, false, {"zapisz rozchod 2 A 1 5.000 10/10/8 lock=0 sem=1 ceny=0"}},
        {"ujemny_rozchod",
         nullptr,
         false,
         {"zapisz ujemny_rozchod 2 A 1 5.000 10/10/8 lock=0 sem=1 ceny=0"}},
        {"nic", nullptr, false, {"zapisz nic 2 A 1 5.000 10/10/8 lock=0 sem=1 ceny=0"}},
        {"przychod",
         nullptr,
         true,
         {"zap1 przychod 2 A 1 5.000 10/10/8 lock=0 sem=0 uw=1", "zeruj rozchod_wew 2 [    3] R 1",
          "zap1 przychod 2 R 1 2.000 1/1/3 lock=0 sem=0 uw=1"}},
        {"rozchod_wew",
         nullptr,
         false,
         {"zap1 rozchod_wew 2 A 1 5.000 10/10/8 lock=0 sem=0 uw=1", "zeruj przychod 2 [    3] R 1",
          "zap1 rozchod_wew 2 R 1 2.000 1/1/3 lock=0 sem=0 uw=1"}},
        {"przesuniecie",
         nullptr,
         true,
         {"zapisz rozchod_wew 2 A 1 5.000 10/10/8 lock=0 sem=0 ceny=0",
          "zapisz przychod 2 A 1 5.000 10/10/8 lock=0 sem=0 ceny=0 do=0",
          "zapisz rozchod_wew 2 R 1 2.000 1/1/3 lock=0 sem=0 ceny=0",
          "zapisz przychod 2 R 1 2.000 1/1/3 lock=0 sem=0 ceny=0 do=0",
          "zapisz rozchod_wew 2 M 1 3.000 0/0/4 lock=0 sem=0 ceny=0",
          "zapisz przychod 2 M 1 3.000 0/0/4 lock=0 sem=0 ceny=0 do=2"}},
        {"nic_zk",
         "5a",
         false,
         {"zapisz rozchod_wew 2 A 1 4.500 10/10/8 lock=0 sem=1 ceny=1",
          "zapisz rozchod_wew 2 R 1 2.000 1/1/3 lock=0 sem=1 ceny=1"}},
        {"nic_zk", "5c", false, {}},
        {"nic_zk", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + " " + (c.operacja ? c.operacja : "-"));
        // Emptying the table restarts record numbers at 1, on which the "    3" of the recipe row
        // depends.
        area("tymczas").table().zap();
        items();
        if (c.move_item) item("M", 3, 0, 4, {{"mag_new", Value(2)}});
        // Lives for one case, so an operacja declared for "5a" or "5c" is gone before the case
        // that needs it undeclared.
        platform::memvar::PrivateScope editor;
        if (c.operacja) editor.declare("operacja", Value(c.operacja));
        calls.clear();
        EXPECT_TRUE(stock::anuluj_stany(c.typ, false, "", Value(true)));
        EXPECT_EQ(calls, c.want);
        // The table lock taken for the walk must be released by the time the call returns.
        EXPECT_FALSE(area("stan_mag").table().file_locked());
    }
}

// Two walks are told apart by goods code. The stored item 2 is called DS while the removed work
// row 2 is D, so the texts show the source: a receipt clears the components of D but gives back DS
// with its stored 6 pieces at 7.50, whereas a transfer uses D's own row, 5 pieces at 7.00. The
// direction here is 4, not the 2 of a new document.
TEST_F(Rollback, EditedDocumentAlsoGivesBackItsRemovedSavedItems) {
    struct Case {
        const char* typ;
        bool lock;
        std::vector<std::string> second;  // what the second walk adds
    };
    // With the table lock declined, the call for DS must carry lock=1 and sem=1; under the table
    // lock both are 0.
    const Case cases[] = {
        {"przychod",
         true,
         {"zeruj rozchod_wew 4 [    2] D 1",
          "zapisz przychod 4 DS 1 7.500 6/0/6 lock=0 sem=0 ceny=0"}},
        {"przychod",
         false,
         {"zeruj rozchod_wew 4 [    2] D 1",
          "zapisz przychod 4 DS 1 7.500 6/0/6 lock=1 sem=1 ceny=0"}},
        {"rozchod_wew",
         true,
         {"zeruj przychod 4 [    2] D 1",
          "zapisz rozchod_wew 4 DS 1 7.500 6/0/6 lock=0 sem=0 ceny=0"}},
        {"rozchod", true, {}},
        {"przesuniecie",
         true,
         {"zapisz rozchod_wew 4 D 1 7.000 5/0/5 lock=0 sem=0 ceny=0",
          "zapisz przychod 4 D 1 7.000 5/0/5 lock=0 sem=0 ceny=0 do=3"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typ) + (c.lock ? " locked" : " unlocked"));
        area("tymczas").table().zap();
        // Stored items are not cleared between cases, so each case takes a fresh document number:
        // 1 to 5 here, and 101 to 105 for the foreign document.
        const std::string odn = platform::str(++n, 6, 0);
        const std::string other = platform::str(n + 100, 6, 0);
        item("A", 5, 10, 10);
        const uint32_t gone =
            item("D", 7, 5, 5, {{"czy_recep", Value(true)}, {"mag_new", Value(3)}});
        // Still live in the work table and a service, so neither walk may give it back; its stored
        // twin is item 3.
        item("U", 1, 1, 1, {{"grupa", Value("u")}});
        remove_item(gone);
        saved(odn.c_str(), 1, "A", 5, 10);
        saved(odn.c_str(), 2, "DS", 7.5, 6);
        saved(odn.c_str(), 3, "U", 1, 1);
        // Shares item number 2 with the removed row but belongs to another document, so it shows
        // whether the walk stops at the document's own items.
        saved(other.c_str(), 2, "OTHER", 1, 1);
        calls.clear();
        ASSERT_TRUE(stock::anuluj_stany(c.typ, true, odn, Value(), c.lock));
        // The first walk: only A (the service is skipped, the removed item is not seen).
        ASSERT_FALSE(calls.empty());
        EXPECT_NE(calls[0].find(" A "), std::string::npos) << calls[0];
        // Dropping the calls for A leaves what the second walk added, in order.
        std::vector<std::string> rest;
        for (const auto& s : calls)
            if (s.find(" A ") == std::string::npos) rest.push_back(s);
        EXPECT_EQ(rest, c.second);
    }
}

TEST_F(Rollback, FailedGiveBackIsReportedOnceAndTheRestGoesOn) {
    items();
    item("B", 1, 2, 2);
    item("C", 1, 2, 2);
    fail = "B";
    ScreenShot shot;
    // The picture is taken while the message waits, before Enter closes it. One Enter is queued,
    // so an empty queue at the end shows that the message appeared and took it.
    keys().action(shot.take()).key(term::K_ENTER);
    // The failure of B does not make the whole rollback fail: the result stays true.
    EXPECT_TRUE(stock::anuluj_stany("rozchod"));
    EXPECT_EQ(calls.size(), 3u);  // A, B and C
    EXPECT_NE(shot.text.find("Wykonaj zerowanie ilości zarezerwowanych"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("w trakcie wystawiania dokumentu (BRELSTAN)"), std::string::npos);
    EXPECT_EQ(keys().pending(), 0u);
    // Nothing failed: no message waits for a key.
    fail.clear();
    // Rows are unchanged by the recorders, so the second run walks the same A, B and C.
    calls.clear();
    EXPECT_TRUE(stock::anuluj_stany("rozchod"));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(Rollback, RefusedTableLockGivesNothingBack) {
    items();
    // Held to the end of the test, so the second rollback below also runs while the table is
    // locked by another holder.
    auto held = ForeignLock::table(table_path("stan_mag"));
    EXPECT_FALSE(stock::anuluj_stany("rozchod"));
    EXPECT_TRUE(calls.empty());
    // Without the table lock the walk goes on.
    EXPECT_TRUE(stock::anuluj_stany("rozchod", false, "", Value(), false));
    // A alone: for an issue, neither the service nor the recipe product makes a call.
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Rollback, TheStockEngineGivesBackWhatTheEditTookOff) {
    // An empty set of functions removes the recorders, so this test reaches the real stock
    // records. SetUp installs the recorders again for the next test.
    stock::set_rollback_engine({});
    const uint32_t c = card("A", 1, 0, 10);
    stock::ZdjZapiszArgs booked;
    booked.cOperacja = "rozchod";
    // Direction 1 takes the pieces off, raising zdjety from 0 to 4; the rollback of a new document
    // uses direction 2 and brings it back to 0.
    booked.nOperKier = 1;
    booked.cMater = "A";
    booked.nMag = 1;
    booked.nilNowa = 4;
    ASSERT_TRUE(stock::zdj_zapisz(booked));
    ASSERT_EQ(num(c, "zdjety"), 4);
    // The work row must mirror the booking: same goods, warehouse and price, nothing before the
    // edit and 4 pieces now.
    item("A", 0, 0, 4);
    EXPECT_TRUE(stock::anuluj_stany("rozchod"));
    EXPECT_EQ(num(c, "zdjety"), 0);
    EXPECT_FALSE(area("stan_mag").table().file_locked());
}

}  // namespace
