// What the routines of the units-of-measure register share about the table JM: the work
// area, the widths of its fields (always taken from the open table) and an order whose scope is
// set aside for the time of a look-up and put back afterwards.
#pragma once

#include <string>

#include "platform/core/value.h"
#include "platform/db/cdx_routines.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/tbrowse.h"
#include "platform/toolkit/windows.h"

namespace goods::units_detail {

inline platform::db::WorkArea* jm_area() {
    return platform::db::areas().find("jm");
}

inline int jm_width(platform::db::WorkArea& w, const char* field, int fallback) {
    int i = w.field_index(field);
    return i < 0 ? fallback : w.table().fields()[i].length;
}

// Makes order n of the area controlling with both ends of its scope open; the scope that order
// had comes back at the end (the order itself is the caller's KeepArea's business).
class OpenScope {
  public:
    OpenScope(platform::db::WorkArea& w, int order) : w_(w) {
        w_.set_order(order);
        top_ = platform::db::cmx_set_scope(w_, 0, platform::Value());
        bottom_ = platform::db::cmx_set_scope(w_, 1, platform::Value());
        order_ = order;
    }
    ~OpenScope() {
        const int now = w_.order_number();
        w_.set_order(order_);
        platform::db::cmx_set_scope(w_, 0, top_);
        platform::db::cmx_set_scope(w_, 1, bottom_);
        w_.set_order(now);
    }
    OpenScope(const OpenScope&) = delete;
    OpenScope& operator=(const OpenScope&) = delete;

  private:
    platform::db::WorkArea& w_;
    platform::Value top_, bottom_;
    int order_ = 0;
};

// The lines of both windows of the register: under the headings a horizontal line with a
// downward tee where each column line starts (plain characters without box drawing), and the
// column line between blanks.
inline void set_browse_lines(platform::tk::TBrowse& b) {
    b.head_sep = platform::tk::heading_separator();
    b.col_sep = " " + platform::tk::kody_ramek("|") + " ";
}

}  // namespace goods::units_detail
