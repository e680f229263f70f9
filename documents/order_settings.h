// The order-processing settings of the current enterprise and branch (tab_par_zam).
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/value.h"

namespace orders {

// INI_TAB_PAR(): loads the ten settings from the ".MEN" array file of the enterprise and
// branch when it exists and can be read, completes and repairs them, else takes the defaults.
// True.
bool ini_tab_par();
// The settings as loaded (an array of ten values; empty before the first load).
const platform::Value& tab_par_zam();
// The settings replaced as a whole (the settings screen after a successful write).
void set_tab_par_zam(platform::Value settings);
// DAJ_PAR_ZAM(n): the value of setting n; setting 5 (the goods card's blokada) is a logical,
// true unless the settings say otherwise. Nil for a setting outside 1..10.
platform::Value daj_par_zam(int n);
// CZY_DELORD(): an EDI delivery order is being processed (its header table DELNAGL is open).
bool czy_delord();
// The delivery-order item whose goods the goods search is resolving (its DELPOZ record number),
// 0 while none is: a goods card saved meanwhile names that item's goods, and no other card
// saved while the orders browse runs names the goods of any item.
uint32_t delord_item_resolved();
// The item being resolved for the time of a scope; the one before it again after.
class DeliveryItemResolved {
  public:
    explicit DeliveryItemResolved(uint32_t recno);
    ~DeliveryItemResolved();
    DeliveryItemResolved(const DeliveryItemResolved&) = delete;
    DeliveryItemResolved& operator=(const DeliveryItemResolved&) = delete;

  private:
    uint32_t previous_;
};
// The customer code an EDI delivery order's payer names: its location id pay_locid, trimmed and
// right-aligned with leading blanks to width. A location id longer than a customer code names no
// customer (cut to the width it would name another one): the result is then width blanks.
std::string delord_customer_code(const std::string& pay_locid, int width);
// The file: PRZEDS_PATH(p_przds, .F.) + _KAT_MEM() + "\SP" + enterprise (blanks as "_") +
// branch + ".MEN".
std::string order_settings_file();

}  // namespace orders
