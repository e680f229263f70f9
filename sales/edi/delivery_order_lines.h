// The lines of an EDI delivery order (its tables held by the orders browse) copied into the work
// table of the sales document started from it, and the order's data written into the saved
// document's additional data.
#pragma once

namespace orders {

// WPISZ_ZLECENIE(): the lines of the current EDI delivery order (DELNAGL, DELPOZ) copied into
// TYMCZAS with their prices, quantities checked against stock, and the totals. True.
// SZUK_TOWAR(): the goods card of the current DELPOZ item (by code, barcode, name, or the
// operator's choice; a choice of warehouse when the goods has several); STAN_MAG stands on it.
bool wpisz_zlecenie();
bool szuk_towar();
// DLR_DANE_DOD(): the order number and the sales representative's surname, first name and
// identifier of the current DELNAGL order written into the additional-data fields ("F" and
// the item number) of the current TRANNAGL record that the module's settings dlr_nrzlec,
// dlr_prz_na, dlr_prz_im and dlr_prz_id name; a setting that is empty, "brak" or names no
// field writes nothing. True.
bool dlr_dane_dod();

}  // namespace orders
