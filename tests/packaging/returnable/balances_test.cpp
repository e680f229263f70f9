// The counterparty packaging balances: postings through the KNT_OPAK journal, committed with
// the document journal's replay, rolled back with an abandoned save, completed by the recovery;
// the document balance rows of a new document and their value.
#include "packaging_fixture.h"
#include "platform/db/toolkit.h"

using namespace packaging_testing;

namespace {

class Pack3Balances : public PackagingTest {
  protected:
    void SetUp() override {
        PackagingTest::SetUp();
        ASSERT_TRUE(lock_masters());
    }
    // The whole balance table locked, as the saves and the recovery lock it.
    void lock_knt() {
        db::AreaGuard g(area("knt_opak").number());
        ASSERT_TRUE(db::_file_lock());
    }
    // A save's journal with the packaging transaction, as the sales save opens it.
    void open_save() {
        lock_knt();
        ASSERT_TRUE(stock::zaloz_trans(Value(true)));
    }
    void commit_save() {
        ASSERT_TRUE(stock::zazn_wyk(stock::kStageComplete));
        ASSERT_TRUE(stock::wpisz_trans(Value("0001"), Value(false), Value(true)));
    }
    bool post(const char* opak, double cena, double cena_sp, double ilosc) {
        return packaging::opak2kontr(kKontr, opak, 1, cena, ilosc, cena_sp, true);
    }
};

TEST_F(Pack3Balances, PostingsReachTheBalancesOnlyAtTheCommit) {
    balance(kKontr, "OP", 2.0, 0.5, -10);
    balance("     8", "OP", 2.0, 0.5, -1);
    open_save();
    ASSERT_TRUE(post("OP", 2.0, 0.5, -4));  // an existing row
    ASSERT_TRUE(post("OP", 2.0, 0.5, 1));   // the same row again: one journal row
    ASSERT_TRUE(post("OQ", 1.0, 0.3, -2));  // a new row
    ASSERT_TRUE(post("OQ", 1.0, 0.3, -1));
    ASSERT_TRUE(post("OP", 2.0, 0.7, -5));  // another sale price: another row
    const std::string n = name(), tag = n.substr(4);
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "7 OP 1 2.00 0.50 -10 |  E" + tag + " ",
                          "8 OP 1 2.00 0.50 -1",
                          "  0 0.00 0.00 0 | " + n + "  -1",
                          "7 OP 1 2.00 0.50 -13 | " + n + " E" + tag + " 1",
                          "7 OQ 1 1.00 0.30 -3 | " + n + " N" + tag + " 0",
                          "7 OP 1 2.00 0.70 -5 | " + n + " N" + tag + " 0",
                      }));
    commit_save();
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OP 1 2.00 0.50 -13", "8 OP 1 2.00 0.50 -1",
                                                "7 OQ 1 1.00 0.30 -3", "7 OP 1 2.00 0.70 -5"}));
    // Committed rows, the new ones too, keep nothing of the journal.
    db::WorkArea& w = area("knt_opak");
    for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
        w.go_to(r);
        if (w.table().deleted()) continue;
        for (const char* f : {"transakcja", "rekord", "operacja"})
            EXPECT_EQ(platform::alltrim(db::field_text(w, f)), "") << "record " << r << " " << f;
    }
}

TEST_F(Pack3Balances, AbandonedSaveLeavesTheBalancesAndClearsTheMarks) {
    balance(kKontr, "OP", 2.0, 0.5, -10);
    open_save();
    ASSERT_TRUE(post("OP", 2.0, 0.5, -4));
    ASSERT_TRUE(post("OQ", 1.0, 0.3, -2));
    // A transaction another station left behind goes as well.
    add("knt_opak", {{"transakcja", Value("_WRK999")}, {"rekord", Value("     -1")}});
    lock_knt();
    stock::zamk_all1(Value(true), Value(true), {}, {}, {}, Value(true));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OP 1 2.00 0.50 -10"}));
    Value nr;
    EXPECT_FALSE(packaging::t_niezreal(nr));
    EXPECT_EQ(nr.str(), "");
}

TEST_F(Pack3Balances, BalancesThatEndAtZeroAreDeletedOrNeverMade) {
    const uint32_t r = balance(kKontr, "OP", 2.0, 0.5, -10);
    open_save();
    ASSERT_TRUE(post("OP", 2.0, 0.5, 10));
    ASSERT_TRUE(post("OQ", 1.0, 0.3, -5));
    ASSERT_TRUE(post("OQ", 1.0, 0.3, 5));
    ASSERT_TRUE(post("OR", 1.0, 0.3, -1));
    ASSERT_TRUE(packaging::delopak0(kKontr));
    // Until the commit the balance row brought to 0 carries the deletion mark of this save.
    db::WorkArea& w = area("knt_opak");
    w.go_to(r);
    std::string deletion_mark = "D";
    deletion_mark += name().substr(4);
    EXPECT_EQ(db::field_text(w, "operacja"), deletion_mark);
    commit_save();
    EXPECT_TRUE(deleted("knt_opak", r));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OR 1 1.00 0.30 -1"}));
}

