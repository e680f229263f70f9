// The packaging balances through the sales save itself (WRITE_ALL with balances kept): the
// customer's balance before the document kept with the new document, the packaging sold
// posted, and nothing at all when the save gives up.
#include <algorithm>

#include "desk/deletion/deletion.h"
#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/db/holds.h"
#include "sales/driver/driver.h"
#include "sales/header/header.h"
#include "sales/rules/rules.h"
#include "sales/sales.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/stations.h"
#include "tests/support/table_checks.h"

using namespace driver_testing;

namespace {

class Pack3SalesSave : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        balances_on();
        card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
        lot("OP", 1, 1.0, 10, 1);
        // The customer already holds 4 of the packaging.
        add("knt_opak", {{"zaklad", Value("1")},
                         {"kontrahent", Value("     1")},
                         {"opakowanie", Value("OP")},
                         {"magazyn", Value(1)},
                         {"cena", Value(1.0)},
                         {"cena_sp", Value(1.23)},
                         {"ilosc", Value(-4)}});
    }
    void TearDown() override {
        packaging::set_balance_point_hook({});
        DriverSave::TearDown();
    }
    void balances_on() {
        if (!db::areas().find("knt_opak")) {
            ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        }
        set("sp_kntopak", Value(true));
    }
    // A line of the packaging OP at 1.00 typed after the document's other lines, the
    // document's totals carrying it as the item editor keeps them.
    void packaging_line(double ilosc) {
        const double vat = platform::e_round(ilosc * 0.23, 2);
        mv::assign("global_wart", Value(mv::num("global_wart") + ilosc));
        mv::assign("global_podat", Value(mv::num("global_podat") + vat));
        add("tymczas", {{"material", Value("OP")},
                        {"magazyn", Value(1)},
                        {"ilosc", Value(ilosc)},
                        {"cena_sp", Value(1.0)},
                        {"cena_pobon", Value(1.0)},
                        {"wart_obl", Value(ilosc)},
                        {"wartosc_p", Value(ilosc)},
                        {"kw_podatku", Value(vat)},
                        {"vat_symbol", Value("S")},
                        {"grupa", Value("o")}});
    }
    // Live rows of KNT_OPAK: "kontrahent ilosc cena_sp odnosnik transakcja".
    std::vector<std::string> balances() {
        std::vector<std::string> out;
        db::WorkArea& w = area("knt_opak");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            out.push_back(platform::alltrim(db::field_text(w, "kontrahent")) + " " +
                          qty(db::field_num(w, "ilosc")) + " " +
                          platform::alltrim(platform::str(db::field_num(w, "cena_sp"), 13, 2)) +
                          " " + platform::alltrim(db::field_text(w, "odnosnik")) + " " +
                          platform::alltrim(db::field_text(w, "transakcja")));
        }
        return out;
    }
};

TEST_F(Pack3SalesSave, SoldPackagingIsPostedAndTheBalanceBeforeIsKept) {
    begin();
    lines({{"A", 2}});
    packaging_line(3);
    ASSERT_TRUE(save());
    const std::string odn = platform::alltrim(mv::text("_odnosnik"));
    EXPECT_EQ(balances(), (std::vector<std::string>{"1 -7 1.23  ", "1 -4 1.23 " + odn + " "}));
    // The balance before the document, valued at sale prices, the customer holding it.
    EXPECT_DOUBLE_EQ(packaging::opak_saldo(mv::text("_odnosnik")), 4.92);
    EXPECT_FALSE(journal_left());
}

