// A data folder for the goods dictionaries and additional data: enterprise 0001, branch "1",
// the start-up tables open, with helpers that put units, converters, goods cards, item rows
// and definition files in place as the suite's other modules would have written them.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "goods/adddata/definitions.h"
#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/fs/paths.h"
#include "platform/suite/operators.h"
#include "platform/suite/schema.h"
#include "platform/suite/startup.h"
#include "platform/term/console.h"
#include "platform/term/keys.h"
#include "tests/app/data_fixture.h"
#include "tests/support/lock_wait.h"

namespace goods_testing {

using namespace platform;

// One definition of a definition file: name, type number, width, decimals, permanent number
// and (type 5) the base name.
struct Def {
    std::string name;
    double type;
    double width;
    double decimals;
    double hash;
    std::string base = {};
};

class GoodsDataTest : public app_testing::DataFolderTest {
  protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        enter_branch();
        ASSERT_TRUE(db::_open_set(suite::startup_open_set_list(), suite::startup_open_set_modes()));
        memvar::declare_public("p_query") = Value(1);
        suite::set_no_operator_control();
    }
    // The rows another station holds in these tests stay held while the code tries them.
    zel_test::ShortLockWait short_wait_;

    db::WorkArea& area(const char* alias) {
        db::WorkArea* w = db::areas().find(alias);
        if (!w) throw std::runtime_error(std::string("not open: ") + alias);
        return *w;
    }
    // Appends a record to the table and lets the caller fill it (unlocked afterwards).
    template <class F>
    uint32_t append(const char* alias, F fill) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        EXPECT_TRUE(db::_appe_blan());
        fill(w);
        db::_db_unlock(0);
        return w.recno();
    }
    void add_unit(int code, const std::string& name) {
        append("jm", [&](db::WorkArea& w) {
            db::put_field(w, "slownik", Value(" "));
            db::put_field(w, "jm", Value(str(code, 6)));
            db::put_field(w, "nazwa", Value(name));
        });
    }
    void add_converter(int base, int converted, double factor) {
        append("jm", [&](db::WorkArea& w) {
            db::put_field(w, "slownik", Value("P"));
            db::put_field(w, "jm", Value(str(base, 6)));
            db::put_field(w, "jm1", Value(str(converted, 6)));
            db::put_field(w, "mnoznik", Value(factor));
        });
    }
    // A goods card of warehouse 1 with its identifier.
    uint32_t add_card(const std::string& material, const std::string& id_mater,
                      const std::string& przeds = "0001", const std::string& zaklad = "1") {
        return append("stan_mag", [&](db::WorkArea& w) {
            db::put_field(w, "przeds", Value(przeds));
            db::put_field(w, "zaklad", Value(zaklad));
            db::put_field(w, "filt", Value("11"));
            db::put_field(w, "material", Value(material));
            db::put_field(w, "magazyn", Value(1));
            db::put_field(w, "id_mater", Value(id_mater));
        });
    }
    // A value row of MATERDOD or POZYDOD; owner: id_mater, or reference + item number.
    uint32_t add_goods_value(const std::string& zaklad, const std::string& id, double nr,
                             const std::string& typ, double width, double dec,
                             const std::string& text) {
        return append("materdod", [&](db::WorkArea& w) {
            db::put_field(w, "zaklad", Value(zaklad));
            db::put_field(w, "id_mater", Value(padl(id, 7)));
            db::put_field(w, "nr_pola", Value(str(nr, 4)));
            db::put_field(w, "typ", Value(typ));
            db::put_field(w, "dlugosc", Value(width));
            db::put_field(w, "ulamek", Value(dec));
            goods::put_row_value_text(w, text);
            if (typ == "B") {
                db::put_field(w, "baza_nr", Value(1));
                db::put_field(w, "baza_typ", Value("C"));
            }
        });
    }
    uint32_t add_item_value(const std::string& odnosnik, int nr_poz, double nr,
                            const std::string& typ, double width, double dec,
                            const std::string& text) {
        return append("pozydod", [&](db::WorkArea& w) {
            db::put_field(w, "zaklad", Value("1"));
            db::put_field(w, "odnosnik", Value(odnosnik));
            db::put_field(w, "nr_poz", Value(str(nr_poz, 5)));
            db::put_field(w, "nr_pola", Value(str(nr, 4)));
            db::put_field(w, "typ", Value(typ));
            db::put_field(w, "dlugosc", Value(width));
            db::put_field(w, "ulamek", Value(dec));
            goods::put_row_value_text(w, text);
        });
    }
    // The definition file of the branch: "MD" goods, "PD" items.
    void write_definitions(const std::string& tag, const std::vector<Def>& defs,
                           Value count = Value()) {
        const std::string prefix = tag == "PD" ? "pd" : "md";
        const std::string path = fs::map_path(goods::definition_file(tag, "0001", "1"));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        memvar::declare_public(prefix + "_ilosc") =
            count.is_nil() ? Value(static_cast<double>(defs.size())) : count;
        for (size_t i = 0; i < defs.size(); ++i) {
            const std::string k = std::to_string(i + 1);
            memvar::declare_public(prefix + "_n" + k) = Value(defs[i].name);
            memvar::declare_public(prefix + "_t" + k) = Value(defs[i].type);
            memvar::declare_public(prefix + "_s" + k) = Value(defs[i].width);
            memvar::declare_public(prefix + "_u" + k) = Value(defs[i].decimals);
            memvar::declare_public(prefix + "_hash" + k) = Value(defs[i].hash);
            if (!defs[i].base.empty())
                memvar::declare_public(prefix + "_b" + k) = Value(defs[i].base);
        }
        ASSERT_TRUE(save_memvars(path, prefix + "_*"));
        memvar::release_publics(prefix + "_*");
    }
    // The live rows of a table, each as field -> trimmed text, in record order.
    std::vector<std::map<std::string, std::string>> rows(const char* alias,
                                                         const std::vector<std::string>& fields) {
        db::WorkArea& w = area(alias);
        db::AreaGuard g(w.number());
        std::vector<std::map<std::string, std::string>> out;
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (w.table().deleted()) continue;
            std::map<std::string, std::string> row;
            for (const std::string& f : fields) {
                const Value v = db::field_value(w, f);
                row[f] = alltrim(v.is_char() ? v.str() : to_display(v));
            }
            out.push_back(row);
        }
        return out;
    }
};

}  // namespace goods_testing
