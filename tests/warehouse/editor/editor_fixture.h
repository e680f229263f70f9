// The warehouse document editor driven on the virtual console: the enterprise 0001 / branch 1
// with the standard document kinds and warehouses 1 and 2, goods cards and lots in STAN_MAG,
// and a run of OBROTY whose keys a test types. What the run shows and holds is looked at from
// actions of the key script, while the run is still open.
#pragma once

#include <functional>
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/suite/datafolder.h"
#include "platform/term/backend.h"
#include "platform/term/keys.h"
#include "tests/warehouse/warehouse_fixture.h"
#include "warehouse/editor_state.h"
#include "warehouse/warehouse.h"

namespace editor_testing {

using namespace platform;
using warehouse_testing::WarehouseTest;

class EditorTest : public WarehouseTest {
  protected:
    void SetUp() override {
        WarehouseTest::SetUp();
        suite::add_warehouse("0001", "1", 2, "Magazyn 2");
        set("sp_num", Value(2));
        set("sp_ceny", Value(false));
        set("sp_cz_kres", Value(0));
        set("sp_ilosc", Value(0));
        set("sp_kkol", Value(1));
        set("sp_vat_zk", Value(1));
        set("sp_mm_magi", Value(false));
        set("p_vat", Value(true));
        set("pt_wart_s", Value("999 999 999.99"));
        set("spr_upr_08", Value(false));
        set("spr_upr_09", Value(false));
    }
    // The supplier DOSTAWCA, number 1, in the customers' register.
    void supplier() {
        open("KONTRAHE");
        add("kontrahe", {{"przeds", Value("0001")},
                         {"kontrahent", Value("     1")},
                         {"skrot", Value("DOSTAWCA")},
                         {"nazwa", Value("Dostawca towarow")}});
    }
    // A goods card of the warehouse and one lot at the purchase price.
    void goods(const char* material, int magazyn, double ilosc, double cena,
               const char* vat = "S") {
        for (const char* filt : {"11", "0 "})
            add("stan_mag", {{"przeds", Value("0001")},
                             {"zaklad", Value("1")},
                             {"filt", Value(filt)},
                             {"material", Value(material)},
                             {"magazyn", Value(magazyn, 3, 0)},
                             {"cena", Value(std::string(filt) == "11" ? 0.0 : cena, 13, 2)},
                             {"ilosc", Value(ilosc, 13, 5)},
                             {"grupa", Value("t")},
                             {"vat_symbol", Value(vat)},
                             {"nazwa_mat", Value(std::string("Towar ") + material)}});
    }
    // One run of the editor with the operation code; the key script must end it.
    bool run(const std::string& operacja, Value codndok2 = {}) {
        warehouse::ObrotyArgs a;
        a.operacja = operacja;
        a.codndok2 = codndok2;
        Value opis;
        a.opisbledu = &opis;
        try {
            const bool r = warehouse::obroty_run(a);
            reason = opis.is_char() ? opis.str() : "";
            return r;
        } catch (const term::ScriptEnded&) {
            ADD_FAILURE() << "the script ended on this screen:\n" << term::screen_text();
            throw;
        }
    }
    // The live rows of the item work table (field values by name), looked at during the run.
    struct Row {
        std::string material;
        double magazyn = 0, ilosc = 0, cena = 0, wartosc_p = 0, kw_podatku = 0;
    };
    std::vector<Row> rows() {
        std::vector<Row> out;
        db::WorkArea& t = area("tymczas");
        const uint32_t keep = t.recno();
        for (uint32_t r = 1; r <= t.table().record_count(); ++r) {
            t.go_to(r);
            if (t.table().deleted()) continue;
            out.push_back({alltrim(db::field_text(t, "material")), db::field_num(t, "magazyn"),
                           db::field_num(t, "ilosc"), db::field_num(t, "cena"),
                           db::field_num(t, "wartosc_p"), db::field_num(t, "kw_podatku")});
        }
        if (keep) t.go_to(keep);
        return out;
    }
    double zdjety(const char* material, int magazyn, const char* filt = "11") {
        db::WorkArea& s = area("stan_mag");
        for (uint32_t r = 1; r <= s.table().record_count(); ++r) {
            s.go_to(r);
            if (alltrim(db::field_text(s, "material")) == material &&
                db::field_num(s, "magazyn") == magazyn && db::field_text(s, "filt") == filt)
                return db::field_num(s, "zdjety");
        }
        return -1;
    }
    std::string reason;
};

}  // namespace editor_testing
