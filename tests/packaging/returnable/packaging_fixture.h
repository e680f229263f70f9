// The packaging tests' data folder: the stock tests' enterprise 0001, branch "1", with the
// document tables, the journal's writers and the packaging-balance table KNT_OPAK open as a
// sales editor opens them; a packaging card "OP" (goods type "o", VAT "S" 23%) in warehouse 1;
// the counterparty's balance rows read back as short texts.
#pragma once

#include <string>
#include <vector>

#include "packaging/packaging.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/fs/identity.h"
#include "tests/stock/stock_engine_fixture.h"

namespace packaging_testing {

using platform::Value;
namespace db = platform::db;

class PackagingTest : public stock_testing::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(db::_open_set("KNT_OPAK", "S"));
        set("sp_kntopak", Value(true));
        set("_kontrahent", Value(kKontr));
    }
    static constexpr const char* kKontr = "     7";

    // A committed balance row (or a document balance row with odn).
    uint32_t balance(const char* kontr, const char* opak, double cena, double cena_sp, double ilosc,
                     const char* odn = "      ", int mag = 1) {
        return add("knt_opak", {{"zaklad", Value("1")},
                                {"kontrahent", Value(kontr)},
                                {"odnosnik", Value(odn)},
                                {"opakowanie", Value(opak)},
                                {"magazyn", Value(mag)},
                                {"cena", Value(cena)},
                                {"cena_sp", Value(cena_sp)},
                                {"ilosc", Value(ilosc)}});
    }
    // The live rows of KNT_OPAK in record order: "kontr opak mag cena cena_sp ilosc [odn]",
    // journal rows with "| transakcja operacja rekord".
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        db::WorkArea& w = area("knt_opak");
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            std::string s = platform::alltrim(db::field_text(w, "kontrahent")) + " " +
                            platform::alltrim(db::field_text(w, "opakowanie")) + " " +
                            platform::alltrim(platform::str(db::field_num(w, "magazyn"), 3)) + " " +
                            platform::alltrim(platform::str(db::field_num(w, "cena"), 13, 2)) +
                            " " +
                            platform::alltrim(platform::str(db::field_num(w, "cena_sp"), 13, 2)) +
                            " " + qty(db::field_num(w, "ilosc"));
            const std::string odn = platform::alltrim(db::field_text(w, "odnosnik"));
            if (!odn.empty()) s += " " + odn;
            const std::string tr = platform::alltrim(db::field_text(w, "transakcja"));
            const std::string op = platform::alltrim(db::field_text(w, "operacja"));
            if (!tr.empty() || !op.empty())
                s += " | " + tr + " " + op + " " + platform::alltrim(db::field_text(w, "rekord"));
            out.push_back(s);
        }
        return out;
    }
    std::string name() { return platform::fs::nazwa_procesu(); }
};

}  // namespace packaging_testing
