// Tables and helpers of the posting tests: the document, register and book tables of the
// enterprise opened shared, a record reader by field name, and the count of the live records
// of a key.
#pragma once

#include <string>

#include "platform/suite/posting/posting_undo.h"
#include "documents_fixture.h"
#include "platform/db/table.h"
#include "platform/suite/folders.h"

namespace docs_testing {

class PostingTest : public DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        open("NAGLOWEK | POZYCJE | DOKUMENT | KONTRAHE | VAT | SUMY_VAT | VAT_WAL | KSIEGA | OPIS");
        ASSERT_TRUE(
            platform::db::_open_local(platform::suite::config_folder(), "PRZEDS", "przeds"));
        for (const char* a : {"naglowek", "vat", "sumy_vat", "dokument", "kontrahe", "ksiega"})
            area(a).set_order(1);
        area("naglowek").set_order(3);
        set("_wrk_vat", platform::Value(true));
        set("p_vat", platform::Value(true));
        set("sp_vatnapn", platform::Value(1));
        set("sp_vv_zamk", platform::Value(true));
        set("pikoperator", platform::Value("TESTER"));
        platform::suite::load_vat_rates(platform::suite::standard_vat_rates(), 1, "");
        platform::suite::getsetptu_set(platform::Value("ALL"), 3, 0);
    }
    void TearDown() override {
        platform::suite::set_posting_fault({});
        DocsTest::TearDown();
    }
    platform::Value get(const char* alias, const char* field) {
        platform::db::WorkArea& w = area(alias);
        int i = w.field_index(field);
        if (i < 0) throw std::runtime_error(std::string("no field ") + field);
        return w.get(i);
    }
    // Seeks a key in the area's controlling order.
    bool seek(const char* alias, const std::string& key) {
        return area(alias).seek(platform::Value(key));
    }
    // Records not marked deleted whose field holds the value.
    int live(const char* alias, const char* field, const std::string& value) {
        platform::db::WorkArea& w = area(alias);
        platform::db::AreaGuard g(w.number());
        const uint32_t keep = w.recno();
        int i = w.field_index(field), n = 0;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.table().go_to(r);
            if (!w.table().deleted() && w.get(i).as_str() == value) ++n;
        }
        w.go_to(keep);
        return n;
    }
};

}  // namespace docs_testing
