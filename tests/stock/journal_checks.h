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
            if (!first) EXPECT_LE(last, k) << alias << " tag " << n;
            last = k;
            first = false;
        }
    }
    db::set_deleted(deleted);
    w.set_order(saved);
}

}  // namespace journal_testing
