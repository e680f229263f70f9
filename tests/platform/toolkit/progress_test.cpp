// Progress bars: Esc stops a long run after the operator confirms, and only then; keys typed
// ahead of a bar stay for the screen that follows.
#include <string>

#include <gtest/gtest.h>

#include "platform/expr/expr.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/progress.h"
#include "platform/toolkit/windows.h"

namespace platform::tk {
namespace {

using namespace platform::term;

class Progress : public ::testing::Test {
  protected:
    void SetUp() override {
        vb_ = &install_virtual(25, 80);
        reset_keyboard();
    }
    // Runs a loop of n steps; returns the step at which it stopped (n + 1 when it ran through).
    int run(int n, Stop stop = Stop::on_esc) {
        Value bar = initprogres("Przeliczanie", stop);
        int i = 1;
        for (; i <= n; ++i)
            if (!goprogres(i, n)) break;
        zwin(bar);
        return i;
    }
    VirtualBackend* vb_ = nullptr;
};

TEST_F(Progress, EscConfirmedStopsTheRun) {
    std::string bar;
    vb_->key(K_ESC).action([&] { bar = screen_text(); }).key('T');
    EXPECT_EQ(run(1000), 1);  // the first step sees the Esc
    EXPECT_TRUE(interrupted());
    EXPECT_TRUE(przerwanie());
    EXPECT_NE(bar.find("wykonywanie ?"), std::string::npos) << bar;  // the question asked
    initprogres();                                                   // a new run starts clean
    EXPECT_FALSE(interrupted());
}

TEST_F(Progress, EscAnsweredNoGoesOn) {
    vb_->keys({K_ESC, 'N'});
    EXPECT_EQ(run(50), 51);
    EXPECT_FALSE(interrupted());
    EXPECT_FALSE(przerwanie());
}

// Keys typed while a run goes on are read by the screen after it, whatever the bar: a plain bar
// looks at no key, a stoppable one and PRZERWANIE take only an Esc at the head of the buffer.
TEST_F(Progress, KeysTypedAheadOfABarStayForTheNextScreen) {
    struct Case {
        Stop stop;
        bool ask;  // PRZERWANIE at every step as well
    };
    for (Case c : {Case{Stop::no, false}, Case{Stop::no, true}, Case{Stop::on_esc, false}}) {
        install_virtual(25, 80);
        reset_keyboard();
        push_key(K_F2);
        push_key(K_ESC);
        Value bar = initprogres("Sumowanie", c.stop);
        for (int i = 1; i <= 20; ++i) {
            ASSERT_TRUE(goprogres(i, 20));
            if (c.ask) {
                ASSERT_FALSE(przerwanie());
            }
        }
        ASSERT_TRUE(godbase(1, 2));
        zwin(bar);
        EXPECT_EQ(inkey(), K_F2);
        EXPECT_EQ(inkey(), K_ESC);
    }
    // A plain bar leaves even an Esc alone: the caller did not ask to be stopped.
    push_key(K_ESC);
    EXPECT_EQ(run(10, Stop::no), 11);
    EXPECT_EQ(nextkey(), K_ESC);
}

TEST_F(Progress, TheBarShowsTheShareDone) {
    Value bar = initprogres();
    goprogres(1, 2);
    EXPECT_NE(screen_text().find("50%"), std::string::npos);
    goprogres(2, 2);
    EXPECT_NE(screen_text().find("100%"), std::string::npos);
    goprogres(5, 0);  // no total: an empty bar, no failure
    zwin(bar);
}

TEST_F(Progress, IntervalPollingLooksAtTheKeyboardOnlyEveryNthCount) {
    vb_->keys({K_ESC, 'T'});
    EXPECT_FALSE(przerwa_z_interwalem(10, 3));
    EXPECT_EQ(vb_->pending(), 2u);
    EXPECT_TRUE(expr::eval_text("PRZERWA_Z_INTERWALEM(NIL, NIL, NIL, NIL, 10, 20)").log());
    clear_interruption();
}

}  // namespace
}  // namespace platform::tk
