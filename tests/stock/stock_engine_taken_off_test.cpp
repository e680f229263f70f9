// Taken-off quantities while a document is edited: the change a quantity edit makes, its
// booking on the card and lot (found, made or refused), and the records of a booking.
#include "platform/core/memvar.h"
#include "stock_engine_fixture.h"
#include "tests/support/kill_loop.h"

using namespace stock_testing;
using platform::Value;

namespace {

struct ChangeCase {
    const char* kind;
    int dir;
    double p, s, n;
    double d;
};

class TakenOffChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(TakenOffChange, FollowsTheHeldQuantity) {
    const ChangeCase& c = GetParam();
    EXPECT_DOUBLE_EQ(stock::zdj_ile_dod(c.kind, Value(c.dir), c.p, c.s, c.n), c.d);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TakenOffChange,
    ::testing::Values(ChangeCase{"rozchod", 1, 0, 0, 5, -5},     // new issue item of 5
                      ChangeCase{"rozchod", 1, 0, 5, 3, 2},      // lowered to 3
                      ChangeCase{"rozchod", 3, 0, 0, 3, 3},      // deleted at 3
                      ChangeCase{"rozchod", 1, 10, 10, 12, -2},  // stored 10 raised to 12
                      ChangeCase{"rozchod", 1, 10, 12, 8, 2},    // back within the stored 10
                      ChangeCase{"rozchod", 1, 10, 8, 9, 0},     // both within: nothing
                      ChangeCase{"przychod", 1, 10, 10, 7, -3},  // stored receipt lowered
                      ChangeCase{"przychod", 3, 10, 0, 7, -7},   // that receipt deleted at 7
                      ChangeCase{"przychod", 2, 10, 10, 7, 3},   // the lowering taken back
                      ChangeCase{"przychod", 4, 10, 0, 7, 7},    // the deletion taken back
                      ChangeCase{"rozchod_wew", 2, 0, 0, 5, 5}, ChangeCase{"nic", 1, 0, 0, 5, 0},
                      ChangeCase{"nic_zk", 1, 0, 0, 5, 0}));

TEST(TakenOffChangePackaging, ReceiptsOfThePackagingTableKeepTheirQuantitiesInEveryDirection) {
    EXPECT_DOUBLE_EQ(stock::zdj_ile_dod("przychod", Value(3), 10, 10, 7, "TYMOPAK"), -3);
    EXPECT_DOUBLE_EQ(stock::zdj_ile_dod("przychod", Value(3), 10, 10, 7), -7);
    // Not a number: direction 1.
    EXPECT_DOUBLE_EQ(stock::zdj_ile_dod("rozchod", Value(), 0, 0, 5), -5);
}

class TakenOff : public EngineTest {
  protected:
    stock::ZdjZapiszArgs booking(const char* kind, int dir, const char* mat, double cena, double p,
                                 double s, double n) {
        stock::ZdjZapiszArgs a;
        a.cOperacja = kind;
        a.nOperKier = dir;
        a.cMater = mat;
        a.nMag = 1;
        a.nCena = cena;
        a.nilPocz = p;
        a.nilStara = s;
        a.nilNowa = n;
        return a;
    }
};

TEST_F(TakenOff, EditingBooksOnCardAndCancellingGivesItAllBack) {
    const uint32_t c = card("A", 1, 0, 10);
    const uint32_t l = lot("A", 1, 2.5, 10, 1);
    // An issue books on the card only.
    ASSERT_TRUE(stock::zdj_zapisz(booking("rozchod", 1, "A", 2.5, 0, 0, 5)));
    EXPECT_EQ(num(c, "zdjety"), 5);
    EXPECT_EQ(num(l, "zdjety"), 0);
    EXPECT_EQ(stock::il_mat_dost("A", 1, 0), 5);
    ASSERT_TRUE(stock::zdj_zapisz(booking("rozchod", 1, "A", 2.5, 0, 5, 3)));
    EXPECT_EQ(num(c, "zdjety"), 3);
    // An internal issue books on card and lot of the price.
    ASSERT_TRUE(stock::zdj_zapisz(booking("rozchod_wew", 1, "A", 2.5, 0, 0, 4)));
    EXPECT_EQ(num(c, "zdjety"), 7);
    EXPECT_EQ(num(l, "zdjety"), 4);
    // Cancelling the editing (direction 2 for the kept lines) brings all back.
    ASSERT_TRUE(stock::zdj_zapisz(booking("rozchod", 2, "A", 2.5, 0, 0, 3)));
    ASSERT_TRUE(stock::zdj_zapisz(booking("rozchod_wew", 2, "A", 2.5, 0, 0, 4)));
    EXPECT_EQ(num(c, "zdjety"), 0);
    EXPECT_EQ(num(l, "zdjety"), 0);
    // Nothing stays locked.
    ForeignLock other = ForeignLock::record(table_path("stan_mag"), c);
}

TEST_F(TakenOff, ReceiptIntoANewWarehouseAndPriceMakesCardAndLot) {
    card("A", 1, 0, 10, {{"nazwa_mat", Value("Cukier")}, {"skladniki", Value("9")}});
    stock::ZdjZapiszArgs a = booking("przychod", 1, "A", 3.0, 10, 10, 7);
    a.nMagNew = 2;
    ASSERT_TRUE(stock::zdj_zapisz(a));
    auto cards = records("11", "A", 2);
    auto lots = records("0 ", "A", 2);
    ASSERT_EQ(cards.size(), 1u);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(num(cards[0].recno, "zdjety"), 3);
    EXPECT_EQ(num(lots[0].recno, "zdjety"), 3);
    EXPECT_EQ(lots[0].cena, 3);
    EXPECT_EQ(platform::alltrim(text(cards[0].recno, "nazwa_mat")), "Cukier");
    EXPECT_EQ(platform::alltrim(text(cards[0].recno, "skladniki")), "9");
}

TEST_F(TakenOff, ARecordLockedElsewhereRefusesTheBookingAndWritesNothing) {
    const uint32_t c = card("A", 1, 0, 10);
    {
        ForeignLock other = ForeignLock::record(table_path("stan_mag"), c);
        EXPECT_FALSE(stock::zdj_zapisz(booking("rozchod", 1, "A", 0, 0, 0, 5)));
    }
    EXPECT_EQ(num(c, "zdjety"), 0);
    // The wrapper books the same once the record is free.
    stock::ZdjZap1Args z;
    z.cOperacja = "rozchod";
    z.nOperKier = 1;
    z.cMater = "A";
    z.nMag = 1;
    z.nilNowa = 5;
    EXPECT_TRUE(stock::zdj_zap1(z));
    EXPECT_EQ(num(c, "zdjety"), 5);
}

TEST_F(TakenOff, MissingCardFailsAndServicesCarryNothing) {
    EXPECT_FALSE(stock::zdj_zapisz(booking("rozchod", 1, "X", 0, 0, 0, 5)));
    const uint32_t u = card("U", 1, 0, 0, {{"grupa", Value("u")}});
    EXPECT_TRUE(stock::zdj_zapisz(booking("rozchod", 1, "U", 0, 0, 0, 5)));
    EXPECT_EQ(num(u, "zdjety"), 0);
    // A change within the stored quantity touches nothing, not even a missing card.
    EXPECT_TRUE(stock::zdj_zapisz(booking("rozchod", 1, "X", 0, 10, 8, 9)));
}

TEST_F(TakenOff, NotesAreWrittenOnTheLotWithPriceHistory) {
    const uint32_t c = card("A", 1, 0, 10, {{"uwagi", Value("karta")}});
    const uint32_t l = lot("A", 1, 2.0, 10, 1);
    change(l, {{"uwagi", Value("partia")}});
    stock::ZdjZapiszArgs a = booking("przychod", 1, "A", 2.0, 5, 5, 4);
    a.lUsuwacUwagi = true;
    ASSERT_TRUE(stock::zdj_zapisz(a));
    EXPECT_EQ(platform::alltrim(text(c, "uwagi")), "karta");
    EXPECT_EQ(platform::alltrim(text(l, "uwagi")), "");
}

// --- Records of a booking ---

// The card a move's receipt makes in another warehouse carries the goods' barcode, so that a
// scanner there finds it; where the register refuses one barcode on two warehouses' cards it
// stays blank for the operator to give.
TEST_F(TakenOff, AReceivingWarehousesCardTakesTheBarcodeTheRegisterAllows) {
    const Value before = platform::memvar::value("sp_kodp_un");
    struct Back {
        Value v;
        ~Back() { platform::memvar::assign("sp_kodp_un", v); }
    } back{before};
    const struct {
        int uniqueness;
        const char* barcode;
    } cases[] = {{1, "2000201"}, {2, "2000201"}, {3, ""}};
    int mag = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uniqueness);
        platform::memvar::assign("sp_kodp_un", Value(c.uniqueness));
        card(("K" + std::to_string(mag)).c_str(), 1, 0, 10, {{"kodpaskowy", Value("2000201")}});
        const int made = stock::mag_rek_synt("K" + std::to_string(mag), 1, mag, 0);
        ASSERT_GT(made, 0);
        platform::db::_db_unlock(0);
        EXPECT_EQ(platform::alltrim(text(static_cast<uint32_t>(made), "kodpaskowy")), c.barcode);
        ++mag;
    }
}

