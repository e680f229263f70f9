// Checks of the master tables after saves, recoveries and concurrent runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"

namespace journal_testing {

// Every tag of a table lists exactly the records its condition admits, with the keys the
// records give, in key order.
inline void expect_tags_agree(platform::db::WorkArea& w, const char* alias) {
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
        for (size_t i = 1; i < walked.size(); ++i)
            EXPECT_LE(walked[i - 1].first, walked[i].first) << alias << " tag " << n;
        w.set_order(0);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (cond && !cond->eval().log()) continue;
            scanned.emplace_back(key->eval().str(), r);
        }
        std::sort(walked.begin(), walked.end());
        std::sort(scanned.begin(), scanned.end());
        EXPECT_EQ(walked, scanned) << alias << " tag " << n << " " << o->name();
        // A key naming no record of the table (past its end) is not met by the walk.
        w.set_order(n);
        EXPECT_EQ(w.order()->key_count(), scanned.size()) << alias << " tag " << n << " "
                                                          << o->name();
        // Nor is a record listed under a key it no longer gives: each is sought by its own.
        for (const auto& [k, r] : scanned) {
            bool found = false;
            if (w.seek(platform::Value(k)))
                for (; !w.eof() && !found && key->eval().str() == k; w.skip()) found = w.recno() == r;
            EXPECT_TRUE(found) << alias << " tag " << n << " " << o->name() << ": record " << r
                               << " not found under its key \"" << k << "\"";
        }
    }
    db::set_deleted(deleted);
    w.set_order(saved);
}

}  // namespace journal_testing
