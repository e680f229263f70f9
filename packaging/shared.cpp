// What the packaging windows and routines share (packaging/shared.h).
#include "packaging/shared.h"

#include <span>
#include <string>

#include "platform/core/value.h"
#include "platform/expr/expr.h"
#include "platform/term/colour.h"
#include "platform/term/keys.h"
#include "platform/toolkit/browse_db.h"

namespace packaging {

using platform::Value;

// Gives the packaging windows one way to reach an open table and to build a browse on it. A window
// selects its work area, calls packaging_browse, passes the result to whole_range and then adds
// its columns. A missing table ends in an exception, so callers use the reference without a test.
platform::db::WorkArea& need(const char* alias) {
    platform::db::WorkArea* w = platform::db::areas().find(alias);
    if (!w) throw platform::RuntimeError(alias, "the table is not open");
    return *w;
}

platform::tk::TBrowsePtr packaging_browse(int top, int left, int bottom, int right) {
    auto b = platform::tk::tbrowsedb(top, left, bottom, right);
    b->head_sep = "\xC4\xC2\xC4";
    b->col_sep = " \xB3 ";
    b->colour_spec = platform::term::set_colours(35, {1, 3, 7});
    return b;
}

void whole_range(platform::tk::TBrowse& b) {
    b.go_top_block = platform::expr::make_block([](std::span<Value>) {
        platform::tk::na_gore("");
        return Value();
    });
    b.go_bottom_block = platform::expr::make_block([](std::span<Value>) {
        platform::tk::na_dol("");
        return Value();
    });
    // The browse passes the number of records to move, negative for upwards, and a call without an
    // argument moves one down. The number given back tells the browse how far the table really
    // went.
    b.skip_block = platform::expr::make_block([](std::span<Value> a) {
        return Value(static_cast<double>(
            platform::tk::do_rekordu(a.empty() ? 1 : static_cast<long>(a[0].as_num()), "")));
    });
}

}  // namespace packaging