// A card made in another warehouse is the same goods item: its GTU mark and its second VAT
// rate come across from the card it is made from, whether a move's receipt makes it or a stock
// update of another warehouse, so that a sale from that warehouse carries the mark and rate;
// so do its margin and deposit mark.
TEST_F(TakenOff, ACardMadeInAnotherWarehouseKeepsTheGoodsTaxMarks) {
    const std::initializer_list<std::pair<const char*, Value>> marks = {
        {"oz_tow_gtu", Value("06")}, {"vat_symb_2", Value("B")}, {"vat_symbol", Value("A")},
        {"marza1", Value(30.0)},     {"kaucyjne", Value("PET")}};
    card("GTU1", 1, 0, 10, marks);
    const int made = stock::mag_rek_synt("GTU1", 1, 2, 0);
    ASSERT_GT(made, 0);
    platform::db::_db_unlock(0);
    card("GTU2", 1, 0, 10, marks);
    stock::MagStanyArgs more;
    more._new_mag = 3;
    ASSERT_TRUE(stock::mag_stany("przychod", "GTU2", 5, 4, 1, more));
    const auto cards = records("11", "GTU2", 3);
    ASSERT_EQ(cards.size(), 1u);
    for (const uint32_t r : {static_cast<uint32_t>(made), cards[0].recno}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(text(r, "oz_tow_gtu"), "06");
        EXPECT_EQ(text(r, "vat_symb_2"), "B");
        EXPECT_EQ(text(r, "vat_symbol"), "A");
        EXPECT_EQ(num(r, "marza1"), 30.0);
        EXPECT_EQ(platform::alltrim(text(r, "kaucyjne")), "PET");
    }
}

