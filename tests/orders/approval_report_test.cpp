// The approval verification report run from its menu entry through the selection generator to a
// report file: the cumulative verdict of a customer's orders against the credit limit, the
// statuses brought up to date under debt control, a realised order, a customer without orders.
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "orders/orders.h"
#include "platform/core/dates.h"
#include "platform/db/locks.h"
#include "platform/expr/expr.h"
#include "platform/fs/aryfile.h"
#include "platform/fs/files.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/text/polish.h"
#include "platform/toolkit/print_dev.h"
#include "tests/orders/realised_meanwhile.h"
#include "tests/orders/reservations/reservations_fixture.h"
#include "tests/stock/stock_fixture.h"

namespace {

using namespace platform;
using reservations_testing::ReservationsTest;

class Orders3ApprovalReport : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        tk::set_report_folder(dir);
        set("p_graf", Value(false));
    }
    // Settings 1 to 3: debt control, settlement debt counted, unrealised orders counted.
    void settings(bool control, bool settlements, bool orders_counted) {
        ASSERT_TRUE(
            fs::arywrite(orders::order_settings_file(),
                         Value::array({Value(control), Value(settlements), Value(orders_counted),
                                       Value(3), Value(true), Value(1), Value(1), Value("ZAMOW\\"),
                                       Value("ZAMOW.EPA"), Value(1)})));
        orders::ini_tab_par();
    }
    // An order of K1 of the gross value given (net 80 %), dated days from today.
    uint32_t valued(const std::string& odn, double gross, int dated, double status = 1) {
        const uint32_t h = order(odn, {{"A", 1}});
        db::WorkArea& n = area("naglowek");
        db::AreaGuard g(n.number());
        n.go_to(h);
        EXPECT_TRUE(db::_rec_lock());
        db::put_field(n, "data_dok", Value(Date{today().jd + dated}));
        db::put_field(n, "wartosc", Value(gross * 0.8, 13, 2));
        db::put_field(n, "kw_podatku", Value(gross * 0.2, 13, 2));
        db::put_field(n, "status", Value(status));
        n.table().flush_record();
        db::_db_unlock(0);
        return h;
    }
    double status_of(uint32_t h) {
        db::WorkArea& n = area("naglowek");
        db::KeepArea keep(&n, db::KeepArea::kRecord);
        n.go_to(h);
        return db::field_num(n, "status");
    }
    // The entry run: the parameters accepted as offered (all customers, 01.01.1900 to today),
    // the generator started at once with the report into a file.
    std::string run() {
        keys().key(term::K_CTRL_W);
        keys().keys({-9, term::K_DOWN, term::K_DOWN, term::K_ENTER});
        keys().type("weryf.txt");
        keys().key(term::K_ENTER);
        keys().pause().key(term::K_ESC);  // the generator's screen, back after the run
        EXPECT_TRUE(expr::eval_text("GG_DOP_ZAM()").as_log());
        while (keys().pending()) term::inkey(0);
        std::string got;
        fs::readfile(dir + "/weryf.txt", got);
        std::filesystem::remove(dir + "/weryf.txt");
        return got;
    }
};

