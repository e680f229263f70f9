// A data folder of enterprise 0001, branch "1" with the start-up tables open and the register of
// VAT-exemption reasons as a new data folder has it (the table, no record), the question level
// 1, and helpers that put reasons, document kinds, headers and items in place.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/raport.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/term/keys.h"
#include "tax/exemption/exemption.h"
#include "tax/tax.h"
#include "tests/app/data_fixture.h"

namespace zwol_testing {

using namespace platform;
using namespace platform::term;

struct Reason {
    Reason(std::string k, double p = 0, std::string d = {}, std::string i = {}, double u = 0)
        : key(std::move(k)),
          przepis(p),
          dyrektywa(std::move(d)),
          inna_pods(std::move(i)),
          uzyta(u) {}
    std::string key;  // as stored (six characters)
    double przepis;
    std::string dyrektywa, inna_pods;
    double uzyta;
};

class ZwolTest : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        memvar::declare_public("p_query") = Value(1);
    }

    db::WorkArea& area(const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    template <class F>
    uint32_t append(const char* alias, F fill) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        EXPECT_TRUE(db::_appe_blan());
        fill(w);
        db::_db_unlock(0);
        return w.recno();
    }
    // Puts reasons into the register (opened for the call when it is not open).
    void reasons(const std::vector<Reason>& rows) {
        const bool opened = !db::_test_open("PRZ_ZWOL");
        if (opened) {
            ASSERT_TRUE(db::_open_set("PRZ_ZWOL", "S"));
        }
        for (const Reason& r : rows)
            append("prz_zwol", [&](db::WorkArea& w) {
                db::put_field(w, "prz_zwol", Value(r.key));
                db::put_field(w, "przepis", Value(r.przepis));
                db::put_field(w, "dyrektywa", Value(r.dyrektywa));
                db::put_field(w, "inna_pods", Value(r.inna_pods));
                db::put_field(w, "uzyta", Value(r.uzyta));
            });
        if (opened) db::_close_set("PRZ_ZWOL");
    }
    // The register's records in key order (deleted ones left out).
    std::vector<Reason> stored() {
        const bool opened = !db::_test_open("PRZ_ZWOL");
        if (opened) {
            EXPECT_TRUE(db::_open_set("PRZ_ZWOL", "S"));
        }
        std::vector<Reason> out;
        db::WorkArea& w = area("prz_zwol");
        db::KeepArea keep(&w);
        w.set_order(1);
        for (w.go_top(); !w.eof(); w.skip(1)) {
            if (w.table().deleted()) continue;
            out.push_back({db::field_text(w, "prz_zwol"), db::field_num(w, "przepis"),
                           rtrim(db::field_text(w, "dyrektywa")),
                           rtrim(db::field_text(w, "inna_pods")), db::field_num(w, "uzyta")});
        }
        if (opened) db::_close_set("PRZ_ZWOL");
        return out;
    }
    std::optional<Reason> find(const std::vector<Reason>& rows, const std::string& key) {
        for (const Reason& r : rows)
            if (r.key == key) return r;
        return std::nullopt;
    }
    std::string event_log() {
        std::ifstream in(fs::event_log_path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace zwol_testing
