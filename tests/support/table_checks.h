// Checks of a table as a whole, for tests that change it through the program's routines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/cdx_order.h"
#include "platform/db/workarea.h"
#include "platform/expr/expr.h"

namespace zel_test {

// What disagrees between the table and its tags: for each tag, one line naming the tag and the
// first difference found of these: its walk in its order does not list exactly the records its
// key and condition give (a scan of every record, deleted ones included), or does not list them
// in its key order; an entry the index file holds names a record that is not there, or that its
// condition leaves out, or holds it under another key than the record gives; the entries are not
// in order of key and record number; the records the entries name are not those the scan gives.
inline std::vector<std::string> tag_disagreements(platform::db::WorkArea& w) {
    namespace db = platform::db;
    std::vector<std::string> out;
    db::AreaGuard g(w.number());
    const int saved = w.order_number();
    const bool deleted = db::set_deleted(false);
    const auto shown = [](std::string_view k) {
        std::string s = "\"";
        for (unsigned char c : k) {
            if (c >= 0x20 && c < 0x7f) {
                s += static_cast<char>(c);
            } else {
                static const char* hex = "0123456789ABCDEF";
                s += "\\x";
                s += hex[c >> 4];
                s += hex[c & 15];
            }
        }
        return s + "\"";
    };
    for (int n = 1; n <= w.order_count(); ++n) {
        const std::string tag = w.alias() + " tag " + std::to_string(n);
        try {
            w.set_order(n);
            db::Order* o = w.order();
            auto* cdx = dynamic_cast<db::CdxOrder*>(o);
            auto key = platform::expr::compile(o->key_expression());
            platform::expr::CompiledPtr cond;
            if (!o->for_expression().empty()) cond = platform::expr::compile(o->for_expression());
            const std::string named = tag + " (" + o->name() + ")";
            // The key of the record the table shows: as the index stores it where it can be told.
            const auto key_now = [&] { return cdx ? cdx->record_key() : key->eval().str(); };
            std::vector<std::pair<std::string, uint32_t>> walked, scanned;
            const uint32_t count = w.table().record_count();
            std::string apart;
            for (w.go_top(); !w.eof(); w.skip()) {
                if (w.recno() > count) {
                    apart = named + " names record " + std::to_string(w.recno()) +
                            " of a table of " + std::to_string(count);
                    break;
                }
                walked.emplace_back(key_now(), w.recno());
            }
            for (size_t i = 1; apart.empty() && cdx && i < walked.size(); ++i) {
                const std::string& a = walked[i - 1].first;
                const std::string& b = walked[i].first;
                if (o->descending() ? a < b : b < a)
                    apart = named + ": its walk lists record " +
                            std::to_string(walked[i].second) + " " + shown(b) + " after record " +
                            std::to_string(walked[i - 1].second) + " " + shown(a);
            }
            w.set_order(0);
            for (uint32_t r = 1; r <= count; ++r) {
                w.go_to(r);
                if (cond && !cond->eval().log()) continue;
                scanned.emplace_back(key_now(), r);
            }
            // A unique tag gives each key once, with one of its records.
            const auto keys_once = [&](std::vector<std::pair<std::string, uint32_t>> v) {
                std::sort(v.begin(), v.end());
                if (o->unique()) {
                    v.erase(std::unique(v.begin(), v.end(),
                                        [](const auto& a, const auto& b) { return a.first == b.first; }),
                            v.end());
                    for (auto& e : v) e.second = 0;
                }
                return v;
            };
            std::sort(walked.begin(), walked.end());
            std::sort(scanned.begin(), scanned.end());
            const auto differ = [&](const std::vector<std::pair<std::string, uint32_t>>& have,
                                    const char* which) {
                const auto a = keys_once(have), b = keys_once(scanned);
                if (a == b) return std::string();
                std::vector<std::pair<std::string, uint32_t>> missing, extra;
                std::set_difference(b.begin(), b.end(), a.begin(), a.end(),
                                    std::back_inserter(missing));
                std::set_difference(a.begin(), a.end(), b.begin(), b.end(),
                                    std::back_inserter(extra));
                std::string what = named + which;
                const auto rec = [&](const std::pair<std::string, uint32_t>& e) {
                    return o->unique() ? "key " + shown(e.first) : "record " + std::to_string(e.second);
                };
                if (!missing.empty())
                    what += ": " + rec(missing[0]) + " (of " + std::to_string(missing.size()) +
                            ") not in it";
                if (!extra.empty())
                    what += ": names " + rec(extra[0]) + " (of " + std::to_string(extra.size()) +
                            ") that the table does not give";
                if (missing.empty() && extra.empty()) what += ": names a record twice";
                return what;
            };
            if (apart.empty()) apart = differ(walked, "");
            if (apart.empty() && cdx) {
                // The entries as the index file holds them, in stored order (a descending tag
                // stores them as an ascending one does and is walked from its end).
                std::vector<std::pair<std::string, uint32_t>> stored;
                cdx->each_key_in_range(
                    "", "",
                    [&](std::string_view k, uint32_t r) {
                        stored.emplace_back(std::string(k), r);
                        return true;
                    },
                    [&] { stored.clear(); });
                for (size_t i = 0; apart.empty() && i < stored.size(); ++i) {
                    const auto& [k, r] = stored[i];
                    if (i > 0 && !(stored[i - 1] < stored[i])) {
                        apart = named + ": its entry of record " + std::to_string(r) + " " +
                                shown(k) + " is stored after that of record " +
                                std::to_string(stored[i - 1].second) + " " +
                                shown(stored[i - 1].first);
                    } else if (r < 1 || r > count) {
                        apart = named + ": an entry " + shown(k) + " names record " +
                                std::to_string(r) + " of a table of " + std::to_string(count);
                    } else {
                        w.go_to(r);
                        if (cond && !cond->eval().log())
                            apart = named + ": holds record " + std::to_string(r) +
                                    " that its condition leaves out";
                        else if (const std::string now = cdx->record_key(); now != k)
                            apart = named + ": holds record " + std::to_string(r) + " under " +
                                    shown(k) + " while the record gives " + shown(now);
                    }
                }
                if (apart.empty()) {
                    std::sort(stored.begin(), stored.end());
                    apart = differ(stored, " as stored");
                }
            }
            if (!apart.empty()) out.push_back(apart);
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