TEST_F(TakenOff, BookingRecordsAreFoundMadeOrRefused) {
    const uint32_t c1 = card("A", 1, 0, 10);
    platform::db::WorkArea& s = area("stan_mag");
    s.set_order(5);
    // The card of the receiving warehouse is made from the source's and is not locked again.
    const int made = stock::mag_rek_synt("A", 1, 2, 0);
    ASSERT_GT(made, 0);
    EXPECT_EQ(s.order_number(), 5);
    EXPECT_EQ(s.recno(), static_cast<uint32_t>(made));
    EXPECT_EQ(stock::mag_rek_synt("A", 1, 2, 0), made);
    // The same warehouse on both sides makes nothing.
    EXPECT_EQ(stock::mag_rek_synt("B", 1, 1, 0), 0);
    // A lot of a new price is made from the card.
    const int lot_made = stock::mag_rek_analit("A", 1, 4.444);
    ASSERT_GT(lot_made, 0);
    EXPECT_EQ(num(static_cast<uint32_t>(lot_made), "cena"), 4.44);
    EXPECT_EQ(text(static_cast<uint32_t>(lot_made), "filt"), "0 ");
    platform::db::_db_unlock(2);
    // A record lock held elsewhere: -1.
    ForeignLock other = ForeignLock::record(table_path("stan_mag"), c1);
    EXPECT_EQ(stock::mag_rek_synt("A", 1, 1, 0, true), -1);
}