// An edited sale whose customer was changed moves what the document posted: the old customer
// (who held 4 and bought 3, 7) is back at 4, the new one holds what the document now gives; a
// line emptied gives its 3 back to the old customer too.
TEST_F(Pack3SalesSave, AnEditToAnotherCustomerMovesThePackagingToIt) {
    struct Case {
        double now;
        std::vector<std::string> balances;
    } cases[] = {
        {3, {"1 -4 1.23  ", "2 -3 1.23  "}},
        {5, {"1 -4 1.23  ", "2 -5 1.23  "}},
        {0, {"1 -4 1.23  "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        TearDown();
        SetUp();
        begin();
        lines({{"A", 1}});
        packaging_line(3);
        ASSERT_TRUE(save());
        const uint32_t rec = area("naglowek").recno();
        area("tymczas").table().zap();
        open_as(3, rec);
        ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
        ASSERT_TRUE(sales::load_stored_items());
        mv::assign("_kontrahent", Value("     2"));
        ledger_resaved(mv::text("_odnosnik"));
        // The quantity changed as the item editor changes it: the line's value and the
        // document's totals worked out again.
        db::put_field(work_line("OP"), "ilosc", Value(c.now));
        sales::_oblicz(Value(6));
        sales::daj_wart_vat(sales::totals_kind());
        ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
        state_.reset();
        std::vector<std::string> general;
        for (const std::string& b : balances())
            if (b.size() >= 2 && b.substr(b.size() - 2) == "  ") general.push_back(b);
        std::sort(general.begin(), general.end());
        EXPECT_EQ(general, c.balances);
        EXPECT_FALSE(journal_left());
    }
}

// The balance a document keeps as the one before it is its customer's: an edit that gives the
// sale to another customer (who holds 6 of the packaging) keeps that customer's 6 with the
// document, valued at 6 x 1.23 = 7.38, not the 4 the first customer held when it was first saved.
TEST_F(Pack3SalesSave, AnEditToAnotherCustomerKeepsThatCustomersBalanceBeforeIt) {
    add("knt_opak", {{"zaklad", Value("1")},
                     {"kontrahent", Value("     2")},
                     {"opakowanie", Value("OP")},
                     {"magazyn", Value(1)},
                     {"cena", Value(1.0)},
                     {"cena_sp", Value(1.23)},
                     {"ilosc", Value(-6)}});
    begin();
    lines({{"A", 1}});
    packaging_line(3);
    ASSERT_TRUE(save());
    const std::string ref = mv::text("_odnosnik");
    const std::string odn = platform::alltrim(ref);
    EXPECT_DOUBLE_EQ(packaging::opak_saldo(ref), 4.92);
    const uint32_t rec = area("naglowek").recno();
    area("tymczas").table().zap();
    open_as(3, rec);
    ASSERT_EQ(sales::load_stored_header(), sales::StoredHeader::kLoaded);
    ASSERT_TRUE(sales::load_stored_items());
    mv::assign("_kontrahent", Value("     2"));
    ledger_resaved(ref);
    ASSERT_TRUE(sales::write_all(Value("nie"), Value(false), mv::value("wart_zal_ed")));
    state_.reset();
    std::vector<std::string> kept;
    for (const std::string& b : balances())
        if (b.find(" " + odn + " ") != std::string::npos) kept.push_back(b);
    EXPECT_EQ(kept, (std::vector<std::string>{"2 -6 1.23 " + odn + " "}));
    EXPECT_DOUBLE_EQ(packaging::opak_saldo(ref), 7.38);
    std::vector<std::string> general;
    for (const std::string& b : balances())
        if (b.size() >= 2 && b.substr(b.size() - 2) == "  ") general.push_back(b);
    std::sort(general.begin(), general.end());
    EXPECT_EQ(general, (std::vector<std::string>{"1 -4 1.23  ", "2 -9 1.23  "}));
    EXPECT_FALSE(journal_left());
}

// That edit killed at every point of its save and before each change it makes to a file: the
// document, both customers' balances and the balance kept with the document are all the first
// customer's or all the second's.
TEST_F(Pack3SalesSave, AnEditToAnotherCustomerKilledAtEveryPointIsWholeOrAbsent) {
    add("knt_opak", {{"zaklad", Value("1")},
                     {"kontrahent", Value("     2")},
                     {"opakowanie", Value("OP")},
                     {"magazyn", Value(1)},
                     {"cena", Value(1.0)},
                     {"cena_sp", Value(1.23)},
                     {"ilosc", Value(-6)}});
    begin();
    lines({{"A", 1}});
    packaging_line(3);
    ASSERT_TRUE(save());
    const std::string odn = platform::alltrim(mv::text("_odnosnik"));
    const uint32_t rec = area("naglowek").recno();
    db::areas().close_all();
    int moved_runs = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        packaging::set_balance_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 160;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        balances_on();
        area("tymczas").table().zap();
        open_as(3, rec);
        if (sales::load_stored_header() != sales::StoredHeader::kLoaded ||
            !sales::load_stored_items())
            return false;
        mv::assign("_kontrahent", Value("     2"));
        // The change window of the cash paid for the edited sale confirmed, and the note that
        // the document has no print format.
        keys()
            .key(platform::term::K_ENTER)
            .key(platform::term::K_CTRL_W)
            .key(platform::term::K_ENTER)
            .key(platform::term::K_ENTER);
        rounds.arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        balances_on();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        ASSERT_EQ(live("naglowek").size(), 1u);
        db::WorkArea& h = area("naglowek");
        h.go_to(live("naglowek")[0]);
        const bool moved = db::field_text(h, "kontrahent") == "     2";
        moved_runs += moved;
        std::vector<std::string> now = balances();
        std::sort(now.begin(), now.end());
        const std::vector<std::string> want =
            moved ? std::vector<std::string>{"1 -4 1.23  ", "2 -6 1.23 " + odn + " ",
                                             "2 -9 1.23  "}
                  : std::vector<std::string>{"1 -4 1.23 " + odn + " ", "1 -7 1.23  ",
                                             "2 -6 1.23  "};
        EXPECT_EQ(now, want);
        Value nr;
        EXPECT_FALSE(packaging::t_niezreal(nr));
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 15);
    EXPECT_GE(changes, 10);
    EXPECT_GT(moved_runs, 2);
}

// A correction that takes packaging back (the first correction mode) posts the quantity it
// takes back: the customer held 4 and bought 3 (7), the correction returns 2, 5 are left.
TEST_F(Pack3SalesSave, ACorrectionTakingPackagingBackPostsItBack) {
    begin();
    packaging_line(3);
    ASSERT_TRUE(save());
    const std::string invoice = mv::text("_odnosnik");
    area("tymczas").table().zap();
    begin_return(invoice);  // of a kind that gives goods back, as the correction offers
    packaging_line(2);
    ASSERT_TRUE(save());
    std::vector<std::string> general;
    for (const std::string& b : balances())
        if (b.size() >= 2 && b.substr(b.size() - 2) == "  ") general.push_back(b);
    EXPECT_EQ(general, (std::vector<std::string>{"1 -5 1.23  "}));
    EXPECT_FALSE(journal_left());
}

// An invoice that moves no stock (its goods left on another document) does not post the
// packaging it names: the customer's balance stays as it was (the same line on an invoice that
// moves stock is posted, above).
TEST_F(Pack3SalesSave, AnInvoiceMovingNoStockPostsNoPackaging) {
    begin();
    mv::assign("no_stany", Value(true));
    packaging_line(3);
    ASSERT_TRUE(save());
    std::vector<std::string> general;
    for (const std::string& b : balances())
        if (b.size() >= 2 && b.substr(b.size() - 2) == "  ") general.push_back(b);
    EXPECT_EQ(general, (std::vector<std::string>{"1 -4 1.23  "}));
    EXPECT_FALSE(journal_left());
}

// Packaging sold over two purchase-price lots (5 at 1.00, then 10 at 1.50) goes to the
// customer's balance whole, as sold from one lot: the customer held 4, an invoice of 3 (the first
// lot) makes 7, an invoice of 7 (2 from the first lot, 5 from the second) 14; a correction
// returning those 7 over the same two lots takes them back to 7.
TEST_F(Pack3SalesSave, PackagingSoldOverTwoLotsReachesTheBalanceWhole) {
    const uint32_t own = records("0 ", "OP", 1).front().recno;
    change(own, {{"ilosc", Value(5)}});
    lot("OP", 1, 1.5, 10, 2);
    change(records("11", "OP", 1).front().recno, {{"ilosc", Value(15)}});
    const auto general = [&] {
        std::vector<std::string> out;
        for (const std::string& b : balances())
            if (b.size() >= 2 && b.substr(b.size() - 2) == "  ") out.push_back(b);
        return out;
    };
    begin();
    packaging_line(3);
    ASSERT_TRUE(save());
    EXPECT_EQ(general(), (std::vector<std::string>{"1 -7 1.23  "}));
    area("tymczas").table().zap();
    begin();
    packaging_line(7);
    ASSERT_TRUE(save());
    const std::string invoice = mv::text("_odnosnik");
    EXPECT_EQ(lot_quantities("OP"), (std::vector<double>{0, 5}));
    EXPECT_EQ(general(), (std::vector<std::string>{"1 -14 1.23  "}));
    area("tymczas").table().zap();
    begin_return(invoice);  // of a kind that gives goods back, as the correction offers
    packaging_line(7);
    ASSERT_TRUE(save());
    EXPECT_EQ(lot_quantities("OP"), (std::vector<double>{2, 10}));
    // The return's own record carries the price of the lot it gave back to first (the newer):
    // the balance is kept by purchase price, and the customer's packaging adds up to 7.
    double held = 0;
    db::WorkArea& w = area("knt_opak");
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (!w.table().deleted() && platform::alltrim(db::field_text(w, "odnosnik")).empty())
            held += db::field_num(w, "ilosc");
    }
    EXPECT_EQ(held, -7);
    EXPECT_FALSE(journal_left());
}

