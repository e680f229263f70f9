// A correction of a sale that carried returnable packaging, saved through the sales save with
// its packaging window's lines: the crates given back come into stock (into the lot they left),
// the customer's balance goes down by them, the correction keeps the balance it found as its
// document balance rows, and the packaging item is the correction's; killed at every point of
// that save and before each change it makes to a file, the correction, the stock and the
// balance are all there or all absent.
#include <string>
#include <vector>

#include "packaging/balances/knt_journal.h"
#include "packaging/packaging.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/fs/identity.h"
#include "platform/term/keys.h"
#include "tests/sales/driver/driver_fixture.h"
#include "tests/support/kill_loop.h"
#include "tests/support/table_checks.h"

using namespace driver_testing;
using namespace platform::term;

namespace {

class Pack6CorrectionSave : public DriverSave {
  protected:
    void SetUp() override {
        DriverSave::SetUp();
        balances_on();
        card("OP", 1, 0, 10, {{"grupa", Value("o")}, {"vat_symbol", Value("S")}});
        lot("OP", 1, 1.0, 10, 1);
    }
    void TearDown() override {
        packaging::set_balance_point_hook({});
        packaging::cltymopak(Value(platform::fs::nazwa_procesu() + "d"));
        DriverSave::TearDown();
    }
    void balances_on() {
        if (!db::areas().find("knt_opak")) {
            ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        }
        set("sp_kntopak", Value(true));
    }
    // The document's packaging window: a fresh work table, the packaging lines entered as the
    // entry form books them (a shown quantity: sold positive, given back negative).
    void packaging_window(double shown) {
        mv::assign("czy_opak", Value(true));
        Value name;
        ASSERT_TRUE(packaging::zrob_tymopak(name));
        ASSERT_TRUE(packaging_line("OP", shown));
    }
    // One line typed into the packaging window as its entry form books it.
    bool packaging_line(const char* code, double shown) {
        packaging::OpAktEd a;
        a.czy_nowe = true;
        a.opakowanie = code;
        a.mag_opak = 1;
        a.cen_sp = 1.0;
        a.ilosc = shown;
        a.netto = true;
        uint32_t nr = 0;
        return packaging::op_akt_ed(a, nullptr, nr);
    }
    // An invoice of 2 (or a_sold) of A and 3 crates to customer 1.
    std::string invoice(double a_sold = 2) {
        begin();
        lines({{"A", a_sold}});
        packaging_window(3);
        EXPECT_TRUE(save());
        const std::string odn = mv::text("_odnosnik");
        state_.reset();
        area("tymczas").table().zap();
        return odn;
    }
    // Its correction: a_back of A (1) and 2 crates given back.
    void correction(const std::string& corrected, double crates = -2, double a_back = 1) {
        begin(11, sale_return_kind());
        mv::assign("_typ", Value("ujemny_rozchod"));
        mv::assign("ujemna_sprz", Value(-1));
        // A correction is invoiced, as the driver's run sets it for the mode.
        mv::assign("czy_fakt", Value(true));
        mv::assign("_odnosnik", Value(corrected));
        mv::assign("odn_list", Value(corrected + "|"));
        lines({{"A", a_back}});
        packaging_window(crates);
    }
    // The customer's own balance of the crates (its committed rows), and the document balance
    // rows kept with a document.
    double balance(const std::string& odn = {}) {
        double q = 0;
        db::WorkArea& w = area("knt_opak");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted() || platform::alltrim(db::field_text(w, "kontrahent")) != "1" ||
                !platform::alltrim(db::field_text(w, "transakcja")).empty())
                continue;
            if (platform::alltrim(db::field_text(w, "odnosnik")) == platform::alltrim(odn))
                q += db::field_num(w, "ilosc");
        }
        return q;
    }
    // The packaging items of a document: "quantity at purchase price" (the item's quantity of
    // that lot).
    std::vector<std::string> crate_items(const std::string& odn) {
        std::vector<std::string> out;
        db::WorkArea& p = area("pozycje");
        for (uint32_t r = 1; r <= p.table().record_count(); ++r) {
            p.go_to(r);
            if (p.table().deleted() ||
                platform::alltrim(db::field_text(p, "odnosnik")) != platform::alltrim(odn) ||
                platform::alltrim(db::field_text(p, "material")) != "OP")
                continue;
            out.push_back(qty(db::field_num(p, "il_analit")) + " at " +
                          platform::alltrim(platform::str(db::field_num(p, "cena"), 13, 2)));
        }
        return out;
    }
    double lots(const char* mat) {
        double q = 0;
        for (double x : lot_quantities(mat)) q += x;
        return q;
    }
};