// The card of the receiving warehouse and a lot of a new price made by an item's check (the
// table unlocked, another station appending meanwhile), killed before each change to a file:
// the register holds each new record whole or not at all, never a blank one, and opens and
// takes the same appends afterwards.
TEST_F(TakenOff, KilledCardAndLotAppendsLeaveNoBlankRecord) {
    card("A", 1, 0, 10, {{"cena1", Value(7.5)}});
    // Every record as the fields a blank append would leave blank: branch, kind, goods,
    // warehouse, price, quantity.
    auto rows = [&] {
        platform::db::WorkArea& w = area("stan_mag");
        std::vector<std::string> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            const std::string_view ilosc = w.table().raw(w.field_index("ilosc"));
            out.push_back(text(r, "przeds") + "|" + text(r, "filt") + "|" +
                          platform::rtrim(text(r, "material")) + "|" +
                          platform::str(num(r, "magazyn"), 1) + "|" +
                          platform::str(num(r, "cena"), 4, 2) + "|" +
                          platform::str(num(r, "cena1"), 4, 1) + "|" +
                          (ilosc.find_first_not_of(' ') == std::string_view::npos
                               ? std::string("blank")
                               : platform::str(num(r, "ilosc"), 2)));
        }
        return out;
    };
    const std::vector<std::string> card1 = {"0001|11|A|1|0.00| 7.5|10"};
    const std::string card2 = "0001|11|A|2|0.00| 7.5| 0";
    const std::string lot = "0001|0 |A|1|4.44| 7.5| 0";
    auto work = [] {
        return stock::mag_rek_synt("A", 1, 2, 0) > 0 && stock::mag_rek_analit("A", 1, 4.444) > 0;
    };
    platform::db::areas().close_all();
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        zel_test::die_at_file_change(n);
        return work();
    };
    int whole_runs = 0;
    loop.check = [&](const zel_test::KillRun& run) {
        SCOPED_TRACE("killed at change " + std::to_string(run.point));
        restart();
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<std::string> left = rows();
        std::vector<std::string> card_only = card1, both = card1;
        card_only.push_back(card2);
        both.push_back(card2);
        both.push_back(lot);
        EXPECT_TRUE(left == card1 || left == card_only || left == both)
            << ::testing::PrintToString(left);
        whole_runs += left == both;
        // The next station's check makes what is missing, over whatever the kill left.
        ASSERT_TRUE(work());
        platform::db::_db_unlock(2);
        EXPECT_EQ(rows(), both);
        platform::db::areas().close_all();
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 4);
    EXPECT_GE(whole_runs, 1);
}

TEST_F(TakenOff, ServicePriceZeroLotIsMadeOnlyForServices) {
    card("A", 1, 0, 10);
    card("U", 1, 0, 0, {{"grupa", Value("u")}});
    ASSERT_TRUE(lock_masters());
    ASSERT_TRUE(stock::zaloz_trans(Value(false)));
    EXPECT_FALSE(stock::us_an_zer("A", 1));
    EXPECT_TRUE(stock::us_an_zer("U", 1));
    EXPECT_TRUE(stock::us_an_zer("U", 1));
    platform::db::WorkArea& j = area("TRANMAG");
    int lots = 0;
    for (uint32_t r = 1; r <= j.table().record_count(); ++r) {
        j.go_to(r);
        if (platform::db::field_text(j, "filt") == "0 ") ++lots;
    }
    EXPECT_EQ(lots, 1);
    stock::zamk_all1(Value(true), Value(true));
}

TEST_F(TakenOff, AvailableQuantityIsTheCardsWhateverThePriceWithHistory) {
    card("A", 1, 0, 10, {{"zdjety", Value(2.5)}});
    card("T", 1, 0, 1.0 / 3);
    EXPECT_EQ(stock::il_mat_dost("A", 1, 9.99), 7.5);
    EXPECT_EQ(stock::il_mat_dost("A", 1, 0), 7.5);
    EXPECT_EQ(stock::il_mat_dost("T", 1, 0), 0.33333);
    EXPECT_EQ(stock::il_mat_dost("Z", 1, 0), 0);
    card_mode(true);
    card("B", 1, 2.0, 4);
    EXPECT_EQ(stock::il_mat_dost("B", 1, 2.0), 4);
    EXPECT_EQ(stock::il_mat_dost("B", 1, 3.0), 0);
    EXPECT_TRUE(stock::ok_all_ilosci(false));
    EXPECT_TRUE(stock::ok_all_ilosci(true));
}

}  // namespace

