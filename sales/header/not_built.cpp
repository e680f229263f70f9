// Stand-ins for the routines of the neighbouring parts of the sales editor that the header
// forms call (declared in sales/header/others.h). Each gives the answer that lets a header be
// accepted as typed, or says that it is not built.
#include "platform/core/memvar.h"
#include "platform/db/workarea.h"
#include "sales/header/others.h"

using namespace platform;

namespace sales {

}  // namespace sales
