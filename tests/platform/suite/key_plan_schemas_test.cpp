// Every index tag of the program's tables whose key or FOR condition a key plan covers gives,
// worked out from the record's bytes, the keys the expression gives, over records holding the
// awkward values a table can hold; the tags the sales save writes are all covered.
#include <cstdio>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/numfmt.h"
#include "platform/core/memvar.h"
#include "platform/db/cdx_key.h"
#include "platform/db/key_plan.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "platform/suite/schema.h"
#include "tests/support/temp_dir.h"

namespace {

namespace db = platform::db;
namespace suite = platform::suite;
using platform::Value;

std::string number_text(double v, int len, int dec) {
    std::string s = platform::printf_number(v, 'f', dec);  // "%*.*f"
    if (static_cast<int>(s.size()) < len) s.insert(0, static_cast<size_t>(len) - s.size(), ' ');
    return s;
}

// The raw texts field k of record r holds: numbers as STR writes them and as it does not,
// blanks, dates that are and are not calendar days, national letters, lower case.
std::string raw_value(const suite::FieldDef& f, int r, int k) {
    const int pick = (r * 7 + k * 3) % 8;
    switch (f.type) {
        case 'C': {
            static const char* const texts[] = {"A1",       "",          "\xA5\x86\xA9 z",
                                                "abc  def", "  lead",    "ZZZZZZZZZZZZZZZZZZZZ",
                                                "0",        "m\xBE\x88x"};
            return texts[pick];
        }
        case 'N': {
            static const double values[] = {1, -12.5, 0, 123.456, -0.01, 99999999, 7, 2.675};
            if (pick == 1 && r % 2) return std::string(static_cast<size_t>(f.len), ' ');
            if (pick == 2 && r % 2) return "-0";
            if (pick == 6) return std::string(static_cast<size_t>(f.len - 1), '0') + "7";
            return number_text(values[pick], f.len, f.dec).substr(0, static_cast<size_t>(f.len));
        }
        case 'D': {
            static const char* const dates[] = {"20240229", "        ", "20230229", "00010101",
                                                "99991231", "20241301", "19991231", "2024 101"};
            return dates[pick];
        }
        case 'L': {
            static const char* const marks[] = {"T", "F", " ", "?", "y", "t", "F", "T"};
            return marks[pick];
        }
        default:
            return "";
    }
}

TEST(SchemaKeyPlans, EveryCoveredTagGivesTheExpressionsKeys) {
    zel_test::TempDir dir("zel_keyplans");
    const std::set<std::string> saved_by_the_sales_save = {"NAGLOWEK", "POZYCJE", "STAN_MAG",
                                                           "TRANPOZ", "TRANMAG"};
    int keys = 0, key_plans = 0, conds = 0, cond_plans = 0, n = 0;
    for (const suite::TableSchema* s : suite::all_schemas()) {
        if (s->tags.empty()) continue;
        std::vector<db::FieldDef> fields;
        for (const suite::FieldDef& f : s->fields) fields.push_back({f.name, f.type, f.len, f.dec});
        const std::string path = dir.file("t" + std::to_string(++n) + ".dbf");
        db::Table::create(path, fields);
        int area = db::areas().open(path, s->name, {.exclusive = true});
        db::WorkArea& w = *db::areas().area(area);
        db::Table& t = w.table();
        for (int r = 0; r < 8; ++r) {
            ASSERT_TRUE(w.append_blank());
            std::string img(1, r == 3 ? '*' : ' ');
            for (size_t k = 0; k < s->fields.size(); ++k) {
                std::string v = raw_value(s->fields[k], r, static_cast<int>(k));
                v.resize(static_cast<size_t>(s->fields[k].len), ' ');
                if (s->fields[k].type == 'M') v.assign(static_cast<size_t>(s->fields[k].len), ' ');
                img += v;
            }
            t.put_image(img);
            t.flush_record();
        }
        for (const suite::TagDef& g : s->tags) {
            for (bool cond : {false, true}) {
                const std::string& text = cond ? g.for_cond : g.key;
                if (text.empty()) continue;
                SCOPED_TRACE(s->name + " tag " + g.name + ": " + text);
                ++(cond ? conds : keys);
                auto plan = db::KeyPlan::compile(t, text);
                if (saved_by_the_sales_save.count(s->name)) {
                    EXPECT_NE(plan, nullptr);
                }
                if (!plan) continue;
                ++(cond ? cond_plans : key_plans);
                for (uint32_t r = 1; r <= t.record_count(); ++r) {
                    w.go_to(r);
                    Value v;
                    try {
                        v = platform::expr::compile(text)->eval();
                    } catch (const std::exception&) {
                        // A memory variable the text names is not there: neither can say.
                        std::string key;
                        bool holds = false;
                        EXPECT_FALSE(cond ? plan->test(t.image(), t.recno(), holds)
                                          : plan->key(t.image(), t.recno(), 40, key));
                        continue;
                    }
                    if (cond) {
                        bool holds = false;
                        ASSERT_TRUE(plan->test(t.image(), t.recno(), holds));
                        EXPECT_EQ(holds, v.is_log() && v.log()) << "record " << r;
                        continue;
                    }
                    db::CdxKeyType type = db::cdx_key_type_of(v);
                    ASSERT_EQ(plan->type(), type);
                    size_t len = type == db::CdxKeyType::Character ? v.str().size() : 0;
                    std::string key;
                    ASSERT_TRUE(plan->key(t.image(), t.recno(), len, key));
                    EXPECT_EQ(key, db::cdx_key_of(v, type, len)) << "record " << r;
                }
            }
        }
        db::areas().close(area);
    }
    std::cout << "key plans: " << key_plans << " of " << keys << " keys, " << cond_plans << " of "
              << conds << " FOR conditions\n";
    EXPECT_GT(key_plans, keys * 9 / 10);
    EXPECT_EQ(cond_plans, conds);
}

// The keys that name a memory variable follow it.
TEST(SchemaKeyPlans, AKeyNamingAVariableFollowsIt) {
    const suite::TableSchema* s = suite::find_schema("STAN_MAG");
    ASSERT_NE(s, nullptr);
    zel_test::TempDir dir("zel_keyplans");
    std::vector<db::FieldDef> fields;
    for (const suite::FieldDef& f : s->fields) fields.push_back({f.name, f.type, f.len, f.dec});
    db::Table::create(dir.file("stan_mag.dbf"), fields);
    int area = db::areas().open(dir.file("stan_mag.dbf"), "STAN_MAG", {.exclusive = true});
    db::WorkArea& w = *db::areas().area(area);
    ASSERT_TRUE(w.append_blank());
    w.put(w.field_index("MAGAZYN"), Value(12.0, 3, 0));
    w.put(w.field_index("PLU"), Value("P1"));
    w.table().flush_record();
    const std::string key =
        "_pl( przeds + zaklad + filt + iif( p_unik_plu, str( magazyn, 3 ), space( 3 )) + plu )";
    auto plan = db::KeyPlan::compile(w.table(), key);
    ASSERT_NE(plan, nullptr);
    for (bool unique : {true, false}) {
        platform::memvar::declare_public("p_unik_plu") = Value(unique);
        std::string got;
        ASSERT_TRUE(plan->key(w.table().image(), w.table().recno(), 40, got));
        EXPECT_EQ(got, db::cdx_key_of(platform::expr::compile(key)->eval(),
                                      db::CdxKeyType::Character, 40));
    }
    platform::memvar::release_publics("P_UNIK_PLU");
    db::areas().close(area);
}

}  // namespace
