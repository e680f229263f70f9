/*
 * Gets an event description from the suite and returns it with its detailed text. The choice is
 * kept in the public osp_opis, so the last one is passed in again on the next call, and it is
 * saved with the other osp_ variables to a file under the company's path. Expressions reach the
 * routine as DAJ_ZD_GOSP.
 */
#include "posting/event_description.h"

#include <string>
#include <vector>

#include "platform/core/memfile.h"
#include "platform/core/memvar.h"
#include "platform/core/strings.h"
#include "platform/db/toolkit.h"
#include "platform/db/workarea.h"
#include "platform/expr/registry.h"
#include "platform/fs/paths.h"
#include "platform/suite/current.h"
#include "platform/suite/dict/dict.h"
#include "platform/suite/folders.h"
#include "platform/toolkit/messages.h"

using namespace platform;

namespace posting {
namespace {}  // namespace

bool daj_zd_gosp(Value& jaki_opis, Value& opis_szcz, const Value& czy_info) {
    (void)czy_info;  // the document window is the register's (not shown from here)
    Value& osp_opis = memvar::declare_public("osp_opis");
    if (!osp_opis.is_char()) osp_opis = Value("");
    {
        // The order of OPIS is put back after the choice; when that area is not open there is
        // nothing to keep.
        db::WorkArea* w = db::areas().find("opis");
        const int order = w ? w->order_number() : 0;
        memvar::declare_public("osp_opis") = Value(suite::jaki_opis(osp_opis.as_str()));
        if (w) w->set_order(order);
    }
    const std::string file = suite::przeds_path() + suite::_kat_mem() + "\\sp" +
                             suite::code_for_file(suite::przeds()) + suite::zaklad() + ".mmm";
    save_memvars(fs::map_path(file), "osp_*");
    jaki_opis = memvar::get("osp_opis");
    opis_szcz = Value(suite::daj_szcz());
    return true;
}

namespace {

const expr::Registrar reg_daj_zd_gosp("DAJ_ZD_GOSP", [](expr::Args& a) -> Value {
    return Value(daj_zd_gosp(a[0], a[1], a[2]));
});

}  // namespace

}  // namespace posting