TEST_F(Pack3Balances, NewDocumentKeepsTheBalancesBeforeItAndTheirValue) {
    balance(kKontr, "OP", 2.0, 0.5, -10);
    balance(kKontr, "OQ", 1.0, 0.33, -3);
    balance(kKontr, "OR", 1.0, 1.0, 2);
    balance("     8", "OP", 2.0, 0.5, -100);
    open_save();
    ASSERT_TRUE(packaging::opak2dok(kKontr, "    42", true));
    ASSERT_TRUE(post("OP", 2.0, 0.5, -4));  // the document's own line comes after the copy
    ASSERT_TRUE(packaging::opak2dok("     9", "    42", true));  // no rows: nothing copied
    commit_save();
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OP 1 2.00 0.50 -14", "7 OQ 1 1.00 0.33 -3",
                                                "7 OR 1 1.00 1.00 2", "8 OP 1 2.00 0.50 -100",
                                                "7 OP 1 2.00 0.50 -10 42", "7 OQ 1 1.00 0.33 -3 42",
                                                "7 OR 1 1.00 1.00 2 42"}));
    // 10 x 0.50 + 3 x 0.33 - 2 x 1.00, held by the customer, so positive.
    EXPECT_DOUBLE_EQ(packaging::opak_saldo("    42"), 3.99);
    EXPECT_TRUE(packaging::dok_rozl_op("    42"));
    EXPECT_EQ(packaging::opak_saldo("    43"), 0);
    EXPECT_FALSE(packaging::dok_rozl_op("    43"));
}

TEST_F(Pack3Balances, NothingIsPostedWithoutBalancesOrWithoutPriceHistory) {
    struct Case {
        Value flag;
        bool kntopak, cards;
    };
    const Case cases[] = {
        {Value(false), true, false}, {Value(true), true, true}, {Value(), false, false}};
    open_save();
    const uint32_t before = area("knt_opak").table().record_count();
    for (const Case& c : cases) {
        set("sp_kntopak", Value(c.kntopak));
        card_mode(c.cards);
        EXPECT_TRUE(packaging::opak2kontr(kKontr, "OP", 1, 2.0, -1, 0.5, c.flag));
        EXPECT_TRUE(packaging::opak2dok(kKontr, "    42", c.flag.is_log() && c.flag.log()));
    }
    EXPECT_EQ(area("knt_opak").table().record_count(), before);
}

TEST_F(Pack3Balances, RecoveryCompletesACommitCutShort) {
    const uint32_t r = balance(kKontr, "OP", 2.0, 0.5, -10);
    open_save();
    ASSERT_TRUE(post("OQ", 1.0, 0.3, -2));
    ASSERT_TRUE(post("OP", 2.0, 0.5, -4));
    ASSERT_TRUE(stock::zazn_wyk(stock::kStageComplete));
    // The commit got as far as the new row: the marker carries the committing mark and the new
    // row is a committed row already; the change of the old row is still pending.
    db::WorkArea& w = area("knt_opak");
    for (uint32_t i = r + 1; i <= w.table().record_count(); ++i) {
        w.go_to(i);
        const std::string op = db::field_text(w, "operacja");
        if (db::field_text(w, "rekord") == "     -1") {
            db::put_field(w, "rekord", Value("     -2"));
        } else if (!op.empty() && op[0] == 'N') {
            for (const char* f : {"transakcja", "rekord", "operacja"})
                db::put_field(w, f, Value(""));
        }
        w.table().flush_record();
    }
    Value nr;
    ASSERT_TRUE(packaging::t_niezreal(nr));
    EXPECT_EQ(nr.str(), name());
    // The next start finds the journal at stage 30 and completes it, the balances first.
    ASSERT_TRUE(stock::old_trans(Value("0001"), Value(false)));
    EXPECT_EQ(rows(), (std::vector<std::string>{"7 OP 1 2.00 0.50 -14", "7 OQ 1 1.00 0.30 -2"}));
    EXPECT_FALSE(packaging::t_niezreal(nr));
}

TEST_F(Pack3Balances, CommitWithoutItsMarkerRefusesAndReports) {
    open_save();
    ASSERT_TRUE(post("OQ", 1.0, 0.3, -2));
    db::WorkArea& w = area("knt_opak");
    for (uint32_t i = 1; i <= w.table().record_count(); ++i) {
        w.go_to(i);
        if (db::field_text(w, "rekord") == "     -1") w.delete_record();
        w.table().flush_record();
    }
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(platform::term::K_ESC);
    EXPECT_FALSE(packaging::t_commit());
    EXPECT_NE(shot.text.find("dnie zapisana transakcja w bazie KNT_OPAK"), std::string::npos)
        << shot.text;
    EXPECT_EQ(log_lines(6211).size(), 1u);
    // Nothing was applied: the new row is still a journal row.
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_NE(rows()[0].find("| " + name()), std::string::npos);
}

TEST(Pack3NoBalanceTable, ControlOperationsAnswerWithoutTheTable) {
    platform::db::areas().close_all();
    Value nr("x");
    EXPECT_FALSE(packaging::t_niezreal(nr));
    EXPECT_EQ(nr.str(), "");
    EXPECT_TRUE(packaging::t_commit());
    EXPECT_FALSE(packaging::t_transaction());
    packaging::t_rollback();
}

}  // namespace
