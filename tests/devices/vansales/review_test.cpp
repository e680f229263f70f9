// The review of a device's documents: marking, unmarking and cancelling through its keys, the
// posting run started from it, and the index files of the device's tables made again when one
// is missing.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/db/table.h"
#include "platform/suite/operators.h"
#include "platform/term/keys.h"
#include "tests/devices/vansales/posting_fixture.h"
#include "tests/support/other_station.h"

using namespace vansales_testing;
namespace term = platform::term;

namespace {

class ReviewTest : public PostingTest {
  protected:
    std::vector<std::string> statuses() {
        EXPECT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
        return rows("set_nagl", {"numer", "status", "blad"});
    }
};

TEST_F(ReviewTest, TheKeysMarkAndCancelAndCtrlEnterPostsTheMarked) {
    set("p_query", Value(1));
    device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    device_document("Fa ", "0013", 1, 6.15, {{"T1", 1, 5.00}});
    device_document("Fa ", "0014", 1, 6.15, {{"T1", 1, 5.00}},
                    {{"status", Value(2)}, {"blad", Value(5)}});
    device_document("Fa ", "0015", 1, 6.15, {{"T1", 1, 5.00}}, {{"status", Value(0)}});
    keys()
        .key(term::K_DOWN)
        .key('+')  // 0013: marked, unmarked
        .key(term::K_DOWN)
        .key(398)  // 0014: failed, cancelled
        .key(term::K_DOWN)
        .key('+')  // 0015: marked
        .key('+')  // ... and unmarked again
        .key(334)  // every unmarked or failed one marked: 0013 and 0015
        .key(term::K_UP)
        .key(term::K_UP)
        .key('+')  // 0013 unmarked again
        .key(term::K_CTRL_ENTER)
        .key('N')  // the report not viewed
        .key(term::K_ESC);
    ASSERT_TRUE(vs::showposred());
    EXPECT_EQ(statuses(), (std::vector<std::string>{"0012|3.00|0.00", "0013|0.00|0.00",
                                                    "0014|4.00|5.00", "0015|3.00|0.00"}));
    EXPECT_EQ(rows("naglowek", {"nr_dowodu"}),
              (std::vector<std::string>{"12/W1/2024", "15/W1/2024"}));
    // The review gave the device back: another review may hold it.
    db::WorkArea& s = area("setslo");
    db::AreaGuard g(s.number());
    s.go_to(device);
    EXPECT_FALSE(db::jest_semaf(Value()));
}

// Plus marks a document whose posting failed, to go again; Plus once more unmarks it back to
// failed by its error (0014), while 0013 stays marked.
TEST_F(ReviewTest, PlusMarksAFailedDocumentAndUnmarksItToFailed) {
    set("p_query", Value(1));
    device_document("Fa ", "0013", 1, 6.15, {{"T1", 1, 5.00}},
                    {{"status", Value(2)}, {"blad", Value(5)}});
    device_document("Fa ", "0014", 1, 6.15, {{"T1", 1, 5.00}},
                    {{"status", Value(2)}, {"blad", Value(5)}});
    keys().key('+').key(term::K_DOWN).key('+').key('+').key(term::K_ESC);
    ASSERT_TRUE(vs::showposred());
    EXPECT_EQ(statuses(), (std::vector<std::string>{"0013|1.00|5.00", "0014|2.00|5.00"}));
}

TEST_F(ReviewTest, AltMinusUnmarksToNoneOrFailedByTheError) {
    set("p_query", Value(1));
    device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    device_document("Fa ", "0013", 1, 6.15, {{"T1", 1, 5.00}}, {{"blad", Value(5)}});
    device_document("Fa ", "0014", 1, 6.15, {{"T1", 1, 5.00}}, {{"status", Value(3)}});
    keys().key(330).pause().key(term::K_ESC);  // Esc once the run is over: the review left
    ASSERT_TRUE(vs::showposred());
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"0012|0.00|0.00", "0013|2.00|5.00", "0014|3.00|0.00"}));
}

// Esc stops Alt+Plus over all documents: the walk asks "Czy przerwać wykonywanie ?" for each
// Esc it meets; a no goes on, a yes stops it there, and the documents it marked stay marked.
TEST_F(ReviewTest, EscStopsTheMarkingOfAllAndKeepsWhatItMarked) {
    set("p_query", Value(1));
    device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}}, {{"status", Value(0)}});
    device_document("Fa ", "0013", 1, 6.15, {{"T1", 1, 5.00}}, {{"status", Value(0)}});
    device_document("Fa ", "0014", 1, 6.15, {{"T1", 1, 5.00}}, {{"status", Value(2)}});
    keys()
        .key(334)  // Alt+Plus
        .key(term::K_ESC)
        .type("N")  // not stopped: 0012 marked
        .key(term::K_ESC)
        .type("T")  // stopped before 0013
        .key(term::K_ESC);
    ASSERT_TRUE(vs::showposred());
    EXPECT_EQ(keys().pending(), 0u);
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"0012|1.00|0.00", "0013|0.00|0.00", "0014|2.00|0.00"}));
}

