#include "fiscal/devices.h"

#include <functional>
#include <string>

#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/identity.h"
#include "platform/suite/current.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace fiscal {
namespace {

// A routine of the fiscal-printer driver, when one is installed.
bool driver_ok(const char* name, std::vector<Value> args) {
    if (!expr::find_routine(name)) return false;
    return expr::call(name, std::move(args)).as_log(false);
}

}  // namespace

namespace {

// Calls visit on each FISK_URZ record of the current enterprise and branch whose device kind
// begins with kind_prefix, until visit gives false. FISK_URZ is opened shared for the walk when
// it is not open; otherwise its order and record are as before. False when it cannot be opened.
bool walk_devices(const std::string& kind_prefix, const std::function<bool(db::WorkArea&)>& visit) {
    db::WorkArea* w = db::areas().find("fisk_urz");
    bool opened_here = false;
    if (!w) {
        if (!db::_open_set("FISK_URZ", "S")) return false;
        w = db::areas().find("fisk_urz");
        if (!w) return false;
        opened_here = true;
    }
    int old_order = w->order_number();
    uint32_t old_rec = w->recno();
    std::string key = suite::branch_key() + kind_prefix;
    if (w->set_order(2)) {
        db::Order* o = w->order();
        Value top = o->scope(0), bottom = o->scope(1);
        o->set_scope(0, Value(key));
        o->set_scope(1, Value(key));
        for (w->go_top(); !w->eof(); w->skip(1))
            if (!visit(*w)) break;
        o->set_scope(0, top);
        o->set_scope(1, bottom);
    }
    if (opened_here) {
        db::_close_set("FISK_URZ");
    } else {
        w->set_order(old_order);
        w->go_to(old_rec);
    }
    return true;
}

}  // namespace

int ile_fiskal(const Value& klucz) {
    int count = 0;
    walk_devices(klucz.as_str(), [&](db::WorkArea&) {
        ++count;
        return true;
    });
    return count;
}

bool is_waga() {
    const int station = fs::station_nr();
    bool found = false;
    walk_devices(kScaleFamily, [&](db::WorkArea& w) {
        int f = w.field_index("numer");
        const std::string numer = f < 0 ? std::string() : alltrim(w.get(f).as_str());
        found = numer.empty() || static_cast<int>(val(numer)) == station;
        return !found;
    });
    return found;
}

void _dfszuflady(bool z_menu) {
    if (z_menu && (ile_fiskal(Value("  1")) == 0 || !driver_ok("_DFINIT", {Value(false)}))) return;
    if (!tk::decyzja(true, Value("Czy otworzyc` szuflade` ?"))) return;
    // The drawer itself is the driver's: defined and opened through it when it is installed.
    if (expr::find_routine("FDDRAWEROP")) expr::call("FDDRAWEROP", {Value(1), Value("")});
}

static const expr::Registrar reg_ile_fiskal("ILE_FISKAL",
                                            [](expr::Args& a) { return Value(ile_fiskal(a[0])); });
static const expr::Registrar reg_is_waga("IS_WAGA", [](expr::Args&) { return Value(is_waga()); });
static const expr::Registrar reg_dfszuflady("_DFSZUFLADY", [](expr::Args& a) {
    _dfszuflady(a[0].as_log(false));
    return Value();
});

}  // namespace fiscal
