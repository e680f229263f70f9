// The order services other areas use. Services not built yet are declared at the end, with
// their bodies in orders/not_built.cpp.
#pragma once

#include "orders/order_settings.h"
#include "platform/core/value.h"

namespace orders {

// DODAT2DOK(aDocs): copies the additional data of the orders into the document; nothing.
void dodat2dok(const platform::Value& docs);
// STCZAPZLEC(cOrderNo, dDate): the order number and date of a fuel-station document; nothing.
void stczapzlec(const platform::Value& number, const platform::Value& date);

// The goods item's extra data: ED_DOD_TOW() (minimum and maximum stock, suppliers, quality
// class, minimum price) and ED_D_TOW_PELU(lOpakow) (the same with weights and packaging kind).
// Not built: raise.
void ed_dod_tow();
void ed_d_tow_pelu(bool lOpakow = false);
// Stock reservations for orders: ED_BLOK_ZAM() the reservation of the current goods item,
// SHREZERW() the orders holding its reservations. Not built: raise.
void ed_blok_zam();
void shrezerw();

// ZAP_DOP_ZAM(cOdn): the approval status of a saved order; raises. ZROBZAMWTORNE(sOdn,
// lCzyZal): whether a follow-up order of the unrealised items can be made; false meanwhile.
void zap_dop_zam(const std::string& cOdn);
bool zrobzamwtorne(const std::string& sOdn, bool lCzyZal);

}  // namespace orders
