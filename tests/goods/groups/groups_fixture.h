// A data folder with enterprise 0001 and branch "1" whose group, membership, price-list,
// account and goods-card tables are open as the group register opens them, and helpers that
// write their records the way the program does (a locked append per record).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "goods/goods.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/locks.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/operators.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/keys.h"
#include "platform/toolkit/print_dev.h"
#include "tests/app/data_fixture.h"
#include "tests/support/table_checks.h"

namespace groups_testing {

using platform::Value;
namespace db = platform::db;
namespace memvar = platform::memvar;

// The tables open_tables() opens, given as one "|"-separated list. area() throws for an alias that
// is neither here nor opened by the test itself.
inline const char* kSet = "GRUPY|MATGRUPY|CENNIK|CEN_TOW|GRKONTA|MATKONTA|STAN_MAG";

// A group number as the tables hold it, five characters wide. Fields, seek keys and expected
// values all use this text, so a bare "1" would not equal the stored number.
inline std::string nr(double n) {
    return platform::str(n, 5, 0);
}
// A goods code as the tables hold it (13 characters).
inline std::string padr_code(const std::string& code) {
    return platform::padr(code, 13);
}

class GroupsTest : public app_testing::DataFolderTest {
  protected:
    // A derived fixture must call this before it adds records, because append() needs the tables
    // that are opened on the last line here.
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        set("pik_data", Value(platform::make_date(2024, 3, 15)));
        set("p_query", Value(1.0));
        set("sp_ceny", Value(false));
        set("p_fk", Value(true));
        set("_wrk_fk", Value(true));
        set("sp_upust", Value(2.0));
        platform::suite::set_no_operator_control();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        // Waits of milliseconds keep a test that meets a held lock short, such as the one where
        // another descriptor holds an account row.
        db::set_lock_policy({std::chrono::milliseconds(60), std::chrono::milliseconds(5), {}});
        // The generators keep their settings files in the report folder: the test's own folder
        // (the process's own is given back when the test ends).
        platform::tk::set_report_folder(dir);
        open_tables();
    }

    // A failed ASSERT leaves only this function. A derived SetUp would still go on to its first
    // record, where area() throws for the table that is not open.
    void open_tables() { ASSERT_TRUE(db::_open_set(kSet, "")); }

    // Calling it again for the same name gives the variable a new value, which tests use to change
    // a setting halfway.
    static void set(const char* name, const Value& v) { memvar::declare_public(name) = v; }

    db::WorkArea& area(const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }

    // A locked append with the fields given, released at once.
    uint32_t append(const char* alias, const std::vector<std::pair<const char*, Value>>& fields) {
        db::WorkArea& w = area(alias);
        // The append and the unlock take no table argument and work on the selected area, so the
        // target table has to be selected around both.
        db::AreaGuard sel(w.number());
        // EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(db::_appe_blan());
        for (const auto& [f, v] : fields) db::put_field(w, f, v);
        const uint32_t rec = w.recno();
        db::_db_unlock(0);
        return rec;
    }

    // Writes the row directly, without looking for a group that already has the number. Passing
    // zaklad "2" makes a group of another branch, which the printout of branch "1" must leave out.
    uint32_t add_group(double n, const std::string& name, double upust = 0,
                       const std::string& przeds = "0001", const std::string& zaklad = "1") {
        return append("grupy", {{"przeds", Value(przeds)},
                                {"zaklad", Value(zaklad)},
                                {"grupa", Value(nr(n))},
                                {"nazwa", Value(name)},
                                {"upust", Value(upust)}});
    }
    // Neither the group nor a goods card has to exist. The code may be given short, but reading it
    // back needs padr_code() for a match.
    uint32_t add_member(double n, const std::string& material, const std::string& zaklad = "1") {
        return append("matgrupy", {{"przeds", Value("0001")},
                                   {"zaklad", Value(zaklad)},
                                   {"grupa", Value(nr(n))},
                                   {"material", Value(material)}});
    }
    // Cards of one code differ by magazyn, so two calls with "A" give a code with several cards.
    // Without nazwa the name is built from the code: "C" becomes "Towar C".
    uint32_t add_card(const std::string& material, double magazyn, double cena = 0,
                      const std::string& nazwa = "", const std::string& vat = "A") {
        return append("stan_mag",
                      {{"przeds", Value("0001")},
                       {"zaklad", Value("1")},
                       {"filt", Value("11")},
                       {"material", Value(material)},
                       {"magazyn", Value(magazyn)},
                       {"cena", Value(cena)},
                       {"nazwa_mat", Value(nazwa.empty() ? "Towar " + material : nazwa)},
                       {"vat_symbol", Value(vat)}});
    }
    uint32_t add_price_entry(double n, const std::string& cennik = "C1") {
        return append("cen_tow", {{"zaklad", Value("1")},
                                  {"cennik", Value(cennik)},
                                  {"czy_grupa", Value("G")},
                                  {"grupa", Value(nr(n))}});
    }
    // The alias chooses between tables with the same fields; for "grkonta" klucz is nr() of the
    // group. The default year agrees with the pik_data date from SetUp, so a row given "2023"
    // stays out of the printout.
    uint32_t add_account(const char* alias, const std::string& klucz, const std::string& konto,
                         const std::string& operacja = "s", double kod = 1,
                         const std::string& rok = "2024", const std::string& strona = "w",
                         double procent = 100) {
        return append(alias, {{"przeds", Value("0001")},
                              {"zaklad", Value("1")},
                              {"rok", Value(rok)},
                              {"klucz", Value(klucz)},
                              {"konto", Value(konto)},
                              {"operacja", Value(operacja)},
                              {"strona", Value(strona)},
                              {"procent", Value(procent)},
                              {"kod_kwoty", Value(kod)}});
    }

    // Positions GRUPY on the group of the branch with the number.
    void go_group(double n) {
        db::WorkArea& g = area("grupy");
        // The key joins enterprise "0001", branch "1" and the five-character number without
        // separators. Order 2 stays selected after the call.
        g.set_order(2);
        ASSERT_TRUE(g.seek(Value("00011" + nr(n)))) << n;
    }

    // A field of every live record of a table, in record order (with a filter on another field).
    std::vector<std::string> column(const char* alias, const char* field,
                                    const char* where = nullptr, const std::string& is = {}) {
        db::WorkArea& w = area(alias);
        // Taken before the order is changed, so the caller gets back its own order and record and
        // can call this in the middle of a walk.
        db::KeepArea keep(&w);
        w.set_order(0);
        std::vector<std::string> out;
        for (w.go_top(); !w.eof(); w.skip()) {
            // Deleted records are passed over here because the walk may meet them unless
            // db::set_deleted(true) is in force.
            if (w.table().deleted()) continue;
            // The whole field text is compared, padding included, so the value must have the full
            // field width: nr(1) for grupa, padr_code("A") for material.
            if (where && db::field_text(w, where) != is) continue;
            out.push_back(db::field_text(w, field));
        }
        // With no matching record the list is empty, which is how tests prove that a row has gone.
        return out;
    }

    void expect_tags_agree(const char* alias) { zel_test::expect_tags_agree(area(alias)); }
};

}  // namespace groups_testing
