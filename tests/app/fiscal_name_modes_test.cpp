// The fiscal-name modes of the Posnet registers: the driver-library mode once, and only for the
// registers of the branch.
#include "app/params/screens2.h"
#include "app_fixture.h"
#include "platform/core/strings.h"

using namespace platform;
using namespace app_testing;

namespace {

class PosnetModes : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
    }
    void registers(std::initializer_list<std::pair<const char*, const char*>> branch_and_eprom) {
        db::areas().close_all();
        suite::append_to_table(data_folder(), "FISK_URZ", [&](db::WorkArea& w) {
            for (const auto& [zaklad, eprom] : branch_and_eprom) {
                suite::append(w);
                suite::put(w, "przeds", Value("0001"));
                suite::put(w, "zaklad", Value(zaklad));
                suite::put(w, "kodslo", Value("  2  7"));
                suite::put(w, "eprom", Value(eprom));
            }
        });
    }
    static std::vector<int> modes() {
        Value m;
        app::params::a_naz_fis(m);
        std::vector<int> out;
        for (const Value& v : m.arr()) out.push_back(static_cast<int>(v.num()));
        return out;
    }
};

// The older models ("bingo", "ecr", ...) keep their own link program; the others are driven
// through the driver library.
TEST_F(PosnetModes, SeveralRegistersThroughTheLibraryGiveItsModeOnce) {
    registers({{"1", "bingo"}, {"1", "therm"}, {"1", "ergo"}});
    EXPECT_EQ(modes(), std::vector<int>({1, 3, 14}));
}

TEST_F(PosnetModes, ARegisterOfAnotherBranchDoesNotCount) {
    // The branch's register is not driven through the library; the next branch's is.
    registers({{"1", "ecr"}, {"2", "therm"}});
    EXPECT_EQ(modes(), std::vector<int>({1, 3}));
}

}  // namespace
