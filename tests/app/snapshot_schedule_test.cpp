// The schedule window of the stock snapshots: a changed period starts its day again at 1.
#include "app/params/par_st_dz.h"
#include "app_fixture.h"
#include "platform/core/memvar.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"

using namespace platform;
using namespace platform::term;
using namespace app_testing;

namespace {

class SnapshotSchedule : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
    }
};

TEST_F(SnapshotSchedule, ChangedPeriodStartsTheDayAt1AndTheSamePeriodKeepsIt) {
    struct Case {
        const char* what;
        double period, day;  // on entry
        std::vector<int> keys;
        double want_period, want_day;
    } cases[] = {
        // Monthly on the 15th, to weekly: Monday.
        {"monthly to weekly", 3, 15, {K_LEFT, K_CTRL_W}, 2, 1},
        // Weekly on Thursday, to monthly: the 1st.
        {"weekly to monthly", 2, 4, {K_SPACE, K_CTRL_W}, 3, 1},
        // Weekly on Thursday, the period left as it was: still Thursday.
        {"weekly kept", 2, 4, {K_ENTER, K_CTRL_W}, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memvar::PrivateScope scope;
        scope.declare("zmienna", Value(2));
        scope.declare("p_o_st_1", Value(1));
        scope.declare("p_st_2", Value(c.period));
        scope.declare("p_st_3", Value(c.day));
        tk::pikedycja(false);
        for (int k : c.keys) keys().key(k);
        EXPECT_TRUE(app::params::par_stdz_1());
        EXPECT_EQ(keys().pending(), 0u);
        EXPECT_EQ(memvar::get("p_st_2").num(), c.want_period);
        EXPECT_EQ(memvar::get("p_st_3").num(), c.want_day);
    }
}

}  // namespace
