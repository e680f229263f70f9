// The settings sets of the joinery imports: the loaders (a set never saved refuses the import,
// a stored value of the wrong type takes its fallback) and the two screens saving their sets
// whole, with the order and issue kinds of the branch proposed.
#include <string>

#include "exchange/exchange.h"
#include "exchange/joinery/joinery.h"
#include "platform/core/memfile.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

using namespace platform;
using namespace reservations_testing;

namespace {

class Joinery3Settings : public ReservationsTest {
  protected:
    void SetUp() override {
        ReservationsTest::SetUp();
        ASSERT_TRUE(db::_open_set("DOKUMENT|ID_MAGAZ|JM", ""));
        add("jm", {{"slownik", Value(" ")}, {"jm", Value("     1")}, {"nazwa", Value("szt")}});
        set("p_query", Value(1));
        for (auto [kind, mag] :
             {std::pair{"Zm ", "7"}, std::pair{"Ww ", "1"}, std::pair{"Fa ", "3"}})
            add("dokument", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"dokument", Value(kind)},
                             {"nazwa_dok", Value(kind)},
                             {"oper_kier", Value("s")},
                             {"magazyn", Value(mag)},
                             {"vat", Value("0")}});
    }
    Value stored(const char* ext, const char* name) {
        for (const auto& [n, v] : read_memvars(fs::map_path(exchange::joinery::set_file(ext))))
            if (lower_ascii(n) == name) return v;
        return {};
    }
    term::VirtualBackend& keys() { return static_cast<term::VirtualBackend&>(term::backend()); }
    std::string shown;
};

TEST_F(Joinery3Settings, ASetNeverSavedRefusesTheImportButNotTheScreen) {
    keys().action([this] { shown = term::screen_text(); }).key(term::K_ENTER);
    EXPECT_FALSE(exchange::ini_stc(Value()));
    EXPECT_NE(shown.find("Opcja nie zainicjowana!"), std::string::npos) << shown;
    EXPECT_TRUE(exchange::ini_stc(Value(true)));
    EXPECT_EQ(memvar::text("stc_fcat"), ".\\");
    EXPECT_EQ(keys().pending(), 0u);
}

TEST_F(Joinery3Settings, AStoredValueOfTheWrongTypeTakesItsFallback) {
    set("stc_init", Value(true));
    set("stc_fcat", Value(5));
    set("stc_cenasp", Value("3"));
    ASSERT_TRUE(exchange::joinery::save_set(".stc", "stc_*"));
    memvar::release_publics("stc_*");
    ASSERT_TRUE(exchange::ini_stc(Value()));
    EXPECT_EQ(memvar::text("stc_fcat", "?"), "");  // not ".\"
    EXPECT_EQ(memvar::num("stc_cenasp"), 1);
    EXPECT_TRUE(exchange::stc_release());
    EXPECT_EQ(memvar::type_of("stc_init"), 'U');
    EXPECT_NE(exchange::joinery::set_file(".stc").find("\\sp00011.stc"), std::string::npos);
}

TEST_F(Joinery3Settings, TheScreensSaveTheirSetsWholeWithTheBranchsKinds) {
    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(exchange::stc_par());
    EXPECT_EQ(stored(".stc", "stc_init").as_log(false), true);
    EXPECT_EQ(stored(".stc", "stc_za").as_str(), "Zm ");
    EXPECT_EQ(stored(".stc", "stc_ww").as_str(), "Ww ");
    EXPECT_EQ(stored(".stc", "stc_nrzlec").as_str(), "brak");
    EXPECT_EQ(stored(".stc", "stc_grupa").as_str(), "m");
    // The set stays in memory after the screen.
    EXPECT_TRUE(exchange::ini_stc(Value()));

    keys().key(term::K_CTRL_W);
    ASSERT_TRUE(exchange::wh_param());
    EXPECT_EQ(stored(".who", "wh_init").as_log(false), true);
    EXPECT_EQ(stored(".who", "wh_za").as_str(), "Zm ");
    EXPECT_EQ(stored(".who", "wh_jm").as_str(), std::string(10, ' '));
    // The run's flag is no variable of the set, so the screen never stores it.
    EXPECT_TRUE(stored(".who", "wh_okdok").is_nil());
    EXPECT_EQ(memvar::type_of("wh_init"), 'U');  // released by the screen
    EXPECT_EQ(keys().pending(), 0u);
}

}  // namespace
