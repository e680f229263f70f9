// The device warehouse folders of van-sales devices (named by the warehouse number alone, so a
// folder never leaves the enterprise's data folder whatever a device record holds), whether
// documents of a read still wait in one, and the release of a folder with its assignment.
#include "platform/suite/vansales_folders.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/numfmt.h"
#include "platform/db/fields.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/files.h"
#include "platform/fs/paths.h"
#include "platform/suite/datafolder.h"
#include "platform/suite/folders.h"

namespace platform::suite {

std::string set_katalog(int nMag) {
    return przeds_path() + "SET" + strzero(nMag < 0 ? 0 : nMag, 3);
}

namespace {

// No document of a read waits in the header table open in w: every one is posted or cancelled
// (one unmarked to be posted later waits as well).
bool none_waiting(db::WorkArea* w) {
    db::KeepArea keep(w, db::KeepArea::kOrderRecord);
    const int status = w->field_index("status");
    for (uint32_t r = 1; r <= w->table().record_count(); ++r) {
        w->go_to(r);
        if (w->table().deleted()) continue;
        const double s = w->get(status).as_num();
        if (s != 3 && s != 4) return false;  // neither posted nor cancelled
    }
    return true;
}

}  // namespace

bool doki_w_sys() {
    db::WorkArea* w = db::areas().find("set_nagl");
    return w && none_waiting(w);
}

bool set_del_mozna(int nMag) {
    const std::string folder = fs::map_path(set_katalog(nMag));
    if (!fs::isdir(set_katalog(nMag)) || !table_exists(folder, "SET_NAGL")) return true;
    if (db::areas().find("set_nagl")) return doki_w_sys();
    constexpr const char* kAlias = "set_nagl";  // its tags name the fields through it
    if (!db::_open_local(folder, "SET_NAGL", kAlias, "E")) return false;
    const bool free = none_waiting(db::areas().find(kAlias));
    db::_close_local(kAlias);
    return free;
}

bool set_del_kat(int nMag) {
    namespace fsys = std::filesystem;
    std::error_code ec;
    const fsys::path base = fsys::weakly_canonical(fs::map_path(przeds_path()), ec);
    const fsys::path folder = fsys::weakly_canonical(fs::map_path(set_katalog(nMag)), ec);
    if (ec || !fsys::exists(folder)) return !fsys::exists(folder);
    // Only a folder of its own below the data folder is ever removed.
    const auto [end, at] = std::mismatch(base.begin(), base.end(), folder.begin(), folder.end());
    if (end != base.end() || at == folder.end() ||
        fsys::is_symlink(fs::map_path(set_katalog(nMag))))
        return false;
    fsys::remove_all(folder, ec);
    return !fsys::exists(folder);
}

namespace {
const expr::Registrar reg_set_del_mozna("SET_DEL_MOZNA", [](expr::Args& a) {
    return Value(set_del_mozna(static_cast<int>(a[0].as_num())));
});
const expr::Registrar reg_set_del_kat("SET_DEL_KAT", [](expr::Args& a) {
    return Value(set_del_kat(static_cast<int>(a[0].as_num())));
});
const expr::Registrar reg_doki_w_sys("DOKI_W_SYS", [](expr::Args&) { return Value(doki_w_sys()); });
const expr::Registrar reg_set_katalog("SET_KATALOG", [](expr::Args& a) {
    return Value(set_katalog(static_cast<int>(a[0].as_num())));
});
}  // namespace

}  // namespace platform::suite
