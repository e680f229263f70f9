// The register hands the chosen document to the batch print.
#include "desk/register/others.h"
#include "platform/core/value.h"
#include "print/print.h"

using namespace platform;

namespace documents {

namespace {
void batch_print(int l1_kopii, int l2_kopii) {
    print::druk(Value(static_cast<double>(l1_kopii)), Value(static_cast<double>(l2_kopii)));
}
}  // namespace

Seam<void(int, int)> register_batch_print{&batch_print};

}  // namespace documents
