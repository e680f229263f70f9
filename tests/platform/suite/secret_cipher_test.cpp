// The stored form of a certificate's password: it comes back whole, never shows the password,
// differs at every enciphering, and a changed text gives nothing back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/suite/folders.h"
#include "platform/suite/secret_cipher.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"
#include "tests/support/kill_loop.h"
#include "tests/support/temp_dir.h"

using namespace platform::suite;

TEST(SecretCipher, PasswordComesBackAndIsNeverStoredInTheClear) {
    zel_test::TempDir dir("zel-secret");
    zel_test::fresh_run();
    _kat_ini(dir.path());
    const std::string pwd = "Tajne-Has\x88o 30 znak\xa2w!!!!!!!!";  // 30 characters, cp852
    const std::string a = zaszyfrb64(pwd), b = zaszyfrb64(pwd);
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 120u);  // the width of CERTYQR->haslo
    EXPECT_EQ(a.find("Tajne"), std::string::npos);
    EXPECT_EQ(b64szyfr(a), pwd);
    EXPECT_EQ(b64szyfr(b + "   "), pwd);  // as read back from a padded field
    std::string changed = a;
    changed[10] = changed[10] == 'A' ? 'B' : 'A';
    EXPECT_EQ(b64szyfr(changed), "");
    EXPECT_EQ(b64szyfr("not ours"), "");
    zel_test::end_run();
}

// A station killed at any change to a file while it makes the folder's key leaves no key file,
// or a whole one: a key file cut short would refuse every password from then on, and one made
// anew would lose those enciphered before.
TEST(SecretCipher, AKeyMadeByAStationKilledMeanwhileIsWholeOrAbsent) {
    zel_test::TempDir dir("zel-secret-kill");
    zel_test::fresh_run();
    _kat_ini(dir.path());
    const std::string key = config_folder_native() + "/ZELKLUCZ.KEY";
    zel_test::KillLoop loop;
    loop.folder = dir.path();
    loop.child = [](int n) {
        zel_test::die_at_file_change(n);
        return b64szyfr(zaszyfrb64("Tajne123")) == "Tajne123";
    };
    loop.check = [&](const zel_test::KillRun& run) {
        SCOPED_TRACE(run.point);
        std::error_code ec;
        if (std::filesystem::exists(key, ec)) {
            EXPECT_EQ(std::filesystem::file_size(key, ec), 32u);
        }
        EXPECT_EQ(b64szyfr(zaszyfrb64("Tajne123")), "Tajne123");
        if (!run.killed) {
            EXPECT_EQ(run.exit_code, 0);
        }
    };
    EXPECT_GE(zel_test::kill_at_every_point(loop), 2);
    zel_test::end_run();
}
