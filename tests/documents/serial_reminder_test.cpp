/*
 * Checks when the reminder about serial invoicing appears for a task in FAKT_SER. Each case gets a
 * fresh data folder with a single task, runs the check and looks for the message on the screen.
 * The check must also leave the task table closed, and it shows nothing when sp_seryjne is off.
 */
#include "documents/serial_reminder.h"
#include "platform/core/dates.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

using namespace platform;
using namespace app_testing;

namespace {

class SerialReminder : public DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        ASSERT_TRUE(suite::set_enterprise_and_branch("0001", "1"));
        memvar::declare_public("sp_seryjne") = Value(true);
    }
    void task(const char* zaklad, Date term, const char* zazn) {
        suite::append_to_table(db::przeds_path(), "FAKT_SER", [&](db::WorkArea& w) {
            suite::append(w);
            suite::put(w, "zaklad", Value(zaklad));
            suite::put(w, "zadanie", Value("zadanie"));
            suite::put(w, "d_term", Value(term));
            suite::put(w, "zazn", Value(zazn));
        });
    }
    // Whether the reminder was shown.
    bool reminded() {
        bool shown = false;
        // The screen is read while the message waits for Enter. Without a message both queued
        // entries stay unread, so they are cleared below and can't reach the next call.
        static_cast<term::VirtualBackend&>(term::backend())
            .action([&] {
                shown = term::screen_text().find("fakturowania seryjnego") != std::string::npos;
            })
            .key(term::K_ENTER);
        EXPECT_TRUE(sales::zad2wyk());
        if (!shown) term::clear_keyboard();
        return shown;
    }
};

TEST_F(SerialReminder, DueTasksOfTheBranch) {
    Date d = today();
    struct Case {
        const char* what;
        const char* zaklad;
        Date term;
        const char* zazn;
        bool due;
    } cases[] = {
        {"tomorrow", "1", Date{d.jd + 1}, " ", false},
        {"no term", "1", Date{}, " ", false},
        {"to be worked out", "1", d, "1", false},
        {"without a term mark", "1", d, "2", false},
        {"another branch", "2", d, " ", false},
        {"before 1916", "1", make_date(1915, 12, 31), " ", false},
        {"today", "1", d, " ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The data folder is rebuilt by hand so that a task of an earlier case can't cause the
        // reminder.
        TearDown();
        SetUp();
        task(c.zaklad, c.term, c.zazn);
        EXPECT_EQ(reminded(), c.due);
        EXPECT_EQ(db::areas().find("fakt_ser"), nullptr);
    }
    // The last case left a task due today, so the missing reminder now comes from the switch
    // alone.
    memvar::declare_public("sp_seryjne") = Value(false);
    EXPECT_FALSE(reminded());
}

}  // namespace
