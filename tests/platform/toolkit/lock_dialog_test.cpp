// The operator's question when another station holds a lock.
#include <gtest/gtest.h>

#include "platform/db/locks.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/lock_dialog.h"

using namespace platform;
using namespace platform::term;
using namespace platform::tk;

namespace {

class LockDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_keyboard();
        vb = &install_virtual();
    }
    VirtualBackend* vb = nullptr;
};

TEST_F(LockDialog, AsksTheOperatorAndRetriesOnYes) {
    const db::BusyLock record{db::BusyLock::Kind::Record, "NAGLOWEK", 12};
    std::string shown;
    vb->action([&] { shown = screen_text(); }).key('T');
    EXPECT_TRUE(lock_busy_dialog(record));
    EXPECT_NE(shown.find("Czy powtórzyć operację blokowania rekordu ?"), std::string::npos);
    EXPECT_NE(shown.find("Rekord nr 12 bazy \"NAGLOWEK\""), std::string::npos);
    EXPECT_NE(shown.find("jest zablokowany przez inne stanowisko."), std::string::npos);

    vb->key(K_ENTER);  // yes is preselected
    EXPECT_TRUE(lock_busy_dialog(record));
    vb->key('N');
    EXPECT_FALSE(lock_busy_dialog(record));
    vb->key(K_ESC);
    EXPECT_FALSE(lock_busy_dialog(record));

    vb->action([&] { shown = screen_text(); }).key('n');
    EXPECT_FALSE(lock_busy_dialog({db::BusyLock::Kind::Append, "POZYCJE", 0}));
    EXPECT_NE(shown.find("Czy powtórzyć operację blokowania bazy ?"), std::string::npos);
    EXPECT_NE(shown.find("Baza \"POZYCJE\" jest zablokowana"), std::string::npos);
}

TEST_F(LockDialog, NobodyToAskOrASemaphoreGivesUpWithoutAQuestion) {
    // A console without keys is what an unattended run has: no question, no wait.
    EXPECT_FALSE(operator_present());
    EXPECT_FALSE(lock_busy_dialog({db::BusyLock::Kind::Record, "NAGLOWEK", 1}));
    vb->key('T');
    EXPECT_TRUE(operator_present());
    EXPECT_FALSE(lock_busy_dialog({db::BusyLock::Kind::Semaphore, "NAGLOWEK", 1}));
    EXPECT_EQ(vb->pending(), 1u);  // the key was not taken
}

TEST_F(LockDialog, InstalledAsTheLockPolicysQuestion) {
    db::LockPolicy p;
    p.wait = std::chrono::milliseconds(7);
    db::set_lock_policy(p);
    EXPECT_FALSE(db::lock_policy().on_busy);
    install_lock_dialog();
    ASSERT_TRUE(db::lock_policy().on_busy);
    EXPECT_EQ(db::lock_policy().wait, std::chrono::milliseconds(7));  // times kept
    int attempts = 0;
    vb->keys({'T', 'N'});
    EXPECT_FALSE(db::retry_lock({db::BusyLock::Kind::Table, "STAN_MAG", 0}, [&] {
        ++attempts;
        return false;
    }));
    EXPECT_EQ(vb->pending(), 0u);  // asked twice: yes, then no
    EXPECT_GE(attempts, 2);
    db::set_lock_policy({});
    install_lock_dialog();
}

}  // namespace
