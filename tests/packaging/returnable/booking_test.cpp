// Packaging held off stock while a document is edited: a line's booking moves the card's zdjety
// by what the line takes out beyond its stored version, the checks against the card and against
// the stored receipt's lot offer the largest allowed quantity, a line bound to a goods line is
// not booked with a lowered quantity, and the window's total follows the line's gross value.
#include "platform/core/memvar.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/packaging/returnable/packaging_fixture.h"
#include "tests/support/other_station.h"

using namespace packaging_testing;
using namespace platform::term;

namespace {

class Pack4Booking : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        set("sp_kontrol", Value(true));
        set("sp_minim", Value(false));
        set("sp_uj_stan", Value(false));
        card_rec = card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
    }
    // Books the current line (or a new one) of a sales or purchase document.
    bool book(double ilosc, double old_il, double il_pocz = 0, bool nowe = false, bool zak = false,
              double* total = nullptr, bool zwiazane = false) {
        packaging::OpAktEd a;
        a.oper_zak = zak;
        a.czy_nowe = nowe;
        a.opakowanie = "OP";
        a.mag_opak = 1;
        a.cen_sp = 2;
        a.il_pocz = il_pocz;
        a.old_il = old_il;
        a.ilosc = ilosc;
        a.zwiazane = zwiazane;
        uint32_t rec = 0;
        const bool ok = packaging::op_akt_ed(a, total, rec);
        if (ok) line_rec = rec;
        return ok;
    }
    // A new line of 3 of OP booked, and after it a line of -2 of GONE, a card the register does
    // not hold.
    void book_op_and_a_line_of_a_gone_card() {
        ASSERT_TRUE(book(3, 0, 0, true));
        add("tymopak", {{"stary", Value(" ")},
                        {"opakowanie", Value("GONE")},
                        {"mag_opak", Value(1)},
                        {"ilosc", Value(-2)},
                        {"il_stara", Value(-2)}});
    }
    double zdjety() { return num(card_rec, "zdjety"); }
    double line(const char* f) {
        db::WorkArea& t = area("tymopak");
        t.go_to(line_rec);
        return db::field_num(t, f);
    }
    uint32_t card_rec = 0, line_rec = 0;
};

TEST_F(Pack4Booking, SalesLineHeldOnTheCardAsItChanges) {
    ASSERT_TRUE(book(5, 0, 0, true));
    EXPECT_DOUBLE_EQ(zdjety(), 5);
    EXPECT_DOUBLE_EQ(line("ilosc"), -5);
    EXPECT_DOUBLE_EQ(line("il_stara"), -5);
    EXPECT_DOUBLE_EQ(line("cena_sp"), 2);
    const struct {
        double to;
        double held;
    } steps[] = {{8, 8}, {2, 2}, {5, 5}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.to);
        area("tymopak").go_to(line_rec);
        ASSERT_TRUE(book(s.to, line("il_stara")));
        EXPECT_DOUBLE_EQ(zdjety(), s.held);
        EXPECT_DOUBLE_EQ(line("ilosc"), -s.to);
    }
    EXPECT_EQ(area("tymopak").table().record_count(), 1u);
}

TEST_F(Pack4Booking, StoredAndPurchaseLinesHoldOnlyWhatTheyTakeBeyondTheStoredVersion) {
    struct Case {
        bool zak;
        double pocz, old_il, to, held;
    } cases[] = {
        {false, -5, -5, 3, 0},  // a stored sale lowered gives nothing to hold
        {false, -5, -5, 7, 2},  // raised: only the 2 more
        {true, 5, 5, 9, 0},     // a receipt above its stored quantity holds nothing
        {true, 0, 0, 4, 0},     // a new receipt line
        {true, 5, 5, 2, 3},     // a stored receipt lowered takes 3 back out of stock
    };
    set("sp_ceny", Value(true));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zak << " " << c.pocz << " -> " << c.to);
        change(card_rec, {{"zdjety", Value(0)}});
        ASSERT_TRUE(book(c.to, c.old_il, c.pocz, true, c.zak));
        EXPECT_DOUBLE_EQ(zdjety(), c.held);
        EXPECT_DOUBLE_EQ(line("ilosc"), c.zak ? c.to : -c.to);
    }
}

