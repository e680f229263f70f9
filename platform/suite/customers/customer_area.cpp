// The customer table's work area kept for the time of a routine.
#include "platform/suite/customers/customers_internal.h"

namespace platform::suite::customers::detail {

CustomerArea::CustomerArea() = default;

CustomerArea::~CustomerArea() {
    if (w_) {
        // The order goes back first, since go_bottom and skip below follow the controlling order.
        w_->set_order(order_);
        if (!keep_position_ && eof_) {
            w_->go_bottom();
            w_->skip(1);
        } else if (!keep_position_) {
            w_->go_to(rec_);
        }
    }
    if (visit_ && keep_open_) visit_->keep_open();
}

bool CustomerArea::open() {
    // A repeated call returns before the saves below, so the destructor still restores the state
    // found at first opening.
    if (w_) return true;
    if (!visit_) visit_.emplace("KONTRAHE");
    w_ = visit_->get();
    if (!w_) return false;
    order_ = w_->order_number();
    rec_ = w_->recno();
    eof_ = w_->eof();
    return true;
}

bool CustomerArea::on_customer() {
    // w_ is null until open() succeeds, so the order of the tests matters.
    return open() && !w_->eof();
}

}  // namespace platform::suite::customers::detail