TEST_F(Pack3SalesSave, AnAbandonedSaveLeavesTheBalancesAsTheyWere) {
    for (const char* point : {"lines", "stage 30"}) {
        SCOPED_TRACE(point);
        begin();
        area("tymczas").table().zap();
        packaging_line(3);
        sales::set_save_point_hook([&](std::string_view p) { return p != point; });
        EXPECT_FALSE(save());
        sales::set_save_point_hook({});
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_EQ(balances(), (std::vector<std::string>{"1 -4 1.23  "}));
        Value nr;
        EXPECT_FALSE(packaging::t_niezreal(nr));
    }
}

// A save killed at every point of its work, the balance commit included, and before each
// change it makes to a file: after the next start's recovery the document and its packaging
// balances are both there or both absent.
TEST_F(Pack3SalesSave, KilledAtEveryPointTheBalancesFollowTheDocument) {
    int saved_runs = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        packaging::set_balance_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 160;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        balances_on();
        begin();
        lines({{"A", 5}});
        packaging_line(3);
        // The change window of the cash paid for the edited sale confirmed, and the note that
        // the document has no print format.
        keys()
            .key(platform::term::K_ENTER)
            .key(platform::term::K_CTRL_W)
            .key(platform::term::K_ENTER)
            .key(platform::term::K_ENTER);
        rounds.arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        balances_on();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        const bool saved = headers == 1;
        saved_runs += saved;
        if (saved) {
            db::WorkArea& h = area("naglowek");
            h.go_to(live("naglowek")[0]);
            const std::string odn = platform::alltrim(db::field_text(h, "odnosnik"));
            EXPECT_EQ(balances(),
                      (std::vector<std::string>{"1 -7 1.23  ", "1 -4 1.23 " + odn + " "}));
        } else {
            EXPECT_EQ(balances(), (std::vector<std::string>{"1 -4 1.23  "}));
        }
        Value nr;
        EXPECT_FALSE(packaging::t_niezreal(nr));
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 15);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