TEST_F(Pack6CorrectionSave, CratesGivenBackComeIntoStockAndOffTheBalance) {
    const std::string odn = invoice();
    ASSERT_EQ(on_hand("OP"), 7);
    ASSERT_EQ(balance(), -3);
    EXPECT_EQ(crate_items(odn), (std::vector<std::string>{"3 at 1.00"}));

    correction(odn);
    ASSERT_TRUE(save());
    const std::string kor = mv::text("_odnosnik");
    ASSERT_NE(kor, odn);
    EXPECT_EQ(on_hand("OP"), 9);
    EXPECT_EQ(lots("OP"), 9);
    EXPECT_EQ(on_hand("A"), 9);
    // The customer now holds 1; the correction keeps the 3 it found.
    EXPECT_EQ(balance(), -1);
    EXPECT_EQ(balance(kor), -3);
    EXPECT_EQ(crate_items(kor), (std::vector<std::string>{"-2 at 1.00"}));
    EXPECT_EQ(crate_items(odn), (std::vector<std::string>{"3 at 1.00"}));
    Value nr;
    EXPECT_FALSE(packaging::t_niezreal(nr));
    EXPECT_FALSE(journal_left());
}

// The customer keeps the goods and brings back 2 of the 3 crates: a return correction of the
// crates alone (none of A given back) is saved, its item the 2 crates, the crates back in stock
// (7 + 2) and off the customer's balance (-3 + 2), A's stock as the invoice left it (10 - 2).
TEST_F(Pack6CorrectionSave, CratesAloneGivenBackAreSavedAsTheCorrection) {
    const std::string odn = invoice();
    ASSERT_EQ(on_hand("OP"), 7);
    ASSERT_EQ(on_hand("A"), 8);
    correction(odn, -2, 0);
    try {
        ASSERT_TRUE(save());
    } catch (const ScriptEnded&) {
        FAIL() << "the save asked:\n" << screen_text();
    }
    const std::string kor = mv::text("_odnosnik");
    ASSERT_NE(kor, odn);
    EXPECT_EQ(on_hand("OP"), 9);
    EXPECT_EQ(on_hand("A"), 8);
    EXPECT_EQ(balance(), -1);
    EXPECT_EQ(crate_items(kor), (std::vector<std::string>{"-2 at 1.00"}));
    EXPECT_FALSE(journal_left());
}

// The invoice's 5 of A leave both lots of A (4 at 2.00, then 1 at 3.00), so the stored invoice
// keeps A's lot shares under item number 0 beside its crates: the correction's list of the
// invoice's packaging offers the crates alone, and goods A typed as packaging is refused, so
// the correction neither moves A's stock nor gives the customer a packaging balance of A.
TEST_F(Pack6CorrectionSave, OnlyTheInvoicesPackagingIsTakenBack) {
    const std::string odn = invoice(5);
    ASSERT_EQ(on_hand("A"), 5);
    // The list holds one line, the crates: chosen at once or after a step down, it is they.
    for (const std::vector<int>& ks : {std::vector<int>{K_ENTER}, {K_DOWN, K_ENTER}}) {
        for (int k : ks) keys().key(k);
        std::string code;
        int mag = 0;
        double cena = 0, cena_sp = 0, ilosc = 0;
        EXPECT_TRUE(packaging::shopdok(odn, 14, code, mag, cena, cena_sp, ilosc));
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(platform::alltrim(code), "OP") << ks.size();
        EXPECT_DOUBLE_EQ(cena_sp, 1.0);
    }
    // Typed as packaging, goods A is not the crates' card: refused, nothing held off A.
    correction(odn);
    db::WorkArea& s = area("stan_mag");
    const uint32_t card_a = records("11", "A", 1).front().recno;
    s.go_to(card_a);
    const double held = db::field_num(s, "zdjety");
    EXPECT_FALSE(packaging_line("A", -1));
    s.go_to(card_a);
    EXPECT_EQ(db::field_num(s, "zdjety"), held);
    ASSERT_TRUE(save());
    const std::string kor = mv::text("_odnosnik");
    // The correction gives back 1 of A and 2 crates: A 5 + 1, the crates 7 + 2.
    EXPECT_EQ(on_hand("A"), 6);
    EXPECT_EQ(on_hand("OP"), 9);
    EXPECT_EQ(balance(), -1);
    db::WorkArea& w = area("knt_opak");
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        EXPECT_EQ(platform::alltrim(db::field_text(w, "opakowanie")), "OP") << r;
    }
    EXPECT_EQ(crate_items(kor), (std::vector<std::string>{"-2 at 1.00"}));
}

