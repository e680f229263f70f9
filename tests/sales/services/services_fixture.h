// The data folder of the sales services' tests: enterprise 0001, branch "1", the document
// kinds, the document tables opened as the editor has them, and the editor's variables.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/suite/vat_rates.h"
#include "sales/sales.h"
#include "tests/app/data_fixture.h"

namespace services_testing {

using namespace platform;

// The helpers work on tables that are already open, so a test calls open() or builds the work
// table before it adds or reads records. num() and text() move the record pointer of the area they
// read and leave it there.
class ServicesTest : public app_testing::DataFolderTest {
  public:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        suite::load_vat_rates(suite::standard_vat_rates(), 1, "");
        set("p_przds", Value("0001"));
        set("p_zkld", Value("1"));
        set("_czy_vat", Value(true));
        set("p_vat", Value(true));
        set("sp_ceny", Value(true));
        set("p_query", Value(1));
    }
    void set(const char* name, Value v) { memvar::declare_public(name) = std::move(v); }
    // Throws instead of asserting, because the framework's ASSERT macros can't be used in a
    // function that returns a value.
    db::WorkArea& area(const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // A failed ASSERT returns from this helper, not from the test that called it; the next area()
    // on the missing alias then throws.
    void open(const char* names) { ASSERT_TRUE(db::_open_set(names, "")) << names; }
    using Fields = std::vector<std::pair<const char*, Value>>;
    uint32_t add(const char* alias, std::initializer_list<std::pair<const char*, Value>> fields) {
        return add(alias, Fields(fields));
    }
    // _appe_blan and _db_unlock take no area, so the guard is set on the target area for them. The
    // record is flushed before the unlock, so that another process can't get the lock ahead of the
    // data. The pointer stays on the new record.
    uint32_t add(const char* alias, const Fields& fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        if (!db::_appe_blan()) throw std::runtime_error("append refused");
        for (const auto& [name, value] : fields) db::put_field(w, name, value);
        w.table().flush_record();
        db::_db_unlock(0);
        return w.recno();
    }
    // A stored item of the branch's document odn, numbered nr, of the goods mat in warehouse 1,
    // with further fields.
    uint32_t stored_item(const char* odn, int nr, const char* mat, Fields more = {}) {
        Fields f = {{"przeds", Value("0001")}, {"zaklad", Value("1")},
                    {"odnosnik", Value(odn)},  {"nr_poz", Value(str(nr, 5))},
                    {"material", Value(mat)},  {"magazyn", Value(1)}};
        // Fields are written in list order, so one repeated in more replaces the default: a
        // magazyn of 2 is written after the 1 and stays.
        f.insert(f.end(), more.begin(), more.end());
        return add("pozycje", f);
    }
    // A line of the work table.
    uint32_t line(std::initializer_list<std::pair<const char*, Value>> fields) {
        return add("tymczas", fields);
    }
    double num(const char* alias, uint32_t rec, const char* field) {
        db::WorkArea& w = area(alias);
        w.go_to(rec);
        return db::field_num(w, field);
    }
    std::string text(const char* alias, uint32_t rec, const char* field) {
        db::WorkArea& w = area(alias);
        w.go_to(rec);
        return db::field_text(w, field);
    }
};

}  // namespace services_testing
