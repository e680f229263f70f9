// MAG_STANY: quantities of cards and analytic records by movement kind in both register modes,
// records created for a target warehouse, refusals, the sale-price change on a receipt, and
// two processes updating the same goods at once.
#include <sys/wait.h>

#include "platform/core/strings.h"
#include "stock_fixture.h"

using namespace stock_testing;
using platform::Value;
namespace db = platform::db;
namespace term = platform::term;

namespace {

// Calls stock::mag_stany on cards and analytic records seeded by hand and reads the resulting
// quantities back from STAN_MAG. With price history a movement counts on the item's card and, for
// some kinds, on the analytic record of its price, called a lot here; in card mode the price picks
// the card itself and no lot is made. Cases in a loop use goods codes of their own, so that one
// does not start from the quantities another left. The last test leaves the single process and
// lets forked children update one item together.
class StockUpdate : public StockTest {};

// One movement of q against a starting quantity of 10. An expected 10 means the kind leaves that
// record alone, and the price-history test also uses this to tell which records keep their status
// fields.
struct KindCase {
    const char* kind;
    double q;
    double card_after, lot_after;  // from 10 and 10
};

TEST_F(StockUpdate, QuantitiesByMovementKindWithPriceHistory) {
    // Receipts and rozchod_wew move card and lot alike; zwrot, rozchod and ujemny_rozchod move
    // only the card; the last three kinds move neither. An ujemny_ kind turns the sign round:
    // ujemny_przychod of 3 takes 10 to 7, just as rozchod_wew of 3 does.
    const KindCase cases[] = {
        {"przychod", 3, 13, 13},       {"przychod", -2, 8, 8}, {"ujemny_przychod", 3, 7, 7},
        {"rozchod_wew", 3, 7, 7},      {"zwrot", 3, 13, 10},   {"rozchod", 3, 7, 10},
        {"ujemny_rozchod", 3, 13, 10}, {"nic_zk", 3, 10, 10},  {"nic", 3, 10, 10},
        {"przesuniecie", 3, 10, 10},
    };
    int n = 0;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.q));
        const std::string mat = std::string("H").append(std::to_string(++n));
        const uint32_t k =
            card(mat.c_str(), 1, 0, 10, {{"imp_status", Value(5)}, {"stat_kwar", Value("X")}});
        const uint32_t a =
            analytic(mat.c_str(), 1, 5, 10, {{"imp_status", Value(5)}, {"stat_kwar", Value("X")}});
        // The price 5 picks the lot made just above, so a kind that counts on lots has to find it
        // and not add another.
        EXPECT_TRUE(stock::mag_stany(c.kind, mat, 5, c.q, 1));
        EXPECT_DOUBLE_EQ(num(k, "ilosc"), c.card_after);
        EXPECT_DOUBLE_EQ(num(a, "ilosc"), c.lot_after);
        // A card whose quantity moved gets the current import state and a blank stat_kwar; an
        // untouched one keeps the seeded 5 and "X".
        EXPECT_EQ(num(k, "imp_status"), c.card_after != 10 ? db::get_import(false) : 5);
        EXPECT_EQ(text(k, "stat_kwar"), c.card_after != 10 ? " " : "X");
        // A moved lot gets a plain 0 here, not the value of get_import. For rozchod the lot does
        // not move and keeps its 5.
        EXPECT_EQ(num(a, "imp_status"), c.lot_after != 10 ? 0 : 5);
        EXPECT_EQ(records("0 ", mat.c_str(), 1).size(), 1u);
        EXPECT_FALSE(area("stan_mag").table().file_locked());
    }
}