// Without packaging balances nothing but the corrected invoice knows where its crates came
// from: the invoice's 3 crates left the 1.50 lot (the 1.00 lot, first in order, held none), and
// the 2 its correction gives back go back there, 1.00 lot at 0, 1.50 lot at 9, not into the
// first lot at another purchase price.
TEST_F(Pack6CorrectionSave, WithoutBalancesCratesGivenBackGoBackToTheLotTheyLeft) {
    set("sp_kntopak", Value(false));
    const uint32_t first = records("0 ", "OP", 1).front().recno;
    change(first, {{"ilosc", Value(0)}});
    lot("OP", 1, 1.5, 10, 2);
    const std::string odn = invoice();
    ASSERT_EQ(lot_quantities("OP"), (std::vector<double>{0, 7}));
    ASSERT_EQ(crate_items(odn), (std::vector<std::string>{"3 at 1.50"}));
    correction(odn);
    ASSERT_TRUE(save());
    const std::string kor = mv::text("_odnosnik");
    EXPECT_EQ(crate_items(kor), (std::vector<std::string>{"-2 at 1.50"}));
    EXPECT_EQ(lot_quantities("OP"), (std::vector<double>{0, 9}));
    EXPECT_EQ(on_hand("OP"), 9);
    EXPECT_FALSE(journal_left());
}

TEST_F(Pack6CorrectionSave, KilledAtEveryPointTheCorrectionItsStockAndBalanceFollowEachOther) {
    const std::string odn = invoice();
    db::areas().close_all();
    int saved_runs = 0;
    zel_test::KillRounds rounds([](int n) {
        const zel_test::KillAt kill_at(n);
        stock::set_journal_point_hook(kill_at);
        packaging::set_balance_point_hook(kill_at);
        sales::set_save_point_hook([kill_at](std::string_view p) { return kill_at.go_on(p); });
    });
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 200;
    loop.prepare = [&] { start_of_run(); };
    loop.child = [&](int n) {
        open_run_tables();
        balances_on();
        correction(odn);
        rounds.arm(n);
        return save();
    };
    loop.check = [&](const zel_test::KillRun&) {
        restart();
        balances_on();
        ASSERT_TRUE(stock::old_trans(Value("0001"), Value(true)));
        EXPECT_FALSE(journal_left());
        const size_t headers = live("naglowek").size();
        ASSERT_GE(headers, 1u);
        ASSERT_LE(headers, 2u);
        const bool saved = headers == 2;
        saved_runs += saved;
        EXPECT_EQ(on_hand("OP"), saved ? 9 : 7);
        EXPECT_EQ(lots("OP"), saved ? 9 : 7);
        EXPECT_EQ(balance(), saved ? -1 : -3);
        Value nr;
        EXPECT_FALSE(packaging::t_niezreal(nr));
        zel_test::expect_open_tables_agree();
    };
    const auto [points, changes] = rounds.run(loop, 500);
    EXPECT_GE(points, 15);
    EXPECT_GE(changes, 10);
    EXPECT_GT(saved_runs, 2);
}

}  // namespace
