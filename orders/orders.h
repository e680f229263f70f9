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

// ERRORPLIK(cOdn, l1, l2): the reservations of a saved order written. Not built: raise.
bool errorplik(const std::string& cOdn, bool l1, bool l2);

}  // namespace orders
