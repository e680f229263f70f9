// A throw-away configuration folder with one enterprise ("0001") and branch ("1"), two
// warehouses and the standard document kinds, made once by the suite's creation routines and
// copied for every test; the virtual console and the memory variables are fresh for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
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
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"
#include "tests/support/process_place.h"

namespace app_testing {

namespace stdfs = std::filesystem;

// Enterprise 0001 with its branch "1", the warehouses 1 and 12 and the standard document kinds,
// made once per test binary.
inline void build_data_folder(const std::string& d) {
    zel_test::new_config_folder(d);
    zel_test::add_enterprise("0001", "Firma Testowa", "TEST", 7);
    zel_test::add_branch("0001", "1", "Zaklad 1", "Z1");
    platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    platform::suite::add_warehouse("0001", "1", 12, "Magazyn 12");
    platform::suite::add_document_kinds("0001", "1", platform::suite::standard_document_kinds());
    platform::db::areas().close_all();
}

class DataFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        place = std::make_unique<zel_test::KeepProcessPlace>();
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-app-template", build_data_folder), "zel-app");
        dir = folder->path();
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        ::setenv("ZEL_PRZEDS", "0001", 1);
        ::setenv("ZEL_ZAKLAD", "1", 1);
    }
    void TearDown() override {
        zel_test::end_run();
        place.reset();
        folder.reset();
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

    std::unique_ptr<zel_test::KeepProcessPlace> place;
    std::unique_ptr<zel_test::FolderCopy> folder;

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
