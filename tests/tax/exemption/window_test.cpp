// The register window of VAT-exemption reasons driven by keys: choosing (what the sales item
// editor and the document register rely on), adding, editing and deleting reasons.
#include <string>
#include <vector>

#include "platform/core/strings.h"
#include "platform/suite/datafolder.h"
#include "platform/term/console.h"
#include "tests/support/lock_wait.h"
#include "tests/support/other_station.h"
#include "tests/tax/exemption/exemption_fixture.h"

namespace {

using namespace zwol_testing;

const std::string kBlank = "      ";

using ZwolWindow = ZwolTest;

TEST_F(ZwolWindow, FreshRegisterGetsTheBlankReasonAndEnterChoosesIt) {
    EXPECT_TRUE(stored().empty());
    Value key("");
    app_testing::ScreenShot shot;
    keys().action(shot.take()).key(K_ENTER);
    EXPECT_TRUE(
        tax::shprzzwol(true, key, Value("FV"), Value("1/2024"), Value(make_date(2024, 3, 15))));
    EXPECT_EQ(key.str(), kBlank);
    EXPECT_NE(shot.text.find("Wybór przyczyny zwolnienia dla dokumentu: FV 1/2024"),
              std::string::npos);
    EXPECT_NE(shot.text.find("Przyczyna zwolnienia"), std::string::npos);
    std::vector<Reason> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].key, kBlank);
    EXPECT_EQ(rows[0].uzyta, 1);
    EXPECT_FALSE(db::_test_open("PRZ_ZWOL"));  // the window opened it and closed it again
}

TEST_F(ZwolWindow, RegisterWithoutTheBlankReasonGetsItFirstInTheList) {
    reasons({{"     1", 1}, {"     2", 2}});
    Value key("     2");
    keys().keys({K_UP, K_UP, K_ENTER});
    EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), kBlank);
    std::vector<Reason> rows = stored();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, kBlank);
    EXPECT_EQ(rows[0].przepis, 0);
    EXPECT_EQ(rows[0].uzyta, 1);
}

TEST_F(ZwolWindow, ChooseStartsOnTheGivenReasonAndCountsTheUse) {
    reasons({{kBlank}, {"     1", 1}, {"     2", 0, "art. 132 ust. 1 lit. i"}, {"     3", 3}});
    struct Case {
        std::string start;
        std::vector<int> keys;
        std::string chosen;
    };
    const Case cases[] = {
        {"     2", {K_ENTER}, "     2"},
        {"     2", {K_DOWN, K_CTRL_W}, "     3"},
        {"     9", {K_ENTER}, kBlank},  // no such reason: the first record
        {"", {K_DOWN, K_ENTER}, "     1"},
    };
    for (const Case& c : cases) {
        const double before = find(stored(), c.chosen)->uzyta;
        Value key(c.start);
        for (int k : c.keys) keys().key(k);
        EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
        EXPECT_EQ(key.str(), c.chosen) << "start '" << c.start << "'";
        EXPECT_EQ(find(stored(), c.chosen)->uzyta, before + 1);
    }
}

TEST_F(ZwolWindow, EscKeepsTheKeyAndCountsNothing) {
    reasons({{kBlank}, {"     1", 1, "", "", 4}});
    Value key("     1");
    keys().keys({K_UP, K_ESC});
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), "     1");
    EXPECT_EQ(find(stored(), "     1")->uzyta, 4);
    EXPECT_EQ(find(stored(), kBlank)->uzyta, 0);
}

// The caller's row above the key-help line, where the window shows the reason's key, is the
// caller's again when the window closes, whether a reason was chosen or not.
TEST_F(ZwolWindow, TheCallersPatternRowIsPutBack) {
    reasons({{kBlank}, {"     1", 1}});
    for (const int last : {K_ESC, K_ENTER}) {
        SCOPED_TRACE(last);
        const int row = platform::term::maxrow() - 1;
        platform::term::devpos(row, 0);
        platform::term::devout(padr("Wiersz wywolujacego", platform::term::maxcol() + 1));
        Value key("     1");
        app_testing::ScreenShot shot;
        keys().action(shot.take()).key(last);
        EXPECT_EQ(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})),
                  last == K_ENTER);
        EXPECT_NE(shot.text.find("Przyczyna zwolnienie nr:"), std::string::npos) << shot.text;
        const std::vector<std::string> lines = platform::term::screen_lines();
        ASSERT_GT(lines.size(), static_cast<size_t>(row));
        EXPECT_EQ(rtrim(lines[static_cast<size_t>(row)]), "Wiersz wywolujacego");
    }
}

