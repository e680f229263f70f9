// The warehouse document routines on a throw-away enterprise 0001 / branch 1 with the standard
// document kinds: the start-up's tables open and baza_dok built, helpers that add headers and
// items of documents.
#pragma once

#include <string>

#include "documents/doc_kinds.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/suite/schema.h"
#include "tests/documents/documents_fixture.h"
#include "warehouse/warehouse.h"

namespace warehouse_testing {

using namespace platform;
using docs_testing::ScreenShot;

class WarehouseTest : public docs_testing::DocsTest {
  protected:
    void SetUp() override {
        DocsTest::SetUp();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        ASSERT_TRUE(documents::przep_dok());
        if (!db::areas().find("stan_mag")) open("STAN_MAG");
        set("p_query", Value(1));
    }
    static std::string odn(int n) { return padl(std::to_string(n), 6); }
    // A header of kind dokument with number text nr naming the other document (kind, number).
    uint32_t header(int n, const char* dokument, const char* nr, const char* dok_obcego = "   ",
                    const char* nr_obcego = "") {
        return add("naglowek", {{"przeds", Value("0001")},
                                {"zaklad", Value("1")},
                                {"odnosnik", Value(odn(n))},
                                {"dokument", Value(dokument)},
                                {"nr_dowodu", Value(nr)},
                                {"data_dok", Value(make_date(2024, 3, 10))},
                                {"dok_obcego", Value(dok_obcego)},
                                {"nr_obcego", Value(nr_obcego)}});
    }
    uint32_t item(int n, int nr, const char* material, double ilosc, double il_analit,
                  double cena = 1, const char* vat = "A") {
        return add("pozycje", {{"przeds", Value("0001")},
                               {"zaklad", Value("1")},
                               {"odnosnik", Value(odn(n))},
                               {"nr_poz", Value(padl(std::to_string(nr), 5))},
                               {"material", Value(material)},
                               {"magazyn", Value(1)},
                               {"ilosc", Value(ilosc)},
                               {"il_analit", Value(il_analit)},
                               {"cena", Value(cena)},
                               {"vat_symbol", Value(vat)}});
    }
    std::string screen() { return term::screen_text(); }
};

}  // namespace warehouse_testing
