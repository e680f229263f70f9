// The stocktaking editor, opened from the document register for a stocktaking kind.
#include "stock/stock.h"
#include "warehouse/warehouse.h"

namespace warehouse {

namespace {
void open_stocktaking(int nCzyWorek) { stock::above::inwentar(nCzyWorek, 0); }
}  // namespace

platform::Seam<void(int)> inwentar{&open_stocktaking};

}  // namespace warehouse
