// A data folder of enterprise 0001, branch "1", with the price-list tables, the goods groups,
// their members and the stock records open in shared mode, as the program opens them, and
// helpers that write the records a case needs.
#pragma once

#include <unistd.h>

#include <string>

#include "goods/pricelists/pricelists.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/current.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"

namespace pricelist_testing {

using app_testing::ScreenShot;

// A derived fixture calls this SetUp before its own records, because the writing helpers find
// their tables among the open work areas and throw when one is missing. The helpers do not check
// that related records exist, so a case can build a list entry with no matching card or group.
class PriceListTest : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        // The lock list of a number change lives in the current folder.
        old_cwd_ = std::filesystem::current_path();
        // The current folder belongs to the whole process, so the old one is saved first and put
        // back in TearDown.
        std::filesystem::current_path(dir);
        // The call hands back the earlier setting, which TearDown restores for the next test.
        was_deleted_ = platform::db::set_deleted(true);
        open_all();
        set("p_query", platform::Value(2));
    }
    // Undoes SetUp in reverse, with the base class last, so the process has left the data folder
    // before the base cleans up.
    void TearDown() override {
        platform::db::set_deleted(was_deleted_);
        std::filesystem::current_path(old_cwd_);
        DataFolderTest::TearDown();
    }
    void open_all() {
        // One S for each of the six names. A fatal failure here leaves only open_all, but
        // googletest then skips the test body.
        ASSERT_TRUE(
            platform::db::_open_set("CENNIK|CEN_TOW|CENKONTR|GRUPY|MATGRUPY|STAN_MAG", "SSSSSS"));
    }
    // May be called again for the same name within a case; the later value replaces the earlier
    // one.
    void set(const char* name, platform::Value v) {
        platform::memvar::declare_public(name) = std::move(v);
    }
    // Throws with the alias in the message instead of returning null, so callers can use the
    // reference unchecked.
    platform::db::WorkArea& area(const char* alias) {
        platform::db::WorkArea* w = platform::db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends one record and returns its number. Fields not listed stay as the blank append left
    // them.
    uint32_t add(const char* alias,
                 std::initializer_list<std::pair<const char*, platform::Value>> fields) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        // Stopping here keeps the values from being written over whichever record is current.
        if (!w.append_blank()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) platform::db::put_field(w, name, value);
        // The record is written out before the locks are released, since the tables are open in
        // shared mode.
        w.table().flush_record();
        platform::db::_db_unlock(0);
        return w.recno();
    }
    // Takes the number from the program's own function, so written keys have the form the checks
    // search for.
    static std::string nr(int n) { return goods::pricelists::list_number(n); }
    uint32_t list(int n, const std::string& nazwa) {
        return add("cennik", {{"zaklad", platform::Value(platform::suite::zaklad())},
                              {"cennik", platform::Value(nr(n))},
                              {"nazwa", platform::Value(nazwa)}});
    }
    // The blank czy_grupa marks a goods entry, against "G" in group_entry. For example,
    // goods_entry(1, "A", 1, 10, 5) stores magazyn 1, cena 10.00 and cena_sp 5.00; cena 0 stands
    // for an entry kept without the lot price.
    uint32_t goods_entry(int n, const std::string& material, double magazyn, double cena,
                         double cena_sp, bool brutto = false) {
        return add("cen_tow", {{"zaklad", platform::Value(platform::suite::zaklad())},
                               {"cennik", platform::Value(nr(n))},
                               {"czy_grupa", platform::Value(" ")},
                               {"material", platform::Value(material)},
                               {"magazyn", platform::Value(magazyn, 3, 0)},
                               {"cena", platform::Value(cena, 13, 2)},
                               {"cena_sp", platform::Value(cena_sp, 13, 2)},
                               {"czy_brut", platform::Value(brutto)}});
    }
    // The group's name goes into the material field, and magazyn and cena are left blank. The
    // group code is right-aligned to five characters, so "1" becomes four spaces and "1".
    uint32_t group_entry(int n, const std::string& grupa, const std::string& nazwa, double cena_sp,
                         bool brutto = false) {
        return add("cen_tow", {{"zaklad", platform::Value(platform::suite::zaklad())},
                               {"cennik", platform::Value(nr(n))},
                               {"czy_grupa", platform::Value("G")},
                               {"grupa", platform::Value(platform::padl(grupa, 5))},
                               {"material", platform::Value(nazwa)},
                               {"cena_sp", platform::Value(cena_sp, 13, 2)},
                               {"czy_brut", platform::Value(brutto)}});
    }
    // The branch is the literal "1" here but suite::zaklad() in the list records, so the two agree
    // only while the entered branch is "1".
    void group(const std::string& grupa, const std::string& nazwa) {
        add("grupy", {{"przeds", platform::Value("0001")},
                      {"zaklad", platform::Value("1")},
                      {"grupa", platform::Value(platform::padl(grupa, 5))},
                      {"nazwa", platform::Value(nazwa)}});
    }
    // One record per pair: an item in two groups takes two calls. The code is padded as in
    // group(), so the two records match.
    void member(const std::string& material, const std::string& grupa) {
        add("matgrupy", {{"przeds", platform::Value("0001")},
                         {"zaklad", platform::Value("1")},
                         {"grupa", platform::Value(platform::padl(grupa, 5))},
                         {"material", platform::Value(material)}});
    }
    uint32_t assign(const std::string& kontrahent, int n, double upust = 0,
                    const std::string& skrot = "KLIENT") {
        return add("cenkontr", {{"zaklad", platform::Value(platform::suite::zaklad())},
                                {"cennik", platform::Value(nr(n))},
                                {"kontrahent", platform::Value(kontrahent)},
                                {"skrot", platform::Value(skrot)},
                                {"upust", platform::Value(upust, 5, 2)}});
    }
    // magazyn and cena have the same width and decimals as in goods_entry, so card("A", 1, 10)
    // describes the same lot as goods_entry(1, "A", 1, 10, 5).
    uint32_t card(const std::string& material, double magazyn, double cena) {
        return add("stan_mag", {{"przeds", platform::Value("0001")},
                                {"zaklad", platform::Value("1")},
                                {"filt", platform::Value("11")},
                                {"material", platform::Value(material)},
                                {"magazyn", platform::Value(magazyn, 3, 0)},
                                {"cena", platform::Value(cena, 13, 2)}});
    }
    // Every value of a field over the table's records not deleted, in record order.
    std::vector<std::string> column(const char* alias, const char* field) {
        platform::db::WorkArea& w = area(alias);
        std::vector<std::string> out;
        // Record numbers start at 1, and an empty table gives an empty vector. The walk moves the
        // area's record position and does not put it back.
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            // Tested for each record, as going to a record by number can land on a deleted one.
            if (!w.table().deleted()) out.push_back(platform::db::field_text(w, field));
        }
        return out;
    }

  private:
    std::filesystem::path old_cwd_;
    bool was_deleted_ = false;
};

}  // namespace pricelist_testing
