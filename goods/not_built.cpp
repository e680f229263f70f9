// The bodies of the goods services not built yet (declared in goods/goods.h). The ones with a
// neutral answer give it; the others raise a runtime error that names the routine.
#include "platform/core/not_built.h"
#include "goods/barcodes/codes.h"
#include "goods/goods.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/core/strings.h"
#include "platform/db/fields.h"
#include "platform/db/workarea.h"
#include "platform/toolkit/messages.h"

using platform::RuntimeError;

namespace goods {

}  // namespace goods
