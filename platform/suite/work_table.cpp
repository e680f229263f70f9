/*
 * Builds an empty work table from a schema: creates the .dbf, opens it exclusively in a work area,
 * empties it and builds its index tags. The stages run in this order, and each turns its own
 * exceptions into a step value, so callers check step instead of catching. After a failed open or
 * index build, area is 0.
 */
#include "platform/suite/work_table.h"

#include "platform/db/cdx_order.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/order_hooks.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"
#include "platform/fs/files.h"

namespace platform::suite {

WorkTable make_work_table(const TableSchema& schema, const std::string& base,
                          std::string_view alias, const std::vector<const TagDef*>* tags) {
    WorkTable out;
    std::vector<db::FieldDef> defs;
    for (const FieldDef& f : schema.fields) defs.push_back({f.name, f.type, f.len, f.dec});
    try {
        db::CreateOptions options;
        options.structural_index = true;
        // An index file left under the same base name belongs to an earlier table, so it goes
        // before the new one is created.
        fs::ferase(base + std::string(db::kIndexExtension));
        db::Table::create(base + ".dbf", defs, options);
    } catch (const std::exception&) {
        out.step = WorkTableStep::not_created;
        return out;
    }
    try {
        out.area = db::areas().open(base + ".dbf", alias, {.exclusive = true}, 0, true);
    } catch (const std::exception&) {
        out.area = 0;
    }
    if (out.area == 0) {
        out.step = WorkTableStep::not_opened;
        return out;
    }
    db::WorkArea& w = *db::areas().area(out.area);
    w.table().set_scratch();
    try {
        w.table().zap();
        std::vector<const TagDef*> all;
        if (!tags)
            for (const TagDef& t : schema.tags) all.push_back(&t);
        for (const TagDef* t : tags ? *tags : all) {
            db::IndexOnSpec tag;
            tag.tag = t->name;
            tag.key_expr = t->key;
            tag.for_expr = t->for_cond;
            db::ord_create(w, "", tag);
        }
        w.set_order(1);
        w.go_top();
    } catch (const std::exception&) {
        // A table with only part of its tags is not handed out; closing it also frees the
        // exclusively opened file.
        db::areas().close(out.area);
        out.area = 0;
        out.step = WorkTableStep::no_orders;
    }
    return out;
}

}  // namespace platform::suite
