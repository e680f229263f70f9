// The new-rate window of the bulk VAT-rate change: its title and field label as the operator
// sees them, read off the screen while the rate field waits for its first key.
#include <string>

#include "bulk_fixture.h"
#include "goods/goods.h"

using namespace platform;
using namespace bulk_testing;

namespace {

constexpr int kF10 = -9;

class VatChangeWindow : public BulkTest {};

TEST_F(VatChangeWindow, TheNewRateWindowCarriesItsTitleAndLabel) {
    card({"G1", 1, "S", true, 123.00, 0, 0});
    std::string shot;
    // GEN starts at once (F10); the look is taken when the rate field reads its first key;
    // Esc then leaves the window, so nothing is changed.
    vb().key(kF10).action([&shot] { shot = term::screen_text(); }).keys({term::K_ESC, term::K_ESC});
    ASSERT_TRUE(goods::bulk::zm_stvat());
    EXPECT_NE(shot.find("Wprowadź nową stawkę"), std::string::npos) << shot;
    EXPECT_NE(shot.find("Nowa stawka VAT:"), std::string::npos) << shot;
}

}  // namespace