// Three unrealised orders of 400 each against a limit of 1000: the first two fit and are
// approved, the third is not; with a limit of 1200 all three are approved.
TEST_F(Orders3ApprovalReport, VerdictIsCumulativeInDateOrder) {
    settings(true, false, true);
    customer_k1(1000);
    card("A");
    const uint32_t o1 = valued("000001", 400, -3);
    const uint32_t o2 = valued("000002", 400, -2, 2);
    const uint32_t o3 = valued("000003", 400, -1, 2);
    const std::string report = run();
    EXPECT_EQ(status_of(o1), 2);
    EXPECT_EQ(status_of(o2), 2);
    EXPECT_EQ(status_of(o3), 1);  // an approval withdrawn
    EXPECT_NE(report.find("Nie dopuszczone"), std::string::npos) << report;
    EXPECT_NE(report.find("|      1 | Kowal      |       1000.00 | ZO  ZO/000001"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(text::_p("Kontrola nalex`nos`ci kontrahenta: TAK")), std::string::npos);

    db::WorkArea& k = area("kontrahe");
    {
        db::AreaGuard g(k.number());
        k.go_top();
        ASSERT_TRUE(db::_rec_lock());
        db::put_field(k, "limit_z", Value(1200.0));
        k.table().flush_record();
        db::_db_unlock(0);
    }
    run();
    EXPECT_EQ(status_of(o3), 2);
}

// Under debt control a realised order adds nothing to the debt: after one realised order of
// 400, two unrealised ones of 400 each still fit under a limit of 1000 and are approved.
TEST_F(Orders3ApprovalReport, ARealisedOrderAddsNothingToTheDebt) {
    settings(true, false, true);
    customer_k1(1000);
    card("A");
    const uint32_t o1 = valued("000001", 400, -3, 3);
    const uint32_t o2 = valued("000002", 400, -2, 1);
    const uint32_t o3 = valued("000003", 400, -1, 1);
    const std::string report = run();
    EXPECT_EQ(status_of(o1), 3);
    EXPECT_EQ(status_of(o2), 2);
    EXPECT_EQ(status_of(o3), 2);
    EXPECT_EQ(report.find("Nie dopuszczone"), std::string::npos) << report;
}

// Without debt control the report only tells: statuses stay, a realised order adds nothing and
// is "Zrealizowane"; a customer without orders in the period has its one row.
TEST_F(Orders3ApprovalReport, WithoutControlNothingChanges) {
    settings(false, false, true);
    customer_k1(100);
    add("kontrahe", {{"przeds", Value("0001")},
                     {"kontrahent", Value("K2")},
                     {"skrot", Value("Nowak")},
                     {"nazwa", Value("Sklep Nowak")},
                     {"limit_z", Value(50.0)}});
    card("A");
    const uint32_t o1 = valued("000001", 400, -2, 3);
    const uint32_t o2 = valued("000002", 400, -1, 2);
    const std::string report = run();
    EXPECT_EQ(status_of(o1), 3);
    EXPECT_EQ(status_of(o2), 2);
    EXPECT_NE(report.find("Zrealizowane"), std::string::npos) << report;
    EXPECT_NE(report.find("Dopuszczone"), std::string::npos) << report;
    EXPECT_NE(report.find("| Nowak      |         50.00 | " + text::_p("Brak zamo`wien`")),
              std::string::npos)
        << report;
}

// Esc in the parameters: no report, nothing changed.
TEST_F(Orders3ApprovalReport, EscInTheParametersRunsNothing) {
    settings(true, false, true);
    customer_k1(100);
    card("A");
    const uint32_t o1 = valued("000001", 400, -1, 2);
    keys().key(term::K_ESC);
    EXPECT_FALSE(expr::eval_text("GG_DOP_ZAM()").as_log());
    EXPECT_EQ(status_of(o1), 2);
}

// An order whose header another station holds: its row says "Brak blokady" and it keeps its
// status; the report goes on and brings the next order up to date.
TEST_F(Orders3ApprovalReport, AHeaderHeldElsewhereKeepsItsStatus) {
    settings(true, false, true);
    customer_k1(500);
    card("A");
    const uint32_t o1 = valued("000001", 400, -2, 1);
    const uint32_t o2 = valued("000002", 400, -1, 2);
    std::string report;
    {
        auto held = stock_testing::ForeignLock::record(area("naglowek").table().path(), o1);
        report = run();
    }
    EXPECT_EQ(status_of(o1), 1);  // would be approved: 400 within 500
    EXPECT_EQ(status_of(o2), 1);  // 800 over 500: the approval withdrawn
    EXPECT_NE(report.find("Brak blokady"), std::string::npos) << report;
    EXPECT_NE(report.find("Nie dopuszczone"), std::string::npos) << report;
}

// The header of an order to withdraw is held by another station, which realises the order and
// lets it go while the report waits for it: the report finds the order realised when it gets
// the lock and leaves it so, rather than writing its verdict over the realisation.
TEST_F(Orders3ApprovalReport, AnOrderRealisedWhileTheReportWaitsForItStaysRealised) {
    settings(true, false, true);
    customer_k1(500);
    card("A");
    valued("000001", 400, -2, 2);
    const uint32_t o2 = valued("000002", 400, -1, 2);
    orders_testing::RealisedWhileWaited other(area("naglowek").table().path(), o2);
    run();
    EXPECT_EQ(other.busy(), 1);
    EXPECT_EQ(status_of(o2), 3);
}

}  // namespace