TEST_F(StockUpdate, QuantitiesByMovementKindWithoutPriceHistory) {
    card_mode(true);
    const KindCase cases[] = {
        {"przychod", 3, 13, 0},       {"przychod", -2, 8, 0}, {"ujemny_przychod", 3, 7, 0},
        {"rozchod_wew", 3, 7, 0},     {"zwrot", 3, 13, 0},    {"rozchod", 3, 7, 0},
        {"ujemny_rozchod", 3, 13, 0}, {"nic_zk", 3, 10, 0},   {"przesuniecie", 3, 10, 0},
    };
    int n = 0;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string mat = std::string("C").append(std::to_string(++n));
        // Two cards of one code differ only in price, so the update has to choose by price as well
        // as by code and warehouse.
        const uint32_t other = card(mat.c_str(), 1, 4, 10);
        const uint32_t k = card(mat.c_str(), 1, 5, 10);
        // 5.001 must still find the card priced 5: the difference is below a hundredth.
        EXPECT_TRUE(stock::mag_stany(c.kind, mat, 5.001, c.q, 1));
        EXPECT_DOUBLE_EQ(num(k, "ilosc"), c.card_after);
        EXPECT_DOUBLE_EQ(num(other, "ilosc"), 10);  // the card of another price
        EXPECT_TRUE(records("0 ", mat.c_str(), 1).empty());
    }
}

// The item exists only in warehouse 1 and _new_mag sends the receipt to 2, so one call has to make
// both a card and a lot there. The purchase price 5 goes to the lot, while the card stays at price
// 0.
TEST_F(StockUpdate, ReceiptIntoAWarehouseWithoutACardMakesItFromTheSourceCard) {
    for (bool recipe : {true, false}) {
        SCOPED_TRACE(recipe);
        const std::string mat = recipe ? "REC1" : "REC2";
        card(mat.c_str(), 1, 0, 0,
             {{"skladniki", Value("         7")},
              {"typ_rec", Value(1)},
              {"cena1", Value(8.5)},
              {"jm", Value("kg")}});
        stock::MagStanyArgs more;
        more._new_mag = 2;
        more.czy_dod_rec = recipe;
        EXPECT_TRUE(stock::mag_stany("przychod", mat, 5, 4, 1, more));
        const auto cards = records("11", mat.c_str(), 2);
        const auto lots = records("0 ", mat.c_str(), 2);
        ASSERT_EQ(cards.size(), 1u);
        ASSERT_EQ(lots.size(), 1u);
        EXPECT_EQ(cards[0].ilosc, 4);
        EXPECT_EQ(cards[0].cena, 0);
        EXPECT_EQ(lots[0].ilosc, 4);
        EXPECT_EQ(lots[0].cena, 5);
        // czy_dod_rec decides whether skladniki is carried over to the new card; without it the
        // field comes back as ten blanks. The sale price and the unit are copied either way.
        EXPECT_EQ(text(cards[0].recno, "skladniki"), recipe ? "         7" : "          ");
        EXPECT_EQ(num(cards[0].recno, "cena1"), 8.5);
        EXPECT_EQ(num(lots[0].recno, "cena1"), 8.5);
        EXPECT_EQ(text(cards[0].recno, "jm").substr(0, 2), "kg");
        // The pointer is left on the card worked with.
        EXPECT_EQ(area("stan_mag").recno(), cards[0].recno);
    }
}

TEST_F(StockUpdate, TheCallersTableLockSurvivesTheRecordsMadeOnTheWay) {
    card("KEEP", 1);
    db::WorkArea& w = area("stan_mag");
    {
        // _file_lock works on the current area, so STAN_MAG is made current just for this call.
        db::AreaGuard g(w.number());
        ASSERT_TRUE(db::_file_lock());
    }
    stock::MagStanyArgs more;
    // Tells the update that the caller already holds the table lock. Making the card and the lot
    // in warehouse 2 must not release it on the way, or the caller's later steps would run
    // unlocked.
    more.czy_lock = false;
    more._new_mag = 2;
    EXPECT_TRUE(stock::mag_stany("przychod", "KEEP", 5, 1, 1, more));
    EXPECT_EQ(records("11", "KEEP", 2).size(), 1u);
    EXPECT_EQ(records("0 ", "KEEP", 2).size(), 1u);
    EXPECT_TRUE(w.table().file_locked());
    {
        // The caller releases its own lock here, so that the next call, which uses the default
        // czy_lock, takes and frees one itself.
        db::AreaGuard g(w.number());
        db::_db_unlock(0);
    }
    // With its own lock the update releases everything at the end.
    EXPECT_TRUE(stock::mag_stany("przychod", "KEEP", 6, 1, 1));
    EXPECT_FALSE(w.table().file_locked());
    EXPECT_TRUE(w.table().locked_records().empty());
}

