// Helpers shared by the files of the document register (not for other areas).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/memvar.h"
#include "platform/core/value.h"
#include "platform/db/workarea.h"
#include "platform/expr/error.h"
#include "platform/term/console.h"
#include "platform/toolkit/messages.h"
#include "platform/toolkit/table_messages.h"
#include "platform/toolkit/tbrowse.h"

namespace documents::reg {

inline int def_rows() {
    return static_cast<int>(platform::memvar::num("_DefRows", platform::term::maxrow() + 1));
}
inline int def_cols() {
    return static_cast<int>(platform::memvar::num("_DefCols", platform::term::maxcol() + 1));
}
// The station's question level.
inline double p_query() {
    return platform::memvar::num("p_query", 1);
}
inline platform::Value block(std::function<platform::Value(std::span<platform::Value>)> fn) {
    return platform::Value(platform::expr::make_block(std::move(fn)));
}
// Runs a routine of another part of the system; a failure of it is told to the operator and
// the caller goes on.
template <class Fn>
void guarded(Fn fn) {
    try {
        fn();
    } catch (const platform::RuntimeError& e) {
        platform::tk::kom3(
            platform::Value::array({platform::Value("Operacja nie zostal`a wykonana:"),
                                    platform::Value(platform::tk::failure_text(e))}),
            0, 0, 3);
    }
}
// An open table by alias, or an error naming it.
platform::db::WorkArea& table(std::string_view alias);
// The browse separators of the register's windows: heading C4 C2 C4, columns blank B3 blank.
void separators(platform::tk::TBrowse& b);
// The kind record of the current header in DOKUMENT (p_przds + p_zkld + dokument); found.
bool seek_kind(std::string_view alias = "dokument");

// The items table's record, order and scope of the first order, taken off for a routine that
// walks the items and given back after it. Nothing is done when POZYCJE is not open.
struct ItemsPlace {
    platform::db::WorkArea* p = nullptr;
    uint32_t rec = 0;
    int order = 0;
    platform::Value top, bottom;
    void take();
    void give_back() const;
};

}  // namespace documents::reg
