// Checks of a table as a whole, for tests that change it through the program's routines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/workarea.h"
#include "platform/expr/expr.h"

namespace zel_test {

// What disagrees between the table and its tags: for each tag whose walk in its order does not
// list exactly the records its key and condition give (a scan of every record, deleted ones
// included), one line naming the tag and the first difference. (The keys the tag stores are
// not read: a walk takes each record's key anew.)
inline std::vector<std::string> tag_disagreements(platform::db::WorkArea& w) {
    namespace db = platform::db;
    std::vector<std::string> out;
    db::AreaGuard g(w.number());
    const int saved = w.order_number();
    const bool deleted = db::set_deleted(false);
    for (int n = 1; n <= w.order_count(); ++n) {
        const std::string tag = w.alias() + " tag " + std::to_string(n);
        try {
            w.set_order(n);
            db::Order* o = w.order();
            auto key = platform::expr::compile(o->key_expression());
            platform::expr::CompiledPtr cond;
            if (!o->for_expression().empty()) cond = platform::expr::compile(o->for_expression());
            std::vector<std::pair<std::string, uint32_t>> walked, scanned;
            const uint32_t count = w.table().record_count();
            for (w.go_top(); !w.eof(); w.skip()) {
                if (w.recno() > count) {
                    out.push_back(tag + " (" + o->name() + ") names record " +
                                  std::to_string(w.recno()) + " of a table of " +
                                  std::to_string(count));
                    break;
                }
                walked.emplace_back(key->eval().str(), w.recno());
            }
            w.set_order(0);
            for (uint32_t r = 1; r <= count; ++r) {
                w.go_to(r);
                if (cond && !cond->eval().log()) continue;
                scanned.emplace_back(key->eval().str(), r);
            }
            std::sort(walked.begin(), walked.end());
            std::sort(scanned.begin(), scanned.end());
            if (walked != scanned) {
                std::vector<std::pair<std::string, uint32_t>> missing, extra;
                std::set_difference(scanned.begin(), scanned.end(), walked.begin(), walked.end(),
                                    std::back_inserter(missing));
                std::set_difference(walked.begin(), walked.end(), scanned.begin(), scanned.end(),
                                    std::back_inserter(extra));
                std::string what = tag + " (" + o->name() + ")";
                if (!missing.empty())
                    what += ": record " + std::to_string(missing[0].second) + " (of " +
                            std::to_string(missing.size()) + ") not in it";
                if (!extra.empty())
                    what += ": names record " + std::to_string(extra[0].second) + " (of " +
                            std::to_string(extra.size()) + ") that the table does not give";
                out.push_back(what);
            }
        } catch (const std::exception& e) {
            out.push_back(tag + " cannot be walked: " + e.what());
        }
    }
    db::set_deleted(deleted);
    w.set_order(saved);
    return out;
}

// Every tag of the table lists exactly the records its key and condition give.
inline void expect_tags_agree(platform::db::WorkArea& w) {
    for (const std::string& d : tag_disagreements(w)) ADD_FAILURE() << d;
}

// The same of every table open in an area.
inline void expect_open_tables_agree() {
    namespace db = platform::db;
    for (int n = 1; n <= db::areas().highest_used(); ++n)
        if (db::WorkArea* w = db::areas().area(n)) expect_tags_agree(*w);
}

}  // namespace zel_test
