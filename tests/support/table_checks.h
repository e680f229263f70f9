// Checks of a table as a whole, for tests that change it through the program's routines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/expr/expr.h"

namespace zel_test {

// Every tag of the table lists exactly the records its key and condition give: a walk in each
// order against a scan of every record, deleted ones included.
inline void expect_tags_agree(platform::db::WorkArea& w) {
    namespace db = platform::db;
    db::AreaGuard g(w.number());
    const int saved = w.order_number();
    const bool deleted = db::set_deleted(false);
    for (int n = 1; n <= w.order_count(); ++n) {
        w.set_order(n);
        db::Order* o = w.order();
        auto key = platform::expr::compile(o->key_expression());
        platform::expr::CompiledPtr cond;
        if (!o->for_expression().empty()) cond = platform::expr::compile(o->for_expression());
        std::vector<std::pair<std::string, uint32_t>> walked, scanned;
        for (w.go_top(); !w.eof(); w.skip()) walked.emplace_back(key->eval().str(), w.recno());
        w.set_order(0);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (cond && !cond->eval().log()) continue;
            scanned.emplace_back(key->eval().str(), r);
        }
        std::sort(walked.begin(), walked.end());
        std::sort(scanned.begin(), scanned.end());
        EXPECT_EQ(walked, scanned) << w.alias() << " tag " << n;
    }
    db::set_deleted(deleted);
    w.set_order(saved);
}

// The same of every table open in an area.
inline void expect_open_tables_agree() {
    namespace db = platform::db;
    for (int n = 1; n <= db::areas().highest_used(); ++n)
        if (db::WorkArea* w = db::areas().area(n)) expect_tags_agree(*w);
}

}  // namespace zel_test
