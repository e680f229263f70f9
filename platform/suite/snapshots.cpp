// Snapshot table maintenance; see snapshots.h.
#include "platform/suite/snapshots.h"

#include <string>

#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/fs/raport.h"

namespace platform::suite {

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
            for (size_t i = 0; i < t.bag_count(); ++i) t.bag(i)->rebuild();
        }
        t.flush(true);
    } catch (const std::exception& e) {
        fs::raport(1250, "Reorganizacja stanu dziennego " + name + ": " + e.what());
        ok = false;
    }
    db::_close_local(kAlias);
    return ok;
}

namespace {

const expr::Registrar reg_reind_stdz("REIND_STDZ", [](expr::Args& a) {
    return Value(reind_stdz(a[0].as_log(false), a[2].as_str()));
});

}  // namespace
}  // namespace platform::suite
