// The brewery exchange's settings sets as a run loads and releases them.
#include <cstdio>
#include <string>

#include "exchange/brewery/settings.h"
#include "exchange/brewery/settings_sets.h"
#include "platform/core/memfile.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/orders/reservations/reservations_fixture.h"

namespace {

namespace mv = platform::memvar;
using platform::Value;

class BreweryPartner : public reservations_testing::ReservationsTest {};

// The exchange's settings: values without file on first use (the folder created), the branch
// file's goods groups taken, a value of the wrong type put back to its value without file.
TEST_F(BreweryPartner, SettingsAreReadFromTheEnterpriseAndBranchFiles) {
    const std::string folder = stock::brewery::kp_folder();
    ASSERT_TRUE(stock::brewery::kp_ini());
    EXPECT_TRUE(platform::fs::isdir(folder.substr(0, folder.size() - 1)));
    EXPECT_EQ(mv::text("kp_fcat"), ".\\");
    EXPECT_EQ(mv::num("kp_ftp_port"), 21);
    EXPECT_EQ(mv::text("kz_grkomp"), "");
    stock::brewery::kp_release();
    mv::declare_public("kz_grkomp") = Value("|00001");
    mv::declare_public("kz_grkon") = Value(5);
    ASSERT_TRUE(platform::save_memvars(
        platform::fs::map_path(folder + "KP_1" + platform::memorxpf()), "kz_*"));
    mv::declare_public("kp_fcat") = Value("C:\\WYMIANA");
    mv::declare_public("kp_viewer") = Value("x");
    ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(folder + "KP" + platform::memorxpf()),
                                       "kp_*"));
    mv::release_publics("kz_*");
    mv::release_publics("kp_*");
    ASSERT_TRUE(stock::brewery::kp_ini());
    EXPECT_EQ(mv::text("kz_grkomp"), "|00001");
    EXPECT_EQ(mv::value("kz_grkon").as_str("number"), "");
    EXPECT_EQ(mv::text("kp_fcat"), "C:\\WYMIANA\\");
    EXPECT_EQ(mv::num("kp_viewer"), 1);
    stock::brewery::kp_release();
    EXPECT_EQ(mv::find("kz_grkomp"), nullptr);
    EXPECT_EQ(mv::find("kp_fcat"), nullptr);
}

// A stored folder of another type loads as no folder (not the first use's ".\"); the save gives
// the folder its backslash, an empty one included, and says it saved from the level 3 on.
TEST_F(BreweryPartner, AFolderOfAnotherTypeLoadsEmptyAndIsSavedWithItsBackslash) {
    const std::string folder = stock::brewery::kp_folder();
    ASSERT_TRUE(stock::brewery::kp_ini());
    stock::brewery::kp_release();
    mv::declare_public("kp_fcat") = Value(5);
    ASSERT_TRUE(platform::save_memvars(platform::fs::map_path(folder + "KP" + platform::memorxpf()),
                                       "kp_*"));
    mv::release_publics("kp_*");
    ASSERT_TRUE(exchange::brewery::kp_ini());
    EXPECT_EQ(mv::value("kp_fcat").as_str("number"), "");
    auto& keys = static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    std::string said;
    mv::declare_public("p_query") = Value(3);
    keys.action([&] { said = platform::term::screen_text(); }).key(platform::term::K_ENTER);
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_NE(said.find("Parametry zostały zapisane !"), std::string::npos) << said;
    EXPECT_EQ(mv::text("kp_fcat"), "\\");
    EXPECT_TRUE(mv::log("kp_init"));
    exchange::brewery::kp_release();
    ASSERT_TRUE(exchange::brewery::kp_ini(nullptr, nullptr, true));
    EXPECT_EQ(mv::text("kp_fcat"), "\\");
    // A folder typed with blanks around it and without its backslash.
    mv::assign("kp_fcat", Value("  wymiana  "));
    mv::assign("p_query", Value(2));
    ASSERT_TRUE(exchange::brewery::zap_param(false));
    EXPECT_EQ(mv::text("kp_fcat"), "wymiana\\");
    exchange::brewery::kp_release();
}

// The stored customer selection counts only as a text that is not empty; otherwise the caller's
// condition stays as it was.
TEST_F(BreweryPartner, AStoredSelectionCountsOnlyAsAText) {
    const std::string file =
        platform::fs::map_path(stock::brewery::kp_folder() + "SEL_KNTR.XKP");
    ASSERT_TRUE(stock::brewery::kp_ini());
    stock::brewery::kp_release();
    struct Case {
        bool stored;
        Value r_selekcji;
        bool want;
        const char* want_text;
    };
    for (const Case& c : {Case{false, Value(), false, "poprzedni"},
                          Case{true, Value(""), false, "poprzedni"},
                          Case{true, Value(12), false, "poprzedni"},
                          Case{true, Value("skrot = \"KLIENT\""), true, "skrot = \"KLIENT\""}}) {
        SCOPED_TRACE(c.want_text);
        std::remove(file.c_str());
        if (c.stored) {
            mv::declare_public("r_selekcji") = c.r_selekcji;
            mv::declare_public("r_kolumny") = Value("1");
            ASSERT_TRUE(platform::save_memvars(file, "r_*"));
            mv::release_publics("r_*");
        }
        std::string text = "poprzedni";
        EXPECT_EQ(stock::brewery::sel_kontr(text), c.want);
        EXPECT_EQ(text, c.want_text);
    }
}

}  // namespace
