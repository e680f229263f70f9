#include "platform/suite/records.h"

#include "platform/core/memvar.h"
#include "platform/db/table.h"
#include "platform/db/workarea.h"

namespace platform::suite {
namespace {

int index_of(db::WorkArea& w, std::string_view name) {
    const int i = w.field_index(name);
    if (i < 0)
        throw RuntimeError("FIELDPUT", "no field " + std::string(name) + " in " + w.table().path());
    return i;
}

}  // namespace

db::WorkArea* open_area(std::string_view alias) {
    return db::areas().find(alias);
}

Value field(db::WorkArea& w, std::string_view name) {
    const int i = index_of(w, name);
    return w.eof() ? Value() : w.get(i);
}

void put(db::WorkArea& w, std::string_view name, const Value& v) {
    w.put(index_of(w, name), v);
}

bool has_field(const db::WorkArea& w, std::string_view name) {
    return w.field_index(name) >= 0;
}

std::string branch_prefix() {
    return memvar::text("p_przds") + memvar::text("p_zkld");
}

}  // namespace platform::suite
