// The bodies of the warehouse routines not built yet (declared in warehouse/warehouse.h).
#include "platform/core/not_built.h"
#include "platform/core/memvar.h"
#include "platform/core/numfmt.h"
#include "platform/toolkit/messages.h"
#include "warehouse/warehouse.h"

using namespace platform;

namespace warehouse {

namespace {
void inwentar_not_built(int) {
    not_built("INWENTAR");
}
}  // namespace
Seam<void(int)> inwentar{&inwentar_not_built};

// Stocktaking sheets are written by the stocktaking editor, not built yet.
bool zap_d_inw(const Value&, const Value&) {
    tk::kom3(Value("Zapis arkusza inwentaryzacji nie jest jeszcze doste`pny."), 0, 0, 3);
    return false;
}

}  // namespace warehouse