// The invoice deleted with its stock given back: the customer's balance is as before it and
// its document balance rows are gone, in the deletion's own journal.
TEST_F(Pack3SalesSave, DeletedDocumentGivesTheBalanceBack) {
    begin();
    lines({{"A", 2}});
    packaging_line(3);
    ASSERT_TRUE(save());
    const std::string odn = mv::text("_odnosnik");
    documents::DelDokOptions o;
    o.czy_komy = false;
    o.belka = false;
    std::string why;
    ASSERT_TRUE(documents::del_dok(odn, true, o, why)) << why;
    EXPECT_EQ(balances(), (std::vector<std::string>{"1 -4 1.23  "}));
    Value nr;
    EXPECT_FALSE(packaging::t_niezreal(nr));
    EXPECT_FALSE(journal_left());
}

// A customer who held none of the packaging before the invoice: the deletion takes the balance
// back to 0, and a balance row at 0 goes.
TEST_F(Pack3SalesSave, DeletedDocumentDropsABalanceItBringsToZero) {
    {
        db::WorkArea& k = area("knt_opak");
        db::AreaGuard g(k.number());
        const db::FileLockHold lock;
        k.go_to(1);
        k.delete_record();
        k.table().flush_record();
    }
    begin();
    lines({{"A", 2}});
    packaging_line(3);
    ASSERT_TRUE(save());
    const std::vector<std::string> after_sale = balances();
    ASSERT_NE(std::find(after_sale.begin(), after_sale.end(), "1 -3 1.23  "), after_sale.end());
    documents::DelDokOptions o;
    o.czy_komy = false;
    o.belka = false;
    std::string why;
    ASSERT_TRUE(documents::del_dok(mv::text("_odnosnik"), true, o, why)) << why;
    EXPECT_EQ(balances(), std::vector<std::string>{});
    Value nr;
    EXPECT_FALSE(packaging::t_niezreal(nr));
    EXPECT_FALSE(journal_left());
}

