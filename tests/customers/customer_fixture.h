// The customer register on a throw-away enterprise folder: KONTRAHE open under kontrahe, a
// helper that appends a customer, and the virtual console's key scripts.
#pragma once

#include <filesystem>
#include <string>

#include "customers/customers.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/platform/suite/enterprise_fixture.h"

namespace customers_test {

class CustomerTest : public suite_test::EnterpriseTest {
  protected:
    void SetUp() override {
        EnterpriseTest::SetUp();
        work_in_test_folder();
        open("KONTRAHE");
        platform::memvar::assign("p_query", platform::Value(1));
        customers::set_ktora_grupa("");
    }
    void TearDown() override {
        if (!previous_folder.empty()) std::filesystem::current_path(previous_folder);
        EnterpriseTest::TearDown();
    }
    // Marker files, work files and reports of the register go to the working folder: each
    // test works in its own.
    void work_in_test_folder() {
        previous_folder = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    std::filesystem::path previous_folder;
    struct Customer {
        int code = 1;
        std::string skrot, nazwa;
        bool regular = true;
        std::string nip, numer;
        double imp_status = 0;
        int blokada = 0;
    };
    uint32_t customer(const Customer& c) {
        return add("KONTRAHE",
                   {{"przeds", platform::Value("0001")},
                    {"kontrahent", platform::Value(platform::padl(std::to_string(c.code), 6))},
                    {"skrot", platform::Value(c.skrot)},
                    {"nazwa", platform::Value(c.nazwa)},
                    {"wybrany", platform::Value(c.regular)},
                    {"grupa", platform::Value("1")},
                    {"dostawca", platform::Value(" 1")},
                    {"nip", platform::Value(c.nip)},
                    {"numer", platform::Value(c.numer)},
                    {"miasto", platform::Value("Krakow")},
                    {"ulica", platform::Value("Dluga")},
                    {"imp_status", platform::Value(c.imp_status)},
                    {"blokada", platform::Value(c.blokada)}});
    }
    uint32_t customer(int code, const char* skrot, const char* nazwa, bool regular = true) {
        return customer(Customer{code, skrot, nazwa, regular, "", "", 0, 0});
    }
    std::string text(const char* f) { return platform::rtrim(field("kontrahe", f).as_str()); }
    void go(uint32_t rec) {
        area("kontrahe").go_to(rec);
        platform::db::areas().select_area(area("kontrahe").number());
    }
    // The customer of a code (the work area stands on it); false when there is none.
    bool find(int code) {
        platform::db::WorkArea& w = area("kontrahe");
        platform::db::areas().select_area(w.number());
        w.set_order(1);
        return w.seek(platform::Value("0001" + platform::padl(std::to_string(code), 6)));
    }
    size_t count() {
        platform::db::WorkArea& w = area("kontrahe");
        size_t n = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (!w.table().deleted()) ++n;
        }
        return n;
    }
};

}  // namespace customers_test