TEST_F(Pack4Booking, ShortageOffersTheLargestQuantityOrWarnsWhenNegativeStockIsAllowed) {
    change(card_rec, {{"zdjety", Value(7)}});  // 3 available
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key('T');
    double q = 5;
    EXPECT_FALSE(packaging::ok_il_opak("OP", 1, 0, 1, 0, 0, q, false));
    EXPECT_NE(shot.text.find("Wpisać maksymalną dozwoloną ilość ?"), std::string::npos)
        << shot.text;
    EXPECT_NE(shot.text.find("Przekroczono stan magazynowy dla opakowania"), std::string::npos);
    EXPECT_DOUBLE_EQ(q, 3);
    // The booking itself asks the same, books nothing; the offered quantity then books.
    keys().key('T');
    EXPECT_FALSE(book(5, 0, 0, true));
    EXPECT_EQ(area("tymopak").table().record_count(), 0u);
    EXPECT_DOUBLE_EQ(zdjety(), 7);
    ASSERT_TRUE(book(3, 0, 0, true));
    EXPECT_DOUBLE_EQ(zdjety(), 10);
    EXPECT_EQ(keys().pending(), 0u);

    set("sp_uj_stan", Value(true));
    keys().action(shot.take()).key(K_ENTER);
    area("tymopak").go_to(line_rec);
    ASSERT_TRUE(book(5, -3));
    EXPECT_NE(shot.text.find("Przekroczono stan magazynowy o"), std::string::npos) << shot.text;
    EXPECT_DOUBLE_EQ(zdjety(), 12);
    EXPECT_EQ(keys().pending(), 0u);
}

// Exactly the available quantity is no shortage: taken below the minimum it is warned about
// and accepted as typed, without the offer of a largest quantity.
TEST_F(Pack4Booking, ExactlyTheAvailableQuantityIsTakenBelowTheMinimumWithAWarning) {
    change(card_rec, {{"zdjety", Value(7)}, {"minimum", Value(1)}});  // 3 available
    set("sp_minim", Value(true));
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    double q = 3;
    EXPECT_TRUE(packaging::ok_il_opak("OP", 1, 0, 1, 0, 0, q, false));
    EXPECT_DOUBLE_EQ(q, 3);
    EXPECT_EQ(shot.text.find("Wpisać maksymalną dozwoloną ilość ?"), std::string::npos)
        << shot.text;
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack4Booking, BoundLineIsNotBookedWithALoweredQuantity) {
    change(card_rec, {{"zdjety", Value(7)}});
    keys().key('T');
    EXPECT_FALSE(book(5, 0, 0, true, false, nullptr, true));
    EXPECT_EQ(area("tymopak").table().record_count(), 0u);
    EXPECT_DOUBLE_EQ(zdjety(), 7);
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack4Booking, ZeroQuantityRefusedFromTheFormOnly) {
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    double q = 0;
    EXPECT_FALSE(packaging::ok_il_opak("OP", 1, 0, 1, 0, 0, q, false));
    EXPECT_NE(shot.text.find("Wprowadzana ilość nie może być równa ZERO !"), std::string::npos)
        << shot.text;
    EXPECT_TRUE(packaging::ok_il_opak("OP", 1, 0, 1, 0, 0, q, false, false, true));
    EXPECT_TRUE(packaging::ok_il_opak("OP", 1, 0, 1, 0, 0, q, false, true));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack4Booking, TotalFollowsTheLinesGrossValue) {
    double total = 100;
    ASSERT_TRUE(book(5, 0, 0, true, false, &total));
    EXPECT_DOUBLE_EQ(total, 110);
    area("tymopak").go_to(line_rec);
    ASSERT_TRUE(book(8, -5, 0, false, false, &total));
    EXPECT_DOUBLE_EQ(total, 116);
    EXPECT_EQ(platform::term::screen_text().substr(20 * 81 + 23, 13),
              std::string(7, ' ') + "116.00");
}

TEST_F(Pack4Booking, MissingCardRefusedWithoutChange) {
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    packaging::OpAktEd a;
    a.czy_nowe = true;
    a.opakowanie = "NONE";
    a.mag_opak = 1;
    a.ilosc = 2;
    uint32_t rec = 0;
    EXPECT_FALSE(packaging::op_akt_ed(a, nullptr, rec));
    EXPECT_NE(shot.text.find("Nie znaleziono towaru w magazynie !"), std::string::npos)
        << shot.text;
    EXPECT_EQ(area("tymopak").table().record_count(), 0u);
}