TEST_F(StockUpdate, ReturnWithPriceHistoryMakesTheLotButCountsOnTheCard) {
    const uint32_t k = card("ZW", 1, 0, 1);
    EXPECT_TRUE(stock::mag_stany("zwrot", "ZW", 7.5, 2, 1));
    // The 2 returned go to the card, 1 + 2 = 3, while the lot at 7.5 is made with quantity 0.
    EXPECT_EQ(num(k, "ilosc"), 3);
    const auto lots = records("0 ", "ZW", 1);
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots[0].cena, 7.5);
    EXPECT_EQ(lots[0].ilosc, 0);
}

TEST_F(StockUpdate, MissingCardIsReportedAndNothingMade) {
    struct Case {
        bool cards;
        int mag, new_mag;
        const char* line;
    };
    // With price history the message names the source warehouse, even when the target is 2. In
    // card mode it also names the price, and 5.004 appears as 5.00.
    const Case cases[] = {
        {false, 1, 1, "o skrócie: BRAK w magazynie nr   1 !"},
        {false, 1, 2, "o skrócie: BRAK w magazynie nr   1 !"},
        {true, 3, 3, "o skrócie: BRAK i cenie 5.00 w magazynie nr   3 !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        card_mode(c.cards);
        // The count includes records marked as deleted, so a record appended and then deleted
        // would show up as well.
        const uint32_t count = area("stan_mag").table().record_count();
        ScreenShot shot;
        // The picture is taken when the script reaches it, with the message still on the screen;
        // Esc then closes the message. The action keeps a pointer to shot, which must outlive the
        // call.
        keys().action(shot.take()).key(term::K_ESC);
        stock::MagStanyArgs more;
        more._new_mag = c.new_mag;
        EXPECT_FALSE(stock::mag_stany("przychod", "BRAK", 5.004, 1, c.mag, more));
        EXPECT_NE(shot.text.find("Niepoprawny indeks lub brak towaru"), std::string::npos);
        EXPECT_NE(shot.text.find(c.line), std::string::npos) << shot.text;
        EXPECT_EQ(area("stan_mag").table().record_count(), count);
        EXPECT_FALSE(area("stan_mag").table().file_locked());
    }
}

TEST_F(StockUpdate, ServicesAndSaleRecipesKeepTheirQuantities) {
    const uint32_t usl = card("USL", 1, 0, 2, {{"grupa", Value("u")}});
    // Both sets have components and differ in typ_rec: an issue of 1 leaves the type 2 card at 2
    // but takes the type 1 card from 2 to 1.
    const uint32_t rec =
        card("ZESTAW", 1, 0, 2, {{"skladniki", Value("         3")}, {"typ_rec", Value(2)}});
    const uint32_t rec1 =
        card("ZESTAW1", 1, 0, 2, {{"skladniki", Value("         4")}, {"typ_rec", Value(1)}});
    EXPECT_TRUE(stock::mag_stany("przychod", "USL", 5, 1, 1));
    EXPECT_TRUE(stock::mag_stany("rozchod", "USL", 5, 1, 1));
    EXPECT_TRUE(stock::mag_stany("rozchod", "ZESTAW", 0, 1, 1));
    EXPECT_TRUE(stock::mag_stany("rozchod", "ZESTAW1", 0, 1, 1));
    EXPECT_EQ(num(usl, "ilosc"), 2);
    // The receipt of a service returns true, yet makes no lot.
    EXPECT_TRUE(records("0 ", "USL", 1).empty());
    EXPECT_EQ(num(rec, "ilosc"), 2);
    EXPECT_EQ(num(rec1, "ilosc"), 1);
    EXPECT_FALSE(area("stan_mag").table().file_locked());
}

TEST_F(StockUpdate, ReceiptNotesAreReplacedOnlyWhenAsked) {
    for (bool cards : {false, true}) {
        SCOPED_TRACE(cards);
        card_mode(cards);
        const char* mat = cards ? "UWC" : "UWH";
        // In card mode the card must carry the price 5 to be found; with price history the price
        // belongs to the lot and the card has 0.
        const uint32_t k = card(mat, 1, cards ? 5 : 0, 0, {{"uwagi", Value("karta")}});
        const uint32_t a = analytic(mat, 1, 5, 0, {{"uwagi", Value("partia")}});
        ASSERT_TRUE(stock::mag_stany("przychod", mat, 5, 1, 1));
        // Only the first five characters are compared, as the field comes back padded; "partia" is
        // therefore checked as "parti".
        EXPECT_EQ(text(cards ? k : a, "uwagi").substr(0, 5), cards ? "karta" : "parti");
        stock::MagStanyArgs more;
        more.usuwac_uw = true;
        ASSERT_TRUE(stock::mag_stany("przychod", mat, 5, 1, 1, more));
        EXPECT_EQ(platform::alltrim(text(cards ? k : a, "uwagi")), "");
        // With price history the lot's notes are the ones emptied, and the card keeps its own.
        if (!cards) {
            EXPECT_EQ(text(k, "uwagi").substr(0, 5), "karta");
        }
    }
}

TEST_F(StockUpdate, RefusedTableLockChangesNothing) {
    const uint32_t k = card("LOCK", 1, 0, 5);
    // The lock lasts to the end of the test, so the two calls that must succeed below also run
    // against a locked table.
    auto held = ForeignLock::table(table_path("stan_mag"));
    EXPECT_FALSE(stock::mag_stany("przychod", "LOCK", 5, 1, 1));
    EXPECT_EQ(num(k, "ilosc"), 5);
    EXPECT_TRUE(records("0 ", "LOCK", 1).empty());
    // An empty code and a kind that moves nothing never ask for the lock.
    EXPECT_TRUE(stock::mag_stany("przychod", "", 5, 1, 1));
    EXPECT_TRUE(stock::mag_stany("nic_zk", "LOCK", 5, 1, 1));
}

TEST_F(StockUpdate, ReceiptWithTheSalePriceChangeWritesCardAndLot) {
    set("sp_c1", Value(30));
    set("sp_c2", Value(20));
    set("sp_c3", Value(10));
    set("sp_marza", Value(1));
    set("sp_z_cen", Value(0.01));
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes);
        const char* mat = yes ? "CENY1" : "CENY2";
        const uint32_t k = card(mat, 1, 0, 0,
                                {{"cena1", Value(9)},
                                 {"cena2", Value(8)},
                                 {"cena3", Value(7)},
                                 {"csp_min", Value(4)},
                                 {"mar_cmin", Value(80)}});
        area("stan_mag").go_to(k);
        // "T" accepts the price change and Ctrl+W closes the form that follows; "N" refuses it,
        // and no form opens.
        if (yes)
            keys().type("T").key(term::K_CTRL_W);
        else
            keys().type("N");
        stock::MagStanyArgs more;
        more._czy_zm_ceny = true;
        ASSERT_TRUE(stock::mag_stany("przychod", mat, 5, 2, 1, more));
        const auto lots = records("0 ", mat, 1);
        ASSERT_EQ(lots.size(), 1u);
        // The markup is counted on the sale price, so the purchase price 5 is divided by one minus
        // the markup: 5 / 0.70 = 7.14, 5 / 0.80 = 6.25 and 5 / 0.90 = 5.56, to two decimals. After
        // a refusal the old 9, 8 and 7 stay and the marza fields remain 0.
        const double want[3] = {yes ? 7.14 : 9, yes ? 6.25 : 8, yes ? 5.56 : 7};
        const double marza[3] = {yes ? 30.0 : 0, yes ? 20.0 : 0, yes ? 10.0 : 0};
        for (int i = 0; i < 3; ++i) {
            const std::string c = "cena" + std::to_string(i + 1);
            const std::string m = "marza" + std::to_string(i + 1);
            EXPECT_DOUBLE_EQ(num(k, c.c_str()), want[i]) << c;
            EXPECT_DOUBLE_EQ(num(k, m.c_str()), marza[i]) << m;
            if (yes) {
                EXPECT_DOUBLE_EQ(num(lots[0].recno, c.c_str()), want[i]) << c;
            }
        }
        EXPECT_EQ(num(k, "csp_min"), 4);
        EXPECT_EQ(num(k, "mar_cmin"), 80);
        EXPECT_EQ(num(k, "ilosc"), 2);
        // A key left over would mean that a question or form the script expected did not appear.
        EXPECT_EQ(keys().pending(), 0u);
    }
}