TEST_F(ZwolWindow, UsageCounterStopsAt999) {
    reasons({{kBlank}, {"     1", 2, "", "", 999}});
    Value key("     1");
    keys().key(K_ENTER);
    EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), "     1");
    EXPECT_EQ(find(stored(), "     1")->uzyta, 999);
}

TEST_F(ZwolWindow, InsAddsTheNextNumberedReasonAndChoosesIt) {
    reasons({{kBlank}, {"     1", 1}, {"    12", 2}});
    Value key(kBlank);
    // The editor: the statutory option moves from none to the first text; Ctrl+W saves; the
    // window then stands on the new reason and Enter chooses it.
    keys().keys({K_INS, K_RIGHT, K_CTRL_W, K_ENTER});
    EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), "    13");
    std::optional<Reason> r = find(stored(), "    13");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->przepis, 1);
    EXPECT_EQ(r->uzyta, 1);
}

TEST_F(ZwolWindow, FirstReasonOfARegisterWithOnlyTheBlankOneIsNumberOne) {
    Value key(kBlank);
    keys().keys({K_INS, K_DOWN, K_DOWN});
    keys().type("zwolnienie podmiotowe");
    keys().keys({K_CTRL_W, K_ESC});
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), kBlank);
    std::optional<Reason> r = find(stored(), "     1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->przepis, 0);
    EXPECT_EQ(r->dyrektywa, "");
    EXPECT_EQ(r->inna_pods, "zwolnienie podmiotowe");
    EXPECT_EQ(r->uzyta, 0);
}

TEST_F(ZwolWindow, EditorRefusesAReasonWithoutExactlyOneBasis) {
    reasons({{kBlank}, {"     1", 2}});
    app_testing::ScreenShot none, two;
    Value key(kBlank);
    // No basis at all: the message, then Esc leaves the editor without saving.
    keys().keys({K_INS, K_CTRL_W}).action(none.take()).key(K_ENTER).key(K_ESC);
    // A statutory option and a directive text: the same message.
    keys().keys({K_INS, K_RIGHT, K_DOWN});
    keys().type("art. 135");
    keys().key(K_CTRL_W).action(two.take()).key(K_ENTER).key(K_ESC);
    keys().key(K_ESC);
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    const char* message = "może być tylko jedna przyczyna zwolnienia!";
    EXPECT_NE(none.text.find(message), std::string::npos);
    EXPECT_NE(two.text.find(message), std::string::npos);
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(ZwolWindow, F4EditsTheBasisButNotTheBlankReason) {
    reasons({{kBlank}, {"     1", 1, "", "", 3}});
    app_testing::ScreenShot refused;
    Value key(kBlank);
    keys().key(K_F4).action(refused.take()).key(K_ENTER);
    // On reason 1: no statutory basis, a directive provision instead.
    keys().keys({K_DOWN, K_F4, K_LEFT, K_DOWN});
    keys().type("art. 132 ust. 1 lit. i");
    keys().keys({K_CTRL_W, K_ESC});
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_NE(refused.text.find("Nie można edytować \"pustej\" przyczyny zwolnienia!"),
              std::string::npos);
    std::optional<Reason> r = find(stored(), "     1");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->przepis, 0);
    EXPECT_EQ(r->dyrektywa, "art. 132 ust. 1 lit. i");
    EXPECT_EQ(r->uzyta, 3);  // the key and the counter stay
    EXPECT_EQ(find(stored(), kBlank)->przepis, 0);
}

TEST_F(ZwolWindow, MaintenanceModeEditsOnEnterAndChoosesNothing) {
    reasons({{kBlank}, {"     1", 1}});
    Value key("     1");
    keys().keys({K_DOWN, K_ENTER, K_RIGHT, K_CTRL_W, K_CTRL_W});
    EXPECT_FALSE(tax::shprzzwol(false, key, Value(), Value(), Value()));
    EXPECT_EQ(key.str(), "     1");
    EXPECT_EQ(find(stored(), "     1")->przepis, 2);
    EXPECT_EQ(find(stored(), "     1")->uzyta, 0);
}