// A deletion killed at every point and before each change to a file: after the recovery the invoice
// and the balance it posted are both still there, or both gone.
TEST_F(Pack3SalesSave, DeletionKilledAtEveryPointTheBalancesFollowTheDocument) {
    int deleted_runs = 0;
    begin();
    lines({{"A", 5}});
    packaging_line(3);
    ASSERT_TRUE(save());
    db::areas().close_all();
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        packaging::set_balance_point_hook(kill_at);
        documents::set_deletion_point_hook(kill_at);
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 160;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        balances_on();
        rounds.arm(n);
        documents::DelDokOptions o;
        o.czy_komy = false;
        o.belka = false;
        std::string why;
        db::WorkArea& h = area("naglowek");
        h.go_to(live("naglowek")[0]);
        return documents::del_dok(db::field_text(h, "odnosnik"), true, o, why);
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        balances_on();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        documents::complete_left_deletions();
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_LE(headers, 1u);
        if (headers == 1) {
            db::WorkArea& h = area("naglowek");
            h.go_to(live("naglowek")[0]);
            const std::string odn = platform::alltrim(db::field_text(h, "odnosnik"));
            EXPECT_EQ(balances(),
                      (std::vector<std::string>{"1 -7 1.23  ", "1 -4 1.23 " + odn + " "}));
        } else {
            ++deleted_runs;
            EXPECT_EQ(balances(), (std::vector<std::string>{"1 -4 1.23  "}));
        }
        Value nr;
        EXPECT_FALSE(packaging::t_niezreal(nr));
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 10);
    EXPECT_GE(changes, 7);
    EXPECT_GT(deleted_runs, 2);
}

// Four stations selling and taking back the packaging of one customer at once: the customer's
// balance is the balance before less what every saved document moved.
TEST_F(Pack3SalesSave, FourStationsAtOnceLeaveTheSumOfTheirDocuments) {
    constexpr int kStations = 4;
    constexpr int kSavesEach = 3;
    db::areas().close_all();
    zel_test::expect_stations(kStations, [&](int st) {
        restart(dir + "/station" + std::to_string(st));
        balances_on();
        for (int k = 0; k < 2000; ++k) keys().key(platform::term::K_ENTER);
        for (int i = 0; i < kSavesEach; ++i)
            if (!zel_test::retry(st, [&] {
                    area("tymczas").table().zap();
                    begin();
                    packaging_line(st == 3 ? -1 : 1);  // the last station takes one back
                    // ... into the lot it came from.
                    if (st == 3) {
                        db::put_field(area("tymczas"), "cena", Value(1.0));
                        area("tymczas").table().flush_record();
                    }
                    return save();
                }))
                return 5;
        return 0;
    });
    restart();
    balances_on();
    Value nr;
    EXPECT_FALSE(packaging::t_niezreal(nr));
    EXPECT_EQ(live("naglowek").size(), static_cast<size_t>(kStations * kSavesEach));
    // The customer's own balance row: -4 before, 3 x (1 + 1 + 1 - 1) more taken.
    std::vector<std::string> own;
    for (const std::string& b : balances())
        if (b.size() > 2 && b.substr(b.size() - 2) == "  ") own.push_back(b);
    std::string prices;
    db::WorkArea& w = area("knt_opak");
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (!w.table().deleted() && platform::alltrim(db::field_text(w, "odnosnik")).empty())
            prices += platform::str(db::field_num(w, "cena"), 13, 2) + "/" +
                      platform::str(db::field_num(w, "ilosc"), 13, 2) + " ";
    }
    EXPECT_EQ(own, (std::vector<std::string>{"1 -10 1.23  "})) << prices;
}

}  // namespace
