// Random appends, key changes and deletions through a work area, every tag of the table's index
// compared with the table after each step: the entries a tag holds against the keys and
// conditions of the records as the table stores them. The expected entries are kept per record
// and worked out again only for the record just written; after each write every tag's count
// and the written record's entries are compared, every few writes every entry, so that the
// check stays cheap enough to run after every write. The whole table is compared once more
// after it is opened again.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/cdx_order.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"
#include "table_checks.h"

namespace zel_test {

struct RandomWrites {
    int appends = 0, changes = 0, deletes = 0;
    uint32_t seed = 1;
    // Puts random values into the current record (appended blank, or locked for a change).
    std::function<void(platform::db::WorkArea&, std::mt19937&)> fill;
};

// Runs the writes on the table open in area (exclusive or shared) and closes it; then opens it
// again as it was opened and compares every tag with the table.
inline void random_writes_keep_tags(int area, const RandomWrites& plan) {
    namespace db = platform::db;
    using Entry = std::pair<std::string, uint32_t>;
    db::WorkArea* w = db::areas().area(area);
    ASSERT_NE(w, nullptr);
    const std::string path = w->table().path(), alias = w->alias();
    const bool exclusive = w->table().exclusive();
    struct TagModel {
        db::CdxOrder* order;
        platform::expr::CompiledPtr key, cond;
        std::set<Entry> entries;
        std::vector<std::optional<std::string>> of_record;  // index = recno - 1
    };
    std::vector<TagModel> tags;
    {
        db::AreaGuard g(area);
        for (int n = 1; n <= w->order_count(); ++n) {
            w->set_order(n);
            auto* o = dynamic_cast<db::CdxOrder*>(w->order());
            ASSERT_NE(o, nullptr);
            ASSERT_FALSE(o->tag().unique()) << o->tag().name();
            TagModel t{o, platform::expr::compile(o->key_expression()), nullptr, {}, {}};
            if (!o->for_expression().empty()) t.cond = platform::expr::compile(o->for_expression());
            tags.push_back(std::move(t));
        }
        w->set_order(0);
    }
    ASSERT_FALSE(tags.empty());
    const bool deleted_was = db::set_deleted(false);
    std::mt19937 rng(plan.seed);
    // The current record's entries worked out again from the record as stored; the entries it
    // had before, noted in gone.
    std::vector<std::pair<size_t, Entry>> gone;
    auto note = [&](uint32_t r) {
        w->go_to(r);
        gone.clear();
        for (size_t i = 0; i < tags.size(); ++i) {
            TagModel& t = tags[i];
            if (t.of_record.size() < r) t.of_record.resize(r);
            auto& was = t.of_record[r - 1];
            if (was) {
                t.entries.erase({*was, r});
                gone.push_back({i, {*was, r}});
            }
            was.reset();
            if (t.cond && !t.cond->eval().log()) continue;
            was = t.order->tag().full_key(t.key->eval().str());
            t.entries.insert({*was, r});
        }
    };
    // After each write, every tag holds as many entries as the table gives it, the written
    // record's entries among them and its earlier ones not; every few writes, and at the end,
    // every entry of every tag in stored order, and the tree's own check.
    auto holds = [](db::CdxTag& tag, const Entry& e) {
        const db::CdxPos p = tag.lower_bound(e.first, e.second);
        return p.valid() && tag.recno_at(p) == e.second && tag.key_at(p) == e.first;
    };
    auto check = [&](int step, const char* what, uint32_t r, bool whole) {
        for (size_t i = 0; i < tags.size(); ++i) {
            TagModel& t = tags[i];
            db::CdxTag& tag = t.order->tag();
            std::string fault;
            if (tag.count() != t.entries.size()) {
                fault = std::to_string(tag.count()) + " entries against " +
                        std::to_string(t.entries.size());
            } else if (r && t.of_record.size() >= r && t.of_record[r - 1] &&
                       !holds(tag, {*t.of_record[r - 1], r})) {
                fault = "the record's entry missing";
            } else if (r) {
                for (const auto& [at, e] : gone)
                    if (at == i && e != Entry{t.of_record[r - 1].value_or(""), r} && holds(tag, e))
                        fault = "the record's earlier entry left";
            }
            if (fault.empty() && whole) {
                tag.check();
                auto it = t.entries.begin();
                size_t wrong = 0;
                tag.for_each([&](std::string_view k, uint32_t rec) {
                    if (it == t.entries.end()) return;
                    if (it->second != rec || it->first != k) ++wrong;
                    ++it;
                });
                if (wrong) fault = std::to_string(wrong) + " entries out of place";
            }
            if (!fault.empty()) {
                ADD_FAILURE() << alias << " tag " << tag.name() << " after step " << step << " ("
                              << what << " of record " << r << "): " << fault;
                return false;
            }
        }
        return true;
    };
    int appends = plan.appends, changes = plan.changes, deletes = plan.deletes;
    {
        db::AreaGuard g(area);
        for (int step = 0; appends + changes + deletes > 0; ++step) {
            const uint32_t count = w->table().record_count();
            // An operation chosen in proportion to what is left of each kind; changes and
            // deletions wait for a few records.
            const int ready_changes = count >= 5 ? changes : 0;
            const int ready_deletes = count >= 5 ? deletes : 0;
            const int left = appends + ready_changes + ready_deletes;
            if (left == 0) break;
            const int pick = static_cast<int>(rng() % static_cast<uint32_t>(left));
            const char* what = "";
            uint32_t r = 0;
            try {
                if (pick < appends) {
                    what = "append";
                    --appends;
                    ASSERT_TRUE(w->append_blank());
                    r = w->recno();
                    plan.fill(*w, rng);
                } else {
                    r = 1 + static_cast<uint32_t>(rng() % count);
                    w->go_to(r);
                    ASSERT_TRUE(w->table().lock_record(r));
                    if (pick < appends + ready_changes) {
                        what = "change";
                        --changes;
                        plan.fill(*w, rng);
                    } else {
                        what = "deletion";
                        --deletes;
                        w->delete_record();
                    }
                }
                w->table().flush_record();
                w->table().unlock_all();
                note(r);
            } catch (const std::exception& e) {
                ADD_FAILURE() << alias << " step " << step << " (" << what << " of record " << r
                              << "): " << e.what();
                break;
            }
            if (!check(step, what, r, step % 25 == 24)) break;
        }
    }
    if (!::testing::Test::HasFailure()) check(-1, "the end", 0, true);
    db::set_deleted(deleted_was);
    try {
        db::areas().close(area);
    } catch (const std::exception& e) {
        ADD_FAILURE() << alias << " closed: " << e.what();
        return;
    }
    // What the file holds, read afresh.
    const int again = db::areas().open(path, alias, {.exclusive = exclusive});
    expect_tags_agree(*db::areas().area(again));
    db::areas().close(again);
}

}  // namespace zel_test
