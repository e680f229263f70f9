// The customer table's work area kept for the time of a routine.
#include "platform/db/toolkit.h"
#include "platform/suite/customers/customers_internal.h"

namespace platform::suite::customers::detail {

CustomerArea::CustomerArea() : selected_(db::areas().current_area()) {}

CustomerArea::~CustomerArea() {
    if (w_ && opened_ && !keep_open_) {
        db::_close_set("KONTRAHE");
    } else if (w_ && saved_) {
        w_->set_order(order_);
        if (!keep_position_ && eof_) {
            w_->go_bottom();
            w_->skip(1);
        } else if (!keep_position_) {
            w_->go_to(rec_);
        }
    }
    db::areas().select_area(selected_);
}

bool CustomerArea::open() {
    if (w_) return true;
    w_ = db::areas().find("kontrahe");
    if (!w_) {
        if (!db::_open_set("KONTRAHE", "S")) return false;
        w_ = db::areas().find("kontrahe");
        if (!w_) return false;
        opened_ = true;
    }
    order_ = w_->order_number();
    rec_ = w_->recno();
    eof_ = w_->eof();
    saved_ = true;
    db::areas().select_area(w_->number());
    return true;
}

bool CustomerArea::on_customer() {
    return open() && !w_->eof();
}

}  // namespace platform::suite::customers::detail
