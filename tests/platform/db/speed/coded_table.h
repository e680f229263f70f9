// The small coded table several record-layer tests work on: KOD and N, three records A1..A3,
// a tag on KOD and one on N for live records only; its walk in a tag's order and its tags'
// soundness check.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "tests/platform/db/db_testing.h"

namespace platform::db::testing {

inline const std::vector<FieldDef> kCodedFields = {{"KOD", 'C', 4, 0}, {"N", 'N', 6, 0}};

inline std::string make_coded_table(const TempFolder& dir) {
    std::string path = dir.file("g.dbf");
    Table::create(path, kCodedFields, {.structural_index = true});
    int n = areas().open(path, "g", {.exclusive = true});
    WorkArea& w = *areas().area(n);
    ord_create(w, "", {"KOD", "KOD", "", false, false});
    ord_create(w, "", {"N", "STR(N,6)", "!DELETED()", false, false});
    for (int i = 1; i <= 3; ++i) {
        EXPECT_TRUE(w.append_blank());
        w.put(0, Value("A" + std::to_string(i)));
        w.put(1, Value(10 * i, 6, 0));
    }
    areas().close_all();
    return path;
}

// The codes in the order of a tag, each followed by its record number.
inline std::string walk_codes(WorkArea& w, const char* tag) {
    std::string out;
    EXPECT_TRUE(w.set_order(tag));
    for (w.go_top(); !w.eof(); w.skip()) {
        std::string kod = w.get(0).str();
        while (!kod.empty() && kod.back() == ' ') kod.pop_back();
        out += kod + "/" + std::to_string(w.recno()) + " ";
    }
    return out;
}

inline void check_coded_tags(WorkArea& w) {
    for (const char* tag : {"KOD", "N"}) {
        ASSERT_TRUE(w.set_order(tag));
        dynamic_cast<CdxOrder&>(*w.order()).tag().check();
    }
}

}  // namespace platform::db::testing
