// The screen routines callable by name.
#include "platform/expr/registry.h"
#include "platform/expr/settings.h"
#include "platform/term/colour.h"
#include "platform/term/console.h"

namespace platform::term {

namespace {

int n(const expr::Args& a, size_t i, int fallback = 0) {
    return a[i].is_num() ? static_cast<int>(a[i].num()) : fallback;
}

const expr::Registrar reg_maxrow("MAXROW", [](expr::Args&) { return Value(maxrow()); });
const expr::Registrar reg_maxcol("MAXCOL", [](expr::Args&) { return Value(maxcol()); });
const expr::Registrar reg_row("ROW", [](expr::Args&) { return Value(row()); });
const expr::Registrar reg_col("COL", [](expr::Args&) { return Value(col()); });
const expr::Registrar reg_devpos("DEVPOS", [](expr::Args& a) {
    devpos(n(a, 0, row()), n(a, 1, col()));
    return Value();
});
const expr::Registrar reg_setpos("SETPOS", [](expr::Args& a) {
    setpos(n(a, 0, row()), n(a, 1, col()));
    return Value();
});
const expr::Registrar reg_devout("DEVOUT", [](expr::Args& a) {
    devout_value(a[0], a[1].as_str());
    return Value();
});
const expr::Registrar reg_devoutpict("DEVOUTPICT", [](expr::Args& a) {
    devoutpict(a[0], a[1].as_str(), a[2].as_str());
    return Value();
});
const expr::Registrar reg_setcursor("SETCURSOR", [](expr::Args& a) {
    return Value(a.missing(0) ? setcursor() : setcursor(n(a, 0)));
});
// SET(16): the cursor shape, as SETCURSOR keeps it.
[[maybe_unused]] const bool g_cursor_setting = [] {
    expr::install_setting(expr::kSetCursor, {[] { return Value(setcursor()); },
                                             [](const Value& v) {
                                                 if (v.is_num())
                                                     setcursor(static_cast<int>(v.num()));
                                             }});
    return true;
}();

const expr::Registrar reg_dispbegin("DISPBEGIN", [](expr::Args&) {
    dispbegin();
    return Value();
});
const expr::Registrar reg_dispend("DISPEND", [](expr::Args&) {
    dispend();
    return Value();
});
const expr::Registrar reg_dispcount("DISPCOUNT", [](expr::Args&) { return Value(dispcount()); });
const expr::Registrar reg_savescreen("SAVESCREEN", [](expr::Args& a) {
    return Value(savescreen(n(a, 0), n(a, 1), n(a, 2, maxrow()), n(a, 3, maxcol())));
});
const expr::Registrar reg_restscreen("RESTSCREEN", [](expr::Args& a) {
    restscreen(n(a, 0), n(a, 1), n(a, 2, maxrow()), n(a, 3, maxcol()), a[4].as_str());
    return Value();
});
const expr::Registrar reg_scroll("SCROLL", [](expr::Args& a) {
    scroll(n(a, 0), n(a, 1), n(a, 2, maxrow()), n(a, 3, maxcol()), n(a, 4));
    return Value();
});
const expr::Registrar reg_dispbox("DISPBOX", [](expr::Args& a) {
    std::string frame = a[4].as_str();
    if (a[4].is_num())
        frame = a[4].num() == 2 ? "\xC9\xCD\xBB\xBA\xBC\xCD\xC8\xBA"
                                : "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
    if (frame.empty()) frame = "\xDA\xC4\xBF\xB3\xD9\xC4\xC0\xB3";
    dispbox(n(a, 0), n(a, 1), n(a, 2), n(a, 3), frame,
            a[5].is_char() ? parse_colour(a[5].str(), standard_attr()) : standard_attr());
    return Value();
});

}  // namespace

}  // namespace platform::term
