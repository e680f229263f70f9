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

namespace docs_testing {

namespace stdfs = std::filesystem;

struct ProgramEnd {
    int code;
};

inline std::string make_temp(const char* stem) {
    std::string t = (stdfs::temp_directory_path() / (std::string(stem) + "XXXXXX")).string();
    char* p = ::mkdtemp(t.data());
    if (!p) throw std::runtime_error("cannot make a temporary folder");
    return t;
}

// Kept on the heap so that the removal at exit still finds it after static destructors ran.
inline const std::string& template_folder() {
    static const std::string* dir = new std::string([] {
        namespace suite = platform::suite;
        std::string d = make_temp("zel-documents-template-");
        suite::_kat_ini(d);
        suite::create_config_folder();
        for (const char* code : {"0001", "0002"}) {
            suite::NewEnterprise e;
            e.code = code;
            e.name = std::string("Firma ") + code;
            e.skrot = std::string("F") + code;
            e.nip = suite::demo_nip(code[3] == '1' ? 7 : 11);
            e.vat_payer = code[3] == '1';
            suite::add_enterprise(e);
            suite::NewBranch b;
            b.enterprise = code;
            b.code = "1";
            b.name = std::string("Zaklad 1 firmy ") + code;
            b.skrot = "Z1";
            suite::add_branch(b);
            suite::add_warehouse(code, "1", 1, "Magazyn 1");
            suite::add_document_kinds(code, "1", suite::standard_document_kinds());
        }
        suite::NewBranch b2;
        b2.enterprise = "0001";
        b2.code = "2";
        b2.name = "Zaklad bez dokumentow";
        b2.skrot = "Z2";
        suite::add_branch(b2);
        platform::db::areas().close_all();
        std::atexit([] {
            std::error_code ec;
            stdfs::remove_all(template_folder(), ec);
        });
        return d;
    }());
    return *dir;
}

class DocsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string& tpl = template_folder();
        dir = make_temp("zel-documents-");
        stdfs::copy(tpl, dir, stdfs::copy_options::recursive);
        platform::db::areas().close_all();
        platform::memvar::reset_all();
        platform::term::reset_keyboard();
        platform::term::install_virtual();
        platform::term::k_zmien_palete();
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
        platform::db::areas().close_all();
        platform::memvar::reset_all();
        platform::term::reset_keyboard();
        std::error_code ec;
        stdfs::remove_all(dir, ec);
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
    void set(const char* name, platform::Value v) {
        platform::memvar::declare_public(name) = std::move(v);
    }
    platform::term::VirtualBackend& keys() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }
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
