// Settlement data of a document: the window "Informacje dla rozrachunko`w" (ADD_ROZRACH) and
// the payment term of a customer (TERM_PLAT).
#pragma once

#include "platform/core/value.h"

namespace documents {

struct SettleData {
    platform::Value no_empty;
    platform::Value* dk_roz = nullptr;   // purchase invoice kind (by reference; nullptr: none)
    platform::Value* nr_roz = nullptr;   // purchase invoice number (by reference)
    platform::Value* r_uwagi = nullptr;  // remarks (by reference; offered when a text)
    platform::Value czy_sprzed, d_dok;
    platform::Value* d_plat = nullptr;      // payment date (by reference)
    platform::Value* forma_zapl = nullptr;  // payment form (by reference)
    platform::Value lprzeszb, dok_info, nr_dok_info, d_wpl;
};
// ADD_ROZRACH(...): the operator accepts or enters the payment date and form (and, for a
// purchase, the invoice it settles); the payment date of the window goes back also after Esc.
void add_rozrach(const SettleData& s);

// TERM_PLAT(cKontr): the payment term in days by sp_term_pl (1 the global sp_data, 2 the
// customer's, 3 the customer's or else the global one).
double term_plat(const platform::Value& kontr = {});

}  // namespace documents
