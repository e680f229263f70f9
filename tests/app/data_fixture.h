// A throw-away configuration folder with one enterprise ("0001") and branch ("1"), two
// warehouses and the standard document kinds, made once by the suite's creation routines and
// copied for every test; the virtual console and the memory variables are fresh for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/enterprises.h"
#include "platform/suite/folders.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/toolkit/params.h"

namespace app_testing {

namespace stdfs = std::filesystem;

inline std::string make_temp(const char* stem) {
    std::string t = (stdfs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    char* p = ::mkdtemp(t.data());
    if (!p) throw std::runtime_error("cannot make a temporary folder");
    return t;
}

// The folder made once per test binary; each test copies it.
inline const std::string& template_folder() {
    // Held on the heap so that the removal at exit still has the name.
    static std::string* dir = [] {
        auto* d = new std::string(make_temp("zel-app-template-"));
        platform::suite::_kat_ini(*d);
        platform::suite::create_config_folder();
        platform::suite::NewEnterprise e;
        e.code = "0001";
        e.name = "Firma Testowa";
        e.skrot = "TEST";
        e.nip = platform::suite::demo_nip(7);
        platform::suite::add_enterprise(e);
        platform::suite::NewBranch b;
        b.enterprise = "0001";
        b.code = "1";
        b.name = "Zaklad 1";
        b.skrot = "Z1";
        platform::suite::add_branch(b);
        platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
        platform::suite::add_warehouse("0001", "1", 12, "Magazyn 12");
        platform::suite::add_document_kinds("0001", "1",
                                            platform::suite::standard_document_kinds());
        platform::db::areas().close_all();
        std::atexit([] {
            std::error_code ec;
            stdfs::remove_all(*dir, ec);
            delete dir;
        });
        return d;
    }();
    return *dir;
}

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string& tpl = template_folder();
        dir = make_temp("zel-app-");
        stdfs::copy(tpl, dir, stdfs::copy_options::recursive);
        platform::db::areas().close_all();
        platform::memvar::reset_all();
        platform::term::reset_keyboard();
        platform::term::install_virtual();
        platform::term::k_zmien_palete();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        ::setenv("ZEL_PRZEDS", "0001", 1);
        ::setenv("ZEL_ZAKLAD", "1", 1);
    }
    void TearDown() override {
        platform::db::areas().close_all();
        platform::memvar::reset_all();
        platform::term::reset_keyboard();
        std::error_code ec;
        stdfs::remove_all(dir, ec);
    }
    // The enterprise and branch of the run, as the start-up leaves them, with the parameters.
    void enter_branch() {
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
    }
    // The enterprise's data folder (native).
    std::string data_folder() const { return platform::db::przeds_path(); }
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }

  public:
    std::string dir;
};

// The screen's text (UTF-8) at the moment the script reaches the action.
struct ScreenShot {
    std::string text;
    std::function<void()> take() {
        return [this] { text = platform::term::screen_text(); };
    }
};

}  // namespace app_testing
