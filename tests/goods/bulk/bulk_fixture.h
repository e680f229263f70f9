// A throw-away data folder with the enterprise 0001 and its branches "1" and "2", the goods
// tables open as the goods register opens them (STAN_MAG, JM, GRUPY, MATGRUPY), the home rates
// in force and the virtual console. Goods cards and analytic records are written as the goods
// card leaves them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"
#include "platform/suite/operators.h"
#include "platform/suite/params.h"
#include "platform/suite/startup.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/backend.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "platform/toolkit/params.h"
#include "platform/toolkit/print_dev.h"
#include "tests/support/config_folder.h"
#include "tests/support/data_folder.h"

namespace bulk_testing {

using platform::Value;

inline void build_folder(const std::string& d) {
    zel_test::build_one_branch_folder(d);
    zel_test::add_branch("0001", "2", "Zaklad 2", "Z2");
    platform::suite::add_warehouse("0001", "1", 1, "Magazyn 1");
    platform::suite::add_warehouse("0001", "1", 2, "Magazyn 2");
    platform::db::areas().close_all();
}

// A goods card (or, with filt "0 ", an analytic record).
struct Card {
    const char* material;
    int magazyn = 1;
    const char* vat = "S";
    bool brutto = false;
    double c1 = 0, c2 = 0, c3 = 0;
    const char* zaklad = "1";
    const char* filt = "11";
    const char* gtu = "  ";
};

class BulkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::make_unique<zel_test::FolderCopy>(
            zel_test::template_folder("zel-bulk-template", build_folder), "zel-bulk");
        dir = folder->path();
        zel_test::fresh_run();
        platform::tk::pikedycja(true);
        platform::suite::_kat_ini(dir);
        platform::tk::set_report_folder(dir);
        platform::memvar::declare_public("pik_data") = Value(platform::make_date(2024, 3, 15));
        ASSERT_TRUE(platform::suite::set_enterprise_and_branch("0001", "1"));
        platform::suite::ini_sp("0001", "1");
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        open();
        set("sp_ceny", Value(true));
        set("sp_stawki", Value(false));  // the gross share rounded: 23 % is 18.70
    }
    void TearDown() override {
        zel_test::end_run();
        platform::tk::set_report_folder("");
        folder.reset();
    }
    void open() { ASSERT_TRUE(platform::db::_open_set("STAN_MAG|JM|GRUPY|MATGRUPY", "")); }
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    void set(const char* name, Value v) { platform::memvar::declare_public(name) = std::move(v); }
    uint32_t card(const Card& c) {
        platform::db::WorkArea& w = area("stan_mag");
        platform::db::AreaGuard g(w.number());
        if (!w.append_blank()) throw std::runtime_error("append refused");
        auto put = [&](const char* f, Value v) { platform::db::put_field(w, f, std::move(v)); };
        put("przeds", Value("0001"));
        put("zaklad", Value(c.zaklad));
        put("filt", Value(c.filt));
        put("material", Value(c.material));
        put("magazyn", Value(c.magazyn, 3, 0));
        put("nazwa_mat", Value(std::string("Towar ") + c.material));
        put("grupa", Value("t"));
        put("vat_symbol", Value(c.vat));
        put("czy_brut", Value(c.brutto));
        put("cena1", Value(c.c1, 13, 2));
        put("cena2", Value(c.c2, 13, 2));
        put("cena3", Value(c.c3, 13, 2));
        put("oz_tow_gtu", Value(c.gtu));
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    // Gives the records the change marks of another module's earlier pass (imp_status 7,
    // stat_kwar "X"), so that a run that writes them is seen to set its own.
    void stamp_change_marks(std::initializer_list<uint32_t> records) {
        platform::db::WorkArea& w = area("stan_mag");
        for (uint32_t r : records) {
            platform::db::AreaGuard g(w.number());
            w.go_to(r);
            if (!platform::db::_rec_lock()) throw std::runtime_error("lock refused");
            platform::db::put_field(w, "imp_status", Value(7));
            platform::db::put_field(w, "stat_kwar", Value("X"));
            w.table().flush_record();
            platform::db::_db_unlock(0);
        }
    }
    Value field(uint32_t recno, const char* name) {
        platform::db::WorkArea& w = area("stan_mag");
        platform::db::KeepArea keep(&w, platform::db::KeepArea::kRecord);
        w.go_to(recno);
        return platform::db::field_value(w, name);
    }
    double num(uint32_t recno, const char* name) { return field(recno, name).as_num(); }
    std::string text(uint32_t recno, const char* name) { return field(recno, name).as_str(); }
    // Answers the message box that shows `text` with Enter, keeping its screen in shot. A wait
    // for a key before the box shows gets a blank. With `leave`, Esc follows the Enter: the
    // generator's screen, back after the run, is left; `then` scripts the keys after the Enter
    // otherwise.
    void answer_message(const std::string& text, std::string* shot, bool leave = false,
                        std::function<void()> then = nullptr) {
        auto await = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = await;
        *await = [this, text, shot, self, leave, then] {
            const std::string screen = platform::term::screen_text();
            if (screen.find(text) != std::string::npos) {
                if (shot) *shot = screen;
                vb().key(platform::term::K_ENTER);
                if (leave) vb().key(platform::term::K_ESC);
                if (then) then();
                return;
            }
            if (auto again = self.lock()) vb().key(' ').action(*again);
        };
        awaiters_.push_back(await);
        vb().action(*await);
    }
    platform::term::VirtualBackend& vb() {
        return static_cast<platform::term::VirtualBackend&>(platform::term::backend());
    }

    std::unique_ptr<zel_test::FolderCopy> folder;
    std::string dir;
    std::vector<std::shared_ptr<std::function<void()>>> awaiters_;
};

}  // namespace bulk_testing
