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

}  // namespace orders
