// A data folder with the Pepsi order register made in its Pepsi folder and open as the order
// register opens it, with the customer and goods registers beside it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "exchange/pepsi/pepsi.h"
#include "platform/core/dates.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/fs/paths.h"
#include "platform/suite/vat_rates.h"
#include "platform/term/console.h"
#include "tests/app/data_fixture.h"

namespace pepsi_testing {

namespace db = platform::db;
using platform::Value;

// Each test starts with the register's three tables and the customer and goods tables open under
// aliases, which the helpers look up through w(). A test that runs code opening the register
// itself closes the three tables first and calls open_register() again before looking at the
// result. The ASSERT macros in the helpers leave only the helper, so a caller goes on after a
// failure unless it checks for one.
class PepsiTest : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        platform::memvar::assign("sp_psi_mag", Value(12));
        // The tests count on this start: the first two orders read get the numbers 1 and 2.
        platform::memvar::assign("sp_psi_odn", Value("     0"));
        // Fills folder_, which open_register() needs, so it has to come first.
        ASSERT_TRUE(exchange::pepsi::psi_kat_zrob(folder_));
        open_register();
    }
    void open_register() {
        for (const char* t : {"psi_nagl", "psi_poz", "psi_kont"})
            ASSERT_TRUE(db::_open_local(platform::fs::map_path(folder_), t, t, "S"))
                << t << ": " << db::last_table_error();
        ASSERT_TRUE(db::_open_set("KONTRAHE | STAN_MAG", ""));
    }
    // A missing alias throws, so the test fails with the alias named instead of using a null
    // pointer.
    db::WorkArea& w(const char* alias) {
        db::WorkArea* a = db::areas().find(alias);
        if (!a) throw std::runtime_error(std::string("not open: ") + alias);
        return *a;
    }
    // The records of a table not deleted, each as the trimmed texts of the fields asked for.
    std::vector<std::vector<std::string>> rows(const char* alias,
                                               const std::vector<std::string>& fields) {
        db::WorkArea& a = w(alias);
        db::KeepArea keep(&a);
        // Order 0 walks the records as they lie in the table, not by key: with the first of two
        // orders renumbered to 3, the rows come out as 3, 2.
        a.set_order(0);
        std::vector<std::vector<std::string>> out;
        for (a.go_top(); !a.eof(); a.skip(1)) {
            if (a.table().deleted()) continue;
            std::vector<std::string> r;
            for (const auto& f : fields) {
                const Value v = db::field_value(a, f);
                // Numbers get two decimals, so order number 1002 is expected as "1002.00"; dates
                // come as yyyymmdd.
                r.push_back(v.is_char()   ? platform::alltrim(v.str())
                            : v.is_num()  ? platform::alltrim(platform::str(v.num(), 12, 2))
                            : v.is_log()  ? (v.log() ? "T" : "F")
                            : v.is_date() ? platform::dtos(v.date())
                                          : "?");
            }
            out.push_back(r);
        }
        return out;
    }
    // With no fields asked for, each undeleted record still gives one empty row.
    size_t count(const char* alias) { return rows(alias, {}).size(); }
    // An order file in the orders folder, its lines ended by CR LF.
    std::string order_file(const std::string& name, const std::vector<std::string>& lines) {
        const std::string path = dir + "/" + name;
        // Binary mode keeps the CR LF written below from being translated again on platforms that
        // expand LF.
        std::ofstream out(path, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
        return path;
    }
    // A customer of the enterprise.
    void add_customer(const std::string& code, const std::string& skrot, const std::string& numer,
                      const std::string& nazwa = "Sklep", const std::string& ulica = "Polna 1") {
        db::WorkArea& k = w("kontrahe");
        // The append and the unlock name no table; they work on the area selected here.
        db::AreaGuard g(k.number());
        ASSERT_TRUE(db::_appe_blan());
        db::put_field(k, "przeds", Value("0001"));
        // Padded on the left to six places: "457" is stored as "   457", the form the picker is
        // called with.
        db::put_field(k, "kontrahent", Value(platform::padl(code, 6)));
        db::put_field(k, "skrot", Value(skrot));
        db::put_field(k, "numer", Value(numer));
        db::put_field(k, "nazwa", Value(nazwa));
        db::put_field(k, "kod", Value("00950"));
        db::put_field(k, "miasto", Value("Warszawa"));
        db::put_field(k, "ulica", Value(ulica));
        db::put_field(k, "tel", Value("221234567"));
        db::put_field(k, "czy_vat", Value(true));
        db::_db_unlock(0);
    }

    std::string folder_;
};

}  // namespace pepsi_testing