// Several processes receive the same goods at once: every update is kept.
TEST_F(StockUpdate, ConcurrentReceiptsLoseNoUpdate) {
    const uint32_t k = card("RAZEM", 1, 0, 0);
    // Closed before the fork because a child inherits open file descriptions, and locks tied to a
    // description do not keep out processes sharing it. Each child opens the table anew.
    db::areas().close_all();
    constexpr int kProcesses = 4;
    constexpr int kEach = 40;
    std::vector<pid_t> kids;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child reports only through its exit status: 1 for refused updates, 3 for a failed
            // open, 4 for an exception. It leaves by _exit, so it neither runs the remaining tests
            // nor destroys the fixture it shares with the parent.
            int failures = 0;
            try {
                // The children queue for one table lock, so the short times from SetUp could turn
                // normal waiting into refusals.
                db::set_lock_policy(
                    {std::chrono::milliseconds(30000), std::chrono::milliseconds(1), {}});
                if (!db::_open_set("STAN_MAG", "")) ::_exit(3);
                for (int i = 0; i < kEach; ++i) {
                    // Half of them at a second price, so both lots are made under contention.
                    if (!stock::mag_stany("przychod", "RAZEM", i % 2 ? 5 : 6, 1.5, 1)) ++failures;
                    // In a child's round 0 the receipt is at price 6, so this issue at 5 may come
                    // before any receipt at 5 and must still succeed.
                    if (!stock::mag_stany("rozchod_wew", "RAZEM", 5, 0.25, 1)) ++failures;
                }
                db::areas().close_all();
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(failures ? 1 : 0);
        }
        kids.push_back(pid);
    }
    for (pid_t pid : kids) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    ASSERT_TRUE(db::_open_set("STAN_MAG", ""));
    // 4 × 40 × 1.25 = 200. The amounts 1.5 and 0.25 are exact in binary, so the order of the
    // updates cannot change the sum.
    const double total = kProcesses * kEach * (1.5 - 0.25);
    EXPECT_DOUBLE_EQ(num(k, "ilosc"), total);
    const auto lots = records("0 ", "RAZEM", 1);
    // More than two would mean that two processes each made a lot for the same price.
    ASSERT_EQ(lots.size(), 2u);
    double at5 = 0, at6 = 0;
    for (const auto& l : lots) (l.cena == 5 ? at5 : at6) += l.ilosc;
    // Odd rounds receive at 5 and every round issues at 5: 4 × 20 × 1.5 - 4 × 40 × 0.25 = 120 - 40
    // = 80. The lot at 6 only receives and holds 120, which together make the card's 200.
    EXPECT_DOUBLE_EQ(at5, kProcesses * (kEach / 2) * 1.5 - kProcesses * kEach * 0.25);
    EXPECT_DOUBLE_EQ(at6, kProcesses * (kEach / 2) * 1.5);
}

}  // namespace
