/*
 * Creates the tables an export fills, removes them again, and tells the operator when a table
 * cannot be had. A table is known by its alias while open and by its base path on disk, so making
 * and dropping must be given the same pair.
 */
#include "exchange/run_tables.h"

#include "platform/core/value.h"
#include "platform/fs/files.h"
#include "platform/suite/work_table.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace exchange {

namespace {

void erase(const std::string& base) {
    fs::ferase(base + ".dbf");
    fs::ferase(base + std::string(db::kIndexExtension));
}

void tell(const std::vector<std::string>& lines) {
    Array a;
    for (const std::string& l : lines) a.push_back(Value(l));
    tk::kom3(Value::array(std::move(a)), 0, 0, 10);
}

}  // namespace

bool RunTables::need_for_document(std::initializer_list<const char*> names) {
    // Stops at the first table that fails; those before it have already been requested.
    for (const char* t : names)
        if (!need(t)) {
            tk::kom3(Value::array({Value("Nie otwarto bazy " + std::string(t) +
                                         " dla eksportu dokumentu.")}),
                     0, 0, 3);
            return false;
        }
    return true;
}

bool make_export_table(const suite::TableSchema& schema, const std::string& base, const char* alias,
                       const std::vector<std::string>& open_failed,
                       const std::vector<std::string>& index_failed, const suite::TagDef* tag) {
    // The selected area is remembered and selected again at the end, on success and failure alike.
    const int selected = db::areas().current_area();
    // An area still open under this alias is closed first, so the name is free for the new table.
    if (db::WorkArea* old = db::areas().find(alias)) db::areas().close(old->number());
    std::vector<const suite::TagDef*> tags;
    if (tag) tags.push_back(tag);
    const suite::WorkTable made =
        suite::make_work_table(schema, base, alias, tag ? &tags : nullptr);
    if (made.step == suite::WorkTableStep::not_opened) tell(open_failed);
    if (made.step == suite::WorkTableStep::no_orders) tell(index_failed);
    // A table that was only half made leaves no files behind.
    if (made.step != suite::WorkTableStep::made) erase(base);
    db::areas().select_area(selected);
    return made.step == suite::WorkTableStep::made;
}

void drop_export_table(const char* alias, const std::string& base) {
    // Without an open area under the alias nothing is erased. Closing comes before erasing, as the
    // files are in use until then.
    if (db::WorkArea* w = db::areas().find(alias)) {
        db::areas().close(w->number());
        erase(base);
    }
}

}  // namespace exchange