// The register with price history: a stored receipt's packaging taken back out of its own lot.
TEST_F(Pack4Booking, StoredReceiptLoweredWithinWhatItsLotStillHas) {
    const uint32_t lot = analytic("OP", 1, 1.5, 5, {{"zdjety", Value(3)}, {"grupa", Value("o")}});
    add("tymopak", {{"stary", Value("T")},
                    {"opakowanie", Value("OP")},
                    {"mag_opak", Value(1)},
                    {"cen_opak", Value(1.5)},
                    {"ilosc", Value(5)},
                    {"il_pocz", Value(5)}});
    line_rec = add("tymopak", {{"stary", Value(" ")},
                               {"opakowanie", Value("OP")},
                               {"mag_opak", Value(1)},
                               {"ilosc", Value(5)},
                               {"il_pocz", Value(5)},
                               {"il_stara", Value(5)}});
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key('T');
    area("tymopak").go_to(line_rec);
    EXPECT_FALSE(book(1, 5, 5, false, true));
    EXPECT_NE(shot.text.find("Przekroczony stan na magazynie !"), std::string::npos) << shot.text;
    EXPECT_DOUBLE_EQ(num(lot, "zdjety"), 3);
    EXPECT_DOUBLE_EQ(zdjety(), 0);
    // The offered quantity: the lot gives the 2 it has, the card holds them too.
    area("tymopak").go_to(line_rec);
    double q = 1;
    keys().key('T');
    EXPECT_FALSE(packaging::ok_il_opak("OP", 1, 0, 1, 5, 5, q, true));
    EXPECT_DOUBLE_EQ(q, 3);
    area("tymopak").go_to(line_rec);
    ASSERT_TRUE(book(3, 5, 5, false, true));
    EXPECT_DOUBLE_EQ(num(lot, "zdjety"), 5);
    EXPECT_DOUBLE_EQ(zdjety(), 2);
    EXPECT_DOUBLE_EQ(line("ilosc"), 3);
    EXPECT_DOUBLE_EQ(field("tymopak", 1, "ilosc").as_num(), 3);  // the copy accounts for 3
    EXPECT_EQ(keys().pending(), 0u);
}

// A stored receipt of 5 raised to 7 in this edit and then lowered to 3: the 2 below the stored
// quantity come out of the stored receipt's lot, which holds them beside the card, and its copy
// accounts for 3; however far above the stored quantity the line stood before.
TEST_F(Pack4Booking, StoredReceiptRaisedAndThenLoweredBelowItHoldsOnItsLot) {
    for (const double before : {6.0, 7.0, 9.0}) {
        SCOPED_TRACE(before);
        const uint32_t lot = analytic("OP", 1, 1.5, 10, {{"grupa", Value("o")}});
        const uint32_t copy = add("tymopak", {{"stary", Value("T")},
                                              {"opakowanie", Value("OP")},
                                              {"mag_opak", Value(1)},
                                              {"cen_opak", Value(1.5)},
                                              {"ilosc", Value(5)},
                                              {"il_pocz", Value(5)}});
        line_rec = add("tymopak", {{"stary", Value(" ")},
                                   {"opakowanie", Value("OP")},
                                   {"mag_opak", Value(1)},
                                   {"ilosc", Value(before)},
                                   {"il_pocz", Value(5)},
                                   {"il_stara", Value(before)}});
        area("tymopak").go_to(line_rec);
        ASSERT_TRUE(book(3, before, 5, false, true));
        EXPECT_DOUBLE_EQ(zdjety(), 2);
        EXPECT_DOUBLE_EQ(num(lot, "zdjety"), 2);
        EXPECT_DOUBLE_EQ(field("tymopak", copy, "ilosc").as_num(), 3);
        // The next round starts from clean records.
        change(card_rec, {{"zdjety", Value(0)}});
        change(lot, {{"filt", Value("yy")}});
        db::WorkArea& t = area("tymopak");
        for (const uint32_t r : {copy, line_rec}) {
            t.go_to(r);
            put(t, "stary", Value("x"));
            t.table().flush_record();
        }
    }
}

