// Document parameters screen 1: a default document kind no longer offered falls back to the
// "Fa " entry, wherever that entry stands in the list.
#include "app/params/screens2.h"
#include "app_fixture.h"
#include "platform/core/memvar.h"
#include "platform/suite/schema.h"
#include "platform/term/keys.h"

using namespace platform;
using namespace platform::term;
using namespace app_testing;

namespace {

class DefaultKinds : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        enter_branch();
        // A sales kind of the VAT register whose symbol sorts before "Fa ".
        suite::DocKind k;
        k.symbol = "Dx ";
        k.nazwa = "Rodzaj testowy";
        k.oper_kier = "s";
        k.magazyn = "3";
        k.vat = "0";
        k.rodz_ewid = "FV";
        k.fiskalny = "0";
        k.szablon = "****";
        suite::add_document_kinds("0001", "1", {k});
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
    }
};

TEST_F(DefaultKinds, AKindNoLongerOfferedShowsTheFaEntry) {
    memvar::assign("sp_podp_fa", Value("Qq "));
    memvar::assign("sp_podp_ru", Value("Xx "));
    keys().key(K_CTRL_W);
    app::params::ed_par3();
    EXPECT_EQ(memvar::get("sp_podp_fa").str(), "Fa ");
    EXPECT_EQ(memvar::get("sp_podp_ru").str(), "Fa ");
}

TEST_F(DefaultKinds, AnOfferedKindIsKeptForEach) {
    memvar::assign("sp_podp_fa", Value("Dx "));
    memvar::assign("sp_podp_ru", Value("Dx "));
    keys().key(K_CTRL_W);
    app::params::ed_par3();
    EXPECT_EQ(memvar::get("sp_podp_fa").str(), "Dx ");
    EXPECT_EQ(memvar::get("sp_podp_ru").str(), "Dx ");
}

}  // namespace