TEST_F(ZwolWindow, DelAsksTheDeletionCheckAndLogsTheDeletion) {
    reasons({{kBlank}, {"     1", 1, "", "", 5}, {"     3", 2}});
    app_testing::ScreenShot used, unused, blank;
    Value key(kBlank);
    keys().key(K_DEL).action(blank.take()).key(K_ENTER);  // the blank reason: refused
    // A used reason: the four-line warning, preselected no; Enter keeps it.
    keys().keys({K_DOWN, K_DEL}).action(used.take()).key(K_ENTER);
    // An unused one: the three-line warning; "T" deletes it.
    keys().keys({K_DOWN, K_DEL}).action(unused.take()).key('T');
    keys().key(K_ESC);
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_NE(blank.text.find("Nie można usunąć \"pustej\" przyczyny zwolnienia!"),
              std::string::npos);
    EXPECT_NE(used.text.find("przynajmniej do jednego dokumentu."), std::string::npos);
    EXPECT_NE(unused.text.find("do dokumentu, jej skasowanie, uniemożliwi utworzenie"),
              std::string::npos);
    std::vector<Reason> rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].key, kBlank);
    EXPECT_EQ(rows[1].key, "     1");
    const std::string log = event_log();
    EXPECT_NE(log.find(" 6017 Przyczyna zwolnienia nr: 3"), std::string::npos) << log;
    EXPECT_EQ(log.find("nr: 1"), std::string::npos);
}

TEST_F(ZwolWindow, KeyOfADeletedLastReasonIsNotGivenAgain) {
    reasons({{kBlank}, {"     1", 1}, {"     2", 2}});
    Value key(kBlank);
    keys().keys({K_DOWN, K_DOWN, K_DEL, 'T'});
    keys().keys({K_INS, K_RIGHT, K_RIGHT, K_RIGHT, K_CTRL_W, K_ENTER});
    EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), "     3");
    EXPECT_FALSE(find(stored(), "     2"));
    EXPECT_EQ(find(stored(), "     3")->przepis, 3);
}

TEST_F(ZwolWindow, QuestionLevelThreeAsksBeforeEachStep) {
    memvar::declare_public("p_query") = Value(3);
    reasons({{kBlank}, {"     1", 1}});
    app_testing::ScreenShot done;
    Value key(kBlank);
    // Del: the window's question, the deletion check, the note that it was deleted.
    keys().keys({K_DOWN, K_DEL, 'T', 'T'}).action(done.take()).key(K_ENTER);
    // Ins: the question; the editor asks before leaving without saving.
    keys().keys({K_INS, 'T', K_ESC, 'T', K_ESC});
    EXPECT_FALSE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_NE(done.text.find("Przyczyna zwolnienia została usunięta!"), std::string::npos);
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(ZwolWindow, RegisterOpenBeforeStaysOpenOnItsRecordAndTheCallerComesBack) {
    reasons({{kBlank}, {"     1", 1}, {"     2", 2}});
    ASSERT_TRUE(db::_open_set("PRZ_ZWOL", "S"));
    db::WorkArea& w = area("prz_zwol");
    w.set_order(1);
    ASSERT_TRUE(w.seek(Value("     2")));
    const uint32_t rec = w.recno();
    db::WorkArea& nag = area("naglowek");
    db::areas().select_area(nag.number());
    nag.set_order(2);
    Value key(kBlank);
    keys().keys({K_DOWN, K_ENTER});
    EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), "     1");
    EXPECT_TRUE(db::_test_open("PRZ_ZWOL"));
    EXPECT_EQ(w.recno(), rec);
    EXPECT_EQ(db::areas().current_area(), nag.number());
    EXPECT_EQ(nag.order_number(), 2);
}

// Another station holds the whole register: a new reason cannot be numbered (the operator stays
// in the editor and nothing is written), and a choice stands without its use being counted.
TEST_F(ZwolWindow, RegisterLockedByAnotherStation) {
    zel_test::ShortLockWait short_wait;  // the other station holds on throughout
    reasons({{"      "}, {"     1", 1, "", "", 2}});
    zel_test::StationHoldingTable other(suite::table_file(data_folder(), "PRZ_ZWOL"));
    ASSERT_TRUE(other.locked());
    Value key("     1");
    // Each lock refused shows the toolkit's question whether to try again; Esc says no.
    app_testing::ScreenShot busy;
    keys().keys({K_INS, K_RIGHT, K_CTRL_W}).action(busy.take()).key(K_ESC);
    keys().keys({K_ESC, K_ENTER, K_ESC});
    EXPECT_TRUE(tax::shprzzwol(true, key, Value("FV"), Value("1"), Value(Date{})));
    EXPECT_EQ(key.str(), "     1");
    EXPECT_EQ(keys().pending(), 0u);
    std::vector<Reason> rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].uzyta, 2);
    EXPECT_NE(busy.text.find("PRZ_ZWOL"), std::string::npos) << busy.text;
}

}  // namespace