namespace {

// --- Checks before a save and the not-found messages ---

class SaveChecks : public EngineTest {
  protected:
    void corrected_document() {
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("     9")},
                        {"nr_poz", Value("    1")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(5)}});
        add("pozycje", {{"przeds", Value("0001")},
                        {"zaklad", Value("1")},
                        {"odnosnik", Value("     9")},
                        {"nr_poz", Value("    0")},
                        {"material", Value("A")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(5)}});
        set("_faktura", Value(11));
        set("_odnosnik", Value("     9"));
    }
    uint32_t correction_line(double ilosc) {
        return add("tymczas",
                   {{"material", Value("A")}, {"magazyn", Value(1)}, {"ilosc", Value(ilosc)}});
    }
};

TEST_F(SaveChecks, CorrectionAboveTheCorrectedDocumentIsLoweredOrRefused) {
    corrected_document();
    const uint32_t first = correction_line(3);
    const uint32_t second = correction_line(4);
    // 7 against 5 stored (the lot share line does not count): the line checked first is
    // lowered by the excess on yes, and the next one then fits.
    keys().key('T');
    EXPECT_TRUE(stock::ok_all_ilosci());
    EXPECT_EQ(field("tymczas", first, "ilosc").as_num(), 1);
    EXPECT_EQ(field("tymczas", second, "ilosc").as_num(), 4);
    EXPECT_EQ(keys().pending(), 0u);
    correction_line(1);
    keys().key('N');
    EXPECT_FALSE(stock::ok_all_ilosci());
    // Other documents and a save that moves no stock are not checked.
    EXPECT_TRUE(stock::ok_all_ilosci(false));
    set("_faktura", Value(1));
    EXPECT_TRUE(stock::ok_all_ilosci());
}

TEST_F(SaveChecks, NotFoundMessageNamesThePriceWhereItCounts) {
    struct Case {
        bool cards;
        std::optional<double> price;
        const char* shown;
    };
    for (const Case& c :
         {Case{false, std::nullopt, "Nie znaleziono towaru \"X\" w magazynie \"2\" !"},
          Case{false, 0.0, "Nie znaleziono towaru \"X\" w magazynie \"2\" !"},
          Case{false, 12.5, "Nie znaleziono towaru \"X\" o cenie \"12.50\" w mag. \"2\" !"},
          Case{true, 0.0, "Nie znaleziono towaru \"X\" o cenie \"0.00\" w mag. \"2\" !"}}) {
        card_mode(c.cards);
        ScreenShot shot;
        keys().action(shot.take()).key(platform::term::K_ESC);
        EXPECT_TRUE(stock::komnotznal("X", 2, c.price));
        EXPECT_NE(shot.text.find(c.shown), std::string::npos) << c.shown << "\n" << shot.text;
    }
}

// --- A station holding the card ---

TEST_F(SaveChecks, CardHeldByAnotherStationRefusesTheItemCheck) {
    const uint32_t c = card("A", 1, 0, 10);
    platform::db::WorkArea& s = area("stan_mag");
    platform::db::AreaGuard g(s.number());
    s.go_to(c);
    {
        ForeignLock other = ForeignLock::record(table_path("stan_mag"), c);
        EXPECT_FALSE(stock::bezp_sem_t(false, true, true));
    }
    s.go_to(c);
    ASSERT_TRUE(stock::bezp_sem_t(false, true, true));
    // The semaphore stays with the checking station; the record lock does not.
    EXPECT_FALSE(platform::db::jest_semaf());
    ForeignLock free_now = ForeignLock::record(table_path("stan_mag"), c);
    platform::db::semaf_f(true);
}

TEST_F(SaveChecks, ReceiptWithAListFindsAndLocksItsRecordsEvenWithoutAChange) {
    card("A", 1, 0, 10);
    stock::ZdjZapiszArgs a;
    a.cOperacja = "przychod";
    a.nOperKier = 1;
    a.cMater = "A";
    a.nMag = 1;
    a.nCena = 6.0;
    a.aReki = Value::array();
    ASSERT_TRUE(stock::zdj_zapisz(a));
    ASSERT_EQ(a.aReki.arr().size(), 2u);
    const uint32_t lot_rec = static_cast<uint32_t>(a.aReki.arr()[1].num());
    EXPECT_EQ(num(lot_rec, "cena"), 6);
    EXPECT_EQ(num(lot_rec, "zdjety"), 0);
    platform::db::_db_unlock(2);
}

}  // namespace
