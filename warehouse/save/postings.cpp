// The postings of a saved warehouse document and its posting marks.
#include "warehouse/save/postings.h"

#include "platform/core/value.h"

namespace warehouse {

using platform::Value;

Value PostingMarks::value() const {
    return Value::array({Value(lp), Value(rozrach), Value(do_vat), Value(do_fk), Value(do_kasy)});
}

// The book, VAT, finance-accounting, settlement and payment postings are not built yet: the
// document is left unposted and its marks unset, as when the operator declines a posting.
void post_document(PostingMarks&, PostingMarks&, bool) {}

}  // namespace warehouse