// Deleting a line and abandoning the document give back what the lines hold.
TEST_F(Pack4Booking, DeletedLineGivesBackWhatItHolds) {
    set("sp_ceny", Value(true));
    set("p_query", Value(2));
    struct Case {
        bool zak;
        double pocz, now, held_before, held_after;
    } cases[] = {
        {false, 0, 5, 5, 0},   // a new sale
        {false, -5, 8, 3, 0},  // a stored sale raised to 8
        {true, 5, 5, 0, 5},    // a stored receipt: its deletion will take the 5 out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zak << " " << c.pocz << " " << c.now);
        const double q = c.zak ? c.now : -c.now;
        area("tymopak").go_to(add("tymopak", {{"stary", Value(" ")},
                                              {"opakowanie", Value("OP")},
                                              {"mag_opak", Value(1)},
                                              {"cena_sp", Value(2)},
                                              {"ilosc", Value(q)},
                                              {"il_stara", Value(q)},
                                              {"il_pocz", Value(c.pocz)}}));
        const uint32_t rec = area("tymopak").recno();
        change(card_rec, {{"zdjety", Value(c.held_before)}});
        double total = 50;
        ASSERT_TRUE(packaging::del_tymopak(total, c.zak, false));
        EXPECT_DOUBLE_EQ(total, 50 - 2 * c.now);
        EXPECT_DOUBLE_EQ(zdjety(), c.held_after);
        EXPECT_TRUE(deleted("tymopak", rec));
        EXPECT_EQ(field("tymopak", rec, "stary").as_str(), "D");
    }
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack4Booking, DeletedLineWithoutItsCardIsDeletedWithTheMessage) {
    set("p_query", Value(3));
    const uint32_t rec = add("tymopak", {{"stary", Value(" ")},
                                         {"opakowanie", Value("GONE")},
                                         {"mag_opak", Value(1)},
                                         {"ilosc", Value(-2)},
                                         {"il_stara", Value(-2)}});
    area("tymopak").go_to(rec);
    stock_testing::ScreenShot first, second;
    keys().action(first.take()).key(K_ENTER).action(second.take()).key(K_ENTER);
    double total = 0;
    EXPECT_TRUE(packaging::del_tymopak(total, false, false));
    EXPECT_NE(first.text.find("Nie znaleziono opakowania w magazynie !"), std::string::npos)
        << first.text;
    EXPECT_NE(second.text.find("została usunięta !"), std::string::npos) << second.text;
    EXPECT_TRUE(deleted("tymopak", rec));
    EXPECT_EQ(keys().pending(), 0u);
}

// The note that a line was deleted waits with the packaging's card given back: another station
// takes it meanwhile. The line's 5 are given back to the card all the same.
TEST_F(Pack4Booking, TheDeletedLinesNoteWaitsWithNoCardHeld) {
    set("sp_ceny", Value(true));
    set("p_query", Value(3));
    const uint32_t rec = add("tymopak", {{"stary", Value(" ")},
                                         {"opakowanie", Value("OP")},
                                         {"mag_opak", Value(1)},
                                         {"cena_sp", Value(2)},
                                         {"ilosc", Value(-5)},
                                         {"il_stara", Value(-5)},
                                         {"il_pocz", Value(0)}});
    area("tymopak").go_to(rec);
    change(card_rec, {{"zdjety", Value(5)}});
    const std::string path = area("stan_mag").table().path();
    std::string seen;
    bool free_then = false;
    keys()
        .action([&] {
            seen = platform::term::screen_text();
            const zel_test::StationHoldingRecord other(path, card_rec);
            free_then = other.held();
        })
        .key(K_ENTER);
    double total = 50;
    ASSERT_TRUE(packaging::del_tymopak(total, false, false));
    EXPECT_NE(seen.find("została usunięta !"), std::string::npos) << seen;
    EXPECT_TRUE(free_then) << "the card was held under the note";
    EXPECT_DOUBLE_EQ(zdjety(), 0);
    EXPECT_TRUE(deleted("tymopak", rec));
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Pack4Booking, AbandonGivesEverythingBackAndTheReverseHoldsItAgain) {
    const uint32_t card2 = card("OQ", 1, 0, 10, {{"grupa", Value("o")}});
    ASSERT_TRUE(book(3, 0, 0, true));
    packaging::OpAktEd b;
    b.czy_nowe = true;
    b.opakowanie = "OQ";
    b.mag_opak = 1;
    b.ilosc = 4;
    uint32_t rec = 0;
    ASSERT_TRUE(packaging::op_akt_ed(b, nullptr, rec));
    b.opakowanie = "OP";
    b.ilosc = 2;
    ASSERT_TRUE(packaging::op_akt_ed(b, nullptr, rec));
    area("tymopak").go_to(rec);
    double total = 0;
    ASSERT_TRUE(packaging::del_tymopak(total, false, false));
    EXPECT_DOUBLE_EQ(zdjety(), 3);
    EXPECT_DOUBLE_EQ(num(card2, "zdjety"), 4);
    ASSERT_TRUE(packaging::del_opak_s());
    EXPECT_DOUBLE_EQ(zdjety(), 0);
    EXPECT_DOUBLE_EQ(num(card2, "zdjety"), 0);
    EXPECT_TRUE(deleted("tymopak", rec));
    ASSERT_TRUE(packaging::del_opak_s(true));
    EXPECT_DOUBLE_EQ(zdjety(), 3);
    EXPECT_DOUBLE_EQ(num(card2, "zdjety"), 4);
    // Under the caller's file lock only the semaphore is taken.
    {
        db::AreaGuard g(area("stan_mag").number());
        ASSERT_TRUE(db::_file_lock());
    }
    ASSERT_TRUE(packaging::del_opak_s(false, false));
    EXPECT_DOUBLE_EQ(zdjety(), 0);
    EXPECT_DOUBLE_EQ(num(card2, "zdjety"), 0);
    db::AreaGuard g(area("stan_mag").number());
    db::_db_unlock(0);
}

