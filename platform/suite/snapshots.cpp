// Snapshot table maintenance; see snapshots.h.
#include "platform/suite/snapshots.h"

#include <string>

#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/table.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/schema.h"

namespace platform::suite {

// Opens the table under an alias of its own, works on it inside a try block and closes it on
// either outcome: a std::exception thrown while packing or rebuilding is logged and turned into
// false, not passed on to the caller.
bool reind_stdz(bool pack, std::string_view file) {
    std::string name = alltrim(file);
    // only a plain name inside the snapshot folder
    if (name.empty() || name.find_first_of("/\\:") != std::string::npos ||
        name.find("..") != std::string::npos) {
        fs::raport(1250, "Reorganizacja stanu dziennego: zla nazwa pliku " + name);
        return false;
    }
    const std::string folder = fs::join(db::przeds_path(), "STAN2DZ");
    constexpr const char* kAlias = "STDZ_REORG";
    if (!db::_open_local(folder, name, kAlias, "E")) {
        fs::raport(1250, "Reorganizacja stanu dziennego: nie mox`na otworzyc` " + name + ": " +
                             db::last_table_error());
        return false;
    }
    bool ok = true;
    try {
        db::WorkArea* w = db::areas().find(kAlias);
        db::AreaGuard g(w->number());
        db::Table& t = w->table();
        if (pack) {
            t.pack();  // rebuilds every order itself
        } else {
            // Without pack the records stay as they are, deleted ones included, and the orders are
            // rebuilt one by one.
            for (size_t i = 0; i < t.bag_count(); ++i) t.bag(i)->rebuild();
        }
        t.flush(true);
    } catch (const std::exception& e) {
        fs::raport(1250, "Reorganizacja stanu dziennego " + name + ": " + e.what());
        ok = false;
    }
    // The area guard ended with the try block, so the area is closed only after it is gone.
    db::_close_local(kAlias);
    return ok;
}

bool write_stock_snapshot(Date data_st) {
    db::WorkArea* sm = db::areas().find("stan_mag");
    if (!sm || data_st.empty()) return false;
    int y = 0, m = 0, d = 0;
    split_date(data_st, y, m, d);
    const std::string folder = fs::join(db::przeds_path(), "STAN2DZ");
    TableSchema s = *find_schema("STANDZIEN");
    // The schema is a copy, so the new name leaves the STANDZIEN definition alone. A date of 5
    // March 2024 gives ST202403.
    s.name = "ST" + strzero(y, 4) + strzero(m, 2);
    if (table_exists(folder, s.name)) return false;
    fs::makedir(folder);
    db::KeepArea keep(sm, db::KeepArea::kOrderRecord);
    create_table(folder, s, [&](db::WorkArea& w) {
        // Goes by record number from 1, not by an order, so deleted records are met too and must
        // be skipped here.
        for (uint32_t r = 1; r <= sm->table().record_count(); ++r) {
            sm->go_to(r);
            const std::string filt = db::field_text(*sm, "filt");
            if (sm->table().deleted() || (filt != "11" && filt != "0 ")) continue;
            append(w);
            for (const char* f : {"zaklad", "filt", "material", "cena", "magazyn", "ilosc"})
                put(w, f, db::field_value(*sm, f));
            // The table's name holds only the year and month; the full date is kept in this field,
            // the same in each row.
            put(w, "data_st", Value(data_st));
        }
    });
    return true;
}

namespace {

const expr::Registrar reg_reind_stdz("REIND_STDZ", [](expr::Args& a) {
    // Only the first and third arguments are read.
    return Value(reind_stdz(a[0].as_log(false), a[2].as_str()));
});

}  // namespace
}  // namespace platform::suite
