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
#include "tests/support/table_checks.h"

namespace journal_testing {

// Every tag of a table lists exactly the records its condition admits, with the keys the
// records give, in key order.
inline void expect_tags_agree(platform::db::WorkArea& w, const char* alias) {
    namespace db = platform::db;
    for (const std::string& d : zel_test::tag_disagreements(w)) ADD_FAILURE() << alias << ": " << d;
    db::AreaGuard g(w.number());
    const int saved = w.order_number();
    const bool deleted = db::set_deleted(false);
    for (int n = 1; n <= w.order_count(); ++n) {
        w.set_order(n);
        auto key = platform::expr::compile(w.order()->key_expression());
        std::string last;
        bool first = true;
        for (w.go_top(); !w.eof(); w.skip()) {
            const std::string k = key->eval().str();
            if (!first) {
                EXPECT_LE(last, k) << alias << " tag " << n;
            }
            last = k;
            first = false;
        }
        // The keys the tag stores (which the walk does not read): as many as the records its
        // condition admits, each record found under the key it gives.
        platform::expr::CompiledPtr cond;
        if (!w.order()->for_expression().empty())
            cond = platform::expr::compile(w.order()->for_expression());
        std::vector<std::pair<std::string, uint32_t>> scanned;
        w.set_order(0);
        for (uint32_t r = 1; r <= w.table().record_count(); ++r) {
            w.go_to(r);
            if (cond && !cond->eval().log()) continue;
            scanned.emplace_back(key->eval().str(), r);
        }
        w.set_order(n);
        EXPECT_EQ(w.order()->key_count(), scanned.size()) << alias << " tag " << n;
        for (const auto& [k, r] : scanned) {
            bool found = false;
            if (w.seek(platform::Value(k)))
                for (; !w.eof() && !found && key->eval().str() == k; w.skip()) found = w.recno() == r;
            EXPECT_TRUE(found) << alias << " tag " << n << ": record " << r
                               << " not found under its key \"" << k << "\"";
        }
    }
    db::set_deleted(deleted);
    w.set_order(saved);
}

}  // namespace journal_testing
