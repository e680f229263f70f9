// A throw-away configuration folder with the enterprise 0001 (every shared table, empty) and its
// branch "1", made once per test binary by the suite's creation routines and copied for every
// test; the virtual console.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace suite_test {

namespace stdfs = std::filesystem;

// Enterprise 0001 (every shared table, empty) and its branch "1", made once per test binary.
inline void build_data_folder(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    platform::db::areas().close_all();
}

class EnterpriseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-suite-template", build_data_folder), "zel-suite");
        dir = folder->path();
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::memvar::declare_public("pikconfig") = platform::Value("TK_RW");
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
    }
    void TearDown() override {
        zel_test::end_run();
        folder.reset();
    }
    void open(const char* names) { ASSERT_TRUE(platform::db::_open_set(names, "")) << names; }
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends a record of fields given by name to a table (opened when it is not).
    uint32_t add(const char* alias,
                 std::initializer_list<std::pair<const char*, platform::Value>> fields) {
        if (!platform::db::areas().find(alias)) open(alias);
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) {
            int i = w.field_index(name);
            if (i < 0) throw std::runtime_error(std::string("no field ") + name);
            w.put(i, value);
        }
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    platform::Value field(const char* alias, const char* name) {
        platform::db::WorkArea& w = area(alias);
        return w.get(w.field_index(name));
    }
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
};

// The screen's text (UTF-8) at the moment the script reaches the action.
struct ScreenShot {
    std::string text;
    std::function<void()> take() {
        return [this] { text = platform::term::screen_text(); };
    }
};

}  // namespace suite_test