// Alt+Plus marks the unmarked and the failed and leaves the posted and the cancelled; Ctrl+P
// (an operator above rights level 3) forces a posted or cancelled document back to marked and
// unmarks a marked one to failed when it carries an error.
TEST_F(ReviewTest, AltPlusMarksWhatMayGoAndCtrlPForcesTheMark) {
    set("p_query", Value(1));
    ASSERT_GT(platform::suite::pikuprawn(), 3);
    const auto doc = [&](const char* numer, int status, int blad) {
        device_document("Fa ", numer, 1, 6.15, {{"T1", 1, 5.00}},
                        {{"status", Value(status)}, {"blad", Value(blad)}});
    };
    doc("0012", 3, 0);
    doc("0013", 4, 0);
    doc("0014", 1, 5);
    doc("0015", 2, 5);
    doc("0016", 0, 0);
    keys()
        .key(334)  // 0015 and 0016 marked
        .key(16)   // 0012: posted, forced to marked
        .key(term::K_DOWN)
        .key(16)  // 0013: cancelled, forced to marked
        .key(term::K_DOWN)
        .key(16)  // 0014: marked with an error, to failed
        .key(term::K_ESC);
    ASSERT_TRUE(vs::showposred());
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"0012|1.00|0.00", "0013|1.00|0.00", "0014|2.00|5.00",
                                        "0015|1.00|5.00", "0016|1.00|0.00"}));
}

TEST_F(ReviewTest, ADeviceWithoutAWarehouseOrDocumentsIsSaid) {
    set("p_query", Value(1));
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    ASSERT_TRUE(vs::showposred());
    EXPECT_NE(shot.text.find("Brak dokumentów z SETa !"), std::string::npos) << shot.text;
    change_device({{"magazyn", Value("   ")}});
    stock_testing::ScreenShot none;
    keys().action(none.take()).key(term::K_ENTER);
    EXPECT_FALSE(vs::showposred());
    EXPECT_NE(none.text.find("Brak przypisania magazynu do SETa !"), std::string::npos);
}

// Typing searches the list in its order; the lines window of a document without lines says so
// and hands back to the list.
TEST_F(ReviewTest, TypingFindsADocumentAndTheLinesWindowOfOneWithoutLinesSaysSo) {
    set("p_query", Value(1));
    device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    device_document("Fk ", "0001", 3, 6.15, {});
    device_document("Wz ", "0007", 5, 6.15, {{"T1", 1, 5.00}});
    stock_testing::ScreenShot shot;
    keys()
        .type("Fk")
        .key('+')  // Fk 0001 unmarked
        .key(term::K_TAB)
        .action(shot.take())
        .key(term::K_ENTER)  // "Brak pozycji dokumentu !"
        .key(term::K_DOWN)
        .key('+')    // Wz 0007 unmarked: the list has the keys again
        .type("Zz")  // after every key: the last document, the review still open
        .key('+')    // Wz 0007 marked again
        .key(term::K_ESC);
    ASSERT_TRUE(vs::showposred());
    EXPECT_NE(shot.text.find("Brak pozycji dokumentu !"), std::string::npos) << shot.text;
    EXPECT_EQ(statuses(),
              (std::vector<std::string>{"0012|1.00|0.00", "0001|0.00|0.00", "0007|1.00|0.00"}));
}

// A device table whose index file is gone is made again with its tags, its records kept.
TEST_F(ReviewTest, AMissingIndexFileIsMadeAgain) {
    device_document("Fa ", "0012", 1, 6.15, {{"T1", 1, 5.00}});
    for (const char* t : {"SET_KONT"})
        platform::suite::create_table(folder, *platform::suite::find_schema(t));
    db::_close_local("set_nagl");
    db::_close_local("set_poz");
    std::filesystem::remove(db::find_file_nocase(folder, "SET_NAGL.cdx"));
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    ASSERT_TRUE(vs::sa_indeksy()) << shot.text;
    EXPECT_FALSE(db::find_file_nocase(folder, "SET_NAGL.cdx").empty());
    ASSERT_TRUE(db::_open_local(folder, "SET_NAGL", "set_nagl", "E"));
    db::WorkArea& n = area("set_nagl");
    n.set_order(4);
    EXPECT_TRUE(n.seek(Value("1")));
    EXPECT_EQ(db::field_text(n, "numer"), "0012");
}

// The re-indexing asks first (unless forced or p_query is 1); a table another station holds is
// said and the others are still done.
TEST_F(ReviewTest, ReindexingAsksAndGoesOnPastATableHeldElsewhere) {
    for (const char* t : {"SET_KONT"})
        platform::suite::create_table(folder, *platform::suite::find_schema(t));
    db::_close_local("set_nagl");
    db::_close_local("set_poz");
    set("p_query", Value(2));
    keys().key('N');
    EXPECT_FALSE(vs::set_indeksy());
    std::filesystem::remove(db::find_file_nocase(folder, "SET_KONT.cdx"));
    const std::string dir_of_device = folder;
    zel_test::StationHolding other([dir_of_device] {
        db::areas().close_all();
        return db::_open_local(dir_of_device, "SET_POZ", "set_poz", "E");
    });
    ASSERT_TRUE(other.held());
    stock_testing::ScreenShot shot;
    keys().action(shot.take()).key(term::K_ENTER);
    EXPECT_TRUE(vs::set_indeksy(Value(true)));
    EXPECT_NE(shot.text.find("Baza SET_POZ.DBF nie została przeindeksowana !"), std::string::npos)
        << shot.text;
    EXPECT_FALSE(db::find_file_nocase(folder, "SET_KONT.cdx").empty());
}

}  // namespace
