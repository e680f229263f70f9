// A throw-away configuration folder with two enterprises, made once per test binary by the
// suite's creation routines and copied for every test: 0001 with the branches "1" (the standard
// document kinds) and "2" (no kinds), and 0002 with the branch "1" (the standard kinds). The
// virtual console; the program's end turned into ProgramEnd.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/demo.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"
#include "platform/term/keyboard.h"
#include "platform/term/keys.h"
#include "platform/toolkit/mainmenu.h"
#include "platform/toolkit/params.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace docs_testing {

namespace stdfs = std::filesystem;

struct ProgramEnd {
    int code;
};

// The enterprises 0001 and 0002 with their branches, made once per test binary.
inline void build_data_folder(const std::string& d) {
    namespace suite = platform::suite;
    zel_test::new_config_folder(d);
    for (const char* code : {"0001", "0002"}) {
        const bool first = code[3] == '1';
        zel_test::add_enterprise(code, std::string("Firma ") + code, std::string("F") + code,
                                 first ? 7 : 11, first);
        zel_test::add_branch(code, "1", std::string("Zaklad 1 firmy ") + code, "Z1");
        suite::add_warehouse(code, "1", 1, "Magazyn 1");
        suite::add_document_kinds(code, "1", suite::standard_document_kinds());
    }
    zel_test::add_branch("0001", "2", "Zaklad bez dokumentow", "Z2");
    platform::db::areas().close_all();
}

class DocsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-documents-template", build_data_folder),
            "zel-documents");
        dir = folder->path();
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::tk::set_exit_handler([](int code) { throw ProgramEnd{code}; });
        platform::tk::set_close_all_hook([] { platform::db::areas().close_all(); });
        platform::memvar::declare_public("pikconfig") = platform::Value("TK_RW");
        platform::memvar::declare_public("pik_data") =
            platform::Value(platform::make_date(2024, 3, 15));
        enter("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
    }
    void TearDown() override {
        zel_test::end_run();
        folder.reset();
    }
    void enter(const char* e, const char* b) {
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch(e, b));
        platform::suite::ini_sp(e, b);
    }
    // Opens tables of the enterprise's folder (shared) as the start-up does.
    void open(const char* names) { ASSERT_TRUE(platform::db::_open_set(names, "")) << names; }
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends a record of fields given by name to an open table (the index follows).
    uint32_t add(const char* alias,
                 std::initializer_list<std::pair<const char*, platform::Value>> fields) {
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
    // Changes fields of a record already in an open table (the index follows).
    void change(const char* alias, uint32_t rec,
                std::initializer_list<std::pair<const char*, platform::Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        w.go_to(rec);
        ASSERT_TRUE(w.table().lock_record(rec));
        for (const auto& [name, value] : fields) w.put(w.field_index(name), value);
        w.table().flush_record();
        w.table().unlock_record(rec);
    }
    void set(const char* name, platform::Value v) {
        platform::memvar::declare_public(name) = std::move(v);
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

}  // namespace docs_testing