TEST_F(Pack4Booking, AbandonAfterDeletingAStoredReceiptGivesBackWhatTheDeletionHeld) {
    set("sp_ceny", Value(true));
    area("tymopak").go_to(add("tymopak", {{"stary", Value(" ")},
                                          {"opakowanie", Value("OP")},
                                          {"mag_opak", Value(1)},
                                          {"ilosc", Value(5)},
                                          {"il_stara", Value(5)},
                                          {"il_pocz", Value(5)}}));
    double total = 0;
    ASSERT_TRUE(packaging::del_tymopak(total, true, false));
    EXPECT_DOUBLE_EQ(zdjety(), 5);
    ASSERT_TRUE(packaging::del_opak_s());
    EXPECT_DOUBLE_EQ(zdjety(), 0);
}

TEST_F(Pack4Booking, AbandonWithAMissingCardChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(book_op_and_a_line_of_a_gone_card());
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_FALSE(packaging::del_opak_s());
    EXPECT_NE(shot.text.find("Błąd przy zakładaniu blokad sieciowych !"), std::string::npos)
        << shot.text;
    EXPECT_DOUBLE_EQ(zdjety(), 3);
    EXPECT_EQ(keys().pending(), 0u);
}

// The message of a line whose card is gone (GONE, after OP's line) waits with the cards the
// give-back took so far given back: another station could take OP's card's semaphore while the
// operator reads it, as every save of another station waits for a card's semaphore.
TEST_F(Pack4Booking, AMissingCardsMessageWaitsWithNoCardHeld) {
    ASSERT_NO_FATAL_FAILURE(book_op_and_a_line_of_a_gone_card());
    const std::string path = area("stan_mag").table().path();
    std::string seen;
    bool free_then = false;
    keys()
        .action([&] {
            seen = screen_text();
            free_then = zel_test::semaphore_free_elsewhere(path, card_rec);
        })
        .key(K_ENTER);
    EXPECT_FALSE(packaging::del_opak_s());
    EXPECT_NE(seen.find("Błąd przy zakładaniu blokad sieciowych !"), std::string::npos) << seen;
    EXPECT_TRUE(free_then) << "OP's card was held under the message";
    EXPECT_DOUBLE_EQ(zdjety(), 3);
    EXPECT_TRUE(zel_test::semaphore_free_elsewhere(path, card_rec));
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace

namespace {

// A deposit crate (its card marked for the deposit document) booked as a new line, by the mode
// of the sales document and its side: on a sale and on the edit of a stored sale it goes to the
// deposit document, counted and held nowhere; on a receipt, a correction or a purchase it is an
// ordinary line held on the card.
TEST_F(Pack4Booking, DepositCrateGoesToTheDepositDocumentOfASaleOrItsEdit) {
    struct Case {
        double faktura;
        bool zak;
        bool kauc;
    } cases[] = {
        {1, false, true},  {3, false, true},   {2, false, false},
        {4, false, false}, {11, false, false}, {1, true, false},
    };
    change(card_rec, {{"dok_kauc", Value(true)}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faktura);
        SCOPED_TRACE(c.zak);
        platform::memvar::PrivateScope scope;
        scope.declare("_faktura", Value(c.faktura));
        scope.declare("psk_ile_ok", Value(0));
        const double held_before = zdjety();
        ASSERT_TRUE(book(2, 0, 0, true, c.zak));
        db::WorkArea& t = area("tymopak");
        t.go_to(line_rec);
        EXPECT_EQ(db::field_value(t, "dok_kauc").as_log(), c.kauc);
        EXPECT_DOUBLE_EQ(platform::memvar::num("psk_ile_ok"), c.kauc ? 1 : 0);
        // A sales line takes 2 off the card; a purchase line or a deposit line holds nothing.
        EXPECT_DOUBLE_EQ(zdjety() - held_before, c.kauc || c.zak ? 0 : 2);
        // The line changed afterwards is not counted again.
        ASSERT_TRUE(book(3, line("il_stara"), 0, false, c.zak));
        EXPECT_DOUBLE_EQ(platform::memvar::num("psk_ile_ok"), c.kauc ? 1 : 0);
    }
}

}  // namespace
