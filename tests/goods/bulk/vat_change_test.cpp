// The bulk VAT-rate change through the selection generator: the new rate, the question, the
// prices of gross-priced cards, the analytic records, the count, the operator's level, and a
// run stopped part-way (a refused write, or the process killed) that leaves every card either
// changed or unchanged and is finished by a second run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bulk_fixture.h"
#include "goods/goods.h"
#include "platform/core/file_io.h"
#include "platform/suite/operators.h"
#include "tests/support/kill_loop.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/support/table_checks.h"

using namespace platform;
using namespace bulk_testing;
using term::K_CTRL_W;
using term::K_ENTER;
using term::K_ESC;

namespace {

constexpr int kF10 = -9;

class VatChange : public BulkTest {
  protected:
    // The keys of a run: GEN starts at once (F10), the new rate typed, Ctrl+W, yes, and the
    // closing message read; then Esc leaves the generator's screen, back after the run (or
    // after the answer no).
    void script(const char* rate, bool yes = true) {
        vb().key(kF10).type(rate).key(K_CTRL_W).key(yes ? K_ENTER : 'N');
        if (yes)
            answer_message("Stawki w magazynie zosta", &closing, true);
        else
            vb().key(K_ESC);
    }
    std::string closing;
};

TEST_F(VatChange, GrossPricesKeepTheirNetAndNetPricesStay) {
    const uint32_t gross = card({"G1", 1, "S", true, 123.00, 0.00, 61.50});
    const uint32_t net = card({"N1", 1, "S", false, 100.00, 50.00, 0.01});
    const uint32_t big = card({"B1", 1, "S", true, 99999999.99, 0.01, 0.99});
    script("T");
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_EQ(text(gross, "vat_symbol"), "T");
    EXPECT_DOUBLE_EQ(num(gross, "cena1"), 108.00);
    EXPECT_DOUBLE_EQ(num(gross, "cena2"), 0.00);
    EXPECT_DOUBLE_EQ(num(gross, "cena3"), 54.00);
    EXPECT_EQ(text(net, "vat_symbol"), "T");
    EXPECT_DOUBLE_EQ(num(net, "cena1"), 100.00);
    EXPECT_DOUBLE_EQ(num(net, "cena3"), 0.01);
    // 99 999 999.99 less 18.70 % is 81 299 999.99 net; 0.01 has no VAT; 0.99 is 0.80 net.
    EXPECT_DOUBLE_EQ(num(big, "cena1"), 87803999.99);
    EXPECT_DOUBLE_EQ(num(big, "cena2"), 0.01);
    EXPECT_DOUBLE_EQ(num(big, "cena3"), 0.86);
    EXPECT_NE(closing.find("Stawki w magazynie zostały zmienione."), std::string::npos);
    EXPECT_NE(closing.find("Liczba towarów, którym zmieniono stawki: 3"), std::string::npos);
}

// A card given a new rate (and, kept gross, new prices) is a changed card for the suite's other
// modules, the cash registers among them: imp_status 1 and an empty stat_kwar, as every other
// write of a card leaves them; a card of another branch, not written, keeps its marks.
TEST_F(VatChange, EveryChangedCardCarriesTheChangeMarks) {
    const uint32_t gross = card({"G1", 1, "S", true, 123.00});
    const uint32_t net = card({"N1", 1, "S", false, 100.00});
    const uint32_t other = card({"G1", 1, "S", true, 123.00, 0, 0, "2"});
    stamp_change_marks({gross, net, other});
    script("T");
    ASSERT_TRUE(goods::bulk::zm_stvat());
    for (uint32_t r : {gross, net}) {
        EXPECT_EQ(text(r, "vat_symbol"), "T") << r;
        EXPECT_EQ(num(r, "imp_status"), 1) << r;
        EXPECT_EQ(rtrim(text(r, "stat_kwar")), "") << r;
    }
    EXPECT_DOUBLE_EQ(num(gross, "cena1"), 108.00);
    EXPECT_EQ(num(other, "imp_status"), 7);
    EXPECT_EQ(rtrim(text(other, "stat_kwar")), "X");
}

TEST_F(VatChange, ACardAlreadyAtTheNewRateIsComputedAgainAndCounted) {
    const uint32_t same = card({"G1", 1, "S", true, 0.99, 123.00, 0});
    card({"G1", 2, "T", true, 1.08, 0, 0});  // the same goods in warehouse 2
    script("S");
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_DOUBLE_EQ(num(same, "cena1"), 0.98);  // 0.80 net
    EXPECT_DOUBLE_EQ(num(same, "cena2"), 123.00);
    EXPECT_NE(closing.find("stawki: 2"), std::string::npos);
}

// A card changed by a run that died is not computed a second time by the run that finishes the
// work: 24.67 at S is 21.66 at T, and 21.66 taken again at T would be 21.65. A run that went
// to its end leaves no record, so the next run computes every card again.
TEST_F(VatChange, TheRunAfterADeadOneComputesEachCardOnce) {
    const uint32_t first = card({"G1", 1, "S", true, 24.67, 0, 0});
    const uint32_t second = card({"G2", 1, "S", true, 24.67, 0, 0});
    const std::string file =
        std::filesystem::path(area("stan_mag").table().path()).filename().string();
    db::areas().close_all();
    pid_t pid = fork();
    if (pid == 0) {
        open();
        script("T");
        fileio::inject_fault({fileio::Fault::Kind::Die, 2, file});
        goods::bulk::zm_stvat();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    open();
    EXPECT_EQ(text(first, "vat_symbol"), "T");
    EXPECT_DOUBLE_EQ(num(first, "cena1"), 21.66);
    EXPECT_EQ(text(second, "vat_symbol"), "S");
    script("T");
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_DOUBLE_EQ(num(first, "cena1"), 21.66);
    EXPECT_DOUBLE_EQ(num(second, "cena1"), 21.66);
    script("T");
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_DOUBLE_EQ(num(first, "cena1"), 21.65);
}

TEST_F(VatChange, OnlyCardsOfTheBranchAndWithPriceHistoryTheirAnalyticRecords) {
    set("sp_ceny", Value(false));
    const uint32_t c = card({"A1", 1, "S", true, 123.00});
    const uint32_t a1 = card({"A1", 1, "S", true, 50.00, 0, 0, "1", "0 "});
    const uint32_t a2 = card({"A1", 1, "S", true, 60.00, 0, 0, "1", "0 "});
    const uint32_t other_mag = card({"A1", 2, "S", true, 70.00, 0, 0, "1", "0 "});
    const uint32_t other_branch = card({"A1", 1, "S", true, 123.00, 0, 0, "2"});
    script("O");
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_EQ(text(c, "vat_symbol"), "O");
    EXPECT_DOUBLE_EQ(num(c, "cena1"), 105.00);
    EXPECT_EQ(text(a1, "vat_symbol"), "O");
    EXPECT_EQ(text(a2, "vat_symbol"), "O");
    EXPECT_DOUBLE_EQ(num(a1, "cena1"), 50.00);  // analytic prices stay
    EXPECT_EQ(text(other_mag, "vat_symbol"), "S");
    EXPECT_EQ(text(other_branch, "vat_symbol"), "S");
    EXPECT_NE(closing.find("stawki: 1"), std::string::npos);
    // The table is free again for other stations.
    EXPECT_TRUE(area("stan_mag").table().lock_file());
    area("stan_mag").table().unlock_all();
}

// Two runs in one call: the second, over the one card marked in the generator's list, counts
// that card alone in its closing message.
TEST_F(VatChange, EachRunOfOneCallCountsItsOwnCards) {
    const uint32_t a = card({"G1", 1, "S", false, 10.00});
    const uint32_t b = card({"G2", 1, "S", false, 20.00});
    std::string second;
    vb().key(kF10).type("T").key(K_CTRL_W).key(K_ENTER);
    answer_message("Stawki w magazynie zosta", &closing, false, [&] {
        // The first card of the list marked (F6, Space); its new rate O.
        vb().keys({-5, ' ', K_ENTER, kF10}).type("O").key(K_CTRL_W).key(K_ENTER);
        answer_message("Stawki w magazynie zosta", &second, true);
    });
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_NE(closing.find("stawki: 2"), std::string::npos) << closing;
    EXPECT_NE(second.find("stawki: 1"), std::string::npos) << second;
    EXPECT_EQ(text(a, "vat_symbol"), "O");
    EXPECT_EQ(text(b, "vat_symbol"), "T");
    EXPECT_EQ(vb().pending(), 0u);
}

TEST_F(VatChange, EscNoOrABarredOperatorChangeNothing) {
    const uint32_t c = card({"G1", 1, "S", true, 123.00});
    vb().key(kF10).type("T").keys({K_ESC, K_ESC});
    goods::bulk::zm_stvat();
    script("T", false);
    goods::bulk::zm_stvat();
    EXPECT_EQ(text(c, "vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(num(c, "cena1"), 123.00);
    suite::clear_operator();
    EXPECT_TRUE(goods::bulk::zm_stvat());  // nothing shown, nothing asked
    EXPECT_EQ(text(c, "vat_symbol"), "S");
}

// A rate typed over one accepted before is checked as typed: "7%" names no rate in force and
// is refused with the rate field's message, never taken as the rate accepted before (8%).
// Lower-case symbols and a description typed with a blank ("8 %") name their rates.
TEST_F(VatChange, ATypedTextThatNamesNoRateIsRefusedNotTakenAsTheOneBefore) {
    const uint32_t c = card({"G1", 1, "S", true, 123.00});
    std::string refused;
    // 8% taken from the list (F2, the second rate), "7%" typed over it and Ctrl+W: the message
    // is read and dismissed, Esc leaves the window (no question), Esc the generator's screen.
    vb().key(kF10).keys({-1, term::K_DOWN, K_ENTER}).type("7%").key(K_CTRL_W);
    vb().action([&refused] { refused = term::screen_text(); }).keys({K_ENTER, K_ESC, K_ESC});
    EXPECT_TRUE(goods::bulk::zm_stvat());
    EXPECT_NE(refused.find("Nieprawidłowa stawka VAT"), std::string::npos) << refused;
    EXPECT_EQ(text(c, "vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(num(c, "cena1"), 123.00);
    EXPECT_EQ(vb().pending(), 0u);
    // The forms of a rate the field takes: a lower-case symbol, a description with a blank.
    for (const char* typed : {"t", "8 %"}) {
        SCOPED_TRACE(typed);
        const uint32_t d = card({typed[0] == 't' ? "G2" : "G3", 2, "S", true, 123.00});
        // Ctrl+W, yes, the closing message read with Enter, Esc the generator's screen.
        vb().key(kF10).type(typed).keys({K_CTRL_W, K_ENTER, K_ENTER, K_ESC});
        ASSERT_TRUE(goods::bulk::zm_stvat());
        EXPECT_EQ(text(d, "vat_symbol"), "T");
        EXPECT_DOUBLE_EQ(num(d, "cena1"), 108.00);
    }
}

// Enter leaves the new-rate window with the question, as its key help says, like Ctrl+W.
TEST_F(VatChange, EnterLeavesTheNewRateWindowWithTheQuestion) {
    const uint32_t c = card({"G1", 1, "S", true, 123.00});
    std::string question;
    vb().key(kF10).type("T").key(K_ENTER);
    vb().action([&question] { question = term::screen_text(); });
    // Yes, the closing message read with Enter, Esc the generator's screen.
    vb().keys({K_ENTER, K_ENTER, K_ESC});
    EXPECT_TRUE(goods::bulk::zm_stvat());
    EXPECT_NE(question.find("Chcesz przeprowadzić konwersję stawek VAT?"), std::string::npos)
        << question;
    EXPECT_EQ(text(c, "vat_symbol"), "T");
    EXPECT_DOUBLE_EQ(num(c, "cena1"), 108.00);
}

TEST_F(VatChange, ATableAnotherStationHoldsIsLeftUnchanged) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    const uint32_t c = card({"G1", 1, "S", true, 123.00});
    zel_test::StationHoldingTable other(area("stan_mag").table().path());
    ASSERT_TRUE(other.locked());
    // Yes to the question: the lock is then refused, and nothing is walked.
    // "Czy powtórzyć operację blokowania bazy ?": no; Esc leaves the generator's screen.
    vb().key(kF10).type("T").key(K_CTRL_W).key(K_ENTER).pause().keys({'N', K_ESC});
    EXPECT_TRUE(goods::bulk::zm_stvat());
    EXPECT_EQ(text(c, "vat_symbol"), "S");
    EXPECT_DOUBLE_EQ(num(c, "cena1"), 123.00);
}

// Every card holds either its old rate and prices or its new rate and prices.
struct State {
    std::string vat;
    double c1, c3;
};

class StoppedRun : public VatChange {
  protected:
    void SetUp() override {
        VatChange::SetUp();
        for (int i = 0; i < 8; ++i) {
            const std::string m = std::string("M").append(std::to_string(i));
            recs.push_back(card({strdup_keep(m), 1 + i % 2, "S", i % 2 == 0, 123.00, 0, 61.50}));
        }
    }
    std::string table_file() {
        return std::filesystem::path(area("stan_mag").table().path()).filename().string();
    }
    const char* strdup_keep(const std::string& s) {
        names.push_back(s);
        return names.back().c_str();
    }
    // old: S with its prices; new: T, gross cards 108.00 / 54.00, net cards unchanged.
    int changed_cards() {
        int changed = 0;
        for (size_t i = 0; i < recs.size(); ++i) {
            const bool gross = i % 2 == 0;
            const std::string vat = text(recs[i], "vat_symbol");
            const double c1 = num(recs[i], "cena1"), c3 = num(recs[i], "cena3");
            if (vat == "S") {
                EXPECT_DOUBLE_EQ(c1, 123.00) << i;
                EXPECT_DOUBLE_EQ(c3, 61.50) << i;
            } else {
                EXPECT_EQ(vat, "T") << i;
                EXPECT_DOUBLE_EQ(c1, gross ? 108.00 : 123.00) << i;
                EXPECT_DOUBLE_EQ(c3, gross ? 54.00 : 61.50) << i;
                ++changed;
            }
        }
        return changed;
    }
    std::vector<uint32_t> recs;
    std::deque<std::string> names;
};

TEST_F(StoppedRun, ARefusedWriteLeavesWholeCardsAndASecondRunFinishes) {
    for (int at : {1, 3, 6}) {
        SCOPED_TRACE(at);
        for (uint32_t r : recs) {  // back to the old state
            db::WorkArea& w = area("stan_mag");
            db::AreaGuard g(w.number());
            w.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(w, "vat_symbol", Value("S"));
            db::put_field(w, "cena1", Value(123.00, 13, 2));
            db::put_field(w, "cena3", Value(61.50, 13, 2));
            db::_db_unlock(0);
        }
        script("T");
        fileio::inject_fault({fileio::Fault::Kind::FailWrite, at, table_file()});
        bool failed = false;
        try {
            goods::bulk::zm_stvat();
        } catch (...) {
            failed = true;
        }
        fileio::clear_fault();
        term::install_virtual();  // the keys the stopped run left unread
        EXPECT_TRUE(failed);
        // The cards before the refused write are changed; the refused one is either written
        // whole when the run lets its locks go, or not at all.
        const int first = changed_cards();
        EXPECT_GE(first, at - 1);
        EXPECT_LE(first, at);
        // The run's table lock went with it.
        ASSERT_TRUE(area("stan_mag").table().lock_file());
        area("stan_mag").table().unlock_all();
        script("T");
        ASSERT_TRUE(goods::bulk::zm_stvat());
        EXPECT_EQ(changed_cards(), 8);
    }
}

TEST_F(StoppedRun, AKilledStationLeavesWholeCardsAndASecondRunFinishes) {
    for (int at : {1, 2, 5}) {
        SCOPED_TRACE(at);
        const std::string file = table_file();
        db::areas().close_all();
        pid_t pid = fork();
        if (pid == 0) {
            open();
            script("T");
            fileio::inject_fault({fileio::Fault::Kind::Die, at, file});
            goods::bulk::zm_stvat();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        open();
        // One record write per card: the cards before the fatal write are changed, the rest not.
        EXPECT_EQ(changed_cards(), at - 1);
        script("T");
        ASSERT_TRUE(goods::bulk::zm_stvat());
        EXPECT_EQ(changed_cards(), 8);
        // Back to the old state for the next stop.
        for (uint32_t r : recs) {
            db::WorkArea& w = area("stan_mag");
            db::AreaGuard g(w.number());
            w.go_to(r);
            ASSERT_TRUE(db::_rec_lock());
            db::put_field(w, "vat_symbol", Value("S"));
            db::put_field(w, "cena1", Value(123.00, 13, 2));
            db::put_field(w, "cena3", Value(61.50, 13, 2));
            db::_db_unlock(0);
        }
    }
}

// The run killed before each change it makes to any file (every write, cut and forcing, every
// file made, renamed or removed, its note of the cards done included): every card is whole at
// its old or its new rate, the indexes agree with the table, and a second run finishes.
TEST_F(StoppedRun, KilledAtEveryFileChangeEachCardIsWholeAndASecondRunFinishes) {
    db::areas().close_all();
    int in_part = 0;
    zel_test::KillLoop loop;
    loop.folder = dir;
    loop.limit = 300;
    loop.child = [&](int n) {
        open();
        script("T");
        zel_test::die_at_file_change(n);
        return goods::bulk::zm_stvat();
    };
    loop.check = [&](const zel_test::KillRun& run) {
        term::install_virtual();
        open();
        const int changed = changed_cards();
        in_part += changed > 0 && changed < 8;
        zel_test::expect_tags_agree(area("stan_mag"));
        if (run.killed) {
            script("T");
            ASSERT_TRUE(goods::bulk::zm_stvat());
        }
        EXPECT_EQ(changed_cards(), 8);
        zel_test::expect_tags_agree(area("stan_mag"));
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 8);
    EXPECT_GT(in_part, 3);
}

}  // namespace
