// Rates of the suite's OSS table OSS_ST written for a test: the identifiers items name their
// OSS rates by in id_st_oss.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/core/value.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"

namespace zel_test {

struct OssRate {
    int id;
    const char* kraj;
    double procent;
    const char* rodzaj;
};

// Rates added to OSS_ST of the data folder in force (opened for it when it is not open).
inline void add_oss_rates(std::initializer_list<OssRate> rates) {
    namespace db = platform::db;
    using platform::Value;
    const bool was_open = db::_test_open("oss_st");
    ASSERT_TRUE(was_open || db::_open_set("OSS_ST", "S"));
    db::WorkArea& w = *db::areas().find("oss_st");
    {
        db::AreaGuard g(w.number());
        for (const OssRate& r : rates) {
            ASSERT_TRUE(w.append_blank());
            db::put_field(w, "id_stawki", Value(r.id, 3, 0));
            db::put_field(w, "kraj", Value(r.kraj));
            db::put_field(w, "procent", Value(r.procent, 6, 2));
            db::put_field(w, "rodzaj", Value(r.rodzaj));
            w.table().flush_record();
            db::_db_unlock(0);
        }
    }
    if (!was_open) db::_close_only("oss_st");
}

}  // namespace zel_test
